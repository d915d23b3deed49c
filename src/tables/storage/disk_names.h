#pragma once
// The engine names files with 8-bit Windows-1252 texts and finds them
// without regard to letter case, as on Windows; the disk holds UTF-8 names
// in any case. These two routines are the only crossing between the two.

#include <string>

namespace storage
{

// The UTF-8 path of an engine file name, trimmed of blanks: "\" becomes "/", and every
// component that exists on disk under another letter case is replaced by
// the name on disk. Components not found stay as given (a file to create).
std::string ToSystemPath(const std::string &EngineName);

// An engine (Windows-1252) name for a name read from the disk.
std::string FromSystemName(const std::string &SystemName);

} // namespace storage
