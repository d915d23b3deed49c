// Reads arbitrary bytes as a binary or an XML data packet; what loads is
// written in both formats and read again. Only the packet error may come out.

#include "base/database_error.h"
#include "platform/data/client_dataset.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // Steer half of the inputs past the signature check of the binary reader.
    if (size > 0 && (data[0] & 1))
        input.prepend("\x96\x19\xe0\xbd", 4);
    TClientDataSet ds;
    try {
        ds.LoadFromBytes(input, QStringLiteral("fuzz"));
        for (TDataPacketFormat format : {dfBinary, dfXMLUTF8}) {
            TClientDataSet again;
            again.LoadFromBytes(ds.SaveToBytes(format), QStringLiteral("again"));
        }
    } catch (const EDatabaseError &) {
    }
    return 0;
}
