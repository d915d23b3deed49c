/*
 * Presents a single engine record as a one-row dataset, decoding its image when first read and
 * encoding field writes back into it. Load keeps plain pointers to the buffers, which have to stay
 * valid while the dataset is bound to them. Decoded values are kept in fRow and fOldRow, and a
 * write to the current buffer drops fRowRead so that the next read decodes again. BLOBs travel two
 * ways: InternalFieldWritten pushes a field's value through the cursor, while BlobChanged pulls
 * back what a stream wrote. The free functions at the end drive the load, edit and post or cancel
 * cycle.
 */
#include "tables/components/arca_record.h"

#include "tables/components/component_errors.h"
#include "tables/storage/values/string_utils.h"

#include "base/codepages.h"

#include <algorithm>

// ---- The record dataset

TArcaRecordDataSet::~TArcaRecordDataSet()
{
    // Closed here because, once the base destructor runs, virtual calls no longer reach this
    // class's overrides.
    Close();
}

void TArcaRecordDataSet::Load(storage::TDataCursor *cursor, int32_t recordNumber,
                              uint8_t *recordBuffer, uint8_t *oldRecordBuffer, bool physicalFields)
{
    // The field list depends on the cursor and on the physical flag, so an open dataset is kept
    // only when both are unchanged. Otherwise it is closed while fHandle still points to the old
    // cursor.
    const bool sameFields = Active() && cursor == fHandle && physicalFields == fPhysicalFields;
    if (Active() && !sameFields)
        Close();
    fHandle = cursor;
    fPhysicalFields = physicalFields;
    fRecordNumber = recordNumber;
    fRecordBuffer = recordBuffer;
    fOldRecordBuffer = oldRecordBuffer;
    // The same buffer address may now hold another record, so both decoded copies are dropped.
    fRowRead = fOldRowRead = false;
    if (Active())
        Resync(0, false);
    else
        Open();
}

void TArcaRecordDataSet::InternalOpen()
{
    if (!fHandle)
        raiseComponentError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    describeCursorFields();
    // The engine checks required fields itself when it writes the record.
    for (TFieldDef &def : FieldDefs.items())
        def.Required = false;
}

void TArcaRecordDataSet::InternalClose()
{
    fRow.clear();
    fOldRow.clear();
    fRowRead = fOldRowRead = false;
}

// Fills one value per entry of fFieldNumbers. A null record leaves them default-constructed, so a
// record without an old image still yields a full row.
void TArcaRecordDataSet::decode(const uint8_t *record, std::vector<FieldValue> &into)
{
    into.assign(fFieldNumbers.size(), FieldValue());
    if (!record)
        return;
    for (size_t k = 0; k < fFieldNumbers.size(); ++k) {
        if (fHandle->GetFieldDefinitionByPos(fFieldNumbers[k])->DataType == storage::ftBlob)
            loadBlob(record, int(k), into[k], fPhysicalFields);
        else
            into[k] = ReadValue(record, int(k));
    }
}

const FieldValue *TArcaRecordDataSet::InternalRecord(int)
{
    // The position is ignored, as there is one row. Decoding waits until a value is asked for.
    if (!fRowRead) {
        decode(fRecordBuffer, fRow);
        fRowRead = true;
    }
    return fRow.data();
}

const FieldValue &TArcaRecordDataSet::InternalFieldValue(int pos, int storage)
{
    return InternalRecord(pos)[storage];
}

const FieldValue &TArcaRecordDataSet::InternalOldValue(int storage)
{
    if (!fOldRowRead) {
        decode(fOldRecordBuffer, fOldRow);
        fOldRowRead = true;
    }
    return fOldRow[size_t(storage)];
}

// Encodes the new value into the engine's buffer at once. While fBlobWritten is set it returns
// early, because the BLOB already holds the bytes.
void TArcaRecordDataSet::InternalFieldWritten(TField &field)
{
    if (State() != dsEdit || !fRecordBuffer || field.FieldKind() != fkData || fBlobWritten)
        return;
    const int storage = field.storageIndex();
    const uint16_t fieldNo = uint16_t(fFieldNumbers[size_t(storage)]);
    const storage::TFieldDefinition &def = *fHandle->GetFieldDefinitionByPos(fieldNo);
    if (def.DataType != storage::ftBlob) {
        WriteValue(fRecordBuffer, storage, field.value());
        fRowRead = false;
        return;
    }
    // The BLOB's buffer stays open with the record: the engine writes it
    // with the record, or frees it when the write is given up.
    const FieldValue &value = field.value();
    // Memo text is UTF-8 in the field but code page 1252 in the table; other BLOBs pass byte for
    // byte.
    const std::string bytes = def.SubType == storage::fstMemo ? base::utf8ToCp1252(value.s.view())
                                                              : std::string(value.s.view());
    int32_t size = 0;
    fHandle->OpenBlob(fieldNo, fRecordBuffer, storage::TDataCursor::bmReadWrite, fPhysicalFields,
                      false, size);
    // Truncating first keeps the tail of a longer old value from surviving: 3 bytes over 10 leave
    // 3. A null or empty value stops here, with the BLOB empty.
    fHandle->TruncateBlob(fieldNo, fRecordBuffer, 0, fPhysicalFields);
    if (!value.null && !bytes.empty())
        fHandle->PutBlob(fieldNo, fRecordBuffer, 0, bytes.data(), int32_t(bytes.size()),
                         fPhysicalFields);
    fRowRead = false;
}

int32_t TArcaRecordDataSet::RecordID() const
{
    return fRecordBuffer ? storage::TDataCursor::GetRecordID(fRecordBuffer) : 0;
}

QString TArcaRecordDataSet::RecordHash() const
{
    if (!fRecordBuffer)
        return QString();
    const storage::TMD5Digest hash = storage::TDataCursor::GetRecordHash(fRecordBuffer);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(hash.Bytes.data()), qsizetype(hash.Bytes.size()))
            .toHex()
            .toUpper());
}

int TArcaRecordDataSet::RecordSize() const
{
    return fHandle ? fHandle->RecordSize() : 0;
}

// An unknown field number gives an empty array. In state dsOldValue the bytes come from the old
// record.
QByteArray TArcaRecordDataSet::GetBlobFieldData(int fieldNo)
{
    CheckActive();
    const int storage = StorageOfFieldNumber(fieldNo);
    if (storage < 0)
        return QByteArray();
    FieldValue value;
    loadBlob(State() == dsOldValue ? fOldRecordBuffer : fRecordBuffer, storage, value,
             fPhysicalFields);
    return QByteArray(value.s.data(), qsizetype(value.s.size()));
}

uint8_t *TArcaRecordDataSet::ActiveRecordBuffer()
{
    if (!Active())
        return nullptr;
    return State() == dsOldValue ? fOldRecordBuffer : fRecordBuffer;
}

void TArcaRecordDataSet::BlobChanged(TField &field)
{
    // The stream's buffer stays open with the record: read, not reopened.
    const uint16_t fieldNo = uint16_t(fFieldNumbers[size_t(field.storageIndex())]);
    int32_t size = 0;
    fHandle->GetBlobSize(fieldNo, fRecordBuffer, size, false);
    std::string bytes(size_t(std::max(size, 0)), '\0');
    int32_t actual = 0;
    if (size > 0)
        fHandle->GetBlob(fieldNo, fRecordBuffer, 0, bytes.data(), size, actual, false);
    // Cut to the count the cursor reports as read, which may differ from the size asked for.
    bytes.resize(size_t(std::max(actual, 0)));
    const bool memo = fHandle->GetFieldDefinitionByPos(fieldNo)->SubType == storage::fstMemo;
    FieldValue value = FieldValue::ofText(memo ? base::cp1252ToUtf8(bytes) : bytes);
    // Without this flag setValue would lead back to InternalFieldWritten, which would reopen and
    // truncate the BLOB. It is reset on failure too, or later field writes would be skipped.
    fBlobWritten = true;
    try {
        field.setValue(std::move(value));
    } catch (...) {
        fBlobWritten = false;
        throw;
    }
    fBlobWritten = false;
    // InternalFieldWritten returned before doing this, so the decoded row is dropped here.
    fRowRead = false;
}

// ---- The record object

QVariant TArcaRecord::GetFieldValue(const QString &fieldName) const
{
    return FieldByName(fieldName)->AsVariant();
}

void TArcaRecord::SetFieldValue(const QString &fieldName, const QVariant &value)
{
    FieldByName(fieldName)->SetAsVariant(value);
}

TField *TArcaRecord::FieldByName(const QString &fieldName) const
{
    return fRecordDataSet.FieldByName(fieldName);
}

TField *TArcaRecord::FindField(const QString &fieldName) const
{
    return fRecordDataSet.FindField(fieldName);
}

void TArcaRecord::GetFieldNames(QStringList &list) const
{
    list = fRecordDataSet.FieldNames();
}

void LoadRecord(TArcaRecord &record, storage::TDataCursor *cursor, int32_t recordNumber,
                uint8_t *recordBuffer, uint8_t *oldRecordBuffer, bool usePhysicalFields)
{
    record.DataSet().Load(cursor, recordNumber, recordBuffer, oldRecordBuffer, usePhysicalFields);
}

void BeginRecordEdit(TArcaRecord &record)
{
    record.DataSet().Edit();
}

void EndRecordEdit(TArcaRecord &record)
{
    // Does nothing outside dsEdit, so it may be called after a handler has already posted or
    // cancelled.
    TArcaRecordDataSet &dataSet = record.DataSet();
    if (dataSet.State() != dsEdit)
        return;
    if (dataSet.Modified())
        dataSet.Post();
    else
        dataSet.Cancel();
}

bool RecordInEdit(const TArcaRecord &record)
{
    // The cast is needed because DataSet() is not const; only the state is read.
    return const_cast<TArcaRecord &>(record).DataSet().State() == dsEdit;
}
