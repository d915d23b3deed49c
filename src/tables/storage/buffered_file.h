#pragma once
// TBufferedFile: the common base of the data, index and BLOB files - a fixed
// header followed by equal-sized blocks. It caches blocks as TBuffer
// objects, reads runs of consecutive blocks in one transfer, writes changed
// blocks back in runs, and keeps the header's update stamp by which other
// processes see that the file changed.

#include "tables/storage/buffer.h"
#include "tables/storage/cached_buffers.h"
#include "tables/storage/engine_errors.h"
#include "tables/storage/engine_file.h"
#include "tables/storage/crypto/md5.h"
#include "tables/storage/storage_interfaces.h"

#include <memory>
#include <vector>

namespace storage
{

// How an open meets a file it cannot take as it is: refused with the
// engine's error, taken so that a verification can report the damage
// (nothing is written), or taken so that a repair mends it.
enum class TDamageMode : uint8_t { Refuse, Report, Mend };

class TBufferedFile : public TEngineFile
{
public:
    // Bookkeeping counted for every cached block besides its contents.
    static constexpr int32_t BufferObjectSize = 64;

    TBufferedFile(TDataEngine &Engine, StorageTable *DataTable);
    ~TBufferedFile() override;

    std::string GetProperFileName() const override;
    std::string GetProperDataDirectoryName() const override;
    void OpenFile() override;
    void CloseFile() override;

    virtual std::unique_ptr<TBuffer> CreateBuffer() = 0;
    [[noreturn]] virtual void RaiseBuffersCorrupt() const = 0;
    virtual void CheckMaximumSize() = 0;
    virtual void IncIOBlocksUsed() = 0;
    virtual int32_t GetMaxBuffers() const = 0;
    virtual int32_t CalcReadAheadBuffers() const = 0;
    virtual int32_t GetIOBlockSize() const = 0;
    virtual int32_t GetBufferSize() const = 0;
    virtual int64_t GetHeaderSize() const = 0;
    // The header's leading record, which every change rewrites; the
    // definitions after it are written only when they change.
    virtual int64_t GetHeaderRecordSize() const = 0;
    virtual int32_t GetIOBlocksUsed() const = 0;
    virtual int32_t GetLastUpdateStamp() const = 0;
    virtual int32_t GetBufferExpand() const = 0;
    virtual int32_t GetReadAheadCount(StorageCursor *Cursor, int Direction);
    // Whether blocks of the header's size can be cached at all; a damaged
    // header can give a size no block fits in.
    virtual bool UsableBlockSize() const { return IOBlockSize() > 0 && BufferSize() >= 0; }
    virtual void InitializeBuffers();
    virtual void ReadHeader() = 0;
    virtual bool WriteHeader(bool ForceHeader) = 0;
    virtual void UpdateHeaderStamp() = 0;
    virtual void ClearHeader();
    virtual void CheckHeader() = 0;
    virtual bool RepairHeader(StorageCursor *Cursor, bool VerifyOnly) = 0;
    // Re-reads the header; true when another writer changed its stamp.
    virtual bool CheckForChanges();
    // Whether the stamp on disk differs from the last one seen, without
    // reading the rest of the header; always true where the stamp cannot
    // be read alone.
    bool StoredStampMoved();
    // The stamp on disk as the shared mapping of the file's head shows it,
    // without a system call; false where the file has no such mapping (a
    // network share, an enciphered header).
    bool MappedStoredStamp(int32_t &Stamp);
    // The header's first four bytes are its update stamp as stored, not
    // enciphered: reading them alone tells whether the header changed.
    virtual bool StampStoredPlain() const { return false; }

    // The buffer of block BufferNum with its use count raised. False (and no
    // buffer) when a miss found the table changed by another process: the
    // buffers were dropped and the caller starts its operation again.
    bool GetBuffer(StorageCursor *Cursor, int DefinitionPos, TBuffer *&BufferToGet, int Direction,
                   bool ReadAhead, int32_t BufferNum);
    void PutBuffer(TBuffer *BufferToRelease);
    // Blocks First to First + Count - 1 read in one go past the cache, for a
    // scan that reads far more blocks than the cache holds: each block's
    // unit, decrypted, at IOBlockSize() steps in Images; a cached block
    // gives its cached contents. The blocks read (fewer at the file's end).
    int32_t ReadUncached(int32_t First, int32_t Count, std::vector<uint8_t> &Images);
    // Count blocks of IOBlockSize() bytes each, laid one after another in
    // Images, written past the last block in one transfer past the cache,
    // for a file being filled from scratch. Images are enciphered in place.
    void AppendUncached(uint8_t *Images, int32_t Count);
    bool FlushBuffers();
    // The blocks the next FlushBuffers writes, in ascending order.
    std::vector<int32_t> QueuedBlocks() const;
    void FreeBuffers();
    void AdjustBuffers();

    // Encryption of one stored unit with the table's password (nothing for
    // a plain table).
    void EncryptUnit(uint8_t *Buffer, int32_t Size) const;
    void DecryptUnit(uint8_t *Buffer, int32_t Size) const;

    StorageTable *DataTable() const { return FDataTable; }
    std::string TableName() const;
    int32_t IOBlockSize() const { return GetIOBlockSize(); }
    int32_t BufferSize() const { return GetBufferSize(); }
    int32_t IOBlocksUsed() const { return GetIOBlocksUsed(); }
    int64_t HeaderSize() const { return GetHeaderSize(); }
    int64_t HeaderRecordSize() const { return GetHeaderRecordSize(); }
    int64_t FileSize() const
    {
        return HeaderSize() + static_cast<int64_t>(IOBlocksUsed()) * IOBlockSize();
    }
    int32_t BufferExpand() const { return GetBufferExpand(); }
    int32_t CacheHits() const { return FCacheHits; }
    int32_t CacheMisses() const { return FCacheMisses; }
    int32_t Reads() const { return FReads; }
    int64_t TotalReads() const { return FTotalReads; }
    int32_t Writes() const { return FWrites; }
    int32_t ReadAheadBuffers() const { return FReadAheadBuffers; }
    int32_t LastUpdateStamp() const { return GetLastUpdateStamp(); }
    bool BufferAll() const { return FBufferAll; }
    void SetBufferAll(bool Value) { FBufferAll = Value; }
    int32_t BufferCount() const { return static_cast<int32_t>(FBuffers.size()); }
    // Whether block Number is in the cache.
    bool Caches(int32_t Number) const { return FindCached(Number) != nullptr; }
    int32_t BufferCapacity() const { return FMaxBuffers; }
    void SetDamageMode(TDamageMode Value) { FDamageMode = Value; }
    // The last open found a version or signature this engine did not
    // write and took the current ones in their place: the blocks behind
    // them are then to be checked, not trusted.
    bool SignatureMended() const { return FSignatureMended; }

protected:
    // The stamp after Stamp; it wraps like the 32-bit counter it is.
    static int32_t NextStamp(int32_t Stamp)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(Stamp) + 1u);
    }
    // The stamp a header write or a new stamp gives after Stamp.
    virtual int32_t StampAfter(int32_t Stamp) const { return NextStamp(Stamp); }
    // The header image at 0, under the file section and decrypted when
    // asked; a file too short for it has a damaged header (8961).
    // A header cut short raises ShortReadError.
    void ReadHeaderArea(uint8_t *Image, int32_t Size, bool Decrypt, uint16_t ShortReadError);
    // Writes the header image at 0, encrypting it in place when asked.
    void WriteHeaderArea(uint8_t *Image, int32_t Size, bool Encrypt);
    // The header record of a file kind read from 0; it is then clean.
    template <class Header>
    void ReadHeaderRecord(Header &Record, bool Decrypt,
                          uint16_t ShortReadError = ARCA_HEADERCORRUPT)
    {
        uint8_t image[Header::Size];
        ReadHeaderArea(image, Header::Size, Decrypt, ShortReadError);
        Record.Decode(image);
        Record.IsDirty = false;
    }
    // Writes the header record at 0 with its next stamp when it changed, or
    // always with ForceHeader; false when there was nothing to write.
    template <class Header> bool WriteHeaderRecord(Header &Record, bool ForceHeader, bool Encrypt)
    {
        if (!ForceHeader && !Record.IsDirty)
            return false;
        Record.UpdateStamp = StampAfter(Record.UpdateStamp);
        uint8_t image[Header::Size];
        Record.Encode(image);
        WriteHeaderArea(image, Header::Size, Encrypt);
        Record.IsDirty = false;
        return true;
    }
    // A new stamp that other processes will see at the next header write.
    template <class Header> void AdvanceHeaderStamp(Header &Record)
    {
        Record.UpdateStamp = StampAfter(Record.UpdateStamp);
        Record.IsDirty = true;
        MarkWrittenTo();
    }
    // Raises the version or signature error (12035, 12036) for a file that
    // this engine version did not write.
    void CheckVersionAndSignature(uint8_t VersionNum, const TMD5Digest &Signature) const;
    // The check above at an open, or at a read of the header after one
    // that took damage: outside TDamageMode::Refuse a header whose version
    // or signature does not read gets the current ones, to be written
    // only by a repair.
    template <class Header> void TakeVersionAndSignature(Header &Record)
    {
        if (!FSignatureMended) {
            try {
                CheckVersionAndSignature(Record.VersionNum, Record.FileSignature);
                return;
            } catch (const EArcaEngineError &E) {
                if (FDamageMode == TDamageMode::Refuse ||
                    (E.ErrorCode() != ARCA_OLDVERSION && E.ErrorCode() != ARCA_BADSIGNATURE))
                    throw;
            }
            FSignatureMended = true;
        }
        MendVersionAndSignature(Record.VersionNum, Record.FileSignature);
        Record.IsDirty = Record.IsDirty || FDamageMode == TDamageMode::Mend;
    }
    // A block size taken from the data header; outside the range a table
    // can be created with, it comes from a damaged header (8961).
    int32_t CheckedBlockSize(int32_t Size, int32_t Minimum, int32_t Maximum) const;
    // GetMaxBuffers for a kind's memory and count settings.
    int32_t MaxBuffersFor(int32_t MaxBufferSize, int32_t MaxBufferCount) const;
    // Reads a header area at 0 under the file section (9217 when short).
    void ReadArea(int64_t Position, uint8_t *Buffer, int32_t Size);
    void WriteArea(int64_t Position, const uint8_t *Buffer, int32_t Size);
    // Cuts the file at Position.
    void CutFile(int64_t Position);
    bool TableWrittenTo() const { return FDataTable && FDataTable->WrittenTo(); }
    void MarkWrittenTo()
    {
        if (FDataTable)
            FDataTable->SetWrittenTo();
    }
    bool ForceBufferFlush() const { return FDataTable && FDataTable->ForceBufferFlush(); }

    StorageTable *FDataTable;

private:
    void MendVersionAndSignature(uint8_t &VersionNum, TMD5Digest &Signature) const;
    // Tells the table that Size bytes at Position (to the end when Size is
    // negative) are about to change.
    void BeforeWrite(int64_t Position, int64_t Size);
    // Runs a write, telling the table when it fails.
    template <class TTransfer> void Written(TTransfer Transfer);
    TBuffer *FindCached(int32_t Number) const { return FBuffers.Find(Number); }
    // The blocks of a forward run for BufferNum, at most Count: up to the
    // file's end and, when blocks before it are cached, up to the next
    // cached one.
    int32_t ForwardRunLength(int32_t BufferNum, int32_t Count) const;
    // The queued buffers that Keep accepts, in block order, each once.
    template <class Predicate> std::vector<TBuffer *> QueuedInOrder(Predicate Keep) const;
    void MoveToFront(TBuffer *Buffer);
    void Unlink(TBuffer *Buffer);
    void LinkFront(TBuffer *Buffer);
    TBuffer *FindVictim() const;
    // Drops the least recently used buffers that are clean and unused until
    // at most Wanted remain, or none such is left.
    void DropVictims(int32_t Wanted);
    // A buffer for block Number at the front of the recency list and in
    // the cache: a new one, or the least recently used one that may go,
    // initialized and renumbered.
    // ForRead: its block's image is read into it at once.
    TBuffer *PlaceBuffer(int DefinitionPos, int32_t Number, bool ForRead);
    // Takes a buffer just placed out again: its block could not be read.
    void DiscardPlaced(TBuffer *Buffer);
    void ReadRun(int DefinitionPos, int32_t BufferNum, int32_t Count, int Direction);
    void WriteRun(const std::vector<TBuffer *> &List, size_t First, size_t Count);

    std::vector<uint8_t> FReadBuffer;
    int32_t FReadSize = 0;
    int64_t FReadFilePos = 0;
    // Blocks of the read in progress that a flush wrote meanwhile.
    std::vector<int32_t> FWrittenDuringRead;
    std::vector<uint8_t> FWriteBuffer;
    TBuffer *FFirstBuffer = nullptr;
    TBuffer *FLastBuffer = nullptr;
    TCachedBuffers FBuffers;
    // The write list: every buffer with its write flag, once, in the order
    // they were queued.
    std::vector<TBuffer *> FWriteBuffers;
    int32_t FMaxBuffers = 1;
    int32_t FCacheHits = 0;
    int32_t FCacheMisses = 0;
    int32_t FReads = 0;
    int64_t FTotalReads = 0;
    int32_t FWrites = 0;
    int32_t FReadAheadBuffers = 1;
    bool FBufferAll = false;
    TDamageMode FDamageMode = TDamageMode::Refuse;
    bool FSignatureMended = false;
};

// The findings of a header check or repair. Without a cursor the first
// finding raises the damaged-header error (a plain check), unless the check
// only counts; with a cursor each finding is logged and, unless only
// verifying, logged with its ending and mended.
class THeaderFindings
{
public:
    static constexpr const char *Fixed = ", error fixed";

    THeaderFindings(const TBufferedFile &File, StorageCursor *Cursor, bool VerifyOnly,
                    bool RaiseWithoutCursor = true)
        : FFile(File), FCursor(Cursor), FVerifyOnly(VerifyOnly), FRaise(RaiseWithoutCursor)
    {
    }

    template <class Mend> void Report(const std::string &Message, const char *Ending, Mend &&Fix)
    {
        FClean = false;
        if (!FCursor) {
            if (FRaise)
                FFile.RaiseError(ARCA_HEADERCORRUPT);
            return;
        }
        if (FVerifyOnly) {
            FCursor->DoLog(Message);
            return;
        }
        FCursor->DoLog(Message + Ending);
        Fix();
    }

    bool Raising() const { return !FCursor && FRaise; }
    bool Repairing() const { return FCursor && !FVerifyOnly; }
    bool Clean() const { return FClean; }

private:
    const TBufferedFile &FFile;
    StorageCursor *FCursor;
    bool FVerifyOnly;
    bool FRaise;
    bool FClean = true;
};

} // namespace storage
