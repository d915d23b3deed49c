#include "tables/storage/os_wrappers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <map>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tables/storage/engine_errors.h"
#include "tables/storage/values/string_utils.h"

namespace storage
{

namespace
{

bool NameFits(const std::string &FileName)
{
    if (FileName.size() > MaxFileNameLength || FileName.find('\0') != std::string::npos) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

// The byte that every open holds with a shared or exclusive lock: the one
// offset above every lock region of the engine, so the open-mode hold never
// meets a record, table or lock-file lock.
constexpr off_t OpenModeByte = LLONG_MAX;

bool SetOFDLock(int Handle, short Type, off_t Offset, off_t Length)
{
    struct flock Lock = {};
    Lock.l_type = Type;
    Lock.l_whence = SEEK_SET;
    Lock.l_start = Offset;
    Lock.l_len = Length;
    Lock.l_pid = 0;
    while (fcntl(Handle, F_OFD_SETLK, &Lock) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool IsReadOnlyDescriptor(int Handle)
{
    const int Flags = fcntl(Handle, F_GETFL);
    return Flags >= 0 && (Flags & O_ACCMODE) == O_RDONLY;
}

// Takes the open-mode hold; closes the descriptor and reports EBUSY when the
// file is held the other way. A read-only descriptor can only take a shared
// hold, so an exclusive read-only open excludes writers' exclusive opens but
// not other readers.
TFileHandle HoldOpenMode(int Handle, bool Exclusive)
{
    const short Type = Exclusive && !IsReadOnlyDescriptor(Handle) ? F_WRLCK : F_RDLCK;
    if (!SetOFDLock(Handle, Type, OpenModeByte, 1)) {
        const int Error = errno == EAGAIN || errno == EACCES ? EBUSY : errno;
        close(Handle);
        errno = Error;
        return InvalidFileHandle;
    }
    return Handle;
}

// The process's table of locked regions, per file (device and inode), so
// that users of one descriptor, or of two descriptors of the same file,
// exclude each other as two processes do.
struct TFileKey {
    dev_t Device;
    ino_t Inode;
    auto operator<=>(const TFileKey &) const = default;
};

struct TLockedRegion {
    int64_t Offset;
    int64_t Length;
    int Handle;
    uintptr_t Owner;
};

// The regions of one file by offset; they never overlap, so a new region
// need only be checked against its two neighbours. A transaction holds a
// lock per changed record, and a list walked whole made each lock and
// unlock cost as much as all the others.
using TFileRegions = std::map<int64_t, TLockedRegion>;

// The tables below are never freed: files still open when the program ends
// (a table left open by a static object) are closed after every ordinary
// static object is gone, and their closing still looks them up.
std::mutex RegionTableMutex;
std::map<TFileKey, TFileRegions> &RegionTable = *new std::map<TFileKey, TFileRegions>;
// Every read access locks and unlocks one region: the node of the last one
// unlocked serves the next lock, and a file's entry stays until its last
// descriptor closes, so neither costs an allocation.
TFileRegions::node_type &SpareRegion = *new TFileRegions::node_type;

// The regions a forked child inherits were locked through the parent's
// descriptions: the child holds none of them, so its table starts empty.
std::atomic<uint32_t> ForkCount{0};

void BeforeFork()
{
    RegionTableMutex.lock();
}

void AfterForkInParent()
{
    RegionTableMutex.unlock();
}

void AfterForkInChild()
{
    ForkCount.fetch_add(1, std::memory_order_relaxed);
    RegionTable.clear();
    RegionTableMutex.unlock();
}

[[maybe_unused]] const int ForkHandlers =
    pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);

// What a lock needs to know of a descriptor: the file it opens and whether
// it may only read. Kept for the descriptors opened here, under the region
// table's mutex, so that a lock costs no system call but its own.
struct THandleInfo {
    TFileKey Key;
    bool ReadOnly;
};
std::map<int, THandleInfo> &HandleInfos = *new std::map<int, THandleInfo>;

bool AskHandleInfo(int Handle, THandleInfo &Info)
{
    struct stat Status;
    if (fstat(Handle, &Status) != 0)
        return false;
    Info.Key = {Status.st_dev, Status.st_ino};
    Info.ReadOnly = IsReadOnlyDescriptor(Handle);
    return true;
}

// Under RegionTableMutex.
bool HandleInfoOf(int Handle, THandleInfo &Info)
{
    if (auto Found = HandleInfos.find(Handle); Found != HandleInfos.end()) {
        Info = Found->second;
        return true;
    }
    return AskHandleInfo(Handle, Info);
}

TFileHandle Remembered(TFileHandle Handle)
{
    THandleInfo Info;
    if (Handle != InvalidFileHandle && AskHandleInfo(Handle, Info)) {
        std::lock_guard Guard(RegionTableMutex);
        HandleInfos[Handle] = Info;
    }
    return Handle;
}

bool RangeValid(int64_t Length, int64_t Offset)
{
    return Length > 0 && Offset >= 0 && Offset <= INT64_MAX - Length + 1;
}

bool Overlaps(const TLockedRegion &Region, int64_t Length, int64_t Offset)
{
    return Offset <= Region.Offset + (Region.Length - 1) && Region.Offset <= Offset + (Length - 1);
}

bool OverlapsAny(const TFileRegions &Regions, int64_t Length, int64_t Offset)
{
    auto Next = Regions.lower_bound(Offset);
    if (Next != Regions.end() && Overlaps(Next->second, Length, Offset))
        return true;
    return Next != Regions.begin() && Overlaps(std::prev(Next)->second, Length, Offset);
}

void ForgetHandle(int Handle)
{
    std::lock_guard Guard(RegionTableMutex);
    THandleInfo Info;
    const bool Known = HandleInfoOf(Handle, Info);
    HandleInfos.erase(Handle);
    if (!Known)
        return;
    auto Found = RegionTable.find(Info.Key);
    if (Found == RegionTable.end())
        return;
    std::erase_if(Found->second, [Handle](const auto &R) { return R.second.Handle == Handle; });
    if (Found->second.empty())
        RegionTable.erase(Found);
}

std::string LowerAscii(std::string Text)
{
    for (char &C : Text)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return Text;
}

} // namespace

TFileHandle OpenFileHandle(const std::string &FileName, bool ReadOnly, bool Exclusive, bool,
                           bool Temporary)
{
    if (!NameFits(FileName))
        return InvalidFileHandle;
    const int Flags = (ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | (Temporary ? O_NOFOLLOW : 0);
    // Every read access reads a few small blocks: not stamping the access
    // time spares each read some work; only the file's owner may ask it.
    int Handle;
    do {
        Handle = open(FileName.c_str(), Flags | O_NOATIME);
    } while (Handle < 0 && errno == EINTR);
    if (Handle < 0 && errno == EPERM) {
        do {
            Handle = open(FileName.c_str(), Flags);
        } while (Handle < 0 && errno == EINTR);
    }
    if (Handle < 0)
        return InvalidFileHandle;
    struct stat Info;
    if (fstat(Handle, &Info) != 0 || S_ISDIR(Info.st_mode)) {
        close(Handle);
        errno = EACCES;
        return InvalidFileHandle;
    }
    return Remembered(HoldOpenMode(Handle, Exclusive));
}

TFileHandle CreateFileHandle(const std::string &FileName, bool Temporary, bool)
{
    if (!NameFits(FileName))
        return InvalidFileHandle;
    const int Flags = O_RDWR | O_CREAT | O_CLOEXEC | (Temporary ? O_NOFOLLOW : 0);
    int Handle;
    do {
        Handle = open(FileName.c_str(), Flags, 0666);
    } while (Handle < 0 && errno == EINTR);
    if (Handle < 0)
        return InvalidFileHandle;
    // The hold comes before the truncation, so a file in use by someone
    // else is refused intact.
    Handle = HoldOpenMode(Handle, true);
    if (Handle == InvalidFileHandle)
        return InvalidFileHandle;
    if (ftruncate(Handle, 0) != 0) {
        const int Error = errno;
        close(Handle);
        errno = Error;
        return InvalidFileHandle;
    }
    return Remembered(Handle);
}

bool CloseFileHandle(TFileHandle Handle)
{
    if (Handle < 0) {
        errno = EBADF;
        return false;
    }
    ForgetHandle(Handle);
    return close(Handle) == 0;
}

namespace
{

// Repeats a read or write until Count bytes moved, the file ended (a read
// that returns 0) or a call failed; interrupted calls are repeated.
template <class TMove> int32_t MoveAll(int32_t Count, TMove Move)
{
    if (Count < 0) {
        errno = EINVAL;
        return -1;
    }
    int32_t Done = 0;
    while (Done < Count) {
        const ssize_t Moved = Move(Done, static_cast<size_t>(Count - Done));
        if (Moved < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (Moved == 0)
            break;
        Done += static_cast<int32_t>(Moved);
    }
    return Done;
}

bool OffsetValid(int64_t Offset)
{
    if (Offset >= 0)
        return true;
    errno = EINVAL;
    return false;
}

} // namespace

int32_t ReadFileHandle(TFileHandle Handle, void *Buffer, int32_t Count)
{
    auto *Bytes = static_cast<char *>(Buffer);
    return MoveAll(Count,
                   [&](int32_t Done, size_t Left) { return read(Handle, Bytes + Done, Left); });
}

namespace
{

struct TFaultHook {
    std::atomic<TWriteFaultHook> Hook{nullptr};
    std::atomic<void *> Client{nullptr};

    // False, with errno set, when the hook fails the call.
    bool Allows() const
    {
        const TWriteFaultHook Current = Hook.load(std::memory_order_relaxed);
        if (!Current)
            return true;
        if (const int Error = Current(Client.load())) {
            errno = Error;
            return false;
        }
        return true;
    }
    void Set(TWriteFaultHook NewHook, void *NewClient)
    {
        Client = NewClient;
        Hook = NewHook;
    }
};
TFaultHook WriteFault;
TFaultHook RenameFault;
TFaultHook FlushFault;
TFaultHook ReadFault;

bool WriteAllowed()
{
    return WriteFault.Allows();
}

} // namespace

void SetWriteFaultHook(TWriteFaultHook Hook, void *Client)
{
    WriteFault.Set(Hook, Client);
}

void SetRenameFaultHook(TWriteFaultHook Hook, void *Client)
{
    RenameFault.Set(Hook, Client);
}

void SetFlushFaultHook(TWriteFaultHook Hook, void *Client)
{
    FlushFault.Set(Hook, Client);
}

void SetReadFaultHook(TWriteFaultHook Hook, void *Client)
{
    ReadFault.Set(Hook, Client);
}

int32_t WriteFileHandle(TFileHandle Handle, const void *Buffer, int32_t Count)
{
    if (!WriteAllowed())
        return -1;
    const auto *Bytes = static_cast<const char *>(Buffer);
    return MoveAll(Count,
                   [&](int32_t Done, size_t Left) { return write(Handle, Bytes + Done, Left); });
}

int32_t ReadFileHandleAt(TFileHandle Handle, void *Buffer, int32_t Count, int64_t Offset)
{
    if (!OffsetValid(Offset) || !ReadFault.Allows())
        return -1;
    auto *Bytes = static_cast<char *>(Buffer);
    return MoveAll(Count, [&](int32_t Done, size_t Left) {
        return pread(Handle, Bytes + Done, Left, Offset + Done);
    });
}

const uint8_t *MapFileHead(TFileHandle Handle, int32_t Count)
{
    struct statfs System;
    struct stat Status;
    if (::fstatfs(Handle, &System) != 0 || ::fstat(Handle, &Status) != 0 ||
        Status.st_size < Count || Count > ::sysconf(_SC_PAGESIZE))
        return nullptr;
    switch (static_cast<unsigned long>(System.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
        break;
    default:
        return nullptr;
    }
    void *Head = ::mmap(nullptr, static_cast<size_t>(::sysconf(_SC_PAGESIZE)), PROT_READ,
                        MAP_SHARED, Handle, 0);
    return Head == MAP_FAILED ? nullptr : static_cast<const uint8_t *>(Head);
}

void UnmapFileHead(const uint8_t *Head)
{
    if (Head)
        ::munmap(const_cast<uint8_t *>(Head), static_cast<size_t>(::sysconf(_SC_PAGESIZE)));
}

int32_t WriteFileHandleAt(TFileHandle Handle, const void *Buffer, int32_t Count, int64_t Offset)
{
    if (!OffsetValid(Offset) || !WriteAllowed())
        return -1;
    const auto *Bytes = static_cast<const char *>(Buffer);
    return MoveAll(Count, [&](int32_t Done, size_t Left) {
        return pwrite(Handle, Bytes + Done, Left, Offset + Done);
    });
}

int64_t SeekFileHandle(TFileHandle Handle, int Method, int64_t Distance)
{
    static constexpr int Whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (Method < 0 || Method > 2) {
        errno = EINVAL;
        return -1;
    }
    return lseek(Handle, Distance, Whence[Method]);
}

bool TruncateFileHandle(TFileHandle Handle)
{
    if (!WriteAllowed())
        return false;
    const off_t Position = lseek(Handle, 0, SEEK_CUR);
    return Position >= 0 && ftruncate(Handle, Position) == 0;
}

bool FlushFileHandle(TFileHandle Handle)
{
    return FlushFault.Allows() && fsync(Handle) == 0;
}

int64_t FileHandleSize(TFileHandle Handle)
{
    struct stat Info;
    if (fstat(Handle, &Info) != 0)
        return -1;
    return Info.st_size;
}

uint32_t ProcessGeneration()
{
    return ForkCount.load(std::memory_order_relaxed);
}

bool LockFileRegion(TFileHandle Handle, int64_t Length, int64_t Offset, uintptr_t Owner)
{
    if (!RangeValid(Length, Offset)) {
        errno = EINVAL;
        return false;
    }
    std::lock_guard Guard(RegionTableMutex);
    THandleInfo Info;
    if (!HandleInfoOf(Handle, Info))
        return false;
    auto &Regions = RegionTable[Info.Key];
    if (OverlapsAny(Regions, Length, Offset)) {
        errno = EAGAIN;
        return false;
    }
    // A descriptor opened read-only can hold only a shared lock; it still
    // excludes every writer's lock, which is what a reader's lock is for.
    const short Type = Info.ReadOnly ? F_RDLCK : F_WRLCK;
    if (!SetOFDLock(Handle, Type, Offset, Length)) {
        if (errno == EACCES)
            errno = EAGAIN;
        if (Regions.empty())
            RegionTable.erase(Info.Key);
        return false;
    }
    const TLockedRegion Locked{Offset, Length, Handle, Owner};
    if (SpareRegion.empty()) {
        Regions.emplace(Offset, Locked);
    } else {
        SpareRegion.key() = Offset;
        SpareRegion.mapped() = Locked;
        Regions.insert(std::move(SpareRegion));
    }
    return true;
}

bool UnlockFileRegion(TFileHandle Handle, int64_t Length, int64_t Offset, uintptr_t Owner)
{
    std::lock_guard Guard(RegionTableMutex);
    THandleInfo Info;
    if (!HandleInfoOf(Handle, Info))
        return false;
    auto Found = RegionTable.find(Info.Key);
    if (Found == RegionTable.end()) {
        errno = ENOLCK;
        return false;
    }
    auto &Regions = Found->second;
    auto Region = Regions.find(Offset);
    if (Region == Regions.end() || Region->second.Length != Length ||
        Region->second.Handle != Handle || Region->second.Owner != Owner) {
        errno = ENOLCK;
        return false;
    }
    if (!SetOFDLock(Handle, F_UNLCK, Offset, Length))
        return false;
    SpareRegion = Regions.extract(Region);
    return true;
}

bool RemoveFile(const std::string &FileName)
{
    return NameFits(FileName) && RenameFault.Allows() && unlink(FileName.c_str()) == 0;
}

namespace
{

// Copies Source whole into Destination, which is flushed to the disk.
bool CopyDescriptor(int Source, int Destination)
{
    std::vector<char> Buffer(1 << 16);
    for (;;) {
        const ssize_t Read = ::read(Source, Buffer.data(), Buffer.size());
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read < 0)
            return false;
        if (Read == 0)
            return ::fsync(Destination) == 0;
        for (ssize_t Done = 0; Done < Read;) {
            const ssize_t Written =
                ::write(Destination, Buffer.data() + Done, static_cast<size_t>(Read - Done));
            if (Written < 0 && errno == EINTR)
                continue;
            if (Written <= 0)
                return false;
            Done += Written;
        }
    }
}

// A rename between two file systems: the copy goes to a temporary name
// beside the target and takes the target's name only when it is complete
// on the disk; the source goes last, so a failure at any step loses
// nothing.
bool MoveAcrossFileSystems(const std::string &OldName, const std::string &NewName)
{
    const int Source = ::open(OldName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (Source < 0)
        return false;
    struct stat Info;
    std::string Temporary = NewName + ".XXXXXX";
    int Copy = -1;
    bool Done = ::fstat(Source, &Info) == 0 && S_ISREG(Info.st_mode) &&
                (Copy = ::mkostemp(Temporary.data(), O_CLOEXEC)) >= 0;
    Done = Done && ::fchmod(Copy, Info.st_mode & 07777) == 0 && CopyDescriptor(Source, Copy);
    int Failure = Done ? 0 : errno;
    ::close(Source);
    if (Copy >= 0 && ::close(Copy) != 0 && Done) {
        Done = false;
        Failure = errno;
    }
    if (Done &&
        renameat2(AT_FDCWD, Temporary.c_str(), AT_FDCWD, NewName.c_str(), RENAME_NOREPLACE) != 0) {
        Done = false;
        Failure = errno;
    }
    if (!Done) {
        if (Copy >= 0)
            ::unlink(Temporary.c_str());
        errno = Failure;
        return false;
    }
    return ::unlink(OldName.c_str()) == 0;
}

} // namespace

bool RenameFileOnDisk(const std::string &OldName, const std::string &NewName)
{
    if (!NameFits(OldName) || !NameFits(NewName) || !RenameFault.Allows())
        return false;
    if (renameat2(AT_FDCWD, OldName.c_str(), AT_FDCWD, NewName.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    return errno == EXDEV && MoveAcrossFileSystems(OldName, NewName);
}

// The attribute alone, never access(): root may write a file with no write
// bit, and a file this user may not write is refused at the open instead.
int IsFileReadOnly(const std::string &FileName)
{
    struct stat Info;
    if (!NameFits(FileName) || stat(FileName.c_str(), &Info) != 0)
        return -1;
    return (Info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? 1 : 0;
}

int32_t GetFileAge(const std::string &FileName)
{
    struct stat Info;
    if (!NameFits(FileName) || stat(FileName.c_str(), &Info) != 0 || S_ISDIR(Info.st_mode))
        return -1;
    struct tm Local;
    if (!localtime_r(&Info.st_mtime, &Local))
        return -1;
    const int Year = Local.tm_year + 1900;
    if (Year < 1980 || Year > 2107)
        return -1;
    const uint32_t Date =
        static_cast<uint32_t>(((Year - 1980) << 9) | ((Local.tm_mon + 1) << 5) | Local.tm_mday);
    const uint32_t Time =
        static_cast<uint32_t>((Local.tm_hour << 11) | (Local.tm_min << 5) | (Local.tm_sec / 2));
    return static_cast<int32_t>((Date << 16) | Time);
}

// Asked of the file itself rather than through its age, so that a file
// dated before 1980 (outside the DOS date range) still exists.
bool FileNameExists(const std::string &FileName)
{
    struct stat Info;
    return NameFits(FileName) && stat(FileName.c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
}

int64_t FileNameSize(const std::string &FileName)
{
    struct stat Info;
    if (!NameFits(FileName) || stat(FileName.c_str(), &Info) != 0 || S_ISDIR(Info.st_mode))
        return -1;
    return static_cast<int64_t>(Info.st_size);
}

void FindFiles(std::vector<std::string> &List, const std::string &Mask, bool WithExtensions)
{
    List.clear();
    const size_t Slash = Mask.rfind('/');
    const std::string Folder = Slash == std::string::npos ? "." : Mask.substr(0, Slash + 1);
    const std::string Pattern = Slash == std::string::npos ? Mask : Mask.substr(Slash + 1);
    DIR *Directory = opendir(Folder.c_str());
    if (!Directory)
        return;
    while (const dirent *Entry = readdir(Directory)) {
        const std::string Name = Entry->d_name;
        struct stat Info;
        const std::string Path = Folder + (Folder.back() == '/' ? "" : "/") + Name;
        if (lstat(Path.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode))
            continue;
        if (!MatchWildcard(Name, Pattern, false, false, ""))
            continue;
        List.push_back(WithExtensions ? Name : ExtractFileNameNoExt(Name, ""));
    }
    closedir(Directory);
    std::sort(List.begin(), List.end(), [](const std::string &A, const std::string &B) {
        return LowerAscii(A) < LowerAscii(B);
    });
}

bool CreateDirectoryPath(const std::string &Path)
{
    std::string Partial;
    for (size_t I = 0; I <= Path.size(); ++I) {
        if (I == Path.size() || Path[I] == '/') {
            if (!Partial.empty() && mkdir(Partial.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
        if (I < Path.size())
            Partial += Path[I];
    }
    struct stat Info;
    return stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

int GetLastOSError()
{
    return errno;
}

uint16_t OSErrorToEngineCode()
{
    return OSErrorToEngineCode(errno);
}

TCriticalSection *AllocCriticalSection()
{
    return new TCriticalSection;
}

void InitCriticalSection(TCriticalSection *) {}

void LockCriticalSection(TCriticalSection *Section)
{
    Section->Lock();
}

void UnlockCriticalSection(TCriticalSection *Section)
{
    Section->Unlock();
}

void DoneCriticalSection(TCriticalSection *) {}

void FreeCriticalSection(TCriticalSection *&Section)
{
    delete Section;
    Section = nullptr;
}

int32_t CompareExchange(TReadWriteCounter &Word, int32_t NewValue, int32_t Expected)
{
    Word.compare_exchange_strong(Expected, NewValue, std::memory_order_acq_rel,
                                 std::memory_order_acquire);
    return Expected;
}

namespace
{

// The common loop of the two acquisitions: Wanted tells whether the current
// value can be taken, and gives the value that takes it.
template <class TTake>
bool AcquireCount(TReadWriteCounter &Word, uint32_t Attempts, uint32_t Milliseconds, TTake Take)
{
    uint32_t Waits = 0;
    while (Attempts == UnlimitedAttempts || Waits < Attempts) {
        const int32_t Current = Word.load(std::memory_order_acquire);
        int32_t Next;
        if (Take(Current, Next)) {
            if (CompareExchange(Word, Next, Current) == Current)
                return true;
            continue;
        }
        ++Waits;
        if (Waits >= 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
        else
            std::this_thread::yield();
    }
    return false;
}

} // namespace

bool AcquireReadCount(TReadWriteCounter &Word, uint32_t Attempts, uint32_t Milliseconds)
{
    return AcquireCount(Word, Attempts, Milliseconds, [](int32_t Current, int32_t &Next) {
        Next = Current + 1;
        return Current >= 0 && Current < INT32_MAX;
    });
}

bool ReleaseReadCount(TReadWriteCounter &Word)
{
    int32_t Current = Word.load(std::memory_order_acquire);
    while (Current > 0) {
        if (Word.compare_exchange_weak(Current, Current - 1, std::memory_order_acq_rel,
                                       std::memory_order_acquire))
            return true;
    }
    return false;
}

bool AcquireWriteCount(TReadWriteCounter &Word, uint32_t Attempts, uint32_t Milliseconds)
{
    return AcquireCount(Word, Attempts, Milliseconds, [](int32_t Current, int32_t &Next) {
        Next = -1;
        return Current == 0;
    });
}

bool ReleaseWriteCount(TReadWriteCounter &Word)
{
    int32_t Expected = -1;
    return Word.compare_exchange_strong(Expected, 0, std::memory_order_acq_rel);
}

void TEvent::Signal()
{
    {
        std::lock_guard Guard(FMutex);
        FSignalled = true;
    }
    FCondition.notify_one();
}

bool TEvent::Wait(uint32_t Milliseconds)
{
    std::unique_lock Guard(FMutex);
    if (!FCondition.wait_for(Guard, std::chrono::milliseconds(Milliseconds),
                             [this] { return FSignalled; }))
        return false;
    FSignalled = false;
    return true;
}

std::unique_ptr<TEvent> CreateEventObject()
{
    return std::make_unique<TEvent>();
}

bool SignalEvent(TEvent *Event)
{
    if (!Event)
        return false;
    Event->Signal();
    return true;
}

int WaitForEvent(TEvent *Event, uint32_t Milliseconds)
{
    if (!Event)
        return WaitFailed;
    return Event->Wait(Milliseconds) ? WaitSignalled : WaitTimedOut;
}

void CloseEventHandle(std::unique_ptr<TEvent> &Event)
{
    Event.reset();
}

std::string GetCurrentDirectoryText()
{
    char Buffer[PATH_MAX];
    if (!getcwd(Buffer, sizeof Buffer))
        return {};
    return Buffer;
}

std::string GetTempDirectory()
{
    std::string State;
    if (const char *Xdg = std::getenv("XDG_STATE_HOME"); Xdg && *Xdg == '/')
        State = Xdg;
    else if (const char *Home = std::getenv("HOME"); Home && *Home == '/')
        State = std::string(Home) + "/.local/state";
    else
        State = GetCurrentDirectoryText();
    std::string Folder = State + "/Morvel/Lantica/EngineTemp";
    CreateDirectoryPath(Folder);
    return Folder + "/";
}

uint32_t GetThreadID()
{
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

uint32_t GetTicks()
{
    const auto Now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Now).count());
}

uint32_t TicksBetween(uint32_t Earlier, uint32_t Later)
{
    return Later - Earlier;
}

std::string NewGUIDString()
{
    uint8_t Bytes[16] = {};
    size_t Filled = 0;
    while (Filled < sizeof Bytes) {
        const ssize_t Got = getrandom(Bytes + Filled, sizeof Bytes - Filled, 0);
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        Filled += static_cast<size_t>(Got);
    }
    Bytes[6] = static_cast<uint8_t>((Bytes[6] & 0x0F) | 0x40);
    Bytes[8] = static_cast<uint8_t>((Bytes[8] & 0x3F) | 0x80);
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string Text = "{";
    for (int I = 0; I < 16; ++I) {
        if (I == 4 || I == 6 || I == 8 || I == 10)
            Text += '-';
        Text += Hex[Bytes[I] >> 4];
        Text += Hex[Bytes[I] & 0x0F];
    }
    return Text + "}";
}

double GetOSVersion()
{
    struct utsname Name;
    int Major = 0;
    int Minor = 0;
    if (uname(&Name) == 0)
        std::sscanf(Name.release, "%d.%d", &Major, &Minor);
    return Major + Minor / (Minor >= 100 ? 1000.0 : Minor >= 10 ? 100.0 : 10.0);
}

int GetOSPlatform()
{
    return 2;
}

} // namespace storage
