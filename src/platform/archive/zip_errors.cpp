#include "platform/archive/zip_errors.h"

#include "platform/system/file_helpers.h"

#include <cerrno>

#include <zip.h>

namespace archive
{

namespace
{

QString fileReason(const QString &path, int systemError, bool writing)
{
    if (path.isEmpty() && systemError != 0)
        return platform::systemErrorText(systemError);
    if (path.isEmpty())
        return writing ? QStringLiteral("scrittura non riuscita")
                       : QStringLiteral("lettura non riuscita");
    return platform::fileErrorReason(path, systemError, writing);
}

} // namespace

QString zipErrorText(int zipCode, int systemError, const QString &path)
{
    switch (zipCode) {
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        return fileReason(path, systemError, false);
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
    case ZIP_ER_REMOVE:
        return fileReason(path, systemError, true);
    case ZIP_ER_NOENT:
        return platform::systemErrorText(ENOENT);
    case ZIP_ER_NOZIP:
        return QStringLiteral("il file non è un archivio ZIP");
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
        return QStringLiteral("archivio incompleto o danneggiato");
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("dati compressi danneggiati");
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("archivi su più volumi non gestiti");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("metodo di compressione non gestito");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("archivio protetto da password");
    case ZIP_ER_MEMORY:
        return platform::systemErrorText(ENOMEM);
    default:
        return QStringLiteral("errore dell'archivio %1").arg(zipCode);
    }
}

} // namespace archive
