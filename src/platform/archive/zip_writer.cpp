/*
 * Writes a ZIP archive in two phases. `create`, `addFile` and `addData` only collect a list of
 * entries; `commit` then opens a temporary file beside the target, has a `Packer` write the
 * entries and the central directory, and renames the result over the target. `Packer` reads its
 * input through `Content` and builds headers with `Record`. Each local header goes out before its
 * checksum and sizes are known and is patched afterwards, so the output must allow writing back at
 * an earlier position.
 */
#include "platform/archive/zip_writer.h"

#include "platform/archive/archive_output.h"
#include "platform/archive/compressed_content.h"
#include "platform/archive/zip_names.h"
#include "platform/system/file_helpers.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

namespace archive {

namespace
{

constexpr size_t kChunk = size_t(1) << 20;
// Doubles as a marker: a 32-bit field holding this value sends the reader to the ZIP64 field. A
// size of exactly this value therefore needs ZIP64 too, hence the `>=` comparisons.
constexpr uint32_t kMax32 = 0xFFFFFFFFu;
// Content this large gets room for 64-bit sizes in its local header before
// its packed size is known (deflate can grow content a little).
constexpr uint64_t kZip64Content = 0xF0000000u;
constexpr uint16_t kUtf8Flag = 0x0800;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;

// Little-endian fields of the archive's records.
struct Record {
    QByteArray bytes;
    // Low byte first, whatever the machine's own order: `u32(0x04034b50)` appends the bytes 50 4B
    // 03 04.
    Record &u16(uint32_t v)
    {
        bytes.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        return *this;
    }
    Record &u32(uint64_t v) { return u16(uint32_t(v & 0xFFFF)).u16(uint32_t((v >> 16) & 0xFFFF)); }
    Record &u64(uint64_t v) { return u32(v & kMax32).u32(v >> 32); }
    Record &raw(const QByteArray &b)
    {
        bytes.append(b);
        return *this;
    }
};

struct DosTime {
    uint16_t time = 0;
    uint16_t date = (1 << 5) | 1; // 1 January 1980, the first the format has
};

// Packs local time into two 16-bit fields. 14:30:45 gives 14 << 11 | 30 << 5 | 22 = 29654; seconds
// are kept in steps of two, so 45 reads back as 44. A time before 1980 or one that cannot be
// converted yields the default date.
DosTime dosTime(time_t t)
{
    struct tm local {
    };
    DosTime d;
    if (!localtime_r(&t, &local) || local.tm_year < 80)
        return d;
    d.time = uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    d.date = uint16_t(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    return d;
}

QString cannotWriteArchive(const QString &path, int reason)
{
    return QStringLiteral("Impossibile scrivere l'archivio (%1)")
        .arg(platform::fileErrorReason(path, reason, true));
}

// What the central directory repeats of an entry written.
struct Written {
    // Encoded once, so that the local header and the central directory carry the same bytes.
    EncodedName name;
    uint16_t method = kStored;
    DosTime when;
    uint32_t crc = 0;
    uint64_t packed = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
};

uint16_t flagsOf(const Written &w)
{
    return w.name.utf8 ? kUtf8Flag : 0;
}

// The content of one entry, a chunk at a time: a file read a megabyte at a
// time, or bytes held in memory in one piece.
class Content
{
public:
    explicit Content(const QByteArray &data) : m_data(data) {}
    ~Content()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Content(const Content &) = delete;
    Content &operator=(const Content &) = delete;

    // Opens the file; errno is left on failure.
    bool open(const QString &path, struct stat &st)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (m_fd < 0)
            return false;
        if (::fstat(m_fd, &st) != 0)
            return false;
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        m_buffer.resize(kChunk);
        return true;
    }
    // The next chunk; empty at the end. False on a read error (errno set).
    bool next(const char *&bytes, size_t &size)
    {
        // Without a descriptor the content is in memory: the first call gives all of it, the
        // second gives size 0.
        if (m_fd < 0) {
            bytes = m_data.constData();
            size = m_given ? 0 : size_t(m_data.size());
            m_given = true;
            return true;
        }
        size_t filled = 0;
        // One read may return less than asked, so the loop runs until the buffer is full or the
        // file ends. Size 0 then means the end of the file and nothing else.
        while (filled < m_buffer.size()) {
            const ssize_t n = ::read(m_fd, m_buffer.data() + filled, m_buffer.size() - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                break;
            filled += size_t(n);
        }
        bytes = m_buffer.data();
        size = filled;
        return true;
    }

private:
    QByteArray m_data;
    int m_fd = -1;
    bool m_given = false;
    std::vector<char> m_buffer;
};

class Packer
{
public:
    Packer(ArchiveOutput &out, const QString &path) : m_out(out), m_path(path) {}

    QString error;

    // Writes header, content and patched fields, then notes the entry for `finish`. After a
    // failure the output may hold part of an entry, so the caller must give up the whole archive.
    bool addEntry(const QString &name, const QString &filePath, const QByteArray &data)
    {
        Written w;
        w.name = encodeEntryName(name);
        w.offset = m_out.position();
        Content content(data);
        uint64_t expected = uint64_t(data.size());
        time_t modified = ::time(nullptr);
        if (!filePath.isEmpty()) {
            struct stat st {
            };
            if (!content.open(filePath, st))
                return cannotRead(name, filePath, errno);
            expected = uint64_t(st.st_size);
            modified = st.st_mtime;
        }
        w.when = dosTime(modified);
        const char *chunk = nullptr;
        size_t chunkSize = 0;
        // Read before the header is written, because the header names the method and the method
        // depends on the content's first bytes. Both branches below start from this chunk.
        if (!content.next(chunk, chunkSize))
            return cannotRead(name, filePath, errno);
        const QByteArray head = QByteArray::fromRawData(
            chunk, qsizetype(std::min<size_t>(chunkSize, size_t(kContentProbeSize))));
        // Empty content is stored, since even an empty deflate stream takes up some bytes.
        w.method = chunkSize == 0 || isAlreadyCompressed(head) ? kStored : kDeflated;
        // Decided now, because the header's length cannot change once content follows it. A file
        // of 4,100,000,000 bytes, still below 4 GiB, already gets the 64-bit room.
        const bool zip64 = expected >= kZip64Content;

        Record local;
        // Checksum and sizes are placeholders until patched. The extra length of 20 is a 4-byte
        // field header plus two 64-bit sizes.
        local.u32(0x04034b50)
            .u16(zip64 ? 45 : 20)
            .u16(flagsOf(w))
            .u16(w.method)
            .u16(w.when.time)
            .u16(w.when.date)
            .u32(0)
            .u32(zip64 ? kMax32 : 0)
            .u32(zip64 ? kMax32 : 0)
            .u16(uint32_t(w.name.bytes.size()))
            .u16(zip64 ? 20 : 0)
            .raw(w.name.bytes);
        if (zip64)
            local.u16(0x0001).u16(16).u64(0).u64(0);
        if (!m_out.write(local.bytes.constData(), size_t(local.bytes.size())))
            return cannotWrite();

        uLong crc = crc32_z(0, nullptr, 0);
        // Must see each byte once and before compression: the checksum and `size` describe the
        // unpacked content.
        const auto take = [&](const char *bytes, size_t size) {
            crc = crc32_z(crc, reinterpret_cast<const Bytef *>(bytes), size);
            w.size += size;
        };
        if (w.method == kStored) {
            while (chunkSize > 0) {
                take(chunk, chunkSize);
                if (!m_out.write(chunk, chunkSize))
                    return cannotWrite();
                if (!content.next(chunk, chunkSize))
                    return cannotRead(name, filePath, errno);
            }
            w.packed = w.size;
        } else if (!deflate(content, chunk, chunkSize, take, w, name, filePath)) {
            return false;
        }
        w.crc = uint32_t(crc);
        // This header has no 64-bit room and cannot gain it now, so the entry is refused.
        if (!zip64 && (w.size >= kMax32 || w.packed >= kMax32)) {
            // The file grew past 4 GiB while it was being read.
            error = QStringLiteral("Impossibile aggiungere \"%1\" all'archivio: il file è cambiato "
                                   "mentre veniva letto")
                        .arg(nameForMessage(name));
            return false;
        }
        Record sizes;
        sizes.u32(w.crc).u32(zip64 ? kMax32 : w.packed).u32(zip64 ? kMax32 : w.size);
        // The checksum sits 14 bytes into the header, after a 4-byte signature and five 2-byte
        // fields; packed size and size follow it.
        if (!m_out.patch(w.offset + 14, sizes.bytes.constData(), 12))
            return cannotWrite();
        if (zip64) {
            Record extra;
            // Unpacked size comes first here, the reverse of the header's order. For an 8-byte
            // name in an entry at offset 0 the values start at 30 + 8 + 4 = 42.
            extra.u64(w.size).u64(w.packed);
            if (!m_out.patch(w.offset + 30 + uint64_t(w.name.bytes.size()) + 4,
                             extra.bytes.constData(), 16))
                return cannotWrite();
        }
        m_written.push_back(std::move(w));
        return true;
    }

    bool finish()
    {
        const uint64_t directoryStart = m_out.position();
        for (const Written &w : m_written) {
            // Holds only the values that do not fit in 32 bits, in this fixed order; the markers
            // in the header tell a reader which are present. If only the offset is too large, this
            // is 8 bytes and the extra length is 12.
            Record extra;
            if (w.size >= kMax32)
                extra.u64(w.size);
            if (w.packed >= kMax32)
                extra.u64(w.packed);
            if (w.offset >= kMax32)
                extra.u64(w.offset);
            const bool zip64 = !extra.bytes.isEmpty();
            Record central;
            central.u32(0x02014b50)
                .u16(zip64 ? 45 : 20) // made by: MS-DOS attributes, as Windows tools write
                .u16(zip64 ? 45 : 20)
                .u16(flagsOf(w))
                .u16(w.method)
                .u16(w.when.time)
                .u16(w.when.date)
                .u32(w.crc)
                .u32(std::min<uint64_t>(w.packed, kMax32))
                .u32(std::min<uint64_t>(w.size, kMax32))
                .u16(uint32_t(w.name.bytes.size()))
                .u16(zip64 ? uint32_t(extra.bytes.size() + 4) : 0)
                .u16(0)
                .u16(0)
                .u16(0)
                .u32(0)
                .u32(std::min<uint64_t>(w.offset, kMax32))
                .raw(w.name.bytes);
            if (zip64)
                central.u16(0x0001).u16(uint32_t(extra.bytes.size())).raw(extra.bytes);
            if (!m_out.write(central.bytes.constData(), size_t(central.bytes.size())))
                return cannotWrite();
        }
        const uint64_t directoryEnd = m_out.position();
        const uint64_t directorySize = directoryEnd - directoryStart;
        const uint64_t count = m_written.size();
        Record end;
        // One value reaching its marker is enough to need the ZIP64 records. 65535 entries already
        // do, as 0xFFFF is the marker of the 16-bit count.
        if (count >= 0xFFFF || directorySize >= kMax32 || directoryStart >= kMax32) {
            // The length field leaves out the signature and itself: 2 + 2 + 4 + 4 + 4 * 8 = 44
            // bytes follow it.
            end.u32(0x06064b50)
                .u64(44)
                .u16(45)
                .u16(45)
                .u32(0)
                .u32(0)
                .u64(count)
                .u64(count)
                .u64(directorySize)
                .u64(directoryStart);
            // `directoryEnd` was taken before the ZIP64 end record was written, so it is that
            // record's own offset.
            end.u32(0x07064b50).u32(0).u64(directoryEnd).u32(1);
        }
        end.u32(0x06054b50)
            .u16(0)
            .u16(0)
            .u16(uint32_t(std::min<uint64_t>(count, 0xFFFF)))
            .u16(uint32_t(std::min<uint64_t>(count, 0xFFFF)))
            .u32(std::min<uint64_t>(directorySize, kMax32))
            .u32(std::min<uint64_t>(directoryStart, kMax32))
            .u16(0);
        if (!m_out.write(end.bytes.constData(), size_t(end.bytes.size())) || !m_out.flush())
            return cannotWrite();
        return true;
    }

private:
    template <typename Take>
    bool deflate(Content &content, const char *chunk, size_t chunkSize, const Take &take,
                 Written &w, const QString &name, const QString &filePath)
    {
        z_stream z{};
        // Negative window bits give raw deflate data, without the zlib header and trailer, as ZIP
        // requires.
        if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            error = QStringLiteral("Memoria insufficiente");
            return false;
        }
        std::vector<char> packed(kChunk / 4);
        bool ok = true;
        // The empty chunk that marks the end of the content is still passed through once, with
        // Z_FINISH, to write out what zlib holds back. Content of one chunk thus takes two rounds.
        for (bool last = false; ok && !last;) {
            last = chunkSize == 0;
            take(chunk, chunkSize);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk));
            z.avail_in = uInt(chunkSize);
            int status = Z_OK;
            // A completely filled output buffer may mean that more is waiting, so deflate is
            // called again until it leaves room or reports the stream's end.
            do {
                z.next_out = reinterpret_cast<Bytef *>(packed.data());
                z.avail_out = uInt(packed.size());
                status = ::deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
                const size_t produced = packed.size() - z.avail_out;
                w.packed += produced;
                if (!m_out.write(packed.data(), produced))
                    ok = cannotWrite();
            } while (ok && z.avail_out == 0 && status != Z_STREAM_END);
            if (ok && !last && !content.next(chunk, chunkSize))
                ok = cannotRead(name, filePath, errno);
        }
        // Failures above only clear `ok` instead of returning, so that zlib's state is released
        // here on each path.
        deflateEnd(&z);
        return ok;
    }

    bool cannotRead(const QString &name, const QString &filePath, int reason)
    {
        error = QStringLiteral("Impossibile aggiungere \"%1\" all'archivio: %2")
                    .arg(nameForMessage(name), platform::fileErrorReason(filePath, reason, false));
        return false;
    }

    bool cannotWrite()
    {
        error = cannotWriteArchive(m_path, m_out.error());
        return false;
    }

    ArchiveOutput &m_out;
    QString m_path;
    std::vector<Written> m_written;
};

// The archive is written under the target's name followed by six characters
// of its own and renamed to the target once complete.
int openBeside(const QString &path, QString &temporary)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString suffix;
        for (int k = 0; k < 6; ++k)
            suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
        // The same folder as the target, so that the final rename stays within one file system.
        temporary = path + QLatin1Char('.') + suffix;
        const int fd = ::open(QFile::encodeName(temporary).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // Only a name already taken is worth another try; O_EXCL reports it as EEXIST instead of
        // opening the existing file.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

ZipWriter::ZipWriter() = default;
ZipWriter::~ZipWriter() = default;

bool ZipWriter::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool ZipWriter::create(const QString &path)
{
    // Comes first because it also clears the path and the created flag, along with entries left
    // from before.
    discard();
    m_path = path;
    m_created = true;
    return true;
}

bool ZipWriter::add(Entry entry)
{
    if (!m_created)
        return fail(QStringLiteral("Archivio non creato"));
    // A second entry of the same name replaces the first.
    const QByteArray name = encodeEntryName(entry.name).bytes;
    const auto at = m_indexByName.constFind(name);
    if (at != m_indexByName.cend()) {
        m_entries[*at] = std::move(entry);
        return true;
    }
    // The size before the push is the index the new entry is about to get.
    m_indexByName.insert(name, m_entries.size());
    m_entries.push_back(std::move(entry));
    return true;
}

// Checks early that the file can be found, but its content is read in `commit`, so it must still
// be there then. Without `create` the check is skipped and `add` reports the error.
bool ZipWriter::addFile(const QString &entryName, const QString &filePath)
{
    struct stat st {
    };
    if (m_created && ::stat(QFile::encodeName(filePath).constData(), &st) != 0)
        return fail(QStringLiteral("Impossibile aggiungere \"%1\" all'archivio: %2")
                        .arg(nameForMessage(entryName),
                             platform::fileErrorReason(filePath, errno, false)));
    return add({entryName, filePath, {}});
}

bool ZipWriter::addData(const QString &entryName, const QByteArray &data)
{
    return add({entryName, {}, data});
}

bool ZipWriter::commit(bool handToDisk)
{
    if (!m_created)
        return fail(QStringLiteral("Archivio non creato"));
    QString temporary;
    const int fd = openBeside(m_path, temporary);
    if (fd < 0)
        return fail(QStringLiteral("Impossibile creare l'archivio %1: %2")
                        .arg(m_path, platform::fileErrorReason(m_path, errno, true)));
    ArchiveOutput out(fd, handToDisk);
    Packer packer(out, m_path);
    bool ok = true;
    for (const Entry &e : m_entries) {
        if (!(ok = packer.addEntry(e.name, e.filePath, e.data)))
            break;
    }
    ok = ok && packer.finish();
    // Closing can bring up a late write error, so it counts as a failure, but it does not replace
    // the message of an earlier one.
    if (::close(fd) != 0 && ok) {
        ok = false;
        packer.error = cannotWriteArchive(m_path, errno);
    }
    if (ok && ::rename(QFile::encodeName(temporary).constData(),
                       QFile::encodeName(m_path).constData()) != 0) {
        ok = false;
        packer.error = cannotWriteArchive(m_path, errno);
    }
    // The temporary file is removed, while the entries and the path are kept, so `commit` can be
    // called again after a failure.
    if (!ok) {
        ::unlink(QFile::encodeName(temporary).constData());
        return fail(packer.error);
    }
    // Ends the archive: further adds fail until `create` is called again.
    discard();
    return true;
}

// Clears memory only; `commit` removes its own temporary file when it fails.
void ZipWriter::discard()
{
    m_entries.clear();
    m_indexByName.clear();
    m_created = false;
    m_path.clear();
    m_error.clear();
}

} // namespace archive
