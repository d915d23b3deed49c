/*
 * Engine-level access to a single file: whole-file work such as opening, copying and renaming goes
 * through a short-lived TFileOperations, while reads, writes and seeks go straight to the raw file
 * under the stored handle. A successful open or create supplies the raw file and handle that the
 * transfers need, and closing clears both. The file operations report failure as a negated engine
 * code, which becomes an exception carrying this file's names. Name and mode flags have to be set
 * before opening, because they are passed along at that moment.
 */
#include "tables/storage/engine_file.h"

#include "tables/storage/base_file.h"
#include "tables/storage/engine.h"

#include <algorithm>

namespace storage
{

TEngineFile::TEngineFile(TDataEngine &Engine) : FDataEngine(Engine) {}

// During destruction the virtual call reaches this class's CloseFile, not an override. A derived
// class whose CloseFile does more must close the file in its own destructor.
TEngineFile::~TEngineFile()
{
    if (FIsOpen) {
        try {
            CloseFile();
        } catch (...) {
            // A destructor cannot report; the handle is gone either way.
        }
    }
}

std::string TEngineFile::GetProperFileName() const
{
    return FFileName;
}

std::string TEngineFile::GetProperDataDirectoryName() const
{
    return {};
}

void TEngineFile::RaiseError(uint16_t ErrorCode) const
{
    FDataEngine.RaiseError(ErrorCode, {}, {}, GetProperDataDirectoryName(), GetProperFileName());
}

void TEngineFile::Check(int32_t Result) const
{
    // Zero and positive results pass, since an open returns its handle this way. A result of
    // -11010 is raised as 11010, ARCA_OSENOENT.
    if (Result < 0)
        RaiseError(static_cast<uint16_t>(-Result));
}

void TEngineFile::OpenFile()
{
    if (!Exists())
        RaiseError(ARCA_OSENOENT);
    FMarkedReadOnly = false;
    // Results are collected in locals and stored after Check, so a failed open leaves the old raw
    // file, handle and open flag in place.
    TBaseFile *file = nullptr;
    bool readOnly = FReadOnly;
    bool markedReadOnly = false;
    const int32_t handle = TFileOperations(FDataEngine)
                               .OpenFile(FFileName, FInMemory, file, markedReadOnly, readOnly,
                                         FExclusive, FTemporary, FHidden);
    Check(handle);
    FBaseFile = file;
    FHandle = handle;
    // Read-only is sticky: once requested or reported by an open, it also applies to later opens
    // until SetReadOnly(false).
    FReadOnly = FReadOnly || readOnly;
    FMarkedReadOnly = markedReadOnly;
    FIsOpen = true;
}

void TEngineFile::CreateFile()
{
    TBaseFile *file = nullptr;
    const int32_t handle =
        TFileOperations(FDataEngine).CreateFile(FFileName, FInMemory, file, FTemporary, FHidden);
    Check(handle);
    FBaseFile = file;
    FHandle = handle;
    FIsOpen = true;
}

void TEngineFile::CloseFile()
{
    // Handle 0 stands for no handle, so calling this on a closed file only repeats the resets.
    if (FHandle > 0 && FBaseFile)
        TFileOperations(FDataEngine).CloseFile(FBaseFile, FInMemory, FHandle);
    FBaseFile = nullptr;
    FHandle = 0;
    FIsOpen = false;
}

void TEngineFile::DeleteFile()
{
    Check(TFileOperations(FDataEngine).DeleteFile(FFileName, FInMemory));
}

void TEngineFile::RenameFile(const std::string &NewName)
{
    Check(TFileOperations(FDataEngine).RenameFile(FFileName, FInMemory, NewName));
    // The name changes only after the rename succeeded; on failure the object still refers to the
    // existing file.
    FFileName = NewName;
}

void TEngineFile::CopyToFile(const std::string &NewName, uint8_t Compression,
                             uint16_t ProgressPercent, pCopyFileCallback CopyFileCallback,
                             void *ClientData)
{
    if (!FBaseFile)
        RaiseError(ARCA_READERR);
    Check(TFileOperations(FDataEngine)
              .CopyToFile(FBaseFile, FHandle, FInMemory, NewName, Compression, ClientData,
                          CopyFileCallback, ProgressPercent));
}

void TEngineFile::CopyFromFile(const std::string &FromName, void *ClientData,
                               uint16_t ProgressPercent, pCopyFileCallback CopyFileCallback)
{
    if (!FBaseFile)
        RaiseError(ARCA_WRITEERR);
    const int32_t result = TFileOperations(FDataEngine)
                               .CopyFromFile(FBaseFile, FHandle, FInMemory, FromName, ClientData,
                                             CopyFileCallback, ProgressPercent);
    // Check is bypassed here so that the error names the plain file and no database, even where a
    // derived class reports its table instead.
    if (result < 0)
        FDataEngine.RaiseError(static_cast<uint16_t>(-result), {}, {}, {}, FFileName);
}

void TEngineFile::CopyTo(TEngineFile &EngineFile, uint8_t Compression, uint16_t ProgressPercent,
                         pCopyFileCallback CopyFileCallback, void *ClientData)
{
    // Both ends must be open, but the error carries this file's names whichever one is closed.
    if (!FBaseFile || !EngineFile.FBaseFile)
        RaiseError(ARCA_READERR);
    Check(TFileOperations(FDataEngine)
              .CopyToHandle(FBaseFile, FHandle, EngineFile.FBaseFile, EngineFile.FHandle,
                            Compression, ClientData, CopyFileCallback, ProgressPercent));
}

void TEngineFile::CopyFrom(TEngineFile &EngineFile, void *ClientData, uint16_t ProgressPercent,
                           pCopyFileCallback CopyFileCallback, int64_t TotalBytes)
{
    if (!FBaseFile || !EngineFile.FBaseFile)
        RaiseError(ARCA_WRITEERR);
    Check(TFileOperations(FDataEngine)
              .CopyFromHandle(FBaseFile, FHandle, EngineFile.FBaseFile, EngineFile.FHandle,
                              TotalBytes, ClientData, CopyFileCallback, ProgressPercent));
}

void TEngineFile::SkipFrom(TEngineFile &EngineFile, int64_t TotalBytes)
{
    // Only the source has to be open; this object merely lends its engine and its names for
    // errors.
    if (!EngineFile.FBaseFile)
        RaiseError(ARCA_READERR);
    Check(TFileOperations(FDataEngine)
              .SkipFromHandle(EngineFile.FBaseFile, EngineFile.FHandle, TotalBytes));
}

int32_t TEngineFile::Read(void *Buffer, int32_t NumBytes, bool IgnoreLessBytes)
{
    if (!FBaseFile)
        RaiseError(ARCA_READERR);
    const int32_t count = FBaseFile->Read(FHandle, Buffer, NumBytes);
    // With 512 bytes asked and 100 delivered this raises, unless IgnoreLessBytes is set, in which
    // case 100 is returned and the caller must check it.
    if (count < 0 || (count < NumBytes && !IgnoreLessBytes))
        RaiseError(ARCA_READERR);
    return count;
}

int32_t TEngineFile::ReadAt(int64_t Position, void *Buffer, int32_t NumBytes, bool IgnoreLessBytes)
{
    if (!FBaseFile)
        RaiseError(ARCA_READERR);
    const int32_t count = FBaseFile->ReadAt(FHandle, Position, Buffer, NumBytes);
    if (count < 0 || (count < NumBytes && !IgnoreLessBytes))
        RaiseError(ARCA_READERR);
    return count;
}

// Reads the format of WriteString: one length byte, then that many characters. The length byte is
// mandatory even with IgnoreLessBytes, and the returned count leaves it out.
int32_t TEngineFile::ReadString(std::string &Buffer, bool IgnoreLessBytes)
{
    uint8_t length = 0;
    Read(&length, 1, false);
    Buffer.assign(length, '\0');
    const int32_t count = Read(Buffer.data(), length, IgnoreLessBytes);
    Buffer.resize(static_cast<size_t>(std::max(count, 0)));
    return count;
}

void TEngineFile::Write(const void *Buffer, int32_t NumBytes)
{
    if (!FBaseFile)
        RaiseError(ARCA_WRITEERR);
    if (FBaseFile->Write(FHandle, Buffer, NumBytes) != NumBytes)
        RaiseError(ARCA_WRITEERR);
}

void TEngineFile::WriteString(const std::string &Buffer)
{
    // The length must fit one byte, so longer text is cut. Without the limit, 300 characters would
    // wrap to a length of 44.
    const uint8_t length = static_cast<uint8_t>(std::min<size_t>(Buffer.size(), 255));
    Write(&length, 1);
    if (length > 0)
        Write(Buffer.data(), length);
}

void TEngineFile::Flush()
{
    // A flush that fails leaves writes that may never reach the disk.
    if (FBaseFile && !FBaseFile->Flush(FHandle))
        RaiseError(ARCA_WRITEERR);
}

// From is 0 for the start, 1 for the current position and 2 for the end, as GetPos and GetSize use
// it. A closed file answers 0 instead of raising.
int64_t TEngineFile::Seek(int From, int64_t Position)
{
    if (!FBaseFile)
        return 0;
    return FBaseFile->Seek(FHandle, From, Position);
}

int64_t TEngineFile::GetPos()
{
    return Seek(1, 0);
}

int64_t TEngineFile::GetSize()
{
    if (!FBaseFile)
        return 0;
    // Measuring moves the position to the end and back, so the section stays held until the old
    // position is restored.
    TFileSectionGuard guard(*this);
    const int64_t position = GetPos();
    const int64_t size = Seek(2, 0);
    Seek(0, position);
    return size;
}

bool TEngineFile::Exists() const
{
    return TFileOperations(FDataEngine).FileExists(FFileName, FInMemory, FHidden);
}

bool TEngineFile::LockRegion(bool LockIt, int64_t LockLength, int64_t Offset)
{
    // A closed file reports false like a refused lock. The request goes to the raw file without
    // this object's handle.
    if (!FBaseFile)
        return false;
    return LockIt ? FBaseFile->Lock(LockLength, Offset) : FBaseFile->Unlock(LockLength, Offset);
}

// Does nothing on a closed file. The raw file is looked up again in UnlockFile, so opening or
// closing between the two calls would unbalance them.
void TEngineFile::LockFile()
{
    if (FBaseFile)
        FBaseFile->LockFileSection();
}

void TEngineFile::UnlockFile()
{
    if (FBaseFile)
        FBaseFile->UnlockFileSection();
}

} // namespace storage
