#pragma once
// Calendar routines of the engine and the date and time texts it reads and
// writes. Dates are the platform's date-time values: days since 30 December
// 1899, the time of day as the fraction.

#include <cstdint>
#include <string>

namespace storage
{

using TDateTime = double;

// Day 1 of the stored DATE form is 1 January 0001; 30 December 1899 is this.
constexpr int32_t DateDelta = 693594;
constexpr int64_t MSecsPerDay = 86400000;

// False for a date outside 1/1/1 - 31/12/9999 or one that does not exist.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime &Date);
bool TryEncodeTime(int Hour, int Minute, int Second, int MSec, TDateTime &Time);
void DecodeDate(TDateTime Date, int &Year, int &Month, int &Day);
void DecodeTime(TDateTime Time, int &Hour, int &Minute, int &Second, int &MSec);
bool IsLeapYear(int Year);
// Today in local time.
TDateTime Now();

int DayOfWeekMondayFirst(TDateTime Date);
int DayOfYear(TDateTime Date);
TDateTime StartOfWeekOne(int Year);
int WeekOfYear(TDateTime Date);
int CurrentYear();

int32_t IntervalYears(int64_t MSecs);
int32_t IntervalDays(int64_t MSecs);
int32_t IntervalHours(int64_t MSecs);
int32_t IntervalMinutes(int64_t MSecs);
int32_t IntervalSeconds(int64_t MSecs);
int32_t IntervalMSecs(int64_t MSecs);

// The process's two-digit-year window (years within this many years before
// the current one stay in their century); 50 unless changed.
int &TwoDigitYearCenturyWindow();

// The engine's own texts: "yyyy-mm-dd"; hours and minutes with ":", optional
// ":" seconds and "." milliseconds, optional "AM"/"PM"; date, blank, time.
// Failures raise EConvertError.
TDateTime AnsiStrToDate(const std::string &Text);
TDateTime AnsiStrToTime(const std::string &Text);
TDateTime AnsiStrToDateTime(const std::string &Text);

// Texts in a caller's format: D, M, Y name the date parts in their order;
// H, N (or M), S, Z the time parts, "AM"/"PM" a 12-hour clock. Failures
// raise EConvertError with the system's texts.
TDateTime StrToDateFmt(const std::string &Text, const std::string &Format);
TDateTime StrToTimeFmt(const std::string &Text, const std::string &Format);
TDateTime StrToDateTimeFmt(const std::string &Text, const std::string &DateFormat,
                           const std::string &TimeFormat);

// The platform's date-time format letters: d dd ddd dddd, m mm mmm mmmm, yy
// yyyy, h hh, n nn (or m mm after an hour), s ss, z zzz, am/pm, a/p, ampm,
// "/" and ":" as the process's separators, quoted literals.
std::string FormatDateTime(const std::string &Format, TDateTime Value);

} // namespace storage
