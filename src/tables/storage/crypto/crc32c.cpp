/*
 * Computes the checksum eight bytes at a time with the SSE4.2 instruction, or bytewise from a
 * table built at compile time; both paths give the same result. Crc32c chooses between them and
 * inverts the value on the way in and out, so the inner functions see only the inverted form.
 */
#include "tables/storage/crypto/crc32c.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace storage
{

namespace
{

constexpr uint32_t Polynomial = 0x82F63B78; // reflected

// Entry i is what eight single-bit steps make of i, letting ByTable replace them with one lookup.
constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> Table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t Value = i;
        for (int Bit = 0; Bit < 8; ++Bit)
            Value = (Value >> 1) ^ ((Value & 1) ? Polynomial : 0);
        Table[i] = Value;
    }
    return Table;
}

constexpr std::array<uint32_t, 256> Table = MakeTable();

uint32_t ByTable(uint32_t Crc, const uint8_t *Bytes, size_t Size)
{
    for (size_t i = 0; i < Size; ++i)
        Crc = Table[(Crc ^ Bytes[i]) & 0xFF] ^ (Crc >> 8);
    return Crc;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) uint32_t ByInstruction(uint32_t Crc, const uint8_t *Bytes,
                                                         size_t Size)
{
    uint64_t Wide = Crc;
    for (; Size >= 8; Bytes += 8, Size -= 8) {
        uint64_t Word;
        std::memcpy(&Word, Bytes, 8);
        Wide = _mm_crc32_u64(Wide, Word);
    }
    // The instruction leaves the upper 32 bits zero, so narrowing loses nothing.
    Crc = static_cast<uint32_t>(Wide);
    for (; Size > 0; ++Bytes, --Size)
        Crc = _mm_crc32_u8(Crc, *Bytes);
    return Crc;
}

// Asked once; the start-up code that answers may not have run yet.
const bool HasInstruction = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.2") != 0;
}();
#endif

} // namespace

uint32_t Crc32c(uint32_t Crc, const void *Bytes, size_t Size)
{
    const auto *From = static_cast<const uint8_t *>(Bytes);
    // Undoes the final inversion of an earlier call, so a checksum can continue across pieces.
    Crc = ~Crc;
#if defined(__x86_64__)
    if (HasInstruction)
        return ~ByInstruction(Crc, From, Size);
#endif
    return ~ByTable(Crc, From, Size);
}

} // namespace storage
