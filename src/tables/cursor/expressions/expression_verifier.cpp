/*
 * Walks an expression tree from the leaves up, checks each operand's data type and sub-type
 * against bit sets, and writes the resulting type, size and decimals into the operator and
 * function nodes it types. VerifyToken is the hub: it picks the handler by node kind, and the
 * handlers call it for their operands before checking them. The tree is changed on the way: string
 * constants beside dates become native date values, and bare values used as conditions become
 * comparisons with TRUE. The error fields and the field callback have to be set before
 * VerifyExpression, which sets the two flags the whole walk shares.
 */
#include "tables/cursor/expressions/expression_verifier.h"

#include "tables/cursor/expressions/value_kinds.h"
#include "tables/storage/engine.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/value_texts.h"

#include <algorithm>
#include <iterator>

namespace cursor
{

using namespace storage;

namespace
{

// Bit n of a set stands for type code n. Data types and sub-types have separate sets, and a token
// has to match one of each.
constexpr TTypeSet Numeric = TypeSet({5, 6, 7, 8, 12, 18});
constexpr TTypeSet IntegerKinds = TypeSet({5, 6, 12, 18});
constexpr TTypeSet NumericSubTypes = TypeSet({0, 21, 29});
constexpr TTypeSet IntegerSubTypes = TypeSet({0, 29});
constexpr TTypeSet NoSubType = TypeSet({0});
constexpr TTypeSet Stringish = TypeSet({1, 3});
constexpr TTypeSet StringSubTypes = TypeSet({0, 22, 31, 50});
constexpr TTypeSet DateTimes = TypeSet({2, 10, 11});
constexpr TTypeSet AnySubType = TypeSet({0, 21, 22, 26, 29, 31, 50});

// The bound is tested before the shift, because shifting by the operand's width or more is
// undefined in C++. With the set {1, 3}, whose value is 10, type 3 gives 10 >> 3 = 1 and is in;
// type 2 gives 2, whose low bit is 0, and is out.
bool In(TTypeSet Set, int Type)
{
    return Type < 64 && (Set >> Type) & 1;
}

// A MEMO counts as text here, although its data type is BLOB.
bool IsStringValue(const TExpToken &Token)
{
    return Token.DataType == ftString || (Token.DataType == ftBlob && Token.SubType == fstMemo);
}

// The counterpart of the MEMO case: GRAPHIC falls under this too, as do all other BLOB sub-types.
bool IsPlainBlob(const TExpToken &Token)
{
    return Token.DataType == ftBlob && Token.SubType != fstMemo;
}

// The names of the accepted types in the messages, in their order.
struct TTypeName {
    uint8_t DataType;
    uint8_t SubType;
    const char *Name;
};
// A row is printed when its data type and its sub-type are both accepted, so one data type can
// give several names. The message follows the order of the rows, not the order in which a set was
// written.
constexpr TTypeName TypeNames[] = {
    {ftString, fstFixedChar, "FixedChar"},
    {ftString, fstGuid, "GUID"},
    {ftString, 0, "String"},
    {ftBytes, 0, "Bytes"},
    {ftVarBytes, 0, "VarBytes"},
    {ftBoolean, 0, "Boolean"},
    {ftSmallInt, 0, "SmallInt"},
    {ftWord, 0, "Word"},
    {ftInteger, fstAutoInc, "AutoInc"},
    {ftInteger, 0, "Integer"},
    {ftLargeInt, 0, "LargeInt"},
    {ftFloat, fstMoney, "Currency"},
    {ftFloat, 0, "Float"},
    {ftBcd, 0, "BCD"},
    {ftDate, 0, "Date"},
    {ftTime, 0, "Time"},
    {ftTimeStamp, 0, "Timestamp"},
    {ftBlob, fstMemo, "Memo"},
    {ftBlob, fstGraphic, "Graphic"},
    {ftBlob, 0, "BLOB"},
};

// The result type of an arithmetic pair, tried as given; 0 for none.
uint8_t ArithmeticType(TExpOperator Operator, uint8_t L, uint8_t R)
{
    // The rules are one-sided: many pairs are listed in one order only, and VerifyBinary makes a
    // second attempt with the types swapped where the operator allows it.
    const bool Add = Operator == eoADD, Sub = Operator == eoSUB, Mul = Operator == eoMUL;
    const bool Div = Operator == eoDIV, Mod = Operator == eoMOD;
    // LargeInt is left out of this group, since a pair with a LargeInt has to give LargeInt and
    // has its own rule below.
    const auto Small = [](uint8_t T) { return T == ftSmallInt || T == ftInteger || T == ftWord; };
    const auto Int = [](uint8_t T) { return In(IntegerKinds, T); };
    if (Add && L == ftString && R == ftString)
        return ftString;
    // BLOB on the left with a string on the right is not matched here; the swapped attempt finds
    // it as string and BLOB.
    if (Add && (L == ftString || L == ftBlob) && R == ftBlob)
        return ftBlob;
    // Moving a date, time or timestamp by an integer keeps its type.
    if ((Add || Sub) && Int(R) && (L == ftDate || L == ftTime || L == ftTimeStamp))
        return L;
    // The difference of two dates or of two times is a whole number, while any difference that
    // involves a timestamp is a Float by the next rule.
    if (Sub && ((L == ftDate && R == ftDate) || (L == ftTime && R == ftTime)))
        return ftInteger;
    if (Sub && ((R == ftTimeStamp && (L == ftDate || L == ftTime || L == ftTimeStamp)) ||
                (L == ftTimeStamp && (R == ftDate || R == ftTime))))
        return ftFloat;
    // Even two SmallInts give an Integer, so the result type is never narrower than Integer.
    if ((Add || Sub || Mul || Mod) && Small(L) && Small(R))
        return ftInteger;
    if ((Add || Sub || Mul || Mod) && L == ftLargeInt && Int(R))
        return ftLargeInt;
    // Dividing two integers gives a Float, so 1 / 2 is typed to hold a fraction.
    if (Div && Int(L) && Int(R))
        return ftFloat;
    if ((Add || Sub || Mul || Div) && L == ftFloat && In(Numeric, R))
        return ftFloat;
    if ((Add || Sub || Mul || Div) && L == ftBcd && (Int(R) || R == ftBcd))
        return ftBcd;
    return 0;
}

// Relies on the six comparison operators lying next to each other in the enumeration, from eoEQ to
// eoLE; an operator inserted between them would be typed as a comparison.
bool IsComparison(TExpOperator Operator)
{
    return Operator >= eoEQ && Operator <= eoLE;
}

} // namespace

// Callers put no return after this and go on as if their check had passed, so they depend on the
// raised error leaving the walk.
void TExpressionVerifier::RaiseAt(const TExpToken &Token, const std::string &Message)
{
    GetDataEngine().RaiseError(ErrorCode, {}, {}, ErrorDBName, ErrorTableName, {}, {}, Message, {},
                               {}, Token.Line, Token.Column);
}

// The list opens with NULL so that each name can be added with a leading comma. Two empty sets
// therefore read "Expected NULL expression".
void TExpressionVerifier::ExpectedTypesError(const TExpToken &ExpToken, TTypeSet DataTypes,
                                             TTypeSet SubTypes)
{
    std::string List = "NULL";
    int Appended = 0;
    for (const TTypeName &Name : TypeNames)
        if (In(DataTypes, Name.DataType) && In(SubTypes, Name.SubType)) {
            List += std::string(", ") + Name.Name;
            ++Appended;
        }
    // None of the names contains a blank, so the last blank is the one before the last name.
    // "NULL, Date, Time, Timestamp" becomes "NULL, Date, Time, or Timestamp"; with a single name
    // the comma stays.
    if (Appended >= 2)
        List.replace(List.rfind(' '), 1, " or ");
    RaiseAt(ExpToken, "Expected " + List + " expression but instead found " +
                          ExpToken.TokenLiteral + " in " + ErrorContext);
}

// For operands refused for what they are, such as an expression where a column is needed, rather
// than for their type.
void TExpressionVerifier::ExpectedTokenTypesError(const TExpToken &ExpToken,
                                                  const std::string &Kind)
{
    RaiseAt(ExpToken, "Expected " + Kind + " but instead found " + ExpToken.TokenLiteral + " in " +
                          ErrorContext);
}

void TExpressionVerifier::GeneralError(const TExpToken &ExpToken, const std::string &Message)
{
    // The first node of the subtree that has a position.
    const TExpToken *At = &ExpToken;
    while (At->Line == 0) {
        const TExpToken *Next =
            At->LeftExpToken() ? At->LeftExpToken() : At->GetArgumentExpToken(0);
        if (!Next)
            break;
        At = Next;
    }
    RaiseAt(*At, Message + " in " + ErrorContext);
}

bool TExpressionVerifier::CheckTypes(const TExpToken &ExpToken, TTypeSet ValidDataTypes,
                                     TTypeSet ValidSubTypes)
{
    // Type 0 means not known, as for an untyped NULL. It passes any check while the flag is set,
    // whatever the sets contain.
    if (FAllowUnknownTypes && ExpToken.DataType == 0)
        return true;
    return In(ValidDataTypes, ExpToken.DataType) && In(ValidSubTypes, ExpToken.SubType);
}

// With both sets 0 nothing but a token of unknown type can pass, and that only while unknown types
// are allowed.
void TExpressionVerifier::Require(const TExpToken &Token, TTypeSet DataTypes, TTypeSet SubTypes)
{
    if (!CheckTypes(Token, DataTypes, SubTypes))
        ExpectedTypesError(Token, DataTypes, SubTypes);
}

// Tests by hand because the sub-types allowed depend on the data type: some for a string, MEMO
// alone for a BLOB. One pair of independent sets cannot express that.
void TExpressionVerifier::CheckString(const TExpToken &Token)
{
    if (FAllowUnknownTypes && Token.DataType == 0)
        return;
    const bool Text = Token.DataType == ftString && In(TypeSet({0, 31, 50}), Token.SubType);
    if (!Text && !(Token.DataType == ftBlob && Token.SubType == fstMemo))
        ExpectedTypesError(Token, Stringish, StringSubTypes);
}

// The left operand is checked on its own, then its type decides what the right one may be.
// Ordering is true for the less-than and greater-than family, which does not accept a Boolean on
// the left.
void TExpressionVerifier::CheckComparison(const TExpToken &Left, const TExpToken &Right,
                                          bool Ordering)
{
    Require(Left,
            Ordering ? TypeSet({1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18})
                     : TypeSet({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18}),
            Ordering ? TypeSet({0, 21, 22, 29, 31, 50}) : AnySubType);
    switch (Left.DataType) {
    case ftDate:
    case ftTimeStamp:
        return Require(Right, TypeSet({2, 11}), AnySubType);
    case ftBlob:
        // A BLOB other than a MEMO can be compared only with an operand of unknown type, hence the
        // empty sets.
        if (Left.SubType != fstMemo)
            return Require(Right, 0, 0);
        [[fallthrough]];
    case ftString:
        return Require(Right, Stringish, StringSubTypes);
    case ftBoolean:
        return Require(Right, TypeSet({4, 5, 6, 12, 18}), IntegerSubTypes);
    case ftSmallInt:
    case ftInteger:
    case ftWord:
    case ftLargeInt:
        // For equality an integer also accepts a Boolean on the right, which an ordering
        // comparison does not.
        return Require(Right, Ordering ? Numeric : TypeSet({4, 5, 6, 7, 8, 12, 18}),
                       NumericSubTypes);
    case ftFloat:
    case ftBcd:
        return Require(Right, Numeric, NumericSubTypes);
    case ftBytes:
    case ftVarBytes:
        if (!Ordering)
            Require(Right, TypeSet({9, 15}), AnySubType);
        return;
    case ftTime:
        return Require(Right, TypeSet({10}), AnySubType);
    // Reached with a left operand of unknown type, which gives nothing to hold the right one
    // against.
    default:
        return;
    }
}

// Decides only whether the operands may meet; the type of the result comes from ArithmeticType
// afterwards. Each Require raises on failure, so the right operand is looked at only once the left
// has passed.
void TExpressionVerifier::CheckArithmetic(TExpOperator Operator, const TExpToken &Left,
                                          const TExpToken &Right)
{
    if (Operator == eoMOD) {
        Require(Left, IntegerKinds, IntegerSubTypes);
        return Require(Right, IntegerKinds, IntegerSubTypes);
    }
    if (Operator == eoMUL || Operator == eoDIV) {
        Require(Left, Numeric, NumericSubTypes);
        return Require(Right, Numeric, NumericSubTypes);
    }
    if (Operator == eoADD) {
        Require(Left, TypeSet({1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 18}),
                TypeSet({0, 21, 22, 29, 31, 50}));
        if (IsPlainBlob(Left))
            return Require(Right, 0, 0);
        if (IsStringValue(Left))
            return Require(Right, Stringish, StringSubTypes);
        if (In(DateTimes, Left.DataType))
            return Require(Right, IntegerKinds, IntegerSubTypes);
        // Has to come before the general numeric test: integers are in Numeric as well, and there
        // they would lose the right to have a date or time added to them.
        if (In(IntegerKinds, Left.DataType))
            return Require(Right, TypeSet({2, 5, 6, 7, 8, 10, 11, 12, 18}), NumericSubTypes);
        if (In(Numeric, Left.DataType))
            return Require(Right, Numeric, NumericSubTypes);
        return;
    }
    // What is left is subtraction, which takes no strings and no BLOBs.
    Require(Left, TypeSet({2, 5, 6, 7, 8, 10, 11, 12, 18}), NumericSubTypes);
    // Besides integers, a date accepts a date and a time accepts a time, while a timestamp accepts
    // all three kinds.
    switch (Left.DataType) {
    case ftDate:
        return Require(Right, TypeSet({2, 5, 6, 12, 18}), NumericSubTypes);
    case ftTime:
        return Require(Right, TypeSet({5, 6, 10, 12, 18}), NumericSubTypes);
    case ftTimeStamp:
        return Require(Right, TypeSet({2, 5, 6, 10, 11, 12, 18}), NumericSubTypes);
    default:
        if (In(Numeric, Left.DataType))
            Require(Right, Numeric, NumericSubTypes);
    }
}

// For values that have to fit one common type, such as the results of IF or a parameter and its
// argument. It resembles CheckComparison, but here a BLOB that is not a MEMO may stand beside
// another BLOB.
void TExpressionVerifier::CheckArgumentTypes(const TExpToken &Left, const TExpToken &Right)
{
    Require(Left, TypeSet({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18}), AnySubType);
    switch (Left.DataType) {
    case ftString:
        return Require(Right, Stringish, StringSubTypes);
    case ftDate:
    case ftTimeStamp:
        return Require(Right, TypeSet({2, 11}), AnySubType);
    case ftBlob:
        if (Left.SubType != fstMemo)
            return Require(Right, TypeSet({3}), TypeSet({0, 22, 26}));
        // A string fits a MEMO whatever its sub-type, so it is let through before the BLOB check.
        if (Right.DataType == ftString)
            return;
        return Require(Right, TypeSet({3}), TypeSet({22}));
    case ftBoolean:
        return Require(Right, TypeSet({4, 5, 6, 12, 18}), IntegerSubTypes);
    case ftSmallInt:
    case ftInteger:
    case ftWord:
    case ftLargeInt:
        return Require(Right, TypeSet({4, 5, 6, 7, 8, 12, 18}), NumericSubTypes);
    case ftFloat:
    case ftBcd:
        return Require(Right, Numeric, NumericSubTypes);
    case ftBytes:
    case ftVarBytes:
        return Require(Right, TypeSet({9, 15}), AnySubType);
    case ftTime:
        return Require(Right, TypeSet({10}), AnySubType);
    default:
        return;
    }
}

// Dest is the CAST node itself, whose type is the one named in the expression. It is checked
// first, since the types allowed for the source depend on it.
void TExpressionVerifier::CheckCastTypes(const TExpToken &Source, const TExpToken &Dest)
{
    constexpr TTypeSet Targets = TypeSet({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18});
    if (!In(Targets, Dest.DataType) || !In(AnySubType, Dest.SubType))
        ExpectedTypesError(Dest, Targets, AnySubType);
    constexpr TTypeSet Plain = TypeSet({0, 31});
    switch (Dest.DataType) {
    case ftDate:
        return Require(Source, TypeSet({1, 2, 9, 11, 15}), Plain);
    case ftTime:
        return Require(Source, TypeSet({1, 9, 10, 11, 15}), Plain);
    case ftTimeStamp:
        return Require(Source, TypeSet({1, 2, 9, 10, 11, 15}), Plain);
    // Text, BLOB and byte targets take a source of any type.
    case ftString:
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
        return;
    // Numeric and Boolean targets refuse dates, times, timestamps and BLOBs as their source.
    default:
        return Require(Source, TypeSet({1, 4, 5, 6, 7, 8, 9, 12, 15, 18}),
                       TypeSet({0, 21, 29, 31}));
    }
}

// Turns a string constant into a native value of the date type found opposite it. Callers run it
// twice with the tokens exchanged, so the constant may stand on either side; once one call has
// converted it, the other finds no string and does nothing.
void TExpressionVerifier::VerifyDateTimeLiteral(const TExpToken &LeftToken, TExpToken &RightToken)
{
    if (!In(DateTimes, LeftToken.DataType) || RightToken.TokenType != etCONST ||
        RightToken.DataType != ftString || RightToken.IsNull)
        return;
    // The text is copied out first, because the converted value is written over the buffer that
    // holds it.
    const std::string Text = RightToken.AsString();
    // A short string may have a buffer smaller than a native value, so it is grown to at least 8
    // bytes before the conversion writes to it. The final size is set only after that.
    RightToken.SetDataSize(std::max(RightToken.DataSize(), 8));
    if (!StrToNativeDateTime(Text, LeftToken.DataType, RightToken.Value()))
        ExpectedTypesError(RightToken, DateTimes, NoSubType);
    RightToken.DataType = LeftToken.DataType;
    RightToken.SubType = LeftToken.SubType;
    RightToken.SetDataSize(LeftToken.DataSize());
    RightToken.DataDecimals = LeftToken.DataDecimals;
}

// Gives text functions the type of their source. The size is copied as well, so SUBSTRING or LEFT
// is sized for the whole source rather than for the length asked for.
void TExpressionVerifier::CopyType(TExpToken &Dest, const TExpToken &Source)
{
    // A BLOB argument gives a MEMO.
    Dest.DataType = Source.DataType;
    Dest.SubType = Source.DataType == ftBlob ? uint8_t{fstMemo} : Source.SubType;
    Dest.SetDataSize(Source.DataSize());
    Dest.DataDecimals = 0;
}

// Rewrites a bare value that serves as a condition: in "Active AND Qty = 1" the field Active
// becomes "Active = TRUE". Integer values are treated the same way.
void TExpressionVerifier::TransformBooleanToken(TExpToken &Token)
{
    if (!FTransformBooleans || !In(TypeSet({4, 5, 6, 12, 18}), Token.DataType))
        return;
    // A value is a condition at the root or directly under NOT, AND or OR. Anywhere else, such as
    // beside a comparison operator, it is an ordinary operand and stays as it is.
    const TExpToken *Parent = Token.UpperExpToken;
    if (Parent && !(Parent->TokenOperator == eoNOT || Parent->TokenOperator == eoAND ||
                    Parent->TokenOperator == eoOR))
        return;
    // The value moves into a new node while Token stays where it is and becomes the comparison.
    // The parent's link and the references held by callers thus remain valid.
    auto Operand = std::make_unique<TExpToken>();
    Operand->Copy(Token);
    Operand->Line = Token.Line;
    Operand->Column = Token.Column;
    Operand->FunctionDefinition = Token.FunctionDefinition;
    // The children are moved, not copied, and have to be taken out before Token receives its new
    // operands below.
    auto Arguments = Token.TakeArguments();
    for (size_t i = 0; i < Arguments.size(); ++i)
        Operand->SetArgumentExpToken(static_cast<int32_t>(i), std::move(Arguments[i]));
    Operand->SetLeftExpToken(Token.TakeLeftExpToken());
    Operand->SetRightExpToken(Token.TakeRightExpToken());
    auto True = std::make_unique<TExpToken>();
    True->TokenType = etCONST;
    True->TokenOperator = eoCONST;
    True->TokenLiteral = "TRUE";
    True->Line = Token.Line;
    True->Column = Token.Column;
    True->SetInt16(1);
    // Assigned after the value, so that the constant ends up Boolean whatever type SetInt16
    // leaves.
    True->DataType = ftBoolean;
    Token.TokenType = etBINARY;
    Token.TokenOperator = eoEQ;
    Token.TokenLiteral = "=";
    // Clears what described the value, which now belongs to the operand, so that the comparison
    // does not look like a field, a function or a NULL.
    Token.FieldName.clear();
    Token.FieldNumber = 0;
    Token.FunctionDefinition = nullptr;
    Token.IsNull = false;
    Token.DataType = ftBoolean;
    Token.SubType = 0;
    Token.DataDecimals = 0;
    Token.SetDataSize(2);
    Token.SetLeftExpToken(std::move(Operand));
    Token.SetRightExpToken(std::move(True));
}

// First skips leading arguments that are not possible results, such as the condition of IF. The
// rest have to agree with each other, and the function takes its type from them.
void TExpressionVerifier::VerifyResultArguments(TExpToken &Token, int32_t First,
                                                const std::string &Name)
{
    const auto IsNullConstant = [](const TExpToken *Argument) {
        return Argument->TokenType == etCONST && Argument->IsNull;
    };
    bool Typed = false;
    for (int32_t i = First; i < Token.ArgumentCount(); ++i)
        Typed = Typed || !IsNullConstant(Token.GetArgumentExpToken(i));
    if (!Typed)
        GeneralError(Token, "At least one of the " + Name + " expression " +
                                "arguments must be a non-NULL value");
    // A NULL may stand among the results, so unknown types pass here even when the walk as a whole
    // refuses them. The earlier setting is put back after the loop.
    const bool Saved = FAllowUnknownTypes;
    FAllowUnknownTypes = true;
    for (int32_t i = First; i + 1 < Token.ArgumentCount(); ++i) {
        TExpToken &A = *Token.GetArgumentExpToken(i);
        TExpToken &B = *Token.GetArgumentExpToken(i + 1);
        // Run in both directions before the check, so that a date next to a string constant
        // converts it instead of being refused.
        VerifyDateTimeLiteral(A, B);
        VerifyDateTimeLiteral(B, A);
        if (A.DataType != 0)
            CheckArgumentTypes(A, B);
    }
    FAllowUnknownTypes = Saved;
    // Typed from the first typed argument, widened by any larger one.
    const TExpToken *Model = nullptr;
    // With equal decimals, sizes 11, 21 and 16 select the second argument: 21 replaces 11, and 16
    // does not replace 21. Arguments of unknown type have no say.
    for (int32_t i = First; i < Token.ArgumentCount(); ++i) {
        const TExpToken *Argument = Token.GetArgumentExpToken(i);
        if (Argument->DataType == 0)
            continue;
        if (!Model || Argument->DataSize() > Model->DataSize() ||
            Argument->DataDecimals > Model->DataDecimals)
            Model = Argument;
    }
    Token.DataType = Model->DataType;
    Token.SubType = Model->SubType;
    Token.SetDataSize(Model->DataSize());
    Token.DataDecimals = Model->DataDecimals;
    // Comes last, because whether the function is itself a bare condition depends on the type just
    // given to it.
    TransformBooleanToken(Token);
}

// Sets the storage size of a CAST node from its target type. Argument 0 is the value, and a null
// Length or Scale means that it was not written.
void TExpressionVerifier::VerifyDataTypeToken(TExpToken &ExpToken)
{
    const TExpToken *Operand = ExpToken.GetArgumentExpToken(0);
    const TExpToken *Length = ExpToken.GetArgumentExpToken(1);
    const TExpToken *Scale = ExpToken.GetArgumentExpToken(2);
    const auto LengthValue = [&](int32_t Limit) {
        const bool Saved = FAllowUnknownTypes;
        // Switched off for this one check, so that a length of unknown type is refused even where
        // the walk tolerates it.
        FAllowUnknownTypes = false;
        Require(*Length, IntegerKinds, IntegerSubTypes);
        FAllowUnknownTypes = Saved;
        // The value is read in the width of its own type. A Word goes through a signed 16-bit
        // read, so 40000 arrives as -25536 and the cast to unsigned restores it.
        const int64_t Value = Length->DataType == ftLargeInt   ? Length->AsInt64()
                              : Length->DataType == ftSmallInt ? Length->AsInt16()
                              : Length->DataType == ftWord
                                  ? static_cast<uint16_t>(Length->AsInt16())
                                  : Length->AsInt32();
        if (Value < 1 || Value > Limit)
            GeneralError(*Length, "Length argument must be greater than 0 and less than or "
                                  "equal to " +
                                      std::to_string(Limit));
        return static_cast<int32_t>(Value);
    };
    const int32_t OperandSize = Operand ? Operand->DataSize() : 10;
    switch (ExpToken.DataType) {
    // String sizes count one byte more than the text: a length of 20 gives 21. Without a length
    // the size of the value is kept, and wide characters have half the limit of the others.
    case ftString:
        if (ExpToken.SubType == fstGuid)
            ExpToken.SetDataSize(39);
        else if (Length)
            ExpToken.SetDataSize(LengthValue(ExpToken.SubType == fstWideChar ? 256 : 512) + 1);
        else
            ExpToken.SetDataSize(OperandSize);
        break;
    case ftBlob:
        ExpToken.SetDataSize(Operand ? Operand->DataSize() : 8);
        break;
    case ftBytes:
    case ftVarBytes:
        // Byte types have no extra byte, so the length is the size. Without one, the size of the
        // value is used and has to lie within the same 1 to 512.
        if (Length) {
            ExpToken.SetDataSize(LengthValue(512));
        } else {
            if (OperandSize < 1 || OperandSize > 512)
                GeneralError(ExpToken, "Length argument must be greater than 0 and less than or "
                                       "equal to 512");
            ExpToken.SetDataSize(OperandSize);
        }
        break;
    case ftBcd:
        ExpToken.SetDataSize(34);
        // The scale counts only together with a precision, and has to be from 0 to 4.
        if (Length && Scale) {
            Require(*Scale, IntegerKinds, IntegerSubTypes);
            const int32_t Decimals = Scale->AsInt32();
            if (Decimals < 0 || Decimals > 4)
                GeneralError(*Scale, "Scale argument must be an integer less than or equal to 4 "
                                     "but greater than or equal to 0");
            ExpToken.DataDecimals = static_cast<uint8_t>(Decimals);
        }
        break;
    default:
        ExpToken.SetDataSize(ValueSizeOfType(ExpToken.DataType));
        break;
    }
}

// ---- The walk

void TExpressionVerifier::VerifyExpression(TExpToken &Expression, bool TransformBooleans,
                                           bool AllowUnknownTypes)
{
    // Both flags are set anew for each walk, so an error that broke off an earlier one in the
    // middle of a temporary change leaves no trace here.
    FTransformBooleans = TransformBooleans;
    FAllowUnknownTypes = AllowUnknownTypes;
    VerifyToken(Expression);
}

void TExpressionVerifier::VerifyToken(TExpToken &Token)
{
    switch (Token.TokenType) {
    case etUNARY:
        return VerifyUnary(Token);
    case etBINARY:
    case etCOMPARE:
        return VerifyBinary(Token);
    case etEXTBINARY:
        return VerifyExtendedBinary(Token);
    case etFIELD:
        // The star names no single column, so it is not looked up and gets no type.
        if (Token.FieldName == "*")
            return;
        // The callback receives the token itself, and false from it means there is no such column.
        // Without a callback the field keeps the type it already has.
        if (FFieldCallback && !FFieldCallback(FieldClientData, Token))
            ExpectedTokenTypesError(Token, "column name");
        return TransformBooleanToken(Token);
    case etCONST:
        return TransformBooleanToken(Token);
    case etFUNC:
        return VerifyFunction(Token);
    default:
        return;
    }
}

void TExpressionVerifier::VerifyUnary(TExpToken &Token)
{
    TExpToken &Operand = *Token.LeftExpToken();
    VerifyToken(Operand);
    if (Token.TokenOperator == eoNOT) {
        // The operand has been verified by now, so with the Boolean rewriting on, a bare integer
        // or Boolean under NOT is already a comparison and passes as Boolean.
        Require(*Token.LeftExpToken(), TypeSet({4}), NoSubType);
        Token.DataType = ftBoolean;
        Token.SubType = 0;
        Token.SetDataSize(2);
        return;
    }
    // An arithmetic sign does not change the type, so everything is taken over from the operand.
    Require(Operand, Numeric, NumericSubTypes);
    Token.DataType = Operand.DataType;
    Token.SubType = Operand.SubType;
    Token.SetDataSize(Operand.DataSize());
    Token.DataDecimals = Operand.DataDecimals;
}

void TExpressionVerifier::VerifyBinary(TExpToken &Token)
{
    VerifyToken(*Token.LeftExpToken());
    VerifyToken(*Token.RightExpToken());
    TExpToken &Left = *Token.LeftExpToken();
    TExpToken &Right = *Token.RightExpToken();
    // Has to precede the type checks: a date beside a string constant would otherwise be refused.
    VerifyDateTimeLiteral(Left, Right);
    VerifyDateTimeLiteral(Right, Left);
    const TExpOperator Operator = Token.TokenOperator;
    Token.DataDecimals = 0;
    Token.SubType = 0;
    if (IsComparison(Operator) || Operator == eoAND || Operator == eoOR) {
        if (Operator == eoAND || Operator == eoOR) {
            Require(Left, TypeSet({4}), AnySubType);
            if (Left.DataType == ftBoolean)
                Require(Right, TypeSet({4}), AnySubType);
        } else {
            // Only equality and inequality count as unordered; the other four comparisons apply
            // the stricter sets.
            CheckComparison(Left, Right, Operator != eoEQ && Operator != eoNE);
        }
        Token.DataType = ftBoolean;
        Token.SetDataSize(2);
        return;
    }
    // Refuses bad pairs with a message, so that a type of 0 below is left to stand for operands
    // whose type is not known.
    CheckArithmetic(Operator, Left, Right);
    uint8_t Type = ArithmeticType(Operator, Left.DataType, Right.DataType);
    // Only the types are exchanged for the lookup, the operands keep their places. This suits
    // operators whose result type does not depend on the order.
    if (Type == 0 && Operator != eoSUB && Operator != eoDIV)
        Type = ArithmeticType(Operator, Right.DataType, Left.DataType);
    // Integer minus Float has no rule as written; looked up as Float and Integer it gives Float. A
    // date, time or timestamp on the left is kept out, since its order matters.
    if (Type == 0 && (Operator == eoSUB || Operator == eoDIV) &&
        !(Left.DataType == ftDate || Left.DataType == ftTime || Left.DataType == ftTimeStamp))
        Type = ArithmeticType(Operator, Right.DataType, Left.DataType);
    Token.DataType = Type;
    // MONEY survives where the Part's sub-type rule keeps it.
    const bool Money = Left.SubType == fstMoney || Right.SubType == fstMoney;
    // Text is settled first, so the money rules below see only the remaining pairs. Joining with a
    // BLOB on either side gives a MEMO; joining two strings gives a plain string.
    if (Operator == eoADD &&
        (Left.DataType == ftBlob || (Left.DataType == ftString && Right.DataType == ftBlob)))
        Token.SubType = fstMemo;
    else if (Operator == eoADD && Left.DataType == ftString)
        Token.SubType = 0;
    else if ((Operator == eoADD || Operator == eoMUL) && Money &&
             ((Left.SubType == 0 || Right.SubType == 0) || In(Numeric, Right.DataType)))
        Token.SubType = fstMoney;
    else if ((Operator == eoSUB || Operator == eoDIV) && Money && In(Numeric, Right.DataType))
        Token.SubType = fstMoney;
    // The node stays of unknown type with size 0, which enclosing checks accept only while unknown
    // types are allowed.
    if (Type == 0) {
        Token.SetDataSize(0);
    } else if (Operator == eoADD && (Left.DataType == ftString || Left.DataType == ftBlob) &&
               (Right.DataType == ftString || Right.DataType == ftBlob)) {
        // Both sizes include the extra byte, but the joined text needs it once: 11 and 21 give 31.
        Token.SetDataSize(Left.DataSize() + Right.DataSize() - 1);
    } else if (Type == ftString) {
        Token.SetDataSize(std::max(Left.DataSize(), Right.DataSize()));
    } else {
        Token.SetDataSize(ValueSizeOfType(Type));
        // The finer scale wins: 2 and 4 decimals give 4.
        if (Type == ftBcd)
            Token.DataDecimals = std::max(Left.DataDecimals, Right.DataDecimals);
    }
}

// Argument 0 is the tested value, and each further argument is checked against it. The result is
// always Boolean.
void TExpressionVerifier::VerifyExtendedBinary(TExpToken &Token)
{
    const bool Like = Token.TokenOperator == eoLIKE || Token.TokenOperator == eoNOTLIKE;
    TExpToken &Tested = *Token.GetArgumentExpToken(0);
    VerifyToken(Tested);
    if (Like)
        CheckString(Tested);
    for (int32_t i = 1; i < Token.ArgumentCount(); ++i) {
        TExpToken &Argument = *Token.GetArgumentExpToken(i);
        VerifyToken(Argument);
        // LIKE and NOT LIKE work on text alone, so no argument is turned into a date.
        if (Like) {
            CheckString(Argument);
            continue;
        }
        // The conversion can carry along the list: a tested string constant becomes a date at the
        // first date argument, and string constants after it are then converted to match.
        VerifyDateTimeLiteral(Tested, Argument);
        VerifyDateTimeLiteral(Argument, Tested);
        CheckComparison(Tested, Argument, false);
    }
    Token.DataType = ftBoolean;
    Token.SubType = 0;
    Token.DataDecimals = 0;
    Token.SetDataSize(2);
}

// Verifies the arguments first, then applies the rule of the function. An optional argument that
// was left out is a null pointer, hence the test in the loop.
void TExpressionVerifier::VerifyFunction(TExpToken &Token)
{
    for (int32_t i = 0; i < Token.ArgumentCount(); ++i)
        if (TExpToken *Argument = Token.GetArgumentExpToken(i))
            VerifyToken(*Argument);
    // Argument dereferences at once, so it may be used only for an argument that is required or
    // that Has has confirmed.
    const auto Argument = [&](int32_t i) -> TExpToken & { return *Token.GetArgumentExpToken(i); };
    const auto Has = [&](int32_t i) { return Token.GetArgumentExpToken(i) != nullptr; };
    const auto Typed = [&](uint8_t DataType, int32_t Size) {
        Token.DataType = DataType;
        Token.SubType = 0;
        Token.DataDecimals = 0;
        Token.SetDataSize(Size);
    };
    const TExpOperator Operator = Token.TokenOperator;
    switch (Operator) {
    case eoUPPER:
    case eoLOWER:
        CheckString(Argument(0));
        return CopyType(Token, Argument(0));
    case eoSUBSTRING:
    case eoLEFT:
    case eoRIGHT:
        CheckString(Argument(0));
        for (int32_t i = 1; Has(i); ++i)
            Require(Argument(i), IntegerKinds, IntegerSubTypes);
        return CopyType(Token, Argument(0));
    case eoREPEAT: {
        CheckString(Argument(0));
        Require(Argument(1), IntegerKinds, IntegerSubTypes);
        CopyType(Token, Argument(0));
        // Only a constant count lets the size be worked out. Size 11 repeated 3 times gives 10 * 3
        // + 1 = 31, and a negative count gives 1. The product is formed in 64 bits so that it can
        // be clamped before it is narrowed.
        if (Argument(1).TokenType == etCONST) {
            const int64_t Count = std::max(0, Argument(1).AsInt32());
            const int64_t Size = (Argument(0).DataSize() - 1) * Count + 1;
            Token.SetDataSize(static_cast<int32_t>(std::clamp<int64_t>(Size, 1, INT32_MAX)));
        }
        return;
    }
    case eoREPLACE:
        for (int32_t i = 0; i < 3; ++i)
            CheckString(Argument(i));
        // The result is typed from the last argument, not from the first.
        return CopyType(Token, Argument(2));
    case eoTRIMLEADING:
    case eoTRIMTRAILING:
    case eoTRIMBOTH:
        CheckString(Argument(0));
        CheckString(Argument(1));
        // Here the second argument gives the result its type.
        return CopyType(Token, Argument(1));
    case eoCONCAT:
        CheckString(Argument(0));
        CheckString(Argument(1));
        CopyType(Token, Argument(0));
        // CopyType has looked at the first argument only, so type, sub-type and size are set again
        // to make a BLOB on either side give a MEMO.
        Token.SubType = Argument(0).DataType == ftBlob || Argument(1).DataType == ftBlob
                            ? uint8_t{fstMemo}
                            : uint8_t{0};
        Token.DataType = Token.SubType == fstMemo ? ftBlob : ftString;
        return Token.SetDataSize(Argument(0).DataSize() + Argument(1).DataSize() - 1);
    case eoPOS:
    case eoOCCURS:
    case eoLENGTH:
        for (int32_t i = 0; Has(i); ++i)
            CheckString(Argument(i));
        return Typed(ftInteger, 4);
    case eoCAST:
        // A NULL constant can be cast to any target, so the check of its source is skipped.
        if (!(Argument(0).TokenType == etCONST && Argument(0).IsNull))
            CheckCastTypes(Argument(0), Token);
        VerifyDataTypeToken(Token);
        return TransformBooleanToken(Token);
    case eoMSECSYEARS:
    case eoMSECSDAYS:
    case eoMSECSHOURS:
    case eoMSECSMINS:
    case eoMSECSSECS:
    case eoMSECSMSECS:
        Require(Argument(0), Numeric, NumericSubTypes);
        return Typed(ftInteger, 4);
    case eoABS:
    case eoROUND:
    case eoTRUNCATE:
        Require(Argument(0), Numeric, NumericSubTypes);
        // The second argument is optional, and the result keeps the type of the first whether or
        // not it is given.
        if (Has(1))
            Require(Argument(1), IntegerKinds, IntegerSubTypes);
        Token.DataType = Argument(0).DataType;
        Token.SubType = Argument(0).SubType;
        Token.SetDataSize(Argument(0).DataSize());
        Token.DataDecimals = Argument(0).DataDecimals;
        return;
    case eoMOD: {
        Require(Argument(0), IntegerKinds, IntegerSubTypes);
        Require(Argument(1), IntegerKinds, IntegerSubTypes);
        // Looked up in both orders, so a LargeInt on either side gives a LargeInt.
        uint8_t Type = ArithmeticType(eoMOD, Argument(0).DataType, Argument(1).DataType);
        if (Type == 0)
            Type = ArithmeticType(eoMOD, Argument(1).DataType, Argument(0).DataType);
        return Typed(Type, ValueSizeOfType(Type));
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
    case eoATAN2:
    case eoPOWER:
        // The loop ends at the first absent argument, which lets functions of one and of two
        // arguments share this case.
        for (int32_t i = 0; Has(i); ++i)
            Require(Argument(i), Numeric, NumericSubTypes);
        return Typed(ftFloat, 8);
    case eoCEILING:
    case eoFLOOR:
        Require(Argument(0), Numeric, NumericSubTypes);
        return Typed(ftLargeInt, 8);
    case eoPI:
        return Typed(ftFloat, 8);
    case eoRAND:
        if (Has(0))
            Require(Argument(0), IntegerKinds, IntegerSubTypes);
        return Typed(ftFloat, 8);
    case eoSIGN:
        Require(Argument(0), Numeric, NumericSubTypes);
        return Typed(ftInteger, 4);
    case eoTEXTSEARCH:
    case eoTEXTOCCURS:
        CheckString(Argument(0));
        CheckString(Argument(1));
        // A computed string is not enough here: the searched text has to be a column itself.
        if (Argument(1).TokenType != etFIELD)
            ExpectedTokenTypesError(Argument(1), "column name");
        if (Operator == eoTEXTOCCURS)
            return Typed(ftInteger, 4);
        Typed(ftBoolean, 2);
        return TransformBooleanToken(Token);
    case eoLASTAUTOINC:
    case eoIDENTCURRENT:
        CheckString(Argument(0));
        if (Argument(0).TokenType != etCONST)
            ExpectedTokenTypesError(Argument(0), "constant value");
        return Typed(ftInteger, 4);
    case eoIF:
        Require(Argument(0), TypeSet({4, 5, 6, 12, 18}), IntegerSubTypes);
        return VerifyResultArguments(Token, 1, "IF");
    case eoIFNULL:
        // Starts at 1, because the tested value may be of a type unrelated to the results.
        return VerifyResultArguments(Token, 1, "IFNULL");
    case eoCOALESCE:
        return VerifyResultArguments(Token, 0, "COALESCE");
    case eoNULLIF: {
        // Runs before the extra node is attached, because it goes through all arguments and would
        // take that node for another result value.
        VerifyResultArguments(Token, 0, "NULLIF");
        auto Work = std::make_unique<TExpToken>();
        Work->DataType = ftBoolean;
        Work->SetDataSize(2);
        return Token.SetArgumentExpToken(2, std::move(Work));
    }
    case eoCASE: {
        // Argument 0 holds the list of conditions and argument 1 the list of results; each
        // condition may be Boolean or integer.
        TExpToken &Conditions = Argument(0);
        for (int32_t i = 0; i < Conditions.ArgumentCount(); ++i)
            Require(*Conditions.GetArgumentExpToken(i), TypeSet({4, 5, 6, 12, 18}),
                    IntegerSubTypes);
        // The list of results is typed as a node of its own first, and CASE then takes its type
        // from it.
        VerifyResultArguments(Argument(1), 0, "CASE..THEN");
        CopyType(Token, Argument(1));
        // CopyType turns any BLOB into a MEMO and drops the decimals, so the exact values are
        // written again after it.
        Token.DataType = Argument(1).DataType;
        Token.SubType = Argument(1).SubType;
        Token.DataDecimals = Argument(1).DataDecimals;
        return;
    }
    case eoCUSTOMFUNC: {
        // A name the engine does not know leaves the arguments unchecked here.
        const TFunctionDefinition *Definition =
            GetDataEngine().GetFunctionDefinitionByName(Token.TokenLiteral);
        if (Definition)
            for (int32_t i = 0; i < Definition->ParamCount && Has(i); ++i) {
                // A temporary token carries the declared type, so that CheckArgumentTypes can
                // treat the parameter as its left side.
                TExpToken Parameter;
                // Types and sub-types alternate in the array: parameter 1 has its type at index 2
                // and its sub-type at index 3.
                Parameter.DataType = Definition->ParamDefinitions[2 * static_cast<size_t>(i)];
                Parameter.SubType = Definition->ParamDefinitions[2 * static_cast<size_t>(i) + 1];
                const bool Saved = FAllowUnknownTypes;
                FAllowUnknownTypes = true;
                CheckArgumentTypes(Parameter, Argument(i));
                FAllowUnknownTypes = Saved;
            }
        return TransformBooleanToken(Token);
    }
    default:
        // Relies on the EXTRACT operators being adjacent in the enumeration, from year to
        // millisecond.
        if (Operator >= eoEXTRACTYEAR && Operator <= eoEXTRACTMSECOND) {
            TExpToken &Value = Argument(0);
            if (Value.DataType == ftString) {
                // Copied, and the buffer grown, before the conversion writes over the text.
                const std::string Text = Value.AsString();
                Value.SetDataSize(std::max(Value.DataSize(), 8));
                uint8_t Type = 0;
                // The first form that fits wins, so a text is tried as a timestamp only after it
                // has failed as a date and as a time. A string that is not a constant matches none
                // and is refused.
                for (uint8_t Candidate : {ftDate, ftTime, ftTimeStamp})
                    if (Value.TokenType == etCONST &&
                        StrToNativeDateTime(Text, Candidate, Value.Value())) {
                        Type = Candidate;
                        break;
                    }
                if (Type == 0)
                    ExpectedTypesError(Value, DateTimes, NoSubType);
                Value.DataType = Type;
                Value.SubType = 0;
                Value.SetDataSize(Type == ftTimeStamp ? 8 : 4);
            }
            Require(Value, DateTimes, NoSubType);
            return Typed(ftInteger, 4);
        }
        return;
    }
}

// Verifies a parsed filter and changes the tree in place. The error fields and callback are filled
// in first, since the walk may need them at its very first node.
void VerifyFilterTree(TExpToken &Expression, const std::string &DatabaseName,
                      const std::string &TableName, void *ClientData,
                      pVerifyFieldCallback FieldCallback)
{
    TExpressionVerifier Verifier;
    Verifier.ErrorCode = ARCA_INVALIDFILTER;
    Verifier.ErrorDBName = DatabaseName;
    Verifier.ErrorTableName = TableName;
    Verifier.ErrorContext = "filter expression";
    Verifier.SetFieldCallback(ClientData, FieldCallback);
    // Both flags are on: a bare Boolean or integer column may serve as the filter, and an untyped
    // NULL is accepted as an operand.
    Verifier.VerifyExpression(Expression, true, true);
}

} // namespace cursor
