/*
 * Tests the blob file at the level of its blocks, and the buffer that compresses a whole value.
 * WriteChain plays the part of the cursor, storing a value as linked blocks; tests then read the
 * chain back, damage the file behind the table's back or let the header be repaired. Every block
 * taken with GetBuffer is given back with PutBuffer once its links and data are set. Tests that
 * need the bytes on disk flush and close the table first, then open it again.
 */
#include "table_files_fixture.h"

#include <numeric>

namespace storage::testing
{
namespace
{

class BlobFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TFieldDefinition packed = Field("COMPRESSO", ftBlob);
        packed.Compression = 6;
        Table.Create(Folder.Root().string(), {Field("NOTE", ftBlob, 0, fstMemo), packed});
    }
    void TearDown() override { Table.Close(); }

    // Writes a value as a chain from a new first block, as the cursor does.
    int32_t WriteChain(const std::vector<uint8_t> &Value, int32_t Signature)
    {
        // Only the first block gets the signature and the total length. An empty value still takes
        // one block, because the loop writes a piece of 0 bytes before it tests for the end.
        TBuffer *buffer = nullptr;
        const int32_t first = Table.Blob.GetNextFreeBlockNumber();
        EXPECT_TRUE(Table.Blob.GetBuffer(&Cursor, 0, buffer, rdNone, false, first));
        auto *block = static_cast<TBlock *>(buffer);
        block->SetSignature(Signature);
        block->SetTotalLength(static_cast<int32_t>(Value.size()));
        const int32_t area = Table.Blob.BufferSize();
        size_t done = 0;
        for (;;) {
            const int32_t piece = static_cast<int32_t>(std::min<size_t>(area, Value.size() - done));
            done += static_cast<size_t>(block->PutBlockData(0, piece, Value.data() + done));
            if (done == Value.size()) {
                Table.Blob.PutBuffer(block);
                return first;
            }
            // The next block is taken while the current one is still held, since the link between
            // them needs both numbers. Only after both links are set is the current block given
            // back.
            TBuffer *next = nullptr;
            EXPECT_TRUE(Table.Blob.GetBuffer(&Cursor, 0, next, rdNone, false,
                                             Table.Blob.GetNextFreeBlockNumber()));
            block->SetNextNumber(next->Number());
            static_cast<TBlock *>(next)->SetPrevNumber(block->Number());
            Table.Blob.PutBuffer(block);
            block = static_cast<TBlock *>(next);
        }
    }

    // Declared before the table, so that the folder is destroyed after it.
    ScratchFolder Folder;
    TestTable Table;
    TestCursor Cursor;
};

TEST_F(BlobFileTest, BlocksOf512BytesHold494AndChainAThousandBytesInThree)
{
    // Of the 512 bytes 18 are the block's own header. 1000 bytes therefore fill two blocks and
    // leave 1000 - 2 * 494 = 12 for the third.
    EXPECT_EQ(Table.Blob.BufferSize(), 494);
    std::vector<uint8_t> value(1000);
    std::iota(value.begin(), value.end(), 0);
    const int32_t first = WriteChain(value, 77);
    Table.Flush();
    EXPECT_EQ(Table.Blob.IOBlocksUsed(), 3);
    // Reopening makes the reads below come from the file and not from buffers left by the writing.
    Table.Close();
    Table.Open(Folder.Root().string());

    std::vector<uint8_t> read;
    std::vector<int32_t> lengths;
    TBuffer *buffer = nullptr;
    ASSERT_TRUE(Table.Blob.GetBuffer(&Cursor, 0, buffer, rdForward, true, first));
    auto *block = static_cast<TBlock *>(buffer);
    EXPECT_EQ(block->Signature(), 77);
    EXPECT_EQ(block->TotalLength(), 1000);
    EXPECT_EQ(block->PrevNumber(), 0);
    for (;;) {
        std::vector<uint8_t> piece(494);
        const int32_t got = block->GetBlockData(0, 494, piece.data());
        lengths.push_back(got);
        read.insert(read.end(), piece.begin(), piece.begin() + got);
        // The link is read while the block is still held; after PutBuffer the buffer may serve
        // another block.
        const int32_t next = block->NextNumber();
        if (block->Number() != first) {
            EXPECT_EQ(block->Signature(), 0);
            EXPECT_EQ(block->TotalLength(), 0);
        }
        Table.Blob.PutBuffer(block);
        if (next == 0)
            break;
        ASSERT_TRUE(Table.Blob.GetBuffer(&Cursor, 0, buffer, rdForward, true, next));
        block = static_cast<TBlock *>(buffer);
    }
    EXPECT_EQ(lengths, (std::vector<int32_t>{494, 494, 12}));
    EXPECT_EQ(read, value);
}

TEST_F(BlobFileTest, BlockDataStaysInsideTheDataArea)
{
    TBuffer *buffer = nullptr;
    ASSERT_TRUE(Table.Blob.GetBuffer(&Cursor, 0, buffer, rdNone, false, 1));
    auto *block = static_cast<TBlock *>(buffer);
    std::vector<uint8_t> bytes(600, 1);
    // One byte more than the data area is refused with an error, not cut short, for writing as for
    // reading.
    EXPECT_EQ(ErrorCodeOf([&] { block->PutBlockData(0, 495, bytes.data()); }), ARCA_INVALIDBLOBLEN);
    EXPECT_EQ(ErrorCodeOf([&] { block->GetBlockData(0, 495, bytes.data()); }), ARCA_INVALIDBLOBLEN);
    EXPECT_EQ(ErrorCodeOf([&] { block->TruncateBlockData(494); }), ARCA_INVALIDBLOBLEN);
    block->PutBlockData(0, 100, bytes.data());
    block->TruncateBlockData(40);
    EXPECT_EQ(block->Length(), 40);
    // Asking for the full area is allowed, but only the 40 bytes left by the truncation are
    // returned.
    EXPECT_EQ(block->GetBlockData(0, 494, bytes.data()), 40);
    Table.Blob.PutBuffer(block);
}

TEST_F(BlobFileTest, AStoredLengthBeyondTheBlockIsDamage)
{
    WriteChain(std::vector<uint8_t>(10, 5), 1);
    Table.Flush();
    Table.Close();
    std::vector<uint8_t> bytes = ReadWholeFile(Folder.Path("CLIENTI.blb"));
    // Block 1 starts at 512 and keeps its length at offset 8, low byte first. 0xFF and 0x01 make
    // 511, more than the 494 a block can hold. The error must come when the block is loaded,
    // before any data is copied with that length.
    bytes[512 + 8] = 0xFF;
    bytes[512 + 9] = 0x01;
    WriteWholeFile(Folder.Path("CLIENTI.blb"), bytes);
    Table.Open(Folder.Root().string());
    TBuffer *buffer = nullptr;
    EXPECT_EQ(ErrorCodeOf([&] { Table.Blob.GetBuffer(&Cursor, 0, buffer, rdNone, false, 1); }),
              ARCA_MEMOCORRUPT);
}

TEST_F(BlobFileTest, CompressedValuesKeepTheirStoredLength)
{
    const TFieldDefinition *field = Table.Data.GetFieldDefinitionByName("COMPRESSO");
    TBlobBuffer value(&Cursor);
    value.SetFieldDefinition(field);
    value.SetSize(5000);
    EXPECT_TRUE(value.IsDirty());
    std::fill(value.Buffer(), value.Buffer() + 5000, 'a');
    value.SaveBuffer();
    // Size becomes the compressed length, while OldSize keeps the 5000 needed to restore the
    // value. Whether anything is compressed depends on the field definition, so the NOTE value
    // further down stays at 10 bytes.
    value.CompressBuffer(StartedEngine());
    EXPECT_LT(value.Size(), 100);
    EXPECT_EQ(value.OldSize(), 5000);
    value.DecompressBuffer(StartedEngine());
    EXPECT_EQ(value.Size(), 5000);
    EXPECT_EQ(value.Buffer()[4999], 'a');
    TBlobBuffer plain(&Cursor);
    plain.SetFieldDefinition(Table.Data.GetFieldDefinitionByName("NOTE"));
    plain.SetSize(10);
    plain.CompressBuffer(StartedEngine());
    EXPECT_EQ(plain.Size(), 10);
}

TEST_F(BlobFileTest, RepairHeaderRecountsBlocks)
{
    WriteChain(std::vector<uint8_t>(1000, 5), 1);
    Table.Flush();
    // Three bytes after the last block leave the file's size off a block boundary, and the free
    // pointer 9 does not fit a file of three blocks. These are the two faults that the log must
    // name, in this order.
    Table.Blob.Seek(2, 0);
    Table.Blob.Write("xyz", 3);
    Table.Blob.SetNextFreeBlockNumber(9);
    // A cursor of its own, so that the log holds only the messages of this repair.
    TestCursor cursor;
    EXPECT_EQ(ErrorCodeOf([&] { Table.Blob.CheckHeader(); }), ARCA_HEADERCORRUPT);
    // False means that something had to be fixed. The second call finds nothing left and answers
    // true, which shows that the fixes were really applied.
    EXPECT_FALSE(Table.Blob.RepairHeader(&cursor, false));
    EXPECT_EQ(cursor.Log, (std::vector<std::string>{
                              "BLOB blocks not aligned on even block size boundaries, error fixed",
                              "Invalid free BLOB block pointer in header, error fixed"}));
    // The stray bytes are cut off, leaving the 512 byte header and the three blocks of the chain.
    EXPECT_EQ(Table.Blob.GetSize(), 512 + 3 * 512);
    EXPECT_TRUE(Table.Blob.RepairHeader(&cursor, true));
}

} // namespace
} // namespace storage::testing
