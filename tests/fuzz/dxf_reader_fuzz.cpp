// The DXF reader over untrusted drawings: the screening, the DXF library
// behind it and the expansion of blocks into what is drawn.

#include "platform/cad/dxf_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto drawing =
        cad::ReadDxf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (drawing) {
        // Smaller bounds than the viewer's keep each run short; the limits
        // themselves are what is checked.
        cad::ExpandLimits limits;
        limits.maxPrimitives = 100'000;
        const cad::Scene scene = cad::Expand(*drawing, limits);
        if (scene.primitives.size() > limits.maxPrimitives)
            __builtin_trap();
    }
    return 0;
}
