#pragma once
// CRC-32C (Castagnoli), the checksum of the rollback journal's entries:
// the processor's own instruction where it has one, a table elsewhere.

#include <cstddef>
#include <cstdint>

namespace storage
{

// Continues Crc (0 to begin) over Size bytes.
uint32_t Crc32c(uint32_t Crc, const void *Bytes, size_t Size);

} // namespace storage
