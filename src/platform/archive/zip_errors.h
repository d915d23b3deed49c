#pragma once
// The reason of a failed archive operation in Italian: the library's own
// texts are English, and the system errors behind them are told the way
// every other file failure of the program is.

#include <QString>

struct zip;

namespace archive
{

// `zipCode` is the library's error code; `systemError` the errno that came
// with it (0 when none); `path` the archive, to tell a missing or
// unreadable file from a damaged one.
QString zipErrorText(int zipCode, int systemError, const QString &path);

// The reason of the last failure of an open archive (a zip_t).
QString lastZipErrorText(::zip *archive);

} // namespace archive
