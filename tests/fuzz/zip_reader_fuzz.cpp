// Opens arbitrary bytes as a ZIP archive and unpacks what it accepts into a
// fresh folder: nothing may crash, and nothing may land outside the folder
// or anywhere but directly inside it.

#include "platform/archive/zip_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // Large declared sizes are refused by the free-space check; keep the
    // unpacked amount small whatever the disk holds.
    archive::ZipReader::setFreeSpaceProbe([](const QString &) { return uint64_t(1) << 22; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("input.zip"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QString target = root.filePath(QStringLiteral("out"));
    QDir(target).removeRecursively();
    QDir().mkpath(target);

    archive::ZipReader reader;
    if (reader.open(path)) {
        QByteArray bytes;
        if (!reader.entries().empty())
            reader.readEntry(reader.entries().front().name, bytes);
        reader.extractAll(target);
    }
    // Whatever happened, the folder holds plain files only, and the root
    // nothing but the input and the folder.
    QDirIterator it(target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isFile() || it.fileInfo().isSymLink())
            abort();
    }
    if (QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() != 2)
        abort();
    return 0;
}
