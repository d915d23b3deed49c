/*
 * Maps libzip's error codes to short Italian reasons. Codes for file trouble go through
 * fileReason, which prefers the system's own explanation; the others get a fixed text, or their
 * number when no better wording exists. lastZipErrorText takes the codes out of an open archive
 * and feeds them to the same mapping.
 */
#include "platform/archive/zip_errors.h"

#include "platform/system/file_helpers.h"

#include <cerrno>

#include <zip.h>

namespace archive
{

namespace
{

// With a path the shared file helper words the reason. Without one the errno alone is told, and
// with neither only the direction, reading or writing, is left to report.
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
    // Creating, renaming and removing the temporary file are steps of saving, so they count as
    // writing.
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
    case ZIP_ER_REMOVE:
        return fileReason(path, systemError, true);
    // The errno is fixed here, so the text is right even when the caller passed 0.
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
#ifdef ZIP_ER_DATA_LENGTH
    // Not every libzip release defines this code, hence the guard.
    case ZIP_ER_DATA_LENGTH:
        return QStringLiteral("lunghezza dei dati non valida");
#endif
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("contenuto cifrato con una password");
    case ZIP_ER_MEMORY:
        return platform::systemErrorText(ENOMEM);
    case ZIP_ER_EXISTS:
        return QStringLiteral("il file esiste già");
    case ZIP_ER_RDONLY:
        return QStringLiteral("archivio di sola lettura");
    // These come from how the library was called or from the archive's state, not from damaged
    // data; the number is shown to tell them apart.
    case ZIP_ER_INVAL:
    case ZIP_ER_INTERNAL:
    case ZIP_ER_OPNOTSUPP:
    case ZIP_ER_ZIPCLOSED:
    case ZIP_ER_CHANGED:
    case ZIP_ER_DELETED:
    case ZIP_ER_INUSE:
        return QStringLiteral("operazione non ammessa sull'archivio (errore %1)").arg(zipCode);
    case ZIP_ER_CANCELLED:
        return QStringLiteral("operazione annullata");
    default:
        return QStringLiteral("errore dell'archivio %1").arg(zipCode);
    }
}

QString lastZipErrorText(::zip *archive)
{
    // The error object belongs to the archive, so it must be read before the archive is closed.
    // Its second code is an errno only for the ZIP_ET_SYS type; for zlib failures it is a zlib
    // code, which would give a wrong system message.
    zip_error_t *error = zip_get_error(archive);
    const int systemError =
        zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
    return zipErrorText(zip_error_code_zip(error), systemError, QString());
}

} // namespace archive
