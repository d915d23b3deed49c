/*
 * Rewrites a filter's expression tree into a new tree that is cheaper to evaluate, leaving the
 * input untouched. Prepare walks the nodes from the top and picks a treatment by token type.
 * Operands that refer to no field are evaluated once and become constants of the type they are
 * compared with, while those that do are prepared in turn. Folding comes first because the later
 * steps inspect its result: a constant outside the type's range settles or loosens the condition,
 * and a string constant ending in wildcards becomes a prefix comparison.
 */
#include "tables/cursor/expressions/filter_preparation.h"

#include "tables/cursor/expressions/value_conversion.h"
#include "tables/storage/file_headers.h"

#include <cstring>
#include <vector>

namespace cursor
{

using namespace storage;

// Tells whether the text is a plain prefix followed only by wildcards, so that comparing the first
// characters is enough. With '*' and no escape, "AB*" passes, while "AB", "A*B*" and an empty text
// do not.
bool IsTrailingWildcardPattern(const std::string &Text, char Wildcard, char Escape)
{
    if (Text.empty())
        return false;
    // A text made up of wildcards alone counts as a pattern with an empty prefix. Callers must
    // test for it separately, since there are no characters to compare.
    if (Text.find_first_not_of(Wildcard) == std::string::npos)
        return Escape == '\0' || Text[0] != Escape;
    size_t Run = Text.size();
    while (Run > 0 && Text[Run - 1] == Wildcard)
        --Run;
    // Refuses a text with no trailing wildcard, and one whose trailing run follows the escape
    // character. With escape '\', "A\%%" is refused too, although its last % is a wildcard; it
    // then stays an ordinary LIKE.
    if (Run == Text.size() || (Escape != '\0' && Text[Run - 1] == Escape))
        return false;
    // A wildcard inside the prefix is accepted only when the escape character stands directly
    // before it.
    for (size_t i = 0; i < Run; ++i)
        if (Text[i] == Wildcard && (Escape == '\0' || i == 0 || Text[i - 1] != Escape))
            return false;
    return true;
}

// Evaluates Token and returns its value as a constant node, converted to TypeToken's type where
// the two differ. Strings and nulls come back unconverted, so a caller can't take the result's
// type for granted.
TExpTokenPtr FoldToConstant(const TExpToken &TypeToken, const TExpToken &Token, void *DataSource,
                            pEvaluateFieldCallback FieldCallback, int32_t LocaleID)
{
    // The evaluation writes into the nodes: it runs on a copy.
    TExpTokenPtr Work = Token.DeepCopy();
    EvaluateExpression(*Work, nullptr, DataSource, FieldCallback, LocaleID);
    auto Constant = std::make_unique<TExpToken>();
    Constant->TokenType = etCONST;
    Constant->TokenOperator = eoCONST;
    Constant->TokenLiteral = Token.TokenLiteral;
    Constant->Line = Token.Line;
    Constant->Column = Token.Column;
    Constant->CopyValue(*Work);
    if (Work->DataType == ftString || Work->DataType == TypeToken.DataType || Work->IsNull)
        return Constant;
    // Room for the widest value of a type in a node.
    uint8_t Scratch[64] = {};
    bool OutOfRange = false;
    CoerceConstantValue(Work->DataType, Work->Value(), TypeToken.DataType, OutOfRange, Scratch,
                        TypeToken.DataDecimals);
    Constant->DataType = TypeToken.DataType;
    Constant->SubType = TypeToken.SubType;
    Constant->DataDecimals = TypeToken.DataDecimals;
    // Scratch limits the size to 64 bytes. The buffer gets at least one byte, so the writes below
    // have a target even when the type reports size 0.
    const int32_t Size = std::min<int32_t>(TypeToken.DataSize(), sizeof Scratch);
    Constant->SetValueBufferSize(std::max(Size, 1));
    Constant->SetDataSize(Size);
    std::memset(Constant->Value(), 0, static_cast<size_t>(Constant->ValueBufferSize()));
    std::memcpy(Constant->Value(), Scratch, static_cast<size_t>(std::max(Size, 0)));
    // IsSaturated reads this flag later: the stored value is then only the nearest bound, not the
    // value written in the filter.
    Constant->InvalidValue = OutOfRange;
    return Constant;
}

namespace
{

class TFilterPreparation
{
public:
    TFilterPreparation(void *DataSource, pEvaluateFieldCallback FieldCallback, bool NoPartialMatch,
                       bool CaseInsensitive, int32_t LocaleID)
        : FDataSource(DataSource), FFieldCallback(FieldCallback), FNoPartialMatch(NoPartialMatch),
          FCaseInsensitive(CaseInsensitive), FLocaleID(LocaleID)
    {
    }

    TExpTokenPtr Prepare(const TExpToken &Token);

private:
    // Copies the node itself; callers then attach the prepared children, which keeps the old and
    // the new tree separate.
    TExpTokenPtr Shell(const TExpToken &Token) const
    {
        auto Node = std::make_unique<TExpToken>();
        Node->Copy(Token);
        return Node;
    }
    // Prepared when it refers to a field, else a constant of TypeToken's
    // type.
    TExpTokenPtr Operand(const TExpToken &TypeToken, const TExpToken &Token)
    {
        if (ExpressionReferencesField(&Token))
            return Prepare(Token);
        return FoldToConstant(TypeToken, Token, FDataSource, FFieldCallback, FLocaleID);
    }
    TExpTokenPtr Comparison(const TExpToken &Token);
    TExpTokenPtr Extended(const TExpToken &Token);
    TExpTokenPtr Like(const TExpToken &Token);
    // Both operands of a comparison true: it then holds for every record
    // (=) or for none (<>).
    static void MakeTrivial(TExpToken &Node);
    // Cuts a string constant to its first Length characters.
    static void CutConstant(TExpToken &Constant, size_t Length);

    // Handed on unchanged to each evaluation and not owned here, so it must stay valid for as long
    // as the preparation runs.
    void *FDataSource;
    pEvaluateFieldCallback FFieldCallback;
    // When set, a trailing '*' in an = or <> constant is an ordinary character. LIKE patterns do
    // not consult it.
    bool FNoPartialMatch;
    // When set, = and <> against a string constant become etCOMPARE nodes even without a wildcard.
    // Like does not consult it.
    bool FCaseInsensitive;
    int32_t FLocaleID;
};

// A Boolean constant in place of a condition that a saturated constant
// decides for every record.
TExpTokenPtr BooleanConstant(const TExpToken &Token, bool Value)
{
    auto Constant = std::make_unique<TExpToken>();
    Constant->TokenType = etCONST;
    Constant->TokenOperator = eoCONST;
    Constant->TokenLiteral = Value ? "TRUE" : "FALSE";
    Constant->DataType = ftBoolean;
    Constant->SetValueBufferSize(2);
    Constant->SetDataSize(2);
    Constant->SetInt16(Value ? 1 : 0);
    Constant->Line = Token.Line;
    Constant->Column = Token.Column;
    return Constant;
}

// A numeric constant folded to a bound of its field's type because the
// true value lies beyond it; Above: beyond the upper bound.
bool IsSaturated(const TExpToken &Token, bool &Above)
{
    if (Token.TokenType != etCONST || !Token.InvalidValue || Token.IsNull)
        return false;
    // The sign is enough to tell the bounds apart: an upper bound is positive, a lower one is zero
    // or negative.
    Above = NumericValue(Token.DataType, Token.Value()) > 0;
    return true;
}

// Relies on the comparison operators lying together in the enumeration from eoEQ to eoLE; another
// operator placed between them would be treated as a comparison.
bool IsComparisonOperator(TExpOperator Operator)
{
    return Operator >= eoEQ && Operator <= eoLE;
}

bool IsStringConstant(const TExpToken &Token)
{
    return Token.TokenType == etCONST && Token.DataType == ftString && !Token.IsNull;
}

// Also turns the node back into etBINARY and clears the prefix length, since callers have already
// marked it etCOMPARE. The operator stays, and it decides between TRUE = TRUE and TRUE <> TRUE.
void TFilterPreparation::MakeTrivial(TExpToken &Node)
{
    Node.TokenType = etBINARY;
    Node.PartialLength = 0;
    // Both child pointers are read before the loop starts. Replacing a child destroys it, so its
    // line and column are copied before the replacement.
    for (TExpToken *Side : {Node.LeftExpToken(), Node.RightExpToken()}) {
        auto True = std::make_unique<TExpToken>();
        True->TokenType = etCONST;
        True->TokenOperator = eoCONST;
        True->TokenLiteral = "TRUE";
        True->DataType = ftBoolean;
        True->SetValueBufferSize(2);
        True->SetDataSize(2);
        True->SetInt16(1);
        True->Line = Side->Line;
        True->Column = Side->Column;
        if (Side == Node.LeftExpToken())
            Node.SetLeftExpToken(std::move(True));
        else
            Node.SetRightExpToken(std::move(True));
    }
}

void TFilterPreparation::CutConstant(TExpToken &Constant, size_t Length)
{
    const std::string Text = Constant.AsString().substr(0, Length);
    Constant.SetString(Text);
    Constant.SetDataSize(static_cast<int32_t>(Text.size()) + 1);
}

// Prepares both sides of a comparison, the right one folded to the left one's type, then tries two
// shortcuts: a constant beyond the range, and a string constant with = or <>.
TExpTokenPtr TFilterPreparation::Comparison(const TExpToken &Token)
{
    TExpTokenPtr Node = Shell(Token);
    const TExpToken &Left = *Token.LeftExpToken();
    const TExpToken &Right = *Token.RightExpToken();
    // The same case function on both sides, as in UPPER(Name) = UPPER('x'), marks the comparison
    // as case-insensitive.
    Node->CaseInsensitive = Left.IsCaseFunctionOfField() && Right.IsCaseFunction() &&
                            Left.TokenOperator == Right.TokenOperator;
    Node->SetLeftExpToken(Prepare(Left));
    Node->SetRightExpToken(Operand(Left, Right));
    Node->PartialLength = 0;
    // Against a constant beyond the field's range the comparison is decided
    // by that range: it holds for no value, for every record, or for every
    // value up to the bound.
    bool Above = false;
    if (IsSaturated(*Node->RightExpToken(), Above)) {
        switch (Node->TokenOperator) {
        case eoEQ:
            return BooleanConstant(Token, false);
        case eoNE:
            return BooleanConstant(Token, true);
        case eoGT:
        case eoGE:
            if (Above)
                return BooleanConstant(Token, false);
            // The constant now holds the lower bound itself, so the bound must be included. For a
            // 16-bit field, x > -40000 becomes x >= -32768; keeping > would lose the value -32768.
            Node->TokenOperator = eoGE;
            return Node;
        default:
            if (!Above)
                return BooleanConstant(Token, false);
            // The mirror case: for a 16-bit field, x < 40000 becomes x <= 32767.
            Node->TokenOperator = eoLE;
            return Node;
        }
    }
    TExpToken &Constant = *Node->RightExpToken();
    if (!IsStringConstant(Constant) || (Node->TokenOperator != eoEQ && Node->TokenOperator != eoNE))
        return Node;
    const std::string Text = Constant.AsString();
    // This operator has no escape character, hence '\0': a '*' before the trailing run always
    // rules out a prefix match.
    const bool Pattern = IsTrailingWildcardPattern(Text, '*', '\0');
    if (!FCaseInsensitive && !Pattern)
        return Node;
    Node->TokenType = etCOMPARE;
    Node->CaseInsensitive = FCaseInsensitive;
    if (!Pattern || FNoPartialMatch)
        return Node;
    // For a constant of '*' alone, find_last_not_of gives npos and the sum wraps to 0. The next
    // test catches that case before the length is used.
    const size_t Kept = Text.find_last_not_of('*') + 1;
    if (Text.find_first_not_of('*') == std::string::npos) {
        MakeTrivial(*Node);
        return Node;
    }
    // For 'AB*' the length is 2 and the constant is cut to "AB", so only the first two characters
    // take part in the comparison.
    Node->PartialLength = static_cast<int32_t>(Kept);
    CutConstant(Constant, Kept);
    return Node;
}

// Turns LIKE with a constant prefix pattern into a comparison on that prefix, and NOT LIKE into
// its negation. Other patterns keep their node with prepared arguments.
TExpTokenPtr TFilterPreparation::Like(const TExpToken &Token)
{
    TExpTokenPtr Node = Shell(Token);
    const TExpToken &Value = *Token.GetArgumentExpToken(0);
    const TExpToken &Pattern = *Token.GetArgumentExpToken(1);
    Node->CaseInsensitive = Value.IsCaseFunctionOfField() && Pattern.IsCaseFunction() &&
                            Value.TokenOperator == Pattern.TokenOperator;
    TExpTokenPtr NewValue = Prepare(Value);
    TExpTokenPtr NewPattern = Operand(Value, Pattern);
    TExpTokenPtr NewEscape;
    char Escape = '\0';
    // The escape argument is optional. Only the first character of a constant escape counts, and
    // an empty one means no escape.
    if (const TExpToken *EscapeToken = Token.GetArgumentExpToken(2)) {
        NewEscape = Operand(*EscapeToken, *EscapeToken);
        if (NewEscape->TokenType == etCONST && !NewEscape->IsNull)
            Escape = NewEscape->AsString().empty() ? '\0' : NewEscape->AsString()[0];
    }
    const bool Constant =
        IsStringConstant(*NewPattern) && (!NewEscape || NewEscape->TokenType == etCONST);
    const std::string Text = Constant ? NewPattern->AsString() : std::string();
    // An underscore anywhere, even an escaped one, keeps the general LIKE, as does a pattern or
    // escape that is not constant.
    if (!Constant || Text.find('_') != std::string::npos ||
        !IsTrailingWildcardPattern(Text, '%', Escape)) {
        Node->AddArgumentExpToken(std::move(NewValue));
        Node->AddArgumentExpToken(std::move(NewPattern));
        if (NewEscape)
            Node->AddArgumentExpToken(std::move(NewEscape));
        return Node;
    }
    Node->TokenType = etCOMPARE;
    // The escape argument is not carried over to the comparison, because the prefix built below
    // has its escapes already resolved.
    Node->TokenOperator = Token.TokenOperator == eoLIKE ? eoEQ : eoNE;
    Node->SetLeftExpToken(std::move(NewValue));
    Node->SetRightExpToken(std::move(NewPattern));
    if (Text.find_first_not_of('%') == std::string::npos) {
        MakeTrivial(*Node);
        return Node;
    }
    // The prefix before the run, its escaped wildcards as plain
    // characters.
    const size_t Run = Text.find_last_not_of('%') + 1;
    std::string Prefix;
    for (size_t i = 0; i < Run; ++i) {
        // Skips an escape character only when it stands before a '%'. With escape '\', "A\%B%"
        // gives a run of 4, the prefix "A%B" and a partial length of 3.
        if (Escape != '\0' && Text[i] == Escape && i + 1 < Run && Text[i + 1] == '%')
            continue;
        Prefix += Text[i];
    }
    TExpToken &Right = *Node->RightExpToken();
    Right.SetString(Prefix);
    Right.SetDataSize(static_cast<int32_t>(Prefix.size()) + 1);
    Node->PartialLength = static_cast<int32_t>(Prefix.size());
    return Node;
}

// Handles the conditions whose operands are arguments: argument 0 is the tested value, and the
// others are list items, bounds or a pattern.
TExpTokenPtr TFilterPreparation::Extended(const TExpToken &Token)
{
    if (Token.TokenOperator == eoLIKE || Token.TokenOperator == eoNOTLIKE)
        return Like(Token);
    TExpTokenPtr Node = Shell(Token);
    const TExpToken &Value = *Token.GetArgumentExpToken(0);
    // These arguments go through Prepare rather than Operand, so none is folded to the type of the
    // tested value.
    if (Token.TokenOperator == eoSUBIN || Token.TokenOperator == eoNOTSUBIN) {
        for (int32_t i = 0; i < Token.ArgumentCount(); ++i)
            Node->AddArgumentExpToken(Prepare(*Token.GetArgumentExpToken(i)));
        return Node;
    }
    // Every item or bound must use the same case function as the value. UPPER(Name) IN
    // (UPPER('a'), 'B') therefore does not set the flag.
    bool AllCase = Value.IsCaseFunctionOfField();
    for (int32_t i = 1; i < Token.ArgumentCount() && AllCase; ++i) {
        const TExpToken &Item = *Token.GetArgumentExpToken(i);
        AllCase = Item.IsCaseFunction() && Item.TokenOperator == Value.TokenOperator;
    }
    Node->CaseInsensitive = AllCase;
    Node->AddArgumentExpToken(Prepare(Value));
    const bool Negated = Token.TokenOperator == eoNOTIN || Token.TokenOperator == eoNOTBETWEEN;
    const bool List = Token.TokenOperator == eoIN || Token.TokenOperator == eoNOTIN;
    for (int32_t i = 1; i < Token.ArgumentCount(); ++i) {
        TExpTokenPtr Item = Operand(Value, *Token.GetArgumentExpToken(i));
        bool Above = false;
        if (IsSaturated(*Item, Above)) {
            // No value equals a constant beyond the range; a bound beyond
            // it on the far side leaves nothing between.
            if (List)
                continue;
            // Argument 1 is the lower bound and 2 the upper. BETWEEN 40000 AND 50000 on a 16-bit
            // field can hold nothing, while BETWEEN 10 AND 40000 goes on with 32767 as its upper
            // bound.
            if ((i == 1) == Above)
                return BooleanConstant(Token, Negated);
        }
        Node->AddArgumentExpToken(std::move(Item));
    }
    // Only the tested value is left because each item was out of range, so IN is false and NOT IN
    // true.
    if (List && Node->ArgumentCount() == 1)
        return BooleanConstant(Token, Negated);
    return Node;
}

// Returns a new tree for any node. Fields, constants and other types without a case of their own
// are simply copied.
TExpTokenPtr TFilterPreparation::Prepare(const TExpToken &Token)
{
    switch (Token.TokenType) {
    case etUNARY: {
        // A unary expression without a field is folded whole, with its own type as the target.
        if (!ExpressionReferencesField(&Token))
            return FoldToConstant(Token, Token, FDataSource, FFieldCallback, FLocaleID);
        TExpTokenPtr Node = Shell(Token);
        Node->SetLeftExpToken(Prepare(*Token.LeftExpToken()));
        return Node;
    }
    case etBINARY:
    case etCOMPARE: {
        // An etCOMPARE node is already in the rewritten form and takes the general path below, as
        // do operators that don't compare. There each operand is folded to its own type, not to
        // that of the other side.
        if (IsComparisonOperator(Token.TokenOperator) && Token.TokenType == etBINARY)
            return Comparison(Token);
        TExpTokenPtr Node = Shell(Token);
        Node->SetLeftExpToken(Operand(*Token.LeftExpToken(), *Token.LeftExpToken()));
        Node->SetRightExpToken(Operand(*Token.RightExpToken(), *Token.RightExpToken()));
        return Node;
    }
    case etEXTBINARY:
        return Extended(Token);
    case etFUNC: {
        TExpTokenPtr Node = Shell(Token);
        Node->FunctionDefinition = Token.FunctionDefinition;
        for (int32_t i = 0; i < Token.ArgumentCount(); ++i) {
            const TExpToken *Argument = Token.GetArgumentExpToken(i);
            // An absent argument is passed on as null, so the later arguments keep their
            // positions.
            Node->AddArgumentExpToken(Argument ? Operand(*Argument, *Argument) : nullptr);
        }
        return Node;
    }
    default:
        return Token.DeepCopy();
    }
}

} // namespace

// The entry point. The caller owns the returned tree, which may be a single Boolean constant when
// the range of a field's type decides the whole filter.
TExpTokenPtr PrepareFilterExpression(const TExpToken &Token, void *DataSource,
                                     pEvaluateFieldCallback FieldCallback, bool NoPartialMatch,
                                     bool CaseInsensitive, int32_t LocaleID)
{
    TFilterPreparation Preparation(DataSource, FieldCallback, NoPartialMatch, CaseInsensitive,
                                   LocaleID);
    return Preparation.Prepare(Token);
}

} // namespace cursor
