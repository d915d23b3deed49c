#pragma once
// Writing ZIP archives: entries deflated at the normal level, except content
// that is already compressed (photos, PDF, archives), which is stored; names in
// CP850 when they fit, else UTF-8 with the UTF-8 flag; ZIP64 records where a
// size or an offset passes 4 GiB. Entries are listed as they are added and
// read, packed and written, a megabyte at a time, when `commit` is called.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace archive {

class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter(); // discards an archive that was not committed
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // Starts a new archive at `path`, replacing what is there on commit.
    bool create(const QString &path);
    bool addFile(const QString &entryName, const QString &filePath);
    bool addData(const QString &entryName, const QByteArray &data);
    // Writes the archive; false with errorString() when any file could not be
    // read or the archive could not be written (the target is then untouched).
    // With `handToDisk` the archive's bytes are handed to the disk while it
    // is written, for a caller that syncs it next.
    bool commit(bool handToDisk = false);
    void discard();

    QString errorString() const { return m_error; }

private:
    struct Entry {
        QString name;
        QString filePath; // empty for data
        QByteArray data;
    };
    bool add(Entry entry);
    bool fail(const QString &message);

    QString m_path;
    bool m_created = false;
    std::vector<Entry> m_entries;
    QHash<QByteArray, size_t> m_indexByName;
    QString m_error;
};

} // namespace archive
