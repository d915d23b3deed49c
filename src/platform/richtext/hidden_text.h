#pragma once
// Hidden text (RTF \v) stays in the document as one object per run that
// carries the run's text and takes no room on the page, so it is neither
// shown nor printed, and it is written back where it was.

#include <QString>
#include <QTextCharFormat>

class QTextDocument;

namespace richtext
{

// The object's format: the run's character format with its text.
QTextCharFormat hiddenTextFormat(QTextCharFormat format, const QString &text);

// Makes the document's layout give hidden-text objects no width. The
// reader calls it for a document that has a layout; whoever lays out a
// document without one calls it after creating it.
void layOutHiddenText(QTextDocument *document);

// The document's plain text, as QTextDocument::toPlainText gives it, without
// the hidden text's objects.
QString visibleText(const QTextDocument *document);

} // namespace richtext
