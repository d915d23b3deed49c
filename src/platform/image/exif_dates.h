#pragma once
// The dates a camera records in a photo's EXIF data.

#include <QDateTime>
#include <QString>

namespace image
{

struct ExifDates {
    QDateTime dateTime;         // tag 306, when the file was last changed
    QDateTime dateTimeOriginal; // tag 36867, when the photo was taken
};

// Invalid dates for tags that are missing, unreadable, or when the file
// has no EXIF data.
ExifDates readExifDates(const QString &path);

} // namespace image
