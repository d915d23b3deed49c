#pragma once
// The buffers a file's cache holds, in block-number order, owned here. Held
// as plain pointers: a cache miss takes one out and puts one back, and
// shifting plain pointers is a single memory move where owning pointers were
// moved one by one. The block numbers are kept beside them, in the same
// order: a search then reads one run of numbers instead of visiting a
// buffer per step. A buffer's number does not change while it is held here.

#include "tables/storage/buffer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace storage
{

class TSortedBuffers
{
public:
    TSortedBuffers() = default;
    ~TSortedBuffers() { Clear(); }
    TSortedBuffers(const TSortedBuffers &) = delete;
    TSortedBuffers &operator=(const TSortedBuffers &) = delete;

    size_t size() const { return FBuffers.size(); }
    void reserve(size_t Count)
    {
        FBuffers.reserve(Count);
        FNumbers.reserve(Count);
    }
    TBuffer *operator[](size_t At) const { return FBuffers[At]; }
    auto begin() const { return FBuffers.begin(); }
    auto end() const { return FBuffers.end(); }

    // Position of block Number, or where it would go.
    size_t LowerBound(int32_t Number) const
    {
        // Without a branch per step: every cache miss searches here, and the
        // outcome of each step is a coin toss the processor cannot guess.
        if (FNumbers.empty())
            return 0;
        const int32_t *base = FNumbers.data();
        size_t count = FNumbers.size();
        while (count > 1) {
            const size_t half = count / 2;
            base = base[half] < Number ? base + half : base;
            count -= half;
        }
        return static_cast<size_t>(base - FNumbers.data()) + (*base < Number ? 1 : 0);
    }
    TBuffer *Insert(size_t At, std::unique_ptr<TBuffer> Buffer)
    {
        // The places first: should either fail, Buffer still owns the buffer.
        const auto at = static_cast<std::ptrdiff_t>(At);
        FNumbers.insert(FNumbers.begin() + at, Buffer->Number());
        try {
            FBuffers.insert(FBuffers.begin() + at, nullptr);
        } catch (...) {
            FNumbers.erase(FNumbers.begin() + at);
            throw;
        }
        FBuffers[At] = Buffer.release();
        return FBuffers[At];
    }
    // Gives the buffer at At the block number Number and moves it, with its
    // number, to the place that number sorts to.
    TBuffer *Renumber(size_t At, int32_t Number)
    {
        TBuffer *buffer = FBuffers[At];
        size_t to = LowerBound(Number);
        if (to > At) {
            --to;
            std::copy(FBuffers.begin() + Offset(At + 1), FBuffers.begin() + Offset(to + 1),
                      FBuffers.begin() + Offset(At));
            std::copy(FNumbers.begin() + Offset(At + 1), FNumbers.begin() + Offset(to + 1),
                      FNumbers.begin() + Offset(At));
        } else {
            std::copy_backward(FBuffers.begin() + Offset(to), FBuffers.begin() + Offset(At),
                               FBuffers.begin() + Offset(At + 1));
            std::copy_backward(FNumbers.begin() + Offset(to), FNumbers.begin() + Offset(At),
                               FNumbers.begin() + Offset(At + 1));
        }
        FBuffers[to] = buffer;
        FNumbers[to] = Number;
        buffer->SetNumber(Number);
        return buffer;
    }
    std::unique_ptr<TBuffer> Remove(size_t At)
    {
        std::unique_ptr<TBuffer> taken(FBuffers[At]);
        FBuffers.erase(FBuffers.begin() + static_cast<std::ptrdiff_t>(At));
        FNumbers.erase(FNumbers.begin() + static_cast<std::ptrdiff_t>(At));
        return taken;
    }
    // Deletes the buffers Drop chooses; the number deleted.
    template <class Predicate> size_t EraseIf(Predicate Drop)
    {
        size_t kept = 0;
        for (size_t at = 0; at < FBuffers.size(); ++at) {
            TBuffer *buffer = FBuffers[at];
            if (Drop(*buffer)) {
                delete buffer;
                continue;
            }
            FBuffers[kept] = buffer;
            FNumbers[kept] = FNumbers[at];
            ++kept;
        }
        const size_t removed = FBuffers.size() - kept;
        FBuffers.resize(kept);
        FNumbers.resize(kept);
        return removed;
    }
    void Clear()
    {
        for (TBuffer *buffer : FBuffers)
            delete buffer;
        FBuffers.clear();
        FNumbers.clear();
    }

private:
    static std::ptrdiff_t Offset(size_t At) { return static_cast<std::ptrdiff_t>(At); }

    std::vector<TBuffer *> FBuffers;
    std::vector<int32_t> FNumbers;
};

} // namespace storage
