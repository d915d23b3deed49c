#pragma once
// File-system helpers for names the program looks up and folders it manages.
// The program's files were named on a file system that ignores letter case,
// so lookups and masks ignore it too; listings come sorted by name.

#include <QString>
#include <QStringList>

namespace platform
{

// True when the name matches the mask without regard to case: "*" any run of
// characters, "?" one character; "*.*" matches every name and "NAME.*" also
// the bare "NAME".
bool matchesMask(const QString &name, const QString &mask);

// The entries of the folder (files and folders, no hidden ones) whose names
// match the mask, sorted by name without regard to case. Empty when the
// folder cannot be read.
QStringList listFolder(const QString &folder, const QString &mask = QStringLiteral("*"));

// Every entry of the folder whose name equals `name` without regard to case,
// the exact spelling first.
QStringList caseVariants(const QString &folder, const QString &name);

// The path on disk of folder/relative, each part of `relative` looked up
// without regard to case (the exact spelling wins). When a part does not
// exist, it and the parts after it are kept as given, so the result is also
// the path under which a new file of that name belongs.
QString resolveCaseInsensitive(const QString &folder, const QString &relative);

// True when folder/relative exists in any letter case.
bool existsCaseInsensitive(const QString &folder, const QString &relative);

// Deletes the folder with everything in it. Refused (false, nothing touched)
// unless the folder lies strictly inside `root`, and when the folder itself
// is a link; links inside it are removed, never followed. Entries that cannot
// be deleted are left behind and make the result false.
bool removeFolderTree(const QString &folder, const QString &root);

// Renames `from` to `to` only when nothing exists under `to`. On failure
// `error` receives the errno (EEXIST when the target exists).
bool renameNoReplace(const QString &from, const QString &to, int *error = nullptr);

// Why the file at `path` could not be opened, read or written, in Italian
// (the one table of system-error texts); `errnoValue` is what the failing
// call left, 0 when unknown.
QString fileErrorReason(const QString &path, int errnoValue, bool writing);
// The Italian text of an errno value, for failures that are not a file's
// (a folder that cannot be created or entered).
QString systemErrorText(int errnoValue);

// folder + separator + name, without doubling a separator.
QString joinPath(const QString &folder, const QString &name);

} // namespace platform
