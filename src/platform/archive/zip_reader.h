#pragma once
// Reading ZIP archives that come from outside the program. An archive is
// untrusted: before anything is written every entry is checked (a plain file
// directly in the archive's root, no link, no folder, no name that collides
// with another without regard to letter case) and the unpacked size is
// checked against the free space of the target.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace archive {

struct ZipEntry {
    QString name;
    uint64_t size = 0;
    uint64_t index = 0;
};

class ZipReader {
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Opens and checks the archive; false with errorString() when it is not
    // a readable ZIP archive or some entry cannot be unpacked safely.
    bool open(const QString &path);
    void close();

    const std::vector<ZipEntry> &entries() const { return m_entries; }
    QStringList entryNames() const;
    uint64_t totalSize() const;

    // Unpacks every entry into `folder` as plain, non-executable files.
    // Nothing is overwritten; on failure the files written so far are
    // removed again. `progress` receives 0..100.
    bool extractAll(const QString &folder, const std::function<void(int)> &progress = {});

    // The content of one entry, found without regard to letter case.
    bool readEntry(const QString &name, QByteArray &data);

    QString errorString() const { return m_error; }

    // The free-space probe; tests replace it.
    using FreeSpaceProbe = std::function<uint64_t(const QString &folder)>;
    static void setFreeSpaceProbe(FreeSpaceProbe probe);

private:
    bool checkEntries();
    bool extractEntry(const ZipEntry &entry, const QString &target, uint64_t &done, uint64_t total,
                      const std::function<void(int)> &progress);
    bool fail(const QString &message);

    struct Handle;
    std::unique_ptr<Handle> m_zip;
    std::vector<ZipEntry> m_entries;
    QString m_path;
    QString m_error;
};

} // namespace archive
