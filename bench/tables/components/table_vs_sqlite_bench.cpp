// A table read through TArcaTable beside SQLite, on the cursor benchmark's
// table (100,000 records of the same fixed seed: ID shuffled, NAME of
// 10-40 letters, CODE, DAY, AMOUNT with 2 decimals; primary index on ID,
// secondary on NAME): a full scan in NAME order reading every field as a
// variant, and 10,000 FindKeys on ID reading every field. SQLite answers
// with prepared statements, each column turned into a QVariant (text
// through QString::fromUtf8). Medians of five repetitions go to the README.

#include "tables/components/arca_table.h"
#include "tables/components/database_component.h"
#include "tables/components/engine_component.h"
#include "tables/components/session_component.h"
#include "tables/cursor/data_cursor.h"
#include "tables/storage/file_headers.h"

#include "bench_folders.h"
#include "lookup_order.h"
#include "sqlite_cache.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QVariant>

#include <algorithm>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace
{

constexpr int RecordCount = 100000;
constexpr int Lookups = 10000;

// One record in a neutral form, from which both sides are filled, so that they hold the same data.
struct TRow {
    int32_t Id;
    std::string Name;
    int32_t Code;
    int32_t Day;
    int64_t Amount; // cents
};

// The rows of the cursor benchmark: the same generator and seed.
const std::vector<TRow> &Rows()
{
    // Generated once, at the first call. The order of the draws from the generator decides the
    // data: adding or moving one changes the rows that follow.
    static const std::vector<TRow> rows = [] {
        std::mt19937 random(100000);
        std::vector<int32_t> ids(RecordCount);
        for (int i = 0; i < RecordCount; ++i)
            ids[size_t(i)] = i + 1;
        std::shuffle(ids.begin(), ids.end(), random);
        std::vector<TRow> made;
        for (int32_t id : ids) {
            // 10 plus 0 to 30 gives 10 to 40 letters, the most that the NAME field of 40 can hold.
            std::string name(10 + random() % 31, ' ');
            for (char &c : name)
                c = char('a' + random() % 26);
            // A braced list is evaluated from left to right, so code, day and amount are drawn in
            // this order with any compiler. The amount stays below 10,000,000 cents, that is, up
            // to 99,999.99.
            made.push_back({id, name, int32_t(random() % 1000), int32_t(730000 + random() % 10000),
                            int64_t(random() % 10000000)});
        }
        return made;
    }();
    return rows;
}

// Creates the table in a fresh folder, fills it in one transaction and leaves Table open for the
// benchmarks.
struct TEngineSide {
    std::string Folder = FreshFolder("components");
    TArcaTable Table;

    TEngineSide()
    {
        std::vector<storage::TFieldDefinition> fields(5);
        const struct {
            const char *Name;
            uint8_t Type;
            uint16_t Length;
            uint8_t Decimals;
        } shapes[] = {{"ID", storage::ftInteger, 0, 0},
                      {"NAME", storage::ftString, 40, 0},
                      {"CODE", storage::ftInteger, 0, 0},
                      {"DAY", storage::ftDate, 0, 0},
                      {"AMOUNT", storage::ftBcd, 0, 2}};
        for (size_t i = 0; i < fields.size(); ++i) {
            // Field numbers start from 1, and KeyFields below refers to fields by these numbers: 1
            // is ID, 2 is NAME.
            fields[i].FieldNum = int16_t(i + 1);
            fields[i].FieldName = shapes[i].Name;
            fields[i].DataType = shapes[i].Type;
            fields[i].Length = shapes[i].Length;
            fields[i].Decimals = shapes[i].Decimals;
        }
        // Slot 0 holds the primary index and the secondary ones follow. The 1 given to CreateTable
        // before this array counts only the secondary indexes.
        std::vector<storage::TIndexDefinition> indexes(storage::TIndexHeader::SlotCount);
        indexes[0].KeyFields[0] = 1;
        indexes[1].IndexName = "BYNAME";
        indexes[1].KeyFields[0] = 2;
        TArcaDatabase *database = GetDefaultSession()->OpenDatabase(QString::fromStdString(Folder));
        {
            // The inner block destroys the creating cursor, which asked for exclusive use, before
            // Table opens the same table.
            storage::TDataCursor creator(database->Handle());
            creator.SetTableName("T");
            creator.SetExclusive(true);
            creator.CreateTable(0, 1, 0, false, {}, {}, 4096, 512, 0, nullptr, {}, {}, false, 5,
                                fields.data(), 1, indexes.data(), false);
        }
        Table.SetDatabaseName(QString::fromStdString(Folder));
        Table.SetTableName("T");
        Table.Open();
        // A single transaction holds the 100,000 appends, so that they are committed together.
        database->StartTransaction();
        // The fields are looked up by name once, before the loop, and reused for every record.
        TField *id = Table.FieldByName("ID");
        TField *name = Table.FieldByName("NAME");
        TField *code = Table.FieldByName("CODE");
        TField *day = Table.FieldByName("DAY");
        TField *amount = Table.FieldByName("AMOUNT");
        for (const TRow &row : Rows()) {
            Table.Append();
            id->SetAsInteger(row.Id);
            name->SetAsString(QString::fromStdString(row.Name));
            code->SetAsInteger(row.Code);
            // Day counts from 1 January of year 1, which is day 1, hence the -1. Day 730000 is 3
            // September 1999.
            day->SetAsDate(QDate(1, 1, 1).addDays(row.Day - 1));
            // Cents times 100 are ten-thousandths: 12345 cents, or 123.45, become 1,234,500 units.
            amount->SetAsDecimalUnits(row.Amount * 100);
            Table.Post();
        }
        database->Commit(false);
        GetDefaultSession()->CloseDatabase(database);
    }
};

// Built at first use and never deleted, so no destructor closes it at exit. Its folder is removed
// by the registry behind FreshFolder.
TEngineSide &Engine()
{
    static TEngineSide *side = new TEngineSide;
    return *side;
}

// The SQLite counterpart: the same rows, in the same order, inserted by one prepared statement
// inside one transaction.
struct TSqliteSide {
    std::string Folder = FreshFolder("components-sqlite");
    sqlite3 *Db = nullptr;

    TSqliteSide()
    {
        sqlite3_open((Folder + "/t.db").c_str(), &Db);
        // The order counts: the journal mode cannot be changed inside a transaction, so BEGIN
        // comes last. ID as INTEGER PRIMARY KEY is the rowid itself, so a lookup by ID needs no
        // separate index.
        for (const char *sql :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=OFF", "PRAGMA cache_size=-128",
              "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT, CODE INTEGER, "
              "DAY INTEGER, AMOUNT REAL)",
              "CREATE INDEX BYNAME ON T (NAME)", "BEGIN"})
            sqlite3_exec(Db, sql, nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(Db, "INSERT INTO T VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
        for (const TRow &row : Rows()) {
            sqlite3_bind_int(insert, 1, row.Id);
            // SQLITE_STATIC makes SQLite use the text without copying it. The rows are static and
            // stay unchanged, so the pointer holds until the step.
            sqlite3_bind_text(insert, 2, row.Name.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 3, row.Code);
            sqlite3_bind_int(insert, 4, row.Day);
            sqlite3_bind_double(insert, 5, double(row.Amount) / 100.0);
            sqlite3_step(insert);
            // A statement must be reset before it can be bound and run again.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

TSqliteSide &Sqlite()
{
    static TSqliteSide *side = new TSqliteSide;
    return *side;
}

// Turns every field of the current record into a variant. The sum of the valid ones gives the
// caller a result that depends on each read.
int64_t ReadFields(TArcaTable &table)
{
    int64_t sum = 0;
    for (int k = 0; k < table.FieldCount(); ++k)
        sum += table.Fields(k)->AsVariant().isValid();
    return sum;
}

// The counterpart of ReadFields. Call it after a step that returned SQLITE_ROW and before the next
// step or reset, because the text pointer is valid only until then; QString makes its own copy.
int64_t ReadColumns(sqlite3_stmt *statement)
{
    int64_t sum = 0;
    QVariant values[5] = {
        QVariant(qlonglong(sqlite3_column_int64(statement, 0))),
        QVariant(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)),
                              sqlite3_column_bytes(statement, 1))),
        QVariant(qlonglong(sqlite3_column_int64(statement, 2))),
        QVariant(qlonglong(sqlite3_column_int64(statement, 3))),
        QVariant(sqlite3_column_double(statement, 4)),
    };
    for (const QVariant &value : values)
        sum += value.isValid();
    return sum;
}

void TableScanByName(benchmark::State &state)
{
    TArcaTable &table = Engine().Table;
    // The table is shared with TableFindKeys, so each benchmark chooses its index before its loop,
    // outside the timing.
    table.SetIndexName("BYNAME");
    for (auto _ : state) {
        int64_t sum = 0;
        int count = 0;
        table.First();
        while (!table.Eof()) {
            sum += ReadFields(table);
            ++count;
            table.Next();
        }
        // A scan that ends early would look fast; the count turns it into an error.
        if (count != RecordCount)
            state.SkipWithError("short scan");
        benchmark::DoNotOptimize(sum);
    }
}

void SqliteScanByName(benchmark::State &state)
{
    sqlite3_stmt *scan = nullptr;
    // Prepared once, so the loop times execution without the parsing of the SQL.
    sqlite3_prepare_v2(Sqlite().Db, "SELECT ID, NAME, CODE, DAY, AMOUNT FROM T ORDER BY NAME", -1,
                       &scan, nullptr);
    for (auto _ : state) {
        int64_t sum = 0;
        int count = 0;
        while (sqlite3_step(scan) == SQLITE_ROW) {
            sum += ReadColumns(scan);
            ++count;
        }
        // Rewinds the statement, so the next iteration starts again from the first row.
        sqlite3_reset(scan);
        if (count != RecordCount)
            state.SkipWithError("short scan");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(scan);
}

// The IDs of the first Lookups rows, in an order unrelated to insertion.
const std::vector<int32_t> &LookupIds()
{
    static const std::vector<int32_t> ids = [] {
        std::vector<int32_t> made;
        // The rows are already shuffled by ID, so the first 10,000 are spread over the whole range
        // from 1 to 100,000. InLookupOrder then breaks their link with the order of insertion.
        for (int i = 0; i < Lookups; ++i)
            made.push_back(Rows()[size_t(i)].Id);
        return InLookupOrder(made);
    }();
    return ids;
}

void TableFindKeys(benchmark::State &state)
{
    TArcaTable &table = Engine().Table;
    // TableScanByName leaves the shared table on BYNAME, so the index is set again before
    // searching by ID.
    table.SetIndexName("");
    for (auto _ : state) {
        int64_t sum = 0;
        for (const int32_t id : LookupIds()) {
            // The key is a list of values, here with the ID alone. The fields are read from the
            // record on which FindKey leaves the table.
            if (!table.FindKey({id}))
                state.SkipWithError("missing record");
            sum += ReadFields(table);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void SqliteFindKeys(benchmark::State &state)
{
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(Sqlite().Db, "SELECT ID, NAME, CODE, DAY, AMOUNT FROM T WHERE ID = ?", -1,
                       &select, nullptr);
    for (auto _ : state) {
        int64_t sum = 0;
        for (const int32_t id : LookupIds()) {
            sqlite3_bind_int(select, 1, id);
            // ID is unique, so a single step gives the only row; the reset below comes after its
            // columns are read.
            if (sqlite3_step(select) != SQLITE_ROW)
                state.SkipWithError("missing row");
            sum += ReadColumns(select);
            sqlite3_reset(select);
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(select);
}

} // namespace

// The number of iterations is left to the library; the report shows only the aggregates of the
// five repetitions.
BENCHMARK(TableScanByName)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(SqliteScanByName)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(TableFindKeys)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(SqliteFindKeys)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
