#pragma once
// The dataset of one table of a database: TArcaDBDataSet finds its session
// and database by name and holds the database while open; TArcaTable adds
// the table's name, its field and index definitions, the current index,
// key searches and ranges, the master-detail link and the table's header
// values.

#include "tables/components/arca_dataset.h"
#include "tables/components/definitions.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class TArcaDatabase;

// A dataset's owner is its QObject parent; in an owner with an auto-named
// session the dataset takes that session's name.
class TArcaDBDataSet : public TArcaDataSet, public QObject
{
public:
    explicit TArcaDBDataSet(QObject *owner = nullptr);
    ~TArcaDBDataSet() override;
    // Moves the dataset to another owner, taking the name of its auto-named
    // session (which the dataset must be closed for).
    void SetOwner(QObject *owner);

    QString DatabaseName() const { return fDatabaseName; }
    void SetDatabaseName(const QString &name);
    QString SessionName() const { return fSessionName; }
    void SetSessionName(const QString &name);
    // The database while the dataset holds it.
    TArcaDatabase *Database() const { return fDatabase; }
    // The database closes: so does the dataset.
    void DatabaseClosing();

protected:
    // Takes and lets go the database; nested uses count.
    TArcaDatabase &OpenDatabase();
    void CloseDatabase();
    void CursorClosed() override;
    void checkInactive() const;

private:
    QString fDatabaseName;
    QString fSessionName;
    TArcaDatabase *fDatabase = nullptr;
    int fDatabaseUses = 0;
};

class TArcaTable : public TArcaDBDataSet
{
public:
    explicit TArcaTable(QObject *owner = nullptr);
    ~TArcaTable() override;

    // The table's structure, read from the table or set before creating it.
    // It hides the base's FieldDefs, which stays the list the fields are
    // made from (TDataSet::FieldDefs).
    TArcaFieldDefs FieldDefs{this};
    TArcaIndexDefs IndexDefs{this};

    // A name with a folder part sets DatabaseName to the folder and keeps
    // the file name.
    QString TableName() const { return fTableName; }
    void SetTableName(const QString &name);
    // Opening exclusively; ReadOnly (of the base) opens the table read-only
    // and after opening tells whether the cursor could write.
    bool Exclusive() const { return fExclusive; }
    void SetExclusive(bool value);
    // Whether the table's files exist.
    bool Exists();

    // ---- Indexes
    QString IndexName() const { return fFieldsIndex ? QString() : fIndexName; }
    void SetIndexName(const QString &name);
    QString IndexFieldNames() const { return fFieldsIndex ? fIndexName : QString(); }
    void SetIndexFieldNames(const QString &fields);
    void GetIndexNames(QStringList &list);
    int IndexFieldCount() const { return int(fIndexFieldNumbers.size()); }
    TField *IndexFields(int index) const;
    void InitFieldDefinitions();
    void LoadIndexDefs();

    // ---- Key search over the current index
    void SetKey();
    void EditKey();
    bool GotoKey();
    void GotoNearest();
    bool FindKey(const QVariantList &keyValues);
    void FindNearest(const QVariantList &keyValues);
    int KeyFieldCount() const;
    void SetKeyFieldCount(int count);

    // ---- Ranges over the current index
    void SetRangeStart();
    void SetRangeEnd();
    void EditRangeStart();
    void EditRangeEnd();
    void ApplyRange();
    void CancelRange();
    void SetRange(const QVariantList &startValues, const QVariantList &endValues);

    // ---- Creating and altering the table from FieldDefs and IndexDefs. An
    // empty FieldDefs takes the dataset's own field definitions; a primary
    // index defined after the first goes first.
    void CreateTable(int32_t newLocaleID = 0, uint16_t newUserMajorVersion = 1,
                     uint16_t newUserMinorVersion = 0, bool newEncrypted = false,
                     const QString &newPassword = {}, const QString &newDescription = {},
                     int32_t newIndexPageSize = 4096, int32_t newBlobBlockSize = 512,
                     int32_t newLastAutoIncValue = -1, const QString &newTextIndexFields = {},
                     const QStringList *newTextIndexStopWords = nullptr,
                     const QString &newTextIndexSpaceChars = {},
                     const QString &newTextIndexIncludeChars = {});
    // Existing fields keep their numbers; a new one (number 0) is numbered
    // after the highest.
    void AlterTable(int32_t newLocaleID = 0, uint16_t newUserMajorVersion = 1,
                    uint16_t newUserMinorVersion = 0, bool newEncrypted = false,
                    const QString &newPassword = {}, const QString &newDescription = {},
                    int32_t newIndexPageSize = 4096, int32_t newBlobBlockSize = 512,
                    int32_t newLastAutoIncValue = -1, const QString &newTextIndexFields = {},
                    const QStringList *newTextIndexStopWords = nullptr,
                    const QString &newTextIndexSpaceChars = {},
                    const QString &newTextIndexIncludeChars = {}, bool suppressBackups = false);

    // ---- Whole-table operations, on the open cursor or on one made for
    // the call.
    void DeleteTable();
    void EmptyTable();
    void RenameTable(const QString &newTableName);
    void CopyTable(const QString &newDatabaseName, const QString &newTableName,
                   bool copyData = true);
    void OptimizeTable(const QString &optimizeIndexName = {}, bool suppressBackups = false);
    bool VerifyTable();
    bool RepairTable(bool forceIndexRebuild = false);
    void UpgradeTable();
    void AddIndex(const QString &name, const QString &fields, TIndexOptions options = 0,
                  const QString &descFields = {}, TIndexCompression compression = icNone,
                  bool noKeyStatistics = false);
    void DeleteIndex(const QString &name);
    void DeleteAllIndexes();
    void LockTable();
    void UnlockTable();
    bool RecordIsLocked();
    bool TableIsLocked();
    bool LockSemaphore(int32_t value);
    bool UnlockSemaphore(int32_t value);

    void ImportTable(const QString &fileToImport, char delimiter, bool readHeaders,
                     const QStringList &fieldsToImport, const QString &dateFormat,
                     const QString &timeFormat, char decSeparator) override;
    void ExportTable(const QString &exportToFile, char delimiter, bool writeHeaders,
                     const QStringList &fieldsToExport, const QString &dateFormat,
                     const QString &timeFormat, char decSeparator) override;
    void LoadFromStream(QIODevice &sourceStream) override;
    void SaveToStream(QIODevice &destStream) override;

    // Moves to the record another table on the same table stands on.
    void GotoCurrent(TArcaTable &other);

    // ---- Header values, also of a closed table
    int32_t IndexPageSize();
    int32_t BlobBlockSize();
    int32_t LastAutoIncValue();
    QString VersionNum();
    int32_t LocaleID();
    bool Encrypted();
    QString Password();
    QString Description();
    uint16_t UserMajorVersion();
    uint16_t UserMinorVersion();
    double LastUpdated();
    // The text index: its fields "A;B", stop words and character sets.
    QString TextIndexFields();
    QStringList TextIndexStopWords();
    QString TextIndexSpaceChars();
    QString TextIndexIncludeChars();

protected:
    std::unique_ptr<storage::TDataCursor> CreateCursorHandle() override;
    void ApplyIndexSelection() override;
    void InternalInitRecord(std::vector<FieldValue> &buffer) override;
    void InternalCheckKeyField(const TField &field) override;
    void MasterChanged() override;
    void MasterDisabled() override;
    void SaveAndClearFilters() override;
    void RestoreFilters() override;

private:
    enum KeyIndex { KeySearch, KeyRangeStart, KeyRangeEnd, KeyCount };
    struct KeyBuffer {
        std::vector<FieldValue> values; // by index field
        int fieldCount = 0;
    };
    void setIndexData(const QString &value, bool fieldNames);
    QString resolveIndexName(const QString &value, bool fieldNames);
    void loadIndexFields();
    void setKeyBuffer(KeyIndex index, bool clear);
    void storeKeyBuffer();
    void setKeyFields(KeyIndex index, const QVariantList &values);
    std::vector<uint8_t> keyOf(const KeyBuffer &key) const;
    bool gotoKey(bool nearest);
    bool applyKeyRange();
    void setLinkRanges();
    template <class TRead> auto readHeader(TRead read);
    // The same through an open cursor, for what the data header lacks.
    template <class TRead> auto readOpen(TRead read);
    QString fieldNameOf(const storage::TDataCursor &cursor, int fieldNo) const;
    // A cursor on the table, its database held; the dataset's own takes the
    // exclusive and read-only settings.
    std::unique_ptr<storage::TDataCursor> newCursor(bool open, bool asDataSet = false);

    enum class TableState { Closed, Any, Open };
    // Runs `run` on the dataset's cursor when the state allows it, else on
    // a cursor made for the call and freed afterwards.
    template <class TRun>
    auto withTableCursor(TableState state, bool exclusive, bool opened, TRun run);
    // The engine's definitions of FieldDefs and IndexDefs.
    struct EngineDefinitions;
    EngineDefinitions buildDefinitions(bool altering, const QString &textIndexFields);
    storage::TIndexDefinition engineIndex(const TArcaIndexDef &def) const;
    // A table whose index file was lost is opened by the engine with an
    // index file made anew, which holds only the record-ID index: against
    // the indexes the program declared in IndexDefs, that table lacks them
    // all. Verification and opening report it, repair rebuilds them.
    bool lacksDeclaredIndexes(storage::TDataCursor &cursor) const;
    bool lacksDeclaredIndexes();
    void checkDeclaredIndexes(storage::TDataCursor &cursor) const;
    void rebuildDeclaredIndexes();
    // The engine's verification or repair, then the declared indexes.
    bool maintenanceRun(bool verifyOnly, bool forceIndexRebuild);
    int16_t keyFieldNumber(const QString &name) const;

    QString fTableName;
    bool fExclusive = false;
    // Kept aside while caching updates: the key buffers and the range the
    // table cursor keeps.
    QString fSavedMasterFields;
    TDataSet *fSavedMasterSource = nullptr;
    struct SavedKeys {
        KeyBuffer keys[KeyCount];
        std::vector<FieldValue> appliedStart, appliedEnd;
        int appliedStartCount = -1, appliedEndCount = -1;
        bool rangeApplied = false;
    } fSavedKeys;
    QString fIndexName;
    bool fFieldsIndex = false;
    std::vector<int> fIndexFieldNumbers;
    KeyBuffer fKeys[KeyCount];
    KeyIndex fEditedKey = KeySearch;
    std::vector<FieldValue> fAppliedStart, fAppliedEnd;
    int fAppliedStartCount = -1, fAppliedEndCount = -1;
    bool fRangeApplied = false;
};
