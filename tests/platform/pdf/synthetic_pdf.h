#pragma once
// Small PDF files written straight with qpdf, so that a test controls every
// operator of the content stream.

#include <QString>

#include <string>
#include <vector>

struct SyntheticPage {
    SyntheticPage(std::string text = {}) : content(std::move(text)) {}
    std::string content;
    std::vector<double> mediaBox{0, 0, 612, 792};
    std::vector<double> cropBox; // none when empty
    int rotate = 0;
};

// A further font of the pages' resources: its dictionary in PDF syntax and,
// when not empty, a Type 1 program embedded as its /FontFile.
struct SyntheticFont {
    std::string name; // "/F3"
    std::string dictionary;
    std::string type1Program = {};
};

// Writes the pages with two fonts in their resources, and `fonts` besides:
// /F1 is Helvetica in WinAnsiEncoding with code 128 renamed to "Euro" and
// 129 to "quoteright"; /F2 is a simple font whose ToUnicode maps <41> to
// "Ω" and <42>..<44> to "αβγ".
void writeSyntheticPdf(const QString &path, const std::vector<SyntheticPage> &pages,
                       const std::vector<SyntheticFont> &fonts = {});
