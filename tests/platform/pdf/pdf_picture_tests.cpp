/*
 * Checks listing, extracting and rendering of pictures against a two-page document built here. Its
 * images are tiny and their pixels are known from the bytes written, so colours can be compared
 * exactly, except for the JPEG, which is lossy. The first test reads the images through an open
 * PdfDocument by their index in the list; the second renders whole pages from the file.
 */
#include "synthetic_pdf.h"

#include "platform/pdf/pdf_pictures.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdf;

namespace
{

// The entries are copied one by one into the dictionary the stream already has, so only the given
// keys are set and the rest is left to qpdf.
QPDFObjectHandle imageStream(QPDF &pdf, const std::string &dict, const std::string &data)
{
    auto stream = QPDFObjectHandle::newStream(&pdf, data);
    auto parsed = QPDFObjectHandle::parse(dict);
    for (const auto &key : parsed.getKeys())
        stream.getDict().replaceKey(key, parsed.getKey(key));
    return stream;
}

// Page 1 draws an RGB, an indexed and a 1-bit grey image, and a form that
// draws the RGB one again; page 2 draws a JPEG.
QString picturesPdf(const QString &path)
{
    QPDF pdf;
    pdf.emptyPDF();
    // One red and one green pixel, three bytes each. The length 6 is given because the data
    // contains zero bytes, at which a plain C string would end.
    auto rgb = imageStream(pdf,
                           "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace "
                           "/DeviceRGB /BitsPerComponent 8 >>",
                           std::string("\xFF\x00\x00\x00\xFF\x00", 6));
    // The palette has two entries, 0000FF (blue) and FFFF00 (yellow); the data bytes 0 and 1 pick
    // them in this order.
    auto indexed = imageStream(pdf,
                               "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace "
                               "[/Indexed /DeviceRGB 1 <0000FFFFFF00>] /BitsPerComponent 8 >>",
                               std::string("\x00\x01", 2));
    // F0 is 11110000 in bits: the four left pixels are white and the four right ones black.
    auto mono = imageStream(pdf,
                            "<< /Type /XObject /Subtype /Image /Width 8 /Height 1 /ColorSpace "
                            "/DeviceGray /BitsPerComponent 1 >>",
                            std::string("\xF0", 1));
    auto form = QPDFObjectHandle::newStream(&pdf, "q 5 0 0 5 0 0 cm /Im1 Do Q");
    form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
    // The form has its own resources, where /Im1 is the same object as on the page and not a
    // second image. This is what lets the listing recognise it.
    auto formRes = QPDFObjectHandle::parse("<< /XObject << >> >>");
    formRes.getKey("/XObject").replaceKey("/Im1", rgb);
    form.getDict().replaceKey("/Resources", formRes);

    QImage photo(24, 16, QImage::Format_RGB32);
    photo.fill(QColor(0, 0, 200));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 95);
    // The JPEG bytes go in as they are; the filter entry tells readers how to decode them.
    auto dct = imageStream(pdf,
                           "<< /Type /XObject /Subtype /Image /Width 24 /Height 16 /ColorSpace "
                           "/DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode >>",
                           jpeg.toStdString());

    QPDFPageDocumentHelper pages(pdf);
    // Appends a page of 200 by 100 points; the false puts it after the existing ones, so the calls
    // below make pages 1 and 2 in this order.
    const auto addPage = [&](const std::string &content,
                             std::vector<std::pair<std::string, QPDFObjectHandle>> xobjects) {
        auto res = QPDFObjectHandle::parse("<< /XObject << >> >>");
        for (auto &[name, obj] : xobjects)
            res.getKey("/XObject").replaceKey(name, obj);
        auto page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 100] >>"));
        page.replaceKey("/Resources", res);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        pages.addPage(QPDFPageObjectHelper(page), false);
    };
    addPage("q 20 0 0 10 0 0 cm /Im1 Do Q q 20 0 0 10 30 0 cm /Im2 Do Q q 80 0 0 10 60 0 cm /Im3 "
            "Do Q /Fm1 Do",
            {{"/Im1", rgb}, {"/Im2", indexed}, {"/Im3", mono}, {"/Fm1", form}});
    // The matrix scales the photo to the whole page, so any point of the rendered page 2 must be
    // blue.
    addPage("q 200 0 0 100 0 0 cm /Ph Do Q", {{"/Ph", dct}});
    // qpdf keeps the name's pointer until the write: the bytes must live.
    const QByteArray fileName = QFile::encodeName(path);
    QPDFWriter writer(pdf, fileName.constData());
    writer.write();
    return path;
}

} // namespace

TEST(PdfPictures, ListsAndDecodesEmbeddedImages)
{
    QTemporaryDir dir;
    PdfDocument doc(picturesPdf(dir.filePath(QStringLiteral("pictures.pdf"))));
    const auto images = ListImages(doc);
    ASSERT_EQ(images.size(), 4u) << "the form's copy of Im1 is listed once";
    struct Expected {
        int page;
        const char *name;
        // Names come back without their slash, in page order and within a page in the order of
        // their names.
        int w, h;
    } expected[] = {{1, "Im1", 2, 1}, {1, "Im2", 2, 1}, {1, "Im3", 8, 1}, {2, "Ph", 24, 16}};
    for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].page, expected[i].page) << i;
        EXPECT_EQ(images[i].name, QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(images[i].width, expected[i].w) << i;
        EXPECT_EQ(images[i].height, expected[i].h) << i;
    }
    const QImage rgb = ExtractImage(doc, 0);
    EXPECT_EQ(rgb.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(rgb.pixel(1, 0), qRgb(0, 255, 0));
    const QImage indexed = ExtractImage(doc, 1);
    EXPECT_EQ(indexed.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(indexed.pixel(1, 0), qRgb(255, 255, 0));
    const QImage mono = ExtractImage(doc, 2);
    EXPECT_EQ(mono.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(mono.pixel(7, 0), qRgb(0, 0, 0));
    const QImage photo = ExtractImage(doc, 3);
    ASSERT_EQ(photo.size(), QSize(24, 16));
    // The photo was filled with blue 200; the compression may shift it a little, so only a lower
    // bound is checked.
    EXPECT_GT(qBlue(photo.pixel(10, 8)), 180);
    // The indexes run from 0 to 3; one past the end gives a null image and not an exception.
    EXPECT_TRUE(ExtractImage(doc, 4).isNull());
}

TEST(PdfPictures, RendersPagesAtTheGivenResolution)
{
    QTemporaryDir dir;
    const QString file = picturesPdf(dir.filePath(QStringLiteral("render.pdf")));
    const QImage page = RenderPage(file, 2, 144);
    // A page of 200 by 100 points at 144 dots per inch gives 200 * 144 / 72 = 400 by 200 pixels.
    // At 72, one point is one pixel.
    ASSERT_EQ(page.size(), QSize(400, 200));
    EXPECT_GT(qBlue(page.pixel(200, 100)), 180);
    EXPECT_EQ(RenderPage(file, 1, 72).size(), QSize(200, 100));
    // The document has two pages, and unlike a wrong image index, a wrong page number is an error.
    EXPECT_THROW(RenderPage(file, 3, 72), EPdfError);
}
