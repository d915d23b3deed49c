/*
 * Tests the backup and restore of a data directory: the layout of the backup file, exact restores,
 * and the cases that must be refused without harm to existing data. Each test starts with CLIENTI
 * (3 records), DOCUMENTI (5, with BLOBs) and FORNITORI (7). Tests then rebuild tables with 40 or
 * 50 records, so the record count tells whether a table is the restored one or the later one.
 * Backup and Restore report failure by returning false, and the reason is looked up in the log
 * that the callbacks collect.
 */
#include "data_directory_fixture.h"

#include "base/little_endian.h"
#include "tables/storage/backup_file.h"
#include "tables/storage/engine.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

namespace storage::testing
{
namespace
{

class BackupTest : public DirectoryTest
{
protected:
    void SetUp() override
    {
        FDirectory = OpenFolder(*FSession);
        MakeTable(*FDirectory, "CLIENTI", false, {}, 3);
        MakeTable(*FDirectory, "DOCUMENTI", true, {}, 5);
        MakeTable(*FDirectory, "FORNITORI", false, {}, 7);
        // The lambdas capture nothing, so the target container travels through the Client pointer.
        // It is a member of this fixture and outlives the directory, which TearDown closes first.
        FDirectory->SetLogCallback(&FLog, [](void *Client, const std::string &Message) {
            static_cast<std::vector<std::string> *>(Client)->push_back(Message);
        });
        FDirectory->SetSteppedProgressCallback(
            &FSteps, [](void *Client, const std::string &Step, uint16_t) {
                static_cast<std::set<std::string> *>(Client)->insert(Step);
            });
    }
    // Closes whatever FDirectory points to at that time; a test that closes the directory itself
    // must open another and store it here.
    void TearDown() override { FSession->CloseDataDirectory(FDirectory, false); }

    std::string BackupPath() const { return FBackups.Path("archivio.bak"); }
    // One table is named with its extension on purpose: the backup must treat DOCUMENTI.dat as the
    // table DOCUMENTI.
    bool BackupAll(uint8_t Compression)
    {
        return FDirectory->Backup(BackupPath(), "Copia di sicurezza", Compression,
                                  {"CLIENTI", "DOCUMENTI.dat", "FORNITORI"}, true, true);
    }
    std::vector<uint8_t> File(const std::string &Name) const
    {
        return ReadWholeFile(FFolder.Path(Name));
    }
    // Closes the table again before returning, because a table left open here would make a later
    // restore of it fail.
    int32_t RecordCountOf(const std::string &Name)
    {
        TDataTable *table =
            FDirectory->OpenDataTable(Name, Name, false, false, false, false, false, true);
        const int32_t count = table->RecordCount();
        FDirectory->CloseDataTable(table, false, false, false, false);
        return count;
    }
    // Matches only the start of a line, since many messages end in a time or a size that the test
    // does not fix.
    bool Logged(const std::string &Start) const
    {
        return std::any_of(FLog.begin(), FLog.end(),
                           [&](const std::string &Line) { return Line.rfind(Start, 0) == 0; });
    }

    // Backups live in a folder of their own, so FolderNames lists the table folder without them
    // and the one-file check in the failed-backup test counts only backup files.
    ScratchFolder FBackups;
    TDataDirectory *FDirectory = nullptr;
    std::vector<std::string> FLog;
    std::set<std::string> FSteps;
};

// Reads the file by the documented layout, independently of the engine.
struct TByteReader {
    // Only a reference is held, so the vector must outlive the reader.
    const std::vector<uint8_t> &Bytes;
    size_t At = 0;
    // A text is one length byte followed by that many characters: CLIENTI takes 8 bytes, a 7 and
    // then the letters.
    std::string Text()
    {
        const size_t length = Bytes.at(At);
        std::string text(reinterpret_cast<const char *>(&Bytes.at(At + 1)), length);
        At += 1 + length;
        return text;
    }
    int32_t Int32()
    {
        At += 4;
        return base::getI32(&Bytes.at(At - 4));
    }
    int64_t Int64()
    {
        At += 8;
        return base::getI64(&Bytes.at(At - 8));
    }
    // The range is not checked here, so the caller must know that Count bytes remain.
    std::vector<uint8_t> Take(size_t Count)
    {
        std::vector<uint8_t> part(Bytes.begin() + static_cast<std::ptrdiff_t>(At),
                                  Bytes.begin() + static_cast<std::ptrdiff_t>(At + Count));
        At += Count;
        return part;
    }
};

TEST_F(BackupTest, AnUncompressedBackupHoldsTheHeaderAndEveryFile)
{
    const TDateTime before = Now();
    ASSERT_TRUE(BackupAll(0)) << (FLog.empty() ? "" : FLog.back());
    const std::vector<uint8_t> bytes = ReadWholeFile(BackupPath());
    TByteReader in{bytes};
    const TMD5Digest &signature = StartedEngine().SignatureDigest();
    EXPECT_TRUE(std::equal(signature.Bytes.begin(), signature.Bytes.end(), bytes.begin()));
    // The signature fills bytes 0 to 15, so the 64-bit number is at 16, the time at 24 and the
    // description at 32.
    in.At = 16;
    EXPECT_EQ(in.Int64(), 44400);
    double time = 0;
    std::memcpy(&time, &bytes.at(in.At), 8);
    in.At += 8;
    // Times are counted in days, so 1.0 / 86400 allows one second of difference on either side.
    EXPECT_GE(time, before - 1.0 / 86400);
    EXPECT_LE(time, Now() + 1.0 / 86400);
    EXPECT_EQ(in.Text(), "Copia di sicurezza");
    ASSERT_EQ(in.Int32(), 3);
    EXPECT_EQ(in.Text(), "CLIENTI");
    EXPECT_EQ(in.Text(), "DOCUMENTI");
    EXPECT_EQ(in.Text(), "FORNITORI");
    struct TEntry {
        std::string Table;
        int32_t Blobs;
        std::vector<std::string> Files;
    };
    const TEntry entries[] = {{"CLIENTI", 0, {"CLIENTI.dat", "CLIENTI.idx"}},
                              {"DOCUMENTI", 1, {"DOCUMENTI.dat", "DOCUMENTI.idx", "DOCUMENTI.blb"}},
                              {"FORNITORI", 0, {"FORNITORI.dat", "FORNITORI.idx"}}};
    for (const TEntry &entry : entries) {
        for (size_t i = 0; i < entry.Files.size(); ++i) {
            EXPECT_EQ(in.Text(), entry.Files[i]);
            // The BLOB marker is stored once for each table, between the name and the size of its
            // data file; reading it for the other files would shift everything after it.
            if (i == 0) {
                EXPECT_EQ(in.Int32(), entry.Blobs);
            }
            const std::vector<uint8_t> original = File(entry.Files[i]);
            // This must stop the test on a mismatch, because Take relies on the size and all later
            // reads depend on the position.
            ASSERT_EQ(in.Int64(), static_cast<int64_t>(original.size()));
            EXPECT_EQ(in.Take(original.size()), original) << entry.Files[i];
        }
    }
    // Nothing may follow the last file.
    EXPECT_EQ(in.At, bytes.size());

    EXPECT_TRUE(Logged("Backup of database " + FFolder.Root().string() + " started at "));
    EXPECT_TRUE(Logged("Backup file " + BackupPath() + " created"));
    EXPECT_TRUE(Logged("Backing up table DOCUMENTI (data) " +
                       std::to_string(File("DOCUMENTI.dat").size()) + " bytes"));
    EXPECT_TRUE(Logged("Backing up table DOCUMENTI (index) "));
    EXPECT_TRUE(Logged("Backing up table DOCUMENTI (BLOBs) "));
    EXPECT_TRUE(Logged("Backup of table FORNITORI completed"));
    EXPECT_TRUE(Logged("Backup of database " + FFolder.Root().string() + " completed at "));
    EXPECT_TRUE(FSteps.count("CLIENTI (data)"));
    EXPECT_TRUE(FSteps.count("CLIENTI (indexes)"));
    EXPECT_TRUE(FSteps.count("DOCUMENTI (BLOBs)"));

    std::string description;
    TDateTime stamp = 0;
    // The old entry shows that BackupInfo replaces the list and does not append to it.
    std::vector<std::string> tables = {"stale"};
    ASSERT_TRUE(FDirectory->BackupInfo(BackupPath(), description, stamp, tables));
    EXPECT_EQ(description, "Copia di sicurezza");
    EXPECT_DOUBLE_EQ(stamp, time);
    EXPECT_EQ(tables, (std::vector<std::string>{"CLIENTI", "DOCUMENTI", "FORNITORI"}));
}

TEST_F(BackupTest, ACompressedBackupRestoresEveryTableExactly)
{
    const std::vector<std::string> names = {"CLIENTI.dat",   "CLIENTI.idx",   "DOCUMENTI.dat",
                                            "DOCUMENTI.idx", "DOCUMENTI.blb", "FORNITORI.dat",
                                            "FORNITORI.idx"};
    std::vector<std::vector<uint8_t>> originals;
    for (const std::string &name : names)
        originals.push_back(File(name));
    ASSERT_TRUE(BackupAll(6));
    // One table is removed and another rebuilt with 40 records, so the restore has to create a
    // missing table as well as replace an existing one.
    FDirectory->DeleteDataTable("DOCUMENTI");
    MakeTable(*FDirectory, "CLIENTI", false, {}, 40);
    // Drops the backup's messages, so the checks below see only what the restore logged.
    FLog.clear();
    ASSERT_TRUE(
        FDirectory->Restore(BackupPath(), {"clienti", "DOCUMENTI.dat", "FORNITORI"}, true, true))
        << (FLog.empty() ? "" : FLog.back());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(File(names[i]), originals[i]) << names[i];
    EXPECT_EQ(RecordCountOf("CLIENTI"), 3);
    EXPECT_EQ(RecordCountOf("DOCUMENTI"), 5);
    EXPECT_TRUE(Logged("Restore of database " + FFolder.Root().string() + " started at "));
    EXPECT_TRUE(Logged("Backup file " + BackupPath() + " read"));
    EXPECT_TRUE(Logged("Restoring table DOCUMENTI (indexes) "));
    EXPECT_TRUE(Logged("Restoring table DOCUMENTI (BLOBs) "));
    EXPECT_TRUE(Logged("Restore of table FORNITORI completed"));
    // No temporary file may be left in the table folder once the restore is done.
    for (const std::string &name : FolderNames())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(BackupTest, RestoringOneTableLeavesTheOthersAlone)
{
    ASSERT_TRUE(BackupAll(1));
    // Both tables change after the backup, so 40 in CLIENTI proves that it was left alone and 7 in
    // FORNITORI that it was put back.
    MakeTable(*FDirectory, "CLIENTI", false, {}, 40);
    MakeTable(*FDirectory, "FORNITORI", false, {}, 50);
    ASSERT_TRUE(FDirectory->Restore(BackupPath(), {"FORNITORI"}, true, true));
    EXPECT_EQ(RecordCountOf("CLIENTI"), 40);
    EXPECT_EQ(RecordCountOf("FORNITORI"), 7);
    EXPECT_FALSE(Logged("Starting restore of table CLIENTI"));
}

TEST_F(BackupTest, AFailedBackupKeepsThePreviousOne)
{
    ASSERT_TRUE(BackupAll(0));
    const std::vector<uint8_t> previous = ReadWholeFile(BackupPath());
    EXPECT_FALSE(
        FDirectory->Backup(BackupPath(), "Nuova", 0, {"CLIENTI", "INESISTENTE"}, true, true));
    EXPECT_TRUE(Logged("Error during backup of database " + FFolder.Root().string() + " - "));
    EXPECT_EQ(ReadWholeFile(BackupPath()), previous);
    // Exactly one entry may remain, the previous backup, with no partial file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FBackups.Root()),
                            std::filesystem::directory_iterator()),
              1);
    // The directory's locks were given back: writers can go on.
    TDataTable *table =
        FDirectory->OpenDataTable("CLIENTI", "CLIENTI", false, false, false, false, false, true);
    EXPECT_NO_THROW(table->WriteLockTable());
    table->WriteUnlockTable();
    FDirectory->CloseDataTable(table, false, false, false, false);
}

TEST_F(BackupTest, ForeignMissingAndDamagedBackupsAreRefused)
{
    std::string description;
    TDateTime stamp = 0;
    std::vector<std::string> tables;
    // 64 equal bytes are long enough to be read as a header but do not start with the engine's
    // signature.
    WriteWholeFile(FBackups.Path("estraneo.bak"), std::vector<uint8_t>(64, 0x41));
    EXPECT_FALSE(FDirectory->BackupInfo(FBackups.Path("estraneo.bak"), description, stamp, tables));
    EXPECT_FALSE(FDirectory->BackupInfo(FBackups.Path("manca.bak"), description, stamp, tables));
    EXPECT_TRUE(tables.empty());
    EXPECT_FALSE(FDirectory->Restore(FBackups.Path("estraneo.bak"), {"CLIENTI"}, true, true));
    EXPECT_TRUE(Logged("Error during restore of database "));

    // A backup cut short restores nothing of the entry it breaks off in.
    ASSERT_TRUE(BackupAll(0));
    std::vector<uint8_t> bytes = ReadWholeFile(BackupPath());
    // Tables are stored in order, so the missing 100 bytes come from the last one, FORNITORI. It
    // is rebuilt with 50 records below; finding 50 after the failed restore shows that no part of
    // it was replaced.
    bytes.resize(bytes.size() - 100);
    WriteWholeFile(BackupPath(), bytes);
    MakeTable(*FDirectory, "FORNITORI", false, {}, 50);
    EXPECT_FALSE(FDirectory->Restore(BackupPath(), {"FORNITORI"}, true, true));
    EXPECT_EQ(RecordCountOf("FORNITORI"), 50);
    for (const std::string &name : FolderNames())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(BackupTest, StoredNamesWithFolderPartsAreRefused)
{
    ASSERT_TRUE(BackupAll(0));
    std::vector<uint8_t> bytes = ReadWholeFile(BackupPath());
    // Both names have 11 characters, so the overwritten name still fits its length byte. The
    // header lists tables without an extension, so the first match for CLIENTI.dat is the name of
    // the file entry itself.
    const std::string stored = "CLIENTI.dat";
    const std::string hostile = "../ABCD.dat";
    auto found = std::search(bytes.begin(), bytes.end(), stored.begin(), stored.end());
    ASSERT_NE(found, bytes.end());
    std::copy(hostile.begin(), hostile.end(), found);
    WriteWholeFile(BackupPath(), bytes);
    EXPECT_FALSE(FDirectory->Restore(BackupPath(), {"../ABCD"}, true, true));
    // This is where the name would lead if it were joined to the table folder.
    EXPECT_FALSE(std::filesystem::exists(FFolder.Root().parent_path() / "ABCD.dat"));
    EXPECT_TRUE(Logged("Error during restore of database "));
}

TEST_F(BackupTest, ATableOpenHereCannotBeReplaced)
{
    ASSERT_TRUE(BackupAll(0));
    TDataTable *table =
        FDirectory->OpenDataTable("CLIENTI", "CLIENTI", false, false, false, false, false, true);
    EXPECT_FALSE(FDirectory->Restore(BackupPath(), {"CLIENTI"}, true, true));
    EXPECT_TRUE(Logged("Error during restore of database "));
    // The handle opened before the refused restore must still work and see the old 3 records.
    EXPECT_EQ(table->RecordCount(), 3);
    FDirectory->CloseDataTable(table, false, false, false, false);
    for (const std::string &name : FolderNames())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(BackupTest, TheMemoryDatabaseBacksUpToDiskAndRestoresInMemory)
{
    TDataDirectory *memory =
        FSession->OpenDataDirectory("Memory", FBackups.Path("mem"), false, false, false);
    MakeTable(*memory, "LAVORO", true, {}, 6);
    ASSERT_TRUE(memory->Backup(BackupPath(), {}, 9, {"LAVORO"}, true, true));
    memory->DeleteDataTable("LAVORO");
    ASSERT_FALSE(memory->DataTableExists("LAVORO", false, false));
    ASSERT_TRUE(memory->Restore(BackupPath(), {"LAVORO"}, true, true));
    TDataTable *table =
        memory->OpenDataTable("LAVORO", "LAVORO", false, false, false, false, false, true);
    EXPECT_EQ(table->RecordCount(), 6);
    EXPECT_TRUE(table->HasBlobs());
    memory->CloseDataTable(table, false, false, false, false);
    std::vector<std::string> names;
    memory->ListTableNames(names, false);
    // A single name shows that the restore left no extra table behind in memory.
    EXPECT_EQ(names.size(), 1u);
    memory->DeleteDataTable("LAVORO");
    FSession->CloseDataDirectory(memory, false);
}

TEST_F(BackupTest, ATableAnotherProcessUsesIsNotReplaced)
{
    ASSERT_TRUE(BackupAll(0));
    MakeTable(*FDirectory, "CLIENTI", false, {}, 40);
    // Closed before the fork below, so the child does not start with a copy of this open
    // directory.
    FSession->CloseDataDirectory(FDirectory, false);
    // Declared outside the lambda so that the child's session, and with it the open table, lives
    // on after the step returns.
    std::unique_ptr<TDataSession> childSession;
    ChildProcess child([&](int) {
        childSession = NewSession();
        TDataDirectory *directory = OpenFolder(*childSession);
        return directory
            ->OpenDataTable("CLIENTI", "CLIENTI", false, false, false, false, false, true)
            ->RecordCount();
    });
    FDirectory = OpenFolder(*FSession);
    // The new directory has no callbacks yet; without this one the log check below would find
    // nothing.
    FDirectory->SetLogCallback(&FLog, [](void *Client, const std::string &Message) {
        static_cast<std::vector<std::string> *>(Client)->push_back(Message);
    });
    // Step returns only after the child has answered, so the table is certainly open there when
    // the restore begins.
    ASSERT_EQ(child.Step(1), 40);
    EXPECT_FALSE(FDirectory->Restore(BackupPath(), {"CLIENTI"}, true, true));
    EXPECT_TRUE(Logged("Error during restore of database "));
    EXPECT_EQ(RecordCountOf("CLIENTI"), 40);
}

} // namespace
} // namespace storage::testing
