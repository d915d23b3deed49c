// A process that dies at any write of a post, a commit or an optimize, and
// a write that fails for a full disk: the next opener, and a reader that
// kept the table open meanwhile, find the table as it was before the call
// or as after it, whole and sound.

#include "cursor_fixture.h"

#include "base/little_endian.h"

#include "tables/storage/exclusive_files.h"
#include "tables/storage/os_wrappers.h"
#include "tables/storage/rollback_journal.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace storage::testing
{
namespace
{

constexpr uint16_t NoteField = 3;
constexpr int32_t Initial = 40;

// The write at which the hook acts, counted from 1, and what it does then.
struct TFault {
    int Countdown = 0;
    bool Kill = false;
    int Error = ENOSPC;
    bool Sticky = false;
};
TFault Fault;

int AtWrite(void *)
{
    if (Fault.Countdown <= 0 || --Fault.Countdown > 0)
        return 0;
    if (Fault.Kill)
        ::raise(SIGKILL);
    if (Fault.Sticky)
        Fault.Countdown = 1;
    return Fault.Error;
}

class CursorCrashTest : public CursorTest
{
protected:
    void SetUp() override
    {
        MakeTable("ATTI",
                  {Field("ID", ftInteger), Field("NOME", ftString, 20),
                   Field("NOTE", ftBlob, 0, fstMemo)},
                  {{"PERNOME", {2}}}, {1});
        auto cursor = Open("ATTI");
        for (int32_t id = 1; id <= Initial; ++id)
            AppendWithNote(*cursor, id);
        cursor->CloseCursor(false);
        FPristine = FFolder / "intatta";
        std::filesystem::create_directories(FPristine);
        for (const char *file : {"ATTI.dat", "ATTI.idx", "ATTI.blb"})
            std::filesystem::copy_file(FFolder / file, FPristine / file);
    }
    void TearDown() override
    {
        SetWriteFaultHook(nullptr, nullptr);
        SetRenameFaultHook(nullptr, nullptr);
        SetFlushFaultHook(nullptr, nullptr);
    }

    static std::string NoteOf(int32_t Id)
    {
        return std::string(30 + static_cast<size_t>(Id % 5) * 400,
                           static_cast<char>('a' + Id % 26));
    }
    // The name a record is appended with, and the one a rename gives it:
    // each sorts the records in the opposite order of the other.
    static std::string NameOf(int32_t Id) { return "N" + std::to_string(100000 - Id); }
    static std::string RenamedOf(int32_t Id) { return "M" + std::to_string(100000 + Id); }
    static void AppendWithNote(TDataCursor &Cursor, int32_t Id)
    {
        std::vector<uint8_t> record = Blank(Cursor);
        SetInt(Cursor, record, "ID", Id);
        SetText(Cursor, record, "NOME", NameOf(Id));
        const std::string note = NoteOf(Id);
        int32_t size = 0;
        Cursor.OpenBlob(NoteField, record.data(), TDataCursor::bmReadWrite, false, false, size);
        Cursor.PutBlob(NoteField, record.data(), 0, note.data(), static_cast<int32_t>(note.size()),
                       false);
        Cursor.AppendRecord(record.data());
        Cursor.FreeAllBlobs(true);
    }
    void Restore()
    {
        std::filesystem::remove(FFolder / "ATTI.jnl");
        for (const char *file : {"ATTI.dat", "ATTI.idx", "ATTI.blb"})
            std::filesystem::copy_file(FPristine / file, FFolder / file,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    bool JournalHoldsChange()
    {
        TRollbackJournal journal(StartedEngine());
        journal.SetFileName((FFolder / "ATTI.jnl").string());
        return journal.HoldsChange();
    }

    // A call in a child process with a session of its own.
    struct TCall {
        const char *Name;
        std::function<void(TDataDirectory &)> Run;
        int32_t After;
        bool Exclusive = false;
    };
    // Runs the call in a child killed at its Write-th write (or at the
    // call the hook setter watches); false when the call ended before it.
    bool KilledAt(const TCall &Call, int Write,
                  void (*SetHook)(TWriteFaultHook, void *) = SetWriteFaultHook)
    {
        const pid_t child = ::fork();
        if (child == 0)
            RunKilledAt(Call, Write, SetHook);
        return Killed(child);
    }
    [[noreturn]] void RunKilledAt(const TCall &Call, int Write,
                                  void (*SetHook)(TWriteFaultHook, void *))
    {
        RunInChild([&](TDataDirectory &Directory) {
            KillAt(Write, SetHook, [&] { Call.Run(Directory); });
        });
    }
    // Body with a session of its own, then the child's end.
    [[noreturn]] void RunInChild(const std::function<void(TDataDirectory &)> &Body)
    {
        int status = 0;
        try {
            TDataSession session(StartedEngine());
            TDataDirectory *directory =
                session.OpenDataDirectory("CRASH", FFolder.string(), false, false, false);
            Body(*directory);
        } catch (...) {
            status = 3;
        }
        ::_exit(status);
    }
    // Arms the hook to kill the process at its Write-th write (or at the
    // call the hook setter watches), then runs Body.
    static void KillAt(int Write, void (*SetHook)(TWriteFaultHook, void *),
                       const std::function<void()> &Body)
    {
        Fault = {.Countdown = Write, .Kill = true};
        SetHook(AtWrite, nullptr);
        Body();
        SetHook(nullptr, nullptr);
    }
    // Whether the child was killed; one that ended must have ended well.
    static bool Killed(pid_t Child)
    {
        int status = 0;
        ::waitpid(Child, &status, 0);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << "the call itself failed";
            return false;
        }
        return true;
    }
    // The call of KilledAt in a child forked now, before this process opens
    // anything, that waits for Go() to begin.
    class TPendingCall
    {
    public:
        TPendingCall(CursorCrashTest &Test, const TCall &Call, int Write)
        {
            EXPECT_EQ(::pipe(FPipe), 0);
            FChild = ::fork();
            if (FChild == 0) {
                ::close(FPipe[1]);
                char go = 0;
                if (::read(FPipe[0], &go, 1) != 1)
                    ::_exit(4);
                Test.RunKilledAt(Call, Write, SetWriteFaultHook);
            }
            ::close(FPipe[0]);
        }
        ~TPendingCall()
        {
            if (FPipe[1] >= 0) {
                ::close(FPipe[1]);
                ::waitpid(FChild, nullptr, 0);
            }
        }
        TPendingCall(const TPendingCall &) = delete;
        TPendingCall &operator=(const TPendingCall &) = delete;
        // Runs the call to its end or its kill; true when killed.
        bool Go()
        {
            EXPECT_EQ(::write(FPipe[1], "g", 1), 1);
            ::close(FPipe[1]);
            FPipe[1] = -1;
            return Killed(FChild);
        }

    private:
        int FPipe[2] = {-1, -1};
        pid_t FChild = -1;
    };
    // Every record's note, and a verify that finds nothing wrong; the
    // number of records.
    int32_t SoundRecordCount()
    {
        {
            TDataCursor closed(FDirectory);
            closed.SetTableName("ATTI");
            closed.SetExclusive(true);
            std::vector<std::string> findings;
            closed.SetLogCallback(&findings, [](void *Client, const std::string &Line) {
                static_cast<std::vector<std::string> *>(Client)->push_back(Line);
            });
            const bool sound = closed.RepairTable(true, false, false, false, false, false);
            std::string all;
            for (const std::string &line : findings)
                all += line + "\n";
            EXPECT_TRUE(sound) << all;
        }
        return WalkedRecordCount(*Open("ATTI"));
    }
    // The records walked in name order, each with its own note, all named
    // before a rename or all after it, and in the order of those names.
    static int32_t WalkedRecordCount(TDataCursor &Cursor)
    {
        std::vector<uint8_t> record = Blank(Cursor);
        int32_t count = 0;
        std::string previous;
        int renamed = 0;
        Cursor.SetIndexName("PERNOME");
        Cursor.SetToBegin();
        while (Cursor.GetNextRecord(record.data()) == ARCA_NONE) {
            ++count;
            const int32_t id = GetInt(Cursor, record.data(), "ID");
            const std::string name = GetText(Cursor, record.data(), "NOME");
            EXPECT_TRUE(name == NameOf(id) || name == RenamedOf(id)) << id << " " << name;
            renamed += name == RenamedOf(id) ? 1 : 0;
            EXPECT_LT(previous, name) << "the index follows the names";
            previous = name;
            int32_t size = 0;
            Cursor.OpenBlob(NoteField, record.data(), TDataCursor::bmRead, false, false, size);
            std::string note(static_cast<size_t>(size), '\0');
            int32_t got = 0;
            Cursor.GetBlob(NoteField, record.data(), 0, note.data(), size, got, false);
            Cursor.FreeBlob(NoteField, record.data(), false, false);
            EXPECT_EQ(note, NoteOf(id)) << id;
        }
        EXPECT_EQ(count, Cursor.RecordCount()) << "the index holds every record";
        EXPECT_TRUE(renamed == 0 || renamed == count) << renamed << " of " << count;
        return count;
    }

    static std::vector<TCall> Calls()
    {
        const auto open = [](TDataDirectory &Directory, bool Exclusive) {
            auto cursor = std::make_unique<TDataCursor>(&Directory);
            cursor->SetTableName("ATTI");
            cursor->SetExclusive(Exclusive);
            cursor->OpenCursor();
            return cursor;
        };
        return {
            {"one post", [open](TDataDirectory &D) { AppendWithNote(*open(D, false), 1000); },
             Initial + 1},
            {"one delete",
             [open](TDataDirectory &D) {
                 auto cursor = open(D, false);
                 std::vector<uint8_t> record = Blank(*cursor);
                 cursor->SetToBegin();
                 cursor->GetNextRecord(record.data());
                 cursor->DeleteRecord(record.data());
             },
             Initial - 1},
            {"a commit of many records",
             [open](TDataDirectory &D) {
                 auto cursor = open(D, false);
                 D.StartTransaction(false, nullptr);
                 for (int32_t id = 1001; id <= 1300; ++id)
                     AppendWithNote(*cursor, id);
                 D.CommitTransaction(false, true, false);
             },
             Initial + 300},
            // Rewrites records in place: the data file takes them before
            // its header, the index pages come after it.
            {"a commit of renamed records",
             [open](TDataDirectory &D) {
                 auto cursor = open(D, false);
                 std::vector<uint8_t> record = Blank(*cursor);
                 D.StartTransaction(false, nullptr);
                 cursor->SetToBegin();
                 while (cursor->GetNextRecord(record.data()) == ARCA_NONE) {
                     cursor->GetCurrentRecord(record.data(), true);
                     SetText(*cursor, record, "NOME",
                             RenamedOf(GetInt(*cursor, record.data(), "ID")));
                     cursor->ModifyRecord(record.data());
                 }
                 D.CommitTransaction(false, true, false);
             },
             Initial},
            {"a commit flushed to the disk itself",
             [open](TDataDirectory &D) {
                 D.DataSession()->SetForceBufferFlush(true);
                 auto cursor = open(D, false);
                 D.StartTransaction(false, nullptr);
                 for (int32_t id = 1001; id <= 1050; ++id)
                     AppendWithNote(*cursor, id);
                 D.CommitTransaction(true, true, false);
             },
             Initial + 50},
            {"posts to an exclusive table",
             [open](TDataDirectory &D) {
                 auto cursor = open(D, true);
                 for (int32_t id = 1001; id <= 1100; ++id)
                     AppendWithNote(*cursor, id);
                 cursor->CloseCursor(false);
             },
             Initial + 100, true},
            // Rewrites the index definitions behind the header as well.
            {"an index added",
             [open](TDataDirectory &D) {
                 auto cursor = open(D, true);
                 TIndexDefinition byId;
                 byId.IndexName = "PERID";
                 byId.KeyFields[0] = 1;
                 cursor->AddSecondaryIndex(byId, false, false, false);
                 cursor->CloseCursor(false);
             },
             Initial, true},
        };
    }

    // The data header's stamp as the file holds it.
    int32_t StoredStamp() const
    {
        const std::vector<uint8_t> head = ReadWholeFile((FFolder / "ATTI.dat").string());
        return head.size() < 4 ? 0 : base::getI32(head.data());
    }

    bool Torn() const
    {
        for (const char *file : {"ATTI.dat", "ATTI.idx", "ATTI.blb"})
            if (ReadWholeFile((FFolder / file).string()) !=
                ReadWholeFile((FPristine / file).string()))
                return true;
        return false;
    }
    // A child killed at the first write of a commit's files after its
    // journal: the files are half written.
    void CutACommitAfterItsJournal()
    {
        const TCall commit = Calls()[2];
        int write = 1;
        for (; KilledAt(commit, write) && !(JournalHoldsChange() && Torn()); ++write)
            Restore();
        ASSERT_TRUE(JournalHoldsChange() && Torn())
            << "the commit was cut after its journal, at write " << write;
    }

    std::filesystem::path FPristine;
};

TEST_F(CursorCrashTest, AProcessKilledAtAnyWriteLeavesTheTableBeforeOrAfterTheCall)
{
    for (const TCall &call : Calls()) {
        SCOPED_TRACE(call.Name);
        int runs = 0;
        for (int write = 1;; write += 1 + write / 6, ++runs) {
            SCOPED_TRACE("killed at write " + std::to_string(write));
            Restore();
            const int32_t before = StoredStamp();
            const bool killed = KilledAt(call, write);
            // Readers that take no lock rely on it: once played back the
            // stamp is even again, and not the one a reader that read
            // while the change was being written may have started from.
            const bool playedBack = JournalHoldsChange() && Torn();
            const int32_t count = SoundRecordCount();
            if (playedBack && !call.Exclusive) {
                EXPECT_EQ(StoredStamp() % 2, 0);
                EXPECT_NE(StoredStamp(), before);
            }
            if (!killed) {
                EXPECT_EQ(count, call.After) << "the call ended: every change is there";
                break;
            }
            EXPECT_TRUE(count == Initial || count == call.After) << count;
            EXPECT_FALSE(JournalHoldsChange()) << "played back once";
            if (HasFailure())
                return;
        }
        EXPECT_GT(runs, 3) << "the call writes more than once";
    }
}

// The reader opened the table before the writer began and holds none of
// its records: its first read after the writer died comes from the files,
// which the journal must have put back by then.
TEST_F(CursorCrashTest, AReaderKeptOpenAcrossAKilledWriterReadsTheTableBeforeOrAfterTheCall)
{
    for (const TCall &call : Calls()) {
        if (call.Exclusive)
            continue;
        SCOPED_TRACE(call.Name);
        for (int write = 1;; write += 1 + write / 6) {
            SCOPED_TRACE("killed at write " + std::to_string(write));
            Restore();
            bool killed = false;
            int32_t count = 0;
            {
                auto reader = Open("ATTI");
                killed = KilledAt(call, write);
                // What it had read, a larger table's cache would have let go.
                reader->FreeBuffers(false, false, false);
                // Lookups by key first, which take no lock while no writer
                // is at work.
                reader->SetIndexPos(0);
                std::vector<uint8_t> record = Blank(*reader);
                int32_t found = 0;
                for (int32_t id = 1; id <= Initial; ++id) {
                    SetInt(*reader, record, "ID", id);
                    if (!reader->Find(false, record.data(), 0, false, 0, record.data()))
                        continue;
                    ++found;
                    const std::string name = GetText(*reader, record.data(), "NOME");
                    EXPECT_TRUE(name == NameOf(id) || name == RenamedOf(id)) << id << " " << name;
                }
                count = WalkedRecordCount(*reader);
                EXPECT_EQ(found, std::min(count, Initial));
            }
            if (killed)
                EXPECT_TRUE(count == Initial || count == call.After) << count;
            else
                EXPECT_EQ(count, call.After) << "the call ended: every change is there";
            EXPECT_EQ(SoundRecordCount(), count) << "the files hold what the reader read";
            if (!killed || HasFailure())
                break;
        }
    }
}

// A commit killed at any write is put back byte for byte as the files
// stood just before it, though the writer's cache held the blocks it
// overwrote long before: the journal's old contents are those of the disk,
// whether the cache's images came from its own reads and writes or were
// made stale by another process's change in between.
TEST_F(CursorCrashTest, AKilledCommitIsPutBackByteForByteWhateverItsCacheHeld)
{
    // The data header's stamp aside, which a playback moves on purpose for
    // the other processes to see.
    const auto filesNow = [this] {
        std::vector<std::vector<uint8_t>> bytes;
        for (const char *file : {"ATTI.dat", "ATTI.idx", "ATTI.blb"})
            bytes.push_back(ReadWholeFile((FFolder / file).string()));
        if (bytes[0].size() >= 4)
            std::fill(bytes[0].begin(), bytes[0].begin() + 4, 0);
        return bytes;
    };
    const TCall renameAll = Calls()[3];
    for (const bool changedMeanwhile : {false, true}) {
        SCOPED_TRACE(changedMeanwhile ? "another process changed the cached blocks"
                                      : "the cache's images are its own");
        int runs = 0;
        for (int write = 1;; write += 1 + write / 6, ++runs) {
            SCOPED_TRACE("killed at write " + std::to_string(write));
            Restore();
            int ready[2];
            int go[2];
            ASSERT_EQ(::pipe(ready), 0);
            ASSERT_EQ(::pipe(go), 0);
            const pid_t child = ::fork();
            if (child == 0)
                RunInChild([&](TDataDirectory &Directory) {
                    TDataCursor cursor(&Directory);
                    cursor.SetTableName("ATTI");
                    cursor.OpenCursor();
                    // Every block in the cache: read, and one post written.
                    WalkedRecordCount(cursor);
                    AppendWithNote(cursor, 999);
                    char signal = 1;
                    if (::write(ready[1], &signal, 1) != 1 || ::read(go[0], &signal, 1) != 1)
                        ::_exit(4);
                    std::vector<uint8_t> record = Blank(cursor);
                    Directory.StartTransaction(false, nullptr);
                    cursor.SetToBegin();
                    while (cursor.GetNextRecord(record.data()) == ARCA_NONE) {
                        cursor.GetCurrentRecord(record.data(), true);
                        SetText(cursor, record, "NOME",
                                "K" + GetText(cursor, record.data(), "NOME"));
                        cursor.ModifyRecord(record.data());
                    }
                    AppendWithNote(cursor, 1000);
                    KillAt(write, SetWriteFaultHook,
                           [&] { Directory.CommitTransaction(false, true, false); });
                });
            char signal = 0;
            ASSERT_EQ(::read(ready[0], &signal, 1), 1) << "the writer filled its cache";
            if (changedMeanwhile)
                renameAll.Run(*FDirectory);
            const std::vector<std::vector<uint8_t>> before = filesNow();
            ASSERT_EQ(::write(go[1], &signal, 1), 1);
            const bool killed = Killed(child);
            for (int end : {ready[0], ready[1], go[0], go[1]})
                ::close(end);
            if (!killed)
                break;
            // The next opener plays the journal back. A writer killed before
            // its journal was written, or after it was cleared, left the
            // files as before or the commit whole.
            const bool leftChange = JournalHoldsChange();
            Open("ATTI")->CloseCursor(false);
            EXPECT_FALSE(JournalHoldsChange());
            const bool asBefore = filesNow() == before;
            if (leftChange)
                EXPECT_TRUE(asBefore) << "the files as they were before the commit";
            else
                EXPECT_TRUE(asBefore || Open("ATTI")->RecordCount() == Initial + 2);
            if (HasFailure())
                return;
        }
        EXPECT_GT(runs, 3) << "the commit writes more than once";
    }
}

// What the read hook does at each read, counted from 1.
std::function<void(int)> AtEachRead;
int Reads = 0;

int AtRead(void *)
{
    if (AtEachRead)
        AtEachRead(++Reads);
    return 0;
}

// A lookup that reads without the lock while a writer changes a record's
// key and dies at any of its writes: whatever the files held when it read
// them, it finds the record whole as before the change (which the journal
// puts back), or, when the change was whole, under its new key only. The
// writer runs after the lookup took its stamp and before its first read of
// the files; another opener may play its journal back before the second,
// which puts the old contents back but must not put back the old stamp.
TEST_F(CursorCrashTest, ALookupBesideAWriterKilledHalfWayFindsTheRecordAsBeforeTheChange)
{
    constexpr int32_t Id = 7;
    const TCall rekey{"a key changed",
                      [](TDataDirectory &D) {
                          TDataCursor cursor(&D);
                          cursor.SetTableName("ATTI");
                          cursor.OpenCursor();
                          std::vector<uint8_t> record = Blank(cursor);
                          SetInt(cursor, record, "ID", Id);
                          cursor.Find(false, record.data(), 0, false, 0, record.data());
                          cursor.GetCurrentRecord(record.data(), true);
                          SetInt(cursor, record, "ID", 7000);
                          SetText(cursor, record, "NOME", RenamedOf(Id));
                          cursor.ModifyRecord(record.data());
                      },
                      Initial};
    const TCall open{"an opener",
                     [](TDataDirectory &D) {
                         TDataCursor cursor(&D);
                         cursor.SetTableName("ATTI");
                         cursor.OpenCursor();
                     },
                     Initial};
    for (const bool playedBack : {false, true}) {
        SCOPED_TRACE(playedBack ? "played back meanwhile" : "left as the writer died");
        int runs = 0;
        for (int write = 1;; ++write, ++runs) {
            SCOPED_TRACE("killed at write " + std::to_string(write));
            Restore();
            TPendingCall writer(*this, rekey, write);
            TPendingCall opener(*this, open, 0);
            auto reader = Open("ATTI");
            reader->SetIndexPos(0);
            reader->FreeBuffers(false, false, false);
            std::vector<uint8_t> record = Blank(*reader);
            SetInt(*reader, record, "ID", Id);
            bool killed = false;
            int reads = 0;
            AtEachRead = [&](int Read) {
                reads = Read;
                if (Read == 1)
                    killed = writer.Go();
                if (Read == 2 && playedBack)
                    opener.Go();
            };
            Reads = 0;
            SetReadFaultHook(AtRead, nullptr);
            const bool found = reader->Find(false, record.data(), 0, false, 0, record.data());
            AtEachRead = nullptr;
            SetReadFaultHook(nullptr, nullptr);
            ASSERT_GE(reads, 2) << "the lookup read the files";
            if (found) {
                EXPECT_EQ(GetInt(*reader, record.data(), "ID"), Id);
                EXPECT_EQ(GetText(*reader, record.data(), "NOME"), NameOf(Id));
            }
            // A writer killed after its journal was cleared left the change
            // whole.
            SetInt(*reader, record, "ID", 7000);
            const bool moved = reader->Find(false, record.data(), 0, false, 0, nullptr);
            EXPECT_NE(found, moved) << "the record under one key or the other";
            if (!killed) {
                EXPECT_TRUE(moved) << "the change ended";
                break;
            }
            if (HasFailure())
                return;
        }
        EXPECT_GT(runs, 3) << "the change writes more than once";
    }
}

// An optimize puts new files in the table's place by renames, which a
// reader's mapping of the old data file's head would never see: it needs
// the table's files exclusively, so a reader that keeps the table open
// keeps it from starting and goes on looking up the records of the files
// it has.
TEST_F(CursorCrashTest, AnOptimizeIsRefusedWhileAReaderKeepsTheTableOpen)
{
    auto reader = Open("ATTI");
    reader->SetIndexPos(0);
    const auto lookups = [&] {
        std::vector<uint8_t> record = Blank(*reader);
        int32_t found = 0;
        for (int32_t id = 1; id <= Initial; ++id) {
            SetInt(*reader, record, "ID", id);
            if (reader->Find(false, record.data(), 0, false, 0, record.data()) &&
                GetText(*reader, record.data(), "NOME") == NameOf(id))
                ++found;
        }
        return found;
    };
    ASSERT_EQ(lookups(), Initial);
    const pid_t child = ::fork();
    if (child == 0) {
        int status = 0;
        try {
            TDataSession session(StartedEngine());
            TDataDirectory *directory =
                session.OpenDataDirectory("CRASH", FFolder.string(), false, false, false);
            TDataCursor closed(directory);
            closed.SetTableName("ATTI");
            closed.SetExclusive(true);
            closed.OptimizeTable("PERNOME", true, false);
        } catch (const EArcaEngineError &) {
            status = 1;
        } catch (...) {
            status = 2;
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the engine refuses the optimize";
    EXPECT_EQ(lookups(), Initial);
    EXPECT_FALSE(Torn());
}

// The names in the table's folder, the lock file aside.
std::set<std::string> FilesIn(const std::filesystem::path &Folder)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(Folder))
        if (entry.is_regular_file() && entry.path().filename() != "arca.lck")
            names.insert(entry.path().filename().string());
    return names;
}

TEST_F(CursorCrashTest, AnOptimizeKilledAtAnyRenameOrRemovalLeavesTheOldOrTheNewTable)
{
    // The rebuilt table holds its records in the order of the names, which
    // is that of the numbers backwards: the first record stored tells the
    // two tables apart.
    {
        auto cursor = Open("ATTI");
        std::vector<uint8_t> record = Blank(*cursor);
        for (int n = 0; n < 10; ++n) {
            cursor->SetToBegin();
            cursor->GetNextRecord(record.data());
            cursor->DeleteRecord(record.data());
        }
    }
    for (const char *file : {"ATTI.dat", "ATTI.idx", "ATTI.blb"})
        std::filesystem::copy_file(FFolder / file, FPristine / file,
                                   std::filesystem::copy_options::overwrite_existing);
    const std::set<std::string> tableFiles{"ATTI.blb", "ATTI.dat", "ATTI.idx"};
    const std::set<std::string> withBackups{"ATTI.bbk", "ATTI.blb", "ATTI.dat",
                                            "ATTI.dbk", "ATTI.ibk", "ATTI.idx"};
    const auto firstStored = [this] {
        auto cursor = Open("ATTI");
        cursor->SetIndexPos(PhysicalOrderPos);
        std::vector<uint8_t> record = Blank(*cursor);
        cursor->SetToBegin();
        cursor->GetNextRecord(record.data());
        return GetInt(*cursor, record.data(), "ID");
    };
    for (const bool suppressBackups : {true, false}) {
        SCOPED_TRACE(suppressBackups ? "backups suppressed" : "backups kept");
        const TCall optimize{"an optimize",
                             [suppressBackups](TDataDirectory &D) {
                                 TDataCursor closed(&D);
                                 closed.SetTableName("ATTI");
                                 closed.SetExclusive(true);
                                 closed.OptimizeTable("PERNOME", suppressBackups, false);
                             },
                             Initial - 10};
        int runs = 0;
        for (int step = 1;; ++step, ++runs) {
            SCOPED_TRACE("killed at rename or removal " + std::to_string(step));
            for (const std::string &name : FilesIn(FFolder))
                std::filesystem::remove(FFolder / name);
            Restore();
            const bool killed = KilledAt(optimize, step, SetRenameFaultHook);
            EXPECT_EQ(SoundRecordCount(), Initial - 10);
            const int32_t first = firstStored();
            EXPECT_TRUE(first == 11 || first == Initial) << first;
            const bool rebuilt = first == Initial;
            if (!killed) {
                EXPECT_TRUE(rebuilt) << "the call ended: the table is the rebuilt one";
            }
            std::set<std::string> left = FilesIn(FFolder);
            left.erase("ATTI.jnl");
            EXPECT_EQ(left, rebuilt && !suppressBackups ? withBackups : tableFiles)
                << "nothing of the swap is left";
            if (HasFailure() || !killed)
                break;
        }
        EXPECT_GT(runs, 5) << "the swap renames and removes more than a few times";
    }
}

// The swap may drop the old files as soon as the rebuilt ones take their
// names: a rebuilt table the disk cannot be made to hold, its writes still
// in the system's buffers, never begins it.
TEST_F(CursorCrashTest, ARebuiltTableThatDoesNotReachTheDiskLeavesTheOldOneInPlace)
{
    const auto closed = [](TDataDirectory &D) {
        auto cursor = std::make_unique<TDataCursor>(&D);
        cursor->SetTableName("ATTI");
        cursor->SetExclusive(true);
        return cursor;
    };
    const struct {
        const char *Name;
        std::function<void(TDataDirectory &)> Run;
    } calls[] = {
        {"an optimize without backups",
         [&](TDataDirectory &D) { closed(D)->OptimizeTable("PERNOME", true, false); }},
        {"an optimize keeping backups",
         [&](TDataDirectory &D) { closed(D)->OptimizeTable("PERNOME", false, false); }},
        {"an alter that adds a field",
         [&](TDataDirectory &D) {
             auto cursor = closed(D);
             cursor->OpenCursor();
             std::vector<TFieldDefinition> fields;
             for (int pos = 1; pos <= cursor->FieldCount(); ++pos)
                 fields.push_back(*cursor->DataTable()->GetFieldDefinitionByPos(pos));
             const uint8_t secondaries = static_cast<uint8_t>(cursor->IndexCount());
             std::vector<TIndexDefinition> indexes(TIndexHeader::SlotCount);
             for (int pos = 0; pos <= secondaries; ++pos)
                 indexes[static_cast<size_t>(pos)] = cursor->DataTable()->GetIndexDefinition(pos);
             cursor->CloseCursor(false);
             fields.push_back(Field("EXTRA", ftInteger));
             cursor->AlterTable(0, 1, 0, false, {}, {}, 4096, 512, -1, nullptr, {}, {}, true,
                                false, false, static_cast<uint16_t>(fields.size()),
                                fields.data(), secondaries, indexes.data());
         }},
    };
    const std::filesystem::path privateFolder = FFolder / "privata";
    std::filesystem::create_directories(privateFolder);
    const std::set<std::string> tableFiles{"ATTI.blb", "ATTI.dat", "ATTI.idx"};
    for (const auto &call : calls) {
        SCOPED_TRACE(call.Name);
        Restore();
        {
            TDataSession session(StartedEngine());
            session.SetPrivateDirectory(privateFolder.string());
            TDataDirectory *directory =
                session.OpenDataDirectory("DISCO", FFolder.string(), false, false, false);
            Fault = {.Countdown = 1, .Error = EIO, .Sticky = true};
            SetFlushFaultHook(AtWrite, nullptr);
            EXPECT_EQ(ErrorCodeOf([&] { call.Run(*directory); }), ARCA_WRITEERR);
            SetFlushFaultHook(nullptr, nullptr);
        }
        EXPECT_FALSE(Torn()) << "the old files stay as they were";
        std::set<std::string> left = FilesIn(FFolder);
        left.erase("ATTI.jnl");
        EXPECT_EQ(left, tableFiles) << "nothing of a swap is left";
        EXPECT_TRUE(FilesIn(privateFolder).empty()) << "the rebuilt table went";
        EXPECT_EQ(SoundRecordCount(), Initial);
    }
}

TEST_F(CursorCrashTest, AnOpenerLeavesASwapAtWorkAloneAndPutsBackOneWithADamagedMarker)
{
    const TCall optimize{"an optimize",
                         [](TDataDirectory &D) {
                             TDataCursor closed(&D);
                             closed.SetTableName("ATTI");
                             closed.SetExclusive(true);
                             closed.OptimizeTable("PERNOME", true, false);
                         },
                         Initial};
    const std::filesystem::path marker = FFolder / "ATTI.swp";
    // Cut once the old data file stepped aside, with the marker written.
    const auto cutHalfWay = [&] {
        Restore();
        int step = 1;
        while (KilledAt(optimize, step, SetRenameFaultHook) &&
               std::filesystem::exists(FFolder / "ATTI.dat"))
            ++step;
        ASSERT_TRUE(std::filesystem::exists(marker)) << "cut at " << step;
    };

    cutHalfWay();
    {
        // Held open exclusively, as the swapping process holds it.
        const TExclusiveDiskHold swapper((FFolder / "ATTI.swp").string());
        ASSERT_TRUE(swapper.Held());
        TDataCursor cursor(FDirectory);
        cursor.SetTableName("ATTI");
        EXPECT_EQ(ErrorCodeOf([&] { cursor.OpenCursor(); }), ARCA_OSEACCES);
        EXPECT_TRUE(std::filesystem::exists(marker)) << "the swap is not taken over";
    }
    EXPECT_EQ(SoundRecordCount(), Initial);
    EXPECT_FALSE(std::filesystem::exists(marker));

    cutHalfWay();
    std::ofstream(marker, std::ios::trunc) << "?";
    EXPECT_EQ(SoundRecordCount(), Initial) << "the old files are back under their names";
    for (const std::string &name : FilesIn(FFolder))
        EXPECT_TRUE(name.starts_with("ATTI.") &&
                    (name.ends_with(".dat") || name.ends_with(".idx") || name.ends_with(".blb") ||
                     name.ends_with(".jnl")))
            << name;
}

TEST_F(CursorCrashTest, ATableRenamedAfterACrashTakesItsPlayedBackFiles)
{
    ASSERT_NO_FATAL_FAILURE(CutACommitAfterItsJournal());
    {
        TDataCursor closed(FDirectory);
        closed.SetTableName("ATTI");
        closed.RenameTable("NUOVO");
    }
    EXPECT_FALSE(std::filesystem::exists(FFolder / "ATTI.jnl"));
    EXPECT_FALSE(std::filesystem::exists(FFolder / "NUOVO.jnl"));
    for (const char *file : {"NUOVO.dat", "NUOVO.idx", "NUOVO.blb"})
        std::filesystem::rename(FFolder / file, FFolder / ("ATTI" + std::string(file).substr(5)));
    EXPECT_EQ(SoundRecordCount(), Initial);
}

TEST_F(CursorCrashTest, AnOpenerThatOnlyReadsPlaysTheJournalBackOrRefusesTheTable)
{
    namespace fs = std::filesystem;
    struct TCase {
        const char *What;
        std::vector<const char *> MarkedReadOnly;
        bool PlayedBack;
    };
    const std::vector<TCase> cases{
        // The folder's lock file marked read-only makes every table of it
        // read-only; their files can still be written.
        {"a folder that only reads", {"arca.lck"}, true},
        {"the table's files marked read-only", {"ATTI.dat", "ATTI.idx", "ATTI.blb"}, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        Restore();
        ASSERT_NO_FATAL_FAILURE(CutACommitAfterItsJournal());
        const std::vector<uint8_t> torn = ReadWholeFile(Path("ATTI.dat"));
        // Nothing of the folder held open, so the mark is seen.
        FSession->CloseDataDirectory(FDirectory, false);
        const auto writable = fs::perms::owner_write | fs::perms::group_write;
        for (const char *name : c.MarkedReadOnly)
            fs::permissions(FFolder / name, writable, fs::perm_options::remove);
        {
            TDataSession session(StartedEngine());
            TDataDirectory *directory =
                session.OpenDataDirectory("LETTURA", FFolder.string(), false, false, false);
            TDataCursor cursor(directory);
            cursor.SetTableName("ATTI");
            if (c.PlayedBack) {
                cursor.OpenCursor();
                EXPECT_TRUE(cursor.ReadOnly());
                EXPECT_EQ(cursor.RecordCount(), Initial) << "the commit is undone";
                EXPECT_FALSE(JournalHoldsChange());
            } else {
                EXPECT_EQ(ErrorCodeOf([&] { cursor.OpenCursor(); }), ARCA_NEEDSRECOVERY);
                EXPECT_TRUE(JournalHoldsChange()) << "kept for a writer";
                EXPECT_EQ(ReadWholeFile(Path("ATTI.dat")), torn);
            }
        }
        for (const char *name : c.MarkedReadOnly)
            fs::permissions(FFolder / name, writable, fs::perm_options::add);
        FDirectory = FSession->OpenDataDirectory("CURSORI", FFolder.string(), false, false, false);
        EXPECT_EQ(SoundRecordCount(), Initial);
        EXPECT_FALSE(JournalHoldsChange());
        if (HasFailure())
            return;
    }
}

TEST_F(CursorCrashTest, AWriteThatFailsForAFullDiskLeavesTheTableAsBefore)
{
    for (const TCall &call : Calls()) {
        SCOPED_TRACE(call.Name);
        for (int write = 1; write <= 40; write += 3) {
            SCOPED_TRACE("failing from write " + std::to_string(write));
            Restore();
            bool failed = false;
            {
                TDataSession session(StartedEngine());
                TDataDirectory *directory =
                    session.OpenDataDirectory("PIENO", FFolder.string(), false, false, false);
                Fault = {.Countdown = write, .Sticky = true};
                SetWriteFaultHook(AtWrite, nullptr);
                try {
                    call.Run(*directory);
                } catch (const EArcaEngineError &error) {
                    failed = true;
                    EXPECT_EQ(error.ErrorCode(), ARCA_WRITEERR) << error.what();
                }
                SetWriteFaultHook(nullptr, nullptr);
                if (failed && directory->InTransaction())
                    directory->RollbackTransaction(false);
            }
            const int32_t count = SoundRecordCount();
            EXPECT_EQ(count, failed ? Initial : call.After);
            if (HasFailure())
                return;
        }
    }
}

} // namespace
} // namespace storage::testing
