// The sorted key list of a very selective filter: the keys, in the current
// index, of the few records that pass. Navigation in index order then seeks
// these keys one by one instead of stepping over the many keys in between
// whose records do not pass.

#include "tables/cursor/data_cursor.h"
#include "tables/storage/engine.h"

#include <algorithm>

namespace storage
{

bool TDataCursor::UsesFilterKeys() const
{
    return FFiltersInEffect && !FFilterKeys.empty() && FFilterKeyIndexPos == FIndexPos &&
           !IsPhysicalNavigation() && !FRangeInEffect;
}

void TDataCursor::BuildFilterKeys()
{
    if (!FFiltersInEffect)
        return;
    FFilterKeys.clear();
    FFilterKeyPos = 0;
    const int32_t Physical = std::max(0, FDataTable->PhysicalRecordsUsed());
    if (FDataTable->RecordCount() == 0 || Physical == 0 || IsPhysicalNavigation() ||
        FRangeInEffect || FFilterRecordCount <= 0 ||
        int64_t(FFilterRecordCount) * 100 >
            int64_t(GetDataEngine().FilterIndexThreshhold) * Physical)
        return;
    FFilterKeys.reserve(static_cast<size_t>(FFilterRecordCount));
    int32_t Number = 0;
    while (FFilterBitmap.NextBitSet(Number) && Number <= Physical) {
        TRecord *Record = nullptr;
        if (!GetRecord(Number, false, false, Record, rdNone))
            Record = FetchRecord(Number);
        TFilterKey Entry;
        Entry.Key.resize(KeyBufferSize);
        Entry.RecordNumber = Number;
        if (Record->Status() != rsFree)
            GetKeyValues(Record->Buffer(), Entry.Key.data());
        const bool InUse = Record->Status() != rsFree;
        PutRecord(Record);
        if (InUse)
            FFilterKeys.push_back(std::move(Entry));
    }
    std::sort(FFilterKeys.begin(), FFilterKeys.end(),
              [&](const TFilterKey &First, const TFilterKey &Second) {
                  return CompareKeys(First.Key.data(), Second.Key.data(), FKeySize) < 0;
              });
    FFilterKeyIndexPos = FIndexPos;
}

size_t TDataCursor::FilterKeyLowerBound(const uint8_t *Key) const
{
    const auto It = std::lower_bound(FFilterKeys.begin(), FFilterKeys.end(), Key,
                                     [&](const TFilterKey &Entry, const uint8_t *Wanted) {
                                         return CompareKeys(Entry.Key.data(), Wanted, FKeySize) < 0;
                                     });
    return static_cast<size_t>(It - FFilterKeys.begin());
}

void TDataCursor::DeleteFilterKey(int32_t RecordNumber)
{
    std::erase_if(FFilterKeys,
                  [&](const TFilterKey &Entry) { return Entry.RecordNumber == RecordNumber; });
}

void TDataCursor::UpdateFilterKey(int32_t RecordNumber, const uint8_t *RecordBuffer)
{
    if (!FFiltersInEffect || FFilterKeys.empty() || FFilterKeyIndexPos != FIndexPos)
        return;
    // The record's old key need not be known: the list keeps each key's
    // record number.
    DeleteFilterKey(RecordNumber);
    if (!RecordBuffer || FFilterRecordCount <= 0 || RecordNumber > FFilterBitmap.BitCount() ||
        !FFilterBitmap.BitSet(RecordNumber))
        return;
    TFilterKey Entry;
    Entry.Key.resize(KeyBufferSize);
    Entry.RecordNumber = RecordNumber;
    GetKeyValues(RecordBuffer, Entry.Key.data());
    const size_t At = FilterKeyLowerBound(Entry.Key.data());
    FFilterKeys.insert(FFilterKeys.begin() + static_cast<std::ptrdiff_t>(At), std::move(Entry));
}

bool TDataCursor::SeekKey(const uint8_t *Key)
{
    TPage *Leaf = nullptr;
    int Entry = 0;
    int32_t Sequence = 1;
    if (!Descend(TDescentRule::LowerBound, Key, Leaf, Entry, Sequence))
        return false;
    if (Leaf && Entry >= 1 && Entry <= Leaf->NumberOfKeys() &&
        CompareKeys(Leaf->GetKey(Entry), Key, FKeySize) == 0)
        StorePosition(*Leaf, Entry, Sequence);
    else
        ClearPosition();
    PutPage(Leaf);
    return true;
}

bool TDataCursor::GotoFilterKey(int32_t Pos)
{
    // A fetch that fails means another process changed the table: the list
    // is built again before the seek is repeated. The list built again may
    // not be wanted any more: the caller then walks the index.
    bool Listed = true;
    WithRestarts([&] {
        Listed = UsesFilterKeys();
        if (!Listed)
            return true;
        Pos = std::clamp<int32_t>(Pos, 0, static_cast<int32_t>(FFilterKeys.size()) - 1);
        if (!SeekKey(FFilterKeys[static_cast<size_t>(Pos)].Key.data())) {
            BuildFilterKeys();
            return false;
        }
        if (!FBOF || !FEOF)
            FFilterKeyPos = Pos;
        return true;
    });
    return Listed;
}

bool TDataCursor::SkipFilterKeys(int32_t Count)
{
    // Writes move keys in and out of the list: the place of the current key
    // is looked up again. A current key that left the list stands between
    // two of its keys.
    int64_t Wanted = int64_t(FFilterKeyPos) + Count;
    if (!(FBOF && FEOF) && FCurKeyCounter >= 1 && FCurKeyCounter <= FCurrentPage->NumberOfKeys()) {
        const uint8_t *Current = FCurrentPage->GetKey(FCurKeyCounter);
        const size_t At = FilterKeyLowerBound(Current);
        const bool Listed = At < FFilterKeys.size() &&
                            CompareKeys(FFilterKeys[At].Key.data(), Current, FKeySize) == 0;
        Wanted = int64_t(At) + Count - (Listed || Count < 0 ? 0 : 1);
    }
    const int64_t Last = static_cast<int64_t>(FFilterKeys.size()) - 1;
    if (!GotoFilterKey(static_cast<int32_t>(std::clamp<int64_t>(Wanted, 0, Last))))
        return false;
    if (!(FBOF && FEOF)) {
        FBOF = Wanted < 0;
        FEOF = Wanted > Last;
    }
    return true;
}

bool TDataCursor::SetToFilterKeySequence(int32_t Value)
{
    // The list is in index order, so the sequence numbers of its keys grow
    // with their places: the first key at or after Value is found by
    // halving.
    size_t Low = 0;
    size_t High = FFilterKeys.size() - 1;
    while (Low < High) {
        const size_t Middle = Low + (High - Low) / 2;
        if (!GotoFilterKey(static_cast<int32_t>(Middle)))
            return false;
        if (FBOF && FEOF)
            return true;
        if (FSequenceNumber < Value)
            Low = Middle + 1;
        else
            High = Middle;
    }
    return GotoFilterKey(static_cast<int32_t>(Low));
}

bool TDataCursor::FindFilterKey(const uint8_t *Key, bool SoftSeek, bool &Found)
{
    const size_t At = FilterKeyLowerBound(Key);
    Found = At < FFilterKeys.size() && CompareKeys(FFilterKeys[At].Key.data(), Key, FKeySize) == 0;
    if (Found || SoftSeek) {
        const bool PastLast = At >= FFilterKeys.size();
        if (!GotoFilterKey(static_cast<int32_t>(PastLast ? FFilterKeys.size() - 1 : At)))
            return false;
        if (PastLast && !(FBOF && FEOF))
            FEOF = true;
    }
    Found = Found && !(FBOF && FEOF);
    return true;
}

} // namespace storage
