#pragma once
// TDataEngine: the one process-wide object of the table engine. It holds the
// settings (extensions, buffer limits, lock timing), the byte-range lock
// layout, the signature and its digest, the locale catalogue, the open disk
// and in-memory files, the sessions, the last-error record and the hooks.
// Every other class reaches it through GetDataEngine().

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "tables/storage/engine_errors.h"
#include "tables/storage/engine_hooks.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/crypto/md5.h"
#include "tables/storage/read_write_section.h"

namespace storage
{

class TBaseFile;
class TDataSession;

// The engine's identity mark; only its digest reaches files.
extern const char *const BuiltInSignature;

// A list of open files sorted by name (trimmed, compared case-insensitively),
// with the read-write section that guards it. The list owns the files.
class TEngineFileList
{
public:
    TEngineFileList();
    ~TEngineFileList();
    TEngineFileList(const TEngineFileList &) = delete;
    TEngineFileList &operator=(const TEngineFileList &) = delete;

    TReadWriteSection &Section() { return FSection; }

    // The calls below do not take the section: the caller holds its read
    // side to look up and its write side to change the list.
    // A file inherited from the parent of a fork is never found: the child
    // opens its own.
    TBaseFile *Find(const std::string &FileName) const;
    // Adds the file under its FileName(); an existing file of that name is
    // replaced (and freed; an inherited one is only set aside, since the
    // parent's objects copied into the child still refer to it).
    TBaseFile *Add(std::unique_ptr<TBaseFile> File);
    // Takes the file out of the list and hands it back; nullptr when absent.
    std::unique_ptr<TBaseFile> Remove(TBaseFile *File);
    // Re-sorts after a file changed its name.
    void Rename(TBaseFile *File, const std::string &NewName);
    // Names matching a "*" pattern (case-insensitive), in list order.
    std::vector<TBaseFile *> Match(const std::string &Pattern) const;
    int Count() const { return static_cast<int>(FFiles.size()); }
    TBaseFile *Item(int Index) const { return FFiles[static_cast<size_t>(Index)].get(); }
    void Clear();

private:
    size_t LowerBound(const std::string &FileName) const;

    TReadWriteSection FSection;
    std::vector<std::unique_ptr<TBaseFile>> FFiles;
    std::vector<std::unique_ptr<TBaseFile>> FInherited;
};

class TDataEngine
{
public:
    TDataEngine();
    ~TDataEngine();
    TDataEngine(const TDataEngine &) = delete;
    TDataEngine &operator=(const TDataEngine &) = delete;

    // ---- Lifecycle
    // Builds the locale catalogue, stores the lock file name, computes the
    // file limits and the lock layout, loads the custom functions.
    void Initialize(const std::string &LockFile);
    // Frees sessions, custom functions, every open file (in-memory tables are
    // lost) and the locales; settings keep their values.
    void Reset();
    bool Initialized() const { return FInitialized; }

    // ---- Signature
    const std::string &Signature() const { return FSignature; }
    void SetSignature(const std::string &Value);
    const TMD5Digest &SignatureDigest() const { return FSignatureDigest; }
    // The built-in signature's digest, which every reader also accepts.
    static const TMD5Digest &BuiltInSignatureDigest();
    // True when a file's signature field is one this engine accepts.
    bool IsAcceptedSignature(const TMD5Digest &Digest) const;

    // A pseudo-random number below Range (at least 1), from the generator
    // Initialize seeds from the clock: the read-lock slots of the lock file.
    uint32_t Random(uint32_t Range);

    // A local engine: no servers to start.
    bool IsServer() const { return false; }
    void StartAdminServer() {}
    void StartMainServer() {}

    // ---- Versions of the table format
    static bool ValidVersion(uint8_t VersionByte) { return VersionByte < 7; }
    static std::string VersionToStr(uint8_t VersionByte);

    // ---- Settings (written before Initialize, read afterwards)
    bool IsWindows95 = false;
    bool LargeFileSupport = false;
    std::string LockFileName = "arca.lck";
    uint16_t MaxReadLockCount = 100;
    std::string DataExtension = ".dat";
    std::string IndexExtension = ".idx";
    std::string BlobExtension = ".blb";
    std::string DataBackupExtension = ".dbk";
    std::string IndexBackupExtension = ".ibk";
    std::string BlobBackupExtension = ".bbk";
    std::string DataUpgradeExtension = ".dup";
    std::string IndexUpgradeExtension = ".iup";
    std::string BlobUpgradeExtension = ".bup";
    std::string DataTempExtension = ".dat";
    std::string IndexTempExtension = ".idx";
    std::string BlobTempExtension = ".blb";
    bool TempTablesInDataDirectory = false;
    int32_t MaxDataBufferSize = 32768;
    int32_t MaxDataBufferCount = 8192;
    int32_t MaxIndexBufferSize = 65536;
    int32_t MaxIndexBufferCount = 8192;
    int32_t MaxBlobBufferSize = 32768;
    int32_t MaxBlobBufferCount = 8192;
    uint8_t FilterIndexThreshhold = 1;
    uint16_t ReadLockWaitTime = 3;
    uint16_t ReadLockRetries = 32768;
    uint16_t WriteLockWaitTime = 3;
    uint16_t WriteLockRetries = 32768;
    uint16_t TransLockWaitTime = 3;
    uint16_t TransLockRetries = 32768;

    // The file names of a table: the name given the wanted extension, the
    // data extension being the one a name may already carry.
    std::string TableFileName(const std::string &TableName, const std::string &Extension) const;

    // ---- Limits and the lock layout (set by Initialize)
    int64_t MaximumFileSize() const { return FMaximumFileSize; }
    int32_t MaximumNumRecords() const { return FMaximumNumRecords; }
    int64_t FileLockByte() const { return FFileLockByte; }
    int64_t RecordLockByte() const { return FRecordLockByte; }
    int64_t TransLockByte() const { return FTransLockByte; }
    int64_t ReadLockByte() const { return FReadLockByte; }
    int64_t WriteLockByte() const { return FWriteLockByte; }
    int64_t TransWriteLockByte() const { return FTransWriteLockByte; }
    int64_t SemaphoreLockByte() const { return FSemaphoreLockByte; }
    int64_t FileLockRange() const { return FFileLockRange; }
    int64_t TransLockRange() const { return FTransLockRange; }
    int64_t ReadLockRange() const { return FReadLockRange; }
    int64_t WriteLockRange() const { return FWriteLockRange; }
    int64_t TransWriteLockRange() const { return FTransWriteLockRange; }
    int64_t RecordLockRange() const { return FRecordLockRange; }
    int64_t SemaphoreLockRange() const { return FSemaphoreLockRange; }

    // ---- Errors
    // Records the context and raises EArcaEngineError; never returns.
    [[noreturn]] void
    RaiseError(uint16_t ErrorCode, const std::string &ErrorRemoteName = {},
               const std::string &ErrorUserName = {}, const std::string &ErrorDatabaseName = {},
               const std::string &ErrorTableName = {}, const std::string &ErrorFieldName = {},
               const std::string &ErrorIndexName = {}, const std::string &ErrorMessage = {},
               const std::string &ErrorProcedureName = {},
               const std::string &ErrorScheduledEventName = {}, int32_t ErrorLine = 0,
               int32_t ErrorColumn = 0, int32_t ErrorSessionID = 0);
    // The same with the context given as one record (its numbers of the
    // operating system and sockets are ignored: the pending ones are used).
    [[noreturn]] void RaiseError(uint16_t ErrorCode, const TErrorContext &Context);
    // The message of a code filled from the last-error record, at most 254
    // characters; "An unknown error occurred" for a code without a text.
    std::string GetErrorString(uint16_t ErrorCode) const;
    // Maps the calling thread's errno to an engine code, keeps it as the
    // pending operating-system error for the next raise and returns it.
    uint16_t OSError();
    // The code of an engine error, 11047 for any other exception.
    static uint16_t ConvertExceptionToCode(const std::exception &E);
    static uint16_t ConvertExceptionToCode(std::exception_ptr E);

    // A copy of the last-error record (the properties below read it).
    TErrorContext LastErrorContext() const;
    uint16_t LastErrorNumber() const { return LastErrorContext().ErrorNumber; }
    int32_t LastOSErrorNumber() const { return LastErrorContext().OSErrorNumber; }
    int32_t LastSocketErrorNumber() const { return LastErrorContext().SocketErrorNumber; }
    std::string LastErrorRemoteName() const { return LastErrorContext().RemoteName; }
    std::string LastErrorUserName() const { return LastErrorContext().UserName; }
    std::string LastErrorDatabaseName() const { return LastErrorContext().DatabaseName; }
    std::string LastErrorTableName() const { return LastErrorContext().TableName; }
    std::string LastErrorFieldName() const { return LastErrorContext().FieldName; }
    std::string LastErrorIndexName() const { return LastErrorContext().IndexName; }
    std::string LastErrorMessage() const { return LastErrorContext().Message; }
    std::string LastErrorProcedureName() const { return LastErrorContext().ProcedureName; }
    std::string LastErrorEventName() const { return LastErrorContext().EventName; }
    int32_t LastErrorLine() const { return LastErrorContext().Line; }
    int32_t LastErrorColumn() const { return LastErrorContext().Column; }
    int32_t LastErrorSessionID() const { return LastErrorContext().SessionID; }
    int32_t PendingOSErrorNumber() const { return FPendingOSError.load(); }
    void SetPendingSocketError(int32_t Value) { FPendingSocketError.store(Value); }

    // ---- Open files
    TEngineFileList &DiskFiles() { return FDiskFiles; }
    TEngineFileList &MemoryFiles() { return FMemoryFiles; }

    // ---- Sessions
    // StartDataSession creates a session owned by the engine and adds it to
    // the list; it is defined with the session class, which knows how to
    // build one. A session joins the list through AddDataSession, with the
    // routine that frees it; CloseDataSession frees it; an unknown session
    // is ignored.
    void StartDataSession(TDataSession *&Value);
    using TSessionDeleter = void (*)(TDataSession *);
    void AddDataSession(TDataSession *Session, TSessionDeleter Deleter);
    void CloseDataSession(TDataSession *Session);
    int SessionCount() const;
    TDataSession *Session(int Index) const;

    // ---- Locales (locales.cpp)
    void PopulateLocales();
    const std::vector<std::unique_ptr<TDataLocale>> &LocaleList() const { return FLocaleList; }
    bool IsValidLocale(int32_t LocaleID) const;
    bool IsValidLocaleConstant(const std::string &LocaleConstant) const;
    int32_t ConvertLocaleConstantToID(const std::string &LocaleConstant) const;
    std::string ConvertIDToLocaleConstant(int32_t LocaleID) const;
    const TLocaleCharMap &GetLocaleCharMap(int32_t LocaleID) const;
    // The names in catalogue order, each with its identifier.
    void GetLocaleNames(std::vector<std::pair<std::string, int32_t>> &List) const;
    void LockLocaleSettings() { FLocaleSettingsSection.Lock(); }
    void UnlockLocaleSettings() { FLocaleSettingsSection.Unlock(); }
    void GetDefaultLocaleSettings(int32_t LocaleID, TLocaleSettings &Settings) const;
    void GetLocaleSettings(TLocaleSettings &Settings) const;
    void SetLocaleSettings(const TLocaleSettings &NewLocaleSettings);

    // ---- Hooks (engine_hooks.cpp)
    TEngineHooks &Hooks() { return FHooks; }
    const TEngineHooks &Hooks() const { return FHooks; }
    void SetCryptoInitCallback(void *Client, pCryptoInitCallback Callback);
    void SetEncryptBlockCallback(void *Client, pEncryptBlockCallback Callback);
    void SetDecryptBlockCallback(void *Client, pDecryptBlockCallback Callback);
    void SetCryptoResetCallback(void *Client, pCryptoResetCallback Callback);
    void SetCompressCallback(void *Client, pCompressCallback Callback);
    void SetDecompressCallback(void *Client, pDecompressCallback Callback);
    void SetTextIndexFilterCallback(void *Client, pTextIndexFilterCallback Callback);
    void SetTextIndexTokenFilterCallback(void *Client, pTextIndexTokenFilterCallback Callback);
    void SetGetCustomFunctionsCallback(void *Client, pGetFunctionsCallback Callback);
    void SetCustomFunctionCallback(void *Client, pFunctionCallback Callback);
    void SetTriggerCallback(void *Client, pTriggerCallback Callback);
    void SetErrorCallback(void *Client, pErrorCallback Callback);
    void SetTransactionTriggerCallback(void *Client, pTransactionTriggerCallback Callback);
    void SetSQLTriggerCallback(void *Client, pSQLTriggerCallback Callback);

    // The cipher state of a key; the caller owns it.
    TCipherState CryptoInit(const void *Key, int32_t KeyLen);
    void EncryptBlock(TCipherState &Data, uint8_t *BlockBuffer);
    void DecryptBlock(TCipherState &Data, uint8_t *BlockBuffer);
    void CryptoReset(TCipherState &Data);
    // Every whole 8-byte block of the buffer as one chain from the starting
    // vector; a shorter tail stays plain; the chain restarts afterwards.
    void Encrypt(TCipherState &Data, void *Buffer, int32_t BufferSize);
    void Decrypt(TCipherState &Data, void *Buffer, int32_t BufferSize);
    // zlib (stream format) unless replaced; failures raise 15001 / 15002.
    std::vector<uint8_t> Compress(const void *InBuffer, int32_t InBytes, uint8_t Level);
    std::vector<uint8_t> Decompress(const void *InBuffer, int32_t InBytes);
    // The text the full-text index takes of a field's value.
    std::string TextIndexFilter(const std::string &TableName, const std::string &FieldName,
                                const std::string &Text);
    bool TextIndexTokenFilter(const std::string &TableName, const std::string &FieldName,
                              const std::string &TextIndexToken);
    void BuildWordList(const std::string &TableName, const std::string &FieldName,
                       const char *WordBuffer, int32_t WordBufferSize, TWordList &WordList,
                       const TCharSet &SpaceChars, const TCharSet &IncludeChars, bool Occurrences,
                       bool PartialWords);
    static void GetDefaultTextIndexParams(std::vector<std::string> &StopWordsList,
                                          TCharSet &TextSpaceChars, TCharSet &TextIncludeChars);
    static TCharSet GetDefaultTextIndexSpaceChars();
    static TCharSet GetDefaultTextIndexIncludeChars();

    uint16_t FunctionCount() const { return static_cast<uint16_t>(FFunctions.size()); }
    const TFunctionDefinition *GetFunctionDefinitionByPos(int FunctionIndex) const;
    const TFunctionDefinition *GetFunctionDefinitionByName(const std::string &Name) const;
    // The result buffer comes back empty for a NULL result or without a
    // callback.
    void CustomFunction(const std::string &FunctionName, uint16_t InParamCount,
                        const void *InParamDefinitions, const void *InRecordBuffer,
                        uint8_t ResultDataType, uint8_t ResultSubType, int32_t &ResultSize,
                        std::vector<uint8_t> &ResultBuffer);

    // The notification hooks mark the session as inside the engine for the
    // call (through the marker the session installs, see SetInsideEngineMarker).
    void Trigger(uint8_t TriggerType, TDataSession *DataSession, TDataDirectory *DataDirectory,
                 TDataCursor *DataCursor, int32_t RecordNumber, void *RecordBuffer,
                 void *OldRecordBuffer);
    void Error(uint8_t ErrorType, TDataSession *DataSession, TDataDirectory *DataDirectory,
               TDataCursor *DataCursor, int32_t RecordNumber, void *RecordBuffer,
               const std::exception_ptr &E, uint8_t &Response);
    void TransactionTrigger(uint8_t TriggerType, TDataSession *DataSession,
                            TDataDirectory *DataDirectory, const std::vector<std::string> *Tables);
    void SQLTrigger(TDataSession *DataSession, TDataDirectory *DataDirectory, uint8_t StatementType,
                    const std::string &SQL, double ExecutionTime, int32_t RowsAffected);
    // The session unit tells the engine how to read and set a session's
    // "inside the engine" mark.
    using TInsideEngineGetter = bool (*)(TDataSession *);
    using TInsideEngineSetter = void (*)(TDataSession *, bool);
    void SetInsideEngineMarker(TInsideEngineGetter Getter, TInsideEngineSetter Setter);

private:
    void ComputeLockLayout();
    void LoadCustomFunctions();
    template <class TCall> void CallInsideEngine(TDataSession *Session, TCall Call);

    bool FInitialized = false;
    std::mutex FRandomSection;
    std::mt19937 FRandom;
    std::string FSignature;
    TMD5Digest FSignatureDigest;

    int64_t FMaximumFileSize = 0;
    int32_t FMaximumNumRecords = 0;
    int64_t FFileLockByte = 0;
    int64_t FRecordLockByte = 0;
    int64_t FTransLockByte = 0;
    int64_t FReadLockByte = 0;
    int64_t FWriteLockByte = 0;
    int64_t FTransWriteLockByte = 0;
    int64_t FSemaphoreLockByte = 0;
    int64_t FFileLockRange = 0;
    int64_t FTransLockRange = 0;
    int64_t FReadLockRange = 0;
    int64_t FWriteLockRange = 0;
    int64_t FTransWriteLockRange = 0;
    int64_t FRecordLockRange = 0;
    int64_t FSemaphoreLockRange = 0;

    mutable std::recursive_mutex FErrorSection;
    TErrorContext FLastError;
    std::atomic<int32_t> FPendingOSError{0};
    std::atomic<int32_t> FPendingSocketError{0};

    TEngineFileList FDiskFiles;
    TEngineFileList FMemoryFiles;

    mutable std::mutex FSessionSection;
    std::vector<std::unique_ptr<TDataSession, TSessionDeleter>> FSessions;
    TInsideEngineGetter FInsideEngineGetter = nullptr;
    TInsideEngineSetter FInsideEngineSetter = nullptr;

    TCriticalSection FLocaleSettingsSection;
    std::vector<std::unique_ptr<TDataLocale>> FLocaleList;

    TEngineHooks FHooks;
    TFunctionDefinitions FFunctions;
};

// The process-wide engine.
TDataEngine &GetDataEngine();

} // namespace storage
