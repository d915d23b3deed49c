#pragma once
// Plain routines for numbers and buffers: field sizes in records and keys,
// values written as keys that sort as unsigned bytes, rounding of floats and
// currency values, currency and the 34-byte decimal form, comparers of the
// engine's sorted lists, buffer helpers and the byte scramble of old headers.

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace storage
{

struct TFieldDefinition;

// A text that does not convert to a number or a date.
class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The 34-byte decimal form: precision, sign (bit 7) and decimal places
// (bits 0-5), then packed digits, two per byte, high nibble first.
struct TBcd {
    uint8_t Precision = 0;
    uint8_t SignSpecialPlaces = 0;
    uint8_t Fraction[32] = {};
};
static_assert(sizeof(TBcd) == 34);
void DecodeBcd(const uint8_t *Bytes, TBcd &Bcd);
void EncodeBcd(const TBcd &Bcd, uint8_t *Bytes);

// A currency value: a 64-bit count of ten-thousandths.
using TCurrency = int64_t;

// ---- Field sizes
uint16_t GetFieldKeySize(const TFieldDefinition &Definition);
void CalcFieldDataSize(TFieldDefinition &Definition);
void CalcFieldDataDecimals(TFieldDefinition &Definition);
uint16_t GetMaxDataSize(uint8_t DataType, uint8_t SubType);

// ---- Keys: big-endian bytes whose unsigned order is the values' order
void IntegerToKeyBytes(int32_t Value, uint8_t *Dest);
void SmallIntToKeyBytes(int16_t Value, uint8_t *Dest);
void WordToKeyBytes(uint16_t Value, uint8_t *Dest);
void LargeIntToKeyBytes(int64_t Value, uint8_t *Dest);
void CurrencyToKeyBytes(TCurrency Value, uint8_t *Dest);
void FloatToKeyBytes(double Value, uint8_t *Dest);
// Value is the field's bytes as the record holds them (little-endian
// numbers, a zero-terminated text); KeyPart receives GetFieldKeySize bytes.
void FieldToKey(const TFieldDefinition &Definition, const void *Value, uint8_t *KeyPart,
                int32_t LocaleID, bool CaseInsensitive);

// ---- Numbers
// Decimals above 20 count as 20. A result that differs from a decimal
// boundary only by the binary representation error counts as on it
// (TruncateFloat(2.3, 2) is 2.3, not 2.29).
double TruncateFloat(double X, int Decimals);
double RoundFloat(double X, int Decimals);
// The value comes first; a call with the decimals first is a mistake.
double TruncateFloat(int, double) = delete;
double RoundFloat(int, double) = delete;
// Decimals above 4 count as 4; halves away from zero.
TCurrency TruncateCurrency(TCurrency Value, int Decimals);
TCurrency RoundCurrency(TCurrency Value, int Decimals);
// Precision 32, the given decimals (the value rounded to them, halves away
// from zero).
void CurrencyToBcd(int Decimals, TBcd &Bcd, TCurrency Value);
// 0 for precision 0; a value beyond the currency range is clamped to it.
TCurrency BcdToCurrency(const TBcd &Bcd);
TCurrency ScaledIntToCurrency(int64_t Value);
std::string LargeIntToStr(int64_t Value);
// An optionally signed decimal number, nothing else; EConvertError otherwise.
int32_t StrToInteger(const std::string &Text);
int64_t StrToLargeInt(const std::string &Text);
int32_t IncWrap(int32_t Value);
int32_t NegateHandle(int32_t Value);
int32_t RoundUpToMultiple(int32_t Value, int32_t Step);
int32_t MaxInteger(int32_t A, int32_t B);
int32_t MinInteger(int32_t A, int32_t B);
uint16_t MaxWord(uint16_t A, uint16_t B);
uint16_t MinWord(uint16_t A, uint16_t B);
uint8_t MaxByte(uint8_t A, uint8_t B);
uint8_t MinByte(uint8_t A, uint8_t B);

// ---- Buffers and lists
// -1, 0 or 1 over unsigned bytes (1 when A is absent, -1 when only B is);
// inverted when Descending.
int CompareBytes(const void *A, const void *B, size_t Count, bool Descending = false);
// CompareBytes of two present runs in ascending order, inline: the descents
// of the B-trees compare short keys a dozen times per lookup.
inline int CompareAscendingBytes(const uint8_t *A, const uint8_t *B, size_t Count)
{
    size_t i = 0;
    for (; i + 8 <= Count; i += 8) {
        uint64_t First;
        uint64_t Second;
        std::memcpy(&First, A + i, 8);
        std::memcpy(&Second, B + i, 8);
        if (First != Second)
            break;
    }
    for (; i < Count; ++i)
        if (A[i] != B[i])
            return A[i] < B[i] ? -1 : 1;
    return 0;
}
int CommonPrefixLength(const uint8_t *A, const uint8_t *B, int Count);
// Zero bytes going backwards from P (P itself included).
int TrailingZeroCount(const uint8_t *P, int Count);
void ZeroBytes(void *P, int Count);
// Grows the buffer zero-filled, shrinks it only when asked, frees it for 0.
void ResizeBuffer(int32_t NewSize, std::vector<uint8_t> &Buffer, int32_t &Size, bool Shrink);
template <class T> void CopyPointerList(const std::vector<T *> &Source, std::vector<T *> &Dest)
{
    Dest.clear();
    Dest.reserve(Source.capacity());
    Dest.assign(Source.begin(), Source.end());
}
// Byte i is xored with (Falling - i) and (Rising + i), modulo 256; applying
// it twice restores the buffer.
void XorScrambleBuffer(void *Buffer, size_t Length, uint8_t Rising, uint8_t Falling);

int CompareIntegers(int32_t A, int32_t B);
int CompareInt64Value(int64_t A, int64_t B);
int CompareBufferNumber(int32_t A, int32_t B);
// Names trimmed and compared without regard to case.
int CompareTableName(const std::string &A, const std::string &B);
// Lock-file table IDs; nullptr is a table without a lock entry, which sorts
// first.
int CompareTableLockIDs(const int32_t *A, const int32_t *B);

} // namespace storage
