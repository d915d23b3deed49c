/*
 * Checks the storage layer's text helpers against fixed inputs: LIKE patterns and wildcards,
 * quoting, searching and replacing, character sets, SQL type names and Linux paths. Several tests
 * loop over a table of cases and print the failing pair; the others call the helpers one by one.
 * No state passes from one test to another. Many expectations record edge rules, such as what an
 * empty text, an oversized count or an absent match gives.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "tables/storage/file_headers.h"
#include "tables/storage/values/string_utils.h"

using namespace storage;

TEST(IsLike, PatternsAgainstValues)
{
    // An Escape of 0 means that the pattern has no escape character.
    struct TCase {
        const char *Value, *Pattern;
        char Escape;
        bool Expected;
    };
    // An empty value matches one percent sign but not two. In "xyyz" against "x%y%z" the first y
    // is not followed by z, so the matcher must let the percent sign take in the second y. "xyz!"
    // fails because text is left over after the last literal. An escaped percent sign or
    // underscore stands only for itself.
    const TCase Cases[] = {
        {"", "%", 0, true},
        {"", "_", 0, false},
        {"", "%%", 0, false},
        {"", "", 0, true},
        {"abc", "abc", 0, true},
        {"abc", "ab", 0, false},
        {"ab", "abc", 0, false},
        {"abc", "a_c", 0, true},
        {"abc", "a%", 0, true},
        {"abc", "%c", 0, true},
        {"Abc", "abc", 0, false},
        {"x12y34y56z", "x%y%z", 0, true},
        {"xyyz", "x%y%z", 0, true},
        {"xyz!", "x%y%z", 0, false},
        {"aXbXc", "a%b%c", 0, true},
        {"12%", "12\\%", '\\', true},
        {"123", "12\\%", '\\', false},
        {"12%x", "12\\%", '\\', false},
        {"a_b", "a\\_b", '\\', true},
        {"axb", "a\\_b", '\\', false},
        {"mississippi", "%iss%ppi", 0, true},
        {"mississippi", "%issip%", 0, true},
        {"mississippi", "%ssx%", 0, false},
        {"x", "%x%", 0, true},
        {"", "%x%", 0, false},
        {"abxcd", "%bxc%", 0, true},
        {"abxc", "%bxcd%", 0, false},
        {"ab%cd", "%b\\%c%", '\\', true},
        {"abxcd", "%b\\%c%", '\\', false},
        {"abxcd", "%b_c%", 0, true},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(IsLike(0, Case.Value, Case.Pattern, Case.Escape), Case.Expected)
            << Case.Value << " LIKE " << Case.Pattern;
}

TEST(IsLike, LocaleComparisonIgnoresAccentsButNotCase)
{
    // The accented letters are single bytes: E0 is a with a grave accent and E9 is e with an acute
    // one in the Western code page.
    const int32_t Italian = 0x0410;
    EXPECT_TRUE(IsLike(Italian, "citt\xE0", "citta", 0));
    EXPECT_TRUE(IsLike(Italian, "perch\xE9", "perc%e", 0));
    EXPECT_FALSE(IsLike(Italian, "Citta", "citta", 0));
    // The pair that matched under the Italian locale fails under locale 0, so ignoring accents
    // comes from the locale comparison.
    EXPECT_FALSE(IsLike(0, "citt\xE0", "citta", 0));
}

TEST(MatchWildcard, StarsQuestionsAndCase)
{
    struct TCase {
        const char *Text, *Pattern;
        bool SQLStyle, CaseSensitive;
        bool Expected;
    };
    // The SQLStyle flag decides which characters are wildcards: "a_c" matches "abc" only with it
    // set, as otherwise the underscore is literal. The backslash passed in the call below makes
    // the star in "t\\*1" literal, so "tx1" fails.
    const TCase Cases[] = {
        {"omizone.dat", "*.dat", false, false, true},
        {"OMIZONE.DAT", "*.dat", false, false, true},
        {"OMIZONE.DAT", "*.dat", false, true, false},
        {"omizone.idx", "*.dat", false, false, false},
        {"", "*", false, false, true},
        {"", "", false, false, true},
        {"a", "", false, false, false},
        {"abc", "a%", true, false, true},
        {"abc", "a_c", true, false, true},
        {"abc", "a_c", false, false, false},
        {"a.b.dat", "*.*.dat", false, false, true},
        {"t*1", "t\\*1", false, false, true},
        {"tx1", "t\\*1", false, false, false},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(MatchWildcard(Case.Text, Case.Pattern, Case.SQLStyle, Case.CaseSensitive, "\\"),
                  Case.Expected)
            << Case.Text << " ~ " << Case.Pattern;
}

TEST(StringUtils, QuotedLiteralsWithControlCharacters)
{
    // A control character leaves the quotes and becomes # with its decimal code, joined by plus
    // signs. A text that starts with one gets an empty literal in front, and codes at the end do
    // not open a new pair of quotes.
    const std::pair<std::string, std::string> Cases[] = {
        {"", "''"},
        {"abc", "'abc'"},
        {"l'uno", "'l''uno'"},
        {"a\rb", "'a'+#13+'b'"},
        {"\ta", "''+#9+'a'"},
        {"a\r\n", "'a'+#13+#10"},
    };
    for (const auto &[Text, Literal] : Cases)
        EXPECT_EQ(StringToQuotedLiteral(Text), Literal);
}

TEST(StringUtils, UndoubleQuotesByKind)
{
    EXPECT_EQ(UndoubleQuotes('"', "a\"\"b''c"), "a\"b''c");
    EXPECT_EQ(UndoubleQuotes('\'', "a\"\"b''c"), "a\"\"b'c");
    // A kind of 0 reduces doubled quotes of both sorts, while a given quote character leaves the
    // other sort alone.
    EXPECT_EQ(UndoubleQuotes(0, "a\"\"b''c"), "a\"b'c");
    // Each pair is reduced once: four quotes give two, which are not reduced again.
    EXPECT_EQ(UndoubleQuotes(0, "''''"), "''");
}

TEST(StringUtils, PositionsAndParts)
{
    // Positions count from 1, which leaves 0 free to mean not found.
    EXPECT_EQ(PosString("lo", "hello lo"), 4);
    EXPECT_EQ(LastPosString("lo", "hello lo"), 7);
    EXPECT_EQ(PosString("x", "hello"), 0);
    EXPECT_EQ(PadLeft("7", 3, '0'), "007");
    // The width is a minimum, so a longer text is returned uncut.
    EXPECT_EQ(PadLeft("1234", 3, '0'), "1234");
    EXPECT_EQ(ReplicateString("ab", 0), "");
    EXPECT_EQ(ReplicateString("ab", 3), "ababab");
    EXPECT_EQ(MidString("abcdef", 5, 10), "ef");
    EXPECT_EQ(LeftString("abc", 5), "abc");
    EXPECT_EQ(RemoveLineBreaks("a\r\nb\n"), "ab");

    char Buffer[64];
    // A count of 0 still gives one copy here, unlike ReplicateString above, which gives an empty
    // text.
    EXPECT_STREQ(StrReplicate("ab", 0, Buffer), "ab");
    EXPECT_STREQ(StrReplicate("ab", 3, Buffer), "ababab");
    EXPECT_STREQ(StrRightChars("abcdef", 2, Buffer), "ef");
    // Asking for more characters than there are gives an empty text, whereas LeftString returns
    // the whole of it.
    EXPECT_STREQ(StrRightChars("ab", 3, Buffer), "");
    EXPECT_STREQ(StrCopyLength("abcdef", 3, Buffer), "abc");
    EXPECT_EQ(StrPosIndex("cd", "abcdcd"), 3);
    EXPECT_EQ(StrPosIndex("", "abc"), 0);
    // Matches do not overlap: "aaaaa" holds two pairs and a single a, so the replaced text is
    // "bba" with length 3.
    EXPECT_EQ(StrCountOccurrences("aa", "aaaaa"), 2);
    EXPECT_EQ(StrReplacedLength("aa", "b", "aaaaa"), 3u);
    EXPECT_STREQ(StrReplaceAll("aa", "b", "aaaaa", Buffer), "bba");
    // The search must go on behind the inserted text; looking at it again would find the same
    // letter without end.
    EXPECT_STREQ(StrReplaceAll("a", "a", "banana", Buffer), "banana");
    std::strcpy(Buffer, "--x--");
    StrTrimLeftChar(Buffer, '-');
    EXPECT_STREQ(Buffer, "x--");
    std::strcpy(Buffer, "--x--");
    StrTrimChar(Buffer, '-');
    EXPECT_STREQ(Buffer, "x");
}

TEST(StringUtils, CharacterClassesAndSets)
{
    EXPECT_TRUE(IsIdentStartChar('_'));
    EXPECT_TRUE(IsIdentStartChar('\x80'));
    EXPECT_FALSE(IsIdentStartChar('\xFF'));
    EXPECT_FALSE(IsIdentStartChar('1'));
    EXPECT_TRUE(IsIdentChar('1'));
    EXPECT_TRUE(IsIdentSpecialChar('@'));
    EXPECT_TRUE(IsOperatorChar('`'));
    EXPECT_FALSE(IsOperatorChar('\0'));
    // The explicit length 4 takes the zero character into the set's source. The text made from the
    // set comes back in character order and without that zero.
    const TCharSet Set = StringToCharSet(std::string("cab\0", 4));
    EXPECT_EQ(CharSetToString(Set), "abc");
    uint32_t Flags = 0;
    // Flag numbers wrap at 32 bits: 33 lands on bit 1, which gives the value 2 and is why flag 1
    // reads as set.
    SetFlag(Flags, 33, true);
    EXPECT_EQ(Flags, 2u);
    EXPECT_TRUE(FlagIsSet(Flags, 1));
    SetFlag(Flags, 1, false);
    EXPECT_EQ(Flags, 0u);
}

TEST(StringUtils, SQLNamesOfTypes)
{
    struct TCase {
        uint8_t Type, SubType;
        uint16_t Size;
        uint8_t Decimals;
        const char *Name;
    };
    // For character types the stored size is one more than the declared length, so 21 becomes
    // VARCHAR(20), while byte types print it unchanged. The unknown type 99 gives an empty name.
    const TCase Cases[] = {
        {ftString, 0, 21, 0, "VARCHAR(20)"},   {ftString, fstFixedChar, 11, 0, "CHAR(10)"},
        {ftString, fstGuid, 39, 0, "GUID"},    {ftBlob, fstMemo, 8, 0, "MEMO"},
        {ftBlob, fstGraphic, 8, 0, "GRAPHIC"}, {ftInteger, fstAutoInc, 4, 0, "AUTOINC"},
        {ftFloat, fstMoney, 8, 0, "MONEY"},    {ftBcd, 0, 34, 2, "DECIMAL(0,2)"},
        {ftBytes, 0, 16, 0, "BYTES(16)"},      {ftVarBytes, 0, 16, 0, "VARBYTES(16)"},
        {ftLargeInt, 0, 8, 0, "LARGEINT"},     {99, 0, 0, 0, ""},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(DataTypeToSQLName(Case.Type, Case.SubType, Case.Size, Case.Decimals), Case.Name);
}

TEST(FileNames, LinuxPathsAndExtensions)
{
    // Despite its name the helper appends a forward slash, after trimming blanks. An empty path
    // stays empty, as a slash alone would mean the root folder.
    EXPECT_EQ(AddTrailingBackslash(" /data/tabelle "), "/data/tabelle/");
    EXPECT_EQ(AddTrailingBackslash("/data/"), "/data/");
    EXPECT_EQ(AddTrailingBackslash(""), "");
    // Removes a single slash, where the next helper removes the whole run.
    EXPECT_EQ(RemoveTrailingBackslash("/data//"), "/data/");
    EXPECT_EQ(TrimTrailingBackslashes("/data//"), "/data");
    EXPECT_EQ(TrimBackslashes(" //Memory/ "), "Memory");
    EXPECT_EQ(SlashesToBackslashes("dati\\tabelle"), "dati/tabelle");
    // Case and surrounding slashes are ignored, but the whole name has to match, so "Memory2" is
    // refused.
    EXPECT_TRUE(IsMemoryDirectory("/MEMORY/"));
    EXPECT_FALSE(IsMemoryDirectory("Memory2"));

    EXPECT_FALSE(IsPathQualified("OMIZONE"));
    EXPECT_TRUE(IsPathQualified("./OMIZONE"));
    EXPECT_TRUE(IsPathQualified("/data/OMIZONE"));

    // The dot belongs to a folder name, so there is no extension to remove.
    EXPECT_EQ(RemoveFileExt("/a.b/omi"), "/a.b/omi");
    EXPECT_EQ(RemoveFileExt("/a/omi.dat"), "/a/omi");
    EXPECT_EQ(RemoveFileExt("/a/omi.dat", ".DAT"), "/a/omi");
    // A named extension is removed only if it is the one present, compared without regard to case.
    EXPECT_EQ(RemoveFileExt("/a/omi.idx", ".dat"), "/a/omi.idx");
    EXPECT_EQ(ExtractFileNameNoExt("/a/omi.dat", ".dat"), "omi");
    EXPECT_EQ(ExtractFileNameNoExt("/a/omi.idx", ".dat"), "omi.idx");

    EXPECT_EQ(ForceFileExt("omizone", ".dat", ".idx"), "omizone.idx");
    EXPECT_EQ(ForceFileExt("omizone.DAT", ".dat", ".idx"), "omizone.idx");
    // Only the expected extension is replaced; another one counts as part of the name and the new
    // one is appended.
    EXPECT_EQ(ForceFileExt("omizone.old", ".dat", ".dat"), "omizone.old.dat");
}
