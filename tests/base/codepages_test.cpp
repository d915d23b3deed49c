/*
 * Checks the conversions between Unicode and the single-byte pages CP1252 and CP850, first byte by
 * byte, then on whole UTF-8 strings, and last the change of case within CP1252. Characters that a
 * page lacks are treated in two ways: utf8ToCp1252 puts a question mark, while utf8ToCp850 returns
 * false.
 */
#include "base/codepages.h"

#include <gtest/gtest.h>

namespace {

struct ByteCase {
    uint8_t byte;
    char16_t cp1252;
    char16_t cp850;
};

// Bytes where the two pages and Latin-1 disagree, which is where mistakes hide.
const ByteCase kBytes[] = {
    {0x41, u'A', u'A'},       {0x80, u'€', u'Ç'},     {0x85, u'…', u'à'},
    {0x8A, u'Š', u'è'},       {0x81, 0x0081, u'ü'},  {0x9F, u'Ÿ', u'ƒ'},
    {0xA0, 0x00A0, u'á'},     {0xE0, u'à', u'Ó'},     {0xFF, u'ÿ', 0x00A0},
};

TEST(CodePages, BytesDecodeToTheirCharacters)
{
    for (const auto &c : kBytes) {
        EXPECT_EQ(base::cp1252ToUnicode(c.byte), c.cp1252) << int(c.byte);
        EXPECT_EQ(base::cp850ToUnicode(c.byte), c.cp850) << int(c.byte);
    }
}

// Bytes without a character in CP1252, such as 0x81, must map to a code of their own (U+0081), or
// they could not come back.
TEST(CodePages, EveryByteRoundTrips)
{
    for (int b = 0; b < 256; ++b) {
        uint8_t back = 0;
        ASSERT_TRUE(base::unicodeToCp1252(base::cp1252ToUnicode(uint8_t(b)), back));
        EXPECT_EQ(back, b);
        ASSERT_TRUE(base::unicodeToCp850(base::cp850ToUnicode(uint8_t(b)), back));
        EXPECT_EQ(back, b);
    }
}

TEST(CodePages, Utf8Conversions)
{
    EXPECT_EQ(base::cp1252ToUtf8("Citt\xE0 \x80"), "Città €");
    // The emoji takes four bytes in UTF-8 but gives a single question mark.
    EXPECT_EQ(base::utf8ToCp1252("Città € 😀"), "Citt\xE0 \x80 ?");
    EXPECT_EQ(base::cp850ToUtf8("perch\x82 \x85"), "perché à");
    std::string out;
    EXPECT_TRUE(base::utf8ToCp850("àèìòù", out));
    EXPECT_EQ(out, "\x85\x8A\x8D\x95\x97");
    EXPECT_FALSE(base::utf8ToCp850("€", out)) << "the euro sign is not in CP850";
}

TEST(CodePages, MalformedUtf8BecomesReplacementWithoutOverrun)
{
    const std::string cases[] = {"\xC3", "\xE2\x82", "\xFF", "\xC0\x80", "\xED\xA0\x80"};
    for (const auto &s : cases) {
        // Each bad sequence must advance by exactly one byte, even when more follow, so a reading
        // loop always moves on and never passes the end.
        size_t pos = 0;
        EXPECT_EQ(base::nextUtf8(s, pos), char32_t(0xFFFD));
        EXPECT_EQ(pos, 1u);
    }
}

TEST(CodePages, CasePairs)
{
    // Most pairs lie 0x20 apart, but ÿ (0xFF) and Ÿ (0x9F) do not.
    struct {
        uint8_t lower, upper;
    } pairs[] = {{'a', 'A'}, {0xE0, 0xC0}, {0xFE, 0xDE}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    for (const auto &p : pairs) {
        EXPECT_EQ(base::cp1252ToUpper(p.lower), p.upper);
        EXPECT_EQ(base::cp1252ToLower(p.upper), p.lower);
    }
    for (uint8_t same : {uint8_t(0xDF), uint8_t(0xF7), uint8_t(0xD7), uint8_t(0xB5), uint8_t('1')}) {
        EXPECT_EQ(base::cp1252ToUpper(same), same);
        EXPECT_EQ(base::cp1252ToLower(same), same);
    }
}

} // namespace
