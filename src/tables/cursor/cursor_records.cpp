// Preparing, checking and writing records: defaults, validity checks,
// AUTOINC values, record IDs, the record hash that reveals changes by
// others, reading a record for editing, and the three writes with their
// triggers, locks, key checks, keys of every index and the error callback
// that may retry a failed write.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/os_wrappers.h"
#include "tables/storage/values/string_utils.h"
#include "tables/storage/values/value_texts.h"

#include "base/little_endian.h"

#include <cmath>
#include <cstring>

using namespace base;

namespace storage
{

namespace
{

// The top of the signed 32-bit range. A last counter equal to it is what AdvancedCounter takes as
// the mark of a wrap.
constexpr int32_t MaxCounter = 2147483647;

// The counter after a value was stored: a counter at its end follows the
// value (it wrapped), otherwise it never goes back.
int32_t AdvancedCounter(int32_t Last, int32_t Value)
{
    // With Last 10, a value of 7 leaves 10 and a value of 25 gives 25. With Last at MaxCounter a
    // value of 1 gives 1, where the larger of the two would hold the counter at its end.
    return Last == MaxCounter ? Value : std::max(Last, Value);
}

bool IsAutoInc(const TFieldDefinition &Field)
{
    return Field.DataType == ftInteger && Field.SubType == fstAutoInc;
}

// The stored form of a default text; false when the text says nothing of
// this type.
bool DefaultValue(const TFieldDefinition &Field, const std::string &Default, uint8_t *Value)
{
    // The trimmed upper-case copy serves only to recognise the CURRENT_ keywords, so "
    // current_date " counts as one. The conversions below get the text as it was given.
    std::string Upper = TrimText(Default);
    LocaleUpperCase(0, Upper);
    switch (Field.DataType) {
    case ftString: {
        const std::string Text = Upper == "CURRENT_GUID" ? NewGUIDString() : Default;
        // Copies at most DataSize - 1 bytes and writes no terminator, so the caller has to pass a
        // zeroed buffer. With a DataSize of 11, ten characters are kept.
        std::memcpy(Value, Text.data(), std::min<size_t>(Text.size(), Field.DataSize - 1u));
        return true;
    }
    case ftDate:
        if (Upper == "CURRENT_DATE") {
            // Dropping the fraction of the day leaves the date alone.
            PutDateTime(Value, ftDate, std::trunc(Now()));
            return true;
        }
        return StrToNativeDateTime(Default, ftDate, Value);
    case ftTime:
        if (Upper == "CURRENT_TIME") {
            // The clock is read once. Two readings on either side of midnight would subtract the
            // wrong day from the time.
            const TDateTime Moment = Now();
            PutDateTime(Value, ftTime, Moment - std::trunc(Moment));
            return true;
        }
        return StrToNativeDateTime(Default, ftTime, Value);
    case ftTimeStamp:
        if (Upper == "CURRENT_TIMESTAMP" || Upper == "CURRENT_DATE" || Upper == "CURRENT_TIME") {
            // A timestamp takes all three keywords: the full moment, the date at midnight, or the
            // time with no day part.
            const TDateTime Moment = Now();
            const TDateTime Stamp = Upper == "CURRENT_TIMESTAMP" ? Moment
                                    : Upper == "CURRENT_DATE"    ? std::trunc(Moment)
                                                                 : Moment - std::trunc(Moment);
            PutDateTime(Value, ftTimeStamp, Stamp);
            return true;
        }
        return StrToNativeDateTime(Default, ftTimeStamp, Value);
    case ftBoolean:
        putU16(Value, AnsiStrToBoolean(Default) ? 1 : 0);
        return true;
    case ftSmallInt:
        putI16(Value, static_cast<int16_t>(StrToInteger(Default)));
        return true;
    case ftInteger:
        putI32(Value, StrToInteger(Default));
        return true;
    case ftWord:
        putU16(Value, static_cast<uint16_t>(StrToInteger(Default)));
        return true;
    case ftFloat:
        putF64(Value, AnsiStrToFloat(Default));
        return true;
    case ftBcd: {
        TBcd Bcd;
        // The text goes through a currency value, and the field's own number of decimals shapes
        // the BCD that is stored.
        CurrencyToBcd(Field.Decimals, Bcd, AnsiStrToCurr(Default));
        EncodeBcd(Bcd, Value);
        return true;
    }
    case ftLargeInt:
        putI64(Value, StrToLargeInt(Default));
        return true;
    default:
        return true;
    }
}

// Negative, 0 or positive: a stored value against a limit text; 0 for the
// types without an order.
int CompareWithLimit(const TFieldDefinition &Field, const uint8_t *Value, bool HasValue,
                     const std::string &Limit, int32_t LocaleID)
{
    // Compares instead of subtracting, so values far apart cannot overflow and flip the sign.
    const auto Sign = [](auto A, auto B) { return A < B ? -1 : (A > B ? 1 : 0); };
    switch (Field.DataType) {
    case ftString: {
        // A string without a value is compared as the empty string. The length is bounded by
        // DataSize, so the scan cannot run into the next field when no zero byte is found.
        const std::string Text =
            HasValue ? std::string(reinterpret_cast<const char *>(Value),
                                   strnlen(reinterpret_cast<const char *>(Value), Field.DataSize))
                     : std::string();
        return CompareLocaleStr(LocaleID, Text.c_str(), Limit.c_str(), false, 0);
    }
    case ftDate:
    case ftTime:
    case ftTimeStamp: {
        uint8_t Stored[8] = {};
        // A limit that does not read as a date or time gives 0, which is neither below a minimum
        // nor above a maximum. The number types rely on EConvertError for this, which
        // CheckRecordValidity catches.
        if (!StrToNativeDateTime(Limit, Field.DataType, Stored))
            return 0;
        return Sign(GetDateTime(Value, Field.DataType), GetDateTime(Stored, Field.DataType));
    }
    case ftBoolean:
        // False orders below true, and a stored value other than 0 counts as true.
        return Sign(getU16(Value) != 0, AnsiStrToBoolean(Limit));
    case ftSmallInt:
        // The value is widened rather than the limit narrowed: a limit of 40000 stays 40000 and
        // does not become -25536.
        return Sign(static_cast<int32_t>(getI16(Value)), StrToInteger(Limit));
    case ftInteger:
        return Sign(getI32(Value), StrToInteger(Limit));
    case ftWord:
        return Sign(static_cast<int32_t>(getU16(Value)), StrToInteger(Limit));
    case ftFloat:
        return Sign(getF64(Value), AnsiStrToFloat(Limit));
    case ftBcd: {
        TBcd Bcd;
        DecodeBcd(Value, Bcd);
        return Sign(BcdToCurrency(Bcd), AnsiStrToCurr(Limit));
    }
    case ftLargeInt:
        return Sign(getI64(Value), StrToLargeInt(Limit));
    default:
        return 0;
    }
}

} // namespace

// ---- Preparing records

void TDataCursor::ClearRecord(uint8_t *RecordBuffer) const
{
    // Zeroing also resets the flag byte in front of each field's value, so every field reads as
    // having no value.
    std::memset(RecordBuffer, 0, static_cast<size_t>(FRecordSize));
}

// Starts from a record without values and puts in the defaults the definitions give. BLOB fields
// get none, and a table without defaults skips the loop.
void TDataCursor::InitRecord(uint8_t *RecordBuffer)
{
    ClearRecord(RecordBuffer);
    if (!FHasDefaultValues)
        return;
    for (int Pos = 1; Pos <= FDataTable->FieldCount(); ++Pos) {
        const TFieldDefinition &Field = PhysicalField(Pos);
        if (Field.Default.empty() || Field.DataType == ftBlob)
            continue;
        // A fresh zeroed buffer for each field ends a short default text with zeros and keeps the
        // previous field's bytes out. It has room for 8 bytes even when the field is smaller.
        std::vector<uint8_t> Value(std::max<size_t>(Field.DataSize, 8) + 1, 0);
        try {
            if (DefaultValue(Field, Field.Default, Value.data()))
                PutField(Pos, RecordBuffer, Value.data());
        } catch (const EConvertError &) {
            // A default that does not read as the field's type leaves the
            // field empty; the definition checks refuse such texts.
        }
    }
}

// Raises for the first field, in physical order, that is missing or out of its limits, and changes
// nothing in the record. Both writes call it on the scratch copy before anything is stored.
void TDataCursor::CheckRecordValidity(const uint8_t *RecordBuffer)
{
    for (int Pos = 1; Pos <= FDataTable->FieldCount(); ++Pos) {
        const TFieldDefinition &Field = PhysicalField(Pos);
        if (!Field.Required && Field.Minimum.empty() && Field.Maximum.empty())
            continue;
        // The byte at the field's offset is its flag, 0 for no value; the value itself starts one
        // byte later.
        const bool HasValue = RecordBuffer[Field.Offset] != 0;
        if (Field.Required && !HasValue)
            RaiseError(ARCA_REQDERR, Field.FieldName);
        // An empty field passes its limits, except a string, which is compared as "". An empty
        // string field can therefore fall below a minimum of "A" though it is not required.
        if (!HasValue && Field.DataType != ftString)
            continue;
        const uint8_t *Value = RecordBuffer + Field.Offset + 1;
        try {
            // Limits are inclusive: a value equal to the minimum or maximum compares as 0 and
            // passes.
            if (!Field.Minimum.empty() &&
                CompareWithLimit(Field, Value, HasValue, Field.Minimum, FLocaleID) < 0)
                RaiseError(ARCA_MINVALERR, Field.FieldName);
            if (!Field.Maximum.empty() &&
                CompareWithLimit(Field, Value, HasValue, Field.Maximum, FLocaleID) > 0)
                RaiseError(ARCA_MAXVALERR, Field.FieldName);
        } catch (const EConvertError &) {
            // A limit that is not a value of the type limits nothing.
        }
    }
}

// Works in two phases. With Increment false it fills empty AUTOINC fields with the next number but
// leaves the table's counter alone; with true, after the record is stored, it moves the counter. A
// record refused in between uses up no number.
void TDataCursor::SetAutoIncFields(uint8_t *RecordBuffer, bool Increment)
{
    for (int Pos = 1; Pos <= FDataTable->FieldCount(); ++Pos) {
        const TFieldDefinition &Field = PhysicalField(Pos);
        if (!IsAutoInc(Field))
            continue;
        uint8_t *Flag = RecordBuffer + Field.Offset;
        if (!Increment) {
            // A value supplied by the caller is kept. With a last ID of 41, an empty field gets 42
            // and its flag is set so that it counts as filled.
            if (*Flag == 0) {
                putI32(Flag + 1, IncWrap(FDataTable->GetLastAutoIncID()));
                *Flag = 1;
            }
            continue;
        }
        // The field's value decides, not a plain step of one: after 41, a stored 42 gives 42, a
        // supplied 100 gives 100, and a supplied 5 leaves 41.
        const int32_t Last = AdvancedCounter(FDataTable->GetLastAutoIncID(), getI32(Flag + 1));
        FDataTable->SetLastAutoIncID(Last);
        FDataTable->DataSession()->SetSessionLastAutoInc(Last);
    }
}

// Has the same two phases as SetAutoIncFields: the next ID goes into the record first, and the
// table's counter follows once the record is stored. With FSuppressRecordIDs the first phase
// leaves the ID already in the buffer.
void TDataCursor::SetRecordID(uint8_t *RecordBuffer, bool Increment)
{
    if (!Increment) {
        if (!FSuppressRecordIDs)
            PutRecordID(IncWrap(FDataTable->GetLastRecordID()), RecordBuffer);
        return;
    }
    FDataTable->SetLastRecordID(
        AdvancedCounter(FDataTable->GetLastRecordID(), GetRecordID(RecordBuffer)));
}

// The digest leaves out the header, so a change of status there does not look like a change of
// data. The writes compare these digests to tell whether the stored record is still the one that
// was read.
TMD5Digest TDataCursor::CalcRecordHash(const uint8_t *RecordBuffer)
{
    const int Size = FDataTable->RecordSize();
    if (!FDataTable->HasBlobs() && !FResultSet)
        return MD5DigestOfBuffer(RecordBuffer + RecordHeaderSize,
                                 static_cast<size_t>(Size - RecordHeaderSize));
    // BLOB and hidden fields stay zero in the work record, at unchanged offsets. The digest
    // therefore holds whatever the later BLOB steps of a write put into those fields.
    uint8_t *Work = FHashRecord->Buffer();
    // The work record is shared between calls; bytes left from an earlier one would change the
    // digest.
    std::memset(Work, 0, static_cast<size_t>(FRecordSize));
    for (int Pos = 1; Pos <= FDataTable->FieldCount(); ++Pos) {
        const TFieldDefinition &Field = PhysicalField(Pos);
        if (Field.DataType == ftBlob || Field.Hidden)
            continue;
        std::memcpy(Work + Field.Offset, RecordBuffer + Field.Offset, Field.DataSize + 1u);
    }
    return MD5DigestOfBuffer(Work + RecordHeaderSize, static_cast<size_t>(Size - RecordHeaderSize));
}

// ---- Reading for editing

uint16_t TDataCursor::GetCurrentRecord(uint8_t *RecordBuffer, bool LockIt)
{
    // With LockIt, RecordBuffer is input as well as output: it must hold the record as read
    // before, because its hash is compared with the refreshed one.
    TCursorReadAccess Access(*this);
    const int32_t Number = PhysicalRecordNumber();
    if (LockIt && Number != 0) {
        // Keeps the record as it was before editing. ModifyRecord later compares its hash under
        // optimistic locking and hands it to the triggers as the old record.
        std::memcpy(FLastRecord->Buffer(), FCurrentRecord->Buffer(),
                    static_cast<size_t>(FRecordSize));
        const bool Pessimistic = FDataTable->DataSession()->LockProtocol() == lpPessimistic;
        // The lock comes before the refresh, so the record cannot be changed by others between the
        // new reading and the lock.
        if (Pessimistic)
            LockRecord(Number);
        if (!FExclusive) {
            RefreshCurrentRecord(rdNone);
            // Others have interfered if the refresh left the cursor on a different record, if the
            // slot is now free, or if the hash differs from the one the caller read.
            const bool Changed =
                PhysicalRecordNumber() != Number ||
                GetRecordStatus(FCurrentRecord->Buffer()) == rsFree ||
                !(GetRecordHash(RecordBuffer) == GetRecordHash(FCurrentRecord->Buffer()));
            if (Changed) {
                // No edit follows the error, so nothing later would release this lock.
                if (Pessimistic)
                    UnlockRecord(Number);
                RaiseError(ARCA_KEYORRECDELETED);
            }
        }
    }
    // Both flags together mean there is no record at all, and so must be tested before either one
    // alone. The buffer is cleared so that no old values pass for a record.
    if (FBOF && FEOF) {
        ClearRecord(RecordBuffer);
        return ARCA_NOCURRREC;
    }
    if (FBOF || FEOF) {
        ClearRecord(RecordBuffer);
        return FBOF ? ARCA_BOF : ARCA_EOF;
    }
    std::memcpy(RecordBuffer, FCurrentRecord->Buffer(), static_cast<size_t>(FRecordSize));
    return ARCA_NONE;
}

// Builds a new record from the values of the current one. AUTOINC fields stay empty, so that
// AppendRecord numbers the copy afresh, and the header stays zero.
uint16_t TDataCursor::CloneCurrentRecord(uint8_t *RecordBuffer)
{
    TCursorReadAccess Access(*this);
    RefreshCurrentRecord(rdNone);
    VerifyCurrentRecord(rdNone);
    // Here the caller's buffer is left untouched, unlike in GetCurrentRecord, which clears it.
    if ((FBOF && FEOF) || PhysicalRecordNumber() == 0)
        return ARCA_NOCURRREC;
    ClearRecord(RecordBuffer);
    const uint8_t *Current = FCurrentRecord->Buffer();
    // Walks the cursor's own field list, while the other loops over fields here take the table's
    // physical ones.
    for (int Pos = 1; Pos <= FFieldCount; ++Pos) {
        const TFieldDefinition &Field = *GetFieldDefinitionByPos(Pos);
        if (IsAutoInc(Field) || Current[Field.Offset] == 0)
            continue;
        std::memcpy(RecordBuffer + Field.Offset, Current + Field.Offset, Field.DataSize + 1u);
    }
    return ARCA_NONE;
}

// ---- Writes

void TDataCursor::CheckNotReadOnly() const
{
    if (FReadOnly)
        RaiseError(ARCA_OSEACCES);
}

void TDataCursor::CallTrigger(uint8_t TriggerType, uint8_t *OldRecord, uint8_t *Record,
                              int32_t Number)
{
    if (FSuppressTriggers)
        return;
    // The engine takes the new record before the old one, the reverse of this method's order.
    GetDataEngine().Trigger(TriggerType, FDataTable->DataSession(), FDataDirectory, this, Number,
                            Record, OldRecord);
}

// Runs Write until it succeeds or the error handler stops asking for a retry. A retry repeats the
// whole of Write, its before-trigger included.
template <class TWrite>
void TDataCursor::WriteWithErrorCallback(uint8_t ErrorType, uint8_t *RecordBuffer,
                                         int32_t RecordNumber, TWrite Write)
{
    for (;;) {
        try {
            Write();
            return;
        } catch (const EAbort &) {
            // An abort is a deliberate stop and goes on without being offered to the error
            // handler.
            throw;
        } catch (...) {
            if (FSuppressTriggers)
                throw;
            // A handler that sets no response leaves erFail, and the original exception goes on to
            // the caller.
            uint8_t Response = erFail;
            GetDataEngine().Error(ErrorType, FDataTable->DataSession(), FDataDirectory, this,
                                  RecordNumber, RecordBuffer, std::current_exception(), Response);
            if (Response == erRetry)
                continue;
            if (Response == erAbort)
                throw EAbort();
            throw;
        }
    }
}

// Raises on the first unique index that already holds the record's key. It runs before anything is
// written, so a duplicate changes neither records nor keys. It leaves another index active, which
// the closing steps of the callers put right.
void TDataCursor::CheckKeysUnique(const uint8_t *RecordBuffer, const uint8_t *OldRecordBuffer)
{
    TKeyBuffer Key{};
    TKeyBuffer OldKey{};
    // Position 0 is an index too, hence the bound that includes IndexCount().
    for (int Pos = 0; Pos <= IndexCount(); ++Pos) {
        if (!FDataTable->GetIndexDefinition(Pos).KeyUnique)
            continue;
        SwitchIndex(static_cast<uint8_t>(Pos));
        GetKeyValues(RecordBuffer, Key.data());
        if (OldRecordBuffer) {
            GetKeyValues(OldRecordBuffer, OldKey.data());
            // An update that keeps its key must skip the search, which would find the record's own
            // entry: 5 kept as 5 is passed over, while 5 changed to 8 looks for 8.
            if (CompareKeys(Key.data(), OldKey.data(), FKeySize) == 0)
                continue;
        }
        if (KeyExists(Key.data()))
            RaiseDuplicateKey();
    }
}

namespace
{

// Runs the closing steps of a write whatever happened to it.
template <class TFinal> class TFinally
{
public:
    explicit TFinally(TFinal Final) : FFinal(std::move(Final)) {}
    // Destructors are noexcept by default, and an exception from the closing steps would end the
    // program. On the normal path such a failure has to reach WriteWithErrorCallback.
    ~TFinally() noexcept(false)
    {
        // The count is compared with the one at construction, not with 0, so a write that itself
        // runs during the unwinding of an older exception is not taken for a failed one.
        if (std::uncaught_exceptions() > FExceptions) {
            try {
                FFinal();
            } catch (...) {
                // The write's own failure is the one that counts.
            }
        } else {
            FFinal();
        }
    }
    // A copy would run the closing steps twice.
    TFinally(const TFinally &) = delete;
    TFinally &operator=(const TFinally &) = delete;

private:
    TFinal FFinal;
    int FExceptions = std::uncaught_exceptions();
};

} // namespace

// Prepares and checks the record in a scratch copy, then takes a slot, stores the record and adds
// keys, text words and BLOBs. The cursor ends up on the new record, and RecordBuffer receives its
// number.
void TDataCursor::AppendRecord(uint8_t *RecordBuffer, bool RefreshFilter, bool SetRecordHash,
                               bool SkipKeyChecks, bool SkipAutoInc, bool CopyRecordNo)
{
    CheckNotReadOnly();
    WriteWithErrorCallback(etInsert, RecordBuffer, -1, [&] {
        FLastRecord->Initialize(0);
        CallTrigger(ttBeforeInsert, FLastRecord->Buffer(), RecordBuffer, -1);
        // Taken after the before-trigger, which thus runs without this write access. Access is
        // declared before Final and so outlives it: the closing steps still run under it.
        TCursorWriteAccess Access(*this);
        const int32_t Number = FDataTable->GetNextFreeRecordNumber();
        const uint8_t SavedIndex = FIndexPos;
        bool Locked = false;
        // Stays 0 until a slot is allocated, which tells the closing steps whether there is a new
        // record to fit into the range and filters.
        int32_t Stored = 0;
        // Points into the caller's buffer, so the closing steps must reset it before that buffer
        // can go away.
        FBlobWriteRecord = RecordBuffer;
        TFinally Final([&] {
            FBlobWriteRecord = nullptr;
            if (Locked)
                UnlockRecord(Number);
            // The key loops switch through the indexes; the caller's index has to be back before
            // the range and filters are refreshed.
            SwitchIndex(SavedIndex);
            if (RefreshFilter) {
                if (Stored != 0)
                    RefreshRangeAndFilterUpdate(Stored, true);
                else
                    RefreshRangeAndFilters();
                RepositionCurrentRecord();
            }
            FLastRecord->Initialize(0);
        });
        // Locked is set only when this call takes the lock, so the closing steps do not release
        // one that was already held.
        if (!FExclusive && !FMarkedReadOnly && !FDataTable->RecordIsLocked(Number)) {
            LockRecord(Number);
            Locked = true;
        }
        uint8_t *Scratch = FScratchRecord->Buffer();
        std::memcpy(Scratch, RecordBuffer, static_cast<size_t>(FRecordSize));
        PutRecordStatus(FCachedUpdates ? rsCachedUpdate : rsActive, Scratch);
        if (!CopyRecordNo)
            PutRecordNo(0, Scratch);
        // Has to precede the checks, the hash and the keys: a required AUTOINC field would
        // otherwise count as empty, and its number would be missing from the digest and the keys.
        if (!SkipAutoInc)
            SetAutoIncFields(Scratch, false);
        if (FHasValidityChecks)
            CheckRecordValidity(Scratch);
        SetRecordID(Scratch, false);
        if (SetRecordHash)
            PutRecordHash(CalcRecordHash(Scratch), Scratch);
        if (!SkipKeyChecks)
            CheckKeysUnique(Scratch, nullptr);

        // The table changes from here on, which is why the validity and key checks stand above.
        TRecord *Record = AllocateRecord();
        Stored = Record->Number();
        // A reused slot hands its BLOB chains to the new record.
        if (FDataTable->HasBlobs())
            CopyBlobBlocks(Record->Buffer(), Scratch, true);
        Record->CopyBuffer(Scratch);
        PutRecord(Record);
        FDataTable->IncRecordCount();
        // Only now, with the record stored, do the AUTOINC and record ID counters move.
        SetAutoIncFields(Scratch, true);
        SetRecordID(Scratch, true);
        TKeyBuffer Key{};
        for (int Pos = 0; Pos <= IndexCount() && !FKeysAddedLater; ++Pos) {
            SwitchIndex(static_cast<uint8_t>(Pos));
            GetKeyValues(Scratch, Key.data());
            AddKey(Key.data(), Stored);
        }
        // The scratch copy carries the real slot number during the BLOB and text index steps. The
        // number meant for storage, 0 or the copied one, is put back before the record is written
        // again.
        const int32_t StoredNo = GetRecordNo(Scratch);
        PutRecordNo(Stored, Scratch);
        // The BLOBs the new record holds take its slot's chains first, so
        // that all of them count as modified for its text words.
        if (FDataTable->HasBlobs())
            UpdateBlobBlocks(Scratch, true, true);
        if (HasTextIndex())
            AddNewRecordTextIndexWords(Scratch);
        if (FDataTable->HasBlobs()) {
            // Writing the BLOBs works on the scratch copy, so the record stored earlier is
            // replaced by its final form.
            WriteRecordBlobs(Scratch);
            Record = FetchRecord(Stored);
            PutRecordNo(StoredNo, Scratch);
            Record->CopyBuffer(Scratch);
            PutRecord(Record);
        }
        // Places the cursor on the new record without reading it back; the buffer, the record
        // object and FCurRecordNumber must all name the same slot.
        std::memcpy(FCurrentRecord->Buffer(), Scratch, static_cast<size_t>(FRecordSize));
        PutRecordNo(Stored, FCurrentRecord->Buffer());
        FCurrentRecord->SetNumber(Stored);
        FCurRecordNumber = Stored;
        PutRecordNo(Stored, RecordBuffer);
        // A table rebuilt with its keys added later is written whole when
        // it is complete.
        if (!FKeysAddedLater)
            FlushBuffers({.ForceDataHeader = true, .ForceIndexHeader = true});
        // Runs before the closing steps, while the write access and a lock taken above are still
        // held.
        CallTrigger(ttAfterInsert, FLastRecord->Buffer(), FCurrentRecord->Buffer(), Stored);
    });
}

// Replaces the cursor's current record. It expects GetCurrentRecord to have been called with
// LockIt, which fills FLastRecord: under optimistic locking its hash must still match the stored
// record.
void TDataCursor::ModifyRecord(uint8_t *RecordBuffer, bool UnlockIt, bool RefreshFilter,
                               bool SkipKeyChecks)
{
    CheckNotReadOnly();
    const int32_t Number = PhysicalRecordNumber();
    if (Number == 0)
        RaiseError(ARCA_NOCURRREC);
    WriteWithErrorCallback(etUpdate, RecordBuffer, Number, [&] {
        CallTrigger(ttBeforeUpdate, FLastRecord->Buffer(), RecordBuffer, Number);
        TCursorWriteAccess Access(*this);
        const uint8_t SavedIndex = FIndexPos;
        const bool Pessimistic = FDataTable->DataSession()->LockProtocol() == lpPessimistic;
        bool Locked = false;
        FBlobWriteRecord = RecordBuffer;
        TFinally Final([&] {
            FBlobWriteRecord = nullptr;
            if (Locked)
                UnlockRecord(Number);
            SwitchIndex(SavedIndex);
            if (RefreshFilter) {
                RefreshRangeAndFilterUpdate(Number, true);
                RepositionCurrentRecord();
            }
            // Must come before FLastRecord is cleared, because it works on that record's buffer.
            if (!FSuppressTriggers)
                ReleaseBlobBuffers(FLastRecord->Buffer(), true);
            FLastRecord->Initialize(0);
        });
        TRecord *Record = FetchRecord(Number);
        std::vector<uint8_t> Old(static_cast<size_t>(FRecordSize));
        // A private copy of the stored record outlives PutRecord and supplies the old keys, the
        // old text words and the record ID.
        CopyStoredRecord(Old.data(), Record->Buffer());
        PutRecord(Record);
        // Without a lock since the reading, the hash kept then is compared with the stored one
        // now, and the record is locked just for the write.
        if (!Pessimistic && !FExclusive) {
            if (Old[0] == rsFree ||
                !(GetRecordHash(FLastRecord->Buffer()) == GetRecordHash(Old.data())))
                RaiseError(ARCA_KEYORRECDELETED);
            if (!FMarkedReadOnly && !FDataTable->RecordIsLocked(Number)) {
                LockRecord(Number);
                Locked = true;
            }
        } else if (Old[0] == rsFree) {
            // With a pessimistic lock or exclusive use the hashes are not compared; only a freed
            // slot is refused.
            RaiseError(ARCA_KEYORRECDELETED);
        }
        uint8_t *Scratch = FScratchRecord->Buffer();
        std::memcpy(Scratch, RecordBuffer, static_cast<size_t>(FRecordSize));
        // A cached-updates copy keeps the number and hash of the source
        // record, by which the change is applied to the source later.
        PutRecordStatus(FCachedUpdates ? rsCachedUpdate : rsActive, Scratch);
        PutRecordNo(FCachedUpdates ? GetRecordNo(Old.data()) : Number, Scratch);
        if (FHasValidityChecks)
            CheckRecordValidity(Scratch);
        // The ID comes from the stored record, so an edit of the buffer cannot change it.
        if (!FSuppressRecordIDs)
            PutRecordID(GetRecordID(Old.data()), Scratch);
        if (!FCachedUpdates)
            PutRecordHash(CalcRecordHash(Scratch), Scratch);
        if (!SkipKeyChecks)
            CheckKeysUnique(Scratch, Old.data());

        Record = FetchRecord(Number);
        Record->CopyBuffer(Scratch);
        PutRecord(Record);
        SetRecordID(Scratch, true);
        bool KeysChanged = false;
        TKeyBuffer OldKey{};
        TKeyBuffer NewKey{};
        for (int Pos = 0; Pos <= IndexCount(); ++Pos) {
            SwitchIndex(static_cast<uint8_t>(Pos));
            GetKeyValues(Old.data(), OldKey.data());
            GetKeyValues(Scratch, NewKey.data());
            // An index whose key bytes are unchanged is left alone. When no key differs and there
            // is no text index, KeysChanged stays false and the index header is not forced out.
            if (std::memcmp(OldKey.data(), NewKey.data(), FKeySize) == 0)
                continue;
            ReplaceKey(OldKey.data(), NewKey.data(), Number);
            KeysChanged = true;
        }
        if (HasTextIndex()) {
            UpdateTextIndexWords(Scratch, Old.data());
            KeysChanged = true;
        }
        if (FDataTable->HasBlobs()) {
            WriteRecordBlobs(Scratch);
            Record = FetchRecord(Number);
            Record->CopyBuffer(Scratch);
            PutRecord(Record);
        }
        std::memcpy(FCurrentRecord->Buffer(), Scratch, static_cast<size_t>(FRecordSize));
        FlushBuffers({.ForceDataHeader = true, .ForceIndexHeader = KeysChanged});
        CallTrigger(ttAfterUpdate, FLastRecord->Buffer(), FCurrentRecord->Buffer(), Number);
        // Ends the lock taken by GetCurrentRecord. A failed write does not get here, so the record
        // stays locked for another attempt or for CancelRecord.
        if (UnlockIt && Pessimistic && !FExclusive && !FMarkedReadOnly &&
            FDataTable->RecordIsLocked(Number))
            UnlockRecord(Number);
    });
}

// Ends an edit begun by GetCurrentRecord without writing: a pessimistic lock is released and the
// kept old record is cleared.
void TDataCursor::CancelRecord()
{
    const int32_t Number = PhysicalRecordNumber();
    if (FDataTable->DataSession()->LockProtocol() == lpPessimistic && !FExclusive &&
        !FMarkedReadOnly && Number != 0 && FDataTable->RecordIsLocked(Number))
        UnlockRecord(Number);
    FLastRecord->Initialize(0);
}

// Removes the record's keys, empties it and puts its slot on the free chain for reuse.
// RecordBuffer must hold the record as read, since its hash is compared unless the table is
// exclusive.
void TDataCursor::DeleteRecord(uint8_t *RecordBuffer, bool RefreshFilter)
{
    CheckNotReadOnly();
    const int32_t Number = PhysicalRecordNumber();
    WriteWithErrorCallback(etDelete, RecordBuffer, Number, [&] {
        // Copied inside the write, because the closing steps clear FLastRecord and a retry needs
        // it filled again.
        std::memcpy(FLastRecord->Buffer(), FCurrentRecord->Buffer(),
                    static_cast<size_t>(FRecordSize));
        CallTrigger(ttBeforeDelete, FLastRecord->Buffer(), RecordBuffer, Number);
        TCursorWriteAccess Access(*this);
        const uint8_t SavedIndex = FIndexPos;
        bool Locked = false;
        std::vector<uint8_t> Old;
        TFinally Final([&] {
            if (!FSuppressTriggers)
                ReleaseBlobBuffers(FLastRecord->Buffer(), true);
            // The lock of a record read for editing goes with the record.
            if (Locked || (Number != 0 && FDataTable->RecordIsLocked(Number)))
                UnlockRecord(Number);
            SwitchIndex(SavedIndex);
            if (RefreshFilter) {
                RefreshRangeAndFilterUpdate(Number, false);
                RepositionCurrentRecord();
            }
            FLastRecord->Initialize(0);
        });
        // Record 0 cannot be locked: without a current record there is
        // nothing to delete.
        if ((FBOF && FEOF) || Number == 0) {
            ClearRecord(RecordBuffer);
            RaiseError(ARCA_NOCURRREC);
        }
        if (!FExclusive && !FMarkedReadOnly && !FDataTable->RecordIsLocked(Number)) {
            LockRecord(Number);
            Locked = true;
        }
        TRecord *Record = FetchRecord(Number);
        if (!FExclusive && (Record->Status() == rsFree ||
                            !(GetRecordHash(RecordBuffer) == GetRecordHash(Record->Buffer())))) {
            // The fetched record is handed back before the error leaves, just as on the normal
            // path.
            PutRecord(Record);
            RaiseError(ARCA_KEYORRECDELETED);
        }
        Old.resize(static_cast<size_t>(FRecordSize));
        CopyStoredRecord(Old.data(), Record->Buffer());
        PutRecord(Record);
        TKeyBuffer Key{};
        for (int Pos = 0; Pos <= IndexCount(); ++Pos) {
            SwitchIndex(static_cast<uint8_t>(Pos));
            // The keys come from the stored record and not from the caller's buffer, whose values
            // may have been edited and would not match the index entries.
            GetKeyValues(Old.data(), Key.data());
            RemoveKey(Key.data());
        }
        EmptyLeavingRecord(Old.data());
        FDataTable->DecRecordCount();
        Record = FetchRecord(Number);
        // The freed slot keeps its BLOB chains, which AppendRecord passes on when the slot is used
        // again.
        if (FDataTable->HasBlobs())
            CopyBlobBlocks(Old.data(), Record->Buffer(), true);
        AddToFreeRecordChain(Record);
        CopyStoredRecord(FCurrentRecord->Buffer(), Record->Buffer());
        PutRecord(Record);
        FlushBuffers({.ForceDataHeader = true, .ForceIndexHeader = true});
        // The after-trigger gets an empty record bearing only the number as the new one, and the
        // deleted values as the old one.
        FScratchRecord->Initialize(0);
        PutRecordNo(Number, FScratchRecord->Buffer());
        CallTrigger(ttAfterDelete, FLastRecord->Buffer(), FScratchRecord->Buffer(), Number);
    });
}

} // namespace storage
