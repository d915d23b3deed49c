/*
 * Pins the locale layer of the storage engine: the catalogue and its lookups, character maps,
 * comparison and casing of text, default date and number settings, and sorted string lists.
 * Catalogue, map and settings tests go through an engine object; the others pass a locale
 * identifier straight to a function or list. Locale 0 is the ANSI one and orders text by byte
 * value, while Italian serves as the linguistic one, where accents do not separate words. Text is
 * single-byte, so accented letters are written as escapes such as \xE0.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "tables/storage/engine.h"
#include "tables/storage/values/locale_string_list.h"
#include "tables/storage/values/locales.h"

using namespace storage;

namespace
{

// Primary language 0x10 in the low ten bits, sublanguage 1 above them.
constexpr int32_t Italian = 0x0410;

class Locales : public ::testing::Test
{
protected:
    // The catalogue tests run on an initialized engine; the settings test further down reads
    // defaults from one that was not.
    void SetUp() override { Engine.Initialize("arca.lck"); }
    TDataEngine Engine;
};

} // namespace

TEST_F(Locales, CatalogueStartsWithAnsiAndIsSortedByName)
{
    const auto &List = Engine.LocaleList();
    ASSERT_GT(List.size(), 10u);
    EXPECT_EQ(List[0]->ID(), 0);
    EXPECT_EQ(List[0]->Name(), "ANSI Standard");
    EXPECT_EQ(List[0]->ShortName(), "ANSI");
    // Starts by comparing entries 1 and 2: entry 0 has a fixed place and takes no part in the
    // sorting.
    for (size_t I = 2; I < List.size(); ++I)
        EXPECT_LE(CompareTextAnsi(List[I - 1]->Name(), List[I]->Name()), 0) << List[I]->Name();
    EXPECT_EQ(Engine.ConvertIDToLocaleConstant(0x10407), "German (German Phone Book)");
    EXPECT_EQ(Engine.ConvertIDToLocaleConstant(Italian), "Italian (Italy)");
    std::vector<std::pair<std::string, int32_t>> Names;
    Engine.GetLocaleNames(Names);
    EXPECT_EQ(Names.size(), List.size());
    EXPECT_EQ(Names[0], std::make_pair(std::string("ANSI Standard"), 0));
}

TEST_F(Locales, ConstantsAndIdentifiers)
{
    EXPECT_EQ(Engine.ConvertLocaleConstantToID("ansi standard"), 0);
    // An unknown name yields 0, just as the ANSI name does, so only IsValidLocaleConstant can tell
    // the two apart.
    EXPECT_EQ(Engine.ConvertLocaleConstantToID("Klingon"), 0);
    EXPECT_TRUE(Engine.IsValidLocaleConstant("ANSI STANDARD"));
    EXPECT_FALSE(Engine.IsValidLocaleConstant("Klingon"));
    EXPECT_EQ(Engine.ConvertLocaleConstantToID("italian (italy)"), Italian);
    EXPECT_EQ(Engine.ConvertIDToLocaleConstant(0), "ANSI Standard");
    EXPECT_EQ(Engine.ConvertIDToLocaleConstant(0x7777), "");
    EXPECT_TRUE(Engine.IsValidLocale(0));
    EXPECT_TRUE(Engine.IsValidLocale(Italian));
    EXPECT_FALSE(Engine.IsValidLocale(0x7777));
    // The sublanguage sits above ten bits and the sort order above sixteen: 1 << 10 | 7 is 0x407,
    // and sort order 1 makes it 0x10407. The next two checks take 0x0810 apart the same way.
    EXPECT_EQ(MakeLongValue(MakeLangID(7, 1), 1), 0x10407);
    EXPECT_EQ(PrimaryLangID(0x0810), 0x10);
    EXPECT_EQ(SubLangID(0x0810), 2);
}

TEST_F(Locales, CharacterMaps)
{
    // An unknown locale gets the identity map, not an error.
    const TLocaleCharMap &Unknown = Engine.GetLocaleCharMap(0x7777);
    for (int I = 0; I < 256; ++I)
        EXPECT_EQ(Unknown[static_cast<size_t>(I)], I);
    const TLocaleCharMap &Map = Engine.GetLocaleCharMap(Italian);
    for (int I = 0; I < 32; ++I)
        EXPECT_EQ(Map[static_cast<size_t>(I)], I);
    // Sorting the upper 224 entries must give 32 to 255 exactly once each: the map may reorder
    // characters but not lose or repeat one.
    std::vector<uint8_t> Sorted(Map.begin() + 32, Map.end());
    std::sort(Sorted.begin(), Sorted.end());
    for (int I = 32; I < 256; ++I)
        EXPECT_EQ(Sorted[static_cast<size_t>(I - 32)], I);
    // The map lists characters in sorting order, so the index at which a character is found is its
    // rank.
    const auto Position = [&](char C) {
        return std::find(Map.begin(), Map.end(), static_cast<uint8_t>(C)) - Map.begin();
    };
    EXPECT_LT(Position('a'), Position('b'));
    EXPECT_LT(Position('9'), Position('a'));
    EXPECT_LT(Position('\xE8'), Position('f'));
}

TEST(LocaleComparison, AnsiLocaleIsByteOrder)
{
    // Results are exactly -1, 0 or 1, and the tests rely on that. With case counted, 'a' (0x61)
    // follows 'Z' (0x5A).
    EXPECT_EQ(CompareLocaleStr(0, "abc", "ABC", true), 0);
    EXPECT_EQ(CompareLocaleStr(0, "a", "Z", false), 1);
    EXPECT_EQ(CompareLocaleStr(0, "abc", "abcd", false), -1);
    EXPECT_EQ(CompareLocaleStr(0, "abcd", "abc", false), 1);
    // The last argument limits the characters compared; a limit beyond both strings, as in the
    // next check, compares them whole.
    EXPECT_EQ(CompareLocaleStr(0, "abcX", "abcY", false, 3), 0);
    EXPECT_EQ(CompareLocaleStr(0, "ab", "ab", false, 10), 0);
    EXPECT_EQ(CompareLocaleStr(0, "\xE0", "\xC0", true), 0);
    // 0xE0 must rank above 0x61, which holds only if the characters are compared as unsigned.
    EXPECT_EQ(CompareLocaleChars(0, 'a', '\xE0'), -1);
}

TEST(LocaleComparison, OtherLocalesIgnoreAccentsAndOrderLinguistically)
{
    struct TCase {
        const char *A, *B;
        bool CaseInsensitive;
        int MaxChars, Expected;
    };
    // A MaxChars of 0 means no limit. Under Italian "zebra" follows the accented \xC9lan, as the
    // accent does not move a word out of its letter.
    const TCase Cases[] = {
        {"citta", "citt\xE0", false, 0, 0}, {"Citta", "citta", true, 0, 0},
        {"a", "B", false, 0, -1},           {"abcX", "ABCY", true, 3, 0},
        {"abcX", "abcY", false, 3, 0},      {"\xE9t\xE9", "ete", false, 0, 0},
        {"ab", "abc", false, 0, -1},        {"zebra", "\xC9lan", true, 0, 1},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(CompareLocaleStr(Italian, Case.A, Case.B, Case.CaseInsensitive, Case.MaxChars),
                  Case.Expected)
            << Case.A << " ~ " << Case.B;
    // Accents are ignored but case is not, unless the caller asks for it.
    EXPECT_NE(CompareLocaleStr(Italian, "a", "A", false), 0);
    EXPECT_EQ(CompareLocaleChars(Italian, 'e', '\xE8'), 0);
    // Names compare without regard to case but not to accents.
    EXPECT_EQ(CompareTextAnsi("OMIZONE", "omizone"), 0);
    EXPECT_NE(CompareTextAnsi("citta", "citt\xE0"), 0);
}

TEST(LocaleComparison, Casing)
{
    std::string Text = "perch\xE9 \xFF";
    LocaleUpperCase(0, Text);
    // \xE9 becomes \xC9 by the usual distance of 0x20, but the capital of \xFF is \x9F;
    // subtracting 0x20 would give \xDF, a different letter.
    EXPECT_EQ(Text, "PERCH\xC9 \x9F");
    std::string Italian_ = "citt\xE0 \xDF";
    LocaleUpperCase(Italian, Italian_);
    // \xDF has no single-byte capital and stays as it is in both directions.
    EXPECT_EQ(Italian_, "CITT\xC0 \xDF");
    LocaleLowerCase(Italian, Italian_);
    EXPECT_EQ(Italian_, "citt\xE0 \xDF");
    char Buffer[] = "ab\xE0";
    LocaleUpperCase(0, Buffer);
    EXPECT_STREQ(Buffer, "AB\xC0");
    const std::vector<std::string> A = {"Roma", "Milano"};
    const std::vector<std::string> B = {"ROMA", "milano"};
    const std::vector<std::string> C = {"ROMA"};
    // Lists are equal when they have the same length and their items match in order, ignoring
    // case. A null list does not equal a filled one.
    EXPECT_TRUE(StringListsEqual(0, &A, &B));
    EXPECT_FALSE(StringListsEqual(0, &A, &C));
    EXPECT_FALSE(StringListsEqual(0, &A, nullptr));
}

TEST(LocaleSettings, DefaultsOfTheAnsiLocaleAndOfItalian)
{
    TDataEngine Engine;
    TLocaleSettings Ansi;
    Engine.GetDefaultLocaleSettings(0, Ansi);
    EXPECT_EQ(Ansi.ShortTimeFormat, "hh:mm");
    EXPECT_EQ(Ansi.ShortDateFormat, "yyyy-mm-dd");
    EXPECT_EQ(Ansi.DecimalSeparator, '.');
    EXPECT_EQ(Ansi.DateSeparator, '-');
    // Month and day names count from 0, and the week starts on Sunday, so day 1 in the Italian
    // names below is Monday.
    EXPECT_EQ(Ansi.LongMonthNames[0], "January");
    EXPECT_EQ(Ansi.ShortDayNames[0], "Sun");
    TLocaleSettings It;
    Engine.GetDefaultLocaleSettings(Italian, It);
    EXPECT_EQ(It.DecimalSeparator, ',');
    EXPECT_EQ(It.ThousandSeparator, '.');
    EXPECT_EQ(It.DateSeparator, '/');
    EXPECT_EQ(It.ShortTimeFormat, "hh:mm");
    EXPECT_EQ(It.LongMonthNames[0], "gennaio");
    EXPECT_EQ(It.LongDayNames[1], "luned\xEC");

    // The current settings are replaced only between lock and unlock, and the saved ones are put
    // back before the unlock.
    Engine.LockLocaleSettings();
    TLocaleSettings Saved;
    Engine.GetLocaleSettings(Saved);
    Engine.SetLocaleSettings(Ansi);
    TLocaleSettings Current;
    Engine.GetLocaleSettings(Current);
    EXPECT_EQ(Current.ShortDateFormat, "yyyy-mm-dd");
    Engine.SetLocaleSettings(Saved);
    Engine.UnlockLocaleSettings();
}

TEST(LocaleStringList, SortedWithoutDuplicatesUnderItsLocale)
{
    TLocaleStringList List(0);
    // Add returns the position of the item. "Alpha" pushes "beta" to 1; "BETA" is then a
    // duplicate, so Add gives 1 and the object stored first, 1, stays in place of 3.
    EXPECT_EQ(List.Add("beta", 1), 0);
    EXPECT_EQ(List.Add("Alpha", 2), 0);
    EXPECT_EQ(List.Add("BETA", 3), 1);
    EXPECT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Objects(1), 1);
    int Index = -1;
    EXPECT_TRUE(List.Find("ALPHA", Index));
    EXPECT_EQ(Index, 0);
    EXPECT_FALSE(List.Find("gamma", Index));
    // After a miss Index holds the place where the text would be inserted, here past the last
    // item.
    EXPECT_EQ(Index, 2);

    TLocaleStringList Accented(Italian);
    Accented.Add("citta");
    EXPECT_EQ(Accented.Add("CITT\xC0"), 0);
    EXPECT_EQ(Accented.Count(), 1);
}

TEST(LocaleStringList, PartialItemsAndPartialSearch)
{
    TLocaleStringList List(0);
    // A trailing asterisk makes an item match longer texts that begin with it, so "ab" is too
    // short. Plain Find, used below, takes the asterisk literally.
    List.Add("abc*");
    List.Add("mare");
    List.Add("zeta");
    int Index = -1;
    for (const char *Text : {"abcdef", "ABC", "AbCx"})
        EXPECT_TRUE(List.FindUsingPartials(Text, Index)) << Text;
    for (const char *Text : {"abd", "ab", "xabc"})
        EXPECT_FALSE(List.FindUsingPartials(Text, Index)) << Text;
    EXPECT_FALSE(List.Find("abcdef", Index));

    TLocaleStringList Words(0);
    for (const char *Word : {"casa", "case", "casetta", "cosa", "mare"})
        Words.Add(Word);
    // Index is both the starting point and the result. The three words beginning with "cas" occupy
    // 0 to 2, so a search from 3 fails.
    Index = 0;
    EXPECT_TRUE(Words.FindPartial("CAS", Index, 3));
    EXPECT_EQ(Words.Strings(Index), "casa");
    Index = 3;
    EXPECT_FALSE(Words.FindPartial("cas", Index, 3));
}
