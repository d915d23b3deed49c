/*
 * Checks that a picture placed in a floating RTF shape ends up in the document as an inline
 * picture at the shape's anchor. The first test builds small RTF strings by hand, reads each into
 * its own document with readRtf, and compares the plain text and the kinds of the pictures found.
 * The second has LibreOffice convert an HTML page to RTF, so it needs that program installed, and
 * then checks the size, a pixel and the text that come back.
 */
#include "platform/office/office_converter.h"
#include "platform/richtext/rich_text_units.h"
#include "platform/richtext/rtf_reader.h"

#include "metafile_fixtures.h"
#include "rich_text_test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

using namespace richtext;
using namespace richtext_test;

namespace
{

// The PNG is encoded in memory through the buffer; hex digits are the form in which \pict carries
// its data by default.
QByteArray pngHex(QColor colour)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

QByteArray pict(const QByteArray &kind, const QByteArray &hex)
{
    // Goal sizes are in twips, 1440 to the inch: 1200 by 600 is 80 by 40 pixels at 96 dpi, the
    // same 2:1 shape as the 8 by 4 image.
    return "{\\pict\\" + kind + "\\picwgoal1200\\pichgoal600 " + hex + "}";
}

struct ShapeCase {
    const char *name;
    QByteArray rtf;
    const char *text;
    std::vector<QByteArray> kinds; // of the pictures read, in order
};

TEST(RtfShapes, FloatingPictureIsReadWhereTheShapeIsAnchored)
{
    const QByteArray red = pngHex(Qt::red);
    // The \shpinst group is left open, so that a case can add its own properties and must then
    // close it. In the first case the four braces before "dopo" close \sv, \sp, \shpinst and \shp.
    const QByteArray instructions =
        "{\\*\\shpinst\\shpleft0\\shptop0\\shpright1200\\shpbottom600\\shpwr3"
        "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn wzName}{\\sv Immagine 1}}";
    // The bytes EF BF BC are U+FFFC, the character that holds a picture's place in the text. The
    // literal is split before "dopo" because a hex escape swallows the hex digits that follow it,
    // and d is one. In these cases a \shprslt copy counts only when the shape has no picture of
    // its own; otherwise the text would hold one picture too many. Two bytes of data such as ffd8
    // are enough, as only the kind is compared.
    const ShapeCase cases[] = {
        {"picture as LibreOffice writes it",
         "{\\rtf1 Prima {\\shp" + instructions + "{\\sp{\\sn pib}{\\sv " + pict("pngblip", red) +
             "}}}}dopo}",
         "Prima \xEF\xBF\xBC"
         "dopo",
         {"pngblip"}},
        {"picture with Word's copy for older readers",
         "{\\rtf1 Prima {\\shp" + instructions + "{\\sp{\\sn pib}{\\sv " + pict("pngblip", red) +
             "}}}{\\shprslt{\\*\\do\\dobxcolumn\\dodhgt1}" + pict("wmetafile8", "0100") + "}}dopo}",
         "Prima \xEF\xBF\xBC"
         "dopo",
         {"pngblip"}},
        {"picture fill",
         "{\\rtf1 Prima {\\shp" + instructions + "{\\sp{\\sn fillBlip}{\\sv " +
             pict("pngblip", red) + "}}}}dopo}",
         "Prima \xEF\xBF\xBC"
         "dopo",
         {"pngblip"}},
        {"shape without a picture shows its copy",
         "{\\rtf1 Prima {\\shp" + instructions + "}{\\shprslt " + pict("emfblip", emf(0).toHex()) +
             "}}dopo}",
         "Prima \xEF\xBF\xBC"
         "dopo",
         {"emfblip"}},
        {"pictures of a group of shapes",
         "{\\rtf1 Prima {\\shpgrp{\\*\\shpinst{\\sp{\\sn groupLeft}{\\sv 0}}{\\shp" + instructions +
             "{\\sp{\\sn pib}{\\sv " + pict("pngblip", red) + "}}}}{\\shp" + instructions +
             "{\\sp{\\sn pib}{\\sv " + pict("jpegblip", "ffd8") + "}}}}}{\\shprslt " +
             pict("wmetafile8", "0100") + "}}dopo}",
         "Prima \xEF\xBF\xBC\xEF\xBF\xBC"
         "dopo",
         {"pngblip", "jpegblip"}},
        {"picture of another property is not the shape's",
         "{\\rtf1 Prima {\\shp" + instructions + "{\\sp{\\sn pibThumb}{\\sv " +
             pict("pngblip", red) + "}}}}dopo}",
         "Prima dopo",
         {}},
    };
    for (const ShapeCase &c : cases) {
        QTextDocument doc;
        readRtf(&doc, c.rtf);
        // These checks are not fatal, so a failing case does not hide the ones after it.
        EXPECT_EQ(doc.toPlainText().toStdString(), c.text) << c.name;
        std::vector<QByteArray> kinds;
        for (const QTextImageFormat &p : pictures(doc))
            kinds.push_back(p.property(PictureKind).toByteArray());
        EXPECT_EQ(kinds, c.kinds) << c.name;
    }
}

// A floating picture in RTF that LibreOffice itself writes.
TEST(RtfShapes, FloatingPictureFromLibreOffice)
{
    if (office::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("figura.png"))));
    const QString html = dir.filePath(QStringLiteral("mobile.html"));
    // The converter works on a copy of the page elsewhere: the picture is
    // named by its full address.
    const QByteArray picture =
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("figura.png"))).toEncoded();
    // The align attribute makes the picture float beside the text. Its 80 pixels, at 15 twips
    // each, are the 1200 twips expected below.
    ASSERT_TRUE(writeFile(html, "<html><body><p><img src=\"" + picture +
                                    "\" align=\"left\" width=\"80\" height=\"40\">Testo "
                                    "accanto alla figura.</p></body></html>"));
    const QString rtf = dir.filePath(QStringLiteral("mobile.rtf"));
    QString error;
    ASSERT_TRUE(office::convertDocument(html, rtf, &error)) << error.toStdString();
    const QByteArray bytes = readFile(rtf);
    // Guards the premise: with a plain inline picture the checks below could pass without reaching
    // the code for shapes.
    ASSERT_TRUE(bytes.contains("\\shpinst"))
        << "LibreOffice no longer writes the picture as a shape";
    QTextDocument doc;
    readRtf(&doc, bytes);
    const auto pics = pictures(doc);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(unitsToTwips(&doc, pics[0].width()), 1200);
    // The format names the picture, and the pixels are looked up under that name among the
    // document's resources. A missing one would give a null image and fail the colour check.
    const QImage shown =
        doc.resource(QTextDocument::ImageResource, QUrl(pics[0].name())).value<QImage>();
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::blue));
    EXPECT_TRUE(doc.toPlainText().contains(QLatin1String("Testo accanto alla figura.")));
}

} // namespace
