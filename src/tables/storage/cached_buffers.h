#pragma once
// The buffers a file's cache holds, owned here and found by block number in
// a table of slots, each the head of a short chain linked through the
// buffers themselves: finding, adding, renumbering and removing a buffer
// each touch a slot and a buffer or two whatever the number of buffers. A
// list kept in block order had to move every buffer between a victim's old
// place and its new one at each miss, and searched the list twice per
// placement. The few callers that need the blocks in order (a flush's write
// runs) sort the buffers they write.

#include "tables/storage/buffer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace storage
{

class TCachedBuffers
{
public:
    TCachedBuffers() { Rehash(MinimumSlots); }
    ~TCachedBuffers() { Clear(); }
    TCachedBuffers(const TCachedBuffers &) = delete;
    TCachedBuffers &operator=(const TCachedBuffers &) = delete;

    size_t size() const { return FCount; }
    size_t SlotCount() const { return FSlots.size(); }
    // How many times a block number came to be held: while it stays the
    // same, no block that was not held then is held now.
    uint64_t Additions() const { return FAdditions; }
    // Room for Count buffers before the table grows.
    void reserve(size_t Count)
    {
        if (SlotsFor(Count) > FSlots.size())
            Rehash(SlotsFor(Count));
    }

    TBuffer *Find(int32_t Number) const
    {
        for (TBuffer *buffer = FSlots[Home(Number)]; buffer; buffer = buffer->FNextInSlot)
            if (buffer->Number() == Number)
                return buffer;
        return nullptr;
    }
    // Takes Buffer, whose block number must not be held yet.
    TBuffer *Insert(std::unique_ptr<TBuffer> Buffer)
    {
        if (SlotsFor(FCount + 1) > FSlots.size())
            Rehash(FSlots.size() * 2);
        TBuffer *buffer = Buffer.release();
        Link(buffer);
        ++FCount;
        ++FAdditions;
        return buffer;
    }
    // Gives a held buffer the block number Number, which must not be held.
    void Renumber(TBuffer *Buffer, int32_t Number)
    {
        Unlink(Buffer);
        Buffer->SetNumber(Number);
        Link(Buffer);
        ++FAdditions;
    }
    // False when Buffer is not the one held for its number.
    bool Holds(const TBuffer *Buffer) const { return Find(Buffer->Number()) == Buffer; }
    // Gives a held buffer back to the caller.
    std::unique_ptr<TBuffer> Remove(TBuffer *Buffer)
    {
        Unlink(Buffer);
        --FCount;
        // A transaction grows the table to hold every block it changed; once
        // the commit cut the cache back, a table that stayed that big would
        // make every search a miss of the processor's cache.
        if (SlotsFor(FCount) * 4 <= FSlots.size())
            Rehash(SlotsFor(FCount) * 2);
        return std::unique_ptr<TBuffer>(Buffer);
    }
    // Whether a buffer of a block before Number is held: a walk of the
    // table, stopping at the first one.
    bool HoldsBefore(int32_t Number) const
    {
        for (TBuffer *head : FSlots)
            for (TBuffer *buffer = head; buffer; buffer = buffer->FNextInSlot)
                if (buffer->Number() < Number)
                    return true;
        return false;
    }
    void Clear()
    {
        for (TBuffer *&head : FSlots)
            while (TBuffer *buffer = head) {
                head = buffer->FNextInSlot;
                delete buffer;
            }
        FCount = 0;
        if (FSlots.size() > MinimumSlots)
            Rehash(MinimumSlots);
    }

private:
    static constexpr size_t MinimumSlots = 16;

    static size_t SlotsFor(size_t Count)
    {
        return std::max(MinimumSlots, std::bit_ceil(Count * 2));
    }
    // A run of consecutive numbers, the usual case, takes consecutive slots,
    // one buffer each, and a scan walks the table in order; the bits above
    // the table's size move each stretch of numbers elsewhere, so that
    // numbers a multiple of the size apart do not share one slot.
    size_t Home(int32_t Number) const
    {
        const uint32_t number = static_cast<uint32_t>(Number);
        return (number + (number >> FBits) * 0x9E3779B1u) & FMask;
    }
    void Link(TBuffer *Buffer)
    {
        TBuffer *&head = FSlots[Home(Buffer->Number())];
        Buffer->FNextInSlot = head;
        head = Buffer;
    }
    void Unlink(TBuffer *Buffer)
    {
        for (TBuffer **link = &FSlots[Home(Buffer->Number())]; *link; link = &(*link)->FNextInSlot)
            if (*link == Buffer) {
                *link = Buffer->FNextInSlot;
                Buffer->FNextInSlot = nullptr;
                return;
            }
    }
    void Rehash(size_t Slots)
    {
        std::vector<TBuffer *> old(Slots, nullptr);
        old.swap(FSlots);
        FMask = Slots - 1;
        FBits = std::countr_zero(Slots);
        for (TBuffer *head : old)
            while (TBuffer *buffer = head) {
                head = buffer->FNextInSlot;
                Link(buffer);
            }
    }

    std::vector<TBuffer *> FSlots;
    size_t FMask = 0;
    int FBits = 0;
    size_t FCount = 0;
    uint64_t FAdditions = 0;
};

} // namespace storage
