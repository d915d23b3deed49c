/*
 * Tests how a verified filter is prepared for evaluation, from the helpers up to the whole tree.
 * The first tests call IsTrailingWildcardPattern and CoerceConstantValue directly; for the latter,
 * PutNumber and GetNumber translate between a double in the case table and the raw bytes of a
 * field type. The later tests build a TPrepared, which verifies the text and then runs
 * PrepareFilterExpression on the result. They check that string comparisons turn into partial or
 * trivial ones, and that constants fold to the type of the field they are compared with.
 */
#include "expression_fixture.h"

#include "tables/cursor/expressions/filter_preparation.h"
#include "tables/cursor/expressions/value_conversion.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/number_utils.h"

#include "base/little_endian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cursor::testing
{
namespace
{

using namespace storage;

TEST(FilterPreparationTest, TrailingWildcardPatterns)
{
    // A pattern passes if it ends in at least one unescaped wildcard and has none before that
    // closing run. With the backslash as escape, ab\* ends in a literal star and fails, while
    // a\*b* passes because only its last star is a wildcard. The pattern a*b\** fails on its first
    // star, although its last one is a wildcard.
    const struct {
        const char *Text;
        char Escape;
        bool Expected;
    } Cases[] = {
        {"", '\0', false},      {"*", '\0', true},     {"***", '\0', true},
        {"Smi*", '\0', true},   {"Smi**", '\0', true}, {"S*mi*", '\0', false},
        {"Smi", '\0', false},   {"*mi", '\0', false},  {"ab\\*", '\\', false},
        {"a\\*b*", '\\', true}, {"\\*", '\\', false},  {"a*b\\**", '\\', false},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(IsTrailingWildcardPattern(Case.Text, '*', Case.Escape), Case.Expected)
            << Case.Text;
}

// One conversion: Source is stored as SourceType, converted to DestType and read back as a double
// to be compared with Expected. OutOfRange is the flag the conversion must report along with the
// value.
struct TCoerceCase {
    uint8_t SourceType;
    double Source; // read into the source's type below
    uint8_t DestType;
    double Expected;
    bool OutOfRange;
};

// Writes Value in the byte layout of Type. Integers go through int64_t first, because casting a
// negative double straight to an unsigned type is undefined in C++; this way -1 becomes the 16-bit
// pattern 0xFFFF.
void PutNumber(uint8_t Type, double Value, uint8_t *Buffer)
{
    switch (Type) {
    case ftBoolean:
    case ftSmallInt:
    case ftWord:
        return base::putU16(Buffer, static_cast<uint16_t>(static_cast<int64_t>(Value)));
    case ftInteger:
        return base::putU32(Buffer, static_cast<uint32_t>(static_cast<int64_t>(Value)));
    case ftLargeInt:
        return base::putI64(Buffer, static_cast<int64_t>(Value));
    case ftBcd: {
        TBcd Bcd;
        // The currency value is scaled by 10000, so 70000.5 is passed on as 700005000. Digits past
        // the fourth decimal are rounded off by llround.
        CurrencyToBcd(4, Bcd, static_cast<TCurrency>(std::llround(Value * 10000)));
        std::memcpy(Buffer, &Bcd, sizeof Bcd);
        return;
    }
    default:
        return base::putF64(Buffer, Value);
    }
}

// Inverse of PutNumber. SmallInt and Word share a case when written but not here, since the sign
// matters on reading: 0xFFFF is -1 as SmallInt and 65535 as Word.
double GetNumber(uint8_t Type, const uint8_t *Buffer)
{
    switch (Type) {
    case ftBoolean:
    case ftWord:
        return base::getU16(Buffer);
    case ftSmallInt:
        return base::getI16(Buffer);
    case ftInteger:
        return base::getI32(Buffer);
    case ftLargeInt:
        // The largest 64-bit integer has no exact double and rounds to 2^63, the value the
        // infinity case expects.
        return static_cast<double>(base::getI64(Buffer));
    case ftBcd: {
        TBcd Bcd;
        std::memcpy(&Bcd, Buffer, sizeof Bcd);
        return static_cast<double>(BcdToCurrency(Bcd)) / 10000;
    }
    default:
        return base::getF64(Buffer);
    }
}

TEST(FilterPreparationTest, ConstantsSaturateToTheirTarget)
{
    const double Inf = std::numeric_limits<double>::infinity();
    // Values beyond the target go to its nearest limit and raise the flag; NaN becomes 0, also
    // flagged. Dropping a fraction raises no flag: -2.9 gives -2, cut toward zero. SmallInt to
    // Word keeps the 16 bits, so -1 turns into 65535 unflagged, while the Integer -1 is clamped to
    // 0 and flagged. Any non-zero number becomes 1 as a Boolean, as 12 does.
    const TCoerceCase Cases[] = {
        {ftInteger, 40000, ftSmallInt, 32767, true},
        {ftInteger, -40000, ftSmallInt, -32768, true},
        {ftLargeInt, 5, ftSmallInt, 5, false},
        {ftFloat, -2.9, ftSmallInt, -2, false},
        {ftBcd, 70000.5, ftSmallInt, 32767, true},
        {ftWord, 40000, ftSmallInt, 32767, true},
        {ftSmallInt, -1, ftWord, 65535, false},
        {ftInteger, -1, ftWord, 0, true},
        {ftFloat, 1e12, ftInteger, 2147483647, true},
        {ftFloat, Inf, ftLargeInt, 9.2233720368547758e18, true},
        {ftFloat, std::nan(""), ftInteger, 0, true},
        {ftBoolean, 1, ftInteger, 1, false},
        {ftInteger, 12, ftBoolean, 1, false},
        {ftInteger, 7, ftFloat, 7, false},
        {ftFloat, 1.23456, ftBcd, 1.2346, false},
    };
    for (const TCoerceCase &Case : Cases) {
        uint8_t Source[40] = {}, Dest[40] = {};
        PutNumber(Case.SourceType, Case.Source, Source);
        bool OutOfRange = false;
        // Fatal on purpose: after a refused conversion there is no result in Dest to compare.
        ASSERT_TRUE(
            CoerceConstantValue(Case.SourceType, Source, Case.DestType, OutOfRange, Dest, 4))
            << int(Case.SourceType) << " -> " << int(Case.DestType);
        EXPECT_DOUBLE_EQ(GetNumber(Case.DestType, Dest), Case.Expected)
            << int(Case.SourceType) << " " << Case.Source << " -> " << int(Case.DestType);
        EXPECT_EQ(OutOfRange, Case.OutOfRange) << Case.Source;
    }
    uint8_t Source[8] = {}, Dest[8] = {};
    bool OutOfRange = false;
    // A pair of types with no conversion is reported by the return value, not by OutOfRange.
    // Boolean converts to Integer above, but not to Float.
    EXPECT_FALSE(CoerceConstantValue(ftBoolean, Source, ftFloat, OutOfRange, Dest, 0));
}

// Keeps the record and the prepared tree together for one test. Members are destroyed in reverse
// order, so Tree goes before Record; keep them declared this way round.
struct TPrepared {
    TRecordFixture Record;
    TExpTokenPtr Tree;
    TPrepared(const std::string &Text, bool NoPartialMatch = false, bool CaseInsensitive = false)
    {
        // This tree dies at the end of the constructor, while Tree is read later by the tests, so
        // the prepared tree has to stand without it.
        TExpTokenPtr Verified = Record.Verified(Text);
        Tree = PrepareFilterExpression(*Verified, nullptr, nullptr, NoPartialMatch, CaseInsensitive,
                                       0);
    }
};

TEST(FilterPreparationTest, ComparisonsBecomePartialOrTrivial)
{
    // A trailing wildcard is cut off and the length of what remains becomes PartialLength: 'ab*'
    // turns into "ab" with 2. The star keeps its place in the constant when partial matching is
    // off, when it is not at the end, or when the operator is "<". For LIKE the escape is resolved
    // first, so 'a!%b%' leaves the three characters a%b. A pattern of wildcards alone ends as a
    // comparison of Booleans.
    const struct {
        const char *Text;
        bool NoPartialMatch;
        bool CaseInsensitive;
        TExpTokenType Type;
        int32_t PartialLength;
        bool CaseMark;
        const char *Constant; // the right side's text, "" for TRUE
    } Cases[] = {
        {"S = 'ab*'", false, false, etCOMPARE, 2, false, "ab"},
        {"S = 'ab*'", true, false, etCOMPARE, 0, false, "ab*"},
        {"S = 'a*b'", false, false, etBINARY, 0, false, "a*b"},
        {"S = 'abc'", false, true, etCOMPARE, 0, true, "abc"},
        {"S < 'ab*'", false, false, etBINARY, 0, false, "ab*"},
        {"S = '**'", false, false, etBINARY, 0, false, ""},
        {"S LIKE 'ab%'", false, false, etCOMPARE, 2, false, "ab"},
        {"S LIKE '%%'", false, false, etBINARY, 0, false, ""},
        {"S NOT LIKE 'a!%b%' ESCAPE '!'", false, false, etCOMPARE, 3, false, "a%b"},
        {"UPPER(S) = UPPER('ab')", false, false, etBINARY, 0, true, "AB"},
    };
    for (const auto &Case : Cases) {
        TPrepared Prepared(Case.Text, Case.NoPartialMatch, Case.CaseInsensitive);
        const TExpToken &Node = *Prepared.Tree;
        EXPECT_EQ(Node.TokenType, Case.Type) << Case.Text;
        EXPECT_EQ(Node.PartialLength, Case.PartialLength) << Case.Text;
        EXPECT_EQ(Node.CaseInsensitive, Case.CaseMark) << Case.Text;
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(Node.RightExpToken(), nullptr) << Case.Text;
        const TExpToken &Right = *Node.RightExpToken();
        if (*Case.Constant)
            EXPECT_EQ(Right.AsString(), Case.Constant) << Case.Text;
        else
            EXPECT_TRUE(Right.DataType == ftBoolean && Right.AsInt16() == 1 &&
                        Node.LeftExpToken()->DataType == ftBoolean)
                << Case.Text;
    }
    // Patterns that LIKE alone can match stay LIKE.
    for (const char *Text : {"S LIKE 'a_c%'", "S LIKE 'a%c%'", "S LIKE '%c'"})
        EXPECT_EQ(TPrepared(Text).Tree->TokenType, etEXTBINARY) << Text;
}

TEST(FilterPreparationTest, ConstantsFoldToTheFieldsType)
{
    {
        // Beyond the SMALLINT range: saturated, and the comparison decided
        // by the range, so that no record holding 32,767 passes "= 40000".
        TPrepared Prepared("Q < 40000");
        // The operator has to change with the constant. 32767 is less than 40000, so "Q < 32767"
        // would lose a record that "Q < 40000" accepts; "<=" keeps it.
        EXPECT_EQ(Prepared.Tree->TokenOperator, eoLE);
        const TExpToken &Right = *Prepared.Tree->RightExpToken();
        EXPECT_EQ(Right.DataType, ftSmallInt);
        EXPECT_EQ(Right.AsInt16(), 32767);
        // No SMALLINT reaches 40000 or goes down to -40000, so each of these has the same answer
        // for every value in the range and the whole node folds to a constant.
        const struct {
            const char *Text;
            bool Value;
        } Decided[] = {{"Q = 40000", false},
                       {"Q <> 40000", true},
                       {"Q >= 40000", false},
                       {"Q <= -40000", false},
                       {"Q IN (40000, -40000)", false},
                       {"Q NOT IN (40000)", true},
                       {"Q BETWEEN 40000 AND 50000", false},
                       {"Q NOT BETWEEN -50000 AND -40000", true}};
        for (const auto &Case : Decided) {
            TPrepared Folded(Case.Text);
            EXPECT_EQ(Folded.Tree->TokenType, etCONST) << Case.Text;
            EXPECT_EQ(Folded.Tree->AsInt16(), Case.Value ? 1 : 0) << Case.Text;
        }
        // Argument 0 is the tested operand and the list follows it. The unreachable 40000 is
        // dropped, which leaves Q and 2.
        EXPECT_EQ(TPrepared("Q IN (40000, 2)").Tree->ArgumentCount(), 2);
    }
    {
        // A bare integer field stands for "= TRUE", which is "= 1".
        TPrepared Prepared("Q");
        const TExpToken &Right = *Prepared.Tree->RightExpToken();
        EXPECT_EQ(Right.DataType, ftSmallInt);
        EXPECT_EQ(Right.AsInt16(), 1);
    }
    {
        // Arguments 1 and 2 are the bounds. Both are computed first and then converted to the
        // integer type of I, so 2.9 * 2 = 5.8 is cut to 5.
        TPrepared Prepared("I BETWEEN 1 + 1 AND 2.9 * 2");
        const TExpToken &Node = *Prepared.Tree;
        EXPECT_EQ(Node.GetArgumentExpToken(1)->AsInt32(), 2);
        EXPECT_EQ(Node.GetArgumentExpToken(2)->AsInt32(), 5);
    }
    {
        // Folding works upward without any field: 1 = 0 gives FALSE, and NOT turns that into the
        // constant 1.
        TPrepared Prepared("NOT (1 = 0)");
        EXPECT_EQ(Prepared.Tree->TokenType, etCONST);
        EXPECT_EQ(Prepared.Tree->AsInt16(), 1);
    }
}

} // namespace
} // namespace cursor::testing
