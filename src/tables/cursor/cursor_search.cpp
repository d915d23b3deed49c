// Finding records by key: positioning on a key of the current index, the
// find and locate operations of the datasets, the choice of an index for a
// set of fields, and the key range with its sequence numbers.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"

#include <cstring>

namespace storage
{

namespace
{

// What the cursor stands on, to be restored when a search finds nothing.
struct TSavedPosition {
    // A copy of the page rather than a pointer to it, since the search loads other pages into the
    // cursor's current one.
    std::unique_ptr<TPage> Page;
    int KeyCounter;
    int32_t Sequence;
    int32_t RecordNumber;
    bool BOF;
    // The underscore keeps the name clear of the EOF macro from the C standard headers.
    bool EOF_;
    std::vector<uint8_t> Record;
};

} // namespace

// Positions the cursor by a full key and returns true only for an exact match. With SoftSeek, a
// missing key leads to the next greater entry; without it, a miss inside the range leaves the
// position as it was. KeepEnds decides whether an earlier stand at either end may survive the
// search. Only the position is set here: callers load the record with RefreshCurrentRecord.
bool TDataCursor::FindKeyPosition(const uint8_t *Key, bool SoftSeek, bool KeepEnds)
{
    if (RecordCount() == 0) {
        ClearPosition();
        return false;
    }
    const bool WasBOF = FBOF;
    const bool WasEOF = FEOF;
    bool Found = false;
    WithRestarts([&] {
        // The steps may run more than once: returning false asks WithRestarts for another attempt,
        // so a match from a dropped attempt must not be carried over.
        Found = false;
        if (UsesFilterKeys() && FindFilterKey(Key, SoftSeek, Found))
            return true;
        // A key outside the range is never found, but the cursor still moves to the nearer end:
        // with a range of 20 to 40, a search for 10 goes to the first record and one for 50 to the
        // last.
        if (FRangeInEffect && CompareKeys(Key, FBeginBuffer.data(), FKeySize) < 0) {
            GotoFirstRecord();
            return true;
        }
        if (FRangeInEffect && CompareKeys(Key, FEndBuffer.data(), FKeySize) > 0) {
            GotoLastRecord();
            return true;
        }
        TPage *Leaf = nullptr;
        int Entry = 0;
        int32_t Sequence = 1;
        if (!Descend(TDescentRule::LowerBound, Key, Leaf, Entry, Sequence))
            return false;
        if (!Leaf) {
            ClearPosition();
            return true;
        }
        // The descent may end behind the last key of the leaf, when the key is greater than all of
        // them, so the entry number is tested before its key is read.
        if (Entry <= Leaf->NumberOfKeys() && CompareKeys(Leaf->GetKey(Entry), Key, FKeySize) == 0) {
            StorePosition(*Leaf, Entry, Sequence);
            Found = true;
        } else if (SoftSeek) {
            bool Failed = false;
            const bool Settled = SettleEntry(Leaf, Entry, Sequence, Failed);
            if (Failed) {
                PutPage(Leaf);
                return false;
            }
            // Nothing at or after the key lies in the range, so the cursor stands on the last
            // record with FEOF set. The flag is set after GotoLastRecord, and Find relies on it to
            // tell this case from a real position.
            if (!Settled || !InRange(Leaf->GetKey(Entry))) {
                PutPage(Leaf);
                GotoLastRecord();
                FEOF = true;
                return true;
            }
            StorePosition(*Leaf, Entry, Sequence);
        }
        PutPage(Leaf);
        return true;
    });
    // A key whose record the filters leave out is no match: a soft seek goes
    // on to the next record that passes.
    if (SoftSeek && FFiltersInEffect && !IsPhysicalNavigation() && !(FBOF && FEOF) &&
        !RecordPasses()) {
        Found = false;
        SkipRecords(1);
    }
    // A cursor that was at an end keeps that flag only if the new position is the end too. The
    // step outward tests this: if it does not reach the end, the step back undoes it. If the
    // cursor was not at that end, the flag is simply cleared.
    if (KeepEnds) {
        if (WasBOF) {
            SkipRecords(-1);
            if (!FBOF)
                SkipRecords(1);
        } else {
            FBOF = false;
        }
        if (WasEOF) {
            SkipRecords(1);
            if (!FEOF)
                SkipRecords(-1);
        } else {
            FEOF = false;
        }
    }
    return Found;
}

// Works on the record in the cursor's buffer, not on the page entry, so the record must have been
// refreshed first. The key is built for the current index, and CompareLength may cover just its
// leading part.
bool TDataCursor::CompareCurrentRecordToKey(const uint8_t *KeyBuffer, int CompareLength)
{
    // GetKeyValues writes the key's FKeySize bytes, all that is compared.
    TKeyBuffer Key;
    GetKeyValues(FCurrentRecord->Buffer(), Key.data());
    return CompareKeys(Key.data(), KeyBuffer, CompareLength) == 0;
}

namespace
{

struct TSearch {
    bool Partial;
    int CompareLength;
};

} // namespace

bool TDataCursor::Find(bool KeyProvided, const uint8_t *Buffer, int SearchFieldCount,
                       bool IsSoftSeek, uint16_t PartialLength, uint8_t *NewRecordBuffer)
{
    if (!Buffer)
        return false;
    // A lookup takes the read lock only when a writer may be at work: the
    // two calls of the lock and its release cost it as much as reading
    // its leaf and its record.
    int32_t Stamp = 0;
    // The search first runs without the lock and counts only if ReadOptimistically accepts it.
    // Otherwise it is done again below in the ordinary way, from the same saved key. As the key is
    // already built, both attempts pass true for KeyProvided.
    if (MayReadOptimistically(Stamp)) {
        // The record found goes to NewRecordBuffer, which may be Buffer
        // itself: a second attempt searches the key of the first.
        TKeyBuffer Key;
        if (KeyProvided)
            std::memcpy(Key.data(), Buffer, FKeySize);
        else
            GetKeyValues(Buffer, Key.data());
        bool Result = false;
        if (ReadOptimistically(Stamp, [&] {
                Result = FindUnderAccess(true, Key.data(), SearchFieldCount, IsSoftSeek,
                                         PartialLength, NewRecordBuffer);
            }))
            return Result;
        return FindUnderAccess(true, Key.data(), SearchFieldCount, IsSoftSeek, PartialLength,
                               NewRecordBuffer);
    }
    return FindUnderAccess(KeyProvided, Buffer, SearchFieldCount, IsSoftSeek, PartialLength,
                           NewRecordBuffer);
}

bool TDataCursor::FindUnderAccess(bool KeyProvided, const uint8_t *Buffer, int SearchFieldCount,
                                  bool IsSoftSeek, uint16_t PartialLength,
                                  uint8_t *NewRecordBuffer)
{
    TCursorReadAccess Access(*this);
    // Only the key's FKeySize bytes are ever read: clearing the whole
    // buffer cost a lookup more than its comparisons.
    TKeyBuffer Key;
    if (KeyProvided)
        std::memcpy(Key.data(), Buffer, FKeySize);
    else
        GetKeyValues(Buffer, Key.data());
    // With a key of three fields, a search for 1 or 2 of them is partial, while 3, or 0 without a
    // partial length, is a full search in a unique index. An index that is not unique always takes
    // the partial way, comparing only as far as its fields reach.
    const bool Partial = (SearchFieldCount >= 1 && SearchFieldCount <= FKeyFieldCount - 1) ||
                         !FKeyUnique || (SearchFieldCount == 0 && PartialLength != 0);
    if (!FKeyUnique && SearchFieldCount == 0 && PartialLength == 0)
        SearchFieldCount = FKeyFieldCount;
    bool Result = false;
    int CompareLength = FKeySize;
    if (Partial) {
        CompareLength = PartialKeyLength(SearchFieldCount, PartialLength);
        // The part behind the compared length is filled with the lowest values, so the soft seek
        // lands on the first entry that begins with the wanted part. Its own result asks for the
        // full key and is ignored; the entry's leading bytes are compared below instead.
        FillKey(Key.data(), CompareLength, false);
        FindKeyPosition(Key.data(), true, false);
        Result = RecordCount() > 0 && !FEOF && FCurKeyCounter >= 1 &&
                 FCurKeyCounter <= FCurrentPage->NumberOfKeys() &&
                 CompareKeys(FCurrentPage->GetKey(FCurKeyCounter), Key.data(), CompareLength) == 0;
    } else {
        Result = FindKeyPosition(Key.data(), IsSoftSeek, false);
    }
    RefreshCurrentRecord(rdForward);
    VerifyCurrentRecord(rdForward);
    // A search that ran off the end falls back to the last record, read backward, so that the
    // cursor still holds a record to hand out.
    if (FEOF) {
        GotoLastRecord();
        RefreshCurrentRecord(rdBackward);
        VerifyCurrentRecord(rdBackward);
    }
    // Loading the record may have moved the cursor on from the entry that matched, so an exact
    // search compares the record it really holds. A soft seek keeps the result of the positioning.
    if (Result && !IsSoftSeek)
        Result = CompareCurrentRecordToKey(Key.data(), CompareLength);
    // Filled whether or not the key was found, with the record the cursor now stands on.
    if (NewRecordBuffer)
        std::memcpy(NewRecordBuffer, FCurrentRecord->Buffer(), static_cast<size_t>(FRecordSize));
    return Result;
}

// Asks whether Second can serve a search described by First. Fields must agree from the first one
// on: fields 2 and 5 serve a search for 2, but not one for 5. Without PartialFieldsMatch the
// numbers of fields must be equal as well. Letter case counts only if a string field is among
// those of First.
bool TDataCursor::CompareIndexDefinitions(const TIndexDefinition &First,
                                          const TIndexDefinition &Second, bool PartialFieldsMatch,
                                          bool DescendingFieldsMatch)
{
    const int Count = std::min<int>(First.KeyFieldCount, TIndexDefinition::MaxKeyFields);
    bool HasStrings = false;
    int Fields = 0;
    for (; Fields < Count && First.KeyFields[static_cast<size_t>(Fields)] != 0; ++Fields) {
        const TFieldDefinition *Field =
            FDataTable->GetFieldDefinitionByPos(First.KeyFields[static_cast<size_t>(Fields)]);
        if (Field && Field->DataType == ftString)
            HasStrings = true;
    }
    if (!PartialFieldsMatch && First.KeyFieldCount != Second.KeyFieldCount)
        return false;
    if (DescendingFieldsMatch && First.KeyDescending != Second.KeyDescending)
        return false;
    if (HasStrings && First.KeyCaseInsensitive != Second.KeyCaseInsensitive)
        return false;
    if (Fields > Second.KeyFieldCount)
        return false;
    for (int i = 0; i < Fields; ++i) {
        const size_t n = static_cast<size_t>(i);
        if (First.KeyFields[n] != Second.KeyFields[n])
            return false;
        if (DescendingFieldsMatch && First.KeyDescendingFields[n] != Second.KeyDescendingFields[n])
            return false;
    }
    return true;
}

bool TDataCursor::IndexAvailableForFields(uint16_t NumberOfFields, const uint16_t *Fields,
                                          bool IsCaseInsensitive, bool MatchDescending,
                                          int &AvailableIndexPos)
{
    TIndexDefinition Wanted;
    Wanted.KeyFieldCount =
        static_cast<uint8_t>(std::min<int>(NumberOfFields, TIndexDefinition::MaxKeyFields));
    for (int i = 0; i < Wanted.KeyFieldCount; ++i)
        Wanted.KeyFields[static_cast<size_t>(i)] = static_cast<int16_t>(Fields[i]);
    Wanted.KeyCaseInsensitive = IsCaseInsensitive;
    // The lowest position that fits wins. AvailableIndexPos is left alone when none does, so
    // callers must look at the result first.
    for (int Pos = 0; Pos <= IndexCount(); ++Pos) {
        if (CompareIndexDefinitions(Wanted, FDataTable->GetIndexDefinition(Pos), true,
                                    MatchDescending)) {
            AvailableIndexPos = Pos;
            return true;
        }
    }
    return false;
}

// Finds the first record whose fields have the given values, through an index that starts with
// these fields or else by a filter. On a miss the cursor returns to where it stood, including its
// record buffer and end flags.
bool TDataCursor::Locate(uint16_t NumberOfFields, const uint16_t *Fields,
                         const uint8_t *RecordBuffer, bool IsCaseInsensitive,
                         uint16_t LastPartialLength, uint8_t *NewRecordBuffer)
{
    if (!RecordBuffer || NumberOfFields == 0)
        return false;
    TCursorReadAccess Access(*this);
    int IndexPos = 0;
    // The bounds of a range are keys of the current index and mean nothing in another one, so with
    // a range in effect only the current index may serve the search.
    const bool ByIndex =
        IndexAvailableForFields(NumberOfFields, Fields, IsCaseInsensitive, false, IndexPos) &&
        (!FRangeInEffect || IndexPos == FIndexPos) && !IsPhysicalNavigation();
    TSavedPosition Saved{
        std::make_unique<TPage>(nullptr),
        FCurKeyCounter,
        FSequenceNumber,
        FCurRecordNumber,
        FBOF,
        FEOF,
        std::vector<uint8_t>(FCurrentRecord->Buffer(), FCurrentRecord->Buffer() + FRecordSize)};
    Saved.Page->Copy(*FCurrentPage);
    const auto Restore = [&] {
        FCurrentPage->Copy(*Saved.Page);
        // The restored page is the saved copy, so the note of where the current page came from no
        // longer applies.
        FCurrentPageSource = {};
        FCurKeyCounter = Saved.KeyCounter;
        FSequenceNumber = Saved.Sequence;
        FCurRecordNumber = Saved.RecordNumber;
        FBOF = Saved.BOF;
        FEOF = Saved.EOF_;
        std::memcpy(FCurrentRecord->Buffer(), Saved.Record.data(), Saved.Record.size());
    };
    bool Result = false;
    if (ByIndex) {
        const uint8_t Own = FIndexPos;
        const int32_t Begin = FBeginSequenceNumber;
        const int32_t End = FEndSequenceNumber;
        SwitchIndex(static_cast<uint8_t>(IndexPos));
        TKeyBuffer Key{};
        int CompareLength = 0;
        try {
            GetKeyValues(RecordBuffer, Key.data());
            // A partial length concerns the last field, which then no longer counts as a whole
            // one: two fields with a length of 3 mean one full field and a part of 3 from the
            // second.
            const int SearchFields = LastPartialLength != 0 ? NumberOfFields - 1 : NumberOfFields;
            CompareLength = PartialKeyLength(SearchFields, LastPartialLength);
            FillKey(Key.data(), CompareLength, false);
            FindKeyPosition(Key.data(), true, false);
            RefreshCurrentRecord(rdForward);
            Result = RecordCount() > 0 && !FEOF && PhysicalRecordNumber() != 0 &&
                     CompareCurrentRecordToKey(Key.data(), CompareLength);
        } catch (...) {
            // The cursor goes back to its own index before the position is restored, as the saved
            // page and entry belong to that index. The sequence bounds are put back on both ways
            // out.
            SwitchIndex(Own);
            FBeginSequenceNumber = Begin;
            FEndSequenceNumber = End;
            Restore();
            throw;
        }
        SwitchIndex(Own);
        FBeginSequenceNumber = Begin;
        FEndSequenceNumber = End;
        // Found through another index, the position belongs to that index. The record's key in the
        // cursor's own index is searched to stand there instead, and the full comparison makes
        // sure that the right record was reached.
        if (Result && IndexPos != Own) {
            TKeyBuffer OwnKey{};
            GetKeyValues(FCurrentRecord->Buffer(), OwnKey.data());
            FindKeyPosition(OwnKey.data(), true, false);
            RefreshCurrentRecord(rdForward);
            Result = CompareCurrentRecordToKey(OwnKey.data(), FKeySize);
        }
    } else {
        // No index starts with these fields: a temporary filter finds the
        // first match, which the optimizer may still serve from an index.
        Result = LocateByFilter(NumberOfFields, Fields, nullptr, LastPartialLength,
                                IsCaseInsensitive, RecordBuffer);
    }
    if (!Result) {
        Restore();
        return false;
    }
    FBOF = FEOF = false;
    // Unlike in Find, the caller's buffer is filled only after a match.
    if (NewRecordBuffer)
        std::memcpy(NewRecordBuffer, FCurrentRecord->Buffer(), static_cast<size_t>(FRecordSize));
    return true;
}

// The key is built from the other cursor's record, but for the index of this one, so the two may
// be on different indexes. If a filter or range here hides the record, or it is gone,
// ARCA_RECNOTFOUND is raised.
void TDataCursor::SetToDataCursor(TDataCursor &Source)
{
    TCursorReadAccess Access(*this);
    TKeyBuffer Key{};
    GetKeyValues(Source.CurrentRecordBuffer(), Key.data());
    const bool Found = FindKeyPosition(Key.data(), false, false);
    RefreshCurrentRecord(rdForward);
    VerifyCurrentRecord(rdForward);
    if (!Found || !CompareCurrentRecordToKey(Key.data(), FKeySize))
        RaiseError(ARCA_RECNOTFOUND);
}

// ---- Ranges

void TDataCursor::ClearRange()
{
    FBeginBuffer.fill(0);
    FEndBuffer.fill(0);
    // Without a range the sequence numbers cover the whole table, from 1 to its record count.
    FBeginSequenceNumber = 1;
    FEndSequenceNumber = FDataTable->RecordCount();
    FRangeInEffect = false;
}

// Turns the two range keys into the sequence numbers of the first and last entry between them.
// With keys 10, 20, 30 and 40, a range of 15 to 35 gives 2 and 3. A range of 21 to 29 holds
// nothing and gives 3 and 2, so a begin above the end means empty, just as a 0 does.
void TDataCursor::RefreshRange()
{
    if (IsPhysicalNavigation() || !FRangeInEffect || FFiltersInEffect) {
        FBeginSequenceNumber = 1;
        FEndSequenceNumber = FDataTable->RecordCount();
        return;
    }
    if (CompareKeys(FBeginBuffer.data(), FEndBuffer.data(), FKeySize) > 0) {
        FBeginSequenceNumber = FEndSequenceNumber = 0;
        return;
    }
    WithRestarts([&] {
        TPage *Leaf = nullptr;
        int Entry = 0;
        int32_t Sequence = 1;
        bool Failed = false;
        if (!Descend(TDescentRule::LowerBound, FBeginBuffer.data(), Leaf, Entry, Sequence))
            return false;
        int32_t Begin = 0;
        if (Leaf) {
            if (SettleEntry(Leaf, Entry, Sequence, Failed) &&
                CompareKeys(Leaf->GetKey(Entry), FBeginBuffer.data(), FKeySize) >= 0)
                Begin = Sequence;
            PutPage(Leaf);
            // The page is given back before the restart is asked for, since the next attempt
            // fetches its own.
            if (Failed)
                return false;
        }
        if (!Descend(TDescentRule::UpperBound, FEndBuffer.data(), Leaf, Entry, Sequence))
            return false;
        int32_t End = 0;
        if (Leaf) {
            if (SettleEntry(Leaf, Entry, Sequence, Failed) &&
                CompareKeys(Leaf->GetKey(Entry), FEndBuffer.data(), FKeySize) <= 0)
                End = Sequence;
            PutPage(Leaf);
            if (Failed)
                return false;
        }
        // Both numbers are stored together, only after both descents have succeeded, so a restart
        // never leaves a new begin beside an old end.
        FBeginSequenceNumber = Begin;
        FEndSequenceNumber = End;
        return true;
    });
}

// Builds both range keys for the current index. A missing buffer gives a key of zeros, and a field
// count of 0 stands for all fields.
void TDataCursor::SetRange(bool KeysProvided, const uint8_t *BeginBuffer, int BeginFieldCount,
                           const uint8_t *EndBuffer, int EndFieldCount)
{
    TCursorReadAccess Access(*this);
    const auto BuildKey = [&](const uint8_t *Buffer, int FieldCount, bool Highest,
                              TKeyBuffer &Key) {
        Key.fill(0);
        if (!Buffer)
            return;
        if (KeysProvided)
            std::memcpy(Key.data(), Buffer, FKeySize);
        else
            GetKeyValues(Buffer, Key.data());
        // The fields not given are filled low in the begin key and high in the end key. With one
        // of two fields given, every value of the second therefore lies inside the range.
        if ((FieldCount >= 1 && FieldCount <= FKeyFieldCount - 1) || !FKeyUnique) {
            const int Fields = FieldCount == 0 ? FKeyFieldCount : FieldCount;
            FillKey(Key.data(), PartialKeyLength(Fields, 0), Highest);
        }
    };
    BuildKey(BeginBuffer, BeginFieldCount, false, FBeginBuffer);
    BuildKey(EndBuffer, EndFieldCount, true, FEndBuffer);
    // Set before the refresh, because RefreshRange gives the bounds of the whole table as long as
    // no range is in effect.
    FRangeInEffect = true;
    RefreshRangeAndFilters();
    RepositionCurrentRecord();
}

void TDataCursor::ResetRange()
{
    TCursorReadAccess Access(*this);
    ClearRange();
    RefreshRangeAndFilters();
    RepositionCurrentRecord();
}

} // namespace storage
