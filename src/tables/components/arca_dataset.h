#pragma once
// The engine's datasets on the dataset layer. TArcaBaseDataSet holds the
// table cursor; TArcaDataSet shows the cursor's records as the rows of a
// TDataSet: row n is the cursor's record number n + 1, reached in one
// descent while the dataset is sequenced and by moves from the nearest row
// read otherwise; a small cache of decoded rows lets a view that paints
// many rows read each of them once. The 8-bit texts of the table become
// UTF-8 here and nowhere else; BLOBs are read when a field asks for them;
// bookmarks are the cursor's own bytes. The filter text and OnFilterRecord
// go to the cursor, as do Locate and Lookup.
//
// How the dataset layer's hooks stand for the engine dataset's operations:
// InternalOpen / InternalClose for opening and closing the cursor and
// reading its field definitions; InternalRecordCount, InternalRecord and
// InternalFieldValue for fetching records and reading fields;
// InternalInitRecord for a new record (defaults, CopyOnAppend);
// InternalEdit / InternalCancel for starting an edit (the record lock and
// the check that nobody changed the record) and cancelling it;
// InternalPost / InternalDelete for posting and deleting; InternalBookmark
// and InternalBookmarkPos for bookmarks; InternalRefresh for refreshing the
// cursor; InternalFindRecord for the filtered search; RecordCount for the
// counts (record numbers are the base's row positions); SetFilter, SetFiltered,
// SetFilterOptions and SetOnFilterRecord for the cursor filters.

#include "platform/data/dataset.h"
#include "tables/cursor/data_cursor.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

enum TFilterOptimizeLevel { foNone, foPartial, foFull };

class TArcaRecord;
class TArcaDataSet;

// What a receiver of lost data hears, in the cursor's numbering.
enum TDataLostCause {
    dlUnknown,
    dlKeyViolation,
    dlValidityCheckFail,
    dlFieldDeletion,
    dlFieldConversion
};
// The change of a cached update that failed, and what its handler decides.
enum TUpdateType { utInsert, utUpdate, utDelete };
enum TUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };
// The cursor's code for an action: fail 0, abort 1, retry 2, skip 3.
uint8_t UpdateActionToCode(TUpdateAction action);

// The update object a dataset may name; none exists in the program, only
// the link between the two.
class TArcaDataSetUpdateObject
{
public:
    virtual ~TArcaDataSetUpdateObject() = default;
    virtual TArcaDataSet *GetDataSet() const = 0;
    virtual void SetDataSet(TArcaDataSet *dataSet) = 0;
    virtual void Apply(TUpdateType updateType) = 0;
};

// The cursor a dataset shows and the values of its record images.
class TArcaBaseDataSet : public TDataSet
{
public:
    // The cursor the rows come from; none while the dataset is closed.
    storage::TDataCursor *Handle() const { return fHandle; }
    int EngineFieldNumber(const TField &field) const;
    // For the BLOB stream: the raw record of the active row or edit (none
    // without one), and the news that a stream changed a BLOB of the edit,
    // whose value is then read again.
    virtual uint8_t *ActiveRecordBuffer() = 0;
    virtual void BlobChanged(TField &field) = 0;

protected:
    // Values between a record image and a row.
    FieldValue ReadValue(const uint8_t *record, int storage) const;
    void WriteValue(uint8_t *record, int storage, const FieldValue &value) const;
    // A BLOB field's whole value, read through the cursor.
    void loadBlob(const uint8_t *record, int storage, FieldValue &value,
                  bool usePhysicalFields = false);
    int StorageOfFieldNumber(int fieldNo) const;
    // The cursor's fields (hidden ones aside) as FieldDefs.
    void describeCursorFields();

    storage::TDataCursor *fHandle = nullptr;
    std::vector<int> fFieldNumbers; // engine field number of each data field
};

class TArcaDataSet : public TArcaBaseDataSet
{
public:
    using ProgressEvent = std::function<void(TArcaDataSet &, uint16_t percentDone)>;
    using SteppedProgressEvent =
        std::function<void(TArcaDataSet &, const QString &step, uint16_t percentDone)>;
    using LogEvent = std::function<void(TArcaDataSet &, const QString &logMessage)>;
    using DataLostEvent =
        std::function<void(TArcaDataSet &, TDataLostCause cause, const QString &contextInfo,
                           bool &Continue, bool &StopAsking)>;
    using CachedUpdateErrorEvent =
        std::function<void(TArcaDataSet &, TArcaRecord &currentRecord, const std::exception &e,
                           TUpdateType updateType, TUpdateAction &action)>;

    TArcaDataSet();
    ~TArcaDataSet() override;

    // ---- Reports of long operations; an operation asks the cursor for a
    // report only when its event is assigned.
    SteppedProgressEvent OnVerifyProgress;
    LogEvent OnVerifyLog;
    SteppedProgressEvent OnRepairProgress;
    LogEvent OnRepairLog;
    SteppedProgressEvent OnUpgradeProgress;
    LogEvent OnUpgradeLog;
    ProgressEvent OnIndexProgress, OnCopyProgress, OnOptimizeProgress, OnAlterProgress;
    DataLostEvent OnDataLost;
    ProgressEvent OnImportProgress, OnExportProgress;
    ProgressEvent OnLoadFromStreamProgress, OnSaveToStreamProgress;

    // ---- Delimited text and streams, through the table's cursor. An empty
    // field list means every field; with readHeaders the file's first line
    // names the columns.
    virtual void ImportTable(const QString &fileToImport, char delimiter, bool readHeaders,
                             const QStringList &fieldsToImport, const QString &dateFormat,
                             const QString &timeFormat, char decSeparator) = 0;
    virtual void ExportTable(const QString &exportToFile, char delimiter, bool writeHeaders,
                             const QStringList &fieldsToExport, const QString &dateFormat,
                             const QString &timeFormat, char decSeparator) = 0;
    virtual void LoadFromStream(QIODevice &sourceStream) = 0;
    virtual void SaveToStream(QIODevice &destStream) = 0;

    // ---- Cached updates: the dataset edits a private copy of the records
    // until the changes are applied to the table or given up.
    bool CachingUpdates() const { return fCachingUpdates; }
    void BeginCachedUpdates();
    void ApplyCachedUpdates();
    void CancelCachedUpdates();
    CachedUpdateErrorEvent OnCachedUpdateError;
    TArcaDataSetUpdateObject *UpdateObject() const { return fUpdateObject; }
    void SetUpdateObject(TArcaDataSetUpdateObject *value);

    bool AutoDisplayLabels() const { return fAutoDisplayLabels; }
    void SetAutoDisplayLabels(bool value);
    // A new record starts as a copy of the current one.
    bool CopyOnAppend = false;
    // Records the cursor reads ahead.
    int32_t LocalReadSize() const { return fLocalReadSize; }
    void SetLocalReadSize(int32_t value);

    // Whether row numbers are the cursor's record numbers.
    bool IsSequenced() const;
    // Whether a row is reached by its record number in one descent: no
    // filter hides records and the index keeps its key counts.
    bool SeeksByNumber() const;
    int FilterRecordCount() const;
    TFilterOptimizeLevel FilterOptimizeLevel() const;
    double FilterExecutionTime() const { return fFilterExecutionTime; }
    int KeySize() const;
    // The record identifier and the hash of the active record.
    int32_t RecordID();
    void SetRecordID(int32_t id);
    QString RecordHash();
    // Writes the table's buffers to disk.
    void FlushBuffers();
    // Records read from the cursor since the dataset was opened.
    int64_t RecordsRead() const { return fRecordsRead; }

    int RecordCount() override;

    void SetFilter(const QString &text) override;
    void SetFiltered(bool filtered) override;
    void SetFilterOptions(TFilterOptions options) override;
    void SetOnFilterRecord(FilterRecordEvent handler) override;
    bool Locate(const QString &keyFields, const QVariant &keyValues,
                TLocateOptions options = 0) override;
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues,
                    const QString &resultFields) override;

    uint8_t *ActiveRecordBuffer() override;
    void BlobChanged(TField &field) override;

protected:
    // The table makes and opens the cursor.
    virtual std::unique_ptr<storage::TDataCursor> CreateCursorHandle() = 0;
    // After opening and after an index switch: the table's index and range.
    virtual void ApplyIndexSelection() {}
    // Before the cursor goes: the table lets its database go.
    virtual void CursorClosed() {}
    // While caching: the filters and range of the table cursor are kept
    // aside; the table adds its master link.
    virtual void SaveAndClearFilters();
    virtual void RestoreFilters();
    void EndCachedUpdates();
    // The table cursor, also while caching.
    storage::TDataCursor *TableHandle() const { return fTableHandle.get(); }

    // The frames of the bulk operations around a cursor.
    void ImportFromCursor(storage::TDataCursor &cursor, const QString &fileToImport,
                          char decSeparator, const QString &timeFormat, const QString &dateFormat,
                          const QStringList &fieldsToImport, bool readHeaders, char delimiter);
    void ExportFromCursor(storage::TDataCursor &cursor, const QString &exportToFile,
                          char decSeparator, const QString &timeFormat, const QString &dateFormat,
                          const QStringList &fieldsToExport, bool writeHeaders, char delimiter);
    void LoadFromCursorStream(storage::TDataCursor &cursor, QIODevice &stream);
    void SaveCursorToStream(storage::TDataCursor &cursor, QIODevice &stream);

    std::unique_ptr<storage::TDataCursor> fTableHandle;

    void InternalOpen() override;
    void InternalClose() override;
    void InternalFieldsCreated() override { applyDisplayLabels(); }
    int InternalRecordCount() override;
    const FieldValue *InternalRecord(int pos) override;
    const FieldValue &InternalFieldValue(int pos, int storage) override;
    int InternalPost(std::vector<FieldValue> &buffer, bool inserting, int pos) override;
    void InternalDelete(int pos) override;
    TBookmark InternalBookmark(int pos) override;
    int InternalBookmarkPos(const TBookmark &bookmark) override;
    void InternalFilterChanged() override;
    void InternalInitRecord(std::vector<FieldValue> &buffer) override;
    void InternalEdit(int pos, std::vector<FieldValue> &buffer) override;
    void InternalCancel(int pos) override;
    int InternalRefresh(int pos) override;
    int InternalFindRecord(bool restart, bool goForward) override;

    // The cursor moved by itself (a key search, a range): the rows are read
    // again and the dataset shows the cursor's record (or the first one),
    // which the search may have handed back already.
    void FollowCursor(bool found, std::vector<uint8_t> *record = nullptr);
    // The cursor stands on the current row again.
    void UpdateCursorPos();
    // Rows are read again at the next access.
    void InvalidateRows();
    // The position of the cursor's current record among the rows; -1 when
    // it has none.
    int CursorPosition();
    std::vector<uint8_t> BlankRecord() const;

private:
    struct CachedRow;
    CachedRow &row(int pos);
    void fetch(int pos, CachedRow &into);
    void moveCursorTo(int pos);
    bool cacheIsCurrent();
    void writeBlobs(uint8_t *record, const std::vector<FieldValue> &buffer,
                    const std::vector<FieldValue> *old);
    void freeBlobs(uint8_t *record);
    void activateFilters();
    void replaceFilter(int32_t &slot, int32_t handle);
    int32_t addExpressionFilter(const QString &text, TFilterOptions options);
    static bool filterCallback(void *clientData, storage::TDataCursor &cursor, int32_t recordSize,
                               int32_t recordNumber, const uint8_t *record);
    // The cursor's fields as the dataset's, its index and range applied.
    void describeFields();
    void checkHeaderRecordCount() const;
    void applyDisplayLabels();
    void tellOtherDataSets();
    void tableChanged();
    void setInternalFiltered(bool value);
    bool filtersOn() const { return Filtered() || fInternalFiltered; }
    int locateRecord(const QString &keyFields, const QVariant &keyValues, TLocateOptions options,
                     std::vector<uint8_t> &record);

    std::vector<std::unique_ptr<CachedRow>> fCache;
    size_t fNextVictim = 0;
    size_t fLastRow = 0; // the row asked for last
    int32_t fStamps[3] = {};
    int fCursorPos = -1;                // the row the cursor stands on, -1 unknown
    std::vector<uint8_t> fCursorRecord; // its record when a search handed it back
    int fCount = -1;                    // rows, -1 unknown
    std::vector<uint8_t> fEditRecord;
    std::vector<FieldValue> fEditOriginal;
    bool fInternalFiltered = false;
    int32_t fExprFilter = 0;
    int32_t fFuncFilter = 0;
    double fFilterExecutionTime = 0;
    bool fAutoDisplayLabels = false;
    // Cached updates: the filter state kept aside while caching.
    static void cachedUpdateErrorCallback(void *clientData, int32_t recordNumber,
                                          int32_t recordSize, uint8_t *recordBuffer,
                                          uint8_t *oldRecordBuffer, const std::exception_ptr &e,
                                          uint8_t operationType, bool retrying, uint8_t &response);
    bool fCachingUpdates = false;
    struct SavedFilters {
        bool filtered = false;
        bool internalFiltered = false;
        QString text;
        TFilterOptions options = 0;
        int32_t exprFilter = 0;
        int32_t funcFilter = 0;
        double executionTime = 0;
    } fSaved;
    std::unique_ptr<TArcaRecord> fCacheRecord;
    TArcaDataSetUpdateObject *fUpdateObject = nullptr;
    int32_t fLocalReadSize = 1;
    int64_t fRecordsRead = 0;
};
