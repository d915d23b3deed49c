#pragma once
// The engine's operations on its open files: every create, open, close,
// rename and delete of a table file goes through here, so that engine files
// opened on one name share one raw file, a file in use is never renamed or
// deleted, and in-memory files keep their contents between opens. Results
// are a handle or 0, or a negated engine error code.

#include <cstdint>
#include <string>
#include <vector>

namespace storage
{

using pCopyFileCallback = void (*)(void *ClientData, const std::string &FileName, uint16_t Percent);

class TBaseFile;
class TDataEngine;
class TEngineFileList;

class TFileOperations
{
public:
    explicit TFileOperations(TDataEngine &Engine);

    // The listed file of that name, or nullptr. Takes no lock.
    TBaseFile *FindFile(const std::string &Value, bool IsMemory) const;
    bool FileExists(const std::string &Value, bool IsMemory, bool IsHidden) const;
    void GetFileNames(bool IsMemory, const std::string &DirMask, bool IncludePath,
                      bool IncludeExtensions, std::vector<std::string> &List) const;
    std::string GetTempFileName(const std::string &TempDirectory, const std::string &Extension,
                                bool IsMemory, bool IsHidden) const;

    int32_t CreateFile(const std::string &Value, bool IsMemory, TBaseFile *&NewFile,
                       bool IsTemporary, bool IsHidden);
    // IsReadOnly asks for a read-only open and answers whether the file was
    // opened so.
    int32_t OpenFile(const std::string &Value, bool IsMemory, TBaseFile *&NewFile,
                     bool &IsMarkedReadOnly, bool &IsReadOnly, bool IsExclusive, bool IsTemporary,
                     bool IsHidden);
    int32_t CloseFile(TBaseFile *ExistingFile, bool IsMemory, int32_t FileHandle);
    int32_t RenameFile(const std::string &Value, bool IsMemory, const std::string &NewName);
    int32_t DeleteFile(const std::string &Value, bool IsMemory);

    // Copies (file_copy.cpp). A copy is plain, or, with a compression level,
    // the digest of "ARCA_COMP", the level byte and one length-prefixed
    // compressed chunk per 65,536 bytes of the source.
    int32_t CopyToFile(TBaseFile *FromFile, int32_t FromHandle, bool ToIsMemory,
                       const std::string &ToName, uint8_t Compression, void *ClientData,
                       pCopyFileCallback CopyFileCallback, uint16_t ProgressPercent);
    int32_t CopyFromFile(TBaseFile *ToFile, int32_t ToHandle, bool FromIsMemory,
                         const std::string &FromName, void *ClientData,
                         pCopyFileCallback CopyFileCallback, uint16_t ProgressPercent);
    int32_t CopyToHandle(TBaseFile *FromFile, int32_t FromHandle, TBaseFile *ToFile,
                         int32_t ToHandle, uint8_t Compression, void *ClientData,
                         pCopyFileCallback CopyFileCallback, uint16_t ProgressPercent);
    int32_t CopyFromHandle(TBaseFile *ToFile, int32_t ToHandle, TBaseFile *FromFile,
                           int32_t FromHandle, int64_t TotalBytes, void *ClientData,
                           pCopyFileCallback CopyFileCallback, uint16_t ProgressPercent);
    int32_t SkipFromHandle(TBaseFile *FromFile, int32_t FromHandle, int64_t TotalBytes);

private:
    TEngineFileList &List(bool IsMemory) const;
    // Writes one source (from its current position to its end) as a copy
    // stream at the target's position.
    void WriteCopyStream(TBaseFile *FromFile, int32_t FromHandle, TBaseFile *ToFile,
                         int32_t ToHandle, uint8_t Compression, void *ClientData,
                         pCopyFileCallback CopyFileCallback, uint16_t ProgressPercent);
    // Reads one copy stream; with ToFile nullptr only moves past it.
    void ReadCopyStream(TBaseFile *FromFile, int32_t FromHandle, TBaseFile *ToFile,
                        int32_t ToHandle, int64_t TotalBytes, bool WholeFile, void *ClientData,
                        pCopyFileCallback CopyFileCallback, uint16_t ProgressPercent);

    TDataEngine &FEngine;
};

} // namespace storage
