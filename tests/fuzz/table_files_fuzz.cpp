// Damages a small valid table as the input says and walks its files: every
// header, definition, record, index page and BLOB chain. Damage must end as
// an engine error, never as a crash or an overrun.
//
// Input: one byte choosing the file (data, index, BLOB), four bytes giving
// the length it is cut to (little-endian; beyond its size: not cut), then
// three-byte patches: a 16-bit offset and a byte xor-ed in there.

#include "damaged_table_probe.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    using namespace storage::testing;
    static const TableImages sample = SampleTableImages();
    if (Size < 5)
        return 0;
    TableImages damaged = sample;
    std::vector<uint8_t> &bytes = Data[0] % 3 == 0   ? damaged.Data
                                  : Data[0] % 3 == 1 ? damaged.Index
                                                     : damaged.Blob;
    const uint32_t cut = uint32_t(Data[1]) | uint32_t(Data[2]) << 8 | uint32_t(Data[3]) << 16 |
                         uint32_t(Data[4]) << 24;
    if (cut < bytes.size())
        bytes.resize(cut);
    for (size_t at = 5; at + 3 <= Size && !bytes.empty(); at += 3) {
        const size_t offset = (size_t(Data[at]) | size_t(Data[at + 1]) << 8) % bytes.size();
        bytes[offset] ^= Data[at + 2];
    }
    ProbeTableImages(damaged);
    return 0;
}
