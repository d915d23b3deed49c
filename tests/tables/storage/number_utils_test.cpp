/*
 * Pins how the storage layer represents and handles numbers: keys that sort correctly as raw
 * bytes, the sizes of field types in records and keys, rounding, packed BCD, and various buffer
 * and comparison routines. Currency values are integers in ten-thousandths, so 15000 means 1.5.
 * Small wrappers turn the key writers into functions that return vectors, whose built-in ordering
 * compares unsigned bytes from the first one on. Table-driven tests print the failing input beside
 * the mismatch.
 */
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "base/little_endian.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/number_utils.h"

using namespace storage;

namespace
{

// The vector is sized to the eight bytes the writer fills, as the writer itself receives only a
// pointer.
std::vector<uint8_t> FloatKey(double Value)
{
    std::vector<uint8_t> Key(8);
    FloatToKeyBytes(Value, Key.data());
    return Key;
}

std::vector<uint8_t> IntegerKey(int32_t Value)
{
    std::vector<uint8_t> Key(4);
    IntegerToKeyBytes(Value, Key.data());
    return Key;
}

// Keys of ascending values must ascend as unsigned bytes.
template <class TKey, class T> void ExpectAscending(TKey Key, std::initializer_list<T> Values)
{
    const std::vector<T> Sorted(Values);
    // Comparing neighbours is enough, as the order carries over from pair to pair. The caller must
    // list the values in ascending order.
    for (size_t I = 1; I < Sorted.size(); ++I)
        EXPECT_LT(Key(Sorted[I - 1]), Key(Sorted[I])) << Sorted[I - 1] << " < " << Sorted[I];
}

} // namespace

TEST(KeyBytes, UnsignedByteOrderIsValueOrder)
{
    // The sign bit is flipped and the high byte goes first: -1 is FF FF FF FF and becomes 7F FF FF
    // FF, just below the 80 00 00 00 of zero.
    EXPECT_EQ(IntegerKey(-1), (std::vector<uint8_t>{0x7F, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(IntegerKey(0), (std::vector<uint8_t>{0x80, 0x00, 0x00, 0x00}));
    ExpectAscending(IntegerKey, {INT32_MIN, -70000, -1, 0, 1, 256, INT32_MAX});
    ExpectAscending(FloatKey, {-1e300, -2.5, -1.5, -1e-300, 0.0, 1e-300, 2.0, 1e300});
    // The two zeros differ in their bits but are equal as values; separate keys would let a search
    // for one miss the other.
    EXPECT_EQ(FloatKey(-0.0), FloatKey(0.0));
    ExpectAscending(
        [](int64_t V) {
            std::vector<uint8_t> Key(8);
            LargeIntToKeyBytes(V, Key.data());
            return Key;
        },
        {INT64_MIN, int64_t(-1), int64_t(0), int64_t(1), INT64_MAX});
    ExpectAscending(
        [](int V) {
            std::vector<uint8_t> Key(2);
            SmallIntToKeyBytes(static_cast<int16_t>(V), Key.data());
            return Key;
        },
        {-32768, -1, 0, 1, 32767});
    uint8_t Word[2];
    WordToKeyBytes(0x1234, Word);
    // A word is unsigned, so its sign bit is not flipped and only the byte order changes.
    EXPECT_EQ(Word[0], 0x12);
    EXPECT_EQ(Word[1], 0x34);
}

TEST(KeyBytes, FieldToKeyByType)
{
    TFieldDefinition Text;
    Text.DataType = ftString;
    Text.Length = 5;
    CalcFieldDataSize(Text);
    EXPECT_EQ(Text.DataSize, 6);
    uint8_t Key[8];
    // The filler shows two things: the zeros after the text were really written, and byte 6,
    // beyond the key, was not touched.
    std::memset(Key, 0xEE, sizeof Key);
    // What lies behind the terminator is left over and must not reach the key, or equal strings
    // would get different keys. The final true in the call asks for upper case.
    const char Value[6] = {'r', 'o', 'm', 0, 'x', 'y'};
    FieldToKey(Text, Value, Key, 0, true);
    EXPECT_EQ(std::memcmp(Key, "ROM\0\0\0", 6), 0);
    EXPECT_EQ(Key[6], 0xEE);

    TFieldDefinition Date;
    Date.DataType = ftDate;
    CalcFieldDataSize(Date);
    uint8_t Stored[4];
    // Dates are stored as little-endian integers but keyed like any integer, so negative ones sort
    // first.
    base::putI32(Stored, -5);
    FieldToKey(Date, Stored, Key, 0, false);
    EXPECT_EQ(std::vector<uint8_t>(Key, Key + 4), IntegerKey(-5));

    TFieldDefinition Bcd;
    Bcd.DataType = ftBcd;
    Bcd.Decimals = 2;
    CalcFieldDataSize(Bcd);
    EXPECT_EQ(Bcd.DataSize, 34);
    // A BCD value takes 34 bytes in the record but is keyed as an eight-byte currency.
    EXPECT_EQ(GetFieldKeySize(Bcd), 8);
    TBcd Decimal;
    // -12345 is -1.2345, which two decimals turn into -1.23; the key expected below is therefore
    // that of -12300.
    CurrencyToBcd(2, Decimal, -12345);
    uint8_t BcdBytes[34];
    EncodeBcd(Decimal, BcdBytes);
    FieldToKey(Bcd, BcdBytes, Key, 0, false);
    uint8_t Expected[8];
    CurrencyToKeyBytes(-12300, Expected);
    EXPECT_EQ(std::memcmp(Key, Expected, 8), 0);
}

TEST(FieldSizes, StoredKeyAndLargestSizes)
{
    struct TCase {
        uint8_t Type, SubType;
        uint16_t Length, DataSize, KeySize, MaxSize;
    };
    // Strings add one terminating byte, 20 giving 21, and wide ones double the characters first: 2
    // * 20 + 1 = 41. The unknown type 99 takes its length as its size and has a largest size of 0.
    const TCase Cases[] = {
        {ftString, 0, 20, 21, 21, 513},
        {ftString, fstWideChar, 20, 41, 41, 256},
        {ftString, fstGuid, 38, 39, 39, 39},
        {ftDate, 0, 0, 4, 4, 4},
        {ftBlob, fstMemo, 0, 8, 8, 513},
        {ftBoolean, 0, 0, 2, 2, 2},
        {ftFloat, 0, 0, 8, 8, 8},
        {ftBcd, 0, 0, 34, 8, 34},
        {ftBytes, 0, 16, 16, 16, 513},
        {ftVarBytes, 0, 16, 16, 16, 513},
        {ftLargeInt, 0, 0, 8, 8, 8},
        {99, 0, 7, 7, 7, 0},
    };
    for (const TCase &Case : Cases) {
        TFieldDefinition Definition;
        Definition.DataType = Case.Type;
        Definition.SubType = Case.SubType;
        Definition.Length = Case.Length;
        Definition.Decimals = 3;
        CalcFieldDataSize(Definition);
        CalcFieldDataDecimals(Definition);
        EXPECT_EQ(Definition.DataSize, Case.DataSize) << int(Case.Type);
        EXPECT_EQ(Definition.DataDecimals, 3);
        EXPECT_EQ(GetFieldKeySize(Definition), Case.KeySize) << int(Case.Type);
        EXPECT_EQ(GetMaxDataSize(Case.Type, Case.SubType), Case.MaxSize) << int(Case.Type);
    }
}

TEST(Rounding, FloatsHalvesAwayFromZero)
{
    struct TCase {
        double X;
        int Decimals;
        double Rounded, Truncated;
    };
    // 1.005 and 2.3 are stored slightly below their decimal values. They must still round to 1.01
    // and truncate to 2.3, so the routines cannot simply work on the raw binary fraction. Asking
    // for 30 decimals changes nothing.
    const TCase Cases[] = {
        {2.25, 1, 2.3, 2.2},    {-2.25, 1, -2.3, -2.2}, {-2.78, 1, -2.8, -2.7},
        {0.0, 5, 0.0, 0.0},     {2.3, 2, 2.3, 2.3},     {1.005, 2, 1.01, 1.0},
        {123.456, 0, 123, 123}, {-0.5, 0, -1, 0},       {1.23456789, 30, 1.23456789, 1.23456789},
    };
    for (const TCase &Case : Cases) {
        EXPECT_DOUBLE_EQ(RoundFloat(Case.X, Case.Decimals), Case.Rounded) << Case.X;
        EXPECT_DOUBLE_EQ(TruncateFloat(Case.X, Case.Decimals), Case.Truncated) << Case.X;
    }
}

TEST(Rounding, CurrencyInTenThousandths)
{
    struct TCase {
        TCurrency Value;
        int Decimals;
        TCurrency Rounded, Truncated;
    };
    // Halves go away from zero: 12350 is 1.235 and becomes 1.24. More than four decimals leave the
    // value alone. Rounding INT64_MAX up would pass the 64-bit range, so it is cut down instead.
    const TCase Cases[] = {
        {15000, 0, 20000, 10000},
        {-15000, 0, -20000, -10000},
        {-19900, 0, -20000, -10000},
        {12345, 2, 12300, 12300},
        {12350, 2, 12400, 12300},
        {12345, 9, 12345, 12345},
        {INT64_MAX, 0, INT64_MAX / 10000 * 10000, INT64_MAX / 10000 * 10000},
    };
    for (const TCase &Case : Cases) {
        EXPECT_EQ(RoundCurrency(Case.Value, Case.Decimals), Case.Rounded) << Case.Value;
        EXPECT_EQ(TruncateCurrency(Case.Value, Case.Decimals), Case.Truncated) << Case.Value;
    }
}

TEST(Bcd, CurrencyRoundTripsThroughTheDecimalForm)
{
    TBcd Bcd;
    CurrencyToBcd(4, Bcd, 12345678);
    EXPECT_EQ(Bcd.Precision, 32);
    EXPECT_EQ(Bcd.SignSpecialPlaces, 4);
    // 1234.5678 right-aligned in 32 digits: digits 25-32 are 12345678.
    EXPECT_EQ(Bcd.Fraction[12], 0x12);
    EXPECT_EQ(Bcd.Fraction[15], 0x78);
    EXPECT_EQ(BcdToCurrency(Bcd), 12345678);

    // INT64_MIN + 1 is the lowest value whose magnitude still fits in a signed 64-bit integer.
    for (const TCurrency Value : {TCurrency(0), TCurrency(-1), TCurrency(150000),
                                  TCurrency(-987654321), INT64_MAX, INT64_MIN + 1}) {
        CurrencyToBcd(4, Bcd, Value);
        EXPECT_EQ(BcdToCurrency(Bcd), Value);
        // Six places put two zeros behind the four real decimals; converting back must drop them
        // without loss.
        CurrencyToBcd(6, Bcd, Value);
        EXPECT_EQ(BcdToCurrency(Bcd), Value);
    }
    CurrencyToBcd(2, Bcd, -12355);
    // The top bit carries the sign and the low bits the number of places: 0x80 for negative plus
    // 2.
    EXPECT_EQ(Bcd.SignSpecialPlaces, 0x82);
    // -1.2355 at two places is rounded to -1.24, not cut to -1.23.
    EXPECT_EQ(BcdToCurrency(Bcd), -12400);
    TBcd Empty;
    // A default-constructed value converts to zero.
    EXPECT_EQ(BcdToCurrency(Empty), 0);
}

TEST(NumberUtils, ScaledIntegersAndSmallRoutines)
{
    // The last digit gives the number of decimals and the digits before it the value: 12342 is
    // 1234 with 2 decimals.
    EXPECT_EQ(ScaledIntToCurrency(12342), 1234 * 100); // 12.34
    EXPECT_EQ(ScaledIntToCurrency(-50), -50000);       // -5
    EXPECT_EQ(ScaledIntToCurrency(1234566), 1234);     // 0.123456 cut to 0.1234
    // The largest integer is followed by 1, so a counter advanced this way skips 0 and the
    // negative numbers.
    EXPECT_EQ(IncWrap(2147483647), 1);
    EXPECT_EQ(IncWrap(5), 6);
    // INT32_MIN has no positive counterpart in 32 bits and comes back unchanged.
    EXPECT_EQ(NegateHandle(INT32_MIN), INT32_MIN);
    EXPECT_EQ(NegateHandle(NegateHandle(42)), 42);
    EXPECT_EQ(RoundUpToMultiple(17, 8), 24);
    EXPECT_EQ(RoundUpToMultiple(16, 8), 16);
    EXPECT_EQ(StrToInteger("-42"), -42);
    EXPECT_EQ(StrToInteger("+7"), 7);
    // Only an optional sign and decimal digits are accepted, with no blanks or hexadecimal.
    // 2147483648 is one more than an int32_t can hold.
    for (const char *Bad : {"", "-", "1.5", " 1", "2147483648", "0x10"})
        EXPECT_THROW(StrToInteger(Bad), EConvertError) << Bad;
}

// The inline comparer reads whole words while they agree: a difference in
// any byte, before, across or after a word boundary, and in the high or low
// bits of a byte, must order as unsigned bytes do.
TEST(NumberUtils, AscendingByteComparerOrdersAsUnsignedBytes)
{
    const struct {
        size_t Length;
        size_t Differs; // Length: equal runs
        uint8_t A;
        uint8_t B;
    } Cases[] = {{0, 0, 0, 0},   {5, 5, 0, 0},   {5, 0, 1, 2},        {5, 4, 0x80, 0x7f},
                 {8, 7, 0, 255}, {9, 8, 2, 1},   {16, 3, 0x01, 0x10}, {16, 15, 9, 8},
                 {41, 40, 0, 1}, {41, 41, 0, 0}, {41, 23, 0xfe, 0xff}};
    for (const auto &Case : Cases) {
        // One byte more than compared, so that even an empty run is present.
        std::vector<uint8_t> A(Case.Length + 1, 'k');
        std::vector<uint8_t> B = A;
        // Skipped when Differs equals Length, which leaves the two runs identical.
        if (Case.Differs < Case.Length) {
            A[Case.Differs] = Case.A;
            B[Case.Differs] = Case.B;
        }
        // The expected sign comes from CompareBytes, whose own results are checked against
        // literals in the next test.
        const int Expected = CompareBytes(A.data(), B.data(), Case.Length);
        EXPECT_EQ(CompareAscendingBytes(A.data(), B.data(), Case.Length), Expected)
            << Case.Length << " " << Case.Differs;
        // Swapping the operands must flip the sign; equal runs stay at 0 either way.
        EXPECT_EQ(CompareAscendingBytes(B.data(), A.data(), Case.Length), -Expected)
            << Case.Length << " " << Case.Differs;
    }
}

TEST(NumberUtils, BuffersAndComparers)
{
    const uint8_t A[] = {1, 2, 3};
    const uint8_t B[] = {1, 2, 4};
    EXPECT_EQ(CompareBytes(A, B, 3), -1);
    // The last argument asks for descending order and reverses the result.
    EXPECT_EQ(CompareBytes(A, B, 3, true), 1);
    EXPECT_EQ(CompareBytes(A, B, 2), 0);
    EXPECT_EQ(CompareBytes(nullptr, B, 3), 1);
    EXPECT_EQ(CommonPrefixLength(A, B, 3), 2);
    const std::vector<uint8_t> Long(300, 0);
    // The count stops at 254 although all 300 bytes agree; the trailing zeros below have the same
    // ceiling.
    EXPECT_EQ(CommonPrefixLength(Long.data(), Long.data(), 300), 254);
    // Takes a pointer to the last byte and counts backwards from it, so passing the start of the
    // buffer would read in front of it.
    EXPECT_EQ(TrailingZeroCount(Long.data() + 299, 300), 254);
    const uint8_t Tail[] = {5, 0, 0};
    EXPECT_EQ(TrailingZeroCount(Tail + 2, 3), 2);

    std::vector<uint8_t> Buffer;
    int32_t Size = 0;
    ResizeBuffer(4, Buffer, Size, false);
    Buffer[0] = 9;
    ResizeBuffer(8, Buffer, Size, false);
    // Growing keeps the old contents and fills the new bytes with zeros.
    EXPECT_EQ(Buffer, (std::vector<uint8_t>{9, 0, 0, 0, 0, 0, 0, 0}));
    ResizeBuffer(2, Buffer, Size, false);
    // Shrinking normally lowers Size alone and keeps the storage; with true the vector is cut too,
    // and a size of 0 empties it in either case.
    EXPECT_EQ(Buffer.size(), 8u);
    EXPECT_EQ(Size, 2);
    ResizeBuffer(2, Buffer, Size, true);
    EXPECT_EQ(Buffer.size(), 2u);
    ResizeBuffer(0, Buffer, Size, false);
    EXPECT_TRUE(Buffer.empty());
    EXPECT_EQ(Size, 0);

    uint8_t Scrambled[5] = {'a', 'b', 'c', 'd', 'e'};
    XorScrambleBuffer(Scrambled, 5, 0x21, 0x12);
    // Of the two key bytes one counts up and the other down at each step: 0x21, 0x22 and 0x12,
    // 0x11. Running the same call again undoes the scrambling.
    EXPECT_EQ(Scrambled[0], 'a' ^ 0x21 ^ 0x12);
    EXPECT_EQ(Scrambled[1], 'b' ^ 0x22 ^ 0x11);
    XorScrambleBuffer(Scrambled, 5, 0x21, 0x12);
    EXPECT_EQ(std::memcmp(Scrambled, "abcde", 5), 0);

    EXPECT_EQ(CompareTableName(" omizone ", "OMIZONE"), 0);
    const int32_t One = 1;
    // A null identifier sorts before a real one, whereas a null first buffer made CompareBytes
    // return 1 above.
    EXPECT_EQ(CompareTableLockIDs(nullptr, &One), -1);
    EXPECT_EQ(CompareTableLockIDs(nullptr, nullptr), 0);
    std::vector<int *> Source;
    Source.reserve(10);
    int Item = 0;
    Source.push_back(&Item);
    std::vector<int *> Dest;
    CopyPointerList(Source, Dest);
    EXPECT_EQ(Dest, Source);
    // The copy takes over the reserved room as well as the pointers, 10 places for a single item.
    EXPECT_GE(Dest.capacity(), 10u);
}
