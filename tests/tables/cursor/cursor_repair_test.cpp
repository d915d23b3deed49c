/*
 * Damages single values of a sound table through the storage layer itself and checks that
 * verification reports them, that a repair mends them and that nothing is left to report
 * afterwards. Damage opens the table exclusively, lets a case change a record, a block, an index
 * or a table value, and flushes it to disk, where the next run finds it. Further tests cover a
 * sound table, a key that turns up twice during the rebuild, the recovery of deleted records and
 * the space the memos take. They all start from six records of which the last is deleted.
 */
#include "cursor_fixture.h"

#include "tables/storage/data_table.h"

#include "base/little_endian.h"

#include <functional>

namespace storage::testing
{
namespace
{

// Positions count from 1, so this is the third field of the table.
constexpr uint16_t NoteField = 3;
// 512-byte blocks: 494 bytes of data each.
constexpr int BlockData = 494;

class CursorRepairTest : public CursorTest
{
protected:
    void SetUp() override
    {
        MakeTable("DANNI",
                  {Field("ID", ftInteger), Field("NOME", ftString, 20),
                   Field("NOTE", ftBlob, 0, fstMemo)},
                  {{"PERNOME", {2}}}, {1});
        auto cursor = Open("DANNI");
        // Record 2 gets 3 * 494 + 10 = 1492 bytes and so a chain of four blocks. The others hold
        // 40 bytes times their ID and fit in one block each.
        for (int32_t id = 1; id <= 6; ++id)
            AppendWithNote(*cursor, id, "nome" + std::to_string(id),
                           std::string(id == 2 ? 3 * BlockData + 10 : 40 * id, 'a'));
        std::vector<uint8_t> record = Blank(*cursor);
        // The last record is ID 6, by number as well as by name. Deleting it leaves five records
        // and a slot that a recovery can bring back.
        cursor->SetToEnd();
        cursor->GetPriorRecord(record.data());
        cursor->DeleteRecord(record.data());
    }
    static void AppendWithNote(TDataCursor &Cursor, int32_t Id, const std::string &Name,
                               const std::string &Note)
    {
        std::vector<uint8_t> record = Blank(Cursor);
        SetInt(Cursor, record, "ID", Id);
        SetText(Cursor, record, "NOME", Name);
        int32_t size = 0;
        // The memo is written against the buffer first, so the appended record already carries its
        // reference.
        Cursor.OpenBlob(NoteField, record.data(), TDataCursor::bmReadWrite, false, false, size);
        Cursor.PutBlob(NoteField, record.data(), 0, Note.data(), static_cast<int32_t>(Note.size()),
                       false);
        Cursor.AppendRecord(record.data());
    }
    std::pair<bool, std::vector<std::string>> Run(bool VerifyOnly, bool Recover = false)
    {
        return RepairRun("DANNI", VerifyOnly, Recover);
    }
    // Changes the stored image of a physical record, or a table value,
    // through an exclusive cursor.
    void Damage(const std::function<void(TDataCursor &, TDataTable &)> &Change)
    {
        auto cursor = Open("DANNI", true);
        Change(*cursor, *cursor->DataTable());
        // The headers are forced out too, because some cases change nothing but a value kept
        // there, such as the record count. The runs that follow open the table again and see only
        // what reached the files.
        cursor->FlushBuffers({.ForceFlush = true, .ForceDataHeader = true,
                              .ForceIndexHeader = true, .ForceBlobHeader = true});
    }
    // Works on the stored image and leaves the record's hash as it was, so a changed field value
    // shows up as a checksum error unless the caller renews the hash. Number is the physical
    // record, not its ID.
    static void ChangeRecord(TDataCursor &Cursor, TDataTable &Table, int32_t Number,
                             const std::function<void(uint8_t *)> &Change)
    {
        TRecord *record = nullptr;
        ASSERT_TRUE(Table.GetRecord(&Cursor, Number, false, 0, record));
        Change(record->Buffer());
        // The record is marked as changed before it is handed back, so that the flush in Damage
        // writes it. Each record fetched with GetRecord is given back with PutRecord.
        record->SetIsDirty(true);
        Table.PutRecord(record);
    }
    static int32_t FirstBlock(TDataCursor &Cursor, TDataTable &Table, int32_t Number)
    {
        TRecord *record = nullptr;
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(Table.GetRecord(&Cursor, Number, false, 0, record));
        const int32_t first =
            base::getI32(record->Buffer() + Cursor.GetFieldDefinitionByPos(NoteField)->Offset + 1);
        Table.PutRecord(record);
        return first;
    }
    static void ChangeBlock(TDataCursor &Cursor, TDataTable &Table, int32_t Number,
                            const std::function<void(TBlock &)> &Change)
    {
        TBlock *block = nullptr;
        ASSERT_TRUE(Table.GetBlock(&Cursor, Number, false, 0, block));
        Change(*block);
        // Same order as for a record: change, mark, hand back.
        block->SetIsDirty(true);
        Table.PutBlock(block);
    }
    int Offset(const std::string &Name)
    {
        auto cursor = Open("DANNI");
        return cursor->GetFieldDefinitionByName(Name)->Offset;
    }
};

TEST_F(CursorRepairTest, ASoundTableVerifiesClean)
{
    const auto [result, log] = Run(true);
    EXPECT_TRUE(result);
    // The message is built only when the check fails, and then the log has a first line to show.
    EXPECT_TRUE(log.empty()) << log.front();
    std::vector<std::string> silent;
    TDataCursor cursor(FDirectory);
    cursor.SetTableName("DANNI");
    cursor.SetExclusive(true);
    // Calls the cursor directly with no log callback set, so the result has to come back without
    // anyone listening.
    EXPECT_TRUE(cursor.RepairTable(true, false, false, false, false, false))
        << "no log callback: still a result";
}

TEST_F(CursorRepairTest, EachDamageIsFoundFixedAndThenGone)
{
    // Read once before the loop. The table is rebuilt with the same fields for each case, so the
    // offset stays right.
    const int id = Offset("ID");
    struct TCase {
        const char *What;
        std::function<void(TDataCursor &, TDataTable &)> Change;
        std::vector<std::string> Found;
        std::vector<std::string> Fixed;
    };
    const std::vector<TCase> cases{
        {"a record ID met twice",
         [](TDataCursor &c, TDataTable &t) {
             // Gives record 3 the record ID that record 2 already has. No checksum error is
             // expected although the hash is not renewed. The new ID that the repair assigns is
             // not the one in the indexes, which is why they are rebuilt.
             ChangeRecord(c, t, 3, [](uint8_t *r) { base::putI32(r + 5, 2); });
         },
         {"Record ID 2 for physical record # 3 is invalid",
          // The replacement the verification gives it in memory only.
          "Indexes do not match record data and are invalid"},
         {"Record ID 2 for physical record # 3 is invalid, error fixed",
          "Indexes do not match record data and are invalid, starting to fix indexes",
          "Invalid indexes fixed"}},
        {"a changed value",
         [id](TDataCursor &c, TDataTable &t) {
             // Changes the ID field of record 4 from 4 to 40, one byte past the field's offset
             // where the value starts. The hash no longer fits and the primary index still holds
             // the key 4, so two faults come from one write.
             ChangeRecord(c, t, 4, [id](uint8_t *r) { base::putI32(r + id + 1, 40); });
         },
         {"Checksum for physical record # 4 (logical record ID of 4) is invalid and the data is "
          "most likely corrupted",
          "Indexes do not match record data and are invalid"},
         {"Checksum for physical record # 4 (logical record ID of 4) is invalid and the data is "
          "most likely corrupted, error fixed",
          "Indexes do not match record data and are invalid, starting to fix indexes",
          "Invalid indexes fixed"}},
        {"a wrong record count",
         [](TDataCursor &, TDataTable &t) { t.SetRecordCount(99); },
         {"Invalid total record count of 99"},
         {"Invalid total record count of 99, error fixed"}},
        {"a last record ID below the IDs in use",
         [](TDataCursor &, TDataTable &t) { t.SetLastRecordID(1); },
         {"Invalid next available record ID of 1"},
         {"Invalid next available record ID of 1, error fixed"}},
        {"a key missing from an index",
         [](TDataCursor &c, TDataTable &) {
             // Choosing the index first makes the key be built for PERNOME and removed from it
             // alone. The records and the primary index stay whole, and one missing key is enough
             // to have the indexes rebuilt.
             c.SetIndexName("PERNOME");
             std::vector<uint8_t> record = Blank(c);
             c.SetToBegin();
             c.GetNextRecord(record.data());
             TKeyBuffer key{};
             c.GetKeyValues(record.data(), key.data());
             c.RemoveKey(key.data());
         },
         {"Indexes do not match record data and are invalid"},
         {"Indexes do not match record data and are invalid, starting to fix indexes",
          "Invalid indexes fixed"}},
        {"a BLOB chain that points back into itself",
         [](TDataCursor &c, TDataTable &t) {
             const int32_t first = FirstBlock(c, t, 2);
             // The memo of record 2 takes four blocks in a row.
             ChangeBlock(c, t, first + 3, [first](TBlock &b) { b.SetNextNumber(first + 1); });
         },
         {"Recursive intra-block pointer in BLOB file for physical record # 2 (logical record "
          "ID of 2)"},
         {"Recursive intra-block pointer in BLOB file for physical record # 2 (logical record "
          "ID of 2), error fixed"}},
        {"a BLOB reference beyond the file",
         [](TDataCursor &c, TDataTable &t) {
             const int off = c.GetFieldDefinitionByPos(NoteField)->Offset;
             // The table has only a handful of blocks, so 5000 lies far outside the BLOB file and
             // there is no chain to follow.
             ChangeRecord(c, t, 1, [off](uint8_t *r) { base::putI32(r + off + 1, 5000); });
         },
         {"Invalid BLOB offset into BLOB file for physical record # 1 (logical record ID of 1)"},
         {"Invalid BLOB offset into BLOB file for physical record # 1(logical record ID of 1), "
          "error fixed"}},
        {"a block of the wrong length",
         [](TDataCursor &c, TDataTable &t) {
             // Record 3 holds 120 bytes in a single block. A length of 7 is wrong for the block
             // and also makes the sizes disagree, hence two lines from verification.
             ChangeBlock(c, t, FirstBlock(c, t, 3), [](TBlock &b) { b.SetLength(7); });
         },
         {"Invalid block size in BLOB file for physical record # 3 (logical record ID of 3)",
          "BLOB size mismatch in BLOB file for physical record # 3 (logical record ID of 3)"},
         // Once the length is mended the sizes add up.
         {"Invalid block size in BLOB file for physical record # 3 (logical record ID of 3), "
          "error fixed"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        // Each case needs the table undamaged, so the one from the case before, or from the
        // framework's first SetUp, is removed and built again.
        TearDown();
        SetUp();
        Damage(c.Change);
        const std::vector<uint8_t> before = ReadWholeFile(Path("DANNI.dat"));
        const auto [verified, found] = Run(true);
        EXPECT_FALSE(verified);
        EXPECT_EQ(found, c.Found);
        EXPECT_EQ(ReadWholeFile(Path("DANNI.dat")), before) << "verification writes nothing";
        const auto [repaired, fixed] = Run(false);
        // False means that something was found, not that the repair failed. The clean verification
        // below shows that it worked.
        EXPECT_FALSE(repaired);
        EXPECT_EQ(fixed, c.Fixed);
        const auto [clean, after] = Run(true);
        EXPECT_TRUE(clean);
        EXPECT_TRUE(after.empty()) << after.front();
        auto cursor = Open("DANNI");
        // No case may cost a record: the five that were live before the damage are still counted,
        // and the deleted sixth has not come back.
        EXPECT_EQ(cursor->RecordCount(), 5);
    }
}

TEST_F(CursorRepairTest, ADuplicateKeyMetInTheRebuildDeletesTheLaterRecord)
{
    const int id = Offset("ID");
    // Record 5 takes the key of record 2, with a hash that matches it.
    Damage([id](TDataCursor &c, TDataTable &t) {
        ChangeRecord(c, t, 5, [&](uint8_t *r) {
            base::putI32(r + id + 1, 2);
            // The hash has to be calculated after the key has been changed. With it the record
            // passes the checksum test, and the clash is met only when the keys are put back into
            // the index.
            TDataCursor::PutRecordHash(c.CalcRecordHash(r), r);
        });
    });
    const auto [repaired, fixed] = Run(false);
    EXPECT_FALSE(repaired);
    EXPECT_EQ(fixed, (std::vector<std::string>{
                         "Indexes do not match record data and are invalid, starting to fix indexes",
                         "Error rebuilding index keys for physical record # 5 (logical record ID of "
                         "5), error fixed but physical record deleted",
                         "Invalid indexes fixed"}));
    EXPECT_TRUE(Run(true).first);
    auto cursor = Open("DANNI");
    // Record 2 was entered first and keeps the key. Record 5, which came later with the same key,
    // is deleted along with its own values.
    EXPECT_EQ(Walk(*cursor), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(CursorRepairTest, DeletedRecordsCanBeRecovered)
{
    const auto [repaired, fixed] = Run(false, true);
    EXPECT_FALSE(repaired);
    // The single line concerns the count. The key of the recovered record goes back into the index
    // without being reported as damage, and the walk below finds it. The result is false here too,
    // as the table was changed.
    EXPECT_EQ(fixed, (std::vector<std::string>{"Record count adjusted to reflect undeleted records"}));
    const auto [clean, after] = Run(true);
    EXPECT_TRUE(clean);
    for (const auto &line : after)
        ADD_FAILURE() << line;
    auto cursor = Open("DANNI");
    EXPECT_EQ(Walk(*cursor), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(CursorRepairTest, BlobSpaceCountsWholeBlocksAndTheFreeChain)
{
    auto cursor = Open("DANNI", true);
    // Records 1..5 hold 40, 1492, 120, 160, 200 bytes; the deleted sixth
    // record's chain stays with its slot, emptied.
    const int64_t blocks = 1 + 4 + 1 + 1 + 1;
    // Space is counted in full blocks of 512 bytes, not in the 494 that hold data: 8 blocks make
    // 4096 bytes. Record 2 counts four blocks though its last one holds only 10 bytes.
    EXPECT_EQ(cursor->GetBlobSpaceUsed(), blocks * 512);
}

} // namespace
} // namespace storage::testing
