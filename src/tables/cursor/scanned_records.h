#pragma once
// The records a filter's scan read in runs and kept: a walk in index order
// that follows visits them in an order unrelated to the data file's, and
// takes them from here instead of reading each one on its own. They stand
// for the data file as the scan read it: a block written to the file or a
// new header stamp (a write of this process, or of another one that a check
// found) makes them all stale, and a record the table's cache holds is taken
// from the cache, where a change not yet written is. The walk asks the cache
// only for a record it held when the scan read it, or once any block came
// into the cache since.

#include "tables/storage/buffered_file.h"

#include <cstdint>
#include <vector>

namespace storage
{

class TScannedRecords
{
public:
    // What the kept images may take, their slots included.
    static constexpr size_t MaxBytes = size_t(16) << 20;

    // Readies the store for records of File read now, ImageSize bytes
    // each, numbered up to LastNumber: what it kept stays while it is still
    // current.
    void Begin(const TBufferedFile &File, size_t ImageSize, int32_t LastNumber);
    // Keeps the image of record Number of File; nothing once the store is
    // full.
    void Keep(const TBufferedFile &File, int32_t Number, const uint8_t *Image);
    // The kept image of record Number while it is current, else null.
    const uint8_t *Find(const TBufferedFile &File, int32_t Number) const;
    // Asks memory early for what a walk reads next: the image of record
    // Next and the slot of record Later.
    void Prefetch(int32_t Next, int32_t Later) const;
    void Clear();

private:
    bool Current(const TBufferedFile &File) const;
    const uint8_t *Image(uint32_t Slot) const;

    const TBufferedFile *FFile = nullptr;
    int32_t FStamp = 0;
    int32_t FWrites = 0;
    // The file's cache additions when the store began.
    uint64_t FCacheAdditions = 0;
    size_t FImageSize = 0;
    // Per record number, its image's place in FImages plus one, or 0; with
    // CachedWhenKept for a record the file's cache held then.
    static constexpr uint32_t CachedWhenKept = uint32_t(1) << 31;
    std::vector<uint32_t> FSlots;
    std::vector<uint8_t> FImages;
};

} // namespace storage
