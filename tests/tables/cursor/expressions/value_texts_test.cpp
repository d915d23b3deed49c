/*
 * Checks the texts that the engine writes for times, dates, booleans and numbers, and the readers
 * that turn such texts back into values. Expected values are built with At and On, whose results
 * add up to a timestamp because the day is the whole part and the time its fraction. Writers and
 * readers are also joined in a round trip. Tests that change the process-wide decimal separator
 * save it first and restore it at the end, since later tests would otherwise run with the changed
 * one.
 */
#include "tables/cursor/expressions/value_writers.h"
#include "tables/storage/values/date_utils.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/value_texts.h"

#include <cmath>
#include <gtest/gtest.h>

namespace cursor::testing
{
namespace
{

using namespace storage;

// The encoding is itself an expectation, so a case with an impossible time is reported instead of
// being compared as midnight.
TDateTime At(int Hour, int Minute, int Second = 0, int MSec = 0)
{
    TDateTime Time = 0;
    EXPECT_TRUE(TryEncodeTime(Hour, Minute, Second, MSec, Time));
    return Time;
}

TDateTime On(int Year, int Month, int Day)
{
    TDateTime Date = 0;
    EXPECT_TRUE(TryEncodeDate(Year, Month, Day, Date));
    return Date;
}

TEST(ValueWritersTest, TimesInBothClocks)
{
    struct TCase {
        TDateTime Time;
        const char *Military;
        const char *TwelveHour;
    };
    // Milliseconds are written as a plain number without padding: 5 gives ".5" and 70 gives ".70".
    // They appear only after seconds, so 250 ms past 10:20:00 gives just "10:20". On the twelve
    // hour clock hour 0 is 12 AM and hour 12 is 12 PM.
    const TCase Cases[] = {
        {At(13, 5), "13:05", "01:05 PM"},
        {At(0, 10), "00:10", "12:10 AM"},
        {At(12, 0), "12:00", "12:00 PM"},
        {At(10, 20, 30, 5), "10:20:30.5", "10:20:30.5 AM"},
        {At(10, 20, 30, 70), "10:20:30.70", "10:20:30.70 AM"},
        {At(10, 20, 0, 250), "10:20", "10:20 AM"},
        {At(23, 59, 59, 999), "23:59:59.999", "11:59:59.999 PM"},
    };
    for (const TCase &Case : Cases) {
        EXPECT_EQ(TimeToAnsiStr(Case.Time, true), Case.Military);
        EXPECT_EQ(TimeToAnsiStr(Case.Time, false), Case.TwelveHour);
    }
}

TEST(ValueWritersTest, DatesAndTimestampsRoundTrip)
{
    EXPECT_EQ(DateToAnsiStr(On(2021, 3, 5)), "2021-03-05");
    EXPECT_EQ(DateToAnsiStr(On(999, 12, 31)), "0999-12-31");
    // A timestamp at midnight still gets its time part.
    EXPECT_EQ(DateTimeToAnsiStr(On(2021, 3, 5), true), "2021-03-05 00:00");
    EXPECT_EQ(DateTimeToAnsiStr(On(2021, 3, 5) + At(19, 30, 1), false), "2021-03-05 07:30:01 PM");
    const TDateTime Stamp = On(2021, 3, 5) + At(10, 20, 30, 5);
    // The 5 ms are written as ".5", so this holds only while the reader takes those digits as
    // milliseconds and not as a decimal fraction of a second.
    EXPECT_DOUBLE_EQ(AnsiStrToDateTime(DateTimeToAnsiStr(Stamp, true)), Stamp);
    EXPECT_DOUBLE_EQ(AnsiStrToDateTime(DateTimeToAnsiStr(Stamp, false)), Stamp);
}

TEST(ValueWritersTest, BooleansAndNumbersIgnoreTheRegionalSeparator)
{
    TLocaleSettings &Settings = ProcessFormatSettings();
    const char Saved = Settings.DecimalSeparator;
    Settings.DecimalSeparator = ',';
    EXPECT_EQ(BooleanToAnsiStr(true), "True");
    EXPECT_EQ(BooleanToAnsiStr(false), "False");
    EXPECT_EQ(FloatToAnsiStr(1.5), "1.5");
    EXPECT_EQ(FloatToAnsiStr(1e20), "1E+20");
    EXPECT_EQ(FloatToAnsiStr(-0.125), "-0.125");
    // Currency is an integer of ten-thousandths: 15000 / 10000 is 1.5, and trailing zeros are
    // dropped, so 20000 gives "2".
    EXPECT_EQ(CurrToAnsiStr(15000), "1.5");
    EXPECT_EQ(CurrToAnsiStr(-12345678), "-1234.5678");
    EXPECT_EQ(CurrToAnsiStr(20000), "2");
    EXPECT_DOUBLE_EQ(AnsiStrToFloat("1.5"), 1.5);
    EXPECT_EQ(AnsiStrToCurr("1.5"), 15000);
    Settings.DecimalSeparator = Saved;
}

// The readers are storage's; these are the cases the writers' texts and
// the filter constants rely on.
TEST(ValueReadersTest, TimesDatesAndBooleansReadTheEngineTexts)
{
    struct TTimeCase {
        const char *Text;
        TDateTime Time;
    };
    const TTimeCase Times[] = {
        {"12:30 am", At(0, 30)},           {"12:30 PM", At(12, 30)}, {"1:05pm", At(13, 5)},
        {"10:20:30.5", At(10, 20, 30, 5)}, {"7:30", At(7, 30)},
    };
    for (const TTimeCase &Case : Times)
        EXPECT_DOUBLE_EQ(AnsiStrToTime(Case.Text), Case.Time) << Case.Text;
    EXPECT_DOUBLE_EQ(AnsiStrToDate("2021-3-5"), On(2021, 3, 5));
    EXPECT_DOUBLE_EQ(AnsiStrToDateTime("2021-03-05 7:30"), On(2021, 3, 5) + At(7, 30));
    // A time alone is accepted as a timestamp and leaves the day part at 0.
    EXPECT_DOUBLE_EQ(AnsiStrToDateTime("7:30"), At(7, 30));
    for (const char *Text : {"true", "True", "TRUE"})
        EXPECT_TRUE(AnsiStrToBoolean(Text));

    struct TBadCase {
        // The three readers share one signature, so a single loop can drive them through this
        // pointer.
        TDateTime (*Read)(const std::string &);
        const char *Text;
        const char *Message;
    };
    const TBadCase Bad[] = {
        {AnsiStrToTime, "13:00 PM", "'13:00 PM' is not a valid time"},
        {AnsiStrToTime, "24:00", "'24:00' is not a valid time"},
        {AnsiStrToDate, "2021-02-30", "'2021-02-30' is not a valid date"},
        {AnsiStrToDate, "2021/03/05", "'2021/03/05' is not a valid date"},
        {AnsiStrToDateTime, "2021-03-05 dopo", "'2021-03-05 dopo' is not a valid date and time"},
    };
    for (const TBadCase &Case : Bad) {
        try {
            Case.Read(Case.Text);
            // Reached only when the reader accepted the bad text, which would otherwise pass
            // unnoticed.
            ADD_FAILURE() << Case.Text;
        } catch (const EConvertError &Error) {
            EXPECT_STREQ(Error.what(), Case.Message);
        }
    }
    EXPECT_THROW(AnsiStrToBoolean("yes"), EConvertError);
}

TEST(ValueReadersTest, ARegionalCommaIsReadAsWellAsThePoint)
{
    TLocaleSettings &Settings = ProcessFormatSettings();
    const char Saved = Settings.DecimalSeparator;
    Settings.DecimalSeparator = '.';
    EXPECT_THROW(AnsiStrToFloat("1,5"), EConvertError);
    // A comma is refused while the separator is a point, but with a comma set both forms are read,
    // so texts from the writers stay readable under either setting.
    Settings.DecimalSeparator = ',';
    EXPECT_DOUBLE_EQ(AnsiStrToFloat("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(AnsiStrToFloat("1,5"), 1.5);
    EXPECT_EQ(AnsiStrToCurr("1,5"), 15000);
    Settings.DecimalSeparator = Saved;
}

} // namespace
} // namespace cursor::testing
