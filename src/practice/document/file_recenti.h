#pragma once
// The list of recently used documents: at most five full paths, most recent
// first, kept in the user's settings under the recent-files key, value
// "MAIN", joined by CR LF.

#include <QString>
#include <QStringList>

class RecentFiles
{
public:
    static constexpr int kMaxEntries = 5;

    const QStringList &entries() const { return m_entries; }
    // Moves the path to the top (paths compare without regard to case), or
    // inserts it there and drops what falls beyond the fifth entry.
    void add(const QString &path);
    void remove(const QString &path);

    // Reads the list, creating the key and an empty value when missing. A
    // longer list stays as read until the next addition.
    void read();
    // Writes the list back when it changed. A settings file that cannot be
    // written is told once, the first time.
    bool write();

private:
    QStringList m_entries;
    QStringList m_saved; // as last read or written
    bool m_failureReported = false;
};
