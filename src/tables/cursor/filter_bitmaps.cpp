// The bitmaps of filters: every node of a prepared tree that an index
// serves takes its records from key ranges of that index, every other node
// reads the records still in question and tests them.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/expressions/expression_evaluator.h"
#include "tables/cursor/field_like_test.h"
#include "tables/cursor/filter_keys.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/engine.h"

#include <cstring>

namespace storage
{

using cursor::TExpOperator;
using cursor::TExpToken;

TDataCursor::TSavedIndex TDataCursor::SaveIndex() const
{
    TSavedIndex Saved;
    Saved.IndexPos = FIndexPos;
    Saved.Page = std::make_unique<TPage>(nullptr);
    Saved.Page->Copy(*FCurrentPage);
    Saved.KeyCounter = FCurKeyCounter;
    Saved.Sequence = FSequenceNumber;
    Saved.RecordNumber = FCurRecordNumber;
    Saved.BeginSequence = FBeginSequenceNumber;
    Saved.EndSequence = FEndSequenceNumber;
    Saved.BOF = FBOF;
    Saved.EOF_ = FEOF;
    Saved.FiltersInEffect = FFiltersInEffect;
    return Saved;
}

void TDataCursor::RestoreIndex(const TSavedIndex &Saved)
{
    SwitchIndex(Saved.IndexPos);
    FCurrentPage->Copy(*Saved.Page);
    FCurrentPageSource = {};
    FCurKeyCounter = Saved.KeyCounter;
    FSequenceNumber = Saved.Sequence;
    FCurRecordNumber = Saved.RecordNumber;
    FBeginSequenceNumber = Saved.BeginSequence;
    FEndSequenceNumber = Saved.EndSequence;
    FBOF = Saved.BOF;
    FEOF = Saved.EOF_;
    FFiltersInEffect = Saved.FiltersInEffect;
}

namespace
{

// The field a node compares: the field itself or the field inside UPPER or
// LOWER.
const TExpToken *ComparedField(const TExpToken *Token)
{
    if (!Token)
        return nullptr;
    if (Token->TokenType == cursor::etFIELD)
        return Token;
    if (Token->IsCaseFunctionOfField())
        return Token->GetArgumentExpToken(0);
    return nullptr;
}

} // namespace

// ---- Key conditions

bool TDataCursor::BuildKeyCondition(TExpOperator Operator, int FieldNum, int32_t PartialLength,
                                    const TExpToken *Constant, TKeyCondition &Condition) const
{
    if (FKeyFieldCount == 0 || FKeyFields[0] != FieldNum)
        return false;
    const TFieldDefinition &Field = *FKeyFieldDefinitions[0];
    Condition = {};
    Condition.Operator = Operator;
    Condition.StringField = Field.DataType == ftString;
    Condition.Descending = KeyDescendingField(0);
    Condition.NullConstant = !Constant || Constant->IsNull;
    Condition.Length = PartialKeyLength(1, 0);
    if (Condition.NullConstant) {
        // The null key: its flag and value bytes are all zero.
        switch (Operator) {
        case cursor::eoGT:
        case cursor::eoLT:
            Condition.None = true;
            break;
        case cursor::eoGE:
            // A text orders against NULL as against the empty text; any
            // other value is only "equal" to it when null itself.
            Condition.All = Condition.StringField;
            Condition.Operator = cursor::eoEQ;
            break;
        default:
            break;
        }
        return true;
    }
    std::vector<uint8_t> Record(static_cast<size_t>(FRecordSize), 0);
    Record[Field.Offset] = 1;
    if (Condition.StringField) {
        std::string Text = Constant->AsString();
        if (PartialLength > 0)
            Text.resize(std::min<size_t>(Text.size(), static_cast<size_t>(PartialLength)));
        const size_t Capacity = Field.DataSize > 0 ? Field.DataSize - 1u : 0u;
        if (Text.size() > Capacity) {
            // No value of the field is this long: it lies below the
            // constant exactly when it is not above its cut form.
            Text.resize(Capacity);
            switch (Operator) {
            case cursor::eoEQ:
                Condition.None = true;
                break;
            case cursor::eoNE:
                Condition.All = true;
                break;
            case cursor::eoGE:
                Condition.Operator = cursor::eoGT;
                break;
            case cursor::eoLT:
                Condition.Operator = cursor::eoLE;
                break;
            default:
                break;
            }
        } else if (PartialLength > 0) {
            Condition.Length = PartialKeyLength(0, static_cast<uint16_t>(PartialLength));
        }
        std::memcpy(Record.data() + Field.Offset + 1, Text.data(), Text.size());
    } else {
        std::memcpy(
            Record.data() + Field.Offset + 1, Constant->Value(),
            static_cast<size_t>(std::min<int32_t>(Field.DataSize, Constant->ValueBufferSize())));
    }
    GetKeyValues(Record.data(), Condition.Key.data());
    return true;
}

bool TDataCursor::KeyMeetsCondition(const uint8_t *Key, const TKeyCondition &Condition) const
{
    if (Condition.All)
        return true;
    if (Condition.None)
        return false;
    int Order = CompareKeys(Key, Condition.Key.data(), Condition.Length);
    if (Condition.Descending)
        Order = -Order;
    const bool Null = Key[0] == 0;
    switch (Condition.Operator) {
    case cursor::eoEQ:
        return Order == 0;
    case cursor::eoNE:
        return Order != 0;
    case cursor::eoGT:
        return Order > 0;
    case cursor::eoGE:
        return Order >= 0;
    case cursor::eoLE:
        // Against NULL only the nulls; a null text orders as the empty one.
        return Order <= 0 && (Condition.NullConstant ? Null : Condition.StringField || !Null);
    case cursor::eoLT:
        return Order < 0 && (Condition.StringField || !Null);
    default:
        return false;
    }
}

void TDataCursor::ConditionBitmap(const TKeyCondition &Condition, TDataBitmap &Bitmap)
{
    Bitmap.ClearBits();
    if (Condition.None)
        return;
    // The keys that satisfy the condition form one run of the index: it
    // begins at the constant when it lies at or after it in the index's
    // order, else at the first key.
    const bool Upward = Condition.Operator == cursor::eoEQ ||
                        ((Condition.Operator == cursor::eoGT ||
                          Condition.Operator == cursor::eoGE) != Condition.Descending);
    const bool WholeIndex = Condition.All || Condition.Operator == cursor::eoNE;
    TKeyBuffer Start = Condition.Key;
    FillKey(Start.data(), Condition.Length, false);
    const int32_t Bits = Bitmap.BitCount();
    WalkKeys(Upward && !WholeIndex ? Start.data() : nullptr,
             [&](const uint8_t *Key, int32_t Number) {
                 if (KeyMeetsCondition(Key, Condition)) {
                     if (Number >= 1 && Number <= Bits)
                         Bitmap.SetBit(Number);
                     return true;
                 }
                 if (WholeIndex)
                     return true;
                 return CompareKeys(Key, Condition.Key.data(), Condition.Length) <= 0;
             });
}

void TDataCursor::LiveRecords(TDataBitmap &Bitmap)
{
    Bitmap.ClearBits();
    const int32_t Bits = Bitmap.BitCount();
    // Every record in use has its key in every index.
    const TSavedIndex Saved = SaveIndex();
    try {
        if (IsPhysicalNavigation())
            SwitchIndex(0);
        WalkKeys(nullptr, [&](const uint8_t *, int32_t Number) {
            if (Number >= 1 && Number <= Bits)
                Bitmap.SetBit(Number);
            return true;
        });
    } catch (...) {
        RestoreIndex(Saved);
        throw;
    }
    RestoreIndex(Saved);
}

void TDataCursor::UpdateRangeBitmap()
{
    const int32_t Used = std::max(0, FDataTable->PhysicalRecordsUsed());
    FRangeBitmap.SetBitCount(Used);
    FRangeBitmap.ClearBits();
    if (!FRangeInEffect || IsPhysicalNavigation())
        return;
    WalkKeys(FBeginBuffer.data(), [&](const uint8_t *Key, int32_t Number) {
        if (CompareKeys(Key, FEndBuffer.data(), FKeySize) > 0)
            return false;
        if (Number >= 1 && Number <= Used)
            FRangeBitmap.SetBit(Number);
        return true;
    });
}

// ---- Reading records

namespace
{

// A scan reads dense stretches of records in runs of this many, past the
// record cache: the cache holds far fewer records than a table, and a scan
// that went through it would replace one cached record for every record
// read.
constexpr int32_t ScanRunRecords = 512;

} // namespace

template <class TTest> void TDataCursor::ScanRecords(TDataBitmap &Bitmap, TTest Test)
{
    const int32_t ToRead = Bitmap.TotalBitsSet();
    const int32_t Batch =
        std::max<int32_t>(1, ToRead / std::max<int>(1, GetDataEngine().MaxReadLockCount));
    const bool GiveUpLock = !FDataTable->StrictChangeDetection();
    int32_t Number = 0;
    int32_t Read = 0;
    // The reads ahead follow a copy: the scan clears bits behind itself.
    TDataBitmap Ahead;
    Ahead.SetBitCount(Bitmap.BitCount());
    Ahead.Assign(Bitmap);
    FScanBitmap = &Ahead;
    struct TScanEnd {
        const TDataBitmap *&Bitmap;
        ~TScanEnd() { Bitmap = nullptr; }
    } End{FScanBitmap};
    TBufferedFile &File = *FDataTable->DataFile();
    const int32_t ImageSize = File.IOBlockSize();
    const size_t StoredSize = static_cast<size_t>(FDataTable->RecordSize());
    // The run read last (records RunFirst to RunFirst + RunCount - 1), and
    // a buffer of the cursor's record size for a record of it.
    std::vector<uint8_t> Run;
    int32_t RunFirst = 0;
    int32_t RunCount = 0;
    std::vector<uint8_t> Scratch(static_cast<size_t>(FRecordSize));
    // The records that pass are kept for the walk that follows; a change
    // another process made, found when the lock is taken again, makes those
    // kept before it stale.
    const auto KeepFrom = [&] {
        FScannedRecords.Begin(File, StoredSize, FDataTable->PhysicalRecordsUsed());
    };
    KeepFrom();
    const auto FromRun = [&](int32_t Wanted) -> const uint8_t * {
        if (Wanted < RunFirst || Wanted >= RunFirst + RunCount) {
            RunCount = 0;
            if (CountBitRun(Ahead, Wanted, ScanRunRecords, rdForward) < ScanRunRecords / 4)
                return nullptr;
            // A run read where another process may write is read under the
            // lock, as a miss of the cache would be.
            if (GiveUpLock && TryReadLockTable())
                KeepFrom();
            RunFirst = Wanted;
            RunCount = File.ReadUncached(Wanted, ScanRunRecords, Run);
            if (RunCount == 0)
                return nullptr;
        }
        return Run.data() + static_cast<ptrdiff_t>(Wanted - RunFirst) * ImageSize;
    };
    while (Bitmap.NextBitSet(Number)) {
        bool Keep = false;
        FScanRecordNumber = Number;
        try {
            if (const uint8_t *Image = FromRun(Number)) {
                const uint8_t *Stored = Image;
                if (StoredSize < Scratch.size()) {
                    CopyStoredRecord(Scratch.data(), Image);
                    Stored = Scratch.data();
                }
                Keep = Stored[0] != rsFree && Test(Number, Stored);
                if (Keep)
                    FScannedRecords.Keep(File, Number, Image);
            } else {
                TRecord *Record = nullptr;
                if (!GetRecord(Number, true, false, Record, rdForward))
                    Record = FetchRecord(Number);
                try {
                    Keep = Record->Status() != rsFree && Test(Number, Record->Buffer());
                } catch (...) {
                    PutRecord(Record);
                    throw;
                }
                PutRecord(Record);
            }
        } catch (const EArcaEngineError &Error) {
            // A record another user changed or deleted meanwhile is left
            // out.
            if (Error.ErrorCode() != ARCA_KEYORRECDELETED)
                throw;
        }
        if (!Keep)
            Bitmap.ClearBit(Number);
        // A long scan lets other users write between its batches.
        if (++Read % Batch == 0 && GiveUpLock && FReadLocked && FWriteLocks == 0) {
            FDataTable->ReadUnlockTable(this);
            if (FDataTable->ReadLockTable(this))
                KeepFrom();
            // What the run holds may have changed meanwhile.
            RunCount = 0;
        }
    }
}

// ---- Node by node

void TDataCursor::IndexNodeSet(TExpToken &Node, TFilterSet &Set)
{
    const int32_t Bits = Set.Bits.BitCount();
    TDataBitmap Found;
    Found.SetBitCount(Bits);
    TDataBitmap Part;
    Part.SetBitCount(Bits);
    const auto Condition = [&](TExpOperator Operator, const TExpToken &FieldToken,
                               int32_t PartialLength, const TExpToken *Constant,
                               TDataBitmap &Into) {
        TKeyCondition Key;
        if (!BuildKeyCondition(Operator, FieldToken.FieldNumber, PartialLength, Constant, Key))
            throw std::logic_error("filter node without its index");
        ConditionBitmap(Key, Into);
    };
    bool Complement = false;
    const TExpToken *FieldToken = nullptr;
    if (Node.TokenType == cursor::etEXTBINARY) {
        FieldToken = ComparedField(Node.GetArgumentExpToken(0));
        if (!ChangeToIndexForFields(FieldToken->FieldNumber, Node.CaseInsensitive, false))
            throw std::logic_error("filter node without its index");
        switch (Node.TokenOperator) {
        case cursor::eoIN:
        case cursor::eoNOTIN:
            Complement = Node.TokenOperator == cursor::eoNOTIN;
            for (int32_t i = 1; i < Node.ArgumentCount(); ++i) {
                Condition(cursor::eoEQ, *FieldToken, 0, Node.GetArgumentExpToken(i), Part);
                Found.OrBits(Part);
            }
            break;
        default:
            Complement = Node.TokenOperator == cursor::eoNOTBETWEEN;
            Condition(cursor::eoGE, *FieldToken, 0, Node.GetArgumentExpToken(1), Found);
            Condition(cursor::eoLE, *FieldToken, 0, Node.GetArgumentExpToken(2), Part);
            Found.AndBits(Part);
            break;
        }
    } else if (Node.LeftExpToken()->IsTextSearchFunction()) {
        return TextSearchSet(*Node.LeftExpToken(), Set);
    } else {
        const TExpToken &Left = *Node.LeftExpToken();
        FieldToken = ComparedField(&Left);
        if (!ChangeToIndexForFields(FieldToken->FieldNumber, Node.CaseInsensitive, false))
            throw std::logic_error("filter node without its index");
        Condition(Node.TokenOperator, *FieldToken,
                  Node.TokenType == cursor::etCOMPARE ? Node.PartialLength : 0,
                  Node.RightExpToken(), Found);
    }
    if (Complement) {
        TDataBitmap Live;
        Live.SetBitCount(Bits);
        LiveRecords(Live);
        Found.NotBits();
        Found.AndBits(Live);
    }
    Set.Bits.AndBits(Found);
    Set.MayHoldDeleted = false;
}

void TDataCursor::FilterNodeSet(TExpToken &Node, TFilterSet &Set)
{
    if (Set.Bits.TotalBitsSet() == 0)
        return;
    if (!cursor::ExpressionReferencesField(&Node)) {
        if (!EvaluateFilterNode(Node, nullptr))
            Set.Bits.ClearBits();
        return;
    }
    if (Node.OptimizeLevel == cursor::olNone) {
        if (const auto Like = TFieldLikeTest::For(Node, *this))
            ScanRecords(Set.Bits,
                        [&](int32_t, const uint8_t *Record) { return Like->Passes(Record); });
        else
            ScanRecords(Set.Bits, [&](int32_t, const uint8_t *Record) {
                return EvaluateFilterNode(Node, Record);
            });
        Set.MayHoldDeleted = false;
        return;
    }
    switch (Node.TokenType) {
    case cursor::etUNARY:
        if (Node.TokenOperator == cursor::eoNOT) {
            TFilterSet Operand{{}, Set.MayHoldDeleted};
            Operand.Bits.Assign(Set.Bits);
            FilterNodeSet(*Node.LeftExpToken(), Operand);
            Operand.Bits.NotBits();
            Set.Bits.AndBits(Operand.Bits);
        } else {
            FilterNodeSet(*Node.LeftExpToken(), Set);
        }
        return;
    case cursor::etBINARY:
        if (Node.TokenOperator == cursor::eoAND) {
            // The right side only looks at the records that passed the
            // left.
            FilterNodeSet(*Node.LeftExpToken(), Set);
            FilterNodeSet(*Node.RightExpToken(), Set);
            return;
        }
        if (Node.TokenOperator == cursor::eoOR) {
            TFilterSet Left{{}, Set.MayHoldDeleted};
            Left.Bits.Assign(Set.Bits);
            FilterNodeSet(*Node.LeftExpToken(), Left);
            FilterNodeSet(*Node.RightExpToken(), Set);
            Set.Bits.OrBits(Left.Bits);
            Set.MayHoldDeleted = Set.MayHoldDeleted || Left.MayHoldDeleted;
            return;
        }
        break;
    default:
        break;
    }
    const TSavedIndex Saved = SaveIndex();
    try {
        IndexNodeSet(Node, Set);
    } catch (...) {
        RestoreIndex(Saved);
        throw;
    }
    RestoreIndex(Saved);
}

void TDataCursor::UpdateFilterBitmap(TFilter &Filter)
{
    if (!Filter.IsActive || FDataTable->RecordCount() == 0) {
        Filter.FilterBitmap.SetBitCount(std::max(0, FDataTable->PhysicalRecordsUsed()));
        Filter.FilterBitmap.ClearBits();
        return;
    }
    const int32_t Used = std::max(0, FDataTable->PhysicalRecordsUsed());
    FFilterBitmap.SetBitCount(Used);
    TFilterSet Set;
    Set.Bits.SetBitCount(Used);
    if (FRangeInEffect && !IsPhysicalNavigation()) {
        UpdateRangeBitmap();
        Set.Bits.Assign(FRangeBitmap);
    } else {
        Set.Bits.SetBits();
        Set.MayHoldDeleted = true;
    }
    if (Filter.OptimizeLevel != cursor::olFull && Filter.UseExistingBitmaps)
        for (const auto &Earlier : FFilters) {
            if (Earlier.get() == &Filter)
                break;
            if (!Earlier->IsActive)
                continue;
            Earlier->FilterBitmap.SetBitCount(Used);
            Set.Bits.AndBits(Earlier->FilterBitmap);
        }
    if (Filter.IsCallbackFilter) {
        ScanRecords(Set.Bits, [&](int32_t Number, const uint8_t *Record) {
            return Filter.Passes(Number, Record);
        });
        Set.MayHoldDeleted = false;
    } else {
        FilterNodeSet(*Filter.FilterTokens, Set);
    }
    if (Set.MayHoldDeleted) {
        TDataBitmap Live;
        Live.SetBitCount(Used);
        LiveRecords(Live);
        Set.Bits.AndBits(Live);
    }
    Filter.FilterBitmap.SetBitCount(Used);
    Filter.FilterBitmap.Assign(Set.Bits);
}

} // namespace storage
