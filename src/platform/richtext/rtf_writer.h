#pragma once
// Writing a QTextDocument as RTF that Word, LibreOffice and our own reader
// read back with the same text, formats, tables and pictures.

#include "platform/richtext/rtf_reader.h"

#include <QByteArray>

class QTextDocument;

namespace richtext
{

// `page`, when given, goes into the document's page set-up.
QByteArray writeRtf(const QTextDocument *document, const RtfPageSetup *page = nullptr);

// A4 paper with the margins given in millimetres, in the RTF's twips.
RtfPageSetup a4Page(double leftMm, double topMm, double rightMm, double bottomMm);

} // namespace richtext
