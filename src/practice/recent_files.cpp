/*
 * Keeps a list of paths with the latest first, matched without regard to case. Adding and removing
 * change only the list in memory; read and write exchange it with the settings as one text, one
 * path to a line.
 */
#include "practice/recent_files.h"

#include "platform/system/settings.h"

namespace
{

const QString kSeparator = QStringLiteral("\r\n");

qsizetype indexOf(const QStringList &list, const QString &path)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].compare(path, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

void RecentFiles::add(const QString &path)
{
    const qsizetype at = indexOf(m_entries, path);
    if (at >= 0) {
        // A known path moves to the front with the spelling it was first stored with, and the
        // length does not change.
        m_entries.move(at, 0);
        return;
    }
    m_entries.prepend(path);
    // The oldest entries are at the end, so they go first.
    while (m_entries.size() > kMaxEntries)
        m_entries.removeLast();
}

void RecentFiles::remove(const QString &path)
{
    const qsizetype at = indexOf(m_entries, path);
    if (at >= 0)
        m_entries.removeAt(at);
}

void RecentFiles::read()
{
    using namespace platform;
    Settings settings;
    const QString key = QLatin1String(registry::RecentFilesKey);
    const QString name = QLatin1String(registry::RecentFiles);
    if (!settings.valueExists(key, name) && settings.isWritable()) {
        settings.writeString(key, name, QString());
        settings.sync();
    }
    // Without SkipEmptyParts an empty text would give one empty path instead of no entries.
    m_entries = settings.readString(key, name).split(kSeparator, Qt::SkipEmptyParts);
}

void RecentFiles::write() const
{
    using namespace platform;
    Settings settings;
    settings.writeString(QLatin1String(registry::RecentFilesKey),
                         QLatin1String(registry::RecentFiles), m_entries.join(kSeparator));
    settings.sync();
}
