#pragma once
// Checks of Windows metafiles before they reach a drawing library: records
// that run past their picture, or that a library is known to mishandle
// (a text that starts with a NUL byte, a bitmap whose header gives size 0,
// an object index past the object table...) are taken out, so that one bad
// record does not cost the whole picture.

#include <QByteArray>

namespace richtext
{

// The WMF with every record that fails its check left out, or an empty
// array when the header itself is not a metafile's.
QByteArray sanitizeWindowsMetafile(const QByteArray &wmf);

// The WMF with its frame, the window its records set up before they draw,
// marked by an invisible line from corner to corner: the drawing library
// sizes a picture by what it draws, and would otherwise stretch a drawing
// with white margins over the whole picture. Unchanged when the records
// set no window.
QByteArray markWindowsMetafileFrame(const QByteArray &wmf);

// The enhanced metafile that Word puts into the comments of the WMF it
// writes beside an EMF picture, or an empty array when there is none.
QByteArray embeddedEnhancedMetafile(const QByteArray &wmf);

// True when the EMF has its header and every record lies within the bytes.
bool isWellFormedEnhancedMetafile(const QByteArray &emf);

} // namespace richtext
