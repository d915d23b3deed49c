// The XML survey reader on arbitrary bytes, with a municipalities table
// that knows one code.

#include "imports/surveys/visura_xml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray dati(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    LeggiRigheVisuraXML(dati, [](const QString &codice) {
        return codice == QLatin1String("A471") ? QStringLiteral("Asolo") : QString();
    });
    return 0;
}
