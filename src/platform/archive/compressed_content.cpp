#include "platform/archive/compressed_content.h"

#include <zlib.h>

#include <vector>

namespace archive
{
namespace
{

struct Signature {
    int offset;
    QByteArrayView bytes;
};

// Formats whose content is compressed by their own encoding.
const Signature kSignatures[] = {
    {0, QByteArrayView("\xFF\xD8\xFF", 3)},         // JPEG
    {0, QByteArrayView("\x89PNG\r\n\x1A\n", 8)},    // PNG
    {0, QByteArrayView("GIF8", 4)},                 // GIF
    {0, QByteArrayView("%PDF-", 5)},                // PDF
    {0, QByteArrayView("PK\x03\x04", 4)},           // ZIP, office files
    {0, QByteArrayView("PK\x05\x06", 4)},           // empty ZIP
    {0, QByteArrayView("\x1F\x8B", 2)},             // gzip
    {0, QByteArrayView("BZh", 3)},                  // bzip2
    {0, QByteArrayView("\xFD\x37zXZ\x00", 6)},      // xz
    {0, QByteArrayView("7z\xBC\xAF\x27\x1C", 6)},   // 7-Zip
    {0, QByteArrayView("Rar!\x1A\x07", 6)},         // RAR
    {0, QByteArrayView("\x28\xB5\x2F\xFD", 4)},     // zstd
    {0, QByteArrayView("\x00\x00\x00\x0CjP  ", 8)}, // JPEG 2000
    {8, QByteArrayView("WEBP", 4)},                 // WebP
    {4, QByteArrayView("ftyp", 4)},                 // MP4, MOV, HEIC
    {0, QByteArrayView("ID3", 3)},                  // MP3
};

bool hasSignature(const QByteArray &head)
{
    for (const Signature &s : kSignatures) {
        if (head.size() >= s.offset + s.bytes.size() &&
            QByteArrayView(head).sliced(s.offset, s.bytes.size()) == s.bytes)
            return true;
    }
    return false;
}

// Deflates the sample at the fastest level: what does not shrink by a few
// per cent there will not shrink at the normal level either.
bool doesNotShrink(const QByteArray &head)
{
    constexpr qsizetype kMinSample = 4096;
    if (head.size() < kMinSample)
        return false;
    uLongf size = compressBound(uLong(head.size()));
    std::vector<Bytef> out(size);
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef *>(head.constData()),
                  uLong(head.size()), Z_BEST_SPEED) != Z_OK)
        return false;
    return size * 100 >= uLongf(head.size()) * 97;
}

} // namespace

bool isAlreadyCompressed(const QByteArray &head)
{
    return hasSignature(head) || doesNotShrink(head);
}

} // namespace archive
