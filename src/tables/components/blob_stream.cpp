/*
 * Gives Qt code random access to a BLOB field as a QIODevice. The constructor checks field and
 * dataset state, chooses the record image to work on and opens the BLOB unless that image already
 * has it open; reads, writes and size changes then go to the dataset's cursor with the field
 * number and that image. Changes set fModified, which tells the destructor to notify the dataset.
 * The field, the dataset and its cursor must outlive the stream.
 */
#include "tables/components/blob_stream.h"

#include "tables/components/arca_dataset.h"
#include "tables/components/component_errors.h"

#include <exception>

TArcaBlobStream::TArcaBlobStream(TField &field, TBlobStreamMode mode)
    : fField(field), fDataSet(dynamic_cast<TArcaBaseDataSet *>(field.DataSet()))
{
    if (!fDataSet)
        raiseComponentError(
            QStringLiteral("Field '%1' is not a field of an engine table").arg(field.FieldName()));
    fFieldNo = uint16_t(fDataSet->EngineFieldNumber(field));
    if (mode != bmRead) {
        if (field.ReadOnly)
            raiseComponentError(
                QStringLiteral("Field '%1' cannot be modified").arg(field.FieldName()));
        const TDataSetState state = fDataSet->State();
        if (state != dsEdit && state != dsInsert)
            raiseComponentError(QStringLiteral("Dataset is not in edit or insert mode"));
        fWriting = true;
    }
    uint8_t *record = fDataSet->ActiveRecordBuffer();
    // Without a current record the device opens but fOpened stays false, so the size is 0 and
    // reads and writes transfer nothing.
    if (!record) {
        QIODevice::open(fWriting ? QIODevice::ReadWrite : QIODevice::ReadOnly);
        return;
    }
    storage::TDataCursor &cursor = *fDataSet->Handle();
    if (fWriting) {
        fBuffer = record;
    } else {
        // A reading stream leaves the row's own image untouched.
        fBrowseCopy.assign(record, record + cursor.RecordSize());
        fBuffer = fBrowseCopy.data();
    }
    // A BLOB already changed in this edit keeps the buffer the earlier
    // stream opened.
    if (!cursor.ValidBlobHandle(fFieldNo, fBuffer, false)) {
        int32_t size = 0;
        cursor.OpenBlob(fFieldNo, fBuffer,
                        fWriting ? storage::TDataCursor::bmReadWrite : storage::TDataCursor::bmRead,
                        false, false, size);
        fOpenedHere = true;
    }
    fOpened = true;
    QIODevice::open(fWriting ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    // Emptying has to wait until here, as SetSize does nothing before fOpened is set.
    if (mode == bmWrite)
        SetSize(0);
}

TArcaBlobStream::~TArcaBlobStream()
{
    if (!fOpened)
        return;
    try {
        // A reader lets go only of a buffer it opened itself: one that a
        // writer of the edit opened stays with the record.
        if (!fWriting && fOpenedHere)
            fDataSet->Handle()->FreeBlob(fFieldNo, fBuffer, false, false);
        else if (fModified)
            // The written BLOB stays with the record until it is posted or
            // cancelled; the field shows the new contents.
            fDataSet->BlobChanged(fField);
    } catch (const std::exception &error) {
        // An exception must not leave the destructor, so it goes to the reporter.
        ReportCursorException(error);
    }
}

qint64 TArcaBlobStream::size() const
{
    if (!fOpened)
        return 0;
    int32_t size = 0;
    fDataSet->Handle()->GetBlobSize(fFieldNo, fBuffer, size, false);
    return size;
}

qint64 TArcaBlobStream::readData(char *data, qint64 maxSize)
{
    if (!fOpened || maxSize <= 0)
        return 0;
    // Reads stop at the end of the BLOB: at position 90 of 100 bytes, a request for 50 gets 10.
    const qint64 left = size() - pos();
    if (left <= 0)
        return 0;
    int32_t actual = 0;
    fDataSet->Handle()->GetBlob(fFieldNo, fBuffer, int32_t(pos()), data,
                                int32_t(std::min(maxSize, left)), actual, false);
    return actual;
}

qint64 TArcaBlobStream::writeData(const char *data, qint64 maxSize)
{
    if (!fOpened || !fWriting)
        return 0;
    fDataSet->Handle()->PutBlob(fFieldNo, fBuffer, int32_t(pos()), data, int32_t(maxSize), false);
    fModified = true;
    return maxSize;
}

void TArcaBlobStream::Truncate()
{
    if (!fOpened || !fWriting)
        return;
    fDataSet->Handle()->TruncateBlob(fFieldNo, fBuffer, int32_t(pos()), false);
    fModified = true;
}

void TArcaBlobStream::SetSize(qint64 newSize)
{
    if (!fOpened || !fWriting)
        return;
    const qint64 current = size();
    if (newSize == current)
        return;
    // Growing writes no bytes at the new end: going from 10 to 25 puts zero bytes at position 25.
    if (newSize > current)
        fDataSet->Handle()->PutBlob(fFieldNo, fBuffer, int32_t(newSize), nullptr, 0, false);
    else
        fDataSet->Handle()->TruncateBlob(fFieldNo, fBuffer, int32_t(newSize), false);
    fModified = true;
}
