/*
 * Keeps two structures in step: the bitmap FHandles says which handles are in use, and FObjects
 * holds the objects, indexed by the handle itself. Adding sets the bit and fills the slot,
 * removing clears both, and Grow has to run before a new slot is touched. FObjectLocks, filled
 * only for a lockable table, guards single objects; nothing here locks the table's own arrays.
 */
#include "tables/storage/handle_tables.h"

#include <algorithm>
#include <string>

#include "base/database_error.h"

namespace storage
{

THandleObjects::THandleObjects(int32_t MaximumSize, bool ObjectsAreLockable)
    : FLockableObjects(ObjectsAreLockable), FObjectExpandCount(std::max(MaximumSize / 16, 1))
{
    FHandles.SetBitCount(MaximumSize);
}

THandleObjects::~THandleObjects()
{
    FreeObjects();
}

// The arrays grow in steps of a sixteenth of the capacity; the lock counters
// are rebuilt free, which is safe because growth only adds handles not yet
// handed out.
void THandleObjects::Grow(int32_t Handle)
{
    // Rounds the needed slot count up to a whole step. With a capacity of 256 the step is 16, so
    // handle 1 makes 16 slots and handle 16, which needs 17, makes 32.
    const size_t Needed = static_cast<size_t>((Handle + 1 + FObjectExpandCount - 1) /
                                              FObjectExpandCount * FObjectExpandCount);
    if (FObjects.size() >= Needed)
        return;
    FObjects.resize(Needed, nullptr);
    if (FLockableObjects) {
        std::vector<TReadWriteCounter> Locks(Needed);
        // The present counters are copied over, so a lock held on a lower handle survives the
        // growth.
        for (size_t I = 0; I < FObjectLocks.size(); ++I)
            Locks[I].store(FObjectLocks[I].load());
        FObjectLocks.swap(Locks);
    }
}

void THandleObjects::AddObject(THandleObject *Value, bool AcquireLock)
{
    int32_t Handle = 0;
    if (!FHandles.NextBitClear(Handle))
        throw EDatabaseError("Handle objects container capacity (" +
                             std::to_string(FHandles.BitCount()) + ") exceeded");
    FHandles.SetBit(Handle);
    Grow(Handle);
    const size_t Slot = static_cast<size_t>(Handle);
    if (FObjects[Slot] && FObjects[Slot] != Value)
        delete FObjects[Slot];
    FObjects[Slot] = Value;
    Value->SetHandle(Handle);
    // One above the highest handle ever stored, not a count of live objects: it starts at 0,
    // becomes 2 with handle 1 and does not go down on removal.
    FNumObjects = std::max(FNumObjects, Handle + 1);
    if (AcquireLock && FLockableObjects && !LockObject(Value, 1, 0))
        throw EDatabaseError("Cannot lock new handle object (" + std::to_string(Handle) + ")");
}

void THandleObjects::SetObject(THandleObject *Value)
{
    const int32_t Handle = Value->Handle();
    // An object without a handle (0) or with one beyond the capacity is ignored silently.
    if (!InRange(Handle))
        return;
    FHandles.SetBit(Handle);
    Grow(Handle);
    FObjects[static_cast<size_t>(Handle)] = Value;
    FNumObjects = std::max(FNumObjects, Handle + 1);
}

void THandleObjects::ClearObject(THandleObject *Value)
{
    const int32_t Handle = Value->Handle();
    if (!InRange(Handle))
        return;
    FHandles.ClearBit(Handle);
    if (static_cast<size_t>(Handle) < FObjects.size())
        FObjects[static_cast<size_t>(Handle)] = nullptr;
}

bool THandleObjects::RemoveObject(THandleObject *Value, bool ReleaseLock)
{
    const int32_t Handle = Value->Handle();
    if (Handle == 0)
        return false;
    const bool InUse = ObjectExists(Handle);
    if (InUse) {
        FHandles.ClearBit(Handle);
        FObjects[static_cast<size_t>(Handle)] = nullptr;
        // UnlockObject finds the counter by the object's handle, so this must come before the
        // handle is set to 0 below.
        if (ReleaseLock && FLockableObjects && !FFreeing)
            UnlockObject(Value);
    }
    Value->SetHandle(0);
    return InUse;
}

bool THandleObjects::ObjectExists(int32_t Handle) const
{
    return InRange(Handle) && FHandles.BitSet(Handle);
}

THandleObject *THandleObjects::FindObject(int32_t Handle) const
{
    if (!ObjectExists(Handle) || static_cast<size_t>(Handle) >= FObjects.size())
        return nullptr;
    return FObjects[static_cast<size_t>(Handle)];
}

bool THandleObjects::NextObject(int32_t &Handle, THandleObject *&HandleObject) const
{
    int32_t Next = std::max(Handle, 0);
    // Handle is left as it was when the search ends without a hit; only HandleObject is set to
    // nullptr.
    if (!FHandles.NextBitSet(Next)) {
        HandleObject = nullptr;
        return false;
    }
    Handle = Next;
    HandleObject = FindObject(Next);
    return true;
}

bool THandleObjects::LockObject(THandleObject *Value, uint32_t WaitCount, uint32_t WaitTime)
{
    const int32_t Handle = Value->Handle();
    if (!FLockableObjects || !InRange(Handle))
        return false;
    // Makes sure the counter exists before it is indexed, for a handle whose slot was not created
    // yet.
    Grow(Handle);
    return AcquireWriteCount(FObjectLocks[static_cast<size_t>(Handle)], WaitCount, WaitTime);
}

bool THandleObjects::UnlockObject(THandleObject *Value)
{
    const int32_t Handle = Value->Handle();
    if (!FLockableObjects || !InRange(Handle) || Handle >= FNumObjects ||
        static_cast<size_t>(Handle) >= FObjectLocks.size())
        return false;
    return ReleaseWriteCount(FObjectLocks[static_cast<size_t>(Handle)]);
}

void THandleObjects::ClearObjects()
{
    int32_t Handle = 0;
    THandleObject *Object = nullptr;
    while (NextObject(Handle, Object)) {
        // Clearing the current bit does not disturb the walk, which goes on from Handle upwards.
        FHandles.ClearBit(Handle);
        FObjects[static_cast<size_t>(Handle)] = nullptr;
    }
}

void THandleObjects::FreeObjects()
{
    FFreeing = true;
    int32_t Handle = 0;
    THandleObject *Object = nullptr;
    while (NextObject(Handle, Object)) {
        // Bit and slot are cleared before the delete, so a destructor that calls back into this
        // table finds its handle no longer in use and the object is not reached twice.
        FHandles.ClearBit(Handle);
        FObjects[static_cast<size_t>(Handle)] = nullptr;
        delete Object;
    }
    FFreeing = false;
}

} // namespace storage
