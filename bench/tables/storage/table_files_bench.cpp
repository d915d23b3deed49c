// Writing then reading back 100,000 records of 100 bytes through the data
// file's cache, against the same transfers done with one pwrite and one
// pread per record.

#include "tables/storage/data_file.h"
#include "tables/storage/engine.h"
#include "tables/storage/number_utils.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace
{

using namespace storage;

constexpr int32_t RecordCount = 100000;
constexpr int32_t Payload = 100;

TDataEngine &Engine()
{
    TDataEngine &engine = GetDataEngine();
    if (!engine.Initialized())
        engine.Initialize("arca.lck");
    return engine;
}

std::string ScratchName(const char *Name)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("lantica-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return (folder / Name).string();
}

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
        std::filesystem::remove(name);
        BenchTable table;
        TFieldDefinition field;
        field.FieldNum = 1;
        field.FieldName = "DATI";
        field.DataType = ftBytes;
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
            table.Data.GetBuffer(&cursor, 0, record, rdNone, false, n);
            std::memset(payload, n & 0xFF, Payload);
            std::memcpy(record->Buffer(), payload, Payload);
            record->SetIsDirty(true);
            table.Data.PutBuffer(record);
        }
        table.Data.WriteHeader(table.Data.FlushBuffers());
        int64_t sum = 0;
        for (int32_t n = 1; n <= RecordCount; ++n) {
            TBuffer *record = nullptr;
            table.Data.GetBuffer(&cursor, 0, record, rdForward, true, n);
            std::memcpy(payload, record->Buffer(), Payload);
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

void PlainWriteThenRead(benchmark::State &State)
{
    const std::string name = ScratchName("PLAIN.dat");
    // The same offsets as the table: a 1,280-byte head, 104-byte slots.
    const int64_t head = 512 + 768;
    const int64_t slot = (Payload + 7) / 8 * 8;
    uint8_t payload[Payload];
    for (auto _ : State) {
        State.PauseTiming();
        std::filesystem::remove(name);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        State.ResumeTiming();
        for (int32_t n = 1; n <= RecordCount; ++n) {
            std::memset(payload, n & 0xFF, Payload);
            benchmark::DoNotOptimize(::pwrite(fd, payload, Payload, head + (n - 1) * slot));
        }
        int64_t sum = 0;
        for (int32_t n = 1; n <= RecordCount; ++n) {
            benchmark::DoNotOptimize(::pread(fd, payload, Payload, head + (n - 1) * slot));
            sum += payload[Payload - 1];
        }
        benchmark::DoNotOptimize(sum);
        State.PauseTiming();
        ::close(fd);
        State.ResumeTiming();
    }
    std::filesystem::remove(name);
}

BENCHMARK(CachedWriteThenRead)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(PlainWriteThenRead)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace
