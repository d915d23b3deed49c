/*
 * Damages one sample table's data, index and blob files in memory and has ProbeTableImages count
 * the errors they raise. The sample is first shown to give none, which the later checks for a
 * count above zero rest on. The damage is cuts, random byte changes and chosen values at chosen
 * offsets, each round or case starting from a fresh copy whose file is picked through Part.
 */
#include "damaged_table_probe.h"

#include <gtest/gtest.h>

#include <random>

namespace storage::testing
{
namespace
{

std::vector<uint8_t> &Part(TableImages &Images, int Which)
{
    return Which == 0 ? Images.Data : Which == 1 ? Images.Index : Images.Blob;
}

TEST(DamagedFilesTest, TheSampleTableIsSound)
{
    const TableImages images = SampleTableImages();
    // The offsets in the last test rely on this layout: index page 1 starts at 25,088 and blob
    // block 1 at 512.
    EXPECT_EQ(images.Data.size(), 512u + 4 * 768 + 6 * 88);
    EXPECT_EQ(images.Index.size(), 25088u + 2 * 1024);
    EXPECT_EQ(images.Blob.size(), 512u + 3 * 64);
    EXPECT_EQ(ProbeTableImages(images), 0);
}

TEST(DamagedFilesTest, CutFilesRaiseEngineErrors)
{
    const TableImages sample = SampleTableImages();
    for (int which = 0; which < 3; ++which) {
        const size_t size = Part(const_cast<TableImages &>(sample), which).size();
        // The lengths fall on both sides of the 512-byte head, and even one missing byte must be
        // noticed. A length clamped to the full size would leave the file whole, so each file
        // needs more than 600 bytes.
        for (size_t length : {size_t(0), size_t(1), size_t(25), size_t(511), size_t(512),
                              size_t(600), size / 2, size - 1}) {
            TableImages damaged = sample;
            Part(damaged, which).resize(std::min(length, size));
            SCOPED_TRACE(::testing::Message() << "file " << which << " cut at " << length);
            EXPECT_GT(ProbeTableImages(damaged), 0);
        }
    }
}

TEST(DamagedFilesTest, FlippedBytesNeverCrash)
{
    const TableImages sample = SampleTableImages();
    std::mt19937 random(20261221);
    int errors = 0;
    for (int round = 0; round < 600; ++round) {
        TableImages damaged = sample;
        std::vector<uint8_t> &bytes = Part(damaged, round % 3);
        const int flips = 1 + round % 4;
        for (int i = 0; i < flips; ++i) {
            // Most damage lands in the headers and definitions, where the
            // sizes and counts live.
            const size_t limit = round % 2 ? bytes.size() : std::min<size_t>(bytes.size(), 1024);
            // The XOR value is 1 to 255, so a flip does change its byte. The fixed seed repeats
            // the same damage in each run.
            bytes[random() % limit] ^= static_cast<uint8_t>(1 + random() % 255);
        }
        errors += ProbeTableImages(damaged);
    }
    // A flip may hit a byte that nothing depends on, so one round may raise no error and only the
    // sum is checked.
    EXPECT_GT(errors, 0);
}

TEST(DamagedFilesTest, HugeCountsAndSizesAreRefused)
{
    struct Case {
        int Which;
        size_t At;
        std::vector<uint8_t> Value;
    };
    const Case cases[] = {
        {0, 29, {0xFF, 0xFF, 0xFF, 0x7F}}, // NextEndingRecord
        {0, 45, {0, 0}},                   // RecordLength 0
        {0, 45, {8, 0}},                   // RecordLength shorter than a record's prefix
        {0, 47, {0xFF, 0xFF}},             // FieldCount
        {0, 51, {0xFF, 0xFF, 0xFF, 0x7F}}, // BlobBlockSize
        {0, 59, {0, 0, 0, 0}},             // IndexPageSize
        {1, 29, {0xFF, 0xFF, 0xFF, 0xFF}}, // NextEndingPage negative
        {1, 33, {200}},                    // IndexCount
        {1, 512 + 61, {0xFF, 0xFF}},       // KeySize of the primary index
        {1, 25088 + 1, {0xFF, 0xFF}},      // NumberOfKeys of page 1
        {2, 29, {0, 0, 0, 0x80}},          // NextEndingBlock
        {2, 512 + 8, {0xFF, 0xFF}},        // Length of block 1
    };
    const TableImages sample = SampleTableImages();
    for (const Case &c : cases) {
        TableImages damaged = sample;
        std::vector<uint8_t> &bytes = Part(damaged, c.Which);
        std::copy(c.Value.begin(), c.Value.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(c.At));
        EXPECT_GT(ProbeTableImages(damaged), 0) << c.Which << "@" << c.At;
    }
}

} // namespace
} // namespace storage::testing
