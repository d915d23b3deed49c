/*
 * Carries out the file operations of a table on one system descriptor that every open handle
 * shares. The first open or create obtains the descriptor, later ones only add a handle, and it
 * goes away when the last handle closes. Seek moves a position kept in the object, from which Read
 * and Write transfer and which they then advance, so a seek and its transfer belong together under
 * the file section. Failures come back as negated system errors or -1, depending on the method.
 */
#include "tables/storage/physical_file.h"

#include "tables/storage/disk_names.h"
#include "tables/storage/engine.h"

#include <cerrno>
#include <cstring>

namespace storage
{

namespace
{

// The engine keeps the failure as its pending operating-system error, so the
// error raised from the negated code carries it.
int32_t LastErrorResult()
{
    return -static_cast<int32_t>(GetDataEngine().OSError());
}

} // namespace

TPhysicalFile::TPhysicalFile(const std::string &FileName) : TBaseFile(FileName) {}

TPhysicalFile::~TPhysicalFile()
{
    // The file section is not taken here, so no other thread may still be using the object.
    CloseDescriptor();
}

void TPhysicalFile::CloseDescriptor()
{
    // The mapping was made from this descriptor and goes with it; clearing the refusal lets the
    // next descriptor try again.
    UnmapFileHead(FHead);
    FHead = nullptr;
    FHeadRefused = false;
    if (FPhysicalHandle != InvalidFileHandle) {
        CloseFileHandle(FPhysicalHandle);
        FPhysicalHandle = InvalidFileHandle;
    }
}

// Copies from the start of the file without a read call. The first call's NumBytes sets the mapped
// length and later calls reuse that mapping, so callers should keep to one size. False means the
// bytes must be read another way.
bool TPhysicalFile::ReadMappedHead(void *Buffer, int32_t NumBytes)
{
    std::lock_guard Guard(FFileSection);
    if (!FHead) {
        if (FHeadRefused || FPhysicalHandle == InvalidFileHandle || Inherited())
            return false;
        FHead = MapFileHead(FPhysicalHandle, NumBytes);
        FHeadRefused = !FHead;
        if (!FHead)
            return false;
    }
    std::memcpy(Buffer, FHead, static_cast<size_t>(NumBytes));
    return true;
}

bool TPhysicalFile::Inherited() const
{
    return FPhysicalHandle != InvalidFileHandle && FHandleGeneration != ProcessGeneration();
}

bool TPhysicalFile::Exists(const std::string &FileName)
{
    return FileNameExists(ToSystemPath(FileName));
}

// Leaves the shared position at the end of the file, so a caller that still needs the old position
// must save it and seek back.
int64_t TPhysicalFile::GetFileSize()
{
    std::lock_guard guard(FFileSection);
    if (FPhysicalHandle == InvalidFileHandle)
        return 0;
    const int64_t size = FileHandleSize(FPhysicalHandle);
    if (size >= 0)
        FPosition = size;
    return size;
}

int32_t TPhysicalFile::CreateNew(bool IsTemporary, bool IsHidden)
{
    std::lock_guard guard(FFileSection);
    FTemporary = IsTemporary;
    FHidden = IsHidden;
    if (FPhysicalHandle == InvalidFileHandle) {
        FPhysicalHandle = CreateFileHandle(ToSystemPath(FFileName), IsTemporary, IsHidden);
        if (FPhysicalHandle == InvalidFileHandle)
            return LastErrorResult();
        FHandleGeneration = ProcessGeneration();
        FReadOnly = false;
        FMarkedReadOnly = false;
    } else {
        FPosition = 0;
        // The file is emptied in place, keeping the descriptor that other handles use. The cut
        // takes no length: it falls at the descriptor's own offset, hence the seek first.
        if (SeekFileHandle(FPhysicalHandle, SeekFromStart, 0) < 0 ||
            !TruncateFileHandle(FPhysicalHandle))
            return LastErrorResult();
    }
    FPosition = 0;
    FFileSize = 0;
    return AddHandle();
}

int32_t TPhysicalFile::Open(bool &IsMarkedReadOnly, bool &IsReadOnly)
{
    std::lock_guard guard(FFileSection);
    if (FPhysicalHandle == InvalidFileHandle) {
        FMarkedReadOnly = false;
        const std::string name = ToSystemPath(FFileName);
        const int attribute = IsFileReadOnly(name);
        if (attribute < 0)
            return LastErrorResult();
        // Only the file's attribute sets the marked flag. The fallback below sets FReadOnly alone,
        // and Lock and Unlock depend on that difference.
        if (attribute == 1) {
            FReadOnly = true;
            FMarkedReadOnly = true;
        }
        FPhysicalHandle = OpenFileHandle(name, FReadOnly, FExclusive, FHidden, FTemporary);
        // Held the other way by someone else: opening it read-only instead
        // would turn an exclusive open into a shared one.
        if (FPhysicalHandle == InvalidFileHandle && !FReadOnly && errno != EBUSY) {
            FPhysicalHandle = OpenFileHandle(name, true, FExclusive, FHidden, FTemporary);
            if (FPhysicalHandle != InvalidFileHandle)
                FReadOnly = true;
        }
        if (FPhysicalHandle == InvalidFileHandle)
            return LastErrorResult();
        FHandleGeneration = ProcessGeneration();
        FPosition = 0;
    }
    IsMarkedReadOnly = FMarkedReadOnly;
    IsReadOnly = FReadOnly;
    return AddHandle();
}

int32_t TPhysicalFile::Close(int32_t FileHandle)
{
    std::lock_guard guard(FFileSection);
    RemoveHandle(FileHandle);
    // The handle is removed first, so the count tells whether others still need the descriptor.
    if (FUseCount == 0)
        CloseDescriptor();
    return 0;
}

int32_t TPhysicalFile::Rename(const std::string &NewName)
{
    std::lock_guard guard(FFileSection);
    if (!RenameFileOnDisk(ToSystemPath(FFileName), ToSystemPath(NewName)))
        return LastErrorResult();
    // The name changes only after the disk rename succeeded, so a failure leaves the object naming
    // the file that exists.
    FFileName = NewName;
    return 0;
}

int32_t TPhysicalFile::Delete()
{
    std::lock_guard guard(FFileSection);
    if (!RemoveFile(ToSystemPath(FFileName)))
        return LastErrorResult();
    return 0;
}

int32_t TPhysicalFile::Read(int32_t, void *Buffer, int32_t NumBytes)
{
    std::lock_guard guard(FFileSection);
    if (FPhysicalHandle == InvalidFileHandle || NumBytes < 0 || FPosition < 0)
        return -1;
    const int32_t count = ReadFileHandleAt(FPhysicalHandle, Buffer, NumBytes, FPosition);
    // Advances by what was really read: at 100, asking for 50 and getting 20 leaves the position
    // at 120.
    if (count > 0)
        FPosition += count;
    return count;
}

int32_t TPhysicalFile::ReadAt(int32_t FileHandle, int64_t Position, void *Buffer, int32_t NumBytes)
{
    std::lock_guard guard(FFileSection);
    if (FPhysicalHandle == InvalidFileHandle)
        return -1;
    FPosition = Position;
    // Read takes the section again, so it must be recursive; holding it here keeps another thread
    // from moving the position in between.
    return Read(FileHandle, Buffer, NumBytes);
}

int32_t TPhysicalFile::Write(int32_t, const void *Buffer, int32_t NumBytes)
{
    std::lock_guard guard(FFileSection);
    if (FPhysicalHandle == InvalidFileHandle || NumBytes < 0 || FPosition < 0)
        return -1;
    // An empty write cuts the file at the position: after a seek to 4096, a file of 10000 bytes
    // keeps 4096. The descriptor's offset does not follow FPosition, so it is set first.
    if (NumBytes == 0) {
        if (SeekFileHandle(FPhysicalHandle, SeekFromStart, FPosition) < 0 ||
            !TruncateFileHandle(FPhysicalHandle))
            return -1;
        return 0;
    }
    const int32_t count = WriteFileHandleAt(FPhysicalHandle, Buffer, NumBytes, FPosition);
    if (count > 0)
        FPosition += count;
    return count;
}

bool TPhysicalFile::Flush(int32_t)
{
    std::lock_guard guard(FFileSection);
    return FPhysicalHandle != InvalidFileHandle && FlushFileHandle(FPhysicalHandle);
}

// No system seek happens here. A negative result is stored as it is, and Read and Write then
// refuse it with -1.
int64_t TPhysicalFile::Seek(int32_t, int From, int64_t Position)
{
    std::lock_guard guard(FFileSection);
    if (FPhysicalHandle == InvalidFileHandle)
        return -1;
    switch (From) {
    case SeekFromStart:
        FPosition = Position;
        break;
    case SeekFromCurrent:
        FPosition += Position;
        break;
    default: {
        const int64_t size = FileHandleSize(FPhysicalHandle);
        if (size < 0)
            return -1;
        // Counted from the end: size 1000 and Position -100 give 900.
        FPosition = size + Position;
        break;
    }
    }
    return FPosition;
}

bool TPhysicalFile::Lock(int64_t LockLength, int64_t Offset)
{
    std::lock_guard guard(FFileSection);
    if (FPhysicalHandle == InvalidFileHandle)
        return false;
    // A file marked read-only works without locks, as the read-only mode of
    // a table does. One this user may only read keeps them: its read-only
    // descriptor takes shared locks, which still keep every writer out.
    if (FMarkedReadOnly)
        return true;
    return LockFileRegion(FPhysicalHandle, LockLength, Offset);
}

bool TPhysicalFile::Unlock(int64_t LockLength, int64_t Offset)
{
    std::lock_guard guard(FFileSection);
    if (FPhysicalHandle == InvalidFileHandle)
        return false;
    // Mirrors Lock, which took no region for such a file.
    if (FMarkedReadOnly)
        return true;
    return UnlockFileRegion(FPhysicalHandle, LockLength, Offset);
}

} // namespace storage
