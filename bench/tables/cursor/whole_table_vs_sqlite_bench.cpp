// Whole-table operations beside SQLite, on a table of the cursor
// benchmark's shape and settings (100,000 records of ID, NAME, CODE, DAY
// and AMOUNT, indexed on ID, NAME and CODE + DAY; fixed seed): optimizing a
// table with a tenth of its records deleted against VACUUM, and verifying
// it against PRAGMA integrity_check. Medians of five repetitions.
//
// The optimize's peer is VACUUM with its commit synced: the optimize syncs
// the rebuilt data and index files, then the swap's marker, before the old
// files go; VACUUM in WAL mode with synchronous=FULL syncs the log holding
// the whole new database (twice: its header, then the commit) and the
// folder once. The VACUUM with synchronous=OFF, which syncs nothing, is
// there for the processor time of the work itself.

#include "tables/cursor/data_cursor.h"
#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/number_utils.h"

#include "base/little_endian.h"

#include "bench_folders.h"
#include "sqlite_cache.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace
{

using namespace storage;

// IDs run from 1 to Records without gaps, so the count an optimize must leave can be worked out:
// 100,000 less a tenth is 90,000.
constexpr int Records = 100000;

// The rows, and every tenth ID to delete.
struct TRows {
    // Tuple order is ID, NAME, CODE, DAY and AMOUNT. The last is a whole number of hundredths, so
    // 1234 stands for 12.34 and each filler below scales it for its own engine.
    std::vector<std::tuple<int32_t, std::string, int32_t, int32_t, int64_t>> Rows;
    TRows()
    {
        std::mt19937 random(100000);
        for (int i = 1; i <= Records; ++i) {
            // 10 plus 0 to 30 gives names of 10 to 40 letters, which just fits the NAME field of
            // length 40. Changing either number means checking that length too.
            std::string name(10 + random() % 31, ' ');
            for (char &c : name)
                c = static_cast<char>('a' + random() % 26);
            Rows.emplace_back(i, name, static_cast<int32_t>(random() % 1000),
                              static_cast<int32_t>(730000 + random() % 10000),
                              static_cast<int64_t>(random() % 10000000));
        }
    }
};

// Built on the first call and kept until the program ends. Both engines are filled from this one
// set, and the SQLite filler binds pointers into its names, so the rows must stay alive and
// unchanged while it runs.
const TRows &Data()
{
    static const TRows rows;
    return rows;
}

// A table in a folder of its own, filled and closed by the constructor, its folder removed by the
// destructor. Operations are then run through new cursors taken from Closed().
struct TEngineTable {
    std::string Path = FreshFolder("whole-engine");
    TDataSession Session{GetDataEngine()};
    TDataDirectory *Directory = nullptr;

    explicit TEngineTable(bool WithDeletes)
    {
        Session.SetPrivateDirectory(Path);
        Directory = Session.OpenDataDirectory("BENCH", Path, false, false, false);
        std::vector<TFieldDefinition> fields(5);
        const std::tuple<const char *, uint8_t, uint16_t, uint8_t> shapes[] = {
            {"ID", ftInteger, 0, 0},
            {"NAME", ftString, 40, 0},
            {"CODE", ftInteger, 0, 0},
            {"DAY", ftDate, 0, 0},
            {"AMOUNT", ftBcd, 0, 2}};
        // Field numbers start at 1, so they are one more than the position in the vector. The key
        // fields of the indexes and the PutField calls below use these numbers.
        for (size_t i = 0; i < fields.size(); ++i) {
            fields[i].FieldNum = static_cast<int16_t>(i + 1);
            // The tie assigns by position, so each shape must list name, type, length and decimals
            // in that order.
            std::tie(fields[i].FieldName, fields[i].DataType, fields[i].Length,
                     fields[i].Decimals) = shapes[i];
        }
        // The vector has an entry for every slot the header can hold, and the slots past the third
        // keep their defaults. The first index has no name and is keyed on ID.
        std::vector<TIndexDefinition> indexes(TIndexHeader::SlotCount);
        indexes[0].KeyFields[0] = 1;
        indexes[1].IndexName = "BYNAME";
        indexes[1].KeyFields[0] = 2;
        indexes[2].IndexName = "BYCODEDAY";
        indexes[2].KeyFields[0] = 3;
        indexes[2].KeyFields[1] = 4;
        TDataCursor cursor(Directory);
        cursor.SetTableName("T");
        cursor.SetExclusive(true);
        cursor.CreateTable(0, 1, 0, false, {}, {}, 4096, 512, 0, nullptr, {}, {}, false, 5,
                           fields.data(), 2, indexes.data(), true);
        // Sized only now because the record size comes from the table just created. The one buffer
        // serves every append and, later, the scan that deletes.
        std::vector<uint8_t> record(static_cast<size_t>(cursor.RecordSize()));
        // All the rows go in under one transaction, as the SQLite fill does between BEGIN and
        // COMMIT.
        Directory->StartTransaction(false, nullptr);
        for (const auto &[id, name, code, day, amount] : Data().Rows) {
            cursor.InitRecord(record.data());
            // One scratch buffer is reused for the four fields that are not strings, so each value
            // has to be put into the record before the next is encoded.
            uint8_t value[34];
            base::putI32(value, id);
            cursor.PutField(1, record.data(), value);
            cursor.PutField(2, record.data(), name.c_str());
            base::putI32(value, code);
            cursor.PutField(3, record.data(), value);
            base::putI32(value, day);
            cursor.PutField(4, record.data(), value);
            TBcd bcd;
            // A hundredth is 100 ten-thousandths, the scale a currency value is held in: 12.34
            // arrives as 1234 and is passed on as 123400, then kept with two decimals.
            CurrencyToBcd(2, bcd, amount * 100);
            EncodeBcd(bcd, value);
            cursor.PutField(5, record.data(), value);
            cursor.AppendRecord(record.data(), false);
        }
        Directory->CommitTransaction(false, true, false);
        cursor.ForceRefresh();
        if (WithDeletes) {
            // The scan follows the physical order, not an index. The counter advances for every
            // record read, deleted or not, so the 1st, 11th, 21st and so on go: 10,000 in all. In
            // the order of insertion these are IDs 1, 11, 21, matching the SQLite delete.
            cursor.SetIndexPos(PhysicalOrderPos);
            cursor.SetToBegin();
            for (int n = 0; cursor.GetNextRecord(record.data()) == ARCA_NONE; ++n)
                if (n % 10 == 0)
                    cursor.DeleteRecord(record.data(), false);
        }
        cursor.CloseCursor(false);
    }
    ~TEngineTable() { std::filesystem::remove_all(Path); }
    // Gives a cursor that is named and set to exclusive use but not opened here, so the operation
    // under test starts from a closed table.
    std::unique_ptr<TDataCursor> Closed()
    {
        auto cursor = std::make_unique<TDataCursor>(Directory);
        cursor->SetTableName("T");
        cursor->SetExclusive(true);
        return cursor;
    }
};

// The SQLite counterpart, with the same rows, the same deletes and equivalent indexes. ID needs no
// CREATE INDEX because an INTEGER PRIMARY KEY is the table's own b-tree key.
struct TSqliteTable {
    std::string Path = FreshFolder("whole-sqlite");
    sqlite3 *Db = nullptr;

    explicit TSqliteTable(bool WithDeletes)
    {
        sqlite3_open((Path + "/t.db").c_str(), &Db);
        // A negative cache size counts KiB, so the page cache is 128 KiB. Syncing is off to keep
        // the fill quick, and stays off on this connection until a benchmark turns it on. The
        // indexes exist before the rows, so each insert maintains them.
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; PRAGMA cache_size=-128;"
             "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT, CODE INTEGER, DAY INTEGER,"
             " AMOUNT NUMERIC);"
             "CREATE INDEX BYNAME ON T (NAME COLLATE BINARY);"
             "CREATE INDEX BYCODEDAY ON T (CODE, DAY);");
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(Db, "INSERT INTO T VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
        Exec("BEGIN");
        for (const auto &[id, name, code, day, amount] : Data().Rows) {
            sqlite3_bind_int(insert, 1, id);
            // SQLITE_STATIC makes SQLite use the pointer without copying the text. That holds
            // because the names live in the static rows of Data().
            sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 3, code);
            sqlite3_bind_int(insert, 4, day);
            sqlite3_bind_double(insert, 5, static_cast<double>(amount) / 100.0);
            sqlite3_step(insert);
            // A statement that has been stepped must be reset before it can be bound again for the
            // next row.
            sqlite3_reset(insert);
        }
        Exec("COMMIT");
        sqlite3_finalize(insert);
        // Removes IDs 1, 11, 21 up to 99,991, which is 10,000 rows.
        if (WithDeletes)
            Exec("DELETE FROM T WHERE ID % 10 = 1");
    }
    // The database is closed first so that its files are no longer open when the folder is
    // removed.
    ~TSqliteTable()
    {
        sqlite3_close(Db);
        std::filesystem::remove_all(Path);
    }
    // Runs all the statements in the string in order. With no callback, any rows they return are
    // still stepped through and then dropped.
    void Exec(const char *Sql) { sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr); }
};

// Each pass needs a new table, since an optimized one has no deleted records left to reclaim.
// Building and removing it happen with the clock stopped.
void EngineOptimize(benchmark::State &State)
{
    // The engine is shared by the whole program, and each repetition calls this function again, so
    // it is initialized only if no earlier call did so.
    if (!GetDataEngine().Initialized())
        GetDataEngine().Initialize("arca.lck");
    for (auto _ : State) {
        State.PauseTiming();
        auto table = std::make_unique<TEngineTable>(true);
        auto cursor = table->Closed();
        State.ResumeTiming();
        // The result must be exactly 90,000, the records left after the deletes. Any other value
        // marks the run as failed instead of reporting its time.
        if (cursor->OptimizeTable("", true, false) != Records - Records / 10)
            State.SkipWithError("records lost");
        State.PauseTiming();
        table.reset();
        State.ResumeTiming();
    }
    State.SetLabel("rebuilt files and swap marker synced");
}

void SqliteVacuum(benchmark::State &State)
{
    for (auto _ : State) {
        State.PauseTiming();
        auto table = std::make_unique<TSqliteTable>(true);
        State.ResumeTiming();
        table->Exec("VACUUM");
        State.PauseTiming();
        table.reset();
        State.ResumeTiming();
    }
    State.SetLabel("synchronous=OFF, nothing synced: processor time only");
}

// The same VACUUM, its commit synced to the disk: the optimize's peer.
void SqliteVacuumSynced(benchmark::State &State)
{
    for (auto _ : State) {
        State.PauseTiming();
        auto table = std::make_unique<TSqliteTable>(true);
        // Set after the fill and with the clock stopped, so only the VACUUM pays for syncing.
        table->Exec("PRAGMA synchronous=FULL");
        State.ResumeTiming();
        table->Exec("VACUUM");
        State.PauseTiming();
        table.reset();
        State.ResumeTiming();
    }
    State.SetLabel("synchronous=FULL, log and folder synced: the optimize's peer");
}

void EngineVerify(benchmark::State &State)
{
    if (!GetDataEngine().Initialized())
        GetDataEngine().Initialize("arca.lck");
    // Nothing is deleted here, and one table serves all the passes of a repetition. It is built
    // before the loop, so filling it is not timed, while making the cursor is.
    TEngineTable table(false);
    for (auto _ : State) {
        auto cursor = table.Closed();
        if (!cursor->RepairTable(true, false, false, false, false, false))
            State.SkipWithError("table found damaged");
    }
}

void SqliteIntegrityCheck(benchmark::State &State)
{
    TSqliteTable table(false);
    for (auto _ : State)
        table.Exec("PRAGMA integrity_check");
}

} // namespace

// One iteration per repetition stops the library from looping until a minimum time is reached,
// which would rebuild 100,000 records each time for the optimize and VACUUM runs. The spread comes
// from the five repetitions, of which only the aggregates are printed.
#define LANTICA_WHOLE(Name)                                                                        \
    BENCHMARK(Name)                                                                                \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(1)                                                                            \
        ->Repetitions(5)                                                                           \
        ->ReportAggregatesOnly(true)

LANTICA_WHOLE(EngineOptimize);
LANTICA_WHOLE(SqliteVacuumSynced);
LANTICA_WHOLE(SqliteVacuum);
LANTICA_WHOLE(EngineVerify);
LANTICA_WHOLE(SqliteIntegrityCheck);
