#pragma once
// The byte-range locks held on one raw file by this process. Memory files
// have no operating system to lock them, and the handles of one disk file
// share one open file description whose locks never conflict with each
// other, so both keep this list: a range is refused when another lock of the
// process starts at the same offset or overlaps it.

#include <cstdint>
#include <mutex>
#include <vector>

namespace storage
{

class TLockList
{
public:
    TLockList();

    // Records the lock of LockLength bytes at Offset; false when refused.
    bool Lock(int64_t LockLength, int64_t Offset);
    // Drops the lock that starts at Offset (its length is not compared).
    bool Unlock(int64_t Offset);
    void Clear();
    size_t Count() const;

private:
    struct TLockRecord {
        int64_t Start;
        int64_t End; // inclusive: Start + Length - 1
        int64_t Length;
    };

    // Index of the record starting at Offset, or where it would be inserted.
    bool Find(int64_t Offset, size_t &Index) const;

    mutable std::mutex FLockSection;
    std::vector<TLockRecord> FLocks;
};

} // namespace storage
