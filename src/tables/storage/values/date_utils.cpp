/*
 * Converts dates and times between their parts, text and a single number: days from 30 December
 * 1899, with the time of day as the fraction. Calendar arithmetic goes through two inverse helpers
 * that count from 1970, and a fixed origin shifts their result to 1899. The parsers cut text into
 * numbers, leave the range checks to the two encoders, and raise EConvertError naming the text
 * they were given when a step fails. The formatter decodes the value once and then walks the
 * format from left to right. The century window for two-digit years is shared state that stays set
 * between calls.
 */
#include "tables/storage/values/date_utils.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <vector>

#include "base/codepages.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/string_utils.h"

namespace storage
{

namespace
{

// Days from 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t Year, int Month, int Day)
{
    // The year is counted from March, so January and February belong to the year before. The leap
    // day then comes last and shifts no other month.
    Year -= Month <= 2;
    // Integer division cuts toward zero; taking 399 off a negative year makes it round down, which
    // keeps YearOfEra within 0 to 399.
    const int64_t Era = (Year >= 0 ? Year : Year - 399) / 400;
    const int64_t YearOfEra = Year - Era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0, 31, 61, 92
    // and so on. 30 December is 275 + 29 = 304.
    const int64_t DayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
    const int64_t DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 1 March of year 0 and 1
    // January 1970. For 30 December 1899 this is 4 * 146097 + 109511 - 719468 = -25569.
    return Era * 146097 + DayOfEra - 719468;
}

// The inverse of DaysFromCivil, using the same years that begin in March; a change to one must be
// matched in the other.
void CivilFromDays(int64_t Days, int &Year, int &Month, int &Day)
{
    Days += 719468;
    const int64_t Era = (Days >= 0 ? Days : Days - 146096) / 146097;
    const int64_t DayOfEra = Days - Era * 146097;
    // Takes the leap days out of the day count before dividing by 365, so that the last day of a
    // leap year does not spill into the next year.
    const int64_t YearOfEra =
        (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
    const int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
    const int64_t MonthPart = (5 * DayOfYear + 2) / 153;
    Day = static_cast<int>(DayOfYear - (153 * MonthPart + 2) / 5 + 1);
    Month = static_cast<int>(MonthPart < 10 ? MonthPart + 3 : MonthPart - 9);
    // Month parts 10 and 11 became January and February, which belong to the following calendar
    // year.
    Year = static_cast<int>(YearOfEra + Era * 400 + (Month <= 2));
}

// 30 December 1899 in days from 1970.
const int64_t DateOrigin = DaysFromCivil(1899, 12, 30);

// Cuts toward zero instead of rounding down, because the fraction is a time of day even before the
// origin: -1.25 is day -1 (29 December 1899) at 06:00.
int64_t WholeDays(TDateTime Date)
{
    return static_cast<int64_t>(std::trunc(Date));
}

// The % operator keeps the sign of A; for a positive B this result stays within 0 to B - 1, so
// weekdays also come out right for dates before the origin.
int FloorMod(int64_t A, int B)
{
    const int64_t R = A % B;
    return static_cast<int>(R < 0 ? R + B : R);
}

std::string Trimmed(const std::string &Text)
{
    return TrimText(Text);
}

// Accepts blanks around the digits but nothing else: "12x" leaves a rest, "-5" fails the sign
// test, and a number too large for int is an error. Value may have been written even when the
// result is false.
bool ReadNumber(const std::string &Text, int &Value)
{
    const std::string Part = Trimmed(Text);
    if (Part.empty())
        return false;
    const auto [End, Error] = std::from_chars(Part.data(), Part.data() + Part.size(), Value);
    return Error == std::errc() && End == Part.data() + Part.size() && Value >= 0;
}

// Only C is raised to upper case, so Letters must be given in upper case.
bool IsLetterOf(char C, const char *Letters)
{
    const char Upper = static_cast<char>(base::cp1252ToUpper(static_cast<uint8_t>(C)));
    for (; *Letters; ++Letters)
        if (Upper == *Letters)
            return true;
    return false;
}

// Finds "AM" or "PM" without regard to case; npos when neither is there.
size_t FindMarker(const std::string &Text, bool &IsPM)
{
    for (size_t I = 0; I + 1 < Text.size(); ++I) {
        const char A = static_cast<char>(base::cp1252ToUpper(static_cast<uint8_t>(Text[I])));
        const char M = static_cast<char>(base::cp1252ToUpper(static_cast<uint8_t>(Text[I + 1])));
        if ((A == 'A' || A == 'P') && M == 'M') {
            IsPM = A == 'P';
            return I;
        }
    }
    return std::string::npos;
}

[[noreturn]] void InvalidDate(const std::string &Text)
{
    throw EConvertError("'" + Text + "' is not a valid date");
}

[[noreturn]] void InvalidTime(const std::string &Text)
{
    throw EConvertError("'" + Text + "' is not a valid time");
}

[[noreturn]] void InvalidDateTime(const std::string &Text)
{
    throw EConvertError("'" + Text + "' is not a valid date and time");
}

// A year of one or two digits in the century the window gives it.
int WindowedYear(int TwoDigits)
{
    const int Window = TwoDigitYearCenturyWindow();
    const int Threshold = CurrentYear() - Window;
    // With a window of 50 in 2024 the threshold is 1974: 80 becomes 1980, while 30 gives 1930,
    // falls below the threshold and moves to 2030. A window of 0 keeps the year in the current
    // century.
    int Year = Threshold / 100 * 100 + TwoDigits;
    if (Window != 0 && Year < Threshold)
        Year += 100;
    return Year;
}

} // namespace

bool IsLeapYear(int Year)
{
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

// Date is written only on success. Years outside 1 to 9999 are refused, and the parsers rely on
// this check for every range, including parts they never filled.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime &Date)
{
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1)
        return false;
    const int Last = Days[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
    if (Day > Last)
        return false;
    // The origin itself is day 0, so 1 January 1900 is 2.
    Date = static_cast<TDateTime>(DaysFromCivil(Year, Month, Day) - DateOrigin);
    return true;
}

// Time becomes a fraction of a day, 18:00 being 0.75, and is written only on success. Hour 24 and
// second 60 are refused.
bool TryEncodeTime(int Hour, int Minute, int Second, int MSec, TDateTime &Time)
{
    if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 ||
        MSec < 0 || MSec > 999)
        return false;
    Time = ((Hour * 3600000.0) + Minute * 60000.0 + Second * 1000.0 + MSec) / MSecsPerDay;
    return true;
}

void DecodeDate(TDateTime Date, int &Year, int &Month, int &Day)
{
    CivilFromDays(WholeDays(Date) + DateOrigin, Year, Month, Day);
}

void DecodeTime(TDateTime Time, int &Hour, int &Minute, int &Second, int &MSec)
{
    // The absolute value makes the time run forward on days before the origin too: -1.25 reads as
    // 06:00.
    const double Fraction = std::fabs(Time - std::trunc(Time));
    auto MSecs = static_cast<int64_t>(std::llround(Fraction * MSecsPerDay));
    // A fraction just below 1 can round up to a full day, which would decode as hour 24; it is
    // held at 23:59:59.999 instead.
    if (MSecs >= MSecsPerDay)
        MSecs = MSecsPerDay - 1;
    Hour = static_cast<int>(MSecs / 3600000);
    Minute = static_cast<int>(MSecs / 60000 % 60);
    Second = static_cast<int>(MSecs / 1000 % 60);
    MSec = static_cast<int>(MSecs % 1000);
}

TDateTime Now()
{
    const std::time_t Seconds = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Seconds, &Local);
    TDateTime Date = 0;
    TDateTime Time = 0;
    TryEncodeDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Date);
    // The C library may report second 60 for a leap second. TryEncodeTime would refuse it and
    // leave Time at midnight, so it is held at 59.
    TryEncodeTime(Local.tm_hour, Local.tm_min, std::min(Local.tm_sec, 59), 0, Time);
    return Date + Time;
}

// Numbers the days from Monday as 1 to Sunday as 7. Day 0 gives 5 + 1 = 6, the Saturday.
int DayOfWeekMondayFirst(TDateTime Date)
{
    // 30 December 1899 was a Saturday.
    return FloorMod(WholeDays(Date) + 5, 7) + 1;
}

// 1 January is day 1; the time of day plays no part, as both dates are cut to whole days.
int DayOfYear(TDateTime Date)
{
    int Year, Month, Day;
    DecodeDate(Date, Year, Month, Day);
    TDateTime First = 0;
    TryEncodeDate(Year, 1, 1, First);
    return static_cast<int>(WholeDays(Date) - WholeDays(First)) + 1;
}

// Week one is the week, starting on Monday, that holds 4 January. For 2020 that day is a Saturday,
// so the result is five days earlier, 30 December 2019.
TDateTime StartOfWeekOne(int Year)
{
    // Calls DaysFromCivil directly because WeekOfYear asks for the years on either side, and year
    // 0 or 10000 would be refused by TryEncodeDate.
    const int64_t January4 = DaysFromCivil(Year, 1, 4) - DateOrigin;
    return static_cast<TDateTime>(January4 -
                                  (DayOfWeekMondayFirst(static_cast<TDateTime>(January4)) - 1));
}

int WeekOfYear(TDateTime Date)
{
    int Year, Month, Day;
    DecodeDate(Date, Year, Month, Day);
    const int64_t Today = WholeDays(Date);
    auto Start = static_cast<int64_t>(StartOfWeekOne(Year));
    // The last days of December can belong to week one of the next year, and the first days of
    // January to the last week of the year before. 1 January 2021 lies before that year's start on
    // 4 January, so it is counted from 30 December 2019.
    if (const auto Next = static_cast<int64_t>(StartOfWeekOne(Year + 1)); Today >= Next)
        Start = Next;
    else if (Today < Start)
        Start = static_cast<int64_t>(StartOfWeekOne(Year - 1));
    // Counts from 1 and rounds up to whole weeks: day 7 is still week 1 and day 8 is week 2. 1
    // January 2021 is day 369 and so falls in week 53.
    const int64_t D = Today - Start + 1;
    return static_cast<int>(D % 7 == 0 ? D / 7 : D / 7 + 1);
}

int CurrentYear()
{
    int Year, Month, Day;
    DecodeDate(Now(), Year, Month, Day);
    return Year;
}

namespace
{

// An interval year is a flat 365 days, whatever the calendar says: an interval of 400 days is 1
// year and 35 days.
constexpr int64_t MSecsPerYear = 31536000000;

} // namespace

int32_t IntervalYears(int64_t MSecs)
{
    return static_cast<int32_t>(MSecs / MSecsPerYear);
}

// The interval functions each strip the larger units with % before dividing by their own, so
// together their results add up to the whole interval. 90061001 gives 1 day, 1 hour, 1 minute, 1
// second and 1 millisecond. A negative interval gives parts that are negative or zero.
int32_t IntervalDays(int64_t MSecs)
{
    return static_cast<int32_t>(MSecs % MSecsPerYear / MSecsPerDay);
}

int32_t IntervalHours(int64_t MSecs)
{
    return static_cast<int32_t>(MSecs % MSecsPerYear % MSecsPerDay / 3600000);
}

int32_t IntervalMinutes(int64_t MSecs)
{
    return static_cast<int32_t>(MSecs % MSecsPerYear % MSecsPerDay % 3600000 / 60000);
}

int32_t IntervalSeconds(int64_t MSecs)
{
    return static_cast<int32_t>(MSecs % MSecsPerYear % MSecsPerDay % 3600000 % 60000 / 1000);
}

int32_t IntervalMSecs(int64_t MSecs)
{
    return static_cast<int32_t>(MSecs % MSecsPerYear % MSecsPerDay % 3600000 % 60000 % 1000);
}

// Callers change the setting through the returned reference, and the new value holds for every
// later two-digit year in the process.
int &TwoDigitYearCenturyWindow()
{
    static int Window = 50;
    return Window;
}

// Reads year-month-day. The century window is not applied, so "24-01-05" is a date in the year 24.
// A further hyphen stays in the day part and makes it fail as a number.
TDateTime AnsiStrToDate(const std::string &Text)
{
    const std::string Value = Trimmed(Text);
    const size_t First = Value.find('-');
    const size_t Second = First == std::string::npos ? First : Value.find('-', First + 1);
    int Year, Month, Day;
    TDateTime Date = 0;
    if (Second == std::string::npos || !ReadNumber(Value.substr(0, First), Year) ||
        !ReadNumber(Value.substr(First + 1, Second - First - 1), Month) ||
        !ReadNumber(Value.substr(Second + 1), Day) || !TryEncodeDate(Year, Month, Day, Date))
        InvalidDate(Text);
    return Date;
}

TDateTime AnsiStrToTime(const std::string &Text)
{
    std::string Value = Text;
    bool IsPM = false;
    const size_t Marker = FindMarker(Value, IsPM);
    const bool HasMarker = Marker != std::string::npos;
    // The marker goes first, wherever it stands, as its letters would make the number beside it
    // unreadable.
    if (HasMarker)
        Value.erase(Marker, 2);
    Value = Trimmed(Value);
    const size_t First = Value.find(':');
    if (First == std::string::npos)
        InvalidTime(Text);
    const size_t Second = Value.find(':', First + 1);
    std::string SecondsPart = Second == std::string::npos ? "0" : Value.substr(Second + 1);
    std::string MSecsPart = "0";
    if (const size_t Dot = SecondsPart.find('.'); Dot != std::string::npos) {
        // The digits after the point are a count of milliseconds, not a decimal fraction:
        // "10:20:30.5" is 5 milliseconds.
        MSecsPart = SecondsPart.substr(Dot + 1);
        SecondsPart.erase(Dot);
    }
    int Hour, Minute, Second_, MSec;
    const std::string MinutePart = Value.substr(
        First + 1, Second == std::string::npos ? std::string::npos : Second - First - 1);
    TDateTime Time = 0;
    if (!ReadNumber(Value.substr(0, First), Hour) || !ReadNumber(MinutePart, Minute) ||
        !ReadNumber(SecondsPart, Second_) || !ReadNumber(MSecsPart, MSec))
        InvalidTime(Text);
    if (HasMarker) {
        // 13 PM is no time: every hour but 12 moves on by twelve.
        if (IsPM && Hour != 12)
            Hour += 12;
        else if (!IsPM && Hour == 12)
            Hour = 0;
    }
    if (!TryEncodeTime(Hour, Minute, Second_, MSec, Time))
        InvalidTime(Text);
    return Time;
}

TDateTime AnsiStrToDateTime(const std::string &Text)
{
    const std::string Value = Trimmed(Text);
    // Errors from either half are caught and raised again, so that the message names the full text
    // and not just the part that failed.
    try {
        const size_t Blank = Value.find(' ');
        // Splits at the first blank only, so a blank before AM or PM stays with the time.
        if (Blank != std::string::npos)
            return AnsiStrToDate(Value.substr(0, Blank)) + AnsiStrToTime(Value.substr(Blank + 1));
        if (Value.find(':') != std::string::npos)
            return AnsiStrToTime(Value);
        return AnsiStrToDate(Value);
    } catch (const EConvertError &) {
        InvalidDateTime(Text);
    }
}

TDateTime StrToDateFmt(const std::string &Text, const std::string &Format)
{
    // The parts of the format, in order, and its separator.
    std::string Order;
    char Separator = '\0';
    for (const char C : Format) {
        if (IsLetterOf(C, "DMY")) {
            const char Part = static_cast<char>(base::cp1252ToUpper(static_cast<uint8_t>(C)));
            // A run of one letter counts once: "dd/mm/yyyy" leaves Order as "DMY" and the
            // separator as '/'.
            if (Order.empty() || Order.back() != Part) {
                if (Order.size() == 3)
                    break;
                Order += Part;
            }
        } else if (C != ' ' && Separator == '\0') {
            Separator = C;
        }
    }
    std::string Rest = Text;
    // A part the format never names stays at -1, which TryEncodeDate refuses.
    int Year = -1, Month = -1, Day = -1;
    bool ShortYear = false;
    for (size_t I = 0; I < 3; ++I) {
        const size_t End = Separator ? Rest.find(Separator) : std::string::npos;
        const std::string Part = Rest.substr(0, End);
        Rest = End == std::string::npos ? std::string() : Rest.substr(End + 1);
        int Number;
        if (I >= Order.size() || !ReadNumber(Part, Number))
            InvalidDate(Text);
        switch (Order[I]) {
        case 'D':
            Day = Number;
            break;
        case 'M':
            Month = Number;
            break;
        default:
            Year = Number;
            // The length of the text decides, not its value: "24" goes through the century window,
            // while "0024" stays the year 24.
            ShortYear = Trimmed(Part).size() <= 2;
            break;
        }
    }
    if (ShortYear)
        Year = WindowedYear(Year);
    TDateTime Date = 0;
    if (!TryEncodeDate(Year, Month, Day, Date))
        InvalidDate(Text);
    return Date;
}

TDateTime StrToTimeFmt(const std::string &Text, const std::string &Format)
{
    std::string Order;
    char Separator = '\0';
    bool TwelveHour = false;
    for (size_t I = 0; I < Format.size(); ++I) {
        const char C = Format[I];
        // Tested before the single letters, or the M of AM/PM would be taken for minutes.
        if (IsLetterOf(C, "AP") && I + 1 < Format.size() && IsLetterOf(Format[I + 1], "M")) {
            TwelveHour = true;
            ++I;
        } else if (IsLetterOf(C, "HMNSZ")) {
            char Part = static_cast<char>(base::cp1252ToUpper(static_cast<uint8_t>(C)));
            // M and N both mean minutes here, as a time has no month.
            if (Part == 'M')
                Part = 'N';
            if ((Order.empty() || Order.back() != Part) && Order.size() < 4)
                Order += Part;
        } else if (C != ' ' && Separator == '\0' && !IsLetterOf(C, "AP")) {
            Separator = C;
        }
    }
    // Without this an empty order would skip the loop below and return midnight for any text.
    if (Order.empty())
        InvalidTime(Text);
    std::string Rest = Text;
    int Values[4] = {0, 0, 0, 0}; // hours, minutes, seconds, milliseconds
    int Offset = -1;
    for (size_t I = 0; I < Order.size(); ++I) {
        // When no separator is left the point divides instead: in "10:20:30.250" the third part is
        // 30 and the fourth 250.
        size_t End = Separator ? Rest.find(Separator) : std::string::npos;
        if (End == std::string::npos)
            End = Rest.find('.');
        // Seconds and milliseconds may be left out of the text.
        if (I >= 2 && TrimText(Rest).empty())
            break;
        std::string Part = Rest.substr(0, End);
        Rest = End == std::string::npos ? std::string() : Rest.substr(End + 1);
        if (TwelveHour) {
            bool IsPM = false;
            if (const size_t Marker = FindMarker(Part, IsPM); Marker != std::string::npos) {
                Part.erase(Marker, 2);
                // Offset stays -1 while no marker has been seen, so a time without one is read on
                // the 24-hour clock even if the format allows AM/PM.
                Offset = IsPM ? 12 : 0;
            }
        }
        int Number;
        if (!ReadNumber(Part, Number))
            InvalidTime(Text);
        const char Kind = Order[I];
        Values[Kind == 'H' ? 0 : Kind == 'N' ? 1 : Kind == 'S' ? 2 : 3] = Number;
    }
    // 11 PM becomes 23, 12 PM stays 12 and 12 AM becomes 0. 13 PM becomes 25, which TryEncodeTime
    // refuses.
    if (Offset >= 0) {
        if (Values[0] != 12)
            Values[0] += Offset;
        else if (Offset != 12)
            Values[0] = 0;
    }
    TDateTime Time = 0;
    if (!TryEncodeTime(Values[0], Values[1], Values[2], Values[3], Time))
        InvalidTime(Text);
    return Time;
}

TDateTime StrToDateTimeFmt(const std::string &Text, const std::string &DateFormat,
                           const std::string &TimeFormat)
{
    // The text is not trimmed, so a leading blank leaves an empty date part and is refused.
    const size_t Blank = Text.find(' ');
    if (Blank == std::string::npos || DateFormat.empty() || TimeFormat.empty())
        InvalidDateTime(Text);
    try {
        return StrToDateFmt(Text.substr(0, Blank), DateFormat) +
               StrToTimeFmt(Text.substr(Blank + 1), TimeFormat);
    } catch (const EConvertError &) {
        InvalidDateTime(Text);
    }
}

namespace
{

std::string TwoDigits(int Value)
{
    return PadLeft(std::to_string(Value), 2, '0');
}

// Letters match without regard to case, so "Mm" is a run of 2. At must lie inside Format, and the
// result is at least 1.
size_t RunLength(const std::string &Format, size_t At)
{
    const char Lower = static_cast<char>(base::cp1252ToLower(static_cast<uint8_t>(Format[At])));
    size_t Run = 1;
    while (At + Run < Format.size() && base::cp1252ToLower(static_cast<uint8_t>(
                                           Format[At + Run])) == static_cast<uint8_t>(Lower))
        ++Run;
    return Run;
}

// Only Format is lowered, so Text must be given in lower case. A format that ends too early is no
// match.
bool StartsWithNoCase(const std::string &Format, size_t At, const char *Text)
{
    for (size_t I = 0; Text[I]; ++I)
        if (At + I >= Format.size() || base::cp1252ToLower(static_cast<uint8_t>(Format[At + I])) !=
                                           static_cast<uint8_t>(Text[I]))
            return false;
    return true;
}

} // namespace

std::string FormatDateTime(const std::string &Format, TDateTime Value)
{
    const TLocaleSettings &Settings = ProcessFormatSettings();
    int Year, Month, Day, Hour, Minute, Second, MSec;
    DecodeDate(Value, Year, Month, Day);
    DecodeTime(Value, Hour, Minute, Second, MSec);
    // A 12-hour clock when the format holds an AM/PM specifier.
    std::string Lower = Format;
    for (char &C : Lower)
        C = static_cast<char>(base::cp1252ToLower(static_cast<uint8_t>(C)));
    // Settled before the walk begins, since the hour is usually written before the marker is
    // reached.
    const bool TwelveHour = Lower.find("am/pm") != std::string::npos ||
                            Lower.find("a/p") != std::string::npos ||
                            Lower.find("ampm") != std::string::npos;
    // Hours 0 and 12 both show as 12, and 15 shows as 3.
    const int ClockHour = TwelveHour ? (Hour % 12 == 0 ? 12 : Hour % 12) : Hour;
    std::string Out;
    // Tells the two meanings of m apart: minutes in "hh:mm", the month in "dd/mm".
    bool AfterHour = false;
    for (size_t I = 0; I < Format.size();) {
        const char C = Format[I];
        const char L = static_cast<char>(base::cp1252ToLower(static_cast<uint8_t>(C)));
        // Quoted text is copied without its quotes and without reading specifiers in it; a missing
        // closing quote takes in the rest of the format.
        if (C == '"' || C == '\'') {
            const size_t Close = Format.find(C, I + 1);
            Out += Format.substr(I + 1,
                                 Close == std::string::npos ? std::string::npos : Close - I - 1);
            I = Close == std::string::npos ? Format.size() : Close + 1;
            continue;
        }
        // For "am/pm" and "a/p" the case of the first letter sets the case of the output; "ampm"
        // takes the locale's own strings. An "a" that starts none of them is copied as it is.
        if (L == 'a') {
            if (StartsWithNoCase(Format, I, "am/pm")) {
                Out += Hour < 12 ? (C == 'A' ? "AM" : "am") : (C == 'A' ? "PM" : "pm");
                I += 5;
            } else if (StartsWithNoCase(Format, I, "a/p")) {
                Out += Hour < 12 ? (C == 'A' ? "A" : "a") : (C == 'A' ? "P" : "p");
                I += 3;
            } else if (StartsWithNoCase(Format, I, "ampm")) {
                Out += Hour < 12 ? Settings.TimeAMString : Settings.TimePMString;
                I += 4;
            } else {
                Out += C;
                ++I;
            }
            continue;
        }
        const size_t Run =
            std::string("dmyhnsz").find(L) == std::string::npos ? 1 : RunLength(Format, I);
        switch (L) {
        // The remainder by 7 turns Sunday from 7 into 0, so the name tables are indexed from
        // Sunday.
        case 'd':
            if (Run == 1)
                Out += std::to_string(Day);
            else if (Run == 2)
                Out += TwoDigits(Day);
            else if (Run == 3)
                Out += Settings.ShortDayNames[static_cast<size_t>(DayOfWeekMondayFirst(Value) % 7)];
            else
                Out += Settings.LongDayNames[static_cast<size_t>(DayOfWeekMondayFirst(Value) % 7)];
            break;
        case 'm':
            // One or two letters after an hour are minutes; three or more still give the month's
            // name.
            if (AfterHour && Run <= 2)
                Out += Run == 1 ? std::to_string(Minute) : TwoDigits(Minute);
            else if (Run == 1)
                Out += std::to_string(Month);
            else if (Run == 2)
                Out += TwoDigits(Month);
            else if (Run == 3)
                Out += Settings.ShortMonthNames[static_cast<size_t>(Month - 1)];
            else
                Out += Settings.LongMonthNames[static_cast<size_t>(Month - 1)];
            AfterHour = false;
            break;
        case 'y':
            Out += Run <= 2 ? TwoDigits(Year % 100) : PadLeft(std::to_string(Year), 4, '0');
            break;
        case 'h':
            Out += Run == 1 ? std::to_string(ClockHour) : TwoDigits(ClockHour);
            AfterHour = true;
            // Advances here and skips the end of the loop, which would clear AfterHour again at
            // once.
            I += Run;
            continue;
        case 'n':
            Out += Run == 1 ? std::to_string(Minute) : TwoDigits(Minute);
            break;
        case 's':
            Out += Run == 1 ? std::to_string(Second) : TwoDigits(Second);
            break;
        case 'z':
            Out += Run >= 3 ? PadLeft(std::to_string(MSec), 3, '0') : std::to_string(MSec);
            break;
        case '/':
            Out += Settings.DateSeparator;
            break;
        case ':':
            Out += Settings.TimeSeparator;
            break;
        default:
            Out += C;
            break;
        }
        // Blanks and colons keep the hour in mind, while other characters that reach this point
        // clear it. Quoted text and AM/PM markers continue before it, so in "hh'h'mm" the mm is
        // still minutes.
        if (L != ' ' && L != ':')
            AfterHour = AfterHour && L == 'm';
        I += Run;
    }
    return Out;
}

} // namespace storage
