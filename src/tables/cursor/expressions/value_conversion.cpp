/*
 * Converts single field values between types as raw bytes, in two styles. ConvertFieldValue
 * reworks a buffer in place and reports a value it cannot convert; AssignConvertedValue runs it on
 * a scratch copy, so the source node keeps its value, and turns a refusal into NULL.
 * CoerceConstantValue reads a number into integer, float and currency forms side by side, then
 * writes the form the target needs, clamped to its range. Dates are day numbers, times are
 * milliseconds of a day, timestamps are milliseconds from the same day zero, and BCD passes
 * through currency, an integer holding the value times 10,000.
 */
#include "tables/cursor/expressions/value_conversion.h"

#include "base/little_endian.h"
#include "tables/cursor/expressions/expression_evaluator.h"
#include "tables/cursor/expressions/value_kinds.h"
#include "tables/cursor/expressions/value_writers.h"
#include "tables/storage/values/date_utils.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/value_texts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace cursor
{

using namespace storage;

namespace
{

bool IsRaw(uint8_t Type)
{
    return Type == ftBytes || Type == ftVarBytes;
}

// Stored day numbers start DateDelta days before TDateTime's day zero, so the shift is subtracted
// here and added back in WriteMoment.
TDateTime DateOf(int32_t Day)
{
    return static_cast<TDateTime>(Day - DateDelta);
}

// Splits off whole days before shifting. With floor the remainder is never negative, even for a
// stamp before day zero: 216,000,000 ms is day 2 plus 43,200,000 ms, giving 2 - DateDelta + 0.5.
TDateTime StampOf(double Stamp)
{
    const double Days = std::floor(Stamp / MSecsPerDayF);
    return Days - DateDelta + (Stamp - Days * MSecsPerDayF) / MSecsPerDayF;
}

// The bytes are copied into a local TBcd because a field's position in a buffer need not suit the
// structure's alignment.
TCurrency ReadBcd(const uint8_t *Buffer)
{
    TBcd Bcd;
    std::memcpy(&Bcd, Buffer, sizeof Bcd);
    return BcdToCurrency(Bcd);
}

void WriteBcd(uint8_t *Buffer, TCurrency Value, int Decimals)
{
    TBcd Bcd;
    CurrencyToBcd(Decimals, Bcd, Value);
    std::memcpy(Buffer, &Bcd, sizeof Bcd);
}

// A float as currency (value x 10,000 rounded); none beyond its range.
std::optional<TCurrency> FloatToScaled(double Value)
{
    const double Scaled = std::round(Value * 10000.0);
    // The limit sits just under 2^63 (about 9.223e18), so the cast below cannot overflow; NaN and
    // infinity are caught by isfinite. 1.23456 becomes 12345.6 and is stored as 12346.
    if (!std::isfinite(Scaled) || std::fabs(Scaled) >= 9.2e18)
        return std::nullopt;
    return static_cast<TCurrency>(Scaled);
}

// An integer into a field of an integer kind: SMALLINT and INTEGER keep
// the low bits, SMALLINT and WORD the same 16 bits.
void WriteInteger(uint8_t *Buffer, uint8_t Type, int64_t Value)
{
    switch (Type) {
    case ftSmallInt:
    case ftWord:
        return base::putU16(Buffer, static_cast<uint16_t>(Value));
    case ftInteger:
        return base::putU32(Buffer, static_cast<uint32_t>(Value));
    default:
        return base::putI64(Buffer, Value);
    }
}

// The type decides how the top bit is read: the bytes FF FF are -1 as SMALLINT but 65535 as WORD.
// Widening to 64 bits lets callers handle the integer kinds alike.
int64_t ReadInteger(const uint8_t *Buffer, uint8_t Type)
{
    switch (Type) {
    case ftSmallInt:
    case ftBoolean:
        return base::getI16(Buffer);
    case ftWord:
        return base::getU16(Buffer);
    case ftInteger:
        return base::getI32(Buffer);
    default:
        return base::getI64(Buffer);
    }
}

// A float into an integer kind: truncated, refused outside the type's range.
bool WriteTruncated(uint8_t *Buffer, uint8_t Type, double Value)
{
    const double Whole = std::trunc(Value);
    // The default bounds are for LARGEINT: -2^63 exactly, and the largest double below 2^63, since
    // 2^63 itself would overflow the cast.
    double Low = -9.2233720368547758e18, High = 9.2233720368547748e18;
    if (Type == ftSmallInt)
        Low = -32768, High = 32767;
    else if (Type == ftWord)
        Low = 0, High = 65535;
    else if (Type == ftInteger)
        Low = -2147483648.0, High = 2147483647.0;
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // The test follows truncation: 32767.9 fits a SMALLINT as 32767, 32768.0 does not.
    if (!(Whole >= Low && Whole <= High))
        return false;
    WriteInteger(Buffer, Type, static_cast<int64_t>(Whole));
    return true;
}

// DestSize counts the closing zero, so a longer text is cut without an error: "12345" into size 5
// leaves "1234". Even a DestSize of 0 writes one zero byte, which the buffer must have room for.
void WriteText(uint8_t *Buffer, int32_t DestSize, const std::string &Text)
{
    const size_t Room = static_cast<size_t>(std::max(DestSize - 1, 0));
    const size_t Length = std::min(Text.size(), Room);
    std::memcpy(Buffer, Text.data(), Length);
    Buffer[Length] = 0;
}

// Floor keeps the time part from going negative for moments before TDateTime's day zero: -1.25 is
// day -2 plus 0.75 of a day, or 64,800,000 ms.
void WriteMoment(uint8_t *Buffer, uint8_t Type, TDateTime Value)
{
    const double Days = std::floor(Value);
    const double MSecs = std::round((Value - Days) * MSecsPerDayF);
    switch (Type) {
    case ftDate:
        return base::putI32(Buffer, static_cast<int32_t>(Days) + DateDelta);
    case ftTime:
        return base::putI32(Buffer, static_cast<int32_t>(MSecs));
    default:
        return base::putF64(Buffer, (Days + DateDelta) * MSecsPerDayF + MSecs);
    }
}

std::string BcdText(TCurrency Value, int Decimals)
{
    // The sign is set aside and the magnitude taken in unsigned arithmetic, because negating the
    // lowest 64-bit value as signed would overflow.
    const bool Negative = Value < 0;
    const uint64_t Magnitude =
        Negative ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
    std::string Text = std::to_string(Magnitude / 10000);
    if (Decimals > 0) {
        std::string Fraction = std::to_string(Magnitude % 10000);
        // Leading zeros of the fraction must be restored before it is cut: 10050 is 1 and "50",
        // which becomes "0050". Extra digits are dropped, not rounded, so -12345 with two decimals
        // gives -1, the separator and 23.
        Fraction.insert(0, 4 - Fraction.size(), '0');
        Text += ProcessFormatSettings().DecimalSeparator +
                Fraction.substr(0, static_cast<size_t>(std::min(Decimals, 4)));
    }
    return Negative ? "-" + Text : Text;
}

// The conversion proper; false to fail.
bool Convert(uint8_t From, int32_t SourceSize, uint8_t SourceDecimals, uint8_t To, int32_t DestSize,
             uint8_t DestDecimals, uint8_t *Buffer)
{
    // Source and result share Buffer, so the text is copied out before anything is written; the
    // other branches likewise read their value into a local first. The length stops at SourceSize
    // when no zero is found, and the text is used for string sources alone.
    const std::string Text(reinterpret_cast<const char *>(Buffer),
                           strnlen(reinterpret_cast<const char *>(Buffer),
                                   static_cast<size_t>(std::max(SourceSize, 0))));
    switch (From) {
    case ftString:
        switch (To) {
        case ftDate:
        case ftTime:
        case ftTimeStamp:
            WriteMoment(Buffer, To,
                        To == ftDate   ? AnsiStrToDate(Text)
                        : To == ftTime ? AnsiStrToTime(Text)
                                       : AnsiStrToDateTime(Text));
            return true;
        case ftBoolean:
            base::putU16(Buffer, AnsiStrToBoolean(Text) ? 1 : 0);
            return true;
        case ftSmallInt:
        case ftInteger:
        case ftWord:
            WriteInteger(Buffer, To, StrToInteger(Text));
            return true;
        case ftLargeInt:
            base::putI64(Buffer, StrToLargeInt(Text));
            return true;
        case ftFloat: {
            // A FLOAT text takes "." whatever the format settings are, unlike the BCD case below,
            // which follows the process's separator.
            const double Value = StrToFloatSep(Text, '.');
            base::putF64(Buffer, Value);
            return true;
        }
        case ftBcd:
            WriteBcd(Buffer, StrToCurrSep(Text, ProcessFormatSettings().DecimalSeparator),
                     DestDecimals);
            return true;
        default:
            return false;
        }
    case ftDate: {
        const int32_t Day = base::getI32(Buffer);
        if (To == ftString) {
            WriteText(Buffer, DestSize, DateToAnsiStr(DateOf(Day)));
            return true;
        }
        if (To == ftTimeStamp) {
            // A date becomes midnight of its day; day 2 is stamped 172,800,000.
            base::putF64(Buffer, Day * MSecsPerDayF);
            return true;
        }
        return false;
    }
    case ftTime: {
        const int32_t MSecs = base::getI32(Buffer);
        if (To == ftString) {
            WriteText(Buffer, DestSize, TimeToAnsiStr(MSecs / MSecsPerDayF, true));
            return true;
        }
        if (To == ftTimeStamp) {
            // A time carries no day, so today's date is supplied and the result depends on when
            // the conversion runs.
            base::putF64(Buffer, (std::floor(Now()) + DateDelta) * MSecsPerDayF + MSecs);
            return true;
        }
        return false;
    }
    case ftTimeStamp: {
        const double Stamp = base::getF64(Buffer);
        if (To == ftString) {
            WriteText(Buffer, DestSize, DateTimeToAnsiStr(StampOf(Stamp), true));
            return true;
        }
        if (To == ftDate) {
            // Floor, not a plain cast, picks the day: a stamp of -1 ms belongs to day -1, where
            // truncation would give day 0.
            base::putI32(Buffer, static_cast<int32_t>(std::floor(Stamp / MSecsPerDayF)));
            return true;
        }
        if (To == ftTime) {
            base::putI32(Buffer, static_cast<int32_t>(Stamp - std::floor(Stamp / MSecsPerDayF) *
                                                                  MSecsPerDayF));
            return true;
        }
        return false;
    }
    case ftBoolean: {
        const bool Value = base::getU16(Buffer) != 0;
        if (To == ftString)
            WriteText(Buffer, DestSize, BooleanToAnsiStr(Value));
        else if (IsIntegerKind(To))
            WriteInteger(Buffer, To, Value);
        else if (To == ftFloat)
            base::putF64(Buffer, Value);
        else if (To == ftBcd)
            WriteBcd(Buffer, Value ? 10000 : 0, DestDecimals);
        else
            return false;
        return true;
    }
    case ftFloat: {
        const double Value = base::getF64(Buffer);
        if (To == ftString) {
            WriteText(Buffer, DestSize, FloatToAnsiStr(Value));
            return true;
        }
        if (To == ftBoolean) {
            base::putU16(Buffer, Value != 0);
            return true;
        }
        // A float is checked against the target's range here, whereas the integer branch further
        // down hands its value to WriteInteger unchecked.
        if (IsIntegerKind(To))
            return WriteTruncated(Buffer, To, Value);
        if (To == ftBcd) {
            const auto Scaled = FloatToScaled(Value);
            if (!Scaled)
                return false;
            WriteBcd(Buffer, *Scaled, DestDecimals);
            return true;
        }
        return false;
    }
    case ftBcd: {
        const TCurrency Scaled = ReadBcd(Buffer);
        // The text shows as many decimals as the source field declares, at most four, not those of
        // the destination.
        if (To == ftString)
            WriteText(Buffer, DestSize, BcdText(Scaled, SourceDecimals));
        else if (To == ftBoolean)
            base::putU16(Buffer, Scaled != 0);
        else if (IsIntegerKind(To))
            WriteInteger(Buffer, To, Scaled / 10000);
        else if (To == ftFloat)
            base::putF64(Buffer, static_cast<double>(Scaled) / 10000.0);
        else
            return false;
        return true;
    }
    default: {
        // The integer kinds.
        const int64_t Value = ReadInteger(Buffer, From);
        if (To == ftString)
            WriteText(Buffer, DestSize, std::to_string(Value));
        else if (To == ftBoolean)
            base::putU16(Buffer, Value != 0);
        else if (IsIntegerKind(To))
            WriteInteger(Buffer, To, Value);
        else if (To == ftFloat)
            base::putF64(Buffer, static_cast<double>(Value));
        else if (To == ftBcd) {
            // The largest whole number whose product with 10,000 still fits 64 bits:
            // 922337203685477 gives 9223372036854770000, while one more would pass 2^63 - 1.
            if (Value > 922337203685477 || Value < -922337203685477)
                return false;
            WriteBcd(Buffer, Value * 10000, DestDecimals);
        } else
            return false;
        return true;
    }
    }
}

} // namespace

// The order of the tests matters: equal types, raw sources, BLOB and untyped sources and raw
// targets are settled here by their bytes, so Convert meets none of them. A BLOB target from
// another type is refused.
bool ConvertFieldValue(uint8_t SourceType, int32_t SourceSize, uint8_t SourceDecimals,
                       uint8_t DestType, int32_t DestSize, uint8_t DestDecimals, uint8_t *Buffer)
{
    if (SourceType == DestType) {
        // Only a shorter string needs work: "abcdef" going from size 7 to size 4 gets its zero at
        // index 3 and reads "abc".
        if (SourceType == ftString && DestSize > 0 && DestSize < SourceSize)
            Buffer[DestSize - 1] = 0;
        return true;
    }
    if (IsRaw(SourceType)) {
        if (DestType == ftBlob)
            return false;
        if (DestSize > 0 && DestSize < SourceSize)
            Buffer[DestSize - 1] = 0;
        return true;
    }
    if (SourceType == ftBlob || SourceType == 0)
        return true;
    if (IsRaw(DestType)) {
        // The bytes past the source are cleared so that the longer raw value does not end in
        // whatever the buffer held before.
        if (DestSize > SourceSize)
            std::memset(Buffer + SourceSize, 0, static_cast<size_t>(DestSize - SourceSize));
        return true;
    }
    bool Converted = false;
    // The text readers report a bad text by throwing EConvertError; it becomes a plain false here.
    // Other exceptions pass through to the caller.
    try {
        Converted = Convert(SourceType, SourceSize, SourceDecimals, DestType, DestSize,
                            DestDecimals, Buffer);
    } catch (const EConvertError &) {
        Converted = false;
    }
    if (!Converted)
        std::memset(Buffer, 0, static_cast<size_t>(std::max(DestSize, 0)));
    return Converted;
}

// Without a BLOB on either side the value is converted in a scratch buffer; with one, bytes are
// copied as they stand and a BLOB target is resized to hold them. A NULL source gives a NULL
// target before any value is read.
void AssignConvertedValue(TExpToken &Target, const TExpToken &Source)
{
    if (Source.IsNull) {
        if (Target.DataType == ftBlob)
            Target.SetDataSize(1);
        return SetNullResult(Target);
    }
    Target.IsNull = false;
    if (Target.DataType != ftBlob && Source.DataType != ftBlob) {
        // Room for the larger of the two forms and for any text written.
        constexpr int32_t ScratchSize = 513;
        const int32_t Size = std::max({ScratchSize, Target.DataSize(), 64});
        std::vector<uint8_t> Scratch(static_cast<size_t>(Size) + 1);
        // Never reads past the source's own buffer, even if its declared size is larger. The
        // scratch starts zeroed, so a short source is followed by zeros.
        std::memcpy(Scratch.data(), Source.Value(),
                    static_cast<size_t>(std::clamp(
                        Source.DataSize(), 0, std::min(ScratchSize, Source.ValueBufferSize()))));
        if (!ConvertFieldValue(Source.DataType, Source.DataSize(), Source.DataDecimals,
                               Target.DataType, Target.DataSize(), Target.DataDecimals,
                               Scratch.data()))
            return SetNullResult(Target);
        std::memcpy(Target.Value(), Scratch.data(),
                    static_cast<size_t>(std::max(Target.DataSize(), 0)));
        // Raw bytes turned into a string may fill the target with no zero among them, so the last
        // byte is given up for one.
        if (Target.DataType == ftString && Target.DataSize() > 0)
            Target.Value()[Target.DataSize() - 1] = 0;
        return;
    }
    // From here on at least one side is a BLOB. A string target keeps its size and takes what
    // fits, its last byte reserved for the zero.
    if (Target.DataType == ftString) {
        const int32_t Size = std::min(Target.DataSize(), Source.DataSize());
        std::memcpy(Target.Value(), Source.Value(), static_cast<size_t>(std::max(Size, 0)));
        if (Target.DataSize() > 0)
            Target.Value()[Target.DataSize() - 1] = 0;
        return;
    }
    // A memo ends in a zero that other BLOBs lack, hence the extra byte: 5 bytes of a non-memo
    // BLOB need 6 in a memo. The minimum of 1 leaves an empty memo room for its zero.
    const bool ToMemo = Target.SubType == fstMemo;
    const int32_t Size = Source.DataSize() +
                         (ToMemo && Source.DataType == ftBlob && Source.SubType != fstMemo ? 1 : 0);
    SizeResult(Target, std::max(Size, 1));
    std::memcpy(Target.Value(), Source.Value(),
                static_cast<size_t>(std::clamp(Source.DataSize(), 0, Source.ValueBufferSize())));
    if (ToMemo)
        Target.Value()[Target.DataSize() - 1] = 0;
}

} // namespace cursor

namespace cursor
{

namespace
{

// A number of a numeric kind, exact for integers and BCD, as read by
// constant folding.
struct TFoldNumber {
    // When set, Float alone holds the value, and Whole and Scaled stay 0.
    bool IsFloat = false;
    __int128 Whole = 0; // integers; BCD truncated toward zero
    double Float = 0;   // FLOAT; BCD as its value
    TCurrency Scaled = 0;
};

// Fills every form at once for integers, BOOLEAN and BCD, so the target can choose later. A BCD of
// -2.5 gives Scaled -25000, Whole -2 and Float -2.5. Texts, dates, times, raw bytes and BLOBs
// return false.
bool ReadFoldNumber(uint8_t Type, const uint8_t *Source, TFoldNumber &Number)
{
    switch (Type) {
    case ftBoolean:
        Number.Whole = base::getU16(Source) != 0 ? 1 : 0;
        break;
    case ftSmallInt:
    case ftWord:
    case ftInteger:
    case ftLargeInt:
        Number.Whole = ReadInteger(Source, Type);
        break;
    case ftFloat:
        Number.IsFloat = true;
        Number.Float = base::getF64(Source);
        return true;
    case ftBcd:
        Number.Scaled = ReadBcd(Source);
        Number.Whole = Number.Scaled / 10000;
        Number.Float = static_cast<double>(Number.Scaled) / 10000.0;
        return true;
    default:
        return false;
    }
    Number.Float = static_cast<double>(Number.Whole);
    Number.Scaled = static_cast<TCurrency>(Number.Whole * 10000);
    return true;
}

// Truncated toward zero and clamped to Low..High.
int64_t ClampedWhole(const TFoldNumber &Number, int64_t Low, int64_t High, bool &OutOfRange)
{
    if (Number.IsFloat) {
        // Truncating before the range tests lets 32767.9 pass as 32767 for SMALLINT, while 40000.0
        // is clamped to 32767 and flagged.
        const double Whole = std::trunc(Number.Float);
        if (std::isnan(Whole)) {
            OutOfRange = true;
            return 0;
        }
        if (Whole < static_cast<double>(Low)) {
            OutOfRange = true;
            return Low;
        }
        // High as a double may round up past it: compare against the
        // first value beyond.
        if (Whole >= static_cast<double>(High) + 1.0) {
            // For SMALLINT the first value beyond is 32768. For LARGEINT the bound as a double is
            // already 2^63 and adding 1 does not change it, so the cast below stays within range.
            OutOfRange = true;
            return High;
        }
        return static_cast<int64_t>(Whole);
    }
    if (Number.Whole < Low) {
        OutOfRange = true;
        return Low;
    }
    if (Number.Whole > High) {
        OutOfRange = true;
        return High;
    }
    return static_cast<int64_t>(Number.Whole);
}

} // namespace

// Every refusal comes before the first write, which is what leaves Dest untouched on false.
// OutOfRange is reset on each call, so a caller needing earlier results must gather them itself.
bool CoerceConstantValue(uint8_t SourceType, const uint8_t *Source, uint8_t DestType,
                         bool &OutOfRange, uint8_t *Dest, uint8_t DestDecimals)
{
    OutOfRange = false;
    if (DestType == ftDate && SourceType == ftTimeStamp) {
        base::putI32(Dest, static_cast<int32_t>(std::floor(base::getF64(Source) / MSecsPerDayF)));
        return true;
    }
    if (DestType == ftTimeStamp && SourceType == ftDate) {
        base::putF64(Dest, static_cast<double>(base::getI32(Source)) * MSecsPerDayF);
        return true;
    }
    TFoldNumber Number;
    if (!ReadFoldNumber(SourceType, Source, Number))
        return false;
    // BOOLEAN takes only integer kinds, and only SMALLINT, INTEGER, WORD
    // and LARGEINT take BOOLEAN.
    if ((DestType == ftBoolean && !IsIntegerKind(SourceType)) ||
        (SourceType == ftBoolean && !IsIntegerKind(DestType)))
        return false;
    switch (DestType) {
    case ftBoolean:
        base::putU16(Dest, Number.Whole != 0 ? 1 : 0);
        return true;
    case ftSmallInt:
        base::putU16(Dest, static_cast<uint16_t>(ClampedWhole(Number, -32768, 32767, OutOfRange)));
        return true;
    case ftWord:
        // SMALLINT into WORD keeps its 16 bits.
        if (SourceType == ftSmallInt) {
            // Here -1 becomes 65535 and is not flagged, while an INTEGER of -1 goes through the
            // clamp below and gives 0 with OutOfRange set.
            base::putU16(Dest, static_cast<uint16_t>(Number.Whole));
            return true;
        }
        base::putU16(Dest, static_cast<uint16_t>(ClampedWhole(Number, 0, 65535, OutOfRange)));
        return true;
    case ftInteger:
        base::putU32(Dest,
                     static_cast<uint32_t>(ClampedWhole(Number, INT32_MIN, INT32_MAX, OutOfRange)));
        return true;
    case ftLargeInt:
        base::putI64(Dest, ClampedWhole(Number, INT64_MIN, INT64_MAX, OutOfRange));
        return true;
    case ftFloat:
        if (SourceType == ftFloat)
            return false;
        base::putF64(Dest, Number.Float);
        return true;
    case ftBcd: {
        if (SourceType == ftBcd)
            return false;
        TCurrency Scaled = Number.Scaled;
        if (Number.IsFloat) {
            const std::optional<TCurrency> Value = FloatToScaled(Number.Float);
            // A float too large for currency takes the bound of its sign: 1e15 scales to 1e19,
            // past the limit, so the highest currency value is stored and flagged.
            OutOfRange = !Value;
            Scaled = Value ? *Value : Number.Float < 0 ? INT64_MIN : INT64_MAX;
        }
        WriteBcd(Dest, Scaled, DestDecimals);
        return true;
    }
    default:
        return false;
    }
}

} // namespace cursor
