/*
 * Declares three layers of BLOB storage. TBlobFile plugs the block size, header and cache limits
 * of this file into the general buffered file, whose cache it supplies with TBlock objects through
 * CreateBuffer. A TBlock checks offsets against its own data area and knows its neighbours only by
 * number, so following or relinking a chain is up to the caller. TBlobBuffer stands apart from
 * both: it holds a whole value in memory and does no file access itself.
 */
#pragma once
// TBlobFile: the third file of a table, holding the values of its BLOB,
// MEMO and GRAPHIC fields as chains of fixed-size blocks; TBlock, one cached
// block; TBlobBuffer, the value of one BLOB a cursor has open.

#include "tables/storage/buffered_file.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/handle_tables.h"

#include <vector>

namespace storage
{

class TBlobFile;

constexpr int MinBlobBlockSize = 64;
// Includes the block header, so the data length of even the largest block fits the 16 bits it is
// stored in.
constexpr int MaxBlobBlockSize = 65536;

class TBlock : public TBuffer
{
public:
    explicit TBlock(TBlobFile *Owner);

    void Copy(const TBuffer &BufferToCopy) override;
    void Initialize(int DefinitionPos) override;
    void Read(uint8_t *ReadBuffer) override;
    void Write(uint8_t *WriteBuffer) override;

    // Bytes copied from Offset of the data area (at most Length of them).
    int32_t GetBlockData(int32_t Offset, int32_t LengthToGet, void *BlobBuffer) const;
    // Data must fit the block whole: a range past the data area raises an error instead of being
    // shortened, so a longer value has to be split by the caller.
    int32_t PutBlockData(int32_t Offset, int32_t LengthToSet, const void *BlobBuffer);
    // Keeps the bytes before Offset, which becomes the new length, and zeroes the rest of the data
    // area.
    void TruncateBlockData(int32_t Offset);

    int32_t Length() const { return FHeader.Length; }
    // Sets the length without checking it against the data area; PutBlockData and
    // TruncateBlockData check before they call it.
    void SetLength(int32_t Value);
    int32_t TotalLength() const { return FHeader.TotalLength; }
    void SetTotalLength(int32_t Value);
    int32_t Signature() const { return FHeader.Signature; }
    void SetSignature(int32_t Value);
    int32_t PrevNumber() const { return FHeader.PrevNumber; }
    // Changes this block alone. The neighbour's link back has to be set separately, or the chain
    // reads differently in each direction.
    void SetPrevNumber(int32_t Value);
    int32_t NextNumber() const { return FHeader.NextNumber; }
    void SetNextNumber(int32_t Value);
    const TBlockHeader &Header() const { return FHeader; }

private:
    int32_t DataAreaSize() const;
    [[noreturn]] void RaiseInvalidLength() const;

    TBlockHeader FHeader;
};

class TBlobBuffer : public THandleObject
{
public:
    // Owner is the cursor that opened the BLOB.
    explicit TBlobBuffer(StorageCursor *Owner);

    // New bytes are zero and a negative size counts as 0. The value becomes dirty only if its size
    // changes.
    void SetSize(int32_t Value);
    void IncUseCount() { ++FUseCount; }
    void DecUseCount()
    {
        // The count is unsigned, so going below 0 would wrap to 65535.
        if (FUseCount > 0)
            --FUseCount;
    }
    // Copies the current value, so that OldBuffer and OldSize still show it after Buffer has been
    // changed.
    void SaveBuffer();
    // In place at the field's compression level (nothing for level 0 or an
    // empty value).
    void CompressBuffer(TDataEngine &Engine);
    void DecompressBuffer(TDataEngine &Engine);

    StorageCursor *DataCursor() const { return FDataCursor; }
    // The pointer does not survive SetSize, CompressBuffer or DecompressBuffer, which can move or
    // replace the storage. Writing through it does not set IsDirty.
    uint8_t *Buffer() { return FBuffer.data(); }
    const uint8_t *OldBuffer() const { return FOldBuffer.data(); }
    bool IsDirty() const { return FIsDirty; }
    void SetIsDirty(bool Value) { FIsDirty = Value; }
    int32_t Signature() const { return FSignature; }
    void SetSignature(int32_t Value) { FSignature = Value; }
    const TFieldDefinition *FieldDefinition() const { return FFieldDefinition; }
    void SetFieldDefinition(const TFieldDefinition *Value) { FFieldDefinition = Value; }
    int32_t BlockNumber() const { return FBlockNumber; }
    void SetBlockNumber(int32_t Value) { FBlockNumber = Value; }
    int32_t RecordNumber() const { return FRecordNumber; }
    void SetRecordNumber(int32_t Value) { FRecordNumber = Value; }
    int32_t Size() const { return static_cast<int32_t>(FBuffer.size()); }
    int32_t OldSize() const { return static_cast<int32_t>(FOldBuffer.size()); }
    uint8_t OpenMode() const { return FOpenMode; }
    void SetOpenMode(uint8_t Value) { FOpenMode = Value; }
    uint16_t UseCount() const { return FUseCount; }
    bool EngineAllocated() const { return FEngineAllocated; }
    void SetEngineAllocated(bool Value) { FEngineAllocated = Value; }
    int32_t RemoteID() const { return FRemoteID; }
    void SetRemoteID(int32_t Value) { FRemoteID = Value; }

private:
    // Not owned; the buffer does not delete it.
    StorageCursor *FDataCursor;
    bool FIsDirty = false;
    int32_t FSignature = 0;
    // Not owned either. While it is null, compressing and decompressing leave the value unchanged.
    const TFieldDefinition *FFieldDefinition = nullptr;
    int32_t FBlockNumber = 0;
    int32_t FRecordNumber = 0;
    std::vector<uint8_t> FBuffer;
    std::vector<uint8_t> FOldBuffer;
    uint8_t FOpenMode = 0;
    uint16_t FUseCount = 0;
    bool FEngineAllocated = false;
    int32_t FRemoteID = 0;
};

class TBlobFile : public TBufferedFile
{
public:
    TBlobFile(TDataEngine &Engine, StorageTable *DataTable);

    void OpenFile() override;
    void CreateFile() override;
    // For the verification of a table whose BLOB file is gone: the file
    // stays closed and holds no blocks.
    void TakeNoFile();

    std::unique_ptr<TBuffer> CreateBuffer() override;
    [[noreturn]] void RaiseBuffersCorrupt() const override;
    void CheckMaximumSize() override;
    void IncIOBlocksUsed() override;
    int32_t GetMaxBuffers() const override;
    // Blocks of one chain need not lie next to each other in the file, unlike a run read ahead.
    int32_t CalcReadAheadBuffers() const override { return 1; }
    int32_t GetIOBlockSize() const override { return FBlobBlockSize; }
    // What a block can hold of a value: the unit on disk less its header.
    int32_t GetBufferSize() const override { return FBlobBlockSize - TBlockHeader::Size; }
    int64_t GetHeaderSize() const override { return TBlobHeader::Size; }
    int64_t GetHeaderRecordSize() const override { return TBlobHeader::Size; }
    int32_t GetIOBlocksUsed() const override
    {
        // An end pointer of 0 or less cannot come from a sound header and gives -1, which differs
        // from the 0 of an empty file.
        return FHeader.NextEndingBlock > 0 ? FHeader.NextEndingBlock - 1 : -1;
    }
    int32_t GetLastUpdateStamp() const override { return FHeader.UpdateStamp; }
    int32_t GetBufferExpand() const override { return 32; }
    int32_t GetReadAheadCount(StorageCursor *Cursor, int Direction) override;
    void ReadHeader() override;
    bool WriteHeader(bool ForceHeader) override;
    void UpdateHeaderStamp() override;
    void ClearHeader() override;
    void CheckHeader() override;
    bool RepairHeader(StorageCursor *Cursor, bool VerifyOnly) override;

    const TBlobHeader &GetHeader() const { return FHeader; }
    int32_t GetNextFreeBlockNumber() const;
    void SetNextFreeBlockNumber(int32_t Value);
    bool HeaderIsDirty() const { return FHeader.IsDirty; }

private:
    void TakeBlobBlockSize();
    bool ValidBlock(int32_t Block) const;

    TBlobHeader FHeader;
    // Stays 0 until TakeBlobBlockSize has run, and the sizes above mean nothing before that.
    int32_t FBlobBlockSize = 0;
};

} // namespace storage
