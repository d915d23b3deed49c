/*
 * Turns field values from their record bytes into index keys that can be compared byte by byte,
 * and does the exact decimal arithmetic behind that. FieldToKey is the centre: it picks a
 * converter by data type, and each numeric converter shifts the value into unsigned order and
 * writes its high byte first. Decimal fields take a longer path, through DecodeBcd and
 * BcdToCurrency, so their keys are currency keys. Currency work stays in integers, widened to 128
 * bits where a step could leave the 64-bit range, while floats are snapped to a decimal boundary
 * before they are cut. The remaining routines size fields, parse integers, manage buffers and
 * compare list entries; they keep no state between calls.
 */
#include "tables/storage/values/number_utils.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/little_endian.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/string_utils.h"

namespace storage
{

namespace
{

// Inverting this bit of a two's complement number puts the negatives below zero and the positives
// when the bits are read as unsigned.
constexpr uint64_t SignBit64 = 0x8000000000000000ull;

void PutBig64(uint8_t *Dest, uint64_t Value)
{
    for (int I = 7; I >= 0; --I) {
        Dest[I] = static_cast<uint8_t>(Value);
        Value >>= 8;
    }
}

// An N of 0 or less gives 1. The callers here pass at most 5, far below the 18 at which the result
// still fits.
constexpr int64_t PowerOfTen(int N)
{
    int64_t Result = 1;
    for (int I = 0; I < N; ++I)
        Result *= 10;
    return Result;
}

// Brings a scaled value that lies within the representation error of a
// whole number, or of a half for rounding, onto it: a few units in the last
// place, which is what the decimal value's binary form and one
// multiplication can be off by.
double Snap(double Scaled, double Target)
{
    const double Magnitude = std::fabs(Scaled);
    // The tolerance is four times the gap between neighbouring doubles at this magnitude, so it
    // grows with the value. 2.3 * 100 gives 229.99999999999997, one gap below 230, and becomes
    // 230.
    const double Tolerance = 4 * (std::nextafter(Magnitude, INFINITY) - Magnitude);
    return std::fabs(Scaled - Target) <= Tolerance ? Target : Scaled;
}

} // namespace

// Copies the bytes without checking them; BcdToCurrency is what copes with an excessive precision
// or a nibble above 9.
void DecodeBcd(const uint8_t *Bytes, TBcd &Bcd)
{
    Bcd.Precision = Bytes[0];
    Bcd.SignSpecialPlaces = Bytes[1];
    std::memcpy(Bcd.Fraction, Bytes + 2, sizeof Bcd.Fraction);
}

void EncodeBcd(const TBcd &Bcd, uint8_t *Bytes)
{
    Bytes[0] = Bcd.Precision;
    Bytes[1] = Bcd.SignSpecialPlaces;
    std::memcpy(Bytes + 2, Bcd.Fraction, sizeof Bcd.Fraction);
}

// A decimal field takes 34 bytes in the record but 8 in the key, because FieldToKey writes it as a
// currency value. The sizes here and the bytes written there must change together.
uint16_t GetFieldKeySize(const TFieldDefinition &Definition)
{
    return Definition.DataType == ftBcd ? 8 : Definition.DataSize;
}

void CalcFieldDataSize(TFieldDefinition &Definition)
{
    switch (Definition.DataType) {
    case ftString:
        // The extra byte is for the terminator: a Length of 20 gives 21 bytes, or 41 for wide
        // characters.
        Definition.DataSize = static_cast<uint16_t>(
            Definition.SubType == fstWideChar ? 2 * Definition.Length + 1 : Definition.Length + 1);
        break;
    case ftDate:
    case ftInteger:
    case ftTime:
        Definition.DataSize = 4;
        break;
    case ftBlob:
    case ftFloat:
    case ftTimeStamp:
    case ftLargeInt:
        Definition.DataSize = 8;
        break;
    case ftBoolean:
    case ftSmallInt:
    case ftWord:
        Definition.DataSize = 2;
        break;
    case ftBcd:
        Definition.DataSize = 34;
        break;
    default:
        Definition.DataSize = Definition.Length;
        break;
    }
}

void CalcFieldDataDecimals(TFieldDefinition &Definition)
{
    Definition.DataDecimals = Definition.Decimals;
}

uint16_t GetMaxDataSize(uint8_t DataType, uint8_t SubType)
{
    // Unlike CalcFieldDataSize, this gives a blob 513 bytes rather than the 8 it occupies in the
    // record. Types not listed give 0.
    switch (DataType) {
    case ftString:
        return SubType == fstWideChar ? 256 : SubType == fstGuid ? 39 : 513;
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
        return 513;
    case ftDate:
    case ftInteger:
    case ftTime:
        return 4;
    case ftFloat:
    case ftTimeStamp:
    case ftLargeInt:
        return 8;
    case ftBoolean:
    case ftSmallInt:
    case ftWord:
        return 2;
    case ftBcd:
        return 34;
    default:
        return 0;
    }
}

void IntegerToKeyBytes(int32_t Value, uint8_t *Dest)
{
    // With the sign bit flipped, -1 becomes 7F FF FF FF, 0 becomes 80 00 00 00 and 1 becomes 80 00
    // 00 01, which sort in that order.
    const uint32_t Bits = static_cast<uint32_t>(Value) ^ 0x80000000u;
    Dest[0] = static_cast<uint8_t>(Bits >> 24);
    Dest[1] = static_cast<uint8_t>(Bits >> 16);
    Dest[2] = static_cast<uint8_t>(Bits >> 8);
    Dest[3] = static_cast<uint8_t>(Bits);
}

void SmallIntToKeyBytes(int16_t Value, uint8_t *Dest)
{
    WordToKeyBytes(static_cast<uint16_t>(static_cast<uint16_t>(Value) ^ 0x8000u), Dest);
}

void WordToKeyBytes(uint16_t Value, uint8_t *Dest)
{
    Dest[0] = static_cast<uint8_t>(Value >> 8);
    Dest[1] = static_cast<uint8_t>(Value);
}

void LargeIntToKeyBytes(int64_t Value, uint8_t *Dest)
{
    PutBig64(Dest, static_cast<uint64_t>(Value) ^ SignBit64);
}

void CurrencyToKeyBytes(TCurrency Value, uint8_t *Dest)
{
    LargeIntToKeyBytes(Value, Dest);
}

void FloatToKeyBytes(double Value, uint8_t *Dest)
{
    const uint64_t Bits = std::bit_cast<uint64_t>(Value);
    // A negative double has larger bits the further it lies from zero, so all its bits are
    // inverted to reverse that order; other values only get the top bit set, which lifts them
    // above the negatives. Negative zero is not below 0, so it takes the second path and gets the
    // same key as positive zero.
    PutBig64(Dest, Value < 0 ? ~Bits : (Bits | SignBit64));
}

void FieldToKey(const TFieldDefinition &Definition, const void *Value, uint8_t *KeyPart,
                int32_t LocaleID, bool CaseInsensitive)
{
    const auto *Bytes = static_cast<const uint8_t *>(Value);
    switch (Definition.DataType) {
    case ftString: {
        const size_t Size = Definition.DataSize;
        // Without room for even a terminator nothing may be written, and the upper-casing below
        // would find no end of text.
        if (Size == 0)
            return;
        // The text is copied up to its terminator and the key padded with
        // zeros, so equal texts give equal keys whatever followed them.
        size_t Length = 0;
        // Stops one byte short of Size, so at least one zero always follows the text. With Size 5,
        // an unterminated text is cut to 4 bytes.
        while (Length + 1 < Size && Bytes[Length] != 0)
            ++Length;
        std::memcpy(KeyPart, Bytes, Length);
        std::memset(KeyPart + Length, 0, Size - Length);
        // Folding case in the key makes texts that differ only in case byte-equal. It works on the
        // copy and leaves the record's value alone, and it relies on the padding above for the
        // terminator.
        if (CaseInsensitive)
            LocaleUpperCase(LocaleID, reinterpret_cast<char *>(KeyPart));
        return;
    }
    case ftDate:
    case ftInteger:
    case ftTime:
        IntegerToKeyBytes(base::getI32(Bytes), KeyPart);
        return;
    case ftBoolean:
    case ftWord:
        WordToKeyBytes(base::getU16(Bytes), KeyPart);
        return;
    case ftSmallInt:
        SmallIntToKeyBytes(base::getI16(Bytes), KeyPart);
        return;
    case ftFloat:
    case ftTimeStamp:
        FloatToKeyBytes(base::getF64(Bytes), KeyPart);
        return;
    case ftBcd: {
        TBcd Bcd;
        DecodeBcd(Bytes, Bcd);
        // The key keeps four decimals, so 1.00001 and 1.00002 share one key, as do values clamped
        // at the same end of the currency range.
        CurrencyToKeyBytes(BcdToCurrency(Bcd), KeyPart);
        return;
    }
    case ftLargeInt:
        LargeIntToKeyBytes(base::getI64(Bytes), KeyPart);
        return;
    default:
        // These types are ordered by their raw bytes, exactly as stored.
        std::memcpy(KeyPart, Bytes, Definition.DataSize);
        return;
    }
}

double TruncateFloat(double X, int Decimals)
{
    if (X == 0)
        return 0;
    const double Scale = std::pow(10.0, std::clamp(Decimals, 0, 20));
    const double Scaled = X * Scale;
    // Snapping to the nearest whole number comes before the cut; otherwise 2.3 at two decimals
    // would be cut from 229.99999999999997 to 229.
    return std::trunc(Snap(Scaled, std::round(Scaled))) / Scale;
}

double RoundFloat(double X, int Decimals)
{
    if (X == 0)
        return 0;
    const double Scale = std::pow(10.0, std::clamp(Decimals, 0, 20));
    const double Scaled = X * Scale;
    // The half takes the sign of X, so that adding it and cutting rounds away from zero on both
    // sides.
    const double Half = X > 0 ? 0.5 : -0.5;
    // 1.005 at two decimals scales to 100.49999999999999; it is snapped to 100.5, the added half
    // makes 101, and the result is 1.01.
    const double Snapped = Snap(Scaled, std::trunc(Scaled) + Half);
    return std::trunc(Snapped + Half) / Scale;
}

TCurrency TruncateCurrency(TCurrency Value, int Decimals)
{
    const int64_t Factor = PowerOfTen(4 - std::clamp(Decimals, 0, 4));
    // Integer division drops the digits towards zero: 123456 (12.3456) at two decimals has Factor
    // 100 and gives 123400, and -123456 gives -123400.
    return Value / Factor * Factor;
}

TCurrency RoundCurrency(TCurrency Value, int Decimals)
{
    const int64_t Factor = PowerOfTen(4 - std::clamp(Decimals, 0, 4));
    const int64_t Quotient = Value / Factor;
    const int64_t Remainder = Value % Factor;
    // The wide type lets a Factor be added near the ends of the range without overflow; the range
    // is tested afterwards, and a result outside it falls back to the truncated value.
    __int128 Result = static_cast<__int128>(Quotient) * Factor;
    // The remainder has the sign of Value, so its magnitude is compared. 123450 at two decimals
    // leaves 50, twice that reaches the Factor of 100, and the result is 123500.
    if (Remainder != 0 && (Remainder < 0 ? -Remainder : Remainder) * 2 >= Factor)
        Result += Value < 0 ? -Factor : Factor;
    // Rounding away from zero at the very ends of the range stays inside it.
    if (Result > std::numeric_limits<TCurrency>::max() ||
        Result < std::numeric_limits<TCurrency>::min())
        return Quotient * Factor;
    return static_cast<TCurrency>(Result);
}

void CurrencyToBcd(int Decimals, TBcd &Bcd, TCurrency Value)
{
    Bcd = TBcd{};
    Decimals = std::clamp(Decimals, 0, 32);
    const bool Negative = Value < 0;
    // Negated in 128 bits because the lowest 64-bit value has no positive counterpart in 64 bits.
    unsigned __int128 Magnitude =
        Negative ? static_cast<unsigned __int128>(-(static_cast<__int128>(Value)))
                 : static_cast<unsigned __int128>(Value);
    if (Decimals < 4) {
        const auto Factor = static_cast<unsigned __int128>(PowerOfTen(4 - Decimals));
        const unsigned __int128 Remainder = Magnitude % Factor;
        // Rounding the magnitude sends halves away from zero for both signs: 12350 at two decimals
        // gives 124.
        Magnitude = Magnitude / Factor + (Remainder * 2 >= Factor ? 1 : 0);
    }
    std::string Digits;
    for (unsigned __int128 M = Magnitude; M > 0; M /= 10)
        Digits.insert(Digits.begin(), static_cast<char>('0' + static_cast<int>(M % 10)));
    if (Decimals > 4 && Magnitude > 0)
        Digits.append(static_cast<size_t>(Decimals - 4), '0');
    // The digits are right-aligned in the 32 of the precision; a value that
    // would need more loses decimals first.
    while (Digits.size() > 32 && Decimals > 0) {
        // A magnitude has at most 19 digits, so only zeros appended above are removed and the
        // value is unchanged. Decimals falls in step to keep the decimal point in place.
        Digits.pop_back();
        --Decimals;
    }
    Digits.insert(Digits.begin(), 32 - std::min<size_t>(Digits.size(), 32), '0');
    Bcd.Precision = 32;
    // A negative value that rounded to zero gets no sign bit, so no negative zero is stored.
    Bcd.SignSpecialPlaces =
        static_cast<uint8_t>((Negative && Magnitude > 0 ? 0x80 : 0) | (Decimals & 0x3F));
    // The 32 digits fill the first 16 bytes of Fraction; the rest keep the zeros of the reset. 1.5
    // at two decimals ends in the bytes 01 50.
    for (size_t I = 0; I < 32; ++I) {
        const auto Digit = static_cast<uint8_t>(Digits[I] - '0');
        Bcd.Fraction[I / 2] =
            static_cast<uint8_t>(Bcd.Fraction[I / 2] | (I % 2 == 0 ? Digit << 4 : Digit));
    }
}

TCurrency BcdToCurrency(const TBcd &Bcd)
{
    if (Bcd.Precision == 0)
        return 0;
    // Fraction holds 64 digits, so a larger precision must not lead the loop past its end.
    const int Precision = std::min<int>(Bcd.Precision, 64);
    const int Places = std::min(Bcd.SignSpecialPlaces & 0x3F, Precision);
    // Ten times the maximum leaves ample room in 128 bits for one more digit. Once Whole passes
    // it, Overflow pins it there, so later digits cannot overflow it or bring it back into range.
    constexpr __int128 Limit = static_cast<__int128>(std::numeric_limits<TCurrency>::max()) * 10;
    __int128 Whole = 0;
    bool Overflow = false;
    bool RoundUp = false;
    // Digits beyond the fourth decimal are rounded off, halves away from zero.
    const int Kept = Precision - std::max(Places - 4, 0);
    for (int I = 0; I < Precision; ++I) {
        const uint8_t Pair = Bcd.Fraction[I / 2];
        const int Digit = std::min(I % 2 == 0 ? Pair >> 4 : Pair & 0x0F, 9);
        // With five places, 1.23455 keeps the digits 12345; the next digit, 5, sets RoundUp and
        // the result is 12346. Digits after that one cannot change the rounding.
        if (I < Kept) {
            Whole = Whole * 10 + Digit;
            Overflow = Overflow || Whole > Limit;
            if (Overflow)
                Whole = Limit;
        } else if (I == Kept) {
            RoundUp = Digit >= 5;
        }
    }
    // Fewer than four places are scaled up to ten-thousandths: the digits 150 with two places
    // become 15000.
    for (int I = Places; I < 4; ++I) {
        Whole *= 10;
        Overflow = Overflow || Whole > Limit;
        if (Overflow)
            Whole = Limit;
    }
    if (RoundUp)
        ++Whole;
    const bool Negative = (Bcd.SignSpecialPlaces & 0x80) != 0;
    // The lowest currency value has a magnitude one above the maximum, so it also leaves here,
    // with its exact value.
    if (Whole > std::numeric_limits<TCurrency>::max())
        return Negative ? std::numeric_limits<TCurrency>::min()
                        : std::numeric_limits<TCurrency>::max();
    return static_cast<TCurrency>(Negative ? -Whole : Whole);
}

TCurrency ScaledIntToCurrency(int64_t Value)
{
    const bool Negative = Value < 0;
    const uint64_t Magnitude =
        Negative ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
    // The last decimal digit of the input counts the decimal places and the digits before it are
    // the number: 12342 is 12.34 and gives 123400. Above four places the surplus digits are cut,
    // not rounded: 1234567 is 0.0123456 and gives 123.
    const int Places = static_cast<int>(Magnitude % 10);
    uint64_t Digits = Magnitude / 10;
    if (Places <= 4)
        Digits *= static_cast<uint64_t>(PowerOfTen(4 - Places));
    else
        Digits /= static_cast<uint64_t>(PowerOfTen(Places - 4));
    const auto Result = static_cast<int64_t>(std::min<uint64_t>(Digits, INT64_MAX));
    return Negative ? -Result : Result;
}

std::string LargeIntToStr(int64_t Value)
{
    return std::to_string(Value);
}

namespace
{

template <class T> bool ParseDecimal(const std::string &Text, T &Value)
{
    const char *First = Text.data();
    const char *Last = First + Text.size();
    // std::from_chars accepts a leading minus but not a plus, so the plus is skipped here.
    if (First != Last && *First == '+')
        ++First;
    if (First == Last || (*First == '-' && First + 1 == Last))
        return false;
    const auto [End, Error] = std::from_chars(First, Last, Value);
    // Requiring the end of the text rejects trailing characters such as in "12a"; a number too
    // large for T comes back as an error.
    return Error == std::errc() && End == Last;
}

} // namespace

int32_t StrToInteger(const std::string &Text)
{
    int32_t Value = 0;
    if (!ParseDecimal(Text, Value))
        throw EConvertError("'" + Text + "' is not a valid integer value");
    return Value;
}

int64_t StrToLargeInt(const std::string &Text)
{
    int64_t Value = 0;
    if (!ParseDecimal(Text, Value))
        throw EConvertError("'" + Text + "' is not a valid integer value");
    return Value;
}

int32_t IncWrap(int32_t Value)
{
    // Wraps to 1 rather than 0, so a counter started at a positive number stays positive.
    return Value == std::numeric_limits<int32_t>::max() ? 1 : Value + 1;
}

int32_t NegateHandle(int32_t Value)
{
    // Unsigned arithmetic avoids signed overflow; the lowest value maps to itself.
    return static_cast<int32_t>(0u - static_cast<uint32_t>(Value));
}

int32_t RoundUpToMultiple(int32_t Value, int32_t Step)
{
    if (Step <= 0 || Value % Step == 0)
        return Value;
    // Division cuts towards zero, which is already upwards for a negative value: with Step 8, 10
    // gives 16 and -10 gives -8.
    return (Value / Step + (Value > 0 ? 1 : 0)) * Step;
}

int32_t MaxInteger(int32_t A, int32_t B)
{
    return std::max(A, B);
}
int32_t MinInteger(int32_t A, int32_t B)
{
    return std::min(A, B);
}
uint16_t MaxWord(uint16_t A, uint16_t B)
{
    return std::max(A, B);
}
uint16_t MinWord(uint16_t A, uint16_t B)
{
    return std::min(A, B);
}
uint8_t MaxByte(uint8_t A, uint8_t B)
{
    return std::max(A, B);
}
uint8_t MinByte(uint8_t A, uint8_t B)
{
    return std::min(A, B);
}

int CompareBytes(const void *A, const void *B, size_t Count, bool Descending)
{
    int Result = 0;
    // A missing A is decided first, so two missing runs also give 1 rather than 0. Descending
    // inverts these results too.
    if (!A)
        Result = 1;
    else if (!B)
        Result = -1;
    else if (const int Raw = Count == 0 ? 0 : std::memcmp(A, B, Count); Raw != 0)
        Result = Raw < 0 ? -1 : 1;
    return Descending ? -Result : Result;
}

int CommonPrefixLength(const uint8_t *A, const uint8_t *B, int Count)
{
    // The result never exceeds 254, however long the shared run is; a negative Count gives 0.
    const int Limit = std::min(Count, 254);
    int Length = 0;
    while (Length < Limit && A[Length] == B[Length])
        ++Length;
    return Length;
}

int TrailingZeroCount(const uint8_t *P, int Count)
{
    const int Limit = std::min(Count, 254);
    int Length = 0;
    // P is the last byte of the run and Count must not reach back past its start. For 41 00 00
    // with Count 3 the result is 2.
    while (Length < Limit && *(P - Length) == 0)
        ++Length;
    return Length;
}

void ZeroBytes(void *P, int Count)
{
    if (Count > 0)
        std::memset(P, 0, static_cast<size_t>(std::min(Count, 255)));
}

void ResizeBuffer(int32_t NewSize, std::vector<uint8_t> &Buffer, int32_t &Size, bool Shrink)
{
    if (NewSize <= 0) {
        Buffer.clear();
        Buffer.shrink_to_fit();
        Size = 0;
        return;
    }
    const auto Wanted = static_cast<size_t>(NewSize);
    if (Buffer.size() < Wanted)
        Buffer.resize(Wanted, 0);
    else if (Shrink && Buffer.size() > Wanted) {
        Buffer.resize(Wanted);
        Buffer.shrink_to_fit();
    }
    // Size can be smaller than the vector when Shrink is false. Going from 100 to 40 keeps all 100
    // bytes, and a later request for 80 exposes the old contents again, since only newly added
    // bytes are zeroed. Growing or shrinking can move the data, so pointers into the buffer must
    // be fetched again.
    Size = NewSize;
}

void XorScrambleBuffer(void *Buffer, size_t Length, uint8_t Rising, uint8_t Falling)
{
    auto *Bytes = static_cast<uint8_t *>(Buffer);
    for (size_t I = 0; I < Length; ++I) {
        // The mask depends only on the position and the two start values, never on the data.
        // Rising 1 and Falling 5 give the masks 4, 6 and 0 for the first three bytes.
        Bytes[I] = static_cast<uint8_t>(Bytes[I] ^ Falling ^ Rising);
        --Falling;
        ++Rising;
    }
}

int CompareIntegers(int32_t A, int32_t B)
{
    // Compared rather than subtracted, since a difference of distant values would overflow.
    return A < B ? -1 : A > B ? 1 : 0;
}

int CompareInt64Value(int64_t A, int64_t B)
{
    return A < B ? -1 : A > B ? 1 : 0;
}

int CompareBufferNumber(int32_t A, int32_t B)
{
    return CompareIntegers(A, B);
}

int CompareTableName(const std::string &A, const std::string &B)
{
    const int Result = CompareTextAnsi(TrimText(A), TrimText(B));
    return Result < 0 ? -1 : Result > 0 ? 1 : 0;
}

int CompareTableLockIDs(const int32_t *A, const int32_t *B)
{
    // Two missing IDs are equal, which keeps the order consistent for sorting, unlike
    // CompareBytes, where a missing A always comes out as 1 in ascending order.
    if (!A || !B)
        return !A && !B ? 0 : !A ? -1 : 1;
    return CompareIntegers(*A, *B);
}

} // namespace storage
