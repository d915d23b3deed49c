/*
 * Manages the life of a cursor over one table, which it borrows from its data directory on opening
 * and hands back on closing. Opening copies the table's field definitions, sizes the cursor's
 * record buffers to fit, then picks an index, sets range and filters and moves to the beginning.
 * While open, the cursor compares update stamps it remembers with those of the table to learn when
 * its range and position must be renewed. The rest answers how far to read ahead and forwards
 * progress, log and data-loss reports to callbacks that last until the cursor closes.
 */
#include "tables/cursor/data_cursor.h"

#include "tables/cursor/read_access.h"
#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"
#include "tables/storage/engine_errors.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/string_utils.h"

#include <algorithm>

namespace storage
{

namespace
{

constexpr size_t MaxTableNameLength = 60;
constexpr size_t MaxOriginLength = 100;

// The bare table name: no folder, no data-file extension, at most 60
// characters.
std::string BareTableName(const std::string &Value)
{
    std::string Name = TrimText(Value);
    const size_t Slash = Name.find_last_of("/\\:");
    if (Slash != std::string::npos)
        Name.erase(0, Slash + 1);
    // The extension goes before the length is cut. A 58-character name with a 4-character
    // extension has 62 characters and comes out whole; cutting to 60 first would leave half an
    // extension that no longer matches. The size test keeps the subtraction from wrapping on names
    // shorter than the extension.
    const std::string &Extension = GetDataEngine().DataExtension;
    if (Name.size() >= Extension.size() &&
        CompareTableName(Name.substr(Name.size() - Extension.size()), Extension) == 0)
        Name.erase(Name.size() - Extension.size());
    if (Name.size() > MaxTableNameLength)
        Name.resize(MaxTableNameLength);
    return Name;
}

std::string Cut(std::string Text, size_t Length)
{
    if (Text.size() > Length)
        Text.resize(Length);
    return Text;
}

} // namespace

TDataCursor::TDataCursor(TDataDirectory *Owner, bool) : FDataDirectory(Owner)
{
    if (FDataDirectory)
        FDataDirectory->AddDataCursor(this);
}

TDataCursor::~TDataCursor()
{
    // Deregistering leaves FDataDirectory set, because CloseCursor, reached through Reset, still
    // needs it to hand back the table.
    if (FDataDirectory)
        FDataDirectory->RemoveDataCursor(this);
    try {
        Reset();
    } catch (...) {
        // A destructor lets nothing escape; the table is given back anyway.
    }
}

void TDataCursor::Reset()
{
    CloseCursor(true);
    // CloseCursor leaves this bitmap alone, so it is emptied here.
    FFilterBitmap.SetBitCount(0);
}

// From here on the cursor neither deregisters itself nor hands a table back, and OpenCursor fails
// with ARCA_OSENOENT.
void TDataCursor::DetachFromDirectory()
{
    FDataDirectory = nullptr;
}

// ---- Names and errors

void TDataCursor::SetTableName(const std::string &Value)
{
    // An open cursor refuses the call even when the name would stay the same.
    if (FIsOpen)
        RaiseError(ARCA_TABLEOPEN);
    const std::string Name = BareTableName(Value);
    if (Name != FTableName)
        FTableName = Name;
}

void TDataCursor::SetErrorTableName(const std::string &Value)
{
    FErrorTableName = BareTableName(Value);
}

// The error name, when set, replaces the real table name in messages raised through RaiseError.
std::string TDataCursor::ProperTableName() const
{
    return FErrorTableName.empty() ? FTableName : FErrorTableName;
}

std::string TDataCursor::ProperDataDirectoryName() const
{
    return FDataDirectory ? FDataDirectory->ProperDataDirectoryName() : std::string();
}

void TDataCursor::RaiseError(uint16_t ErrorCode, const std::string &Field,
                             const std::string &Index) const
{
    GetDataEngine().RaiseError(ErrorCode, {}, {}, ProperDataDirectoryName(), ProperTableName(),
                               Field, Index);
}

void TDataCursor::CheckError(uint16_t ErrorCode, const std::string &ErrorMsg) const
{
    if (ErrorCode == ARCA_NONE)
        return;
    GetDataEngine().RaiseError(ErrorCode, {}, {}, ProperDataDirectoryName(), FTableName, {}, {},
                               ErrorMsg);
}

void TDataCursor::RaiseIndexCorrupt() const
{
    RaiseError(ARCA_INDEXCORRUPT);
}

// ---- Open and close

void TDataCursor::OpenCursor(bool, bool InitializeOnly)
{
    if (FIsOpen)
        return;
    // The code below goes through the directory pointer unchecked, so it relies on this call not
    // returning.
    if (!FDataDirectory)
        RaiseError(ARCA_OSENOENT);
    FFieldDefinitions.clear();
    FIndexPos = NoIndexLoadedPos;
    // With InitializeOnly the table pointer must already be set, since the steps below read
    // through it. The damage mode is Refuse for a normal open; a repair uses Mend or Report,
    // depending on FRepairMends.
    if (!InitializeOnly)
        FDataTable = FDataDirectory->OpenDataTable(FTableName, FErrorTableName, FExclusive,
                                                   FTemporary, FResultSet, FSourceTable,
                                                   FSystemOpen, !FRepairing && !FAlteringStructure,
                                                   !FRepairing    ? TDamageMode::Refuse
                                                   : FRepairMends ? TDamageMode::Mend
                                                                  : TDamageMode::Report);
    // Set before the try block, because CloseCursor returns early on a cursor that is not open and
    // the catch below could then not undo a half-finished open.
    FIsOpen = true;
    try {
        if (FDataTable->ReadOnly())
            FReadOnly = true;
        // Kept apart from FReadOnly because PerformChangeDetection skips its comparison for a
        // table marked read-only, not for every read-only cursor.
        FMarkedReadOnly = FDataTable->MarkedReadOnly();
        if (FMarkedReadOnly)
            FReadOnly = true;
        FLocaleID = FDataTable->LocaleID();
        FFieldCount = FDataTable->FieldCount();
        FRecordSize = FDataTable->RecordSize();
        // The stamps are taken before the cursor reads its position, so a change that arrives
        // during the rest of the opening still shows up as a difference later.
        SynchLastUpdateStamps();

        SetDefaultFieldMapping();

        FCurrentRecord = FDataTable->CreateRecord();
        FLastRecord = FDataTable->CreateRecord();
        FScratchRecord = FDataTable->CreateRecord();
        FHashRecord = FDataTable->CreateRecord();
        // SetDefaultFieldMapping ran while these four buffers were still null and so skipped them;
        // this call gives them the full size, computed fields included.
        SizeRecordBuffers();
        FCurrentPage = FDataTable->CreatePage(0);
        FCurrentPageSource = {};

        FCurKeyCounter = 1;
        FSequenceNumber = 1;
        FBeginSequenceNumber = 1;
        // Sequence numbers start at 1, so an empty table gives the range 1 to 0.
        FEndSequenceNumber = FDataTable->RecordCount();
        FRangeInEffect = false;
        FBeginBuffer.fill(0);
        FEndBuffer.fill(0);
        FFiltersInEffect = false;
        FFilterRecordCount = 0;
        FBOF = FEOF = false;

        if (FDataTable->MissingIndex()) {
            RebuildPrimaryIndex();
            // The end is read again because the count taken above dates from before the rebuild.
            FBeginSequenceNumber = 1;
            FEndSequenceNumber = FDataTable->RecordCount();
        }
        // A repair leaves the cursor open without choosing an index or a position.
        if (FRepairing)
            return;
        SwitchIndex(FSourceTable ? PhysicalOrderPos : 0);
        RefreshRangeAndFilters();
        SetToBegin();
    } catch (...) {
        CloseCursor(true);
        throw;
    }
}

// ---- Field mappings

void TDataCursor::SetFieldMapping(uint16_t NumberOfFields, const TFieldDefinition *FieldDefinitions)
{
    // The definitions are checked on a copy, and the copy is what gets stored. If the check
    // throws, the old mapping is still in place.
    std::vector<TFieldDefinition> Checked(FieldDefinitions, FieldDefinitions + NumberOfFields);
    CheckFieldDefinitions(false, NumberOfFields, true, Checked.data());
    FBlobBuffers.FreeObjects();
    FFieldDefinitions.clear();
    for (const TFieldDefinition &Field : Checked)
        FFieldDefinitions.push_back(std::make_unique<TFieldDefinition>(Field));
    FFieldCount = NumberOfFields;
    PlaceMappedFields();
}

void TDataCursor::SetDefaultFieldMapping()
{
    FBlobBuffers.FreeObjects();
    FFieldDefinitions.clear();
    FFieldCount = FDataTable->FieldCount();
    for (int Pos = 1; Pos <= FFieldCount; ++Pos) {
        // The cursor owns its copies, so the offsets PlaceMappedFields writes do not reach the
        // table's own definitions. Field positions count from 1.
        auto Copy = std::make_unique<TFieldDefinition>(*FDataTable->GetFieldDefinitionByPos(Pos));
        // A result set keeps the origins its definitions already carry; for other tables the
        // origin is this table and field, cut to 100 characters.
        if (!FResultSet) {
            Copy->FieldOrigin = Cut(FTableName + "." + Copy->FieldName, MaxOriginLength);
            Copy->OriginFieldNum = Copy->FieldNum;
            Copy->FieldDatabaseOrigin = Cut(FDataDirectory->Directory(), MaxOriginLength);
        }
        FFieldDefinitions.push_back(std::move(Copy));
    }
    PlaceMappedFields();
}

// Computed values live behind the stored record.
void TDataCursor::PlaceMappedFields()
{
    // Starting again from the stored size keeps repeated mappings from adding the computed fields
    // twice.
    FRecordSize = FDataTable->RecordSize();
    FHasAutoIncFields = FHasValidityChecks = FHasDefaultValues = FHasExpressionFields = false;
    for (const auto &Field : FFieldDefinitions) {
        if (Field->DataType == ftInteger && Field->SubType == fstAutoInc)
            FHasAutoIncFields = true;
        if (Field->Required || !Field->Minimum.empty() || !Field->Maximum.empty())
            FHasValidityChecks = true;
        if (!Field->Default.empty())
            FHasDefaultValues = true;
        // Each computed field takes its data size plus one byte. With a stored record of 100 bytes
        // and computed fields of 4 and 20 bytes, the offsets are 100 and 105 and the record grows
        // to 126.
        if (Field->ExpressionField) {
            Field->Offset = static_cast<uint16_t>(FRecordSize);
            FRecordSize += Field->DataSize + 1;
            FHasExpressionFields = true;
        }
    }
    SizeRecordBuffers();
}

void TDataCursor::SizeRecordBuffers()
{
    for (const auto *Record : {&FCurrentRecord, &FLastRecord, &FScratchRecord, &FHashRecord})
        if (*Record)
            (*Record)->SetSize(FRecordSize);
}

void TDataCursor::CloseCursor(bool FreeIfTemporary)
{
    // Runs even when the cursor itself is not open.
    FreeCachedUpdatesCursor();
    if (!FIsOpen)
        return;
    // Changed text-index parameters are written before the table is given
    // back; a failure still lets the cursor close.
    std::exception_ptr Failure;
    try {
        // This must come first, while the table pointer and buffers still exist.
        if (!FReadOnly)
            WriteTextIndexParams();
    } catch (...) {
        Failure = std::current_exception();
    }
    FFilterHandles.ClearObjects();
    FFilters.clear();
    FFilterKeys.clear();
    FScannedRecords.Clear();
    FBlobBuffers.FreeObjects();
    FFiltersInEffect = false;
    FRangeInEffect = false;
    FBeginBuffer.fill(0);
    FEndBuffer.fill(0);
    FCurrentRecord.reset();
    FLastRecord.reset();
    FScratchRecord.reset();
    FHashRecord.reset();
    FCurrentPage.reset();
    FCurKeyCounter = 0;
    FSequenceNumber = FBeginSequenceNumber = FEndSequenceNumber = FFilterRecordCount = 0;
    FBOF = FEOF = false;
    // The pointer is moved to a local so that the cursor already counts as closed when the
    // directory takes the table back, even if that call throws.
    TDataTable *Table = FDataTable;
    FDataTable = nullptr;
    FReadLocked = false;
    FWriteLocks = 0;
    FLocaleID = 0;
    FFieldDefinitions.clear();
    FFieldCount = 0;
    FRecordSize = 0;
    FHasAutoIncFields = FHasValidityChecks = FHasDefaultValues = FHasExpressionFields = false;
    FIndexPos = NoIndexLoadedPos;
    // Callbacks do not survive a close; they must be set again for the next open.
    SetSteppedProgressCallback(nullptr, nullptr);
    SetLogCallback(nullptr, nullptr);
    SetProgressCallback(nullptr, nullptr);
    SetDataLostCallback(nullptr, nullptr);
    FIsOpen = false;
    FTextParamsRead = false;
    // The result-set, source-table and system flags are not reset above, so the directory gets
    // them here as it did in OpenDataTable. A detached cursor only drops its pointer.
    if (Table && FDataDirectory)
        FDataDirectory->CloseDataTable(Table, FreeIfTemporary, FResultSet, FSourceTable,
                                       FSystemOpen);
    if (Failure)
        std::rethrow_exception(Failure);
}

// ---- Change detection and read access

void TDataCursor::SynchLastUpdateStamps()
{
    FLastDataUpdateStamp = FDataTable->LastDataUpdateStamp();
    FLastIndexUpdateStamp = FDataTable->LastIndexUpdateStamp();
    FLastBlobUpdateStamp = FDataTable->LastBlobUpdateStamp();
}

bool TDataCursor::PerformChangeDetection() const
{
    // Both cases skip the comparison and report no change.
    if (FExclusive || FMarkedReadOnly)
        return false;
    return FDataTable->LastDataUpdateStamp() != FLastDataUpdateStamp ||
           FDataTable->LastIndexUpdateStamp() != FLastIndexUpdateStamp ||
           FDataTable->LastBlobUpdateStamp() != FLastBlobUpdateStamp;
}

void TDataCursor::DetectChanges()
{
    if (!FNoCursorChangeDetection && PerformChangeDetection()) {
        // Stamps are renewed before the refresh, so a change that comes in meanwhile is noticed
        // next time. Range and filters come before the position, which is then found again within
        // them.
        SynchLastUpdateStamps();
        RefreshRangeAndFilters();
        RepositionCurrentRecord();
    }
}

void TDataCursor::BeginReadAccess()
{
    // Strict tables are read under a lock; for others a comparison of stamps is enough.
    if (FDataTable->StrictChangeDetection())
        ReadLockTable();
    else
        DetectChanges();
}

void TDataCursor::Refresh()
{
    TCursorReadAccess Access(*this, false);
    ReadLockTable();
}

// Does the work of DetectChanges without its tests, so it also acts on exclusive cursors and when
// change detection is switched off.
void TDataCursor::ForceRefresh()
{
    SynchLastUpdateStamps();
    RefreshRangeAndFilters();
    RepositionCurrentRecord();
}

// ---- What the table files ask

int32_t TDataCursor::GetReadAheadRecordCount(int32_t Limit, int Direction)
{
    // The current record counts as one, so the answer is at least 1 even if nothing follows.
    int32_t Count = 1;
    if (FScanBitmap) {
        // A filter's scan reads the records of its bitmap in ascending order.
        Count = CountBitRun(*FScanBitmap, FScanRecordNumber, Limit, rdForward);
    } else if (IsPhysicalNavigation()) {
        Count = CountPhysicalReadAhead(Limit, Direction);
    } else if (FCurrentPage && FCurKeyCounter >= 1 &&
               FCurKeyCounter <= FCurrentPage->NumberOfKeys()) {
        // The run of keys whose records follow each other on disk.
        const int Step = Direction == rdForward ? 1 : -1;
        // Neighbouring keys must point to record numbers that differ by exactly one step. If the
        // page's keys hold 7, 8, 9 and 12, going forward from 7 gives 3, and so does going
        // backward from 9.
        int32_t Previous = FCurrentPage->GetRecordNumber(FCurKeyCounter);
        Count = 1;
        for (int n = FCurKeyCounter + Step;
             Count < Limit && n >= 1 && n <= FCurrentPage->NumberOfKeys(); n += Step) {
            const int32_t Number = FCurrentPage->GetRecordNumber(n);
            if (Number != Previous + Step)
                break;
            Previous = Number;
            ++Count;
        }
    }
    // FReadAheadRecords is a floor here and can lift the result above Limit.
    const int32_t Result = std::max(Count, FReadAheadRecords);
    ++FTotalReadAheads;
    FTotalSizeReadAheads += Result;
    return Result;
}

int32_t TDataCursor::CountPhysicalReadAhead(int32_t Limit, int Direction) const
{
    // With the bitmap emptied by Reset there are no bits to walk and the answer is 1.
    return CountBitRun(FFilterBitmap, FCurRecordNumber, Limit, Direction);
}

int32_t TDataCursor::CountBitRun(const TDataBitmap &Bitmap, int32_t Current, int32_t Limit,
                                 int Direction)
{
    // Short gaps are read across rather than ending the run. With Limit 8 the gap may be 4: if
    // bits 1, 2 and 7 are set, starting at 1 passes over 3 to 6 and returns 3. The result counts
    // the set bits, not the distance covered.
    const int32_t MaxGap = Limit / 4 + 2;
    const int32_t Last = Bitmap.BitCount();
    const int Step = Direction == rdForward ? 1 : -1;
    int32_t Count = 1;
    int32_t Gap = 0;
    for (int32_t n = Current + Step; n >= 1 && n <= Last && Count < Limit; n += Step) {
        if (Bitmap.BitSet(n)) {
            ++Count;
            Gap = 0;
        } else if (++Gap > MaxGap) {
            break;
        }
    }
    return Count;
}

int32_t TDataCursor::GetReadAheadBlockCount(int32_t Limit)
{
    // Here the cursor's setting is held down to Limit, unlike the record count above.
    return std::min(Limit, FReadAheadBlocks);
}

// ---- Callbacks of long operations

void TDataCursor::SetSteppedProgressCallback(void *ClientData, pSteppedProgressCallback Callback)
{
    FSteppedProgressClientData = ClientData;
    FSteppedProgressCallback = Callback;
}

void TDataCursor::SetLogCallback(void *ClientData, pLogCallback Callback)
{
    FLogClientData = ClientData;
    FLogCallback = Callback;
}

void TDataCursor::SetProgressCallback(void *ClientData, pProgressCallback Callback)
{
    FProgressClientData = ClientData;
    FProgressCallback = Callback;
}

void TDataCursor::SetDataLostCallback(void *ClientData, pDataLostCallback Callback)
{
    FDataLostClientData = ClientData;
    FDataLostCallback = Callback;
}

void TDataCursor::DoSteppedProgress(const std::string &Step, uint16_t PercentDone)
{
    if (FSteppedProgressCallback)
        FSteppedProgressCallback(FSteppedProgressClientData, Step, PercentDone);
}

void TDataCursor::DoLog(const std::string &Message)
{
    if (FLogCallback)
        FLogCallback(FLogClientData, Message);
}

void TDataCursor::DoProgress(uint16_t PercentDone)
{
    if (FProgressCallback)
        FProgressCallback(FProgressClientData, PercentDone);
}

void TDataCursor::DoDataLost(uint8_t Cause, const std::string &ContextInfo, bool &Continue,
                             bool &StopAsking)
{
    // Without a callback, Continue and StopAsking keep the values the caller put in, so the caller
    // must set them beforehand.
    if (FDataLostCallback)
        FDataLostCallback(FDataLostClientData, Cause, ContextInfo, Continue, StopAsking);
}

// Swaps the client data only where a callback is set, including callback filters, whose client
// data is held in the filter itself.
void TDataCursor::CheckCallbacks(void *NewClientData)
{
    if (FSteppedProgressCallback)
        FSteppedProgressClientData = NewClientData;
    if (FLogCallback)
        FLogClientData = NewClientData;
    if (FProgressCallback)
        FProgressClientData = NewClientData;
    if (FDataLostCallback)
        FDataLostClientData = NewClientData;
    for (const auto &Filter : FFilters)
        if (Filter->IsCallbackFilter)
            Filter->ClientData = NewClientData;
}

uint16_t TDataCursor::ProgressPercent() const
{
    // A cursor without a table reports 100, as finished.
    return FDataTable ? FDataTable->DataSession()->ProgressPercent() : 100;
}

} // namespace storage
