#include "synthetic_pdf.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>

namespace
{

QPDFObjectHandle numbers(const std::vector<double> &v)
{
    auto a = QPDFObjectHandle::newArray();
    for (double d : v)
        a.appendItem(QPDFObjectHandle::newReal(d, 2));
    return a;
}

} // namespace

void writeSyntheticPdf(const QString &path, const std::vector<SyntheticPage> &pages)
{
    QPDF pdf;
    pdf.emptyPDF();
    auto f1 = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
        "/WinAnsiEncoding /Differences [128 /Euro /quoteright] >> >>"));
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                             "1 begincodespacerange <00> <FF> endcodespacerange\n"
                             "1 beginbfchar <41> <03A9> endbfchar\n"
                             "1 beginbfrange <42> <44> <03B1> endbfrange\n"
                             "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    auto toUnicode = QPDFObjectHandle::newStream(&pdf, cmap);
    auto f2 = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Greek /FirstChar 65 "
        "/Widths [500 600 700 800] >>"));
    f2.replaceKey("/ToUnicode", toUnicode);
    QPDFPageDocumentHelper helper(pdf);
    for (const auto &p : pages) {
        auto fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", f1);
        fonts.replaceKey("/F2", f2);
        auto resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
        auto page = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page >>"));
        page.replaceKey("/MediaBox", numbers(p.mediaBox));
        if (!p.cropBox.empty())
            page.replaceKey("/CropBox", numbers(p.cropBox));
        if (p.rotate)
            page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(p.rotate));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, p.content));
        helper.addPage(QPDFPageObjectHelper(page), false);
    }
    // qpdf keeps the name's pointer until the write: the bytes must live.
    const QByteArray fileName = QFile::encodeName(path);
    QPDFWriter writer(pdf, fileName.constData());
    writer.write();
}
