/*
 * Opens a ZIP archive with libzip, checks its entries and unpacks them to a folder or into memory.
 * open accepts the archive only if every entry passes checkEntries, and the list built there
 * (name, declared size, libzip index) is what all later calls work from. extractAll first holds
 * the declared sizes against the limits and the free space, then extractEntry holds each entry to
 * its declared size. Failures go through fail, which keeps the message and returns false. The
 * limits and the free-space probe are shared by all readers of the process.
 */
#include "platform/archive/zip_reader.h"

#include "platform/archive/zip_errors.h"
#include "platform/archive/zip_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

namespace archive {
namespace {

// A failed query counts as no space, so an archive with any content is then refused. f_bavail is
// what ordinary users may still take, in units of f_frsize.
uint64_t statvfsFreeSpace(const QString &folder)
{
    struct statvfs st {};
    if (statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return 0;
    return uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
}

// A static inside the function is built at first use, so the probe is ready whatever the start-up
// order of other static objects.
ZipReader::FreeSpaceProbe &freeSpaceProbe()
{
    static ZipReader::FreeSpaceProbe probe = statvfsFreeSpace;
    return probe;
}

// Read anew at each check: a change between open and extractAll already counts for the extraction.
ExtractionLimits &currentLimits()
{
    static ExtractionLimits limits;
    return limits;
}

// The UTF-8 flag is not exposed by libzip, but its strict decoding converts
// unflagged names from the DOS code page, which always changes the bytes of
// a name that is not plain ASCII.
bool hasUtf8Flag(zip_t *zip, zip_uint64_t index, const char *raw)
{
    // A plain ASCII name also compares equal and passes as flagged, which does no harm because its
    // letters are the same in both encodings.
    const char *strict = zip_get_name(zip, index, ZIP_FL_ENC_STRICT);
    return strict && qstrcmp(strict, raw) == 0;
}

// A link or anything but a plain file, as far as the archive's attributes say.
bool isPlainFile(zip_t *zip, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // Attributes that cannot be read count as "not a plain file", and the entry is refused.
    if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) != 0)
        return false;
    // Unix archivers keep the file mode in the upper 16 bits: 0xA1FF there is a symbolic link and
    // is refused, 0x81A4 a regular file with permissions 644. For other systems those bits are not
    // looked at.
    if (opsys == ZIP_OPSYS_UNIX) {
        // Some tools (Python's zipfile among them) write only the permission
        // bits: a mode without a file type is a plain file.
        const mode_t mode = attributes >> 16;
        if ((mode & S_IFMT) != 0 && !S_ISREG(mode))
            return false;
    }
    // Tested for every system, so an entry marked as a folder this way is refused even when its
    // Unix mode has no type.
    constexpr zip_uint32_t kDosDirectory = 0x10;
    return (attributes & kDosDirectory) == 0;
}

// Why an entry cannot be read, as the archive's own data and libzip say.
QString entryReason(zip_t *zip, zip_uint64_t index)
{
    // Encryption and an unsupported method are looked for first, as they name the cause more
    // clearly than the library's error. Each field counts only if its valid bit is set.
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, index, 0, &st) == 0) {
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return QStringLiteral("la voce è cifrata con una password");
        if ((st.valid & ZIP_STAT_COMP_METHOD) &&
            !zip_compression_method_supported(zip_int32_t(st.comp_method), 0))
            return QStringLiteral("la voce usa un metodo di compressione non gestito (%1)")
                .arg(st.comp_method);
    }
    // This is the archive's latest error, so the function must be called right after the failed
    // open, before another libzip call replaces it.
    return lastZipErrorText(zip);
}

QString cannotRead(zip_t *zip, zip_uint64_t index, const QString &name)
{
    return QStringLiteral("Impossibile leggere \"%1\" dall'archivio: %2")
        .arg(nameForMessage(name), entryReason(zip, index));
}

QString damaged(const QString &name)
{
    return QStringLiteral("Voce \"%1\" dell'archivio danneggiata").arg(nameForMessage(name));
}

} // namespace

// Owns the libzip archive. zip_discard closes it without writing anything back, which suits an
// archive that is only read.
struct ZipReader::Handle {
    zip_t *zip = nullptr;
    ~Handle()
    {
        if (zip)
            zip_discard(zip);
    }
};

ZipReader::ZipReader() = default;
// Defined here, after Handle, because destroying m_zip needs the complete type.
ZipReader::~ZipReader() = default;

void ZipReader::setFreeSpaceProbe(FreeSpaceProbe probe)
{
    // An empty probe brings back the real query of the file system.
    freeSpaceProbe() = probe ? std::move(probe) : FreeSpaceProbe(statvfsFreeSpace);
}

void ZipReader::setLimits(const ExtractionLimits &limits)
{
    currentLimits() = limits;
}

ExtractionLimits ZipReader::limits()
{
    return currentLimits();
}

// Returns false so that callers can record the message and leave in one statement.
bool ZipReader::fail(const QString &message)
{
    m_error = message;
    return false;
}

// Any archive opened before is closed first, even if the new one then fails. The path is kept
// because checkTotalSize needs the packed size of the file.
bool ZipReader::open(const QString &path)
{
    close();
    m_path = path;
    int code = 0;
    // libzip's consistency check refuses what Info-ZIP streams to a pipe
    // (sizes in data descriptors, a Zip64 local field the central directory
    // lacks) although every other tool reads it. The checks that matter are
    // ours: names and types here, sizes, ratios and CRCs at extraction.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip) {
        // Taken at once, before building the message can change errno.
        const int systemError = errno;
        return fail(
            QStringLiteral("Archivio non valido (%1)").arg(zipErrorText(code, systemError, path)));
    }
    // The handle takes ownership before the entries are checked, so a refusal below also closes
    // the archive.
    m_zip = std::make_unique<Handle>();
    m_zip->zip = zip;
    if (!checkEntries()) {
        // Not close(), which would also clear the message checkEntries has just set.
        m_zip.reset();
        m_entries.clear();
        return false;
    }
    return true;
}

void ZipReader::close()
{
    m_zip.reset();
    m_entries.clear();
    m_error.clear();
}

// Fills m_entries, stopping at the first entry that is not acceptable; open then drops those
// already gathered.
bool ZipReader::checkEntries()
{
    zip_t *zip = m_zip->zip;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0)
        return fail(QStringLiteral("Archivio non valido"));
    // Checked before the loop, so an overlong directory costs no work per entry.
    if (uint64_t(count) > currentLimits().maxEntries)
        return fail(QStringLiteral("L'archivio contiene troppi file (%1, al massimo %2)")
                        .arg(count)
                        .arg(currentLimits().maxEntries));
    QSet<QString> folded;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const char *raw = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
        zip_stat_t st;
        // An entry without a known size is refused, since the later checks of total, ratio and
        // space add up these sizes.
        if (!raw || zip_stat_index(zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return fail(QStringLiteral("Voce %1 dell'archivio illeggibile").arg(i + 1));
        const QString name = decodeEntryName(QByteArray(raw), hasUtf8Flag(zip, index, raw));
        const QString reason = unsafeNameReason(name);
        if (!reason.isEmpty())
            return fail(QStringLiteral("Voce \"%1\" dell'archivio non ammessa (%2)")
                            .arg(nameForMessage(name), reason));
        if (!isPlainFile(zip, index))
            return fail(QStringLiteral("Voce \"%1\" dell'archivio non ammessa (non è un file)")
                            .arg(nameForMessage(name)));
        // Names differing only in case count as duplicates: "Foto.JPG" and "foto.jpg" would be one
        // file on a case-insensitive file system. It also means readEntry can match at most one
        // entry.
        const QString key = name.toCaseFolded();
        if (folded.contains(key))
            return fail(
                QStringLiteral("Voce \"%1\" dell'archivio duplicata").arg(nameForMessage(name)));
        folded.insert(key);
        m_entries.push_back({name, uint64_t(st.size), index});
    }
    return true;
}

QStringList ZipReader::entryNames() const
{
    QStringList names;
    for (const auto &e : m_entries)
        names << e.name;
    return names;
}

// Adds up the declared sizes, not what has been unpacked.
uint64_t ZipReader::totalSize() const
{
    uint64_t total = 0;
    for (const auto &e : m_entries)
        total += e.size;
    return total;
}

// Limits are checked before the first file is created. When an entry fails, the files finished
// before it are removed, while extractEntry cleans up its own partial one. The folder must already
// exist, as nothing here creates it.
bool ZipReader::extractAll(const QString &folder, const std::function<void(int)> &progress)
{
    if (!m_zip)
        return fail(QStringLiteral("Archivio non aperto"));
    if (!checkTotalSize(folder))
        return false;
    const uint64_t total = totalSize();
    // Each step of the percentage is reported once: a listener may paint.
    int reported = -1;
    const auto report = [&](int percent) {
        if (progress && percent != reported) {
            reported = percent;
            progress(percent);
        }
    };
    report(0);
    QStringList written;
    uint64_t done = 0;
    for (const auto &entry : m_entries) {
        const QString target = QDir(folder).filePath(entry.name);
        if (!extractEntry(entry, target, done, total, report)) {
            for (const auto &file : written)
                QFile::remove(file);
            return false;
        }
        written << target;
    }
    // Reported here as well because an archive holding only empty files never reports from the
    // copying loop.
    report(100);
    return true;
}

bool ZipReader::checkTotalSize(const QString &folder)
{
    const ExtractionLimits &limits = currentLimits();
    const uint64_t total = totalSize();
    // Rounds up to whole megabytes, so a single byte shows as 1 MB and not 0.
    const auto megabytes = [](uint64_t bytes) { return QString::number((bytes + 0xFFFFF) >> 20); };
    if (total > limits.maxTotalSize)
        return fail(QStringLiteral("L'archivio si estende a %1 MB, oltre il limite di %2 MB")
                        .arg(megabytes(total), megabytes(limits.maxTotalSize)));
    // At least 1, so that the ratio below never divides by zero.
    const uint64_t packed = uint64_t(std::max<qint64>(QFileInfo(m_path).size(), 1));
    // Below the floor a high ratio is accepted, since small repetitive files compress very well.
    // The division drops the fraction: 100.9 counts as 100.
    if (total > limits.ratioFloor && total / packed > limits.maxRatio)
        return fail(QStringLiteral("L'archivio si estende a %1 MB da %2 KB: non è un documento "
                                   "plausibile")
                        .arg(megabytes(total))
                        .arg((packed + 1023) >> 10));
    if (total > freeSpaceProbe()(folder))
        return fail(QStringLiteral("Spazio su disco insufficiente per estrarre l'archivio "
                                   "(servono %1 MB)")
                        .arg(megabytes(total)));
    return true;
}

// done holds the bytes of the entries finished before this one and grows only on success, so the
// percentage runs across the whole archive.
bool ZipReader::extractEntry(const ZipEntry &entry, const QString &target, uint64_t &done,
                             uint64_t total, const std::function<void(int)> &progress)
{
    zip_file_t *in = zip_fopen_index(m_zip->zip, entry.index, 0);
    if (!in)
        return fail(cannotRead(m_zip->zip, entry.index, entry.name));
    // O_EXCL refuses a target that already exists, links included. Nothing present is overwritten,
    // and the removal further down can only hit a file created here.
    const int fd = ::open(QFile::encodeName(target).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        zip_fclose(in);
        return fail(
            QStringLiteral("Impossibile creare il file \"%1\"").arg(nameForMessage(target)));
    }
    std::vector<char> buffer(1 << 20);
    uint64_t written = 0;
    bool ok = true;
    QString message;
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        // A wrong CRC also shows up as a failed read, at the end of the data, which is why the
        // loop goes on until a read returns 0.
        if (n < 0) {
            ok = false;
            message = damaged(entry.name);
            break;
        }
        if (n == 0)
            break;
        // The declared size was checked against the free space: an entry that
        // inflates beyond it is not what it claims to be.
        written += uint64_t(n);
        // Tested before the block is written, so the file never grows past the declared size.
        if (written > entry.size) {
            ok = false;
            message = damaged(entry.name);
            break;
        }
        // write may take only part of the block; the loop goes on from where it stopped.
        for (zip_int64_t off = 0; off < n;) {
            const ssize_t w = ::write(fd, buffer.data() + off, size_t(n - off));
            if (w <= 0) {
                ok = false;
                message = QStringLiteral("Impossibile scrivere il file \"%1\"")
                              .arg(nameForMessage(target));
                break;
            }
            off += w;
        }
        // The break above left only the inner loop.
        if (!ok)
            break;
        // With 30 MB done, 20 MB of this entry written and 200 MB in total, this gives 25.
        if (total > 0)
            progress(int((done + written) * 100 / total));
    }
    zip_fclose(in);
    // Without the consistency check a local header may disagree with the
    // central directory: an entry must give back exactly the size it declares.
    if (ok && written != entry.size) {
        ok = false;
        message = damaged(entry.name);
    }
    // Some write errors are reported only on closing. An earlier failure keeps its own message.
    if (::close(fd) != 0 && ok) {
        ok = false;
        message = QStringLiteral("Impossibile scrivere il file \"%1\"").arg(nameForMessage(target));
    }
    if (!ok) {
        QFile::remove(target);
        return fail(message);
    }
    done += written;
    return true;
}

// Finds the entry without regard to case. data is left alone when the entry is missing, too large
// or cannot be opened, and emptied when its content proves damaged.
bool ZipReader::readEntry(const QString &name, QByteArray &data)
{
    if (!m_zip)
        return fail(QStringLiteral("Archivio non aperto"));
    const QString key = name.toCaseFolded();
    for (const auto &entry : m_entries) {
        if (entry.name.toCaseFolded() != key)
            continue;
        // Entries read into memory are small data files; a huge declared size
        // is a damaged or hostile archive, not something to allocate.
        constexpr uint64_t kMaxInMemory = uint64_t(512) << 20;
        if (entry.size > kMaxInMemory)
            return fail(QStringLiteral("Voce \"%1\" dell'archivio troppo grande")
                            .arg(nameForMessage(entry.name)));
        zip_file_t *in = zip_fopen_index(m_zip->zip, entry.index, 0);
        if (!in)
            return fail(cannotRead(m_zip->zip, entry.index, entry.name));
        data.resize(qsizetype(entry.size));
        const zip_int64_t n = zip_fread(in, data.data(), entry.size);
        char extra;
        // The read of one more byte must return 0. It shows that the entry is not longer than
        // declared, and reaching the end is what makes libzip compare the CRC.
        const bool complete = n == zip_int64_t(entry.size) && zip_fread(in, &extra, 1) == 0;
        zip_fclose(in);
        if (!complete) {
            data.clear();
            return fail(damaged(entry.name));
        }
        return true;
    }
    return fail(QStringLiteral("Voce \"%1\" non presente nell'archivio").arg(nameForMessage(name)));
}

} // namespace archive
