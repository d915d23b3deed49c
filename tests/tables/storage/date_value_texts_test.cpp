/*
 * Checks conversions between text, TDateTime values and the native values kept in field buffers.
 * The Date and Time helpers build expected values through the encoders, so the text and buffer
 * tests lean on the calendar tests that tie those encoders to known days. A TDateTime counts days
 * from 30 December 1899 with the time of day as its fraction, which is why a date and a time can
 * simply be added. The native conversions work in place, so the buffer has to be filled again
 * before the next text is converted.
 */
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "base/little_endian.h"
#include "tables/storage/values/date_utils.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/value_texts.h"

using namespace storage;

namespace
{

// A date that cannot be encoded is recorded as a non-fatal failure, and the calling test carries
// on with whatever Value holds.
TDateTime Date(int Year, int Month, int Day)
{
    TDateTime Value = 0;
    EXPECT_TRUE(TryEncodeDate(Year, Month, Day, Value));
    return Value;
}

// Yields a fraction of a day, so noon is 0.5 and the result can be added to a Date.
TDateTime Time(int Hour, int Minute, int Second = 0, int MSec = 0)
{
    TDateTime Value = 0;
    EXPECT_TRUE(TryEncodeTime(Hour, Minute, Second, MSec, Value));
    return Value;
}

} // namespace

TEST(Calendar, DaysAndWeeks)
{
    EXPECT_EQ(Date(1899, 12, 30), 0);
    // DateDelta shifts the epoch so that 1 January of year 1 becomes day 1, the day count that
    // native date fields store.
    EXPECT_EQ(Date(1, 1, 1), 1 - DateDelta);
    EXPECT_EQ(DayOfWeekMondayFirst(Date(2024, 1, 1)), 1);
    EXPECT_EQ(DayOfWeekMondayFirst(Date(2023, 12, 31)), 7);
    // Days before the epoch are negative, so this Wednesday shows that the weekday calculation
    // also holds below zero.
    EXPECT_EQ(DayOfWeekMondayFirst(Date(1800, 1, 1)), 3);
    EXPECT_EQ(DayOfYear(Date(2024, 1, 1)), 1);
    EXPECT_EQ(DayOfYear(Date(2024, 12, 31)), 366);
    // Week one starts on the Monday of the week that contains 4 January. In 2021 that is the 4th
    // itself; in 2020 it falls back into December 2019.
    EXPECT_EQ(StartOfWeekOne(2021), Date(2021, 1, 4));
    EXPECT_EQ(StartOfWeekOne(2020), Date(2019, 12, 30));

    struct TCase {
        int Year, Month, Day, Week;
    };
    // The dates sit around year ends, where the week can belong to a neighbouring year. 1 January
    // 2021 comes 368 days after 30 December 2019, the start of week one of 2020, and 368 / 7 gives
    // 52 full weeks, hence week 53.
    const TCase Cases[] = {
        {2021, 1, 1, 53},                    // a year that begins on a Friday
        {2022, 1, 1, 52}, {2018, 12, 31, 1}, // 31 December on a Monday
        {2021, 1, 4, 1},  {2020, 12, 31, 53}, {2024, 6, 15, 24},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(WeekOfYear(Date(Case.Year, Case.Month, Case.Day)), Case.Week)
            << Case.Year << "-" << Case.Month << "-" << Case.Day;
    TDateTime Invalid = 0;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, Invalid));
}

TEST(Calendar, IntervalSplits)
{
    // In milliseconds this is 365 days, then 25 hours (one day and one hour), then one minute, one
    // second and one millisecond, so each part must come out as 1.
    const int64_t Interval = 31536000000LL + 90000000LL + 61001;
    EXPECT_EQ(IntervalYears(Interval), 1);
    EXPECT_EQ(IntervalDays(Interval), 1);
    EXPECT_EQ(IntervalHours(Interval), 1);
    EXPECT_EQ(IntervalMinutes(Interval), 1);
    EXPECT_EQ(IntervalSeconds(Interval), 1);
    EXPECT_EQ(IntervalMSecs(Interval), 1);
    // Negative intervals truncate towards zero: minus 25 hours splits into -1 day and -1 hour, not
    // -2 days and 23 hours.
    EXPECT_EQ(IntervalDays(-90000000LL), -1);
    EXPECT_EQ(IntervalHours(-90000000LL), -1);
}

TEST(EngineTexts, DatesTimesAndTimestamps)
{
    EXPECT_EQ(AnsiStrToDate("2024-02-29"), Date(2024, 2, 29));
    EXPECT_THROW(AnsiStrToDate("2023-02-29"), EConvertError);
    EXPECT_THROW(AnsiStrToDate("29/02/2024"), EConvertError);
    EXPECT_DOUBLE_EQ(AnsiStrToTime("13:05"), Time(13, 5));
    EXPECT_DOUBLE_EQ(AnsiStrToTime("1:05:07.250 PM"), Time(13, 5, 7, 250));
    // Hour 12 is the special case of the twelve-hour clock: with am it becomes 0, with PM it stays
    // 12.
    EXPECT_DOUBLE_EQ(AnsiStrToTime("12:15 am"), Time(0, 15));
    EXPECT_DOUBLE_EQ(AnsiStrToTime("12:15 PM"), Time(12, 15));
    EXPECT_THROW(AnsiStrToTime("1305"), EConvertError);
    EXPECT_THROW(AnsiStrToTime("25:00"), EConvertError);
    EXPECT_DOUBLE_EQ(AnsiStrToDateTime("2024-01-02 03:04"), Date(2024, 1, 2) + Time(3, 4));
    // Either half may stand alone; a lone time lands on day zero and a lone date has no fraction.
    EXPECT_DOUBLE_EQ(AnsiStrToDateTime("03:04"), Time(3, 4));
    EXPECT_EQ(AnsiStrToDateTime("2024-01-02"), Date(2024, 1, 2));
    try {
        AnsiStrToDateTime("2024-01-02 x");
        FAIL();
    } catch (const EConvertError &E) {
        // The message quotes the whole input, not just the part that failed to parse.
        EXPECT_STREQ(E.what(), "'2024-01-02 x' is not a valid date and time");
    }
}

TEST(FormattedTexts, DateOrderSeparatorAndYearWindow)
{
    EXPECT_EQ(StrToDateFmt("31/12/2024", "dd/mm/yyyy"), Date(2024, 12, 31));
    EXPECT_EQ(StrToDateFmt("12-31-2024", "MM-DD-YYYY"), Date(2024, 12, 31));
    EXPECT_EQ(StrToDateFmt("2024.1.5", "yyyy.m.d"), Date(2024, 1, 5));
    // A year written with four digits is taken literally, so 0024 means year 24 and the century
    // window is not applied.
    EXPECT_EQ(StrToDateFmt("5/1/0024", "d/m/yyyy"), Date(24, 1, 5));
    try {
        StrToDateFmt("31/02/2024", "dd/mm/yyyy");
        FAIL();
    } catch (const EConvertError &E) {
        EXPECT_STREQ(E.what(), "'31/02/2024' is not a valid date");
    }
    const int Current = CurrentYear();
    // A two-digit year resolves to the first year with those digits at or after the threshold.
    // With a current year of 2024 and a window of 50, the threshold would be 1974: 75 gives 1975,
    // while 30 first gives 1930 and moves up to 2030.
    const int Threshold = Current - TwoDigitYearCenturyWindow();
    for (int TwoDigits : {0, 30, 75, 99}) {
        int Expected = Threshold / 100 * 100 + TwoDigits;
        if (Expected < Threshold)
            Expected += 100;
        char Text[16];
        std::snprintf(Text, sizeof Text, "1/1/%02d", TwoDigits);
        EXPECT_EQ(StrToDateFmt(Text, "d/m/yy"), Date(Expected, 1, 1)) << Text;
        EXPECT_GT(Expected, Current - 100);
        EXPECT_LE(Expected, Current + 50);
    }
}

TEST(FormattedTexts, TimesWithTwelveHourMarkersAndMilliseconds)
{
    EXPECT_DOUBLE_EQ(StrToTimeFmt("12:15 AM", "hh:nn AMPM"), Time(0, 15));
    EXPECT_DOUBLE_EQ(StrToTimeFmt("12:15 PM", "hh:nn AMPM"), Time(12, 15));
    // Here mm follows an hour, so it reads minutes rather than months.
    EXPECT_DOUBLE_EQ(StrToTimeFmt("3:15 pm", "h:mm am/pm"), Time(15, 15));
    EXPECT_DOUBLE_EQ(StrToTimeFmt("10:20:30.456", "hh:nn:ss.zzz"), Time(10, 20, 30, 456));
    EXPECT_DOUBLE_EQ(StrToTimeFmt("10.20", "hh.nn"), Time(10, 20));
    // Missing seconds count as zero, but an hour without minutes is refused.
    EXPECT_DOUBLE_EQ(StrToTimeFmt("10:20", "hh:nn:ss"), Time(10, 20));
    EXPECT_THROW(StrToTimeFmt("10", "hh:nn:ss"), EConvertError);
    EXPECT_THROW(StrToTimeFmt("10:61", "hh:nn"), EConvertError);
    EXPECT_DOUBLE_EQ(StrToDateTimeFmt("31/12/2024 10:20", "dd/mm/yyyy", "hh:nn"),
                     Date(2024, 12, 31) + Time(10, 20));
    // Unlike AnsiStrToDateTime, the formatted version requires the time part.
    EXPECT_THROW(StrToDateTimeFmt("31/12/2024", "dd/mm/yyyy", "hh:nn"), EConvertError);
}

TEST(FormattedTexts, FormatDateTimeLetters)
{
    // Single-digit parts and 45 milliseconds make zero padding visible, as in .045.
    const TDateTime Value = Date(2024, 3, 5) + Time(14, 7, 9, 45);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", Value), "05/03/2024");
    EXPECT_EQ(FormatDateTime("d-m-yy", Value), "5-3-24");
    EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", Value), "14:07:09.045");
    EXPECT_EQ(FormatDateTime("h:mm am/pm", Value), "2:07 pm");
    EXPECT_EQ(FormatDateTime("yyyy'm'mm", Value), "2024m03");
}

TEST(NativeBuffers, DateTimeTextsBecomeStoredValues)
{
    uint8_t Buffer[32];
    std::strcpy(reinterpret_cast<char *>(Buffer), "2024-01-02");
    EXPECT_TRUE(StrToNativeDateTime(Buffer, ftDate));
    EXPECT_EQ(base::getI32(Buffer), static_cast<int32_t>(Date(2024, 1, 2)) + DateDelta);

    std::strcpy(reinterpret_cast<char *>(Buffer), "2024-02-30");
    EXPECT_FALSE(StrToNativeDateTime(Buffer, ftDate));
    // A failed conversion still overwrites the text, here with day zero plus DateDelta.
    EXPECT_EQ(base::getI32(Buffer), 693594);

    std::strcpy(reinterpret_cast<char *>(Buffer), "01:00:00.5");
    EXPECT_TRUE(StrToNativeDateTime(Buffer, ftTime));
    // The digits after the point are a count of milliseconds, not a decimal fraction: one hour is
    // 3600000, and .5 adds 5 rather than 500.
    EXPECT_EQ(base::getI32(Buffer), 3600005);

    std::strcpy(reinterpret_cast<char *>(Buffer), "1899-12-30 00:00:01");
    EXPECT_TRUE(StrToNativeDateTime(Buffer, ftTimeStamp));
    // Native timestamps are milliseconds: the stored day number times 86400000, plus the time of
    // day.
    EXPECT_DOUBLE_EQ(base::getF64(Buffer), 693594.0 * 86400000 + 1000);
    std::strcpy(reinterpret_cast<char *>(Buffer), "junk");
    EXPECT_FALSE(StrToNativeDateTime(Buffer, ftTimeStamp));
    EXPECT_DOUBLE_EQ(base::getF64(Buffer), 693594.0 * 86400000);

    std::strcpy(reinterpret_cast<char *>(Buffer), "unchanged");
    // For a type that is not a date or time, the call succeeds and leaves the bytes alone.
    EXPECT_TRUE(StrToNativeDateTime(Buffer, ftInteger));
    EXPECT_STREQ(reinterpret_cast<char *>(Buffer), "unchanged");

    std::strcpy(reinterpret_cast<char *>(Buffer), "05/03/2024 14:07");
    EXPECT_TRUE(StrToNativeDateTimeFmt(Buffer, ftTimeStamp, "dd/mm/yyyy", "hh:nn"));
    EXPECT_TRUE(NativeDateTimeToStrFmt(Buffer, ftTimeStamp, "yyyy-mm-dd", "hh:nn"));
    EXPECT_STREQ(reinterpret_cast<char *>(Buffer), "2024-03-05 14:07");
    base::putI32(Buffer, 3600005);
    EXPECT_TRUE(NativeDateTimeToStrFmt(Buffer, ftTime, "", "hh:nn:ss.zzz"));
    EXPECT_STREQ(reinterpret_cast<char *>(Buffer), "01:00:00.005");
}

TEST(NativeBuffers, NumbersWithAGivenSeparator)
{
    uint8_t Buffer[40];
    base::putF64(Buffer, 1.5);
    EXPECT_TRUE(NativeNumberToStr(Buffer, ftFloat, ','));
    EXPECT_STREQ(reinterpret_cast<char *>(Buffer), "1,5");

    std::strcpy(reinterpret_cast<char *>(Buffer), "-12,345");
    EXPECT_TRUE(StrToNativeNumber(Buffer, ftBcd, 2, ','));
    TBcd Bcd;
    DecodeBcd(Buffer, Bcd);
    // Scale 2 rounds -12.345 to -12.35, and currency values are scaled by 10000, giving -123500.
    EXPECT_EQ(BcdToCurrency(Bcd), -123500);
    EXPECT_TRUE(NativeNumberToStr(Buffer, ftBcd, ','));
    EXPECT_STREQ(reinterpret_cast<char *>(Buffer), "-12,35");

    std::strcpy(reinterpret_cast<char *>(Buffer), "1.5");
    // With a comma as separator the point is invalid, and the failure leaves 0.0 in the buffer.
    EXPECT_FALSE(StrToNativeNumber(Buffer, ftFloat, 0, ','));
    EXPECT_EQ(base::getF64(Buffer), 0.0);
    EXPECT_EQ(CurrToStrSep('.', 10000), "1");
    EXPECT_EQ(FloatToStrSep('.', 0.1), "0.1");
}

TEST(ValueChecks, TextsByDataType)
{
    struct TCase {
        const char *Text;
        uint8_t Type;
        bool Valid;
    };
    // Integer types are probed on both sides of their limits, such as 65535 and 65536 for ftWord.
    // The CURRENT_ words match in either case, but must suit the type.
    const TCase Cases[] = {
        {"", ftBlob, true},
        {"x", ftBlob, false},
        {"anything", ftString, true},
        {"current_timestamp", ftTimeStamp, true},
        {"CURRENT_DATE", ftTimeStamp, true},
        {"CURRENT_TIME", ftDate, false},
        {"2024-01-02", ftDate, true},
        {"02/01/2024", ftDate, false},
        {"10:30", ftTime, true},
        {"2024-01-02 10:30", ftTimeStamp, true},
        {"true", ftBoolean, true},
        {"yes", ftBoolean, false},
        {"-32768", ftSmallInt, true},
        {"32768", ftSmallInt, false},
        {"65535", ftWord, true},
        {"65536", ftWord, false},
        {"-1", ftWord, false},
        {"9223372036854775807", ftLargeInt, true},
        {"2147483648", ftInteger, false},
        {"1.5e3", ftFloat, true},
        {"inf", ftFloat, false},
        {"12.3456", ftBcd, true},
        {"abc", ftBcd, false},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(IsValidValueString(Case.Text, Case.Type), Case.Valid)
            << Case.Text << " / " << int(Case.Type);
    // A comma reads only where it is the process's decimal separator.
    TLocaleSettings &Settings = ProcessFormatSettings();
    // The settings are shared by the process, so the old separator has to be put back or later
    // tests would parse with a comma.
    const char Saved = Settings.DecimalSeparator;
    Settings.DecimalSeparator = '.';
    EXPECT_FALSE(IsValidValueString("1,5", ftFloat));
    Settings.DecimalSeparator = ',';
    EXPECT_TRUE(IsValidValueString("1,5", ftFloat));
    Settings.DecimalSeparator = Saved;
    EXPECT_EQ(AnsiStrToCurr("0.1"), 1000);
    // Scaled by 10000 the text is -12345.6, which rounds to -12346.
    EXPECT_EQ(AnsiStrToCurr("-1.23456"), -12346);
    EXPECT_DOUBLE_EQ(AnsiStrToFloat(" 2.5 "), 2.5);
}
