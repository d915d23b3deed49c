/*
 * Converts field values to and from text, in place in a record buffer or through strings, and
 * tells whether a text suits a field type. The validity tests run a parser and take EConvertError
 * as a no. Number texts are first brought to "." as decimal separator and then read by
 * PointStrToFloat or PointStrToCurr. The in-place routines take what they need out of the buffer
 * before writing over it, so the caller's buffer must have room for the longer of the two forms. A
 * failed conversion to native form stores a zero value, a failed one to text stores an empty text,
 * and both return false.
 */
#include "tables/storage/values/value_texts.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/codepages.h"
#include "base/little_endian.h"
#include "tables/storage/values/date_utils.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/string_utils.h"

namespace storage
{

namespace
{

// Only EConvertError means "not accepted"; any other exception passes through to the caller. What
// Parse computes is dropped unless the lambda stores it itself.
template <class TParse> bool Accepted(TParse Parse)
{
    try {
        Parse();
        return true;
    } catch (const EConvertError &) {
        return false;
    }
}

// Only A is folded, so B must be given in upper case.
bool SameNoCase(const std::string &A, const char *B)
{
    const size_t Length = std::strlen(B);
    if (A.size() != Length)
        return false;
    for (size_t I = 0; I < Length; ++I)
        if (base::cp1252ToUpper(static_cast<uint8_t>(A[I])) != static_cast<uint8_t>(B[I]))
            return false;
    return true;
}

// A plain decimal number: sign, digits, one ".", digits, an optional
// exponent; no blanks inside, none of "inf" or "nan".
bool ParsePlainFloat(const std::string &Text, double &Value)
{
    const std::string Number = TrimText(Text);
    const char *First = Number.data();
    const char *Last = First + Number.size();
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (First != Last && *First == '+')
        ++First;
    bool Digit = false;
    // from_chars would read "inf" and "nan"; this filter of characters keeps them out. At least
    // one digit is required, so "." or "-" fails.
    for (const char *P = First; P != Last; ++P) {
        if (*P >= '0' && *P <= '9')
            Digit = true;
        else if (!std::strchr("+-.eE", *P))
            return false;
    }
    if (!Digit)
        return false;
    const auto [End, Error] = std::from_chars(First, Last, Value);
    // Reading must have used the whole text, which refuses "1.2.3" because from_chars stops at the
    // second point. Values outside the range of double come back as an error.
    return Error == std::errc() && End == Last && std::isfinite(Value);
}

// Being noreturn, it can end a function or a catch block that would otherwise have to return a
// value.
[[noreturn]] void InvalidFloat(const std::string &Text)
{
    throw EConvertError("'" + Text + "' is not a valid floating point value");
}

std::string WithSeparator(std::string Text, char Separator)
{
    for (char &C : Text)
        if (C == '.')
            C = Separator;
    return Text;
}

// The text with Separator as its only decimal separator, written with "."
// for the engine's own parser; a "." that is not the separator spoils it.
std::string WithPointSeparator(const std::string &Text, char Separator)
{
    std::string Result = Text;
    for (char &C : Result) {
        if (C == Separator)
            C = '.';
        else if (C == '.')
            C = '?';
    }
    return Result;
}

void PutText(void *Buffer, const std::string &Text)
{
    // The terminator is copied too, so Buffer needs one byte more than the text.
    std::memcpy(Buffer, Text.c_str(), Text.size() + 1);
}

bool IsDateTimeType(uint8_t DataType)
{
    return DataType == ftDate || DataType == ftTime || DataType == ftTimeStamp;
}

template <class TParse>
bool TextToNativeDateTime(const std::string &Text, uint8_t DataType, void *Dest, TParse Parse)
{
    // Other types count as success and leave Dest untouched.
    if (!IsDateTimeType(DataType))
        return true;
    try {
        // Parse finishes before anything is written, so Dest is not half filled when it throws.
        PutDateTime(Dest, DataType, Parse(Text));
        return true;
    } catch (const EConvertError &) {
        // The zero is a TDateTime, so a date field receives DateDelta here.
        PutDateTime(Dest, DataType, 0);
        return false;
    }
}

} // namespace

// Stores a date as a 32-bit day number, a time as 32-bit milliseconds of the day, and any other
// type as a double of milliseconds that includes the days.
void PutDateTime(void *Buffer, uint8_t DataType, TDateTime Value)
{
    auto *Bytes = static_cast<uint8_t *>(Buffer);
    // trunc with fabs makes the fraction count forward from the day even for negative values:
    // -1.25 is day -1 and a quarter of a day, not three quarters.
    const double Days = std::trunc(Value);
    const double MSecs = std::round(std::fabs(Value - Days) * MSecsPerDay);
    switch (DataType) {
    case ftDate:
        base::putI32(Bytes, static_cast<int32_t>(Days) + DateDelta);
        break;
    case ftTime:
        base::putI32(Bytes, static_cast<int32_t>(MSecs));
        break;
    default:
        base::putF64(Bytes, (Days + DateDelta) * MSecsPerDay + MSecs);
        break;
    }
}

TDateTime GetDateTime(const void *Buffer, uint8_t DataType)
{
    const auto *Bytes = static_cast<const uint8_t *>(Buffer);
    switch (DataType) {
    case ftDate:
        return static_cast<TDateTime>(base::getI32(Bytes) - DateDelta);
    case ftTime:
        // The result is the bare fraction of a day, with day part 0.
        return static_cast<TDateTime>(base::getI32(Bytes)) / MSecsPerDay;
    default: {
        const double Stamp = base::getF64(Bytes);
        // Splits the stamp into whole days and the milliseconds left. A stamp of DateDelta + 2.5
        // days gives DateDelta + 2 and half a day, hence 2.5.
        const double Days = std::floor(Stamp / MSecsPerDay);
        return Days - DateDelta + (Stamp - Days * MSecsPerDay) / MSecsPerDay;
    }
    }
}

namespace
{

// The texts with "." as the decimal separator and nothing else.
double PointStrToFloat(const std::string &Text)
{
    double Value = 0;
    if (!ParsePlainFloat(Text, Value))
        InvalidFloat(Text);
    return Value;
}

// Read from the digits, so that "0.1" is exactly 1,000 ten-thousandths;
// decimals beyond the fourth round half away from zero.
TCurrency PointStrToCurr(const std::string &Text)
{
    // This first pass refuses malformed text before the digits are read below, and its value
    // serves texts with an exponent.
    double Check = 0;
    if (!ParsePlainFloat(Text, Check))
        InvalidFloat(Text);
    const std::string Number = TrimText(Text);
    if (Number.find_first_of("eE") != std::string::npos) {
        // With an exponent the value goes through double: "1.5E2" is 150 and gives 1,500,000
        // ten-thousandths.
        const double Scaled = std::round(Check * 10000.0);
        // The limit lies just below the largest 64-bit integer, so the cast that follows stays in
        // range.
        if (std::fabs(Scaled) >= 9.2e18)
            InvalidFloat(Text);
        return static_cast<TCurrency>(Scaled);
    }
    size_t At = 0;
    bool Negative = false;
    if (At < Number.size() && (Number[At] == '+' || Number[At] == '-'))
        Negative = Number[At++] == '-';
    // The wider type lets the limit be tested after a multiplication: each step starts at or below
    // the 64-bit maximum, so ten times that still fits.
    __int128 Value = 0;
    // -1 means that no point has been seen; from 0 on it counts the decimals.
    int Decimals = -1;
    bool RoundUp = false;
    for (; At < Number.size(); ++At) {
        const char C = Number[At];
        if (C == '.') {
            if (Decimals >= 0)
                InvalidFloat(Text);
            Decimals = 0;
            continue;
        }
        if (C < '0' || C > '9')
            InvalidFloat(Text);
        // Four decimals go into Value, the fifth decides the rounding and later ones change
        // nothing. "-1.23456" collects 12345, the 6 sets RoundUp, and the result is -12346.
        if (Decimals >= 4) {
            if (Decimals == 4)
                RoundUp = C >= '5';
            ++Decimals;
            continue;
        }
        Value = Value * 10 + (C - '0');
        if (Decimals >= 0)
            ++Decimals;
        if (Value > static_cast<__int128>(std::numeric_limits<TCurrency>::max()))
            InvalidFloat(Text);
    }
    // Fills up to four decimals: "0.1" holds 1 after one decimal and is multiplied three times to
    // 1,000. Without a point all four steps are made.
    for (int D = std::max(Decimals, 0); D < 4; ++D)
        Value *= 10;
    if (RoundUp)
        ++Value;
    // Scaling and rounding can pass the limit although the digits alone did not, so it is tested
    // again.
    if (Value > static_cast<__int128>(std::numeric_limits<TCurrency>::max()))
        InvalidFloat(Text);
    // The sign comes last, so that rounding moves away from zero on both sides.
    return static_cast<TCurrency>(Negative ? -Value : Value);
}

// The engine's texts use "."; a number written with the process's own
// decimal separator reads as well.
std::string WithPointFromProcessSeparator(std::string Text)
{
    // Unlike WithPointSeparator this leaves an existing "." alone, so with a process separator of
    // "," both "1,5" and "1.5" are read.
    const char Separator = ProcessFormatSettings().DecimalSeparator;
    if (Separator != '.')
        for (char &C : Text)
            if (C == Separator)
                C = '.';
    return Text;
}

} // namespace

double AnsiStrToFloat(const std::string &Text)
{
    try {
        return PointStrToFloat(WithPointFromProcessSeparator(Text));
    } catch (const EConvertError &) {
        // Raised anew so that the message quotes the caller's text and not the one with the
        // replaced separator.
        InvalidFloat(Text);
    }
}

TCurrency AnsiStrToCurr(const std::string &Text)
{
    try {
        return PointStrToCurr(WithPointFromProcessSeparator(Text));
    } catch (const EConvertError &) {
        InvalidFloat(Text);
    }
}

bool AnsiStrToBoolean(const std::string &Text)
{
    // Nothing is trimmed, so "true" is accepted but " true" is not.
    if (SameNoCase(Text, "TRUE"))
        return true;
    if (SameNoCase(Text, "FALSE"))
        return false;
    throw EConvertError("'" + Text + "' is not a valid boolean");
}

bool IsIntegerStr(const std::string &Text)
{
    return Accepted([&] { StrToInteger(Text); });
}

bool IsSmallIntStr(const std::string &Text)
{
    int32_t Value = 0;
    // The text is read as a 32-bit integer and the range is tested afterwards; the && keeps Value
    // from being judged when reading failed.
    return Accepted([&] { Value = StrToInteger(Text); }) && Value >= -32768 && Value <= 32767;
}

bool IsWordStr(const std::string &Text)
{
    int32_t Value = 0;
    return Accepted([&] { Value = StrToInteger(Text); }) && Value >= 0 && Value <= 65535;
}

bool IsLargeIntStr(const std::string &Text)
{
    return Accepted([&] { StrToLargeInt(Text); });
}

bool IsBooleanStr(const std::string &Text)
{
    return Accepted([&] { AnsiStrToBoolean(Text); });
}

bool IsFloatStr(const std::string &Text)
{
    return Accepted([&] { AnsiStrToFloat(Text); });
}

bool IsCurrencyStr(const std::string &Text)
{
    return Accepted([&] { AnsiStrToCurr(Text); });
}

bool IsDateStr(const std::string &Text)
{
    return Accepted([&] { AnsiStrToDate(Text); });
}

bool IsTimeStr(const std::string &Text)
{
    return Accepted([&] { AnsiStrToTime(Text); });
}

bool IsDateTimeStr(const std::string &Text)
{
    return Accepted([&] { AnsiStrToDateTime(Text); });
}

bool IsLocaleDateStr(const std::string &Text)
{
    // Reads by the process's short date pattern, where IsDateStr goes through AnsiStrToDate.
    return Accepted([&] { StrToDateFmt(Text, ProcessFormatSettings().ShortDateFormat); });
}

bool IsLocaleTimeStr(const std::string &Text)
{
    return Accepted([&] { StrToTimeFmt(Text, ProcessFormatSettings().LongTimeFormat); });
}

bool IsLocaleDateTimeStr(const std::string &Text)
{
    const TLocaleSettings &Settings = ProcessFormatSettings();
    return Accepted(
        [&] { StrToDateTimeFmt(Text, Settings.ShortDateFormat, Settings.LongTimeFormat); });
}

bool IsValidValueString(const std::string &Text, uint8_t DataType)
{
    // An empty text is valid for each type, blobs included, so this stands before the switch.
    if (Text.empty())
        return true;
    switch (DataType) {
    case ftString:
    case ftBytes:
    case ftVarBytes:
        return true;
    case ftBlob:
        return false;
    case ftDate:
        return SameNoCase(Text, "CURRENT_DATE") || IsDateStr(Text);
    case ftTime:
        return SameNoCase(Text, "CURRENT_TIME") || IsTimeStr(Text);
    case ftTimeStamp:
        // A timestamp also accepts a date alone, a time alone and the three CURRENT_ words.
        return SameNoCase(Text, "CURRENT_TIMESTAMP") || SameNoCase(Text, "CURRENT_DATE") ||
               SameNoCase(Text, "CURRENT_TIME") || IsDateStr(Text) || IsDateTimeStr(Text) ||
               IsTimeStr(Text);
    case ftBoolean:
        return IsBooleanStr(Text);
    case ftSmallInt:
        return IsSmallIntStr(Text);
    case ftInteger:
        return IsIntegerStr(Text);
    case ftWord:
        return IsWordStr(Text);
    case ftLargeInt:
        return IsLargeIntStr(Text);
    case ftFloat:
        return IsFloatStr(Text);
    case ftBcd:
        // Decimal fields are checked as currency, the form StrToNativeNumber also reads them
        // through.
        return IsCurrencyStr(Text);
    default:
        return true;
    }
}

double StrToFloatSep(const std::string &Text, char Separator)
{
    try {
        // Here just the given separator is allowed: with "," the text "1.5" is refused, while
        // AnsiStrToFloat would take it.
        return PointStrToFloat(WithPointSeparator(Text, Separator));
    } catch (const EConvertError &) {
        InvalidFloat(Text);
    }
}

TCurrency StrToCurrSep(const std::string &Text, char Separator)
{
    try {
        return PointStrToCurr(WithPointSeparator(Text, Separator));
    } catch (const EConvertError &) {
        InvalidFloat(Text);
    }
}

// The general format: up to 15 significant digits, an exponent only for
// very large or very small values.
std::string FloatToStrSep(char Separator, double Value)
{
    char Buffer[64];
    // 15 digits hide the binary remainder, so 0.1 prints as "0.1". The exponent starts at 1E+15.
    std::snprintf(Buffer, sizeof Buffer, "%.15G", Value);
    return WithSeparator(Buffer, Separator);
}

std::string CurrToStrSep(char Separator, TCurrency Value)
{
    const bool Negative = Value < 0;
    // The magnitude is formed in unsigned arithmetic because the smallest 64-bit value has no
    // positive counterpart.
    const uint64_t Magnitude =
        Negative ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
    std::string Text = std::to_string(Magnitude / 10000);
    // Padding keeps the leading zeros of the fraction: 500 ten-thousandths give "0500", then "05"
    // without trailing zeros, and "0.05" in all. A whole number ends up without a separator.
    std::string Fraction = PadLeft(std::to_string(Magnitude % 10000), 4, '0');
    while (!Fraction.empty() && Fraction.back() == '0')
        Fraction.pop_back();
    if (!Fraction.empty())
        Text += Separator + Fraction;
    return Negative ? "-" + Text : Text;
}

bool StrToNativeDateTime(const std::string &Text, uint8_t DataType, void *Dest)
{
    return TextToNativeDateTime(Text, DataType, Dest, [DataType](const std::string &T) {
        return DataType == ftDate   ? AnsiStrToDate(T)
               : DataType == ftTime ? AnsiStrToTime(T)
                                    : AnsiStrToDateTime(T);
    });
}

bool StrToNativeDateTime(void *Buffer, uint8_t DataType)
{
    // The text is copied into a string first, because the result is written over the same buffer.
    return StrToNativeDateTime(std::string(static_cast<const char *>(Buffer)), DataType, Buffer);
}

bool StrToNativeDateTimeFmt(void *Buffer, uint8_t DataType, const std::string &DateFormat,
                            const std::string &TimeFormat)
{
    const std::string Text(static_cast<const char *>(Buffer));
    return TextToNativeDateTime(Text, DataType, Buffer, [&](const std::string &T) {
        return DataType == ftDate   ? StrToDateFmt(T, DateFormat)
               : DataType == ftTime ? StrToTimeFmt(T, TimeFormat)
                                    : StrToDateTimeFmt(T, DateFormat, TimeFormat);
    });
}

bool NativeDateTimeToStrFmt(void *Buffer, uint8_t DataType, const std::string &DateFormat,
                            const std::string &TimeFormat)
{
    if (!IsDateTimeType(DataType))
        return true;
    const TDateTime Value = GetDateTime(Buffer, DataType);
    // isfinite is needed besides the limits, since a NaN compares false with both of them.
    if (!std::isfinite(Value) || Value < -693593 || Value > 2958466) {
        PutText(Buffer, "");
        return false;
    }
    const std::string Format = DataType == ftDate   ? DateFormat
                               : DataType == ftTime ? TimeFormat
                                                    : DateFormat + " " + TimeFormat;
    // A time is formatted with one whole day added, which leaves its time of day unchanged.
    PutText(Buffer, FormatDateTime(Format, DataType == ftTime ? Value + 1 : Value));
    return true;
}

bool StrToNativeNumber(void *Buffer, uint8_t DataType, int Decimals, char DecSeparator)
{
    // Types other than float and decimal count as success, with the buffer left as it is.
    if (DataType != ftFloat && DataType != ftBcd)
        return true;
    const std::string Text(static_cast<const char *>(Buffer));
    auto *Bytes = static_cast<uint8_t *>(Buffer);
    try {
        if (DataType == ftFloat) {
            base::putF64(Bytes, StrToFloatSep(Text, DecSeparator));
        } else {
            TBcd Bcd;
            // The number passes through TCurrency, so no more than four decimals survive, whatever
            // Decimals says.
            CurrencyToBcd(Decimals, Bcd, StrToCurrSep(Text, DecSeparator));
            EncodeBcd(Bcd, Bytes);
        }
        return true;
    } catch (const EConvertError &) {
        if (DataType == ftFloat) {
            base::putF64(Bytes, 0);
        } else {
            TBcd Bcd;
            // A zero is encoded with the field's own number of decimals, so a failed conversion
            // still leaves a proper decimal value in the buffer.
            CurrencyToBcd(Decimals, Bcd, 0);
            EncodeBcd(Bcd, Bytes);
        }
        return false;
    }
}

bool NativeNumberToStr(void *Buffer, uint8_t DataType, char DecSeparator)
{
    if (DataType != ftFloat && DataType != ftBcd)
        return true;
    const auto *Bytes = static_cast<const uint8_t *>(Buffer);
    if (DataType == ftFloat) {
        const double Value = base::getF64(Bytes);
        if (!std::isfinite(Value)) {
            PutText(Buffer, "");
            return false;
        }
        PutText(Buffer, FloatToStrSep(DecSeparator, Value));
        return true;
    }
    TBcd Bcd;
    // The value is decoded into a local before PutText writes the text over the same bytes.
    DecodeBcd(Bytes, Bcd);
    PutText(Buffer, CurrToStrSep(DecSeparator, BcdToCurrency(Bcd)));
    return true;
}

} // namespace storage
