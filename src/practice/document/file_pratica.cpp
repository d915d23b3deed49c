#include "practice/document/file_pratica.h"

#include "common/global_settings.h"
#include "platform/archive/zip_names.h"
#include "platform/archive/zip_reader.h"
#include "platform/archive/zip_writer.h"
#include "platform/system/atomic_file.h"
#include "platform/system/file_helpers.h"
#include "platform/system/process_lock.h"
#include "practice/attachments/allegati.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

QString cannotWrite(const QString &document, int errnoValue)
{
    return QStringLiteral("Impossibile scrivere il documento %1: %2")
        .arg(document, platform::fileErrorReason(document, errnoValue, true));
}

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

// A file that replaces another keeps its permissions (a document of
// personal data stays unreadable to others) and its group where the user
// may give it.
void takeOwnersAndMode(int fd, const struct stat &previous)
{
    if (::fchown(fd, uid_t(-1), previous.st_gid) != 0) {
        // Not a group of ours: the file keeps the user's group.
    }
    ::fchmod(fd, previous.st_mode & 07777);
}

// The archive reaches the disk, with the mode of the document it replaces,
// before it takes the document's place, so a crash right after the save
// cannot leave an empty document.
bool scriviSuDisco(const QString &path, const QString &replaced)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {
    };
    if (::stat(QFile::encodeName(replaced).constData(), &st) == 0)
        takeOwnersAndMode(fd, st);
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Hidden files that only mark work in progress: a word processor's lock on
// a document it has open, a table being written. Other hidden files (an
// attachment named ".x", whatever another program put in an archive) are the
// practice's and go into the document.
bool fileDiLavoro(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:\\.~lock\\..*#|\\.~.+\\.part(?:\\.[^.]{6})?)$"));
    return pattern.match(name).hasMatch();
}

} // namespace

bool ApriPratica(const QString &cSourceFileName, bool lProgressBar, QString &folder, QString *error,
                 const std::function<void(int)> &progress)
{
    folder = NuovaCartellaLavoro(error);
    if (folder.isEmpty())
        return false;
    recordWorkingFolderDocument(folder, cSourceFileName);
    if (!QFileInfo::exists(cSourceFileName))
        return true;

    archive::ZipReader reader;
    const auto report = lProgressBar ? progress : std::function<void(int)>();
    if (!reader.open(cSourceFileName) || !reader.extractAll(folder, report)) {
        setError(error, reader.errorString());
        removeWorkingFolder(folder);
        releaseWorkingFolder(folder);
        folder.clear();
        return false;
    }
    return true;
}

QString documentLockFile(const QString &cNomeFile)
{
    const QFileInfo fi(cNomeFile);
    return fi.absoluteDir().filePath(QStringLiteral(".~") + fi.fileName() +
                                     QStringLiteral(".lock"));
}

QString NomeFileBackup(const QString &cNomeFile)
{
    // The backup sits beside the document whatever its name: the extension's
    // first two characters after "~" ("Vendita.QV1" -> "Vendita.~QV"), and
    // the document's own extension's place when it has none ("ab" ->
    // "ab.~QV").
    const QFileInfo fi(cNomeFile);
    const QString extension = fi.suffix();
    const QString stem = extension.isEmpty() ? fi.fileName() : fi.completeBaseName();
    const QString name = stem + QStringLiteral(".~") +
                         (extension.isEmpty() ? QStringLiteral("QV") : extension.left(2));
    return fi.absoluteDir().filePath(name == fi.fileName() ? name + QLatin1Char('~') : name);
}

namespace
{

SaveFileSystem &saveFileSystem()
{
    static SaveFileSystem fs;
    return fs;
}

void afterStep(SaveStep step)
{
    if (saveFileSystem().afterStep)
        saveFileSystem().afterStep(step);
}

int hardLink(const QByteArray &from, const QByteArray &to)
{
    if (saveFileSystem().link)
        return saveFileSystem().link(from.constData(), to.constData());
    return ::link(from.constData(), to.constData());
}

// The next backup, beside the document while it is made.
QString backupPartFor(const QString &cNomeFile)
{
    const QFileInfo fi(cNomeFile);
    return fi.absoluteDir().filePath(QStringLiteral(".~") + fi.fileName() +
                                     QStringLiteral(".backup.part"));
}

// A copy of the document that reaches the disk, for a disk without a second
// name for a file.
bool copyToDisk(const QString &from, const QString &to)
{
    QFile::remove(to);
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(QFile::encodeName(to).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    struct stat st {
    };
    if (::fstat(in, &st) == 0)
        takeOwnersAndMode(out, st);
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t off = 0; ok && off < n;) {
            const ssize_t w = ::write(out, buffer.data() + off, size_t(n - off));
            ok = w > 0;
            off += w;
        }
        if (!ok)
            break;
    }
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok)
        QFile::remove(to);
    return ok;
}

// The next backup is made beside the document before anything is replaced:
// the document linked under the backup's temporary name, or copied where
// the disk has no hard links. It replaces the old backup only once the new
// document is in place, so a save that stops halfway leaves the old backup
// as it was.
bool prepareBackup(const QString &cDestFileName)
{
    const QString part = backupPartFor(cDestFileName);
    QFile::remove(part);
    if (hardLink(QFile::encodeName(cDestFileName), QFile::encodeName(part)) != 0 &&
        !copyToDisk(cDestFileName, part))
        return false;
    afterStep(SaveStep::BackupWritten);
    return true;
}

void putBackupInPlace(const QString &cDestFileName)
{
    const QString part = backupPartFor(cDestFileName);
    if (::rename(QFile::encodeName(part).constData(),
                 QFile::encodeName(NomeFileBackup(cDestFileName)).constData()) != 0)
        QFile::remove(part);
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    }
    return true;
}

// Whether a save that left the next backup behind had already put its new
// document in place: then the next backup holds the previous document.
bool documentReplaced(const QString &backupPart, const QString &cNomeFile)
{
    struct stat part {
    }, document{};
    if (::stat(QFile::encodeName(backupPart).constData(), &part) != 0 ||
        ::stat(QFile::encodeName(cNomeFile).constData(), &document) != 0)
        return false;
    if (part.st_dev == document.st_dev && part.st_ino == document.st_ino)
        return false;
    return !sameBytes(backupPart, cNomeFile);
}

// The folder's entry for the renamed document reaches the disk too.
void syncFolder(const QString &cNomeFile)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(cNomeFile).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void setSaveFileSystem(const SaveFileSystem &fs)
{
    saveFileSystem() = fs;
}

QStringList interruptedSaveFiles(const QString &cNomeFile)
{
    const QString part = platform::partFileFor(cNomeFile);
    QStringList files{part, backupPartFor(cNomeFile)};
    // The archive library writes the archive under the part's name followed
    // by six characters of its own, then renames it to the part.
    const QFileInfo fi(part);
    const QString prefix = fi.fileName() + QLatin1Char('.');
    const QStringList names = fi.absoluteDir().entryList({prefix + QStringLiteral("??????")},
                                                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        files << fi.absoluteDir().filePath(name);
    return files;
}

void removeInterruptedSave(const QString &cNomeFile)
{
    // A save stopped between putting its document in place and its backup:
    // the backup it made is finished.
    const QString backupPart = backupPartFor(cNomeFile);
    if (documentReplaced(backupPart, cNomeFile))
        putBackupInPlace(cNomeFile);
    for (const QString &file : interruptedSaveFiles(cNomeFile)) {
        if (!QFileInfo(file).isDir())
            QFile::remove(file);
    }
}

void removeInterruptedSavesIn(const QString &cCartella)
{
    const QDir folder(cCartella);
    const QStringList names =
        folder.entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden | QDir::System);
    QSet<QString> documents;
    for (const QString &name : names) {
        const QString document = documentOfInterruptedSave(name);
        if (!document.isEmpty())
            documents.insert(folder.filePath(document));
    }
    for (const QString &document : documents) {
        // A copy that has the document open may be saving it right now.
        platform::ProcessLock lock;
        if (lock.tryLock(documentLockFile(document)) == platform::ProcessLock::Locked)
            removeInterruptedSave(document);
    }
}

QString documentOfInterruptedSave(const QString &cNome)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\.~(.+)\\.(?:backup\\.part|part(?:\\.[^.]{6})?)$"));
    const QRegularExpressionMatch match = pattern.match(cNome);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool SalvaPratica(const QString &cSourceDirName, const QString &cDestFileName, QString *error)
{
    FileNonSalvati.clear();
    QDir source(cSourceDirName);
    // Plain files only: links and folders never go into the document.
    const QFileInfoList files = source.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                                                     QDir::Name | QDir::IgnoreCase);

    removeInterruptedSave(cDestFileName);
    const QString partial = platform::partFileFor(cDestFileName);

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
        // The pages of a scan still open belong to the PDF it will make.
        if (FileTemporaneoScansione(file.fileName()) || fileDiLavoro(file.fileName()))
            continue;
        const QString key = file.fileName().toCaseFolded();
        // A name the document's own reader refuses would make it unopenable.
        if (packed.contains(key) || !archive::unsafeNameReason(file.fileName()).isEmpty() ||
            !canBeRead(file.absoluteFilePath())) {
            FileNonSalvati += QStringLiteral("- ") + file.fileName() + QStringLiteral("\r\n");
            continue;
        }
        packed.insert(key);
        if (!writer.addFile(file.fileName(), file.absoluteFilePath())) {
            setError(error, writer.errorString());
            return false;
        }
    }
    const auto failed = [&](const QString &message) {
        setError(error, message);
        removeInterruptedSave(cDestFileName);
        return false;
    };
    // The archive goes to the disk while it is written: the sync below
    // waits only for its tail.
    if (!writer.commit(true))
        return failed(writer.errorString());
    if (!scriviSuDisco(partial, cDestFileName))
        return failed(cannotWrite(cDestFileName, errno));
    afterStep(SaveStep::ArchiveWritten);

    // The new archive is complete: only now does the old document become the
    // backup, and the document's name keeps the old document until the new
    // one replaces it in one step.
    const bool replacing = QFileInfo::exists(cDestFileName);
    if (replacing && !prepareBackup(cDestFileName)) {
        const int reason = errno;
        return failed(QStringLiteral("Impossibile creare la copia di riserva %1: %2")
                          .arg(NomeFileBackup(cDestFileName),
                               platform::fileErrorReason(NomeFileBackup(cDestFileName), reason,
                                                         true)));
    }
    if (::rename(QFile::encodeName(partial).constData(),
                 QFile::encodeName(cDestFileName).constData()) != 0)
        return failed(cannotWrite(cDestFileName, errno));
    afterStep(SaveStep::DocumentInPlace);
    if (replacing) {
        putBackupInPlace(cDestFileName);
        afterStep(SaveStep::BackupInPlace);
    }
    // One sync of the folder takes both names to the disk: the journal keeps
    // the two renames in their order, so the backup never replaces the old
    // one before the document is in place.
    syncFolder(cDestFileName);
    return true;
}
