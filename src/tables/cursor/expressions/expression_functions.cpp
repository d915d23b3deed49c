// The function library of the filter language: what an etFUNC node
// computes once the verifier has typed it.

#include "tables/cursor/expressions/expression_evaluator.h"
#include "tables/cursor/expressions/value_conversion.h"
#include "tables/cursor/expressions/value_kinds.h"

#include "base/little_endian.h"
#include "tables/cursor/expressions/value_writers.h"
#include "tables/storage/values/date_utils.h"
#include "tables/storage/engine.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/os_wrappers.h"
#include "tables/storage/values/value_texts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace cursor
{

using namespace storage;

namespace
{

// The index must name an argument the node really has, because the pointer is dereferenced
// unchecked. Optional arguments are fetched with GetArgumentExpToken and tested for null first.
TExpToken &Argument(TExpToken &Token, int32_t Index)
{
    return *Token.GetArgumentExpToken(Index);
}

// The value stays in the argument's own node and the returned reference points at it. A second
// call computes the argument again, so code that needs the value once more reads it through
// Argument.
TExpToken &Evaluated(TExpToken &Token, int32_t Index, const TEvaluationContext &Context)
{
    TExpToken &Value = Argument(Token, Index);
    EvaluateToken(Value, Context);
    return Value;
}

// Does not look at IsNull. Callers for which NULL and empty text differ test the flag themselves.
std::string TextOf(const TExpToken &Token)
{
    if (Token.ValueBufferSize() == 0)
        return {};
    return Token.AsString();
}

// A string result; the empty text is NULL.
void SetText(TExpToken &Token, const std::string &Text)
{
    // The extra byte stays zero from SizeResult's zero-fill and terminates the text, since the
    // copy below moves only the characters. An empty text still gets a one-byte buffer.
    SizeResult(Token, static_cast<int64_t>(Text.size()) + 1);
    std::memcpy(Token.Value(), Text.data(), Text.size());
    Token.IsNull = Text.empty();
}

// A negative count becomes 0, and so does an operand of a non-integer type, which IntegerValue
// reads as 0.
int64_t Count(const TExpToken &Token)
{
    return std::max<int64_t>(0, IntegerValue(Token.DataType, Token.Value()));
}

double Numeric(const TExpToken &Token)
{
    return NumericValue(Token.DataType, Token.Value());
}

// Non-overlapping occurrences from the left.
size_t Occurrences(const std::string &Text, const std::string &Searched)
{
    // An empty search text would match at every position without moving At forward, and the loop
    // below would never end.
    if (Searched.empty())
        return 0;
    size_t Found = 0;
    // Each search resumes after the whole match, so "aa" is found once in "aaa": at 0, then
    // nothing from position 2 on.
    for (size_t At = Text.find(Searched); At != std::string::npos;
         At = Text.find(Searched, At + Searched.size()))
        ++Found;
    return Found;
}

// Brings the three stored forms to one TDateTime: a date is a day number shifted by DateDelta, a
// time is milliseconds of the day, and a timestamp is a float of milliseconds on the same shifted
// day count.
TDateTime DateTimeOf(const TExpToken &Token)
{
    switch (Token.DataType) {
    case ftDate:
        return static_cast<TDateTime>(Token.AsInt32() - DateDelta);
    case ftTime:
        return Token.AsInt32() / MSecsPerDayF;
    default: {
        const double Stamp = Token.AsFloat();
        // Splits the stamp into whole days and the milliseconds left over. A stamp of 2.5 days
        // gives Days 2 and a fraction of 0.5; floor keeps that fraction from going negative.
        const double Days = std::floor(Stamp / MSecsPerDayF);
        return Days - DateDelta + (Stamp - Days * MSecsPerDayF) / MSecsPerDayF;
    }
    }
}

// Parts the operand's type does not carry come out as 0, not NULL: the year of a time is 0, and so
// is the hour of a date.
void Extract(TExpToken &Token, const TExpToken &Value)
{
    if (Value.IsNull)
        return SetNullResult(Token);
    const bool HasDate = Value.DataType == ftDate || Value.DataType == ftTimeStamp;
    const bool HasTime = Value.DataType == ftTime || Value.DataType == ftTimeStamp;
    const TDateTime Moment = DateTimeOf(Value);
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, MSec = 0;
    if (HasDate)
        DecodeDate(Moment, Year, Month, Day);
    if (HasTime)
        DecodeTime(Moment, Hour, Minute, Second, MSec);
    int32_t Part = 0;
    switch (Token.TokenOperator) {
    case eoEXTRACTYEAR:
        Part = Year;
        break;
    case eoEXTRACTMONTH:
        Part = Month;
        break;
    case eoEXTRACTWEEK:
        // Week, day of week and day of year are worked out from Moment directly, so a plain time,
        // which has no day, must be kept away from these calls.
        Part = HasDate ? WeekOfYear(Moment) : 0;
        break;
    case eoEXTRACTDAY:
        Part = Day;
        break;
    case eoEXTRACTDAYOFWEEK:
        Part = HasDate ? DayOfWeekMondayFirst(Moment) : 0;
        break;
    case eoEXTRACTDAYOFYEAR:
        Part = HasDate ? DayOfYear(Moment) : 0;
        break;
    case eoEXTRACTHOUR:
        Part = Hour;
        break;
    case eoEXTRACTMINUTE:
        Part = Minute;
        break;
    case eoEXTRACTSECOND:
        Part = Second;
        break;
    // EvaluateFunction admits only operators from eoEXTRACTYEAR to eoEXTRACTMSECOND, so what no
    // case names is the millisecond part.
    default:
        Part = MSec;
        break;
    }
    Token.IsNull = false;
    Token.SetInt32(Part);
}

void Interval(TExpToken &Token, const TExpToken &Value)
{
    if (Value.IsNull)
        return SetNullResult(Token);
    // The fraction is dropped toward zero. The limits below lie just inside the 64-bit range,
    // which ends near 9.2234e18, so a large double is caught before a cast that could not hold it.
    const double Reading = std::trunc(Numeric(Value));
    // Beyond the 64-bit range the count saturates instead of overflowing.
    const int64_t MSecs = Reading >= 9.2e18    ? INT64_MAX
                          : Reading <= -9.2e18 ? INT64_MIN
                                               : static_cast<int64_t>(Reading);
    int32_t Part = 0;
    switch (Token.TokenOperator) {
    case eoMSECSYEARS:
        Part = IntervalYears(MSecs);
        break;
    case eoMSECSDAYS:
        Part = IntervalDays(MSecs);
        break;
    case eoMSECSHOURS:
        Part = IntervalHours(MSecs);
        break;
    case eoMSECSMINS:
        Part = IntervalMinutes(MSecs);
        break;
    case eoMSECSSECS:
        Part = IntervalSeconds(MSecs);
        break;
    default:
        Part = IntervalMSecs(MSecs);
        break;
    }
    Token.IsNull = false;
    Token.SetInt32(Part);
}

// Rounds half away from zero, or cuts toward zero when Truncate is set. A null Digits means no
// decimals.
void Round(TExpToken &Token, const TExpToken &Value, const TExpToken *Digits, bool Truncate)
{
    if (Value.IsNull)
        return SetNullResult(Token);
    // Copying first gives the node the operand's value whatever its type. Only floats and BCD
    // values are then overwritten, so integers pass through unchanged.
    Token.CopyValue(Value);
    // The low byte as an unsigned count, so -1 counts as 255.
    const int Count =
        Digits ? static_cast<uint8_t>(IntegerValue(Digits->DataType, Digits->Value())) : 0;
    if (Value.DataType == ftFloat) {
        const double Number = Value.AsFloat();
        if (Number == 0)
            return;
        // The capped count keeps the power at 1e20 or less, even for a count of 255.
        const double Power = std::pow(10.0, std::min(Count, 20));
        const double Scaled = Number * Power;
        // With one digit, 1.25 scales to 12.5; adding 0.5 and cutting gives 13, hence 1.3, while
        // truncation gives 1.2. The half takes the sign of the number, so -1.25 becomes -1.3.
        const double Cut =
            Truncate ? std::trunc(Scaled) : std::trunc(Scaled + (Number < 0 ? -0.5 : 0.5));
        Token.SetFloat(CheckedFloat(Cut / Power, std::isfinite(Number)));
    } else if (Value.DataType == ftBcd) {
        TBcd Bcd;
        std::memcpy(&Bcd, Value.Value(), sizeof Bcd);
        // The currency form is an integer with four implied decimals, so 12.3456 is 123456. More
        // than four digits therefore change nothing: Unit is then 1.
        const TCurrency Scaled = BcdToCurrency(Bcd);
        const int64_t Unit = static_cast<int64_t>(std::pow(10, 4 - std::min(Count, 4)));
        // For 12.3456 and two digits Unit is 100, Kept 123400 and Rest 56. Twice 56 reaches 100,
        // so rounding adds a unit and gives 12.35; truncation stays at 12.34. Division cuts toward
        // zero, so a negative value has a negative Rest and moves down by a unit instead.
        int64_t Kept = Scaled / Unit * Unit;
        const int64_t Rest = Scaled - Kept;
        if (!Truncate && Unit > 1 && std::llabs(Rest) * 2 >= Unit)
            Kept += Scaled < 0 ? -Unit : Unit;
        CurrencyToBcd(Value.DataDecimals, Bcd, Kept);
        std::memcpy(Token.Value(), &Bcd, sizeof Bcd);
    }
}

// CEILING and FLOOR over the whole 64-bit range: a float beyond it
// saturates, NaN is no number.
void CeilingOrFloor(TExpToken &Token, const TExpToken &Value)
{
    if (Value.IsNull)
        return SetNullResult(Token);
    Token.IsNull = false;
    // Integers are already whole and skip the double on purpose: a double holds only 53 bits
    // exactly, so a large 64-bit value would lose its last digits.
    if (Value.DataType == ftLargeInt || Value.DataType == ftInteger ||
        Value.DataType == ftSmallInt || Value.DataType == ftWord) {
        const int64_t Whole = Value.DataType == ftLargeInt ? Value.AsInt64()
                              : Value.DataType == ftWord   ? static_cast<uint16_t>(Value.AsInt16())
                              : Value.DataType == ftSmallInt ? Value.AsInt16()
                                                             : Value.AsInt32();
        return Token.SetInt64(Whole);
    }
    const double Number = Numeric(Value);
    const double Whole = Token.TokenOperator == eoCEILING ? std::ceil(Number) : std::floor(Number);
    if (std::isnan(Whole))
        throw EFloatingPointError("Invalid floating point operation");
    // The literal is 2 to the 63rd, one more than INT64_MAX, so equality must saturate too. The
    // lower bound is itself a valid 64-bit value, which is why that test is strict.
    if (Whole >= 9.2233720368547758e18)
        return Token.SetInt64(INT64_MAX);
    if (Whole < -9.2233720368547758e18)
        return Token.SetInt64(INT64_MIN);
    Token.SetInt64(static_cast<int64_t>(Whole));
}

// The copy gives the node the operand's type and value, and the switch then rewrites the value for
// the signed types. Types without a case, such as ftWord, keep the copy.
void Absolute(TExpToken &Token, const TExpToken &Value)
{
    if (Value.IsNull)
        return SetNullResult(Token);
    Token.CopyValue(Value);
    switch (Value.DataType) {
    case ftSmallInt:
        // Negation is done in unsigned arithmetic, where overflow is defined and wraps. The lowest
        // value has no positive counterpart and stays as it is: -32768 gives -32768. The two wider
        // integer types below work the same way.
        return Token.SetInt16(static_cast<int16_t>(
            Value.AsInt16() < 0 ? 0u - static_cast<uint16_t>(Value.AsInt16()) : Value.AsInt16()));
    case ftInteger:
        return Token.SetInt32(static_cast<int32_t>(
            Value.AsInt32() < 0 ? 0u - static_cast<uint32_t>(Value.AsInt32()) : Value.AsInt32()));
    case ftLargeInt:
        return Token.SetInt64(static_cast<int64_t>(
            Value.AsInt64() < 0 ? 0 - static_cast<uint64_t>(Value.AsInt64()) : Value.AsInt64()));
    case ftFloat:
        return Token.SetFloat(std::fabs(Value.AsFloat()));
    case ftBcd: {
        TBcd Bcd;
        std::memcpy(&Bcd, Value.Value(), sizeof Bcd);
        const TCurrency Scaled = BcdToCurrency(Bcd);
        CurrencyToBcd(Value.DataDecimals, Bcd, Scaled < 0 ? -Scaled : Scaled);
        std::memcpy(Token.Value(), &Bcd, sizeof Bcd);
        return;
    }
    default:
        return;
    }
}

// The functions whose faults are NULL results, and those whose faults are
// errors; the Part leaves the latter to the caller: they raise here.
void Mathematics(TExpToken &Token, TExpToken &Value, const TExpToken *Second)
{
    // Second is null for the functions of one argument; for the others, NULL on either side makes
    // the result NULL before any calculation.
    if (Value.IsNull || (Second && Second->IsNull))
        return SetNullResult(Token);
    const double X = Numeric(Value);
    const double Y = Second ? Numeric(*Second) : 0;
    // Tells a fault of the calculation itself from an operand that was already infinite or no
    // number. Only the former may become NULL below.
    const bool Finite = std::isfinite(X) && std::isfinite(Y);
    double Result = 0;
    bool NullOnFault = false;
    switch (Token.TokenOperator) {
    case eoACOS:
        Result = std::acos(X);
        NullOnFault = true;
        break;
    case eoASIN:
        Result = std::asin(X);
        NullOnFault = true;
        break;
    case eoCOT:
        Result = 1.0 / std::tan(X);
        NullOnFault = true;
        break;
    case eoEXP:
        Result = std::exp(X);
        NullOnFault = true;
        break;
    case eoLOG:
        Result = std::log(X);
        NullOnFault = true;
        break;
    case eoLOG10:
        Result = std::log10(X);
        NullOnFault = true;
        break;
    case eoATAN:
        Result = std::atan(X);
        break;
    case eoCOS:
        Result = std::cos(X);
        break;
    case eoSIN:
        Result = std::sin(X);
        break;
    case eoTAN:
        Result = std::tan(X);
        break;
    case eoSQRT:
        Result = std::sqrt(X);
        break;
    case eoDEGREES:
        Result = X * 57.295779513082320877;
        break;
    case eoRADIANS:
        Result = X * 0.017453292519943295769;
        break;
    case eoATAN2:
        Result = std::atan2(X, Y);
        break;
    // The caller sends eoPOWER here, the one operator without a case of its own.
    default:
        Result = std::pow(X, Y);
        break;
    }
    // ACOS(2), LOG(0) and EXP(1000) end here as NULL. SQRT(-1) does not set NullOnFault, so its
    // NaN goes on to CheckedFloat and raises.
    if (NullOnFault && !std::isfinite(Result) && Finite)
        return SetNullResult(Token);
    Token.IsNull = false;
    Token.SetFloat(CheckedFloat(Result, Finite));
}

// Each thread has its own generator, seeded once on its first use, so callers need no lock. The
// reference should not be handed to another thread.
std::mt19937_64 &RandomSource()
{
    thread_local std::mt19937_64 Source{std::random_device{}()};
    return Source;
}

// Works in two passes: the first evaluates the arguments and lays out a record with one field per
// parameter, the second fills that record. The engine then gets the encoded field definitions and
// the record, and the bytes it returns become the node's value.
void CallCustomFunction(TExpToken &Token, const TEvaluationContext &Context)
{
    TDataEngine &Engine = GetDataEngine();
    // The definition found by name is kept on the node, so later evaluations skip the lookup. A
    // name that is not found is looked up again each time and gives NULL without evaluating the
    // arguments.
    if (!Token.FunctionDefinition)
        Token.FunctionDefinition = Engine.GetFunctionDefinitionByName(Token.TokenLiteral);
    const TFunctionDefinition *Definition = Token.FunctionDefinition;
    if (!Definition)
        return SetNullResult(Token);
    // Arguments beyond the declared parameters are neither evaluated nor passed, and parameters
    // without an argument are left out of the record.
    const int32_t Count = std::min<int32_t>(Definition->ParamCount, Token.ArgumentCount());
    std::vector<TFieldDefinition> Parameters(static_cast<size_t>(Count));
    int32_t Offset = 0;
    for (int32_t i = 0; i < Count; ++i) {
        TExpToken &Value = Evaluated(Token, i, Context);
        TFieldDefinition &Parameter = Parameters[static_cast<size_t>(i)];
        Parameter.FieldNum = static_cast<int16_t>(i + 1);
        Parameter.FieldName =
            Value.TokenType == etFIELD
                ? (Value.SourceAlias + "_" + Value.FieldName + "_" + std::to_string(i + 1))
                      .substr(0, 60)
                : "Param_" + std::to_string(i + 1);
        Parameter.DataType = Value.StorageDataType();
        Parameter.SubType = Value.StorageSubType();
        Parameter.DataSize = static_cast<uint16_t>(Value.StorageDataSize());
        Parameter.DataDecimals = Value.DataDecimals;
        Parameter.Offset = static_cast<uint16_t>(Offset);
        // Each slot is one presence byte followed by the stored value. Sizes 4 and 10 give offsets
        // 0 and 5 and a total of 15.
        Offset += Value.StorageDataSize() + 1;
    }
    // The additional byte keeps the record non-empty even for a function without parameters. The
    // vector starts zeroed, so the value bytes of an absent parameter are zeros.
    std::vector<uint8_t> Record(static_cast<size_t>(Offset) + 1);
    std::vector<uint8_t> Encoded(Parameters.size() * TFieldDefinition::Size);
    for (int32_t i = 0; i < Count; ++i) {
        // The first pass has already computed the values, so they are only read here. Evaluating
        // again would repeat the work and any effect of nested custom functions.
        const TExpToken &Value = Argument(Token, i);
        const TFieldDefinition &Parameter = Parameters[static_cast<size_t>(i)];
        uint8_t *Slot = Record.data() + Parameter.Offset;
        // A text of blanks only is absent; trailing blanks go.
        bool Present = !Value.IsNull;
        TExpToken Trimmed;
        const TExpToken *Passed = &Value;
        if (Present && Value.DataType == ftString) {
            std::string Text = TextOf(Value);
            // For a text of blanks only the search gives npos, and npos + 1 wraps to 0, so the
            // whole text is erased.
            Text.erase(Text.find_last_not_of(' ') + 1);
            Present = !Text.empty();
            // The trimming is done on a copy, leaving the argument node untouched. CopyValue
            // supplies a buffer of the operand's size, and clearing it first removes the old
            // trailing blanks. Passed points into this iteration's Trimmed and must not outlive
            // it.
            Trimmed.CopyValue(Value);
            std::memset(Trimmed.Value(), 0, static_cast<size_t>(Trimmed.ValueBufferSize()));
            std::memcpy(Trimmed.Value(), Text.data(), Text.size());
            Passed = &Trimmed;
        }
        Slot[0] = Present ? 1 : 0;
        if (Present)
            Passed->CopyStorageValue(Slot + 1);
        Parameter.Encode(Encoded.data() + static_cast<size_t>(i) * TFieldDefinition::Size);
    }
    std::string Name = Definition->FunctionName;
    LocaleUpperCase(0, Name);
    int32_t ResultSize = 0;
    std::vector<uint8_t> Result;
    try {
        Engine.CustomFunction(Name, static_cast<uint16_t>(Count), Encoded.data(), Record.data(),
                              Token.DataType, Token.SubType, ResultSize, Result);
    } catch (...) {
        // A failing handler gives NULL; it is not passed on.
        return SetNullResult(Token);
    }
    if (Result.empty())
        return SetNullResult(Token);
    // The reported size is bounded by the bytes really delivered, so a ResultSize of 20 with 8
    // bytes copies 8. A zero or negative size copies nothing and leaves a one-byte zero value.
    const int64_t Size = std::min<int64_t>(ResultSize, static_cast<int64_t>(Result.size()));
    SizeResult(Token, std::max<int64_t>(Size, 1));
    std::memcpy(Token.Value(), Result.data(), static_cast<size_t>(std::max<int64_t>(Size, 0)));
    Token.SetDataSize(static_cast<int32_t>(std::max<int64_t>(Size, 1)));
    Token.IsNull = false;
}

// Evaluates only what the choice needs. A branch that is not taken is never computed, so an error
// it would raise, or the work it would cost, does not occur.
void Conditional(TExpToken &Token, const TEvaluationContext &Context)
{
    const auto Assign = [&](int32_t Index) {
        AssignConvertedValue(Token, Evaluated(Token, Index, Context));
    };
    switch (Token.TokenOperator) {
    case eoIF:
        // The condition is tested by its value and not by IsNull; a NULL made by SetNullResult has
        // zeroed bytes and so counts as false.
        return Assign(Evaluated(Token, 0, Context).AsInt16() != 0 ? 1 : 2);
    case eoIFNULL:
        // Takes three arguments: the tested value, the result if it is NULL, and the result if it
        // is not.
        return Assign(Evaluated(Token, 0, Context).IsNull ? 1 : 2);
    case eoCOALESCE:
        // Stops at the first argument that is not NULL and leaves the rest unevaluated. The value
        // is then read through Argument, since it has just been computed.
        for (int32_t i = 0; i < Token.ArgumentCount(); ++i)
            if (!Evaluated(Token, i, Context).IsNull)
                return AssignConvertedValue(Token, Argument(Token, i));
        return SetNullResult(Token);
    case eoNULLIF: {
        TExpToken &A = Evaluated(Token, 0, Context);
        TExpToken &B = Evaluated(Token, 1, Context);
        // A third argument, where the node has one, serves as the work node that receives the
        // comparison; otherwise a local node does.
        TExpToken *Work = Token.GetArgumentExpToken(2);
        TExpToken Local;
        TExpToken &Equal = Work ? *Work : Local;
        Equal.DataType = ftBoolean;
        ApplyBinaryOperator(eoEQ, A, B, Context.LocaleID, Equal);
        if (Equal.AsInt16() != 0)
            return SetNullResult(Token);
        // The type is saved before the copy and put back after it, so the node keeps its own
        // DataType whatever CopyValue brings from the operand.
        const uint8_t Type = Token.DataType;
        Token.CopyValue(A);
        Token.DataType = Type;
        return;
    }
    default: {
        TExpToken &Conditions = Argument(Token, 0);
        TExpToken &Results = Argument(Token, 1);
        // The last result is the fallback when no condition holds: with two conditions and three
        // results, index 2. Conditions are tested in order, and the first true one picks the
        // result at its own index.
        int32_t Chosen = Results.ArgumentCount() - 1;
        for (int32_t i = 0; i < Conditions.ArgumentCount(); ++i)
            if (Evaluated(Conditions, i, Context).AsInt16() != 0) {
                Chosen = i;
                break;
            }
        return AssignConvertedValue(Token, Evaluated(Results, Chosen, Context));
    }
    }
}

void Strings(TExpToken &Token, const TEvaluationContext &Context)
{
    switch (Token.TokenOperator) {
    case eoUPPER:
    case eoLOWER: {
        TExpToken &Value = Evaluated(Token, 0, Context);
        std::string Text = TextOf(Value);
        if (Token.TokenOperator == eoUPPER)
            LocaleUpperCase(Context.LocaleID, Text);
        else
            LocaleLowerCase(Context.LocaleID, Text);
        SetText(Token, Text);
        // SetText marks an empty text as NULL. Here the operand's flag replaces that, so the upper
        // or lower case of an empty text that is not NULL stays not NULL.
        Token.IsNull = Value.IsNull;
        return;
    }
    case eoSUBSTRING: {
        const std::string Text = TextOf(Evaluated(Token, 0, Context));
        const int64_t Start = std::max<int64_t>(
            1, IntegerValue(Evaluated(Token, 1, Context).DataType, Argument(Token, 1).Value()));
        // Start counts from 1. For 'ABCDEF' from 3 with a limit of 2, four characters remain, the
        // limit cuts that to 2 and the result is 'CD'.
        int64_t Length = static_cast<int64_t>(Text.size()) - Start + 1;
        if (Token.GetArgumentExpToken(2)) {
            const TExpToken &Limit = Evaluated(Token, 2, Context);
            Length = std::min<int64_t>(Length, IntegerValue(Limit.DataType, Limit.Value()));
        }
        Length = std::max<int64_t>(Length, 0);
        // A start past the end has made Length 0, and substr must then not be called: it throws
        // for a position beyond the text. The empty result becomes NULL in SetText.
        return SetText(Token, Length == 0 ? std::string()
                                          : Text.substr(static_cast<size_t>(Start - 1),
                                                        static_cast<size_t>(Length)));
    }
    case eoREPLACE: {
        // The arguments come as searched text, replacement, then the text to work on.
        const std::string Text = TextOf(Evaluated(Token, 2, Context));
        const std::string With = TextOf(Evaluated(Token, 1, Context));
        const std::string Searched = TextOf(Evaluated(Token, 0, Context));
        const size_t Found = Occurrences(Text, Searched);
        // The exact length is known before anything is built: replacing '-' by '--' in 'a-b-c'
        // gives 5 + 2 * (2 - 1) = 7.
        const int64_t Size = static_cast<int64_t>(Text.size()) +
                             static_cast<int64_t>(Found) * (static_cast<int64_t>(With.size()) -
                                                            static_cast<int64_t>(Searched.size()));
        // Called only for its 11016 error, which has to come before the reserve below tries to
        // allocate the oversized result.
        if (Size + 1 > MaxComputedValueSize)
            SizeResult(Token, Size + 1);
        std::string Result;
        Result.reserve(static_cast<size_t>(Size));
        size_t From = 0;
        // The search runs over the source text and never over what was inserted, so replacing 'a'
        // by 'aa' ends. With an empty search text the loop is skipped and the text is returned
        // whole.
        for (size_t At = Searched.empty() ? std::string::npos : Text.find(Searched);
             At != std::string::npos; At = Text.find(Searched, From)) {
            Result.append(Text, From, At - From).append(With);
            From = At + Searched.size();
        }
        Result.append(Text, From, std::string::npos);
        return SetText(Token, Result);
    }
    case eoPOS:
    case eoOCCURS: {
        const std::string Searched = TextOf(Evaluated(Token, 0, Context));
        const TExpToken &In = Evaluated(Token, 1, Context);
        int32_t Result = 0;
        // A NULL text or an empty search text gives 0, so neither function returns NULL. POS
        // counts from 1, leaving 0 free to mean not found.
        if (!In.IsNull && !Searched.empty()) {
            const std::string Text = TextOf(In);
            if (Token.TokenOperator == eoOCCURS) {
                Result = static_cast<int32_t>(Occurrences(Text, Searched));
            } else {
                const size_t At = Text.find(Searched);
                Result = At == std::string::npos ? 0 : static_cast<int32_t>(At + 1);
            }
        }
        Token.IsNull = false;
        return Token.SetInt32(Result);
    }
    case eoTRIMLEADING:
    case eoTRIMTRAILING:
    case eoTRIMBOTH: {
        // The character is read as it stands: in practice a constant.
        const std::string Character = TextOf(Argument(Token, 0));
        std::string Text = TextOf(Evaluated(Token, 1, Context));
        if (!Character.empty() && !Argument(Token, 0).IsNull) {
            // Only the first character of the argument is used. Trimming 'x' from 'xxabx' gives
            // 'abx' for leading, 'xxab' for trailing and 'ab' for both.
            const char C = Character[0];
            // If the text consists of that character alone, the search gives npos; min turns this
            // into the text's size and everything is erased.
            if (Token.TokenOperator != eoTRIMTRAILING)
                Text.erase(0, std::min(Text.find_first_not_of(C), Text.size()));
            if (Token.TokenOperator != eoTRIMLEADING) {
                const size_t Last = Text.find_last_not_of(C);
                Text.erase(Last == std::string::npos ? 0 : Last + 1);
            }
        }
        return SetText(Token, Text);
    }
    case eoLENGTH: {
        const TExpToken &Value = Evaluated(Token, 0, Context);
        Token.IsNull = false;
        // NULL has length 0 here, not NULL. The length counts the bytes of the text.
        return Token.SetInt32(Value.IsNull ? 0 : static_cast<int32_t>(TextOf(Value).size()));
    }
    case eoLEFT:
    case eoRIGHT: {
        const std::string Text = TextOf(Evaluated(Token, 0, Context));
        const int64_t N = Count(Evaluated(Token, 1, Context));
        if (Token.TokenOperator == eoLEFT)
            return SetText(Token, Text.substr(0, static_cast<size_t>(std::min<int64_t>(
                                                     N, static_cast<int64_t>(Text.size())))));
        // Fewer characters than asked give NULL.
        if (static_cast<int64_t>(Text.size()) < N)
            return SetText(Token, {});
        // RIGHT of 'ABCDE' with 2 starts at 5 - 2 = 3 and gives 'DE'. The check above keeps the
        // subtraction from wrapping. A count of 0 gives an empty text, hence NULL.
        return SetText(Token, Text.substr(Text.size() - static_cast<size_t>(N)));
    }
    case eoREPEAT: {
        const std::string Text = TextOf(Evaluated(Token, 0, Context));
        const int64_t N = Count(Evaluated(Token, 1, Context));
        // The product cannot overflow: the count is at most 2,147,483,647, which even with a text
        // of 64 MB stays far inside 64 bits.
        const int64_t Size = static_cast<int64_t>(Text.size()) * N;
        if (Size + 1 > MaxComputedValueSize)
            SizeResult(Token, Size + 1);
        std::string Result;
        Result.reserve(static_cast<size_t>(Size));
        // The test for an empty text avoids spinning through a huge count that would add nothing.
        for (int64_t i = 0; i < N && !Text.empty(); ++i)
            Result += Text;
        return SetText(Token, Result);
    }
    default: {
        // CONCAT: the + of two texts, never NULL.
        TExpToken &A = Evaluated(Token, 0, Context);
        TExpToken &B = Evaluated(Token, 1, Context);
        const std::string Joined = TextOf(A) + TextOf(B);
        // Writes the value directly because SetText would turn an empty result into NULL.
        SizeResult(Token, static_cast<int64_t>(Joined.size()) + 1);
        std::memcpy(Token.Value(), Joined.data(), Joined.size());
        Token.IsNull = false;
        return;
    }
    }
}

} // namespace

// Routes an etFUNC node by its operator to the helper that computes it. Arguments are evaluated
// inside each case, not up front, because the conditional and custom functions must evaluate only
// some of them. The result is left in the node itself.
void EvaluateFunction(TExpToken &Token, const TEvaluationContext &Context)
{
    const TExpOperator Operator = Token.TokenOperator;
    switch (Operator) {
    case eoUPPER:
    case eoLOWER:
    case eoSUBSTRING:
    case eoREPLACE:
    case eoPOS:
    case eoOCCURS:
    case eoTRIMLEADING:
    case eoTRIMTRAILING:
    case eoTRIMBOTH:
    case eoLENGTH:
    case eoLEFT:
    case eoRIGHT:
    case eoREPEAT:
    case eoCONCAT:
        return Strings(Token, Context);
    case eoCAST:
        return AssignConvertedValue(Token, Evaluated(Token, 0, Context));
    case eoIF:
    case eoIFNULL:
    case eoCOALESCE:
    case eoNULLIF:
    case eoCASE:
        return Conditional(Token, Context);
    case eoABS:
        return Absolute(Token, Evaluated(Token, 0, Context));
    case eoROUND:
    case eoTRUNCATE: {
        TExpToken &Value = Evaluated(Token, 0, Context);
        const TExpToken *Digits = Token.GetArgumentExpToken(1);
        // The digits must be evaluated before Round, which only reads their value.
        if (Digits)
            EvaluateToken(*Token.GetArgumentExpToken(1), Context);
        return Round(Token, Value, Digits, Operator == eoTRUNCATE);
    }
    case eoMOD: {
        TExpToken &A = Evaluated(Token, 0, Context);
        TExpToken &B = Evaluated(Token, 1, Context);
        return ApplyBinaryOperator(eoMOD, A, B, Context.LocaleID, Token);
    }
    case eoACOS:
    case eoASIN:
    case eoATAN:
    case eoCOS:
    case eoCOT:
    case eoDEGREES:
    case eoEXP:
    case eoLOG:
    case eoLOG10:
    case eoRADIANS:
    case eoSIN:
    case eoSQRT:
    case eoTAN:
        return Mathematics(Token, Evaluated(Token, 0, Context), nullptr);
    case eoATAN2:
    case eoPOWER: {
        TExpToken &A = Evaluated(Token, 0, Context);
        return Mathematics(Token, A, &Evaluated(Token, 1, Context));
    }
    case eoCEILING:
    case eoFLOOR:
        return CeilingOrFloor(Token, Evaluated(Token, 0, Context));
    case eoSIGN: {
        const TExpToken &Value = Evaluated(Token, 0, Context);
        if (Value.IsNull)
            return SetNullResult(Token);
        const double Number = Numeric(Value);
        return Token.SetInt32(Number < 0 ? -1 : Number > 0 ? 1 : 0);
    }
    case eoPI:
        return Token.SetFloat(3.141592653589793);
    case eoRAND: {
        const TExpToken *Range = Token.GetArgumentExpToken(0);
        if (Range)
            EvaluateToken(*Token.GetArgumentExpToken(0), Context);
        const int32_t Limit =
            Range && !Range->IsNull ? IntegerValue(Range->DataType, Range->Value()) : 0;
        // Without a usable range the result is a fraction from 0 up to but not including 1. With
        // one it is a whole number held as a float: RAND(6) gives 0 to 5.
        if (Limit <= 0)
            return Token.SetFloat(std::uniform_real_distribution<double>(0, 1)(RandomSource()));
        return Token.SetFloat(static_cast<double>(
            std::uniform_int_distribution<int32_t>(0, Limit - 1)(RandomSource())));
    }
    case eoCURDATE: {
        // The four bytes must be in place before the conversion writes the date through Value().
        Token.SetDataSize(4);
        StrToNativeDateTime(DateToAnsiStr(Now()), ftDate, Token.Value());
        return;
    }
    case eoCURTIME:
    case eoCURTIMESTAMP: {
        // The clock is read once, so the date and time of a timestamp belong to the same instant
        // even around midnight.
        const TDateTime Moment = Now();
        int Hour = 0, Minute = 0, Second = 0, MSec = 0;
        DecodeTime(Moment, Hour, Minute, Second, MSec);
        // 01:02:03.004 gives 3723004. A full day stays below 86,400,000, well inside 32 bits.
        const int32_t MSecs = ((Hour * 60 + Minute) * 60 + Second) * 1000 + MSec;
        if (Operator == eoCURTIME)
            return Token.SetInt32(MSecs);
        // Whole days in the stored day count, turned into milliseconds, plus those of the day: the
        // form DateTimeOf takes apart.
        return Token.SetFloat((std::floor(Moment) + DateDelta) * MSecsPerDayF + MSecs);
    }
    case eoCURGUID:
        return SetText(Token, NewGUIDString());
    case eoTEXTSEARCH:
    case eoTEXTOCCURS: {
        const std::string Words = Evaluated(Token, 0, Context).AsString();
        const TExpToken &Field = Evaluated(Token, 1, Context);
        // Without the field's cursor there are no text-index settings to
        // split the words by.
        const int32_t Found =
            Field.DataSource && Context.TextSearch
                ? Context.TextSearch(Field.DataSource, Operator == eoTEXTOCCURS, Field, Words)
                : 0;
        if (Operator == eoTEXTSEARCH)
            return Token.SetInt16(Found != 0 ? 1 : 0);
        return Token.SetInt32(Found);
    }
    case eoLASTAUTOINC:
    case eoIDENTCURRENT:
        return Token.SetInt32(0);
    case eoCUSTOMFUNC:
        return CallCustomFunction(Token, Context);
    default:
        // Both range tests rely on the order of the operators in TExpOperator. A new operator
        // placed between the end points would be sent to Extract or Interval.
        if (Operator >= eoEXTRACTYEAR && Operator <= eoEXTRACTMSECOND)
            return Extract(Token, Evaluated(Token, 0, Context));
        if (Operator >= eoMSECSYEARS && Operator <= eoMSECSMSECS)
            return Interval(Token, Evaluated(Token, 0, Context));
        // The aggregates take their argument's value; the query layer
        // accumulates.
        if (Token.ArgumentCount() > 0) {
            TExpToken &Value = Evaluated(Token, 0, Context);
            // The second argument of LIST is evaluated only so that its own node holds a current
            // value; it is not part of the value copied here.
            if (Operator == eoLIST && Token.GetArgumentExpToken(1))
                EvaluateToken(*Token.GetArgumentExpToken(1), Context);
            Token.CopyValue(Value);
        }
        return;
    }
}

} // namespace cursor
