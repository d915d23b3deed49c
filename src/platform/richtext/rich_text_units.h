#pragma once
// What the RTF reader and writer share about a QTextDocument: how twips map
// to the document's layout units, and the properties that keep a picture's
// original bytes so that it is written back exactly as it was read.

#include <QTextFormat>

class QTextDocument;

namespace richtext
{

// Lengths in text formats are Qt's device-independent pixels, 1/96 inch,
// whatever device the document is laid out on: the layout scales them.
constexpr double TwipsPerUnit = 15.0;

double twipsToUnits(const QTextDocument *document, double twips);
int unitsToTwips(const QTextDocument *document, double units);

// Properties of a QTextImageFormat read from an RTF picture.
enum PictureProperty {
    PictureData = QTextFormat::UserProperty + 0x5200, // QByteArray: the bytes as stored in the file
    PictureKind, // QByteArray: the control word naming the format ("pngblip", "wmetafile", ...)
    PictureKindParam, // int: its parameter (the mapping mode of \wmetafileN), -1 when absent
    PictureWidth,     // int: \picw, the picture's own width (pixels, or 0.01 mm for metafiles)
    PictureHeight,    // int: \pich
};

// What the RTF holds beyond the laid-out text, kept with the document so
// that it is written back: hidden text (one zero-width object per run of
// \v text, see hidden_text.h) and footnotes (on their mark's characters).
enum KeptRtfProperty {
    HiddenText = QTextFormat::UserProperty + 0x5210, // QString: the hidden run's text
    FootnoteRtf,                                     // QByteArray: the footnote's group, as read
    FootnoteAutoMark, // bool: the mark is the footnote's number (\chftn)
};

constexpr int HiddenTextObject = QTextFormat::UserObject + 0x52;

// Dynamic property of the QTextDocument (QByteArray): the header and footer
// groups of the RTF it was read from, as read.
inline constexpr char HeadersFootersProperty[] = "richtextHeadersFooters";

// Dynamic properties of a QTextDocument that keeps such groups: they name
// fonts and colours by their numbers in the file's tables, so the RTF we
// write keeps those numbers. The font table as a QStringList ("number
// charset name" each, charset -1 when the file gives none); the colour
// table from its second entry as a QVariantList of QColor.
inline constexpr char RtfFontTableProperty[] = "richtextFontTable";
inline constexpr char RtfColorTableProperty[] = "richtextColorTable";

} // namespace richtext
