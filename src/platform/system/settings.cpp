/*
 * Looks settings up in two INI files, the user's first and then the system-wide one. Each lookup
 * opens the key's groups with a GroupWalk, reads while they are open, and lets the walk close
 * them, so the next call starts at the root of the file again. A write resolves the existing
 * spelling first and then sets the value by its full path. The choice of files is shared by the
 * whole program and taken when a Settings object is built.
 */
#include "platform/system/settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace platform
{

namespace
{

const char SettingsFileName[] = "Morvel/lantica.ini";

// Empty means the standard files. A change reaches only Settings objects built later; earlier ones
// keep the files they opened.
std::optional<Settings::Files> &overriddenFiles()
{
    static std::optional<Settings::Files> files;
    return files;
}

// The exact spelling is tried first, so if a list holds both "Path" and "PATH", each is found by
// its own name. Otherwise the first match in list order wins.
std::optional<QString> findName(const QStringList &names, const QString &wanted)
{
    if (names.contains(wanted))
        return wanted;
    for (const QString &name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return std::nullopt;
}

// Enters the groups of `key` one by one, matching each component without
// regard to case, and leaves them again when it goes out of scope.
class GroupWalk
{
public:
    GroupWalk(QSettings &settings, const QString &key) : m_settings(settings)
    {
        const QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            const std::optional<QString> found = findName(m_settings.childGroups(), part);
            // When the file holds only SOFTWARE/Morvel, "software/MORVEL/new/x" resolves to
            // "SOFTWARE/Morvel/new/x": two groups are opened, "new" and "x" keep the caller's
            // spelling, and the walk is incomplete.
            m_resolved << found.value_or(part);
            if (!found) {
                m_complete = false;
                break;
            }
            m_settings.beginGroup(*found);
            ++m_depth;
        }
        // The spelling of the rest of the key, as the caller gave it.
        for (qsizetype i = m_resolved.size(); i < parts.size(); ++i)
            m_resolved << parts.at(i);
    }
    ~GroupWalk()
    {
        // Closes exactly the groups that were opened; one left open would shift every later lookup
        // on the same QSettings.
        for (int i = 0; i < m_depth; ++i)
            m_settings.endGroup();
    }
    GroupWalk(const GroupWalk &) = delete;
    GroupWalk &operator=(const GroupWalk &) = delete;

    bool complete() const { return m_complete; }
    QString resolvedKey() const { return m_resolved.join(QLatin1Char('/')); }

private:
    QSettings &m_settings;
    QStringList m_resolved;
    int m_depth = 0;
    bool m_complete = true;
};

bool keyIn(QSettings *settings, const QString &key)
{
    if (!settings)
        return false;
    GroupWalk walk(*settings, key);
    return walk.complete();
}

std::optional<QString> valueIn(QSettings *settings, const QString &key, const QString &name)
{
    if (!settings)
        return std::nullopt;
    GroupWalk walk(*settings, key);
    if (!walk.complete())
        return std::nullopt;
    const std::optional<QString> found = findName(settings->childKeys(), name);
    if (!found)
        return std::nullopt;
    return settings->value(*found).toString();
}

} // namespace

Settings::Files Settings::standardFiles()
{
    Files files;
    const QStringList folders =
        QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    files.user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QLatin1Char('/') + QLatin1String(SettingsFileName);
    // Entry 0 is the user's writable folder, already used above.
    for (qsizetype i = 1; i < folders.size(); ++i) {
        const QString candidate =
            folders.at(i) + QLatin1Char('/') + QLatin1String(SettingsFileName);
        if (QFileInfo::exists(candidate)) {
            files.system = candidate;
            break;
        }
    }
    return files;
}

void Settings::useFiles(const Files &files)
{
    overriddenFiles() = files;
}

void Settings::useStandardFiles()
{
    overriddenFiles().reset();
}

Settings::Files Settings::currentFiles()
{
    return overriddenFiles().value_or(standardFiles());
}

Settings::Settings()
{
    const Files files = currentFiles();
    m_user = std::make_unique<QSettings>(files.user, QSettings::IniFormat);
    // Without this file m_system stays null, which keyIn() and valueIn() treat as nothing found.
    if (!files.system.isEmpty() && QFileInfo::exists(files.system))
        m_system = std::make_unique<QSettings>(files.system, QSettings::IniFormat);
}

// Defined here, where QSettings is a complete type, as unique_ptr needs to delete it; the header
// only declares the class.
Settings::~Settings() = default;

bool Settings::keyExists(const QString &key) const
{
    return keyIn(m_user.get(), key) || keyIn(m_system.get(), key);
}

bool Settings::valueExists(const QString &key, const QString &name) const
{
    return valueIn(m_user.get(), key, name) || valueIn(m_system.get(), key, name);
}

QString Settings::readString(const QString &key, const QString &name) const
{
    // A value that is present but empty still hides the system-wide one.
    if (std::optional<QString> value = valueIn(m_user.get(), key, name))
        return *value;
    return valueIn(m_system.get(), key, name).value_or(QString());
}

bool Settings::isWritable() const
{
    return m_user->isWritable();
}

bool Settings::writeString(const QString &key, const QString &name, const QString &value)
{
    if (!isWritable())
        return false;
    QString resolvedKey;
    QString resolvedName = name;
    {
        // The walk has its own block so that its groups are closed before setValue(), which would
        // otherwise put the full path beneath them.
        GroupWalk walk(*m_user, key);
        resolvedKey = walk.resolvedKey();
        if (walk.complete())
            resolvedName = findName(m_user->childKeys(), name).value_or(name);
    }
    m_user->setValue(resolvedKey + QLatin1Char('/') + resolvedName, value);
    return true;
}

bool Settings::sync()
{
    m_user->sync();
    return m_user->status() == QSettings::NoError;
}

} // namespace platform
