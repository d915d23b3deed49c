/*
 * Keeps copies of record images in memory so that they can be found again by record number. FSlots
 * maps a number to a one-based place in FImages, with 0 for a record not kept and a flag bit
 * telling whether the file's cache held it at the time. Begin must run before Keep, since it sizes
 * the slots and drops images of another file, state or size. Find checks the file's state again
 * and leaves records that the cache holds to the cache.
 */
#include "tables/cursor/scanned_records.h"

#include <algorithm>
#include <cstring>

namespace storage
{

bool TScannedRecords::Current(const TBufferedFile &File) const
{
    return FFile == &File && File.LastUpdateStamp() == FStamp && File.Writes() == FWrites;
}

void TScannedRecords::Begin(const TBufferedFile &File, size_t ImageSize, int32_t LastNumber)
{
    if (!Current(File) || ImageSize != FImageSize) {
        Clear();
        FCacheAdditions = File.CacheAdditions();
    }
    FFile = &File;
    FStamp = File.LastUpdateStamp();
    FWrites = File.Writes();
    FImageSize = ImageSize;
    const size_t Slots = static_cast<size_t>(std::max(0, LastNumber)) + 1;
    // Numbers start at 1, hence the extra slot. If the slots alone would exceed MaxBytes they do
    // not grow, and records beyond them are not kept.
    if (FSlots.size() < Slots && Slots * sizeof(uint32_t) <= MaxBytes)
        FSlots.resize(Slots, 0);
}

void TScannedRecords::Keep(const TBufferedFile &File, int32_t Number, const uint8_t *Image)
{
    if (Number < 1 || static_cast<size_t>(Number) >= FSlots.size() ||
        FSlots[static_cast<size_t>(Number)] != 0)
        return;
    const size_t Place = FImages.size();
    if (FSlots.size() * sizeof(uint32_t) + Place + FImageSize > MaxBytes)
        return;
    FImages.insert(FImages.end(), Image, Image + FImageSize);
    // With 100-byte images, the third starts at 200 and gets 200 / 100 + 1 = 3; Image turns that
    // back into 200.
    FSlots[static_cast<size_t>(Number)] = static_cast<uint32_t>(Place / FImageSize + 1) |
                                          (File.Caches(Number) ? CachedWhenKept : 0);
}

// The pointer leads into FImages, so a later Keep or Clear can invalidate it.
const uint8_t *TScannedRecords::Find(const TBufferedFile &File, int32_t Number) const
{
    if (Number < 1 || static_cast<size_t>(Number) >= FSlots.size())
        return nullptr;
    const uint32_t Slot = FSlots[static_cast<size_t>(Number)];
    if (Slot == 0 || !Current(File))
        return nullptr;
    // A record the cache did not hold then, with no block come in since,
    // is not there now.
    if (((Slot & CachedWhenKept) || File.CacheAdditions() != FCacheAdditions) &&
        File.Caches(Number))
        return nullptr;
    return Image(Slot);
}

void TScannedRecords::Prefetch(int32_t Next, int32_t Later) const
{
    if (Later >= 1 && static_cast<size_t>(Later) < FSlots.size())
        __builtin_prefetch(&FSlots[static_cast<size_t>(Later)]);
    if (Next < 1 || static_cast<size_t>(Next) >= FSlots.size())
        return;
    if (const uint32_t Slot = FSlots[static_cast<size_t>(Next)]) {
        __builtin_prefetch(Image(Slot));
        __builtin_prefetch(Image(Slot) + FImageSize - 1);
    }
}

const uint8_t *TScannedRecords::Image(uint32_t Slot) const
{
    return FImages.data() + static_cast<size_t>((Slot & ~CachedWhenKept) - 1) * FImageSize;
}

void TScannedRecords::Clear()
{
    FFile = nullptr;
    FImageSize = 0;
    FSlots = {};
    FImages = {};
}

} // namespace storage
