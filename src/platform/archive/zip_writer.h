#pragma once
// Writing ZIP archives: entries deflated at the normal level, except content
// that is already compressed (photos, PDF, archives), which is stored; names in
// CP850 when they fit, else UTF-8 with the UTF-8 flag. The archive is built
// in memory of entries and written when `commit` is called.

#include <QByteArray>
#include <QString>

#include <memory>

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
    bool commit();
    void discard();

    QString errorString() const { return m_error; }

private:
    bool addSource(const QString &entryName, void *source, bool store);
    bool fail(const QString &message);

    struct Handle;
    std::unique_ptr<Handle> m_zip;
    QString m_error;
};

} // namespace archive
