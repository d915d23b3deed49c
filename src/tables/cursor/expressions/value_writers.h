#pragma once
// The engine's own texts of dates, times, Booleans and numbers, the
// counterparts of storage's readers (AnsiStrToDate ... AnsiStrToCurr): they
// never depend on the user's regional settings.

#include <string>

#include "tables/storage/values/date_utils.h"
#include "tables/storage/values/number_utils.h"

namespace cursor
{

// "yyyy-mm-dd", the year padded to at least four digits.
std::string DateToAnsiStr(storage::TDateTime Value);
// "hh:mm", with ":ss" only when the seconds are not zero and then ".z" (the
// milliseconds unpadded) when those are not zero either; the 12-hour form
// ends in " AM" or " PM".
std::string TimeToAnsiStr(storage::TDateTime Value, bool MilitaryTime);
std::string DateTimeToAnsiStr(storage::TDateTime Value, bool MilitaryTime);
std::string BooleanToAnsiStr(bool Value);
// Up to 15 significant digits, "." as the decimal point.
std::string FloatToAnsiStr(double Value);
// At most four decimals, "." as the decimal point.
std::string CurrToAnsiStr(storage::TCurrency Value);

} // namespace cursor
