/*
 * Evaluates expressions against the one record of the fixture and compares the results as text.
 * Most tests pass a table of cases to ExpectValues, which has TRecordFixture::Value parse, verify
 * and compute each one. The others expect an exception and check its message or code. The tables
 * together describe the rules for NULL, overflow, mixed types and out-of-range arguments that a
 * change in the evaluator has to keep.
 */
#include "expression_fixture.h"

#include "tables/cursor/expressions/expression_evaluator.h"
#include "tables/storage/engine.h"

#include <gtest/gtest.h>

namespace cursor::testing
{
namespace
{

using namespace storage;

// Value is written as ValueText prints it: strings in single quotes, NULL bare, and a BCD followed
// by a slash and its number of decimals, as in 13.34/2.
struct TValueCase {
    const char *Text;
    const char *Value;
};

// One record serves all the cases, since evaluating copies field values into a tree parsed anew
// for each text. A mismatch prints the expression and the loop goes on.
void ExpectValues(std::initializer_list<TValueCase> Cases)
{
    TRecordFixture Record;
    for (const TValueCase &Case : Cases)
        EXPECT_EQ(Record.Value(Case.Text), Case.Value) << Case.Text;
}

// Comparisons give TRUE or FALSE here, not NULL. Two NULLs are equal, so N >= N holds, while a
// NULL number against a value satisfies only <>. Strings differ in order: E counts as the empty
// text, so E <= 'a' is TRUE. W holds 65535 and must be read unsigned to exceed I. D against TS is
// midnight against noon of the same day.
TEST(ExpressionEvaluatorTest, ComparisonsFollowTheNullRules)
{
    ExpectValues({
        {"NULL = NULL", "TRUE"},
        {"NULL <> NULL", "FALSE"},
        {"I > NULL", "FALSE"},
        {"I >= NULL", "FALSE"},
        {"N >= N", "TRUE"},
        {"N = 1", "FALSE"},
        {"N <> 1", "TRUE"},
        {"N < 1", "FALSE"},
        // A NULL string orders as the empty one.
        {"E >= ''", "TRUE"},
        {"E > ''", "FALSE"},
        // The empty literal is a NULL constant.
        {"E = ''", "TRUE"},
        {"E <= 'a'", "TRUE"},
        {"E = SUBSTRING('a' FROM 2)", "TRUE"},
        {"E = S", "FALSE"},
        {"NOT B", "TRUE"},
        {"B OR TRUE", "TRUE"},
        {"Y OR 1 / 0 = 1", "TRUE"},
        {"B AND Y", "FALSE"},
        // Values of mixed types.
        {"I = 7.0", "TRUE"},
        {"W > I", "TRUE"},
        {"Q < I", "TRUE"},
        {"C > 12", "TRUE"},
        {"C = 12.34", "TRUE"},
        {"D < TS", "TRUE"},
        {"D = '2024-03-01'", "TRUE"},
        {"T > '09:59:59'", "TRUE"},
        {"S = 'abc'", "TRUE"},
        {"S < 'abd'", "TRUE"},
        {"Y = 5", "TRUE"},
    });
}

// Integers wrap within their width: 2147483647 * 2 is 4294967294, whose low 32 bits read as -2,
// and L * 8388608 is 2^40 * 2^23 = 2^63, one past the largest 64-bit value. MOD takes the sign of
// the dividend. The smallest integer MOD -1 needs care because the plain C++ operation overflows;
// 0 is expected. C * C is 152.2756, rounded to the two decimals of C.
TEST(ExpressionEvaluatorTest, ArithmeticWrapsAndDividesByZeroToNull)
{
    ExpectValues({
        {"7 / 2", "3.5"},
        {"MOD(7, -2)", "1"},
        {"MOD(-7, 2)", "-1"},
        {"I / 0", "NULL"},
        {"MOD(I, 0)", "NULL"},
        {"F / 0", "NULL"},
        {"2147483647 + 1", "-2147483648"},
        {"2147483647 * 2", "-2"},
        {"-2147483647 - 2", "2147483647"},
        {"9223372036854775807 + 1", "-9223372036854775808"},
        {"L * 8388608", "-9223372036854775808"},
        {"MOD(-9223372036854775807 - 1, -1)", "0"},
        {"MOD(-2147483647 - 1, -1)", "0"},
        {"-(-2147483647 - 1)", "-2147483648"},
        {"I + L", "1099511627783"},
        {"I + N", "NULL"},
        {"W + 1", "65536"},
        {"Q * I", "14"},
        {"C + 1", "13.34/2"},
        {"C * C", "152.28/2"},
        {"'x' + E + 'y'", "'xy'"},
        {"S || S", "'abcabc'"},
    });
}

// A number added to a date counts days, one added to a time or timestamp counts milliseconds. D -
// D2 is 29 because February 2024 has 29 days, and TS - D is the 12 hours from midnight to noon. A
// time plus a whole day is not brought back into the day, or T + 86400000 - T would give 0.
TEST(ExpressionEvaluatorTest, DatesTimesAndTimestampsMoveByDaysAndMilliseconds)
{
    ExpectValues({
        {"D - D2", "29"},
        {"D + 1", "2024-03-02"},
        {"1 + D", "2024-03-02"},
        {"D - 1", "2024-02-29"},
        {"T + 86400000 - T", "86400000"},
        {"TS + 1 - TS", "1"},
        {"TS - D", "43200000"},
    });
}

// A NULL text matches no pattern, not even '%', and so NOT LIKE is TRUE for it. In 'a!%%' the
// escape makes the first % a plain character and leaves the second a wildcard, so 'a%c' matches
// and 'abc' does not. IN follows the equality rule, by which NULL is found in a list holding NULL.
TEST(ExpressionEvaluatorTest, LikeInAndBetween)
{
    ExpectValues({
        {"S LIKE 'a%'", "TRUE"},
        {"S LIKE '_b_'", "TRUE"},
        {"S LIKE 'A%'", "FALSE"},
        {"E LIKE '%'", "FALSE"},
        {"E NOT LIKE 'A%'", "TRUE"},
        {"'a%c' LIKE 'a!%%' ESCAPE '!'", "TRUE"},
        {"'abc' LIKE 'a!%%' ESCAPE '!'", "FALSE"},
        {"I IN (1, 7)", "TRUE"},
        {"I NOT IN (1, 2)", "TRUE"},
        {"NULL IN (1, NULL)", "TRUE"},
        {"N IN (1, 2)", "FALSE"},
        {"I BETWEEN 1 AND 7", "TRUE"},
        {"I NOT BETWEEN 8 AND 9", "TRUE"},
        {"D BETWEEN '2024-01-01' AND '2024-12-31'", "TRUE"},
    });
}

// An empty result comes out as NULL. LEFT accepts a count beyond the text, whereas RIGHT('AB', 3)
// gives NULL. OCCURS counts matches that do not overlap: 'AA' is in 'AAAA' twice, not three times.
// REPLACE does not search what it has inserted, and it may lengthen the text: 'ABA' becomes BB, B,
// BB.
TEST(ExpressionEvaluatorTest, StringFunctionsSizeTheirResultsAndGiveNullForEmpty)
{
    // The LOWER literals are split after the hex escapes, because C++ would otherwise take the
    // following B or b as one more hex digit.
    ExpectValues({
        {"SUBSTRING('ABCDEF' FROM 3 FOR 2)", "'CD'"},
        {"SUBSTRING('ABCDEF' FROM 0)", "'ABCDEF'"},
        {"SUBSTRING('ABCDEF' FROM 7)", "NULL"},
        {"SUBSTRING('ABCDEF' FROM 2 FOR -1)", "NULL"},
        {"RIGHT('AB', 3)", "NULL"},
        {"LEFT('AB', 3)", "'AB'"},
        {"LEFT('AB', 0)", "NULL"},
        {"TRIM(BOTH 'x' FROM 'xxAxx')", "'A'"},
        {"TRIM(BOTH 'x' FROM 'xxx')", "NULL"},
        {"RTRIM('a  ')", "'a'"},
        {"POS('B' IN 'ABAB')", "2"},
        {"OCCURS('AA' IN 'AAAA')", "2"},
        {"POS('B' IN E)", "0"},
        {"REPLACE('A' WITH 'BB' IN 'ABA')", "'BBBBB'"},
        {"REPLACE(E WITH 'x' IN 'ABA')", "'ABA'"},
        {"LENGTH(E)", "0"},
        {"LENGTH(S)", "3"},
        {"UPPER(S)", "'ABC'"},
        {"LOWER('\xC0"
         "B')",
         "'\xE0"
         "b'"},
        {"REPEAT('ab', 3)", "'ababab'"},
        {"REPEAT('ab', -3)", "NULL"},
        {"CONCAT(E, 'x')", "'x'"},
    });
}

// ROUND takes halves away from zero. ROUND(C, 1) changes the value to 12.3 but keeps the two
// decimals of the type. CEILING and FLOOR go beyond 32 bits, and 1E300 stops at the largest 64-bit
// integer. 90061001 is 86400000 + 3600000 + 60000 + 1000 + 1, one of each unit, so a function that
// forgets to remove the larger units shows a value other than 1.
TEST(ExpressionEvaluatorTest, NumberFunctions)
{
    ExpectValues({
        {"ROUND(2.5)", "3"},
        {"ROUND(-2.5)", "-3"},
        {"TRUNCATE(-2.7)", "-2"},
        {"ROUND(I)", "7"},
        {"ROUND(2.789 TO 1)", "2.8"},
        {"TRUNCATE(2.789, 1)", "2.7"},
        {"ROUND(2.789, (-1))", "2.789"},
        {"ROUND(C, 1)", "12.3/2"},
        {"ABS(-2147483647 - 1)", "-2147483648"},
        {"ABS(-F)", "2.5"},
        {"CEILING(2.1)", "3"},
        {"FLOOR(-2.1)", "-3"},
        {"CEILING(5000000000.5)", "5000000001"},
        {"FLOOR(-5000000000.5)", "-5000000001"},
        {"CEILING(1E300)", "9223372036854775807"},
        {"FLOOR(L)", "1099511627776"},
        {"SIGN(-F)", "-1"},
        {"LOG(0)", "NULL"},
        {"ACOS(2)", "NULL"},
        {"SQRT(N)", "NULL"},
        {"POWER(2, 10)", "1024"},
        {"DEGREES(PI)", "180"},
        {"DAYSFROMMSECS(90061001)", "1"},
        {"HOURSFROMMSECS(90061001)", "1"},
        {"MINSFROMMSECS(90061001)", "1"},
        {"SECSFROMMSECS(90061001)", "1"},
        {"MSECSFROMMSECS(90061001)", "1"},
    });
}

// SQRT(-1) raises an error, unlike LOG(0) and ACOS(2), which give NULL. F * 1E308 is 2.5E308,
// above the largest double of about 1.8E308.
TEST(ExpressionEvaluatorTest, FloatingFaultsRaiseTheirOwnErrors)
{
    TRecordFixture Record;
    struct TFault {
        const char *Text;
        const char *Message;
    };
    for (const TFault &Fault : {TFault{"SQRT(-1)", "Invalid floating point operation"},
                                TFault{"F * 1E308", "Floating point overflow"},
                                TFault{"POWER(10, 400)", "Floating point overflow"},
                                TFault{"1E308 + 1E308", "Floating point overflow"}}) {
        try {
            Record.Value(Fault.Text);
            // Reached only when no exception came. An exception of another type is not caught
            // below and ends the test as a failure.
            ADD_FAILURE() << Fault.Text;
        } catch (const EFloatingPointError &Error) {
            EXPECT_STREQ(Error.what(), Fault.Message) << Fault.Text;
        }
    }
}

// Weeks follow ISO numbering: 1 January 2021 was a Friday and belongs to week 53 of 2020. Days of
// the week run from Monday as 1, so Sunday 2024-03-03 gives 7. DAYOFYEAR is 31 + 29 + 1 = 61. A
// part the type does not have reads as 0. A NULL condition takes the ELSE branch, and a cast that
// cannot succeed, like 1E10 to a 32-bit integer, gives NULL.
TEST(ExpressionEvaluatorTest, DatesAndConditionals)
{
    ExpectValues({
        {"EXTRACT(WEEK FROM '2021-01-01')", "53"},
        {"EXTRACT(DAYOFWEEK FROM '2024-03-03')", "7"},
        {"EXTRACT(HOUR FROM D)", "0"},
        {"EXTRACT(HOUR FROM TS)", "12"},
        {"EXTRACT(YEAR FROM T)", "0"},
        {"EXTRACT(DAYOFYEAR FROM D)", "61"},
        {"IF(B THEN 1 ELSE 2)", "2"},
        {"IF(Y, 'yes', 'no')", "'yes'"},
        {"IFNULL(N, 5, I)", "5"},
        {"COALESCE(N, NULL, I)", "7"},
        {"COALESCE(N, N)", "NULL"},
        {"NULLIF(1, 1)", "NULL"},
        {"NULLIF(N, 1)", "NULL"},
        {"NULLIF(I, 1)", "7"},
        {"CASE WHEN I > 10 THEN 'big' END", "NULL"},
        {"CASE I WHEN 1 THEN 'one' WHEN 7 THEN 'seven' ELSE 'other' END", "'seven'"},
        {"CAST('12' AS INTEGER) + 1", "13"},
        {"CAST('x' AS INTEGER)", "NULL"},
        {"CAST(1E10 AS INTEGER)", "NULL"},
        {"CAST(I AS VARCHAR(5))", "'7'"},
        {"CAST(D AS CHAR(10))", "'2024-03-01'"},
    });
}

// The first text asks for 8 * 2000000000 bytes, more than 32 bits can count, and the second for
// 100 replacements of 9000000 bytes each. The error must be the engine's own, with its code, and
// not a bad_alloc.
TEST(ExpressionEvaluatorTest, HugeStringResultsAreRefusedWith11016)
{
    TRecordFixture Record;
    for (const char *Text : {"REPEAT('abcdefgh', 2000000000)",
                             "REPLACE('a' WITH REPEAT('x', 9000000) IN REPEAT('a', 100))"}) {
        try {
            Record.Value(Text);
            ADD_FAILURE() << Text;
        } catch (const EArcaEngineError &Error) {
            EXPECT_EQ(Error.ErrorCode(), ARCA_OSENOMEM) << Text;
        }
    }
}

TEST(ExpressionEvaluatorTest, AFieldWithoutCallbackIsAnInternalError)
{
    TRecordFixture Record;
    // Verification has its field callback and succeeds; only the evaluation below goes without
    // one, so the error comes from reading the column.
    TExpTokenPtr Tree = Record.Verified("I = 1");
    try {
        EvaluateExpression(*Tree, nullptr, nullptr, nullptr, 0);
        FAIL();
    } catch (const EArcaEngineError &Error) {
        EXPECT_EQ(Error.ErrorCode(), ARCA_SQLPARSE);
        EXPECT_EQ(Error.ErrorMessage(), "Internal error: Column \"I\" specified illegally");
    }
}

} // namespace
} // namespace cursor::testing
