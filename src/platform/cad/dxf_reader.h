#pragma once
// ASCII DXF files read into a drawing. The file is screened before the DXF
// library sees it: binary DXF and DWG files, lines longer than the library
// reads, group codes that are not numbers of the format and counts beyond
// any real drawing are refused, so that a damaged or hostile file cannot
// reach the library's fixed buffers and allocations.

#include "platform/cad/cad_drawing.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace cad
{

// Files larger than this are not read.
inline constexpr qint64 kMaxDxfBytes = 512LL << 20;

// Nothing when the data is not a DXF drawing the reader accepts; then `why`
// (when given) says why, in words for the user.
std::optional<Drawing> ReadDxf(const QByteArray &data, QString *why = nullptr);
std::optional<Drawing> ReadDxfFile(const QString &path, QString *why = nullptr);

// Why the data is refused before reading, or an empty text.
QString ScreenDxf(const QByteArray &data);

// A multi-line text without its format codes, paragraphs as line breaks.
QString PlainMText(const QString &text);

} // namespace cad
