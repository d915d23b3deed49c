// The quotation-file reader on arbitrary bytes, in either encoding.

#include "imports/omi/omi_csv.h"

#include <cstddef>
#include <cstdint>

// Decodes and parses the input once, then runs the title, column and cell helpers on the result;
// nothing is caught here, so an escaping exception ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TabellaCsvOmi tabella = LeggiCsvOmi(TestoCsvOmi(
        QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size))));
    SemestreDaTitoloOmi(tabella.titolo);
    tabella.colonna(QStringLiteral("LinkZona"));
    for (const QStringList &riga : tabella.righe)
        for (const QString &campo : riga) {
            // Cells are tried whatever their column, so plain words reach the amount conversion
            // too.
            EuroCsvOmi(campo);
            SenzaApiciOmi(campo);
        }
    return 0;
}
