// The dataset's operations on many records at once: delimited text and
// streams through a cursor, and cached updates on the cursor's private
// copy of the records.

#include "tables/components/arca_dataset.h"

#include "tables/components/arca_record.h"
#include "tables/components/component_errors.h"
#include "tables/components/cursor_reports.h"
#include "tables/components/definitions.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

namespace
{

// Uses QFile's own encoding of file names, so the path reaches the cursor in the 8-bit form Qt
// itself would open.
std::string nativeText(const QString &text)
{
    return QFile::encodeName(text).toStdString();
}

// After a bulk operation, also a failed one: the rows are read again and
// the dataset shows the cursor's records.
struct ResyncAfter {
    std::function<void()> resync;
    // A destructor is noexcept unless declared otherwise, so an exception leaving resync would end
    // the program, even after an operation that succeeded.
    ~ResyncAfter()
    {
        try {
            resync();
        } catch (...) {
            // The operation's own failure is the one that counts.
        }
    }
};

} // namespace

// uaSkip and uaApplied share code 3, so the caller cannot tell them apart. An action without a
// case of its own, such as uaFail, gives 0, the value the error callback also starts from.
uint8_t UpdateActionToCode(TUpdateAction action)
{
    switch (action) {
    case uaAbort:
        return 1;
    case uaRetry:
        return 2;
    case uaSkip:
    case uaApplied:
        return 3;
    default:
        return 0;
    }
}

// ---- Delimited text

void TArcaDataSet::ImportFromCursor(storage::TDataCursor &cursor, const QString &fileToImport,
                                    char decSeparator, const QString &timeFormat,
                                    const QString &dateFormat, const QStringList &fieldsToImport,
                                    bool readHeaders, char delimiter)
{
    if (Active())
        CheckBrowseMode();
    // Copies, so that the cursor may normalise them; an unknown name leaves
    // its column's slot empty.
    std::vector<storage::TFieldDefinition> copies;
    // Holds indexes into copies, not pointers, because copies is still growing and may move its
    // elements. For the names A, Nope, B with Nope unknown, copies gets two definitions and slotOf
    // becomes 0, -1, 1.
    std::vector<int> slotOf;
    // With readHeaders both lists stay empty: the cursor gets no targets and fieldsToImport is not
    // consulted.
    if (!readHeaders) {
        if (fieldsToImport.isEmpty()) {
            for (int pos = 1; pos <= cursor.FieldCount(); ++pos) {
                copies.push_back(*cursor.GetFieldDefinitionByPos(pos));
                slotOf.push_back(int(copies.size()) - 1);
            }
        } else {
            for (const QString &name : fieldsToImport) {
                const std::string engineName = toEngineText(name);
                if (cursor.FieldExists(engineName)) {
                    copies.push_back(*cursor.GetFieldDefinitionByName(engineName));
                    slotOf.push_back(int(copies.size()) - 1);
                } else {
                    slotOf.push_back(-1);
                }
            }
        }
    }
    // Addresses are taken only now that copies has its final size. A slot of -1 becomes a null
    // entry, which keeps the later columns lined up with their fields.
    std::vector<const storage::TFieldDefinition *> targets;
    for (int slot : slotOf)
        targets.push_back(slot < 0 ? nullptr : &copies[size_t(slot)]);
    // Declared before the reports object and so destroyed after it: the rows are read again once
    // reporting is over. A negative CurrentPos is raised to 0 for the resync.
    ResyncAfter after{[this] {
        if (Active()) {
            InvalidateRows();
            Resync(std::max(CurrentPos(), 0));
        }
    }};
    CursorReports reports(cursor, *this);
    const bool progress = reports.Progress(OnImportProgress);
    cursor.ImportTable(nativeText(fileToImport), delimiter, targets, toEngineText(dateFormat),
                       toEngineText(timeFormat), decSeparator, readHeaders, progress);
}

void TArcaDataSet::ExportFromCursor(storage::TDataCursor &cursor, const QString &exportToFile,
                                    char decSeparator, const QString &timeFormat,
                                    const QString &dateFormat, const QStringList &fieldsToExport,
                                    bool writeHeaders, char delimiter)
{
    if (Active())
        CheckBrowseMode();
    // The cursor works on copies of the definitions, as in the import. The pointers are collected
    // in a second pass, since growth of the vector would leave earlier ones dangling.
    std::vector<storage::TFieldDefinition> copies;
    if (fieldsToExport.isEmpty())
        for (int pos = 1; pos <= cursor.FieldCount(); ++pos)
            copies.push_back(*cursor.GetFieldDefinitionByPos(pos));
    else
        for (const QString &name : fieldsToExport)
            copies.push_back(*cursor.GetFieldDefinitionByName(toEngineText(name)));
    std::vector<const storage::TFieldDefinition *> targets;
    for (const storage::TFieldDefinition &copy : copies)
        targets.push_back(&copy);
    // An export changes no records, so the rows stay valid and only the cursor's position has to
    // be brought back in line with the dataset.
    ResyncAfter after{[this] {
        if (Active())
            UpdateCursorPos();
    }};
    CursorReports reports(cursor, *this);
    const bool progress = reports.Progress(OnExportProgress);
    cursor.ExportTable(nativeText(exportToFile), delimiter, targets, toEngineText(dateFormat),
                       toEngineText(timeFormat), decSeparator, writeHeaders, progress);
}

// ---- Streams

void TArcaDataSet::LoadFromCursorStream(storage::TDataCursor &cursor, QIODevice &stream)
{
    if (Active())
        CheckBrowseMode();
    ResyncAfter after{[this] {
        if (Active()) {
            InvalidateRows();
            Resync(std::max(CurrentPos(), 0));
        }
    }};
    CursorReports reports(cursor, *this);
    const bool progress = reports.Progress(OnLoadFromStreamProgress);
    // Reads from the beginning, wherever the caller left the position, and holds the whole content
    // in memory during the load.
    stream.seek(0);
    const QByteArray block = stream.readAll();
    cursor.LoadFromStream(reinterpret_cast<const uint8_t *>(block.constData()), block.size(),
                          storage::TDataCursor::smRecords, progress, false);
}

void TArcaDataSet::SaveCursorToStream(storage::TDataCursor &cursor, QIODevice &stream)
{
    if (Active())
        CheckBrowseMode();
    ResyncAfter after{[this] {
        if (Active())
            UpdateCursorPos();
    }};
    CursorReports reports(cursor, *this);
    const bool progress = reports.Progress(OnSaveToStreamProgress);
    // The block is complete before the stream is emptied, so a failure inside the cursor's
    // SaveToStream leaves the old content in place.
    std::vector<uint8_t> block;
    cursor.SaveToStream(block, storage::TDataCursor::smRecords, progress);
    // The stream's whole content is replaced.
    if (auto *file = qobject_cast<QFile *>(&stream))
        file->resize(0);
    else if (auto *buffer = qobject_cast<QBuffer *>(&stream))
        buffer->buffer().clear();
    // Emptying a file or buffer leaves its position alone, so it is set back here. Without the
    // emptying, 60 new bytes over 100 old ones would leave 40 stale bytes at the end.
    stream.seek(0);
    if (stream.write(reinterpret_cast<const char *>(block.data()), qint64(block.size())) !=
        qint64(block.size()))
        raiseComponentError(QStringLiteral("Stream write error"));
}

// ---- Cached updates

void TArcaDataSet::BeginCachedUpdates()
{
    CheckActive();
    // A second call while caching keeps the present copy and the changes already in it.
    if (fCachingUpdates)
        return;
    CheckBrowseMode();
    try {
        // From here fHandle is the private copy, while fTableHandle stays on the real table. Code
        // that goes through fHandle therefore works on the copy until EndCachedUpdates points it
        // back.
        fHandle = fTableHandle->GetCachedUpdatesCursor();
        fCachingUpdates = true;
        // The copy has the table's visible fields, numbered in its own way.
        for (int &fieldNo : fFieldNumbers)
            fieldNo =
                fHandle->FieldPosByName(fTableHandle->GetFieldDefinitionByPos(fieldNo)->FieldName);
        SaveAndClearFilters();
        InvalidateRows();
        Resync(0);
    } catch (...) {
        EndCachedUpdates();
        throw;
    }
}

void TArcaDataSet::EndCachedUpdates()
{
    if (!fCachingUpdates)
        return;
    // Must run while fHandle is still the copy, because each number is turned into a name there
    // and looked up again in the table. City may be field 2 of the copy and field 3 of the table.
    for (int &fieldNo : fFieldNumbers)
        fieldNo =
            fTableHandle->FieldPosByName(fHandle->GetFieldDefinitionByPos(fieldNo)->FieldName);
    // Pointed back before the copy is freed, so fHandle is not left on a released cursor.
    fHandle = fTableHandle.get();
    fCachingUpdates = false;
    fCacheRecord.reset();
    // The copy is given up; the next caching makes a new one.
    fTableHandle->FreeCachedUpdatesCursor();
    // The rows are only marked stale here. CancelCachedUpdates reads them again after it has put
    // the filters back.
    InvalidateRows();
}

// Writes the copy's changes to the table and then leaves caching mode, whether the apply succeeded
// or failed. The local Finish object does this, so no exit path can miss it.
void TArcaDataSet::ApplyCachedUpdates()
{
    if (!fCachingUpdates)
        return;
    CheckBrowseMode();
    storage::TDataCursor &table = *fTableHandle;
    struct Finish {
        TArcaDataSet &dataSet;
        storage::TDataCursor &table;
        // After a successful apply an error from CancelCachedUpdates must reach the caller, hence
        // noexcept(false). While another exception is unwinding, a second one would terminate the
        // program, so that branch swallows it.
        ~Finish() noexcept(false)
        {
            table.SetCacheErrorCallback(nullptr, nullptr);
            // The record object points into buffers of the apply loop.
            dataSet.fCacheRecord.reset();
            if (std::uncaught_exceptions() > 0) {
                try {
                    dataSet.CancelCachedUpdates();
                } catch (...) {
                    // The apply's own failure is the one that counts.
                }
            } else {
                dataSet.CancelCachedUpdates();
            }
        }
    } finish{*this, table};
    // Without a handler no callback is registered, and the Finish object removes it again in any
    // case.
    if (OnCachedUpdateError)
        table.SetCacheErrorCallback(this, cachedUpdateErrorCallback);
    fHandle->ApplyCachedUpdatesToCursor(table, false);
}

void TArcaDataSet::CancelCachedUpdates()
{
    if (!fCachingUpdates)
        return;
    // An open edit, insert or key entry belongs to the copy, so it is given up before the copy
    // goes away.
    if (State() == dsEdit || State() == dsInsert || State() == dsSetKey)
        Cancel();
    // This call still acts on the copy. After EndCachedUpdates fHandle is the table cursor, so
    // Refresh and Resync below work on the table.
    fHandle->ResetRange();
    EndCachedUpdates();
    RestoreFilters();
    fHandle->Refresh();
    InvalidateRows();
    Resync(0);
}

// Filter numbers such as fExprFilter refer to filters of the table cursor, so they are put aside
// and zeroed while the copy is shown.
void TArcaDataSet::SaveAndClearFilters()
{
    fSaved = {Filtered(),  fInternalFiltered,   Filter(), FilterOptions(), fExprFilter,
              fFuncFilter, fFilterExecutionTime};
    fExprFilter = fFuncFilter = 0;
    fFilterExecutionTime = 0;
    fInternalFiltered = false;
    // The table cursor keeps its filters; only the dataset forgets them.
    StoreFilter(QString(), false, 0);
}

void TArcaDataSet::RestoreFilters()
{
    // The numbers are simply put back, not created anew, because the table cursor still has those
    // filters. That is why this runs after EndCachedUpdates.
    fExprFilter = fSaved.exprFilter;
    fFuncFilter = fSaved.funcFilter;
    fInternalFiltered = fSaved.internalFiltered;
    fFilterExecutionTime = fSaved.executionTime;
    StoreFilter(fSaved.text, fSaved.filtered, fSaved.options);
    fSaved = {};
}

// Static, because the cursor takes a plain function with a client pointer; clientData is the
// dataset passed to SetCacheErrorCallback.
void TArcaDataSet::cachedUpdateErrorCallback(void *clientData, int32_t recordNumber, int32_t,
                                             uint8_t *recordBuffer, uint8_t *oldRecordBuffer,
                                             const std::exception_ptr &e, uint8_t operationType,
                                             bool retrying, uint8_t &response)
{
    auto &dataSet = *static_cast<TArcaDataSet *>(clientData);
    response = 0;
    if (!dataSet.OnCachedUpdateError)
        return;
    storage::TDataCursor &table = *dataSet.fTableHandle;
    if (!dataSet.fCacheRecord)
        dataSet.fCacheRecord = std::make_unique<TArcaRecord>();
    TArcaRecord &record = *dataSet.fCacheRecord;
    // On a retry the handler finds the record and its edits of the round
    // before.
    if (!retrying) {
        // Ends the edit left from the previous failed record, since the same record object is
        // loaded again for this one.
        EndRecordEdit(record);
        if (table.DataTable()->HasBlobs())
            table.CreateBlobCopies(oldRecordBuffer, false);
        LoadRecord(record, &table, recordNumber, recordBuffer, oldRecordBuffer, false);
        BeginRecordEdit(record);
    }
    TUpdateAction action = uaFail;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &error) {
        // An operationType above utDelete is passed on as utDelete. The action starts as uaFail,
        // so a handler that leaves it alone answers 0.
        dataSet.OnCachedUpdateError(dataSet, record, error,
                                    TUpdateType(std::min<uint8_t>(operationType, utDelete)),
                                    action);
    }
    response = UpdateActionToCode(action);
}

// ---- The update object link

void TArcaDataSet::SetUpdateObject(TArcaDataSetUpdateObject *value)
{
    if (value == fUpdateObject)
        return;
    // The old object is unlinked only if it still points here, as it may have moved to another
    // dataset already.
    if (fUpdateObject && fUpdateObject->GetDataSet() == this)
        fUpdateObject->SetDataSet(nullptr);
    fUpdateObject = value;
    if (value) {
        // Taking an object from another dataset clears that dataset's side first. Its own
        // SetUpdateObject(nullptr) sets the object's dataset to null, and only then is the object
        // linked to this one.
        if (TArcaDataSet *other = value->GetDataSet(); other && other != this)
            other->SetUpdateObject(nullptr);
        value->SetDataSet(this);
    }
}
