#pragma once
// The parser of the filter language: text to a tree of TExpToken nodes.
// It checks the syntax only; types are settled by the verifier. Every error
// is raised through the engine with the parser's error code, the position of
// the offending token and one of three messages:
//   "Missing X in <context>" (at the end of the text),
//   "Expected X but instead found <token> in <context>",
//   "Invalid expression <token> found in <context>".

#include <cstdint>
#include <string>

#include "tables/cursor/expressions/exp_token.h"

namespace cursor
{

enum TParseModifiers : uint8_t {
    pmAllowAggregates,
    pmAllowAllFields,
    pmAllowExtPredicates,
    pmAllowParameters,
    pmAllowSubSelects,
    pmAllowTableQualifier,
};

// A set of TParseModifiers.
class TParseOptions
{
public:
    constexpr TParseOptions() = default;
    constexpr TParseOptions(std::initializer_list<TParseModifiers> Modifiers)
    {
        for (TParseModifiers Modifier : Modifiers)
            FBits |= static_cast<uint8_t>(1u << Modifier);
    }
    constexpr bool Contains(TParseModifiers Modifier) const { return FBits & (1u << Modifier); }
    constexpr TParseOptions With(TParseModifiers Modifier) const
    {
        return FromBits(static_cast<uint8_t>(FBits | (1u << Modifier)));
    }
    constexpr TParseOptions Without(TParseModifiers Modifier) const
    {
        return FromBits(static_cast<uint8_t>(FBits & ~(1u << Modifier)));
    }

private:
    static constexpr TParseOptions FromBits(uint8_t Bits)
    {
        TParseOptions Options;
        Options.FBits = Bits;
        return Options;
    }
    uint8_t FBits = 0;
};

// The codes of the scanner's tokens; any other value is that character.
enum TTokenCode : char {
    tcEnd = 0,
    tcIdentifier = 1,
    tcBracketName = 2,
    tcString = 3,
    tcQuotedName = 4,
    tcCharCode = 5,
    tcInteger = 6,
    tcFloat = 7,
};

class TExpressionParser
{
public:
    // Deeper nesting of brackets and function calls, or a longer chain of
    // operators, is refused instead of exhausting the stack.
    static constexpr int MaxNesting = 256;
    static constexpr int MaxTreeHeight = 1024;
    // Terms of one flat chain of OR or AND, which evaluation walks link by
    // link.
    static constexpr int MaxChainTerms = 16384;

    explicit TExpressionParser(void *Owner = nullptr) : Owner(Owner) {}

    // Copies the text (up to its first zero byte) and starts at its
    // beginning; a filter passes line 1, column 1.
    void SetExpression(const std::string &ExpressionBuffer, int32_t LineOffset,
                       int32_t ColumnOffset);
    char NextToken();
    char Token() const { return FToken; }

    TExpTokenPtr ParseExpression1(TParseOptions Options);
    TExpTokenPtr ParseExpression2(TParseOptions Options);
    TExpTokenPtr ParseExpression3(TParseOptions Options);
    TExpTokenPtr ParseExpression4(TParseOptions Options);
    TExpTokenPtr ParseExpression5(TParseOptions Options);
    TExpTokenPtr ParseExpression6(TParseOptions Options);
    TExpTokenPtr ParseExpression7(TParseOptions Options);
    TExpTokenPtr ParseExpression8(TParseOptions Options);
    // Reads an SQL type name into FieldToken's DataType and SubType, its
    // length or precision as argument 1 and its scale as argument 2. False
    // for an unknown name when IgnoreMissing, else the error.
    bool ParseDataTypeExpression(TExpToken &FieldToken, TParseOptions Options, bool IgnoreMissing);

    // The current token's text: without the enclosing characters of names
    // and literals, doubled quotes made single.
    std::string TokenAsString() const;
    std::string TokenLiteralString() const;
    // From the marked token to the scan position.
    std::string SaveTokenLiteralString() const;
    bool TokenIsSymbol() const;
    bool CheckToken(char C) const { return FToken == C; }
    bool CheckTokenSymbol(const char *Word) const;
    bool SkipToken(char C);
    void ErrorIfNotToken(char C);
    void ErrorIfNotSkipToken(char C);
    void ErrorIfNotSymbol(const char *Word);
    void MarkSaveToken();
    // A node named by the text from the marked token to the scan position,
    // at the marked token's position.
    TExpTokenPtr GetNewExpToken();

    void *Owner;
    uint16_t ErrorCode = 0;
    std::string ErrorDBName;
    std::string ErrorTableName;
    std::string ErrorContext;
    void *ObjectContext = nullptr;

    // The error forms; they never return.
    [[noreturn]] void ExpectedCharError(char C);
    [[noreturn]] void ExpectedExpressionError(const std::string &Item, bool AtMarkedToken = false);
    [[noreturn]] void InvalidExpressionError();

    // A row of the table of keyword functions.
    struct TFunctionSyntax;

private:
    class TNestingGuard;

    char Peek(size_t Offset = 0) const;
    void NewLine(size_t LineStart);
    void SkipBlanksAndComments();
    void ScanQuoted(char Closing, bool Escapes);
    void ScanNumber();
    int32_t TokenLine() const { return FCurLine; }
    int32_t TokenColumn() const;
    [[noreturn]] void RaiseAt(const std::string &Message, int32_t Line, int32_t Column);
    [[noreturn]] void NestingError();
    void CheckHeight(const TExpToken &Node);
    void RefuseAllFields(const TExpToken &Left);

    TExpTokenPtr NewBinary(TExpTokenType Type, TExpOperator Operator, TExpTokenPtr Node,
                           TExpTokenPtr Left, TExpTokenPtr Right);
    TExpTokenPtr ParseExtendedPredicate(TExpTokenPtr Left, TParseOptions Options);
    TExpTokenPtr ParseConstant();
    TExpTokenPtr ParseFieldName(TParseOptions Options);
    TExpTokenPtr ParseFunction(const TFunctionSyntax &Syntax, TParseOptions Options);
    TExpTokenPtr ParseCase(TExpTokenPtr Node, TParseOptions Options);
    TExpTokenPtr ParseCustomFunction(const storage::TFunctionDefinition &Definition,
                                     TParseOptions Options);
    void ExpectSeparator(const char *Keyword);

    std::string FText;
    size_t FPtr = 0;
    size_t FTokenPtr = 0;
    size_t FSaveTokenPtr = 0;
    size_t FLastPtr = 0;
    size_t FLinePtr = 0;
    size_t FSaveLinePtr = 0;
    int32_t FCurLine = 1;
    int32_t FCurSaveTokenLine = 1;
    int32_t FColumnOffset = 1;
    char FToken = tcEnd;
    int FNesting = 0;
};

} // namespace cursor

namespace cursor
{

// A table filter's parse: extended predicates only, errors as 10051 naming
// the table, positions from line 1, column 1. What follows the expression
// is not examined.
TExpTokenPtr ParseFilterText(const std::string &Text, const std::string &DatabaseName,
                             const std::string &TableName, void *Context = nullptr);

} // namespace cursor
