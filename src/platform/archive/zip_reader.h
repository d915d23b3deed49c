#pragma once
// Reading ZIP archives that come from outside the program. An archive is
// untrusted: before anything is written every entry is checked (a plain file
// directly in the archive's root, no link, no folder, no name that collides
// with another without regard to letter case) and what the archive unpacks
// to is capped: its size against the free space of the target and a fixed
// ceiling, its ratio to the archive's own size, its number of entries.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace archive {

// The caps on what one archive may unpack to.
struct ExtractionLimits {
    uint64_t maxEntries = 10000;
    uint64_t maxTotalSize = uint64_t(4) << 30;
    // An archive that unpacks to more than `ratioFloor` may not grow more
    // than `maxRatio` times its own size: photos and scans hardly shrink, so
    // only a crafted archive comes near.
    uint64_t maxRatio = 200;
    uint64_t ratioFloor = uint64_t(64) << 20;
};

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
    // The caps in force; tests lower them.
    static void setLimits(const ExtractionLimits &limits);
    static ExtractionLimits limits();

private:
    bool checkEntries();
    bool checkTotalSize(const QString &folder);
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
