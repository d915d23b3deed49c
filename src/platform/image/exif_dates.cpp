/*
 * Reads two date tags through libexif and turns their text into QDateTime values, each invalid
 * when its tag is absent or does not parse.
 */
#include "platform/image/exif_dates.h"

#include <QFile>

#include <libexif/exif-data.h>

namespace image
{

namespace
{

QDateTime entryDate(ExifData *data, ExifIfd ifd, ExifTag tag)
{
    ExifEntry *entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (!entry)
        return QDateTime();
    char text[64] = {};
    exif_entry_get_value(entry, text, sizeof text);
    // The format must match the whole text, so a blank or partly filled date gives an invalid
    // QDateTime.
    return QDateTime::fromString(QString::fromLatin1(text).trimmed(),
                                 QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

} // namespace

ExifDates readExifDates(const QString &path)
{
    ExifDates dates;
    ExifData *data = exif_data_new_from_file(QFile::encodeName(path).constData());
    if (!data)
        return dates;
    dates.dateTime = entryDate(data, EXIF_IFD_0, EXIF_TAG_DATE_TIME);
    dates.dateTimeOriginal = entryDate(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
    // The entries belong to data, so both dates are taken before it is released.
    exif_data_unref(data);
    return dates;
}

} // namespace image
