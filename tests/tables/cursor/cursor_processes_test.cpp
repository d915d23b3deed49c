// Two processes on one table, each opening its own files after the fork:
// every change of one is seen by the other at its next read.

#include "cursor_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

namespace storage::testing
{
namespace
{

class CursorProcessesTest : public CursorTest
{
protected:
    void SetUp() override
    {
        // Two processes really meet on the table's locks here: each waits
        // for the other as long as the engine does by default.
        TDataEngine &engine = StartedEngine();
        engine.ReadLockRetries = engine.WriteLockRetries = engine.TransLockRetries = 32768;
        engine.ReadLockWaitTime = engine.WriteLockWaitTime = engine.TransLockWaitTime = 3;
        MakeTable("CONDIVISA", {Field("ID", ftInteger), Field("NOME", ftString, 10)},
                  {{"PERID", {1}, true}});
    }
    // A cursor of a new session of this process on the scratch folder.
    struct TOwnCursor {
        std::unique_ptr<TDataSession> Session;
        std::unique_ptr<TDataCursor> Cursor;
    };
    TOwnCursor OpenOwn(const std::string &Table = "CONDIVISA", const std::string &Index = "PERID")
    {
        TOwnCursor own;
        own.Session = std::make_unique<TDataSession>(StartedEngine());
        own.Session->SetLockRetries(50);
        own.Session->SetLockWait(1);
        TDataDirectory *directory =
            own.Session->OpenDataDirectory("CONDIVISA", FFolder.string(), false, false, false);
        own.Cursor = std::make_unique<TDataCursor>(directory);
        own.Cursor->SetTableName(Table);
        own.Cursor->OpenCursor();
        if (!Index.empty())
            own.Cursor->SetIndexName(Index);
        return own;
    }
};

TEST_F(CursorProcessesTest, EachProcessSeesTheOthersChangesAtItsNextRead)
{
    auto cursor = Open("CONDIVISA");
    cursor->SetIndexName("PERID");
    Append(*cursor, 10);
    TOwnCursor child;
    ChildProcess process([&](int Step) {
        if (Step == 1)
            child = OpenOwn();
        if (Step == 2)
            for (int32_t id : {5, 20, 15})
                Append(*child.Cursor, id);
        if (Step == 3) {
            std::vector<uint8_t> record(static_cast<size_t>(child.Cursor->RecordSize()));
            child.Cursor->SetToBegin();
            child.Cursor->GetNextRecord(record.data());
            child.Cursor->DeleteRecord(record.data());
        }
        if (Step == 4) {
            child.Cursor->Refresh();
            return static_cast<int>(Walk(*child.Cursor).size());
        }
        return 0;
    });
    ASSERT_EQ(process.Step(1), 0);
    ASSERT_TRUE(cursor->SetToRecordNumber(1));
    ASSERT_EQ(process.Step(2), 0);
    // Everything the cursor needs is cached: only a lock asks the files
    // whether another process changed them.
    FSession->SetStrictChangeDetection(true);
    std::vector<uint8_t> record(static_cast<size_t>(cursor->RecordSize()));
    // The cursor stood on 10: the next record is the child's 15.
    ASSERT_EQ(cursor->GetNextRecord(record.data()), ARCA_NONE);
    EXPECT_EQ(GetInt(*cursor, record.data(), "ID"), 15);
    EXPECT_EQ(cursor->RecordCount(), 4);
    ASSERT_EQ(process.Step(3), 0);
    FSession->SetStrictChangeDetection(false);
    cursor->Refresh();
    EXPECT_EQ(Walk(*cursor), (std::vector<int32_t>{10, 15, 20}));
    Append(*cursor, 1);
    EXPECT_EQ(process.Step(4), 4);
}

TEST_F(CursorProcessesTest, AReaderFinishesItsWalksWhileAWriterKeepsPosting)
{
    constexpr int Posts = 400;
    auto cursor = Open("CONDIVISA");
    cursor->SetIndexName("PERID");
    const pid_t writer = ::fork();
    if (writer == 0) {
        int status = 0;
        try {
            TOwnCursor own = OpenOwn();
            for (int32_t id = 1; id <= Posts; ++id)
                Append(*own.Cursor, id * 7 % Posts + 1);
        } catch (...) {
            status = 1;
        }
        ::_exit(status);
    }
    int walks = 0;
    int status = -1;
    while (::waitpid(writer, &status, WNOHANG) == 0) {
        // Every walk sees an ordered table, whatever was posted meanwhile.
        cursor->Refresh();
        const std::vector<int32_t> ids = Walk(*cursor);
        ASSERT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        ASSERT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
        ++walks;
    }
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(walks, 0);
    cursor->Refresh();
    const std::vector<int32_t> ids = Walk(*cursor);
    EXPECT_EQ(ids.size(), static_cast<size_t>(Posts));
    EXPECT_EQ(cursor->RecordCount(), Posts);
    EXPECT_TRUE(cursor->VerifyIndexPage(cursor->GetRootPageNumber(), nullptr, Posts));
}

// Opening reads the headers and definitions that each post rewrites: a
// table opened again and again beside a writer always opens whole.
TEST_F(CursorProcessesTest, ATableOpensWholeWhileAnotherProcessPosts)
{
    constexpr int Posts = 300;
    const pid_t writer = ::fork();
    if (writer == 0) {
        int status = 0;
        try {
            TOwnCursor own = OpenOwn();
            for (int32_t id = 1; id <= Posts; ++id)
                Append(*own.Cursor, id);
        } catch (...) {
            status = 1;
        }
        ::_exit(status);
    }
    int opens = 0;
    int status = -1;
    int32_t seen = 0;
    while (::waitpid(writer, &status, WNOHANG) == 0) {
        TOwnCursor reader = OpenOwn();
        const int32_t count = reader.Cursor->RecordCount();
        EXPECT_GE(count, seen);
        seen = count;
        ++opens;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(opens, 0);
    EXPECT_EQ(OpenOwn().Cursor->RecordCount(), Posts);
}

// A filter's scan keeps the records that pass for the walk that follows:
// once another process changed one, the walk shows it as changed.
TEST_F(CursorProcessesTest, AFilteredWalkShowsWhatAnotherProcessChangedAfterTheScan)
{
    auto cursor = Open("CONDIVISA");
    cursor->SetIndexName("PERID");
    FDirectory->StartTransaction(false, nullptr);
    for (int32_t i = 0; i < 1200; ++i)
        Append(*cursor, (i * 7) % 1200 + 1, i % 2 == 0 ? "axe" : "bed");
    FDirectory->CommitTransaction(false, true, false);
    int32_t handle = 0;
    cursor->AddFilter(nullptr, "NOME LIKE '%x%'", handle, false, false, true, false, nullptr, true,
                      nullptr);
    cursor->ActivateFilter(handle);
    const auto nameOfFirst = [&] {
        std::vector<uint8_t> record(static_cast<size_t>(cursor->RecordSize()));
        cursor->SetToBegin();
        EXPECT_EQ(cursor->GetNextRecord(record.data()), ARCA_NONE);
        return GetText(*cursor, record.data(), "NOME");
    };
    ASSERT_EQ(nameOfFirst(), "axe");
    TOwnCursor child;
    ChildProcess process([&](int Step) {
        if (Step == 1) {
            child = OpenOwn();
            std::vector<uint8_t> record(static_cast<size_t>(child.Cursor->RecordSize()));
            child.Cursor->SetToBegin();
            child.Cursor->GetNextRecord(record.data());
            child.Cursor->GetCurrentRecord(record.data(), true);
            SetText(*child.Cursor, record, "NOME", "xenon");
            child.Cursor->ModifyRecord(record.data());
        }
        return 0;
    });
    ASSERT_EQ(process.Step(1), 0);
    FSession->SetStrictChangeDetection(true);
    EXPECT_EQ(nameOfFirst(), "xenon");
    FSession->SetStrictChangeDetection(false);
    cursor->DropFilter(handle);
}

// A writer rewrites records (both texts of a record the same, a new one
// each round, at the record's two ends, so that a record that straddles
// two pages of the file can be read half old and half new) and appends
// others, which splits the index's leaves, while this process looks
// records up by key, most of them without the read lock: every lookup
// finds its record, whole, as written before or after.
TEST_F(CursorProcessesTest, LookupsBesideAWriterFindEveryRecordWhole)
{
    constexpr int32_t Records = 2000;
    constexpr int32_t Hot = 16;
    constexpr int32_t Rewrites = 600;
    MakeTable("VOCI",
              {Field("ID", ftInteger), Field("A", ftString, 250), Field("P", ftString, 250),
               Field("Q", ftString, 250), Field("R", ftString, 250), Field("B", ftString, 250)},
              {}, {1});
    const auto textOf = [](int32_t Id, int32_t Round) {
        return std::string(static_cast<size_t>(200 + Round % 40),
                           static_cast<char>('a' + Round % 26)) +
               std::to_string(Id);
    };
    const auto put = [&](TDataCursor &Cursor, int32_t Id, int32_t Round, bool New) {
        std::vector<uint8_t> record = Blank(Cursor);
        SetInt(Cursor, record, "ID", Id);
        if (!New) {
            ASSERT_TRUE(Cursor.Find(false, record.data(), 0, false, 0, record.data()));
            Cursor.GetCurrentRecord(record.data(), true);
        }
        SetText(Cursor, record, "A", textOf(Id, Round));
        SetText(Cursor, record, "B", textOf(Id, Round));
        if (New)
            Cursor.AppendRecord(record.data());
        else
            Cursor.ModifyRecord(record.data());
    };
    // The records the writer keeps rewriting, and the one it rewrites in a
    // round.
    const auto hotId = [](int32_t Step) { return (Step % Hot * 97 + 5) * 2; };
    auto cursor = Open("VOCI");
    FDirectory->StartTransaction(false, nullptr);
    for (int32_t id = 1; id <= Records; ++id)
        put(*cursor, id * 2, 0, true);
    FDirectory->CommitTransaction(false, true, false);

    const pid_t writer = ::fork();
    if (writer == 0) {
        int status = 0;
        try {
            TOwnCursor own = OpenOwn("VOCI", "");
            for (int32_t round = 1; round <= Rewrites; ++round) {
                put(*own.Cursor, hotId(round), round, false);
                if (round % 3 == 0)
                    put(*own.Cursor, (round / 3 * 613 % Records) * 2 + 1, round, true);
            }
        } catch (...) {
            status = 1;
        }
        ::_exit(::testing::Test::HasFailure() ? 2 : status);
    }
    int32_t lookups = 0;
    int status = -1;
    std::vector<uint8_t> wanted = Blank(*cursor);
    std::vector<uint8_t> found = Blank(*cursor);
    for (int32_t step = 0; ::waitpid(writer, &status, WNOHANG) == 0; ++step, ++lookups) {
        const int32_t id = step % 4 == 0 ? (step * 1103 % Records + 1) * 2 : hotId(step);
        SetInt(*cursor, wanted, "ID", id);
        ASSERT_TRUE(cursor->Find(false, wanted.data(), 0, false, 0, found.data())) << id;
        ASSERT_EQ(GetInt(*cursor, found.data(), "ID"), id);
        const std::string a = GetText(*cursor, found.data(), "A");
        ASSERT_EQ(a, GetText(*cursor, found.data(), "B")) << id;
        ASSERT_EQ(a.substr(a.find_first_of("0123456789")), std::to_string(id)) << a;
    }
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(lookups, Rewrites) << "the lookups ran beside the writes";
    // The last round of every hot record, as the files hold it now.
    for (int32_t round = Rewrites - Hot + 1; round <= Rewrites; ++round) {
        SetInt(*cursor, wanted, "ID", hotId(round));
        ASSERT_TRUE(cursor->Find(false, wanted.data(), 0, false, 0, found.data()));
        EXPECT_EQ(GetText(*cursor, found.data(), "A"), textOf(hotId(round), round));
    }
    EXPECT_EQ(cursor->RecordCount(), Records + Rewrites / 3);
}

// Two cursors of one table in this process read under one lock of the
// table: the one that finishes first must not take it from the other.
TEST_F(CursorProcessesTest, ACursorKeepsItsReadLockWhenAnotherOfTheTableGivesItsUp)
{
    auto reader = Open("CONDIVISA");
    auto other = Open("CONDIVISA");
    TOwnCursor child;
    ChildProcess process([&](int Step) {
        if (Step == 1) {
            child = OpenOwn();
            StartedEngine().WriteLockRetries = 3;
            StartedEngine().WriteLockWaitTime = 1;
            return 0;
        }
        return static_cast<int>(ErrorCodeOf([&] { Append(*child.Cursor, Step); }));
    });
    ASSERT_EQ(process.Step(1), 0);
    reader->ReadLockTable();
    ASSERT_EQ(process.Step(2), ARCA_WRITELOCK) << "a write waits for the reader";
    other->ReadLockTable();
    other->ReadUnlockTable();
    EXPECT_EQ(process.Step(2), ARCA_WRITELOCK) << "a write while the reader still reads";
    reader->ReadUnlockTable();
    EXPECT_EQ(process.Step(3), 0);
    // Both give it up in the other order too.
    other->ReadLockTable();
    reader->ReadLockTable();
    reader->ReadUnlockTable();
    EXPECT_EQ(process.Step(4), ARCA_WRITELOCK);
    other->ReadUnlockTable();
    EXPECT_EQ(process.Step(5), 0);
}

} // namespace
} // namespace storage::testing
