// The reader of the succession program's fixed-column text on arbitrary
// bytes, in a division project and outside one: it must read rows or stop
// with its own reading error, never crash.

#include "imports/successions/ruvel_modello4.h"
#include "imports/successions/ruvel_tabelle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray contenuto(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const bool lDivisione : {false, true}) {
        TabelleRuvel tabelle;
        tabelle.lImportaQuote = lDivisione;
        tabelle.CreaTabelleImportazione();
        try {
            LeggiRigheModello4(contenuto, tabelle);
            tabelle.Trovati();
        } catch (const ErroreLetturaRuvel &) {
            // A malformed date, share or number, reported with its line.
        }
    }
    return 0;
}
