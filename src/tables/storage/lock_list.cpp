/*
 * Keeps the held ranges in one vector sorted by start offset and free of overlaps. Locking and
 * unlocking both find their place by binary search under the mutex, which the search itself leaves
 * to its caller.
 */
#include "tables/storage/lock_list.h"

namespace storage
{

namespace
{
constexpr size_t InitialLockCapacity = 8192;
constexpr size_t LockCapacityStep = 1024;
} // namespace

TLockList::TLockList()
{
    FLocks.reserve(InitialLockCapacity);
}

bool TLockList::Find(int64_t Offset, size_t &Index) const
{
    size_t low = 0;
    size_t high = FLocks.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (FLocks[mid].Start < Offset)
            low = mid + 1;
        else
            high = mid;
    }
    Index = low;
    return low < FLocks.size() && FLocks[low].Start == Offset;
}

bool TLockList::Lock(int64_t LockLength, int64_t Offset)
{
    if (LockLength <= 0)
        return false;
    std::lock_guard guard(FLockSection);
    size_t index = 0;
    if (Find(Offset, index))
        return false;
    // Sorted, disjoint ranges leave only the two neighbours to check. With 100 to 109 held, a lock
    // at 109 is refused here, while one at 95 of length 6 ends at 100 and is refused below.
    if (index > 0 && FLocks[index - 1].End >= Offset)
        return false;
    // One is subtracted first so that a range ending at the largest offset does not overflow.
    const int64_t end = Offset + (LockLength - 1);
    if (index < FLocks.size() && FLocks[index].Start <= end)
        return false;
    if (FLocks.size() == FLocks.capacity())
        FLocks.reserve(FLocks.capacity() + LockCapacityStep);
    FLocks.insert(FLocks.begin() + static_cast<std::ptrdiff_t>(index),
                  TLockRecord{Offset, end, LockLength});
    return true;
}

bool TLockList::Unlock(int64_t Offset)
{
    std::lock_guard guard(FLockSection);
    size_t index = 0;
    if (!Find(Offset, index))
        return false;
    FLocks.erase(FLocks.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

void TLockList::Clear()
{
    std::lock_guard guard(FLockSection);
    FLocks.clear();
}

size_t TLockList::Count() const
{
    std::lock_guard guard(FLockSection);
    return FLocks.size();
}

} // namespace storage
