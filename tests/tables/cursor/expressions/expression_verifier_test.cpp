/*
 * Checks what verification does to a filter: how it rewrites the tree, which result type the nodes
 * get and how errors are reported. Expression text goes through TRecordFixture::Verified, which
 * hands back the verified tree or lets EArcaEngineError through. The tests then look at the tree's
 * text, its node fields or the value it yields. The second argument of Verified switches the
 * comparison-with-TRUE rewrite. The last test also drives a TExpressionVerifier directly with a
 * hand-built type token. Each test makes its own fixture, so no state passes between them.
 */
#include "expression_fixture.h"
#include "tree_text.h"

#include "tables/cursor/expressions/expression_verifier.h"
#include "tables/storage/engine.h"
#include "tables/storage/file_headers.h"

#include <gtest/gtest.h>

namespace cursor::testing
{
namespace
{

using namespace storage;

TEST(ExpressionVerifierTest, BareBooleanLikeOperandsBecomeComparisonsWithTrue)
{
    TRecordFixture Record;
    struct TCase {
        const char *Text;
        const char *Tree;
    };
    // Trees are in the prefix form of TreeText. The comparison goes around the operand, not the
    // operator: NOT Q becomes NOT over (= Q TRUE). I = 1 is a comparison already and gets no
    // second one.
    const TCase Cases[] = {
        {"I", "(= I TRUE)"},
        {"Y AND I", "(AND (= Y TRUE) (= I TRUE))"},
        {"NOT Q OR L", "(OR (NOT (= Q TRUE)) (= L TRUE))"},
        {"I = 1", "(= I 1)"},
        // Only operands of NOT, AND, OR and the whole filter are rewritten.
        {"IF(Y, I, 0)", "(= IF(Y I 0) TRUE)"},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(TreeText(Record.Verified(Case.Text).get()), Case.Tree) << Case.Text;
    // Without the rewrite the tree stays as written, and an integer is no
    // operand of AND.
    EXPECT_EQ(TreeText(Record.Verified("NOT Y", false).get()), "(NOT Y)");
    EXPECT_THROW(Record.Verified("Y AND I", false), EArcaEngineError);
    // A bare integer reads as "non-zero": the comparison with TRUE.
    EXPECT_EQ(Record.Value("I", true), "TRUE");
    EXPECT_EQ(Record.Value("N", true), "FALSE");
}

TEST(ExpressionVerifierTest, NodesGetTheirResultTypes)
{
    TRecordFixture Record;
    struct TCase {
        const char *Text;
        uint8_t DataType;
        uint8_t SubType;
        int32_t DataSize;
    };
    // String sizes are one byte more than the longest text. UPPER(S) keeps the 21 bytes of a
    // 20-character S, S + S gives 20 + 20 + 1 = 41, REPEAT(S, 3) gives 3 * 20 + 1 = 61 and CHAR(5)
    // gives 6. Subtracting two dates gives an integer, while a date plus an integer stays a date.
    // Dividing two integers gives a float.
    const TCase Cases[] = {
        {"D - D2", ftInteger, 0, 4},
        {"TS - D", ftFloat, 0, 8},
        {"I / I", ftFloat, 0, 8},
        {"Q + W", ftInteger, 0, 4},
        {"L + Q", ftLargeInt, 0, 8},
        {"C * I", ftBcd, 0, 34},
        {"M * 2", ftFloat, fstMoney, 8},
        {"S + S", ftString, 0, 41},
        {"I * NULL", 0, 0, 0},
        {"D + 1", ftDate, 0, 4},
        {"UPPER(S)", ftString, 0, 21},
        {"LENGTH(S)", ftInteger, 0, 4},
        {"CEILING(F)", ftLargeInt, 0, 8},
        {"REPEAT(S, 3)", ftString, 0, 61},
        {"CAST(I AS CHAR(5))", ftString, fstFixedChar, 6},
        {"CAST(I AS GUID)", ftString, fstGuid, 39},
        {"COALESCE(NULL, S)", ftString, 0, 21},
    };
    for (const TCase &Case : Cases) {
        // The rewrite is off so that the root is the expression itself. With it on, an integer
        // root such as LENGTH(S) would sit under a comparison with TRUE, and the test would read
        // the type of that comparison.
        const TExpTokenPtr Tree = Record.Verified(Case.Text, false);
        EXPECT_EQ(Tree->DataType, Case.DataType) << Case.Text;
        EXPECT_EQ(Tree->SubType, Case.SubType) << Case.Text;
        EXPECT_EQ(Tree->DataSize(), Case.DataSize) << Case.Text;
    }
    // Price * NULL has no type, its comparison is still a Boolean.
    EXPECT_EQ(Record.Verified("F * NULL > 1")->DataType, ftBoolean);
}

TEST(ExpressionVerifierTest, DateLiteralsConvertAgainstDates)
{
    TRecordFixture Record;
    // The string constant takes the type of the operand it is compared with: its node ends up as a
    // 4-byte ftDate instead of a string.
    const TExpTokenPtr Tree = Record.Verified("D = '2021-03-05'");
    EXPECT_EQ(Tree->RightExpToken()->DataType, ftDate);
    EXPECT_EQ(Tree->RightExpToken()->DataSize(), 4);
    EXPECT_EQ(ValueText(*Tree->RightExpToken()), "2021-03-05");
    // The literal is on the left here and the field on the right, so the conversion has to work
    // from either side. The type follows the field: T makes it ftTime.
    const TExpTokenPtr Reversed = Record.Verified("'10:30' < T");
    EXPECT_EQ(Reversed->LeftExpToken()->DataType, ftTime);
}

TEST(ExpressionVerifierTest, ErrorsNameTheAcceptedTypesAndThePlace)
{
    TRecordFixture Record;
    struct TCase {
        const char *Text;
        const char *Message;
        // Counted from 1 and pointing at the offending operand or argument, not at the start of
        // the expression: in "S = 5" the constant is at column 5, and in CAST(I AS VARCHAR(600))
        // the length is at column 19. Errors that concern a whole IF or CAST point at its first
        // letter, column 1.
        int32_t Column;
    };
    const TCase Cases[] = {
        {"S = 5",
         "Expected NULL, FixedChar, GUID, String, Memo, or BLOB expression but instead "
         "found 5 in filter expression",
         5},
        {"F = 'x'",
         "Expected NULL, SmallInt, Word, AutoInc, Integer, LargeInt, Currency, Float, "
         "or BCD expression but instead found 'x' in filter expression",
         5},
        {"D = '05/03/2021'",
         "Expected NULL, Date, Time, or Timestamp expression but instead "
         "found '05/03/2021' in filter expression",
         5},
        {"NOT S", "Expected NULL, Boolean expression but instead found S in filter expression", 5},
        {"Zzz = 1", "Expected column name but instead found Zzz in filter expression", 1},
        {"IF(Y, NULL, NULL) = 1",
         "At least one of the IF expression arguments must be a non-NULL value in filter "
         "expression",
         1},
        {"IF(Y, '', NULL) = 1",
         "At least one of the IF expression arguments must be a non-NULL value in filter "
         "expression",
         1},
        {"CAST(I AS VARCHAR(600)) = 'x'",
         "Length argument must be greater than 0 and less than or equal to 512 in filter "
         "expression",
         19},
        {"CAST(F AS DECIMAL(10, 5)) = 1",
         "Scale argument must be an integer less than or equal to 4 but greater than or equal "
         "to 0 in filter expression",
         23},
        {"TEXTSEARCH('x' IN 'y')",
         "Expected column name but instead found 'y' in filter expression", 19},
        {"EXTRACT(DAY FROM 'x') = 1",
         "Expected NULL, Date, Time, or Timestamp expression but instead found 'x' in filter "
         "expression",
         18},
        {"CAST(D AS INTEGER) = 1",
         "Expected NULL, FixedChar, String, Bytes, VarBytes, Boolean, "
         "SmallInt, Word, AutoInc, Integer, LargeInt, Currency, Float, "
         "or BCD expression but instead found D in filter expression",
         6},
        {"CAST(S AS WIDECHAR(5)) = 'x'",
         "Expected NULL, FixedChar, GUID, String, Bytes, VarBytes, "
         "Boolean, SmallInt, Word, AutoInc, Integer, LargeInt, "
         "Currency, Float, BCD, Date, Time, Timestamp, Memo, "
         "Graphic, or BLOB expression but instead found CAST in "
         "filter expression",
         1},
        {"MOD(F, 2) = 1",
         "Expected NULL, SmallInt, Word, AutoInc, Integer, or LargeInt "
         "expression but instead found F in filter expression",
         5},
    };
    for (const TCase &Case : Cases) {
        try {
            Record.Verified(Case.Text);
            // Reached only when verification did not throw. ADD_FAILURE is non-fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "verified: " << Case.Text;
        } catch (const EArcaEngineError &Error) {
            // Code, text and column are checked separately, so a right message with a wrong
            // position still fails.
            EXPECT_EQ(Error.ErrorCode(), ARCA_INVALIDFILTER) << Case.Text;
            EXPECT_EQ(Error.ErrorMessage(), Case.Message) << Case.Text;
            EXPECT_EQ(Error.ErrorColumn(), Case.Column) << Case.Text;
        }
    }
    EXPECT_NO_THROW(Record.Verified("IF(Y, '', 'x') = 'x'"));
    EXPECT_NO_THROW(Record.Verified("CAST(NULL AS DATE) = D"));
    // Wide strings, refused by CAST, have their own length limit.
    TExpressionVerifier Verifier;
    Verifier.ErrorCode = ARCA_SQLPARSE;
    // The context ends the message after "in", where the cases above have "filter expression".
    Verifier.ErrorContext = "SQL statement";
    TExpToken Wide;
    Wide.DataType = ftString;
    Wide.SubType = fstWideChar;
    // The length of a type token is its argument 1. The value 300 lies between the two limits,
    // over 256 but under 512, so it is refused only if the wide limit is applied.
    auto Length = std::make_unique<TExpToken>();
    Length->TokenType = etCONST;
    Length->DataType = ftInteger;
    Length->SetInt32(300);
    Length->Line = 1;
    // Ownership of the length node moves into Wide, so Length must not be used after this line.
    Wide.SetArgumentExpToken(1, std::move(Length));
    try {
        Verifier.VerifyDataTypeToken(Wide);
        ADD_FAILURE();
    } catch (const EArcaEngineError &Error) {
        EXPECT_EQ(Error.ErrorMessage(), "Length argument must be greater than 0 and less than or "
                                        "equal to 256 in SQL statement");
    }
    // A timestamp is an accepted source for DATE, whereas the table above has a date refused as a
    // source for INTEGER.
    EXPECT_NO_THROW(Record.Verified("CAST(TS AS DATE) = D"));
}

} // namespace
} // namespace cursor::testing
