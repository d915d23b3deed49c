#pragma once
// Entry names as Windows archivers write them: UTF-8 when the entry carries
// the UTF-8 flag, else the Italian OEM code page (CP850, where "à" is 0x85).

#include <QByteArray>
#include <QString>

namespace archive {

QString decodeEntryName(const QByteArray &raw, bool utf8Flag);

// The bytes to store for `name`: CP850 when every character fits (so that
// older Windows tools show it right), else UTF-8, which the caller flags.
struct EncodedName {
    QByteArray bytes;
    bool utf8 = false;
};
EncodedName encodeEntryName(const QString &name);

// Why an entry name cannot be unpacked into a flat folder, or an empty text
// when it can: absolute paths, drive letters, "..", either separator,
// control characters.
QString unsafeNameReason(const QString &name);

// A name as a message shows it: a long one shortened in the middle, control
// characters (line breaks, terminal escapes) as "?".
QString nameForMessage(const QString &name);

} // namespace archive
