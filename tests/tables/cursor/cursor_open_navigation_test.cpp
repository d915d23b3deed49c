/*
 * Opens cursors and moves them through a table in index, primary and physical order, checking
 * where they stand at the ends, after writes and deletes by another cursor, and once their
 * directory has closed. The navigation tests share five records appended out of number order, so
 * that a walk shows which order is in effect. Several tests hold two cursors on one table: one
 * writes, and the other must notice on its next read or refresh. The last test writes while in
 * physical order and follows the reuse of deleted slots.
 */
#include "cursor_fixture.h"

#include "tables/storage/data_table.h"

#include <filesystem>

namespace storage::testing
{
namespace
{

std::vector<TFieldDefinition> Fields()
{
    return {Field("ID", ftInteger), Field("NOME", ftString, 20)};
}

class CursorOpenTest : public CursorTest
{
};

TEST_F(CursorOpenTest, TableNamesLoseFolderAndDataExtensionAndAreCut)
{
    // The cursor is never opened, so none of these tables has to exist.
    TDataCursor cursor(FDirectory);
    const struct {
        std::string Given;
        std::string Stored;
    } cases[] = {
        {"CLIENTI", "CLIENTI"},
        {"/dati/pratiche/CLIENTI.dat", "CLIENTI"},
        {"C:\\dati\\Clienti.DAT", "Clienti"},
        {"CLIENTI.idx", "CLIENTI.idx"},
        {std::string(70, 'A'), std::string(60, 'A')},
    };
    for (const auto &c : cases) {
        cursor.SetTableName(c.Given);
        EXPECT_EQ(cursor.TableName(), c.Stored) << c.Given;
    }
}

TEST_F(CursorOpenTest, OpenTwiceAndCloseTwiceChangeNothingAndAnOpenCursorKeepsItsName)
{
    MakeTable("CLIENTI", Fields());
    auto cursor = Open("CLIENTI");
    TDataTable *table = cursor->DataTable();
    cursor->OpenCursor();
    EXPECT_EQ(cursor->DataTable(), table);
    // The second OpenCursor must not count as another user, or a single close would leave the
    // table open.
    EXPECT_EQ(table->UseCount(), 1);
    EXPECT_EQ(ErrorCodeOf([&] { cursor->SetTableName("ALTRA"); }), ARCA_TABLEOPEN);
    EXPECT_EQ(cursor->TableName(), "CLIENTI");
    cursor->CloseCursor(false);
    cursor->CloseCursor(false);
    EXPECT_FALSE(cursor->IsOpen());
    EXPECT_FALSE(FDirectory->HasOpenTables());
}

TEST_F(CursorOpenTest, EmptyTableStandsAtBothEnds)
{
    MakeTable("VUOTA", Fields());
    auto cursor = Open("VUOTA");
    EXPECT_TRUE(cursor->IsBOF());
    EXPECT_TRUE(cursor->IsEOF());
    EXPECT_EQ(cursor->RecordCount(), 0);
    // Filled with 0xAA so that the check below can tell a buffer cleared by the failed read from
    // one left untouched.
    std::vector<uint8_t> record(static_cast<size_t>(cursor->RecordSize()), 0xAA);
    EXPECT_EQ(cursor->GetNextRecord(record.data()), ARCA_EOF);
    EXPECT_EQ(record, std::vector<uint8_t>(record.size(), 0));
    EXPECT_EQ(cursor->GetPriorRecord(record.data()), ARCA_BOF);
    EXPECT_EQ(cursor->GetCurrentRecord(record.data(), false), ARCA_NOCURRREC);
    EXPECT_EQ(cursor->DumpIndex(0), "");
}

TEST_F(CursorOpenTest, ExclusiveOpensAreRefusedWhileTheTableIsInUse)
{
    MakeTable("CLIENTI", Fields());
    auto shared = Open("CLIENTI");
    EXPECT_EQ(ErrorCodeOf([&] { Open("CLIENTI", true); }), ARCA_OSEACCES);
    // Lets go of the table; the exclusive open below would be refused otherwise. The refusal works
    // both ways, an exclusive cursor shutting out a shared one.
    shared.reset();
    auto exclusive = Open("CLIENTI", true);
    EXPECT_EQ(ErrorCodeOf([&] { Open("CLIENTI"); }), ARCA_OSEACCES);
}

class CursorNavigationTest : public CursorTest
{
protected:
    void SetUp() override
    {
        MakeTable("NUMERI", Fields(), {{"PERNUMERO", {1}, true}});
        FCursor = Open("NUMERI");
        // Appended out of order on purpose: PERNUMERO gives 10 to 50, while the primary and
        // physical orders give 30, 10, 50, 20, 40.
        for (int32_t n : {30, 10, 50, 20, 40})
            Append(*FCursor, n);
        FCursor->SetIndexName("PERNUMERO");
    }
    int32_t Current()
    {
        // The skips are steps inside an operation: they leave the record
        // buffer to the operation's end.
        FCursor->RefreshCurrentRecord(rdNone);
        return GetInt(*FCursor, FCursor->CurrentRecordBuffer(), "ID");
    }
    std::unique_ptr<TDataCursor> FCursor;
};

TEST_F(CursorNavigationTest, WalksEachOrderBothWays)
{
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{10, 20, 30, 40, 50}));
    FCursor->SetIndexPos(0);
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{30, 10, 50, 20, 40}));
    FCursor->SetIndexPos(PhysicalOrderPos);
    // The sequence equals that of position 0, so this flag is what shows that the cursor has
    // really changed to physical order.
    EXPECT_TRUE(FCursor->FiltersInEffect());
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{30, 10, 50, 20, 40}));
    FCursor->SetIndexName("pernumero");
    std::vector<uint8_t> record(static_cast<size_t>(FCursor->RecordSize()));
    std::vector<int32_t> backwards;
    // SetToEnd stands behind the last record, so the first step back returns 50 and not 40.
    FCursor->SetToEnd();
    while (FCursor->GetPriorRecord(record.data()) == ARCA_NONE)
        backwards.push_back(GetInt(*FCursor, record.data(), "ID"));
    EXPECT_EQ(backwards, (std::vector<int32_t>{50, 40, 30, 20, 10}));
    EXPECT_EQ(ErrorCodeOf([&] { FCursor->SetIndexName("NESSUNO"); }), ARCA_INVALIDINDEXNAME);
}

// A walk that stays on one leaf keeps its copy of it between steps: a key
// another cursor puts on that leaf meanwhile is still the next one it reads.
TEST_F(CursorNavigationTest, AWalkReadsTheKeysAnotherCursorPutOnItsLeafBetweenSteps)
{
    auto other = Open("NUMERI");
    std::vector<uint8_t> record(static_cast<size_t>(FCursor->RecordSize()));
    const auto next = [&] {
        EXPECT_EQ(FCursor->GetNextRecord(record.data()), ARCA_NONE);
        return GetInt(*FCursor, record.data(), "ID");
    };
    FCursor->SetToBegin();
    ASSERT_EQ(next(), 10);
    ASSERT_EQ(next(), 20);
    // 25 falls between the 20 just read and the 30 that was next, so a stale leaf copy would skip
    // it.
    Append(*other, 25);
    EXPECT_EQ(next(), 25);
    // The transaction covers 35 and not 25. The walk reads 35 before it is committed, and after
    // the rollback a new walk must find 35 gone and 25 still there.
    FDirectory->StartTransaction(false, nullptr);
    Append(*other, 35);
    EXPECT_EQ(next(), 30);
    EXPECT_EQ(next(), 35);
    FDirectory->RollbackTransaction(false);
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{10, 20, 25, 30, 40, 50}));
}

TEST_F(CursorNavigationTest, ASourceTableIsReadInPhysicalOrderSkippingDeletedRecords)
{
    std::vector<uint8_t> record(static_cast<size_t>(FCursor->RecordSize()));
    FCursor->SetIndexPos(0);
    ASSERT_TRUE(FCursor->SetToRecordNumber(2));
    // DeleteRecord is given the record's contents, so the buffer has to be filled from the current
    // position first. Record 2 holds 10.
    ASSERT_EQ(FCursor->GetCurrentRecord(record.data(), false), ARCA_NONE);
    FCursor->DeleteRecord(record.data());
    TDataCursor source(FDirectory);
    source.SetTableName("NUMERI");
    // Set before the open; the cursor then reads in physical order without any SetIndexPos.
    source.SetSourceTable(true);
    source.OpenCursor();
    EXPECT_TRUE(source.IsPhysicalNavigation());
    EXPECT_TRUE(source.FiltersInEffect());
    EXPECT_TRUE(source.IsBOF());
    EXPECT_EQ(source.RecordCount(), 4);
    EXPECT_EQ(Walk(source), (std::vector<int32_t>{30, 50, 20, 40}));
    source.SetToEnd();
    ASSERT_EQ(source.GetPriorRecord(record.data()), ARCA_NONE);
    EXPECT_EQ(GetInt(source, record.data(), "ID"), 40);
    // Forwards from record 1: the deleted record 2 is stepped over.
    source.SetToBegin();
    ASSERT_EQ(source.GetNextRecord(record.data()), ARCA_NONE);
    EXPECT_EQ(source.PhysicalRecordNumber(), 1);
    EXPECT_EQ(source.GetReadAheadRecordCount(10, rdForward), 4);
}

TEST_F(CursorNavigationTest, SkipsStopAtTheEnds)
{
    FCursor->SetToRecordNumber(3);
    // Two records follow the third, so a skip of 5 runs out. The cursor reports the end but still
    // stands on 50, and going back it likewise stays on 10.
    FCursor->SkipRecords(5);
    EXPECT_TRUE(FCursor->IsEOF());
    EXPECT_EQ(Current(), 50);
    FCursor->SetToRecordNumber(3);
    FCursor->SkipRecords(-5);
    EXPECT_TRUE(FCursor->IsBOF());
    EXPECT_EQ(Current(), 10);
}

TEST_F(CursorNavigationTest, RecordNumbersOutsideTheCountStayOnTheEnds)
{
    const struct {
        int32_t Asked;
        bool Result;
        int32_t Reached;
        bool BOF;
        // The underscore is needed because EOF is a macro of the C library.
        bool EOF_;
    } cases[] = {
        {0, false, 10, true, false}, {1, true, 10, false, false}, {4, true, 40, false, false},
        {5, true, 50, false, false}, {6, false, 50, false, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FCursor->SetToRecordNumber(c.Asked), c.Result) << c.Asked;
        EXPECT_EQ(Current(), c.Reached) << c.Asked;
        EXPECT_EQ(FCursor->IsBOF(), c.BOF) << c.Asked;
        EXPECT_EQ(FCursor->IsEOF(), c.EOF_) << c.Asked;
        if (c.Result) {
            EXPECT_EQ(FCursor->RecordNumber(), c.Asked);
        }
    }
}

TEST_F(CursorNavigationTest, ReadAheadCountsRecordsThatFollowEachOtherOnDisk)
{
    // Records 1..5 hold 30, 10, 50, 20, 40: in number order the records
    // are 2, 4, 1, 5, 3 - no two neighbours adjacent on disk.
    FCursor->SetToRecordNumber(1);
    // The cursor stands on record 2 and the next key leads to record 4, so the run ends after one.
    EXPECT_EQ(FCursor->GetReadAheadRecordCount(10, rdForward), 1);
    FCursor->SetIndexPos(0);
    FCursor->SetToRecordNumber(1);
    // In primary order records 1 to 5 are neighbours and all count; the first argument caps the
    // run, as the 3 below shows.
    EXPECT_EQ(FCursor->GetReadAheadRecordCount(10, rdForward), 5);
    EXPECT_EQ(FCursor->GetReadAheadRecordCount(3, rdForward), 3);
    FCursor->SetToRecordNumber(5);
    EXPECT_EQ(FCursor->GetReadAheadRecordCount(10, rdBackward), 5);
}

TEST_F(CursorNavigationTest, AnotherCursorsChangesAreSeenAtTheNextRead)
{
    auto other = Open("NUMERI");
    other->SetIndexName("PERNUMERO");
    ASSERT_TRUE(other->SetToRecordNumber(3));
    EXPECT_EQ(GetInt(*other, other->CurrentRecordBuffer(), "ID"), 30);
    Append(*FCursor, 25);
    std::vector<uint8_t> record(static_cast<size_t>(other->RecordSize()));
    // The order is now 10, 20, 25, 30, 40, 50. The step starts from the record 30 itself, not from
    // its old position 3, which now holds 25; so it reaches 40, at position 5.
    EXPECT_EQ(other->GetNextRecord(record.data()), ARCA_NONE);
    EXPECT_EQ(GetInt(*other, record.data(), "ID"), 40);
    EXPECT_EQ(other->RecordCount(), 6);
    EXPECT_EQ(other->RecordNumber(), 5);

    // The record the other cursor stands on goes: it moves to the next.
    ASSERT_TRUE(FCursor->SetToRecordNumber(5));
    std::vector<uint8_t> current(static_cast<size_t>(FCursor->RecordSize()));
    ASSERT_EQ(FCursor->GetCurrentRecord(current.data(), false), ARCA_NONE);
    FCursor->DeleteRecord(current.data());
    other->Refresh();
    EXPECT_EQ(GetInt(*other, other->CurrentRecordBuffer(), "ID"), 50);
    // The last record goes: the cursor falls back on the new last one.
    ASSERT_EQ(FCursor->GetCurrentRecord(current.data(), false), ARCA_NONE);
    EXPECT_EQ(GetInt(*FCursor, current.data(), "ID"), 50);
    FCursor->DeleteRecord(current.data());
    other->Refresh();
    EXPECT_EQ(GetInt(*other, other->CurrentRecordBuffer(), "ID"), 30);
    EXPECT_EQ(Walk(*other), (std::vector<int32_t>{10, 20, 25, 30}));
}

TEST_F(CursorNavigationTest, FlushingDoesNotCountAsAChangeForTheWriter)
{
    auto other = Open("NUMERI");
    Append(*FCursor, 60);
    // The writer must not take its own write for a foreign change, or it would refresh for
    // nothing; the other cursor has to see that same write.
    EXPECT_FALSE(FCursor->PerformChangeDetection());
    EXPECT_TRUE(other->PerformChangeDetection());
}

TEST_F(CursorNavigationTest, AClosingDirectoryResetsAndLetsGoOfItsCursors)
{
    FSession->CloseDataDirectory(FDirectory, false);
    EXPECT_FALSE(FCursor->IsOpen());
    EXPECT_TRUE(FCursor->Detached());
    // With the directory closed, both Reset and the destruction of a detached cursor must still go
    // through without an error.
    FCursor->Reset();
    FCursor.reset();
}

TEST_F(CursorNavigationTest, AMissingIndexFileIsRebuiltFromTheRecordsInUse)
{
    std::vector<uint8_t> record(static_cast<size_t>(FCursor->RecordSize()));
    FCursor->SetIndexPos(0);
    ASSERT_TRUE(FCursor->SetToRecordNumber(2));
    ASSERT_EQ(FCursor->GetCurrentRecord(record.data(), false), ARCA_NONE);
    FCursor->DeleteRecord(record.data());
    // The cursor is closed before the index file is removed, so that the next open has to find it
    // missing.
    FCursor.reset();
    std::filesystem::remove(Path("NUMERI.idx"));
    auto cursor = Open("NUMERI");
    EXPECT_EQ(cursor->TotalRecordCount(), 4);
    // The rebuilt primary order leaves out the deleted slot 2. PERNUMERO is not brought back,
    // hence the index count of 0 below.
    EXPECT_EQ(Walk(*cursor), (std::vector<int32_t>{30, 50, 20, 40}));
    EXPECT_TRUE(cursor->VerifyIndexPage(cursor->GetRootPageNumber(), nullptr, 4));
    EXPECT_EQ(cursor->IndexCount(), 0);
}

} // namespace
} // namespace storage::testing

namespace storage::testing
{
namespace
{

class CursorPhysicalWritesTest : public CursorTest
{
};

TEST_F(CursorPhysicalWritesTest, WritesInPhysicalOrderKeepItsRecordsInUse)
{
    MakeTable("FISICA", {Field("ID", ftInteger)});
    auto cursor = Open("FISICA");
    cursor->SetIndexPos(PhysicalOrderPos);
    // Opened before the writes and kept open through them, to show at the end that a second cursor
    // arrives at the same records.
    auto other = Open("FISICA");
    for (int32_t id = 1; id <= 6; ++id)
        Append(*cursor, id);
    EXPECT_EQ(cursor->RecordCount(), 6);
    std::vector<uint8_t> record(static_cast<size_t>(cursor->RecordSize()));
    // A deleted record leaves the cursor on the next one, which the walk
    // then steps over: records 2 and 5 go.
    cursor->SetToBegin();
    // n counts reads, not records. The reads give 1, 2, 4 and 5: deleting 2 leaves the cursor on
    // 3, so the next step gives 4, and after 5 goes it stands on 6 and the walk ends.
    for (int n = 1; cursor->GetNextRecord(record.data()) == ARCA_NONE; ++n)
        if (n % 2 == 0)
            cursor->DeleteRecord(record.data());
    EXPECT_EQ(Walk(*cursor), (std::vector<int32_t>{1, 3, 4, 6}));
    // The slots of the deleted records are used again, the last freed first.
    Append(*cursor, 7);
    EXPECT_EQ(cursor->RecordCount(), 5);
    EXPECT_EQ(Walk(*cursor), (std::vector<int32_t>{1, 3, 4, 7, 6}));
    // 8 takes the remaining free slot 2; with no more free slots, 9 and 10 go behind 6.
    for (int32_t id : {8, 9, 10})
        Append(*cursor, id);
    const std::vector<int32_t> expected = {1, 8, 3, 4, 7, 6, 9, 10};
    EXPECT_EQ(Walk(*cursor), expected);
    other->SetIndexPos(PhysicalOrderPos);
    EXPECT_EQ(Walk(*other), expected);
}

} // namespace
} // namespace storage::testing
