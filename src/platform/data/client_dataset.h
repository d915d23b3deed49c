#pragma once
// The in-memory client dataset: rows held in memory and shared by cloned
// cursors, named indexes, ranges, keys, a change log, an auto-increment
// counter and the two data-packet formats.

#include "platform/data/data_packet.h"
#include "platform/data/dataset.h"

#include <QIODevice>

#include <QCollator>

#include <memory>
#include <optional>

enum TIndexOption {
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,
    ixCaseInsensitive = 8,
    ixExpression = 16,
    ixNonMaintained = 32,
};
using TIndexOptions = int;

struct TIndexDef {
    QString Name;
    QString Fields; // "A;B"
    TIndexOptions Options = 0;
    QString DescFields;    // fields sorted descending, when not all of them
    QString CaseInsFields; // fields compared without regard to case
};

class TIndexDefs
{
public:
    TIndexDef &Add(const QString &name, const QString &fields, TIndexOptions options = 0);
    int Count() const { return int(fItems.size()); }
    const TIndexDef &operator[](int i) const { return fItems[size_t(i)]; }
    TIndexDef &operator[](int i) { return fItems[size_t(i)]; }
    const TIndexDef *Find(const QString &name) const; // without regard to case
    void Clear() { fItems.clear(); }

private:
    std::vector<TIndexDef> fItems;
};

enum TDataPacketFormat { dfBinary, dfXML, dfXMLUTF8 };

struct ClientStore;
struct ClientRow;

class TClientDataSet : public TDataSet
{
public:
    TClientDataSet();
    ~TClientDataSet() override;

    TIndexDefs IndexDefs;
    // The file the data was last loaded from or saved to; Open loads it when
    // the dataset holds no data.
    QString FileName;

    void CreateDataSet();
    void EmptyDataSet();

    // Indexes. An empty name is the order in which rows were stored.
    QString IndexName() const { return fIndexName; }
    void SetIndexName(const QString &name);
    QString IndexFieldNames() const { return fIndexFieldNames; }
    void SetIndexFieldNames(const QString &fields);
    int IndexFieldCount() const { return int(fKey.size()); }
    // Text keys ordered as the locale's language orders its words ("San
    // Giovanni a Piro" before "San Giovanni Valdarno", "Forlì" before
    // "Forlimpopoli") instead of by their bytes; QLocale::c() returns to
    // the bytes. It outlives closing and loading.
    void SetCollation(const QLocale &locale);
    TField *IndexFields(int i) const;

    // Ranges over the active index, on its first fields.
    void SetRangeStart();
    void SetRangeEnd();
    void EditRangeStart();
    void EditRangeEnd();
    void ApplyRange();
    void CancelRange();
    void SetRange(const QVariantList &startValues, const QVariantList &endValues);
    bool Ranged() const { return fRangeActive; }

    // Keys over the active index.
    void SetKey();
    void EditKey();
    bool GotoKey();
    void GotoNearest();
    bool FindKey(const QVariantList &keyValues);
    void FindNearest(const QVariantList &keyValues);

    // Files and streams. Loading reads either packet format; saving writes
    // a temporary file beside the target and renames it into place.
    void LoadFromFile(const QString &fileName = {});
    void SaveToFile(const QString &fileName = {}, TDataPacketFormat format = dfBinary);
    void LoadFromStream(QIODevice &stream);
    void SaveToStream(QIODevice &stream, TDataPacketFormat format = dfBinary);
    void LoadFromBytes(const QByteArray &bytes, const QString &sourceName);
    QByteArray SaveToBytes(TDataPacketFormat format = dfBinary);

    // Change log.
    int ChangeCount() const;
    void MergeChangeLog();
    bool UndoLastChange(bool followChange = true);
    void CancelUpdates();
    bool LogChanges() const;
    void SetLogChanges(bool log);

    // A cursor on the data of `source`: posts of either are seen by both;
    // index, range, filter and position are the clone's own. With `reset`
    // the clone starts without them; with `keepSettings` it keeps its own;
    // otherwise it takes the source's.
    void CloneCursor(TClientDataSet *source, bool reset, bool keepSettings = false);

    // The value the next auto-increment row receives.
    qint64 NextAutoIncValue() const;
    // Raises the value the next auto-increment row receives (a copy of a
    // table keeps the numbers of its deleted rows used); never lowers it.
    void RaiseNextAutoIncValue(qint64 value);

protected:
    void InternalOpen() override;
    void InternalClose() override;
    int InternalRecordCount() override;
    const FieldValue *InternalRecord(int pos) override;
    int InternalPost(std::vector<FieldValue> &buffer, bool inserting, int pos) override;
    void InternalDelete(int pos) override;
    TBookmark InternalBookmark(int pos) override;
    int InternalBookmarkPos(const TBookmark &bookmark) override;
    void InternalFilterChanged() override;

private:
    friend struct ClientStore;
    struct KeyPart {
        int storage;
        TFieldType type;
        bool descending;
        bool caseInsensitive;
    };
    enum class KeyTarget { Key, RangeStart, RangeEnd };

    void attach(std::shared_ptr<ClientStore> store);
    void detach();
    void buildKey();
    void rebuildOrder();
    void computeRange();
    void rebuildVisible();
    bool less(const ClientRow *a, const ClientRow *b) const;
    int compareKey(const ClientRow *row, const std::vector<FieldValue> &key, size_t parts) const;
    int comparePart(const KeyPart &k, const FieldValue &a, const FieldValue &b) const;
    bool inRange(const ClientRow *row) const;
    int count() const;
    ClientRow *rowAt(int pos) const;
    int positionOf(const ClientRow *row) const;
    // Kept in step by the store when any cursor changes the rows.
    void rowAdded(ClientRow *row);
    void rowRemoving(ClientRow *row);
    ClientRow *currentRow() const;
    void followRow(ClientRow *row);
    // Follows a change of one row made through another cursor.
    void followChange(ClientRow *row);
    void beginKeyEdit(KeyTarget target, bool clear);
    void storeKeyBuffer();
    size_t keyPartsGiven(const std::vector<FieldValue> &key) const;
    std::vector<FieldValue> keyFromValues(const QVariantList &values) const;
    int searchKey(const std::vector<FieldValue> &key, size_t parts, bool exact) const;
    void applyPacket(DataPacket &&packet);
    void changeIndex(const QString &name, const QString &fields);
    void checkUnique(const std::vector<FieldValue> &buffer, const ClientRow *target) const;
    PacketSource packetSource() const;

    std::shared_ptr<ClientStore> fStore;
    QString fIndexName;
    QString fIndexFieldNames;
    std::vector<KeyPart> fKey;
    std::optional<QCollator> fCollator;
    std::vector<ClientRow *> fOrder;   // every row, in index order
    std::vector<ClientRow *> fVisible; // rows in range passing the filter, when filtered
    bool fUseVisible = false;
    size_t fLo = 0, fHi = 0; // the range within fOrder
    bool fRangeActive = false;
    std::vector<FieldValue> fRangeStart, fRangeEnd;
    size_t fRangeStartParts = 0, fRangeEndParts = 0;
    std::vector<FieldValue> fPendingStart, fPendingEnd;
    KeyTarget fKeyTarget = KeyTarget::Key;
    ClientRow *fSaved = nullptr; // current row across a change by another cursor
    // Where the row changed by the store was visible before and after the
    // change (-1: not visible), while the store tells the cursors.
    struct TouchedRow {
        bool recorded = false;
        int before = -1;
        int after = -1;
    } fTouched;
};
