// The text-run reader over untrusted page content: the input is the page's
// content stream and also the ToUnicode map of one of its fonts.

#include "platform/pdf/text_runs.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstddef>
#include <cstdint>
#include <string>

// Wraps the input in a one-page PDF built in memory with fixed fonts and page box, so the bytes
// reach the run extractor without having to form a valid file. A std::exception is an accepted
// end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.emptyPDF();
        // Codes count up from 30: 30 is Euro, 31 uni00E8 and 32 bogus, which is no standard glyph
        // name.
        auto simple =
            QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                                    "<< /Differences [30 /Euro /uni00E8 /bogus] >> >>");
        simple.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&pdf, bytes));
        // Identity-H takes two-byte codes as CIDs; W gives CID 1 width 600, CID 2 700 and CIDs 5
        // to 9 800, the others DW's 500.
        auto composite = QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Arial /Encoding /Identity-H "
            "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /DW 500 /W [1 [600 700] 5 9 "
            "800] >>] >>");
        composite.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&pdf, bytes));
        auto fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", pdf.makeIndirectObject(simple));
        fonts.replaceKey("/F2", pdf.makeIndirectObject(composite));
        auto resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
        auto page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] /Rotate 90 >>"));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, bytes));
        // False appends the page; the document was empty, so it is also the front one.
        QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
        pdf::extractTextRuns(QPDFPageDocumentHelper(pdf).getAllPages().front());
    } catch (const std::exception &) {
    }
    return 0;
}
