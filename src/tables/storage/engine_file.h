#pragma once
// TEngineFile: how the engine reaches any file it touches - the three files
// of a table, the lock file, backups and streams. It holds a numbered handle
// on the shared raw file of its name and turns failures into engine errors
// that name its table.

#include <cstdint>
#include <string>

#include "tables/storage/base_file.h"
#include "tables/storage/file_operations.h"

namespace storage
{

class TBaseFile;
class TDataEngine;

class TEngineFile
{
public:
    explicit TEngineFile(TDataEngine &Engine);
    virtual ~TEngineFile();
    TEngineFile(const TEngineFile &) = delete;
    TEngineFile &operator=(const TEngineFile &) = delete;

    // The name errors carry: the file name here, the table's name for the
    // table files.
    virtual std::string GetProperFileName() const;
    // The database name errors carry; none here.
    virtual std::string GetProperDataDirectoryName() const;
    virtual void OpenFile();
    virtual void CloseFile();
    virtual void CreateFile();
    virtual void DeleteFile();
    virtual void RenameFile(const std::string &NewName);
    virtual void CopyToFile(const std::string &NewName, uint8_t Compression,
                            uint16_t ProgressPercent, pCopyFileCallback CopyFileCallback,
                            void *ClientData);
    virtual void CopyFromFile(const std::string &FromName, void *ClientData,
                              uint16_t ProgressPercent, pCopyFileCallback CopyFileCallback);
    virtual void CopyTo(TEngineFile &EngineFile, uint8_t Compression, uint16_t ProgressPercent,
                        pCopyFileCallback CopyFileCallback, void *ClientData);
    virtual void CopyFrom(TEngineFile &EngineFile, void *ClientData, uint16_t ProgressPercent,
                          pCopyFileCallback CopyFileCallback, int64_t TotalBytes);
    virtual void SkipFrom(TEngineFile &EngineFile, int64_t TotalBytes);
    virtual int32_t Read(void *Buffer, int32_t NumBytes, bool IgnoreLessBytes = false);
    // Seek(0, Position) and Read under one hold of the file section.
    int32_t ReadAt(int64_t Position, void *Buffer, int32_t NumBytes, bool IgnoreLessBytes = false);
    virtual int32_t ReadString(std::string &Buffer, bool IgnoreLessBytes = false);
    virtual void Write(const void *Buffer, int32_t NumBytes);
    virtual void Flush();
    // Copies the Size bytes at Position as the file holds them when they
    // are known without reading them; false (nothing copied) otherwise.
    virtual bool CopyStored(int64_t Position, int32_t Size, uint8_t *Into) const
    {
        (void)Position;
        (void)Size;
        (void)Into;
        return false;
    }
    // The file's size on disk; a file that follows its own writes may
    // answer without asking the system.
    virtual int64_t StoredSize() { return GetSize(); }

    void WriteString(const std::string &Buffer);
    bool LockRegion(bool LockIt, int64_t LockLength, int64_t Offset);
    int64_t Seek(int From, int64_t Position);
    int64_t GetPos();
    int64_t GetSize();
    bool Exists() const;
    // The raw file's file section: held across a seek and the transfer that
    // follows it.
    void LockFile();
    void UnlockFile();

    // Raises the engine error with this file's names.
    [[noreturn]] void RaiseError(uint16_t ErrorCode) const;

    TDataEngine &DataEngine() const { return FDataEngine; }
    bool InMemory() const { return FInMemory; }
    void SetInMemory(bool Value) { FInMemory = Value; }
    TBaseFile *BaseFile() const { return FBaseFile; }
    int32_t Handle() const { return FHandle; }
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool Value) { FExclusive = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool MarkedReadOnly() const { return FMarkedReadOnly; }
    const std::string &FileName() const { return FFileName; }
    void SetFileName(const std::string &Value) { FFileName = Value; }
    std::string ProperFileName() const { return GetProperFileName(); }
    bool IsOpen() const { return FIsOpen; }
    bool Temporary() const { return FTemporary; }
    void SetTemporary(bool Value) { FTemporary = Value; }
    bool Hidden() const { return FHidden; }
    void SetHidden(bool Value) { FHidden = Value; }

protected:
    // A negative result of an engine file operation raised as its error.
    void Check(int32_t Result) const;

    TDataEngine &FDataEngine;
    bool FInMemory = false;
    TBaseFile *FBaseFile = nullptr;
    std::string FFileName;
    int32_t FHandle = 0;
    bool FExclusive = false;
    bool FReadOnly = false;
    bool FMarkedReadOnly = false;
    bool FIsOpen = false;
    bool FTemporary = false;
    bool FHidden = false;
};

// Holds an engine file's file section for a scope.
class TFileSectionGuard
{
public:
    explicit TFileSectionGuard(TEngineFile &File) : FFile(File.BaseFile())
    {
        if (FFile)
            FFile->LockFileSection();
    }
    ~TFileSectionGuard()
    {
        if (FFile)
            FFile->UnlockFileSection();
    }
    TFileSectionGuard(const TFileSectionGuard &) = delete;
    TFileSectionGuard &operator=(const TFileSectionGuard &) = delete;

private:
    TBaseFile *FFile;
};

} // namespace storage
