#pragma once
// A directory world for the tests of the lock file, the shared tables, the
// directories, the sessions and backups: a scratch folder, sessions of the
// process-wide engine, small tables, and a child process that opens its
// own files after the fork.

#include "table_files_fixture.h"

#include "tables/storage/data_directory.h"
#include "tables/storage/data_session.h"
#include "tables/storage/data_table.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace storage::testing
{

// Lock waits of a few milliseconds, so that refused locks fail fast; the
// engine's settings come back afterwards.
class FastLockSettings
{
public:
    FastLockSettings();
    ~FastLockSettings();

private:
    uint16_t FRead, FWrite, FTrans, FReadWait, FWriteWait, FTransWait;
};

class DirectoryTest : public ::testing::Test
{
protected:
    DirectoryTest();
    ~DirectoryTest() override;

    // A new session with fast record locks.
    std::unique_ptr<TDataSession> NewSession();
    TDataDirectory *OpenFolder(TDataSession &Session, bool KeepTablesOpen = false);
    // A table with an integer and a text field (and a memo when Blobs),
    // created, filled with Records empty records' count, and closed.
    void MakeTable(TDataDirectory &Directory, const std::string &Name, bool Blobs = false,
                   const std::string &Password = {}, int32_t RecordCount = 0);
    // The names in the scratch folder, sorted.
    std::vector<std::string> FolderNames() const;

    FastLockSettings FLockSettings;
    ScratchFolder FFolder;
    std::unique_ptr<TDataSession> FSession;
};

// The definitions MakeTable uses.
std::vector<TFieldDefinition> TableFields(bool Blobs);
std::vector<TIndexDefinition> TableIndexes();
TDataTable *CreateTestTable(TDataDirectory &Directory, const std::string &Name, bool Blobs,
                            const std::string &Password = {}, bool IsTemporary = false);

// A child process driven step by step: each Step runs Body in the child
// and hands back its answer. The child exits when the object goes.
class ChildProcess
{
public:
    using TBody = std::function<int(int Step)>;
    explicit ChildProcess(TBody Body);
    ~ChildProcess();
    int Step(int Number);

private:
    int FToChild = -1;
    int FFromChild = -1;
    int FPid = -1;
};

// Whether another open file description would be refused a lock on the
// region (asked of the kernel, outside the engine).
bool RegionIsLocked(const std::string &Path, int64_t Offset, int64_t Length = 1);

} // namespace storage::testing
