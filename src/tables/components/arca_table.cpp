/*
 * Implements datasets that sit on a counted database connection, and on top of them a table read
 * through an engine cursor. newCursor takes a database use along with the cursor, and whoever
 * drops the cursor gives that use back through CloseDatabase. The selected index fills
 * fIndexFieldNumbers, on which key buffers, searches, ranges and master links are all built, so it
 * has to be loaded before them. Key values are edited in the dataset's edit buffer, moved into
 * fKeys, and turned into engine key bytes by keyOf. Definitions and header values can be read from
 * a closed table through a temporary cursor.
 */
#include "tables/components/arca_table.h"

#include "tables/components/component_errors.h"
#include "tables/components/database_component.h"
#include "tables/components/engine_component.h"
#include "tables/components/session_component.h"
#include "tables/storage/data_directory.h"
#include "tables/storage/engine.h"
#include "tables/storage/engine_errors.h"
#include "tables/storage/index_file.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/string_utils.h"

#include "platform/data/value_convert.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace
{

// Numbers that stand for the record ID and record hash as key fields, which have no field
// definition. Key field numbers are cast to uint16_t before the comparison, so -1 would match
// 65535 and -2 would match 65534.
constexpr int kRecordIDField = 65535;
constexpr int kRecordHashField = 65534;

// Table and database names go through the platform's file name encoding, unlike index names, which
// use toEngineText.
std::string nativeText(const QString &text)
{
    return QFile::encodeName(text).toStdString();
}

} // namespace

// ---- Database datasets

TArcaDBDataSet::TArcaDBDataSet(QObject *owner) : QObject(owner)
{
    if (TArcaSession *session = TArcaSession::AutoSessionOf(owner))
        fSessionName = session->SessionName();
}

void TArcaDBDataSet::SetOwner(QObject *owner)
{
    // The session goes first: SetSessionName raises on an open dataset when the name differs, and
    // the parent is then left unchanged.
    if (TArcaSession *session = TArcaSession::AutoSessionOf(owner))
        SetSessionName(session->SessionName());
    setParent(owner);
}

TArcaDBDataSet::~TArcaDBDataSet()
{
    Close();
    // Uses that closing the dataset did not give back are released one by one, so the session's
    // database is not left open on behalf of a destroyed object.
    while (fDatabaseUses > 0)
        CloseDatabase();
}

void TArcaDBDataSet::checkInactive() const
{
    if (Active())
        raiseComponentError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TArcaDBDataSet::SetDatabaseName(const QString &name)
{
    if (name == fDatabaseName)
        return;
    // A held database blocks the change even when the dataset itself is closed, since fDatabase
    // would no longer match the name.
    if (fDatabase)
        raiseComponentError(QStringLiteral("Cannot perform this operation on an open database"));
    checkInactive();
    fDatabaseName = name;
}

void TArcaDBDataSet::SetSessionName(const QString &name)
{
    if (name == fSessionName)
        return;
    checkInactive();
    fSessionName = name;
}

// Counts uses: the first call fetches the database from the session, later ones share it. Every
// successful call needs one CloseDatabase. If the session raises, the count has not been touched.
TArcaDatabase &TArcaDBDataSet::OpenDatabase()
{
    if (!fDatabase) {
        TArcaSession *session = GetEngineInstance()->GetSessionByName(fSessionName);
        fDatabase = session->OpenDatabase(fDatabaseName);
    }
    ++fDatabaseUses;
    return *fDatabase;
}

void TArcaDBDataSet::CloseDatabase()
{
    // Only the last use goes further: 2 becomes 1 and returns, 1 becomes 0 and releases. A call
    // without any use is ignored.
    if (fDatabaseUses == 0 || --fDatabaseUses > 0)
        return;
    TArcaDatabase *database = fDatabase;
    // Cleared before calling out, so that this object no longer shows a database while it is being
    // released.
    fDatabase = nullptr;
    database->RemoveDataSet(this);
    database->Session()->CloseDatabase(database);
}

void TArcaDBDataSet::CursorClosed()
{
    CloseDatabase();
}

// Called when the database itself goes away. Uses still counted after Close are dropped without
// CloseDatabase, so they cannot release the database later.
void TArcaDBDataSet::DatabaseClosing()
{
    if (fDatabase)
        fDatabase->RemoveDataSet(this);
    Close();
    fDatabase = nullptr;
    fDatabaseUses = 0;
}

// ---- Tables

TArcaTable::TArcaTable(QObject *owner) : TArcaDBDataSet(owner) {}

TArcaTable::~TArcaTable()
{
    // Closed in this destructor because the overrides of TArcaTable are out of reach once the base
    // destructor runs.
    Close();
}

void TArcaTable::SetTableName(const QString &name)
{
    if (name == fTableName)
        return;
    checkInactive();
    // A name with a path sets both properties: "/data/orders" gives database "/data" and table
    // "orders". The database comes first, so if it refuses the change the table name stays as it
    // was.
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        SetDatabaseName(info.path());
        fTableName = info.fileName();
    } else {
        fTableName = name;
    }
    // The cached definitions describe the previous table and must be read again.
    FieldDefs.Updated = false;
    IndexDefs.Updated = false;
}

void TArcaTable::SetExclusive(bool value)
{
    if (value == fExclusive)
        return;
    checkInactive();
    fExclusive = value;
}

// On success the caller holds the cursor and one database use, and must drop the cursor before
// calling CloseDatabase. With `open` false the cursor is only named, which is enough for header
// values.
std::unique_ptr<storage::TDataCursor> TArcaTable::newCursor(bool open, bool asDataSet)
{
    if (fTableName.isEmpty())
        raiseComponentError(QStringLiteral("Missing table name"));
    TArcaDatabase &database = OpenDatabase();
    auto cursor = std::make_unique<storage::TDataCursor>(database.Handle());
    cursor->SetTableName(nativeText(fTableName));
    if (asDataSet) {
        cursor->SetExclusive(fExclusive);
        cursor->SetReadOnly(ReadOnly);
    }
    if (open) {
        try {
            cursor->OpenCursor();
        } catch (...) {
            // The cursor was built on the database's handle, so it goes before the use that keeps
            // the database open.
            cursor.reset();
            CloseDatabase();
            throw;
        }
    }
    return cursor;
}

std::unique_ptr<storage::TDataCursor> TArcaTable::CreateCursorHandle()
{
    // Definitions from an earlier opening may be out of date, so they are marked for rereading.
    IndexDefs.Updated = false;
    // The database use taken here outlives this method; CursorClosed gives it back.
    std::unique_ptr<storage::TDataCursor> cursor = newCursor(true, true);
    // The index definitions read while opening come from this cursor.
    fHandle = cursor.get();
    try {
        // Without its unique keys the table would take what they refuse.
        checkDeclaredIndexes(*cursor);
        // A file that cannot be written opens read-only.
        ReadOnly = cursor->ReadOnly();
        // An empty result leaves the cursor on the index it opened with.
        const QString index = resolveIndexName(fIndexName, fFieldsIndex);
        if (!index.isEmpty())
            cursor->SetIndexName(toEngineText(index));
    } catch (...) {
        // fHandle only borrows the cursor, so it is cleared before the cursor is destroyed.
        fHandle = nullptr;
        cursor.reset();
        CloseDatabase();
        throw;
    }
    // Ownership passes to the caller, so the borrowed pointer is withdrawn on success as well.
    fHandle = nullptr;
    Database()->AddDataSet(this);
    return cursor;
}

bool TArcaTable::Exists()
{
    // An open table is known to exist. Otherwise a database use is taken for the question and
    // returned on both the normal and the failing path.
    if (Active())
        return true;
    if (fTableName.isEmpty())
        return false;
    TArcaDatabase &database = OpenDatabase();
    bool exists = false;
    try {
        exists = database.Handle()->DataTableExists(nativeText(fTableName), false, false);
    } catch (...) {
        CloseDatabase();
        throw;
    }
    CloseDatabase();
    return exists;
}

// ---- Definitions

void TArcaTable::InitFieldDefinitions()
{
    // A closed table is read through a temporary cursor. While open, or while CreateCursorHandle
    // lends its cursor through fHandle, no second one is needed.
    std::unique_ptr<storage::TDataCursor> temporary;
    storage::TDataCursor *cursor = fHandle;
    if (!cursor) {
        temporary = newCursor(true);
        cursor = temporary.get();
    }
    FieldDefs.Clear();
    // Engine positions start at 1. Hidden fields and those without a known type are left out, so
    // with field 2 of 3 hidden, field 3 becomes the second definition.
    for (int pos = 1; pos <= cursor->FieldCount(); ++pos) {
        const storage::TFieldDefinition &def = *cursor->GetFieldDefinitionByPos(pos);
        if (def.Hidden)
            continue;
        const TConvertedFieldDefinition c = ConvertFieldDefinition(def);
        if (c.DataType == ftUnknown)
            continue;
        FieldDefs.Add(c.Name, c.DataType, c.Size, c.Required, c.DefaultValue, c.MinValue,
                      c.MaxValue, c.Description, c.CharCase, c.Compression, c.FieldNo);
    }
    FieldDefs.Updated = true;
    if (temporary) {
        temporary->CloseCursor(true);
        temporary.reset();
        CloseDatabase();
    }
}

void TArcaTable::LoadIndexDefs()
{
    if (IndexDefs.Updated)
        return;
    std::unique_ptr<storage::TDataCursor> temporary;
    storage::TDataCursor *cursor = fHandle;
    if (!cursor) {
        temporary = newCursor(true);
        cursor = temporary.get();
    }
    auto nameOf = [&](int fieldNo) { return fieldNameOf(*cursor, fieldNo); };
    IndexDefs.Clear();
    // Slot 0 is the primary index and is not part of IndexCount, hence the inclusive bound: a
    // count of 2 gives three definitions.
    for (int pos = 0; pos <= cursor->IndexCount(); ++pos) {
        const storage::TIndexDefinition &def = cursor->DataTable()->GetIndexDefinition(pos);
        TIndexOptions options = pos == 0 ? ixPrimary : 0;
        if (def.KeyDescending)
            options |= ixDescending;
        if (def.KeyCaseInsensitive)
            options |= ixCaseInsensitive;
        if (def.KeyUnique)
            options |= ixUnique;
        QStringList fields, descending;
        for (int k = 0; k < def.KeyFieldCount; ++k) {
            const QString name = nameOf(uint16_t(def.KeyFields[size_t(k)]));
            // A key field whose number has no name is left out of the list.
            if (name.isEmpty())
                continue;
            fields << name;
            if (def.KeyDescendingFields[size_t(k)])
                descending << name;
        }
        TArcaIndexDef &item = IndexDefs.AddIndexDef();
        item.SetName(fromEngineText(def.IndexName));
        item.SetFields(fields.join(QLatin1Char(';')));
        item.SetOptions(options);
        item.SetDescFields(descending.join(QLatin1Char(';')));
        // ixDescending is also set when just some of the key fields descend; the descending list
        // then tells which.
        item.SetOptions(options | (descending.isEmpty() ? 0 : ixDescending));
        // A stored compression above icFull is read as icFull, keeping the cast within the
        // enumeration.
        item.Compression = TIndexCompression(std::min<int>(def.KeyCompressionType, icFull));
        item.NoKeyStatistics = def.NoKeyStatistics;
    }
    IndexDefs.Updated = true;
    if (temporary) {
        temporary->CloseCursor(true);
        temporary.reset();
        CloseDatabase();
    }
}

// Gives an empty string for a number outside the table's fields; the callers here skip such
// entries.
QString TArcaTable::fieldNameOf(const storage::TDataCursor &cursor, int fieldNo) const
{
    if (fieldNo == kRecordIDField)
        return QStringLiteral("RecordID");
    if (fieldNo == kRecordHashField)
        return QStringLiteral("RecordHash");
    if (fieldNo < 1 || fieldNo > cursor.FieldCount())
        return QString();
    return fromEngineText(cursor.GetFieldDefinitionByPos(fieldNo)->FieldName);
}

// ---- Indexes

QString TArcaTable::resolveIndexName(const QString &value, bool fieldNames)
{
    // A field list is looked up among the index definitions, while a name is returned as given.
    // The definitions are brought up to date in both cases, but not for an empty value.
    if (value.isEmpty())
        return {};
    IndexDefs.Update();
    return fieldNames ? IndexDefs.FindIndexForFields(value).Name() : value;
}

void TArcaTable::loadIndexFields()
{
    fIndexFieldNumbers.clear();
    const storage::TIndexDefinition &def =
        fHandle->DataTable()->GetIndexDefinition(fHandle->IndexPos());
    // In physical order there is no key, so the list stays empty. InternalCheckKeyField then
    // accepts any numbered data field, and setKeyFields raises.
    if (fHandle->IsPhysicalNavigation())
        return;
    for (int k = 0; k < def.KeyFieldCount; ++k)
        fIndexFieldNumbers.push_back(uint16_t(def.KeyFields[size_t(k)]));
}

void TArcaTable::ApplyIndexSelection()
{
    resolveIndexName(fIndexName, fFieldsIndex);
    // Must come before setLinkRanges, which sizes its keys by the number of index fields.
    loadIndexFields();
    if (MasterSource() && MasterSource()->Active() && !MasterFields().isEmpty()) {
        setLinkRanges();
        applyKeyRange();
    }
}

void TArcaTable::setIndexData(const QString &value, bool fieldNames)
{
    if (Active())
        CheckBrowseMode();
    if (value == fIndexName && fieldNames == fFieldsIndex)
        return;
    if (Active()) {
        // The cursor is switched before the new selection is stored, so if the engine refuses the
        // index, fIndexName and fFieldsIndex still hold the old one.
        const QString resolved = resolveIndexName(value, fieldNames);
        fHandle->SetIndexName(toEngineText(resolved));
        // The range belonged to the old index. Left set, applyKeyRange could find equal values and
        // skip setting the range on the new one.
        fRangeApplied = false;
        loadIndexFields();
        if (MasterSource() && MasterSource()->Active() && !MasterFields().isEmpty()) {
            setLinkRanges();
            applyKeyRange();
        }
    }
    fIndexName = value;
    fFieldsIndex = fieldNames;
    if (Active()) {
        // Rows cached in the old order no longer match the cursor's positions.
        InvalidateRows();
        Resync(0);
    }
}

void TArcaTable::SetIndexName(const QString &name)
{
    setIndexData(name, false);
}

void TArcaTable::SetIndexFieldNames(const QString &fields)
{
    // An empty list counts as an empty index name, not as a search for an index without fields.
    setIndexData(fields, !fields.isEmpty());
}

void TArcaTable::GetIndexNames(QStringList &list)
{
    IndexDefs.Update();
    list.clear();
    for (int i = 0; i < IndexDefs.Count(); ++i)
        list << IndexDefs[i].Name();
}

TField *TArcaTable::IndexFields(int index) const
{
    if (index < 0 || index >= IndexFieldCount())
        raiseComponentError(QStringLiteral("Field index out of range"));
    const int fieldNo = fIndexFieldNumbers[size_t(index)];
    const int storage = StorageOfFieldNumber(fieldNo);
    // Matches by storage index, since the order of the field objects need not be that of the
    // table. A key field without a field object falls through to the error, under the best name
    // available.
    for (int k = 0; k < FieldCount() && storage >= 0; ++k)
        if (Fields(k)->FieldKind() == fkData && Fields(k)->storageIndex() == storage)
            return Fields(k);
    QString name = fieldNo == kRecordIDField     ? QStringLiteral("RecordID")
                   : fieldNo == kRecordHashField ? QStringLiteral("RecordHash")
                   : fieldNo >= 1 && fieldNo <= fHandle->FieldCount()
                       ? fromEngineText(fHandle->GetFieldDefinitionByPos(fieldNo)->FieldName)
                       : QString::number(fieldNo);
    raiseComponentError(QStringLiteral("Cannot access index field '%1'").arg(name));
}

// ---- Key buffers

void TArcaTable::setKeyBuffer(KeyIndex index, bool clear)
{
    CheckBrowseMode();
    fEditedKey = index;
    KeyBuffer &key = fKeys[index];
    // Kept values are reused only if their number fits the current index. After a change from a
    // two-field to a three-field index, even the Edit methods start from an empty key.
    if (clear || key.values.size() != fIndexFieldNumbers.size())
        key = KeyBuffer{std::vector<FieldValue>(fIndexFieldNumbers.size()), 0};
    std::vector<FieldValue> &buffer = EditBuffer();
    buffer.assign(size_t(DataFieldCount()), FieldValue());
    // Key values are held in index order but the edit buffer in storage order, so they are spread
    // out here; storeKeyBuffer does the reverse.
    for (size_t k = 0; k < fIndexFieldNumbers.size(); ++k) {
        const int storage = StorageOfFieldNumber(fIndexFieldNumbers[k]);
        if (storage >= 0)
            buffer[size_t(storage)] = key.values[k];
    }
    SetState(dsSetKey);
}

void TArcaTable::storeKeyBuffer()
{
    // Does nothing outside dsSetKey, which lets the search and range methods call it
    // unconditionally.
    if (State() != dsSetKey)
        return;
    KeyBuffer &key = fKeys[fEditedKey];
    const std::vector<FieldValue> &buffer = EditBuffer();
    // Replaces the values alone: a field count set through SetKeyFieldCount stays in force.
    key.values.assign(fIndexFieldNumbers.size(), FieldValue());
    for (size_t k = 0; k < fIndexFieldNumbers.size(); ++k) {
        const int storage = StorageOfFieldNumber(fIndexFieldNumbers[k]);
        if (storage >= 0)
            key.values[k] = buffer[size_t(storage)];
    }
    Post();
}

void TArcaTable::InternalCheckKeyField(const TField &field)
{
    // Fields that are not data fields get -1 and are refused. With no index fields loaded, any
    // data field that has an engine number passes.
    const int fieldNo = field.FieldKind() == fkData ? EngineFieldNumber(field) : -1;
    if (fieldNo < 0 || (!fIndexFieldNumbers.empty() &&
                        std::find(fIndexFieldNumbers.begin(), fIndexFieldNumbers.end(), fieldNo) ==
                            fIndexFieldNumbers.end()))
        raiseComponentError(
            QStringLiteral("Field '%1' is not in the current index").arg(field.DisplayLabel));
}

void TArcaTable::SetKey()
{
    setKeyBuffer(KeySearch, true);
}

void TArcaTable::EditKey()
{
    setKeyBuffer(KeySearch, false);
}

void TArcaTable::SetRangeStart()
{
    setKeyBuffer(KeyRangeStart, true);
}

void TArcaTable::SetRangeEnd()
{
    setKeyBuffer(KeyRangeEnd, true);
}

void TArcaTable::EditRangeStart()
{
    setKeyBuffer(KeyRangeStart, false);
}

void TArcaTable::EditRangeEnd()
{
    setKeyBuffer(KeyRangeEnd, false);
}

int TArcaTable::KeyFieldCount() const
{
    if (State() != dsSetKey)
        raiseComponentError(QStringLiteral("Dataset is not in edit or insert mode"));
    return fKeys[fEditedKey].fieldCount;
}

void TArcaTable::SetKeyFieldCount(int count)
{
    if (State() != dsSetKey)
        raiseComponentError(QStringLiteral("Dataset is not in edit or insert mode"));
    // 0 means the whole key; a smaller positive number makes the search or range compare just the
    // leading fields.
    fKeys[fEditedKey].fieldCount = count;
}

void TArcaTable::setKeyFields(KeyIndex index, const QVariantList &values)
{
    if (fIndexFieldNumbers.empty())
        raiseComponentError(QStringLiteral("No fields defined for the current index"));
    KeyBuffer key{std::vector<FieldValue>(fIndexFieldNumbers.size()), 0};
    // Values beyond the index's fields are ignored. A null value leaves its key field unset but
    // still counts: (5, null) on a three-field index gives a field count of 2. An empty list gives
    // 0, later taken as the whole key.
    for (int k = 0; k < values.size() && k < IndexFieldCount(); ++k) {
        TField *field = IndexFields(k);
        const QVariant &value = values[k];
        if (!value.isValid() || value.isNull())
            continue;
        key.values[size_t(k)] = isTextType(field->DataType())
                                    ? FieldValue::ofText(value.toString().toStdString())
                                    : data::valueFromVariant(value, field->DataType(),
                                                             kDecimalScale, field->FieldName());
    }
    key.fieldCount = int(std::min<qsizetype>(values.size(), IndexFieldCount()));
    fKeys[index] = std::move(key);
}

// Writes the values into a blank record and lets the cursor extract the key, so the key bytes
// follow the engine's own layout. Key fields without storage keep their blank content.
std::vector<uint8_t> TArcaTable::keyOf(const KeyBuffer &key) const
{
    std::vector<uint8_t> record = BlankRecord();
    for (size_t k = 0; k < fIndexFieldNumbers.size() && k < key.values.size(); ++k) {
        const int storage = StorageOfFieldNumber(fIndexFieldNumbers[k]);
        if (storage >= 0)
            WriteValue(record.data(), storage, key.values[k]);
    }
    // The cursor reads and writes the key's own size, not a whole key buffer.
    std::vector<uint8_t> keyBytes(fHandle->KeySize());
    fHandle->GetKeyValues(record.data(), keyBytes.data());
    return keyBytes;
}

bool TArcaTable::gotoKey(bool nearest)
{
    // Takes over a key still being edited after SetKey or EditKey, before the check for browse
    // mode.
    storeKeyBuffer();
    CheckBrowseMode();
    FireEvent(BeforeScroll);
    const KeyBuffer &key = fKeys[KeySearch];
    const int count = key.fieldCount > 0 ? key.fieldCount : IndexFieldCount();
    const std::vector<uint8_t> keyBytes = keyOf(key);
    std::vector<uint8_t> record(size_t(fHandle->RecordSize()));
    const bool found = fHandle->Find(true, keyBytes.data(), count, nearest, 0, record.data());
    // An exact search that misses calls neither FollowCursor nor AfterScroll. A nearest search
    // follows the cursor even without a match, but then has no record to hand over.
    if (found || nearest) {
        FollowCursor(true, found ? &record : nullptr);
        FireEvent(AfterScroll);
    }
    return found;
}

bool TArcaTable::GotoKey()
{
    return gotoKey(false);
}

void TArcaTable::GotoNearest()
{
    gotoKey(true);
}

bool TArcaTable::FindKey(const QVariantList &keyValues)
{
    // Browse mode has to come before the values: in dsSetKey, storeKeyBuffer inside GotoKey would
    // overwrite them with the edit buffer.
    CheckBrowseMode();
    setKeyFields(KeySearch, keyValues);
    return GotoKey();
}

void TArcaTable::FindNearest(const QVariantList &keyValues)
{
    CheckBrowseMode();
    setKeyFields(KeySearch, keyValues);
    GotoNearest();
}

// ---- Ranges

bool TArcaTable::applyKeyRange()
{
    // Returns true when the cursor was given a new range, which tells the caller to resync.
    // Without a field count, a bound uses all index fields.
    const KeyBuffer &start = fKeys[KeyRangeStart];
    const KeyBuffer &end = fKeys[KeyRangeEnd];
    const int startCount = start.fieldCount > 0 ? start.fieldCount : IndexFieldCount();
    const int endCount = end.fieldCount > 0 ? end.fieldCount : IndexFieldCount();
    // The same range again leaves the cursor alone.
    if (fRangeApplied && start.values == fAppliedStart && end.values == fAppliedEnd &&
        startCount == fAppliedStartCount && endCount == fAppliedEndCount)
        return false;
    const std::vector<uint8_t> begin = keyOf(start);
    const std::vector<uint8_t> last = keyOf(end);
    fHandle->SetRange(true, begin.data(), startCount, last.data(), endCount);
    // Remembered after SetRange has returned, so a range the engine refused is not taken for the
    // applied one.
    fAppliedStart = start.values;
    fAppliedEnd = end.values;
    fAppliedStartCount = startCount;
    fAppliedEndCount = endCount;
    fRangeApplied = true;
    InvalidateRows();
    return true;
}

void TArcaTable::ApplyRange()
{
    storeKeyBuffer();
    CheckBrowseMode();
    // If the same range is already applied, the current row stays where it is.
    if (applyKeyRange()) {
        Resync(0);
        First();
    }
}

void TArcaTable::CancelRange()
{
    storeKeyBuffer();
    CheckBrowseMode();
    if (!fRangeApplied)
        return;
    // The bookmark is taken while the range still holds, then looked up among the wider set of
    // rows. If it cannot be found, the negative position becomes 0, the first row.
    const TBookmark current = CurrentPos() >= 0 ? GetBookmark() : TBookmark();
    fHandle->ResetRange();
    fRangeApplied = false;
    InvalidateRows();
    const int pos = current.isEmpty() ? 0 : InternalBookmarkPos(current);
    Resync(std::max(pos, 0));
}

void TArcaTable::SetRange(const QVariantList &startValues, const QVariantList &endValues)
{
    // As in FindKey, a key edit in progress must end first, or ApplyRange would store it over one
    // of these bounds.
    CheckBrowseMode();
    setKeyFields(KeyRangeStart, startValues);
    setKeyFields(KeyRangeEnd, endValues);
    ApplyRange();
}

// ---- Master and detail

void TArcaTable::setLinkRanges()
{
    // Start and end get the same key, so the range holds the rows equal to the master's values.
    // With one master field holding 42 and a two-field index, the count is 1 and rows with 42 in
    // the first key field match, whatever the second holds.
    const std::vector<TField *> master = MasterFieldList();
    KeyBuffer key{std::vector<FieldValue>(fIndexFieldNumbers.size()), 0};
    for (size_t k = 0; k < master.size() && k < fIndexFieldNumbers.size(); ++k)
        key.values[k] = master[k]->value();
    key.fieldCount = int(std::min(master.size(), fIndexFieldNumbers.size()));
    fKeys[KeyRangeStart] = key;
    fKeys[KeyRangeEnd] = key;
}

void TArcaTable::MasterChanged()
{
    if (!Active() || MasterFields().isEmpty())
        return;
    CheckBrowseMode();
    setLinkRanges();
    if (applyKeyRange())
        Resync(0);
    // Moves to the first row even when the linked values are unchanged, unlike ApplyRange.
    First();
}

void TArcaTable::MasterDisabled()
{
    if (Active())
        CancelRange();
}

void TArcaTable::InternalInitRecord(std::vector<FieldValue> &buffer)
{
    // The base class fills the buffer first, so the master's values win over whatever it put
    // there. A new detail row thus starts inside the current link.
    TArcaDBDataSet::InternalInitRecord(buffer);
    const std::vector<TField *> master = MasterFieldList();
    for (size_t k = 0; k < master.size() && k < fIndexFieldNumbers.size(); ++k) {
        const int storage = StorageOfFieldNumber(fIndexFieldNumbers[k]);
        if (storage >= 0)
            buffer[size_t(storage)] = master[k]->value();
    }
}

void TArcaTable::GotoCurrent(TArcaTable &other)
{
    CheckBrowseMode();
    other.CheckBrowseMode();
    const storage::TDataEngine &engine = GetEngineInstance()->Handle();
    auto sameTable = [&](const QString &a, const QString &b) {
        return storage::CompareTableName(
                   engine.TableFileName(nativeText(a), engine.DataExtension),
                   engine.TableFileName(nativeText(b), engine.DataExtension)) == 0;
    };
    // Databases given by path are compared as file names, while others, in-memory ones included,
    // are compared as names regardless of case.
    const bool path =
        databaseNameHoldsPath(DatabaseName()) && !isMemoryDatabaseName(DatabaseName());
    const bool sameDatabase =
        path ? storage::CompareTableName(nativeText(DatabaseName()),
                                         nativeText(other.DatabaseName())) == 0
             : DatabaseName().compare(other.DatabaseName(), Qt::CaseInsensitive) == 0;
    if (!sameDatabase || !sameTable(TableName(), other.TableName()))
        raiseComponentError(QStringLiteral("Source and destination tables are incompatible"));
    if (!fHandle || !other.fHandle)
        return;
    // The position is copied from the other table's cursor, so that cursor is brought up to date
    // first.
    other.UpdateCursorPos();
    fHandle->SetToDataCursor(*other.fHandle);
    FireEvent(BeforeScroll);
    FollowCursor(true);
    FireEvent(AfterScroll);
}

// ---- Header values

// While caching updates the header values are those of the table, not of
// its private copy.
template <class TRead> auto TArcaTable::readHeader(TRead read)
{
    if (TableHandle())
        return read(*TableHandle());
    // The temporary cursor is never opened here. The value is copied out before the cursor and its
    // database use are dropped, on failure as well.
    std::unique_ptr<storage::TDataCursor> cursor = newCursor(false);
    try {
        auto value = read(*cursor);
        cursor.reset();
        CloseDatabase();
        return value;
    } catch (...) {
        cursor.reset();
        CloseDatabase();
        throw;
    }
}

int32_t TArcaTable::IndexPageSize()
{
    return readHeader([](storage::TDataCursor &c) { return c.IndexPageSize(); });
}

int32_t TArcaTable::BlobBlockSize()
{
    return readHeader([](storage::TDataCursor &c) { return c.BlobBlockSize(); });
}

int32_t TArcaTable::LastAutoIncValue()
{
    return readHeader([](storage::TDataCursor &c) { return c.LastAutoIncID(); });
}

QString TArcaTable::VersionNum()
{
    return readHeader([](storage::TDataCursor &c) { return fromEngineText(c.VersionNum()); });
}

int32_t TArcaTable::LocaleID()
{
    return readHeader([](storage::TDataCursor &c) { return c.LocaleID(); });
}

bool TArcaTable::Encrypted()
{
    return readHeader([](storage::TDataCursor &c) { return c.GetEncrypted(); });
}

QString TArcaTable::Description()
{
    return readHeader([](storage::TDataCursor &c) { return fromEngineText(c.GetDescription()); });
}

QString TArcaTable::Password()
{
    return readHeader([](storage::TDataCursor &c) { return fromEngineText(c.GetPassword()); });
}

uint16_t TArcaTable::UserMajorVersion()
{
    return readHeader([](storage::TDataCursor &c) { return c.UserMajorVersion(); });
}

uint16_t TArcaTable::UserMinorVersion()
{
    return readHeader([](storage::TDataCursor &c) { return c.UserMinorVersion(); });
}

double TArcaTable::LastUpdated()
{
    return readHeader([](storage::TDataCursor &c) { return c.GetLastUpdated(); });
}

// Like readHeader, but opens the temporary cursor, for what is available only on an open table
// such as the text index settings.
template <class TRead> auto TArcaTable::readOpen(TRead read)
{
    if (TableHandle())
        return read(*TableHandle());
    std::unique_ptr<storage::TDataCursor> cursor = newCursor(true);
    try {
        auto value = read(*cursor);
        cursor->CloseCursor(true);
        cursor.reset();
        CloseDatabase();
        return value;
    } catch (...) {
        cursor.reset();
        CloseDatabase();
        throw;
    }
}

QString TArcaTable::TextIndexFields()
{
    return readOpen([this](storage::TDataCursor &c) {
        const storage::TIndexDefinition &def =
            c.DataTable()->GetIndexDefinition(storage::TextIndexSlot);
        QStringList names;
        // The list ends at the first zero or at MaxKeyFields: 3, 5, 0 gives two names.
        for (int k = 0; k < storage::TIndexDefinition::MaxKeyFields && def.KeyFields[size_t(k)];
             ++k)
            if (const QString name = fieldNameOf(c, uint16_t(def.KeyFields[size_t(k)]));
                !name.isEmpty())
                names << name;
        return names.join(QLatin1Char(';'));
    });
}

QStringList TArcaTable::TextIndexStopWords()
{
    return readOpen([](storage::TDataCursor &c) {
        // Copied into a list of its own, because the cursor may be a temporary one that readOpen
        // closes before returning.
        QStringList words;
        const storage::TLocaleStringList &list = c.TextStopWords();
        for (int i = 0; i < list.Count(); ++i)
            words << fromEngineText(list.Strings(i));
        return words;
    });
}

QString TArcaTable::TextIndexSpaceChars()
{
    return readOpen([](storage::TDataCursor &c) {
        return fromEngineText(storage::CharSetToString(c.TextSpaceChars()));
    });
}

QString TArcaTable::TextIndexIncludeChars()
{
    return readOpen([](storage::TDataCursor &c) {
        return fromEngineText(storage::CharSetToString(c.TextIncludeChars()));
    });
}
