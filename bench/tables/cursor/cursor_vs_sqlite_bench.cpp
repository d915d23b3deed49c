// The table cursor beside SQLite on the same 100,000 records (fixed seed):
// appends posted one by one and in one transaction, shuffled lookups by ID
// reading every field, a full scan in NAME order and 100 ranges of 1 % of
// NAME. Neither side forces data to disk. Each run starts from a fresh
// folder; medians of five repetitions are what the README reports.

#include "tables/cursor/data_cursor.h"
#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/number_utils.h"

#include "base/little_endian.h"

#include "bench_folders.h"
#include "lookup_order.h"
#include "sqlite_cache.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace
{

using namespace storage;

constexpr int RecordCount = 100000;

// One record in a neutral form; each side's Append turns it into its own.
struct TRow {
    int32_t Id;
    std::string Name;
    int32_t Code;
    int32_t Day;
    int64_t Amount; // cents
};

const std::vector<TRow> &Rows()
{
    // Built once and kept for the whole process, so the SQLite side can bind its names without
    // copying them.
    static const std::vector<TRow> rows = [] {
        std::mt19937 random(100000);
        std::vector<int32_t> ids(RecordCount);
        for (int i = 0; i < RecordCount; ++i)
            ids[static_cast<size_t>(i)] = i + 1;
        std::shuffle(ids.begin(), ids.end(), random);
        std::vector<TRow> made;
        for (int32_t id : ids) {
            // The length is 10 plus 0 to 30, so the longest name fills the 40 characters of the
            // NAME field exactly.
            std::string name(10 + random() % 31, ' ');
            for (char &c : name)
                c = static_cast<char>('a' + random() % 26);
            // The braces fix the order of the three draws from left to right. Codes run from 0 to
            // 999, days from 730000 to 739999.
            made.push_back({id, name, static_cast<int32_t>(random() % 1000),
                            static_cast<int32_t>(730000 + random() % 10000),
                            static_cast<int64_t>(random() % 10000000)});
        }
        return made;
    }();
    return rows;
}

// All the 100,000 IDs, each once, in a shuffled order that both lookup benchmarks share.
const std::vector<int32_t> &LookupOrder()
{
    static const std::vector<int32_t> ids = [] {
        std::vector<int32_t> made;
        for (const TRow &row : Rows())
            made.push_back(row.Id);
        return InLookupOrder(made);
    }();
    return ids;
}

// ---- The engine

struct TEngineTable {
    std::string Folder;
    // Owns the session from which Directory is obtained; Directory itself is a plain pointer that
    // this class does not delete.
    std::unique_ptr<TDataSession> Session;
    TDataDirectory *Directory = nullptr;
    std::unique_ptr<TDataCursor> Cursor;
    // A working buffer of one record, reused by Append and by the benchmarks that walk the table.
    // Its content lasts only until the next use.
    std::vector<uint8_t> Record;

    TEngineTable()
    {
        Folder = FreshFolder("engine");
        TDataEngine &engine = GetDataEngine();
        // The engine is one for the whole process, while the append benchmarks build a new table
        // in each iteration, so it is initialized only the first time.
        if (!engine.Initialized())
            engine.Initialize("arca.lck");
        Session = std::make_unique<TDataSession>(engine);
        Directory = Session->OpenDataDirectory("BENCH", Folder, false, false, false);
        std::vector<TFieldDefinition> fields(5);
        const struct {
            const char *Name;
            uint8_t Type;
            uint16_t Length;
            uint8_t Decimals;
        } shapes[] = {{"ID", ftInteger, 0, 0},
                      {"NAME", ftString, 40, 0},
                      {"CODE", ftInteger, 0, 0},
                      {"DAY", ftDate, 0, 0},
                      {"AMOUNT", ftBcd, 0, 2}};
        // Fields are numbered from 1. The same numbers serve in KeyFields below and in the
        // PutField and GetField calls further down.
        for (size_t i = 0; i < fields.size(); ++i) {
            fields[i].FieldNum = static_cast<int16_t>(i + 1);
            fields[i].FieldName = shapes[i].Name;
            fields[i].DataType = shapes[i].Type;
            fields[i].Length = shapes[i].Length;
            fields[i].Decimals = shapes[i].Decimals;
        }
        // Slot 0 is the primary index on ID, slot 1 orders by NAME, slot 2 by CODE and then DAY.
        // CreateTable receives 2 because its count leaves out the primary one.
        std::vector<TIndexDefinition> indexes(TIndexHeader::SlotCount);
        indexes[0].KeyFields[0] = 1;
        indexes[1].IndexName = "BYNAME";
        indexes[1].KeyFields[0] = 2;
        indexes[2].IndexName = "BYCODEDAY";
        indexes[2].KeyFields[0] = 3;
        indexes[2].KeyFields[1] = 4;
        TDataCursor creator(Directory);
        creator.SetTableName("T");
        creator.SetExclusive(true);
        creator.CreateTable(0, 1, 0, false, {}, {}, 4096, 512, 0, nullptr, {}, {}, false, 5,
                            fields.data(), 2, indexes.data(), false);
        Cursor = std::make_unique<TDataCursor>(Directory);
        Cursor->SetTableName("T");
        Cursor->OpenCursor();
        // The record size is asked of the open cursor, so the buffer can be sized only after
        // OpenCursor.
        Record.resize(static_cast<size_t>(Cursor->RecordSize()));
    }
    // The cursor goes before the session it works in, and the folder is deleted only when both are
    // closed. The order written here matters more than that of the members.
    ~TEngineTable()
    {
        Cursor.reset();
        Session.reset();
        std::filesystem::remove_all(Folder);
    }
    // Encodes a row field by field into the shared buffer and appends it. Called alone, each
    // record is posted on its own; called from Fill, it belongs to the transaction opened there.
    void Append(const TRow &Row)
    {
        // The buffer still holds the previous row, so it is initialized before the new fields go
        // in.
        Cursor->InitRecord(Record.data());
        uint8_t value[34];
        base::putI32(value, Row.Id);
        Cursor->PutField(1, Record.data(), value);
        // The name is passed as it is, without going through value; c_str() supplies the ending
        // null.
        Cursor->PutField(2, Record.data(), Row.Name.c_str());
        base::putI32(value, Row.Code);
        Cursor->PutField(3, Record.data(), value);
        base::putI32(value, Row.Day);
        Cursor->PutField(4, Record.data(), value);
        TBcd bcd;
        // The amount in cents is brought to ten-thousandths, then reduced to the 2 decimals of the
        // field: 12345 cents become 1,234,500, that is, 123.45.
        CurrencyToBcd(2, bcd, Row.Amount * 100);
        EncodeBcd(bcd, value);
        Cursor->PutField(5, Record.data(), value);
        Cursor->AppendRecord(Record.data(), false);
    }
    // Appends all the rows in one transaction. EngineAppendInTransaction times this call, and
    // FilledEngine uses it to prepare the table for reading.
    void Fill()
    {
        Directory->StartTransaction(false, nullptr);
        for (const TRow &row : Rows())
            Append(row);
        Directory->CommitTransaction(false, true, false);
        Cursor->ForceRefresh();
    }
};

void EngineAppendEachPosted(benchmark::State &State)
{
    for (auto _ : State) {
        // Creating the folder, the table and its indexes stays out of the figure.
        State.PauseTiming();
        auto table = std::make_unique<TEngineTable>();
        State.ResumeTiming();
        for (const TRow &row : Rows())
            table->Append(row);
        // The reset is explicit so that closing and deleting happen while the timer is stopped.
        // Left to the end of the scope, they would fall in the timed part.
        State.PauseTiming();
        table.reset();
        State.ResumeTiming();
    }
}

void EngineAppendInTransaction(benchmark::State &State)
{
    for (auto _ : State) {
        State.PauseTiming();
        auto table = std::make_unique<TEngineTable>();
        State.ResumeTiming();
        table->Fill();
        State.PauseTiming();
        table.reset();
        State.ResumeTiming();
    }
}

// One filled table for all the reading benchmarks, built at first use and never deleted. They
// share its cursor, so each sets the index it needs, and whoever sets a range or a filter removes
// it.
TEngineTable &FilledEngine()
{
    static TEngineTable *table = [] {
        auto *made = new TEngineTable;
        made->Fill();
        return made;
    }();
    return *table;
}

void EngineLookups(benchmark::State &State)
{
    TEngineTable &table = FilledEngine();
    TDataCursor &cursor = *table.Cursor;
    // Position 0 is the primary index on ID, the first slot given to CreateTable.
    cursor.SetIndexPos(0);
    // Two buffers: wanted carries the key to look for, found receives the record.
    std::vector<uint8_t> wanted(table.Record.size());
    std::vector<uint8_t> found(table.Record.size());
    uint8_t value[64];
    int64_t sum = 0;
    for (auto _ : State) {
        for (const int32_t id : LookupOrder()) {
            cursor.InitRecord(wanted.data());
            base::putI32(value, id);
            cursor.PutField(1, wanted.data(), value);
            if (!cursor.Find(false, wanted.data(), 0, false, 0, found.data()))
                State.SkipWithError("missing record");
            bool blank = false;
            // Decodes all five fields one over the other into value, whose 64 bytes have room for
            // the longest one, a name of 40 characters.
            for (int field = 1; field <= 5; ++field)
                cursor.GetField(field, found.data(), blank, value);
            // What is left in value is the last field read, AMOUNT. Adding its first byte to a sum
            // that is used later keeps the reads from being optimized away.
            sum += value[0];
        }
    }
    benchmark::DoNotOptimize(sum);
}

void EngineScanByName(benchmark::State &State)
{
    TEngineTable &table = FilledEngine();
    TDataCursor &cursor = *table.Cursor;
    cursor.SetIndexName("BYNAME");
    for (auto _ : State) {
        int count = 0;
        // Places the cursor ahead of the first record, so the first GetNextRecord returns that one
        // and the count reaches 100,000.
        cursor.SetToBegin();
        // Any result other than ARCA_NONE ends the loop, the end of the table as well as an error;
        // the count below tells a complete scan from one cut short.
        while (cursor.GetNextRecord(table.Record.data()) == ARCA_NONE)
            ++count;
        if (count != RecordCount)
            State.SkipWithError("short scan");
    }
}

// Takes the bounds from the sorted names, so that each range is known to cover 1 % of the rows.
// The fixed seed gives the engine and SQLite the same 100 ranges.
std::vector<std::pair<std::string, std::string>> NameRanges()
{
    std::vector<std::string> names;
    for (const TRow &row : Rows())
        names.push_back(row.Name);
    std::sort(names.begin(), names.end());
    std::mt19937 random(1);
    std::vector<std::pair<std::string, std::string>> ranges;
    for (int i = 0; i < 100; ++i) {
        // The start is between 0 and 98,999, and the end is 999 places further on: from 0 the
        // range goes from names[0] to names[999], both included. The highest end is 99,998, still
        // inside the list.
        const size_t from = random() % (names.size() - RecordCount / 100);
        ranges.emplace_back(names[from], names[from + RecordCount / 100 - 1]);
    }
    return ranges;
}

void EngineNameRanges(benchmark::State &State)
{
    TEngineTable &table = FilledEngine();
    TDataCursor &cursor = *table.Cursor;
    cursor.SetIndexName("BYNAME");
    // Computed before the loop, so sorting 100,000 names is not timed.
    const auto ranges = NameRanges();
    std::vector<uint8_t> low(table.Record.size());
    std::vector<uint8_t> high(table.Record.size());
    int64_t total = 0;
    for (auto _ : State) {
        for (const auto &[from, to] : ranges) {
            // The bounds are given as records in which only NAME, the key of BYNAME, is filled.
            cursor.InitRecord(low.data());
            cursor.PutField(2, low.data(), from.c_str());
            cursor.InitRecord(high.data());
            cursor.PutField(2, high.data(), to.c_str());
            cursor.SetRange(false, low.data(), 1, high.data(), 1);
            // Once a range is set, the beginning is its first record, and GetNextRecord stops at
            // its end.
            cursor.SetToBegin();
            while (cursor.GetNextRecord(table.Record.data()) == ARCA_NONE)
                ++total;
        }
    }
    // The cursor is shared: with the last range still set, a later scan would see only its rows
    // and fail as short.
    cursor.ResetRange();
    benchmark::DoNotOptimize(total);
}

// A filter added, activated, its rows walked in the order of Index and
// dropped each time, as a dataset applies its filter text and shows what
// passes. SQLite's statements ask for the same order.
int64_t EngineFilterCount(TEngineTable &Table, const char *Index, const char *Text)
{
    TDataCursor &cursor = *Table.Cursor;
    cursor.SetIndexName(Index);
    int32_t handle = 0;
    // Returns in handle the number that identifies the filter; activating and dropping it both
    // need that number.
    cursor.AddFilter(nullptr, Text, handle, false, false, true, false, nullptr, true, nullptr);
    cursor.ActivateFilter(handle);
    int64_t count = 0;
    cursor.SetToBegin();
    while (cursor.GetNextRecord(Table.Record.data()) == ARCA_NONE)
        ++count;
    // Without this the filter would stay on the shared cursor and hide rows from the benchmarks
    // that follow.
    cursor.DropFilter(handle);
    return count;
}

// Codes are drawn evenly from 0 to 999, so the condition passes about 5 % of the rows, some 5,000.
// The order asked for is that of BYCODEDAY, which begins with CODE.
void EngineFilterCodeBelow50(benchmark::State &State)
{
    TEngineTable &table = FilledEngine();
    int64_t total = 0;
    for (auto _ : State)
        total += EngineFilterCount(table, "BYCODEDAY", "CODE < 50");
    // Shown beside the time, to be compared with the same counter of the SQLite side. It adds up
    // all the iterations; the registration below fixes them at one, so it is the count of a single
    // pass.
    State.counters["records"] = static_cast<double>(total);
}

// A pattern that begins with a wildcard gives no starting point in an index by NAME, so the names
// themselves have to be tested.
void EngineFilterNameLike(benchmark::State &State)
{
    TEngineTable &table = FilledEngine();
    int64_t total = 0;
    for (auto _ : State)
        total += EngineFilterCount(table, "", "NAME LIKE '%x%'");
    State.counters["records"] = static_cast<double>(total);
}

// ---- SQLite

struct TSqliteTable {
    std::string Folder;
    sqlite3 *Db = nullptr;
    // Prepared once and reused by every Append.
    sqlite3_stmt *Insert = nullptr;

    TSqliteTable()
    {
        Folder = FreshFolder("sqlite");
        sqlite3_open((Folder + "/t.db").c_str(), &Db);
        // The engine's caches: 32 KiB of records, 64 KiB of index pages and
        // 32 KiB of BLOB blocks.
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; PRAGMA cache_size=-128;"
             "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT, CODE INTEGER, DAY INTEGER,"
             " AMOUNT NUMERIC);"
             "CREATE INDEX BYNAME ON T (NAME COLLATE BINARY);"
             "CREATE INDEX BYCODEDAY ON T (CODE, DAY);");
        // Comes after the schema, because a statement can be prepared only on a table that exists.
        sqlite3_prepare_v2(Db, "INSERT INTO T VALUES (?, ?, ?, ?, ?)", -1, &Insert, nullptr);
    }
    // The statement is finalized first: sqlite3_close refuses to close a connection that still has
    // one. The folder goes last, when its files are no longer open.
    ~TSqliteTable()
    {
        sqlite3_finalize(Insert);
        sqlite3_close(Db);
        std::filesystem::remove_all(Folder);
    }
    // Accepts several statements separated by semicolons, as the constructor uses it.
    void Exec(const char *Sql) { sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr); }
    void Append(const TRow &Row)
    {
        sqlite3_bind_int(Insert, 1, Row.Id);
        // The text is not copied. It belongs to the static rows, so it is still there when the
        // statement runs.
        sqlite3_bind_text(Insert, 2, Row.Name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(Insert, 3, Row.Code);
        sqlite3_bind_int(Insert, 4, Row.Day);
        // Cents become units: 12345 is bound as 123.45. The NUMERIC column stores a whole amount,
        // such as 12300 cents, as the integer 123.
        sqlite3_bind_double(Insert, 5, static_cast<double>(Row.Amount) / 100.0);
        sqlite3_step(Insert);
        // Readies the statement for the next row; the five parameters are then all bound again.
        sqlite3_reset(Insert);
    }
    void Fill()
    {
        Exec("BEGIN");
        for (const TRow &row : Rows())
            Append(row);
        Exec("COMMIT");
    }
};

// With no BEGIN, SQLite commits each INSERT by itself: 100,000 small transactions, against the
// engine's records posted one by one.
void SqliteAppendEachPosted(benchmark::State &State)
{
    for (auto _ : State) {
        State.PauseTiming();
        auto table = std::make_unique<TSqliteTable>();
        State.ResumeTiming();
        for (const TRow &row : Rows())
            table->Append(row);
        State.PauseTiming();
        table.reset();
        State.ResumeTiming();
    }
}

void SqliteAppendInTransaction(benchmark::State &State)
{
    for (auto _ : State) {
        State.PauseTiming();
        auto table = std::make_unique<TSqliteTable>();
        State.ResumeTiming();
        table->Fill();
        State.PauseTiming();
        table.reset();
        State.ResumeTiming();
    }
}

// The same appends against SQLite's usual safe setting: a commit that
// survives the process, not necessarily a power loss.
void SqliteAppendInTransactionSyncNormal(benchmark::State &State)
{
    for (auto _ : State) {
        State.PauseTiming();
        auto table = std::make_unique<TSqliteTable>();
        // Replaces the OFF set by the constructor. It has to come before Fill, because the setting
        // cannot change inside a transaction.
        table->Exec("PRAGMA synchronous=NORMAL");
        State.ResumeTiming();
        table->Fill();
        State.PauseTiming();
        table.reset();
        State.ResumeTiming();
    }
}

TSqliteTable &FilledSqlite()
{
    static TSqliteTable *table = [] {
        auto *made = new TSqliteTable;
        made->Fill();
        return made;
    }();
    return *table;
}

void SqliteLookups(benchmark::State &State)
{
    TSqliteTable &table = FilledSqlite();
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(table.Db, "SELECT ID, NAME, CODE, DAY, AMOUNT FROM T WHERE ID = ?", -1,
                       &select, nullptr);
    int64_t sum = 0;
    for (auto _ : State) {
        for (const int32_t id : LookupOrder()) {
            sqlite3_bind_int(select, 1, id);
            if (sqlite3_step(select) != SQLITE_ROW)
                State.SkipWithError("missing row");
            // Touches every column, as the engine side reads every field. For NAME it asks for the
            // length in bytes, which still makes SQLite reach the text.
            sum += sqlite3_column_int(select, 0) + sqlite3_column_bytes(select, 1) +
                   sqlite3_column_int(select, 2) + sqlite3_column_int(select, 3) +
                   static_cast<int64_t>(sqlite3_column_double(select, 4));
            sqlite3_reset(select);
        }
    }
    sqlite3_finalize(select);
    benchmark::DoNotOptimize(sum);
}

void SqliteScanByName(benchmark::State &State)
{
    TSqliteTable &table = FilledSqlite();
    sqlite3_stmt *scan = nullptr;
    // The rows are only stepped through and counted, as the engine's scan counts records without
    // decoding their fields.
    sqlite3_prepare_v2(table.Db, "SELECT * FROM T ORDER BY NAME", -1, &scan, nullptr);
    for (auto _ : State) {
        int count = 0;
        while (sqlite3_step(scan) == SQLITE_ROW)
            ++count;
        sqlite3_reset(scan);
        if (count != RecordCount)
            State.SkipWithError("short scan");
    }
    sqlite3_finalize(scan);
}

void SqliteNameRanges(benchmark::State &State)
{
    TSqliteTable &table = FilledSqlite();
    sqlite3_stmt *range = nullptr;
    // BETWEEN includes both ends, which are names taken from the table itself.
    sqlite3_prepare_v2(table.Db, "SELECT * FROM T WHERE NAME BETWEEN ? AND ? ORDER BY NAME", -1,
                       &range, nullptr);
    const auto ranges = NameRanges();
    int64_t total = 0;
    for (auto _ : State) {
        for (const auto &[from, to] : ranges) {
            // The strings live in ranges until after the statement is finalized, so they need no
            // copy.
            sqlite3_bind_text(range, 1, from.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(range, 2, to.c_str(), -1, SQLITE_STATIC);
            while (sqlite3_step(range) == SQLITE_ROW)
                ++total;
            sqlite3_reset(range);
        }
    }
    sqlite3_finalize(range);
    benchmark::DoNotOptimize(total);
}

// The same rows, the statement prepared, stepped through and finalized
// each time.
int64_t SqliteCount(TSqliteTable &Table, const char *Sql)
{
    sqlite3_stmt *rows = nullptr;
    // Preparing is inside the timed part on purpose of symmetry: the engine side also adds its
    // filter from the text each time.
    sqlite3_prepare_v2(Table.Db, Sql, -1, &rows, nullptr);
    int64_t result = 0;
    while (sqlite3_step(rows) == SQLITE_ROW)
        ++result;
    sqlite3_finalize(rows);
    return result;
}

void SqliteFilterCodeBelow50(benchmark::State &State)
{
    TSqliteTable &table = FilledSqlite();
    int64_t total = 0;
    for (auto _ : State)
        total += SqliteCount(table, "SELECT * FROM T WHERE CODE < 50 ORDER BY CODE, DAY");
    // Counts the same rows as EngineFilterCodeBelow50, so the two counters should agree.
    State.counters["records"] = static_cast<double>(total);
}

void SqliteFilterNameLike(benchmark::State &State)
{
    TSqliteTable &table = FilledSqlite();
    // By default LIKE ignores case for ASCII letters in SQLite. The names are all lowercase, so
    // the setting changes the work of the comparison and not the rows found. It must precede the
    // preparation of the statement.
    table.Exec("PRAGMA case_sensitive_like=ON");
    int64_t total = 0;
    for (auto _ : State)
        total += SqliteCount(table, "SELECT * FROM T WHERE NAME LIKE '%x%' ORDER BY ID");
    State.counters["records"] = static_cast<double>(total);
}

} // namespace

// Registers the two sides one after the other with the same settings. One iteration is enough,
// since each goes through many thousands of records; the five repetitions supply the aggregates.
// The last semicolon is left to the caller.
#define LANTICA_PAIR(Engine, Sqlite)                                                               \
    BENCHMARK(Engine)                                                                              \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(1)                                                                            \
        ->Repetitions(5)                                                                           \
        ->ReportAggregatesOnly(true);                                                              \
    BENCHMARK(Sqlite)                                                                              \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(1)                                                                            \
        ->Repetitions(5)                                                                           \
        ->ReportAggregatesOnly(true)

LANTICA_PAIR(EngineAppendEachPosted, SqliteAppendEachPosted);
LANTICA_PAIR(EngineAppendInTransaction, SqliteAppendInTransaction);
// Registered alone, because it has no counterpart among the engine's benchmarks.
BENCHMARK(SqliteAppendInTransactionSyncNormal)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
LANTICA_PAIR(EngineLookups, SqliteLookups);
LANTICA_PAIR(EngineScanByName, SqliteScanByName);
LANTICA_PAIR(EngineNameRanges, SqliteNameRanges);
LANTICA_PAIR(EngineFilterCodeBelow50, SqliteFilterCodeBelow50);
LANTICA_PAIR(EngineFilterNameLike, SqliteFilterNameLike);
