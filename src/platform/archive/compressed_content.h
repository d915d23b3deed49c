#pragma once
// Whether a file's content is already compressed (photos, scans, PDF, other
// archives), told by its first bytes. Deflating such content again costs
// most of the time of a save and gains nothing, so it is stored as it is.

#include <QByteArray>

namespace archive
{

// How many leading bytes `isAlreadyCompressed` looks at.
inline constexpr int kContentProbeSize = 64 * 1024;

// `head` is the start of the content (up to kContentProbeSize bytes): a
// known compressed format by its signature, or content whose first bytes do
// not shrink when deflated.
bool isAlreadyCompressed(const QByteArray &head);

} // namespace archive
