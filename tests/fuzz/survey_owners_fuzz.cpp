// The owners' reader on arbitrary page texts: the input is the text of two
// pages, split at the first NUL byte.

#include "imports/surveys/righe_soggetti.h"
#include "imports/surveys/righe_visura.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString testo =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    LeggiSoggettiVisura(LineeVisura(testo.split(QChar(u'\0'))));
    return 0;
}
