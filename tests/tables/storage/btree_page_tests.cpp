/*
 * Tests an index page in memory: packing its keys into an image, reading them back, and keeping
 * sizes and key counts right through changes. MakePage and AddKey build pages key by key, and Pack
 * writes the entries behind a 13-byte head. Unpack gets only that image, so the reading page must
 * be given the same key settings first. The parameterised tests take 40 keys through several page
 * kinds, and the last test feeds Unpack hand-made images it must refuse.
 */
#include "table_files_fixture.h"

#include "base/little_endian.h"

#include <cstring>
#include <functional>

namespace storage::testing
{
namespace
{

struct PageSetup {
    int KeySize;
    bool Unique;
    uint8_t Compression;
    bool NoStatistics;
    uint8_t PageType;
};

std::unique_ptr<TPage> MakePage(const PageSetup &Setup, int PageSize = 4096)
{
    auto page = std::make_unique<TPage>(nullptr);
    page->SetKeySettings(Setup.KeySize, Setup.Unique, Setup.Compression, Setup.NoStatistics,
                         PageSize);
    page->SetPageType(Setup.PageType);
    return page;
}

// Appends a key padded with zeros to the key size, so a short list gives a long zero tail.
// InsertKey puts the key after position and moves position on to it: in an empty page it goes from
// 0 to 1, and the number and count are then set on key 1.
void AddKey(TPage &Page, std::vector<uint8_t> Key, int32_t Number, int32_t Count = 0)
{
    int position = Page.NumberOfKeys();
    Key.resize(static_cast<size_t>(Page.KeySize()), 0);
    Page.InsertKey(Key.data(), position);
    Page.SetRecordNumber(position, Number);
    Page.SetLowerKeyCount(position, Count);
    Page.AdjustCompressedSize(position, true, false);
}

TEST(BTreePageTest, TheFullCompressionExampleTakesSevenBytes)
{
    auto page = MakePage({8, true, kcFull, false, ptRootLeaf});
    AddKey(*page, {1, 2, 3, 4, 0, 0, 0, 0}, 11);
    AddKey(*page, {1, 2, 3, 9, 0, 0, 0, 0}, 12);
    EXPECT_EQ(page->DuplicateCount(2), 3);
    EXPECT_EQ(page->TrailingCount(2), 4);
    // First key: 2 count bytes, 4 key bytes, 4 number bytes; second: 2 + 1 + 4.
    EXPECT_EQ(page->CompressedSize(), 10 + 7);
    std::vector<uint8_t> image(4096);
    ASSERT_TRUE(page->Pack(image.data()));
    // Entries start at byte 13. The second one reads: 3 bytes shared with the key before, 4 zeros
    // dropped, the one byte 9 left over, then number 12 in four bytes, low byte first.
    const std::vector<uint8_t> packed(image.begin() + 13, image.begin() + 13 + 17);
    EXPECT_EQ(packed, (std::vector<uint8_t>{0, 4, 1, 2, 3, 4, 11, 0, 0, 0, 3, 4, 9, 12, 0, 0, 0}));
    EXPECT_EQ(base::getU16(&image[11]), 17);
    EXPECT_EQ(image[0], ptRootLeaf);
    EXPECT_EQ(base::getU16(&image[1]), 2);
}

TEST(BTreePageTest, CountsStopAt254)
{
    auto page = MakePage({300, true, kcFull, false, ptLeaf});
    std::vector<uint8_t> key(300, 7);
    AddKey(*page, key, 1);
    // The keys share 299 leading bytes, yet the count stays at 254; so does that of the 299 zeros
    // behind the 1 below.
    key[299] = 8;
    AddKey(*page, key, 2);
    EXPECT_EQ(page->DuplicateCount(2), 254);
    auto trailing = MakePage({300, true, kcTrailing, false, ptLeaf});
    AddKey(*trailing, {1}, 1);
    EXPECT_EQ(trailing->TrailingCount(1), 254);
}

TEST(BTreePageTest, TheTailOfANonUniqueKeyIsNeverDropped)
{
    auto page = MakePage({9, false, kcFull, false, ptLeaf});
    AddKey(*page, {5, 0, 0, 0, 0, 0, 0, 0, 0}, 1);
    // In a non-unique key the last four bytes are kept out of the trailing count: 9 - 1 - 4 = 4,
    // though eight zeros follow the 5.
    EXPECT_EQ(page->TrailingCount(1), 4);
    std::vector<uint8_t> image(4096);
    ASSERT_TRUE(page->Pack(image.data()));
    auto read = MakePage({9, false, kcFull, false, ptLeaf});
    ASSERT_TRUE(read->Unpack(image.data()));
    EXPECT_EQ(std::memcmp(read->GetKey(1), page->GetKey(1), 9), 0);
}

class PagePackingTest : public ::testing::TestWithParam<PageSetup>
{
};

// Keys share their first byte by tens, and every third one after key 0 ends in a non-zero byte: 12
// gives 1, 2, zeros, 12, while 13 gives 1, 3 and only zeros.
std::vector<uint8_t> KeyOf(const PageSetup &Setup, int I)
{
    std::vector<uint8_t> key(static_cast<size_t>(Setup.KeySize), 0);
    key[0] = static_cast<uint8_t>(I / 10);
    key[1] = static_cast<uint8_t>(I % 10);
    if (I % 3 == 0)
        key[static_cast<size_t>(Setup.KeySize) - 1] = static_cast<uint8_t>(I);
    return key;
}

std::unique_ptr<TPage> FilledPage(const PageSetup &Setup)
{
    auto page = MakePage(Setup, 1024);
    for (int i = 0; i < 40; ++i)
        AddKey(*page, KeyOf(Setup, i), 1000 + i, i + 1);
    return page;
}

// The fill is the same for each image, so two of them can be compared whole, even where Pack may
// write nothing.
std::vector<uint8_t> Packed(const TPage &Page)
{
    std::vector<uint8_t> image(1024, 0xCC);
    EXPECT_TRUE(Page.Pack(image.data()));
    return image;
}

TEST_P(PagePackingTest, PackAndUnpackGiveTheSameKeys)
{
    const PageSetup setup = GetParam();
    auto page = FilledPage(setup);
    page->SetLeftNumber(3);
    page->SetRightNumber(4);
    EXPECT_FALSE(page->PageDataOverflowed());
    if (page->IsLeaf() && setup.Compression != kcNone) {
        EXPECT_EQ(page->CompressedSize(), page->CalcCompressedSize());
    }
    const std::vector<uint8_t> image = Packed(*page);
    auto read = MakePage(setup, 1024);
    ASSERT_TRUE(read->Unpack(image.data()));
    ASSERT_EQ(read->NumberOfKeys(), 40);
    EXPECT_EQ(read->LeftNumber(), 3);
    EXPECT_EQ(read->RightNumber(), 4);
    for (int n = 1; n <= 40; ++n) {
        EXPECT_EQ(std::memcmp(read->GetKey(n), page->GetKey(n), static_cast<size_t>(setup.KeySize)),
                  0)
            << n;
        EXPECT_EQ(read->GetRecordNumber(n), 1000 + n - 1);
        // A leaf counts 1 for each key whatever AddKey set, so the original page is the measure,
        // not n.
        EXPECT_EQ(read->GetLowerKeyCount(n), page->GetLowerKeyCount(n));
    }
    EXPECT_EQ(read->GetTotalLowerKeyCount(), page->GetTotalLowerKeyCount());
}

// A page read from the file and then changed must come out as if it had been
// changed in memory all along, whatever layout its keys were read into.
TEST_P(PagePackingTest, ChangesToAPageJustReadAreKept)
{
    const PageSetup setup = GetParam();
    auto page = FilledPage(setup);
    const std::vector<uint8_t> image = Packed(*page);
    auto read = MakePage(setup, 1024);
    ASSERT_TRUE(read->Unpack(image.data()));
    // Position 41 is one past the last key, so its count is the sum over all 40.
    for (int n = 1; n <= 41; ++n)
        EXPECT_EQ(read->GetPageKeyCount(n), page->GetPageKeyCount(n)) << n;
    // Only a compressed leaf keeps its packed size.
    const bool packedSize = page->IsLeaf() && setup.Compression != kcNone;
    if (packedSize) {
        EXPECT_EQ(read->CalcCompressedSize(), page->CalcCompressedSize());
    }

    // The new key 2, 0, 1 goes between 1, 9 and 2, 0, so the key after it now shares two leading
    // bytes where it shared none. The size is adjusted after an insert but before a delete, while
    // the key is on the page.
    const auto change = [&](TPage &Page) {
        std::vector<uint8_t> key = KeyOf(setup, 20);
        key[2] = 1;
        int at = 20;
        Page.InsertKey(key.data(), at);
        Page.SetRecordNumber(at, 555);
        Page.SetLowerKeyCount(at, 2);
        Page.AdjustCompressedSize(at, true, false);
        Page.SetRecordNumber(5, 77);
        Page.SetLowerKeyCount(6, 9);
        int first = 1;
        Page.AdjustCompressedSize(first, false, false);
        Page.DeleteKey(first);
    };
    change(*page);
    change(*read);
    EXPECT_EQ(Packed(*read), Packed(*page));
    if (packedSize) {
        EXPECT_EQ(read->CompressedSize(), page->CompressedSize());
    }

    // A copy taken before the first change carries the keys along; a key
    // dropped, or the page turned from leaf to branch or back, right after
    // reading.
    const auto dropThird = [](TPage &Page) {
        int third = 3;
        Page.DeleteKey(third);
    };
    // A branch can store a count with each key, so a new type can change the width of the entries.
    // The test's own page decides the direction, the same for both pages compared.
    const auto retype = [&](TPage &Page) {
        Page.SetPageType(page->IsLeaf() ? ptRootBranch : ptRootLeaf);
        Page.SetRecordNumber(2, 66);
    };
    for (const auto &step :
         {std::function<void(TPage &)>(dropThird), std::function<void(TPage &)>(retype)}) {
        auto fresh = MakePage(setup, 1024);
        ASSERT_TRUE(fresh->Unpack(image.data()));
        auto copy = MakePage(setup, 1024);
        copy->Copy(*fresh);
        step(*copy);
        auto expected = FilledPage(setup);
        step(*expected);
        EXPECT_EQ(Packed(*copy), Packed(*expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PagePackingTest,
                         ::testing::Values(PageSetup{9, false, kcNone, false, ptLeaf},
                                           PageSetup{9, false, kcDuplicate, false, ptLeaf},
                                           PageSetup{9, false, kcTrailing, false, ptLeaf},
                                           PageSetup{9, false, kcFull, false, ptLeaf},
                                           PageSetup{5, true, kcFull, false, ptRootLeaf},
                                           PageSetup{17, true, kcTrailing, false, ptLeaf},
                                           PageSetup{9, false, kcFull, false, ptBranch},
                                           PageSetup{9, false, kcNone, true, ptRootBranch}));

TEST(BTreePageTest, KeyCountsOfBranchesAndLeaves)
{
    auto branch = MakePage({5, true, kcNone, false, ptBranch});
    AddKey(*branch, {1}, 10, 3);
    AddKey(*branch, {2}, 11, 4);
    AddKey(*branch, {3}, 12, 5);
    EXPECT_EQ(branch->GetTotalLowerKeyCount(), 12);
    // The count at a position is the sum of those before it, 3 + 4. An entry takes 5 + 4 + 4 = 13
    // bytes here and 9 in a leaf, which has no count, out of 4,096 - 13.
    EXPECT_EQ(branch->GetPageKeyCount(3), 7);
    EXPECT_EQ(branch->GetMaximumKeys(), 4083 / 13);
    int position = 2;
    branch->DeleteKey(position);
    EXPECT_EQ(branch->NumberOfKeys(), 2);
    EXPECT_EQ(branch->GetRecordNumber(2), 12);
    position = 2;
    branch->DeleteKey(position);
    // Deleting the last key moves the position back to the new last one.
    EXPECT_EQ(position, 1);
    auto leaf = MakePage({5, true, kcNone, false, ptLeaf});
    AddKey(*leaf, {1}, 1);
    AddKey(*leaf, {2}, 2);
    EXPECT_EQ(leaf->GetLowerKeyCount(2), 1);
    EXPECT_EQ(leaf->GetPageKeyCount(2), 1);
    EXPECT_EQ(leaf->GetMaximumKeys(), 4083 / 9);
    auto empty = MakePage({5, true, kcNone, false, ptLeaf});
    EXPECT_EQ(empty->GetRecordNumber(1), 0);
    EXPECT_EQ(empty->GetLowerKeyCount(1), 0);
}

TEST(BTreePageTest, OverflowIsKnownWithoutPacking)
{
    auto page = MakePage({100, true, kcFull, false, ptLeaf}, 1024);
    int added = 0;
    while (!page->PageDataOverflowed()) {
        // Each key repeats a non-zero value of its own, so nothing is saved: 2 + 100 + 4 = 106
        // bytes. Nine keys take 954 of 1,011 bytes and the tenth, at 1,060, overflows; the page
        // still holds it until it is deleted below.
        std::vector<uint8_t> key(100, static_cast<uint8_t>(added + 1));
        AddKey(*page, key, added++);
    }
    std::vector<uint8_t> image(1024);
    EXPECT_FALSE(page->Pack(image.data()));
    int last = page->NumberOfKeys();
    page->AdjustCompressedSize(last, false, false);
    page->DeleteKey(last);
    EXPECT_FALSE(page->PageDataOverflowed());
    EXPECT_EQ(page->CompressedSize(), page->CalcCompressedSize());
    EXPECT_TRUE(page->Pack(image.data()));
}

TEST(BTreePageTest, DamagedPagesAreRefused)
{
    struct Case {
        const char *What;
        PageSetup Setup;
        std::vector<uint8_t> Image;
        int PageSize = 1024;
    };
    auto image = [](uint8_t Type, uint16_t Keys, std::vector<uint8_t> Packed) {
        // The buffer holds the largest page used below. Its zeros also serve as entries: with 202
        // keys of 11 bytes each, the 92nd ends past the 1,011 bytes.
        std::vector<uint8_t> bytes(16384, 0);
        bytes[0] = Type;
        base::putU16(&bytes[1], Keys);
        std::copy(Packed.begin(), Packed.end(), bytes.begin() + 13);
        return bytes;
    };
    // The counts 3 and 3 each fit a 5-byte key, but their sum does not. A trailing count of 6 fits
    // a 9-byte key but cuts into the four bytes a non-unique one keeps. The 4,200-byte key would
    // fit its page, so its size alone must refuse it.
    const Case cases[] = {
        {"unknown page type", {5, true, kcNone, false, ptLeaf}, image(9, 0, {})},
        {"more keys than fit", {5, true, kcNone, false, ptLeaf}, image(ptLeaf, 200, {})},
        {"keys running off the page", {5, true, kcFull, false, ptLeaf}, image(ptLeaf, 202, {})},
        {"first key with duplicates", {5, true, kcFull, false, ptLeaf}, image(ptLeaf, 1, {2, 0})},
        {"trailing count above the key",
         {5, true, kcTrailing, false, ptLeaf},
         image(ptLeaf, 1, {6})},
        {"counts adding up above the key",
         {5, true, kcFull, false, ptLeaf},
         image(ptLeaf, 2, {0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 3, 3})},
        {"tail dropped from a non-unique key",
         {9, false, kcTrailing, false, ptLeaf},
         image(ptLeaf, 1, {6})},
        {"a count of 255", {300, true, kcTrailing, false, ptLeaf}, image(ptLeaf, 1, {255})},
        {"a key longer than any index has",
         {4200, true, kcNone, false, ptLeaf},
         image(ptLeaf, 1, {}),
         16384},
    };
    for (const Case &c : cases) {
        auto page = MakePage(c.Setup, c.PageSize);
        EXPECT_FALSE(page->Unpack(c.Image.data())) << c.What;
    }
}

} // namespace
} // namespace storage::testing
