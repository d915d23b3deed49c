/*
 * Gives the directory tests their sessions, small tables, a second process and a way to ask about
 * file locks. Tables are created through the engine from the field and index definitions built
 * here, get a record count, and are closed again. The second process is a fork driven over two
 * pipes, one number down and one answer back, so a test decides the order in which both processes
 * act.
 */
#include "data_directory_fixture.h"

#include "tables/storage/engine.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace storage::testing
{

// Saves the shared engine's lock settings and replaces them with 3 tries and a wait of 1, so
// expected lock failures come quickly. The destructor restores the saved values, so nested objects
// must end in reverse order.
FastLockSettings::FastLockSettings()
{
    TDataEngine &engine = StartedEngine();
    FRead = engine.ReadLockRetries;
    FWrite = engine.WriteLockRetries;
    FTrans = engine.TransLockRetries;
    FReadWait = engine.ReadLockWaitTime;
    FWriteWait = engine.WriteLockWaitTime;
    FTransWait = engine.TransLockWaitTime;
    engine.ReadLockRetries = engine.WriteLockRetries = engine.TransLockRetries = 3;
    engine.ReadLockWaitTime = engine.WriteLockWaitTime = engine.TransLockWaitTime = 1;
}

FastLockSettings::~FastLockSettings()
{
    TDataEngine &engine = StartedEngine();
    engine.ReadLockRetries = FRead;
    engine.WriteLockRetries = FWrite;
    engine.TransLockRetries = FTrans;
    engine.ReadLockWaitTime = FReadWait;
    engine.WriteLockWaitTime = FWriteWait;
    engine.TransLockWaitTime = FTransWait;
}

DirectoryTest::DirectoryTest() : FSession(NewSession()) {}

DirectoryTest::~DirectoryTest() = default;

std::unique_ptr<TDataSession> DirectoryTest::NewSession()
{
    auto session = std::make_unique<TDataSession>(StartedEngine());
    session->SetLockRetries(2);
    session->SetLockWait(1);
    return session;
}

TDataDirectory *DirectoryTest::OpenFolder(TDataSession &Session, bool KeepTablesOpen)
{
    return Session.OpenDataDirectory("PRATICHE", FFolder.Root().string(), KeepTablesOpen, false,
                                     false);
}

std::vector<TFieldDefinition> TableFields(bool Blobs)
{
    std::vector<TFieldDefinition> fields = {Field("ID", ftInteger), Field("NOME", ftString, 20)};
    if (Blobs)
        fields.push_back(Field("NOTE", ftBlob, 0, fstMemo));
    // Each field needs one byte beyond its data, so the next offset is DataSize + 1 further on;
    // DataSize must already be set when the loop starts.
    int offset = RecordHeaderSize;
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i].FieldNum = static_cast<int16_t>(i + 1);
        fields[i].Offset = static_cast<uint16_t>(offset);
        offset += fields[i].DataSize + 1;
    }
    return fields;
}

std::vector<TIndexDefinition> TableIndexes()
{
    // Definitions are found by slot position, so the vector has an entry for every slot and unused
    // ones keep their defaults.
    std::vector<TIndexDefinition> indexes(TIndexHeader::SlotCount);
    indexes[0] = TIndexFile::AutomaticPrimaryIndex();
    indexes[TextIndexSlot].IndexName = TextIndexName;
    indexes[TextIndexSlot].KeySize = 68;
    indexes[TextIndexSlot].KeyCompressionType = 3;
    indexes[TextIndexSlot].NoKeyStatistics = true;
    return indexes;
}

// Returns the table open, and the caller must close it through the same directory. An empty
// password also clears the flag passed just before it.
TDataTable *CreateTestTable(TDataDirectory &Directory, const std::string &Name, bool Blobs,
                            const std::string &Password, bool IsTemporary)
{
    const std::vector<TFieldDefinition> fields = TableFields(Blobs);
    const std::vector<TIndexDefinition> indexes = TableIndexes();
    return Directory.CreateDataTable(Name, 0, 1, 0, !Password.empty(), Password, "Prova", 4096, 512,
                                     -1, static_cast<uint16_t>(fields.size()), fields.data(), 0,
                                     indexes.data(), IsTemporary, IsTemporary, false);
}

// Sets the record count directly without writing any records, which is enough for tests that only
// compare counts. The flush comes before the close so that the count reaches the files.
void DirectoryTest::MakeTable(TDataDirectory &Directory, const std::string &Name, bool Blobs,
                              const std::string &Password, int32_t RecordCount)
{
    TDataTable *table = CreateTestTable(Directory, Name, Blobs, Password);
    table->SetRecordCount(RecordCount);
    table->FlushBuffers(false, true, false, false, false);
    Directory.CloseDataTable(table, false, false, false, false);
}

std::vector<std::string> DirectoryTest::FolderNames() const
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(FFolder.Root()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

namespace
{

void WriteInt(int Fd, int Value)
{
    if (::write(Fd, &Value, sizeof Value) != sizeof Value)
        ::_exit(90);
}

// False also means that the other side closed its end, which is how the child learns to stop.
bool ReadInt(int Fd, int &Value)
{
    return ::read(Fd, &Value, sizeof Value) == sizeof Value;
}

} // namespace

// The child never returns from this constructor: it answers steps until its pipe closes and then
// leaves with _exit, so the test program's own cleanup does not run a second time.
ChildProcess::ChildProcess(TBody Body)
{
    int down[2];
    int up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0)
        throw std::runtime_error("pipe");
    FPid = ::fork();
    if (FPid == 0) {
        ::close(down[1]);
        ::close(up[0]);
        int step = 0;
        // The child closed its copy of the write end above; while that stayed open, this read
        // would never see the end of the pipe.
        while (ReadInt(down[0], step)) {
            int answer = -1;
            try {
                answer = Body(step);
            } catch (const EArcaEngineError &error) {
                // Engine errors are moved above 100000, so error code 5 arrives as 100005; -2
                // stands for any other exception.
                answer = 100000 + error.ErrorCode();
            } catch (...) {
                answer = -2;
            }
            WriteInt(up[1], answer);
        }
        ::_exit(0);
    }
    ::close(down[0]);
    ::close(up[1]);
    FToChild = down[1];
    FFromChild = up[0];
}

// Closing the pipe first ends the child's loop; waiting before that would block forever.
ChildProcess::~ChildProcess()
{
    ::close(FToChild);
    ::close(FFromChild);
    int status = 0;
    ::waitpid(FPid, &status, 0);
}

int ChildProcess::Step(int Number)
{
    WriteInt(FToChild, Number);
    // Stays -3 if the child ended without sending an answer.
    int answer = -3;
    ReadInt(FFromChild, answer);
    return answer;
}

// Asks whether a write lock could be placed, since that conflicts with both shared and exclusive
// locks. A file that cannot be opened counts as not locked.
bool RegionIsLocked(const std::string &Path, int64_t Offset, int64_t Length)
{
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The empty braces zero the structure; this query requires the process id field to be 0.
    struct flock lock {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = Offset;
    lock.l_len = Length;
    // The query belongs to this newly opened descriptor and not to the process, so locks held
    // elsewhere in the same process are reported too. The kernel sets the type to F_UNLCK when
    // nothing is in the way.
    const bool asked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0;
    ::close(fd);
    return asked && lock.l_type != F_UNLCK;
}

} // namespace storage::testing
