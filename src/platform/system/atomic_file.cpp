/*
 * Builds a hidden sibling name for new content and renames it over the target; sharing one folder
 * is what lets the rename replace in one step.
 */
#include "platform/system/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace platform
{

QString partFileFor(const QString &path)
{
    const QFileInfo fi(path);
    // "/d/a.txt" gives "/d/.~a.txt.part".
    return fi.absoluteDir().filePath(QStringLiteral(".~") + fi.fileName() +
                                     QStringLiteral(".part"));
}

bool commitPart(const QString &part, const QString &path)
{
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    QFile::remove(part);
    return false;
}

} // namespace platform
