// Loads a stream into a small table: byte 0 chooses the mode (0 records,
// 1 records with their numbers, 2 changes applied to three records already
// there), the rest is the stream. A malformed stream must end as an engine
// error, never read past its end.

#include "fuzz_tables.h"

using namespace fuzzing;

namespace
{

void Seed(TDataCursor &Table)
{
    std::vector<uint8_t> record(static_cast<size_t>(Table.RecordSize()));
    for (int32_t id = 1; id <= 3; ++id) {
        Table.InitRecord(record.data());
        uint8_t number[4] = {static_cast<uint8_t>(id), 0, 0, 0};
        Table.PutField(1, record.data(), number);
        Table.PutField(2, record.data(), "presente");
        Table.AppendRecord(record.data());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size < 1)
        return 0;
    TDataCursor &table = FuzzTable();
    try {
        table.EmptyTable();
        const uint8_t mode = Data[0] % 3;
        if (mode == TDataCursor::smChanges)
            Seed(table);
        table.LoadFromStream(Data + 1, static_cast<int64_t>(Size - 1), mode, false, false);
    } catch (const EArcaEngineError &) {
        // A malformed stream or a refused change, reported as it should be.
    }
    return 0;
}
