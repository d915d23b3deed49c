#pragma once
// The buffers a file's cache holds, in block-number order, owned here. Held
// as plain pointers: a cache miss takes one out and puts one back, and
// shifting plain pointers is a single memory move where owning pointers were
// moved one by one.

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
    void reserve(size_t Count) { FBuffers.reserve(Count); }
    TBuffer *operator[](size_t At) const { return FBuffers[At]; }
    auto begin() const { return FBuffers.begin(); }
    auto end() const { return FBuffers.end(); }

    // Position of block Number, or where it would go.
    size_t LowerBound(int32_t Number) const
    {
        auto it = std::lower_bound(
            FBuffers.begin(), FBuffers.end(), Number,
            [](const TBuffer *buffer, int32_t number) { return buffer->Number() < number; });
        return static_cast<size_t>(it - FBuffers.begin());
    }
    TBuffer *Insert(size_t At, std::unique_ptr<TBuffer> Buffer)
    {
        // The place first: should it fail, Buffer still owns the buffer.
        auto place = FBuffers.insert(FBuffers.begin() + static_cast<std::ptrdiff_t>(At), nullptr);
        *place = Buffer.release();
        return *place;
    }
    std::unique_ptr<TBuffer> Remove(size_t At)
    {
        std::unique_ptr<TBuffer> taken(FBuffers[At]);
        FBuffers.erase(FBuffers.begin() + static_cast<std::ptrdiff_t>(At));
        return taken;
    }
    // Deletes the buffers Drop chooses; the number deleted.
    template <class Predicate> size_t EraseIf(Predicate Drop)
    {
        return std::erase_if(FBuffers, [&](TBuffer *buffer) {
            if (!Drop(*buffer))
                return false;
            delete buffer;
            return true;
        });
    }
    void Clear()
    {
        for (TBuffer *buffer : FBuffers)
            delete buffer;
        FBuffers.clear();
    }

private:
    std::vector<TBuffer *> FBuffers;
};

} // namespace storage
