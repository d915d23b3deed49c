#pragma once
// The raw file shared by every engine file opened on one name: a file on
// disk or a file of the in-memory database. Each opener holds a numbered
// handle on it. Results below 0 are negated engine error codes, which the
// engine files raise with their table's name.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace storage
{

class TBaseFile
{
public:
    explicit TBaseFile(const std::string &FileName);
    virtual ~TBaseFile();
    TBaseFile(const TBaseFile &) = delete;
    TBaseFile &operator=(const TBaseFile &) = delete;

    virtual int64_t GetFileSize() = 0;
    // Creates (or empties) the file and gives a new handle.
    virtual int32_t CreateNew(bool IsTemporary, bool IsHidden) = 0;
    // Gives a new handle; the first open of a disk file opens it on disk and
    // reports whether it could be opened for writing.
    virtual int32_t Open(bool &IsMarkedReadOnly, bool &IsReadOnly) = 0;
    virtual int32_t Close(int32_t FileHandle);
    virtual int32_t Rename(const std::string &NewName) = 0;
    virtual int32_t Delete() = 0;
    virtual int32_t Read(int32_t FileHandle, void *Buffer, int32_t NumBytes) = 0;
    virtual int32_t Write(int32_t FileHandle, const void *Buffer, int32_t NumBytes) = 0;
    virtual bool Flush(int32_t FileHandle) = 0;
    virtual int64_t Seek(int32_t FileHandle, int From, int64_t Position) = 0;
    // Seek from the start and Read as one step; the handle's position ends
    // after what was read, as with the two calls.
    virtual int32_t ReadAt(int32_t FileHandle, int64_t Position, void *Buffer, int32_t NumBytes);
    virtual bool Lock(int64_t LockLength, int64_t Offset) = 0;
    // The file's first NumBytes as last written by anyone, where they can
    // be looked at without a system call; false where they cannot, and the
    // caller reads them.
    virtual bool ReadMappedHead(void * /*Buffer*/, int32_t /*NumBytes*/) { return false; }
    virtual bool Unlock(int64_t LockLength, int64_t Offset) = 0;
    virtual bool IsMemory() const = 0;
    // Opened on disk by the process this one was forked from: its
    // descriptor, and every lock taken through it, is shared with that
    // process, so this one must open the file anew.
    virtual bool Inherited() const { return false; }

    void LockFileSection() { FFileSection.lock(); }
    void UnlockFileSection() { FFileSection.unlock(); }

    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool Value) { FExclusive = Value; }
    bool ReadOnly() const { return FReadOnly; }
    // Asks for a read-only open; only before the first handle is opened.
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool MarkedReadOnly() const { return FMarkedReadOnly; }
    bool Temporary() const { return FTemporary; }
    void SetTemporary(bool Value) { FTemporary = Value; }
    bool Hidden() const { return FHidden; }
    void SetHidden(bool Value) { FHidden = Value; }
    const std::string &FileName() const { return FFileName; }
    void SetFileName(const std::string &Value) { FFileName = Value; }
    uint16_t UseCount() const { return FUseCount; }

protected:
    struct THandleRecord {
        int32_t Handle;
        int64_t Position;
    };

    // Both under the file section.
    int32_t AddHandle();
    bool RemoveHandle(int32_t FileHandle);
    THandleRecord *FindHandle(int32_t FileHandle);

    std::recursive_mutex FFileSection;
    bool FExclusive = false;
    bool FReadOnly = false;
    bool FMarkedReadOnly = false;
    bool FTemporary = false;
    bool FHidden = false;
    std::string FFileName;
    int64_t FFileSize = 0;
    uint16_t FUseCount = 0;
    std::vector<THandleRecord> FHandlesList;
    int32_t FLastHandle = 0;
};

} // namespace storage
