// Pages that show a JPEG picture: the picture's bytes become the image
// stream as they are, so that a scan keeps the quality it was saved with.

#include "platform/pdf/pdf_editor.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace pdf
{

namespace
{

// A point is 1/72 inch and an inch is 25.4 mm, so an A4 width of 210 mm becomes 210 * 72 / 25.4 =
// 595.28 points.
constexpr double kPointsPerMm = 72 / 25.4;

// The zeros double as the failure result: jpegFrame returns them for data it cannot follow, and
// AddJpegPage refuses them.
struct JpegFrame {
    int width = 0;
    int height = 0;
    int components = 0;
};

// The size and colour components of the first frame header (SOF0 to SOF2).
JpegFrame jpegFrame(const QByteArray &jpeg)
{
    const auto *d = reinterpret_cast<const unsigned char *>(jpeg.constData());
    const qsizetype n = jpeg.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return {};
    // Each step reads FF, a marker and a two-byte length, which is why four bytes must remain.
    for (qsizetype at = 2; at + 4 <= n;) {
        if (d[at] != 0xFF)
            return {};
        const unsigned char marker = d[at + 1];
        // Extra FF bytes may pad the space before a marker, so the last FF of such a row is the
        // one that opens the segment.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // The length is big-endian and counts its own two bytes but not the marker: 00 10 means
        // 16, and the next segment starts 18 bytes on.
        const int length = (d[at + 2] << 8) | d[at + 3];
        // Sample precision sits at offset 4, then height, width and the component count at offset
        // 9. The file stores height first, so the two are swapped to fit JpegFrame.
        if (marker >= 0xC0 && marker <= 0xC2 && at + 10 <= n)
            return {(d[at + 7] << 8) | d[at + 8], (d[at + 5] << 8) | d[at + 6], d[at + 9]};
        // Compressed picture data follows a start of scan, so no frame header can be looked for
        // beyond it.
        if (marker == 0xDA || length < 2)
            return {};
        at += 2 + length;
    }
    return {};
}

QPDFObjectHandle newPage(QPDF &pdf, const QSizeF &mm, QPDFObjectHandle resources,
                         const std::string &content)
{
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                     0, 0, mm.width() * kPointsPerMm, mm.height() * kPointsPerMm)));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    return pdf.makeIndirectObject(page);
}

} // namespace

void PdfEditor::AddBlankPage(const QSizeF &mm)
{
    QPDFPageDocumentHelper(*fPdf).addPage(
        newPage(*fPdf, mm, QPDFObjectHandle::newDictionary(), std::string()), false);
}

void PdfEditor::AddJpegPage(const QSizeF &mm, const QByteArray &jpeg, const QRectF &box)
{
    const JpegFrame frame = jpegFrame(jpeg);
    // This comes before any object is created, so a refused picture leaves the document as it was.
    // The three accepted counts are those the colour space below has a name for.
    if (frame.width <= 0 || frame.height <= 0 ||
        (frame.components != 1 && frame.components != 3 && frame.components != 4))
        throw EPdfError(QStringLiteral("L'immagine della pagina non è in formato JPEG"));
    QPDFObjectHandle image =
        QPDFObjectHandle::newStream(fPdf.get(), std::string(jpeg.constData(), size_t(jpeg.size())));
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(frame.width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(frame.height));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    dict.replaceKey("/ColorSpace",
                    QPDFObjectHandle::newName(frame.components == 1   ? "/DeviceGray"
                                              : frame.components == 3 ? "/DeviceRGB"
                                                                      : "/DeviceCMYK"));
    dict.replaceKey("/Filter", QPDFObjectHandle::newName("/DCTDecode"));
    dict.replaceKey("/Length", QPDFObjectHandle::newInteger(jpeg.size()));

    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im1", image);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    // PDF measures from the bottom left.
    const double w = box.width() * kPointsPerMm;
    const double h = box.height() * kPointsPerMm;
    const double x = box.left() * kPointsPerMm;
    // The box is measured from the top: on a 297 mm page, a box at top 20 with height 100 has its
    // lower edge at 177 mm, or 501.73 points.
    const double y = (mm.height() - box.top() - box.height()) * kPointsPerMm;
    // An image fills the unit square, so the matrix stretches it to w by h and moves it to x, y.
    // The 'f' format matters because PDF numbers may not have an exponent.
    const std::string content = QStringLiteral("q %1 0 0 %2 %3 %4 cm /Im1 Do Q\n")
                                    .arg(w, 0, 'f', 4)
                                    .arg(h, 0, 'f', 4)
                                    .arg(x, 0, 'f', 4)
                                    .arg(y, 0, 'f', 4)
                                    .toStdString();
    // The false appends the page after the existing ones.
    QPDFPageDocumentHelper(*fPdf).addPage(newPage(*fPdf, mm, resources, content), false);
}

} // namespace pdf
