#pragma once
// TDataCursor: one open view of one table of a database directory. Cursors
// of one directory on the same table share its TDataTable (files, caches,
// locks, header values); each keeps its own position, current index, key
// range, record buffers and copies of the table's three update stamps, and
// through those notices what other cursors and processes changed.
//
// The cursor has one owner: whoever created it. A directory that goes away
// resets and detaches the cursors still registered with it; a detached
// cursor no longer touches its directory.

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tables/cursor/expressions/exp_token.h"
#include "tables/cursor/filter.h"
#include "tables/cursor/scanned_records.h"
#include "tables/storage/bitmaps.h"
#include "tables/storage/data_directory.h"
#include "tables/storage/data_file.h"
#include "tables/storage/data_table.h"
#include "tables/storage/index_file.h"
#include "tables/storage/values/locale_string_list.h"
#include "tables/storage/crypto/md5.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/storage_interfaces.h"
#include "tables/storage/values/string_utils.h"

namespace storage
{

// The largest stored key: 4,106 bytes of fields and the 4-byte record-ID
// tail of a non-unique index. Key, range, bookmark and scratch buffers all
// take this size.
constexpr int KeyBufferSize = MaxKeyLength + 4;
using TKeyBuffer = std::array<uint8_t, KeyBufferSize>;

constexpr uint8_t PhysicalOrderPos = 255;
constexpr uint8_t NoIndexLoadedPos = 128;
constexpr int MaxIndexLevels = 64;
// A fetch that fails because another process changed the table restarts the
// operation; after this many restarts the operation keeps the read lock.
constexpr int MaxFetchRestarts = 3;
// Records GatherRecordsAhead reads after a step's own: first, and at most.
constexpr int FirstGatheredRecords = 8;
constexpr int MaxGatheredRecords = 64;

// The silent end of a write that the error callback chose to abort.
class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Callbacks of long operations, each with the client data handed back.
using pProgressCallback = void (*)(void *ClientData, uint16_t PercentDone);
using pDataLostCallback = void (*)(void *ClientData, uint8_t Cause, const std::string &ContextInfo,
                                   bool &Continue, bool &StopAsking);
enum TDataLossCause : uint8_t {
    dlUnknown = 0,
    dlKeyViolation = 1,
    dlValidityCheckFail = 2,
    dlFieldDeletion = 3,
    dlFieldConversion = 4
};

// What a flush writes, by name: the table's FlushBuffers takes them in an
// order of its own.
struct TFlushRequest {
    bool ForceFlush = false;
    bool AdjustBuffers = false;
    bool ForceDataHeader = false;
    bool ForceIndexHeader = false;
    bool ForceBlobHeader = false;
    bool ForceOSFlush = false;
};

class TDataCursor : public THandleObject, public StorageCursor, public DirectoryCursor
{
public:
    explicit TDataCursor(TDataDirectory *Owner, bool NoRemoteCall = false);
    ~TDataCursor() override;
    TDataCursor(const TDataCursor &) = delete;
    TDataCursor &operator=(const TDataCursor &) = delete;

    // ---- Life cycle (data_cursor.cpp)
    void Reset() override;
    // Gives every callback that is set the new client data.
    void CheckCallbacks(void *NewClientData) override;
    // The directory is going away: the cursor is reset and forgets it.
    void DetachFromDirectory() override;
    void OpenCursor(bool NoRemoteCall = false, bool InitializeOnly = false);
    void CloseCursor(bool FreeIfTemporary);
    void SetTableName(const std::string &Value);
    void SetErrorTableName(const std::string &Value);
    const std::string &TableName() const { return FTableName; }
    std::string ProperTableName() const;
    std::string ProperDataDirectoryName() const;
    [[noreturn]] void RaiseError(uint16_t ErrorCode, const std::string &Field = {},
                                 const std::string &Index = {}) const;
    void CheckError(uint16_t ErrorCode, const std::string &ErrorMsg) const;

    // ---- Field mappings: the logical fields a query result or a copy
    // shows; expression fields are placed behind the stored record.
    void SetFieldMapping(uint16_t NumberOfFields, const TFieldDefinition *FieldDefinitions);
    void SetDefaultFieldMapping();

    // ---- Change detection and read access
    void SynchLastUpdateStamps();
    bool PerformChangeDetection() const;
    void DetectChanges();
    void BeginReadAccess();
    void Refresh();
    void ForceRefresh();

    // ---- Locks (cursor_locks.cpp)
    void ReadLockTable();
    void ReadUnlockTable();
    bool TryReadLockTable() override;
    // Whether the operation under way holds the table's read lock.
    bool HoldsReadLock() const { return FReadLocked; }
    void WriteLockTable();
    void WriteUnlockTable();
    void LockTable();
    void UnlockTable();
    void LockRecord(int32_t RecordToLock);
    void UnlockRecord(int32_t RecordToUnlock);
    bool RecordIsLocked() const;
    bool TableIsLocked() const;
    bool LockSemaphore(int32_t SemaphoreToLock);
    bool UnlockSemaphore(int32_t SemaphoreToUnlock);
    void FlushBuffers(const TFlushRequest &Request);
    void FreeBuffers(bool AdjustBuffers, bool ReadHeaders, bool ReadIndexes);
    int64_t TableSize() const;

    // ---- What the table files ask
    int32_t GetReadAheadRecordCount(int32_t Limit, int Direction) override;
    int32_t GetReadAheadBlockCount(int32_t Limit) override;
    void DoLog(const std::string &Message) override;

    // ---- Header values, also of a closed cursor (cursor_header.cpp)
    int32_t LastAutoIncID() const;
    void SetLastAutoIncID(int32_t Value);
    int32_t BlobBlockSize() const;
    int32_t BlobBlockBufferSize() const { return BlobBlockSize() - TBlockHeader::Size; }
    int32_t IndexPageSize() const;
    int32_t IndexPageBufferSize() const { return IndexPageSize() - TPageHeader::Size; }
    int32_t LocaleID() const;
    uint16_t UserMajorVersion() const;
    uint16_t UserMinorVersion() const;
    std::string VersionNum() const;
    int32_t LastRecordID() const;
    int32_t NextFreeRecordNumber() const;

    // ---- Record headers of caller buffers
    static uint8_t GetRecordStatus(const uint8_t *RecordBuffer) { return RecordBuffer[0]; }
    static void PutRecordStatus(uint8_t Status, uint8_t *RecordBuffer) { RecordBuffer[0] = Status; }
    static int32_t GetRecordNo(const uint8_t *RecordBuffer);
    static void PutRecordNo(int32_t Value, uint8_t *RecordBuffer);
    static int32_t GetRecordID(const uint8_t *RecordBuffer);
    static void PutRecordID(int32_t Value, uint8_t *RecordBuffer);
    static TMD5Digest GetRecordHash(const uint8_t *RecordBuffer);
    static void PutRecordHash(const TMD5Digest &Value, uint8_t *RecordBuffer);

    // ---- Navigation (cursor_navigation.cpp)
    bool IsPhysicalNavigation() const { return FIndexPos == PhysicalOrderPos; }
    int32_t RecordCount() const;
    int32_t TotalRecordCount() const;
    int32_t RecordNumber() const;
    int32_t PhysicalRecordNumber() const;
    int32_t SequenceNumber() const { return FSequenceNumber; }
    void SetToBegin();
    void SetToEnd();
    bool SetToRecordNumber(int32_t Value);
    uint16_t GetNextRecord(uint8_t *RecordBuffer);
    uint16_t GetPriorRecord(uint8_t *RecordBuffer);
    void SetCurrentRecord(int32_t RecNumber);
    void SkipRecords(int32_t Count);
    void SetToSequenceNumber(int32_t Value);
    // True when the record had to be read from the file.
    bool RefreshCurrentRecord(int Direction);
    // In index order the records of the next keys lie anywhere in the file:
    // a step that had to read its record from disk reads those of the keys
    // after it on its leaf as well, so that the steps that follow find them
    // cached and need neither a lock nor a read of their own.
    void GatherRecordsAhead(int Direction);
    void VerifyCurrentRecord(int Direction);
    void RepositionCurrentRecord();
    void RefreshRangeAndFilters();
    // The same after one record was written or deleted: only its bit of
    // physical order changes.
    void RefreshRangeAndFilterUpdate(int32_t RecordNumber, bool InUse);
    bool IsEOF() const { return FEOF; }
    bool IsBOF() const { return FBOF; }

    // ---- Key search and ranges (cursor_search.cpp)
    bool Find(bool KeyProvided, const uint8_t *Buffer, int SearchFieldCount, bool IsSoftSeek,
              uint16_t PartialLength, uint8_t *NewRecordBuffer);
    bool Locate(uint16_t NumberOfFields, const uint16_t *Fields, const uint8_t *RecordBuffer,
                bool IsCaseInsensitive, uint16_t LastPartialLength, uint8_t *NewRecordBuffer);
    bool IndexAvailableForFields(uint16_t NumberOfFields, const uint16_t *Fields,
                                 bool IsCaseInsensitive, bool MatchDescending,
                                 int &AvailableIndexPos);
    bool CompareIndexDefinitions(const TIndexDefinition &First, const TIndexDefinition &Second,
                                 bool PartialFieldsMatch, bool DescendingFieldsMatch);
    bool CompareCurrentRecordToKey(const uint8_t *KeyBuffer, int CompareLength);
    void SetRange(bool KeysProvided, const uint8_t *BeginBuffer, int BeginFieldCount,
                  const uint8_t *EndBuffer, int EndFieldCount);
    void ResetRange();
    bool RangeInEffect() const { return FRangeInEffect; }
    bool FindKeyPosition(const uint8_t *Key, bool SoftSeek, bool KeepEnds);
    bool KeyExists(const uint8_t *Key);
    // Stands on the record another cursor of the table stands on (8710 when
    // this cursor's order does not hold it).
    void SetToDataCursor(TDataCursor &Source);

    // ---- Keys and the B-trees (cursor_btree.cpp)
    // Negative, 0 or positive over Length bytes of two keys of the current
    // index.
    int CompareKeys(const uint8_t *First, const uint8_t *Second, int Length) const
    {
        // Field by field the comparison would give the same answer: every
        // part compares its bytes in ascending order.
        if (FKeyAllAscending && FLocaleID == 0)
            return CompareAscendingBytes(First, Second, static_cast<size_t>(std::max(Length, 0)));
        return CompareKeysByField(First, Second, Length);
    }
    void AddKey(const uint8_t *Key, int32_t RecordNumber);
    void RemoveKey(const uint8_t *Key);
    void ReplaceKey(const uint8_t *OldKey, const uint8_t *NewKey, int32_t RecordNumber);
    [[noreturn]] void RaiseDuplicateKey() const;
    bool VerifyKey(const uint8_t *Key, int32_t RecordNumber);
    bool VerifyIndexPage(int32_t PageNumber, const uint8_t *FirstKey, int64_t ExpectedCount);
    std::string DumpIndex(int IndexPosToDump);
    int32_t GetRootPageNumber() const;
    // Sets in Bitmap the record numbers of the keys from KeyCounter of the
    // leaf Page on, up to EndKey, following the leaf chain. Page is the leaf
    // reached at the end (the caller releases it); Retry tells that a fetch
    // failed and the caller must start again.
    void MarkKeyRange(TPage *&Page, TDataBitmap &Bitmap, bool &Retry, int KeyCounter,
                      const uint8_t *EndKey);

    // ---- Space in an index's pages (cursor_index_space.cpp)
    struct TIndexSpace {
        int32_t InternalCount = 0;
        int64_t InternalSpace = 0;
        int32_t ExternalCount = 0;
        int64_t ExternalSpace = 0;
        int64_t KeyCount = 0;
    };
    // The bytes left free in the branch (internal) and leaf (external)
    // pages of an index, and the bytes its keys fill.
    TIndexSpace GetIndexFreeSpaceStats(int IndexPosToCheck);
    TIndexSpace GetIndexSpaceStats(int IndexPosToCheck);

    // ---- Indexes (cursor_indexes.cpp)
    uint8_t IndexPos() const { return FIndexPos; }
    void SetIndexPos(uint8_t Value);
    const std::string &IndexName() const { return FIndexName; }
    void SetIndexName(const std::string &Value);
    int IndexCount() const;
    uint16_t KeySize() const { return FKeySize; }
    bool KeyUnique() const { return FKeyUnique; }
    void GetKeyValues(const uint8_t *RecordBuffer, uint8_t *KeyBuffer) const;
    // The compare length of the first FieldCount key fields and a prefix
    // of PartialLength characters of the next one.
    int PartialKeyLength(int FieldCount, uint16_t PartialLength) const;
    // Fills the key beyond Length with the lowest or highest values.
    void FillKey(uint8_t *Key, int Length, bool Highest) const;

    // ---- Index management (cursor_index_builds.cpp)
    void AddPrimaryIndex(TIndexDefinition NewIndexDefinition, bool SuppressKeyViolation,
                         bool SendProgress, bool SendDataLost);
    void AddSecondaryIndex(TIndexDefinition NewIndexDefinition, bool SuppressKeyViolation,
                           bool SendProgress, bool SendDataLost);
    void DeleteIndex(const std::string &DeleteIndexName);
    void DeleteIndexByPos(int CurIndexPos, bool AddPrimaryIfNeeded, bool AdjustIndexDefinitions);
    void DeleteAllIndexes();
    void InternalBackupIndex();
    void InternalRestoreIndex(bool RemoveOnly, bool RemoveBackup);
    // Removes a record with its keys in the indexes before position
    // IndexCountToPurge.
    void PurgeRecord(int32_t RecordNumber, int IndexCountToPurge);

    // ---- Creating, deleting and renaming tables (cursor_create.cpp)
    void CheckExclusive() const;
    void CheckNotOpen() const;
    void CheckTransaction() const;
    // The definitions passed in are normalised in place.
    void CreateTable(int32_t NewLocaleID, uint16_t NewUserMajorVersion,
                     uint16_t NewUserMinorVersion, bool NewEncrypted,
                     const std::string &NewPassword, const std::string &NewDescription,
                     int32_t NewIndexPageSize, int32_t NewBlobBlockSize, int32_t NewLastAutoIncID,
                     const std::vector<std::string> *NewTextIndexStopWords,
                     const TCharSet &NewTextIndexSpaceChars,
                     const TCharSet &NewTextIndexIncludeChars, bool OverwriteExisting,
                     uint16_t NumberOfFields, TFieldDefinition *FieldDefinitions,
                     uint8_t NumberOfIndexes, TIndexDefinition *IndexDefinitions, bool LeaveOpen);
    void DeleteTable();
    void RenameTable(const std::string &NewTableName);
    int32_t GetMaxPageSize(uint16_t NumberOfFields, const TFieldDefinition *FieldDefinitions,
                           uint8_t NumberOfIndexes, TIndexDefinition *IndexDefinitions) const;
    void CheckTableDefinitions(int32_t LocaleID, bool Encrypted, const std::string &Password,
                               int32_t IndexPageSize, int32_t BlobBlockSize,
                               uint16_t NumberOfFields, TFieldDefinition *FieldDefinitions,
                               uint8_t NumberOfIndexes, TIndexDefinition *IndexDefinitions,
                               bool ExpressionFieldsAllowed) const;
    void CheckFieldDefinitions(bool AssignOffsets, uint16_t NumberOfFields,
                               bool ExpressionFieldsAllowed,
                               TFieldDefinition *FieldDefinitions) const;
    void CheckIndexDefinitions(int32_t IndexPageSize, uint8_t NumberOfIndexes,
                               TIndexDefinition *IndexDefinitions, uint16_t NumberOfFields,
                               const TFieldDefinition *FieldDefinitions) const;

    // ---- Callbacks of long operations
    void SetSteppedProgressCallback(void *ClientData, pSteppedProgressCallback Callback);
    void SetLogCallback(void *ClientData, pLogCallback Callback);
    void SetProgressCallback(void *ClientData, pProgressCallback Callback);
    void SetDataLostCallback(void *ClientData, pDataLostCallback Callback);
    void DoSteppedProgress(const std::string &Step, uint16_t PercentDone);
    void DoProgress(uint16_t PercentDone);
    void DoDataLost(uint8_t Cause, const std::string &ContextInfo, bool &Continue,
                    bool &StopAsking);
    uint16_t ProgressPercent() const;

    // ---- Text-index parameters (cursor_text_params.cpp)
    void GetTextIndexParams();
    const TLocaleStringList &TextStopWords();
    std::vector<std::string> StopWordList();
    TCharSet TextSpaceChars();
    TCharSet TextIncludeChars();
    // An absent list clears the stop words.
    void SetTextIndexParams(const std::vector<std::string> *StopWords, const TCharSet &SpaceChars,
                            const TCharSet &IncludeChars);
    void ReadTextIndexParams();
    void WriteTextIndexParams();

    // ---- The reply copy: length-prefixed items after a 27-byte header
    static constexpr int ReplyHeaderSize = 27;
    void SetLocalReply(std::vector<uint8_t> Reply);
    // The next item into Destination (at most Capacity bytes); its length.
    int32_t LocalUnpack(void *Destination, int32_t Capacity);
    int32_t LocalSkip();
    int32_t LocalRemaining() const;

    // ---- Records (cursor_records.cpp)
    void ClearRecord(uint8_t *RecordBuffer) const;
    void InitRecord(uint8_t *RecordBuffer);
    void CheckRecordValidity(const uint8_t *RecordBuffer);
    void SetAutoIncFields(uint8_t *RecordBuffer, bool Increment);
    void SetRecordID(uint8_t *RecordBuffer, bool Increment);
    TMD5Digest CalcRecordHash(const uint8_t *RecordBuffer);
    uint16_t GetCurrentRecord(uint8_t *RecordBuffer, bool LockIt);
    // The current record's values without its AUTOINC values: 0 or 8709.
    uint16_t CloneCurrentRecord(uint8_t *RecordBuffer);
    void AppendRecord(uint8_t *RecordBuffer, bool RefreshFilter = true, bool SetRecordHash = true,
                      bool SkipKeyChecks = false, bool SkipAutoInc = false,
                      bool CopyRecordNo = false);
    void ModifyRecord(uint8_t *RecordBuffer, bool UnlockIt = true, bool RefreshFilter = true,
                      bool SkipKeyChecks = false);
    void CancelRecord();
    void DeleteRecord(uint8_t *RecordBuffer, bool RefreshFilter = true);

    // ---- Bookmarks (cursor_bookmarks.cpp)
    int BookmarkSize() const { return IsPhysicalNavigation() ? 4 : FKeySize; }
    void GetBookmark(uint8_t *BookmarkBuffer) const;
    void ClearBookmark(uint8_t *BookmarkBuffer) const;
    int CompareBookmarks(const uint8_t *First, const uint8_t *Second) const;
    bool SetToBookmark(const uint8_t *BookmarkBuffer, bool NearSet,
                       bool SuppressChangeDetection = false);

    // ---- Fields (cursor_fields.cpp)
    int FieldCount() const { return FFieldCount; }
    int RecordSize() const { return FRecordSize; }
    bool GetField(int FieldNum, const uint8_t *RecordBuffer, bool &IsBlank,
                  void *FieldBuffer) const;
    // A computed field is only written with WriteToExpressions; writing any
    // other field evaluates the computed ones again.
    void PutField(int FieldNum, uint8_t *RecordBuffer, const void *FieldBuffer,
                  bool BlobEmpty = false, bool WriteToExpressions = false);
    void CalculateExpressionFields(uint8_t *RecordBuffer);
    TFieldDefinition *GetFieldDefinitionByPos(int FieldIndex) const;
    TFieldDefinition *GetFieldDefinitionByName(const std::string &NameOfField) const;
    bool FieldExists(const std::string &NameOfField) const;
    // The position of a field, 0 when the cursor has none of that name.
    int FieldPosByName(const std::string &NameOfField) const;
    bool HasValidityChecks() const { return FHasValidityChecks; }
    bool HasDefaultValues() const { return FHasDefaultValues; }
    bool HasAutoIncFields() const { return FHasAutoIncFields; }

    // ---- BLOBs, text index and table properties (cursor_blobs.cpp,
    //      cursor_text_index.cpp, cursor_properties.cpp)
    // A record buffer holding an open BLOB has the buffer's handle, negated,
    // where the chain's first block number is stored.
    static constexpr int MaxBlobBuffers = 256;
    enum TBlobOpenMode : uint8_t { bmRead = 1, bmReadWrite = 2, bmCopy = 3 };
    void OpenBlob(uint16_t FieldNum, uint8_t *RecordBuffer, uint8_t Mode, bool UsePhysicalFields,
                  bool SystemBlob, int32_t &NewSize);
    void FreeBlob(uint16_t FieldNum, uint8_t *RecordBuffer, bool UsePhysicalFields,
                  bool SystemBlob);
    void GetBlob(uint16_t FieldNum, const uint8_t *RecordBuffer, int32_t Offset, void *Buffer,
                 int32_t ReadBytes, int32_t &ActualBytes, bool UsePhysicalFields);
    void PutBlob(uint16_t FieldNum, uint8_t *RecordBuffer, int32_t Offset, const void *Buffer,
                 int32_t WriteBytes, bool UsePhysicalFields);
    void TruncateBlob(uint16_t FieldNum, uint8_t *RecordBuffer, int32_t NewBytes,
                      bool UsePhysicalFields);
    void GetBlobSize(uint16_t FieldNum, const uint8_t *RecordBuffer, int32_t &Size,
                     bool UsePhysicalFields);
    bool ValidBlobHandle(uint16_t FieldNum, const uint8_t *RecordBuffer, bool UsePhysicalFields);
    TBlobBuffer *FindBlobBuffer(int32_t Handle) const;
    void DeleteAllBlobs(uint8_t *RecordBuffer);
    void CopyBlobBlocks(const uint8_t *SourceRecordBuffer, uint8_t *DestRecordBuffer,
                        bool UsePhysicalFields);
    void UpdateBlobBlocks(uint8_t *RecordBuffer, bool ReuseBlockNumbers, bool UsePhysicalFields);
    void UpdateBlobSignatures(uint8_t *RecordBuffer, bool UsePhysicalFields);
    void CancelAllBlobs(uint8_t *RecordBuffer);
    void FreeAllBlobs(bool ForceFree);
    void CreateBlobCopies(uint8_t *RecordBuffer, bool UsePhysicalFields);
    int OpenBlobCount() const;

    void BuildTextWordList(const std::string &FieldName, bool PartialWords, bool Occurrences,
                           TWordList &WordList, int32_t WordBufferSize, const char *WordBuffer);
    bool IsTextIndexField(int FieldNum) const;
    bool TextSearch(int FieldNum, const std::string &FieldName, const char *SearchWordBuffer,
                    int32_t SearchWordBufferSize, const char *ValueWordBuffer,
                    int32_t ValueWordBufferSize);
    int32_t TextOccurs(int FieldNum, const std::string &FieldName, const char *SearchWordBuffer,
                       int32_t SearchWordBufferSize, const char *ValueWordBuffer,
                       int32_t ValueWordBufferSize);
    void AddNewRecordTextIndexWords(const uint8_t *Record);
    void UpdateTextIndexWords(const uint8_t *Record, const uint8_t *OldRecord);
    void DeleteTextIndexWords(const uint8_t *Record);
    void AddTextIndexWords(const uint8_t *Record);
    bool VerifyTextIndexWords(const uint8_t *Record);
    bool HasTextIndex() const;

    // ---- Whole-table operations (cursor_table_copies.cpp,
    //      cursor_repair.cpp, cursor_alter.cpp, cursor_upgrade.cpp)
    // The folder in which optimize and alter build a new table: the
    // in-memory database for an in-memory table, else the table's own folder
    // when the engine keeps temporary tables there, else the session's
    // private folder. The caller closes it again.
    TDataDirectory *OpenTempDataDirectory() const;
    // The result counts the records written into the new table.
    int32_t OptimizeTable(const std::string &OptimizeIndexName, bool SuppressBackups,
                          bool SendProgress);
    void CopyTable(const std::string &NewDataDirectoryName, const std::string &NewTableName,
                   bool CopyIndexes, bool SendProgress, bool CopyData);
    void EmptyTable();
    void EmptyIndex();
    // Checks every part of a closed table and, unless VerifyOnly, mends what
    // it finds; true when nothing was wrong. Findings go to the log.
    bool RepairTable(bool VerifyOnly, bool FixBlobSignatures, bool SendProgress, bool SendLog,
                     bool ForceIndexRebuild, bool RecoverDeletedRecords);
    // During a run: whether a record ID was met, and where it is or belongs.
    bool FindRecordID(int32_t ID, int32_t &Index) const;
    // During a run: checks (and, repairing, mends) one BLOB chain; a
    // reference to drop comes back as 0 in FirstBlock.
    bool VerifyBlobChain(bool VerifyOnly, int32_t &FirstBlock, bool FixBlobSignatures,
                         int32_t RecordID, int32_t PhysicalRecordNumber, int32_t Signature);
    int64_t GetBlobSpaceUsed();
    // Gives a closed table new properties, fields (matched by FieldNum) and
    // indexes; the definitions passed in are normalised in place.
    void AlterTable(int32_t NewLocaleID, uint16_t NewUserMajorVersion, uint16_t NewUserMinorVersion,
                    bool NewEncrypted, const std::string &NewPassword,
                    const std::string &NewDescription, int32_t NewIndexPageSize,
                    int32_t NewBlobBlockSize, int32_t NewLastAutoIncID,
                    const std::vector<std::string> *NewTextIndexStopWords,
                    const TCharSet &NewTextIndexSpaceChars,
                    const TCharSet &NewTextIndexIncludeChars, bool SuppressBackups,
                    bool SendProgress, bool SendDataLost, uint16_t NumberOfFields,
                    TFieldDefinition *FieldDefinitions, uint8_t NumberOfIndexes,
                    TIndexDefinition *IndexDefinitions);
    static bool FieldDefinitionChanged(const TFieldDefinition &Current,
                                       const TFieldDefinition &New);
    // Key fields of Current are positions, those of New field numbers of
    // the new definitions (9985 for one that none has).
    bool IndexDefinitionChanged(const TIndexDefinition &Current, const TIndexDefinition &New,
                                uint16_t NumberOfFields,
                                const TFieldDefinition *FieldDefinitions) const;
    static void MapKeyFieldsToPositions(TIndexDefinition &Index, uint16_t NumberOfFields,
                                        const TFieldDefinition *FieldDefinitions);
    // Converts a closed table of an older format version in place; the old
    // files stay under the upgrade extensions.
    void UpgradeTable(bool SendProgress, bool SendLog);
    // A default, minimum or maximum text of an older version (written in the
    // table locale's formats) in the engine's own forms.
    static std::string UpgradeConstraintText(const std::string &Text, uint8_t DataType);
    static TMD5Digest CalcUpgradeRecordHash(const uint8_t *Record, uint8_t *HashImage,
                                            const std::vector<TFieldDefinition> &Fields,
                                            int32_t RecordLength);
    // Whether an index's key fields are all among the first FieldCount
    // fields (or are the record-ID and record-hash pseudo fields): the
    // indexes a copy of the fields can keep.
    static bool KeyFieldsWithin(const TIndexDefinition &Index, int FieldCount);

    // ---- Delimited text (cursor_import_export.cpp): a null entry skips
    // its column; with ReadHeaders the first line names the columns.
    int32_t ImportTable(const std::string &FileToImport, char Delimiter,
                        const std::vector<const TFieldDefinition *> &FieldDefinitions,
                        const std::string &DateFormat, const std::string &TimeFormat,
                        char DecSeparator, bool ReadHeaders, bool SendProgress);
    int32_t ExportTable(const std::string &ExportToFile, char Delimiter,
                        const std::vector<const TFieldDefinition *> &FieldDefinitions,
                        const std::string &DateFormat, const std::string &TimeFormat,
                        char DecSeparator, bool WriteHeaders, bool SendProgress);

    // ---- Streams (cursor_streams.cpp): a table's records in one block of
    // memory, with the field list that lets another table load them.
    enum TStreamMode : uint8_t { smRecords = 0, smPhysical = 1, smChanges = 2 };
    void SaveToStream(std::vector<uint8_t> &DestBuffer, uint8_t Mode, bool SendProgress);
    void LoadFromStream(const uint8_t *SourceBuffer, int64_t SourceBufferSize, uint8_t Mode,
                        bool SendProgress, bool SendErrors);

    // ---- Cached updates (cursor_cached_updates.cpp): a private in-memory
    // copy of the records, edited instead of the table and applied later.
    enum TUpdateType : uint8_t { utInsert = 0, utUpdate = 1, utDelete = 2 };
    // Response: 0 fail, 1 abort, 2 retry, any other value skips the change.
    using pCacheErrorCallback = void (*)(void *ClientData, int32_t RecordNumber, int32_t RecordSize,
                                         uint8_t *RecordBuffer, uint8_t *OldRecordBuffer,
                                         const std::exception_ptr &E, uint8_t OperationType,
                                         bool Retrying, uint8_t &Response);
    TDataCursor *GetCachedUpdatesCursor();
    void PopulateCachedUpdates();
    void ApplyCachedUpdatesToCursor(TDataCursor &DestCursor, bool SendErrors);
    void SetCacheErrorCallback(void *ClientData, pCacheErrorCallback Callback);
    void CacheError(int32_t RecordNumber, uint8_t *RecordBuffer, uint8_t *OldRecordBuffer,
                    const std::exception_ptr &E, uint8_t OperationType, bool Retrying,
                    uint8_t &Response);
    void FreeCachedUpdatesCursor();
    bool CachedUpdates() const { return FCachedUpdates; }
    void SetCachedUpdates(bool Value) { FCachedUpdates = Value; }

    // The data header, of a closed table read from its data file (format
    // versions 0 to 6); an encrypted table's password from the session,
    // which is asked for it when it holds none (10498 on refusal).
    void GetDataHeader(TDataHeader &Header, std::string &Password);
    TDataHeader ReadDataHeader() const;
    // Physical counts answer 0 for a closed cursor.
    int32_t GetPhysicalRecordsUsed() const;
    int32_t GetPhysicalPagesUsed() const;
    int32_t GetPhysicalBlocksUsed() const;
    std::string GetDescription() const;
    double GetLastUpdated() const;
    bool GetEncrypted() const;
    std::string GetPassword() const;

    // ---- Properties
    TDataDirectory *DataDirectory() const { return FDataDirectory; }
    TDataTable *DataTable() const { return FDataTable; }
    bool IsOpen() const { return FIsOpen; }
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool Value) { FExclusive = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool MarkedReadOnly() const { return FMarkedReadOnly; }
    bool SourceTable() const { return FSourceTable; }
    void SetSourceTable(bool Value) { FSourceTable = Value; }
    bool ResultSet() const { return FResultSet; }
    void SetResultSet(bool Value) { FResultSet = Value; }
    bool Temporary() const { return FTemporary; }
    void SetTemporary(bool Value) { FTemporary = Value; }
    bool SystemOpen() const { return FSystemOpen; }
    void SetSystemOpen(bool Value) { FSystemOpen = Value; }
    void SetRepairing(bool Value) { FRepairing = Value; }
    void SetSuppressRecordIDs(bool Value) { FSuppressRecordIDs = Value; }
    void SetSuppressTriggers(bool Value) { FSuppressTriggers = Value; }
    // Appends store the record alone, the caller building every index
    // afterwards (a table being rebuilt, open to nobody else).
    void SetKeysAddedLater(bool Value) { FKeysAddedLater = Value; }
    void SetNoCursorChangeDetection(bool Value) { FNoCursorChangeDetection = Value; }
    bool FiltersInEffect() const { return FFiltersInEffect; }
    const uint8_t *CurrentRecordBuffer() const { return FCurrentRecord->Buffer(); }
    // The record object that the components hand to trigger and error
    // events; owned, freed with the cursor.
    void *CallbackRecordObject() const { return FCallbackRecordObject.get(); }
    void SetCallbackRecordObject(void *Value, void (*Deleter)(void *))
    {
        FCallbackRecordObject = std::unique_ptr<void, void (*)(void *)>(Value, Deleter);
    }
    int32_t ReadAheadRecords() const { return FReadAheadRecords; }
    void SetReadAheadRecords(int32_t Value) { FReadAheadRecords = Value; }
    int32_t TotalReadAheads() const { return FTotalReadAheads; }
    bool Detached() const { return FDataDirectory == nullptr; }

    // ---- Filters (cursor_filters.cpp; bitmaps in filter_bitmaps.cpp, the
    // optimizer in filter_optimizer.cpp)
    static constexpr int MaxFilters = 64;
    // A filter from a text, a prepared tree (NextToken, owned by the filter
    // with FreeTokens) or a callback; inactive.
    void AddFilter(void *ClientData, const std::string &FilterExpr, int32_t &FilterHandle,
                   bool NoPartialMatch, bool CaseInsensitive, bool CalculateCosts, bool UseExisting,
                   pFilterFunction FilterCallBack, bool FreeTokens, cursor::TExpToken *NextToken);
    TFilter &FindFilter(int32_t FilterHandle) const;
    // Handle 0: every filter.
    void DropFilter(int32_t FilterHandle, bool NoRemoteCall = false);
    void ActivateFilter(int32_t FilterHandle);
    void DeactivateFilter(int32_t FilterHandle);
    cursor::TOptimizeLevel FilterOptimizeLevel() const;
    int FilterCount() const { return static_cast<int>(FFilters.size()); }
    // Keys in the sorted list of the records that pass (0: no list).
    int FilterKeyCount() const { return static_cast<int>(FFilterKeys.size()); }
    double FilterExecutionTime() const { return FFilterExecutionTime; }
    bool HasActiveCallbackFilter() const;
    cursor::TExpTokenPtr ParseFilterExpression(const std::string &FilterExpr) const;
    // Raises 10051 unless the expression is Boolean.
    void VerifyFilterExpression(cursor::TExpToken &Expression) const;
    bool VerifyFilterField(cursor::TExpToken &FieldToken) const;
    // Comparisons with the field on the right turned round.
    static void NormalizeFilterComparisons(cursor::TExpToken &Expression);
    // Evaluates a filter's tree (or a part of it) on a record buffer.
    bool EvaluateFilterNode(cursor::TExpToken &Node, const uint8_t *RecordBuffer);

    // The optimizer: levels, counts and costs of a prepared tree's nodes.
    cursor::TOptimizeLevel GetExpressionOptimizeLevel(cursor::TExpToken &Token,
                                                      bool CalculateCosts);
    // Moves the cheapest conjunct of AND chains to the left; true when the
    // tree changed.
    bool RewriteExpression(cursor::TExpToken &Token, bool UseCosts);
    // Makes the index with the smallest keys that starts with the field
    // current; false (index unchanged) when there is none.
    bool ChangeToIndexForFields(int FieldNum, bool IsCaseInsensitive, bool AnyIndex);
    // Keys of the current index that satisfy the comparison.
    int32_t GetOptimizationCount(cursor::TExpOperator Operator, const cursor::TExpToken &FieldToken,
                                 int32_t PartialLength, const cursor::TExpToken *ConstantToken);
    int32_t CountKeysInRange(const uint8_t *BeginKey, const uint8_t *EndKey);
    // The fewest text-index keys of one usable search word; the record count
    // when no word is usable.
    int32_t GetTextSearchOptimizationCount(int FieldNum, const std::string &FieldName,
                                           const std::string &Words);

private:
    int CompareKeysByField(const uint8_t *First, const uint8_t *Second, int Length) const;
    friend class TCursorReadAccess;
    friend class TCursorWriteAccess;

    // ---- Storage access (cursor_storage.cpp)
    bool GetPage(int32_t PageNum, TPage *&Page);
    // For the writers, who hold the write lock: a fetch cannot fail.
    TPage *FetchPage(int32_t PageNum);
    void PutPage(TPage *Page);
    bool GetRootPage(TPage *&Page, bool &Retry);
    void SetRootPageNumber(int32_t Value);
    TPage *AllocatePage();
    TPage *AllocateParamPage();
    TPage *FetchParamPage(int32_t PageNum);
    int32_t LocalItemLength() const;
    void AddToFreePageChain(TPage *Page);
    bool GetRecord(int32_t RecordNum, bool ReadAhead, bool KeepOriginal, TRecord *&Record,
                   int Direction);
    TRecord *FetchRecord(int32_t RecordNum);
    void PutRecord(TRecord *Record);
    TRecord *AllocateRecord();
    void AddToFreeRecordChain(TRecord *Record);
    [[noreturn]] void RaiseIndexCorrupt() const;
    // Runs Body until it succeeds (true); a false answer means a fetch
    // failed because another process changed the table.
    template <class TBody> void WithRestarts(TBody Body);
    void EnsureOperationReadLock();
    // A lookup may read the files without the table's read lock while no
    // writer is at work: Stamp is the data header's stamp it reads by.
    bool MayReadOptimistically(int32_t &Stamp) const;
    // Runs Body without the read lock; true when the stamp did not move
    // meanwhile, so that what Body read was whole. Otherwise the table's
    // read lock is held and the caches are dropped, for the caller to run
    // its operation again under the lock.
    template <class TBody> bool ReadOptimistically(int32_t Stamp, TBody Body);
    void AfterTornRead();
    bool FindUnderAccess(bool KeyProvided, const uint8_t *Buffer, int SearchFieldCount,
                         bool IsSoftSeek, uint16_t PartialLength, uint8_t *NewRecordBuffer);

    // ---- Navigation internals
    void ClearPosition();
    void GotoFirstRecord();
    void GotoLastRecord();
    bool TryGotoFirst();
    bool TryGotoLast();
    bool TrySkip(int32_t Count, bool &Restart);
    bool TrySetToSequenceNumber(int32_t Value);
    void SetToPhysicalRecord(int32_t Value);
    void RepositionPhysical();
    void RepositionByKey();
    bool RecordPasses() const;
    bool KeyRecordPasses(const TPage &Page, int KeyCounter) const;
    bool StepNext(TPage *&Page, int &KeyCounter, bool &Failed);
    bool StepPrior(TPage *&Page, int &KeyCounter, bool &Failed);
    bool InRange(const uint8_t *Key) const;
    void StorePosition(const TPage &Leaf, int KeyCounter, int32_t Sequence);
    // Whether FCurrentPage is still a copy of the cached leaf Leaf, and
    // noting that it was just copied from it.
    bool CopiesCachedLeaf(const TPage &Leaf);
    void NoteCachedLeaf(const TPage &Leaf);
    void RefreshPhysicalBitmap();
    void RefreshRange();
    void ClearRange();
    int32_t CountPhysicalReadAhead(int32_t Limit, int Direction) const;
    // Records from Current on whose bits are set, small gaps stepped over.
    static int32_t CountBitRun(const TDataBitmap &Bitmap, int32_t Current, int32_t Limit,
                               int Direction);

    // ---- Descents
    enum class TDescentRule { First, Last, LowerBound, UpperBound };
    // Descends to a leaf. Entry is 1..keys, or keys + 1 (LowerBound: every
    // key of the leaf lies below Key) or 0 (UpperBound: every key lies
    // above it). The leaf comes back fetched.
    bool Descend(TDescentRule Rule, const uint8_t *Key, TPage *&Leaf, int &Entry,
                 int32_t &Sequence);
    // Moves a LowerBound or UpperBound answer that lies outside its leaf
    // onto the neighbouring leaf; false when there is none (the position
    // stays at the leaf's edge).
    bool SettleEntry(TPage *&Leaf, int &Entry, int32_t &Sequence, bool &Failed);
    int LastEntryNotAbove(const TPage &Page, const uint8_t *Key) const;
    int FirstEntryNotBelow(const TPage &Page, const uint8_t *Key) const;

    // ---- B-tree internals
    int GetLevelKeyCounter() const { return FIndexKeyCounters[FCurIndexLevel]; }
    void SetLevelKeyCounter(int Value) { FIndexKeyCounters[FCurIndexLevel] = Value; }
    int32_t GetLevelParentPage() const { return FParentPages[FCurIndexLevel]; }
    void SetLevelParentPage(int32_t Value) { FParentPages[FCurIndexLevel] = Value; }
    void IncIndexLevel();
    void DecIndexLevel();
    void ClearLevelPath();
    void InsertIntoPage(TPage *Page, const uint8_t *Key, int32_t LowerKeyCount, int32_t Number);
    void UpdateParentKey(const uint8_t *Key);
    void SplitPage(TPage *Page);
    void FitCompressedSplit(TPage *Old, TPage *New);
    void DeleteFromPage(TPage *Page);
    void RebalanceBranch(TPage *Page);
    void DumpPage(int32_t PageNumber, std::string &Out, int Depth);
    // Every page of the tree of index IndexPos, in entry order, under the
    // read lock.
    void ForEachIndexPage(int IndexPos, const std::function<void(const TPage &)> &Visit);

    // ---- Indexes
    void AddIndex(TIndexDefinition Definition, bool Primary, bool SuppressKeyViolation,
                  bool SendProgress, bool SendDataLost);
    void CheckExclusiveWritable() const;
    void FreeIndexPages(int32_t PageNumber, int Depth);
    void RebuildAutomaticPrimaryIndex();
    void SwitchIndex(uint8_t Position);
    void LoadIndexInfo();
    void RebuildPrimaryIndex();
    bool KeyDescendingField(int KeyField) const;

    // ---- Records
    void CallTrigger(uint8_t TriggerType, uint8_t *OldRecord, uint8_t *Record, int32_t Number);
    // Runs one write; the error callback may ask to run it again.
    template <class TWrite>
    void WriteWithErrorCallback(uint8_t ErrorType, uint8_t *RecordBuffer, int32_t RecordNumber,
                                TWrite Write);
    void CheckKeysUnique(const uint8_t *RecordBuffer, const uint8_t *OldRecordBuffer);
    void CheckNotReadOnly() const;
    const TFieldDefinition &PhysicalField(int Pos) const;
    void WriteFieldValue(const TFieldDefinition &Field, uint8_t *RecordBuffer,
                         const void *FieldBuffer, bool BlobEmpty) const;

    void PlaceMappedFields();
    void SizeRecordBuffers();

    // ---- BLOB and text-index internals
    const TFieldDefinition &BlobField(uint16_t FieldNum, bool UsePhysicalFields) const;
    int32_t BlobHandleFromField(const TFieldDefinition &Field, const uint8_t *RecordBuffer) const;
    TBlobBuffer &OpenedBlob(uint16_t FieldNum, const uint8_t *RecordBuffer,
                            bool UsePhysicalFields) const;
    void StoreBlobHandle(const TFieldDefinition &Field, uint8_t *RecordBuffer,
                         const TBlobBuffer &Buffer) const;
    void ReleaseBlob(const TFieldDefinition &Field, uint8_t *RecordBuffer, TBlobBuffer &Buffer);
    void DisposeBlobBuffer(TBlobBuffer *Buffer);
    void ReadBlobBuffer(TBlobBuffer &Buffer, bool &Mismatch);
    void WriteBlobBuffer(TBlobBuffer &Buffer);
    void ClearBlobChain(TBlobBuffer &Buffer);
    bool WriteBlobBuffers();
    void ReleaseBlobBuffers(uint8_t *RecordBuffer, bool UsePhysicalFields);
    // The BLOB steps of a record write, after its keys and text words.
    bool WriteRecordBlobs(uint8_t *RecordBuffer);
    bool TakesPartInWrite(const TBlobBuffer &Buffer) const;
    // A record that is deleted or purged: its BLOBs emptied and its text
    // words removed; RecordBuffer is its image, which takes the new BLOB
    // signatures.
    void EmptyLeavingRecord(uint8_t *RecordBuffer);
    TBlock *FetchBlock(int32_t BlockNum, int32_t BlocksExpected);
    TBlock *AllocateBlock();
    void ValidateNextBlock(int32_t BlockNum) const;
    // The blocks between two offsets of a BLOB's data, at least 1.
    int32_t GetBlobBlocksNeeded(int64_t EndOffset, int64_t StartOffset) const;
    std::vector<const TFieldDefinition *> TextIndexFields() const;
    void TextIndexKey(int16_t FieldNum, const std::string &Word, int32_t RecordID,
                      uint8_t *Key) const;
    bool IsStopWord(const std::string &Word);
    TWordList ValueWords(const std::string &FieldName, const char *Buffer, int32_t Bytes,
                         bool Occurrences);
    void AddValueTextIndexWords(int16_t FieldNum, const std::string &FieldName,
                                int32_t RecordNumber, int32_t RecordID, int32_t InBytes,
                                const char *InBuffer);
    void DeleteValueTextIndexWords(int16_t FieldNum, const std::string &FieldName, int32_t RecordID,
                                   int32_t InBytes, const char *InBuffer);
    bool VerifyValueTextIndexWords(int16_t FieldNum, const std::string &FieldName,
                                   int32_t RecordNumber, int32_t RecordID, int32_t InBytes,
                                   const char *InBuffer);
    bool UpdateValueTextIndexWords(int16_t FieldNum, const std::string &FieldName,
                                   int32_t RecordNumber, int32_t OldRecordID, int32_t NewRecordID,
                                   int32_t OldBytes, const char *OldBuffer, int32_t NewBytes,
                                   const char *NewBuffer);
    // Runs Body for the value of every text-indexed field of Record: a
    // string's text, or the contents of the field's dirty BLOB buffers.
    template <class TBody> void ForEachTextValue(TBody Body);
    class TIndexRestore;

    std::unique_ptr<void, void (*)(void *)> FCallbackRecordObject{nullptr, nullptr};
    THandleObjects FBlobBuffers{MaxBlobBuffers, false};
    // While a record is written: the buffer holding the handles of the BLOBs
    // that go into it. A BLOB open for another record must not lend the
    // written one its chain.
    const uint8_t *FBlobWriteRecord = nullptr;

    TDataDirectory *FDataDirectory;
    TDataTable *FDataTable = nullptr;
    std::string FTableName;
    std::string FErrorTableName;
    int32_t FLastDataUpdateStamp = 0;
    int32_t FLastIndexUpdateStamp = 0;
    int32_t FLastBlobUpdateStamp = 0;
    bool FIsOpen = false;
    bool FExclusive = false;
    bool FReadOnly = false;
    bool FMarkedReadOnly = false;
    bool FResultSet = false;
    bool FSourceTable = false;
    bool FTemporary = false;
    bool FSystemOpen = false;
    bool FRepairing = false;
    // A repair (not a verification) opens the table: damaged files that
    // can be remade are.
    bool FRepairMends = false;
    bool FAlteringStructure = false;
    bool FSuppressRecordIDs = false;
    bool FSuppressTriggers = false;
    bool FKeysAddedLater = false;
    std::unique_ptr<TRecord> FCurrentRecord;
    std::unique_ptr<TRecord> FLastRecord;
    std::unique_ptr<TRecord> FScratchRecord;
    std::unique_ptr<TRecord> FHashRecord;
    int32_t FSequenceNumber = 0;
    std::unique_ptr<TPage> FCurrentPage;
    // The cached leaf FCurrentPage was last copied from. The copy stands for
    // it while the leaf stays clean and the index file neither wrote a page
    // nor found another writer's change: a walk that stays on a leaf then
    // need not copy it at every step.
    struct TLeafSource {
        const TPage *Leaf = nullptr;
        int32_t Writes = 0;
        int32_t Stamp = 0;
    } FCurrentPageSource;
    int FCurKeyCounter = 0;
    int FCurIndexLevel = 1;
    std::array<int32_t, MaxIndexLevels + 1> FParentPages{};
    std::array<int32_t, MaxIndexLevels + 1> FIndexKeyCounters{};
    int32_t FCurRecordNumber = 0;
    std::string FIndexName;
    uint8_t FIndexPos = NoIndexLoadedPos;
    uint16_t FKeySize = 0;
    uint8_t FKeyFieldCount = 0;
    std::array<int16_t, TIndexDefinition::MaxKeyFields> FKeyFields{};
    uint8_t FKeyCompressionType = 0;
    bool FKeyDescending = false;
    // No field of the current key sorts descending: under locale 0 a key
    // compares as one run of bytes.
    bool FKeyAllAscending = false;
    bool FKeyUnique = false;
    bool FKeyCaseInsensitive = false;
    std::array<const TFieldDefinition *, TIndexDefinition::MaxKeyFields> FKeyFieldDefinitions{};
    std::array<bool, TIndexDefinition::MaxKeyFields> FKeyDescendingFields{};
    bool FNoKeyStatistics = false;
    bool FEOF = false;
    bool FBOF = false;
    int32_t FBeginSequenceNumber = 0;
    int32_t FEndSequenceNumber = 0;
    int32_t FFilterRecordCount = 0;
    TKeyBuffer FBeginBuffer{};
    TKeyBuffer FEndBuffer{};
    bool FRangeInEffect = false;
    bool FFiltersInEffect = false;
    TDataBitmap FFilterBitmap;
    std::vector<std::unique_ptr<TFieldDefinition>> FFieldDefinitions;
    int32_t FLocaleID = 0;
    int FFieldCount = 0;
    int FRecordSize = 0;
    bool FHasValidityChecks = false;
    bool FHasDefaultValues = false;
    bool FHasExpressionFields = false;
    bool FHasAutoIncFields = false;
    bool FCalculatingFields = false;

    // ---- Filters
    friend class TFilter;
    struct TFilterSet;
    struct TKeyCondition;
    struct TSavedIndex;
    void UpdateFiltersInEffect();
    bool HasActiveFilters() const;
    void UpdateFilterBitmap(TFilter &Filter);
    void UpdateAllFilterBitmaps();
    void UpdateFilterRecordCount();
    void UpdateRangeBitmap();
    void FilterNodeSet(cursor::TExpToken &Node, TFilterSet &Set);
    void IndexNodeSet(cursor::TExpToken &Node, TFilterSet &Set);
    // The text-index keys of one search word: a whole word or a prefix.
    struct TWordRange {
        TKeyBuffer Begin{};
        TKeyBuffer End{};
    };
    // With the text index current.
    std::vector<TWordRange> TextSearchRanges(int FieldNum, const std::string &FieldName,
                                             const std::string &Words);
    void TextSearchSet(const cursor::TExpToken &Search, TFilterSet &Set);
    static int32_t FilterTextSearch(void *DataSource, bool Occurs, const cursor::TExpToken &Field,
                                    const std::string &Words);
    // The records of the current index's keys that satisfy Condition.
    void ConditionBitmap(const TKeyCondition &Condition, TDataBitmap &Bitmap);
    bool BuildKeyCondition(cursor::TExpOperator Operator, int FieldNum, int32_t PartialLength,
                           const cursor::TExpToken *Constant, TKeyCondition &Condition) const;
    bool KeyMeetsCondition(const uint8_t *Key, const TKeyCondition &Condition) const;
    // Keys from Start on, in the current index, until Visit says stop.
    template <class TVisit> void WalkKeys(const uint8_t *Start, TVisit Visit);
    void LiveRecords(TDataBitmap &Bitmap);
    // Reads the records whose bits are set and clears those that are
    // deleted or fail.
    template <class TTest> void ScanRecords(TDataBitmap &Bitmap, TTest Test);
    TSavedIndex SaveIndex() const;
    void RestoreIndex(const TSavedIndex &Saved);
    // The record just written or deleted, in the range and filter bitmaps.
    void UpdateRecordInRangeAndFilters(int32_t RecordNumber, bool InUse);
    // ---- The sorted key list of a very selective filter
    // (filter_key_list.cpp): navigation in index order walks it instead of
    // the index.
    struct TFilterKey {
        std::vector<uint8_t> Key;
        int32_t RecordNumber = 0;
    };
    void BuildFilterKeys();
    bool UsesFilterKeys() const;
    // The record just written (RecordBuffer) or deleted (none).
    void UpdateFilterKey(int32_t RecordNumber, const uint8_t *RecordBuffer);
    void DeleteFilterKey(int32_t RecordNumber);
    size_t FilterKeyLowerBound(const uint8_t *Key) const;
    // Stands on exactly this key; false when a fetch failed.
    bool SeekKey(const uint8_t *Key);
    // Moves through the list: the key at Pos (cut into the list), Count
    // keys on, the first key at or after a sequence number, a key searched.
    // False, with the position unchanged, when the list was built again and
    // is no longer kept.
    bool GotoFilterKey(int32_t Pos);
    bool SkipFilterKeys(int32_t Count);
    bool SetToFilterKeySequence(int32_t Value);
    bool FindFilterKey(const uint8_t *Key, bool SoftSeek, bool &Found);
    std::vector<TFilterKey> FFilterKeys;
    int FFilterKeyIndexPos = -1;
    int32_t FFilterKeyPos = 0;
    bool LocateByFilter(uint16_t NumberOfFields, const uint16_t *Fields, uint8_t *NewRecordBuffer,
                        uint16_t LastPartialLength, bool IsCaseInsensitive,
                        const uint8_t *RecordBuffer);
    static void FilterFieldValue(void *ClientData, void *RecordData, cursor::TExpToken &Field);
    // The value of a field of the record for a computed field's expression.
    static void ExpressionFieldValue(void *ClientData, void *RecordData, cursor::TExpToken &Field);
    void ReadFieldValue(cursor::TExpToken &Field, const uint8_t *Record);
    // A stored record into a buffer of the cursor's record size; the
    // computed fields behind it are left empty.
    void CopyStoredRecord(uint8_t *Into, const uint8_t *Stored) const;
    // A BLOB field's whole contents into its node; a memo with its zero.
    void ReadFilterBlob(cursor::TExpToken &Field, const TFieldDefinition &Definition,
                        const uint8_t *Record);
    static bool VerifyFieldCallback(void *ClientData, cursor::TExpToken &Field);
    // The list owns the filters; the handle table only finds them.
    THandleObjects FFilterHandles{MaxFilters, false};
    std::vector<std::unique_ptr<TFilter>> FFilters;
    TDataBitmap FRangeBitmap;
    double FFilterExecutionTime = 0;
    // The bitmap a filter scan reads and the record it stands on, for the
    // reads ahead.
    const TDataBitmap *FScanBitmap = nullptr;
    int32_t FScanRecordNumber = 0;
    // The records the filters' scans passed, for the walks that follow.
    TScannedRecords FScannedRecords;
    int32_t FRecordsToRead = 1;
    int32_t FReadAheadRecords = 1;
    int32_t FReadAheadBlocks = 0;
    int32_t FTotalReadAheads = 0;
    int32_t FTotalSizeReadAheads = 0;
    bool FNoCursorChangeDetection = false;
    // Set while the range and filters are being brought up to date: a
    // callback filter that reads a BLOB takes a read access of its own,
    // which must not start the refresh again.
    bool FRefreshingFilters = false;
    pSteppedProgressCallback FSteppedProgressCallback = nullptr;
    void *FSteppedProgressClientData = nullptr;
    pLogCallback FLogCallback = nullptr;
    void *FLogClientData = nullptr;
    pProgressCallback FProgressCallback = nullptr;
    void *FProgressClientData = nullptr;
    pDataLostCallback FDataLostCallback = nullptr;
    void *FDataLostClientData = nullptr;
    TLocaleStringList FTextStopWords;
    TCharSet FTextSpaceChars;
    TCharSet FTextIncludeChars;
    bool FTextParamsDirty = false;
    bool FTextParamsRead = false;
    int32_t FLocalUnpackPos = 0;
    std::vector<uint8_t> FLocalReceiveBuffer;
    // Locks this cursor holds on its table for the operation under way.
    bool FReadLocked = false;
    // Reading without the read lock: a miss of the caches takes no lock.
    bool FOptimisticRead = false;
    int FWriteLocks = 0;
    int FGatherSize = 0;
    int FGatherDirection = 0;

    // ---- Cached updates: the copy, its in-memory database and the private
    // session that holds it, all made on first use.
    bool FCachedUpdates = false;
    TDataSession *FCacheDataSession = nullptr;
    TDataDirectory *FCacheDataDirectory = nullptr;
    std::unique_ptr<TDataCursor> FCacheDataCursor;
    pCacheErrorCallback FCacheErrorCallback = nullptr;
    void *FCacheErrorClientData = nullptr;

    // ---- Alter
    struct TLossAnswers;
    void AlterByRewrite(TDataDirectory &Temp, TLossAnswers &Lost, int32_t NewLocaleID,
                        uint16_t NewUserMajorVersion, uint16_t NewUserMinorVersion,
                        bool NewEncrypted, const std::string &NewPassword,
                        const std::string &NewDescription, int32_t NewIndexPageSize,
                        int32_t NewBlobBlockSize, int32_t NewLastAutoIncID,
                        const std::vector<std::string> &StopWords, const TCharSet &SpaceChars,
                        const TCharSet &IncludeChars, bool SuppressBackups, uint16_t NumberOfFields,
                        TFieldDefinition *FieldDefinitions, uint8_t NumberOfIndexes,
                        TIndexDefinition *IndexDefinitions);
    // False when the receiver of lost data stopped it (the index file is
    // then as it was).
    bool AlterByReindex(TDataDirectory &Temp, TLossAnswers &Lost, bool SuppressBackups,
                        const std::vector<std::string> &StopWords, const TCharSet &SpaceChars,
                        const TCharSet &IncludeChars, bool TextChanged, uint8_t NumberOfIndexes,
                        const TIndexDefinition *IndexDefinitions);

    // ---- Repair
    struct TRepairRun;
    // Shared only so that its type may stay private to the repair.
    std::shared_ptr<TRepairRun> FRepairRun;
    void RepairRecordBlobs(uint8_t *Record, int32_t Number, bool &Changed, bool FixBlobSignatures);
    // A BLOB block for repair, or none when its stored header is damaged.
    TBlock *FetchReadableBlock(int32_t Number);
    // The free-block chain after the records' chains were walked: it is
    // cut before a block that a BLOB holds, that it met already or that
    // does not read, as giving such a block out would overwrite a BLOB.
    void RepairFreeBlockChain();
    void RebuildIndexesForRepair(int32_t &Live, bool Forced);
    // Adds the record's keys to every index and its words to the text index;
    // a key a unique index already holds raises before anything is added.
    // Key is a buffer of the largest key size.
    void AddRecordToIndexes(uint8_t *Record, uint8_t *Key, int32_t Number);

    // ---- Streams
    class TStreamReader;
    void ReadStreamFieldValues(TStreamReader &Reader,
                               const std::vector<const TFieldDefinition *> &Targets,
                               const std::vector<TFieldDefinition> &Descriptors,
                               uint8_t *RecordBuffer, bool Store);
    // False when the cache-error receiver aborts the load.
    bool LoadStreamChange(TStreamReader &Reader,
                          const std::vector<const TFieldDefinition *> &Targets,
                          const std::vector<TFieldDefinition> &Descriptors, bool HasHash);
    // A record's whole BLOB as bytes, and bytes as a record's new BLOB.
    std::vector<uint8_t> ReadWholeBlob(uint16_t FieldNum, uint8_t *RecordBuffer);
    void WriteWholeBlob(uint16_t FieldNum, uint8_t *RecordBuffer, const uint8_t *Bytes,
                        int32_t Size);
    // The keys of one index for a set of records, with their numbers.
    struct TGatheredKeys {
        std::vector<uint8_t> Keys; // one key of the index's size after another
        std::vector<int32_t> Numbers;
    };
    // Adds the keys of Count stored records, one after another and numbered
    // from First, to Into, which takes room for Expected keys at its first.
    void GatherKeys(uint8_t Position, const uint8_t *Records, size_t Count, int32_t First,
                    size_t Expected, TGatheredKeys &Into);
    // Fills the empty index at Position with the gathered keys.
    void BuildIndexFromSortedKeys(uint8_t Position, TGatheredKeys Gathered);
    // The positions of the gathered keys of the current index in key order.
    std::vector<uint32_t> SortedKeyOrder(const TGatheredKeys &Gathered) const;
    // Lays the gathered keys, taken in Order, into the pages of the current
    // index, which must be empty.
    void LoadSortedKeys(const TGatheredKeys &Gathered, const std::vector<uint32_t> &Order);
    // Copies the shown records into Dest, BLOBs by content; optimize and
    // copy. Stored sees the records as Dest stored them, Count of them one
    // after another and numbered from First.
    using TStoredRecords =
        std::function<void(const uint8_t *Records, size_t Count, int32_t First)>;
    int32_t CopyRecordsInto(TDataCursor &Dest, bool KeepHash, const TStoredRecords &Stored = {});
    // Whether the shown records can be read along the leaves of the
    // current index, in runs of the data file past the cache: an exclusive
    // cursor with no range, filter, computed field or BLOB field.
    bool ReadsInIndexRuns() const;
    // The record numbers of the current index's keys in its order.
    std::vector<int32_t> IndexOrderRecordNumbers();
    // Reads the records of Numbers in that order into Record, calling Each
    // after each one.
    void ReadRecordsInRuns(const std::vector<int32_t> &Numbers, uint8_t *Record,
                           const std::function<void()> &Each);
    // Whether records can be appended a batch at a time: a table filled
    // from scratch whose keys come later, with no BLOBs or text words to
    // write beside its records.
    bool AppendsInBatches() const;
    // Appends Count records laid one after another in Images, as
    // AppendRecord with key checks and auto-increment assignment skipped
    // would one by one; Stored sees each before it is written.
    void AppendRecordBatch(uint8_t *Images, size_t Count, bool SetRecordHash,
                           const TStoredRecords &Stored);
};

template <class TBody> void TDataCursor::WithRestarts(TBody Body)
{
    for (int Attempt = 0;; ++Attempt) {
        // After a few restarts the operation keeps the read lock to its
        // end, so that nobody can change the table under it again.
        if (Attempt == MaxFetchRestarts)
            EnsureOperationReadLock();
        if (Body())
            return;
        if (Attempt > 2 * MaxFetchRestarts)
            RaiseIndexCorrupt();
    }
}

template <class TBody> bool TDataCursor::ReadOptimistically(int32_t Stamp, TBody Body)
{
    FOptimisticRead = true;
    try {
        Body();
    } catch (...) {
        // A page torn by a writer can read as damage; the error is real
        // only when nobody wrote meanwhile.
        FOptimisticRead = false;
        if (FDataTable->StampStill(Stamp))
            throw;
        AfterTornRead();
        return false;
    }
    FOptimisticRead = false;
    if (FDataTable->StampStill(Stamp))
        return true;
    AfterTornRead();
    return false;
}

} // namespace storage
