// Building an empty index from a whole set of keys at once, as a rebuilt
// table does: the keys are gathered from the stored records, sorted, and
// laid into leaf pages from left to right, the branch levels then built
// over the pages below them. The pages come out as ordered inserts leave
// them: full, linked left and right, with the lower-key counts of every
// branch entry.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/engine.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace storage
{

void TDataCursor::GatherKeys(uint8_t Position, const uint8_t *Records, size_t Count,
                             const int32_t *Numbers, TGatheredKeys &Into)
{
    const uint8_t Saved = FIndexPos;
    SwitchIndex(Position);
    const size_t Size = FKeySize;
    TKeyBuffer Key{};
    for (size_t i = 0; i < Count; ++i) {
        GetKeyValues(Records + i * static_cast<size_t>(FRecordSize), Key.data());
        Into.Keys.insert(Into.Keys.end(), Key.begin(), Key.begin() + static_cast<long>(Size));
        Into.Numbers.push_back(Numbers[i]);
    }
    SwitchIndex(Saved);
}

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
    struct TEntry {
        uint64_t High;
        uint64_t Low;
        uint32_t Index;
    };
    constexpr size_t PrefixSize = 16;
    const size_t PrefixBytes = std::min(Size, PrefixSize);
    std::vector<TEntry> Entries(Count);
    for (size_t i = 0; i < Count; ++i) {
        uint8_t Prefix[PrefixSize] = {};
        std::memcpy(Prefix, Keys + i * Size, PrefixBytes);
        uint64_t Halves[2] = {0, 0};
        for (size_t b = 0; b < PrefixSize; ++b)
            Halves[b / 8] = (Halves[b / 8] << 8) | Prefix[b];
        Entries[i] = {Halves[0], Halves[1], static_cast<uint32_t>(i)};
    }
    // A radix sort on the two numbers, sixteen bits a pass from the lowest,
    // keeps entries of equal beginnings in the order they were gathered; a
    // pass whose digit is the same for every entry is left out.
    constexpr int DigitBits = 16;
    constexpr size_t Digits = size_t(1) << DigitBits;
    std::vector<TEntry> Sorted(Count);
    std::vector<uint32_t> Starts(Digits);
    for (int Pass = 0; Pass < 128 / DigitBits; ++Pass) {
        const bool OnHigh = Pass >= 64 / DigitBits;
        const int Shift = (Pass % (64 / DigitBits)) * DigitBits;
        const auto DigitOf = [&](const TEntry &Entry) {
            return static_cast<size_t>(((OnHigh ? Entry.High : Entry.Low) >> Shift) & (Digits - 1));
        };
        std::fill(Starts.begin(), Starts.end(), 0);
        for (const TEntry &Entry : Entries)
            ++Starts[DigitOf(Entry)];
        if (Starts[DigitOf(Entries.front())] == Count)
            continue;
        uint32_t Start = 0;
        for (uint32_t &Bucket : Starts)
            Start += std::exchange(Bucket, Start);
        for (const TEntry &Entry : Entries)
            Sorted[Starts[DigitOf(Entry)]++] = Entry;
        Entries.swap(Sorted);
    }
    // Entries whose beginnings are equal are ordered by the rest of their
    // keys, still in gathered order where the whole keys are equal.
    if (Size > PrefixSize) {
        const auto Rest = [&](const TEntry &A, const TEntry &B) {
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

// One page of a level being filled: its first key, its number and the
// keys under it, for the entry the level above makes for it.
struct TLoadedPage {
    TKeyBuffer FirstKey;
    int32_t Number;
    int32_t Total;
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
        std::vector<TLoadedPage> Made;
        TPage *Page = nullptr;
        auto Close = [&] {
            TLoadedPage Done{};
            std::memcpy(Done.FirstKey.data(), Page->GetKey(1), Size);
            Done.Number = Page->Number();
            Done.Total = static_cast<int32_t>(Page->GetTotalLowerKeyCount());
            Made.push_back(Done);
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
            if (Made.size() == 1)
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
    std::vector<TLoadedPage> Level = FillLevel(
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
    for (int Depth = 1; Level.size() > 1; ++Depth) {
        if (Depth >= MaxIndexLevels)
            RaiseError(ARCA_TABLEFULL);
        const std::vector<TLoadedPage> Below = std::move(Level);
        Level = FillLevel(false, Below.size(),
                          [&](size_t i, const uint8_t *&Key, int32_t &Number, int32_t &Lower) {
                              Key = Below[i].FirstKey.data();
                              Number = Below[i].Number;
                              Lower = Below[i].Total;
                          });
    }
    SetRootPageNumber(Level.front().Number);
}

} // namespace storage
