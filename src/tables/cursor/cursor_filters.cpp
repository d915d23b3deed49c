// The filters of a cursor: adding, activating and dropping them, the
// combined bitmap and its count, the record bits after each write, and the
// parse and check of filter texts.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/expressions/expression_evaluator.h"
#include "tables/cursor/expressions/expression_parser.h"
#include "tables/cursor/expressions/expression_verifier.h"
#include "tables/cursor/expressions/filter_preparation.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/os_wrappers.h"

#include <cstring>

namespace storage
{

using cursor::TExpToken;
using cursor::TExpTokenPtr;

// ---- Parse and check

TExpTokenPtr TDataCursor::ParseFilterExpression(const std::string &FilterExpr) const
{
    // Only builds the tree; field names and the result type are checked by VerifyFilterExpression.
    return cursor::ParseFilterText(FilterExpr, ProperDataDirectoryName(), ProperTableName(),
                                   const_cast<TDataCursor *>(this));
}

// Static so that it can be passed as a callback; ClientData is the cursor that
// VerifyFilterExpression hands over.
bool TDataCursor::VerifyFieldCallback(void *ClientData, TExpToken &Field)
{
    return static_cast<const TDataCursor *>(ClientData)->VerifyFilterField(Field);
}

// Looks the name up in the open table and copies number, type and size into the token. On false
// the token has not been touched.
bool TDataCursor::VerifyFilterField(TExpToken &FieldToken) const
{
    const TFieldDefinition *Found = nullptr;
    for (int Pos = 1; Pos <= FDataTable->FieldCount() && !Found; ++Pos) {
        const TFieldDefinition *Field = FDataTable->GetFieldDefinitionByPos(Pos);
        if (Field && CompareTableName(Field->FieldName, FieldToken.FieldName) == 0)
            Found = Field;
    }
    if (!Found || Found->FieldNum == 0)
        return false;
    FieldToken.FieldNumber = static_cast<uint16_t>(Found->FieldNum);
    FieldToken.SourceAlias.clear();
    FieldToken.DataType = Found->DataType;
    FieldToken.SubType = Found->SubType;
    // The 8 stands only until evaluation, when ReadFilterBlob sets the size of the BLOB actually
    // read.
    FieldToken.SetDataSize(Found->DataType == ftBlob ? 8 : Found->DataSize);
    FieldToken.DataDecimals = Found->DataDecimals;
    return true;
}

void TDataCursor::VerifyFilterExpression(TExpToken &Expression) const
{
    cursor::VerifyFilterTree(Expression, ProperDataDirectoryName(), ProperTableName(),
                             const_cast<TDataCursor *>(this), VerifyFieldCallback);
    // A tree with valid fields can still give a number or a text, which could not decide whether a
    // record passes.
    if (Expression.DataType != ftBoolean)
        GetDataEngine().RaiseError(ARCA_INVALIDFILTER, {}, {}, ProperDataDirectoryName(),
                                   ProperTableName(), {}, {},
                                   "filter expression must be a boolean expression", {}, {},
                                   Expression.Line, Expression.Column);
}

void TDataCursor::NormalizeFilterComparisons(TExpToken &Expression)
{
    if (Expression.TokenType == cursor::etUNARY) {
        if (Expression.LeftExpToken())
            NormalizeFilterComparisons(*Expression.LeftExpToken());
        return;
    }
    if (Expression.TokenType != cursor::etBINARY || Expression.TokenOperator < cursor::eoEQ ||
        Expression.TokenOperator > cursor::eoLE)
        return;
    // A comparison whose only field stands on the right, such as 5 < Amount, is turned round to
    // have the field on the left. With fields on both sides it stays as written.
    if (cursor::ExpressionReferencesField(Expression.RightExpToken()) &&
        !cursor::ExpressionReferencesField(Expression.LeftExpToken()))
        cursor::ReverseComparison(Expression);
}

// ---- Field values for the evaluation

void TDataCursor::FilterFieldValue(void *ClientData, void *RecordData, TExpToken &Field)
{
    Field.DataSource = ClientData;
    static_cast<TDataCursor *>(ClientData)
        ->ReadFieldValue(Field, static_cast<const uint8_t *>(RecordData));
}

void TDataCursor::ExpressionFieldValue(void *ClientData, void *RecordData, TExpToken &Field)
{
    auto &Cursor = *static_cast<TDataCursor *>(ClientData);
    // Reading a BLOB must not set off another evaluation of the record.
    const bool Calculating = Cursor.FCalculatingFields;
    Cursor.FCalculatingFields = true;
    try {
        Cursor.ReadFieldValue(Field, static_cast<const uint8_t *>(RecordData));
    } catch (...) {
        // Puts back the earlier value, not simply false, so that a nested read does not end the
        // protection of the outer one.
        Cursor.FCalculatingFields = Calculating;
        throw;
    }
    Cursor.FCalculatingFields = Calculating;
}

// Loads one field of the record into the token, which keeps its buffer from record to record; the
// buffer is only enlarged here when too small.
void TDataCursor::ReadFieldValue(TExpToken &Field, const uint8_t *Record)
{
    const TFieldDefinition &Definition = *GetFieldDefinitionByPos(Field.FieldNumber);
    if (Definition.DataType == ftBlob) {
        Field.IsNull = Record[Definition.Offset] == 0;
        ReadFilterBlob(Field, Definition, Record);
        return;
    }
    // A string gets one byte more than its DataSize for a closing zero: with DataSize 21 the size
    // is 22 and the zero goes to index 21.
    const int32_t Size =
        Definition.DataType == ftString ? Definition.DataSize + 1 : Definition.DataSize;
    if (Field.ValueBufferSize() < Size)
        Field.SetValueBufferSize(Size);
    bool Blank = false;
    GetField(Field.FieldNumber, Record, Blank, Field.Value());
    if (Definition.DataType == ftString)
        Field.Value()[Definition.DataSize] = 0;
    Field.SetDataSize(Size);
    Field.IsNull = Blank;
}

// Field.IsNull must be set before the call, because a null BLOB is not opened. It ends with size
// 0, or 1 for a memo, whose closing zero is counted.
void TDataCursor::ReadFilterBlob(TExpToken &Field, const TFieldDefinition &Definition,
                                 const uint8_t *Record)
{
    const bool Memo = Definition.SubType == fstMemo;
    int32_t Size = 0;
    if (!Field.IsNull) {
        // Opening a BLOB notes its handle in the record: a copy takes it, so
        // the cached record stays as it is.
        std::vector<uint8_t> Copy(Record, Record + FRecordSize);
        // The open, the read and both releases must use this same copy, since the handle is noted
        // in it.
        OpenBlob(Field.FieldNumber, Copy.data(), bmRead, false, false, Size);
        try {
            // At least one byte is asked for, so an empty BLOB has a buffer too.
            Field.SetValueBufferSize(std::max(Size + (Memo ? 1 : 0), 1));
            int32_t Read = 0;
            GetBlob(Field.FieldNumber, Copy.data(), 0, Field.Value(), Size, Read, false);
            // From here on the number of bytes really read counts, not the length reported on
            // opening.
            Size = Read;
        } catch (...) {
            FreeBlob(Field.FieldNumber, Copy.data(), false, false);
            throw;
        }
        FreeBlob(Field.FieldNumber, Copy.data(), false, false);
    }
    if (Field.ValueBufferSize() < Size + 1)
        Field.SetValueBufferSize(Size + 1);
    // A memo reads as text: its terminating zero counts in its size.
    if (Memo)
        Field.Value()[Size] = 0;
    // A memo of 10 bytes gets size 11, another BLOB of 10 bytes stays at 10.
    Field.SetDataSize(Memo ? Size + 1 : Size);
}

bool TDataCursor::EvaluateFilterNode(TExpToken &Node, const uint8_t *RecordBuffer)
{
    try {
        cursor::EvaluateExpression(Node, const_cast<uint8_t *>(RecordBuffer), this,
                                   FilterFieldValue, FLocaleID, FilterTextSearch);
    } catch (const cursor::EFloatingPointError &Error) {
        // Arithmetic that overflows on a record's values is the filter's
        // error, named like the others.
        GetDataEngine().RaiseError(ARCA_INVALIDFILTER, {}, {}, ProperDataDirectoryName(),
                                   ProperTableName(), {}, {}, Error.what(), {}, {}, Node.Line,
                                   Node.Column);
    }
    // A null result counts as not matching, just like false.
    return !Node.IsNull && Node.AsInt16() != 0;
}

// ---- Adding and dropping

void TDataCursor::AddFilter(void *ClientData, const std::string &FilterExpr, int32_t &FilterHandle,
                            bool NoPartialMatch, bool CaseInsensitive, bool CalculateCosts,
                            bool UseExisting, pFilterFunction FilterCallBack, bool FreeTokens,
                            TExpToken *NextToken)
{
    // A given tree the filter is to free is its own from here on, whatever
    // happens.
    TExpTokenPtr Given(FreeTokens ? NextToken : nullptr);
    // Tested only after Given has taken the tree, so a refused filter still frees it.
    if (static_cast<int>(FFilters.size()) >= MaxFilters)
        RaiseError(ARCA_INTERNALLIMIT);
    TExpTokenPtr Prepared;
    TExpToken *Tokens = NextToken;
    bool Owned = FreeTokens;
    // A text wins over a given tree. The order is fixed: the check fills in the field tokens that
    // the later steps work with, and the prepared tree is a separate one, so Parsed can go at the
    // end of the block.
    if (!FilterExpr.empty()) {
        TExpTokenPtr Parsed = ParseFilterExpression(FilterExpr);
        VerifyFilterExpression(*Parsed);
        NormalizeFilterComparisons(*Parsed);
        Prepared = cursor::PrepareFilterExpression(*Parsed, this, FilterFieldValue, NoPartialMatch,
                                                   CaseInsensitive, FLocaleID);
        Tokens = Prepared.get();
        // A tree made from a text belongs to the filter.
        Owned = true;
    } else if (!NextToken && !FilterCallBack) {
        GetDataEngine().RaiseError(ARCA_INVALIDFILTER, {}, {}, ProperDataDirectoryName(),
                                   ProperTableName(), {}, {}, "invalid filter specified", {}, {}, 1,
                                   1);
    }
    auto Filter = std::make_unique<TFilter>(*this, ClientData, FilterExpr, Tokens, Owned,
                                            CalculateCosts, UseExisting, FilterCallBack);
    // The filter now owns the tree it keeps.
    for (TExpTokenPtr *Tree : {&Prepared, &Given})
        if (*Tree && Filter->FilterTokens == Tree->get() && Filter->FreeFilterTokens)
            Tree->release();
    {
        // The read access is held only while the optimize level is worked out.
        TCursorReadAccess Access(*this);
        Filter->SetOptimizeLevel();
    }
    FFilterHandles.AddObject(Filter.get());
    auto Place = FFilters.end();
    // Filters that use existing bitmaps stay behind all others, and UpdateAllFilterBitmaps follows
    // this order. With A and such a filter T in the list, adding B gives A, B, T.
    if (!UseExisting)
        for (auto It = FFilters.begin(); It != FFilters.end(); ++It)
            if ((*It)->UseExistingBitmaps) {
                Place = It;
                break;
            }
    FilterHandle = Filter->Handle();
    FFilters.insert(Place, std::move(Filter));
}

// Raises an error for an unknown handle, so callers need no null check. The reference is good only
// until the filter is dropped.
TFilter &TDataCursor::FindFilter(int32_t FilterHandle) const
{
    for (const auto &Filter : FFilters)
        if (Filter->Handle() == FilterHandle)
            return *Filter;
    RaiseError(ARCA_NOSUCHFILTER);
}

// Handle 0 drops all filters; the second parameter is ignored. On an open cursor the range, the
// remaining filters and the position are then brought up to date.
void TDataCursor::DropFilter(int32_t FilterHandle, bool)
{
    if (FilterHandle == 0) {
        FFilterHandles.ClearObjects();
        FFilters.clear();
    } else {
        TFilter &Filter = FindFilter(FilterHandle);
        // The handle list holds plain pointers, so the filter leaves it before it is destroyed;
        // the other order would leave a dangling pointer.
        FFilterHandles.RemoveObject(&Filter);
        std::erase_if(FFilters, [&](const auto &Item) { return Item.get() == &Filter; });
    }
    if (FFilters.empty())
        FScannedRecords.Clear();
    // A closed cursor has no bitmaps or position to refresh.
    if (!FIsOpen)
        return;
    TCursorReadAccess Access(*this);
    UpdateFiltersInEffect();
    RefreshRangeAndFilters();
    RepositionCurrentRecord();
}

// Handle 0 activates all filters. The order matters: the flags come first, then range and filter
// bitmaps, then the count that combines them, and the keys and the position last.
void TDataCursor::ActivateFilter(int32_t FilterHandle)
{
    if (FilterHandle == 0)
        for (const auto &Filter : FFilters)
            Filter->IsActive = true;
    else
        FindFilter(FilterHandle).IsActive = true;
    UpdateFiltersInEffect();
    TCursorReadAccess Access(*this);
    const uint32_t Start = GetTicks();
    RefreshRange();
    if (FilterHandle == 0)
        UpdateAllFilterBitmaps();
    else
        UpdateFilterBitmap(FindFilter(FilterHandle));
    // The time covers refreshing the range and building the bitmaps, not the steps below.
    FFilterExecutionTime = TicksBetween(Start, GetTicks()) / 1000.0;
    UpdateFilterRecordCount();
    BuildFilterKeys();
    RepositionCurrentRecord();
}

// The filter keeps its place and its handle, so ActivateFilter can switch it on again.
void TDataCursor::DeactivateFilter(int32_t FilterHandle)
{
    if (FilterHandle == 0)
        for (const auto &Filter : FFilters)
            Filter->IsActive = false;
    else
        FindFilter(FilterHandle).IsActive = false;
    TCursorReadAccess Access(*this);
    UpdateFiltersInEffect();
    RefreshRangeAndFilters();
    RepositionCurrentRecord();
}

// Looks at all filters, active or not. Only levels that are all none or all full keep that value;
// a mix is partial and stays so: full, none, full gives partial.
cursor::TOptimizeLevel TDataCursor::FilterOptimizeLevel() const
{
    if (FFilters.empty())
        return cursor::olNone;
    cursor::TOptimizeLevel Level = FFilters.front()->OptimizeLevel;
    for (size_t i = 1; i < FFilters.size(); ++i) {
        const cursor::TOptimizeLevel Next = FFilters[i]->OptimizeLevel;
        Level = Level == cursor::olNone && Next == cursor::olNone   ? cursor::olNone
                : Level == cursor::olFull && Next == cursor::olFull ? cursor::olFull
                                                                    : cursor::olPartial;
    }
    return Level;
}

bool TDataCursor::HasActiveFilters() const
{
    for (const auto &Filter : FFilters)
        if (Filter->IsActive)
            return true;
    return false;
}

bool TDataCursor::HasActiveCallbackFilter() const
{
    for (const auto &Filter : FFilters)
        if (Filter->IsActive && Filter->IsCallbackFilter)
            return true;
    return false;
}

void TDataCursor::UpdateFiltersInEffect()
{
    // Physical navigation counts as a filter in effect even when none is active. This must run
    // after every change of an IsActive flag, because UpdateFilterRecordCount relies on the
    // result.
    FFiltersInEffect = HasActiveFilters() || IsPhysicalNavigation();
}

// ---- The combined bitmap

void TDataCursor::UpdateAllFilterBitmaps()
{
    for (const auto &Filter : FFilters)
        UpdateFilterBitmap(*Filter);
}

void TDataCursor::UpdateFilterRecordCount()
{
    // Under physical navigation alone the flag is set without an active filter; the bitmap and the
    // count are then left as they are.
    if (!FFiltersInEffect || !HasActiveFilters())
        return;
    const int32_t Used = std::max(0, FDataTable->PhysicalRecordsUsed());
    if (FDataTable->RecordCount() == 0 || Used == 0) {
        FFilterBitmap.SetBitCount(Used);
        FFilterBitmap.ClearBits();
        FFilterRecordCount = 0;
        return;
    }
    FFilterBitmap.SetBitCount(Used);
    // The starting point is the range or all ones, since AND can only take bits away. Physical
    // navigation ignores the range.
    if (FRangeInEffect && !IsPhysicalNavigation())
        FFilterBitmap.Assign(FRangeBitmap);
    else
        FFilterBitmap.SetBits();
    for (const auto &Filter : FFilters)
        if (Filter->IsActive) {
            // The table may have grown since this filter's bitmap was built, so it is brought to
            // the common size before the AND.
            Filter->FilterBitmap.SetBitCount(Used);
            FFilterBitmap.AndBits(Filter->FilterBitmap);
        }
    // The bitmap has a bit for each physical record, so the count is capped at the table's record
    // count: 10 bits set with 8 records gives 8.
    FFilterRecordCount = std::min(FFilterBitmap.TotalBitsSet(), FDataTable->RecordCount());
}

// ---- One record after a write

void TDataCursor::UpdateRecordInRangeAndFilters(int32_t RecordNumber, bool InUse)
{
    const int32_t Used = std::max(0, FDataTable->PhysicalRecordsUsed());
    // Bits are numbered from 1; a number outside the table is ignored.
    if (RecordNumber < 1 || RecordNumber > Used)
        return;
    std::vector<uint8_t> Buffer;
    if (InUse) {
        TRecord *Record = nullptr;
        // When GetRecord does not supply the record it is fetched, so Record is set on both ways.
        if (!GetRecord(RecordNumber, false, false, Record, rdNone))
            Record = FetchRecord(RecordNumber);
        // A record reported as in use may be free by now and is then treated as deleted below.
        InUse = Record->Status() != rsFree;
        Buffer.resize(static_cast<size_t>(FRecordSize));
        // The filters work on a copy of full cursor size, so the record can be given back before
        // they run.
        CopyStoredRecord(Buffer.data(), Record->Buffer());
        PutRecord(Record);
    }
    if (FRangeInEffect && !IsPhysicalNavigation()) {
        FRangeBitmap.SetBitCount(Used);
        TKeyBuffer Key{};
        if (InUse)
            GetKeyValues(Buffer.data(), Key.data());
        // A free record has no key to test and simply loses its bit.
        if (InUse && InRange(Key.data()))
            FRangeBitmap.SetBit(RecordNumber);
        else
            FRangeBitmap.ClearBit(RecordNumber);
    }
    for (const auto &Filter : FFilters) {
        // Bitmaps of inactive filters are not kept up here; ActivateFilter sees to them when they
        // are needed again.
        if (!Filter->IsActive)
            continue;
        Filter->FilterBitmap.SetBitCount(Used);
        if (InUse)
            Filter->VerifyRecord(RecordNumber, Buffer.data());
        else
            Filter->DeleteRecord(RecordNumber);
    }
    // Comes after the loop because it combines the bitmaps just changed.
    UpdateFilterRecordCount();
    UpdateFilterKey(RecordNumber, InUse ? Buffer.data() : nullptr);
}

// ---- Locating by a temporary filter

bool TDataCursor::LocateByFilter(uint16_t NumberOfFields, const uint16_t *Fields,
                                 uint8_t *NewRecordBuffer, uint16_t LastPartialLength,
                                 bool IsCaseInsensitive, const uint8_t *RecordBuffer)
{
    // Builds one equality per field and joins them from the left: three fields give ((F1 AND F2)
    // AND F3). Without fields the tree stays null and AddFilter raises its error for an invalid
    // filter.
    TExpTokenPtr Tree;
    for (int i = 0; i < NumberOfFields; ++i) {
        const TFieldDefinition &Field = *GetFieldDefinitionByPos(Fields[i]);
        auto Compare = std::make_unique<TExpToken>();
        Compare->TokenType = cursor::etCOMPARE;
        Compare->TokenOperator = cursor::eoEQ;
        Compare->DataType = ftBoolean;
        Compare->SetDataSize(2);
        Compare->CaseInsensitive = IsCaseInsensitive;
        auto FieldNode = std::make_unique<TExpToken>();
        FieldNode->TokenType = cursor::etFIELD;
        FieldNode->TokenOperator = cursor::eoFIELD;
        FieldNode->FieldName = Field.FieldName;
        VerifyFilterField(*FieldNode);
        auto Constant = std::make_unique<TExpToken>();
        Constant->TokenType = cursor::etCONST;
        Constant->TokenOperator = cursor::eoCONST;
        Constant->DataType = Field.DataType;
        Constant->SubType = Field.SubType;
        Constant->DataDecimals = Field.DataDecimals;
        const int32_t Size = FieldNode->DataSize() + (Field.DataType == ftString ? 1 : 0);
        Constant->SetValueBufferSize(std::max(Size, 1));
        Constant->SetDataSize(Size);
        bool Blank = false;
        // The value searched for comes from the given record; a blank field becomes a null
        // constant.
        GetField(Fields[i], RecordBuffer, Blank, Constant->Value());
        Constant->IsNull = Blank;
        // Only the last field may match in part, and only as a string that is not blank. With City
        // and Name and a length of 3, City must match in full and Name in its first 3 characters.
        if (Field.DataType == ftString && !Blank && i == NumberOfFields - 1)
            Compare->PartialLength = LastPartialLength;
        Compare->SetLeftExpToken(std::move(FieldNode));
        Compare->SetRightExpToken(std::move(Constant));
        if (!Tree) {
            Tree = std::move(Compare);
            continue;
        }
        auto And = std::make_unique<TExpToken>();
        And->TokenType = cursor::etBINARY;
        And->TokenOperator = cursor::eoAND;
        And->TokenLiteral = "AND";
        And->DataType = ftBoolean;
        And->SetDataSize(2);
        And->SetLeftExpToken(std::move(Tree));
        And->SetRightExpToken(std::move(Compare));
        Tree = std::move(And);
    }
    int32_t Handle = 0;
    // The released tree belongs to AddFilter from the call on, even if it fails. Passing true for
    // UseExisting puts this filter behind the cursor's own ones.
    AddFilter(nullptr, {}, Handle, false, IsCaseInsensitive, true, true, nullptr, true,
              Tree.release());
    bool Found = false;
    try {
        ActivateFilter(Handle);
        if (RecordCount() > 0) {
            GotoFirstRecord();
            // Both flags are cleared so that, after the two calls below, they tell whether a
            // matching record was reached.
            FBOF = FEOF = false;
            RefreshCurrentRecord(rdForward);
            VerifyCurrentRecord(rdForward);
            Found = !FEOF && !FBOF && PhysicalRecordNumber() != 0;
            if (Found && NewRecordBuffer)
                std::memcpy(NewRecordBuffer, FCurrentRecord->Buffer(),
                            static_cast<size_t>(FRecordSize));
        }
    } catch (...) {
        // Without this an error would leave the temporary filter in place and the cursor limited
        // to its matches.
        DropFilter(Handle);
        throw;
    }
    // Dropping the filter keeps the cursor on the record found.
    DropFilter(Handle);
    return Found;
}

} // namespace storage
