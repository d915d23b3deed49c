/*
 * Prepares the default session for each test, builds its tables and turns thrown errors into
 * values a test can compare. Tables are created below the components, with a storage cursor on the
 * handle of a database opened in the default session; rows are then written through TArcaTable as
 * a program would. The session, the engine and the exception reporter are shared by the whole
 * process, so the destructor has to undo what the constructor and the test changed, or the next
 * test would inherit it.
 */
#include "components_fixture.h"

#include "tables/components/component_errors.h"
#include "tables/cursor/data_cursor.h"
#include "tables/storage/values/number_utils.h"

#include <QFile>

namespace components_testing
{

ComponentsTest::ComponentsTest()
{
    TArcaSession *session = GetDefaultSession();
    // One retry and the shortest wait, so that a test that meets a lock fails quickly.
    session->SetLockRetryCount(1);
    session->SetLockWaitTime(1);
    // The callback captures this object and must be removed before the object is gone.
    setCursorExceptionReporter(
        [this](const std::exception &error) { fReported << QString::fromUtf8(error.what()); });
}

ComponentsTest::~ComponentsTest()
{
    setCursorExceptionReporter({});
    TArcaSession *session = GetDefaultSession();
    session->SetLockRetryCount(15);
    session->SetLockWaitTime(100);
    // Not set by the constructor: a test may have changed it.
    session->SetLockProtocol(storage::lpPessimistic);
    session->DropConnections();
    // Every test starts on a stopped engine with an empty in-memory
    // database, as in a process of its own.
    GetEngineInstance()->SetActive(false);
}

// Field numbers in `primary` and in the secondary indexes count from 1. An empty `primary` makes a
// table without a key, and a non-empty password makes an encrypted one.
void ComponentsTest::MakeTable(const QString &database, const QString &name,
                               std::vector<FieldSpec> specs, const std::vector<int16_t> &primary,
                               const std::vector<IndexSpec> &secondaries,
                               const std::string &password)
{
    std::vector<storage::TFieldDefinition> fields;
    for (size_t i = 0; i < specs.size(); ++i) {
        storage::TFieldDefinition field;
        field.FieldNum = int16_t(i + 1);
        field.FieldName = specs[i].Name;
        field.DataType = specs[i].DataType;
        field.Length = specs[i].Length;
        field.SubType = specs[i].SubType;
        field.Decimals = specs[i].Decimals;
        field.Description = specs[i].Description;
        // Size and decimals are worked out from the type and length, so those must be filled in
        // first.
        storage::CalcFieldDataSize(field);
        storage::CalcFieldDataDecimals(field);
        fields.push_back(field);
    }
    // Slot 0 is the primary index and the secondaries follow from slot 1, so there may be at most
    // SlotCount - 1 of them. For a primary of {1}, indexes[0].KeyFields[0] becomes 1.
    std::vector<storage::TIndexDefinition> indexes(storage::TIndexHeader::SlotCount);
    for (size_t k = 0; k < primary.size(); ++k)
        indexes[0].KeyFields[k] = primary[k];
    indexes[0].KeyUnique = !primary.empty();
    for (size_t i = 0; i < secondaries.size(); ++i) {
        indexes[i + 1].IndexName = secondaries[i].Name;
        indexes[i + 1].KeyUnique = secondaries[i].Unique;
        indexes[i + 1].KeyCaseInsensitive = secondaries[i].CaseInsensitive;
        indexes[i + 1].NoKeyStatistics = secondaries[i].NoKeyStatistics;
        for (size_t k = 0; k < secondaries[i].Fields.size(); ++k)
            indexes[i + 1].KeyFields[k] = secondaries[i].Fields[k];
    }
    TArcaDatabase *db = GetDefaultSession()->OpenDatabase(database);
    storage::TDataCursor cursor(db->Handle());
    cursor.SetTableName(QFile::encodeName(name).toStdString());
    cursor.SetExclusive(true);
    // The count of indexes passed here covers the secondaries only, although the array begins with
    // the primary.
    cursor.CreateTable(0, 1, 0, !password.empty(), password, "Prova", 4096, 512, 0, nullptr, {}, {},
                       false, uint16_t(fields.size()), fields.data(), uint8_t(secondaries.size()),
                       indexes.data(), false);
    GetDefaultSession()->CloseDatabase(db);
}

void ComponentsTest::MakePartyTable(const QString &database)
{
    MakeTable(database, "ZEPRA_COPY_SOGGETTI",
              {{"IDSOGGETTO", storage::ftInteger},
               {"COGNOME", storage::ftString, 40},
               {"NOME", storage::ftString, 30},
               {"CODICEFISCALE", storage::ftString, 16},
               {"DATANASCITA", storage::ftDate},
               {"QUOTA", storage::ftBcd, 0, 0, 2}},
              {1});
    // A local component, closed when it is destroyed, so callers find the three rows stored and
    // the table free.
    TArcaTable table;
    table.SetDatabaseName(database);
    table.SetTableName("ZEPRA_COPY_SOGGETTI");
    table.Open();
    const struct {
        int id;
        const char *cognome, *nome, *cf;
        QDate nascita;
        qint64 quota;
    } rows[] = {
        {1, "Rossi", "Mario", "RSSMRA60A01H501U", QDate(1960, 1, 1), 5000},
        {2, "Città", "Anna", "CTTNNA70B41F205X", QDate(1970, 2, 1), 2500},
        {3, "Verdi", "Luca", "VRDLCU80C01L219K", QDate(1980, 3, 1), 2500},
    };
    for (const auto &r : rows) {
        table.Append();
        table.FieldByName("IDSOGGETTO")->SetAsInteger(r.id);
        table.FieldByName("COGNOME")->SetAsString(QString::fromUtf8(r.cognome));
        table.FieldByName("NOME")->SetAsString(r.nome);
        table.FieldByName("CODICEFISCALE")->SetAsString(r.cf);
        table.FieldByName("DATANASCITA")->SetAsDate(r.nascita);
        table.FieldByName("QUOTA")->SetAsDecimalUnits(r.quota * 100);
        table.Post();
    }
}

// Returns the table closed and without an owner, so that the caller can still set exclusive use, a
// filter or a handler before opening it.
std::unique_ptr<TArcaTable> ComponentsTest::Table(const QString &name, const QString &database)
{
    auto table = std::make_unique<TArcaTable>();
    table->SetDatabaseName(database.isEmpty() ? Folder() : database);
    table->SetTableName(name);
    return table;
}

// Gives 0 when nothing is thrown. Exceptions other than engine errors pass through and fail the
// test.
int ErrorCodeOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const EArcaEngineError &error) {
        return error.ErrorCode();
    }
    return 0;
}

// For the errors the components raise themselves; gives an empty string when nothing is thrown.
QString MessageOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const EArcaEngineError &) {
        // An engine error is passed on, so it cannot be mistaken for a component's message. This
        // clause must stay ahead of the EDatabaseError one.
        throw;
    } catch (const EDatabaseError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Moves the cursor of an open dataset and leaves it at the end. It sees only what the dataset
// shows, so a range or filter shortens the list, and an empty field gives an empty string.
QStringList ComponentsTest::Column(TDataSet &ds, const QString &field)
{
    QStringList values;
    ds.First();
    while (!ds.Eof()) {
        values << ds.FieldByName(field)->AsString();
        ds.Next();
    }
    return values;
}

} // namespace components_testing
