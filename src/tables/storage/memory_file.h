#pragma once
// A file of the in-memory database: 64 KiB chunks that live as long as the
// engine keeps the file in its list, so the contents survive a close. Each
// handle has its own position; locks are kept in the file's lock list.

#include "tables/storage/base_file.h"
#include "tables/storage/lock_list.h"

#include <memory>

namespace storage
{

class TMemoryFile : public TBaseFile
{
public:
    static constexpr int64_t ChunkSize = 65536;

    explicit TMemoryFile(const std::string &FileName);

    int64_t GetFileSize() override;
    int32_t CreateNew(bool IsTemporary, bool IsHidden) override;
    int32_t Open(bool &IsMarkedReadOnly, bool &IsReadOnly) override;
    int32_t Rename(const std::string &NewName) override;
    int32_t Delete() override;
    int32_t Read(int32_t FileHandle, void *Buffer, int32_t NumBytes) override;
    int32_t Write(int32_t FileHandle, const void *Buffer, int32_t NumBytes) override;
    bool Flush(int32_t FileHandle) override;
    int64_t Seek(int32_t FileHandle, int From, int64_t Position) override;
    bool Lock(int64_t LockLength, int64_t Offset) override;
    bool Unlock(int64_t LockLength, int64_t Offset) override;
    bool IsMemory() const override { return true; }

    // Grows the chunk storage to cover NewSize (0 or less frees it all).
    void ResizeFileBuffer(int64_t NewSize);
    int64_t FileBufferSize() const { return FFileBufferSize; }

    // Positions beyond this are refused: no table file of the engine grows
    // that far, only a damaged count could ask for it.
    static constexpr int64_t MaximumSize = int64_t(1) << 40;

private:
    void ZeroRange(int64_t From, int64_t To);

    std::vector<std::unique_ptr<uint8_t[]>> FFileBuffers;
    int64_t FFileBufferSize = 0;
    TLockList FLocksList;
};

} // namespace storage
