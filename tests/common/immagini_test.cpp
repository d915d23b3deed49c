/*
 * Sends small pictures made on the spot through the code that attaches, converts, measures and
 * prints images, then checks the stored bytes, the files left on disk and the questions asked. The
 * fixture offers a temporary folder and a one-row dataset in memory whose FOTO field receives the
 * pictures. Passing null instead of the field makes AllegaImmagine write a JPG beside the source.
 * Bitmaps are built with a chosen resolution because their size in millimetres is derived from it.
 */
#include "../platform/image/exif_fixture.h"

#include "common/immagini.h"
#include "platform/data/client_dataset.h"
#include "platform/pdf/pdf_pictures.h"
#include "platform/system/clock.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using image::TBitmap;

namespace
{

// A ppm of 11811 stands for 300 dpi, as 11811 x 0.0254 is 299.9994, and 0 means that no resolution
// is set.
TBitmap bitmapOf(int w, int h, int32_t ppm)
{
    TBitmap b;
    b.picture = QImage(w, h, QImage::Format_RGB32);
    b.picture.fill(Qt::darkCyan);
    b.pixelsPerMetre = ppm;
    return b;
}

class PictureTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    TClientDataSet photos;
    TField *field = nullptr;

    // Leaves one posted, empty row, so the field starts out null and the dataset is in browse
    // state.
    void SetUp() override
    {
        photos.FieldDefs.Add(QStringLiteral("FOTO"), ftGraphic);
        photos.CreateDataSet();
        photos.Append();
        photos.Post();
        field = photos.FieldByName(QStringLiteral("FOTO"));
    }

    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    QString writePicture(const char *name, const char *format, int w = 30, int h = 20)
    {
        QImage picture(w, h, QImage::Format_ARGB32);
        picture.fill(QColor(200, 30, 30));
        const QString file = path(name);
        // With a null format Qt picks the encoder from the file's suffix. An existing file of that
        // name is overwritten.
        picture.save(file, format);
        return file;
    }

    QString writeBytes(const char *name, const QByteArray &bytes)
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
};

// Looks at the two opening bytes of a JPEG and no further, so a truncated file passes too.
bool isJpeg(const QByteArray &data)
{
    return data.startsWith("\xFF\xD8");
}

// A file that cannot be opened gives empty bytes, which isJpeg then rejects, so the checks fail
// rather than stop.
QByteArray contentOf(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// The tighter limit sets the factor: 300 x 200 within 210 x 297 shrinks by 0.7 to 210 x 140, and
// 200 x 400 by 0.7425 to 148.5 x 297. A picture that fits is not enlarged. A maximum of zero or
// less means no limit on that side, so with -1 and 100 the height alone halves the size.
TEST(AdattaProporzioni, ShrinksToTheMaximaKeepingTheRatio)
{
    struct Case {
        double w, h, maxW, maxH, expectedW, expectedH;
    } cases[] = {
        {300, 200, 210, 297, 210, 140}, {200, 400, 210, 297, 148.5, 297},
        {100, 100, 210, 297, 100, 100}, {300, 200, 0, 0, 300, 200},
        {300, 200, -1, 100, 150, 100},
    };
    for (const auto &c : cases) {
        // The function changes its first two arguments in place, so it works on copies.
        double w = c.w, h = c.h;
        AdattaProporzioni(w, h, c.maxW, c.maxH);
        EXPECT_DOUBLE_EQ(w, c.expectedW) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(h, c.expectedH) << c.w << "x" << c.h;
    }
}

TEST(RisoluzioneBitmap, ComesFromTheBmpHeaderWithItsDefaults)
{
    const TBitmap a4 = bitmapOf(2480, 3508, 11811);
    EXPECT_EQ(RisoluzioneBitmap(a4), 300);
    // 2480 pixels at 300 dpi are 2480 / 300 x 25.4 = 209.97 mm.
    EXPECT_NEAR(LarghezzaBitmapMM(a4), 209.97, 0.005);
    EXPECT_NEAR(AltezzaBitmapMM(a4), 297.01, 0.005);

    const TBitmap unset = bitmapOf(720, 360, 0);
    // Without a resolution this function assumes 72 dpi, so 720 pixels make 10 inches or 254 mm,
    // while the variant ending in 32 assumes 96.
    EXPECT_EQ(RisoluzioneBitmap(unset), 72);
    EXPECT_DOUBLE_EQ(LarghezzaBitmapMM(unset), 254);
    EXPECT_EQ(RisoluzioneBitmap32(unset), 96);
    EXPECT_DOUBLE_EQ(LarghezzaBitmap32MM(unset), 720 / 96.0 * 25.4);

    // A resolution that rounds to 0 dpi prints nothing rather than dividing by 0.
    const TBitmap tiny = bitmapOf(10, 10, 5);
    // 5 pixels per metre are 0.127 dpi, which rounds to 0.
    EXPECT_EQ(RisoluzioneBitmap(tiny), 0);
    EXPECT_EQ(LarghezzaBitmapMM(tiny), 0);
    EXPECT_EQ(LarghezzaBitmap32MM(tiny), 0);
}

TEST_F(PictureTest, FilesWithoutAFieldBecomeJpgBesideThem)
{
    const QString jpeg = writePicture("foto.jpeg", "JPEG");
    EXPECT_TRUE(AllegaImmagine(jpeg, nullptr));
    // A .jpeg is JPEG already and simply changes its name, so the source disappears; a .bmp or
    // .png is converted into a new file and stays.
    EXPECT_FALSE(QFile::exists(jpeg));
    EXPECT_TRUE(isJpeg(contentOf(path("foto.JPG"))));

    const QString bmp = writePicture("pianta.bmp", "BMP");
    EXPECT_TRUE(AllegaImmagine(bmp, nullptr));
    EXPECT_TRUE(QFile::exists(bmp));
    EXPECT_TRUE(isJpeg(contentOf(path("pianta.JPG"))));

    const QString png = writePicture("logo.png", "PNG");
    EXPECT_TRUE(AllegaImmagine(png, nullptr));
    QImage converted(path("logo.JPG"));
    ASSERT_FALSE(converted.isNull());
    EXPECT_EQ(converted.size(), QSize(30, 20));

    // A taken name is left alone, and so is the source.
    const QString again = writePicture("foto.jpeg", "JPEG", 5, 5);
    // The result is true although nothing was written; the old 30 x 20 picture in foto.JPG shows
    // that it was not replaced.
    EXPECT_TRUE(AllegaImmagine(again, nullptr));
    EXPECT_TRUE(QFile::exists(again));
    EXPECT_EQ(QImage(path("foto.JPG")).size(), QSize(30, 20));
    EXPECT_TRUE(script.asked().isEmpty());

    // A ".JPG" that cannot be put in place raises an error and leaves no
    // temporary file behind.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("cartella.JPG")));
    // A folder with something in it holds the target name, so the finished picture cannot take its
    // place.
    QDir(path("cartella.JPG")).mkdir(QStringLiteral("dentro"));
    const QString blocked = writePicture("cartella.bmp", "BMP");
    EXPECT_THROW(AllegaImmagine(blocked, nullptr), image::EInvalidGraphic);
    EXPECT_TRUE(QFileInfo(path("cartella.JPG")).isDir());
    // Hidden files are listed as well, so a temporary file whose name begins with a dot would be
    // noticed.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".part")),
        QStringList());
}

TEST_F(PictureTest, FieldsReceiveJpegData)
{
    for (const char *name : {"scan.bmp", "foto.jpg", "logo.png"}) {
        const QString file = writePicture(name, nullptr);
        photos.First();
        ASSERT_TRUE(AllegaImmagine(file, field)) << name;
        // The call puts the row into edit mode and posts it by itself, leaving the caller nothing
        // to save.
        EXPECT_EQ(photos.State(), dsBrowse) << name;
        EXPECT_TRUE(isJpeg(field->AsBytes())) << name;
        // ImmagineValida refuses JPEG data even though CampoInBitmap decodes it just below, so a
        // false answer does not mean the picture is unreadable.
        EXPECT_FALSE(ImmagineValida(field));
        TBitmap b;
        CampoInBitmap(field, b);
        EXPECT_EQ(b.picture.size(), QSize(30, 20)) << name;
    }
}

// PDF files and drawings go, by their extension in any case, to the dialogs
// set at start-up, with the field or without; with none set nothing is
// stored and nothing is asked.
TEST_F(PictureTest, PdfFilesAndDrawingsGoToTheirDialogs)
{
    const QString pdf = writeBytes("visura.Pdf", "%PDF-1.4");
    const QString dxf = writeBytes("pianta.dxf", "0\nSECTION");
    EXPECT_FALSE(AllegaImmagine(pdf, field));
    EXPECT_FALSE(AllegaImmagine(dxf, nullptr));

    QStringList calls;
    const auto recorder = [&](const char *dialog, bool result) {
        // dialog and result are copied because they end with the call to recorder, while calls is
        // shared by reference to collect the entries in order.
        return [&calls, dialog, result](TField *f, const QString &file) {
            calls << QStringLiteral("%1 %2 %3")
                         .arg(dialog, f ? f->FieldName() : QStringLiteral("-"),
                              QFileInfo(file).fileName());
            return result;
        };
    };
    // The handler for PDF files comes first, then the one for drawings. AllegaImmagine hands back
    // whatever the handler returns.
    RegistraServiziImmagini({recorder("pdf", true), recorder("cad", false)});
    EXPECT_TRUE(AllegaImmagine(pdf, field));
    EXPECT_TRUE(AllegaImmagine(pdf, nullptr));
    EXPECT_FALSE(AllegaImmagine(dxf, field));
    EXPECT_FALSE(AllegaImmagine(dxf, nullptr));
    // The registration outlives the test and its handlers refer to the local list, so they have to
    // be removed before it goes.
    RegistraServiziImmagini({});
    EXPECT_EQ(calls, QStringList({"pdf FOTO visura.Pdf", "pdf - visura.Pdf", "cad FOTO pianta.dxf",
                                  "cad - pianta.dxf"}));
    EXPECT_TRUE(script.asked().isEmpty());
    // Storing is left to the dialog: these handlers store nothing, so the field is still null.
    EXPECT_TRUE(field->IsNull());
}

TEST_F(PictureTest, RefusedKindsDamagedFilesAndTheDialog)
{
    // An extension that is not handled is refused with false, whereas a known one with damaged
    // content raises an error.
    EXPECT_FALSE(AllegaImmagine(writeBytes("note.txt", "testo"), field));
    EXPECT_TRUE(field->IsNull());

    EXPECT_THROW(AllegaImmagine(writeBytes("rotto.bmp", "BM non un bitmap"), field),
                 image::EInvalidGraphic);
    // The opening bytes are right but the rest is not a picture, so the content must really be
    // decoded before it is stored.
    EXPECT_THROW(AllegaImmagine(writeBytes("rotto.jpg", "\xFF\xD8 troncato"), field),
                 image::EInvalidGraphic);
    EXPECT_TRUE(field->IsNull());

    // An empty file name opens the file dialog. Cancelling it, or choosing a file that does not
    // exist, gives false without an error.
    script.cancel();
    EXPECT_FALSE(AllegaImmagine(QString(), field));
    script.choose(path("sparita.jpg"));
    EXPECT_FALSE(AllegaImmagine(QString(), field));
    script.choose(writePicture("scelta.jpg", "JPEG"));
    EXPECT_TRUE(AllegaImmagine(QString(), field));
    EXPECT_TRUE(isJpeg(field->AsBytes()));
    // One question for each of the three empty names; the calls with a name asked nothing.
    ASSERT_EQ(script.asked().size(), 3);
    EXPECT_TRUE(script.asked()[0].file.filters.first().contains(QStringLiteral("*.JPEG")));
}

TEST_F(PictureTest, BitmapFieldsAreValidAndKeepTheirResolution)
{
    // A field can be changed only while its row is being edited, and Post then stores the value.
    photos.Edit();
    field->SetAsBytes(bitmapOf(2480, 100, 11811).SaveToBmp());
    photos.Post();
    EXPECT_TRUE(ImmagineValida(field));
    TBitmap b;
    CampoInBitmap(field, b);
    EXPECT_NEAR(LarghezzaBitmapMM(b), 209.97, 0.005);

    photos.Edit();
    field->SetAsBytes("niente di leggibile");
    photos.Post();
    // For unreadable data this just answers false, while CampoInBitmap throws; it also accepts a
    // null field.
    EXPECT_FALSE(ImmagineValida(field));
    EXPECT_THROW(CampoInBitmap(field, b), image::EInvalidGraphic);
    EXPECT_FALSE(ImmagineValida(nullptr));
}

// Picture fields of tables written by the Windows platform begin with an
// 8-byte graphic header in front of the bitmap.
TEST_F(PictureTest, BitmapFieldsWithThePlatformsGraphicHeaderAreRead)
{
    const QByteArray bmp = bitmapOf(40, 30, 11811).SaveToBmp();
    // The length is given because the bytes include zeros, at which a plain literal would end.
    QByteArray header("\x01\x00\x00\x01", 4);
    const quint32 size = quint32(bmp.size());
    // Appends the bitmap's size with the lowest byte first: 0x0E36 would become 36 0E 00 00.
    for (int k = 0; k < 4; ++k)
        header += char(size >> (8 * k));
    const struct {
        QByteArray data;
        bool valid;
    } cases[] = {
        {header + bmp, true},
        {bmp, true},
        // A header whose size does not match is no header.
        {header + bmp + "x", false},
    };
    for (const auto &c : cases) {
        photos.Edit();
        field->SetAsBytes(c.data);
        photos.Post();
        EXPECT_EQ(ImmagineValida(field), c.valid) << c.data.size();
    }
    photos.Edit();
    field->SetAsBytes(header + bmp);
    photos.Post();
    TBitmap b;
    CampoInBitmap(field, b);
    EXPECT_EQ(b.Width(), 40);
    // The resolution comes from the bitmap behind the header, so skipping the 8 bytes must not
    // disturb it.
    EXPECT_EQ(b.pixelsPerMetre, 11811);

    TClientDataSet animali;
    animali.LoadFromFile(QStringLiteral(LANTICA_SAMPLES "/datapackets/animals.cds"));
    EXPECT_TRUE(ImmagineValida(animali.FieldByName(QStringLiteral("BMP"))));
    CampoInBitmap(animali.FieldByName(QStringLiteral("BMP")), b);
    EXPECT_GT(b.Width(), 0);
}

TEST_F(PictureTest, ImmagineInPdfMakesOnePageOfThePictureSize)
{
    const QString png = writePicture("tavola.png", "PNG", 200, 100);
    ASSERT_TRUE(ImmagineInPDF(png));
    EXPECT_FALSE(QFile::exists(png));
    // At 72 dpi one point is one pixel, so a picture of 200 x 100 pixels must come back as a page
    // of exactly that size.
    const QImage page = pdf::RenderPage(path("tavola.PDF"), 1, 72);
    EXPECT_EQ(page.size(), QSize(200, 100));
    EXPECT_EQ(QColor(page.pixel(100, 50)).red(), 200);

    // Sizes a point or two off a paper format keep their own size.
    for (const QSize size : {QSize(596, 841), QSize(612, 791), QSize(841, 595)}) {
        const QString near = writePicture("vicina.png", "PNG", size.width(), size.height());
        // From the second round on, vicina.PDF already exists. It has to be replaced for the size
        // to match, unlike the JPG names above, which are left alone when taken.
        ASSERT_TRUE(ImmagineInPDF(near));
        EXPECT_EQ(pdf::RenderPage(path("vicina.PDF"), 1, 72).size(), size);
    }

    const QString broken = writeBytes("rotta.bmp", "BM rotta");
    // On failure the source is kept and no partial PDF remains; the answer is false, not an
    // exception.
    EXPECT_FALSE(ImmagineInPDF(broken));
    EXPECT_TRUE(QFile::exists(broken));
    EXPECT_FALSE(QFile::exists(path("rotta.PDF")));
}

TEST_F(PictureTest, DataFotografiaPrefersTheOriginalDateAfter2000)
{
    platform::Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(15, 16)));
    // The fallback is the current day at midnight, without the 15:16 of the fixed clock.
    const QDateTime today(QDate(2026, 3, 4), QTime(0, 0));
    // One recent date of the two is enough, and then the original one wins: 2005 with an original
    // of 1998 gives the 1998 date, while 1998 with 1998 gives today. With no original, the other
    // date is used.
    struct Case {
        const char *dateTime, *original;
        QDateTime expected;
    } cases[] = {
        {"2005:06:07 08:09:10", "1998:01:02 03:04:05",
         QDateTime(QDate(1998, 1, 2), QTime(3, 4, 5))},
        {"1998:06:07 08:09:10", "1998:01:02 03:04:05", today},
        {"2005:06:07 08:09:10", "", QDateTime(QDate(2005, 6, 7), QTime(8, 9, 10))},
        {"1999:06:07 08:09:10", "2012:01:02 03:04:05",
         QDateTime(QDate(2012, 1, 2), QTime(3, 4, 5))},
        {"", "", today},
    };
    for (const auto &c : cases) {
        const QString file = path("foto.jpg");
        writeExifJpeg(file, c.dateTime, c.original);
        EXPECT_EQ(DataFotografia(file), c.expected) << c.dateTime << " / " << c.original;
    }
    EXPECT_EQ(DataFotografia(path("assente.jpg")), today);
    // The fixed time is not tied to the fixture, so it would carry over into later tests.
    platform::Clock::reset();
}
