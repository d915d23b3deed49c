#pragma once
// Text placed into RTF: backslashes and braces escaped, every character
// outside ASCII as \uN followed by its Windows-1252 byte (or "?") for
// readers that do not know \u, so that the text can never change the
// document's structure.

#include <QByteArray>
#include <QStringView>

namespace richtext
{

// Line feeds (with or without a carriage return before them) become
// paragraph marks, line separators \line, tabs \tab.
QByteArray escapeRtfText(QStringView text);

// Appends the escape of one UTF-16 unit.
void appendEscapedChar(QByteArray &out, char16_t c);

} // namespace richtext
