#pragma once
// The RTF of an article as the text field holds it, and back.

#include <QByteArray>
#include <QString>

// The bytes the RTF reader takes: characters outside ASCII (the clean-up
// of the placeholders puts "€" and "…" in) go in as \u escapes.
QByteArray BytesRTF(const QString &cRTF);
