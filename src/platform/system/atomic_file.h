#pragma once
// Output files are written under a temporary name beside their place and
// moved there only once complete, so a failure never leaves half a file
// and never destroys the previous one.

#include <QString>

namespace platform
{

// The temporary name beside `path` for its new content.
QString partFileFor(const QString &path);

// Moves the finished part over `path`, replacing it in one step. On
// failure the part is removed and the result is false.
bool commitPart(const QString &part, const QString &path);

} // namespace platform
