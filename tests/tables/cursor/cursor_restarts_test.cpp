#include "cursor_fixture.h"

namespace storage::testing
{
namespace
{

// A cursor whose table another writer keeps changing: every fetch it makes
// without holding the read lock finds the table changed.
class TBusyTableCursor : public TDataCursor
{
public:
    using TDataCursor::TDataCursor;
    bool TryReadLockTable() override
    {
        // The bound keeps an unbounded restart loop from hanging the test.
        if (HoldsReadLock() || Changes >= 10000)
            return TDataCursor::TryReadLockTable();
        ++Changes;
        return true;
    }
    int Changes = 0;
};

using CursorRestartsTest = CursorTest;

TEST_F(CursorRestartsTest, AnEndlessWriterCannotKeepAReaderRestarting)
{
    MakeTable("ATTI", {Field("ID", ftInteger), Field("NOME", ftString, 40)}, {{"PERNOME", {2}}},
              {1}, 1024);
    {
        auto Writer = Open("ATTI");
        for (int32_t Id = 1; Id <= 400; ++Id)
            Append(*Writer, Id, "Atto numero " + std::to_string(Id * 7919 % 400));
    }
    TBusyTableCursor Reader(FDirectory);
    Reader.SetTableName("ATTI");
    Reader.OpenCursor();
    Reader.FreeBuffers(false, false, false);
    Reader.SetIndexName("PERNOME");

    // Each operation restarts at most MaxFetchRestarts times, then holds
    // the read lock to its end.
    int Worst = 0;
    auto Measured = [&](auto Operation) {
        const int Before = Reader.Changes;
        const auto Result = Operation();
        Worst = std::max(Worst, Reader.Changes - Before);
        return Result;
    };
    std::vector<uint8_t> record = Blank(Reader);
    Measured([&] {
        Reader.SetToBegin();
        return 0;
    });
    int Read = 0;
    while (Measured([&] { return Reader.GetNextRecord(record.data()); }) == ARCA_NONE)
        ++Read;
    Reader.FreeBuffers(false, false, false);
    Measured([&] {
        Reader.SetToSequenceNumber(200);
        return 0;
    });
    Measured([&] { return Reader.GetPriorRecord(record.data()); });

    EXPECT_EQ(Read, 400);
    EXPECT_GT(Reader.Changes, 0) << "the walk fetched nothing from the files";
    EXPECT_LE(Worst, MaxFetchRestarts);
    EXPECT_FALSE(Reader.HoldsReadLock());
}

} // namespace
} // namespace storage::testing
