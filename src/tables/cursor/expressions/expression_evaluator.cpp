/*
 * Evaluates an expression tree bottom-up and leaves each result in the value cell of the node that
 * produced it. EvaluateToken evaluates the operands, then hands them to the operator functions,
 * which choose their method from the data types. Arithmetic also depends on the result node's
 * DataType, so that must be set before evaluation. Columns come from the context's callback and
 * functions go to EvaluateFunction. Booleans are 16-bit 0 or 1, and a NULL result is zeroed as
 * well as flagged, because several operators read the bytes without checking the flag. The tree
 * walkers at the end inspect or rearrange nodes without evaluating them.
 */
#include "tables/cursor/expressions/expression_evaluator.h"

#include "base/little_endian.h"
#include "tables/cursor/expressions/value_kinds.h"
#include "tables/storage/engine.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/string_utils.h"

#include <cmath>
#include <cstring>
#include <new>

namespace cursor
{

using namespace storage;

namespace
{

// A BLOB counts as text whatever its sub-type.
bool IsText(uint8_t Type)
{
    return Type == ftString || Type == ftBlob;
}

bool IsDateTime(uint8_t Type)
{
    return Type == ftDate || Type == ftTime || Type == ftTimeStamp;
}

// SMALLINT and INTEGER sign-extended, WORD zero-extended.
int64_t WideInteger(const TExpToken &Token)
{
    switch (Token.DataType) {
    case ftSmallInt:
    case ftBoolean:
        return Token.AsInt16();
    case ftWord:
        // Without the cast a WORD of 65535 would widen to -1.
        return static_cast<uint16_t>(Token.AsInt16());
    case ftInteger:
    case ftDate:
    case ftTime:
        return Token.AsInt32();
    case ftLargeInt:
        return Token.AsInt64();
    default:
        // Text, float and BCD values count as 0 here, so ApplyModulo gives NULL for a divisor of
        // such a type.
        return 0;
    }
}

// Returns the BCD value as a whole number of ten-thousandths: 12.5 becomes 125000. The bytes are
// copied out because the value buffer is a plain byte array, not a TBcd object.
TCurrency Scaled(const TExpToken &Token)
{
    TBcd Bcd;
    static_assert(sizeof(TBcd) == 34);
    std::memcpy(&Bcd, Token.Value(), sizeof Bcd);
    return BcdToCurrency(Bcd);
}

// Value is in ten-thousandths, as Scaled returns it. The size is set first so that the buffer
// holds all 34 bytes before the copy. IsNull is left to the caller.
void SetScaled(TExpToken &Token, TCurrency Value, int Decimals)
{
    TBcd Bcd;
    CurrencyToBcd(Decimals, Bcd, Value);
    Token.SetDataSize(34);
    std::memcpy(Token.Value(), &Bcd, sizeof Bcd);
}

// A date at midnight, a time or a timestamp as milliseconds.
double Milliseconds(const TExpToken &Token)
{
    switch (Token.DataType) {
    case ftDate:
        // A date is a count of days, so day 2 becomes 172800000.
        return Token.AsInt32() * MSecsPerDayF;
    case ftTime:
        return Token.AsInt32();
    case ftTimeStamp:
        return Token.AsFloat();
    default:
        // Other types pass through as plain numbers, so a number combined with a date or time
        // counts as milliseconds.
        return NumericValue(Token.DataType, Token.Value());
    }
}

// An empty vector may return a null pointer, so a freed buffer is presented as an empty string.
// Otherwise the text has to end with a zero inside the buffer.
const char *Text(const TExpToken &Token)
{
    return Token.ValueBufferSize() > 0 ? reinterpret_cast<const char *>(Token.Value()) : "";
}

// Picks the comparison by the wider operand: double if either side is a float, exact
// ten-thousandths if either is BCD, and 64-bit integers otherwise.
int CompareNumbers(const TExpToken &Left, const TExpToken &Right)
{
    if (Left.DataType == ftFloat || Right.DataType == ftFloat) {
        const double L = NumericValue(Left.DataType, Left.Value());
        const double R = NumericValue(Right.DataType, Right.Value());
        return L < R ? -1 : L > R ? 1 : 0;
    }
    if (Left.DataType == ftBcd || Right.DataType == ftBcd) {
        // Multiplying by 10000 brings an integer to the BCD scale: 3 against 2.5 is compared as
        // 30000 against 25000. A large 64-bit integer would overflow in that step, hence the 128
        // bits.
        const auto Of = [](const TExpToken &T) {
            return T.DataType == ftBcd ? static_cast<__int128>(Scaled(T))
                                       : static_cast<__int128>(WideInteger(T)) * 10000;
        };
        const __int128 L = Of(Left), R = Of(Right);
        return L < R ? -1 : L > R ? 1 : 0;
    }
    const int64_t L = WideInteger(Left), R = WideInteger(Right);
    return L < R ? -1 : L > R ? 1 : 0;
}

// The sign of Left against Right; false for a pair that has no order.
bool CompareValues(const TExpToken &Left, const TExpToken &Right, int32_t LocaleID, bool Equality,
                   int &Sign)
{
    // The first matching branch decides. Boolean and byte pairs are accepted only when Equality is
    // set, because they can be equal or different but have no order here.
    const uint8_t L = Left.DataType, R = Right.DataType;
    if (IsText(L) && IsText(R)) {
        // The last argument asks for a case-sensitive comparison; CompareStringOperands is the one
        // that honours a node's CaseInsensitive mark.
        Sign = CompareLocaleStr(LocaleID, Text(Left), Text(Right), false);
    } else if ((L == ftDate || L == ftTimeStamp) && (R == ftDate || R == ftTimeStamp)) {
        // With both sides in milliseconds, a date equals a timestamp only when the timestamp is
        // midnight of that day.
        const double A = Milliseconds(Left), B = Milliseconds(Right);
        Sign = A < B ? -1 : A > B ? 1 : 0;
    } else if (L == ftTime && R == ftTime) {
        // Widening before the subtraction keeps the difference of two 32-bit values from
        // overflowing.
        Sign = CompareSign(static_cast<int64_t>(Left.AsInt32()) - Right.AsInt32());
    } else if (Equality && (L == ftBoolean || R == ftBoolean) &&
               (L == ftBoolean || IsIntegerKind(L)) && (R == ftBoolean || IsIntegerKind(R))) {
        // Compares truth, not number, so TRUE equals 5. A Sign of 1 means only "different" here.
        Sign = (WideInteger(Left) != 0) == (WideInteger(Right) != 0) ? 0 : 1;
    } else if (IsNumericKind(L) && IsNumericKind(R)) {
        Sign = CompareNumbers(Left, Right);
    } else if (Equality && (L == ftBytes || L == ftVarBytes) && (R == ftBytes || R == ftVarBytes)) {
        // The left operand's size sets how many bytes are compared. A right buffer shorter than
        // that counts as different, which also keeps memcmp within it.
        const size_t Size = static_cast<size_t>(std::max(Left.DataSize(), 0));
        if (Right.ValueBufferSize() < static_cast<int32_t>(Size)) {
            Sign = 1;
            return true;
        }
        Sign = std::memcmp(Left.Value(), Right.Value(), Size);
        Sign = CompareSign(Sign);
    } else {
        return false;
    }
    return true;
}

// Clears the NULL flag, so a predicate that ends here is TRUE or FALSE and not NULL.
void SetBoolean(TExpToken &Result, bool Value)
{
    Result.IsNull = false;
    Result.SetInt16(Value ? 1 : 0);
}

// Relies on the six comparison operators standing together in the enum, from eoEQ to eoLE.
bool Comparison(TExpOperator Operator)
{
    return Operator >= eoEQ && Operator <= eoLE;
}

void ApplyComparison(TExpOperator Operator, const TExpToken &Left, const TExpToken &Right,
                     int32_t LocaleID, TExpToken &Result)
{
    const bool Ordering = Operator != eoEQ && Operator != eoNE;
    // Strings order as they stand: a NULL string is the empty one.
    if (!(Ordering && IsText(Left.DataType))) {
        // NULL follows two-valued logic: NULL = NULL and NULL >= NULL are TRUE, NULL <> 5 is TRUE,
        // and NULL > 5 is FALSE.
        const bool BothNull = Left.IsNull && Right.IsNull;
        if (BothNull || Left.IsNull || Right.IsNull) {
            bool Value;
            switch (Operator) {
            case eoEQ:
                Value = BothNull;
                break;
            case eoNE:
                Value = !BothNull;
                break;
            case eoGE:
            case eoLE:
                Value = BothNull;
                break;
            default:
                Value = false;
            }
            return SetBoolean(Result, Value);
        }
    }
    int Sign = 0;
    // A pair without an order, such as text against an integer, gives FALSE for = and <> alike.
    if (!CompareValues(Left, Right, LocaleID, !Ordering, Sign)) {
        // A string against the untyped NULL: its empty value for >= and <=.
        if (Ordering && IsText(Left.DataType) && Right.DataType == 0 &&
            (Operator == eoGE || Operator == eoLE))
            Sign = CompareLocaleStr(LocaleID, Text(Left), "", false);
        else
            return SetBoolean(Result, false);
    }
    bool Value = false;
    switch (Operator) {
    case eoEQ:
        Value = Sign == 0;
        break;
    case eoNE:
        Value = Sign != 0;
        break;
    case eoGT:
        Value = Sign > 0;
        break;
    case eoLT:
        Value = Sign < 0;
        break;
    case eoGE:
        Value = Sign >= 0;
        break;
    case eoLE:
        Value = Sign <= 0;
        break;
    default:
        break;
    }
    SetBoolean(Result, Value);
}

// TWord is unsigned so that overflow wraps instead of being undefined: 2147483647 + 1, cast back
// to 32 bits signed, is -2147483648. Operators other than + and - multiply.
template <class TWord> TWord Wrapped(TExpOperator Operator, TWord A, TWord B)
{
    switch (Operator) {
    case eoADD:
        return static_cast<TWord>(A + B);
    case eoSUB:
        return static_cast<TWord>(A - B);
    default:
        return static_cast<TWord>(A * B);
    }
}

// The NULL flags are not looked at. A NULL string whose buffer was zeroed adds nothing, so 'a' +
// NULL gives 'a'.
void Concatenate(const TExpToken &Left, const TExpToken &Right, TExpToken &Result)
{
    const size_t A = std::strlen(Text(Left)), B = std::strlen(Text(Right));
    // The operands may be the result's own buffers' sources: copy first.
    std::string Joined;
    Joined.reserve(A + B);
    Joined.append(Text(Left), A).append(Text(Right), B);
    // The extra byte is the terminating zero. SizeResult clears the buffer, so the copy below
    // needs to write only the characters.
    SizeResult(Result, static_cast<int64_t>(A + B) + 1);
    std::memcpy(Result.Value(), Joined.data(), Joined.size());
    Result.IsNull = false;
}

// Computes in ten-thousandths with 128-bit intermediates, so the scaling steps don't overflow
// before the final cut to 64 bits.
void ApplyBcd(TExpOperator Operator, const TExpToken &Left, const TExpToken &Right,
              TExpToken &Result)
{
    const auto Of = [](const TExpToken &T) {
        return T.DataType == ftBcd ? static_cast<__int128>(Scaled(T))
                                   : static_cast<__int128>(WideInteger(T)) * 10000;
    };
    const __int128 L = Of(Left), R = Of(Right);
    __int128 Value = 0;
    switch (Operator) {
    case eoADD:
        Value = L + R;
        break;
    case eoSUB:
        Value = L - R;
        break;
    case eoMUL:
        // Both factors carry the scale, so one is divided out: 1.5 * 2 is 15000 * 20000 / 10000 =
        // 30000, which is 3.
        Value = L * R / 10000;
        break;
    default:
        if (R == 0)
            return SetNullResult(Result);
        // Scaling the dividend first keeps four decimals: 1 / 3 is 100000000 / 30000 = 3333, or
        // 0.3333. Further digits are cut off, not rounded.
        Value = L * 10000 / R;
    }
    // The left operand's decimals win when both sides are BCD.
    const int Decimals = Left.DataType == ftBcd ? Left.DataDecimals : Right.DataDecimals;
    SetScaled(Result, static_cast<TCurrency>(static_cast<uint64_t>(Value)), Decimals);
    Result.IsNull = false;
}

void ApplyArithmetic(TExpOperator Operator, const TExpToken &Left, const TExpToken &Right,
                     TExpToken &Result)
{
    // Comes before the NULL test so that joining text with a NULL string still yields text.
    if (Operator == eoADD && IsText(Left.DataType) && IsText(Right.DataType))
        return Concatenate(Left, Right, Result);
    // A result without a type has no branch below to compute it, so it becomes NULL.
    if (Left.IsNull || Right.IsNull || Result.DataType == 0)
        return SetNullResult(Result);
    const uint8_t L = Left.DataType, R = Right.DataType;
    Result.IsNull = false;
    switch (Result.DataType) {
    case ftDate:
    case ftTime: {
        // A date or time moved by a count (either side for +).
        const bool DateFirst = IsDateTime(L);
        // The date or time is taken as the base whichever side it stands on, so 3 + date and date
        // + 3 give the same day.
        const uint32_t Base = static_cast<uint32_t>(WideInteger(DateFirst ? Left : Right));
        const uint32_t Count = static_cast<uint32_t>(WideInteger(DateFirst ? Right : Left));
        return Result.SetInt32(static_cast<int32_t>(Wrapped<uint32_t>(Operator, Base, Count)));
    }
    case ftTimeStamp: {
        const bool StampFirst = L == ftTimeStamp;
        const double Base = (StampFirst ? Left : Right).AsFloat();
        const double Count = static_cast<double>(WideInteger(StampFirst ? Right : Left));
        // The count is added as milliseconds, the unit a timestamp is stored in.
        return Result.SetFloat(Operator == eoSUB ? Base - Count : Base + Count);
    }
    case ftInteger: {
        // Two dates give a difference in days, two times one in milliseconds: day 10 minus day 3
        // is 7.
        if (L == ftDate || L == ftTime)
            return Result.SetInt32(static_cast<int32_t>(static_cast<uint32_t>(Left.AsInt32()) -
                                                        static_cast<uint32_t>(Right.AsInt32())));
        const auto A = static_cast<uint32_t>(WideInteger(Left));
        const auto B = static_cast<uint32_t>(WideInteger(Right));
        return Result.SetInt32(static_cast<int32_t>(Wrapped<uint32_t>(Operator, A, B)));
    }
    case ftLargeInt: {
        const auto A = static_cast<uint64_t>(WideInteger(Left));
        const auto B = static_cast<uint64_t>(WideInteger(Right));
        return Result.SetInt64(static_cast<int64_t>(Wrapped<uint64_t>(Operator, A, B)));
    }
    case ftBcd:
        return ApplyBcd(Operator, Left, Right, Result);
    case ftFloat: {
        // One date or time operand puts both sides in milliseconds, so that a date and a timestamp
        // can be combined.
        const bool Times = IsDateTime(L) || IsDateTime(R);
        const double A = Times ? Milliseconds(Left) : NumericValue(L, Left.Value());
        const double B = Times ? Milliseconds(Right) : NumericValue(R, Right.Value());
        double Value;
        switch (Operator) {
        case eoADD:
            Value = A + B;
            break;
        case eoSUB:
            Value = A - B;
            break;
        case eoMUL:
            Value = A * B;
            break;
        default:
            // Division by zero yields NULL rather than an infinity or an error.
            if (B == 0)
                return SetNullResult(Result);
            Value = A / B;
        }
        return Result.SetFloat(CheckedFloat(Value, std::isfinite(A) && std::isfinite(B)));
    }
    default:
        // A pair the verifier lets through without a value keeps the
        // result as it was.
        return;
    }
}

// The remainder takes the sign of the dividend: -7 MOD 3 is -1. A zero divisor gives NULL.
void ApplyModulo(const TExpToken &Left, const TExpToken &Right, TExpToken &Result)
{
    const int64_t Divisor = WideInteger(Right);
    if (Left.IsNull || Right.IsNull || Divisor == 0)
        return SetNullResult(Result);
    Result.IsNull = false;
    const int64_t Dividend = WideInteger(Left);
    // One 64-bit operand is enough to write an 8-byte result, whatever type the result node
    // carries.
    if (Left.DataType == ftLargeInt || Right.DataType == ftLargeInt) {
        // The most negative value MOD -1 would trap: it is 0.
        return Result.SetInt64(Divisor == -1 ? 0 : Dividend % Divisor);
    }
    const auto A = static_cast<int32_t>(Dividend), B = static_cast<int32_t>(Divisor);
    // The same guard as above in 32 bits: -2147483648 % -1 is undefined in C++, while the
    // mathematical remainder is 0.
    const int32_t Value = B == -1 ? 0 : A % B;
    if (Result.DataType == ftSmallInt || Result.DataType == ftWord)
        return Result.SetInt16(static_cast<int16_t>(Value));
    Result.SetInt32(Value);
}

} // namespace

// ---- Helpers

uint16_t NormalizeBoolean(uint16_t Word)
{
    return Word == 0 ? 0 : 1;
}

int CompareSign(int64_t Value)
{
    return Value < 0 ? -1 : Value > 0 ? 1 : 0;
}

// Reads straight from a value buffer, which must hold the full width of the type. Types not
// listed, dates and booleans among them, give 0.
double NumericValue(uint8_t DataType, const uint8_t *Value)
{
    switch (DataType) {
    case ftSmallInt:
        return base::getI16(Value);
    case ftWord:
        return base::getU16(Value);
    case ftInteger:
        return base::getI32(Value);
    case ftLargeInt:
        // A double holds integers exactly only up to 2^53, so larger values may be rounded.
        return static_cast<double>(base::getI64(Value));
    case ftFloat:
        return base::getF64(Value);
    case ftBcd: {
        TBcd Bcd;
        std::memcpy(&Bcd, Value, sizeof Bcd);
        return static_cast<double>(BcdToCurrency(Bcd)) / 10000.0;
    }
    default:
        return 0;
    }
}

// Returns 0 for types that are not integers, float and BCD included.
int32_t IntegerValue(uint8_t DataType, const uint8_t *Value)
{
    switch (DataType) {
    case ftSmallInt:
        return base::getI16(Value);
    case ftWord:
        return base::getU16(Value);
    case ftInteger:
        return base::getI32(Value);
    case ftLargeInt:
        // Keeps the low 32 bits: 4294967297 becomes 1.
        return static_cast<int32_t>(base::getU64(Value));
    default:
        return 0;
    }
}

// Prepares a result of Size bytes, the terminating zero included for text. The old content is
// lost, so operands that may share the buffer have to be read first. Sizes below 1 or above
// MaxComputedValueSize are reported as out of memory, as is a failed allocation.
void SizeResult(TExpToken &Token, int64_t Size)
{
    if (Size < 1 || Size > MaxComputedValueSize)
        GetDataEngine().RaiseError(ARCA_OSENOMEM);
    try {
        Token.SetDataSize(static_cast<int32_t>(Size));
    } catch (const std::bad_alloc &) {
        GetDataEngine().RaiseError(ARCA_OSENOMEM);
    }
    // SetDataSize keeps old bytes, so they are cleared here.
    std::memset(Token.Value(), 0, static_cast<size_t>(Size));
}

// Zeroing the bytes matters as much as the flag: NOT, AND, OR and string joining read the value
// without checking IsNull, and so see 0 or an empty string. The cleared length stays within the
// buffer even when the data size is larger.
void SetNullResult(TExpToken &Token)
{
    Token.IsNull = true;
    if (Token.ValueBufferSize() > 0)
        std::memset(
            Token.Value(), 0,
            static_cast<size_t>(std::min(std::max(Token.DataSize(), 0), Token.ValueBufferSize())));
}

// An infinity is an overflow only if finite operands produced it: 1e308 * 10 throws, while
// infinity + 1 passes through. NaN throws in both cases, so infinity - infinity is an error.
double CheckedFloat(double Result, bool OperandsFinite)
{
    if (std::isnan(Result))
        throw EFloatingPointError("Invalid floating point operation");
    if (std::isinf(Result) && OperandsFinite)
        throw EFloatingPointError("Floating point overflow");
    return Result;
}

// ---- Operators

void ApplyUnaryOperator(TExpOperator Operator, const TExpToken &Operand, TExpToken &Result)
{
    if (Operator == eoNOT) {
        // The flag is not looked at: a NULL operand reads as FALSE.
        return SetBoolean(Result, Operand.AsInt16() == 0);
    }
    if (Operand.IsNull)
        return SetNullResult(Result);
    Result.IsNull = false;
    const bool Minus = Operator == eoMINUS;
    // The operand's type, not the result's, decides the width that is written.
    switch (Operand.DataType) {
    case ftInteger:
    case ftDate:
    case ftTime:
        // Negating as unsigned avoids signed overflow: -2147483648 stays -2147483648.
        return Result.SetInt32(
            static_cast<int32_t>(Minus ? 0u - static_cast<uint32_t>(Operand.AsInt32())
                                       : static_cast<uint32_t>(Operand.AsInt32())));
    case ftSmallInt:
    case ftWord:
        // Only the low 16 bits are kept, so minus a WORD of 1 is stored as 0xFFFF, which reads as
        // 65535 in a WORD and -1 in a SMALLINT.
        return Result.SetInt16(
            static_cast<int16_t>(Minus ? 0u - static_cast<uint16_t>(Operand.AsInt16())
                                       : static_cast<uint16_t>(Operand.AsInt16())));
    case ftFloat:
    case ftTimeStamp:
        return Result.SetFloat(Minus ? -Operand.AsFloat() : Operand.AsFloat());
    case ftLargeInt:
        return Result.SetInt64(
            static_cast<int64_t>(Minus ? 0 - static_cast<uint64_t>(Operand.AsInt64())
                                       : static_cast<uint64_t>(Operand.AsInt64())));
    case ftBcd: {
        const TCurrency Value = Scaled(Operand);
        return SetScaled(Result,
                         Minus ? static_cast<TCurrency>(0 - static_cast<uint64_t>(Value)) : Value,
                         Operand.DataDecimals);
    }
    default:
        return;
    }
}

// Combines operands that are already evaluated. AND and OR test the stored 16-bit value, so a
// zeroed NULL counts as FALSE: NULL OR TRUE is TRUE.
void ApplyBinaryOperator(TExpOperator Operator, const TExpToken &Left, const TExpToken &Right,
                         int32_t LocaleID, TExpToken &Result)
{
    if (Comparison(Operator))
        return ApplyComparison(Operator, Left, Right, LocaleID, Result);
    switch (Operator) {
    case eoAND:
        return SetBoolean(Result, Left.AsInt16() != 0 && Right.AsInt16() != 0);
    case eoOR:
        return SetBoolean(Result, Left.AsInt16() != 0 || Right.AsInt16() != 0);
    case eoMOD:
        return ApplyModulo(Left, Right, Result);
    default:
        return ApplyArithmetic(Operator, Left, Right, Result);
    }
}

// Handles text comparison nodes, which carry their own CaseInsensitive and PartialLength settings.
// Operators other than = are treated as <>.
void CompareStringOperands(TExpToken &Node, int32_t LocaleID)
{
    const TExpToken &Left = *Node.LeftExpToken();
    const TExpToken &Right = *Node.RightExpToken();
    const bool Equal = Node.TokenOperator == eoEQ;
    // A right side of type 0 is the untyped NULL. With one side NULL, = is FALSE and <> is TRUE;
    // with both NULL it is the reverse.
    if (Left.IsNull || Right.IsNull || Right.DataType == 0) {
        const bool BothNull = Left.IsNull && Right.IsNull;
        return SetBoolean(Node, Equal ? BothNull : !BothNull);
    }
    const int Sign = CompareLocaleStr(LocaleID, Text(Left), Text(Right), Node.CaseInsensitive,
                                      Node.PartialLength);
    SetBoolean(Node, Equal ? Sign == 0 : Sign != 0);
}

// ---- Evaluation

namespace
{

// Argument 0 is the value under test and is evaluated once; the other arguments are the pattern,
// list items or bounds. The NOT forms invert the finished result, so a NULL value makes NOT LIKE
// TRUE.
void EvaluateExtended(TExpToken &Token, const TEvaluationContext &Context)
{
    TExpToken &Value = *Token.GetArgumentExpToken(0);
    EvaluateToken(Value, Context);
    bool Result = false;
    switch (Token.TokenOperator) {
    case eoLIKE:
    case eoNOTLIKE: {
        TExpToken &Pattern = *Token.GetArgumentExpToken(1);
        EvaluateToken(Pattern, Context);
        // The escape argument is optional and is read without being evaluated, so it must already
        // hold its value. Only its first byte counts.
        const TExpToken *Escape = Token.GetArgumentExpToken(2);
        const char EscapeChar = Escape && !Escape->IsNull ? Text(*Escape)[0] : '\0';
        Result = !Value.IsNull && !Pattern.IsNull &&
                 IsLike(Context.LocaleID, Text(Value), Text(Pattern), EscapeChar);
        if (Token.TokenOperator == eoNOTLIKE)
            Result = !Result;
        break;
    }
    case eoIN:
    case eoNOTIN: {
        // A scratch node receives each comparison, leaving Token untouched until the end. The loop
        // stops at the first match: 2 IN (1, 2, 3) does not evaluate the 3. NULL matches a NULL
        // item.
        TExpToken Equal;
        Equal.DataType = ftBoolean;
        for (int32_t i = 1; i < Token.ArgumentCount() && !Result; ++i) {
            TExpToken &Item = *Token.GetArgumentExpToken(i);
            EvaluateToken(Item, Context);
            ApplyComparison(eoEQ, Value, Item, Context.LocaleID, Equal);
            Result = Equal.AsInt16() != 0;
        }
        if (Token.TokenOperator == eoNOTIN)
            Result = !Result;
        break;
    }
    case eoBETWEEN:
    case eoNOTBETWEEN: {
        TExpToken &Low = *Token.GetArgumentExpToken(1);
        TExpToken &High = *Token.GetArgumentExpToken(2);
        EvaluateToken(Low, Context);
        EvaluateToken(High, Context);
        TExpToken Test;
        Test.DataType = ftBoolean;
        // Both bounds are inclusive, and they are not swapped when reversed: 5 BETWEEN 10 AND 1
        // fails at 5 >= 10.
        ApplyComparison(eoGE, Value, Low, Context.LocaleID, Test);
        Result = Test.AsInt16() != 0;
        if (Result) {
            ApplyComparison(eoLE, Value, High, Context.LocaleID, Test);
            Result = Test.AsInt16() != 0;
        }
        if (Token.TokenOperator == eoNOTBETWEEN)
            Result = !Result;
        break;
    }
    default:
        break;
    }
    SetBoolean(Token, Result);
}

} // namespace

// Evaluates Token and its operands in place, overwriting values from an earlier run, so a tree can
// be evaluated again for another record. A node must have the children its type calls for, since
// they are dereferenced unchecked.
void EvaluateToken(TExpToken &Token, const TEvaluationContext &Context)
{
    Token.InvalidValue = false;
    switch (Token.TokenType) {
    case etUNARY:
        Token.IsNull = false;
        EvaluateToken(*Token.LeftExpToken(), Context);
        return ApplyUnaryOperator(Token.TokenOperator, *Token.LeftExpToken(), Token);
    case etBINARY: {
        TExpToken &Left = *Token.LeftExpToken();
        TExpToken &Right = *Token.RightExpToken();
        Token.IsNull = false;
        EvaluateToken(Left, Context);
        if (Token.TokenOperator == eoAND || Token.TokenOperator == eoOR) {
            // True when the left side settles the result: AND with a FALSE left, or OR with a TRUE
            // left. For AND with a TRUE left it is true == false, so the right side is still
            // needed. A skipped right side keeps its previous value.
            const bool Decided = (Token.TokenOperator == eoAND) == (Left.AsInt16() == 0);
            if (Decided)
                return SetBoolean(Token, Left.AsInt16() != 0);
        }
        EvaluateToken(Right, Context);
        return ApplyBinaryOperator(Token.TokenOperator, Left, Right, Context.LocaleID, Token);
    }
    case etCOMPARE:
        Token.IsNull = false;
        EvaluateToken(*Token.LeftExpToken(), Context);
        EvaluateToken(*Token.RightExpToken(), Context);
        // Text takes the path that applies the node's case and partial-length settings;
        // ApplyBinaryOperator knows nothing of them.
        if (IsText(Token.LeftExpToken()->DataType))
            return CompareStringOperands(Token, Context.LocaleID);
        return ApplyBinaryOperator(Token.TokenOperator, *Token.LeftExpToken(),
                                   *Token.RightExpToken(), Context.LocaleID, Token);
    case etEXTBINARY:
        Token.IsNull = false;
        return EvaluateExtended(Token, Context);
    case etFIELD:
        // Cleared before the call, so the column counts as not NULL unless the callback marks it.
        Token.IsNull = false;
        if (!Context.FieldCallback)
            GetDataEngine().RaiseError(ARCA_SQLPARSE, {}, {}, {}, {}, {}, {},
                                       "Internal error: Column \"" + Token.FieldName +
                                           "\" specified illegally",
                                       {}, {}, Token.Line, Token.Column);
        return Context.FieldCallback(Context.DataSource, Context.RecordBuffer, Token);
    case etFUNC:
        Token.IsNull = false;
        return EvaluateFunction(Token, Context);
    // Constants, tuples and the NULL node keep the value and NULL flag they already have.
    default:
        return;
    }
}

void EvaluateExpression(TExpToken &Token, void *RecordBuffer, void *DataSource,
                        pEvaluateFieldCallback FieldCallback, int32_t LocaleID,
                        pTextSearchCallback TextSearch)
{
    // The context is filled by position, so this order has to follow the member order of
    // TEvaluationContext. The result is left in Token.
    EvaluateToken(Token, {RecordBuffer, DataSource, FieldCallback, LocaleID, TextSearch});
}

// ---- Tree walkers

bool ExpressionReferencesField(const TExpToken *Token)
{
    if (!Token)
        return false;
    // The node type tells where the operands are: left and right for operators, the argument list
    // for extended operators and functions.
    switch (Token->TokenType) {
    case etFIELD:
        return true;
    case etUNARY:
        return ExpressionReferencesField(Token->LeftExpToken());
    case etBINARY:
    case etCOMPARE:
        return ExpressionReferencesField(Token->LeftExpToken()) ||
               ExpressionReferencesField(Token->RightExpToken());
    case etEXTBINARY:
    case etFUNC:
        for (int32_t i = 0; i < Token->ArgumentCount(); ++i)
            if (ExpressionReferencesField(Token->GetArgumentExpToken(i)))
                return true;
        return false;
    default:
        return false;
    }
}

// Mirrors the operator for swapped operands and does not negate it: > becomes <, not <=. Equality
// and inequality are symmetric and stay as they are.
void MirrorComparisonOperator(TExpToken &Token)
{
    switch (Token.TokenOperator) {
    case eoGT:
        Token.TokenOperator = eoLT;
        break;
    case eoLT:
        Token.TokenOperator = eoGT;
        break;
    case eoGE:
        Token.TokenOperator = eoLE;
        break;
    case eoLE:
        Token.TokenOperator = eoGE;
        break;
    default:
        break;
    }
}

// Rewrites 5 < x as x > 5, which has the same meaning. Operator and operands have to change
// together.
void ReverseComparison(TExpToken &Token)
{
    MirrorComparisonOperator(Token);
    // Both children are taken out before they are set again, because setting a side frees the
    // child it still holds. The setters also restore the parent links that taking cleared.
    TExpTokenPtr Left = Token.TakeLeftExpToken();
    Token.SetLeftExpToken(Token.TakeRightExpToken());
    Token.SetRightExpToken(std::move(Left));
}

// Finds the node that stands furthest on in the source text, by line and then by column. Node
// types other than unary, binary and comparison are returned themselves, without a look at their
// arguments.
const TExpToken *LastTokenByPosition(const TExpToken *Token)
{
    if (!Token)
        return nullptr;
    if (Token->TokenType == etUNARY)
        return LastTokenByPosition(Token->LeftExpToken());
    if (Token->TokenType != etBINARY && Token->TokenType != etCOMPARE)
        return Token;
    // Both sides are checked because tree order need not be text order, for instance after
    // ReverseComparison. For a + b at columns 1, 3 and 5 the search starts at the + and moves on
    // to b.
    const TExpToken *Last = Token;
    for (const TExpToken *Child :
         {LastTokenByPosition(Token->LeftExpToken()), LastTokenByPosition(Token->RightExpToken())})
        if (Child && (Child->Line > Last->Line ||
                      (Child->Line == Last->Line && Child->Column > Last->Column)))
            Last = Child;
    return Last;
}

// Returns eoNOTDEFINED for a name that is not in the table, which lets a caller tell aggregates
// from other functions.
TExpOperator AggregateOperatorByName(const std::string &Name)
{
    static const std::pair<const char *, TExpOperator> Names[] = {
        {"SUM", eoSUM}, {"RUNSUM", eoRUNSUM}, {"AVG", eoAVG},     {"STDDEV", eoSTDDEV},
        {"MIN", eoMIN}, {"MAX", eoMAX},       {"COUNT", eoCOUNT}, {"LIST", eoLIST}};
    for (const auto &[Word, Operator] : Names)
        if (CompareTextAnsi(Name, Word) == 0)
            return Operator;
    return eoNOTDEFINED;
}

} // namespace cursor
