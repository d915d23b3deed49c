/*
 * Checks optimizing, copying and emptying a table, starting from ten records of which four are
 * deleted. The fixture builds that table on disk and points the session at a private folder, where
 * a rebuilt table can be assembled before it takes the place of the old one. The tests read rows
 * through a cursor before and after an operation, compare them, and count files to see that no
 * temporary table or unwanted backup stayed. Cursors are closed or leave their scope before an
 * operation that needs the table exclusively.
 */
#include "cursor_fixture.h"

#include "tables/storage/data_table.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace storage::testing
{
namespace
{

// Field numbers count from 1, so 3 is NOTE, after ID and NOME.
constexpr uint16_t NoteField = 3;

// Client is the vector handed to SetProgressCallback, so the reports keep their order of arrival.
void LogProgress(void *Client, uint16_t Percent)
{
    static_cast<std::vector<uint16_t> *>(Client)->push_back(Percent);
}

// A writable folder on another file system than the scratch folder; empty
// when the machine has none.
std::filesystem::path OtherFileSystemFolder(const std::filesystem::path &Scratch)
{
    struct stat Own {};
    // Without the scratch folder's own device number there is nothing to compare with, so the
    // result is empty and the caller skips its test.
    if (::stat(Scratch.c_str(), &Own) != 0)
        return {};
    for (const char *Candidate : {"/dev/shm", "/run/user", "/var/tmp", "/tmp"}) {
        struct stat Other {};
        if (::stat(Candidate, &Other) != 0 || Other.st_dev == Own.st_dev ||
            ::access(Candidate, W_OK) != 0)
            continue;
        // The process ID in the name keeps test runs going on at the same time out of each other's
        // folder.
        std::filesystem::path Folder = std::filesystem::path(Candidate) /
                                       ("lantica-private-" + std::to_string(::getpid()));
        // The overload with an error code does not throw, so a candidate that refuses the folder
        // just sends the loop on to the next one.
        std::error_code Failed;
        std::filesystem::create_directories(Folder, Failed);
        if (!Failed)
            return Folder;
    }
    return {};
}

// The table files in a folder (its lock file aside).
int TableFilesIn(const std::filesystem::path &Folder)
{
    // The comparison below is a bool: it adds 1 for a name other than the lock file's and 0 for
    // the lock file.
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(Folder))
        count += entry.path().filename() != "arca.lck";
    return count;
}

// After SetUp, IDs 1, 3, 4, 6, 8 and 9 are left, named from Y for ID 1 down to Q for ID 9. The
// order of PERNOME is therefore 9, 8, 6, 4, 3, 1, the reverse of ID order, and a test can tell
// from the order which index was followed.
class CursorTableCopiesTest : public CursorTest
{
protected:
    void SetUp() override
    {
        FPrivate = FFolder / "privata";
        std::filesystem::create_directories(FPrivate);
        FSession->SetPrivateDirectory(FPrivate.string());
        MakeTable("ALLEGATI",
                  {Field("ID", ftInteger), Field("NOME", ftString, 20),
                   Field("NOTE", ftBlob, 0, fstMemo)},
                  {{"PERNOME", {2}}}, {1}, 4096, 0, {2, 3});
        // Note lengths go by ID modulo 3: ID 1 gets 700 letters b, ID 8 gets 1,400 letters i and
        // ID 3 an empty note, so empty and long memos both survive the deletions.
        auto cursor = Open("ALLEGATI");
        // Ten records named in reverse of their IDs; four of them deleted.
        for (int32_t id = 1; id <= 10; ++id)
            AppendWithNote(*cursor, id, std::string(1, static_cast<char>('Z' - id)),
                           std::string(700 * static_cast<size_t>(id % 3), static_cast<char>('a' + id)));
        std::vector<uint8_t> record = Blank(*cursor);
        // The walk restarts for each ID and breaks on the match, which leaves both cursor and
        // buffer on the record that DeleteRecord takes away.
        for (int32_t id : {2, 5, 7, 10}) {
            cursor->SetToBegin();
            while (cursor->GetNextRecord(record.data()) == ARCA_NONE)
                if (GetInt(*cursor, record.data(), "ID") == id)
                    break;
            cursor->DeleteRecord(record.data());
        }
    }
    // The memo is opened and filled before the append, because the append posts the record
    // together with its open BLOB. The buffers are freed after that, when the text is stored.
    void AppendWithNote(TDataCursor &Cursor, int32_t Id, const std::string &Name,
                        const std::string &Note)
    {
        std::vector<uint8_t> record = Blank(Cursor);
        SetInt(Cursor, record, "ID", Id);
        SetText(Cursor, record, "NOME", Name);
        int32_t size = 0;
        Cursor.OpenBlob(NoteField, record.data(), TDataCursor::bmReadWrite, false, false, size);
        Cursor.PutBlob(NoteField, record.data(), 0, Note.data(), static_cast<int32_t>(Note.size()),
                       false);
        Cursor.AppendRecord(record.data());
        Cursor.FreeAllBlobs(true);
    }
    // Record is taken by value: the BLOB calls get a writable pointer, and what they change stays
    // in this copy while Rows goes on with its own buffer. OpenBlob reports the length, so the
    // string has its size before GetBlob fills it; an empty memo gives an empty string.
    static std::string Note(TDataCursor &Cursor, std::vector<uint8_t> Record)
    {
        int32_t size = 0;
        Cursor.OpenBlob(NoteField, Record.data(), TDataCursor::bmRead, false, false, size);
        std::string text(static_cast<size_t>(size), '\0');
        int32_t got = 0;
        Cursor.GetBlob(NoteField, Record.data(), 0, text.data(), size, got, false);
        Cursor.FreeBlob(NoteField, Record.data(), false, false);
        return text;
    }
    // ID, name, note and record ID of every record, in the cursor's order.
    struct TRow {
        int32_t Id;
        std::string Name;
        std::string Note;
        int32_t RecordID;
        // The comparison takes in RecordID, so a row with equal values but a new record ID counts
        // as different.
        bool operator==(const TRow &) const = default;
    };
    std::vector<TRow> Rows(TDataCursor &Cursor)
    {
        std::vector<TRow> rows;
        std::vector<uint8_t> record = Blank(Cursor);
        Cursor.SetToBegin();
        while (Cursor.GetNextRecord(record.data()) == ARCA_NONE)
            rows.push_back({GetInt(Cursor, record.data(), "ID"),
                            GetText(Cursor, record.data(), "NOME"), Note(Cursor, record),
                            TDataCursor::GetRecordID(record.data())});
        return rows;
    }
    bool Exists(const std::string &Name) const { return std::filesystem::exists(FFolder / Name); }

    // Tests count the files in this folder after an operation; more than zero means that a
    // temporary table was left behind.
    std::filesystem::path FPrivate;
};

TEST_F(CursorTableCopiesTest, OptimizeDropsDeletedRecordsAndFollowsTheChosenIndex)
{
    // Filled in a scope of its own, so that the shared cursor is gone before the exclusive
    // optimize.
    std::vector<TRow> before;
    {
        auto cursor = Open("ALLEGATI");
        cursor->SetIndexName("PERNOME");
        before = Rows(*cursor);
    }
    // A backup of an earlier optimize gives way to the new one.
    std::ofstream(FFolder / "ALLEGATI.dbk") << 'x';
    // Name and exclusive flag are set but the cursor is not opened, because OptimizeTable refuses
    // an open one.
    TDataCursor closed(FDirectory);
    closed.SetTableName("ALLEGATI");
    closed.SetExclusive(true);
    EXPECT_EQ(closed.OptimizeTable("PERNOME", false, false), 6);
    // The planted backup holds one byte, so a larger file shows that it was replaced.
    EXPECT_GT(std::filesystem::file_size(FFolder / "ALLEGATI.dbk"), 1u);
    std::vector<std::string> findings;
    closed.SetLogCallback(&findings, [](void *Client, const std::string &Line) {
        static_cast<std::vector<std::string> *>(Client)->push_back(Line);
    });
    // The text after << is evaluated on failure alone, so findings[1] is not read when the check
    // succeeds.
    EXPECT_TRUE(closed.RepairTable(true, false, false, false, false, false))
        << "the rebuilt indexes hold the records' keys: " << findings[1];

    auto cursor = Open("ALLEGATI", true);
    EXPECT_EQ(cursor->GetPhysicalRecordsUsed(), 6);
    EXPECT_EQ(cursor->RecordCount(), 6);
    // Read without an index, the records must lie in the file as 9, 8, 6, 4, 3, 1, which is the
    // order that was saved before the optimize.
    cursor->SetIndexPos(PhysicalOrderPos);
    EXPECT_EQ(Rows(*cursor), before) << "physical order is the index's, every value kept";
    cursor->SetIndexName("PERNOME");
    EXPECT_EQ(Rows(*cursor), before);
    for (const char *backup : {"ALLEGATI.dbk", "ALLEGATI.ibk", "ALLEGATI.bbk"})
        EXPECT_TRUE(Exists(backup)) << backup;
    EXPECT_EQ(TableFilesIn(FPrivate), 0) << "the new table moved out";
}

TEST_F(CursorTableCopiesTest, OptimizeWithSuppressedBackupsLeavesNoBackupFiles)
{
    TDataCursor closed(FDirectory);
    closed.SetTableName("ALLEGATI");
    closed.SetExclusive(true);
    // The second argument suppresses the backup files.
    closed.OptimizeTable("", true, false);
    for (const char *backup : {"ALLEGATI.dbk", "ALLEGATI.ibk", "ALLEGATI.bbk"})
        EXPECT_FALSE(Exists(backup)) << backup;
    auto cursor = Open("ALLEGATI");
    EXPECT_EQ(Walk(*cursor), (std::vector<int32_t>{1, 3, 4, 6, 8, 9}));
}

TEST_F(CursorTableCopiesTest, OptimizeBuildsOnAnotherFileSystem)
{
    const std::filesystem::path other = OtherFileSystemFolder(FFolder);
    if (other.empty())
        GTEST_SKIP() << "no writable folder on another file system";
    // A rename cannot cross file systems, so with this private folder the finished table has to
    // reach its place by copying.
    FSession->SetPrivateDirectory(other.string());
    TDataCursor closed(FDirectory);
    closed.SetTableName("ALLEGATI");
    closed.SetExclusive(true);
    closed.OptimizeTable("PERNOME", true, false);
    // The count has to come before the folder is removed, as iterating over a missing folder
    // throws.
    const int leftBehind = TableFilesIn(other);
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
    EXPECT_EQ(leftBehind, 0);
    auto cursor = Open("ALLEGATI");
    EXPECT_EQ(cursor->RecordCount(), 6);
    // The default order is by ID, so the front row is ID 1 with its 700 letters b, although the
    // optimize laid the records out by name.
    EXPECT_EQ(Rows(*cursor).front().Note, std::string(700, 'b'));
}

TEST_F(CursorTableCopiesTest, OptimizeBuildsInTheTablesFolderOrInMemoryWhenThatIsTheRule)
{
    // The engine keeps temporary tables in the data folder: the private
    // folder is never used.
    TDataEngine &engine = GetDataEngine();
    engine.TempTablesInDataDirectory = true;
    {
        TDataCursor closed(FDirectory);
        closed.SetTableName("ALLEGATI");
        closed.SetExclusive(true);
        // The flag belongs to the engine and outlives this test, so it goes back to false on both
        // ways out: here before an error travels on, and below after a normal return. Left set, it
        // would change where later tests build their temporary tables.
        const int32_t copied = [&] {
            try {
                return closed.OptimizeTable("", true, false);
            } catch (...) {
                engine.TempTablesInDataDirectory = false;
                throw;
            }
        }();
        engine.TempTablesInDataDirectory = false;
        EXPECT_EQ(copied, 6);
    }
    EXPECT_EQ(TableFilesIn(FPrivate), 0);
    EXPECT_EQ(Walk(*Open("ALLEGATI")), (std::vector<int32_t>{1, 3, 4, 6, 8, 9}));

    // A table of the in-memory database is rebuilt there.
    Open("ALLEGATI")->CopyTable("/Memory/", "INMEMORIA", true, false, true);
    // The cursors on this directory live in the block below, so they are gone before
    // CloseDataDirectory.
    TDataDirectory *memory = FSession->OpenDataDirectory("Memory", "Temp", false, false, false);
    {
        TDataCursor closed(memory);
        closed.SetTableName("INMEMORIA");
        closed.SetExclusive(true);
        EXPECT_EQ(closed.OptimizeTable("PERNOME", false, false), 6);
        TDataCursor cursor(memory);
        cursor.SetTableName("INMEMORIA");
        cursor.OpenCursor();
        EXPECT_EQ(cursor.GetPhysicalRecordsUsed(), 6);
        EXPECT_EQ(Rows(cursor).size(), 6u);
        cursor.CloseCursor(true);
    }
    EXPECT_EQ(TableFilesIn(FPrivate), 0);
    FSession->CloseDataDirectory(memory, false);
}

TEST_F(CursorTableCopiesTest, OptimizeNeedsAClosedExclusiveCursor)
{
    // Each cursor breaks one precondition: the first is closed but not exclusive, the second
    // exclusive but open.
    TDataCursor shared(FDirectory);
    shared.SetTableName("ALLEGATI");
    EXPECT_EQ(ErrorCodeOf([&] { shared.OptimizeTable("", false, false); }), ARCA_NEEDEXCLACCESS);
    auto open = Open("ALLEGATI", true);
    EXPECT_EQ(ErrorCodeOf([&] { open->OptimizeTable("", false, false); }), ARCA_TABLEOPEN);
}

TEST_F(CursorTableCopiesTest, CopyKeepsRecordsIDsAndBlobsWithOrWithoutIndexes)
{
    auto source = Open("ALLEGATI");
    const std::vector<TRow> before = Rows(*source);
    struct TCase {
        std::string Directory;
        std::string Name;
        bool Indexes;
    };
    // An empty directory means the source's own. The path with a trailing slash names the same
    // folder, which is why Open finds each copy by its name alone.
    for (const TCase &c : {TCase{"", "COPIA", true}, TCase{"", "SENZAINDICI", false},
                           TCase{FFolder.string() + "/", "BARRA", true}}) {
        SCOPED_TRACE(c.Name);
        std::vector<uint16_t> progress;
        FSession->SetProgress(5);
        source->SetProgressCallback(&progress, LogProgress);
        source->CopyTable(c.Directory, c.Name, c.Indexes, false, true);
        // These are the whole percents of 2, 4 and 6 records out of 6.
        EXPECT_EQ(progress, (std::vector<uint16_t>{33, 66, 100}));
        auto copy = Open(c.Name);
        EXPECT_EQ(Rows(*copy), before);
        // IndexCount leaves the primary index out, so PERNOME alone gives 1. A copy without
        // indexes gets an automatic primary index in place of the one on ID.
        EXPECT_EQ(copy->IndexCount(), c.Indexes ? 1 : 0);
        EXPECT_EQ(copy->DataTable()->AutoPrimaryIndex(), !c.Indexes);
        EXPECT_EQ(copy->LastRecordID(), source->LastRecordID());
    }
}

// More records holding a BLOB than a cursor has handles for BLOB buffers.
class CursorTableCopiesOfManyBlobsTest : public CursorTableCopiesTest
{
protected:
    static constexpr int32_t Many = 300;
    void SetUp() override
    {
        // The base has to build the table first. EmptyTable then needs the exclusive cursor, which
        // is gone when SetUp returns, so the tests can open the table again.
        CursorTableCopiesTest::SetUp();
        auto cursor = Open("ALLEGATI", true);
        cursor->EmptyTable();
        for (int32_t id = 1; id <= Many; ++id)
            AppendWithNote(*cursor, id, "N" + std::to_string(id), NoteOf(id));
    }
    // Length and letter both follow from the ID, so a note under the wrong record is likely to
    // show. ID 10 gives 40 + 3 * 300 = 940 letters k; the lengths run from 40 to 1,840.
    static std::string NoteOf(int32_t Id)
    {
        return std::string(40 + static_cast<size_t>(Id % 7) * 300, static_cast<char>('a' + Id % 26));
    }
    void ExpectWhole(const std::string &Name)
    {
        auto cursor = Open(Name);
        const std::vector<TRow> rows = Rows(*cursor);
        ASSERT_EQ(rows.size(), static_cast<size_t>(Many));
        for (const TRow &row : rows)
            ASSERT_EQ(row.Note, NoteOf(row.Id)) << row.Id;
    }
    // A copy or optimize that fails part way: the BLOB file loses its
    // second half, so that the notes of the last records cannot be read.
    void CutTheBlobFile()
    {
        const std::filesystem::path blobs = FFolder / "ALLEGATI.blb";
        std::filesystem::resize_file(blobs, std::filesystem::file_size(blobs) / 2);
    }
};

TEST_F(CursorTableCopiesOfManyBlobsTest, OptimizeAndCopyKeepEveryNote)
{
    Open("ALLEGATI")->CopyTable("", "COPIA", true, false, true);
    ExpectWhole("COPIA");
    TDataCursor closed(FDirectory);
    closed.SetTableName("ALLEGATI");
    closed.SetExclusive(true);
    EXPECT_EQ(closed.OptimizeTable("PERNOME", true, false), Many);
    ExpectWhole("ALLEGATI");
}

TEST_F(CursorTableCopiesOfManyBlobsTest, AFailedCopyOrOptimizeLeavesNoTableBehind)
{
    CutTheBlobFile();
    // Which error code comes is left open; zero would mean that the copy went through.
    EXPECT_NE(ErrorCodeOf([&] { Open("ALLEGATI")->CopyTable("", "COPIA", true, false, true); }), 0);
    for (const char *file : {"COPIA.dat", "COPIA.idx", "COPIA.blb"})
        EXPECT_FALSE(Exists(file)) << "no partial copy: " << file;

    const auto sizeOf = [&](const char *Name) { return std::filesystem::file_size(FFolder / Name); };
    const auto dataBefore = sizeOf("ALLEGATI.dat");
    TDataCursor closed(FDirectory);
    closed.SetTableName("ALLEGATI");
    closed.SetExclusive(true);
    // Backups are suppressed, so no backup copy could make up for a table replaced too early.
    EXPECT_NE(ErrorCodeOf([&] { closed.OptimizeTable("PERNOME", true, false); }), 0);
    EXPECT_EQ(TableFilesIn(FPrivate), 0) << "the temporary table went";
    EXPECT_EQ(sizeOf("ALLEGATI.dat"), dataBefore) << "the table stays as it was";
    EXPECT_EQ(Open("ALLEGATI")->RecordCount(), Many);
}

TEST_F(CursorTableCopiesTest, CopyIntoTheMemoryDatabaseWithoutData)
{
    auto source = Open("ALLEGATI");
    // The last argument leaves the records out, while fields and indexes are still made.
    source->CopyTable("/Memory/", "STRUTTURA", true, false, false);
    TDataDirectory *memory = FSession->OpenDataDirectory("Memory", "Temp", false, false, false);
    TDataCursor copy(memory);
    copy.SetTableName("STRUTTURA");
    copy.OpenCursor();
    EXPECT_EQ(copy.RecordCount(), 0);
    EXPECT_EQ(copy.FieldCount(), 3);
    EXPECT_TRUE(copy.DataTable()->IndexExists("PERNOME"));
    copy.CloseCursor(true);
    FSession->CloseDataDirectory(memory, false);
}

TEST_F(CursorTableCopiesTest, EmptyKeepsTheTextIndexParameters)
{
    {
        auto cursor = Open("ALLEGATI", true);
        const std::vector<std::string> words{"della", "degli"};
        TCharSet spaces;
        spaces.Include(' ');
        spaces.Include(';');
        cursor->SetTextIndexParams(&words, spaces, cursor->TextIncludeChars());
        cursor->CloseCursor(false);
    }
    // A new cursor has to get the parameters from the stored table, not from the cursor that set
    // them.
    auto cursor = Open("ALLEGATI", true);
    cursor->EmptyTable();
    EXPECT_EQ(cursor->RecordCount(), 0);
    EXPECT_TRUE(Walk(*cursor).empty());
    Append(*cursor, 42, "Dopo");
    // Closing by hand is needed: the assignment below runs Open before it destroys the old cursor,
    // which would still hold the table exclusively.
    cursor->CloseCursor(false);

    cursor = Open("ALLEGATI");
    EXPECT_EQ(Walk(*cursor), (std::vector<int32_t>{42}));
    // The words were handed over as della, degli and come back sorted.
    EXPECT_EQ(cursor->StopWordList(), (std::vector<std::string>{"degli", "della"}));
    EXPECT_TRUE(cursor->TextSpaceChars().Contains(';'));
}

TEST_F(CursorTableCopiesTest, EmptyNeedsAnExclusiveCursor)
{
    auto cursor = Open("ALLEGATI");
    EXPECT_EQ(ErrorCodeOf([&] { cursor->EmptyTable(); }), ARCA_NEEDEXCLACCESS);
    EXPECT_EQ(cursor->RecordCount(), 6);
}

TEST_F(CursorTableCopiesTest, ATableWithATextIndexOverAMemoVerifiesClean)
{
    TDataCursor closed(FDirectory);
    closed.SetTableName("ALLEGATI");
    closed.SetExclusive(true);
    std::vector<std::string> findings;
    closed.SetLogCallback(&findings, [](void *Client, const std::string &Line) {
        static_cast<std::vector<std::string> *>(Client)->push_back(Line);
    });
    EXPECT_TRUE(closed.RepairTable(true, false, false, false, false, false)) << findings[1];
    // A check without findings logs two lines, so a third would be a finding.
    EXPECT_EQ(findings.size(), 2u);
}

} // namespace
} // namespace storage::testing
