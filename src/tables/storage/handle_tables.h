#pragma once
// THandleObjects hands out small integer handles (1 up to a fixed capacity)
// for THandleObject instances: the directories of a session, the filters and
// open BLOBs of a cursor. A lockable table keeps a read-write counter per
// handle. The table owns the objects it frees (FreeObjects, and an object
// found in a slot that AddObject reuses); RemoveObject hands ownership back.

#include <cstdint>
#include <vector>

#include "tables/storage/bitmaps.h"
#include "tables/storage/os_wrappers.h"

namespace storage
{

class THandleObject
{
public:
    virtual ~THandleObject() = default;
    int32_t Handle() const { return FHandle; }
    void SetHandle(int32_t Value) { FHandle = Value; }

private:
    int32_t FHandle = 0;
};

class THandleObjects
{
public:
    THandleObjects(int32_t MaximumSize, bool ObjectsAreLockable);
    ~THandleObjects();
    THandleObjects(const THandleObjects &) = delete;
    THandleObjects &operator=(const THandleObjects &) = delete;

    // Gives Value the lowest free handle. Raises EDatabaseError when the
    // table is full, or when AcquireLock and the new handle cannot be locked.
    void AddObject(THandleObject *Value, bool AcquireLock = false);
    // Stores Value under the handle it already has (nothing is freed).
    void SetObject(THandleObject *Value);
    void ClearObject(THandleObject *Value);
    // False for handle 0 or a handle not in use; Value's handle becomes 0.
    bool RemoveObject(THandleObject *Value, bool ReleaseLock = false);

    bool ObjectExists(int32_t Handle) const;
    THandleObject *FindObject(int32_t Handle) const;
    // The next handle in use after Handle (0 starts), in ascending order.
    bool NextObject(int32_t &Handle, THandleObject *&HandleObject) const;

    bool LockObject(THandleObject *Value, uint32_t WaitCount, uint32_t WaitTime);
    bool UnlockObject(THandleObject *Value);

    void ClearObjects();
    void FreeObjects();

    int32_t Capacity() const { return FHandles.BitCount(); }
    // No handle is free: AddObject would raise.
    bool Full() const
    {
        int32_t Handle = 0;
        return !FHandles.NextBitClear(Handle);
    }
    int32_t NumObjects() const { return FNumObjects; }

private:
    bool InRange(int32_t Handle) const { return Handle >= 1 && Handle <= FHandles.BitCount(); }
    void Grow(int32_t Handle);

    TDataBitmap FHandles;
    bool FLockableObjects;
    bool FFreeing = false;
    std::vector<THandleObject *> FObjects;
    std::vector<TReadWriteCounter> FObjectLocks;
    int32_t FNumObjects = 0;
    int32_t FObjectExpandCount;
};

} // namespace storage
