#pragma once
// The RTF of an article as the text field holds it: the bytes the reader
// takes, and the clean-up after each pass of the placeholders.

#include <QByteArray>
#include <QString>

// The bytes the RTF reader takes: characters outside ASCII (the clean-up
// of the placeholders puts "€" and "…" in) go in as \u escapes.
QByteArray BytesRTF(const QString &cRTF);

// "\'80" to "€", "\'85" to "…" (not where they are the fallback of a
// "\u"), the control words "\tab" to two blanks and "\rquote",
// "\lquote" to "'".
QString PulisciCodiciRTF(const QString &cTesto);
