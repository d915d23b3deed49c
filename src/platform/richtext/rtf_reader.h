#pragma once
// Reading RTF into a QTextDocument: the RTF that Word, WordPad, LibreOffice,
// TextEdit and the Windows rich-text controls write. Damaged input never
// fails: what cannot be read as RTF is kept as plain text.

#include <QByteArray>

class QTextCursor;
class QTextDocument;

namespace richtext
{

// Page set-up found in the file, twips; 0 where the file gives none.
struct RtfPageSetup {
    int paperWidth = 0, paperHeight = 0;
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
};

struct RtfReadResult {
    bool wasRtf = false; // false: the input did not begin with "{\rtf" and went in as plain text
    RtfPageSetup page;
};

// True when the bytes begin with "{\rtf".
bool looksLikeRtf(const QByteArray &bytes);

// Replaces the whole content of the document.
RtfReadResult readRtf(QTextDocument *document, const QByteArray &rtf);

// Inserts at the cursor (replacing its selection) as one undo step; the
// cursor ends after the inserted content.
RtfReadResult insertRtf(QTextCursor &cursor, const QByteArray &rtf);

} // namespace richtext
