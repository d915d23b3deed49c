#include "platform/richtext/metafile_check.h"

#include "base/little_endian.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace richtext
{

namespace
{

constexpr uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr int PlaceableSize = 22;
constexpr int HeaderSize = 18;
constexpr int RecordHead = 6; // size in 16-bit words, then the function
constexpr uint16_t MetaEof = 0x0000;
constexpr uint16_t MetaEscape = 0x0626;
constexpr uint16_t EscapeComment = 0x000F;
constexpr uint32_t WordEmfComment = 0x43464D57; // "WMFC"

// The bytes of one record's parameters.
struct Params {
    const uint8_t *data;
    size_t size;
    // Fields past the end read as 0.
    uint16_t u16(size_t at) const { return at + 2 <= size ? base::getU16(data + at) : 0; }
    int16_t i16(size_t at) const { return int16_t(u16(at)); }
    uint32_t u32(size_t at) const { return at + 4 <= size ? base::getU32(data + at) : 0; }
};

// A device-independent bitmap (header, colour table and bits) that fits in
// `size` bytes and that a drawing library can take.
bool validDib(const uint8_t *data, size_t size)
{
    const Params p{data, size};
    const uint32_t header = p.u32(0);
    int64_t width, height;
    unsigned bits, compression = 0, colours = 0;
    if (header == 12 && size >= 12) {
        width = p.u16(4);
        height = p.u16(6);
        bits = p.u16(10);
    } else if (header >= 40 && header <= size) {
        width = int32_t(p.u32(4));
        height = int32_t(p.u32(8));
        bits = p.u16(14);
        compression = p.u32(16);
        colours = p.u32(32);
    } else {
        return false;
    }
    height = std::llabs(height);
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
        p.u16(header == 12 ? 8 : 12) != 1)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    if (compression > 3 || (bits <= 8 && colours > (1u << bits)) || colours > 256)
        return false;
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    const uint64_t table =
        uint64_t(colours) * (header == 12 ? 3 : 4) + (compression == 3 && header == 40 ? 12 : 0);
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    const uint64_t pixels = compression == 1 || compression == 2 ? p.u32(20) : stride * height;
    return pixels > 0 && header + table + pixels <= size;
}

// Where the bitmap starts in the parameters of the records that carry one;
// -1 for the other records.
int dibOffset(uint16_t function, size_t recordWords)
{
    switch (function) {
    case 0x0142: // DIBCREATEPATTERNBRUSH: style, colour usage
        return 4;
    case 0x0F43: // STRETCHDIB: raster operation, colour usage, eight coordinates
        return 22;
    case 0x0D33: // SETDIBTODEV: colour usage, scan lines, seven coordinates
        return 18;
    case 0x0B41: // DIBSTRETCHBLT: raster operation, eight coordinates
    case 0x0940: // DIBBITBLT: raster operation, six coordinates
        // The form without a bitmap has as many words as the function's
        // high byte says, plus the record head.
        if (recordWords == size_t(function >> 8) + 3u)
            return -1;
        return function == 0x0B41 ? 20 : 16;
    default:
        return -1;
    }
}

// The parameter bytes each record needs at least.
int minimumParams(uint16_t function)
{
    switch (function) {
    case 0x0102:
    case 0x0103:
    case 0x0104:
    case 0x0106:
    case 0x0107:
    case 0x0127:
    case 0x012E:
    case 0x012D:
    case 0x01F0:
    case 0x0234:
    case 0x0108:
    case 0x0149:
        return 2;
    case 0x0201:
    case 0x0209:
    case 0x020B:
    case 0x020C:
    case 0x020D:
    case 0x020E:
    case 0x020F:
    case 0x0211:
    case 0x0213:
    case 0x0214:
    case 0x00F7:
    case 0x0626:
        return 4;
    case 0x0415:
    case 0x0416:
    case 0x0410:
    case 0x0412:
    case 0x041B:
    case 0x0418:
    case 0x041F:
    case 0x02FC:
        return 8;
    case 0x02FA:
        return 10;
    case 0x061C:
    case 0x061D:
        return 12;
    case 0x0817:
    case 0x081A:
    case 0x0830:
        return 16;
    case 0x02FB: // CREATEFONTINDIRECT: the fixed fields before the face name
        return 18;
    default:
        return 0;
    }
}

bool validText(uint16_t function, const Params &p)
{
    if (function == 0x0521) { // TEXTOUT: length, string padded to words, y, x
        const size_t length = p.u16(0);
        return length > 0 && 2 + (length + 1) / 2 * 2 + 4 <= p.size && p.data[2] != 0;
    }
    // EXTTEXTOUT: y, x, count, options, a rectangle when clipped or opaque
    const size_t count = p.u16(4);
    const size_t text = 8 + ((p.u16(6) & 0x0006) ? 8 : 0);
    return p.size >= 8 && count > 0 && text + count <= p.size && p.data[text] != 0;
}

bool validPoints(uint16_t function, const Params &p)
{
    if (function != 0x0538) { // POLYGON, POLYLINE: count, points
        const size_t count = p.u16(0);
        return count > 0 && 2 + count * 4 <= p.size;
    }
    const size_t polygons = p.u16(0); // POLYPOLYGON: counts, then all the points
    size_t points = 0;
    for (size_t i = 0; i < polygons; ++i)
        points += p.u16(2 + 2 * i);
    return polygons > 0 && 2 + polygons * 2 + points * 4 <= p.size;
}

bool validRecord(uint16_t function, const Params &p, size_t recordWords, unsigned objects)
{
    if (p.size < size_t(minimumParams(function)))
        return false;
    const int dib = dibOffset(function, recordWords);
    if (dib >= 0) {
        if (function == 0x0142 && p.u16(0) == 3) // a pattern bitmap of the old kind
            return p.size >= 14 && p.i16(6) > 0 && p.i16(8) > 0;
        return size_t(dib) < p.size && validDib(p.data + dib, p.size - size_t(dib));
    }
    switch (function) {
    case 0x0521:
    case 0x0A32:
        return validText(function, p);
    case 0x0324:
    case 0x0325:
    case 0x0538:
        return validPoints(function, p);
    case 0x012D:
    case 0x01F0:
    case 0x0234:
        return p.u16(0) < objects;
    case 0x0626:
        return 4 + size_t(p.u16(2)) <= p.size;
    default:
        return true;
    }
}

// Calls `record` for each record after the header until the end record;
// false when the header is not a metafile's.
template <typename Visit>
bool forEachRecord(const QByteArray &wmf, size_t *headerEnd, unsigned *objects, Visit record)
{
    const auto *data = reinterpret_cast<const uint8_t *>(wmf.constData());
    const size_t size = size_t(wmf.size());
    size_t at = size >= 4 && base::getU32(data) == PlaceableKey ? PlaceableSize : 0;
    if (at + HeaderSize > size)
        return false;
    const Params header{data + at, HeaderSize};
    if ((header.u16(0) != 1 && header.u16(0) != 2) || header.u16(2) != 9)
        return false;
    *objects = header.u16(10);
    at += HeaderSize;
    *headerEnd = at;
    while (at + RecordHead <= size) {
        const size_t words = base::getU32(data + at);
        const uint16_t function = base::getU16(data + at + 4);
        if (words < 3 || words > (size - at) / 2 || function == MetaEof)
            break;
        record(function, Params{data + at + RecordHead, words * 2 - RecordHead}, at, words);
        at += words * 2;
    }
    return true;
}

bool drawsSomething(uint16_t function)
{
    switch (function) {
    case 0x0213:
    case 0x0325:
    case 0x0324:
    case 0x0538:
    case 0x041B:
    case 0x061C:
    case 0x0418:
    case 0x0817:
    case 0x081A:
    case 0x0830:
    case 0x0521:
    case 0x0A32:
    case 0x061D:
    case 0x041F:
    case 0x0922:
    case 0x0B23:
    case 0x0940:
    case 0x0B41:
    case 0x0F43:
    case 0x0D33:
    case 0x0419:
    case 0x0548:
    case 0x0228:
    case 0x0429:
    case 0x012B:
    case 0x012A:
        return true;
    default:
        return false;
    }
}

bool createsObject(uint16_t function)
{
    switch (function) {
    case 0x00F7:
    case 0x01F9:
    case 0x02FA:
    case 0x02FB:
    case 0x02FC:
    case 0x06FF:
    case 0x0142:
        return true;
    default:
        return false;
    }
}

QByteArray record(uint16_t function, const QByteArray &params)
{
    QByteArray out(RecordHead, '\0');
    base::putU32(reinterpret_cast<uint8_t *>(out.data()), uint32_t(3 + params.size() / 2));
    base::putU16(reinterpret_cast<uint8_t *>(out.data()) + 4, function);
    return out + params;
}

QByteArray words(std::initializer_list<int> values)
{
    QByteArray out(qsizetype(values.size() * 2), '\0');
    int i = 0;
    for (int v : values)
        base::putU16(reinterpret_cast<uint8_t *>(out.data()) + 2 * i++, uint16_t(v));
    return out;
}

// Sets the header's size of the whole file, in words, after the placeable
// header; its largest record stays an upper bound.
void setFileSize(QByteArray &wmf, size_t headerEnd)
{
    const qsizetype header = qsizetype(headerEnd) - HeaderSize;
    const uint32_t size = uint32_t((wmf.size() - header) / 2);
    base::putU32(reinterpret_cast<uint8_t *>(wmf.data()) + header + 6, size);
}

} // namespace

QByteArray markWindowsMetafileFrame(const QByteArray &wmf)
{
    size_t headerEnd = 0;
    unsigned objects = 0;
    int origin[2] = {0, 0}, extent[2] = {0, 0};
    std::vector<bool> used;
    size_t insertAt = 0;
    forEachRecord(wmf, &headerEnd, &objects,
                  [&](uint16_t function, const Params &p, size_t at, size_t) {
                      if (insertAt != 0)
                          return;
                      if (drawsSomething(function)) {
                          insertAt = at;
                      } else if (function == 0x020B) { // SETWINDOWORG: y, x
                          origin[0] = p.i16(2);
                          origin[1] = p.i16(0);
                      } else if (function == 0x020C) { // SETWINDOWEXT: y, x
                          extent[0] = p.i16(2);
                          extent[1] = p.i16(0);
                      } else if (createsObject(function)) {
                          const auto free = std::find(used.begin(), used.end(), false);
                          if (free == used.end())
                              used.push_back(true);
                          else
                              *free = true;
                      } else if (function == 0x01F0 && p.u16(0) < used.size()) {
                          used[p.u16(0)] = false;
                      }
                  });
    if (insertAt == 0 || extent[0] == 0 || extent[1] == 0)
        return wmf;
    const int slot = int(std::find(used.begin(), used.end(), false) - used.begin());
    // A null pen, selected for the line only: saving and restoring the
    // device context and deleting the pen leave every later record as it was.
    const QByteArray marks = record(0x001E, {}) + record(0x02FA, words({5, 0, 0, 0, 0})) +
                             record(0x012D, words({slot})) +
                             record(0x0214, words({origin[1], origin[0]})) +
                             record(0x0213, words({origin[1] + extent[1], origin[0] + extent[0]})) +
                             record(0x0127, words({-1})) + record(0x01F0, words({slot}));
    QByteArray out = wmf.left(qsizetype(insertAt)) + marks + wmf.mid(qsizetype(insertAt));
    if (unsigned(slot) >= objects)
        base::putU16(reinterpret_cast<uint8_t *>(out.data()) + headerEnd - HeaderSize + 10,
                     uint16_t(slot + 1));
    setFileSize(out, headerEnd);
    return out;
}

QByteArray sanitizeWindowsMetafile(const QByteArray &wmf)
{
    QByteArray out;
    size_t headerEnd = 0;
    unsigned objects = 0;
    const bool ok = forEachRecord(wmf, &headerEnd, &objects,
                                  [&](uint16_t function, const Params &p, size_t at, size_t words) {
                                      if (out.isEmpty())
                                          out = wmf.left(qsizetype(headerEnd));
                                      if (validRecord(function, p, words, objects))
                                          out.append(wmf.constData() + at, qsizetype(words * 2));
                                  });
    if (!ok)
        return {};
    if (out.isEmpty())
        out = wmf.left(qsizetype(headerEnd));
    out.append("\x03\x00\x00\x00\x00\x00", 6); // the end record
    setFileSize(out, headerEnd);
    return out;
}

QByteArray embeddedEnhancedMetafile(const QByteArray &wmf)
{
    QByteArray emf;
    qsizetype expected = -1;
    bool broken = false;
    size_t headerEnd = 0;
    unsigned objects = 0;
    forEachRecord(wmf, &headerEnd, &objects,
                  [&](uint16_t function, const Params &p, size_t, size_t) {
                      // An escape comment: function, byte count, then Word's chunk: its
                      // signature, type, version, checksum, flags, chunk count, chunk
                      // size, bytes still to come, whole EMF size, the chunk's bytes.
                      if (function != MetaEscape || p.u16(0) != EscapeComment || p.size < 4 + 34 ||
                          p.u32(4) != WordEmfComment || p.u32(8) != 1)
                          return;
                      const size_t chunk = p.u32(4 + 22);
                      const qsizetype total = qsizetype(p.u32(4 + 30));
                      if (4 + 34 + chunk > p.size || (expected >= 0 && total != expected)) {
                          broken = true;
                          return;
                      }
                      expected = total;
                      emf.append(reinterpret_cast<const char *>(p.data) + 4 + 34, qsizetype(chunk));
                  });
    if (broken || expected <= 0 || emf.size() != expected)
        return {};
    return emf;
}

bool isWellFormedEnhancedMetafile(const QByteArray &emf)
{
    const auto *data = reinterpret_cast<const uint8_t *>(emf.constData());
    const size_t size = size_t(emf.size());
    // The header record: type 1, its size, and the signature " EMF".
    if (size < 88 || base::getU32(data) != 1 || base::getU32(data + 40) != 0x464D4520)
        return false;
    size_t at = 0;
    while (at + 8 <= size) {
        const uint32_t type = base::getU32(data + at);
        const uint32_t length = base::getU32(data + at + 4);
        if (length < 8 || length % 4 != 0 || length > size - at)
            return false;
        if (type == 14) // the end record
            return true;
        at += length;
    }
    return false;
}

} // namespace richtext
