/*
 * Converts a B-tree index block between its packed disk image and an in-memory array of fixed-size
 * key slots, and edits the keys in that array. Read decrypts an image and Unpack expands it; Pack
 * builds the image again and Write encrypts it. FStride tells whether the keys still lie in the
 * shorter image layout, and edits that shift slots go through Widen first. On compressed leaves
 * AdjustCompressedSize has to run after InsertKey but before DeleteKey, because it needs the
 * affected key in place, and PageDataOverflowed relies on the total it keeps.
 */
#include "tables/storage/btree_page.h"

#include "base/little_endian.h"
#include "tables/storage/index_file.h"

#include <algorithm>
#include <cstring>

using namespace base;

namespace storage
{

namespace
{
// Marks the counts of a slot just inserted: not yet part of CompressedSize.
// No real count reaches it, counts stop at 254.
constexpr uint8_t Uncounted = 255;
// Length of the end part of a non-unique key that trailing compression leaves whole.
constexpr int TailBytes = 4;
} // namespace

// The base constructor has already allocated the owner's buffer size; setting the size to 0 keeps
// that allocation and only marks the page as empty.
TPage::TPage(TIndexFile *Owner) : TBuffer(Owner)
{
    if (Owner)
        FPageSize = Owner->IOBlockSize();
    SetSize(0);
}

// Sets the slot step without moving keys, so it belongs before any key is inserted or an image
// unpacked.
void TPage::SetKeySettings(int KeySize, bool KeyUnique, uint8_t KeyCompressionType,
                           bool NoKeyStatistics, int PageSize)
{
    FKeySize = KeySize;
    FKeyUnique = KeyUnique;
    FKeyCompressionType = KeyCompressionType;
    FNoKeyStatistics = NoKeyStatistics;
    FPageSize = PageSize;
    FStride = SlotSize();
}

void TPage::Copy(const TBuffer &BufferToCopy)
{
    const auto &other = static_cast<const TPage &>(BufferToCopy);
    FHeader = other.FHeader;
    FKeySize = other.FKeySize;
    FKeyUnique = other.FKeyUnique;
    FKeyCompressionType = other.FKeyCompressionType;
    FNoKeyStatistics = other.FNoKeyStatistics;
    FPageSize = other.FPageSize;
    // The contents are copied in whichever slot layout the other page uses, so its step has to
    // come along or GetKey would land between keys.
    FStride = other.FStride;
    // The base copy takes only the smaller of the two sizes, so this page must reach the other's
    // size first.
    SetSize(other.Size());
    TBuffer::Copy(BufferToCopy);
}

void TPage::Initialize(int DefinitionPos)
{
    TBuffer::Initialize(DefinitionPos);
    TakeSettings(DefinitionPos);
}

void TPage::InitializeForRead(int DefinitionPos)
{
    ClearFlags();
    TakeSettings(DefinitionPos);
}

void TPage::TakeSettings(int DefinitionPos)
{
    FHeader = TPageHeader{};
    auto *owner = static_cast<TIndexFile *>(FBufferedFile);
    // Without a valid definition the key size becomes 0, which leaves slots of SlotExtra bytes;
    // Unpack then refuses an image of a non-data page that has keys.
    if (DefinitionPos < 0 || DefinitionPos >= TIndexHeader::SlotCount || !owner) {
        FKeySize = 0;
        FKeyUnique = false;
        FKeyCompressionType = 0;
        FNoKeyStatistics = false;
    } else {
        const TIndexDefinition &definition = owner->GetIndexDefinition(DefinitionPos);
        FKeySize = definition.KeySize;
        FKeyUnique = definition.KeyUnique;
        FKeyCompressionType = definition.KeyCompressionType;
        FNoKeyStatistics = definition.NoKeyStatistics;
    }
    if (owner)
        FPageSize = owner->IOBlockSize();
    FStride = SlotSize();
    SetSize(0);
}

int TPage::ImageEntrySize() const
{
    return FKeySize + 4 + (IsBranch() && !FNoKeyStatistics ? 4 : 0);
}

// Grows the slots in place. With 4-byte keys on a leaf, image slots take 8 bytes and full ones 14,
// so key 3 moves from offset 16 to 28. The added bytes are zeroed, which clears the counts.
void TPage::Widen()
{
    if (!InImageSlots())
        return;
    const int count = NumberOfKeys();
    const int from = FStride;
    const int slot = SlotSize();
    // Resizing may move the allocation, so it comes before any pointer into the buffer is taken.
    SetSize(count * slot);
    // Runs from the last key down: each key moves to a higher offset, and going upwards would
    // overwrite keys not yet moved.
    for (int n = count; n >= 1; --n) {
        uint8_t *to = FBuffer.data() + (n - 1) * slot;
        std::memmove(to, FBuffer.data() + (n - 1) * from, static_cast<size_t>(from));
        std::memset(to + from, 0, static_cast<size_t>(slot - from));
    }
    FStride = slot;
}

void TPage::ResizeForKeys(int Count)
{
    SetSize(Count * SlotSize());
}

void TPage::AllocateBuffer()
{
    SetSize(std::max(0, DataAreaSize()));
}

void TPage::SetPageType(uint8_t Value)
{
    // A leaf's image slots have no room for lower-key counts, so the keys must be in full slots
    // before the page can become a branch.
    Widen();
    ChangeHeaderField(FHeader.PageType, Value);
}

void TPage::SetNumberOfKeys(int Value)
{
    if (FHeader.NumberOfKeys != Value) {
        // Widen moves as many keys as the header counts, so it has to see the old number.
        Widen();
        FHeader.NumberOfKeys = static_cast<uint16_t>(Value);
        if (FHeader.PageType != ptData)
            ResizeForKeys(Value);
        FIsDirty = true;
    }
}

void TPage::SetLeftNumber(int32_t Value)
{
    ChangeHeaderField(FHeader.LeftNumber, Value);
}

void TPage::SetRightNumber(int32_t Value)
{
    ChangeHeaderField(FHeader.RightNumber, Value);
}

// KeyCounter comes in as the number of keys that stay ahead of the new one and goes out as the new
// key's 1-based position. With three keys and KeyCounter 1, the new key becomes key 2 and the old
// keys 2 and 3 become 3 and 4. NewKey must not point into this page, whose buffer may be
// reallocated here.
void TPage::InsertKey(const uint8_t *NewKey, int &KeyCounter)
{
    Widen();
    const int count = NumberOfKeys();
    const int slot = SlotSize();
    KeyCounter = std::clamp(KeyCounter, 0, count);
    FHeader.NumberOfKeys = static_cast<uint16_t>(count + 1);
    ResizeForKeys(count + 1);
    uint8_t *at = FBuffer.data() + KeyCounter * slot;
    std::memmove(at + slot, at, static_cast<size_t>((count - KeyCounter) * slot));
    std::memset(at, 0, static_cast<size_t>(slot));
    std::memcpy(at, NewKey, static_cast<size_t>(FKeySize));
    // Lets AdjustCompressedSize count this key as 0 bytes before the insertion, since
    // CompressedSize does not include it yet.
    at[FKeySize + 8] = Uncounted;
    ++KeyCounter;
    FIsDirty = true;
}

// Replaces only the key bytes, which start the slot in both layouts, so no widening is needed. The
// record number and the stored counts stay as they were.
void TPage::UpdateKey(const uint8_t *NewKey, int KeyCounter)
{
    if (KeyCounter < 1 || KeyCounter > NumberOfKeys())
        return;
    std::memcpy(GetKey(KeyCounter), NewKey, static_cast<size_t>(FKeySize));
    FIsDirty = true;
}

void TPage::DeleteKey(int &KeyCounter)
{
    const int count = NumberOfKeys();
    if (KeyCounter < 1 || KeyCounter > count)
        return;
    Widen();
    const int slot = SlotSize();
    uint8_t *at = GetKey(KeyCounter);
    std::memmove(at, at + slot, static_cast<size_t>((count - KeyCounter) * slot));
    FHeader.NumberOfKeys = static_cast<uint16_t>(count - 1);
    ResizeForKeys(count - 1);
    // The position now names the successor, or the new last key if the last was deleted; it
    // becomes 0 when the page empties.
    KeyCounter = std::min(KeyCounter, count - 1);
    FIsDirty = true;
}

int32_t TPage::GetRecordNumber(int n) const
{
    if (NumberOfKeys() == 0 || n < 1 || n > NumberOfKeys())
        return 0;
    return getI32(GetKey(n) + FKeySize);
}

void TPage::SetRecordNumber(int n, int32_t Value)
{
    if (NumberOfKeys() == 0 || n < 1 || n > NumberOfKeys())
        return;
    putI32(GetKey(n) + FKeySize, Value);
    FIsDirty = true;
}

int32_t TPage::GetLowerKeyCount(int n) const
{
    if (NumberOfKeys() == 0 || n < 1 || n > NumberOfKeys())
        return 0;
    // Each key of a leaf stands for itself alone.
    if (IsLeaf())
        return 1;
    return getI32(GetKey(n) + FKeySize + 4);
}

void TPage::SetLowerKeyCount(int n, int32_t Value)
{
    // Only a branch with key statistics has this field in its image slots, so the write fits
    // either layout without widening.
    if (IsLeaf() || FNoKeyStatistics || NumberOfKeys() == 0 || n < 1 || n > NumberOfKeys())
        return;
    putI32(GetKey(n) + FKeySize + 4, Value);
    FIsDirty = true;
}

void TPage::IncLowerKeyCount(int n)
{
    SetLowerKeyCount(n, GetLowerKeyCount(n) + 1);
}

void TPage::DecLowerKeyCount(int n)
{
    SetLowerKeyCount(n, GetLowerKeyCount(n) - 1);
}

int64_t TPage::GetTotalLowerKeyCount() const
{
    if (IsLeaf())
        return NumberOfKeys();
    int64_t total = 0;
    for (int i = 1; i <= NumberOfKeys(); ++i)
        total += GetLowerKeyCount(i);
    return total;
}

// Number of keys that come before key n in this page's subtree: the lower-key counts of keys 1 to
// n - 1 added up. For n = 7 the first loop takes four counts and the second the remaining two.
int64_t TPage::GetPageKeyCount(int n) const
{
    if (IsLeaf())
        return n - 1;
    // A descent asks this on every branch it passes: one pass over the
    // counts without the per-key checks of GetLowerKeyCount.
    const int last = std::min(n - 1, NumberOfKeys());
    const uint8_t *count = FBuffer.data() + FKeySize + 4;
    // Four sums at once: the loads do not wait on each other's additions.
    int64_t sums[4] = {};
    int i = 0;
    for (; i + 4 <= last; i += 4, count += 4 * FStride)
        for (int k = 0; k < 4; ++k)
            sums[k] += getI32(count + k * FStride);
    for (; i < last; ++i, count += FStride)
        sums[0] += getI32(count);
    return sums[0] + sums[1] + sums[2] + sums[3];
}

// Capacity for uncompressed entries. A 512-byte page has 499 bytes after the header, so 20-byte
// keys give 499 / 28 = 17 on a branch with statistics and 499 / 24 = 20 otherwise.
int TPage::GetMaximumKeys() const
{
    const int area = DataAreaSize();
    if (area <= 0)
        return 0;
    if (IsBranch() && !FNoKeyStatistics)
        return area / (FKeySize + 8);
    return area / (FKeySize + 4);
}

bool TPage::PageDataOverflowed() const
{
    // Compressed keys differ in length, so their number says nothing about the fit; the running
    // byte total decides.
    if (IsCompressedLeaf())
        return FHeader.CompressedSize > DataAreaSize();
    return NumberOfKeys() > GetMaximumKeys();
}

// Finds how many leading bytes Key shares with Previous and how many zero bytes can be dropped
// near its end. Take a 10-byte non-unique key 5 7 0 0 0 0 0 0 0 9 after one starting 5 6, under
// kcFull: Duplicates is 1, the last four bytes are set aside, and the four zeros before them make
// Trailing 4.
void TPage::CountsFor(const uint8_t *Previous, const uint8_t *Key, int &Duplicates,
                      int &Trailing) const
{
    Duplicates = 0;
    Trailing = 0;
    const bool duplicates = FKeyCompressionType == kcDuplicate || FKeyCompressionType == kcFull;
    const bool trailing = FKeyCompressionType == kcTrailing || FKeyCompressionType == kcFull;
    if (duplicates && Previous) {
        while (Duplicates < FKeySize && Duplicates < MaxCount &&
               Previous[Duplicates] == Key[Duplicates])
            ++Duplicates;
    }
    if (!trailing)
        return;
    int last = FKeySize - 1;
    // Limits the zero count to bytes not already shared, so no byte is dropped twice and the two
    // counts never exceed the key size together.
    int span = FKeySize - Duplicates;
    if (!FKeyUnique) {
        // The 4-byte tail of a non-unique key is never dropped.
        if (span < TailBytes + 1)
            return;
        last -= TailBytes;
        span -= TailBytes;
    }
    while (Trailing < span && Trailing < MaxCount && Key[last - Trailing] == 0)
        ++Trailing;
}

// Worked out from the key bytes rather than the stored counts, so it holds in either slot layout.
int TPage::DuplicateCount(int n) const
{
    int d = 0;
    int t = 0;
    CountsFor(n > 1 ? GetKey(n - 1) : nullptr, GetKey(n), d, t);
    return d;
}

int TPage::TrailingCount(int n) const
{
    int d = 0;
    int t = 0;
    CountsFor(n > 1 ? GetKey(n - 1) : nullptr, GetKey(n), d, t);
    return t;
}

// The constant is the 4-byte record number plus one byte per count stored. A 10-byte key with 1
// shared and 4 trailing bytes takes 10 - 1 - 4 + 6 = 11 bytes under kcFull.
int TPage::PackedSizeFor(int Duplicates, int Trailing) const
{
    switch (FKeyCompressionType) {
    case kcDuplicate:
        return FKeySize - Duplicates + 5;
    case kcTrailing:
        return FKeySize - Trailing + 5;
    case kcFull:
        return FKeySize - Duplicates - Trailing + 6;
    default:
        return FKeySize + 4;
    }
}

// Reads the counts at the end of a full slot, so the page must have been widened.
int TPage::PackedKeySize(int n) const
{
    const uint8_t *slot = GetKey(n);
    if (slot[FKeySize + 8] == Uncounted)
        return 0;
    return PackedSizeFor(slot[FKeySize + 8], slot[FKeySize + 9]);
}

void TPage::SetCounts(int n, const uint8_t *Previous)
{
    uint8_t *slot = GetKey(n);
    int d = 0;
    int t = 0;
    CountsFor(Previous, slot, d, t);
    slot[FKeySize + 8] = static_cast<uint8_t>(d);
    slot[FKeySize + 9] = static_cast<uint8_t>(t);
}

// Updates the total from key n and its successor alone, as no other key's shared prefix depends on
// key n. Say 8-byte keys under kcDuplicate: a key sharing 3 bytes with its predecessor goes in
// before one that shared 3 and now shares 6. The sum goes from 0 + 10 to 10 + 7, so CompressedSize
// grows by 7. CountsOnly refreshes the stored counts and leaves the total alone.
void TPage::AdjustCompressedSize(int n, bool Inserted, bool CountsOnly)
{
    const int count = NumberOfKeys();
    if (n < 1 || n > count)
        return;
    Widen();
    const bool hasNext = n < count;
    // Has to be taken before SetCounts overwrites the old counts.
    const int before = PackedKeySize(n) + (hasNext ? PackedKeySize(n + 1) : 0);
    int after = 0;
    if (Inserted) {
        SetCounts(n, n > 1 ? GetKey(n - 1) : nullptr);
        if (hasNext)
            SetCounts(n + 1, GetKey(n));
        after = PackedKeySize(n) + (hasNext ? PackedKeySize(n + 1) : 0);
    } else if (hasNext) {
        // Key n is about to go: its successor will follow key n - 1.
        SetCounts(n + 1, n > 1 ? GetKey(n - 1) : nullptr);
        after = PackedKeySize(n + 1);
    }
    if (!CountsOnly) {
        FHeader.CompressedSize =
            static_cast<uint16_t>(std::max(0, FHeader.CompressedSize + after - before));
        FIsDirty = true;
    }
}

// Adds up the sizes from the stored counts, so every slot must have been counted by then.
int TPage::CalcCompressedSize() const
{
    int total = 0;
    for (int n = 1; n <= NumberOfKeys(); ++n) {
        // Keys still in the image's slots come from an uncompressed page and
        // carry no counts.
        const uint8_t *slot = GetKey(n);
        total += InImageSlots() ? PackedSizeFor(0, 0)
                                : PackedSizeFor(slot[FKeySize + 8], slot[FKeySize + 9]);
    }
    return total;
}

} // namespace storage

namespace storage
{

bool TPage::Unpack(const uint8_t *Image)
{
    TPageHeader header;
    header.Decode(Image);
    const int area = DataAreaSize();
    // Checked before FHeader is replaced, so this refusal leaves the page unchanged; the later
    // ones do not.
    if (header.PageType > ptData || area <= 0)
        return false;
    FHeader = header;
    // Earlier contents may have left the image's step behind, and the paths below expect full
    // slots unless they set it themselves.
    FStride = SlotSize();
    if (header.PageType == ptData) {
        SetSize(area);
        std::memcpy(FBuffer.data(), Image + TPageHeader::Size, static_cast<size_t>(area));
        return true;
    }
    const int count = header.NumberOfKeys;
    // An empty page is accepted before the key settings are looked at.
    if (count == 0) {
        ResizeForKeys(0);
        FHeader.CompressedSize = 0;
        return true;
    }
    // The key size comes from the index definition: beyond the longest key
    // an index can have (and its tail), the definition is damaged.
    if (FKeySize <= 0 || FKeySize > MaxKeyLength + TailBytes || FKeyCompressionType > kcFull)
        return false;
    const bool compressed = IsCompressedLeaf();
    const bool statistics = IsBranch() && !FNoKeyStatistics;
    const int fixedSize = ImageEntrySize();
    // Every packed key takes at least five bytes; a count beyond what the
    // data area can hold comes from a damaged page.
    if (compressed ? count > area / 5 : count > area / fixedSize)
        return false;
    // A branch without key statistics has no lower-key counts in its image:
    // only its full slots read them as zero.
    if (!compressed && (IsLeaf() || statistics)) {
        // Image entries match the start of a full slot, so one block copy is enough. A leaf with
        // 20-byte keys gets a step of 24 here, and 30 once widened.
        FStride = fixedSize;
        SetSize(count * fixedSize);
        std::memcpy(FBuffer.data(), Image + TPageHeader::Size,
                    static_cast<size_t>(count * fixedSize));
        FHeader.CompressedSize = 0;
        return true;
    }
    ResizeForKeys(count);
    // SetSize zeroes only newly allocated bytes. The dropped trailing zeros and the missing
    // lower-key counts are never written below, so they depend on this fill.
    std::fill(FBuffer.begin(), FBuffer.begin() + count * SlotSize(), 0);
    const uint8_t *in = Image + TPageHeader::Size;
    int pos = 0;
    for (int n = 1; n <= count; ++n) {
        uint8_t *key = GetKey(n);
        if (!compressed) {
            std::memcpy(key, in + pos, static_cast<size_t>(FKeySize + 4));
            if (statistics)
                std::memcpy(key + FKeySize + 4, in + pos + FKeySize + 4, 4);
            pos += fixedSize;
            continue;
        }
        int d = 0;
        int t = 0;
        int prefix = 0;
        // The duplicate count comes first and the trailing count second; each is present only if
        // the compression type uses it.
        if (FKeyCompressionType != kcTrailing) {
            if (pos + prefix >= area)
                return false;
            d = in[pos + prefix++];
        }
        if (FKeyCompressionType != kcDuplicate) {
            if (pos + prefix >= area)
                return false;
            t = in[pos + prefix++];
        }
        // Counts stop at 254; 255 would read as a slot not yet counted.
        if (d > MaxCount || t > MaxCount || d + t > FKeySize || (n == 1 && d > 0))
            return false;
        // Has to match the condition in CountsFor and Pack, or the last four bytes would be put in
        // the wrong place.
        const bool tail = !FKeyUnique && FKeySize - d >= TailBytes + 1;
        if (tail && t > FKeySize - d - TailBytes)
            return false;
        const int stored = FKeySize - d - t;
        if (pos + prefix + stored + 4 > area)
            return false;
        const uint8_t *src = in + pos + prefix;
        // Key n - 1 is already whole at this point, which is why keys are unpacked in ascending
        // order.
        if (d > 0)
            std::memcpy(key, GetKey(n - 1), static_cast<size_t>(d));
        if (tail) {
            // With a 10-byte key, d = 1 and t = 4, five bytes are stored: one goes to offset 1 and
            // four to offset 6, while offsets 2 to 5 keep their zeros.
            const int middle = stored - TailBytes;
            std::memcpy(key + d, src, static_cast<size_t>(middle));
            std::memcpy(key + FKeySize - TailBytes, src + middle, TailBytes);
        } else {
            std::memcpy(key + d, src, static_cast<size_t>(stored));
        }
        std::memcpy(key + FKeySize, src + stored, 4);
        key[FKeySize + 8] = static_cast<uint8_t>(d);
        key[FKeySize + 9] = static_cast<uint8_t>(t);
        pos += prefix + stored + 4;
    }
    FHeader.CompressedSize = static_cast<uint16_t>(compressed ? pos : 0);
    return true;
}

bool TPage::Pack(uint8_t *Image) const
{
    const int area = DataAreaSize();
    if (area <= 0)
        return false;
    // Clears the unused end of the block, so nothing left in the caller's memory reaches the
    // image. Image must have room for FPageSize bytes.
    std::memset(Image, 0, static_cast<size_t>(FPageSize));
    TPageHeader header = FHeader;
    uint8_t *out = Image + TPageHeader::Size;
    if (header.PageType == ptData) {
        std::memcpy(out, FBuffer.data(), static_cast<size_t>(std::min(area, Size())));
        header.CompressedSize = 0;
        header.Encode(Image);
        return true;
    }
    const int count = NumberOfKeys();
    const bool compressed = IsCompressedLeaf();
    if (count > 0 && (FKeySize <= 0 || FKeyCompressionType > kcFull))
        return false;
    int pos = 0;
    for (int n = 1; n <= count; ++n) {
        const uint8_t *key = GetKey(n);
        if (!compressed) {
            const int size = ImageEntrySize();
            if (pos + size > area)
                return false;
            // These bytes lead the slot in both layouts, so a page that was never widened packs
            // the same way.
            std::memcpy(out + pos, key, static_cast<size_t>(size));
            pos += size;
            continue;
        }
        int d = 0;
        int t = 0;
        // Counted afresh from the key bytes, so a key changed by UpdateKey is packed as it now
        // stands.
        CountsFor(n > 1 ? GetKey(n - 1) : nullptr, key, d, t);
        const int stored = FKeySize - d - t;
        const int headerBytes = FKeyCompressionType == kcFull ? 2 : 1;
        // Checks the count bytes, stored key bytes and record number together before any of them
        // is written.
        if (pos + headerBytes + stored + 4 > area)
            return false;
        if (FKeyCompressionType != kcTrailing)
            out[pos++] = static_cast<uint8_t>(d);
        if (FKeyCompressionType != kcDuplicate)
            out[pos++] = static_cast<uint8_t>(t);
        if (!FKeyUnique && FKeySize - d >= TailBytes + 1) {
            const int middle = stored - TailBytes;
            std::memcpy(out + pos, key + d, static_cast<size_t>(middle));
            std::memcpy(out + pos + middle, key + FKeySize - TailBytes, TailBytes);
        } else {
            std::memcpy(out + pos, key + d, static_cast<size_t>(stored));
        }
        pos += stored;
        std::memcpy(out + pos, key + FKeySize, 4);
        pos += 4;
    }
    header.CompressedSize = static_cast<uint16_t>(compressed ? pos : 0);
    header.Encode(Image);
    return true;
}

void TPage::Read(uint8_t *ReadBuffer)
{
    // Asked before decryption, so a refused read leaves ReadBuffer as it came.
    if (!TakesRead())
        return;
    auto *owner = static_cast<TIndexFile *>(FBufferedFile);
    owner->DecryptUnit(ReadBuffer, FPageSize);
    if (!Unpack(ReadBuffer))
        owner->RaiseBuffersCorrupt();
    FIsDirty = false;
}

void TPage::Write(uint8_t *WriteBuffer)
{
    auto *owner = static_cast<TIndexFile *>(FBufferedFile);
    if (!Pack(WriteBuffer))
        owner->RaiseBuffersCorrupt();
    // Pack is const and puts the new compressed size only in the image, in the last two bytes of
    // the 13-byte header. It has to be taken back before encryption changes those bytes.
    FHeader.CompressedSize = base::getU16(WriteBuffer + 11);
    owner->EncryptUnit(WriteBuffer, FPageSize);
    FWriteFlag = false;
    FIsDirty = false;
}

} // namespace storage
