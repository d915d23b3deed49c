/*
 * Runs the create, open, close, rename and delete of raw files against two lists held by the
 * engine, one for disk files and one for memory files. List picks one by IsMemory, and each
 * changing call holds the write section of that list from its lookup to its last change, so the
 * test of the use count and the step that rests on it belong together. A disk file leaves its list
 * when its last user closes it, while a memory file that is not temporary stays listed with a use
 * count of 0.
 */
#include "tables/storage/file_operations.h"

#include "tables/storage/disk_names.h"
#include "tables/storage/engine.h"
#include "tables/storage/memory_file.h"
#include "tables/storage/physical_file.h"

#include <cstdlib>
#include <memory>

namespace storage
{

namespace
{

std::unique_ptr<TBaseFile> NewFileObject(const std::string &Name, bool IsMemory)
{
    if (IsMemory)
        return std::make_unique<TMemoryFile>(Name);
    return std::make_unique<TPhysicalFile>(Name);
}

// A dot counts only when it comes after the last separator: "orders.dat" gives "orders", but
// "lib.d/orders" is returned whole, because its dot belongs to the directory.
std::string WithoutExtension(const std::string &Name)
{
    const size_t dot = Name.rfind('.');
    const size_t slash = Name.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return Name;
    return Name.substr(0, dot);
}

} // namespace

TFileOperations::TFileOperations(TDataEngine &Engine) : FEngine(Engine) {}

TEngineFileList &TFileOperations::List(bool IsMemory) const
{
    return IsMemory ? FEngine.MemoryFiles() : FEngine.DiskFiles();
}

TBaseFile *TFileOperations::FindFile(const std::string &Value, bool IsMemory) const
{
    return List(IsMemory).Find(Value);
}

bool TFileOperations::FileExists(const std::string &Value, bool IsMemory, bool) const
{
    // Disk files are looked up in the file system, listed or not, and need no lock; a memory file
    // exists only as a list entry, so its lookup needs the read section.
    if (!IsMemory)
        return TPhysicalFile::Exists(Value);
    TReadSectionGuard guard(List(true).Section());
    return FindFile(Value, true) != nullptr;
}

void TFileOperations::GetFileNames(bool IsMemory, const std::string &DirMask, bool IncludePath,
                                   bool IncludeExtensions, std::vector<std::string> &List) const
{
    List.clear();
    if (!IsMemory) {
        std::vector<std::string> found;
        FindFiles(found, ToSystemPath(DirMask), IncludeExtensions);
        for (const std::string &name : found)
            List.push_back(FromSystemName(name));
        return;
    }
    // The parameter List hides the method of that name, hence the explicit this.
    TEngineFileList &files = this->List(true);
    TReadSectionGuard guard(files.Section());
    for (TBaseFile *file : files.Match(DirMask)) {
        const std::string &name = file->FileName();
        // A directory opened with a path names its files with either
        // separator.
        const size_t slash = name.find_last_of("\\/");
        const std::string directory =
            slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
        const std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
        const std::string shown = IncludeExtensions ? fileName : WithoutExtension(fileName);
        List.push_back(IncludePath ? directory + shown : shown);
    }
}

std::string TFileOperations::GetTempFileName(const std::string &TempDirectory,
                                             const std::string &Extension, bool IsMemory,
                                             bool IsHidden) const
{
    std::string directory = TempDirectory;
    if (!directory.empty() && directory.back() != '\\' && directory.back() != '/')
        directory += IsMemory ? '\\' : '/';
    // The id is widened to 64 bits before the absolute value, as that of -2,147,483,648 does not
    // fit in 32. It becomes 2,147,483,648 and the first five digits, "21474", start the name,
    // followed by the counter and the extension. Nothing is created here, so the name is not
    // reserved.
    const std::string thread =
        std::to_string(std::llabs(static_cast<long long>(static_cast<int32_t>(GetThreadID()))))
            .substr(0, 5);
    for (uint16_t counter = 0;; ++counter) {
        std::string name = directory + thread + std::to_string(counter) + Extension;
        if (!FileExists(name, IsMemory, IsHidden) || counter == UINT16_MAX)
            return name;
    }
}

int32_t TFileOperations::CreateFile(const std::string &Value, bool IsMemory, TBaseFile *&NewFile,
                                    bool IsTemporary, bool IsHidden)
{
    TEngineFileList &files = List(IsMemory);
    TWriteSectionGuard guard(files.Section());
    // A listed file nobody uses, such as a memory file kept after its close, is created anew in
    // the same object. NewFile points to the listed file even when the call is refused.
    if (TBaseFile *listed = files.Find(Value)) {
        NewFile = listed;
        if (listed->UseCount() > 0)
            return -ARCA_OSEACCES;
        return listed->CreateNew(IsTemporary, IsHidden);
    }
    std::unique_ptr<TBaseFile> file = NewFileObject(Value, IsMemory);
    const int32_t result = file->CreateNew(IsTemporary, IsHidden);
    if (result < 0) {
        NewFile = nullptr;
        return result;
    }
    // The list takes over the object only after a successful create; on failure the unique_ptr
    // frees it and the list is unchanged.
    NewFile = files.Add(std::move(file));
    return result;
}

int32_t TFileOperations::OpenFile(const std::string &Value, bool IsMemory, TBaseFile *&NewFile,
                                  bool &IsMarkedReadOnly, bool &IsReadOnly, bool IsExclusive,
                                  bool IsTemporary, bool IsHidden)
{
    TEngineFileList &files = List(IsMemory);
    TWriteSectionGuard guard(files.Section());
    if (TBaseFile *listed = files.Find(Value)) {
        NewFile = listed;
        if (listed->UseCount() > 0) {
            // Exclusive use is refused from both sides: when the present users hold the file
            // exclusively and when the newcomer asks to. A shared open joins the same raw file,
            // and the flags set by the first open stay in force.
            if (listed->Exclusive() || IsExclusive)
                return -ARCA_OSEACCES;
            return listed->Open(IsMarkedReadOnly, IsReadOnly);
        }
        // With no users left, the flags of the previous open no longer count and are replaced
        // before the file is opened again.
        listed->SetExclusive(IsExclusive);
        listed->SetTemporary(IsTemporary);
        listed->SetHidden(IsHidden);
        listed->SetReadOnly(IsReadOnly);
        return listed->Open(IsMarkedReadOnly, IsReadOnly);
    }
    NewFile = nullptr;
    if (IsMemory)
        return -ARCA_OSENOENT;
    std::unique_ptr<TBaseFile> file = NewFileObject(Value, false);
    file->SetExclusive(IsExclusive);
    file->SetTemporary(IsTemporary);
    file->SetHidden(IsHidden);
    file->SetReadOnly(IsReadOnly);
    const int32_t result = file->Open(IsMarkedReadOnly, IsReadOnly);
    if (result < 0)
        return result;
    NewFile = files.Add(std::move(file));
    return result;
}

int32_t TFileOperations::CloseFile(TBaseFile *ExistingFile, bool IsMemory, int32_t FileHandle)
{
    TEngineFileList &files = List(IsMemory);
    TWriteSectionGuard guard(files.Section());
    // Refuses a null file, one that is not the entry listed under its own name, as when IsMemory
    // picks the wrong list, and one with no open use left to give back.
    if (!ExistingFile || files.Find(ExistingFile->FileName()) != ExistingFile ||
        ExistingFile->UseCount() == 0)
        return -ARCA_OSENOENT;
    ExistingFile->Close(FileHandle);
    if (ExistingFile->UseCount() > 0)
        return 0;
    // Only the last close gets here. A temporary file is deleted before its entry is dropped; a
    // lasting memory file keeps its entry, because its contents live nowhere else.
    if (ExistingFile->Temporary()) {
        ExistingFile->Delete();
        files.Remove(ExistingFile);
    } else if (!IsMemory) {
        files.Remove(ExistingFile);
    }
    return 0;
}

int32_t TFileOperations::RenameFile(const std::string &Value, bool IsMemory,
                                    const std::string &NewName)
{
    TEngineFileList &files = List(IsMemory);
    TWriteSectionGuard guard(files.Section());
    // A listed target name is refused even if that file has no users, since the list finds files
    // by name.
    if (files.Find(NewName))
        return -ARCA_OSEACCES;
    if (TBaseFile *listed = files.Find(Value)) {
        if (listed->UseCount() > 0)
            return -ARCA_OSEACCES;
        const int32_t result = listed->Rename(NewName);
        // The list follows only a rename that succeeded, so entry and file keep the same name.
        if (result == 0)
            files.Rename(listed, NewName);
        return result;
    }
    if (IsMemory)
        return -ARCA_OSENOENT;
    // An unlisted disk file is renamed through a short-lived object, still under the write
    // section, so no open through this list can come in between.
    return TPhysicalFile(Value).Rename(NewName);
}

int32_t TFileOperations::DeleteFile(const std::string &Value, bool IsMemory)
{
    TEngineFileList &files = List(IsMemory);
    TWriteSectionGuard guard(files.Section());
    if (TBaseFile *listed = files.Find(Value)) {
        if (listed->UseCount() > 0)
            return -ARCA_OSEACCES;
        // The result is fetched before Remove, after which listed is not used again.
        const int32_t result = listed->Delete();
        files.Remove(listed);
        return result;
    }
    if (IsMemory)
        return -ARCA_OSENOENT;
    return TPhysicalFile(Value).Delete();
}

} // namespace storage
