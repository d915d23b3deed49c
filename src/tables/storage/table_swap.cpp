// The rebuilt table's way into the place of the old one (see table_swap.h).
// Every name the swap uses lies in the table's own folder; the marker holds
// whether backups are kept and which files the rebuilt table has, and is
// held open exclusively while its swap runs, so that an opener elsewhere
// never takes over a swap that is still at work.

#include "tables/storage/table_swap.h"

#include "tables/storage/disk_names.h"
#include "tables/storage/engine.h"
#include "tables/storage/engine_errors.h"
#include "tables/storage/exclusive_files.h"
#include "tables/storage/file_operations.h"
#include "tables/storage/os_wrappers.h"

#include <cerrno>
#include <vector>

namespace storage
{

namespace
{

constexpr const char *MarkerExtension = ".swp";
constexpr const char *KeepBackupsLine = "backups";
constexpr const char *DropOldLine = "no backups";

// One of a table's files under each of the names a swap gives it.
struct TSwapRole {
    char Code;
    std::string TableExtension;
    std::string BackupExtension;
    // The rebuilt file beside the table, before it takes the table's name.
    std::string StagedExtension;
    // The old file on its way out when no backup is kept.
    std::string LeavingExtension;
};

// The data file comes first: it is staged first and removed last, so that a
// staged data file tells of every other staged file.
std::vector<TSwapRole> SwapRoles(const TDataEngine &Engine)
{
    return {{'d', Engine.DataExtension, Engine.DataBackupExtension, ".dnw", ".dol"},
            {'i', Engine.IndexExtension, Engine.IndexBackupExtension, ".inw", ".iol"},
            {'b', Engine.BlobExtension, Engine.BlobBackupExtension, ".bnw", ".bol"}};
}

class TSwapFiles
{
public:
    TSwapFiles(TDataEngine &Engine, const TTableSwapNames &Target)
        : FEngine(Engine), FOperations(Engine), FTarget(Target)
    {
    }
    std::string Name(const std::string &Extension) const
    {
        return FTarget.Directory + FTarget.Bare + Extension;
    }
    bool Exists(const std::string &Name) const
    {
        return FOperations.FileExists(Name, FTarget.InMemory, false);
    }
    void Rename(const std::string &From, const std::string &To, bool FromInMemory)
    {
        Check(FOperations.RenameFile(From, FromInMemory, To));
    }
    void Rename(const std::string &From, const std::string &To)
    {
        Rename(From, To, FTarget.InMemory);
    }
    void Delete(const std::string &Name)
    {
        if (Exists(Name))
            Check(FOperations.DeleteFile(Name, FTarget.InMemory));
    }
    std::string MarkerName() const { return Name(MarkerExtension); }

private:
    void Check(int32_t Result)
    {
        if (Result < 0)
            FEngine.RaiseError(static_cast<uint16_t>(-Result), {}, {}, {}, FTarget.Bare);
    }

    TDataEngine &FEngine;
    TFileOperations FOperations;
    const TTableSwapNames &FTarget;
};

// The names the old files step aside to.
const std::string &AsideExtension(const TSwapRole &Role, bool KeepBackups)
{
    return KeepBackups ? Role.BackupExtension : Role.LeavingExtension;
}

// From the marker's first step on: the old files aside, the staged ones in
// their place, the old ones that are not kept gone, and the marker last. A
// table name that holds a file while its staged file still waits holds the
// old one; once the staged file moved, the rebuilt one.
void CompleteSwap(TSwapFiles &Files, const std::vector<TSwapRole> &Roles,
                  const std::string &Rebuilt, bool KeepBackups)
{
    for (const TSwapRole &Role : Roles) {
        const std::string Table = Files.Name(Role.TableExtension);
        const bool Waiting = Files.Exists(Files.Name(Role.StagedExtension));
        const bool RebuiltHasIt = Rebuilt.find(Role.Code) != std::string::npos;
        if ((Waiting || !RebuiltHasIt) && Files.Exists(Table)) {
            const std::string Aside = Files.Name(AsideExtension(Role, KeepBackups));
            Files.Delete(Aside);
            Files.Rename(Table, Aside);
        }
    }
    for (const TSwapRole &Role : Roles) {
        const std::string Staged = Files.Name(Role.StagedExtension);
        if (Files.Exists(Staged))
            Files.Rename(Staged, Files.Name(Role.TableExtension));
    }
    if (!KeepBackups)
        for (const TSwapRole &Role : Roles)
            Files.Delete(Files.Name(Role.LeavingExtension));
}

// A marker whose rebuilt files are not all there any more (removed by hand):
// the old files go back to their names.
void UndoSwap(TSwapFiles &Files, const std::vector<TSwapRole> &Roles, bool KeepBackups)
{
    for (const TSwapRole &Role : Roles) {
        Files.Delete(Files.Name(Role.StagedExtension));
        const std::string Table = Files.Name(Role.TableExtension);
        const std::string Aside = Files.Name(AsideExtension(Role, KeepBackups));
        if (!Files.Exists(Table) && Files.Exists(Aside))
            Files.Rename(Aside, Table);
    }
}

std::vector<uint8_t> MarkerBytes(bool KeepBackups, const std::string &Rebuilt)
{
    const std::string Text =
        std::string(KeepBackups ? KeepBackupsLine : DropOldLine) + "\n" + Rebuilt + "\n";
    return {Text.begin(), Text.end()};
}

// The marker's two lines; false when it cannot be read as one.
bool ReadMarker(const std::string &Name, bool &KeepBackups, std::string &Rebuilt)
{
    const TFileHandle Handle = OpenFileHandle(ToSystemPath(Name), true, false);
    if (Handle < 0)
        return false;
    char Buffer[64] = {};
    const int32_t Read = ReadFileHandle(Handle, Buffer, sizeof Buffer - 1);
    CloseFileHandle(Handle);
    if (Read <= 0)
        return false;
    const std::string Text(Buffer, static_cast<size_t>(Read));
    const size_t Break = Text.find('\n');
    if (Break == std::string::npos)
        return false;
    const std::string Kind = Text.substr(0, Break);
    if (Kind != KeepBackupsLine && Kind != DropOldLine)
        return false;
    KeepBackups = Kind == KeepBackupsLine;
    Rebuilt = Text.substr(Break + 1);
    if (!Rebuilt.empty() && Rebuilt.back() == '\n')
        Rebuilt.pop_back();
    return Rebuilt.find('d') != std::string::npos;
}

} // namespace

void SwapInRebuiltTable(TDataEngine &Engine, const std::vector<std::string> &RebuiltFiles,
                        bool RebuiltInMemory, const TTableSwapNames &Target, bool KeepBackups)
{
    TSwapFiles Files(Engine, Target);
    const std::vector<TSwapRole> Roles = SwapRoles(Engine);
    TFileOperations Operations(Engine);
    std::string Rebuilt;
    for (size_t Pos = 0; Pos < Roles.size() && Pos < RebuiltFiles.size(); ++Pos) {
        const std::string &From = RebuiltFiles[Pos];
        if (!Operations.FileExists(From, RebuiltInMemory, false))
            continue;
        const std::string Staged = Files.Name(Roles[Pos].StagedExtension);
        Files.Delete(Staged);
        Files.Rename(From, Staged, RebuiltInMemory);
        Rebuilt += Roles[Pos].Code;
    }
    if (Target.InMemory) {
        // Nothing outlives the process that could find a half swap.
        CompleteSwap(Files, Roles, Rebuilt, KeepBackups);
        return;
    }
    const std::string Marker = Files.MarkerName();
    if (const int Error = CreateCompleteDiskFile(Marker, MarkerBytes(KeepBackups, Rebuilt))) {
        errno = Error;
        Engine.OSError();
        UndoSwap(Files, Roles, KeepBackups);
        Engine.RaiseError(ARCA_WRITEERR, {}, {}, {}, Target.Bare);
    }
    const TExclusiveDiskHold Hold(Marker);
    CompleteSwap(Files, Roles, Rebuilt, KeepBackups);
    Files.Delete(Marker);
}

bool FinishLeftSwap(TDataEngine &Engine, const TTableSwapNames &Target)
{
    if (Target.InMemory)
        return false;
    TSwapFiles Files(Engine, Target);
    const std::vector<TSwapRole> Roles = SwapRoles(Engine);
    const std::string Marker = Files.MarkerName();
    if (!Files.Exists(Marker)) {
        // Staged before any marker: the old table never moved.
        if (!Files.Exists(Files.Name(Roles.front().StagedExtension)))
            return false;
        for (auto Role = Roles.rbegin(); Role != Roles.rend(); ++Role)
            Files.Delete(Files.Name(Role->StagedExtension));
        return true;
    }
    // The marker reaches the disk whole or not at all: one that reads as
    // nothing was damaged since, and the old files go back. It is read
    // before it is held, as the hold shuts out every other open.
    bool KeepBackups = false;
    std::string Rebuilt;
    bool Whole = ReadMarker(Marker, KeepBackups, Rebuilt);
    const TExclusiveDiskHold Hold(Marker);
    if (!Hold.Held())
        Engine.RaiseError(ARCA_OSEACCES, {}, {}, {}, Target.Bare);
    for (const TSwapRole &Role : Roles)
        if (Rebuilt.find(Role.Code) != std::string::npos &&
            !Files.Exists(Files.Name(Role.StagedExtension)) &&
            !Files.Exists(Files.Name(Role.TableExtension)))
            Whole = false;
    if (Whole) {
        CompleteSwap(Files, Roles, Rebuilt, KeepBackups);
    } else {
        UndoSwap(Files, Roles, false);
        UndoSwap(Files, Roles, true);
    }
    Files.Delete(Marker);
    return true;
}

} // namespace storage
