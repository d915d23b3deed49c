// Writing then reading back 100,000 records of 100 bytes through the data
// file's cache, against the same transfers through a plain 64 KiB buffer.

#include "tables/storage/data_file.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/number_utils.h"

#include "bench_folders.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace
{

using namespace storage;

constexpr int32_t RecordCount = 100000;
// Bytes moved for each record, the record header included.
constexpr int32_t Payload = 100;

// Initializes the shared engine on first use, so either benchmark order or a filtered run works.
TDataEngine &Engine()
{
    TDataEngine &engine = GetDataEngine();
    if (!engine.Initialized())
        engine.Initialize("arca.lck");
    return engine;
}

// The folder is made once, on the first call, and both benchmarks put their files in it under
// different names.
std::string ScratchName(const char *Name)
{
    static const std::string folder = FreshFolder("files");
    return folder + "/" + Name;
}

// The least a data file needs from its owning table: no transaction, no password, no forced flush.
// The only state kept is whether the table has been written to.
class BenchTable : public StorageTable
{
public:
    BenchTable() : Data(Engine(), this) {}
    std::string TableName() const override { return "BENCH"; }
    std::string DatabaseName() const override { return "BENCH"; }
    bool InTransaction() const override { return false; }
    bool WrittenTo() const override { return FWrittenTo; }
    void SetWrittenTo() override { FWrittenTo = true; }
    const TDataPassword *Password() const override { return nullptr; }
    bool VerifyDigest(const TMD5Digest &) override { return false; }
    bool StrictChangeDetection() const override { return false; }
    bool ForceBufferFlush() const override { return false; }
    TDataFile *DataFile() override { return &Data; }

    TDataFile Data;

private:
    bool FWrittenTo = false;
};

// Reads ahead as far as the file lets it, as a physical scan does.
class ScanCursor : public StorageCursor
{
public:
    bool TryReadLockTable() override { return false; }
    int32_t GetReadAheadRecordCount(int32_t Count, int) override { return Count; }
    int32_t GetReadAheadBlockCount(int32_t Count) override { return Count; }
    void DoLog(const std::string &) override {}
};

void CachedWriteThenRead(benchmark::State &State)
{
    const std::string name = ScratchName("BENCH.dat");
    uint8_t payload[Payload];
    for (auto _ : State) {
        State.PauseTiming();
        // Every pass starts with no file and a new table object, so no record cached by an earlier
        // pass can help this one.
        std::filesystem::remove(name);
        BenchTable table;
        TFieldDefinition field;
        field.FieldNum = 1;
        field.FieldName = "DATI";
        field.DataType = ftBytes;
        // Header, field and one further byte add up to the 100-byte payload, and the field starts
        // right after the header. Changing Payload therefore resizes the field with it.
        field.Length = Payload - RecordHeaderSize - 1;
        CalcFieldDataSize(field);
        field.Offset = RecordHeaderSize;
        table.Data.SetFileName(name);
        table.Data.SetExclusive(true);
        table.Data.CreateFile();
        table.Data.SetFieldDefinitions(1, &field);
        table.Data.WriteHeader(true);
        table.Data.WriteFieldDefinitions();
        ScanCursor cursor;
        State.ResumeTiming();

        for (int32_t n = 1; n <= RecordCount; ++n) {
            TBuffer *record = nullptr;
            // The copy below overwrites all 100 bytes, so nothing has to come from the file first.
            // That is why this pass gives rdNone and false where the reading pass gives rdForward
            // and true.
            table.Data.GetBuffer(&cursor, 0, record, rdNone, false, n);
            // The fill is the low byte of the record number, so record 300 is filled with 44. The
            // plain version writes the same bytes.
            std::memset(payload, n & 0xFF, Payload);
            std::memcpy(record->Buffer(), payload, Payload);
            // Marked before the buffer is handed back, so that the flush knows this record has to
            // be written. Each GetBuffer is paired with a PutBuffer.
            record->SetIsDirty(true);
            table.Data.PutBuffer(record);
        }
        // The argument is evaluated first, so the records are flushed before the header is
        // written, and the flush's result decides what the header call is told.
        table.Data.WriteHeader(table.Data.FlushBuffers());
        int64_t sum = 0;
        for (int32_t n = 1; n <= RecordCount; ++n) {
            TBuffer *record = nullptr;
            table.Data.GetBuffer(&cursor, 0, record, rdForward, true, n);
            std::memcpy(payload, record->Buffer(), Payload);
            // Adding up one byte of each record, and handing the sum to DoNotOptimize, keeps the
            // compiler from dropping the reads.
            sum += payload[Payload - 1];
            table.Data.PutBuffer(record);
        }
        benchmark::DoNotOptimize(sum);

        State.PauseTiming();
        table.Data.CloseFile();
        State.ResumeTiming();
    }
    std::filesystem::remove(name);
}

// The same records through a 64 KiB buffer of the program's own, as stdio
// or a plain file writer would: the slots are laid out in the buffer and go
// to the file a buffer at a time, then come back the same way.
void BufferedWriteThenRead(benchmark::State &State)
{
    const std::string name = ScratchName("PLAIN.dat");
    // The same offsets as the table: a 1,280-byte head, 104-byte slots.
    const int64_t head = 512 + 768;
    // Rounds up to a multiple of 8: 107 / 8 is 13 in whole numbers, and 13 * 8 is 104.
    const int64_t slot = (Payload + 7) / 8 * 8;
    constexpr int64_t BufferSize = 64 * 1024;
    // 65,536 / 104 gives 630 whole slots, so the buffer is 65,520 bytes and no slot is split
    // between two transfers.
    const int64_t perBuffer = BufferSize / slot;
    std::vector<uint8_t> buffer(static_cast<size_t>(perBuffer * slot));
    uint8_t payload[Payload];
    for (auto _ : State) {
        State.PauseTiming();
        std::filesystem::remove(name);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        State.ResumeTiming();
        for (int32_t first = 1; first <= RecordCount; first += int32_t(perBuffer)) {
            // The last batch is short: after 158 full ones, first is 99,541 and 460 records
            // remain.
            const int32_t count = std::min<int32_t>(int32_t(perBuffer), RecordCount - first + 1);
            for (int32_t k = 0; k < count; ++k) {
                std::memset(payload, (first + k) & 0xFF, Payload);
                std::memcpy(buffer.data() + k * slot, payload, Payload);
            }
            // Record numbers start at 1, so the first batch lands at 1,280 and the second, with
            // first at 631, at 1,280 + 65,520 = 66,800.
            benchmark::DoNotOptimize(
                ::pwrite(fd, buffer.data(), size_t(count * slot), head + (first - 1) * slot));
        }
        int64_t sum = 0;
        for (int32_t first = 1; first <= RecordCount; first += int32_t(perBuffer)) {
            const int32_t count = std::min<int32_t>(int32_t(perBuffer), RecordCount - first + 1);
            // Nothing is synced or dropped between the two passes, so the system's page cache can
            // serve these reads.
            benchmark::DoNotOptimize(
                ::pread(fd, buffer.data(), size_t(count * slot), head + (first - 1) * slot));
            for (int32_t k = 0; k < count; ++k) {
                std::memcpy(payload, buffer.data() + k * slot, Payload);
                sum += payload[Payload - 1];
            }
        }
        benchmark::DoNotOptimize(sum);
        State.PauseTiming();
        ::close(fd);
        State.ResumeTiming();
    }
    std::filesystem::remove(name);
}

// The library chooses the iterations here, unlike the repetitions, which are fixed at seven and
// reported only as aggregates.
BENCHMARK(CachedWriteThenRead)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BufferedWriteThenRead)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace
