// The table component's whole-table operations: creating and altering the
// table from its field and index definitions, and the operations forwarded
// to a cursor (the dataset's own when the table is open, else one made for
// the call).

#include "tables/components/arca_table.h"

#include "tables/components/component_errors.h"
#include "tables/components/cursor_reports.h"
#include "tables/components/database_component.h"
#include "tables/storage/data_directory.h"
#include "tables/storage/values/string_utils.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace
{

constexpr int kMaxFieldDefinitions = 1024;
// Two slots are not for secondary indexes: slot 0 is kept for the primary index and TextIndexSlot
// for the text index.
constexpr int kMaxSecondaryIndexes = storage::TIndexHeader::SlotCount - 2;
constexpr int kNameLength = 60;
constexpr int kTextLength = 100;
constexpr int16_t kRecordIDField = -1;   // 65535 as stored
constexpr int16_t kRecordHashField = -2; // 65534 as stored

// The length is applied after the conversion, so it limits the engine's bytes and not the
// characters of the QString. Shorter text passes unchanged.
std::string cut(const QString &text, int length)
{
    std::string engine = toEngineText(text);
    if (engine.size() > size_t(length))
        engine.resize(size_t(length));
    return engine;
}

// Splits a semicolon list, trimming each part and dropping the blank ones: "A; B;;" gives A and B,
// and an empty list gives no names at all.
QStringList names(const QString &list)
{
    QStringList result;
    for (const QString &part : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            result << part.trimmed();
    return result;
}

// Translates one component definition into the engine's form. The field number is taken as it
// stands, so buildDefinitions must have assigned it before calling this.
storage::TFieldDefinition engineField(const TArcaFieldDef &def)
{
    storage::TFieldDefinition field;
    field.FieldNum = int16_t(def.FieldNo());
    field.FieldName = cut(def.Name(), kNameLength);
    const TEngineFieldType type = EngineFieldType(def.DataType());
    field.DataType = type.DataType;
    field.SubType = type.SubType;
    // Size() has no single meaning: for the text and byte types it is the length, for ftBCD the
    // number of decimals. Types not named here leave both at their defaults, whatever size the
    // definition carries.
    switch (def.DataType()) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftBytes:
    case ftVarBytes:
        field.Length = uint16_t(def.Size());
        break;
    case ftGuid:
        // The length of a GUID field is fixed here, and the Size() of the definition is ignored.
        field.Length = 38;
        break;
    case ftBCD:
        field.Decimals = uint8_t(def.Size());
        break;
    default:
        break;
    }
    field.Required = def.Required();
    field.Default = cut(def.DefaultValue, kTextLength);
    field.Minimum = cut(def.MinValue, kTextLength);
    field.Maximum = cut(def.MaxValue, kTextLength);
    field.Description = cut(def.Description, kTextLength);
    field.CharCase = uint8_t(def.CharCase);
    field.Compression = uint8_t(def.Compression);
    return field;
}

std::vector<std::string> engineWords(const QStringList &words)
{
    std::vector<std::string> result;
    for (const QString &word : words)
        result.push_back(toEngineText(word));
    return result;
}

storage::TCharSet engineCharSet(const QString &chars)
{
    return storage::StringToCharSet(toEngineText(chars));
}

// Database and table names end up as file names, so they are converted to the file system's
// encoding, unlike the other texts, which go through toEngineText.
std::string nativeText(const QString &text)
{
    return QFile::encodeName(text).toStdString();
}

} // namespace

// ---- The cursor of an operation

template <class TRun>
auto TArcaTable::withTableCursor(TableState state, bool exclusive, bool opened, TRun run)
{
    // The state is checked before a cursor is chosen: Closed refuses an active table, Open refuses
    // an inactive one, and Any takes either and lets the presence of fHandle decide.
    if (state == TableState::Closed)
        checkInactive();
    if (state == TableState::Open)
        CheckActive();
    // An open table runs the operation on its own cursor, so that the dataset and the operation
    // share one position and one set of locks. The exclusive and opened arguments have no effect
    // on this path.
    if (fHandle && state != TableState::Closed)
        return run(*fHandle);
    std::unique_ptr<storage::TDataCursor> cursor = newCursor(false);
    // The guard is set up before OpenCursor, so the cursor and the database are released after a
    // failed open as well as after a failed or finished run. It refers to the local cursor, which
    // is declared first and so outlives it.
    struct Release {
        TArcaTable &table;
        std::unique_ptr<storage::TDataCursor> &cursor;
        ~Release()
        {
            // A destructor must not let an exception out, least of all while another one is
            // unwinding the stack, since that would end the program.
            try {
                if (cursor->IsOpen())
                    cursor->CloseCursor(true);
            } catch (...) {
                // The operation's own failure is the one that counts.
            }
            // The cursor goes before the database it was made for is closed.
            cursor.reset();
            table.CloseDatabase();
        }
    } release{*this, cursor};
    // The mode has to be set before OpenCursor for the open to take it into account.
    cursor->SetExclusive(exclusive);
    // Operations such as creating, deleting or repairing get a cursor that is not open and leave
    // the handling of the files to the engine.
    if (opened)
        cursor->OpenCursor();
    // The result is built before the guard closes the cursor, so run must return a value of its
    // own and not a pointer to something the cursor owns.
    return run(*cursor);
}

// ---- Definitions

struct TArcaTable::EngineDefinitions {
    std::vector<storage::TFieldDefinition> fields;
    // The array has its full size from the start, because indexes are stored by slot number; slots
    // without an index keep a default definition.
    std::vector<storage::TIndexDefinition> indexes =
        std::vector<storage::TIndexDefinition>(storage::TIndexHeader::SlotCount);
    // Counts neither the primary index nor the text index, although both have a place in the
    // array.
    uint8_t secondaryCount = 0;
};

// RecordID and RecordHash are not looked up in FieldDefs but map to fixed negative numbers. All
// other names get the number held by FieldDefs, so fields must be numbered before any index is
// translated.
int16_t TArcaTable::keyFieldNumber(const QString &name) const
{
    if (name.compare(QLatin1String("RecordID"), Qt::CaseInsensitive) == 0)
        return kRecordIDField;
    if (name.compare(QLatin1String("RecordHash"), Qt::CaseInsensitive) == 0)
        return kRecordHashField;
    return int16_t(FieldDefs.Find(name).FieldNo());
}

storage::TIndexDefinition TArcaTable::engineIndex(const TArcaIndexDef &def) const
{
    storage::TIndexDefinition index;
    index.IndexName = cut(def.Name(), kNameLength);
    index.KeyDescending = def.Options() & ixDescending;
    index.KeyCaseInsensitive = def.Options() & ixCaseInsensitive;
    index.KeyUnique = def.Options() & ixUnique;
    QStringList descending = names(def.DescFields());
    // Descending without a list of descending fields means all key fields. With the fields "A;B"
    // and ixDescending alone, both are marked; if DescFields is "B", only B is.
    if ((def.Options() & ixDescending) && descending.isEmpty())
        descending = names(def.Fields());
    const QStringList keys = names(def.Fields());
    // Key positions follow the order of the names in Fields, and names beyond MaxKeyFields are not
    // taken over.
    for (int k = 0; k < keys.size() && k < storage::TIndexDefinition::MaxKeyFields; ++k) {
        index.KeyFields[size_t(k)] = keyFieldNumber(keys[k]);
        index.KeyDescendingFields[size_t(k)] = descending.contains(keys[k], Qt::CaseInsensitive);
    }
    index.KeyCompressionType = uint8_t(def.Compression);
    index.NoKeyStatistics = def.NoKeyStatistics;
    return index;
}

TArcaTable::EngineDefinitions TArcaTable::buildDefinitions(bool altering,
                                                           const QString &textIndexFields)
{
    // If the table has no definitions of its own, the plain ones of the dataset base class stand
    // in, reduced to name, type, size and required flag.
    if (FieldDefs.Count() == 0)
        for (const TFieldDef &def : TDataSet::FieldDefs.items())
            FieldDefs.Add(def.Name, def.DataType, def.Size, def.Required);
    EngineDefinitions result;
    // Altering maps the old fields to the new ones by number: existing
    // fields keep theirs, new ones are numbered after the highest.
    int highest = 0;
    for (int i = 0; i < FieldDefs.Count(); ++i)
        highest = std::max(highest, FieldDefs[i].FieldNo());
    for (int i = 0; i < FieldDefs.Count() && i < kMaxFieldDefinitions; ++i) {
        // A reference, because the number is written back to FieldDefs: the index definitions
        // built further down look their key fields up there through keyFieldNumber.
        TArcaFieldDef &def = FieldDefs[i];
        // Creating numbers the fields by position from 1, overwriting what was there. When
        // altering, only a field with number 0 is new: next to fields 1 and 3 it becomes 4, so the
        // free number 2 is not reused and cannot be taken for an old field.
        if (!altering)
            def.SetFieldNo(i + 1);
        else if (def.FieldNo() == 0)
            def.SetFieldNo(++highest);
        result.fields.push_back(engineField(def));
    }

    std::vector<const TArcaIndexDef *> order;
    for (int i = 0; i < IndexDefs.Count(); ++i)
        order.push_back(&IndexDefs[i]);
    // The search starts at the second definition, since a primary index in first place needs no
    // moving. The min keeps the start within an empty list.
    const auto primary =
        std::find_if(order.begin() + std::min<size_t>(1, order.size()), order.end(),
                     [](const TArcaIndexDef *def) { return def->Options() & ixPrimary; });
    if (primary != order.end()) {
        if (order.front()->Options() & ixPrimary)
            raiseComponentError(QStringLiteral("Only one primary index allowed per table"));
        // Brings the primary index to the front and leaves the others in their order: A, B, P, C
        // becomes P, A, B, C.
        std::rotate(order.begin(), primary, primary + 1);
    }
    const bool hasPrimary = !order.empty() && (order.front()->Options() & ixPrimary);
    const size_t secondaries = order.size() - (hasPrimary ? 1 : 0);
    // This has to come before the slots are filled, because the loop below writes by slot number
    // without a bounds check of its own.
    if (secondaries > size_t(kMaxSecondaryIndexes))
        raiseComponentError(QStringLiteral("Too many indexes for table '%1'").arg(fTableName));
    // Slot 0 is reserved for the primary index even if there is none. P, A, B fill the slots 0 to
    // 2, while A, B alone fill 1 and 2; the secondary count is 2 in both cases.
    size_t slot = hasPrimary ? 0 : 1;
    for (const TArcaIndexDef *def : order)
        result.indexes[slot++] = engineIndex(*def);
    result.secondaryCount = uint8_t(secondaries);

    // The text index definition is always filled in, with fixed name and compression. If no text
    // fields are given, it simply has no key fields set.
    storage::TIndexDefinition &text = result.indexes[storage::TextIndexSlot];
    text.IndexName = "Sys Text";
    text.NoKeyStatistics = true;
    text.KeyCompressionType = icFull;
    const QStringList textFields = names(textIndexFields);
    for (int k = 0; k < textFields.size() && k < storage::TIndexDefinition::MaxKeyFields; ++k)
        text.KeyFields[size_t(k)] = keyFieldNumber(textFields[k]);
    return result;
}

void TArcaTable::CreateTable(int32_t newLocaleID, uint16_t newUserMajorVersion,
                             uint16_t newUserMinorVersion, bool newEncrypted,
                             const QString &newPassword, const QString &newDescription,
                             int32_t newIndexPageSize, int32_t newBlobBlockSize,
                             int32_t newLastAutoIncValue, const QString &newTextIndexFields,
                             const QStringList *newTextIndexStopWords,
                             const QString &newTextIndexSpaceChars,
                             const QString &newTextIndexIncludeChars)
{
    // Checked here as well as in withTableCursor, because buildDefinitions already renumbers
    // FieldDefs and must not do so for an open table.
    checkInactive();
    EngineDefinitions defs = buildDefinitions(false, newTextIndexFields);
    const std::vector<std::string> stopWords =
        newTextIndexStopWords ? engineWords(*newTextIndexStopWords) : std::vector<std::string>();
    withTableCursor(TableState::Closed, true, false, [&](storage::TDataCursor &cursor) {
        // The engine can tell a missing stop word list from an empty one: a null argument stays
        // null, while an empty list arrives as a list without words. The lists and definitions are
        // passed as pointers to locals that live until the call returns.
        cursor.CreateTable(
            newLocaleID, newUserMajorVersion, newUserMinorVersion, newEncrypted,
            toEngineText(newPassword), toEngineText(newDescription), newIndexPageSize,
            newBlobBlockSize, newLastAutoIncValue, newTextIndexStopWords ? &stopWords : nullptr,
            engineCharSet(newTextIndexSpaceChars), engineCharSet(newTextIndexIncludeChars), false,
            uint16_t(defs.fields.size()), defs.fields.data(), defs.secondaryCount,
            defs.indexes.data(), false);
    });
    // The table now has its indexes as the engine stored them, so the definitions held here no
    // longer count as current.
    IndexDefs.Updated = false;
}

void TArcaTable::AlterTable(int32_t newLocaleID, uint16_t newUserMajorVersion,
                            uint16_t newUserMinorVersion, bool newEncrypted,
                            const QString &newPassword, const QString &newDescription,
                            int32_t newIndexPageSize, int32_t newBlobBlockSize,
                            int32_t newLastAutoIncValue, const QString &newTextIndexFields,
                            const QStringList *newTextIndexStopWords,
                            const QString &newTextIndexSpaceChars,
                            const QString &newTextIndexIncludeChars, bool suppressBackups)
{
    checkInactive();
    // Building with altering set keeps the numbers of existing fields, and by these the engine
    // finds the old data for each new field. A caller that changes FieldDefs must therefore leave
    // the numbers of kept fields alone.
    EngineDefinitions defs = buildDefinitions(true, newTextIndexFields);
    const std::vector<std::string> stopWords =
        newTextIndexStopWords ? engineWords(*newTextIndexStopWords) : std::vector<std::string>();
    withTableCursor(TableState::Closed, true, false, [&](storage::TDataCursor &cursor) {
        // The reports live inside the lambda, so their callbacks are taken off the cursor before
        // withTableCursor closes and destroys it. The flags they return tell the engine which
        // events have a handler.
        CursorReports reports(cursor, *this);
        const bool progress = reports.Progress(OnAlterProgress);
        const bool dataLost = reports.DataLost(OnDataLost);
        cursor.AlterTable(
            newLocaleID, newUserMajorVersion, newUserMinorVersion, newEncrypted,
            toEngineText(newPassword), toEngineText(newDescription), newIndexPageSize,
            newBlobBlockSize, newLastAutoIncValue, newTextIndexStopWords ? &stopWords : nullptr,
            engineCharSet(newTextIndexSpaceChars), engineCharSet(newTextIndexIncludeChars),
            suppressBackups, progress, dataLost, uint16_t(defs.fields.size()), defs.fields.data(),
            defs.secondaryCount, defs.indexes.data());
    });
    // Unlike creating, altering marks the field definitions as outdated too, not just the indexes.
    FieldDefs.Updated = false;
    IndexDefs.Updated = false;
}

// ---- Forwarded operations

void TArcaTable::DeleteTable()
{
    withTableCursor(TableState::Closed, true, false,
                    [](storage::TDataCursor &cursor) { cursor.DeleteTable(); });
}

void TArcaTable::EmptyTable()
{
    // An open table is brought to browse mode first, so that no edit is pending on a row that is
    // about to vanish.
    if (Active())
        CheckBrowseMode();
    withTableCursor(TableState::Any, true, true,
                    [](storage::TDataCursor &cursor) { cursor.EmptyTable(); });
    // The dataset's own cursor was emptied beneath it, so the rows it has buffered no longer exist
    // and must be fetched anew.
    if (Active()) {
        InvalidateRows();
        Resync(0);
    }
}

void TArcaTable::RenameTable(const QString &newTableName)
{
    withTableCursor(TableState::Closed, true, false, [&](storage::TDataCursor &cursor) {
        cursor.RenameTable(nativeText(newTableName));
        // The name changes only once the engine has renamed the table; if that throws, the
        // component still points to the old one.
        fTableName = newTableName;
    });
}

void TArcaTable::CopyTable(const QString &newDatabaseName, const QString &newTableName,
                           bool copyData)
{
    if (Active())
        CheckBrowseMode();
    // The source is opened without exclusive access, as copying does not change it. An open table
    // is copied through its own cursor.
    withTableCursor(TableState::Any, false, true, [&](storage::TDataCursor &cursor) {
        CursorReports reports(cursor, *this);
        const bool progress = reports.Progress(OnCopyProgress);
        cursor.CopyTable(nativeText(newDatabaseName), nativeText(newTableName), true, progress,
                         copyData);
    });
}

void TArcaTable::OptimizeTable(const QString &optimizeIndexName, bool suppressBackups)
{
    withTableCursor(TableState::Closed, true, false, [&](storage::TDataCursor &cursor) {
        CursorReports reports(cursor, *this);
        const bool progress = reports.Progress(OnOptimizeProgress);
        cursor.OptimizeTable(toEngineText(optimizeIndexName), suppressBackups, progress);
    });
}

bool TArcaTable::lacksDeclaredIndexes(storage::TDataCursor &cursor) const
{
    // Without declared indexes there is nothing to compare the stored table with, so nothing can
    // be missing.
    if (!IndexDefs.Declared())
        return false;
    bool declaresKeys = false;
    for (int i = 0; i < IndexDefs.Count(); ++i) {
        const QString &fields = IndexDefs[i].Fields();
        // An index on RecordID alone does not count, because a table without its index file shows
        // that same key and the two could not be told apart.
        declaresKeys = declaresKeys ||
                       (!fields.isEmpty() && fields.compare("RecordID", Qt::CaseInsensitive) != 0);
    }
    // The table counts as lacking its indexes if it has no secondary index and its primary key is
    // just RecordID although other keys are declared. A declared index on "Name" with none stored
    // gives true; a single stored secondary index gives false, even if others are absent.
    const storage::TIndexDefinition &primary = cursor.DataTable()->GetIndexDefinition(0);
    return declaresKeys && cursor.IndexCount() == 0 && primary.KeyFieldCount == 1 &&
           primary.KeyFields[0] == kRecordIDField;
}

bool TArcaTable::lacksDeclaredIndexes()
{
    if (!IndexDefs.Declared())
        return false;
    try {
        // Opens the table for the check alone, so the component must be inactive and an earlier
        // operation must have let go of its cursor.
        return withTableCursor(TableState::Closed, false, true, [&](storage::TDataCursor &cursor) {
            return lacksDeclaredIndexes(cursor);
        });
    } catch (const std::exception &) {
        // A table that does not open was reported by the engine's run.
        return false;
    }
}

// The strict form for a cursor that is already open: it raises an error where lacksDeclaredIndexes
// just answers.
void TArcaTable::checkDeclaredIndexes(storage::TDataCursor &cursor) const
{
    if (lacksDeclaredIndexes(cursor))
        raiseComponentError(
            QStringLiteral("Index file of table '%1' is missing: the table must be repaired")
                .arg(fTableName));
}

void TArcaTable::rebuildDeclaredIndexes()
{
    // The table's own values, so that only its indexes change.
    struct {
        int32_t locale = 0;
        uint16_t major = 0, minor = 0;
        bool encrypted = false;
        QString password, description;
        int32_t pageSize = 0, blockSize = 0;
    } kept;
    // The values are copied out in a run of their own, because AlterTable refuses an active table
    // and makes its own cursor; this one must be closed by then.
    withTableCursor(TableState::Closed, true, true, [&](storage::TDataCursor &cursor) {
        const storage::TDataTable &table = *cursor.DataTable();
        kept = {table.LocaleID(),
                table.UserMajorVersion(),
                table.UserMinorVersion(),
                table.Encrypted(),
                fromEngineText(table.PasswordText()),
                fromEngineText(table.Description()),
                table.IndexPageSize(),
                table.BlobBlockSize()};
    });
    // The fields as stored, with their numbers; the indexes as declared.
    FieldDefs.Updated = false;
    // The stored numbers are what lets AlterTable carry the data over. IndexDefs is not refreshed,
    // since that would replace the declared indexes with the stored state, which lacks them.
    FieldDefs.Update();
    AlterTable(kept.locale, kept.major, kept.minor, kept.encrypted, kept.password, kept.description,
               kept.pageSize, kept.blockSize, -1, {}, nullptr, {}, {}, true);
}

// Verifying and repairing share this path: verifyOnly picks the event handlers and is passed to
// the engine, so both examine the table in the same way.
bool TArcaTable::maintenanceRun(bool verifyOnly, bool forceIndexRebuild)
{
    const LogEvent &logEvent = verifyOnly ? OnVerifyLog : OnRepairLog;
    bool sound =
        withTableCursor(TableState::Closed, true, false, [&](storage::TDataCursor &cursor) {
            CursorReports reports(cursor, *this);
            const bool progress =
                reports.SteppedProgress(verifyOnly ? OnVerifyProgress : OnRepairProgress);
            const bool log = reports.Log(logEvent);
            return cursor.RepairTable(verifyOnly, false, progress, log, forceIndexRebuild, false);
        });
    // This comes after the engine's run, whose exclusive cursor is released by now, as the check
    // opens the table again. The rebuild follows for a repair only; verifying reports the loss and
    // changes nothing.
    if (lacksDeclaredIndexes()) {
        if (!verifyOnly)
            rebuildDeclaredIndexes();
        // The log callback was removed with the reports above, so the handler is called directly.
        if (logEvent)
            logEvent(*this, verifyOnly ? QStringLiteral("Missing index file")
                                       : QStringLiteral("Missing index file, error fixed"));
        // Missing indexes give false even after they were rebuilt: the result tells what was
        // found, not the state left behind.
        sound = false;
    }
    return sound;
}

bool TArcaTable::VerifyTable()
{
    return maintenanceRun(true, false);
}

bool TArcaTable::RepairTable(bool forceIndexRebuild)
{
    return maintenanceRun(false, forceIndexRebuild);
}

void TArcaTable::UpgradeTable()
{
    withTableCursor(TableState::Closed, true, false, [&](storage::TDataCursor &cursor) {
        CursorReports reports(cursor, *this);
        const bool progress = reports.SteppedProgress(OnUpgradeProgress);
        const bool log = reports.Log(OnUpgradeLog);
        cursor.UpgradeTable(progress, log);
    });
}

void TArcaTable::AddIndex(const QString &name, const QString &fields, TIndexOptions options,
                          const QString &descFields, TIndexCompression compression,
                          bool noKeyStatistics)
{
    if (Active())
        CheckBrowseMode();
    // The key field names are resolved to numbers through FieldDefs, which may not have been
    // loaded yet if the table is closed.
    FieldDefs.Update();
    const TArcaIndexDef def(&IndexDefs, name, fields, options, descFields, compression,
                            noKeyStatistics);
    const storage::TIndexDefinition index = engineIndex(def);
    withTableCursor(TableState::Any, true, true, [&](storage::TDataCursor &cursor) {
        CursorReports reports(cursor, *this);
        const bool progress = reports.Progress(OnIndexProgress);
        const bool dataLost = reports.DataLost(OnDataLost);
        // The engine has separate calls for the two kinds, and the flag in options alone decides
        // between them.
        if (options & ixPrimary)
            cursor.AddPrimaryIndex(index, false, progress, dataLost);
        else
            cursor.AddSecondaryIndex(index, false, progress, dataLost);
    });
    IndexDefs.Updated = false;
    if (Active()) {
        InvalidateRows();
        // The position is kept across the new index where there is one; a negative position,
        // meaning no current row, becomes 0.
        Resync(CurrentPos() < 0 ? 0 : CurrentPos());
    }
}

void TArcaTable::DeleteIndex(const QString &name)
{
    if (Active())
        CheckBrowseMode();
    withTableCursor(TableState::Any, true, true,
                    [&](storage::TDataCursor &cursor) { cursor.DeleteIndex(toEngineText(name)); });
    IndexDefs.Updated = false;
    // The dataset must not stay ordered by an index that is gone. Deleting any other index leaves
    // the current order and position alone.
    if (Active() && IndexName().compare(name, Qt::CaseInsensitive) == 0)
        SetIndexName(QString());
}

void TArcaTable::DeleteAllIndexes()
{
    if (Active())
        CheckBrowseMode();
    withTableCursor(TableState::Any, true, true,
                    [](storage::TDataCursor &cursor) { cursor.DeleteAllIndexes(); });
    IndexDefs.Updated = false;
    if (Active())
        SetIndexName(QString());
}

void TArcaTable::LockTable()
{
    // The table must be open because the lock has to be held by the dataset's own cursor; one made
    // for the call would be closed again at its end.
    withTableCursor(TableState::Open, false, false,
                    [](storage::TDataCursor &cursor) { cursor.LockTable(); });
}

void TArcaTable::UnlockTable()
{
    withTableCursor(TableState::Open, false, false,
                    [](storage::TDataCursor &cursor) { cursor.UnlockTable(); });
}

bool TArcaTable::RecordIsLocked()
{
    CheckActive();
    // The cursor may stand on another record than the dataset's current one, so it is moved there
    // before it is asked.
    UpdateCursorPos();
    return fHandle && fHandle->RecordIsLocked();
}

bool TArcaTable::TableIsLocked()
{
    CheckActive();
    return fHandle && fHandle->TableIsLocked();
}

bool TArcaTable::LockSemaphore(int32_t value)
{
    CheckActive();
    // False can mean a refused semaphore or the absence of a cursor.
    return fHandle && fHandle->LockSemaphore(value);
}

bool TArcaTable::UnlockSemaphore(int32_t value)
{
    CheckActive();
    return fHandle && fHandle->UnlockSemaphore(value);
}

// ---- Delimited text and streams

void TArcaTable::ImportTable(const QString &fileToImport, char delimiter, bool readHeaders,
                             const QStringList &fieldsToImport, const QString &dateFormat,
                             const QString &timeFormat, char decSeparator)
{
    withTableCursor(TableState::Any, false, true, [&](storage::TDataCursor &cursor) {
        // The format arguments go over in reverse order. Delimiter and decimal separator are both
        // char, so swapping them would compile without a warning.
        ImportFromCursor(cursor, fileToImport, decSeparator, timeFormat, dateFormat, fieldsToImport,
                         readHeaders, delimiter);
    });
}

void TArcaTable::ExportTable(const QString &exportToFile, char delimiter, bool writeHeaders,
                             const QStringList &fieldsToExport, const QString &dateFormat,
                             const QString &timeFormat, char decSeparator)
{
    withTableCursor(TableState::Any, false, true, [&](storage::TDataCursor &cursor) {
        // Takes its arguments in the same reversed order as the import.
        ExportFromCursor(cursor, exportToFile, decSeparator, timeFormat, dateFormat, fieldsToExport,
                         writeHeaders, delimiter);
    });
}

void TArcaTable::LoadFromStream(QIODevice &sourceStream)
{
    withTableCursor(TableState::Any, false, true, [&](storage::TDataCursor &cursor) {
        LoadFromCursorStream(cursor, sourceStream);
    });
}

void TArcaTable::SaveToStream(QIODevice &destStream)
{
    withTableCursor(TableState::Any, false, true,
                    [&](storage::TDataCursor &cursor) { SaveCursorToStream(cursor, destStream); });
}

// ---- Cached updates: the table keeps its master link and range aside

void TArcaTable::SaveAndClearFilters()
{
    // Saving has room for one state only. A second call before RestoreFilters would overwrite it
    // with the cleared keys and the missing master link.
    TArcaDBDataSet::SaveAndClearFilters();
    fSavedKeys.appliedStart = std::move(fAppliedStart);
    fSavedKeys.appliedEnd = std::move(fAppliedEnd);
    fSavedKeys.appliedStartCount = fAppliedStartCount;
    fSavedKeys.appliedEndCount = fAppliedEndCount;
    fSavedKeys.rangeApplied = fRangeApplied;
    for (int k = 0; k < KeyCount; ++k)
        fSavedKeys.keys[k] = std::exchange(fKeys[k], KeyBuffer());
    // Moving from a buffer does not promise to leave it empty, so both are cleared explicitly.
    fAppliedStart.clear();
    fAppliedEnd.clear();
    fAppliedStartCount = fAppliedEndCount = -1;
    fRangeApplied = false;
    // The link is noted before it is cut, and it is cut last, when the range and key buffers are
    // already put aside.
    fSavedMasterFields = MasterFields();
    fSavedMasterSource = MasterSource();
    if (fSavedMasterSource)
        SetMasterSource(nullptr);
}

void TArcaTable::RestoreFilters()
{
    TArcaDBDataSet::RestoreFilters();
    // The table cursor kept its range all along.
    for (int k = 0; k < KeyCount; ++k)
        fKeys[k] = std::move(fSavedKeys.keys[k]);
    fAppliedStart = std::move(fSavedKeys.appliedStart);
    fAppliedEnd = std::move(fSavedKeys.appliedEnd);
    fAppliedStartCount = fSavedKeys.appliedStartCount;
    fAppliedEndCount = fSavedKeys.appliedEndCount;
    fRangeApplied = fSavedKeys.rangeApplied;
    fSavedKeys = SavedKeys();
    if (fSavedMasterSource) {
        // The fields come before the source, so that the link has its field names by the time it
        // is connected again.
        SetMasterFields(fSavedMasterFields);
        SetMasterSource(fSavedMasterSource);
    }
    // Dropping the pointer keeps a later restore from connecting a source that was not saved for
    // it.
    fSavedMasterSource = nullptr;
}
