#pragma once
// Resizing pictures for print: a separable cubic resampling whose kernel
// widens with the reduction, so that a photo made smaller keeps its detail
// without the aliasing of point sampling.

#include <QByteArray>
#include <QImage>

namespace image
{

// The picture at width x height (both at least 1), as 32-bit RGB.
QImage resampleCubic(const QImage &source, int width, int height);

// The dots per inch a JPEG file's JFIF header declares; 0 when it declares
// none (no JFIF header, or an aspect ratio only).
int jpegDotsPerInch(const QByteArray &jpeg);

} // namespace image
