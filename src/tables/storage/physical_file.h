#pragma once
// A table file on disk. All handles share one descriptor and one position;
// transfers go through positioned reads and writes at that position, under
// the file section.

#include "tables/storage/base_file.h"
#include "tables/storage/os_wrappers.h"

namespace storage
{

class TPhysicalFile : public TBaseFile
{
public:
    explicit TPhysicalFile(const std::string &FileName);
    ~TPhysicalFile() override;

    int64_t GetFileSize() override;
    int32_t CreateNew(bool IsTemporary, bool IsHidden) override;
    int32_t Open(bool &IsMarkedReadOnly, bool &IsReadOnly) override;
    int32_t Close(int32_t FileHandle) override;
    int32_t Rename(const std::string &NewName) override;
    int32_t Delete() override;
    int32_t Read(int32_t FileHandle, void *Buffer, int32_t NumBytes) override;
    int32_t Write(int32_t FileHandle, const void *Buffer, int32_t NumBytes) override;
    bool Flush(int32_t FileHandle) override;
    int64_t Seek(int32_t FileHandle, int From, int64_t Position) override;
    int32_t ReadAt(int32_t FileHandle, int64_t Position, void *Buffer, int32_t NumBytes) override;
    bool Lock(int64_t LockLength, int64_t Offset) override;
    bool Unlock(int64_t LockLength, int64_t Offset) override;
    bool ReadMappedHead(void *Buffer, int32_t NumBytes) override;
    bool IsMemory() const override { return false; }
    bool Inherited() const override;

    // Whether an engine file of that name exists on disk (not a folder).
    static bool Exists(const std::string &FileName);

private:
    void CloseDescriptor();

    TFileHandle FPhysicalHandle = InvalidFileHandle;
    // The first page, mapped at the first look; refused once it could not
    // be, until the descriptor changes.
    const uint8_t *FHead = nullptr;
    bool FHeadRefused = false;
    uint32_t FHandleGeneration = 0;
    int64_t FPosition = 0;
};

} // namespace storage
