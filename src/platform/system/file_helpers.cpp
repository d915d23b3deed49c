/*
 * Matches names against masks, finds entries whatever their letter case, deletes folder trees and
 * renames without overwriting. Lookups walk a path one part at a time: the exact spelling is tried
 * on disk first, and the folder is listed for variants only when that is absent. Deletion resolves
 * the root and the parent to real paths, checks that one contains the other, then works downwards
 * through directory descriptors.
 */
#include "platform/system/file_helpers.h"

#include "base/system_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{

bool sameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Glob match with "*" and "?", backtracking to the last "*" on a mismatch.
bool globMatch(QStringView name, QStringView mask)
{
    qsizetype n = 0, m = 0, starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            // The star first matches nothing; its place and the name position are kept for a later
            // retry.
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == u'?' || sameLetter(mask[m], name[n]))) {
            ++n;
            ++m;
        } else if (starMask >= 0) {
            // The last star takes one more character and matching resumes after it. "aab" against
            // "*ab" fails at the second "a", restarts from there with n = 1, and matches.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the mask may only be stars, which match nothing.
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

bool byName(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    // Names that differ only in case are ordered by exact comparison, so the sorted order does not
    // depend on how the disk lists them.
    return c != 0 ? c < 0 : a < b;
}

QStringList entries(const QString &folder, QDir::Filters extra)
{
    // QDir::System brings in broken links and special files, which QDir would otherwise leave out.
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | extra,
                                  QDir::NoSort);
}

bool entryExists(const QString &path)
{
    struct stat st;
    // lstat looks at the entry itself, so a link whose target is gone still counts as existing.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

std::string realPath(const QString &path)
{
    // With a null buffer realpath allocates the result, which must be freed here. An empty string
    // means the path could not be resolved.
    char *real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real)
        return {};
    std::string result(real);
    std::free(real);
    return result;
}

// Deletes what the open folder holds, depth first, without following links.
// Folders the user cannot write are opened up first, as their owner may.
bool removeContents(int dirFd, int depth)
{
    // Each level keeps a descriptor open and a stack frame in use, so the nesting is bounded.
    if (depth > 256)
        return false;
    // closedir also closes the descriptor given to fdopendir; the duplicate keeps dirFd usable for
    // the calls below.
    const int listFd = ::dup(dirFd);
    DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return false;
    }
    // Names are collected before anything is deleted, so the listing is not read while the folder
    // changes.
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);

    bool complete = true;
    for (const std::string &name : names) {
        struct stat st;
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that has vanished since the listing is as good as deleted; other errors
            // count as failure.
            complete = complete && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(dirFd, name.c_str(), 0) != 0)
                complete = false;
            continue;
        }
        if ((st.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmodat(dirFd, name.c_str(), (st.st_mode & 07777) | S_IRWXU, 0);
        const int sub =
            ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            complete = false;
            continue;
        }
        // The call stands left of && so that an earlier failure does not skip this sub-folder.
        complete = removeContents(sub, depth + 1) && complete;
        ::close(sub);
        if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0)
            complete = false;
    }
    return complete;
}

} // namespace

bool matchesMask(const QString &name, const QString &mask)
{
    // The general matcher would demand a dot for "*.*", so names without one are accepted here.
    if (mask == u"*" || mask == u"*.*")
        return true;
    if (globMatch(name, mask))
        return true;
    // "README" against "READ*.*" fails above for want of a dot; without the last two characters
    // the mask is "READ*", which matches.
    return mask.endsWith(u".*") && !name.contains(u'.') && globMatch(name, mask.chopped(2));
}

QStringList listFolder(const QString &folder, const QString &mask)
{
    QStringList names;
    for (const QString &name : entries(folder, {}))
        if (matchesMask(name, mask))
            names << name;
    std::sort(names.begin(), names.end(), byName);
    return names;
}

QStringList caseVariants(const QString &folder, const QString &name)
{
    QStringList found;
    // Hidden entries are included here, unlike in listFolder, so dot names can be found too.
    for (const QString &entry : entries(folder, QDir::Hidden)) {
        if (entry == name)
            found.prepend(entry);
        else if (QString::compare(entry, name, Qt::CaseInsensitive) == 0)
            found << entry;
    }
    // An exact match is already in front and stays out of the sort; without one the whole list is
    // sorted.
    if (found.size() > 1)
        std::sort(found.begin() + (found.first() == name ? 1 : 0), found.end(), byName);
    return found;
}

QString resolveCaseInsensitive(const QString &folder, const QString &relative)
{
    QString path = folder;
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        const QString exact = joinPath(path, part);
        // "." and ".." are taken as given because the folder listings leave them out.
        if (part == u"." || part == u".." || entryExists(exact)) {
            path = exact;
            continue;
        }
        const QStringList variants = caseVariants(path, part);
        if (variants.isEmpty()) {
            // Nothing below a missing part can be looked up, so the rest is appended unchanged.
            for (qsizetype j = i; j < parts.size(); ++j)
                path = joinPath(path, parts[j]);
            return path;
        }
        path = joinPath(path, variants.first());
    }
    return path;
}

bool existsCaseInsensitive(const QString &folder, const QString &relative)
{
    return entryExists(resolveCaseInsensitive(folder, relative));
}

bool removeFolderTree(const QString &folder, const QString &root)
{
    // An empty folder would otherwise be read by QDir as the current directory.
    if (folder.isEmpty() || root.isEmpty())
        return false;
    const std::string rootReal = realPath(root);
    if (rootReal.empty())
        return false;

    const QFileInfo target(QDir::cleanPath(QDir(folder).absolutePath()));
    const QString name = target.fileName();
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    // Only the parent is resolved. The last name stays unresolved, so a link in that place can
    // still be recognised when it is opened.
    const std::string parentReal = realPath(target.path());
    // The closing slash keeps "/a/bc" from passing as inside "/a/b". The root folder itself is
    // refused, since its parent lies outside.
    const std::string inside = rootReal == "/" ? rootReal : rootReal + "/";
    if (parentReal.empty() || (parentReal != rootReal && !parentReal.starts_with(inside)))
        return false;

    const int parentFd = ::open(parentReal.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return false;
    const QByteArray encoded = QFile::encodeName(name);
    // O_NOFOLLOW: a link in place of the folder is refused, not followed.
    const int fd =
        ::openat(parentFd, encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool removed = false;
    if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
        removed = removeContents(fd, 0);
        ::close(fd);
        // The removal is tried even after a partial failure; a folder that still holds entries
        // makes it fail.
        removed = ::unlinkat(parentFd, encoded.constData(), AT_REMOVEDIR) == 0 && removed;
    }
    ::close(parentFd);
    return removed;
}

bool renameNoReplace(const QString &from, const QString &to, int *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    int failure = errno;
    // Only errors that mean the flag is unsupported lead to the fallback; others, such as EEXIST,
    // go straight to the caller.
    if (failure == EINVAL || failure == ENOSYS || failure == ENOTSUP) {
        // File systems without the flag: a hard link, or for a folder a new
        // empty folder, claims the target name and fails when it is taken.
        struct stat st;
        if (::lstat(source.constData(), &st) != 0) {
            failure = errno;
        } else if (!S_ISDIR(st.st_mode)) {
            if (::link(source.constData(), target.constData()) == 0) {
                if (::unlink(source.constData()) == 0)
                    return true;
                // The error is saved before the clean-up call, which may change errno. Removing
                // the new link leaves the file under its old name only.
                failure = errno;
                ::unlink(target.constData());
            } else {
                failure = errno;
            }
        } else if (::mkdir(target.constData(), 0700) == 0) {
            // A directory may be renamed over an empty one, so the placeholder just made gives way
            // to the source.
            if (::rename(source.constData(), target.constData()) == 0)
                return true;
            failure = errno;
            ::rmdir(target.constData());
        } else {
            failure = errno;
        }
    }
    if (error)
        *error = failure;
    return false;
}

QString fileErrorReason(const QString &path, int errnoValue, bool writing)
{
    return QString::fromStdString(
        TestoErroreFile(QFile::encodeName(path).toStdString(), errnoValue, writing));
}

QString systemErrorText(int errnoValue)
{
    return QString::fromStdString(TestoErroreSistema(errnoValue));
}

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace platform
