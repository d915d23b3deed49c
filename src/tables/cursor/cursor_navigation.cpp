// Moving the cursor: first and last record, by a number of records, to a
// sequence number, next and prior record, and keeping the current record
// valid when the table changes under it. Index order walks the leaf chain
// of the current index and uses the branch entries' lower-key counts for
// sequence numbers; physical order walks the bitmap of records in use.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/engine_errors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace storage
{

// ---- Counts and positions

int32_t TDataCursor::RecordCount() const
{
    if (FFiltersInEffect)
        return FFilterRecordCount;
    if (FBeginSequenceNumber <= 0 || FEndSequenceNumber <= 0)
        return 0;
    return std::max(0, FEndSequenceNumber - FBeginSequenceNumber + 1);
}

int32_t TDataCursor::TotalRecordCount() const
{
    return FDataTable->RecordCount();
}

// The position within the range, counted from 1: sequence number 7 in a range that begins at 5 is
// record 3. Physical moves set FSequenceNumber to 0, so the result there is 0.
int32_t TDataCursor::RecordNumber() const
{
    if (RecordCount() == 0 || FSequenceNumber <= 0)
        return 0;
    return FSequenceNumber - FBeginSequenceNumber + 1;
}

int32_t TDataCursor::PhysicalRecordNumber() const
{
    if (RecordCount() == 0)
        return 0;
    if (IsPhysicalNavigation())
        return FCurRecordNumber;
    // An entry outside the leaf copy means there is no current record; callers take 0 as that
    // answer.
    if (FCurKeyCounter < 1 || FCurKeyCounter > FCurrentPage->NumberOfKeys())
        return 0;
    return FCurrentPage->GetRecordNumber(FCurKeyCounter);
}

// Both end flags set together mean that there is no current record. The counts are zeroed too, so
// RecordCount() returns 0 with or without filters, and further moves come back here until the
// range and filters are refreshed.
void TDataCursor::ClearPosition()
{
    FSequenceNumber = FBeginSequenceNumber = FEndSequenceNumber = FFilterRecordCount = 0;
    FBOF = FEOF = true;
    FCurrentPage->Initialize(FIndexPos);
    FCurrentPageSource = {};
    FCurKeyCounter = 0;
    FCurRecordNumber = 0;
    FFilterKeyPos = 0;
}

// Keeps a copy of the leaf, so the position outlives the caller's hold on the page. The note of
// where the copy came from is dropped; NoteCachedLeaf() may set it again, but only after this
// call.
void TDataCursor::StorePosition(const TPage &Leaf, int KeyCounter, int32_t Sequence)
{
    FCurrentPage->Copy(Leaf);
    FCurrentPageSource = {};
    FCurKeyCounter = KeyCounter;
    FSequenceNumber = Sequence;
    FBOF = FEOF = false;
}

// Tells whether FCurrentPage still equals the cached leaf, so that TrySkip() need not copy it
// again. The address alone would not prove it: the page number, the file's write count and its
// update stamp must agree too, and the leaf must have no unsaved changes.
bool TDataCursor::CopiesCachedLeaf(const TPage &Leaf)
{
    const TIndexFile &File = FDataTable->IndexFile();
    return FCurrentPageSource.Leaf == &Leaf && FCurrentPage->Number() == Leaf.Number() &&
           !Leaf.IsDirty() && File.Writes() == FCurrentPageSource.Writes &&
           File.LastUpdateStamp() == FCurrentPageSource.Stamp;
}

void TDataCursor::NoteCachedLeaf(const TPage &Leaf)
{
    const TIndexFile &File = FDataTable->IndexFile();
    if (!Leaf.IsDirty())
        FCurrentPageSource = {&Leaf, File.Writes(), File.LastUpdateStamp()};
}

// Both ends of the range are included, and the keys are compared over their full size.
bool TDataCursor::InRange(const uint8_t *Key) const
{
    return !FRangeInEffect || (CompareKeys(Key, FBeginBuffer.data(), FKeySize) >= 0 &&
                               CompareKeys(Key, FEndBuffer.data(), FKeySize) <= 0);
}

bool TDataCursor::RecordPasses() const
{
    if (IsPhysicalNavigation())
        return FCurRecordNumber >= 1 && FCurRecordNumber <= FFilterBitmap.BitCount() &&
               FFilterBitmap.BitSet(FCurRecordNumber);
    const int32_t Number = PhysicalRecordNumber();
    if (Number == 0)
        return false;
    if (!FFiltersInEffect)
        return true;
    return Number <= FFilterBitmap.BitCount() && FFilterBitmap.BitSet(Number);
}

// ---- Leaf steps

bool TDataCursor::StepNext(TPage *&Page, int &KeyCounter, bool &Failed)
{
    if (KeyCounter < Page->NumberOfKeys()) {
        ++KeyCounter;
        return true;
    }
    const int32_t Right = Page->RightNumber();
    if (Right == 0)
        return false;
    TPage *Next = nullptr;
    if (!GetPage(Right, Next)) {
        Failed = true;
        return false;
    }
    if (Next->NumberOfKeys() == 0) {
        PutPage(Next);
        return false;
    }
    // Neighbours point at each other: a chain that does not has been
    // damaged, and may circle.
    if (Next->LeftNumber() != Page->Number() || !Next->IsLeaf()) {
        PutPage(Next);
        RaiseIndexCorrupt();
    }
    PutPage(Page);
    Page = Next;
    KeyCounter = 1;
    return true;
}

// The mirror of StepNext(): from entry 1 it goes to the last entry of the left leaf, under the
// same rules for Page and Failed.
bool TDataCursor::StepPrior(TPage *&Page, int &KeyCounter, bool &Failed)
{
    if (KeyCounter > 1) {
        --KeyCounter;
        return true;
    }
    const int32_t Left = Page->LeftNumber();
    if (Left == 0)
        return false;
    TPage *Prior = nullptr;
    if (!GetPage(Left, Prior)) {
        Failed = true;
        return false;
    }
    if (Prior->NumberOfKeys() == 0) {
        PutPage(Prior);
        return false;
    }
    if (Prior->RightNumber() != Page->Number() || !Prior->IsLeaf()) {
        PutPage(Prior);
        RaiseIndexCorrupt();
    }
    PutPage(Page);
    Page = Prior;
    KeyCounter = Page->NumberOfKeys();
    return true;
}

// Sets the bit of each record from the given entry up to EndKey, inclusive. Page moves along the
// chain and the caller must give back the one it ends on. With Retry set the bitmap is only partly
// marked.
void TDataCursor::MarkKeyRange(TPage *&Page, TDataBitmap &Bitmap, bool &Retry, int KeyCounter,
                               const uint8_t *EndKey)
{
    Retry = false;
    // Each leaf is left for its right neighbour, which must point back at
    // it: a chain that circles is refused before it can run for ever.
    for (int32_t Leaves = 0;; ++Leaves) {
        const int Count = Page->NumberOfKeys();
        if (Count == 0 || Leaves > FDataTable->PhysicalPagesUsed())
            RaiseIndexCorrupt();
        if (KeyCounter < 1 || KeyCounter > Count ||
            CompareKeys(Page->GetKey(KeyCounter), EndKey, FKeySize) > 0)
            return;
        // If the leaf's last key is not above EndKey, none of its keys is, and the search for the
        // last matching entry can be skipped.
        const bool WholePage = CompareKeys(Page->GetKey(Count), EndKey, FKeySize) <= 0;
        const int Last = WholePage ? Count : std::max(KeyCounter, LastEntryNotAbove(*Page, EndKey));
        for (int n = KeyCounter; n <= Last; ++n) {
            const int32_t Number = Page->GetRecordNumber(n);
            if (Number >= 1 && Number <= Bitmap.BitCount())
                Bitmap.SetBit(Number);
        }
        if (!WholePage)
            return;
        // StepNext() crosses to the neighbour only from the last entry.
        KeyCounter = Count;
        if (!StepNext(Page, KeyCounter, Retry))
            return;
    }
}

// Turns an entry just outside the leaf, 0 or Count + 1, into a real one on the neighbouring leaf.
// With 30 keys, entry 31 becomes entry 1 of the right leaf and Sequence already fits it. Without a
// neighbour the entry stays at 30, Sequence drops by one and the result is false.
bool TDataCursor::SettleEntry(TPage *&Leaf, int &Entry, int32_t &Sequence, bool &Failed)
{
    const int Count = Leaf->NumberOfKeys();
    if (Entry == Count + 1) {
        Entry = Count;
        if (!StepNext(Leaf, Entry, Failed)) {
            --Sequence;
            return false;
        }
        return true;
    }
    if (Entry == 0) {
        Entry = 1;
        if (!StepPrior(Leaf, Entry, Failed)) {
            ++Sequence;
            return false;
        }
        return true;
    }
    return true;
}

// ---- First and last

bool TDataCursor::TryGotoFirst()
{
    if (RecordCount() == 0) {
        ClearPosition();
        return true;
    }
    TPage *Leaf = nullptr;
    int Entry = 0;
    int32_t Sequence = 1;
    if (!Descend(FRangeInEffect ? TDescentRule::LowerBound : TDescentRule::First,
                 FBeginBuffer.data(), Leaf, Entry, Sequence))
        return false;
    if (!Leaf) {
        ClearPosition();
        return true;
    }
    bool Failed = false;
    const bool Settled = SettleEntry(Leaf, Entry, Sequence, Failed);
    // Tested before Settled, because SettleEntry() returns false both for a failed read and for
    // the end of the chain, and only the first calls for a restart.
    if (Failed) {
        PutPage(Leaf);
        return false;
    }
    // The first key at or above the range's beginning may already lie beyond its end, in which
    // case the range is empty.
    if (!Settled || !InRange(Leaf->GetKey(Entry)))
        ClearPosition();
    else
        StorePosition(*Leaf, Entry, Sequence);
    PutPage(Leaf);
    return true;
}

bool TDataCursor::TryGotoLast()
{
    if (RecordCount() == 0) {
        ClearPosition();
        return true;
    }
    TPage *Leaf = nullptr;
    int Entry = 0;
    int32_t Sequence = 1;
    // With a range the descent aims at its upper end; the InRange() test below then rejects a key
    // that lies before its beginning.
    if (!Descend(FRangeInEffect ? TDescentRule::UpperBound : TDescentRule::Last, FEndBuffer.data(),
                 Leaf, Entry, Sequence))
        return false;
    if (!Leaf) {
        ClearPosition();
        return true;
    }
    bool Failed = false;
    const bool Settled = SettleEntry(Leaf, Entry, Sequence, Failed);
    if (Failed) {
        PutPage(Leaf);
        return false;
    }
    if (!Settled || !InRange(Leaf->GetKey(Entry)))
        ClearPosition();
    else
        StorePosition(*Leaf, Entry, Sequence);
    PutPage(Leaf);
    return true;
}

void TDataCursor::GotoFirstRecord()
{
    if (IsPhysicalNavigation()) {
        // The bitmap searches start beside the number given, not at it, so 0 reaches record 1,
        // just as GotoLastRecord() starts from BitCount() + 1 to reach the last bit.
        int32_t Number = 0;
        if (RecordCount() > 0 && FFilterBitmap.NextBitSet(Number)) {
            FBOF = FEOF = false;
            FSequenceNumber = 0;
            FCurRecordNumber = Number;
        } else {
            ClearPosition();
        }
        return;
    }
    // If the filter keys cannot serve the move, the ordinary walk of the index does it.
    if (UsesFilterKeys() && GotoFilterKey(0))
        return;
    WithRestarts([&] { return TryGotoFirst(); });
}

void TDataCursor::GotoLastRecord()
{
    if (IsPhysicalNavigation()) {
        int32_t Number = FFilterBitmap.BitCount() + 1;
        if (RecordCount() > 0 && FFilterBitmap.PriorBitSet(Number)) {
            FBOF = FEOF = false;
            FSequenceNumber = 0;
            FCurRecordNumber = Number;
        } else {
            ClearPosition();
        }
        return;
    }
    if (UsesFilterKeys() && GotoFilterKey(FilterKeyCount() - 1))
        return;
    WithRestarts([&] { return TryGotoLast(); });
}

// ---- Skipping

bool TDataCursor::KeyRecordPasses(const TPage &Page, int KeyCounter) const
{
    if (!FFiltersInEffect)
        return true;
    const int32_t Number = Page.GetRecordNumber(KeyCounter);
    return Number >= 1 && Number <= FFilterBitmap.BitCount() && FFilterBitmap.BitSet(Number);
}

// Walks Count records from the current entry and stores the position only at the end, so an
// attempt that fails leaves the cursor where it was. Restart asks the caller to find the position
// again before retrying.
bool TDataCursor::TrySkip(int32_t Count, bool &Restart)
{
    Restart = false;
    TPage *Page = nullptr;
    // The leaf is fetched again by number. If it is now empty or no longer a leaf, the copied
    // position means nothing and must be found again by key.
    if (!GetPage(FCurrentPage->Number(), Page) || Page->NumberOfKeys() == 0 || !Page->IsLeaf()) {
        PutPage(Page);
        Restart = true;
        return false;
    }
    int KeyCounter = std::clamp(FCurKeyCounter, 1, Page->NumberOfKeys());
    int32_t Sequence = FSequenceNumber;
    const bool Forward = Count > 0;
    // The last key reached that lies in the range and passes the filters:
    // a step that finds none ends there. While it lies on the page held, no
    // copy of the page is needed; one is made only when the walk leaves it.
    std::optional<TPage> Last;
    bool LastOnPage = true;
    int LastKeyCounter = KeyCounter;
    int32_t LastSequence = Sequence;
    bool AtEnd = false;
    for (int32_t Step = 0; Step < std::abs(Count) && !AtEnd; ++Step) {
        for (;;) {
            bool Failed = false;
            const bool LeavesPage = Forward ? KeyCounter >= Page->NumberOfKeys() : KeyCounter <= 1;
            // The walk is about to leave the page with the last good key, so that page is copied
            // now. The copy's storage is made once and reused.
            if (LeavesPage && LastOnPage) {
                if (!Last)
                    Last.emplace(nullptr);
                Last->Copy(*Page);
                LastOnPage = false;
            }
            const bool Moved =
                Forward ? StepNext(Page, KeyCounter, Failed) : StepPrior(Page, KeyCounter, Failed);
            if (Failed) {
                PutPage(Page);
                Restart = true;
                return false;
            }
            if (!Moved || !InRange(Page->GetKey(KeyCounter))) {
                AtEnd = true;
                break;
            }
            // Sequence counts each key in the range, while only passing records count as steps.
            // Skipping 2 from sequence 5, where 6 fails the filters and 7 and 8 pass, ends at 8.
            Sequence += Forward ? 1 : -1;
            if (KeyRecordPasses(*Page, KeyCounter)) {
                LastOnPage = true;
                LastKeyCounter = KeyCounter;
                LastSequence = Sequence;
                break;
            }
        }
    }
    if (LastOnPage && CopiesCachedLeaf(*Page)) {
        FCurKeyCounter = LastKeyCounter;
        FSequenceNumber = LastSequence;
        FBOF = FEOF = false;
    } else {
        StorePosition(LastOnPage ? *Page : *Last, LastKeyCounter, LastSequence);
        if (LastOnPage)
            NoteCachedLeaf(*Page);
    }
    PutPage(Page);
    // Set last, because both ways of storing the position clear the flags. The cursor stays on the
    // last good record with one end flag raised.
    if (AtEnd) {
        FEOF = Forward;
        FBOF = !Forward;
    }
    return true;
}

void TDataCursor::SkipRecords(int32_t Count)
{
    if (Count == 0)
        return;
    if (RecordCount() == 0) {
        ClearPosition();
        return;
    }
    if (IsPhysicalNavigation()) {
        int32_t Number = FCurRecordNumber;
        const bool Forward = Count > 0;
        FBOF = FEOF = false;
        for (int32_t Step = 0; Step < std::abs(Count); ++Step) {
            int32_t Next = Number;
            // When no further bit is set, the cursor stays on the last record reached and only the
            // end flag changes.
            if (!(Forward ? FFilterBitmap.NextBitSet(Next) : FFilterBitmap.PriorBitSet(Next))) {
                (Forward ? FEOF : FBOF) = true;
                break;
            }
            Number = Next;
        }
        FCurRecordNumber = Number;
        return;
    }
    if (UsesFilterKeys() && SkipFilterKeys(Count))
        return;
    WithRestarts([&] {
        bool Restart = false;
        if (TrySkip(Count, Restart))
            return true;
        // The leaf could not be used, so the position is found again from the current record's key
        // before WithRestarts() tries the skip once more.
        if (Restart)
            RepositionByKey();
        return false;
    });
}

// ---- Sequence numbers

bool TDataCursor::TrySetToSequenceNumber(int32_t Value)
{
    TPage *Page = nullptr;
    bool Retry = false;
    if (!GetRootPage(Page, Retry)) {
        // Without Retry, the lack of a root page means there is nothing to stand on, which is a
        // finished result.
        if (Retry)
            return false;
        ClearPosition();
        return true;
    }
    int32_t Remaining = FBeginSequenceNumber + Value - 1;
    int32_t Sequence = 1;
    for (int Level = 1;; ++Level) {
        const int Count = Page->NumberOfKeys();
        if (Count == 0) {
            PutPage(Page);
            RaiseIndexCorrupt();
        }
        if (Page->IsLeaf()) {
            const int Entry = std::clamp<int32_t>(Remaining, 1, Count);
            StorePosition(*Page, Entry, Sequence + Entry - 1);
            PutPage(Page);
            return true;
        }
        int Entry = 1;
        // The last entry's count is never asked for: whatever the earlier entries do not cover
        // belongs to it.
        for (; Entry < Count; ++Entry) {
            const int32_t Keys = Page->GetLowerKeyCount(Entry);
            if (Remaining <= Keys)
                break;
            Remaining -= Keys;
            Sequence += Keys;
        }
        const int32_t Child = Page->GetRecordNumber(Entry);
        PutPage(Page);
        Page = nullptr;
        // A damaged branch could point back up the tree, so the depth is bounded.
        if (Level >= MaxIndexLevels)
            RaiseIndexCorrupt();
        if (!GetPage(Child, Page))
            return false;
    }
}

void TDataCursor::SetToSequenceNumber(int32_t Value)
{
    if (RecordCount() == 0) {
        ClearPosition();
        return;
    }
    if (IsPhysicalNavigation()) {
        int32_t Number = 0;
        FBOF = FEOF = false;
        FSequenceNumber = 0;
        // Physical order has no key counts, so the set bits are counted from the start. With
        // records 2, 5 and 9 in use, 3 gives record 9; 4 stays on 9 and sets FEOF.
        for (int32_t Step = 0; Step < Value; ++Step) {
            int32_t Next = Number;
            if (!FFilterBitmap.NextBitSet(Next)) {
                FEOF = true;
                break;
            }
            Number = Next;
        }
        if (Number == 0) {
            GotoFirstRecord();
            FBOF = true;
            return;
        }
        FCurRecordNumber = Number;
        return;
    }
    // Values outside the range go to the nearest end and raise its flag, after the move because
    // the move clears both.
    if (Value < 1) {
        GotoFirstRecord();
        FBOF = true;
        return;
    }
    if (Value > RecordCount()) {
        GotoLastRecord();
        FEOF = true;
        return;
    }
    if (UsesFilterKeys() && SetToFilterKeySequence(Value))
        return;
    WithRestarts([&] { return TrySetToSequenceNumber(Value); });
}

void TDataCursor::SetToPhysicalRecord(int32_t Value)
{
    if (!IsPhysicalNavigation() || Value == 0)
        return;
    // Cleared before RepositionPhysical(), which sets both again if it finds no record. Otherwise
    // it settles on the first record in use from Value on, or failing that the nearest before it.
    FBOF = FEOF = false;
    FSequenceNumber = 0;
    FCurRecordNumber = std::clamp(Value, 1, std::max(1, FDataTable->PhysicalRecordsUsed()));
    RepositionPhysical();
}

// ---- The public moves

void TDataCursor::SetToBegin()
{
    TCursorReadAccess Access(*this);
    GotoFirstRecord();
    RefreshCurrentRecord(rdForward);
    VerifyCurrentRecord(rdForward);
    SkipRecords(-1);
    RefreshCurrentRecord(rdBackward);
    VerifyCurrentRecord(rdBackward);
}

void TDataCursor::SetToEnd()
{
    TCursorReadAccess Access(*this);
    GotoLastRecord();
    RefreshCurrentRecord(rdBackward);
    VerifyCurrentRecord(rdBackward);
    SkipRecords(1);
    RefreshCurrentRecord(rdForward);
    VerifyCurrentRecord(rdForward);
}

bool TDataCursor::SetToRecordNumber(int32_t Value)
{
    TCursorReadAccess Access(*this);
    SetToSequenceNumber(Value);
    RefreshCurrentRecord(rdForward);
    VerifyCurrentRecord(rdForward);
    // False if the value lay outside the range or the filters moved the cursor on to another
    // record.
    return RecordNumber() == Value;
}

// Moves forward and copies the record out; a null buffer only moves. At the end a given buffer is
// zeroed and ARCA_EOF returned.
uint16_t TDataCursor::GetNextRecord(uint8_t *RecordBuffer)
{
    TCursorReadAccess Access(*this);
    if (FBOF)
        GotoFirstRecord();
    else
        SkipRecords(1);
    const bool Missed = RefreshCurrentRecord(rdForward);
    VerifyCurrentRecord(rdForward);
    // Gathering waits for VerifyCurrentRecord(), so that it starts from the entry the cursor
    // finally stands on.
    if (Missed)
        GatherRecordsAhead(rdForward);
    if (FEOF) {
        if (RecordBuffer)
            std::memset(RecordBuffer, 0, static_cast<size_t>(FRecordSize));
        return ARCA_EOF;
    }
    if (RecordBuffer)
        std::memcpy(RecordBuffer, FCurrentRecord->Buffer(), static_cast<size_t>(FRecordSize));
    return ARCA_NONE;
}

uint16_t TDataCursor::GetPriorRecord(uint8_t *RecordBuffer)
{
    TCursorReadAccess Access(*this);
    if (FEOF)
        GotoLastRecord();
    else
        SkipRecords(-1);
    const bool Missed = RefreshCurrentRecord(rdBackward);
    VerifyCurrentRecord(rdBackward);
    if (Missed)
        GatherRecordsAhead(rdBackward);
    if (FBOF) {
        if (RecordBuffer)
            std::memset(RecordBuffer, 0, static_cast<size_t>(FRecordSize));
        return ARCA_BOF;
    }
    if (RecordBuffer)
        std::memcpy(RecordBuffer, FCurrentRecord->Buffer(), static_cast<size_t>(FRecordSize));
    return ARCA_NONE;
}

// ---- The current record

void TDataCursor::SetCurrentRecord(int32_t RecNumber)
{
    // A number outside the file gives a blank record, with its expression fields still calculated.
    if (RecNumber < 1 || RecNumber > FDataTable->PhysicalRecordsUsed()) {
        FCurrentRecord->Initialize(0);
        CalculateExpressionFields(FCurrentRecord->Buffer());
        return;
    }
    FCurRecordNumber = RecNumber;
    TRecord *Record = nullptr;
    if (!GetRecord(RecNumber, false, true, Record, rdNone))
        Record = FetchRecord(RecNumber);
    CopyStoredRecord(FCurrentRecord->Buffer(), Record->Buffer());
    PutRecord(Record);
    FBOF = FEOF = false;
    CalculateExpressionFields(FCurrentRecord->Buffer());
}

// Loads the record at the current position into FCurrentRecord. True means that the data file's
// cache missed during the read, which the callers take as the sign to read ahead. A record found
// among the scanned ones returns false.
bool TDataCursor::RefreshCurrentRecord(int Direction)
{
    const int32_t Number = PhysicalRecordNumber();
    if (Number == 0) {
        FCurrentRecord->Initialize(0);
        FCurrentRecord->SetNumber(0);
        CalculateExpressionFields(FCurrentRecord->Buffer());
        return false;
    }
    if (const uint8_t *Kept = FScannedRecords.Find(*FDataTable->DataFile(), Number)) {
        // A walk forwards reads the records of the next keys of its leaf
        // from all over the kept ones.
        if (Direction == rdForward && !IsPhysicalNavigation()) {
            const int Keys = FCurrentPage->NumberOfKeys();
            const auto NumberAt = [&](int n) {
                return n <= Keys ? FCurrentPage->GetRecordNumber(n) : 0;
            };
            FScannedRecords.Prefetch(NumberAt(FCurKeyCounter + 2), NumberAt(FCurKeyCounter + 4));
        }
        CopyStoredRecord(FCurrentRecord->Buffer(), Kept);
        FCurrentRecord->SetNumber(Number);
        CalculateExpressionFields(FCurrentRecord->Buffer());
        return false;
    }
    // The read-ahead fetch and its plain retries count as one bounded set of
    // restarts.
    TRecord *Record = nullptr;
    bool First = true;
    const int32_t MissesBefore = FDataTable->DataFile()->CacheMisses();
    WithRestarts([&] {
        const bool FirstAttempt = First;
        First = false;
        return GetRecord(Number, FirstAttempt && Direction != rdNone, FirstAttempt, Record,
                         FirstAttempt ? Direction : rdNone);
    });
    CopyStoredRecord(FCurrentRecord->Buffer(), Record->Buffer());
    FCurrentRecord->SetNumber(Number);
    PutRecord(Record);
    CalculateExpressionFields(FCurrentRecord->Buffer());
    return FDataTable->DataFile()->CacheMisses() != MissesBefore;
}

void TDataCursor::GatherRecordsAhead(int Direction)
{
    // Only while the miss's read lock is held: the records read now belong
    // to the state that lock has just checked.
    if (IsPhysicalNavigation() || !FReadLocked || FBOF || FEOF)
        return;
    // A walk that goes on reads further ahead each time, up to the limit;
    // a few steps waste little.
    FGatherSize = Direction == FGatherDirection && FGatherSize > 0
                      ? std::min(2 * FGatherSize, MaxGatheredRecords)
                      : FirstGatheredRecords;
    FGatherDirection = Direction;
    const int Step = Direction == rdBackward ? -1 : 1;
    const int32_t Used = FDataTable->PhysicalRecordsUsed();
    const int Limit = std::min(FGatherSize, FDataTable->DataFile()->ReadAheadBuffers());
    int Gathered = 0;
    // Only entries of the current leaf copy are followed. Each record is given back at once, as
    // the aim is just to have it in the cache, and a failed read simply ends the gathering.
    for (int n = FCurKeyCounter + Step;
         Gathered < Limit && n >= 1 && n <= FCurrentPage->NumberOfKeys(); n += Step, ++Gathered) {
        const int32_t Number = FCurrentPage->GetRecordNumber(n);
        if (Number < 1 || Number > Used || !InRange(FCurrentPage->GetKey(n)))
            return;
        TRecord *Record = nullptr;
        if (!GetRecord(Number, false, false, Record, rdNone))
            return;
        PutRecord(Record);
    }
}

// Moves on from a record that no longer passes, first in Direction, then the other way. Without a
// direction it goes forwards.
void TDataCursor::VerifyCurrentRecord(int Direction)
{
    if (FBOF && FEOF)
        return;
    const bool Backward = Direction == rdBackward;
    bool &FirstEnd = Backward ? FBOF : FEOF;
    bool &OtherEnd = Backward ? FEOF : FBOF;
    const int32_t Ahead = Backward ? -1 : 1;
    while (!FirstEnd) {
        if (RecordPasses())
            return;
        SkipRecords(Ahead);
        RefreshCurrentRecord(Direction);
    }
    while (!OtherEnd) {
        if (RecordPasses()) {
            // The only passing record lay behind the start, so the end first tried is flagged
            // again; the skip back had cleared it.
            FirstEnd = true;
            return;
        }
        SkipRecords(-Ahead);
        RefreshCurrentRecord(Backward ? rdForward : rdBackward);
    }
    if (!RecordPasses())
        FBOF = FEOF = true;
}

// ---- Repositioning after changes

void TDataCursor::RepositionPhysical()
{
    if (RecordCount() == 0) {
        ClearPosition();
        return;
    }
    // Starting one below the current number lets the record itself be found if it is still in use.
    // If 7 was deleted, the search from 6 goes on to 8 or later, and only then back to 6 or
    // earlier.
    int32_t Number = std::max(0, FCurRecordNumber - 1);
    if (FFilterBitmap.NextBitSet(Number)) {
        FCurRecordNumber = Number;
        return;
    }
    Number = FCurRecordNumber + 1;
    if (FFilterBitmap.PriorBitSet(Number)) {
        FCurRecordNumber = Number;
        return;
    }
    ClearPosition();
}

void TDataCursor::RepositionByKey()
{
    if (RecordCount() == 0) {
        ClearPosition();
        return;
    }
    // The key comes from the cursor's own copy of the record, so it can be built even after the
    // record has left the table. FCurrentRecord must therefore not be refreshed before this call.
    TKeyBuffer Key{};
    GetKeyValues(FCurrentRecord->Buffer(), Key.data());
    FindKeyPosition(Key.data(), true, true);
}

void TDataCursor::RepositionCurrentRecord()
{
    if (IsPhysicalNavigation()) {
        FSequenceNumber = 0;
        RepositionPhysical();
    } else {
        RepositionByKey();
    }
    // The order matters: the position is found from the old record contents, then the record is
    // read anew, then checked against the filters.
    RefreshCurrentRecord(rdNone);
    VerifyCurrentRecord(rdNone);
}

void TDataCursor::RefreshPhysicalBitmap()
{
    const int32_t Used = std::max(0, FDataTable->PhysicalRecordsUsed());
    // Every record counts as in use until it is read: the reads ahead then
    // take whole runs of the file.
    FFilterBitmap.SetBitCount(Used);
    FFilterBitmap.SetBits();
    const int32_t Current = FCurRecordNumber;
    for (int32_t Number = 1; Number <= Used; ++Number) {
        FCurRecordNumber = Number;
        TRecord *Record = nullptr;
        if (!GetRecord(Number, true, false, Record, rdForward))
            Record = FetchRecord(Number);
        if (Record->Status() == rsFree)
            FFilterBitmap.ClearBit(Number);
        PutRecord(Record);
    }
    // The scan borrowed FCurRecordNumber, so the cursor's place is put back.
    FCurRecordNumber = Current;
    FFilterRecordCount = FFilterBitmap.TotalBitsSet();
}

// Follows the change of one record without reading the whole table again where it can.
void TDataCursor::RefreshRangeAndFilterUpdate(int32_t RecordNumber, bool InUse)
{
    RefreshRange();
    if (HasActiveFilters()) {
        UpdateRecordInRangeAndFilters(RecordNumber, InUse);
        return;
    }
    if (!IsPhysicalNavigation())
        return;
    const int32_t Used = std::max(0, FDataTable->PhysicalRecordsUsed());
    if (FFilterBitmap.BitCount() != Used || RecordNumber < 1 || RecordNumber > Used) {
        // Only a file that grew by the record itself is followed bit by bit.
        if (RecordNumber != Used || FFilterBitmap.BitCount() != Used - 1) {
            RefreshPhysicalBitmap();
            return;
        }
        FFilterBitmap.SetBitCount(Used);
    }
    if (InUse)
        FFilterBitmap.SetBit(RecordNumber);
    else
        FFilterBitmap.ClearBit(RecordNumber);
    FFilterRecordCount = FFilterBitmap.TotalBitsSet();
}

void TDataCursor::RefreshRangeAndFilters()
{
    // Puts the flag back however the refresh ends, exceptions included. It restores the earlier
    // value, so a nested refresh does not clear the flag for the outer one.
    struct TRestore {
        bool &Flag;
        const bool Was;
        ~TRestore() { Flag = Was; }
    } Restore{FRefreshingFilters, FRefreshingFilters};
    // While this is set, ReadLockTable() does not start another refresh just because a callback
    // filter is active, which would otherwise lead back here.
    FRefreshingFilters = true;
    RefreshRange();
    if (HasActiveFilters()) {
        UpdateAllFilterBitmaps();
        UpdateFilterRecordCount();
        BuildFilterKeys();
    } else {
        // Keys kept for filters that are no longer active must not guide later moves.
        FFilterKeys.clear();
        if (IsPhysicalNavigation())
            RefreshPhysicalBitmap();
    }
}

} // namespace storage
