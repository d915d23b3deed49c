/*
 * Keeps the state that the whole engine shares: the open disk and memory files, the sessions, the
 * signature, the lock layout and the last error. File lists own their files and stay sorted by
 * table name, so that lookups can use a binary search. Initialize prepares the engine and Reset
 * takes it down again, sessions before files. Failures pass through RaiseError, which stores the
 * context and throws an exception built from it. Sessions, random numbers and errors each have a
 * lock of their own, while the file lists rely on their callers to hold the list's section.
 */
#include "tables/storage/engine.h"

#include <algorithm>
#include <chrono>

#include "tables/storage/base_file.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/string_utils.h"

namespace storage
{

const char *const BuiltInSignature = "Lantica Storage Engine";

// ---- TEngineFileList

TEngineFileList::TEngineFileList() = default;
TEngineFileList::~TEngineFileList() = default;

// Gives the position of the first file whose name is not less than FileName, which is also where a
// new one belongs: with A and C in the list, B gives 1.
size_t TEngineFileList::LowerBound(const std::string &FileName) const
{
    const auto Found = std::lower_bound(FFiles.begin(), FFiles.end(), FileName,
                                        [](const auto &File, const std::string &Name) {
                                            return CompareTableName(File->FileName(), Name) < 0;
                                        });
    return static_cast<size_t>(Found - FFiles.begin());
}

// An inherited file counts as not found, although it still takes up its name in the list. The list
// keeps ownership of the result.
TBaseFile *TEngineFileList::Find(const std::string &FileName) const
{
    const size_t At = LowerBound(FileName);
    if (At < FFiles.size() && CompareTableName(FFiles[At]->FileName(), FileName) == 0 &&
        !FFiles[At]->Inherited())
        return FFiles[At].get();
    return nullptr;
}

// Takes ownership and keeps one entry per name in FFiles. A file of the same name is replaced: an
// inherited one moves to FInherited, so pointers to it stay valid until Clear, while another is
// destroyed.
TBaseFile *TEngineFileList::Add(std::unique_ptr<TBaseFile> File)
{
    const size_t At = LowerBound(File->FileName());
    TBaseFile *Added = File.get();
    if (At < FFiles.size() && CompareTableName(FFiles[At]->FileName(), File->FileName()) == 0) {
        if (FFiles[At]->Inherited())
            FInherited.push_back(std::move(FFiles[At]));
        FFiles[At] = std::move(File);
    } else {
        FFiles.insert(FFiles.begin() + static_cast<std::ptrdiff_t>(At), std::move(File));
    }
    return Added;
}

// Searches by pointer, not by name, and hands ownership to the caller. A file already moved to
// FInherited is not found.
std::unique_ptr<TBaseFile> TEngineFileList::Remove(TBaseFile *File)
{
    const auto Found = std::find_if(FFiles.begin(), FFiles.end(),
                                    [File](const auto &Item) { return Item.get() == File; });
    if (Found == FFiles.end())
        return nullptr;
    std::unique_ptr<TBaseFile> Removed = std::move(*Found);
    FFiles.erase(Found);
    return Removed;
}

// The name is the sort key, so the file is taken out before it changes and added again at its new
// place. Changing it inside the list would break the binary search.
void TEngineFileList::Rename(TBaseFile *File, const std::string &NewName)
{
    std::unique_ptr<TBaseFile> Owned = Remove(File);
    if (!Owned)
        return;
    Owned->SetFileName(NewName);
    Add(std::move(Owned));
}

// Unlike Find, this also returns inherited files.
std::vector<TBaseFile *> TEngineFileList::Match(const std::string &Pattern) const
{
    std::vector<TBaseFile *> Matches;
    for (const auto &File : FFiles)
        if (MatchWildcard(File->FileName(), Pattern, false, false, ""))
            Matches.push_back(File.get());
    return Matches;
}

void TEngineFileList::Clear()
{
    FFiles.clear();
    FInherited.clear();
}

// ---- TDataEngine

TDataEngine::TDataEngine()
    : FSignature(BuiltInSignature), FSignatureDigest(BuiltInSignatureDigest())
{
}

TDataEngine::~TDataEngine()
{
    Reset();
}

const TMD5Digest &TDataEngine::BuiltInSignatureDigest()
{
    static const TMD5Digest Digest = MD5DigestOfString(BuiltInSignature);
    return Digest;
}

// Text and digest must change together, because IsAcceptedSignature compares only digests.
void TDataEngine::SetSignature(const std::string &Value)
{
    FSignature = Value;
    FSignatureDigest = MD5DigestOfString(Value);
}

// The built-in signature stays accepted after SetSignature has set another one.
bool TDataEngine::IsAcceptedSignature(const TMD5Digest &Digest) const
{
    return MD5DigestsEqual(Digest, FSignatureDigest) ||
           MD5DigestsEqual(Digest, BuiltInSignatureDigest());
}

// Gives 0 to Range - 1, so 10 gives 0 to 9. A Range of 0 is treated as 1 and gives 0. The lock is
// needed because all callers share one generator.
uint32_t TDataEngine::Random(uint32_t Range)
{
    std::lock_guard Guard(FRandomSection);
    return std::uniform_int_distribution<uint32_t>(0, std::max(Range, 1u) - 1)(FRandom);
}

// The byte is an index into the table: 4 gives "2.00". ValidVersion must reject anything above 6,
// the last entry.
std::string TDataEngine::VersionToStr(uint8_t VersionByte)
{
    static constexpr const char *Versions[] = {"1.00", "1.02", "1.04", "1.08",
                                               "2.00", "3.00", "4.00"};
    return ValidVersion(VersionByte) ? Versions[VersionByte] : "";
}

std::string TDataEngine::TableFileName(const std::string &TableName,
                                       const std::string &Extension) const
{
    return ForceFileExt(TableName, DataExtension, Extension);
}

void TDataEngine::Initialize(const std::string &LockFile)
{
    PopulateLocales();
    {
        std::lock_guard Guard(FRandomSection);
        FRandom.seed(static_cast<std::mt19937::result_type>(
            std::chrono::system_clock::now().time_since_epoch().count()));
    }
    IsWindows95 = GetOSPlatform() == 1 && GetOSVersion() == 4.0;
    LockFileName = LockFile;
    // LargeFileSupport must have its final value by now, as the layout is computed from it.
    ComputeLockLayout();
    LoadCustomFunctions();
    FInitialized = true;
}

// Programs that share tables must arrive at the same layout, or their locks will not meet. Without
// large files, FTransLockByte is 0xFFFFFFFF - 0xFFFF = 0xFFFF0000 and FReadLockByte is 0x1000
// lower, 0xFFFEF000. FSemaphoreLockByte is 4294967295 - 200000000 = 4094967295, still above the
// largest file size of 4000000000.
void TDataEngine::ComputeLockLayout()
{
    if (LargeFileSupport) {
        FMaximumFileSize = 128000000000LL;
        FMaximumNumRecords = 1000000000;
        FFileLockByte = 0x7FFFFFFFFFFFFFFFLL;
        FRecordLockByte = 0x7FFFFFFFFFFFFFFFLL;
    } else {
        FMaximumFileSize = 4000000000LL;
        FMaximumNumRecords = 200000000;
        FFileLockByte = 0xFFFFFFFFLL;
        FRecordLockByte = 0xFFFFFFFFLL;
    }
    FFileLockRange = 0xFFFF;
    FTransLockRange = 0x1000;
    FReadLockRange = 0xFFFF;
    FWriteLockRange = 0xFFFF;
    FTransWriteLockRange = 0x1000 * FWriteLockRange;
    FRecordLockRange = FMaximumNumRecords;
    FTransLockByte = FFileLockByte - FFileLockRange;
    // One shared start: a table's write range covers exactly the bytes of
    // its read-lock slots.
    FReadLockByte = FTransLockByte - FTransLockRange;
    FWriteLockByte = FReadLockByte;
    FTransWriteLockByte = FReadLockByte;
    FSemaphoreLockByte = FRecordLockByte - FRecordLockRange;
    FSemaphoreLockRange = 1024;
}

void TDataEngine::Reset()
{
    {
        std::lock_guard Guard(FSessionSection);
        // Sessions go first, while the functions and files they may use still exist.
        FSessions.clear();
    }
    FFunctions.clear();
    {
        TWriteSectionGuard Guard(FDiskFiles.Section());
        FDiskFiles.Clear();
    }
    {
        TWriteSectionGuard Guard(FMemoryFiles.Section());
        FMemoryFiles.Clear();
    }
    FLocaleList.clear();
    FInitialized = false;
}

// ---- Errors

void TDataEngine::RaiseError(uint16_t ErrorCode, const std::string &ErrorRemoteName,
                             const std::string &ErrorUserName, const std::string &ErrorDatabaseName,
                             const std::string &ErrorTableName, const std::string &ErrorFieldName,
                             const std::string &ErrorIndexName, const std::string &ErrorMessage,
                             const std::string &ErrorProcedureName,
                             const std::string &ErrorScheduledEventName, int32_t ErrorLine,
                             int32_t ErrorColumn, int32_t ErrorSessionID)
{
    TErrorContext Context;
    Context.RemoteName = ErrorRemoteName;
    Context.UserName = ErrorUserName;
    Context.DatabaseName = ErrorDatabaseName;
    Context.TableName = ErrorTableName;
    Context.FieldName = ErrorFieldName;
    Context.IndexName = ErrorIndexName;
    Context.Message = ErrorMessage;
    Context.ProcedureName = ErrorProcedureName;
    Context.EventName = ErrorScheduledEventName;
    Context.Line = ErrorLine;
    Context.Column = ErrorColumn;
    Context.SessionID = ErrorSessionID;
    RaiseError(ErrorCode, Context);
}

// The record is written and the exception built from it under the error
// section, which the throw leaves: the exception always carries its own
// failure's context.
void TDataEngine::RaiseError(uint16_t ErrorCode, const TErrorContext &Context)
{
    std::lock_guard Guard(FErrorSection);
    FLastError = Context;
    FLastError.ErrorNumber = ErrorCode;
    // Taking the pending codes also sets them to 0, so a later error does not report an old system
    // failure.
    FLastError.OSErrorNumber = FPendingOSError.exchange(0);
    FLastError.SocketErrorNumber = FPendingSocketError.exchange(0);
    throw EArcaEngineError(ErrorCode, FLastError);
}

// Returns a copy made under the lock. The last error belongs to the whole engine, so a failure in
// another thread may already have replaced it.
TErrorContext TDataEngine::LastErrorContext() const
{
    std::lock_guard Guard(FErrorSection);
    return FLastError;
}

std::string TDataEngine::GetErrorString(uint16_t ErrorCode) const
{
    return FormatErrorString(ErrorCode, LastErrorContext());
}

// Besides returning the code, leaves it for the next RaiseError to put into the error context.
uint16_t TDataEngine::OSError()
{
    const uint16_t Code = OSErrorToEngineCode();
    FPendingOSError.store(Code);
    return Code;
}

uint16_t TDataEngine::ConvertExceptionToCode(const std::exception &E)
{
    if (const auto *Engine = dynamic_cast<const EArcaEngineError *>(&E))
        return Engine->ErrorCode();
    return ARCA_OSUNKNOWN;
}

uint16_t TDataEngine::ConvertExceptionToCode(std::exception_ptr E)
{
    try {
        // Rethrowing a null pointer is undefined, so null skips the throw and ends as
        // ARCA_OSUNKNOWN, like an exception not derived from std::exception.
        if (E)
            std::rethrow_exception(E);
    } catch (const std::exception &Error) {
        return ConvertExceptionToCode(Error);
    } catch (...) {
    }
    return ARCA_OSUNKNOWN;
}

// ---- Sessions

void TDataEngine::AddDataSession(TDataSession *Session, TSessionDeleter Deleter)
{
    std::lock_guard Guard(FSessionSection);
    // The list owns the session from here on; the deleter stored with it runs when the session is
    // closed or the engine is reset.
    FSessions.emplace_back(Session, Deleter);
}

void TDataEngine::CloseDataSession(TDataSession *Session)
{
    // Declared outside the locked block so that the session is destroyed after the lock is
    // released, and its deleter can use the session list without blocking. An unknown session is
    // ignored.
    std::unique_ptr<TDataSession, TSessionDeleter> Closed(nullptr, nullptr);
    {
        std::lock_guard Guard(FSessionSection);
        const auto Found = std::find_if(FSessions.begin(), FSessions.end(),
                                        [Session](const auto &S) { return S.get() == Session; });
        if (Found == FSessions.end())
            return;
        Closed = std::move(*Found);
        FSessions.erase(Found);
    }
}

int TDataEngine::SessionCount() const
{
    std::lock_guard Guard(FSessionSection);
    return static_cast<int>(FSessions.size());
}

// The pointer is valid only until that session is closed, and closing one moves the indexes of
// those after it.
TDataSession *TDataEngine::Session(int Index) const
{
    std::lock_guard Guard(FSessionSection);
    return Index >= 0 && static_cast<size_t>(Index) < FSessions.size()
               ? FSessions[static_cast<size_t>(Index)].get()
               : nullptr;
}

TDataEngine &GetDataEngine()
{
    // Created on the first call and destroyed at program exit, which runs Reset.
    static TDataEngine Engine;
    return Engine;
}

} // namespace storage
