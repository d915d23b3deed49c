/*
 * Keeps the handle list and use count of one raw file, both changed under the file section, and
 * builds the combined read from the Seek and Read that derived classes supply.
 */
#include "tables/storage/base_file.h"

namespace storage
{

namespace
{
constexpr size_t InitialHandleCapacity = 64;
}

TBaseFile::TBaseFile(const std::string &FileName) : FFileName(FileName)
{
    FHandlesList.reserve(InitialHandleCapacity);
}

TBaseFile::~TBaseFile() = default;

int32_t TBaseFile::ReadAt(int32_t FileHandle, int64_t Position, void *Buffer, int32_t NumBytes)
{
    // Held over both calls, so that no other ReadAt moves the handle between them. The mutex is
    // recursive, so a Seek or Read that takes it again does not block itself.
    std::lock_guard guard(FFileSection);
    if (Seek(FileHandle, 0, Position) < 0)
        return -1;
    return Read(FileHandle, Buffer, NumBytes);
}

int32_t TBaseFile::AddHandle()
{
    std::lock_guard guard(FFileSection);
    ++FUseCount;
    // Counts up and is not lowered on removal, so a closed handle's number does not come to name a
    // later opener.
    ++FLastHandle;
    FHandlesList.push_back(THandleRecord{FLastHandle, 0});
    return FLastHandle;
}

bool TBaseFile::RemoveHandle(int32_t FileHandle)
{
    std::lock_guard guard(FFileSection);
    for (auto it = FHandlesList.begin(); it != FHandlesList.end(); ++it) {
        if (it->Handle == FileHandle) {
            FHandlesList.erase(it);
            --FUseCount;
            return true;
        }
    }
    return false;
}

TBaseFile::THandleRecord *TBaseFile::FindHandle(int32_t FileHandle)
{
    for (auto &record : FHandlesList)
        if (record.Handle == FileHandle)
            return &record;
    // A pointer found above leads into the vector, so adding or removing a handle can invalidate
    // it.
    return nullptr;
}

int32_t TBaseFile::Close(int32_t FileHandle)
{
    RemoveHandle(FileHandle);
    return 0;
}

} // namespace storage
