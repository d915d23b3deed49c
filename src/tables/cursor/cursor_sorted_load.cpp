// Building an empty index from a whole set of keys at once, as a rebuilt
// table does: the keys are gathered from the stored records, sorted, and
// laid into leaf pages from left to right, the branch levels then built
// over the pages below them. The pages come out as ordered inserts leave
// them: full, linked left and right, with the lower-key counts of every
// branch entry.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/engine.h"

#include "base/little_endian.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace storage
{

void TDataCursor::GatherKeys(uint8_t Position, const uint8_t *Records, size_t Count, int32_t First,
                             size_t Expected, TGatheredKeys &Into)
{
    const uint8_t Saved = FIndexPos;
    SwitchIndex(Position);
    const size_t Size = FKeySize;
    if (Into.Numbers.empty()) {
        Into.Keys.reserve(Expected * Size);
        Into.Numbers.reserve(Expected);
    }
    const size_t Before = Into.Numbers.size();
    Into.Keys.resize((Before + Count) * Size);
    for (size_t i = 0; i < Count; ++i) {
        GetKeyValues(Records + i * static_cast<size_t>(FRecordSize),
                     Into.Keys.data() + (Before + i) * Size);
        Into.Numbers.push_back(First + static_cast<int32_t>(i));
    }
    SwitchIndex(Saved);
}

namespace
{

// A gathered key's first sixteen bytes as two numbers, and its place.
struct TPrefixEntry {
    uint64_t High;
    uint64_t Low;
    uint32_t Index;
};

bool PrefixLess(const TPrefixEntry &A, const TPrefixEntry &B)
{
    return A.High != B.High ? A.High < B.High : A.Low < B.Low;
}

uint8_t PrefixByte(const TPrefixEntry &Entry, int Byte)
{
    const uint64_t Half = Byte < 8 ? Entry.High : Entry.Low;
    return static_cast<uint8_t>(Half >> (56 - 8 * (Byte % 8)));
}

// Sorts Count entries by their prefixes from the byte given on, keeping
// entries of equal prefixes in the order they came in: a radix sort from
// the first byte, a byte that every entry of a range shares passed over,
// each range split by its byte through Spare and sorted on by the next
// one, and short ranges sorted by insertion. Random keys part after a
// few bytes, so that most ranges are short after two or three splits.
void SortByPrefix(TPrefixEntry *Entries, TPrefixEntry *Spare, size_t Count, int Byte)
{
    constexpr size_t ShortRange = 32;
    constexpr int PrefixBytes = 16;
    for (; Count > ShortRange && Byte < PrefixBytes; ++Byte) {
        std::array<uint32_t, 256> Starts{};
        for (size_t i = 0; i < Count; ++i)
            ++Starts[PrefixByte(Entries[i], Byte)];
        if (Starts[PrefixByte(Entries[0], Byte)] == Count)
            continue;
        const std::array<uint32_t, 256> Counts = Starts;
        uint32_t Start = 0;
        for (uint32_t &Bucket : Starts)
            Start += std::exchange(Bucket, Start);
        std::array<uint32_t, 256> Next = Starts;
        for (size_t i = 0; i < Count; ++i)
            Spare[Next[PrefixByte(Entries[i], Byte)]++] = Entries[i];
        std::copy(Spare, Spare + Count, Entries);
        for (size_t Digit = 0; Digit < 256; ++Digit)
            if (Counts[Digit] > 1)
                SortByPrefix(Entries + Starts[Digit], Spare + Starts[Digit], Counts[Digit],
                             Byte + 1);
        return;
    }
    if (Byte >= PrefixBytes)
        return;
    for (size_t i = 1; i < Count; ++i) {
        const TPrefixEntry Entry = Entries[i];
        size_t j = i;
        for (; j > 0 && PrefixLess(Entry, Entries[j - 1]); --j)
            Entries[j] = Entries[j - 1];
        Entries[j] = Entry;
    }
}

} // namespace

std::vector<uint32_t> TDataCursor::SortedKeyOrder(const TGatheredKeys &Gathered) const
{
    const size_t Size = FKeySize;
    const uint8_t *Keys = Gathered.Keys.data();
    const size_t Count = Gathered.Numbers.size();
    std::vector<uint32_t> Order(Count);
    for (size_t i = 0; i < Count; ++i)
        Order[i] = static_cast<uint32_t>(i);
    auto Less = [&](uint32_t A, uint32_t B) {
        return CompareKeys(Keys + A * Size, Keys + B * Size, static_cast<int>(Size)) < 0;
    };
    // The keys of the index a table was copied in come already in order.
    if (std::is_sorted(Order.begin(), Order.end(), Less))
        return Order;
    if (!(FKeyAllAscending && FLocaleID == 0)) {
        std::stable_sort(Order.begin(), Order.end(), Less);
        return Order;
    }
    // Keys that compare as plain bytes sort by their first sixteen bytes,
    // read as two numbers, and only equal beginnings look further.
    constexpr size_t PrefixSize = 16;
    const size_t PrefixBytes = std::min(Size, PrefixSize);
    std::vector<TPrefixEntry> Entries(Count);
    for (size_t i = 0; i < Count; ++i) {
        uint8_t Prefix[PrefixSize] = {};
        std::memcpy(Prefix, Keys + i * Size, PrefixBytes);
        // The first byte the most significant, as the keys compare.
        Entries[i] = {__builtin_bswap64(base::getU64(Prefix)),
                      __builtin_bswap64(base::getU64(Prefix + 8)), static_cast<uint32_t>(i)};
    }
    std::vector<TPrefixEntry> Spare(Count);
    SortByPrefix(Entries.data(), Spare.data(), Count, 0);
    // Entries whose beginnings are equal are ordered by the rest of their
    // keys, still in gathered order where the whole keys are equal.
    if (Size > PrefixSize) {
        const auto Rest = [&](const TPrefixEntry &A, const TPrefixEntry &B) {
            return std::memcmp(Keys + A.Index * Size + PrefixBytes,
                               Keys + B.Index * Size + PrefixBytes, Size - PrefixBytes) < 0;
        };
        for (size_t First = 0; First < Count;) {
            size_t Last = First + 1;
            while (Last < Count && Entries[Last].High == Entries[First].High &&
                   Entries[Last].Low == Entries[First].Low)
                ++Last;
            if (Last - First > 1)
                std::stable_sort(Entries.begin() + static_cast<long>(First),
                                 Entries.begin() + static_cast<long>(Last), Rest);
            First = Last;
        }
    }
    for (size_t i = 0; i < Count; ++i)
        Order[i] = Entries[i].Index;
    return Order;
}

void TDataCursor::BuildIndexFromSortedKeys(uint8_t Position, TGatheredKeys Gathered)
{
    TCursorWriteAccess Access(*this);
    const uint8_t Saved = FIndexPos;
    SwitchIndex(Position);
    const std::vector<uint32_t> Order = SortedKeyOrder(Gathered);
    // The old table held these keys under the same definition, so a unique
    // index meets no duplicates here.
    LoadSortedKeys(Gathered, Order);
    FlushBuffers({.ForceIndexHeader = true});
    SwitchIndex(Saved);
}

namespace
{

// The pages of a level being filled, for the entries the level above
// makes for them: the first key of each (one after another), its number
// and the keys under it.
struct TLoadedPages {
    std::vector<uint8_t> FirstKeys;
    std::vector<int32_t> Numbers;
    std::vector<int32_t> Totals;
};

} // namespace

void TDataCursor::LoadSortedKeys(const TGatheredKeys &Gathered, const std::vector<uint32_t> &Order)
{
    if (GetRootPageNumber() != 0)
        RaiseIndexCorrupt();
    if (Order.empty())
        return;
    const size_t Size = FKeySize;
    // Fills one level from left to right with the entries given, and gives
    // back the pages it made.
    auto FillLevel = [&](bool Leaves, size_t Count, auto &&EntryAt) {
        TLoadedPages Made;
        TPage *Page = nullptr;
        auto Close = [&] {
            const uint8_t *First = Page->GetKey(1);
            Made.FirstKeys.insert(Made.FirstKeys.end(), First, First + Size);
            Made.Numbers.push_back(Page->Number());
            Made.Totals.push_back(static_cast<int32_t>(Page->GetTotalLowerKeyCount()));
        };
        auto Open = [&] {
            TPage *Next = AllocatePage();
            Next->SetPageType(Leaves ? ptLeaf : ptBranch);
            if (Page) {
                Next->SetLeftNumber(Page->Number());
                Page->SetRightNumber(Next->Number());
                Close();
                PutPage(Page);
            }
            Page = Next;
        };
        try {
            Open();
            for (size_t i = 0; i < Count; ++i) {
                const uint8_t *Key = nullptr;
                int32_t Number = 0;
                int32_t Lower = 0;
                EntryAt(i, Key, Number, Lower);
                for (;;) {
                    int KeyCounter = Page->NumberOfKeys();
                    Page->InsertKey(Key, KeyCounter);
                    Page->SetRecordNumber(KeyCounter, Number);
                    Page->SetLowerKeyCount(KeyCounter, Lower);
                    Page->AdjustCompressedSize(KeyCounter, true, false);
                    if (!Page->PageDataOverflowed())
                        break;
                    // A key alone that overflows a page is one no page can hold.
                    if (Page->NumberOfKeys() == 1)
                        RaiseIndexCorrupt();
                    Page->AdjustCompressedSize(KeyCounter, false, false);
                    Page->DeleteKey(KeyCounter);
                    Open();
                }
            }
            Close();
            if (Made.Numbers.size() == 1)
                Page->SetPageType(Leaves ? ptRootLeaf : ptRootBranch);
            PutPage(Page);
        } catch (...) {
            PutPage(Page);
            throw;
        }
        return Made;
    };
    // The leaves take the gathered keys in sorted order, that is from all
    // over the gathered ones: those a few places ahead are asked for from
    // memory early, so that each arrives before it is laid.
    constexpr size_t Ahead = 16;
    TLoadedPages Level = FillLevel(
        true, Order.size(), [&](size_t i, const uint8_t *&Key, int32_t &Number, int32_t &Lower) {
            if (i + Ahead < Order.size()) {
                const uint8_t *Later = Gathered.Keys.data() + Order[i + Ahead] * Size;
                __builtin_prefetch(Later);
                __builtin_prefetch(Later + Size - 1);
                __builtin_prefetch(Gathered.Numbers.data() + Order[i + Ahead]);
            }
            Key = Gathered.Keys.data() + Order[i] * Size;
            Number = Gathered.Numbers[Order[i]];
            Lower = 0;
        });
    for (int Depth = 1; Level.Numbers.size() > 1; ++Depth) {
        if (Depth >= MaxIndexLevels)
            RaiseError(ARCA_TABLEFULL);
        const TLoadedPages Below = std::move(Level);
        Level = FillLevel(false, Below.Numbers.size(),
                          [&](size_t i, const uint8_t *&Key, int32_t &Number, int32_t &Lower) {
                              Key = Below.FirstKeys.data() + i * Size;
                              Number = Below.Numbers[i];
                              Lower = Below.Totals[i];
                          });
    }
    SetRootPageNumber(Level.Numbers.front());
}

} // namespace storage
