#pragma once
// One record of the engine handed to a handler (a trigger, a write error,
// a failed cached update): a dataset of exactly one row that shows, and
// lets the handler change, a record buffer belonging to the engine's
// cursor. Field writes go straight into that buffer; the old values read
// the record as it was before the change.

#include "tables/components/arca_dataset.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>

class TArcaRecordDataSet : public TArcaBaseDataSet
{
public:
    TArcaRecordDataSet() = default;
    ~TArcaRecordDataSet() override;

    // Binds the dataset to a record of `cursor`: opened, or refreshed when
    // already open.
    void Load(storage::TDataCursor *cursor, int32_t recordNumber, uint8_t *recordBuffer,
              uint8_t *oldRecordBuffer, bool physicalFields);

    int RecNo() const override { return Active() ? int(fRecordNumber) : 0; }
    int RecordCount() override { return 1; }
    int32_t RecordID() const;
    QString RecordHash() const;
    int RecordSize() const;
    // A BLOB field's bytes, read through the cursor.
    QByteArray GetBlobFieldData(int fieldNo);
    uint8_t *ActiveRecordBuffer() override;
    void BlobChanged(TField &field) override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    int InternalRecordCount() override { return 1; }
    const FieldValue *InternalRecord(int pos) override;
    const FieldValue &InternalFieldValue(int pos, int storage) override;
    const FieldValue &InternalOldValue(int storage) override;
    int InternalPost(std::vector<FieldValue> &, bool, int) override { return 0; }
    void InternalDelete(int) override {}
    TBookmark InternalBookmark(int) override { return TBookmark("1"); }
    int InternalBookmarkPos(const TBookmark &) override { return 0; }
    void InternalFilterChanged() override {}
    bool InternalIgnoresWrite() const override { return true; }
    void InternalFieldWritten(TField &field) override;

private:
    // The values of a record image, BLOBs read whole.
    void decode(const uint8_t *record, std::vector<FieldValue> &into);

    bool fPhysicalFields = false;
    int32_t fRecordNumber = 0;
    uint8_t *fRecordBuffer = nullptr;
    uint8_t *fOldRecordBuffer = nullptr;
    std::vector<FieldValue> fRow, fOldRow;
    bool fRowRead = false, fOldRowRead = false;
    // A stream wrote the BLOB already: the field only takes its value.
    bool fBlobWritten = false;
};

class TArcaRecord
{
public:
    TArcaRecord() = default;
    TArcaRecord(const TArcaRecord &) = delete;
    TArcaRecord &operator=(const TArcaRecord &) = delete;

    int FieldCount() const { return fRecordDataSet.FieldCount(); }
    TField *Fields(int i) const { return fRecordDataSet.Fields(i); }
    bool Modified() const { return fRecordDataSet.Modified(); }
    int RecNo() const { return fRecordDataSet.RecNo(); }
    int32_t RecordID() const { return fRecordDataSet.RecordID(); }
    QString RecordHash() const { return fRecordDataSet.RecordHash(); }
    int RecordSize() const { return fRecordDataSet.RecordSize(); }

    QVariant GetFieldValue(const QString &fieldName) const;
    void SetFieldValue(const QString &fieldName, const QVariant &value);
    TField *FieldByName(const QString &fieldName) const;
    TField *FindField(const QString &fieldName) const;
    void GetFieldNames(QStringList &list) const;
    QByteArray GetBlobFieldData(int fieldNo) { return fRecordDataSet.GetBlobFieldData(fieldNo); }
    TArcaRecordDataSet &DataSet() { return fRecordDataSet; }

private:
    TArcaRecordDataSet fRecordDataSet;
};

// The engine side's use of a record object.
void LoadRecord(TArcaRecord &record, storage::TDataCursor *cursor, int32_t recordNumber,
                uint8_t *recordBuffer, uint8_t *oldRecordBuffer, bool usePhysicalFields);
void BeginRecordEdit(TArcaRecord &record);
// Posts an edit that changed fields, cancels any other.
void EndRecordEdit(TArcaRecord &record);
bool RecordInEdit(const TArcaRecord &record);
