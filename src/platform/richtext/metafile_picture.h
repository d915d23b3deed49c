#pragma once
// Metafile pictures (WMF and EMF) drawn safely: their records are checked
// first, and the drawing libraries run in a child process with a time
// limit, so a damaged picture gives a null image and nothing worse.

#include <QByteArray>
#include <QImage>

#include <chrono>

namespace richtext
{

constexpr std::chrono::milliseconds MetafileDrawLimit{5000};

// `kind` is the RTF control word ("wmetafile" or "emfblip"). A WMF that
// carries Word's copy of an EMF is drawn from the EMF, as other word
// processors do. Null when the picture cannot be drawn.
QImage drawMetafilePicture(const QByteArray &kind, const QByteArray &data, QSize pixels,
                           std::chrono::milliseconds limit = MetafileDrawLimit);

} // namespace richtext
