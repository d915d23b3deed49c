#include "practice/document_file.h"

#include "common/global_settings.h"
#include "platform/archive/zip_reader.h"
#include "platform/archive/zip_writer.h"
#include "platform/system/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

// Removes a working folder this unit just made (and only the plain files
// the unpacking put in it).
void removeWorkingFolder(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
    QDir().rmdir(folder);
}

// A file that another program holds cannot be opened for reading; a file
// that cannot be opened now would make the whole save fail later.
bool canBeRead(const QString &path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The archive reaches the disk before it takes the document's place, so a
// crash right after the save cannot leave an empty document.
bool scriviSuDisco(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString NuovaCartellaLavoro(QString *error)
{
    if (TempPath.isEmpty() || !QDir().mkpath(TempPath)) {
        setError(error, QStringLiteral("Impossibile creare la cartella %1").arg(TempPath));
        return {};
    }
    for (int n = 1;; ++n) {
        const QString folder = QDir(TempPath).filePath(QString::number(n));
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0)
            return folder;
        if (errno != EEXIST) {
            setError(error, QStringLiteral("Impossibile creare la cartella %1").arg(folder));
            return {};
        }
    }
}

bool ApriPratica(const QString &cSourceFileName, bool lProgressBar, QString &folder, QString *error,
                 const std::function<void(int)> &progress)
{
    folder = NuovaCartellaLavoro(error);
    if (folder.isEmpty())
        return false;
    if (!QFileInfo::exists(cSourceFileName))
        return true;

    archive::ZipReader reader;
    const auto report = lProgressBar ? progress : std::function<void(int)>();
    if (!reader.open(cSourceFileName) || !reader.extractAll(folder, report)) {
        setError(error, reader.errorString());
        removeWorkingFolder(folder);
        folder.clear();
        return false;
    }
    return true;
}

QString NomeFileBackup(const QString &cNomeFile)
{
    const QString extension = QFileInfo(cNomeFile).suffix();
    return cNomeFile.left(cNomeFile.size() - 3) + QLatin1Char('~') + extension.left(2);
}

bool SalvaPratica(const QString &cSourceDirName, const QString &cDestFileName, QString *error)
{
    FileNonSalvati.clear();
    QDir source(cSourceDirName);
    // Plain visible files only: a word processor's hidden lock files, links
    // and folders never go into the document.
    const QFileInfoList files =
        source.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);

    const QFileInfo target(cDestFileName);
    const QString partial = platform::partFileFor(cDestFileName);
    QFile::remove(partial);

    archive::ZipWriter writer;
    if (!writer.create(partial)) {
        setError(error, writer.errorString());
        return false;
    }
    // Names are looked up without regard to letter case, and an archive
    // with two names that differ only so is refused when opened: the second
    // of such a pair stays out of the document like a file in use.
    QSet<QString> packed;
    for (const QFileInfo &file : files) {
        const QString key = file.fileName().toCaseFolded();
        if (packed.contains(key) || !canBeRead(file.absoluteFilePath())) {
            FileNonSalvati += QStringLiteral("- ") + file.fileName() + QStringLiteral("\r\n");
            continue;
        }
        packed.insert(key);
        if (!writer.addFile(file.fileName(), file.absoluteFilePath())) {
            setError(error, writer.errorString());
            return false;
        }
    }
    if (!writer.commit()) {
        setError(error, writer.errorString());
        QFile::remove(partial);
        return false;
    }

    if (!scriviSuDisco(partial)) {
        setError(error, QStringLiteral("Impossibile scrivere il documento %1").arg(cDestFileName));
        QFile::remove(partial);
        return false;
    }

    // The new archive is complete: only now does the old document become the
    // backup. A second name for the old file keeps the document in place
    // until the new one replaces it in one step; where the disk has no such
    // names the old file is moved aside instead, and moved back should the
    // new one fail to take its place.
    const QByteArray destination = QFile::encodeName(cDestFileName);
    const QByteArray backup = QFile::encodeName(NomeFileBackup(cDestFileName));
    bool spostato = false;
    if (target.exists()) {
        ::unlink(backup.constData());
        if (::link(destination.constData(), backup.constData()) != 0)
            spostato = ::rename(destination.constData(), backup.constData()) == 0;
    }
    if (::rename(QFile::encodeName(partial).constData(), destination.constData()) != 0) {
        if (spostato)
            ::rename(backup.constData(), destination.constData());
        setError(error, QStringLiteral("Impossibile scrivere il documento %1").arg(cDestFileName));
        QFile::remove(partial);
        return false;
    }
    return true;
}
