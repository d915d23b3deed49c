#pragma once
// A byte vector whose growth leaves the new bytes as they are, for buffers
// that are always written before they are read: resizing a plain vector
// clears every byte it adds, which a buffer filled again at each use pays
// for every time.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace base
{

template <class T> struct TUninitializedAllocator : std::allocator<T> {
    template <class U> struct rebind {
        using other = TUninitializedAllocator<U>;
    };
    TUninitializedAllocator() = default;
    template <class U> TUninitializedAllocator(const TUninitializedAllocator<U> &) noexcept {}

    template <class U> void construct(U *Where) noexcept { ::new (static_cast<void *>(Where)) U; }
    template <class U, class... Args> void construct(U *Where, Args &&...Values)
    {
        ::new (static_cast<void *>(Where)) U(std::forward<Args>(Values)...);
    }
};

using TUninitializedBytes = std::vector<uint8_t, TUninitializedAllocator<uint8_t>>;

} // namespace base
