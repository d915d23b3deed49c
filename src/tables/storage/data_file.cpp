/*
 * Keeps the data file of a table: a header, the field definitions behind it, then fixed-length
 * records numbered from 1. Opening reads the header, checks it, and only then decodes the
 * definitions and sizes the record cache; everything later relies on the record length found
 * there. Setters change the in-memory header or definitions and mark them dirty, and WriteHeader
 * and WriteFieldDefinitions bring them to disk. Record, table and semaphore locks are byte ranges
 * counted down from bases the engine supplies. VerifyHeader checks the header against the
 * definitions and the file size, and can mend them in memory.
 */
#include "tables/storage/data_file.h"

#include "base/little_endian.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/string_utils.h"
#include "tables/storage/table_clock.h"
#include "tables/storage/values/value_texts.h"

#include <algorithm>
#include <cstring>

using namespace base;

namespace storage
{

namespace
{

// Other values can turn up in a damaged header. VerifyHeader reports them as not fixable, because
// no data size follows from an unknown type.
bool IsKnownDataType(uint8_t Type)
{
    switch (Type) {
    case ftString:
    case ftDate:
    case ftBlob:
    case ftBoolean:
    case ftSmallInt:
    case ftInteger:
    case ftFloat:
    case ftBcd:
    case ftBytes:
    case ftTime:
    case ftTimeStamp:
    case ftWord:
    case ftVarBytes:
    case ftLargeInt:
        return true;
    default:
        return false;
    }
}

// Types whose size follows their declared length.
bool IsSizedDataType(uint8_t Type)
{
    return Type == ftString || Type == ftBytes || Type == ftVarBytes;
}

// The largest Length that VerifyHeader accepts and the value it cuts longer ones back to.
// MendedRecordLength caps with the same limit; if the two differed, it would predict a record
// length the repair does not produce.
uint16_t SizedFieldLimit(const TFieldDefinition &Field)
{
    return Field.DataType == ftString && Field.SubType == fstWideChar ? 256 : 512;
}

// Names changed by a repair are cut to this length again after a prefix is added.
constexpr int MaxFieldNameLength = 60;

// Describes bytes of the record header as if they were a field, so that callers can address the
// record ID and hash like ordinary columns. The offsets given for them must agree with those in
// TRecord::ID and TRecord::Hash.
TFieldDefinition PseudoField(int16_t Number, const char *Name, uint8_t DataType, uint8_t SubType,
                             uint16_t Length, uint16_t DataSize, uint16_t Offset)
{
    TFieldDefinition definition;
    definition.FieldNum = Number;
    definition.FieldName = Name;
    definition.DataType = DataType;
    definition.SubType = SubType;
    definition.Length = Length;
    definition.DataSize = DataSize;
    definition.Offset = Offset;
    return definition;
}

} // namespace

// ---- TRecord ---------------------------------------------------------------

TRecord::TRecord(TDataFile *Owner) : TBuffer(Owner) {}

// Decrypts in place, so the caller's ReadBuffer holds plain bytes afterwards. The record then
// equals what is on disk and is no longer dirty.
void TRecord::Read(uint8_t *ReadBuffer)
{
    if (!TakesRead())
        return;
    const int32_t length = FBufferedFile->BufferSize();
    FBufferedFile->DecryptUnit(ReadBuffer, length);
    // Grows the buffer when needed but never shrinks it; the copy below needs room for length
    // bytes.
    SetSize(std::max(FSize, length));
    std::memcpy(FBuffer.data(), ReadBuffer, static_cast<size_t>(length));
    FIsDirty = false;
}

// Encryption comes last and works on the outgoing bytes, so the record's own buffer stays readable
// in the cache.
void TRecord::Write(uint8_t *WriteBuffer)
{
    TBuffer::Write(WriteBuffer);
    FBufferedFile->EncryptUnit(WriteBuffer, FBufferedFile->BufferSize());
}

void TRecord::SetStatus(uint8_t Value)
{
    FBuffer[0] = Value;
    FIsDirty = true;
}

// Bytes 1 to 4 serve two purposes: the link to the next free record while the status is rsFree,
// and the original number otherwise. Asking a record in use gives 0, the end of the chain, instead
// of misreading its original number as a link.
int32_t TRecord::NextFreeNumber() const
{
    return Status() == rsFree ? getI32(&FBuffer[1]) : 0;
}

void TRecord::SetNextFreeNumber(int32_t Value)
{
    putI32(&FBuffer[1], Value);
    FIsDirty = true;
}

// Reads the same four bytes as NextFreeNumber but does not look at the status, so the caller must
// know that the record is not a free one.
int32_t TRecord::OriginalNumber() const
{
    return getI32(&FBuffer[1]);
}

void TRecord::SetOriginalNumber(int32_t Value)
{
    putI32(&FBuffer[1], Value);
}

int32_t TRecord::ID() const
{
    return getI32(&FBuffer[5]);
}

void TRecord::SetID(int32_t Value)
{
    putI32(&FBuffer[5], Value);
    FIsDirty = true;
}

// The digest fills bytes 9 to 24, directly behind the ID in bytes 5 to 8.
TMD5Digest TRecord::Hash() const
{
    TMD5Digest digest;
    std::memcpy(digest.Bytes.data(), &FBuffer[9], digest.Bytes.size());
    return digest;
}

void TRecord::SetHash(const TMD5Digest &Value)
{
    std::memcpy(&FBuffer[9], Value.Bytes.data(), Value.Bytes.size());
    FIsDirty = true;
}

// ---- TDataFile -------------------------------------------------------------

TDataFile::TDataFile(TDataEngine &Engine, StorageTable *DataTable)
    : TBufferedFile(Engine, DataTable),
      FRecordIDField(PseudoField(-1, "RecordID", ftInteger, fstNone, 0, 4, 5)),
      FRecordHashField(PseudoField(-2, "RecordHash", ftBytes, fstRecordHash, 16, 16, 9))
{
}

std::unique_ptr<TBuffer> TDataFile::CreateBuffer()
{
    return std::make_unique<TRecord>(this);
}

void TDataFile::RaiseBuffersCorrupt() const
{
    RaiseError(ARCA_FILECORRUPT);
}

// NextEndingRecord, and with it the block count, can only grow by one per new record, so this has
// to pass before a record is added. Reaching the record maximum already counts as full, while the
// file size may equal its maximum.
void TDataFile::CheckMaximumSize()
{
    if (IOBlocksUsed() >= FDataEngine.MaximumNumRecords() ||
        FileSize() > FDataEngine.MaximumFileSize())
        RaiseError(ARCA_TABLEFULL);
}

// NextEndingRecord is the number the next record appended at the end will get. It is 1 in an empty
// file, so the file holds one record fewer than it says.
void TDataFile::IncIOBlocksUsed()
{
    ++FHeader.NextEndingRecord;
    SetHeaderDirty();
}

int32_t TDataFile::GetMaxBuffers() const
{
    return MaxBuffersFor(FDataEngine.MaxDataBufferSize, FDataEngine.MaxDataBufferCount);
}

// A quarter of the cache, so that reading ahead cannot push out everything else; at least 1, since
// a cache of fewer than four buffers would give 0.
int32_t TDataFile::CalcReadAheadBuffers() const
{
    return std::max(GetMaxBuffers() / 4, 1);
}

// Also the offset of the first record. It depends on FieldCount, so changing the number of fields
// moves the place where records are expected.
int64_t TDataFile::GetHeaderSize() const
{
    return TDataHeader::Size + static_cast<int64_t>(TFieldDefinition::Size) * FHeader.FieldCount;
}

// Without a cursor there is no direction to read ahead in, and just one record is read.
int32_t TDataFile::GetReadAheadCount(StorageCursor *Cursor, int Direction)
{
    return Cursor ? Cursor->GetReadAheadRecordCount(ReadAheadBuffers(), Direction) : 1;
}

void TDataFile::ClearDefinitions()
{
    FFieldDefinitions.clear();
}

// The buffers are set up last because they depend on the header. There are no fields yet;
// SetFieldDefinitions must follow to give the file a record length.
void TDataFile::CreateFile()
{
    TBufferedFile::CreateFile();
    FHeader = TDataHeader{};
    ClearDefinitions();
    FHeader.VersionNum = CurrentVersionNum;
    FHeader.FileSignature = FDataEngine.SignatureDigest();
    FHeader.NextEndingRecord = 1;
    SetHeaderDirty();
    InitializeBuffers();
}

// Each check guards the step after it: version and signature before any other field is believed,
// the field count before memory is sized by it, and the password digest before the definitions are
// decrypted. An encrypted file opened without a table object is refused, as nothing can verify its
// digest.
void TDataFile::OpenFile()
{
    TBufferedFile::OpenFile();
    try {
        FHeader = TDataHeader{};
        ClearDefinitions();
        ReadHeader();
        CheckVersionAndSignature(FHeader.VersionNum, FHeader.FileSignature);
        if (FHeader.FieldCount > MaxFieldCount)
            RaiseError(ARCA_HEADERCORRUPT);
        if (FHeader.Encrypted && !(FDataTable && FDataTable->VerifyDigest(FHeader.Digest)))
            RaiseError(ARCA_NOTSUFFTABLERIGHTS);
        ReadFieldDefinitions();
        InitializeBuffers();
    } catch (...) {
        // Nothing of a failed open may stay behind: the file is closed and the header and
        // definitions are emptied before the error goes on to the caller.
        TBufferedFile::CloseFile();
        FHeader = TDataHeader{};
        ClearDefinitions();
        throw;
    }
}

void TDataFile::CloseFile()
{
    FChangeOpen = false;
    ClearDefinitions();
    TBufferedFile::CloseFile();
}

void TDataFile::ReadHeader()
{
    ReadHeaderRecord(FHeader, false);
}

// LastUpdated is renewed only when the header really goes out, so a call with nothing to write
// leaves the old time standing.
bool TDataFile::WriteHeader(bool ForceHeader)
{
    if (!ForceHeader && !FHeader.IsDirty)
        return false;
    FHeader.LastUpdated = TableFilesNow() - LastUpdatedOffset;
    return WriteHeaderRecord(FHeader, true, false);
}

// While a change is open, each stamp handed out must itself mark a change, or readers would take
// the half-written table for a settled one. A stamp that does not is skipped: with odd stamps
// marking changes and steps of one, 5 goes past 6 to 7.
int32_t TDataFile::StampAfter(int32_t Stamp) const
{
    const int32_t Next = NextStamp(Stamp);
    return FChangeOpen && !StampMarksChange(Next) ? NextStamp(Next) : Next;
}

// The flag is set first because StampAfter looks at it; otherwise the new stamp might not mark the
// change. Only the stamp is written, as the first four bytes of the file, and the rest of the
// header waits for WriteHeader.
void TDataFile::AdvanceStoredStamp()
{
    FChangeOpen = true;
    FHeader.UpdateStamp = StampAfter(FHeader.UpdateStamp);
    uint8_t stored[4];
    base::putI32(stored, FHeader.UpdateStamp);
    WriteArea(0, stored, 4);
}

// Ends what AdvanceStoredStamp began by moving on to the next stamp that does not mark a change.
// It moves forward, never back, so a reader that remembers the stamp from before the change sees a
// different one. Without an open change it does nothing.
void TDataFile::SettleStoredStamp()
{
    if (!FChangeOpen)
        return;
    FChangeOpen = false;
    FHeader.UpdateStamp = NextStamp(FHeader.UpdateStamp);
    if (StampMarksChange(FHeader.UpdateStamp))
        FHeader.UpdateStamp = NextStamp(FHeader.UpdateStamp);
    uint8_t stored[4];
    base::putI32(stored, FHeader.UpdateStamp);
    // Past the table's journal: the change is whole already. A stamp left
    // odd by a failure here only keeps readers on the locked path.
    try {
        TFileSectionGuard guard(*this);
        Seek(0, 0);
        Write(stored, 4);
    } catch (const EArcaEngineError &) {
    }
}

void TDataFile::UpdateHeaderStamp()
{
    AdvanceHeaderStamp(FHeader);
}

// Leaves the file with no records: the next one is number 1, the free chain is empty, and record
// IDs and autoinc values start over. The field definitions and the record length are not touched
// here.
void TDataFile::ClearHeader()
{
    TBufferedFile::ClearHeader();
    FHeader.UpdateStamp = 0;
    FHeader.NextFreeRecord = 0;
    FHeader.NextEndingRecord = 1;
    FHeader.LastRecordID = 0;
    FHeader.LastAutoIncID = 0;
    FHeader.RecordCount = 0;
    SetHeaderDirty();
}

void TDataFile::UpdateHeader(int32_t NewLocaleID, uint16_t NewUserMajorVersion,
                             int32_t NewLastAutoIncID, int32_t NewBlobBlockSize,
                             int32_t NewIndexPageSize, const std::string &NewDescription,
                             const TMD5Digest &NewDigest, bool NewEncrypted,
                             uint16_t NewUserMinorVersion)
{
    FHeader.LocaleID = NewLocaleID;
    FHeader.UserMajorVersion = NewUserMajorVersion;
    FHeader.LastAutoIncID = NewLastAutoIncID;
    FHeader.BlobBlockSize = NewBlobBlockSize;
    FHeader.IndexPageSize = NewIndexPageSize;
    // Cuts by bytes, not characters.
    FHeader.Description = NewDescription.substr(0, 100);
    FHeader.Digest = NewDigest;
    FHeader.Encrypted = NewEncrypted;
    FHeader.UserMinorVersion = NewUserMinorVersion;
    SetHeaderDirty();
}

// Definitions must not point into this file's own list, which is emptied before the copying
// starts. The limits on BLOB fields and record length are tested along the way, so after those
// errors the old definitions are already gone.
void TDataFile::SetFieldDefinitions(int Count, const TFieldDefinition *Definitions)
{
    if (Count < 0 || Count > MaxFieldCount)
        RaiseError(ARCA_FLDLIMIT);
    ClearDefinitions();
    FHeader.FieldCount = static_cast<uint16_t>(Count);
    FHeader.BlobFieldCount = 0;
    SetHeaderDirty();
    int64_t length = RecordHeaderSize;
    for (int i = 0; i < Count; ++i) {
        const TFieldDefinition &definition = Definitions[i];
        FFieldDefinitions.push_back(definition);
        if (definition.DataType == ftBlob) {
            if (FHeader.BlobFieldCount >= MaxBlobFieldCount)
                RaiseError(ARCA_BLOBLIMIT);
            ++FHeader.BlobFieldCount;
        }
        // Expression fields take no room in the record. Any other field takes its data size and
        // one byte more.
        if (!definition.ExpressionField)
            length += definition.DataSize + 1;
    }
    // Rounds up to a multiple of 8, for example 46 to 48, while 48 stays 48. The limit is tested
    // on the rounded value, before it is narrowed to 16 bits.
    const int64_t rounded = (length + 7) / 8 * 8;
    if (rounded > MaxRecordLength)
        RaiseError(ARCA_RECTOOBIG);
    FHeader.RecordLength = static_cast<uint16_t>(rounded);
    FFieldsAreDirty = true;
    // The cache is sized by the record length.
    FreeBuffers();
    InitializeBuffers();
}

// Needs FieldCount from the header, and the header's encryption state already verified. A short
// read means the file ends inside its own definitions and is reported as a corrupt header.
void TDataFile::ReadFieldDefinitions()
{
    const int32_t size = TFieldDefinition::Size * FHeader.FieldCount;
    std::vector<uint8_t> area(static_cast<size_t>(size));
    {
        TFileSectionGuard guard(*this);
        Seek(0, TDataHeader::Size);
        if (Read(area.data(), size, true) != size)
            RaiseError(ARCA_HEADERCORRUPT);
    }
    DecryptUnit(area.data(), size);
    FFieldDefinitions.resize(FHeader.FieldCount);
    for (int i = 0; i < FHeader.FieldCount; ++i)
        FFieldDefinitions[static_cast<size_t>(i)].Decode(area.data() + i * TFieldDefinition::Size);
}

// The area is encrypted as one unit of the same size that ReadFieldDefinitions decrypts; splitting
// it on one side only would make it unreadable. The dirty flag falls after the write and flush, so
// an error leaves the definitions to be written again.
bool TDataFile::WriteFieldDefinitions()
{
    if (!FFieldsAreDirty)
        return false;
    const int32_t size = TFieldDefinition::Size * FHeader.FieldCount;
    std::vector<uint8_t> area(static_cast<size_t>(size), 0);
    for (int i = 0; i < FHeader.FieldCount; ++i)
        FFieldDefinitions[static_cast<size_t>(i)].Encode(area.data() + i * TFieldDefinition::Size);
    EncryptUnit(area.data(), size);
    WriteArea(TDataHeader::Size, area.data(), size);
    if (ForceBufferFlush())
        Flush();
    FFieldsAreDirty = false;
    return true;
}

// Positions count from 1, with -1 and -2 for the record ID and hash; 0 and anything out of range
// give nullptr. The pointer leads into the definitions list and is invalid once that list is
// cleared or resized.
TFieldDefinition *TDataFile::GetFieldDefinitionByPos(int Pos)
{
    if (Pos == -1)
        return &FRecordIDField;
    if (Pos == -2)
        return &FRecordHashField;
    if (Pos < 1 || Pos > static_cast<int>(FFieldDefinitions.size()))
        return nullptr;
    return &FFieldDefinitions[static_cast<size_t>(Pos - 1)];
}

// FieldNum is a stored number and need not equal the position, so the list is searched and the
// position found is noted in FieldPos.
TFieldDefinition *TDataFile::GetFieldDefinitionByNumber(int FieldNum)
{
    if (FieldNum == -1 || FieldNum == -2)
        return GetFieldDefinitionByPos(FieldNum);
    for (size_t i = 0; i < FFieldDefinitions.size(); ++i) {
        if (FFieldDefinitions[i].FieldNum == FieldNum) {
            FFieldDefinitions[i].FieldPos = static_cast<int16_t>(i + 1);
            return &FFieldDefinitions[i];
        }
    }
    return nullptr;
}

TFieldDefinition *TDataFile::GetFieldDefinitionByName(const std::string &Name)
{
    const int number = GetFieldNumber(Name);
    if (number < 0)
        return GetFieldDefinitionByPos(number);
    if (number == 0)
        return nullptr;
    TFieldDefinition *definition = GetFieldDefinitionByPos(number);
    definition->FieldPos = static_cast<int16_t>(number);
    return definition;
}

// Despite its name this gives the position, not FieldNum: with two fields numbered 7 and 9, the
// second yields 2. The built-in columns are tested first, so a field of the same name cannot hide
// them. 0 means not found.
int TDataFile::GetFieldNumber(const std::string &Name)
{
    if (CompareTableName(Name, FRecordIDField.FieldName) == 0)
        return -1;
    if (CompareTableName(Name, FRecordHashField.FieldName) == 0)
        return -2;
    for (size_t i = 0; i < FFieldDefinitions.size(); ++i)
        if (CompareTableName(Name, FFieldDefinitions[i].FieldName) == 0)
            return static_cast<int>(i + 1);
    return 0;
}

// Copies only what leaves the record layout alone. Type, length, size and offset stay, since
// records already stored depend on them. The built-in columns at -1 and -2 cannot be changed.
void TDataFile::UpdateFieldDefinitionByPos(int Pos, const TFieldDefinition &Definition)
{
    TFieldDefinition *target = GetFieldDefinitionByPos(Pos);
    if (!target || Pos < 1)
        return;
    target->FieldNum = Definition.FieldNum;
    target->FieldName = Definition.FieldName;
    target->SubType = Definition.SubType;
    target->Description = Definition.Description;
    target->Required = Definition.Required;
    target->Minimum = Definition.Minimum;
    target->Maximum = Definition.Maximum;
    target->Default = Definition.Default;
    FFieldsAreDirty = true;
}

void TDataFile::IncRecordCount()
{
    // Counts in unsigned arithmetic, because a damaged count may sit at the limit of int32_t and
    // signed overflow would be undefined; here it just wraps.
    FHeader.RecordCount = static_cast<int32_t>(static_cast<uint32_t>(FHeader.RecordCount) + 1u);
    SetHeaderDirty();
}

void TDataFile::DecRecordCount()
{
    FHeader.RecordCount = static_cast<int32_t>(static_cast<uint32_t>(FHeader.RecordCount) - 1u);
    SetHeaderDirty();
}

void TDataFile::SetRecordCount(int32_t Value)
{
    if (FHeader.RecordCount != Value) {
        FHeader.RecordCount = Value;
        SetHeaderDirty();
    }
}

// Freed records are reused before the file grows. With the free chain starting at 3 and 8 as the
// next number at the end, the answer is 3; with an empty chain (0) it is 8. Nothing is taken here:
// the caller moves the chain or the end itself.
int32_t TDataFile::GetNextFreeRecordNumber() const
{
    return FHeader.NextFreeRecord != 0 ? FHeader.NextFreeRecord : FHeader.NextEndingRecord;
}

void TDataFile::SetNextFreeRecordNumber(int32_t Value)
{
    if (FHeader.NextFreeRecord != Value) {
        FHeader.NextFreeRecord = Value;
        SetHeaderDirty();
    }
}

void TDataFile::SetLastRecordID(int32_t Value)
{
    FHeader.LastRecordID = Value;
    SetHeaderDirty();
}

// The counter holds the last ID given out, so it advances first and the new value is returned.
int32_t TDataFile::GetNextRecordID()
{
    FHeader.LastRecordID = IncWrap(FHeader.LastRecordID);
    SetHeaderDirty();
    return FHeader.LastRecordID;
}

void TDataFile::SetLastAutoIncID(int32_t Value)
{
    FHeader.LastAutoIncID = Value;
    SetHeaderDirty();
}

void TDataFile::SetLastBlobSignature(int32_t Value)
{
    FHeader.LastBlobSignature = Value;
    SetHeaderDirty();
}

int32_t TDataFile::GetNextBlobSignature()
{
    FHeader.LastBlobSignature = IncWrap(FHeader.LastBlobSignature);
    SetHeaderDirty();
    return FHeader.LastBlobSignature;
}

// Record numbers run downwards from the lock byte. These bytes must be the same ones LockTable
// covers, or a table lock would not collide with record locks.
bool TDataFile::LockRecord(int32_t RecordNumber)
{
    return LockRegion(true, 1, FDataEngine.RecordLockByte() - RecordNumber);
}

bool TDataFile::UnlockRecord(int32_t RecordNumber)
{
    return LockRegion(false, 1, FDataEngine.RecordLockByte() - RecordNumber);
}

// Locks the bytes of records 1 to range in one piece. With a lock byte of 1000 and a range of 100
// these are bytes 900 to 999: record 1 is byte 999 and record 100 is byte 900.
bool TDataFile::LockTable()
{
    const int64_t range = FDataEngine.RecordLockRange();
    return LockRegion(true, range, FDataEngine.RecordLockByte() - range);
}

bool TDataFile::UnlockTable()
{
    const int64_t range = FDataEngine.RecordLockRange();
    return LockRegion(false, range, FDataEngine.RecordLockByte() - range);
}

// Semaphores count down from a base of their own, in the same manner as records.
bool TDataFile::LockSemaphore(int32_t Semaphore)
{
    return LockRegion(true, 1, FDataEngine.SemaphoreLockByte() - Semaphore);
}

bool TDataFile::UnlockSemaphore(int32_t Semaphore)
{
    return LockRegion(false, 1, FDataEngine.SemaphoreLockByte() - Semaphore);
}

// With no cursor and VerifyOnly set, this can neither mend anything nor come to the refusal in
// VerifyHeader.
void TDataFile::CheckHeader()
{
    VerifyHeader(nullptr, true);
}

bool TDataFile::RepairHeader(StorageCursor *Cursor, bool VerifyOnly)
{
    return VerifyHeader(Cursor, VerifyOnly);
}

// True when some field's size cannot be worked out: its type is unknown, or its type needs a
// length and has none.
bool TDataFile::HasUnknownFieldLayout() const
{
    return std::any_of(FFieldDefinitions.begin(), FFieldDefinitions.end(),
                       [](const TFieldDefinition &Field) {
                           return !IsKnownDataType(Field.DataType) ||
                                  (IsSizedDataType(Field.DataType) && Field.Length == 0);
                       });
}

// Foretells the record length a repair would arrive at, by applying the same length corrections as
// VerifyHeader. The loop takes each field by value, so the real definitions stay as they are; a
// changed rule there must be changed here too.
int64_t TDataFile::MendedRecordLength() const
{
    int64_t offset = RecordHeaderSize;
    for (TFieldDefinition field : FFieldDefinitions) {
        if (!IsSizedDataType(field.DataType))
            field.Length = 0;
        else
            field.Length = std::min<uint16_t>(field.Length, SizedFieldLimit(field));
        CalcFieldDataSize(field);
        offset += field.DataSize + 1;
    }
    return (offset + 7) / 8 * 8;
}

// Tells whether the bytes behind the header split into whole records of this length. AsCounted
// also wants their number to match the header: 4800 bytes at length 48 make 100 records, which
// fits only a NextEndingRecord of 101. An empty file passes only without AsCounted.
bool TDataFile::RecordsAlignedOn(int64_t Length, bool AsCounted)
{
    const int64_t data = GetSize() - HeaderSize();
    if (Length <= 0 || data < 0 || data % Length != 0)
        return false;
    return !AsCounted || (data > 0 && data / Length + 1 == FHeader.NextEndingRecord);
}

// Every field must lie wholly between the record header and the end of the record, its extra byte
// included, so that reading it cannot run past the buffer.
bool TDataFile::FieldsFitRecords() const
{
    if (FHeader.RecordLength < RecordHeaderSize)
        return false;
    return std::all_of(FFieldDefinitions.begin(), FFieldDefinitions.end(),
                       [&](const TFieldDefinition &Field) {
                           return IsKnownDataType(Field.DataType) &&
                                  Field.Offset >= RecordHeaderSize &&
                                  Field.Offset + Field.DataSize + 1 <= FHeader.RecordLength;
                       });
}

bool TDataFile::VerifyHeader(StorageCursor *Cursor, bool VerifyOnly)
{
    // A repair recomputes the field offsets and the record length from the
    // fields' types and lengths. In a file that holds records, when a type
    // is unknown, or the length they give differs from the header's and
    // either does not divide the records or the header's own length does
    // (agreeing with its record count), a damaged type, length or field
    // count would move every field of every record: the header is then
    // only reported, and the records are left alone.
    const int64_t mendedLength = MendedRecordLength();
    const bool holdsRecords =
        FHeader.RecordLength > 0 && GetSize() - HeaderSize() >= FHeader.RecordLength;
    // Suppose the header says 48 and the fields give 56. With 4800 bytes of records 56 does not
    // divide them, so the repair is refused. With 336 bytes both lengths fit, as 7 or 6 records,
    // and the count decides: a NextEndingRecord of 8 backs the header's 48 and refuses.
    const bool refused = Cursor && !VerifyOnly && holdsRecords &&
                         (HasUnknownFieldLayout() ||
                          (mendedLength != FHeader.RecordLength &&
                           (!RecordsAlignedOn(mendedLength, false) ||
                            RecordsAlignedOn(FHeader.RecordLength, true))));
    // A refused repair runs as a mere check, so its findings are still reported.
    THeaderFindings findings(*this, Cursor, VerifyOnly || refused);
    const bool raising = findings.Raising();
    const bool repairing = findings.Repairing();
    // A finding that cannot be mended is logged as such and left alone.
    auto finding = [&](const std::string &Message, bool Fixable, auto Mend) {
        findings.Report(Message, Fixable ? THeaderFindings::Fixed : ", error cannot be fixed", [&] {
            if (Fixable)
                Mend();
        });
    };
    auto nothing = [] {};

    if (raising && FHeader.LocaleID != 0 && !IsLocaleInstalled(FHeader.LocaleID))
        RaiseError(ARCA_CANNOTLOADLDDRV);

    int64_t offset = RecordHeaderSize;
    int blobFields = 0;
    for (size_t i = 0; i < FFieldDefinitions.size(); ++i) {
        TFieldDefinition &field = FFieldDefinitions[i];
        const int position = static_cast<int>(i + 1);
        // Size and decimals are worked out anew even when only checking, so the tests below rest
        // on type and length and not on stored values.
        CalcFieldDataSize(field);
        CalcFieldDataDecimals(field);
        const std::string tableHeader = " in table header";
        if (field.FieldName.empty()) {
            finding("Invalid field name (blank) for field # " + std::to_string(field.FieldNum) +
                        tableHeader,
                    true,
                    [&] { field.FieldName = "Repaired_Fld" + std::to_string(field.FieldNum); });
        } else if (!IsIdentStartChar(field.FieldName[0])) {
            // The underscore goes in front and the name keeps its text: 1st becomes _1st, cut at
            // the end if it grows too long.
            finding(
                "Invalid field name (first character) for field " + field.FieldName + tableHeader,
                true,
                [&] { field.FieldName = ("_" + field.FieldName).substr(0, MaxFieldNameLength); });
        }
        if (field.FieldName.size() > MaxFieldNameLength) {
            finding("Invalid field name (too long) for field " + field.FieldName + tableHeader,
                    true, [&] { field.FieldName.resize(MaxFieldNameLength); });
        }
        // Compares with earlier fields only, so the first of two equal names is kept and the later
        // one is renamed. One match is enough for a finding.
        for (size_t j = 0; j < i; ++j) {
            if (CompareTableName(FFieldDefinitions[j].FieldName, field.FieldName) == 0) {
                finding("Invalid field name (duplicate) for field " + field.FieldName + tableHeader,
                        true, [&] {
                            field.FieldName = (std::to_string(field.FieldNum) + field.FieldName)
                                                  .substr(0, MaxFieldNameLength);
                        });
                break;
            }
        }
        if (!IsKnownDataType(field.DataType))
            finding("Invalid field data type (Unknown) for field " + field.FieldName + tableHeader,
                    false, nothing);
        if (IsSizedDataType(field.DataType)) {
            const int limit = SizedFieldLimit(field);
            // A length that is too large can be cut to the limit, but a missing one cannot be
            // guessed and stays as it is.
            if (field.Length > limit || field.Length == 0) {
                finding("Invalid field length for field " + field.FieldName + tableHeader + " (" +
                            std::to_string(field.Length) + ")",
                        field.Length != 0, [&] {
                            field.Length = static_cast<uint16_t>(limit);
                            // The size must follow the new length at once, because the offset of
                            // the next field is built from it.
                            CalcFieldDataSize(field);
                        });
            }
        } else if (field.Length != 0) {
            finding("Invalid field length for field " + field.FieldName + tableHeader, true, [&] {
                field.Length = 0;
                CalcFieldDataSize(field);
            });
        }
        const struct {
            std::string *Value;
            const char *Label;
        } texts[] = {{&field.Default, "Invalid default value for field "},
                     {&field.Minimum, "Invalid minimum value for field "},
                     {&field.Maximum, "Invalid maximum value for field "}};
        for (const auto &text : texts) {
            if (!text.Value->empty() && !IsValidValueString(*text.Value, field.DataType))
                finding(text.Label + field.FieldName + tableHeader, true,
                        [&] { text.Value->clear(); });
        }
        if (field.DataType != ftBcd && field.Decimals != 0) {
            finding("Invalid field decimals for field " + field.FieldName + tableHeader, true, [&] {
                field.Decimals = 0;
                CalcFieldDataDecimals(field);
            });
        }
        // Compared with the running sum, not with the previous field's stored offset, so one wrong
        // offset does not make the fields after it look wrong. A field at 30 with 4 data bytes
        // puts the next at 35.
        if (field.Offset != offset) {
            finding("Invalid field offset for field " + field.FieldName + tableHeader, true,
                    [&] { field.Offset = static_cast<uint16_t>(offset); });
        }
        if (field.FieldNum != position) {
            finding("Invalid field number for field " + field.FieldName + tableHeader, true,
                    [&] { field.FieldNum = static_cast<int16_t>(position); });
        }
        if (field.DataType == ftBlob)
            ++blobFields;
        offset += field.DataSize + 1;
    }

    const int64_t recordLength = (offset + 7) / 8 * 8;
    if (FHeader.RecordLength != recordLength) {
        // A length above the maximum is only reported; narrowing it to 16 bits could also change
        // its value.
        finding("Invalid physical record length in table header", recordLength <= MaxRecordLength,
                [&] { FHeader.RecordLength = static_cast<uint16_t>(recordLength); });
    }
    const int64_t fileSize = GetSize();
    const int64_t dataSize = fileSize - HeaderSize();
    // Uses the record length as mended above. The condition keeps out a zero divisor and a file
    // shorter than its header.
    if (dataSize >= 0 && FHeader.RecordLength > 0) {
        const int64_t records = dataSize / FHeader.RecordLength;
        if (dataSize % FHeader.RecordLength != 0) {
            // Cuts off the incomplete record at the end: 4810 bytes at length 48 keep 100 records
            // and lose the last 10 bytes.
            finding("Physical records not aligned on even record size boundaries", true, [&] {
                CutFile(HeaderSize() + records * FHeader.RecordLength);
                if (ForceBufferFlush())
                    Flush();
            });
        }
        if (FHeader.NextEndingRecord != records + 1) {
            // The bound keeps records + 1 within int32_t.
            finding("Physical record count not correct", records < INT32_MAX,
                    [&] { FHeader.NextEndingRecord = static_cast<int32_t>(records + 1); });
        }
        if (FHeader.NextFreeRecord < 0 || FHeader.NextFreeRecord > records) {
            finding("Invalid next free record pointer", true, [&] { FHeader.NextFreeRecord = 0; });
        }
    }
    // A wrong count is passed over when findings are raised as errors, so it does not stop a table
    // from being used.
    if (!raising && FHeader.BlobFieldCount != blobFields) {
        finding("Invalid BLOB field count in table header", true,
                [&] { FHeader.BlobFieldCount = static_cast<uint16_t>(blobFields); });
    }
    if (refused)
        Cursor->DoLog("Field definitions in table header do not match the physical records, "
                      "error cannot be fixed");
    // Judged after the mending, so it describes the definitions as they now stand.
    FFieldLayoutSound = !refused && FieldsFitRecords();
    // The mended header and definitions are only marked dirty here and still have to be written.
    // The free chain is dropped even if its start looked valid, as its links were not checked;
    // until it is set again, new records go to the end. Cached records are released because the
    // record length may have changed.
    if (repairing) {
        FHeader.VersionNum = CurrentVersionNum;
        FHeader.NextFreeRecord = 0;
        SetHeaderDirty();
        FFieldsAreDirty = true;
        FreeBuffers();
    }
    return findings.Clean();
}

} // namespace storage
