/*
 * Checks how metafile pictures are cleaned, unpacked and drawn, and how they behave inside an RTF
 * document. The metafiles are built from records and go through sanitizeWindowsMetafile,
 * embeddedEnhancedMetafile or drawMetafilePicture; the tests then look at the record functions
 * that remain or at the colour of chosen pixels. The RTF tests put such bytes into a \pict group,
 * read it with readRtf and ask the document for the image resource under the picture's name. Where
 * LibreOffice and pdftoppm are installed, one drawing is also compared with LibreOffice's own.
 */
#include "platform/office/office_converter.h"
#include "platform/richtext/child_process_draw.h"
#include "platform/richtext/metafile_check.h"
#include "platform/richtext/metafile_picture.h"
#include "platform/richtext/rich_text_units.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include "metafile_fixtures.h"
#include "rich_text_test_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

#include <unistd.h>

using namespace richtext;
using namespace richtext_test;
using namespace std::chrono_literals;

namespace
{

QImage filled(QColor colour)
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// draw runs in the child process, so it may crash or hang without ending the test program; drawn
// says whether an image must come back.
struct ChildCase {
    const char *name;
    std::function<QImage()> draw;
    bool drawn;
};

TEST(ChildProcessDraw, ImageComesBackAndFailuresGiveNone)
{
    const ChildCase cases[] = {
        {"image", [] { return filled(Qt::red); }, true},
        {"null image", [] { return QImage(); }, false},
        {"segmentation fault",
         [] {
             std::raise(SIGSEGV);
             return filled(Qt::red);
         },
         false},
        {"abort", []() -> QImage { std::abort(); }, false},
        {"exit with an error", []() -> QImage { ::_exit(3); }, false},
        {"endless loop",
         []() -> QImage {
             for (;;)
                 std::this_thread::yield();
         },
         false},
    };
    for (const ChildCase &c : cases) {
        QElapsedTimer timer;
        timer.start();
        const QImage image = drawInChildProcess(c.draw, 500ms);
        EXPECT_EQ(!image.isNull(), c.drawn) << c.name;
        EXPECT_LT(timer.elapsed(), 3000) << c.name;
        if (c.drawn) {
            EXPECT_EQ(image.size(), QSize(8, 6));
            // The last pixel of an 8 by 6 image, which would be wrong if the tail of the pixel
            // data were lost on the way back.
            EXPECT_EQ(image.pixelColor(7, 5), QColor(Qt::red));
        }
    }
}

// The functions of the records after the header, in order.
std::vector<int> recordFunctions(const QByteArray &metafile)
{
    std::vector<int> out;
    // Records begin after the 18-byte header. Each starts with its length in 16-bit words, held in
    // four bytes, and its function number in the next two, so six bytes must be left to read one.
    // A length of 5 moves on by 10 bytes.
    for (qsizetype at = 18; at + 6 <= metafile.size();) {
        const quint32 words = qFromLittleEndian<quint32>(metafile.constData() + at);
        out.push_back(qFromLittleEndian<quint16>(metafile.constData() + at + 4));
        // A record can't be shorter than its own three-word head, and a length of 0 would keep the
        // loop on the same spot for ever. The function is already in the list by then.
        if (words < 3)
            break;
        at += qsizetype(words) * 2;
    }
    return out;
}

struct SanitizeCase {
    const char *name;
    WmfRecord record;
    bool kept;
};

TEST(SanitizeWindowsMetafile, RecordsThatWouldHurtTheLibraryAreLeftOut)
{
    // Several damaged records stand beside a sound one of the same function, so that a filter
    // dropping the function altogether would fail. Three polygon points of four bytes fill the 12
    // bytes given, while 500 points would need 2000 and only 4 follow. In the clipped text, option
    // 4 puts an eight-byte rectangle before AB; it begins with zero bytes, so taking it for the
    // text would look like a leading NUL.
    const SanitizeCase cases[] = {
        {"text starting with NUL",
         {0x0521, le16(2) + QByteArray("\0A", 2) + le16(5) + le16(5)},
         false},
        {"text", {0x0521, le16(2) + QByteArray("AB", 2) + le16(5) + le16(5)}, true},
        {"text longer than its record", {0x0521, le16(40) + QByteArray("AB", 2) + le16(5)}, false},
        {"extended text starting with NUL",
         {0x0A32, le16(5) + le16(5) + le16(2) + le16(0) + QByteArray("\0A", 2)},
         false},
        {"extended text clipped",
         {0x0A32,
          le16(5) + le16(5) + le16(2) + le16(4) + le16(0) + le16(0) + le16(9) + le16(9) + "AB"},
         true},
        {"pattern brush whose bitmap header gives size 0",
         {0x0142, le16(5) + le16(0) + dib(0)},
         false},
        {"pattern brush", {0x0142, le16(5) + le16(0) + dib(40)}, true},
        {"bitmap larger than its record", {0x0F43, QByteArray(22, '\0') + dib(40).left(42)}, false},
        {"stretched bitmap", {0x0F43, QByteArray(22, '\0') + dib(40)}, true},
        {"object past the object table", {0x012D, le16(300)}, false},
        {"polygon with more points than its record",
         {0x0324, le16(500) + le16(1) + le16(1)},
         false},
        {"polygon", {0x0324, le16(3) + QByteArray(12, '\1')}, true},
        {"rectangle without its corners", {0x041B, le16(1)}, false},
    };
    for (const SanitizeCase &c : cases) {
        std::vector<WmfRecord> records = wmfSetup();
        records.push_back(c.record);
        records.push_back(wmfRectangle());
        const std::vector<int> functions = recordFunctions(sanitizeWindowsMetafile(wmf(records)));
        std::vector<int> expected = {0x020B, 0x020C, 0x02FC, 0x012D};
        if (c.kept)
            expected.push_back(c.record.function);
        // The closing rectangle and the end record. The rectangle without corners has the same
        // function number, so in that case exactly one 0x041B may remain.
        expected.insert(expected.end(), {0x041B, 0});
        EXPECT_EQ(functions, expected) << c.name;
    }
}

TEST(SanitizeWindowsMetafile, TruncatedFileEndsAtItsLastWholeRecord)
{
    std::vector<WmfRecord> records = wmfSetup();
    records.push_back(wmfRectangle());
    const QByteArray whole = wmf(records, false);
    const std::vector<int> functions = recordFunctions(sanitizeWindowsMetafile(whole.chopped(4)));
    // The four missing bytes cut into the rectangle, so 0x041B is gone, and the list still ends
    // with the 0 of an end record.
    EXPECT_EQ(functions, (std::vector<int>{0x020B, 0x020C, 0x02FC, 0x012D, 0}));
    EXPECT_TRUE(sanitizeWindowsMetafile("not a metafile at all").isEmpty());
    EXPECT_TRUE(sanitizeWindowsMetafile(whole.left(10)).isEmpty());
}

TEST(EmbeddedEnhancedMetafile, WordsCopyIsFoundWholeOrNotAtAll)
{
    const QByteArray picture = emf(0x0000FF);
    EXPECT_EQ(embeddedEnhancedMetafile(wmfCarryingEmf(picture, {})), picture);
    EXPECT_EQ(embeddedEnhancedMetafile(wmfCarryingEmf(picture, {}, 1000)), picture);
    // A chunk lost: the EMF is incomplete and not used.
    QByteArray damaged = wmfCarryingEmf(picture, {});
    // Searching from one past the first match finds the second chunk. With the first one left
    // intact, the damage shows only to code that checks that the whole picture arrived.
    const qsizetype second = damaged.indexOf("WMFC", damaged.indexOf("WMFC") + 1);
    damaged[second] = 'X';
    EXPECT_TRUE(embeddedEnhancedMetafile(damaged).isEmpty());
    EXPECT_TRUE(embeddedEnhancedMetafile(wmf(wmfSetup())).isEmpty());
    EXPECT_TRUE(isWellFormedEnhancedMetafile(picture));
    EXPECT_FALSE(isWellFormedEnhancedMetafile(picture.chopped(8)));
    EXPECT_FALSE(isWellFormedEnhancedMetafile(wmf(wmfSetup())));
}

QColor centre(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

struct DrawCase {
    const char *name;
    QByteArray kind;
    QByteArray data;
    QColor centre; // invalid: not drawn
    bool whiteAround = false;
};

TEST(DrawMetafilePicture, DamagedPicturesStillDrawWhatTheyCan)
{
    std::vector<WmfRecord> damaged = wmfSetup();
    damaged.push_back({0x0142, le16(5) + le16(0) + dib(0)}); // crashed the library
    damaged.push_back({0x012D, le16(1)});
    damaged.push_back({0x012D, le16(300)}); // made the library give up
    damaged.push_back({0x0324, le16(500) + le16(1) + le16(1)});
    // Object 0 is the brush from the setup. Selecting it again after the bad selections makes the
    // rectangle as black as in the undamaged picture.
    damaged.push_back({0x012D, le16(0)});
    damaged.push_back(wmfRectangle());
    std::vector<WmfRecord> plain = wmfSetup();
    plain.push_back(wmfRectangle());
    // Colours are Windows values with red in the lowest byte: 0x0000FF is red and 0xFF0000 blue.
    // The last case holds a sound WMF, so it is refused for its kind alone.
    const DrawCase cases[] = {
        {"wmf", "wmetafile", wmf(plain), Qt::black, true},
        {"damaged wmf", "wmetafile", wmf(damaged), Qt::black, true},
        {"emf", "emfblip", emf(0x0000FF), Qt::red, true},
        // Word's fallback beside an EMF draws nothing of its own.
        {"wmf carrying an emf", "wmetafile", wmfCarryingEmf(emf(0xFF0000), wmfSetup()), Qt::blue,
         true},
        {"emf cut short", "emfblip", emf(0x0000FF).left(100), QColor()},
        {"no metafile", "wmetafile", QByteArray(200, '\x5a'), QColor()},
        {"not a metafile kind", "pngblip", wmf(plain), QColor()},
    };
    for (const DrawCase &c : cases) {
        const QImage image = drawMetafilePicture(c.kind, c.data, QSize(100, 100));
        ASSERT_EQ(!image.isNull(), c.centre.isValid()) << c.name;
        if (c.centre.isValid()) {
            EXPECT_EQ(centre(image), c.centre) << c.name;
            if (c.whiteAround) {
                EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)) << c.name;
            }
        }
    }
}

// Where the red pixels of the image lie.
QRect redArea(const QImage &image, QRect within)
{
    // Starts as a null rectangle, and uniting with one gives the other operand, so the first red
    // pixel sets the area. With no red pixel it stays null. The result is a bounding box and may
    // enclose pixels of other colours.
    QRect area;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.red() > 200 && p.green() < 80 && p.blue() < 80)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// A WMF whose drawing leaves margins in its window keeps them, as
// LibreOffice draws it: the drawing is not stretched over the picture.
TEST(DrawMetafilePicture, WindowMarginsAreKeptAsLibreOfficeDrawsThem)
{
    std::vector<WmfRecord> records = wmfSetup();
    // Takes the place of the setup's brush at the same index, so the record that selects the brush
    // still comes after it.
    records[2] = {0x02FC, le16(0) + le32(0x0000FF) + le16(0)};              // red brush
    // The record stores bottom, right, top and left in that order.
    records.push_back({0x041B, le16(60) + le16(60) + le16(40) + le16(40)}); // 40,40 - 60,60
    const QByteArray picture = wmf(records);
    const QImage ours = drawMetafilePicture("wmetafile", picture, QSize(100, 100));
    ASSERT_FALSE(ours.isNull());
    const QRect drawn = redArea(ours, ours.rect());
    // Stretched over the picture, the red area would reach from about 0 to 99; kept in its window
    // it stays within two pixels of 41 to 59.
    EXPECT_NEAR(drawn.left(), 41, 2);
    EXPECT_NEAR(drawn.right(), 59, 2);
    EXPECT_NEAR(drawn.top(), 41, 2);
    EXPECT_NEAR(drawn.bottom(), 59, 2);

    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (office::officeProgram().isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "LibreOffice or pdftoppm is not installed: not compared with LibreOffice";
    // The picture, 1500 twips square (100 pixels at 96 dpi), at the page's
    // top left margin of 1134 twips.
    QTemporaryDir dir;
    const QString rtf = dir.filePath(QStringLiteral("figura.rtf"));
    // \picw and \pich are in hundredths of a millimetre: 1500 twips are 1500 / 1440 * 25.4 = 26.46
    // mm, hence 2646.
    ASSERT_TRUE(writeFile(rtf, "{\\rtf1\\ansi\\paperw11906\\paperh16838\\margl1134\\margt1134 "
                               "{\\pict\\wmetafile8\\picw2646\\pich2646\\picwgoal1500"
                               "\\pichgoal1500 " +
                                   picture.toHex() + "}\\par}"));
    const QString pdf = dir.filePath(QStringLiteral("figura.pdf"));
    QString error;
    ASSERT_TRUE(office::convertDocument(rtf, pdf, &error)) << error.toStdString();
    const QString png = dir.filePath(QStringLiteral("pagina"));
    // -singlefile leaves the page number out of the output name, so the image is exactly
    // pagina.png.
    ASSERT_EQ(QProcess::execute(pdftoppm,
                                {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                 QStringLiteral("-singlefile"), pdf, png}),
              0);
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // At 96 dpi a pixel is 15 twips, so the margin is 75.6 pixels, rounded to 76. The shift below
    // brings the page's area into the picture's own coordinates.
    const QPoint origin(qRound(1134 / 15.0), qRound(1134 / 15.0));
    const QRect theirs = redArea(page, QRect(origin, QSize(100, 100))).translated(-origin);
    EXPECT_NEAR(drawn.left(), theirs.left(), 3);
    EXPECT_NEAR(drawn.right(), theirs.right(), 3);
    EXPECT_NEAR(drawn.top(), theirs.top(), 3);
    EXPECT_NEAR(drawn.bottom(), theirs.bottom(), 3);
}

QByteArray rtfWithPicture(const QByteArray &kind, const QByteArray &data)
{
    return "{\\rtf1\\ansi Prima {\\pict\\" + kind +
           "\\picw2646\\pich2646\\picwgoal1500\\pichgoal1500 " + data.toHex() + "} dopo\\par}";
}

TEST(RtfPictures, PictureThatCannotBeDrawnShowsItsBoxAndKeepsItsBytes)
{
    const QByteArray garbage = emf(0x0000FF).left(120);
    QTextDocument doc;
    readRtf(&doc, rtfWithPicture("emfblip", garbage));
    const auto pics = pictures(doc);
    ASSERT_EQ(pics.size(), 1u);
    // The bytes must outlive a failed drawing, or saving the document would lose the picture.
    EXPECT_EQ(pics[0].property(PictureData).toByteArray(), garbage);
    const QImage shown =
        doc.resource(QTextDocument::ImageResource, QUrl(pics[0].name())).value<QImage>();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(centre(shown), QColor(Qt::white));
    QTextDocument again;
    readRtf(&again, writeRtf(&doc));
    ASSERT_EQ(pictures(again).size(), 1u);
    EXPECT_EQ(pictures(again)[0].property(PictureData).toByteArray(), garbage);
}

TEST(RtfPictures, EnhancedMetafileIsDrawnWhenShown)
{
    QTextDocument doc;
    readRtf(&doc, rtfWithPicture("emfblip", emf(0x00FF00)));
    const auto pics = pictures(doc);
    ASSERT_EQ(pics.size(), 1u);
    const QImage shown =
        doc.resource(QTextDocument::ImageResource, QUrl(pics[0].name())).value<QImage>();
    EXPECT_EQ(centre(shown), QColor(Qt::green));
}

// A document read again lets go of the pictures it held.
TEST(RtfPictures, ReadingAgainForgetsThePreviousPictures)
{
    QTextDocument doc;
    readRtf(&doc, rtfWithPicture("emfblip", emf(0x00FF00)));
    const QString first = pictures(doc).at(0).name();
    readRtf(&doc, rtfWithPicture("emfblip", emf(0x0000FF)));
    const QString second = pictures(doc).at(0).name();
    // The names have to differ: had the second reading used the first name again, this lookup
    // would find the new picture.
    EXPECT_TRUE(doc.resource(QTextDocument::ImageResource, QUrl(first)).isNull());
    EXPECT_EQ(centre(doc.resource(QTextDocument::ImageResource, QUrl(second)).value<QImage>()),
              QColor(Qt::red));
}

// Reading takes the pictures' sizes only; drawing waits until the document
// is shown, so reading many metafiles costs far less than drawing them.
TEST(RtfPictures, ReadingDoesNotDrawMetafiles)
{
    const QByteArray rtf = readFile(QStringLiteral(LANTICA_SAMPLES "/rtf/wmf.rtf"));
    ASSERT_FALSE(rtf.isEmpty());
    QElapsedTimer timer;
    timer.start();
    QTextDocument doc;
    readRtf(&doc, rtf);
    const qint64 reading = timer.restart();
    const auto pics = pictures(doc);
    ASSERT_EQ(pics.size(), 40u);
    for (const QTextImageFormat &p : pics)
        EXPECT_FALSE(
            doc.resource(QTextDocument::ImageResource, QUrl(p.name())).value<QImage>().isNull());
    const qint64 drawing = timer.elapsed();
    // A ratio depends less on the machine than a limit in milliseconds: with 200 ms of drawing,
    // reading must stay under 50 ms.
    EXPECT_LT(reading * 4, drawing) << reading << " ms reading, " << drawing << " ms drawing";
}

} // namespace
