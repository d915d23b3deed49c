// BLOB access through the cursor: the in-memory buffers that record buffers
// reach through negated handles, the block chains they are read from and
// written back to, and the steps the record writes take with them.

#include "tables/cursor/blob_slots.h"
#include "tables/cursor/data_cursor.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/engine.h"

#include "base/little_endian.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

using namespace base;

namespace storage
{

namespace
{

// Gives a fetched block back to the cache whatever happens in between.
class TBlockHold
{
public:
    explicit TBlockHold(TDataTable &Table, TBlock *Block = nullptr) : FTable(Table), FBlock(Block)
    {
    }
    ~TBlockHold() { Release(); }
    // A copied hold would give the same block back twice, so copying is ruled out.
    TBlockHold(const TBlockHold &) = delete;
    TBlockHold &operator=(const TBlockHold &) = delete;
    TBlock *operator->() const { return FBlock; }
    TBlock *Get() const { return FBlock; }
    void Reset(TBlock *Block)
    {
        // The block held so far goes back before the new one is taken over, so a hold never owns
        // two blocks. Passing the block it already holds would give that block back while it is
        // still in use.
        Release();
        FBlock = Block;
    }
    void Release()
    {
        if (FBlock)
            FTable.PutBlock(FBlock);
        FBlock = nullptr;
    }

private:
    TDataTable &FTable;
    TBlock *FBlock;
};

} // namespace

// ---- Fields and handles

const TFieldDefinition &TDataCursor::BlobField(uint16_t FieldNum, bool UsePhysicalFields) const
{
    // FieldNum is either a position in the table's physical fields or one in the cursor's own
    // field list, so a caller has to pass the same flag each time it uses the same number.
    const TFieldDefinition &Field =
        UsePhysicalFields ? PhysicalField(FieldNum) : *GetFieldDefinitionByPos(FieldNum);
    if (Field.DataType != ftBlob)
        RaiseError(ARCA_INVALIDBLOBHANDLE, Field.FieldName);
    return Field;
}

// A BLOB field's reference has two meanings: a positive value is the first block of a stored chain
// and 0 is no chain, while a negative value is the negated handle of an open buffer. A field
// holding -7 gives handle 7; a field holding 7 or 0 is not open and raises.
int32_t TDataCursor::BlobHandleFromField(const TFieldDefinition &Field,
                                         const uint8_t *RecordBuffer) const
{
    const int32_t Reference = BlockReference(Field, RecordBuffer);
    // The most negative reference has no handle to negate.
    if (Reference >= 0 || Reference == INT32_MIN)
        RaiseError(ARCA_INVALIDBLOBHANDLE, Field.FieldName);
    return -Reference;
}

TBlobBuffer *TDataCursor::FindBlobBuffer(int32_t Handle) const
{
    auto *Buffer = static_cast<TBlobBuffer *>(FBlobBuffers.FindObject(Handle));
    if (!Buffer)
        RaiseError(ARCA_INVALIDBLOBHANDLE);
    return Buffer;
}

// Raises when the field is not a BLOB or holds no live handle, so callers can use the returned
// reference without a test of their own.
TBlobBuffer &TDataCursor::OpenedBlob(uint16_t FieldNum, const uint8_t *RecordBuffer,
                                     bool UsePhysicalFields) const
{
    return *FindBlobBuffer(
        BlobHandleFromField(BlobField(FieldNum, UsePhysicalFields), RecordBuffer));
}

// Answers without raising where BlobHandleFromField would raise, except that a field which is not
// a BLOB still raises in BlobField.
bool TDataCursor::ValidBlobHandle(uint16_t FieldNum, const uint8_t *RecordBuffer,
                                  bool UsePhysicalFields)
{
    const int32_t Reference = BlockReference(BlobField(FieldNum, UsePhysicalFields), RecordBuffer);
    return Reference < 0 && Reference != INT32_MIN && FBlobBuffers.ObjectExists(-Reference);
}

void TDataCursor::StoreBlobHandle(const TFieldDefinition &Field, uint8_t *RecordBuffer,
                                  const TBlobBuffer &Buffer) const
{
    PutBlockReference(Field, RecordBuffer, -Buffer.Handle());
    // The byte at the field's offset tells whether the field has a value. It has to follow the
    // buffer's size, which is why PutBlob and TruncateBlob come back here after each change.
    RecordBuffer[Field.Offset] = Buffer.Size() == 0 ? 0 : 1;
}

// Rounds the bytes between the two offsets up to whole blocks. With 500 bytes per block, an end of
// 1200 and a start of 500, it gives (700 + 499) / 500 = 2. An empty or reversed range still gives
// 1, since the caller is about to fetch one block anyway.
int32_t TDataCursor::GetBlobBlocksNeeded(int64_t EndOffset, int64_t StartOffset) const
{
    const int64_t PerBlock = FDataTable->BlobBlockBufferSize();
    if (EndOffset == 0 || EndOffset <= StartOffset || PerBlock <= 0)
        return 1;
    return static_cast<int32_t>(
        std::min<int64_t>((EndOffset - StartOffset + PerBlock - 1) / PerBlock, INT32_MAX));
}

// ---- Blocks

TBlock *TDataCursor::FetchBlock(int32_t BlockNum, int32_t BlocksExpected)
{
    // The cache reads the block asked for and those after it in one go.
    FReadAheadBlocks = std::max(BlocksExpected, 1);
    TBlock *Block = nullptr;
    // The count set above is there for the cache while this call runs and goes back to 0
    // afterwards, so that it does not carry over to unrelated block reads.
    WithRestarts(
        [&] { return FDataTable->GetBlock(this, BlockNum, BlocksExpected > 1, rdForward, Block); });
    FReadAheadBlocks = 0;
    return Block;
}

TBlock *TDataCursor::AllocateBlock()
{
    TBlobFile &File = FDataTable->BlobFile();
    // This has to be known before the number is taken: a head from the free chain has a successor
    // to put in its place, while a block from elsewhere has none.
    const bool FromFreeChain = File.GetHeader().NextFreeBlock != 0;
    const int32_t Head = FDataTable->GetNextFreeBlockNumber();
    TBlock *Block = FetchBlock(Head, 1);
    // The block's link still belongs to the free chain here, so it is read before the block is set
    // up afresh.
    if (FromFreeChain)
        FDataTable->SetNextFreeBlockNumber(Block->NextNumber());
    Block->Initialize(0);
    Block->SetNumber(Head);
    Block->SetIsDirty(true);
    return Block;
}

void TDataCursor::ValidateNextBlock(int32_t BlockNum) const
{
    // The highest block number in use is itself valid: with 40 blocks used, 40 passes and 41
    // raises. 0 passes as well, so callers that take 0 as the end of a chain test for it first.
    if (BlockNum < 0 || BlockNum > FDataTable->PhysicalBlocksUsed())
        RaiseError(ARCA_MEMOCORRUPT);
}

// ---- Reading and writing chains

void TDataCursor::ReadBlobBuffer(TBlobBuffer &Buffer, bool &Mismatch)
{
    // Mismatch reports that the record's reference or signature no longer fits the chain, which
    // OpenBlob can mend by looking at the record again. Damage within the chain raises instead.
    Mismatch = false;
    Buffer.SetSize(0);
    // No chain means an empty BLOB, not an error.
    if (Buffer.BlockNumber() == 0) {
        Buffer.SetIsDirty(false);
        return;
    }
    ValidateNextBlock(Buffer.BlockNumber());
    TBlockHold Block(*FDataTable);
    {
        TBlock *First = nullptr;
        FReadAheadBlocks = 0;
        // The first block is asked for directly, not through FetchBlock, because a failure here is
        // an answer: the reference may be out of date.
        if (!FDataTable->GetBlock(this, Buffer.BlockNumber(), false, rdNone, First)) {
            Mismatch = true;
            return;
        }
        Block.Reset(First);
    }
    // The signature is stored both in the record and in the chain's first block.
    // UpdateBlobSignatures takes a new one for each changed BLOB, so a record buffer fetched
    // before such a change differs here.
    if (Block->Signature() != Buffer.Signature()) {
        Mismatch = true;
        return;
    }
    // Damage must not make us allocate what the file cannot hold: a stored
    // length beyond every block of the file is a corrupt chain.
    const int64_t Total = Block->TotalLength();
    if (Total < 0 ||
        Total > int64_t(FDataTable->PhysicalBlocksUsed()) * FDataTable->BlobBlockBufferSize())
        RaiseError(ARCA_MEMOCORRUPT);
    std::vector<uint8_t> Stored(static_cast<size_t>(Total));
    // Remembers the blocks already read, so that a chain linked back into itself raises instead of
    // delivering the same bytes again.
    std::unordered_set<int32_t> Visited{Block->Number()};
    const int32_t PerBlock = FDataTable->BlobBlockBufferSize();
    int64_t Read = 0;
    while (Read < Total) {
        // The last block is asked only for what remains: 1200 stored bytes at 500 per block are
        // read as 500, 500 and 200.
        const auto Wanted = static_cast<int32_t>(std::min<int64_t>(PerBlock, Total - Read));
        const int32_t Got = Block->GetBlockData(0, Wanted, Stored.data() + Read);
        Read += Got;
        // A block that delivers less than asked ends the loop early, and the check after the loop
        // turns that into an error.
        if (Got < Wanted || Read >= Total)
            break;
        const int32_t Next = Block->NextNumber();
        if (Next == 0)
            break;
        ValidateNextBlock(Next);
        if (!Visited.insert(Next).second)
            RaiseError(ARCA_MEMOCORRUPT);
        // The current block goes back before the next is fetched, so reading holds one block at a
        // time however long the chain is.
        Block.Release();
        Block.Reset(FetchBlock(Next, GetBlobBlocksNeeded(Total, Read)));
    }
    // The chain ended, or a block ran short, before the length promised by the first block was
    // reached.
    if (Read < Total)
        RaiseError(ARCA_ENDOFBLOB);
    Block.Release();
    const TFieldDefinition *Field = Buffer.FieldDefinition();
    // The length in the chain counts compressed bytes. The open buffer takes the plain size, which
    // is what GetBlob and GetBlobSize work with.
    if (Field && Field->Compression != 0 && !Stored.empty())
        Stored = GetDataEngine().Decompress(Stored.data(), static_cast<int32_t>(Stored.size()));
    Buffer.SetSize(static_cast<int32_t>(Stored.size()));
    if (!Stored.empty())
        std::memcpy(Buffer.Buffer(), Stored.data(), Stored.size());
    Buffer.SetIsDirty(false);
}

void TDataCursor::WriteBlobBuffer(TBlobBuffer &Buffer)
{
    // The stored form goes to a buffer of its own: the open buffer keeps
    // its plain contents, and a write retried after a failure starts again
    // from them.
    std::vector<uint8_t> Compressed;
    const uint8_t *Data = Buffer.Buffer();
    int64_t Size = Buffer.Size();
    const TFieldDefinition *Field = Buffer.FieldDefinition();
    if (Field && Field->Compression != 0) {
        Compressed = GetDataEngine().Compress(Data, static_cast<int32_t>(Size), Field->Compression);
        Data = Compressed.data();
        Size = static_cast<int64_t>(Compressed.size());
    }
    TBlockHold Block(*FDataTable);
    int64_t OldTotal = 0;
    if (Buffer.BlockNumber() != 0) {
        ValidateNextBlock(Buffer.BlockNumber());
        Block.Reset(FetchBlock(Buffer.BlockNumber(), 1));
        OldTotal = Block->TotalLength();
    } else {
        Block.Reset(AllocateBlock());
        // The buffer keeps the number of its new chain from here on; UpdateBlobBlocks later copies
        // it into the record.
        Buffer.SetBlockNumber(Block->Number());
    }
    // Signature and total length count in the first block of the chain alone; the blocks after it
    // get 0 for both below.
    Block->SetSignature(Buffer.Signature());
    Block->SetTotalLength(static_cast<int32_t>(Size));
    std::unordered_set<int32_t> Visited{Block->Number()};
    const int32_t PerBlock = FDataTable->BlobBlockBufferSize();
    int64_t Written = 0;
    for (;;) {
        const auto Count = static_cast<int32_t>(std::min<int64_t>(PerBlock, Size - Written));
        Written += Block->PutBlockData(0, Count, Data + Written);
        // When the new contents are shorter than the old, the remaining blocks stay linked behind
        // the last one written. Reading stops at the total length and never reaches them, and a
        // later, longer write uses them again.
        if (Written >= Size || Count == 0)
            break;
        const int32_t Next = Block->NextNumber();
        TBlock *NextBlock = nullptr;
        if (Next != 0) {
            ValidateNextBlock(Next);
            if (!Visited.insert(Next).second)
                RaiseError(ARCA_MEMOCORRUPT);
            // The read-ahead follows the old length, since only the old chain has blocks to read.
            // Once Written has passed it, the count falls to 1.
            NextBlock = FetchBlock(Next, GetBlobBlocksNeeded(OldTotal, Written));
        } else {
            NextBlock = AllocateBlock();
            Visited.insert(NextBlock->Number());
        }
        // Both neighbours are held at this point because each has to record the other's number;
        // the previous one goes back in the Reset below.
        Block->SetNextNumber(NextBlock->Number());
        NextBlock->SetPrevNumber(Block->Number());
        NextBlock->SetSignature(0);
        NextBlock->SetTotalLength(0);
        Block.Reset(NextBlock);
    }
    Block.Release();
    if (Written < Size)
        RaiseError(ARCA_ENDOFBLOB);
    Buffer.SetIsDirty(false);
}

// Empties the BLOB but keeps its first block and the link to the rest, so the record's reference
// stays valid and a later write fills the same chain. The new signature makes older record buffers
// fail the match in ReadBlobBuffer.
void TDataCursor::ClearBlobChain(TBlobBuffer &Buffer)
{
    if (Buffer.BlockNumber() != 0) {
        ValidateNextBlock(Buffer.BlockNumber());
        TBlockHold Block(*FDataTable, FetchBlock(Buffer.BlockNumber(), 1));
        Block->SetTotalLength(0);
        Block->SetSignature(Buffer.Signature());
        Block->SetLength(0);
        Block->SetIsDirty(true);
    }
    Buffer.SetIsDirty(false);
}

bool TDataCursor::WriteBlobBuffers()
{
    bool Written = false;
    int32_t RecordNumber = 0;
    int32_t Handle = 0;
    THandleObject *Object = nullptr;
    while (FBlobBuffers.NextObject(Handle, Object)) {
        auto &Buffer = *static_cast<TBlobBuffer *>(Object);
        // The same test as in UpdateBlobSignatures, so the buffers written here are the ones that
        // were just given a new signature.
        if (!Buffer.IsDirty() || Buffer.OpenMode() == bmCopy || !TakesPartInWrite(Buffer))
            continue;
        Written = true;
        // One pass writes the BLOBs of one record. Buffers of two records turning up together
        // would mean that chains are about to be mixed.
        if (RecordNumber != 0 && Buffer.RecordNumber() != RecordNumber)
            RaiseError(ARCA_MEMOCORRUPT);
        RecordNumber = Buffer.RecordNumber();
        if (Buffer.Size() <= 0)
            ClearBlobChain(Buffer);
        else
            WriteBlobBuffer(Buffer);
    }
    return Written;
}

// ---- Opening and releasing

void TDataCursor::OpenBlob(uint16_t FieldNum, uint8_t *RecordBuffer, uint8_t Mode,
                           bool UsePhysicalFields, bool SystemBlob, int32_t &NewSize)
{
    NewSize = 0;
    TCursorReadAccess Access(*this);
    const TFieldDefinition &Field = BlobField(FieldNum, UsePhysicalFields);
    const int32_t Reference = BlockReference(Field, RecordBuffer);
    // The field is already open in this record buffer, so the caller shares that buffer and sees
    // its unsaved changes; nothing is read from the file.
    if (Reference < 0) {
        auto *Open = Reference == INT32_MIN
                         ? nullptr
                         : static_cast<TBlobBuffer *>(FBlobBuffers.FindObject(-Reference));
        if (!Open)
            RaiseError(ARCA_INVALIDBLOBOFFSET, Field.FieldName);
        // A caller opening a buffer that the engine had opened for itself takes over the engine's
        // use instead of adding one: the count stays at 1, and FreeAllBlobs(false) no longer
        // disposes of the buffer. Other opens add a use, each needing its own release.
        if (Mode == bmReadWrite && Open->EngineAllocated() && !SystemBlob)
            Open->SetEngineAllocated(false);
        else
            Open->IncUseCount();
        NewSize = Open->Size();
        return;
    }
    if (FBlobBuffers.Full())
        RaiseError(ARCA_OPENBLOBLIMIT);
    auto Owned = std::make_unique<TBlobBuffer>(this);
    FBlobBuffers.AddObject(Owned.get());
    // Ownership moves to the handle list only after the buffer has been added; from here on the
    // catch block below disposes of it on failure.
    TBlobBuffer *Buffer = Owned.release();
    try {
        // The write steps reach the record image through the buffer's own definition, so it is the
        // physical one whichever numbering the caller used.
        Buffer->SetFieldDefinition(&PhysicalField(Field.FieldNum));
        Buffer->SetBlockNumber(Reference);
        Buffer->SetRecordNumber(GetRecordNo(RecordBuffer));
        Buffer->SetOpenMode(Mode);
        Buffer->SetEngineAllocated(SystemBlob);
        Buffer->SetSignature(BlobSignature(Field, RecordBuffer));
        bool Mismatch = false;
        ReadBlobBuffer(*Buffer, Mismatch);
        if (Mismatch) {
            // The record buffer is older than the chain: take the record's
            // present reference and signature, if it is still the same record.
            const int32_t Number = Buffer->RecordNumber();
            // Without a record number there is no stored record to compare with.
            if (Number <= 0)
                RaiseError(ARCA_KEYORRECDELETED);
            TRecord *Record = FetchRecord(Number);
            const bool Same = Record->Status() != rsFree &&
                              GetRecordID(Record->Buffer()) == GetRecordID(RecordBuffer);
            const int32_t Current = BlockReference(Field, Record->Buffer());
            const int32_t Signature = BlobSignature(Field, Record->Buffer());
            // The values needed are copied out first, and the record goes back before anything can
            // raise.
            PutRecord(Record);
            if (!Same)
                RaiseError(ARCA_KEYORRECDELETED);
            PutBlockReference(Field, RecordBuffer, Current);
            PutBlobSignature(Field, RecordBuffer, Signature);
            Buffer->SetBlockNumber(Current);
            Buffer->SetSignature(Signature);
            ReadBlobBuffer(*Buffer, Mismatch);
            // Reference and signature have just come from the stored record, so a second mismatch
            // is damage and not age.
            if (Mismatch)
                RaiseError(ARCA_MEMOCORRUPT);
        }
        Buffer->IncUseCount();
        NewSize = Buffer->Size();
        if (IsTextIndexField(Field.FieldNum))
            Buffer->SaveBuffer();
        // The handle goes into the record last, so a failed open leaves no reference to a buffer
        // that has been disposed of.
        StoreBlobHandle(Field, RecordBuffer, *Buffer);
    } catch (...) {
        DisposeBlobBuffer(Buffer);
        throw;
    }
}

int TDataCursor::OpenBlobCount() const
{
    int Count = 0;
    int32_t Handle = 0;
    THandleObject *Object = nullptr;
    while (FBlobBuffers.NextObject(Handle, Object))
        ++Count;
    return Count;
}

void TDataCursor::DisposeBlobBuffer(TBlobBuffer *Buffer)
{
    FBlobBuffers.RemoveObject(Buffer);
    delete Buffer;
}

void TDataCursor::ReleaseBlob(const TFieldDefinition &Field, uint8_t *RecordBuffer,
                              TBlobBuffer &Buffer)
{
    Buffer.DecUseCount();
    if (Buffer.UseCount() > 0)
        return;
    // The last release puts the block number back over the negated handle, while the buffer still
    // exists to give it. Otherwise the next OpenBlob would find a handle that leads nowhere and
    // raise.
    PutBlockReference(Field, RecordBuffer, Buffer.BlockNumber());
    DisposeBlobBuffer(&Buffer);
}

void TDataCursor::FreeBlob(uint16_t FieldNum, uint8_t *RecordBuffer, bool UsePhysicalFields, bool)
{
    const TFieldDefinition &Field = BlobField(FieldNum, UsePhysicalFields);
    // Raises when the field is not open, whereas ReleaseBlobBuffers passes such fields over.
    ReleaseBlob(Field, RecordBuffer, OpenedBlob(FieldNum, RecordBuffer, UsePhysicalFields));
}

// Takes one use from each open BLOB of the record, so a buffer opened twice stays open with its
// handle in place.
void TDataCursor::ReleaseBlobBuffers(uint8_t *RecordBuffer, bool UsePhysicalFields)
{
    const int Count = UsePhysicalFields ? FDataTable->FieldCount() : FFieldCount;
    for (int Pos = 1; Pos <= Count; ++Pos) {
        const TFieldDefinition &Field =
            UsePhysicalFields ? PhysicalField(Pos) : *GetFieldDefinitionByPos(Pos);
        if (Field.DataType != ftBlob)
            continue;
        const int32_t Reference = BlockReference(Field, RecordBuffer);
        if (Reference >= 0 || Reference == INT32_MIN)
            continue;
        if (auto *Buffer = static_cast<TBlobBuffer *>(FBlobBuffers.FindObject(-Reference)))
            ReleaseBlob(Field, RecordBuffer, *Buffer);
    }
}

void TDataCursor::CancelAllBlobs(uint8_t *RecordBuffer)
{
    for (int Pos = 1; Pos <= FFieldCount; ++Pos) {
        const TFieldDefinition &Field = *GetFieldDefinitionByPos(Pos);
        if (Field.DataType != ftBlob || RecordBuffer[Field.Offset] == 0)
            continue;
        const int32_t Reference = BlockReference(Field, RecordBuffer);
        if (Reference >= 0 || Reference == INT32_MIN)
            continue;
        auto *Buffer = static_cast<TBlobBuffer *>(FBlobBuffers.FindObject(-Reference));
        // A changed buffer that a caller opened is kept with its changes; unchanged ones and those
        // the engine opened lose one use.
        if (Buffer && (!Buffer->IsDirty() || Buffer->EngineAllocated()))
            ReleaseBlob(Field, RecordBuffer, *Buffer);
    }
}

// Neither way touches a record buffer, so handles must have been replaced by block numbers
// beforehand, as WriteRecordBlobs does. Without ForceFree the engine's own buffers go whatever
// their use count, and those opened by callers stay.
void TDataCursor::FreeAllBlobs(bool ForceFree)
{
    if (ForceFree) {
        FBlobBuffers.FreeObjects();
        return;
    }
    int32_t Handle = 0;
    THandleObject *Object = nullptr;
    while (FBlobBuffers.NextObject(Handle, Object))
        if (static_cast<TBlobBuffer *>(Object)->EngineAllocated())
            DisposeBlobBuffer(static_cast<TBlobBuffer *>(Object));
}

// ---- Bytes

void TDataCursor::GetBlob(uint16_t FieldNum, const uint8_t *RecordBuffer, int32_t Offset,
                          void *Buffer, int32_t ReadBytes, int32_t &ActualBytes,
                          bool UsePhysicalFields)
{
    ActualBytes = 0;
    TBlobBuffer &Blob = OpenedBlob(FieldNum, RecordBuffer, UsePhysicalFields);
    const int64_t Size = Blob.Size();
    if (Offset < 0 || ReadBytes <= 0 || Offset >= Size)
        return;
    // A read across the end is cut short: 20 bytes at offset 90 of a 100 byte BLOB give 10. A read
    // starting at or beyond the end gives 0 bytes and no error.
    ActualBytes = static_cast<int32_t>(std::min<int64_t>(ReadBytes, Size - Offset));
    std::memcpy(Buffer, Blob.Buffer() + Offset, static_cast<size_t>(ActualBytes));
}

void TDataCursor::PutBlob(uint16_t FieldNum, uint8_t *RecordBuffer, int32_t Offset,
                          const void *Buffer, int32_t WriteBytes, bool UsePhysicalFields)
{
    const TFieldDefinition &Field = BlobField(FieldNum, UsePhysicalFields);
    TBlobBuffer &Blob = OpenedBlob(FieldNum, RecordBuffer, UsePhysicalFields);
    // A write to a BLOB not opened for writing is dropped without an error, and the buffer stays
    // unchanged.
    if (Blob.OpenMode() != bmReadWrite || Offset < 0 || WriteBytes < 0)
        return;
    // The sum is formed in 64 bits because sizes are 32 bits wide and a large offset would
    // overflow the additions below.
    if (int64_t(Offset) + WriteBytes > INT32_MAX)
        RaiseError(ARCA_INVALIDBLOBOFFSET, Field.FieldName);
    Blob.SetIsDirty(true);
    // Writing can only enlarge: 20 bytes at offset 90 turn size 100 into 110, while the same bytes
    // at offset 10 leave it at 100. Making a BLOB shorter is left to TruncateBlob.
    if (Offset + WriteBytes > Blob.Size())
        Blob.SetSize(Offset + WriteBytes);
    if (WriteBytes > 0)
        std::memcpy(Blob.Buffer() + Offset, Buffer, static_cast<size_t>(WriteBytes));
    StoreBlobHandle(Field, RecordBuffer, Blob);
}

void TDataCursor::TruncateBlob(uint16_t FieldNum, uint8_t *RecordBuffer, int32_t NewBytes,
                               bool UsePhysicalFields)
{
    const TFieldDefinition &Field = BlobField(FieldNum, UsePhysicalFields);
    TBlobBuffer &Blob = OpenedBlob(FieldNum, RecordBuffer, UsePhysicalFields);
    if (Blob.OpenMode() != bmReadWrite)
        return;
    Blob.SetIsDirty(true);
    Blob.SetSize(NewBytes);
    StoreBlobHandle(Field, RecordBuffer, Blob);
}

void TDataCursor::GetBlobSize(uint16_t FieldNum, const uint8_t *RecordBuffer, int32_t &Size,
                              bool UsePhysicalFields)
{
    Size = OpenedBlob(FieldNum, RecordBuffer, UsePhysicalFields).Size();
}

// ---- Around the record writes

void TDataCursor::DeleteAllBlobs(uint8_t *RecordBuffer)
{
    for (int Pos = 1; Pos <= FDataTable->FieldCount(); ++Pos) {
        if (PhysicalField(Pos).DataType != ftBlob)
            continue;
        int32_t Size = 0;
        // Opened as the engine's own, these buffers are disposed of by the FreeAllBlobs(false) at
        // the end of WriteRecordBlobs.
        OpenBlob(static_cast<uint16_t>(Pos), RecordBuffer, bmReadWrite, true, true, Size);
        // A dirty buffer of size 0 makes WriteBlobBuffers clear the chain; until that runs, the
        // file still holds the old contents.
        TruncateBlob(static_cast<uint16_t>(Pos), RecordBuffer, 0, true);
    }
}

void TDataCursor::CopyBlobBlocks(const uint8_t *SourceRecordBuffer, uint8_t *DestRecordBuffer,
                                 bool UsePhysicalFields)
{
    const int Count = UsePhysicalFields ? FDataTable->FieldCount() : FFieldCount;
    for (int Pos = 1; Pos <= Count; ++Pos) {
        const TFieldDefinition &Field =
            UsePhysicalFields ? PhysicalField(Pos) : *GetFieldDefinitionByPos(Pos);
        if (Field.DataType != ftBlob)
            continue;
        // References are copied as they stand, handles included, and no use is added for them. The
        // signature has to go with the reference, since ReadBlobBuffer checks one against the
        // other.
        PutBlockReference(Field, DestRecordBuffer, BlockReference(Field, SourceRecordBuffer));
        PutBlobSignature(Field, DestRecordBuffer, BlobSignature(Field, SourceRecordBuffer));
    }
}

// Without ReuseBlockNumbers the block numbers go from the buffers into the record, replacing the
// handles after a write. With it, buffers can take over the numbers already in RecordBuffer, which
// has to happen before the write.
void TDataCursor::UpdateBlobBlocks(uint8_t *RecordBuffer, bool ReuseBlockNumbers, bool)
{
    int32_t Handle = 0;
    THandleObject *Object = nullptr;
    while (FBlobBuffers.NextObject(Handle, Object)) {
        auto &Buffer = *static_cast<TBlobBuffer *>(Object);
        if (!TakesPartInWrite(Buffer))
            continue;
        const TFieldDefinition &Field = *Buffer.FieldDefinition();
        if (Buffer.OpenMode() == bmCopy) {
            // A copy is never written; a record that holds one keeps the
            // chain only when it is the record the copy was read from, and a
            // stored field never keeps a handle.
            if (!ReuseBlockNumbers && FBlobWriteRecord)
                PutBlockReference(
                    Field, RecordBuffer,
                    Buffer.RecordNumber() == GetRecordNo(RecordBuffer) ? Buffer.BlockNumber() : 0);
            continue;
        }
        if (!ReuseBlockNumbers) {
            PutBlockReference(Field, RecordBuffer, Buffer.BlockNumber());
        } else if (FBlobWriteRecord) {
            // A new record writes every BLOB it holds into the chains of its
            // own slot: a buffer still tied to the chain of the record it was
            // read from or first posted to would otherwise be shared by two
            // records.
            const int32_t Reference = BlockReference(Field, RecordBuffer);
            // A positive reference is the slot's own chain, to be written over. Anything else
            // becomes 0, and WriteBlobBuffer then allocates a new chain.
            Buffer.SetBlockNumber(Reference > 0 ? Reference : 0);
            Buffer.SetRecordNumber(GetRecordNo(RecordBuffer));
            // Even unchanged contents must be written, as the slot's chain does not hold them yet;
            // a clean buffer would be skipped by both the signature and the write step.
            Buffer.SetIsDirty(true);
        } else if (Buffer.BlockNumber() == 0) {
            const int32_t Reference = BlockReference(Field, RecordBuffer);
            if (Reference > 0)
                Buffer.SetBlockNumber(Reference);
        } else {
            PutBlockReference(Field, RecordBuffer, Buffer.BlockNumber());
        }
    }
}

// Has to run before WriteBlobBuffers, which stores the new signature in the chain and then marks
// the buffer clean. Run afterwards, it would find nothing dirty, and record and chain would
// disagree.
void TDataCursor::UpdateBlobSignatures(uint8_t *RecordBuffer, bool)
{
    int32_t Handle = 0;
    THandleObject *Object = nullptr;
    while (FBlobBuffers.NextObject(Handle, Object)) {
        auto &Buffer = *static_cast<TBlobBuffer *>(Object);
        if (!Buffer.IsDirty() || Buffer.OpenMode() == bmCopy || !TakesPartInWrite(Buffer))
            continue;
        Buffer.SetSignature(FDataTable->GetNextBlobSignature());
        PutBlobSignature(*Buffer.FieldDefinition(), RecordBuffer, Buffer.Signature());
    }
}

void TDataCursor::CreateBlobCopies(uint8_t *RecordBuffer, bool UsePhysicalFields)
{
    const int Count = UsePhysicalFields ? FDataTable->FieldCount() : FFieldCount;
    for (int Pos = 1; Pos <= Count; ++Pos) {
        const TFieldDefinition &Field =
            UsePhysicalFields ? PhysicalField(Pos) : *GetFieldDefinitionByPos(Pos);
        if (Field.DataType != ftBlob)
            continue;
        int32_t Size = 0;
        // Copies are not opened as the engine's own, so they outlive FreeAllBlobs(false). A field
        // that is already open keeps its mode and gains a use.
        OpenBlob(static_cast<uint16_t>(Pos), RecordBuffer, bmCopy, UsePhysicalFields, false, Size);
    }
}

// While a record is set, a buffer belongs to the write only if that record holds its handle:
// handle 3 matches a field holding -3. With no record set, every open buffer takes part.
bool TDataCursor::TakesPartInWrite(const TBlobBuffer &Buffer) const
{
    return !FBlobWriteRecord ||
           BlockReference(*Buffer.FieldDefinition(), FBlobWriteRecord) == -Buffer.Handle();
}

void TDataCursor::EmptyLeavingRecord(uint8_t *RecordBuffer)
{
    // The emptied chains stay with the slot, their new signatures in the
    // record image, so that the next record written there reads them as
    // empty.
    struct TWriteRecord {
        const uint8_t *&Slot;
        const uint8_t *Saved;
        // Restoring in the destructor also covers the steps below raising, so later writes are not
        // tied to this record.
        ~TWriteRecord() { Slot = Saved; }
    } Scope{FBlobWriteRecord, FBlobWriteRecord};
    FBlobWriteRecord = RecordBuffer;
    if (FDataTable->HasBlobs())
        DeleteAllBlobs(RecordBuffer);
    if (HasTextIndex())
        DeleteTextIndexWords(RecordBuffer);
    if (FDataTable->HasBlobs())
        WriteRecordBlobs(RecordBuffer);
}

// The order matters: signatures are chosen before the chains are written, and block numbers are
// known only after it. Replacing the handles earlier would also make TakesPartInWrite miss the
// buffers when this is the record being written. Freeing comes last, once the record no longer
// refers to the buffers.
bool TDataCursor::WriteRecordBlobs(uint8_t *RecordBuffer)
{
    UpdateBlobSignatures(RecordBuffer, true);
    const bool Written = WriteBlobBuffers();
    UpdateBlobBlocks(RecordBuffer, false, true);
    FreeAllBlobs(false);
    return Written;
}

} // namespace storage
