/*
 * Works out the program's folders, finds the shipped resources and sets up a first start.
 * installDefaults creates the folders, then seeds two of them, then writes the paths to the
 * settings; a failure along the way is remembered but does not stop the later steps. Seeding and
 * restoring both leave existing files alone, so they can be repeated over a folder already in use.
 */
#include "platform/system/first_start.h"

#include "platform/system/file_helpers.h"
#include "platform/system/settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform
{

namespace
{

QString joined(const QString &folder, const QString &name)
{
    // Cleaning folds the "..": "/usr/bin" with "../share/lantica/resources" gives
    // "/usr/share/lantica/resources".
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

// XDG_STATE_HOME, which Qt 6.4 has no location for.
QString stateHome()
{
    const QString fromEnvironment = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset or empty variable is not an absolute path either, so it also falls back to the home
    // folder.
    if (QDir::isAbsolutePath(fromEnvironment))
        return fromEnvironment;
    return joined(QDir::homePath(), QStringLiteral(".local/state"));
}

} // namespace

ProgramFolders defaultFolders(const QString &programFolder)
{
    const QString data =
        joined(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
               QStringLiteral("Morvel/Lantica"));
    ProgramFolders folders;
    folders.BinPath = QDir::cleanPath(programFolder);
    folders.SystemPath = joined(data, QStringLiteral("System"));
    folders.TestiPath = joined(data, QStringLiteral("Testi"));
    folders.CommonPath = joined(data, QStringLiteral("Common"));
    folders.DataPath = joined(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                              QStringLiteral("Lantica"));
    folders.TempPath = joined(stateHome(), QStringLiteral("Morvel/Lantica/Temp"));
    return folders;
}

QString findResources(const QString &programFolder)
{
    const QString candidates[] = {
        joined(programFolder, QStringLiteral("../share/lantica/resources")),
        // Installed packages keep the program in lib/lantica.
        joined(programFolder, QStringLiteral("../../share/lantica/resources")),
        joined(programFolder, QStringLiteral("../../resources"))};
    // The order matters: the first candidate that is a folder wins, so an installed copy comes
    // before the build tree.
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return QString();
}

bool seedFolder(const QString &source, const QString &target)
{
    const QDir sourceDir(source);
    // The target is created even when the source holds no files.
    bool ok = QDir().mkpath(target);
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        // The path below the source is kept: "/r/system/a/b.txt" seeded from "/r/system" lands in
        // "a/b.txt" under the target.
        const QString to = joined(target, sourceDir.relativeFilePath(from));
        if (QFileInfo::exists(to))
            continue;
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !QFile::copy(from, to)) {
            // One file that cannot be copied does not keep the others from being tried.
            ok = false;
            continue;
        }
        // Installed resources are read-only; the copies are the user's
        // tables and texts and must be writable.
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::ReadOther);
    }
    return ok;
}

QStringList restoreMissingFiles(const QString &source, const QString &target, QStringList *failed)
{
    QStringList restored;
    // Sorting by name also fixes the order of the restored and failed lists.
    for (const QString &name : QDir(source).entryList(QDir::Files, QDir::Name)) {
        // An exact comparison would put "A.TXT" beside the user's "a.txt", leaving two files for
        // one name.
        if (existsCaseInsensitive(target, name))
            continue;
        const QString to = joined(target, name);
        if (!QFile::copy(joined(source, name), to)) {
            if (failed)
                failed->append(name);
            continue;
        }
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::ReadOther);
        restored.append(name);
    }
    return restored;
}

bool installDefaults(Settings &settings, const ProgramFolders &folders, const QString &resources)
{
    bool ok = true;
    // mkpath stands left of && so that each folder is attempted even after one has failed. The
    // settings writes below follow the same pattern.
    for (const QString &folder : {folders.SystemPath, folders.TestiPath, folders.CommonPath,
                                  folders.DataPath, folders.TempPath})
        ok = QDir().mkpath(folder) && ok;

    if (!resources.isEmpty()) {
        // The targets are references into `folders`, so the table must not outlive this call.
        const struct {
            const char *name;
            const QString &target;
        } seeds[] = {{"system", folders.SystemPath}, {"testi", folders.TestiPath}};
        for (const auto &seed : seeds) {
            const QString source = joined(resources, QLatin1String(seed.name));
            // A resource folder that is absent is skipped and does not count as a failure.
            if (QFileInfo(source).isDir())
                ok = seedFolder(source, seed.target) && ok;
        }
    }

    const QString program = QLatin1String(registry::ProgramKey);
    ok = settings.writeString(program, QLatin1String(registry::BinPath), folders.BinPath) && ok;
    ok = settings.writeString(program, QLatin1String(registry::TempPath), folders.TempPath) && ok;
    ok = settings.writeString(program, QLatin1String(registry::TestiPath), folders.TestiPath) && ok;
    ok = settings.writeString(program, QLatin1String(registry::DataPath), folders.DataPath) && ok;
    ok = settings.writeString(program, QLatin1String(registry::SystemPath), folders.SystemPath) &&
         ok;
    // The common folder is stored under a different key from the five paths above.
    ok = settings.writeString(QLatin1String(registry::MakerKey),
                              QLatin1String(registry::CommonPath), folders.CommonPath) &&
         ok;
    // sync comes first so that the values are flushed even when an earlier step failed.
    return settings.sync() && ok;
}

} // namespace platform
