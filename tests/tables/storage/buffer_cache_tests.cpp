#include "table_files_fixture.h"

#include "base/little_endian.h"
#include "tables/storage/cached_buffers.h"

#include <map>
#include <numeric>
#include <random>

namespace storage::testing
{
namespace
{

// A table of one INTEGER field: 32-byte records after a 1,280-byte head.
class BufferCacheTest : public ::testing::Test
{
protected:
    static constexpr int64_t FirstRecord = 1280;
    static constexpr int32_t RecordLength = 32;

    void SetUp() override { Table.Create(Folder.Root().string(), {Field("NUMERO", ftInteger)}); }
    void TearDown() override
    {
        Table.Close();
        StartedEngine().MaxDataBufferCount = SavedCount;
    }

    // Appends Count records whose field holds their number.
    void Append(int Count)
    {
        for (int i = 0; i < Count; ++i) {
            TBuffer *buffer = nullptr;
            const int32_t number = Table.Data.IOBlocksUsed() + 1;
            ASSERT_TRUE(Table.Data.GetBuffer(&Cursor, 0, buffer, rdNone, false, number));
            Mark(buffer, number);
            Table.Data.PutBuffer(buffer);
        }
        Table.Flush();
    }
    static void Mark(TBuffer *Buffer, int32_t Value)
    {
        Buffer->Buffer()[25] = 1;
        base::putI32(Buffer->Buffer() + 26, Value);
        Buffer->SetIsDirty(true);
    }
    int32_t OnDisk(int32_t Record)
    {
        const std::vector<uint8_t> bytes = ReadWholeFile(Table.Data.FileName());
        return base::getI32(bytes.data() + FirstRecord + (Record - 1) * RecordLength + 26);
    }
    void Reopen(bool Exclusive)
    {
        Table.Close();
        Table.Open(Folder.Root().string(), Exclusive);
    }
    TBuffer *Get(int32_t Number, int Direction = rdNone, bool ReadAhead = false)
    {
        TBuffer *buffer = nullptr;
        EXPECT_TRUE(Table.Data.GetBuffer(&Cursor, 0, buffer, Direction, ReadAhead, Number));
        return buffer;
    }
    void SmallCache(int32_t Count)
    {
        StartedEngine().MaxDataBufferCount = Count;
        Table.Data.AdjustBuffers();
        Table.Data.InitializeBuffers();
    }

    ScratchFolder Folder;
    TestTable Table;
    TestCursor Cursor;
    int32_t SavedCount = StartedEngine().MaxDataBufferCount;
};

TEST_F(BufferCacheTest, ANewBlockAtTheEndIsZeroFilledAndBlockZeroIsDamage)
{
    EXPECT_EQ(Table.Data.IOBlocksUsed(), 0);
    TBuffer *buffer = Get(1);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Table.Data.IOBlocksUsed(), 1);
    EXPECT_EQ(std::count(buffer->Buffer(), buffer->Buffer() + RecordLength, 0), RecordLength);
    EXPECT_EQ(buffer->UseCount(), 1);
    Table.Data.PutBuffer(buffer);
    TBuffer *none = nullptr;
    EXPECT_EQ(ErrorCodeOf([&] { Table.Data.GetBuffer(&Cursor, 0, none, rdNone, false, 0); }),
              ARCA_FILECORRUPT);
    EXPECT_EQ(ErrorCodeOf([&] { Table.Data.GetBuffer(&Cursor, 0, none, rdNone, false, 3); }),
              ARCA_FILECORRUPT);
}

// A scan that takes all the file offers starts with runs of a quarter of
// the cache and doubles them while each read follows the last, up to the
// whole cache but the block in use; a cursor that asks for less gets no
// more, and a read elsewhere starts the runs over.
TEST_F(BufferCacheTest, AScanReadsRunsGrowingFromAQuarterOfTheCacheToAllOfIt)
{
    Append(1000);
    struct TCase {
        const char *What;
        int32_t RecordsAhead;
        std::vector<int32_t> Jumps; // blocks read out of order on the way
        int32_t Reads;
    };
    const std::vector<TCase> cases{
        // 85, 170, 340, 340, 65.
        {"all the file offers", -1, {}, 5},
        {"a cursor that asks for 20", 20, {}, 50},
        // 85, 170, 340 | 596 alone | 597-681, 682-851, 852-1000.
        {"a read of its own where the fourth run would start", -1, {596}, 7},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        Reopen(true);
        // 32,768 bytes of cache hold 341 records of 32 bytes and their upkeep.
        ASSERT_EQ(Table.Data.BufferCapacity(), 341);
        ASSERT_EQ(Table.Data.ReadAheadBuffers(), 85);
        Cursor.RecordsAhead = c.RecordsAhead;
        Cursor.ReadLocks = 0;
        for (int32_t number = 1; number <= 1000; ++number) {
            if (std::find(c.Jumps.begin(), c.Jumps.end(), number) != c.Jumps.end())
                Table.Data.PutBuffer(Get(number));
            TBuffer *buffer = Get(number, rdForward, true);
            ASSERT_EQ(base::getI32(buffer->Buffer() + 26), number);
            Table.Data.PutBuffer(buffer);
        }
        EXPECT_EQ(Table.Data.Reads(), c.Reads);
        EXPECT_EQ(Table.Data.CacheMisses(), c.Reads);
        EXPECT_EQ(Table.Data.CacheHits(), 1000 - c.Reads + static_cast<int32_t>(c.Jumps.size()));
        EXPECT_EQ(Table.Data.TotalReads(), 1000 * RecordLength);
        EXPECT_EQ(Table.Data.Writes(), 0);
        EXPECT_EQ(Cursor.ReadLocks, c.Reads);
        EXPECT_LE(Table.Data.BufferCount(), 341) << "the cache keeps its size";
    }
}

// An exclusive file writes its queued blocks in block order, a run of
// consecutive ones at a time; a shared one in the order they were queued.
TEST_F(BufferCacheTest, DirtyBlocksAreWrittenInRunsOfConsecutiveNumbers)
{
    Append(12);
    for (const auto &[exclusive, writes] : {std::pair{true, 2}, std::pair{false, 4}}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        Reopen(exclusive);
        for (int32_t number : {12, 7, 9, 8}) {
            TBuffer *buffer = Get(number);
            Mark(buffer, 100 + number + (exclusive ? 0 : 50));
            Table.Data.PutBuffer(buffer);
        }
        EXPECT_EQ(Table.Data.QueuedBlocks(), (std::vector<int32_t>{7, 8, 9, 12}));
        const int32_t before = Table.Data.Writes();
        EXPECT_TRUE(Table.Data.FlushBuffers());
        EXPECT_EQ(Table.Data.Writes() - before, writes);
        for (int32_t number : {7, 8, 9, 12})
            EXPECT_EQ(OnDisk(number), 100 + number + (exclusive ? 0 : 50));
        EXPECT_EQ(OnDisk(10), 10);
        EXPECT_TRUE(Table.Data.QueuedBlocks().empty());
        EXPECT_FALSE(Table.Data.FlushBuffers());
    }
}

// A block in use stays queued through an exclusive flush and is written by
// the next one.
TEST_F(BufferCacheTest, ABlockInUseWaitsForTheNextFlush)
{
    Append(4);
    Reopen(true);
    TBuffer *held = Get(2);
    Mark(held, 72);
    Table.Data.PutBuffer(held);
    held = Get(2);
    TBuffer *other = Get(3);
    Mark(other, 73);
    Table.Data.PutBuffer(other);
    EXPECT_TRUE(Table.Data.FlushBuffers());
    EXPECT_EQ(OnDisk(3), 73);
    EXPECT_EQ(OnDisk(2), 2);
    EXPECT_EQ(Table.Data.QueuedBlocks(), std::vector<int32_t>{2});
    Table.Data.PutBuffer(held);
    EXPECT_TRUE(Table.Data.FlushBuffers());
    EXPECT_EQ(OnDisk(2), 72);
}

TEST_F(BufferCacheTest, ReadAheadStaysInsideTheFileAndBeforeCachedBlocks)
{
    Append(30);
    Reopen(true);
    Cursor.RecordsAhead = 20;
    Table.Data.PutBuffer(Get(5, rdBackward, true));
    EXPECT_EQ(Table.Data.BufferCount(), 5);
    EXPECT_EQ(Table.Data.TotalReads(), 5 * RecordLength);

    Table.Data.PutBuffer(Get(12));
    const int64_t before = Table.Data.TotalReads();
    Table.Data.PutBuffer(Get(8, rdForward, true));
    EXPECT_EQ(Table.Data.TotalReads() - before, 4 * RecordLength);

    Table.Data.PutBuffer(Get(25, rdForward, true));
    EXPECT_EQ(Table.Data.TotalReads() - before, (4 + 6) * RecordLength);
}

// With no block before it cached, a forward run goes up to the file's end
// over the cached blocks in its way: the clean ones take the disk's image,
// a changed one keeps its own.
TEST_F(BufferCacheTest, ReadAheadWithNothingCachedBeforeItReadsOverCachedBlocks)
{
    Append(30);
    Reopen(true);
    Cursor.RecordsAhead = 20;
    TBuffer *changed = Get(12);
    Mark(changed, 912);
    Table.Data.PutBuffer(changed);
    Table.Data.PutBuffer(Get(14));
    Table.Data.PutBuffer(Get(8, rdForward, true));
    EXPECT_EQ(Table.Data.TotalReads(), (2 + 20) * RecordLength);
    EXPECT_EQ(Table.Data.BufferCount(), 20);
    for (const auto &[number, value] : {std::pair{12, 912}, std::pair{14, 14}, std::pair{27, 27}}) {
        TBuffer *buffer = Get(number);
        EXPECT_EQ(base::getI32(buffer->Buffer() + 26), value) << number;
        Table.Data.PutBuffer(buffer);
    }
    EXPECT_EQ(Table.Data.TotalReads(), (2 + 20) * RecordLength);
}

TEST_F(BufferCacheTest, AFullCacheOfDirtyBlocksFlushesWhenExclusiveAndGrowsWhenShared)
{
    Append(8);
    for (bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        Reopen(exclusive);
        SmallCache(4);
        for (int32_t number = 1; number <= 4; ++number) {
            TBuffer *buffer = Get(number);
            Mark(buffer, 50 + number);
            Table.Data.PutBuffer(buffer);
        }
        const int32_t writes = Table.Data.Writes();
        Table.Data.PutBuffer(Get(5));
        if (exclusive) {
            EXPECT_EQ(Table.Data.Writes(), writes + 1);
            EXPECT_EQ(Table.Data.BufferCount(), 4);
            EXPECT_EQ(OnDisk(1), 51);
        } else {
            EXPECT_EQ(Table.Data.Writes(), writes);
            EXPECT_EQ(Table.Data.BufferCount(), 5);
            EXPECT_EQ(Table.Data.BufferCapacity(), 4 + 64);
        }
        Table.Flush();
    }
}

TEST_F(BufferCacheTest, ABlockWrittenDuringAReadKeepsItsNewerContents)
{
    Append(30);
    Reopen(true);
    // 16 buffers read ahead 4 at a time; all of them dirty.
    SmallCache(16);
    for (int32_t number = 2; number <= 18; ++number) {
        if (number == 4)
            number = 5;
        TBuffer *buffer = Get(number);
        Mark(buffer, 200 + number);
        Table.Data.PutBuffer(buffer);
    }
    ASSERT_EQ(Table.Data.BufferCount(), 16);
    // The run 1-4 is read first; block 4 then needs room, which flushes
    // blocks 2 and 3 before the run reaches them.
    Cursor.RecordsAhead = 4;
    Table.Data.PutBuffer(Get(1, rdForward, true));
    for (int32_t number : {2, 3}) {
        TBuffer *buffer = Get(number);
        EXPECT_EQ(base::getI32(buffer->Buffer() + 26), 200 + number);
        Table.Data.PutBuffer(buffer);
        EXPECT_EQ(OnDisk(number), 200 + number);
    }
}

// A full cache hands each miss the least recently used buffer, which moves
// to the place of its new block among the others, up or down the order:
// every block asked for must come back with its own contents, and the ones
// read last must still be found.
TEST_F(BufferCacheTest, RandomReadsThroughAFullCacheGiveEachBlockItsOwnContents)
{
    Append(300);
    for (bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        Reopen(exclusive);
        SmallCache(16);
        std::vector<int32_t> order(300);
        std::iota(order.begin(), order.end(), 1);
        std::mt19937 random(7);
        for (int pass = 0; pass < 3; ++pass) {
            std::shuffle(order.begin(), order.end(), random);
            for (int32_t number : order) {
                TBuffer *buffer = Get(number);
                ASSERT_EQ(buffer->Number(), number);
                ASSERT_EQ(base::getI32(buffer->Buffer() + 26), number);
                Table.Data.PutBuffer(buffer);
            }
        }
        EXPECT_EQ(Table.Data.BufferCount(), 16);
        const int32_t misses = Table.Data.CacheMisses();
        for (auto last = order.end() - 16; last != order.end(); ++last) {
            TBuffer *buffer = Get(*last);
            EXPECT_EQ(base::getI32(buffer->Buffer() + 26), *last);
            Table.Data.PutBuffer(buffer);
        }
        EXPECT_EQ(Table.Data.CacheMisses(), misses);
    }
}

TEST_F(BufferCacheTest, AMissOnAChangedTableAsksTheCallerToStartAgain)
{
    Append(3);
    Reopen(false);
    Cursor.ChangedOnReadLock = true;
    TBuffer *buffer = nullptr;
    EXPECT_FALSE(Table.Data.GetBuffer(&Cursor, 0, buffer, rdNone, false, 2));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(Table.Data.Reads(), 0);
}

TEST_F(BufferCacheTest, AShortReadOfASharedFileIsAReadError)
{
    Append(3);
    Reopen(false);
    Table.Data.Seek(0, FirstRecord + RecordLength);
    Table.Data.Write(nullptr, 0);
    TBuffer *buffer = nullptr;
    EXPECT_EQ(ErrorCodeOf([&] { Table.Data.GetBuffer(&Cursor, 0, buffer, rdNone, false, 3); }),
              ARCA_READERR);
}

TEST_F(BufferCacheTest, TheUpdateStampShowsChangesOfOtherWriters)
{
    Append(1);
    Reopen(false);
    TestTable other;
    other.Open(Folder.Root().string(), false);
    EXPECT_FALSE(Table.Data.CheckForChanges());
    other.Data.SetRecordCount(7);
    other.Data.WriteHeader(false);
    EXPECT_TRUE(Table.Data.CheckForChanges());
    EXPECT_EQ(Table.Data.RecordCount(), 7);
    other.Close();
}

// The cache's table of buffers against a plain map, through a long run of
// additions, renumberings and removals of numbers that collide often (a
// small range reused over and over): every number must still be found, and
// only those held.
TEST(CachedBuffersTest, FindsExactlyTheBuffersHeldThroughAnyMixOfChanges)
{
    TCachedBuffers cached;
    std::map<int32_t, TBuffer *> model;
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> numbers(1, 600);
    auto unheld = [&] {
        int32_t number = numbers(random);
        while (model.count(number))
            number = numbers(random);
        return number;
    };
    auto any = [&] { return std::next(model.begin(), random() % model.size()); };
    for (int step = 0; step < 20000; ++step) {
        const unsigned action = random() % 3;
        if (action == 0 || model.size() < 8) {
            auto buffer = std::make_unique<TBuffer>(nullptr);
            buffer->SetNumber(unheld());
            model[buffer->Number()] = buffer.get();
            cached.Insert(std::move(buffer));
        } else if (action == 1) {
            const auto it = any();
            TBuffer *buffer = it->second;
            model.erase(it);
            cached.Renumber(buffer, unheld());
            model[buffer->Number()] = buffer;
        } else if (model.size() > 300 || random() % 2) {
            const auto it = any();
            EXPECT_EQ(cached.Remove(it->second).get(), it->second);
            model.erase(it);
        }
        ASSERT_EQ(cached.size(), model.size());
        if (step % 97 == 0) {
            for (int32_t number = 1; number <= 600; ++number) {
                const auto it = model.find(number);
                ASSERT_EQ(cached.Find(number), it == model.end() ? nullptr : it->second)
                    << "step " << step << ", block " << number;
            }
            const int32_t lowest = model.begin()->first;
            EXPECT_FALSE(cached.HoldsBefore(lowest));
            EXPECT_TRUE(cached.HoldsBefore(lowest + 1));
        }
    }
}

} // namespace
} // namespace storage::testing

namespace storage::testing
{
namespace
{

// Each kind of file names its own damage, and refuses to grow past the
// engine's file size limit with "table full".
TEST(TableFilesTest, BlockZeroAndFullFilesByKind)
{
    ScratchFolder folder;
    {
        TestTable table;
        table.Create(folder.Root().string(), {Field("NUMERO", ftInteger), Field("NOTE", ftBlob)});
        table.Close();
    }
    auto data = [](TestTable &Table) -> TBufferedFile & { return Table.Data; };
    auto index = [](TestTable &Table) -> TBufferedFile & { return Table.Index; };
    auto blob = [](TestTable &Table) -> TBufferedFile & { return Table.Blob; };
    // Block counts that put the file beyond 4,000,000,000 bytes.
    const struct {
        const char *File;
        TBufferedFile &(*Pick)(TestTable &);
        int32_t Blocks;
        uint16_t Corrupt;
    } cases[] = {{"CLIENTI.dat", data, 150000000, ARCA_FILECORRUPT},
                 {"CLIENTI.idx", index, 1000000, ARCA_INDEXCORRUPT},
                 {"CLIENTI.blb", blob, 8000000, ARCA_MEMOCORRUPT}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        const std::string name = folder.Path(c.File);
        const std::vector<uint8_t> original = ReadWholeFile(name);
        TestCursor cursor;
        TBuffer *buffer = nullptr;
        {
            TestTable table;
            table.Open(folder.Root().string());
            EXPECT_EQ(
                ErrorCodeOf([&] { c.Pick(table).GetBuffer(&cursor, 0, buffer, rdNone, false, 0); }),
                c.Corrupt);
            table.Close();
        }
        std::vector<uint8_t> bytes = original;
        // The next ending block number sits at 29 in all three headers.
        base::putI32(&bytes[29], c.Blocks);
        WriteWholeFile(name, bytes);
        TestTable full;
        full.Open(folder.Root().string());
        EXPECT_EQ(ErrorCodeOf(
                      [&] { c.Pick(full).GetBuffer(&cursor, 0, buffer, rdNone, false, c.Blocks); }),
                  ARCA_TABLEFULL);
        full.Close();
        WriteWholeFile(name, original);
    }
}

// A transaction holds every block it changed; once the commit has cut the
// cache back, the table of slots must shrink with it, keeping every buffer
// still held findable, or each search would miss the processor's cache.
TEST(CachedBuffersTest, TheSlotTableShrinksWithTheBuffersAndKeepsTheRest)
{
    TCachedBuffers cache;
    std::vector<TBuffer *> held;
    for (int32_t number = 1; number <= 4096; ++number) {
        auto buffer = std::make_unique<TBuffer>(nullptr);
        buffer->SetNumber(number);
        held.push_back(cache.Insert(std::move(buffer)));
    }
    const size_t grown = cache.SlotCount();
    EXPECT_GE(grown, 8192u);
    for (TBuffer *buffer : held)
        if (buffer->Number() % 512 != 0)
            cache.Remove(buffer);
    EXPECT_EQ(cache.size(), 8u);
    EXPECT_LE(cache.SlotCount(), 64u);
    for (int32_t number = 1; number <= 4096; ++number)
        EXPECT_EQ(cache.Find(number) != nullptr, number % 512 == 0) << number;
    cache.Clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_LE(cache.SlotCount(), 16u);
}

} // namespace
} // namespace storage::testing
