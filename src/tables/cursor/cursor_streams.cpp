// Table streams: a table's records in one block of memory, headed by the
// field list that lets a table with other fields (in another order, of
// other types or sizes) load them by name. Mode 0 carries plain records,
// mode 1 also their numbers, IDs and hashes, mode 2 the changes of a
// cached-updates copy, which a load applies to the target table.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/expressions/value_conversion.h"
#include "tables/cursor/progress_pacer.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/number_utils.h"

#include "base/little_endian.h"

#include <cstring>
#include <type_traits>

using namespace base;

namespace storage
{

namespace
{

// Versions as ten-thousandths: this engine writes 4.44; field sizes took
// two bytes from 4.02 on, records carry their hash from 4.18 on.
constexpr int64_t StreamVersion = 44400;
constexpr int64_t WideSizeVersion = 40200;
constexpr int64_t HashVersion = 41800;
// The count in a stream has 16 bits and could say 65535. This limit is tested before the
// descriptor vectors are sized by it.
constexpr int MaxStreamFields = 1024;

void Append(std::vector<uint8_t> &Out, const void *Bytes, size_t Size)
{
    const auto *Begin = static_cast<const uint8_t *>(Bytes);
    Out.insert(Out.end(), Begin, Begin + Size);
}

template <class T> void AppendValue(std::vector<uint8_t> &Out, T Value)
{
    uint8_t Bytes[sizeof(T)];
    // Values go out little-endian whatever the host, and through the unsigned type of the same
    // width, so that negative ones keep their bits: an int32_t of -2 becomes FE FF FF FF.
    putLE(Bytes, static_cast<std::make_unsigned_t<T>>(Value));
    Append(Out, Bytes, sizeof(T));
}

// Whether a stream's field descriptor can be read: a known type, a value
// of the type's own size, or of 1 to 513 bytes for texts and byte strings.
bool FitsItsType(const TFieldDefinition &Field)
{
    const uint16_t Largest = GetMaxDataSize(Field.DataType, 0);
    switch (Field.DataType) {
    // A BLOB's size isn't tested, because each BLOB value in the stream carries its own length.
    case ftBlob:
        return true;
    case ftString:
    case ftBytes:
    case ftVarBytes:
        return Field.DataSize >= 1 && Field.DataSize <= Largest;
    default:
        // A largest size of 0 refuses the type even when the descriptor also says 0, which the
        // comparison alone would let through.
        return Largest != 0 && Field.DataSize == Largest;
    }
}

// Restores the order and range that saving or loading changes.
struct TSavedOrder {
    uint8_t IndexPos;
    bool RangeInEffect;
};

} // namespace

// Reads a stream front to back; every shortfall is refused with the
// message given, so nothing is ever read past the end.
class TDataCursor::TStreamReader
{
public:
    // The reader copies nothing, so the cursor and the buffer must outlive it and every pointer
    // that Take returns.
    TStreamReader(const TDataCursor &Cursor, const uint8_t *Buffer, int64_t Size)
        : FCursor(Cursor), FBuffer(Buffer), FSize(Size)
    {
    }
    const uint8_t *Take(int64_t Count, const char *Message)
    {
        // The bytes left are compared with Count, rather than a sum with the size, so a huge Count
        // can't overflow. With 100 bytes and position 96, a Count of 8 is refused as 4 < 8. A
        // negative Count, such as a damaged BLOB length, is refused too.
        if (Count < 0 || FSize - FPos < Count)
            FCursor.CheckError(ARCA_LOADSTREAMERROR, Message);
        const uint8_t *At = FBuffer + FPos;
        FPos += Count;
        return At;
    }
    uint8_t Byte(const char *Message) { return *Take(1, Message); }
    bool AtEnd() const { return FPos >= FSize; }
    int64_t Position() const { return FPos; }
    int64_t Size() const { return FSize; }

private:
    const TDataCursor &FCursor;
    const uint8_t *FBuffer;
    int64_t FSize;
    int64_t FPos = 0;
};

// The field list is followed by the records with no count of them, so a load reads on until the
// block ends. Plain and physical modes walk the records in the cursor's present order and range,
// while the changes mode goes through the file by record number.
void TDataCursor::SaveToStream(std::vector<uint8_t> &DestBuffer, uint8_t Mode, bool)
{
    DestBuffer.clear();
    const TSavedOrder Saved{FIndexPos, FRangeInEffect};
    struct TRestore {
        TDataCursor &Cursor;
        TSavedOrder Saved;
        bool Active;
        ~TRestore()
        {
            // Only the changes mode moves the cursor, so in the other modes there is nothing to
            // put back. As a destructor this also runs when writing a record throws.
            if (!Active)
                return;
            Cursor.SwitchIndex(Saved.IndexPos);
            Cursor.FRangeInEffect = Saved.RangeInEffect;
            Cursor.RefreshRangeAndFilters();
        }
    } Restore{*this, Saved, Mode == smChanges};
    if (Mode == smChanges) {
        SwitchIndex(PhysicalOrderPos);
        FRangeInEffect = false;
        RefreshRangeAndFilters();
    }

    Append(DestBuffer, GetDataEngine().SignatureDigest().Bytes.data(), 16);
    AppendValue<int64_t>(DestBuffer, StreamVersion);
    AppendValue<uint16_t>(DestBuffer, static_cast<uint16_t>(FFieldCount));
    for (int Pos = 1; Pos <= FFieldCount; ++Pos) {
        const TFieldDefinition &Field = *GetFieldDefinitionByPos(Pos);
        DestBuffer.push_back(Field.DataType);
        AppendValue<uint16_t>(DestBuffer, Field.DataSize);
        DestBuffer.push_back(Field.DataDecimals);
        // The length is stored in one byte, so a longer name is cut to the 255 it can express.
        const std::string Name = Field.FieldName.substr(0, 255);
        DestBuffer.push_back(static_cast<uint8_t>(Name.size()));
        Append(DestBuffer, Name.data(), Name.size());
    }

    std::vector<uint8_t> Record(static_cast<size_t>(FRecordSize));
    // This writes whatever Record holds at the call, so the buffer must be filled first. The
    // number is passed in because its source differs: the cursor's position in one loop, the
    // record's own header in the other.
    const auto WriteRecord = [&](int32_t Number) {
        if (Mode != smRecords) {
            AppendValue<int32_t>(DestBuffer, Number);
            AppendValue<int32_t>(DestBuffer, GetRecordID(Record.data()));
            Append(DestBuffer, Record.data() + 9, 16);
            DestBuffer.push_back(GetRecordStatus(Record.data()));
        }
        for (int Pos = 1; Pos <= FFieldCount; ++Pos) {
            const TFieldDefinition &Field = *GetFieldDefinitionByPos(Pos);
            // Each field's bytes begin with a presence flag, the value following it. A field of
            // size 10 takes 11 bytes in the buffer and 11 in the stream, but a NULL one is a
            // single 0 in the stream.
            const bool Present = Record[Field.Offset] != 0;
            DestBuffer.push_back(Present ? 1 : 0);
            if (!Present)
                continue;
            if (Field.DataType == ftBlob) {
                const std::vector<uint8_t> Bytes =
                    ReadWholeBlob(static_cast<uint16_t>(Pos), Record.data());
                // The four-byte length comes first, as the descriptor can't tell a reader where
                // this value ends.
                AppendValue<int32_t>(DestBuffer, static_cast<int32_t>(Bytes.size()));
                Append(DestBuffer, Bytes.data(), Bytes.size());
                continue;
            }
            Append(DestBuffer, Record.data() + Field.Offset + 1, Field.DataSize);
        }
    };

    TProgressPacer Pacer(ProgressPercent(), [this](uint16_t Percent) { DoProgress(Percent); });
    if (Mode == smChanges) {
        // The lock is held over the whole scan, so the count of used records and the records
        // themselves belong together. Its guard sits in the inner block and releases before
        // TRestore switches the index back.
        ReadLockTable();
        struct TUnlock {
            TDataCursor &Cursor;
            ~TUnlock() { Cursor.ReadUnlockTable(); }
        } Unlock{*this};
        const int32_t Used = FDataTable->PhysicalRecordsUsed();
        for (int32_t Number = 1; Number <= Used; ++Number) {
            TRecord *Stored = FetchRecord(Number);
            // The stored record is copied and put back at once, so it isn't held while fields and
            // BLOBs are written out.
            std::memcpy(Record.data(), Stored->Buffer(), static_cast<size_t>(FRecordSize));
            PutRecord(Stored);
            // A deleted record's BLOBs are gone; only its values matter.
            if (GetRecordStatus(Record.data()) != rsActive) {
                // With the presence byte cleared, WriteRecord sends a NULL and doesn't call
                // ReadWholeBlob for the field. Records of status rsActive never get this far: they
                // carry no change.
                if (GetRecordStatus(Record.data()) == rsFree)
                    for (int Pos = 1; Pos <= FFieldCount; ++Pos)
                        if (GetFieldDefinitionByPos(Pos)->DataType == ftBlob)
                            Record[GetFieldDefinitionByPos(Pos)->Offset] = 0;
                // The number comes from the record's header, not from the loop. If the copy's
                // third record came from source record 57, the stream must say 57, since the load
                // finds its target by it. LoadStreamChange takes 0 for an insert.
                WriteRecord(GetRecordNo(Record.data()));
            }
            Pacer.Done(Number, Used);
        }
    } else {
        const int32_t Total = RecordCount();
        int32_t Done = 0;
        SetToBegin();
        while (GetNextRecord(Record.data()) == ARCA_NONE) {
            WriteRecord(PhysicalRecordNumber());
            // BLOBs opened for this record are released before the next is read, so they don't
            // pile up over a long table.
            FreeAllBlobs(false);
            Pacer.Done(++Done, Total);
        }
    }
    Pacer.Finish();
}

// Targets and Descriptors run in parallel: entry i of one belongs to entry i of the other. With
// Store false the values are still read in full and only dropped, which leaves the reader at the
// start of the next record.
void TDataCursor::ReadStreamFieldValues(TStreamReader &Reader,
                                        const std::vector<const TFieldDefinition *> &Targets,
                                        const std::vector<TFieldDefinition> &Descriptors,
                                        uint8_t *RecordBuffer, bool Store)
{
    std::vector<uint8_t> Value;
    for (size_t i = 0; i < Descriptors.size(); ++i) {
        const TFieldDefinition &Source = Descriptors[i];
        const TFieldDefinition &Target = *Targets[i];
        const uint8_t Present = Reader.Byte("Invalid NULL byte in stream data");
        if (Present == 0) {
            // For a fixed-size field the flag and the value are both cleared, DataSize + 1 bytes.
            // A BLOB field only has its flag cleared, the rest of its bytes staying as they were.
            if (Store && Target.DataType != ftBlob)
                std::memset(RecordBuffer + Target.Offset, 0, Target.DataSize + 1u);
            else if (Store)
                RecordBuffer[Target.Offset] = 0;
            continue;
        }
        if (Source.DataType == ftBlob || Target.DataType == ftBlob) {
            // There is no conversion into or out of a BLOB, so a stream that pairs one with
            // another type is refused, also for records that are only read over.
            if (Source.DataType != Target.DataType)
                CheckError(ARCA_LOADSTREAMERROR, "Invalid data value in stream data");
            const int32_t Length =
                getI32(Reader.Take(4, "Invalid BLOB field size in stream data"));
            const uint8_t *Bytes = Reader.Take(Length, "Invalid BLOB data value in stream data");
            // FieldNum holds the target's position here, put there by LoadFromStream, and not the
            // field's place in the stream.
            if (Store)
                WriteWholeBlob(static_cast<uint16_t>(Source.FieldNum), RecordBuffer, Bytes, Length);
            continue;
        }
        const uint8_t *Bytes = Reader.Take(Source.DataSize, "Invalid data value in stream data");
        if (!Store)
            continue;
        // The conversion works in place, so the buffer must hold the larger of the two sizes. From
        // size 10 to size 30 it gets 31 bytes, those past the source value being zero.
        Value.assign(std::max(Source.DataSize, Target.DataSize) + 1u, 0);
        std::memcpy(Value.data(), Bytes, Source.DataSize);
        // Equal type and size are copied unchanged; a difference in decimals alone doesn't lead to
        // a conversion.
        if ((Source.DataType != Target.DataType || Source.DataSize != Target.DataSize) &&
            !cursor::ConvertFieldValue(Source.DataType, Source.DataSize, Source.DataDecimals,
                                       Target.DataType, Target.DataSize, Target.DataDecimals,
                                       Value.data()))
            CheckError(ARCA_LOADSTREAMERROR, "Invalid data value in stream data");
        // The record is touched only once the conversion has succeeded.
        RecordBuffer[Target.Offset] = 1;
        std::memcpy(RecordBuffer + Target.Offset + 1, Value.data(), Target.DataSize);
    }
}

void TDataCursor::LoadFromStream(const uint8_t *SourceBuffer, int64_t SourceBufferSize,
                                 uint8_t Mode, bool, bool)
{
    TProgressPacer Pacer(ProgressPercent(), [this](uint16_t Percent) { DoProgress(Percent); });
    // An empty stream is no error: progress is finished and the table stays as it is.
    if (SourceBufferSize <= 0) {
        Pacer.Finish();
        return;
    }
    TStreamReader Reader(*this, SourceBuffer, SourceBufferSize);
    const uint8_t *Signature = Reader.Take(16, "Invalid signature in stream data");
    TMD5Digest Digest{};
    std::memcpy(Digest.Bytes.data(), Signature, 16);
    // Either the engine's current signature or the built-in one will do, so streams saved under
    // the built-in one load even where another is set.
    if (!(Digest == GetDataEngine().SignatureDigest()) &&
        !(Digest == TDataEngine::BuiltInSignatureDigest()))
        CheckError(ARCA_LOADSTREAMERROR, "Invalid signature in stream data");
    const int64_t Version =
        getI64(Reader.Take(8, "Invalid engine version number in stream data"));
    const uint16_t Count = getU16(Reader.Take(2, "Invalid field count in stream data"));
    if (Count > MaxStreamFields)
        CheckError(ARCA_LOADSTREAMERROR, "Invalid field count in stream data");

    // The descriptors are checked whole before any value is read: a size
    // that does not fit its type would make a value run past its bytes.
    constexpr const char *BadDefinitions = "Invalid field definitions in stream data";
    std::vector<TFieldDefinition> Descriptors(Count);
    std::vector<const TFieldDefinition *> Targets(Count);
    for (uint16_t i = 0; i < Count; ++i) {
        TFieldDefinition &Field = Descriptors[i];
        Field.DataType = Reader.Byte(BadDefinitions);
        // The version decides how many bytes to take, and a wrong choice would shift everything
        // after it: 40100 means one byte, 40200 means two.
        Field.DataSize = Version < WideSizeVersion ? Reader.Byte(BadDefinitions)
                                                   : getU16(Reader.Take(2, BadDefinitions));
        Field.DataDecimals = Reader.Byte(BadDefinitions);
        const uint8_t Length = Reader.Byte(BadDefinitions);
        const uint8_t *Name = Reader.Take(Length, BadDefinitions);
        Field.FieldName.assign(reinterpret_cast<const char *>(Name), Length);
        if (!FitsItsType(Field))
            CheckError(ARCA_LOADSTREAMERROR, BadDefinitions);
    }
    for (uint16_t i = 0; i < Count; ++i) {
        const int Pos = FieldPosByName(Descriptors[i].FieldName);
        // One unknown field name refuses the whole load before any record is written. The reverse
        // is allowed: a table field missing from the stream keeps what InitRecord gives it.
        if (Pos == 0)
            RaiseError(ARCA_OUTOFRANGE, Descriptors[i].FieldName);
        // These pointers lead to the cursor's own definitions, which must stay in place until the
        // last record is read.
        Targets[i] = GetFieldDefinitionByPos(Pos);
        // BLOBs are written through the target's position.
        Descriptors[i].FieldNum = static_cast<int16_t>(Pos);
    }
    Pacer.Done(Reader.Position(), Reader.Size());

    // Saved only after the header and field list have passed, so a stream refused earlier leaves
    // order and range untouched.
    const TSavedOrder Saved{FIndexPos, FRangeInEffect};
    const bool HasHash = Version >= HashVersion;
    struct TRestore {
        TDataCursor &Cursor;
        TSavedOrder Saved;
        uint8_t Mode;
        ~TRestore()
        {
            // Cleared in every mode and on errors too, so that later appends through this cursor
            // aren't affected by a failed load.
            Cursor.FSuppressRecordIDs = false;
            // A record refused half-way leaves the BLOBs it opened.
            Cursor.FreeAllBlobs(true);
            if (Mode == smChanges) {
                Cursor.SwitchIndex(Saved.IndexPos);
                Cursor.FRangeInEffect = Saved.RangeInEffect;
                Cursor.RefreshRangeAndFilters();
            }
            if (Mode != smPhysical)
                Cursor.ForceRefresh();
        }
    } Restore{*this, Saved, Mode};
    if (Mode == smChanges) {
        SwitchIndex(PhysicalOrderPos);
        FRangeInEffect = false;
        RefreshRangeAndFilters();
    }
    // Records of this mode bring their own IDs from the stream.
    if (Mode == smPhysical)
        FSuppressRecordIDs = true;

    constexpr const char *BadPrefix = "Invalid record prefix in stream data";
    std::vector<uint8_t> Record(static_cast<size_t>(FRecordSize));
    while (!Reader.AtEnd()) {
        if (Mode == smChanges) {
            // False means that the load is to stop without an error. Changes handled before this
            // one are not taken back here, and TRestore still runs.
            if (!LoadStreamChange(Reader, Targets, Descriptors, HasHash))
                return;
        } else {
            // Done for each record, so that a field the stream doesn't carry can't keep a value
            // from the record before.
            InitRecord(Record.data());
            bool StreamHash = false;
            if (Mode == smPhysical) {
                // The prefix is read in the order WriteRecord puts it down: number, ID, hash,
                // status. That makes 25 bytes, or 9 in a stream from before the hash.
                PutRecordNo(getI32(Reader.Take(4, BadPrefix)), Record.data());
                PutRecordID(getI32(Reader.Take(4, BadPrefix)), Record.data());
                if (HasHash) {
                    std::memcpy(Record.data() + 9, Reader.Take(16, BadPrefix), 16);
                    StreamHash = true;
                }
                const uint8_t Status = Reader.Byte(BadPrefix);
                if (Status == rsFree) {
                    // A free record's values must be read past although it isn't stored, or the
                    // next prefix would be taken from the middle of them.
                    ReadStreamFieldValues(Reader, Targets, Descriptors, Record.data(), false);
                    continue;
                }
            }
            ReadStreamFieldValues(Reader, Targets, Descriptors, Record.data(), true);
            // The cursor is refreshed once at the end: a refresh per record
            // would read the new record back and renumber it.
            AppendRecord(Record.data(), false, !StreamHash, false, false, Mode == smPhysical);
        }
        FreeAllBlobs(false);
        Pacer.Done(Reader.Position(), Reader.Size());
    }
    Pacer.Finish();
}

// Applies one change and tells the caller whether to go on. A failure goes to CacheError, whose
// answer decides: 0 throws the error on, 1 stops the load, 2 tries again, and any other value
// leaves this change out and goes on with the next.
bool TDataCursor::LoadStreamChange(TStreamReader &Reader,
                                   const std::vector<const TFieldDefinition *> &Targets,
                                   const std::vector<TFieldDefinition> &Descriptors, bool HasHash)
{
    constexpr const char *BadPrefix = "Invalid record prefix in stream data";
    std::vector<uint8_t> Record(static_cast<size_t>(FRecordSize));
    std::vector<uint8_t> Old(static_cast<size_t>(FRecordSize));
    InitRecord(Record.data());
    const int32_t Number = getI32(Reader.Take(4, BadPrefix));
    PutRecordID(getI32(Reader.Take(4, BadPrefix)), Record.data());
    if (HasHash)
        std::memcpy(Record.data() + 9, Reader.Take(16, BadPrefix), 16);
    const uint8_t Status = Reader.Byte(BadPrefix);
    const bool Deleted = Status == rsFree;
    // A record both inserted and deleted within the copy never reached the target, so there is
    // nothing to apply and its values are only read past.
    if (Number == 0 && Deleted) {
        ReadStreamFieldValues(Reader, Targets, Descriptors, Record.data(), false);
        return true;
    }
    ReadStreamFieldValues(Reader, Targets, Descriptors, Record.data(), true);
    // Worked out after the fields are in place, since it is calculated from the record buffer.
    if (!HasHash)
        PutRecordHash(CalcRecordHash(Record.data()), Record.data());
    // Kept apart because an update reads the target's present record into the same buffer and then
    // needs the new values back.
    const std::vector<uint8_t> Values = Record;
    // Number 0 is an insert whatever the status; number 5 is a delete if the status is rsFree and
    // an update otherwise.
    const uint8_t Operation = Number == 0 ? utInsert : (Deleted ? utDelete : utUpdate);
    bool Retrying = false;
    bool ReadForEdit = false;
    for (;;) {
        try {
            if (Number == 0) {
                // An insert has no earlier version, so CacheError is given the new record as the
                // old one too, copied before AppendRecord works on the buffer.
                Old = Record;
                AppendRecord(Record.data());
            } else {
                // A record that is gone from the target is a change made
                // elsewhere, never a licence to touch another record.
                if (Number < 1 || Number > FDataTable->PhysicalRecordsUsed())
                    RaiseError(ARCA_KEYORRECDELETED);
                SetCurrentRecord(Number);
                // The number may lie within the file and yet belong to a record deleted since, so
                // the status is tested once the record is current.
                if (GetRecordStatus(FCurrentRecord->Buffer()) == rsFree)
                    RaiseError(ARCA_KEYORRECDELETED);
                if (Deleted) {
                    DeleteRecord(Record.data());
                } else {
                    // The target's record is read on the first attempt only. On a retry Record
                    // isn't reset to Values, so what CacheError left in it is what gets written,
                    // and Old still holds the version first read.
                    if (!ReadForEdit) {
                        GetCurrentRecord(Record.data(), true);
                        Old = Record;
                        Record = Values;
                        ReadForEdit = true;
                    }
                    ModifyRecord(Record.data());
                }
            }
            return true;
        } catch (...) {
            if (Number != 0 && Deleted)
                std::memcpy(Old.data(), FCurrentRecord->Buffer(), Old.size());
            // Starts at 0, so if CacheError gives no answer the error is thrown on.
            uint8_t Response = 0;
            CacheError(Number, Record.data(), Old.data(), std::current_exception(), Operation,
                       Retrying, Response);
            if (Response == 0)
                throw;
            if (Response == 1)
                return false;
            if (Response != 2)
                return true;
            // Tells CacheError, should the next attempt fail as well, that this change has been
            // tried before.
            Retrying = true;
        }
    }
}

} // namespace storage
