/*
 * Exercises the bitmap, the table of numbered objects, and the counters and section that let many
 * readers or one writer in. Bits and handles are numbered from 1, so 0 serves as the start of a
 * forward search and as the handle of an object in no table. TCounted shows through a shared
 * counter who destroys an object: a handle table frees what it still holds, while a removed object
 * belongs to the caller again. The lock tests rely on a count that is positive for readers and -1
 * for a writer.
 */
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "base/database_error.h"
#include "tables/storage/bitmaps.h"
#include "tables/storage/handle_tables.h"
#include "tables/storage/read_write_section.h"

using namespace storage;

// Words have 32 bits, so bit 33 is alone in the second word. Inverting must not touch the 31 spare
// bits there, or the totals would exceed 33.
TEST(DataBitmap, ThirtyThreeBitsUseTwoWordsAndOnlyTheirBits)
{
    TDataBitmap Bitmap;
    Bitmap.SetBitCount(33);
    EXPECT_EQ(Bitmap.NumOfWords(), 2);
    EXPECT_EQ(Bitmap.EdgeBits(), 1);
    EXPECT_EQ(Bitmap.AllocatedBits(), 64);
    Bitmap.SetBits();
    EXPECT_EQ(Bitmap.TotalBitsSet(), 33);
    Bitmap.NotBits();
    EXPECT_EQ(Bitmap.TotalBitsSet(), 0);
    Bitmap.NotBits();
    EXPECT_EQ(Bitmap.TotalBitsSet(), 33);
    Bitmap.ClearBits();
    EXPECT_EQ(Bitmap.TotalBitsSet(), 0);
}

TEST(DataBitmap, ShrinkingClearsTheBitsAboveTheNewCount)
{
    TDataBitmap Bitmap;
    Bitmap.SetBitCount(100);
    Bitmap.SetBits();
    Bitmap.SetBitCount(10);
    EXPECT_EQ(Bitmap.TotalBitsSet(), 10);
    // Growing again brings the old words back into range, so bits 11 to 100 would reappear here if
    // shrinking had only changed the count.
    Bitmap.SetBitCount(100);
    EXPECT_EQ(Bitmap.TotalBitsSet(), 10);
    int32_t Value = 10;
    EXPECT_FALSE(Bitmap.NextBitSet(Value));
    Bitmap.SetBitCount(0);
    EXPECT_EQ(Bitmap.NumOfWords(), 0);
}

TEST(DataBitmap, SearchesForwardAndBackward)
{
    TDataBitmap Bitmap;
    Bitmap.SetBitCount(100);
    Bitmap.SetBit(40);
    // A search starts beside the given position and never tests that position itself. On failure
    // the position keeps its value, so the caller can go on using it.
    int32_t Value = 0;
    EXPECT_TRUE(Bitmap.NextBitSet(Value));
    EXPECT_EQ(Value, 40);
    EXPECT_FALSE(Bitmap.NextBitSet(Value));
    EXPECT_EQ(Value, 40);
    Value = 100;
    EXPECT_TRUE(Bitmap.PriorBitSet(Value));
    EXPECT_EQ(Value, 40);
    EXPECT_FALSE(Bitmap.PriorBitSet(Value));

    TDataBitmap Full;
    Full.SetBitCount(96);
    for (int32_t Bit = 1; Bit <= 32; ++Bit)
        Full.SetBit(Bit);
    Full.SetBit(70);
    struct TCase {
        bool Forward;
        int32_t Start, Count;
        bool Found;
        int32_t Result;
    };
    // The position moves to the Count-th set bit from the start. Forward from 0, the 32 low bits
    // come first, so the 33rd is bit 70 and a 34th does not exist. Backward from 71, the first is
    // 70 and the second 32, across an empty stretch of the bitmap.
    const TCase Cases[] = {
        {true, 0, 3, true, 3},    {true, 0, 32, true, 32},    {true, 0, 33, true, 70},
        {true, 0, 34, false, 0},  {true, 32, 1, true, 70},    {true, 96, 1, false, 96},
        {false, 33, 2, true, 31}, {false, 71, 2, true, 32},   {false, 1, 1, false, 1},
        {false, 97, 1, true, 70}, {false, 33, 33, false, 33},
    };
    for (const TCase &Case : Cases) {
        int32_t At = Case.Start;
        const bool Found =
            Case.Forward ? Full.NextBitsSet(At, Case.Count) : Full.PriorBitsSet(At, Case.Count);
        EXPECT_EQ(Found, Case.Found) << Case.Start << "/" << Case.Count;
        EXPECT_EQ(At, Case.Found ? Case.Result : Case.Start) << Case.Start << "/" << Case.Count;
    }
    // Bits 1 to 32 are set, so the first clear bit is 33 and the second 34.
    int32_t Clear = 0;
    EXPECT_TRUE(Full.NextBitsClear(Clear, 2));
    EXPECT_EQ(Clear, 34);
}

// The second word still has 31 clear bits above bit 33; finding one would hand out a position
// outside the bitmap.
TEST(DataBitmap, ClearSearchStopsAtTheBitCount)
{
    TDataBitmap Bitmap;
    Bitmap.SetBitCount(33);
    Bitmap.SetBits();
    int32_t Value = 0;
    EXPECT_FALSE(Bitmap.NextBitClear(Value));
    EXPECT_EQ(Value, 0);
}

TEST(DataBitmap, CombiningLeavesTheBitsAboveTheCountAlone)
{
    TDataBitmap A;
    TDataBitmap B;
    A.SetBitCount(40);
    B.SetBitCount(64);
    B.SetBits();
    A.SetBit(3);
    // B is longer than A, and its bits 41 to 64 must not get into A, where they would share the
    // second word with bits 33 to 40.
    A.OrBits(B);
    EXPECT_EQ(A.TotalBitsSet(), 40);
    A.XorBits(B);
    EXPECT_EQ(A.TotalBitsSet(), 0);
    A.SetBit(5);
    B.ClearBit(5);
    A.SetBit(6);
    A.AndBits(B);
    EXPECT_FALSE(A.BitSet(5));
    EXPECT_TRUE(A.BitSet(6));

    TDataBitmap Copy;
    // The copy takes over the bit count too: 64 bits, less the cleared bit 5, leaves 63.
    Copy.Assign(B);
    EXPECT_EQ(Copy.BitCount(), 64);
    EXPECT_EQ(Copy.TotalBitsSet(), 63);
}

namespace
{

// Counts its living instances in an int of the test, which must outlive the objects; hence the
// counter is declared before the table that may destroy them.
class TCounted : public THandleObject
{
public:
    explicit TCounted(int &Alive) : FAlive(Alive) { ++FAlive; }
    ~TCounted() override { --FAlive; }

private:
    int &FAlive;
};

} // namespace

TEST(HandleObjects, GivesTheLowestFreeHandleAndRefusesBeyondCapacity)
{
    int Alive = 0;
    {
        THandleObjects Table(64, false);
        std::vector<TCounted *> Objects;
        for (int I = 0; I < 64; ++I) {
            Objects.push_back(new TCounted(Alive));
            Table.AddObject(Objects.back());
        }
        EXPECT_EQ(Objects[0]->Handle(), 1);
        EXPECT_EQ(Objects[2]->Handle(), 3);
        // Removing gives the object back undamaged with handle 0, and frees number 2, which the
        // next object added gets as the lowest free one.
        EXPECT_TRUE(Table.RemoveObject(Objects[1]));
        EXPECT_EQ(Objects[1]->Handle(), 0);
        EXPECT_FALSE(Table.ObjectExists(2));
        Table.AddObject(Objects[1]);
        EXPECT_EQ(Objects[1]->Handle(), 2);

        // May live on the stack because the full table refuses it and so never comes to own it.
        TCounted Extra(Alive);
        try {
            Table.AddObject(&Extra);
            FAIL() << "capacity not enforced";
        } catch (const EDatabaseError &E) {
            EXPECT_STREQ(E.what(), "Handle objects container capacity (64) exceeded");
        }
        EXPECT_FALSE(Table.RemoveObject(&Extra));
        // The 64 objects in the table and Extra. At the end of the block Extra goes first, then
        // the table frees the others.
        EXPECT_EQ(Alive, 65);
    }
    EXPECT_EQ(Alive, 0);
}

TEST(HandleObjects, FindsAndIteratesInHandleOrder)
{
    int Alive = 0;
    THandleObjects Table(512, false);
    TCounted *A = new TCounted(Alive);
    TCounted *B = new TCounted(Alive);
    TCounted *C = new TCounted(Alive);
    Table.AddObject(A);
    Table.AddObject(B);
    Table.AddObject(C);
    Table.RemoveObject(B);
    // The table no longer holds B, so the test has to delete it; A and C are left to FreeObjects.
    delete B;
    EXPECT_EQ(Table.FindObject(1), A);
    EXPECT_EQ(Table.FindObject(2), nullptr);
    EXPECT_EQ(Table.FindObject(0), nullptr);
    EXPECT_EQ(Table.FindObject(513), nullptr);
    int32_t Handle = 0;
    THandleObject *Object = nullptr;
    std::vector<int32_t> Seen;
    // Starting from handle 0, each call moves to the next handle in use, skipping the gap at 2.
    // The call that finds no more also sets Object to null.
    while (Table.NextObject(Handle, Object))
        Seen.push_back(Object->Handle());
    EXPECT_EQ(Seen, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(Object, nullptr);
    Table.FreeObjects();
    EXPECT_EQ(Alive, 0);
}

TEST(HandleObjects, LockableHandlesAreTakenOnceUntilReleased)
{
    int Alive = 0;
    THandleObjects Table(32, true);
    TCounted First(Alive);
    TCounted Second(Alive);
    Table.AddObject(&First, true);
    // The object was added already locked, so this single attempt fails until the unlock below.
    EXPECT_FALSE(Table.LockObject(&First, 1, 0));
    EXPECT_TRUE(Table.UnlockObject(&First));
    EXPECT_FALSE(Table.UnlockObject(&First));
    EXPECT_TRUE(Table.LockObject(&First, 1, 0));
    // Taken out while locked. The lock must not stay with handle 1, because Second gets that
    // number next. The objects here are on the stack, so they have to leave the table before it is
    // destroyed.
    EXPECT_TRUE(Table.RemoveObject(&First, true));
    Table.AddObject(&Second, true);
    EXPECT_EQ(Second.Handle(), 1);
    EXPECT_TRUE(Table.RemoveObject(&Second, true));

    THandleObjects Plain(32, false);
    TCounted Third(Alive);
    Plain.AddObject(&Third, true);
    // A table made without locks accepts the request to add an object locked, but has no lock to
    // grant.
    EXPECT_FALSE(Plain.LockObject(&Third, 1, 0));
    Plain.RemoveObject(&Third);
}

TEST(ReadWriteCounters, AttemptsAndReleases)
{
    // One reader is inside, so a writer is refused. With a single attempt the wait of 1000 ms is
    // not used, since nothing would be tried after it; the time limit checks that.
    TReadWriteCounter Word{1};
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_FALSE(AcquireWriteCount(Word, 1, 1000));
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(500));
    EXPECT_TRUE(AcquireReadCount(Word, 1, 0));
    EXPECT_EQ(Word.load(), 2);

    TReadWriteCounter Free{0};
    // Releasing what is not held is refused and leaves the count alone; otherwise a stray release
    // from 0 would give -1 and look like a writer.
    EXPECT_FALSE(ReleaseReadCount(Free));
    EXPECT_EQ(Free.load(), 0);
    EXPECT_FALSE(ReleaseWriteCount(Free));
    EXPECT_TRUE(AcquireWriteCount(Free, 1, 0));
    EXPECT_EQ(Free.load(), -1);
    EXPECT_FALSE(AcquireReadCount(Free, 2, 0));
    EXPECT_FALSE(ReleaseReadCount(Free));
    EXPECT_TRUE(ReleaseWriteCount(Free));
    // The new value comes before the expected one, and the value found is returned: 0 matches and
    // 5 is stored, then 5 does not match 0 and stays.
    EXPECT_EQ(CompareExchange(Free, 5, 0), 0);
    EXPECT_EQ(CompareExchange(Free, 7, 0), 5);
    EXPECT_EQ(Free.load(), 5);
}

TEST(ReadWriteSection, WriterWaitsForBothReaders)
{
    TReadWriteSection Section;
    Section.BeginRead();
    Section.BeginRead();
    EXPECT_EQ(Section.Value(), 2);
    std::atomic<bool> Written{false};
    std::thread Writer([&] {
        Section.BeginWrite(1);
        Written = true;
        Section.EndWrite();
    });
    // Gives the writer time to reach its wait. A slow start of the thread cannot make the check
    // fail, as the flag is then still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(Written);
    Section.EndRead();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(Written);
    Section.EndRead();
    Writer.join();
    EXPECT_TRUE(Written);
    EXPECT_EQ(Section.Value(), 0);
}
