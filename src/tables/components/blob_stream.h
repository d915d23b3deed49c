#pragma once
// The stream of one BLOB, memo or graphic field of an engine dataset's
// current record. It reads and writes through the table cursor's BLOB
// buffer for the record and keeps no copy of the data.

#include <QIODevice>

#include <vector>

class TArcaBaseDataSet;
class TField;

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

class TArcaBlobStream : public QIODevice
{
public:
    // A write mode needs the dataset in edit or insert state ("Dataset is
    // not in edit or insert mode") and a field that can change ("Field '%s'
    // cannot be modified"); bmWrite empties the BLOB first.
    TArcaBlobStream(TField &field, TBlobStreamMode mode);
    ~TArcaBlobStream() override;

    bool isSequential() const override { return false; }
    qint64 size() const override;
    // Cuts the BLOB at the current position.
    void Truncate();
    // Extends the BLOB with zeros or cuts it.
    void SetSize(qint64 newSize);
    bool Modified() const { return fModified; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    TField &fField;
    TArcaBaseDataSet *fDataSet;
    uint8_t *fBuffer = nullptr;
    std::vector<uint8_t> fBrowseCopy; // the record a reading stream works on
    uint16_t fFieldNo = 0;
    bool fOpened = false;
    bool fOpenedHere = false;
    bool fWriting = false;
    bool fModified = false;
};
