#pragma once
// JPEG photos with chosen EXIF dates, written for the tests.

#include <QString>

// Writes a small JPEG with the EXIF tags DateTime and DateTimeOriginal set
// to the given texts ("yyyy:MM:dd HH:mm:ss"); an empty text leaves the tag
// out. With both empty the JPEG carries no EXIF data at all.
void writeExifJpeg(const QString &path, const char *dateTime, const char *dateTimeOriginal);
