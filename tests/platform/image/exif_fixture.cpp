/*
 * Paints a small green picture, has Qt encode it as JPEG in memory and, when a date is given,
 * splices in an EXIF block built with libexif before the bytes go to disk. Empty texts leave out
 * their tags.
 */
#include "exif_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>

namespace
{

void addDate(ExifData *data, ExifIfd ifd, ExifTag tag, const char *text)
{
    ExifEntry *entry = exif_entry_new();
    // The entry joins its directory before it is initialized, because libexif takes the byte order
    // from the parent. The directory holds its own reference, so ours is dropped at the end.
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_initialize(entry, tag);
    std::memset(entry->data, 0, entry->size);
    // At most size - 1 bytes are copied over the zeroed buffer, so the text stays terminated.
    std::memcpy(entry->data, text, std::min<size_t>(std::strlen(text), entry->size - 1));
    exif_entry_unref(entry);
}

} // namespace

void writeExifJpeg(const QString &path, const char *dateTime, const char *dateTimeOriginal)
{
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    if (*dateTime || *dateTimeOriginal) {
        ExifData *data = exif_data_new();
        exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
        if (*dateTime)
            addDate(data, EXIF_IFD_0, EXIF_TAG_DATE_TIME, dateTime);
        if (*dateTimeOriginal)
            addDate(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, dateTimeOriginal);
        unsigned char *bytes = nullptr;
        unsigned int size = 0;
        exif_data_save_data(data, &bytes, &size);
        exif_data_unref(data);
        // APP1 right after the start-of-image marker.
        QByteArray app1("\xFF\xE1", 2);
        // The segment length is big-endian and counts its own two bytes: 300 bytes of data give
        // 302, written as 0x01 0x2E.
        app1.append(char((size + 2) >> 8)).append(char((size + 2) & 0xFF));
        app1.append(reinterpret_cast<const char *>(bytes), int(size));
        std::free(bytes);
        jpeg.insert(2, app1);
    }
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(jpeg);
}
