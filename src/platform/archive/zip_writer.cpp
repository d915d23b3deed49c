#include "platform/archive/zip_writer.h"

#include "platform/archive/compressed_content.h"
#include "platform/archive/zip_errors.h"
#include "platform/archive/zip_names.h"

#include <QFile>

#include <cerrno>

#include <zip.h>

namespace archive {

struct ZipWriter::Handle {
    zip_t *zip = nullptr;
    ~Handle()
    {
        if (zip)
            zip_discard(zip);
    }
};

ZipWriter::ZipWriter() = default;
ZipWriter::~ZipWriter() = default;

bool ZipWriter::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool ZipWriter::create(const QString &path)
{
    discard();
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        const int systemError = errno;
        return fail(QStringLiteral("Impossibile creare l'archivio %1: %2")
                        .arg(path, zipErrorText(code, systemError, path)));
    }
    m_zip = std::make_unique<Handle>();
    m_zip->zip = zip;
    return true;
}

bool ZipWriter::addSource(const QString &entryName, void *opaque, bool store)
{
    auto *source = static_cast<zip_source_t *>(opaque);
    const auto cannotAdd = [&] {
        return fail(QStringLiteral("Impossibile aggiungere \"%1\" all'archivio: %2")
                        .arg(nameForMessage(entryName), lastZipErrorText(m_zip->zip)));
    };
    if (!source)
        return cannotAdd();
    const EncodedName name = encodeEntryName(entryName);
    // CP850 bytes are passed as the DOS code page so that libzip stores them
    // as they are, without the UTF-8 flag.
    const zip_flags_t encoding = name.utf8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437;
    const zip_int64_t index =
        zip_file_add(m_zip->zip, name.bytes.constData(), source, encoding | ZIP_FL_OVERWRITE);
    if (index < 0) {
        const bool failed = cannotAdd();
        zip_source_free(source);
        return failed;
    }
    if (store)
        zip_set_file_compression(m_zip->zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    else
        zip_set_file_compression(m_zip->zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    return true;
}

bool ZipWriter::addFile(const QString &entryName, const QString &filePath)
{
    if (!m_zip)
        return fail(QStringLiteral("Archivio non creato"));
    QFile file(filePath);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(kContentProbeSize);
    file.close();
    return addSource(entryName,
                     zip_source_file(m_zip->zip, QFile::encodeName(filePath).constData(), 0, -1),
                     isAlreadyCompressed(head));
}

bool ZipWriter::addData(const QString &entryName, const QByteArray &data)
{
    if (!m_zip)
        return fail(QStringLiteral("Archivio non creato"));
    // libzip reads the buffer when the archive is written: keep a copy alive
    // until then by letting libzip own it.
    void *copy = malloc(size_t(qMax<qsizetype>(data.size(), 1)));
    if (!copy)
        return fail(QStringLiteral("Memoria insufficiente"));
    memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t *source = zip_source_buffer(m_zip->zip, copy, zip_uint64_t(data.size()), 1);
    if (!source)
        free(copy);
    return addSource(entryName, source, isAlreadyCompressed(data.left(kContentProbeSize)));
}

bool ZipWriter::commit()
{
    if (!m_zip)
        return fail(QStringLiteral("Archivio non creato"));
    if (zip_close(m_zip->zip) != 0)
        return fail(QStringLiteral("Impossibile scrivere l'archivio (%1)")
                        .arg(lastZipErrorText(m_zip->zip)));
    m_zip->zip = nullptr;
    m_zip.reset();
    return true;
}

void ZipWriter::discard()
{
    m_zip.reset();
    m_error.clear();
}

} // namespace archive
