/*
 * Caches the blocks of a file that is a header followed by equal-sized blocks, and moves them
 * between memory and disk. GetBuffer finds a block or has ReadRun fetch it with its neighbours,
 * and PutBuffer gives it back and queues it if it was changed; FlushBuffers later hands the queue
 * to WriteRun. FBuffers owns the blocks, while the recency list and the write queue only point
 * into it, so a buffer must leave those before it is removed. Making room during a read can itself
 * flush, so reads and writes share a window of file positions that shows when a block just read is
 * already out of date.
 */
#include "tables/storage/buffered_file.h"

#include "base/little_endian.h"

#include "tables/storage/engine.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/crypto/table_password.h"

#include <algorithm>
#include <cstring>

namespace storage
{

namespace
{

// Clears the window of a read in progress when the read ends, however.
class TReadWindow
{
public:
    // Publishes the new window through references to the file's own fields, so that a write
    // started further down the call chain can see it. A size of 0 means that no read is in
    // progress.
    TReadWindow(int32_t &Size, int64_t &Position, int32_t NewSize, int64_t NewPosition)
        : FSize(Size), FPosition(Position)
    {
        FSize = NewSize;
        FPosition = NewPosition;
    }
    ~TReadWindow()
    {
        FSize = 0;
        FPosition = 0;
    }
    TReadWindow(const TReadWindow &) = delete;
    TReadWindow &operator=(const TReadWindow &) = delete;

private:
    int32_t &FSize;
    int64_t &FPosition;
};

} // namespace

// DataTable may be null: the methods here test it before use and then go without password,
// transaction and change tracking. It is borrowed and not deleted here.
TBufferedFile::TBufferedFile(TDataEngine &Engine, StorageTable *DataTable)
    : TEngineFile(Engine), FDataTable(DataTable)
{
}

TBufferedFile::~TBufferedFile()
{
    // In a destructor the call reaches this class's CloseFile, not an override in a derived class,
    // whose part of the object is already gone.
    if (IsOpen()) {
        try {
            CloseFile();
        } catch (...) {
            // Nothing can be reported from a destructor.
        }
    }
}

std::string TBufferedFile::GetProperFileName() const
{
    return TableName();
}

std::string TBufferedFile::GetProperDataDirectoryName() const
{
    return FDataTable ? FDataTable->DatabaseName() : std::string();
}

std::string TBufferedFile::TableName() const
{
    return FDataTable ? FDataTable->TableName() : FileName();
}

void TBufferedFile::OpenFile()
{
    // Opening an open file does nothing, so the call can be repeated.
    if (!IsOpen())
        TEngineFile::OpenFile();
}

void TBufferedFile::CloseFile()
{
    // The finding belongs to one opening of the file; the next one has to check version and
    // signature afresh.
    FSignatureMended = false;
    // Nothing is written here: changed blocks still cached are dropped, so a caller that wants
    // them kept must flush before closing.
    FreeBuffers();
    TEngineFile::CloseFile();
}

int32_t TBufferedFile::GetReadAheadCount(StorageCursor *, int)
{
    // One block means no read-ahead unless a derived file kind overrides this.
    return 1;
}

int32_t TBufferedFile::MaxBuffersFor(int32_t MaxBufferSize, int32_t MaxBufferCount) const
{
    const int32_t size = BufferSize();
    // A damaged header can give such a size. Leaving here also keeps the divisor below from being
    // zero or negative.
    if (size <= 0)
        return std::max(MaxBufferCount, 1);
    // With 4032-byte buffers each block counts as 4096 bytes, so 65536 bytes allow 16 of them; a
    // MaxBufferCount of 8 would then lower the result to 8. The result is at least 1, even when
    // one block exceeds the memory setting.
    const int32_t byMemory = MaxBufferSize / (size + BufferObjectSize);
    return std::max(std::min(byMemory, MaxBufferCount), 1);
}

void TBufferedFile::InitializeBuffers()
{
    FCacheHits = 0;
    FCacheMisses = 0;
    FReads = 0;
    FTotalReads = 0;
    FWrites = 0;
    FMaxBuffers = GetMaxBuffers();
    FBuffers.reserve(static_cast<size_t>(FMaxBuffers));
    FWriteBuffers.reserve(static_cast<size_t>(FMaxBuffers));
    FReadAheadBuffers = CalcReadAheadBuffers();
}

void TBufferedFile::ClearHeader()
{
    // The cached blocks go first, as the cut removes the part of the file they stand for. The
    // header itself stays on disk, and the block count is not touched here.
    FreeBuffers();
    CutFile(HeaderSize());
}

void TBufferedFile::EncryptUnit(uint8_t *Buffer, int32_t Size) const
{
    // Works in place and does nothing without a password, so callers need not ask whether the
    // table is encrypted.
    if (FDataTable && FDataTable->Password())
        FDataTable->Password()->Encrypt(Buffer, Size);
}

void TBufferedFile::DecryptUnit(uint8_t *Buffer, int32_t Size) const
{
    if (FDataTable && FDataTable->Password())
        FDataTable->Password()->Decrypt(Buffer, Size);
}

bool TBufferedFile::StoredStampMoved()
{
    // A stamp that cannot be read alone counts as moved, which makes CheckForChanges read the
    // whole header.
    if (!StampStoredPlain())
        return true;
    const int32_t stamp = LastUpdateStamp();
    uint8_t stored[4];
    // Prefilled with the complement of the known stamp, for example -6 for 5, so bytes that no
    // read has filled compare as moved and not as unchanged.
    base::putI32(stored, static_cast<int32_t>(~static_cast<uint32_t>(stamp)));
    if (!BaseFile() || !BaseFile()->ReadMappedHead(stored, 4))
        ReadArea(0, stored, 4);
    return base::getI32(stored) != stamp;
}

bool TBufferedFile::MappedStoredStamp(int32_t &Stamp)
{
    uint8_t stored[4];
    // Stamp is left as it was when this returns false.
    if (!StampStoredPlain() || !BaseFile() || !BaseFile()->ReadMappedHead(stored, 4))
        return false;
    Stamp = base::getI32(stored);
    return true;
}

bool TBufferedFile::CheckForChanges()
{
    // Every lock of every reader asks this: the whole header is read and
    // decoded only when its stamp moved.
    if (!StoredStampMoved())
        return false;
    // Taken before ReadHeader, which replaces the stamp in memory. The comparison afterwards
    // decides, because StoredStampMoved also answers true when it simply cannot tell.
    const int32_t stamp = LastUpdateStamp();
    ReadHeader();
    return LastUpdateStamp() != stamp;
}

void TBufferedFile::ReadHeaderArea(uint8_t *Image, int32_t Size, bool Decrypt,
                                   uint16_t ShortReadError)
{
    {
        // The inner block ends the file section before the decryption, which needs only memory.
        TFileSectionGuard guard(*this);
        Seek(0, 0);
        if (Read(Image, Size, true) != Size)
            RaiseError(ShortReadError);
    }
    if (Decrypt)
        DecryptUnit(Image, Size);
}

void TBufferedFile::WriteHeaderArea(uint8_t *Image, int32_t Size, bool Encrypt)
{
    // The caller's image is left enciphered, so it must not be used as plain data afterwards.
    if (Encrypt)
        EncryptUnit(Image, Size);
    WriteArea(0, Image, Size);
}

void TBufferedFile::CheckVersionAndSignature(uint8_t VersionNum, const TMD5Digest &Signature) const
{
    // The version is judged before the signature: one the engine knows but no longer writes gives
    // the old-version error, and an unknown one is reported as a bad signature.
    if (VersionNum != CurrentVersionNum)
        RaiseError(TDataEngine::ValidVersion(VersionNum) ? ARCA_OLDVERSION : ARCA_BADSIGNATURE);
    if (!FDataEngine.IsAcceptedSignature(Signature))
        RaiseError(ARCA_BADSIGNATURE);
}

void TBufferedFile::MendVersionAndSignature(uint8_t &VersionNum, TMD5Digest &Signature) const
{
    // Changes only the values in memory; they reach the disk if the header is written later.
    VersionNum = CurrentVersionNum;
    Signature = FDataEngine.SignatureDigest();
}

int32_t TBufferedFile::CheckedBlockSize(int32_t Size, int32_t Minimum, int32_t Maximum) const
{
    // Both bounds are allowed values.
    if (Size < Minimum || Size > Maximum)
        RaiseError(ARCA_HEADERCORRUPT);
    return Size;
}

void TBufferedFile::ReadArea(int64_t Position, uint8_t *Buffer, int32_t Size)
{
    ReadAt(Position, Buffer, Size, false);
}

void TBufferedFile::WriteArea(int64_t Position, const uint8_t *Buffer, int32_t Size)
{
    TFileSectionGuard guard(*this);
    // The table is told before the bytes change, while the old contents are still in the file.
    // Seek comes afterwards, so the write starts at Position even if the file was used in between.
    BeforeWrite(Position, Size);
    Seek(0, Position);
    Written([&] { Write(Buffer, Size); });
    // Reached only when the write succeeded; a failure leaves through Written, which tells the
    // table instead.
    MarkWrittenTo();
}

void TBufferedFile::CutFile(int64_t Position)
{
    TFileSectionGuard guard(*this);
    // A size of -1 stands for everything from Position to the end of the file.
    BeforeWrite(Position, -1);
    Seek(0, Position);
    // Writing zero bytes is what ends the file at the current position.
    Written([&] { Write(nullptr, 0); });
    MarkWrittenTo();
}

void TBufferedFile::BeforeWrite(int64_t Position, int64_t Size)
{
    if (FDataTable)
        FDataTable->BeforeWrite(*this, Position, Size);
}

template <class TTransfer> void TBufferedFile::Written(TTransfer Transfer)
{
    // The exception is passed on after the table has been told, so callers still see the original
    // error.
    try {
        Transfer();
    } catch (...) {
        if (FDataTable)
            FDataTable->WriteFailed();
        throw;
    }
}

template <class Predicate> std::vector<TBuffer *> TBufferedFile::QueuedInOrder(Predicate Keep) const
{
    std::vector<TBuffer *> list;
    list.reserve(FWriteBuffers.size());
    for (TBuffer *buffer : FWriteBuffers)
        if (buffer->WriteFlag() && Keep(*buffer))
            list.push_back(buffer);
    // Appends and scans queue their blocks in order already.
    auto byNumber = [](const TBuffer *a, const TBuffer *b) { return a->Number() < b->Number(); };
    if (!std::is_sorted(list.begin(), list.end(), byNumber))
        std::sort(list.begin(), list.end(), byNumber);
    // Sorting has put a buffer queued twice next to itself, so removing equal neighbours leaves
    // each one once.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

std::vector<int32_t> TBufferedFile::QueuedBlocks() const
{
    std::vector<int32_t> Numbers;
    for (const TBuffer *buffer : QueuedInOrder([](const TBuffer &) { return true; }))
        Numbers.push_back(buffer->Number());
    return Numbers;
}

void TBufferedFile::Unlink(TBuffer *Buffer)
{
    // A missing neighbour means an end of the list, but the end pointer moves only if it names
    // this buffer. A buffer that is not linked therefore passes through without harm to the list.
    if (Buffer->FPrevBuffer)
        Buffer->FPrevBuffer->FNextBuffer = Buffer->FNextBuffer;
    else if (FFirstBuffer == Buffer)
        FFirstBuffer = Buffer->FNextBuffer;
    if (Buffer->FNextBuffer)
        Buffer->FNextBuffer->FPrevBuffer = Buffer->FPrevBuffer;
    else if (FLastBuffer == Buffer)
        FLastBuffer = Buffer->FPrevBuffer;
    Buffer->FPrevBuffer = nullptr;
    Buffer->FNextBuffer = nullptr;
}

void TBufferedFile::LinkFront(TBuffer *Buffer)
{
    // The buffer must not be linked at this point: its old links are overwritten without mending
    // its neighbours.
    Buffer->FPrevBuffer = nullptr;
    Buffer->FNextBuffer = FFirstBuffer;
    if (FFirstBuffer)
        FFirstBuffer->FPrevBuffer = Buffer;
    FFirstBuffer = Buffer;
    if (!FLastBuffer)
        FLastBuffer = Buffer;
}

void TBufferedFile::MoveToFront(TBuffer *Buffer)
{
    if (FFirstBuffer == Buffer)
        return;
    Unlink(Buffer);
    LinkFront(Buffer);
}

TBuffer *TBufferedFile::FindVictim() const
{
    // A queued buffer is dirty: with every buffer queued, as when a run of
    // appends fills the cache, there is none to take, and no walk over
    // buffers long out of the processor's cache is needed to find that out.
    if (FWriteBuffers.size() >= FBuffers.size())
        return nullptr;
    for (TBuffer *buffer = FLastBuffer; buffer; buffer = buffer->FPrevBuffer)
        if (!buffer->IsDirty() && buffer->UseCount() == 0)
            return buffer;
    return nullptr;
}

// Below the limit a new buffer is made; at the limit an old one is reused if possible, and
// otherwise the limit grows. A reused buffer is unlinked, initialized and renumbered before it
// goes to the front. The call may flush, so other blocks can be written and dropped while it runs.
TBuffer *TBufferedFile::PlaceBuffer(int DefinitionPos, int32_t Number, bool ForRead)
{
    TBuffer *victim = nullptr;
    if (static_cast<int32_t>(FBuffers.size()) >= FMaxBuffers) {
        if (Exclusive()) {
            // With FBufferAll set, an exclusively opened file gives up no block here and the cache
            // grows instead. Otherwise a flush is tried when no clean, unused buffer is found,
            // since writing can turn queued buffers into candidates.
            if (!FBufferAll) {
                victim = FindVictim();
                if (!victim && FlushBuffers())
                    victim = FindVictim();
            }
        } else if (static_cast<int64_t>(FWriteBuffers.size()) + FReadAheadBuffers <
                   static_cast<int64_t>(FBuffers.size())) {
            // A shared file is not flushed to make room. With 16 buffers and a read-ahead of 4,
            // one is taken only while fewer than 12 are queued; from 12 on the cache grows.
            victim = FindVictim();
        }
        if (!victim)
            FMaxBuffers += BufferExpand();
    }
    TBuffer *result = nullptr;
    if (victim) {
        if (!FBuffers.Holds(victim))
            RaiseBuffersCorrupt();
        Unlink(victim);
        if (ForRead)
            victim->InitializeForRead(DefinitionPos);
        else
            victim->Initialize(DefinitionPos);
        FBuffers.Renumber(victim, Number);
        result = victim;
    } else {
        std::unique_ptr<TBuffer> created = CreateBuffer();
        created->Initialize(DefinitionPos);
        // Insert is given only the buffer, so the number must be set before it.
        created->SetNumber(Number);
        result = FBuffers.Insert(std::move(created));
    }
    LinkFront(result);
    return result;
}

void TBufferedFile::DiscardPlaced(TBuffer *Buffer)
{
    // Unlinked before Remove, because the cache owns the buffer and the recency list must not keep
    // a pointer to it.
    if (FBuffers.Holds(Buffer)) {
        Unlink(Buffer);
        FBuffers.Remove(Buffer);
    }
}

int32_t TBufferedFile::ForwardRunLength(int32_t BufferNum, int32_t Count) const
{
    // With 10 blocks in use, a run of 5 from block 8 is cut to 3 (blocks 8 to 10). The 64-bit sum
    // keeps the + 1 from overflowing at the largest block count.
    Count = static_cast<int32_t>(std::min<int64_t>(Count, int64_t(IOBlocksUsed()) + 1 - BufferNum));
    // A cached block inside the run ends it before that block, unless no
    // block before BufferNum is cached: then the run reads over it (and
    // refreshes it) up to the file's end.
    for (int32_t ahead = 1; ahead < Count; ++ahead)
        if (FindCached(BufferNum + ahead))
            return FBuffers.HoldsBefore(BufferNum) ? ahead : Count;
    return Count;
}

// Three cases: a number one past the end appends a block without reading, a cached block is moved
// to the front, and anything else is read from disk. Each successful call raises the use count,
// which keeps the buffer from being evicted until PutBuffer lowers it again.
bool TBufferedFile::GetBuffer(StorageCursor *Cursor, int DefinitionPos, TBuffer *&BufferToGet,
                              int Direction, bool ReadAhead, int32_t BufferNum)
{
    BufferToGet = nullptr;
    const int32_t used = IOBlocksUsed();
    // Block numbers come from chains in the files: one outside the file, or
    // a file whose block size is unusable, is damage.
    if (BufferNum <= 0 || used < 0 || BufferNum > int64_t(used) + 1 || !UsableBlockSize())
        RaiseBuffersCorrupt();
    if (BufferNum == int64_t(used) + 1) {
        // A block past the end cannot be cached already: the header lied.
        if (FindCached(BufferNum))
            RaiseBuffersCorrupt();
        // The size check and the placing come before the block count is raised, so an exception
        // from either leaves the count as it was.
        CheckMaximumSize();
        TBuffer *buffer = PlaceBuffer(DefinitionPos, BufferNum, false);
        buffer->IncUseCount();
        ++FCacheHits;
        // The file counts the block from here on, although it reaches the disk only with a later
        // flush. ReadRun has to allow for such blocks.
        IncIOBlocksUsed();
        BufferToGet = buffer;
        return true;
    }
    if (TBuffer *buffer = FindCached(BufferNum)) {
        MoveToFront(buffer);
        ++FCacheHits;
        buffer->IncUseCount();
        BufferToGet = buffer;
        return true;
    }
    // Done before any read, so that a miss is not filled from a table that has changed meanwhile.
    // It is skipped without a cursor and under strict change detection.
    if (Cursor && !(FDataTable && FDataTable->StrictChangeDetection()) &&
        Cursor->TryReadLockTable())
        return false;
    int32_t count = 1;
    if (ReadAhead && Direction != rdNone) {
        count = std::max(GetReadAheadCount(Cursor, Direction), 1);
        // A backward run ends at BufferNum and must not start before block 1: for block 3 a count
        // of 8 becomes 3, giving blocks 1 to 3.
        if (Direction == rdBackward)
            count = std::min(count, BufferNum);
        else
            count = ForwardRunLength(BufferNum, count);
        count = std::max(count, 1);
    }
    ReadRun(DefinitionPos, BufferNum, count, Direction);
    // Looked up again because ReadRun returns nothing, and a short read that it accepts may have
    // ended before this block.
    TBuffer *buffer = FindCached(BufferNum);
    if (!buffer)
        RaiseBuffersCorrupt();
    buffer->IncUseCount();
    BufferToGet = buffer;
    return true;
}

void TBufferedFile::ReadRun(int DefinitionPos, int32_t BufferNum, int32_t Count, int Direction)
{
    ++FCacheMisses;
    const int32_t blockSize = IOBlockSize();
    const bool backward = Direction == rdBackward;
    const int64_t window = static_cast<int64_t>(Count) * blockSize;
    if (window > INT32_MAX)
        RaiseBuffersCorrupt();
    // For block 10 and a count of 4, a backward run covers blocks 7 to 10 and a forward run 10 to
    // 13. Blocks are numbered from 1, so block 7 starts six blocks after the header.
    const int32_t first = backward ? BufferNum - Count + 1 : BufferNum;
    const int64_t start = HeaderSize() + static_cast<int64_t>(first - 1) * blockSize;
    // Must live until the last block is placed, because the flushes that matter happen inside
    // PlaceBuffer, after the transfer itself.
    TReadWindow readWindow(FReadSize, FReadFilePos, static_cast<int32_t>(window), start);
    FWrittenDuringRead.clear();
    // The area only grows here and is kept for later reads until FreeBuffers releases it.
    if (FReadBuffer.size() < static_cast<size_t>(window))
        FReadBuffer.resize(static_cast<size_t>(window));
    const int32_t got = ReadAt(start, FReadBuffer.data(), static_cast<int32_t>(window), true);
    // The file may be shorter than its block count while appended blocks wait in the cache. That
    // is accepted only for a table already written to, and only when it is exclusive or in a
    // transaction; otherwise a short read is an error.
    if (got < window &&
        !((Exclusive() || (FDataTable && FDataTable->InTransaction())) && TableWrittenTo()))
        RaiseError(ARCA_READERR);
    ++FReads;
    FTotalReads += got;
    // Whole blocks only: 10000 bytes of 4096-byte blocks give 2, and the rest is ignored.
    const int32_t blocksRead = got / blockSize;
    auto place = [&](int32_t index) {
        const int32_t number = first + index;
        uint8_t *image = FReadBuffer.data() + static_cast<ptrdiff_t>(index) * blockSize;
        // A block that is already cached takes the new image into its existing buffer, so that no
        // number is cached twice.
        if (TBuffer *cached = FindCached(number)) {
            cached->Read(image);
            return;
        }
        TBuffer *buffer = PlaceBuffer(DefinitionPos, number, true);
        try {
            // Making room may have written this very block and then dropped
            // it: the image read before is older than the disk now.
            if (std::find(FWrittenDuringRead.begin(), FWrittenDuringRead.end(), number) !=
                FWrittenDuringRead.end())
                ReadAt(start + static_cast<int64_t>(index) * blockSize, image, blockSize, false);
            buffer->Read(image);
        } catch (...) {
            // An empty buffer left in the cache would stand for the block.
            DiscardPlaced(buffer);
            throw;
        }
    };
    // Either way the requested block is placed last: it is the highest of a backward run and the
    // lowest of a forward one. It ends at the front of the recency list, and no later placement of
    // this run can evict it before GetBuffer raises its use count.
    if (backward) {
        for (int32_t index = 0; index < blocksRead; ++index)
            place(index);
    } else {
        for (int32_t index = blocksRead - 1; index >= 0; --index)
            place(index);
    }
}

int32_t TBufferedFile::ReadUncached(int32_t First, int32_t Count, std::vector<uint8_t> &Images)
{
    const int32_t used = IOBlocksUsed();
    // A range that starts outside the file gives 0 and no error, unlike GetBuffer, which raises.
    if (First < 1 || First > used || Count <= 0 || !UsableBlockSize())
        return 0;
    // With 10 blocks in use, 5 blocks from block 9 become 2.
    Count = static_cast<int32_t>(std::min<int64_t>(Count, int64_t(used) - First + 1));
    const int32_t blockSize = IOBlockSize();
    const int64_t window = static_cast<int64_t>(Count) * blockSize;
    if (window > INT32_MAX)
        return 0;
    if (Images.size() < static_cast<size_t>(window))
        Images.resize(static_cast<size_t>(window));
    int32_t got = 0;
    {
        TFileSectionGuard guard(*this);
        Seek(0, HeaderSize() + static_cast<int64_t>(First - 1) * blockSize);
        got = Read(Images.data(), static_cast<int32_t>(window), true);
    }
    ++FReads;
    FTotalReads += got;
    const int32_t blocks = got / blockSize;
    const int32_t unit = BufferSize();
    for (int32_t index = 0; index < blocks; ++index) {
        uint8_t *image = Images.data() + static_cast<ptrdiff_t>(index) * blockSize;
        // The cached contents may be newer than the disk and are already plain, so they replace
        // the image, while a block taken from disk still has to be decrypted.
        if (const TBuffer *cached = FindCached(First + index))
            std::memcpy(image, cached->Buffer(), static_cast<size_t>(std::min(unit, blockSize)));
        else
            DecryptUnit(image, unit);
    }
    // Only whole blocks that the disk delivered are counted. Images may be larger than that from
    // an earlier call, so callers must go by this number and not by its size.
    return blocks;
}

void TBufferedFile::AppendUncached(uint8_t *Images, int32_t Count)
{
    // Kept from before the loop that raises the block count, because the write position is derived
    // from it: with 10 blocks in use, 3 new ones become blocks 11 to 13 and start ten blocks after
    // the header.
    const int32_t used = IOBlocksUsed();
    if (used < 0 || Count <= 0 || !UsableBlockSize())
        RaiseBuffersCorrupt();
    const int32_t blockSize = IOBlockSize();
    for (int32_t index = 0; index < Count; ++index) {
        // A block past the end cannot be cached already: the header lied.
        if (FindCached(used + 1 + index))
            RaiseBuffersCorrupt();
        EncryptUnit(Images + static_cast<ptrdiff_t>(index) * blockSize, BufferSize());
    }
    const int64_t area = static_cast<int64_t>(Count) * blockSize;
    if (area > INT32_MAX)
        RaiseBuffersCorrupt();
    for (int32_t index = 0; index < Count; ++index) {
        // Checked once per block, so the limit is tested against the count as it grows and not
        // just for the first block.
        CheckMaximumSize();
        IncIOBlocksUsed();
    }
    WriteArea(HeaderSize() + static_cast<int64_t>(used) * blockSize, Images,
              static_cast<int32_t>(area));
    ++FWrites;
}

void TBufferedFile::PutBuffer(TBuffer *BufferToRelease)
{
    if (!BufferToRelease)
        return;
    BufferToRelease->DecUseCount();
    // The write flag keeps a buffer from being queued twice. A changed buffer is queued at its
    // first release even if another user still holds it, which is why a flush has to look at use
    // counts.
    if (BufferToRelease->IsDirty() && !BufferToRelease->WriteFlag()) {
        BufferToRelease->SetWriteFlag(true);
        FWriteBuffers.push_back(BufferToRelease);
    }
}

// The buffers must have consecutive ascending numbers, since only the first one gives the file
// position and the rest follow at block steps. FlushBuffers forms the runs that way.
void TBufferedFile::WriteRun(const std::vector<TBuffer *> &List, size_t First, size_t Count)
{
    const int32_t blockSize = IOBlockSize();
    const size_t area = Count * static_cast<size_t>(blockSize);
    if (FWriteBuffer.size() < area)
        FWriteBuffer.resize(area);
    const int64_t start =
        HeaderSize() + static_cast<int64_t>(List[First]->Number() - 1) * blockSize;
    for (size_t i = 0; i < Count; ++i) {
        TBuffer *buffer = List[First + i];
        uint8_t *image = FWriteBuffer.data() + i * static_cast<size_t>(blockSize);
        // The area is reused from run to run, so without this, bytes of an earlier block could
        // reach the file wherever the buffer does not fill its whole image.
        std::fill(image, image + blockSize, 0);
        buffer->Write(image);
        const int64_t position = start + static_cast<int64_t>(i) * blockSize;
        // The block lies in a read still being placed, so its image in FReadBuffer is now older
        // than the disk. With blocks 7 to 10 being read, writing block 9 records it, and ReadRun
        // reads it again if it has to place it.
        if (FReadSize > 0 && position >= FReadFilePos && position < FReadFilePos + FReadSize) {
            buffer->SetReadFlag(true);
            FWrittenDuringRead.push_back(buffer->Number());
        }
    }
    TFileSectionGuard guard(*this);
    BeforeWrite(start, static_cast<int64_t>(area));
    Seek(0, start);
    Written([&] { Write(FWriteBuffer.data(), static_cast<int32_t>(area)); });
    MarkWrittenTo();
    // Counts transfers, not blocks.
    ++FWrites;
}

// True means that blocks were written, false that there was nothing to write; PlaceBuffer and
// AdjustBuffers search again for buffers to drop only after true.
bool TBufferedFile::FlushBuffers()
{
    std::vector<TBuffer *> list;
    if (Exclusive()) {
        list = QueuedInOrder([](const TBuffer &buffer) { return buffer.UseCount() == 0; });
        // Buffers still in use stay queued for a later flush.
        std::erase_if(FWriteBuffers, [](TBuffer *buffer) { return buffer->UseCount() == 0; });
    } else {
        list.swap(FWriteBuffers);
    }
    // Gives the write area's memory back on every way out, exceptions included.
    struct TReleaseWriteArea {
        std::vector<uint8_t> &Area;
        ~TReleaseWriteArea() { std::vector<uint8_t>().swap(Area); }
    } release{FWriteBuffer};
    if (list.empty())
        return false;
    size_t first = 0;
    while (first < list.size()) {
        // Grows the run while the numbers follow on directly: blocks 4, 5, 6 and 9 become a run of
        // three and a run of one.
        size_t count = 1;
        while (first + count < list.size() &&
               list[first + count]->Number() == list[first + count - 1]->Number() + 1)
            ++count;
        // On failure the write list is emptied; the blocks not written stay
        // cached and dirty, to be queued again by their next release.
        auto abandon = [&]() {
            for (size_t i = first; i < list.size(); ++i) {
                list[i]->SetWriteFlag(false);
                list[i]->SetIsDirty(true);
            }
        };
        // Checked before the run is copied, as a buffer in use may still be changing. Runs already
        // written are not affected, because abandon starts at the current one.
        for (size_t i = first; i < first + count; ++i)
            if (list[i]->UseCount() > 0) {
                abandon();
                RaiseBuffersCorrupt();
            }
        try {
            WriteRun(list, first, count);
        } catch (...) {
            abandon();
            throw;
        }
        // Moved on only after success, so that abandon covers just the blocks from the failed run
        // onwards.
        first += count;
    }
    return true;
}

// Forgets every block without writing it. The queue and the recency list must be emptied together
// with the cache, or they would point at buffers that are gone.
void TBufferedFile::FreeBuffers()
{
    FWriteBuffers.clear();
    FBuffers.Clear();
    FFirstBuffer = nullptr;
    FLastBuffer = nullptr;
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<uint8_t>().swap(FReadBuffer);
    std::vector<uint8_t>().swap(FWriteBuffer);
}

void TBufferedFile::AdjustBuffers()
{
    const int32_t wanted = GetMaxBuffers();
    DropVictims(wanted);
    // Dirty buffers survive the first pass. An exclusive file can write them and try once more; a
    // shared one keeps them.
    if (static_cast<int32_t>(FBuffers.size()) > wanted && Exclusive() && FlushBuffers())
        DropVictims(wanted);
    // The limit does not fall below what is still cached: if 18 buffers remain and 16 are wanted,
    // it becomes 18.
    FMaxBuffers = std::max(static_cast<int32_t>(FBuffers.size()), wanted);
}

void TBufferedFile::DropVictims(int32_t Wanted)
{
    // One walk from the least recently used end: after a commit nearly every
    // buffer may be clean and over the limit, and a walk per victim made the
    // cut cost the square of their number.
    const size_t excess =
        FBuffers.size() > static_cast<size_t>(Wanted) ? FBuffers.size() - Wanted : 0;
    size_t dropped = 0;
    // With 20 buffers cached and 16 wanted, the walk stops after 4 drops, or earlier at the front
    // if too many are dirty or in use.
    for (TBuffer *buffer = FLastBuffer; buffer && dropped < excess;) {
        // Saved first, because Unlink clears the links and Remove takes the buffer out of the
        // cache that owns it.
        TBuffer *previous = buffer->FPrevBuffer;
        if (!buffer->IsDirty() && buffer->UseCount() == 0) {
            if (!FBuffers.Holds(buffer))
                RaiseBuffersCorrupt();
            Unlink(buffer);
            FBuffers.Remove(buffer);
            ++dropped;
        }
        buffer = previous;
    }
}

} // namespace storage
