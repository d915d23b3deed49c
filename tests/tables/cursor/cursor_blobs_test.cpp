/*
 * Exercises BLOB fields through a cursor: contents of many sizes, shared buffers, access by
 * offset, error codes, reuse of blocks and damaged chains. Opening a BLOB ties a buffer to a
 * record buffer, Write fills it, and posting the record takes the bytes to the table. The buffer
 * then has to be freed, which Write leaves to its caller, while Read opens and frees in one go.
 * Most tests share FCursor and open a second cursor only to change a record behind its back.
 */
#include "cursor_fixture.h"

#include "tables/storage/data_table.h"

#include "base/little_endian.h"

#include <fstream>
#include <numeric>

namespace storage::testing
{
namespace
{

// Field positions count from 1. The note is stored plain and DATI compressed, so the two fields
// cover both ways of storing a BLOB.
constexpr uint16_t NoteField = 3;
constexpr uint16_t DataField = 4;
// The fixture's tables have 512-byte blocks: 494 bytes of data each.
constexpr int BlockData = 494;

TFieldDefinition Compressed(TFieldDefinition Field)
{
    Field.Compression = 6;
    return Field;
}

// Gives the same bytes for the same size, so a test can compute the expected contents again. The i
// / 251 term shifts the sequence as it goes: byte 0 is 0 but byte 256 is 1, so misplaced blocks do
// not match. A shorter pattern is the beginning of a longer one, so two patterns differ by their
// length alone.
std::vector<uint8_t> Pattern(size_t Size)
{
    std::vector<uint8_t> Bytes(Size);
    for (size_t i = 0; i < Size; ++i)
        Bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
    return Bytes;
}

class CursorBlobsTest : public CursorTest
{
protected:
    void SetUp() override
    {
        MakeTable("ALLEGATI",
                  {Field("ID", ftInteger), Field("NOME", ftString, 40),
                   Field("NOTE", ftBlob, 0, fstMemo), Compressed(Field("DATI", ftBlob))},
                  {}, {}, 4096, 0, {2, 3});
        FCursor = Open("ALLEGATI");
    }
    // Opens the field for writing and leaves it open.
    static void Write(TDataCursor &Cursor, std::vector<uint8_t> &Record, uint16_t FieldNum,
                      const std::vector<uint8_t> &Bytes)
    {
        int32_t Size = -1;
        Cursor.OpenBlob(FieldNum, Record.data(), TDataCursor::bmReadWrite, false, false, Size);
        // Emptied first because PutBlob writes at an offset and would leave the end of longer
        // contents in place: 10 bytes over 1482 would still read as 1482.
        Cursor.TruncateBlob(FieldNum, Record.data(), 0, false);
        Cursor.PutBlob(FieldNum, Record.data(), 0, Bytes.data(), static_cast<int32_t>(Bytes.size()),
                       false);
    }
    // Takes the record by value, since opening a BLOB changes the field's bytes in the record
    // buffer; the caller's copy keeps what it held. When opening raises, FreeBlob is not reached,
    // which is why the error tests check OpenBlobCount afterwards.
    static std::vector<uint8_t> Read(TDataCursor &Cursor, std::vector<uint8_t> Record,
                                     uint16_t FieldNum)
    {
        int32_t Size = 0;
        Cursor.OpenBlob(FieldNum, Record.data(), TDataCursor::bmRead, false, false, Size);
        std::vector<uint8_t> Bytes(static_cast<size_t>(Size));
        int32_t Got = 0;
        Cursor.GetBlob(FieldNum, Record.data(), 0, Bytes.data(), Size, Got, false);
        EXPECT_EQ(Got, Size);
        Cursor.FreeBlob(FieldNum, Record.data(), false, false);
        return Bytes;
    }
    // Copies the cursor's own record buffer. After an append, that is the record as posted, with
    // the number of its BLOB chain filled in.
    std::vector<uint8_t> Current(TDataCursor &Cursor)
    {
        return {Cursor.CurrentRecordBuffer(), Cursor.CurrentRecordBuffer() + Cursor.RecordSize()};
    }
    // The first record, read for editing.
    std::vector<uint8_t> Edit(TDataCursor &Cursor)
    {
        Cursor.SetToBegin();
        std::vector<uint8_t> record = Blank(Cursor);
        EXPECT_EQ(Cursor.GetNextRecord(record.data()), ARCA_NONE);
        EXPECT_EQ(Cursor.GetCurrentRecord(record.data(), true), ARCA_NONE);
        return record;
    }
    // Appends record Id with the given note; the BLOB is released afterwards.
    void AppendWithNote(int32_t Id, const std::vector<uint8_t> &Note)
    {
        std::vector<uint8_t> record = Blank(*FCursor);
        SetInt(*FCursor, record, "ID", Id);
        // The BLOB must be written before the append and freed only after it, because the post
        // takes the bytes from the open buffer.
        Write(*FCursor, record, NoteField, Note);
        FCursor->AppendRecord(record.data());
        FCursor->FreeBlob(NoteField, record.data(), false, false);
    }
    // Rewrites the header of a block of the closed table's BLOB file.
    void PatchBlock(int32_t Block, int FieldOffset, int32_t Value)
    {
        // The table is closed before its file is changed, so no cursor works on the old block
        // meanwhile, and opened again afterwards to read the patched one.
        FCursor->CloseCursor(false);
        std::fstream File(Path("ALLEGATI.blb"), std::ios::in | std::ios::out | std::ios::binary);
        uint8_t Bytes[4];
        base::putI32(Bytes, Value);
        // Blocks count from 1 behind the file header, so block 2 starts 512 bytes after it. The
        // 64-bit factor keeps the product from overflowing an int.
        File.seekp(TBlobHeader::Size + int64_t(Block - 1) * 512 + FieldOffset);
        File.write(reinterpret_cast<const char *>(Bytes), 4);
        File.close();
        FCursor = Open("ALLEGATI");
    }
    // Gives the engine's error code, or 0 when nothing was raised, so a missing error fails the
    // comparison. Exceptions of other types pass through and fail the test.
    uint16_t ErrorOf(const std::function<void()> &Action)
    {
        try {
            Action();
        } catch (const EArcaEngineError &E) {
            return E.ErrorCode();
        }
        return 0;
    }
    std::unique_ptr<TDataCursor> FCursor;
};

TEST_F(CursorBlobsTest, ContentsSurvivePostAndReopenAtEverySize)
{
    // The sizes around a block's capacity matter: 494 bytes fill one block and 495 need a second.
    // The last size takes 2025 blocks when stored plain.
    const size_t Sizes[] = {0, 1, BlockData, BlockData + 1, 1000000};
    int32_t Id = 0;
    for (size_t Size : Sizes) {
        SCOPED_TRACE(Size);
        const std::vector<uint8_t> Plain = Pattern(Size);
        std::vector<uint8_t> record = Blank(*FCursor);
        SetInt(*FCursor, record, "ID", ++Id);
        Write(*FCursor, record, NoteField, Plain);
        Write(*FCursor, record, DataField, Plain);
        FCursor->AppendRecord(record.data());
        // The open buffer keeps its plain contents after the compressed
        // field was written.
        std::vector<uint8_t> Kept(Size);
        int32_t Got = 0;
        FCursor->GetBlob(DataField, record.data(), 0, Kept.data(), static_cast<int32_t>(Size), Got,
                         false);
        EXPECT_EQ(Kept, Plain);
        FCursor->FreeBlob(NoteField, record.data(), false, false);
        FCursor->FreeBlob(DataField, record.data(), false, false);
        EXPECT_EQ(FCursor->OpenBlobCount(), 0);
    }
    FCursor = Open("ALLEGATI");
    FCursor->SetToBegin();
    std::vector<uint8_t> record = Blank(*FCursor);
    for (size_t Size : Sizes) {
        SCOPED_TRACE(Size);
        ASSERT_EQ(FCursor->GetNextRecord(record.data()), ARCA_NONE);
        EXPECT_EQ(Read(*FCursor, record, NoteField), Pattern(Size));
        EXPECT_EQ(Read(*FCursor, record, DataField), Pattern(Size));
        // The value flag says whether the BLOB holds anything.
        bool Blank = false;
        // With a null destination, the call serves only to get the blank flag.
        FCursor->GetField(NoteField, record.data(), Blank, nullptr);
        EXPECT_EQ(Blank, Size == 0);
    }
    // A million patterned bytes compress well: the compressed field takes
    // far fewer blocks than the plain one.
    EXPECT_LT(FCursor->DataTable()->PhysicalBlocksUsed(), 2 * 1000000 / BlockData);
}

TEST_F(CursorBlobsTest, BuffersAreSharedAndCountTheirUsers)
{
    AppendWithNote(1, Pattern(10));
    std::vector<uint8_t> record = Current(*FCursor);
    // The field's first byte is the value flag, and the four bytes behind it hold the chain's
    // number as long as the BLOB is not open.
    const int32_t Chain =
        base::getI32(record.data() + FCursor->GetFieldDefinitionByPos(3)->Offset + 1);
    EXPECT_GT(Chain, 0);
    int32_t Size = 0;
    FCursor->OpenBlob(NoteField, record.data(), TDataCursor::bmRead, false, false, Size);
    // A second open of the same record buffer adds a user, not a buffer. The first FreeBlob
    // therefore leaves the handle valid, and the second releases the buffer and puts the chain's
    // number back into the record.
    FCursor->OpenBlob(NoteField, record.data(), TDataCursor::bmRead, false, false, Size);
    EXPECT_EQ(Size, 10);
    EXPECT_EQ(FCursor->OpenBlobCount(), 1);
    FCursor->FreeBlob(NoteField, record.data(), false, false);
    EXPECT_TRUE(FCursor->ValidBlobHandle(NoteField, record.data(), false));
    FCursor->FreeBlob(NoteField, record.data(), false, false);
    EXPECT_FALSE(FCursor->ValidBlobHandle(NoteField, record.data(), false));
    EXPECT_EQ(base::getI32(record.data() + FCursor->GetFieldDefinitionByPos(3)->Offset + 1), Chain);
}

TEST_F(CursorBlobsTest, BytesAreReadAndWrittenByOffset)
{
    std::vector<uint8_t> record = Blank(*FCursor);
    int32_t Size = -1;
    FCursor->OpenBlob(NoteField, record.data(), TDataCursor::bmReadWrite, false, false, Size);
    EXPECT_EQ(Size, 0);
    const uint8_t Tail[3] = {'a', 'b', 'c'};
    // Writing past the end grows the BLOB to 100 + 3 = 103 bytes and fills the gap with zeros. The
    // read of 8 bytes at 98 below gets the 5 that are there, two zeros and then "abc"; a read that
    // starts beyond the end gets 0 bytes and no error.
    FCursor->PutBlob(NoteField, record.data(), 100, Tail, 3, false);
    FCursor->GetBlobSize(NoteField, record.data(), Size, false);
    EXPECT_EQ(Size, 103);
    uint8_t Out[8] = {};
    int32_t Got = -1;
    FCursor->GetBlob(NoteField, record.data(), 98, Out, 8, Got, false);
    ASSERT_EQ(Got, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(Out), 5), std::string("\0\0abc", 5));
    FCursor->GetBlob(NoteField, record.data(), 200, Out, 8, Got, false);
    EXPECT_EQ(Got, 0);
    FCursor->TruncateBlob(NoteField, record.data(), 0, false);
    bool Blank = false;
    FCursor->GetField(NoteField, record.data(), Blank, nullptr);
    EXPECT_TRUE(Blank);

    // A BLOB opened for reading takes no writes and raises nothing.
    std::vector<uint8_t> other = this->Blank(*FCursor);
    FCursor->OpenBlob(DataField, other.data(), TDataCursor::bmRead, false, false, Size);
    FCursor->PutBlob(DataField, other.data(), 0, Tail, 3, false);
    FCursor->TruncateBlob(DataField, other.data(), 50, false);
    FCursor->GetBlobSize(DataField, other.data(), Size, false);
    EXPECT_EQ(Size, 0);
}

TEST_F(CursorBlobsTest, HandleErrorsAndTheBufferLimit)
{
    std::vector<uint8_t> record = Blank(*FCursor);
    const uint16_t NoHandle = ErrorOf([&] {
        int32_t Size = 0;
        FCursor->GetBlobSize(NoteField, record.data(), Size, false);
    });
    EXPECT_EQ(NoHandle, ARCA_INVALIDBLOBHANDLE);
    EXPECT_EQ(ErrorOf([&] { FCursor->FindBlobBuffer(77); }), ARCA_INVALIDBLOBHANDLE);
    // The number lies where a closed field holds its chain, so opening reports a bad BLOB offset,
    // while a lookup by an unknown handle reports a bad handle.
    base::putI32(record.data() + FCursor->GetFieldDefinitionByPos(3)->Offset + 1, -77);
    EXPECT_EQ(ErrorOf([&] {
                  int32_t Size = 0;
                  FCursor->OpenBlob(NoteField, record.data(), TDataCursor::bmRead, false, false,
                                    Size);
              }),
              ARCA_INVALIDBLOBOFFSET);

    // Each copy of the blank record gets a buffer of its own, so the loop reaches the limit
    // exactly. It also shows that the refused open above left no buffer behind, or the last open
    // here would already raise.
    std::vector<std::vector<uint8_t>> Records(TDataCursor::MaxBlobBuffers, Blank(*FCursor));
    int32_t Size = 0;
    for (auto &Each : Records)
        FCursor->OpenBlob(NoteField, Each.data(), TDataCursor::bmRead, false, false, Size);
    std::vector<uint8_t> OneMore = Blank(*FCursor);
    EXPECT_EQ(ErrorOf([&] {
                  FCursor->OpenBlob(NoteField, OneMore.data(), TDataCursor::bmRead, false, false,
                                    Size);
              }),
              ARCA_OPENBLOBLIMIT);
    EXPECT_EQ(FCursor->OpenBlobCount(), TDataCursor::MaxBlobBuffers);
    FCursor->FreeAllBlobs(true);
    EXPECT_EQ(FCursor->OpenBlobCount(), 0);
}

TEST_F(CursorBlobsTest, AStaleRecordBufferReadsTheRecordsPresentChain)
{
    AppendWithNote(1, Pattern(600));
    // This copy is taken while the note is 600 bytes long and is not refreshed when the other
    // cursor changes the record. Reading through it must give the present 30 bytes, and an error
    // once the record is deleted.
    std::vector<uint8_t> Stale = Current(*FCursor);

    auto Other = Open("ALLEGATI");
    std::vector<uint8_t> record = Edit(*Other);
    Write(*Other, record, NoteField, Pattern(30));
    Other->ModifyRecord(record.data());
    Other->FreeBlob(NoteField, record.data(), false, false);

    EXPECT_EQ(Read(*FCursor, Stale, NoteField), Pattern(30));

    Other->SetToBegin();
    ASSERT_EQ(Other->GetNextRecord(record.data()), ARCA_NONE);
    Other->DeleteRecord(record.data());
    EXPECT_EQ(ErrorOf([&] { Read(*FCursor, Stale, NoteField); }), ARCA_KEYORRECDELETED);
    EXPECT_EQ(FCursor->OpenBlobCount(), 0);
}

TEST_F(CursorBlobsTest, DeletedRecordsLeaveTheirChainsToTheirSlot)
{
    AppendWithNote(1, Pattern(3 * BlockData));
    // Three full blocks are in use at this point. The delete, the new record in the same slot and
    // both rewrites must end with the same number, so none of them may leave blocks behind or take
    // new ones needlessly.
    const int32_t Blocks = FCursor->DataTable()->PhysicalBlocksUsed();
    std::vector<uint8_t> record = Current(*FCursor);
    FCursor->DeleteRecord(record.data());

    // The next record takes the slot; its BLOB left alone reads as empty.
    std::vector<uint8_t> fresh = Blank(*FCursor);
    SetInt(*FCursor, fresh, "ID", 2);
    FCursor->AppendRecord(fresh.data());
    EXPECT_TRUE(Read(*FCursor, Current(*FCursor), NoteField).empty());

    // Shrinking and growing again reuses the chain's blocks.
    record = Edit(*FCursor);
    Write(*FCursor, record, NoteField, Pattern(10));
    FCursor->ModifyRecord(record.data());
    FCursor->FreeBlob(NoteField, record.data(), false, false);
    record = Edit(*FCursor);
    Write(*FCursor, record, NoteField, Pattern(3 * BlockData));
    FCursor->ModifyRecord(record.data());
    FCursor->FreeBlob(NoteField, record.data(), false, false);
    EXPECT_EQ(FCursor->DataTable()->PhysicalBlocksUsed(), Blocks);
    EXPECT_EQ(Read(*FCursor, Edit(*FCursor), NoteField), Pattern(3 * BlockData));
}

TEST_F(CursorBlobsTest, ABlobOpenForAnotherRecordStaysOutOfAWrite)
{
    AppendWithNote(1, Pattern(50));
    std::vector<uint8_t> First = Current(*FCursor);
    int32_t Size = 0;
    // Stays open during the append below. If a post took every open buffer instead of those of its
    // own record, record 2 would end up with these 50 bytes.
    FCursor->OpenBlob(NoteField, First.data(), TDataCursor::bmRead, false, false, Size);
    std::vector<uint8_t> record = Blank(*FCursor);
    SetInt(*FCursor, record, "ID", 2);
    FCursor->AppendRecord(record.data());
    EXPECT_TRUE(Read(*FCursor, Current(*FCursor), NoteField).empty());
    FCursor->FreeBlob(NoteField, First.data(), false, false);
}

TEST_F(CursorBlobsTest, ARecordBufferPostedTwiceGivesEachRecordItsOwnChain)
{
    std::vector<uint8_t> record = Blank(*FCursor);
    SetInt(*FCursor, record, "ID", 1);
    Write(*FCursor, record, NoteField, Pattern(700));
    FCursor->AppendRecord(record.data());
    // The same buffer is posted again with its BLOB still open. If both records pointed to one
    // chain, deleting the first would empty the note of the second.
    SetInt(*FCursor, record, "ID", 2);
    FCursor->AppendRecord(record.data());
    FCursor->FreeBlob(NoteField, record.data(), false, false);

    // Deleting the first record empties its chain only.
    FCursor->SetToBegin();
    std::vector<uint8_t> first = Blank(*FCursor);
    ASSERT_EQ(FCursor->GetNextRecord(first.data()), ARCA_NONE);
    ASSERT_EQ(GetInt(*FCursor, first.data(), "ID"), 1);
    FCursor->DeleteRecord(first.data());
    FCursor->SetToBegin();
    std::vector<uint8_t> second = Blank(*FCursor);
    ASSERT_EQ(FCursor->GetNextRecord(second.data()), ARCA_NONE);
    EXPECT_EQ(GetInt(*FCursor, second.data(), "ID"), 2);
    EXPECT_EQ(Read(*FCursor, second, NoteField), Pattern(700));
}

TEST_F(CursorBlobsTest, CopiesAreNeverWritten)
{
    AppendWithNote(1, Pattern(50));
    std::vector<uint8_t> record = Current(*FCursor);
    // Gives both BLOB fields a valid handle, including DATI, which holds nothing. The append that
    // follows must not store these copies: the block count stays the same and the new record's
    // note is empty.
    FCursor->CreateBlobCopies(record.data(), false);
    EXPECT_TRUE(FCursor->ValidBlobHandle(NoteField, record.data(), false));
    EXPECT_TRUE(FCursor->ValidBlobHandle(DataField, record.data(), false));
    const int32_t Blocks = FCursor->DataTable()->PhysicalBlocksUsed();
    SetInt(*FCursor, record, "ID", 2);
    FCursor->AppendRecord(record.data());
    EXPECT_EQ(FCursor->DataTable()->PhysicalBlocksUsed(), Blocks);
    // The duplicate does not share the original's chain.
    EXPECT_TRUE(Read(*FCursor, Current(*FCursor), NoteField).empty());
    FCursor->FreeAllBlobs(true);
}

TEST_F(CursorBlobsTest, DamagedChainsRaiseBeforeAllocating)
{
    struct TCase {
        const char *Name;
        int32_t Block;
        int Offset; // in the block header
        int32_t Value;
        uint16_t Error;
    };
    // The note fills blocks 1, 2 and 3 of a new table. Offset 4 is the number of the next block,
    // 10 ties the chain to its record's version and 14 is the total length. With the link in block
    // 2 set to 0, only 988 of 1482 bytes can be reached. The huge length has to be refused before
    // a buffer of that size is allocated.
    const TCase Cases[] = {
        {"chain loops back", 2, 4, 1, ARCA_MEMOCORRUPT},
        {"next block beyond the file", 2, 4, 999, ARCA_MEMOCORRUPT},
        {"total length beyond the file", 1, 14, 0x7FFFFFF0, ARCA_MEMOCORRUPT},
        {"chain ends early", 2, 4, 0, ARCA_ENDOFBLOB},
        {"chain of another record version", 1, 10, 12345, ARCA_MEMOCORRUPT},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Each case damages the BLOB file, so the table is built again, and the cursor has to let
        // go of the files before they are removed.
        FCursor.reset();
        std::filesystem::remove(Path("ALLEGATI.dat"));
        std::filesystem::remove(Path("ALLEGATI.idx"));
        std::filesystem::remove(Path("ALLEGATI.blb"));
        MakeTable("ALLEGATI",
                  {Field("ID", ftInteger), Field("NOME", ftString, 40),
                   Field("NOTE", ftBlob, 0, fstMemo), Compressed(Field("DATI", ftBlob))});
        FCursor = Open("ALLEGATI");
        AppendWithNote(1, Pattern(3 * BlockData));
        PatchBlock(Case.Block, Case.Offset, Case.Value);
        FCursor->SetToBegin();
        std::vector<uint8_t> record = Blank(*FCursor);
        // The damage lies in the BLOB file alone, so the record itself still reads; the error
        // comes only with its note.
        ASSERT_EQ(FCursor->GetNextRecord(record.data()), ARCA_NONE);
        EXPECT_EQ(ErrorOf([&] { Read(*FCursor, record, NoteField); }), Case.Error);
        EXPECT_EQ(FCursor->OpenBlobCount(), 0);
    }
}

} // namespace
} // namespace storage::testing
