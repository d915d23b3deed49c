// The input is split at "|TAB|" into up to three data packets, written as
// the tables DATI, SOGGETTI and IMMOBILI (the last in lower case) of a
// document's folder; the checks then read them as an import would. Only a
// message may come out.

#include "imports/copies/verifica_documento.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir cartella;
    const QString nomi[] = {QStringLiteral("DATI.XML"), QStringLiteral("SOGGETTI.XML"),
                            QStringLiteral("immobili.xml")};
    for (const QString &nome : nomi)
        QFile::remove(QDir(cartella.path()).filePath(nome));
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    qsizetype da = 0;
    for (const QString &nome : nomi) {
        const qsizetype fine = input.indexOf("|TAB|", da);
        QFile f(QDir(cartella.path()).filePath(nome));
        if (f.open(QIODevice::WriteOnly))
            f.write(input.mid(da, fine < 0 ? -1 : fine - da));
        if (fine < 0)
            break;
        da = fine + 5;
    }
    VerificaDocumento(cartella.path(), {{QStringLiteral("DATI"), {}},
                                        {QStringLiteral("SOGGETTI"),
                                         {QStringLiteral("TIPO"), QStringLiteral("IDUNICO")}},
                                        {QStringLiteral("IMMOBILI"), {QStringLiteral("IDUNICO")}}});
    return 0;
}
