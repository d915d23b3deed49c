#include "practice/document/cartelle_lavoro.h"

#include "common/global_settings.h"
#include "platform/system/process_lock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <map>
#include <sys/stat.h>

namespace
{

std::map<QString, platform::ProcessLock> &blocchi()
{
    static std::map<QString, platform::ProcessLock> locks;
    return locks;
}

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

// The lock lives beside the folder, not in it: everything in a working
// folder belongs to the practice (attachments, documents) and goes into its
// document file.
QString fileBlocco(const QString &cCartella)
{
    const QFileInfo fi(cCartella);
    return fi.absoluteDir().filePath(QLatin1Char('.') + fi.fileName() + QStringLiteral(".lock"));
}

bool blocca(const QString &cCartella)
{
    platform::ProcessLock lock;
    if (lock.tryLock(fileBlocco(cCartella)) != platform::ProcessLock::Locked)
        return false;
    blocchi()[cCartella] = std::move(lock);
    return true;
}

// Lets a folder's lock go; the lock file, with the document it names, stays
// for a folder that is kept for the next start.
void sblocca(const QString &cCartella, bool keepFile)
{
    const auto it = blocchi().find(cCartella);
    if (it == blocchi().end())
        return;
    if (keepFile)
        it->second.leave();
    blocchi().erase(it);
}

// The files of a working folder, and the latest change.
struct Content {
    int files = 0;
    QDateTime modified;
};

Content contentOf(const QString &cCartella)
{
    Content c;
    QDirIterator it(cCartella,
                    QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        ++c.files;
        c.modified = std::max(c.modified, it.fileInfo().lastModified());
    }
    return c;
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
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            setError(error, QStringLiteral("Impossibile creare la cartella %1").arg(folder));
            return {};
        }
        // The folder did not exist: a lock this program still holds under its
        // name guarded a folder deleted since.
        blocchi().erase(folder);
        // Another copy looking for abandoned folders may hold the lock of
        // this one for a moment: it finds it empty and leaves it alone, and
        // this program goes on to the next number.
        if (blocca(folder)) {
            recordWorkingFolderDocument(folder, QString());
            return folder;
        }
    }
}

void releaseWorkingFolder(const QString &cCartella)
{
    sblocca(cCartella, QFileInfo(cCartella).isDir());
}

void recordWorkingFolderDocument(const QString &cCartella, const QString &cDocumento)
{
    const auto it = blocchi().find(cCartella);
    if (it != blocchi().end())
        it->second.setNote(cDocumento.toUtf8());
}

std::vector<AbandonedFolder> abandonedWorkingFolders()
{
    std::vector<AbandonedFolder> found;
    if (TempPath.isEmpty())
        return found;
    const QStringList numbers = QDir(TempPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::vector<std::pair<int, QString>> folders;
    for (const QString &name : numbers) {
        bool number = false;
        const int n = name.toInt(&number);
        const QString path = QDir(TempPath).filePath(name);
        if (number && n > 0 && !QFileInfo(path).isSymLink() && !blocchi().count(path))
            folders.emplace_back(n, path);
    }
    std::sort(folders.begin(), folders.end());
    for (const auto &[n, folder] : folders) {
        // The note is read before the lock is taken: taking it creates the
        // file when the folder had none.
        const QByteArray note = platform::ProcessLock::note(fileBlocco(folder));
        if (!blocca(folder))
            continue;
        const Content c = contentOf(folder);
        if (c.files == 0) {
            QDir().rmdir(folder);
            sblocca(folder, false);
            continue;
        }
        found.push_back({folder, QString::fromUtf8(note), c.modified});
    }
    return found;
}
