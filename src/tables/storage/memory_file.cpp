/*
 * Stores a file's bytes in fixed-size chunks and serves reads and writes by splitting them at
 * chunk boundaries. Each transfer starts at the position kept in the handle's record and moves it
 * on, so a seek decides where the next one lands. The logical size is kept apart from the
 * allocated size, which is a whole number of chunks and may be larger. Range locks go to the lock
 * list and do not restrict the transfers here.
 */
#include "tables/storage/memory_file.h"

#include <algorithm>
#include <cstring>

namespace storage
{

TMemoryFile::TMemoryFile(const std::string &FileName) : TBaseFile(FileName) {}

void TMemoryFile::ZeroRange(int64_t From, int64_t To)
{
    // Clears From up to but not including To, whose chunks must already exist. From 65000 to 65600
    // it clears 536 bytes in the first chunk and 64 in the second; when To is not above From, it
    // does nothing.
    for (int64_t at = From; at < To;) {
        const int64_t inChunk = at % ChunkSize;
        const int64_t piece = std::min(To - at, ChunkSize - inChunk);
        std::memset(FFileBuffers[static_cast<size_t>(at / ChunkSize)].get() + inChunk, 0,
                    static_cast<size_t>(piece));
        at += piece;
    }
}

int64_t TMemoryFile::GetFileSize()
{
    std::lock_guard guard(FFileSection);
    return FFileSize;
}

int32_t TMemoryFile::CreateNew(bool IsTemporary, bool IsHidden)
{
    std::lock_guard guard(FFileSection);
    FTemporary = IsTemporary;
    FHidden = IsHidden;
    ResizeFileBuffer(0);
    FFileSize = 0;
    return AddHandle();
}

int32_t TMemoryFile::Open(bool &IsMarkedReadOnly, bool &IsReadOnly)
{
    IsMarkedReadOnly = false;
    IsReadOnly = FReadOnly;
    return AddHandle();
}

int32_t TMemoryFile::Rename(const std::string &NewName)
{
    std::lock_guard guard(FFileSection);
    FFileName = NewName;
    return 0;
}

int32_t TMemoryFile::Delete()
{
    return 0;
}

int32_t TMemoryFile::Read(int32_t FileHandle, void *Buffer, int32_t NumBytes)
{
    std::lock_guard guard(FFileSection);
    THandleRecord *handle = FindHandle(FileHandle);
    if (!handle || NumBytes < 0)
        return -1;
    const int64_t position = handle->Position;
    // Reading at or past the end gives 0 bytes, not an error, and leaves the position alone.
    if (position < 0 || position >= FFileSize)
        return 0;
    const int64_t count = std::min<int64_t>(NumBytes, FFileSize - position);
    auto *out = static_cast<uint8_t *>(Buffer);
    int64_t done = 0;
    while (done < count) {
        const int64_t at = position + done;
        const int64_t inChunk = at % ChunkSize;
        const int64_t piece = std::min(count - done, ChunkSize - inChunk);
        std::memcpy(out + done, FFileBuffers[static_cast<size_t>(at / ChunkSize)].get() + inChunk,
                    static_cast<size_t>(piece));
        done += piece;
    }
    handle->Position = position + count;
    return static_cast<int32_t>(count);
}

int32_t TMemoryFile::Write(int32_t FileHandle, const void *Buffer, int32_t NumBytes)
{
    std::lock_guard guard(FFileSection);
    THandleRecord *handle = FindHandle(FileHandle);
    if (!handle || NumBytes < 0 || handle->Position < 0)
        return -1;
    const int64_t position = handle->Position;
    // Writing zero bytes sets the file size to the handle's position. A cut to a position above 0
    // keeps the chunks, while a cut to 0 frees them.
    if (NumBytes == 0) {
        // A cut past the end grows the file with zeros, as on disk.
        if (position > MaximumSize)
            return -1;
        const int64_t oldSize = FFileSize;
        FFileSize = position;
        ResizeFileBuffer(position);
        ZeroRange(oldSize, position);
        return 0;
    }
    // Subtracting from the limit keeps the check from overflowing when a seek has left a huge
    // position.
    if (position > MaximumSize - NumBytes)
        return -1;
    if (position + NumBytes > FFileSize) {
        const int64_t oldSize = FFileSize;
        FFileSize = position + NumBytes;
        // The chunks must exist before the gap is zeroed or the data copied.
        ResizeFileBuffer(FFileSize);
        // A cut keeps its chunks, so bytes between the old end and this
        // write may still hold what was cut; a hole must read as zeros.
        ZeroRange(oldSize, position);
    }
    const auto *in = static_cast<const uint8_t *>(Buffer);
    int64_t done = 0;
    while (done < NumBytes) {
        const int64_t at = position + done;
        const int64_t inChunk = at % ChunkSize;
        const int64_t piece = std::min<int64_t>(NumBytes - done, ChunkSize - inChunk);
        std::memcpy(FFileBuffers[static_cast<size_t>(at / ChunkSize)].get() + inChunk, in + done,
                    static_cast<size_t>(piece));
        done += piece;
    }
    handle->Position = position + NumBytes;
    return NumBytes;
}

bool TMemoryFile::Flush(int32_t)
{
    return true;
}

int64_t TMemoryFile::Seek(int32_t FileHandle, int From, int64_t Position)
{
    std::lock_guard guard(FFileSection);
    THandleRecord *handle = FindHandle(FileHandle);
    if (!handle)
        return -1;
    switch (From) {
    case 0:
        handle->Position = Position;
        break;
    case 1:
        handle->Position += Position;
        break;
    // Any other origin counts from the end. The result is not checked here: a negative position
    // reads nothing and makes a write fail.
    default:
        handle->Position = FFileSize + Position;
        break;
    }
    return handle->Position;
}

bool TMemoryFile::Lock(int64_t LockLength, int64_t Offset)
{
    return FLocksList.Lock(LockLength, Offset);
}

bool TMemoryFile::Unlock(int64_t, int64_t Offset)
{
    return FLocksList.Unlock(Offset);
}

void TMemoryFile::ResizeFileBuffer(int64_t NewSize)
{
    if (NewSize <= 0) {
        FFileBuffers.clear();
        FFileBufferSize = 0;
        return;
    }
    // Rounds up to whole chunks, so 65537 bytes need 131072. A smaller size than the one allocated
    // adds and frees nothing.
    const int64_t rounded = (NewSize + ChunkSize - 1) / ChunkSize * ChunkSize;
    while (FFileBufferSize < rounded) {
        // make_unique zero-fills the new chunk.
        FFileBuffers.push_back(std::make_unique<uint8_t[]>(ChunkSize));
        FFileBufferSize += ChunkSize;
    }
}

} // namespace storage
