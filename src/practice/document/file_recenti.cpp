/*
 * Keeps the recent documents as one in-memory list, loaded from the settings, changed in place and
 * stored as a single joined string. Additions and removals touch only m_entries; the write
 * compares it with m_saved, the copy taken at the last read or successful write, to decide whether
 * the settings need touching. Reading has to come before the first addition, because it replaces
 * whatever the list holds.
 */
#include "practice/document/file_recenti.h"

#include "common/messaggi.h"
#include "platform/system/file_helpers.h"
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
        // The stored spelling wins: adding "a.qv1" when "A.QV1" is third moves "A.QV1" to the top
        // and keeps its case.
        m_entries.move(at, 0);
        return;
    }
    m_entries.prepend(path);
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
    m_entries = settings.readString(key, name).split(kSeparator, Qt::SkipEmptyParts);
    m_saved = m_entries;
}

bool RecentFiles::write()
{
    // An unchanged list is not written: a program that could not read its
    // settings at all has nothing to add to that at its end.
    if (m_entries == m_saved)
        return true;
    using namespace platform;
    bool ok;
    {
        // The inner scope ends the settings object before an error is shown. On failure m_saved
        // keeps its old value, so the next call tries again.
        Settings settings;
        ok = settings.writeString(QLatin1String(registry::RecentFilesKey),
                                  QLatin1String(registry::RecentFiles),
                                  m_entries.join(kSeparator)) &&
             settings.sync();
    }
    if (ok) {
        m_saved = m_entries;
    } else if (!m_failureReported) {
        m_failureReported = true;
        const QString file = Settings::currentFiles().user;
        MessaggioErrore(
            QStringLiteral("Impossibile salvare l'elenco dei documenti recenti nel file ") + file +
            QStringLiteral("\r\n") + platform::fileErrorReason(file, 0, true));
    }
    return ok;
}
