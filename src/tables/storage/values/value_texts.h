#pragma once
// Field values as texts: the checks of default, minimum and maximum values,
// and the conversions between stored values and texts used by import and
// export.

#include <cstdint>
#include <string>

#include "tables/storage/values/date_utils.h"
#include "tables/storage/values/number_utils.h"

namespace storage
{

// The engine's own number and Boolean texts ("." as decimal separator,
// whatever the process's settings). Failures raise EConvertError.
double AnsiStrToFloat(const std::string &Text);
TCurrency AnsiStrToCurr(const std::string &Text);
bool AnsiStrToBoolean(const std::string &Text);

bool IsIntegerStr(const std::string &Text);
bool IsSmallIntStr(const std::string &Text);
bool IsWordStr(const std::string &Text);
bool IsLargeIntStr(const std::string &Text);
bool IsBooleanStr(const std::string &Text);
bool IsFloatStr(const std::string &Text);
bool IsCurrencyStr(const std::string &Text);
bool IsDateStr(const std::string &Text);
bool IsTimeStr(const std::string &Text);
bool IsDateTimeStr(const std::string &Text);
// In the process's format settings.
bool IsLocaleDateStr(const std::string &Text);
bool IsLocaleTimeStr(const std::string &Text);
bool IsLocaleDateTimeStr(const std::string &Text);
bool IsValidValueString(const std::string &Text, uint8_t DataType);

// Texts with a given decimal separator. Failures raise EConvertError.
double StrToFloatSep(const std::string &Text, char Separator);
TCurrency StrToCurrSep(const std::string &Text, char Separator);
std::string FloatToStrSep(char Separator, double Value);
std::string CurrToStrSep(char Separator, TCurrency Value);

// The buffer routines: the buffer holds a zero-terminated text before (or
// after) the call and the stored value (little-endian) after (or before); it
// must hold the larger of the two. Types a routine does not handle are left
// alone with the result true. On failure the stored value of date-time 0, or
// 0, or the empty text is left and the result is false.
bool StrToNativeDateTime(void *Buffer, uint8_t DataType);
bool StrToNativeDateTime(const std::string &Text, uint8_t DataType, void *Dest);
bool StrToNativeDateTimeFmt(void *Buffer, uint8_t DataType, const std::string &DateFormat,
                            const std::string &TimeFormat);
bool NativeDateTimeToStrFmt(void *Buffer, uint8_t DataType, const std::string &DateFormat,
                            const std::string &TimeFormat);
// A date, time or timestamp in its stored form (DATE: day number; TIME:
// milliseconds of the day; TIMESTAMP: milliseconds as a double) and back.
void PutDateTime(void *Buffer, uint8_t DataType, TDateTime Value);
TDateTime GetDateTime(const void *Buffer, uint8_t DataType);
bool StrToNativeNumber(void *Buffer, uint8_t DataType, int Decimals, char DecSeparator);
bool NativeNumberToStr(void *Buffer, uint8_t DataType, char DecSeparator);

} // namespace storage
