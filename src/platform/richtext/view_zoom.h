#pragma once
// A zoom of a rich-text editor that leaves the text's own sizes alone: every
// run is shown some points larger or smaller than it is, and remembers its
// own size, so the text written back is the text that was read, mixed sizes
// included, at whatever zoom it was edited.

class QTextDocument;

namespace richtext
{

// Shows every run at its own size plus `points` (at least 1 point). Text
// typed at a zoom takes the size of the run it joins.
void applyViewZoom(QTextDocument *document, int points);

// The same for a document just read, whose runs are at their own sizes.
void zoomReadText(QTextDocument *document, int points);

// The document's text at its own sizes, as it is stored: a copy without the
// zoom, which the caller owns.
QTextDocument *unzoomedCopy(const QTextDocument *document);

} // namespace richtext
