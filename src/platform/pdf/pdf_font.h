#pragma once
// What the text extractor needs of a PDF font: how its string bytes split
// into character codes, the Unicode text of each code, and the advance
// width of each code in thousandths of the font size.

#include "platform/pdf/pdf_encodings.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

namespace pdf
{

class PdfFont
{
public:
    explicit PdfFont(QPDFObjectHandle font);

    // The font's name without a subset prefix ("ABCDEF+Arial" gives "Arial").
    const QString &name() const { return fName; }

    struct Glyph {
        unsigned code;
        bool isSpace; // a single-byte code 32, which takes the word spacing
    };
    std::vector<Glyph> glyphs(const std::string &bytes) const;
    QString text(unsigned code) const;
    double width(unsigned code) const;
    // The advance of the font's blank, thousandths of the size; a common
    // blank's 300 when the font has none or does not say.
    double blankWidth() const { return fBlankWidth; }

private:
    void readToUnicode(QPDFObjectHandle stream);
    void readSimpleEncoding(QPDFObjectHandle font);
    void readWidths(QPDFObjectHandle font);

    QString fName;
    bool fTwoByte = false;
    std::unordered_map<unsigned, QString> fToUnicode;
    QString fSimple[256];
    std::unordered_map<unsigned, double> fWidths;
    double fDefaultWidth = 0;
    double fBlankWidth = 300;
};

} // namespace pdf
