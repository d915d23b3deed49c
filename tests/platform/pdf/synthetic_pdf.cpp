/*
 * Builds a PDF in memory with qpdf and writes it to disk, with the callers' content streams as the
 * page contents. The fonts are made first as shared indirect objects, then each page gets a
 * resource dictionary that names them. Writing comes last, once the page tree is complete.
 */
#include "synthetic_pdf.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>

namespace
{

// Rounds to two decimals: a width of 595.276 goes into the file as 595.28.
QPDFObjectHandle numbers(const std::vector<double> &v)
{
    auto a = QPDFObjectHandle::newArray();
    for (double d : v)
        a.appendItem(QPDFObjectHandle::newReal(d, 2));
    return a;
}

} // namespace

void writeSyntheticPdf(const QString &path, const std::vector<SyntheticPage> &pages,
                       const std::vector<SyntheticFont> &fonts)
{
    QPDF pdf;
    // The QPDF object needs a document, even an empty one, before objects can be made in it.
    pdf.emptyPDF();
    // A number in /Differences sets the code of the first name and the names after it take the
    // following codes, so /quoteright lands on 129.
    auto f1 = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
        "/WinAnsiEncoding /Differences [128 /Euro /quoteright] >> >>"));
    // The bfrange counts up from its first target: <42> gives U+03B1, <43> U+03B2 and <44> U+03B3.
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                             "1 begincodespacerange <00> <FF> endcodespacerange\n"
                             "1 beginbfchar <41> <03A9> endbfchar\n"
                             "1 beginbfrange <42> <44> <03B1> endbfrange\n"
                             "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    auto toUnicode = QPDFObjectHandle::newStream(&pdf, cmap);
    // Widths count from /FirstChar: code 65 is 500 wide, 66 is 600, 67 is 700 and 68 is 800.
    auto f2 = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Greek /FirstChar 65 "
        "/Widths [500 600 700 800] >>"));
    f2.replaceKey("/ToUnicode", toUnicode);
    std::vector<std::pair<std::string, QPDFObjectHandle>> extra;
    for (const auto &f : fonts) {
        auto font = pdf.makeIndirectObject(QPDFObjectHandle::parse(f.dictionary));
        // Without a program the font keeps just what its dictionary says and gets no descriptor.
        if (!f.type1Program.empty()) {
            auto program = QPDFObjectHandle::newStream(&pdf, f.type1Program);
            // The whole program counts as the clear-text part, so the encrypted part and the
            // trailer have length 0.
            program.getDict().replaceKey(
                "/Length1", QPDFObjectHandle::newInteger(int64_t(f.type1Program.size())));
            program.getDict().replaceKey("/Length2", QPDFObjectHandle::newInteger(0));
            program.getDict().replaceKey("/Length3", QPDFObjectHandle::newInteger(0));
            auto descriptor = QPDFObjectHandle::parse(
                "<< /Type /FontDescriptor /Flags 32 /FontBBox [0 0 1000 1000] /ItalicAngle 0 "
                "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>");
            // The descriptor must name the same font as the dictionary, so a font that brings a
            // program needs a /BaseFont.
            descriptor.replaceKey("/FontName", font.getKey("/BaseFont"));
            descriptor.replaceKey("/FontFile", program);
            font.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
        }
        extra.emplace_back(f.name, font);
    }
    QPDFPageDocumentHelper helper(pdf);
    for (const auto &p : pages) {
        auto fontResources = QPDFObjectHandle::newDictionary();
        fontResources.replaceKey("/F1", f1);
        fontResources.replaceKey("/F2", f2);
        // The further fonts go in after the two fixed ones, so one named "/F1" would replace
        // Helvetica. The names carry their leading slash.
        for (const auto &[name, font] : extra)
            fontResources.replaceKey(name, font);
        auto resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fontResources);
        auto page = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page >>"));
        page.replaceKey("/MediaBox", numbers(p.mediaBox));
        // An absent /CropBox makes the visible page equal to the /MediaBox, which is what an empty
        // cropBox stands for.
        if (!p.cropBox.empty())
            page.replaceKey("/CropBox", numbers(p.cropBox));
        if (p.rotate)
            page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(p.rotate));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, p.content));
        // False appends the page at the end, which keeps the file in the order of the vector.
        helper.addPage(QPDFPageObjectHelper(page), false);
    }
    // qpdf keeps the name's pointer until the write: the bytes must live.
    const QByteArray fileName = QFile::encodeName(path);
    QPDFWriter writer(pdf, fileName.constData());
    writer.write();
}
