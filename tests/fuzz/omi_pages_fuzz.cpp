// The OMI page readers on an arbitrary page text.

#include "imports/omi/omi_pagine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString pagina =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    LeggiZoneOmi(pagina);
    LeggiValoriOmi(pagina, QStringLiteral("B1"));
    RisultatoPaginaOmi(pagina);
    return 0;
}
