#pragma once
// The registries that the parts of the program fill at start-up (dialogs,
// command services) are structs of slots: a part fills only its own, so a
// registration keeps every slot it leaves empty.

template <typename Slot> void RiempiSlot(Slot &slot, const Slot &nuovo)
{
    if (nuovo)
        slot = nuovo;
}
