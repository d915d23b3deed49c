#pragma once
// Little-endian encoding of integers and doubles into byte buffers. Every
// file layout of the program is written field by field through these, never
// by casting structures onto bytes.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace base {

template <typename T> inline T getLE(const uint8_t *p)
{
    static_assert(std::is_unsigned_v<T>);
    // One load where the machine's order is the file's: the byte loop is
    // not always merged into one by the compiler.
    if constexpr (std::endian::native == std::endian::little) {
        T v;
        std::memcpy(&v, p, sizeof(T));
        return v;
    }
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= T(p[i]) << (8 * i);
    return v;
}

template <typename T> inline void putLE(uint8_t *p, T v)
{
    static_assert(std::is_unsigned_v<T>);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, sizeof(T));
        return;
    }
    for (size_t i = 0; i < sizeof(T); ++i)
        p[i] = uint8_t(v >> (8 * i));
}

inline uint16_t getU16(const uint8_t *p) { return getLE<uint16_t>(p); }
inline uint32_t getU32(const uint8_t *p) { return getLE<uint32_t>(p); }
inline uint64_t getU64(const uint8_t *p) { return getLE<uint64_t>(p); }
inline int16_t getI16(const uint8_t *p) { return static_cast<int16_t>(getU16(p)); }
inline int32_t getI32(const uint8_t *p) { return static_cast<int32_t>(getU32(p)); }
inline int64_t getI64(const uint8_t *p) { return static_cast<int64_t>(getU64(p)); }
inline double getF64(const uint8_t *p) { return std::bit_cast<double>(getU64(p)); }

inline void putU16(uint8_t *p, uint16_t v) { putLE(p, v); }
inline void putU32(uint8_t *p, uint32_t v) { putLE(p, v); }
inline void putU64(uint8_t *p, uint64_t v) { putLE(p, v); }
inline void putI16(uint8_t *p, int16_t v) { putLE(p, static_cast<uint16_t>(v)); }
inline void putI32(uint8_t *p, int32_t v) { putLE(p, static_cast<uint32_t>(v)); }
inline void putI64(uint8_t *p, int64_t v) { putLE(p, static_cast<uint64_t>(v)); }
inline void putF64(uint8_t *p, double v) { putLE(p, std::bit_cast<uint64_t>(v)); }

} // namespace base
