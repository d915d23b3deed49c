#pragma once
// The engine's only contact with the operating system: file descriptors and
// byte-range locks, critical sections, the lock-free counter words behind the
// read-write sections, events, folders, ticks and GUIDs. Each routine makes
// one call and answers in the engine's convention (true/false, a count or
// -1); errno stays as the call left it, for OSErrorToEngineCode.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace storage
{

// ---- Files -----------------------------------------------------------------

using TFileHandle = int;
constexpr TFileHandle InvalidFileHandle = -1;

// Names longer than this are refused before any call, with ENAMETOOLONG.
constexpr size_t MaxFileNameLength = 260;

// Opens an existing file. Every open takes a shared hold on the file, an
// exclusive open an exclusive one, so an exclusive open fails (EBUSY) while
// any other descriptor - of this or another process - has the file open, and
// the other way round. Hidden is a Windows attribute with no meaning here.
// A temporary file is never reached through a symbolic link (ELOOP): its
// name was reserved by this process, and a link put in its place by someone
// else must not redirect the engine's writes.
TFileHandle OpenFileHandle(const std::string &FileName, bool ReadOnly, bool Exclusive,
                           bool Hidden = false, bool Temporary = false);
// Creates the file, replacing an existing one, for reading and writing, held
// exclusively. Fails (EBUSY) when someone else has it open; a temporary one
// through a symbolic link fails as above.
TFileHandle CreateFileHandle(const std::string &FileName, bool Temporary = false,
                             bool Hidden = false);
// Closes the descriptor and drops every region it still had locked.
bool CloseFileHandle(TFileHandle Handle);

// At the current position, like the Windows calls. Short counts only at the
// end of the file; -1 on failure.
int32_t ReadFileHandle(TFileHandle Handle, void *Buffer, int32_t Count);
int32_t WriteFileHandle(TFileHandle Handle, const void *Buffer, int32_t Count);
// At an explicit offset, leaving the current position alone.
int32_t ReadFileHandleAt(TFileHandle Handle, void *Buffer, int32_t Count, int64_t Offset);
int32_t WriteFileHandleAt(TFileHandle Handle, const void *Buffer, int32_t Count, int64_t Offset);
// The file's first page mapped for reading and shared with every writer of
// the file, for a look at its first Count bytes without a system call.
// Null where the file is shorter than Count or lies on a file system other
// than a local disk's, whose mappings can lag behind writes elsewhere.
const uint8_t *MapFileHead(TFileHandle Handle, int32_t Count);
void UnmapFileHead(const uint8_t *Head);

enum TSeekMethod : int { SeekFromStart = 0, SeekFromCurrent = 1, SeekFromEnd = 2 };
// The new position, or -1.
int64_t SeekFileHandle(TFileHandle Handle, int Method, int64_t Distance);
// Cuts the file at the current position.
bool TruncateFileHandle(TFileHandle Handle);
// A say over every write and cut of a disk file, for tests of what the
// engine does when one fails (a full disk) or the process dies at it: the
// hook runs before the transfer, and a result other than 0 fails it with
// that errno. None by default.
using TWriteFaultHook = int (*)(void *Client);
void SetWriteFaultHook(TWriteFaultHook Hook, void *Client);
// The same say over every flush of a file's writes to the disk itself.
void SetFlushFaultHook(TWriteFaultHook Hook, void *Client);
bool FlushFileHandle(TFileHandle Handle);
int64_t FileHandleSize(TFileHandle Handle);

// Byte-range locks behave as on Windows: exclusive, never merged, failing at
// once (EAGAIN) when any other lock overlaps - one taken through another
// descriptor, by another owner on the same descriptor, or by another process
// (Linux open-file-description locks). An unlock must name exactly a range
// the same descriptor and owner locked (else ENOLCK). The owner tells apart
// two users of one shared descriptor, such as two sessions of this process
// that share one open file; 0 is the descriptor's own owner.
bool LockFileRegion(TFileHandle Handle, int64_t Length, int64_t Offset, uintptr_t Owner = 0);
bool UnlockFileRegion(TFileHandle Handle, int64_t Length, int64_t Offset, uintptr_t Owner = 0);

// How many forks stand between this process and the one the engine started
// in. A forked child inherits the parent's descriptors, and with them the
// parent's open file descriptions and the locks they hold: a descriptor
// opened under another generation is the parent's, never the child's own.
uint32_t ProcessGeneration();

// A say over every removal and rename of a disk file, as the write-fault
// hook has over writes.
void SetRenameFaultHook(TWriteFaultHook Hook, void *Client);
// The same over every read of a disk file at a position, for tests of
// what a reader makes of a file that changes under it.
void SetReadFaultHook(TWriteFaultHook Hook, void *Client);
bool RemoveFile(const std::string &FileName);
// Never replaces an existing file (EEXIST). Between two file systems the
// file is copied beside the target, flushed, renamed into place, and only
// then is the source removed.
bool RenameFileOnDisk(const std::string &OldName, const std::string &NewName);
// The read-only attribute: 1 when the file has no write permission bit at
// all, 0 when it has one, -1 (errno tells why) when it cannot be found.
int IsFileReadOnly(const std::string &FileName);
// Last-write time in local time packed as a DOS date and time; -1 when the
// name is missing, is a directory, or its date falls outside the DOS range.
int32_t GetFileAge(const std::string &FileName);
// The name is there and is not a directory.
bool FileNameExists(const std::string &FileName);
// The size of the file of that name; -1 when it cannot be found.
int64_t FileNameSize(const std::string &FileName);
// Clears the list and adds the names (no folder) of the regular files that
// match the mask's last component, without regard to case, sorted by name;
// the extensions are removed unless WithExtensions.
void FindFiles(std::vector<std::string> &List, const std::string &Mask, bool WithExtensions);
bool CreateDirectoryPath(const std::string &Path);

int GetLastOSError();
// The engine code of the calling thread's last error.
uint16_t OSErrorToEngineCode();

// ---- Synchronization -------------------------------------------------------

// Re-entrant like the platform's critical sections.
class TCriticalSection
{
public:
    void Lock() { FMutex.lock(); }
    void Unlock() { FMutex.unlock(); }

private:
    std::recursive_mutex FMutex;
};

TCriticalSection *AllocCriticalSection();
void InitCriticalSection(TCriticalSection *Section);
void LockCriticalSection(TCriticalSection *Section);
void UnlockCriticalSection(TCriticalSection *Section);
void DoneCriticalSection(TCriticalSection *Section);
void FreeCriticalSection(TCriticalSection *&Section);

// A read-write counter: 0 free, n > 0 held by n readers, -1 by one writer.
using TReadWriteCounter = std::atomic<int32_t>;
constexpr uint32_t UnlimitedAttempts = UINT32_MAX;

int32_t CompareExchange(TReadWriteCounter &Word, int32_t NewValue, int32_t Expected);
// Takes a shared hold; while a writer holds the word each try counts as one
// wait, and from the third wait on each wait sleeps Milliseconds.
bool AcquireReadCount(TReadWriteCounter &Word, uint32_t Attempts, uint32_t Milliseconds);
bool ReleaseReadCount(TReadWriteCounter &Word);
bool AcquireWriteCount(TReadWriteCounter &Word, uint32_t Attempts, uint32_t Milliseconds);
bool ReleaseWriteCount(TReadWriteCounter &Word);

// An unnamed auto-reset event.
class TEvent
{
public:
    void Signal();
    // True when signalled within the time (and resets it).
    bool Wait(uint32_t Milliseconds);

private:
    std::mutex FMutex;
    std::condition_variable FCondition;
    bool FSignalled = false;
};

enum TWaitResult : int { WaitSignalled = 1, WaitAbandoned = 0, WaitTimedOut = 2, WaitFailed = 3 };

std::unique_ptr<TEvent> CreateEventObject();
bool SignalEvent(TEvent *Event);
int WaitForEvent(TEvent *Event, uint32_t Milliseconds);
void CloseEventHandle(std::unique_ptr<TEvent> &Event);

// ---- System ----------------------------------------------------------------

std::string GetCurrentDirectoryText();
// The engine's folder for temporary files: a per-user folder under the XDG
// state home (never the shared /tmp), created on first use with mode 0700,
// returned with a trailing "/".
std::string GetTempDirectory();
uint32_t GetThreadID();
// Milliseconds of a monotonic clock, wrapping at 32 bits.
uint32_t GetTicks();
uint32_t TicksBetween(uint32_t Earlier, uint32_t Later);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" from a random (version 4) GUID.
std::string NewGUIDString();
// The kernel's version as major.minor; the platform is the NT-like one (2),
// so nothing takes the old consumer-Windows paths.
double GetOSVersion();
int GetOSPlatform();

} // namespace storage
