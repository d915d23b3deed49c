/*
 * Moves BLOB blocks between the cache and the file, and looks after the BLOB file's header. A
 * block travels as one encrypted unit of header and data area: Read decrypts and checks it before
 * taking it over, and Write encodes it into the caller's buffer and encrypts it there. Setters
 * mark a block or the file header dirty for a later write. The file header's NextEndingBlock is
 * one past the last block, and block counts and the check of block numbers derive from it. The
 * block size comes from the data file, so that file must know it before this one is opened or
 * created.
 */
#include "tables/storage/blob_file.h"

#include "tables/storage/data_file.h"
#include "tables/storage/engine.h"

#include <algorithm>
#include <cstring>

namespace storage
{

// ---- TBlock ----------------------------------------------------------------

TBlock::TBlock(TBlobFile *Owner) : TBuffer(Owner) {}

int32_t TBlock::DataAreaSize() const
{
    // A block without a file has only its own buffer to go by.
    return FBufferedFile ? FBufferedFile->BufferSize() : BufferSize();
}

void TBlock::RaiseInvalidLength() const
{
    if (FBufferedFile)
        FBufferedFile->RaiseError(ARCA_INVALIDBLOBLEN);
    GetDataEngine().RaiseError(ARCA_INVALIDBLOBLEN);
}

void TBlock::Copy(const TBuffer &BufferToCopy)
{
    TBuffer::Copy(BufferToCopy);
    // The cast is unchecked, so the buffer copied from must be a TBlock as well.
    FHeader = static_cast<const TBlock &>(BufferToCopy).FHeader;
}

void TBlock::Initialize(int DefinitionPos)
{
    TBuffer::Initialize(DefinitionPos);
    FHeader = TBlockHeader{};
}

void TBlock::Read(uint8_t *ReadBuffer)
{
    if (!TakesRead())
        return;
    const int32_t area = DataAreaSize();
    // The block header is encrypted along with the data, so it can be decoded only after this.
    FBufferedFile->DecryptUnit(ReadBuffer, area + TBlockHeader::Size);
    TBlockHeader header;
    header.Decode(ReadBuffer);
    // A length beyond the data area would make every later copy overrun.
    if (header.Length > area)
        FBufferedFile->RaiseBuffersCorrupt();
    FHeader = header;
    SetSize(std::max(Size(), area));
    std::memcpy(FBuffer.data(), ReadBuffer + TBlockHeader::Size, static_cast<size_t>(area));
    // The buffer keeps the whole data area, while FSize tells how much of it is in use.
    FSize = FHeader.Length;
    FIsDirty = false;
}

void TBlock::Write(uint8_t *WriteBuffer)
{
    const int32_t area = DataAreaSize();
    FHeader.Encode(WriteBuffer);
    std::memcpy(WriteBuffer + TBlockHeader::Size, FBuffer.data(),
                static_cast<size_t>(std::min(area, BufferSize())));
    // Encryption works on the caller's buffer, so the cached data stays readable.
    FBufferedFile->EncryptUnit(WriteBuffer, area + TBlockHeader::Size);
    FWriteFlag = false;
    FIsDirty = false;
}

int32_t TBlock::GetBlockData(int32_t Offset, int32_t LengthToGet, void *BlobBuffer) const
{
    const int32_t area = DataAreaSize();
    // Subtracting instead of adding keeps the test from overflowing. With an area of 500 and 200
    // bytes wanted, offset 300 passes and 301 raises.
    if (Offset < 0 || LengthToGet < 0 || LengthToGet > area || Offset > area - LengthToGet)
        RaiseInvalidLength();
    // Only bytes within Length are given: with Length 100, asking for 50 at offset 80 copies 20,
    // and at offset 120 none. Callers must use the returned count.
    const int32_t count = std::max(0, std::min(LengthToGet, FHeader.Length - Offset));
    if (count > 0)
        std::memcpy(BlobBuffer, FBuffer.data() + Offset, static_cast<size_t>(count));
    return count;
}

int32_t TBlock::PutBlockData(int32_t Offset, int32_t LengthToSet, const void *BlobBuffer)
{
    const int32_t area = DataAreaSize();
    if (Offset < 0 || LengthToSet < 0 || LengthToSet > area || Offset > area - LengthToSet)
        RaiseInvalidLength();
    // Comes before the copy because it also makes the buffer large enough. Length becomes the end
    // of this write even if it was greater: 10 bytes put at offset 20 leave Length 30.
    SetLength(Offset + LengthToSet);
    if (LengthToSet > 0)
        std::memcpy(FBuffer.data() + Offset, BlobBuffer, static_cast<size_t>(LengthToSet));
    FIsDirty = true;
    return LengthToSet;
}

void TBlock::TruncateBlockData(int32_t Offset)
{
    const int32_t area = DataAreaSize();
    if (Offset < 0 || Offset >= area)
        RaiseInvalidLength();
    SetLength(Offset);
    // Write copies the data area and not just Length bytes, so the cut-off data would otherwise
    // still reach the file.
    std::fill(FBuffer.begin() + Offset, FBuffer.begin() + area, 0);
    FIsDirty = true;
}

void TBlock::SetLength(int32_t Value)
{
    SetSize(std::max(BufferSize(), DataAreaSize()));
    FSize = Value;
    if (FHeader.Length != Value) {
        FHeader.Length = static_cast<uint16_t>(Value);
        FIsDirty = true;
    }
}

void TBlock::SetTotalLength(int32_t Value)
{
    ChangeHeaderField(FHeader.TotalLength, Value);
}

void TBlock::SetSignature(int32_t Value)
{
    ChangeHeaderField(FHeader.Signature, Value);
}

void TBlock::SetPrevNumber(int32_t Value)
{
    ChangeHeaderField(FHeader.PrevNumber, Value);
}

void TBlock::SetNextNumber(int32_t Value)
{
    ChangeHeaderField(FHeader.NextNumber, Value);
}

// ---- TBlobBuffer -----------------------------------------------------------

TBlobBuffer::TBlobBuffer(StorageCursor *Owner) : FDataCursor(Owner) {}

void TBlobBuffer::SetSize(int32_t Value)
{
    Value = std::max(Value, 0);
    if (Value != Size()) {
        FBuffer.resize(static_cast<size_t>(Value), 0);
        FIsDirty = true;
    }
}

void TBlobBuffer::SaveBuffer()
{
    FOldBuffer = FBuffer;
}

void TBlobBuffer::CompressBuffer(TDataEngine &Engine)
{
    // Nothing records whether the value is packed, so the caller must pair this with
    // DecompressBuffer; a second call would pack the packed bytes. Size is the packed length
    // afterwards.
    if (!FFieldDefinition || FFieldDefinition->Compression == 0 || FBuffer.empty())
        return;
    FBuffer = Engine.Compress(FBuffer.data(), Size(), FFieldDefinition->Compression);
}

void TBlobBuffer::DecompressBuffer(TDataEngine &Engine)
{
    // The same conditions as in CompressBuffer, so that a value left as it was there is left alone
    // here too.
    if (!FFieldDefinition || FFieldDefinition->Compression == 0 || FBuffer.empty())
        return;
    FBuffer = Engine.Decompress(FBuffer.data(), Size());
}

// ---- TBlobFile -------------------------------------------------------------

TBlobFile::TBlobFile(TDataEngine &Engine, StorageTable *DataTable)
    : TBufferedFile(Engine, DataTable)
{
}

std::unique_ptr<TBuffer> TBlobFile::CreateBuffer()
{
    return std::make_unique<TBlock>(this);
}

void TBlobFile::RaiseBuffersCorrupt() const
{
    RaiseError(ARCA_MEMOCORRUPT);
}

void TBlobFile::CheckMaximumSize()
{
    if (FileSize() > FDataEngine.MaximumFileSize())
        RaiseError(ARCA_TABLEFULL);
}

void TBlobFile::IncIOBlocksUsed()
{
    // Moving the end by one adds one block: 1 means an empty file, 2 means one block in use.
    ++FHeader.NextEndingBlock;
    FHeader.IsDirty = true;
}

int32_t TBlobFile::GetMaxBuffers() const
{
    return MaxBuffersFor(FDataEngine.MaxBlobBufferSize, FDataEngine.MaxBlobBufferCount);
}

int32_t TBlobFile::GetReadAheadCount(StorageCursor *Cursor, int)
{
    if (!Cursor)
        return 1;
    return std::min(Cursor->GetReadAheadBlockCount(ReadAheadBuffers()), ReadAheadBuffers());
}

void TBlobFile::TakeBlobBlockSize()
{
    TDataFile *data = FDataTable ? FDataTable->DataFile() : nullptr;
    FBlobBlockSize =
        CheckedBlockSize(data ? data->BlobBlockSize() : 0, MinBlobBlockSize, MaxBlobBlockSize);
}

void TBlobFile::CreateFile()
{
    TakeBlobBlockSize();
    TBufferedFile::CreateFile();
    FHeader = TBlobHeader{};
    FHeader.VersionNum = CurrentVersionNum;
    FHeader.FileSignature = FDataEngine.SignatureDigest();
    FHeader.NextEndingBlock = 1;
    FHeader.IsDirty = true;
    InitializeBuffers();
}

void TBlobFile::OpenFile()
{
    TBufferedFile::OpenFile();
    try {
        TakeBlobBlockSize();
        FHeader = TBlobHeader{};
        ReadHeader();
        TakeVersionAndSignature(FHeader);
        InitializeBuffers();
    } catch (...) {
        // The file is already open when a later step fails. Closing it and resetting the header
        // keeps a failed open from leaving either behind.
        TBufferedFile::CloseFile();
        FHeader = TBlobHeader{};
        throw;
    }
}

void TBlobFile::ReadHeader()
{
    ReadHeaderRecord(FHeader, true);
    if (SignatureMended())
        TakeVersionAndSignature(FHeader);
}

void TBlobFile::TakeNoFile()
{
    TakeBlobBlockSize();
    FHeader = TBlobHeader{};
    FHeader.VersionNum = CurrentVersionNum;
    FHeader.NextEndingBlock = 1;
}

bool TBlobFile::WriteHeader(bool ForceHeader)
{
    return WriteHeaderRecord(FHeader, ForceHeader, true);
}

void TBlobFile::UpdateHeaderStamp()
{
    AdvanceHeaderStamp(FHeader);
}

void TBlobFile::ClearHeader()
{
    TBufferedFile::ClearHeader();
    FHeader.VersionNum = CurrentVersionNum;
    FHeader.UpdateStamp = 0;
    FHeader.NextEndingBlock = 1;
    FHeader.NextFreeBlock = 0;
    FHeader.IsDirty = true;
}

int32_t TBlobFile::GetNextFreeBlockNumber() const
{
    // A free block is used before the file grows. With 7 blocks and no free one, the answer is 8,
    // the block just past the end.
    return FHeader.NextFreeBlock != 0 ? FHeader.NextFreeBlock : FHeader.NextEndingBlock;
}

void TBlobFile::SetNextFreeBlockNumber(int32_t Value)
{
    if (FHeader.NextFreeBlock != Value) {
        FHeader.NextFreeBlock = Value;
        FHeader.IsDirty = true;
    }
}

bool TBlobFile::ValidBlock(int32_t Block) const
{
    // Block 0 means none and is accepted; with NextEndingBlock at 8, the numbers 1 to 7 are valid
    // as well.
    return Block == 0 || (Block >= 1 && Block <= std::max(IOBlocksUsed(), 0));
}

void TBlobFile::CheckHeader()
{
    if (!ValidBlock(FHeader.NextFreeBlock))
        RaiseError(ARCA_HEADERCORRUPT);
}

bool TBlobFile::RepairHeader(StorageCursor *Cursor, bool VerifyOnly)
{
    // The plain check is CheckHeader; without a cursor this only counts.
    THeaderFindings findings(*this, Cursor, VerifyOnly, false);
    auto finding = [&](const std::string &Message, auto Mend) {
        findings.Report(Message, THeaderFindings::Fixed, Mend);
    };
    const int64_t dataSize = GetSize() - TBlobHeader::Size;
    // Only whole blocks count. With 512-byte blocks, 5220 bytes of data make 10 blocks and a rest
    // of 100; the mend cuts that rest off, and the end pointer should then be 11.
    const int64_t blocks = dataSize > 0 ? dataSize / FBlobBlockSize : 0;
    if (dataSize > 0 && dataSize % FBlobBlockSize != 0)
        finding("BLOB blocks not aligned on even block size boundaries", [&] {
            CutFile(TBlobHeader::Size + blocks * FBlobBlockSize);
            if (ForceBufferFlush())
                Flush();
        });
    // Comes before the free block test, which measures against this field. The limit keeps blocks
    // + 1 within 32 bits.
    if (FHeader.NextEndingBlock != blocks + 1 && blocks < INT32_MAX)
        finding("Physical BLOB block count not correct",
                [&] { FHeader.NextEndingBlock = static_cast<int32_t>(blocks + 1); });
    if (!ValidBlock(FHeader.NextFreeBlock))
        finding("Invalid free BLOB block pointer in header", [&] { FHeader.NextFreeBlock = 0; });
    if (findings.Repairing()) {
        FHeader.VersionNum = CurrentVersionNum;
        FHeader.IsDirty = true;
        // Blocks cached before the repair may no longer match the file or its block count.
        FreeBuffers();
    }
    return findings.Clean();
}

} // namespace storage
