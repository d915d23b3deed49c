/*
 * Tests the parser through the trees it builds and the errors it raises. Most tests give a text to
 * ParseFilterText and compare either the prefix notation that TreeText makes of the tree or single
 * members of its nodes. Two tests drive TExpressionParser directly; there SetExpression loads the
 * text and NextToken must read the first token before a parse method is called. The last test
 * holds the limits on nesting and on chain length against very long inputs.
 */
#include "tree_text.h"

#include "tables/cursor/expressions/expression_parser.h"
#include "tables/storage/engine.h"
#include "tables/storage/file_headers.h"

#include <gtest/gtest.h>

namespace cursor::testing
{
namespace
{

using namespace storage;

// Gives the code of the engine error that Call raises, or 0 when it returns normally, so an
// expected error that fails to come shows as a wrong code. Exceptions of other types pass through.
template <class TCall> uint16_t ErrorCodeOf(TCall Call)
{
    try {
        Call();
    } catch (const EArcaEngineError &Error) {
        return Error.ErrorCode();
    }
    return 0;
}

std::string Parsed(const std::string &Text)
{
    // The temporary tree lives until the whole expression is done, so the raw pointer stays valid
    // while TreeText reads it.
    return TreeText(ParseFilterText(Text, "PRATICHE", "CLIENTI").get());
}

// Tree is prefix notation: (= a 1) for an operator, UPPER(a) for a function. A trailing L marks a
// 64-bit integer and a trailing F a floating-point number, which makes the chosen literal type
// visible.
struct TParseCase {
    const char *Text;
    const char *Tree;
};

// AND binds tighter than OR, NOT takes in a whole comparison, and a sign binds tighter than a
// product. Operators of equal rank group from the left, so a - b - c subtracts c last. Text left
// over after a complete expression raises no error: a = 1 = 2 yields only the first comparison.
TEST(ExpressionParserTest, FiltersParseToTheseTrees)
{
    // Integer literals choose the smallest type that holds them: 2147483647 fits 32 bits,
    // 2147483648 needs 64, and 12345678901234567890 exceeds 64 signed bits and becomes floating.
    // LTRIM(b) receives the blank it strips as an added first argument. CASE has two lists as
    // arguments, the conditions and the results; the second is one longer, for the ELSE value, and
    // ends in NULL when no ELSE is written.
    const TParseCase Cases[] = {
        // Precedence and grouping.
        {"a = 1 OR b = 2 AND c = 3", "(OR (= a 1) (AND (= b 2) (= c 3)))"},
        {"NOT a = 1", "(NOT (= a 1))"},
        {"-a * b", "(* (neg a) b)"},
        {"a - b - c", "(- (- a b) c)"},
        {"a + b * c MOD d", "(+ a (MOD (* b c) d))"},
        {"(a OR b) AND c", "(AND (OR a b) c)"},
        // Operators written in two tokens, and concatenation as addition.
        {"a < = 1", "(<= a 1)"},
        {"a >< 1", "(<> a 1)"},
        {"a <> 1", "(<> a 1)"},
        {"a >= 1 ", "(>= a 1)"},
        {"a > 1", "(> a 1)"},
        {"'x' || 'y'", "(+ 'x' 'y')"},
        // Names: brackets and quotes, trimmed; keywords in brackets are names.
        {"[Last Name ] = 'x'", "(= Last Name 'x')"},
        {"[AND] = 1", "(= AND 1)"},
        {"\"UPPER\" = 1", "(= UPPER 1)"},
        {"\"a\"\"b\" = 1", "(= a\"b 1)"},
        // Literals.
        {"'' = a", "(= NULL a)"},
        {"a = 'it''s'", "(= a 'it's')"},
        {"a = #65", "(= a 'A')"},
        {"a = 2147483647", "(= a 2147483647)"},
        {"a = 2147483648", "(= a 2147483648L)"},
        {"a = 12345678901234567890", "(= a 12345678901234567890F)"},
        {"a = 1.5E3", "(= a 1.5E3F)"},
        {"a = .5", "(= a .5F)"},
        {"a = TRUE OR b = false", "(OR (= a TRUE) (= b FALSE))"},
        // Extended predicates of a filter.
        {"Name LIKE 'A%'", "(LIKE Name 'A%')"},
        {"Name NOT LIKE 'A%' ESCAPE '!'", "(NOTLIKE Name 'A%' '!')"},
        {"Qty BETWEEN 1 AND 5", "(BETWEEN Qty 1 5)"},
        {"Qty NOT BETWEEN 1 AND 5 AND b", "(AND (NOTBETWEEN Qty 1 5) b)"},
        {"Code IN (1, 2)", "(IN Code 1 2)"},
        {"Code NOT IN (1)", "(NOTIN Code 1)"},
        {"Notes IS NULL", "(= Notes NULL)"},
        {"Notes IS NOT NULL", "(<> Notes NULL)"},
        // Comments and line breaks are blanks.
        {"a /* x\r\n y */ = -- z\n 1", "(= a 1)"},
        // The parse stops where the expression cannot go on.
        {"a = 1 garbage", "(= a 1)"},
        {"a = 1 = 2", "(= a 1)"},
        // Functions with their keywords or commas.
        {"UPPER(a) = LCASE(b)", "(= UPPER(a) LCASE(b))"},
        {"LEFT(a FOR 2) = RIGHT(a, 2)", "(= LEFT(a 2) RIGHT(a 2))"},
        {"SUBSTRING(a FROM 2 FOR 3) = SUBSTRING(a, 2)", "(= SUBSTRING(a 2 3) SUBSTRING(a 2))"},
        {"REPLACE('a' WITH 'b' IN c) = d", "(= REPLACE('a' 'b' c) d)"},
        {"POSITION('a' IN b) = OCCURS('a', b)", "(= POSITION('a' b) OCCURS('a' b))"},
        {"TRIM(LEADING '0' FROM a) = LTRIM(b)", "(= TRIM('0' a) LTRIM(' ' b))"},
        {"EXTRACT(MONTH FROM d) = 3", "(= EXTRACT(d) 3)"},
        {"ROUND(a TO 2) = TRUNC(b)", "(= ROUND(a 2) TRUNC(b))"},
        {"MOD(a, 3) = 0", "(= MOD(a 3) 0)"},
        {"POWER(a TO 2) > PI", "(> POWER(a 2) PI())"},
        {"RAND(RANGE 10) < RAND()", "(< RAND(10) RAND())"},
        {"IF(a > 1 THEN b LIKE 'x' ELSE c) = d", "(= IF((> a 1) (LIKE b 'x') c) d)"},
        {"COALESCE(a, b, 1) = NULLIF(c, 0)", "(= COALESCE(a b 1) NULLIF(c 0))"},
        {"TEXTSEARCH('casa' IN Notes)", "TEXTSEARCH('casa' Notes)"},
        {"CURRENT_DATE > d AND CURRENT_TIME() > t",
         "(AND (> CURRENT_DATE() d) (> CURRENT_TIME() t))"},
        {"CAST(a AS VARCHAR(10)) = 'x'", "(= CAST(a 10) 'x')"},
        {"CASE WHEN a = 1 THEN 'x' END = 'x'", "(= CASE(CASE((= a 1)) CASE('x' NULL)) 'x')"},
        {"CASE a WHEN 1 THEN 'x' WHEN 2 THEN 'y' ELSE 'z' END = 'x'",
         "(= CASE(CASE((= a 1) (= a 2)) CASE('x' 'y' 'z')) 'x')"},
    };
    for (const TParseCase &Case : Cases)
        EXPECT_EQ(Parsed(Case.Text), Case.Tree) << Case.Text;
}

// Line and Column start from 1 and give the beginning of the offending token. When something is
// missing they give the place just past the text: "a = " has 4 characters, so the error is at
// column 5.
struct TErrorCase {
    const char *Text;
    const char *Message;
    int32_t Line;
    int32_t Column;
};

TEST(ExpressionParserTest, ErrorsNameWhatWasExpectedAndWhere)
{
    const TErrorCase Cases[] = {
        {"a = ", "Missing expression in filter expression", 1, 5},
        {"a = )", "Expected expression but instead found ) in filter expression", 1, 5},
        {"(a = 1", "Missing ) in filter expression", 1, 7},
        {"(a = 1 b", "Expected ) but instead found b in filter expression", 1, 8},
        {"a = 1.2.3", "Expected numeric expression but instead found 1.2.3 in filter expression", 1,
         5},
        {"a = #300", "Expected character constant but instead found #300 in filter expression", 1,
         5},
        {"a = #", "Expected character constant but instead found # in filter expression", 1, 5},
        {"a = 'abc\nx'", "Expected ' but instead found 'abc in filter expression", 1, 5},
        {"[abc = 1", "Expected ] but instead found [abc = 1 in filter expression", 1, 1},
        {"a = 1 /* never closed", "Missing / in filter expression", 1, 22},
        {"a |x", "Expected | but instead found x in filter expression", 1, 4},
        {"SUM(Qty) > 1", "Invalid expression SUM found in filter expression", 1, 1},
        {"Count > 1", "Invalid expression Count found in filter expression", 1, 1},
        {"Orders.Qty = 1", "Invalid expression . found in filter expression", 1, 7},
        {"* = 1", "Invalid expression * found in filter expression", 1, 1},
        {"a = ?", "Invalid expression ? found in filter expression", 1, 5},
        {"Left = 1", "Expected ( but instead found = in filter expression", 1, 6},
        {"LEFT(a 2)", "Expected FOR or , but instead found 2 in filter expression", 1, 8},
        {"CAST(a AS TEXT)", "Expected SQL data type but instead found TEXT in filter expression", 1,
         11},
        {"TRIM(a FROM b)",
         "Expected LEADING, TRAILING, or BOTH but instead found a in filter expression", 1, 6},
        {"EXTRACT(CENTURY FROM d)",
         "Expected YEAR, MONTH, WEEK, DAY, DAYOFWEEK, DAYOFYEAR, HOUR, MINUTE, SECOND, or "
         "MSECOND but instead found CENTURY in filter expression",
         1, 9},
        {"IF(a THEN b c)", "Expected ELSE or , but instead found c in filter expression", 1, 13},
        {"CASE a THEN 1 END", "Expected WHEN but instead found THEN in filter expression", 1, 8},
        {"CASE WHEN a 1 END", "Expected THEN but instead found 1 in filter expression", 1, 13},
        {"CASE WHEN a THEN 1", "Missing END in filter expression", 1, 19},
        {"a NOT = 1", "Expected expression but instead found = in filter expression", 1, 7},
        {"a IS 1", "Expected NULL or NOT but instead found 1 in filter expression", 1, 6},
        {"a IS NOT 1", "Expected NULL but instead found 1 in filter expression", 1, 10},
        {"a BETWEEN 1 OR 2", "Expected AND but instead found OR in filter expression", 1, 13},
        {"a IN 1", "Expected ( but instead found 1 in filter expression", 1, 6},
        // Positions count lines and columns from 1 across line breaks.
        {"a = 1 AND\r\n  (b = 2 OR\n   c = )",
         "Expected expression but instead found ) in filter expression", 3, 8},
    };
    for (const TErrorCase &Case : Cases) {
        try {
            ParseFilterText(Case.Text, "PRATICHE", "CLIENTI");
            // Reached only if the text parsed, which for these cases is the failure.
            ADD_FAILURE() << "parsed: " << Case.Text;
        } catch (const EArcaEngineError &Error) {
            EXPECT_EQ(Error.ErrorCode(), ARCA_INVALIDFILTER) << Case.Text;
            EXPECT_EQ(Error.ErrorMessage(), Case.Message) << Case.Text;
            EXPECT_EQ(Error.ErrorLine(), Case.Line) << Case.Text;
            EXPECT_EQ(Error.ErrorColumn(), Case.Column) << Case.Text;
            // The error names the third argument of ParseFilterText, not the second.
            EXPECT_EQ(Error.ErrorTableName(), "CLIENTI");
        }
    }
}

TEST(ExpressionParserTest, TheFilterErrorTextNamesTableMessageAndPosition)
{
    try {
        ParseFilterText("a = ", "PRATICHE", "CLIENTI");
        FAIL();
    } catch (const EArcaEngineError &Error) {
        // EngineMessage puts the table name and the position around the bare text that
        // ErrorMessage returns.
        EXPECT_EQ(Error.EngineMessage(), "Filter error for the table 'CLIENTI' - Missing "
                                         "expression in filter expression at line 1, column 5");
    }
}

TEST(ExpressionParserTest, NodesCarryTypesLiteralsAndPositions)
{
    const TExpTokenPtr Tree = ParseFilterText("a = 2147483648\n AND -b < 1.5", "D", "T");
    ASSERT_EQ(Tree->TokenOperator, eoAND);
    EXPECT_EQ(Tree->Line, 2);
    EXPECT_EQ(Tree->Column, 2);
    EXPECT_EQ(Tree->DataType, ftBoolean);
    const TExpToken *Equal = Tree->LeftExpToken();
    // Parent links are plain pointers into the tree, so they hold only while Tree keeps the nodes
    // alive.
    EXPECT_EQ(Equal->UpperExpToken, Tree.get());
    EXPECT_EQ(Equal->RightExpToken()->DataType, ftLargeInt);
    EXPECT_EQ(Equal->RightExpToken()->DataSize(), 8);
    EXPECT_EQ(Equal->RightExpToken()->Column, 5);
    const TExpToken *Less = Tree->RightExpToken();
    EXPECT_EQ(Less->TokenLiteral, "<");
    EXPECT_EQ(Less->LeftExpToken()->TokenType, etUNARY);
    // The literal of a sign covers its operand too, while that of a comparison is the operator
    // alone.
    EXPECT_EQ(Less->LeftExpToken()->TokenLiteral, "-b");
    EXPECT_EQ(Less->RightExpToken()->DataType, ftFloat);
    EXPECT_DOUBLE_EQ(Less->RightExpToken()->AsFloat(), 1.5);

    const TExpTokenPtr Split = ParseFilterText("a < /* c */ = 1", "D", "T");
    EXPECT_EQ(Split->TokenOperator, eoLE);
    // An operator written in two tokens keeps the source text from the first to the second, with
    // the comment between them.
    EXPECT_EQ(Split->TokenLiteral, "< /* c */ =");
    const TExpTokenPtr Char = ParseFilterText("a = #0", "D", "T");
    // The character with code 0 and the terminating zero make 2 bytes. The size has to come from
    // the token, because a search for the first zero would find an empty text.
    EXPECT_EQ(Char->RightExpToken()->DataSize(), 2);
    const TExpTokenPtr Guid = ParseFilterText("CURRENT_GUID = a", "D", "T");
    EXPECT_EQ(Guid->LeftExpToken()->DataType, ftString);
    EXPECT_EQ(Guid->LeftExpToken()->DataSize(), 39);
}

// A CASE with an operand becomes one comparison for each WHEN, as if CASE WHEN UPPER(a) = 'X' had
// been written. The operand is therefore needed as many times as there are branches.
TEST(ExpressionParserTest, TheSimpleCaseCopiesItsOperandIntoEachCondition)
{
    const TExpTokenPtr Tree =
        ParseFilterText("CASE UPPER(a) WHEN 'X' THEN 1 WHEN 'Y' THEN 2 END = 1", "D", "T");
    // Argument 0 of CASE lists the conditions, argument 1 the results.
    const TExpToken *Options = Tree->LeftExpToken()->GetArgumentExpToken(0);
    ASSERT_EQ(Options->ArgumentCount(), 2);
    const TExpToken *First = Options->GetArgumentExpToken(0)->LeftExpToken();
    const TExpToken *Second = Options->GetArgumentExpToken(1)->LeftExpToken();
    // The copies must be separate nodes, since a node has one UpperExpToken and belongs to one
    // parent. Their texts agree, but each points to its own comparison.
    EXPECT_NE(First, Second);
    EXPECT_EQ(TreeText(First), TreeText(Second));
    EXPECT_EQ(First->UpperExpToken, Options->GetArgumentExpToken(0));
    // Two results and the place for ELSE, which is there even though the text has none.
    EXPECT_EQ(Tree->LeftExpToken()->GetArgumentExpToken(1)->ArgumentCount(), 3);
}

// A filter refuses aggregates, table qualifiers and the star; these options admit them. The parser
// is set up by hand because ParseFilterText takes no options.
TEST(ExpressionParserTest, OtherOptionsOpenTheQueryForms)
{
    TExpressionParser Parser;
    Parser.ErrorCode = ARCA_SQLPARSE;
    Parser.ErrorContext = "SQL statement";
    // One parser serves all the texts. SetExpression starts it afresh, including after a text that
    // ended in an error, and NextToken supplies the token from which ParseExpression1 begins.
    const auto Parse = [&](const std::string &Text, TParseOptions Options) {
        Parser.SetExpression(Text, 1, 1);
        Parser.NextToken();
        return TreeText(Parser.ParseExpression1(Options).get());
    };
    const TParseOptions Query = {pmAllowAggregates, pmAllowTableQualifier, pmAllowAllFields};
    EXPECT_EQ(Parse("SUM(Orders.Qty) > COUNT(*)", Query), "(> SUM(Orders.Qty) COUNT(*))");
    // The extension is dropped from a table name written as a file name, so [Orders.dat] and
    // Orders give the same qualifier.
    EXPECT_EQ(Parse("[Orders.dat].Qty", Query), "Orders.Qty");
    EXPECT_EQ(Parse("*", Query), "*");
    // Extended predicates need their option too.
    EXPECT_EQ(ErrorCodeOf([&] { Parse("a LIKE 'x'", Query); }), ARCA_SQLPARSE);
    // "*" is never an operand of an operator.
    EXPECT_EQ(ErrorCodeOf([&] { Parse("* + 1", Query); }), ARCA_SQLPARSE);
}

// Arguments is 0 for a type written without a size, and otherwise one more than the numbers in
// brackets: 2 for CHAR(5), 3 for DECIMAL(10, 2). This agrees with the tree of a cast, CAST(a 10),
// where the value stands before the size.
TEST(ExpressionParserTest, DataTypeNamesGiveTypeSubTypeAndSizes)
{
    struct TTypeCase {
        const char *Text;
        uint8_t DataType;
        uint8_t SubType;
        int Arguments;
    };
    const TTypeCase Cases[] = {
        {"SMALLINT", ftSmallInt, 0, 0},
        {"INT IDENTITY", ftInteger, fstAutoInc, 0},
        {"AUTOINC", ftInteger, fstAutoInc, 0},
        {"DECIMAL(10, 2)", ftBcd, 0, 3},
        {"NUMERIC", ftBcd, 0, 0},
        {"MONEY", ftFloat, fstMoney, 0},
        {"CHAR(5)", ftString, fstFixedChar, 2},
        {"GUID", ftString, fstGuid, 0},
        {"VARBINARY(4)", ftVarBytes, 0, 2},
        {"TIMESTAMP", ftTimeStamp, 0, 0},
        {"BIT", ftBoolean, 0, 0},
        {"MEMO", ftBlob, fstMemo, 0},
        {"GRAPHIC", ftBlob, fstGraphic, 0},
    };
    TExpressionParser Parser;
    for (const TTypeCase &Case : Cases) {
        // A new token for each case, so that arguments and subtype of the type before cannot
        // remain.
        TExpToken Field;
        Parser.SetExpression(Case.Text, 1, 1);
        Parser.NextToken();
        ASSERT_TRUE(Parser.ParseDataTypeExpression(Field, {}, false)) << Case.Text;
        EXPECT_EQ(Field.DataType, Case.DataType) << Case.Text;
        EXPECT_EQ(Field.SubType, Case.SubType) << Case.Text;
        EXPECT_EQ(Field.ArgumentCount(), Case.Arguments) << Case.Text;
        // The whole text must have been used up, including IDENTITY and the closing bracket.
        EXPECT_EQ(Parser.Token(), tcEnd) << Case.Text;
    }
    TExpToken Field;
    Parser.ErrorCode = ARCA_SQLPARSE;
    Parser.SetExpression("TEXT", 1, 1);
    Parser.NextToken();
    // With true as last argument an unknown name gives false instead of an error. The token is not
    // consumed, so the next call meets TEXT again and, given false, raises the error.
    EXPECT_FALSE(Parser.ParseDataTypeExpression(Field, {}, true));
    EXPECT_EQ(ErrorCodeOf([&] { Parser.ParseDataTypeExpression(Field, {}, false); }),
              ARCA_SQLPARSE);
}

// Nested text is costly because a recursive parser goes deeper with each level, so such input has
// to end in an ordinary filter error before the stack runs out. Long lists and chains without
// nesting must still pass.
TEST(ExpressionParserTest, NestingBeyondTheLimitIsRefusedNotOverflowed)
{
    const std::string Deep = std::string(100000, '(') + "a" + std::string(100000, ')');
    EXPECT_EQ(ErrorCodeOf([&] { ParseFilterText(Deep, "D", "T"); }), ARCA_INVALIDFILTER);
    // Nothing is nested in the text, but each + takes the sum so far as its left operand, so
    // accepting it would build a tree about 100000 levels deep.
    std::string Chain = "a";
    for (int i = 0; i < 100000; ++i)
        Chain += " + a";
    EXPECT_EQ(ErrorCodeOf([&] { ParseFilterText(Chain, "D", "T"); }), ARCA_INVALIDFILTER);
    std::string Signs(100000, '-');
    EXPECT_EQ(ErrorCodeOf([&] { ParseFilterText(Signs + "a", "D", "T"); }), ARCA_INVALIDFILTER);
    // A long but flat list stays fine, and so does a usual chain of ORs.
    std::string List = "a IN (0";
    std::string Ors = "a = 0";
    for (int i = 1; i < 500; ++i) {
        List += ", " + std::to_string(i);
        Ors += " OR a = " + std::to_string(i);
    }
    // The 500 values from 0 to 499, and the column before them as first argument.
    EXPECT_EQ(ParseFilterText(List + ")", "D", "T")->ArgumentCount(), 501);
    EXPECT_EQ(ParseFilterText(Ors, "D", "T")->TokenOperator, eoOR);
    // A flat chain is bounded by its length, not by the nesting limit; the
    // nesting inside its terms still counts.
    for (int i = 500; i < 5000; ++i)
        Ors += " OR a = " + std::to_string(i);
    // Ors now has 5000 terms. The brackets and the NOT around it show that a long chain may itself
    // stand inside other expressions.
    EXPECT_EQ(ParseFilterText("(" + Ors + ") AND NOT (b = 1)", "D", "T")->TokenOperator, eoAND);
    std::string Endless = Ors;
    // Counting starts at 5000 because Ors already has that many terms; the result is 10 terms over
    // the limit.
    for (int i = 5000; i < TExpressionParser::MaxChainTerms + 10; ++i)
        Endless += " OR a = 1";
    EXPECT_EQ(ErrorCodeOf([&] { ParseFilterText(Endless, "D", "T"); }), ARCA_INVALIDFILTER);
    // 2000 brackets in the second term of a two-term chain must be refused, so starting a new term
    // may not lift the nesting limit.
    const std::string Nested = std::string(2000, '(') + "a" + std::string(2000, ')');
    EXPECT_EQ(ErrorCodeOf([&] { ParseFilterText("a = 1 OR " + Nested + " = 1", "D", "T"); }),
              ARCA_INVALIDFILTER);
}

} // namespace
} // namespace cursor::testing
