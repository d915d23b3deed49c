#include "practice/document_file.h"

#include "common/global_settings.h"
#include "platform/archive/zip_reader.h"
#include "platform/archive/zip_writer.h"
#include "platform/system/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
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

bool ApriPratica(const QString &cSourceFileName, bool lProgressBar, QString &folder,
                 QString *error, const std::function<void(int)> &progress)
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
    for (const QFileInfo &file : files) {
        if (!canBeRead(file.absoluteFilePath())) {
            FileNonSalvati += QStringLiteral("- ") + file.fileName() + QStringLiteral("\r\n");
            continue;
        }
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

    // The new archive is complete: only now does the old document become the
    // backup. When it cannot be renamed, the new one simply replaces it.
    if (target.exists()) {
        const QString backup = NomeFileBackup(cDestFileName);
        QFile::remove(backup);
        ::rename(QFile::encodeName(cDestFileName).constData(), QFile::encodeName(backup).constData());
    }
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(cDestFileName).constData()) != 0) {
        setError(error, QStringLiteral("Impossibile scrivere il documento %1").arg(cDestFileName));
        QFile::remove(partial);
        return false;
    }
    return true;
}
