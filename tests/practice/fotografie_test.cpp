/*
 * Checks how photos are resized, turned upright, imported and read back, using real picture files
 * in the archive folder. The jpeg helper builds pictures with a chosen size, resolution and
 * orientation, and scrivi stores them under the numbered names that tie a file to its row in
 * ClientDataSetDOCFOTO. Commands that open dialogs run to their end inside one call, so their
 * answers are queued in dialoghi beforehand, in the order the dialogs will appear.
 */
#include "practice/attachments/fotografie.h"

#include "platform/image/bitmap.h"

#include "practice/attachments/allegati.h"
#include "practice/rows/operazioni_righe.h"
#include "pratica_vista_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace
{

using platform::Button;

// A JPEG of the given size and resolution; orientation > 0 adds the EXIF
// orientation tag.
QByteArray jpeg(QSize size, int dpi, int orientation = 0)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // A mark at the top left tells which way the picture was turned.
    for (int y = 0; y < size.height() / 4; ++y)
        for (int x = 0; x < size.width() / 4; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    // With dpi 0 the picture keeps the resolution QImage gives it by default.
    if (dpi > 0) {
        // An inch is 0.0254 metres and the 0.5 rounds to the nearest whole: 96 dpi gives 3779.5,
        // stored as 3780.
        picture.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
        picture.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 95);
    if (orientation > 0) {
        // One IFD entry: tag 0x0112 (orientation), SHORT, one value.
        QByteArray exif("Exif\0\0II\x2A\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
        // The orientation is the low byte of a four-byte value field, so three zeros complete it;
        // the other four are the offset of the next IFD, where zero means none.
        exif.append(char(orientation)).append(QByteArray(7, '\0'));
        // The segment length is written high byte first and counts its own two bytes but not the
        // marker: 24 + 1 + 7 = 32 bytes of EXIF give 34.
        QByteArray app1("\xFF\xE1", 2);
        app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xFF));
        // Offset 2 is just after the marker that opens every JPEG.
        data.insert(2, app1 + exif);
    }
    return data;
}

class FotografieTest : public PraticaInVista
{
protected:
    QString scrivi(const QString &nome, const QByteArray &dati)
    {
        const QString path = pratica.cArchivioPath + u'/' + nome;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is flushed and closed when f goes out of scope, so a caller can read the path
        // straight away.
        f.write(dati);
        return path;
    }
    // Gives the size as stored, without applying any orientation.
    QSize dimensione(const QString &path) { return QImageReader(path).size(); }
    // Adds only the row; the picture file has to be written separately with scrivi.
    void foto(bool paginaIntera = false)
    {
        TClientDataSet &d = pratica.ClientDataSetDOCFOTO;
        d.Append();
        d.FieldByName("ORDINE")->SetAsInteger(d.RecordCount() + 1);
        d.FieldByName("PAGINAINTERA")->SetAsBoolean(paginaIntera);
        d.Post();
    }
};

TEST_F(FotografieTest, APhotoBecomes150MillimetresWideAtItsResolution)
{
    // 150 mm are 5.9055 inches: times 96 is 566.9 and times 300 is 1771.7, both cut to whole
    // pixels. At 72 dpi the expected width is twice the plain 425.2, and a picture made with dpi 0
    // is expected to come out as at 96.
    const struct {
        int dpi;
        int larghezza;
    } casi[] = {{72, 850}, {96, 566}, {300, 1771}, {0, 566}};
    for (const auto &c : casi) {
        // The same name is written anew for each case, so no case starts from a picture already
        // resized.
        const QString path = scrivi(QStringLiteral("$DOC$001.JPG"), jpeg({2000, 1000}, c.dpi));
        ASSERT_TRUE(AdattaFotografia(path));
        const QSize size = dimensione(path);
        EXPECT_EQ(size.width(), c.larghezza) << c.dpi;
        EXPECT_EQ(size.height(), c.larghezza / 2) << c.dpi;
        EXPECT_FALSE(QFile::exists(pratica.cArchivioPath + QStringLiteral("/$DOC$001.BMP")));
    }
    EXPECT_FALSE(AdattaFotografia(pratica.cArchivioPath + QStringLiteral("/$DOC$002.JPG")));
}

TEST_F(FotografieTest, APhotoIsTurnedUprightBeforeItIsResized)
{
    // Orientation 6: the camera was turned a quarter clockwise.
    const QString path = scrivi(QStringLiteral("$DOC$001.JPG"), jpeg({200, 100}, 96, 6));
    ASSERT_TRUE(AdattaFotografia(path));
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage upright = reader.read();
    // Upright, the picture is 100 by 200, so it is enlarged to the full width. The height is 1133
    // and not 2 * 566 = 1132, which fits 2 * 566.93 = 1133.86 cut only at the end.
    EXPECT_EQ(upright.size(), QSize(566, 1133));
    // The mark went from the top left to the top right, and stays there
    // whatever a viewer does with the orientation: the file has none.
    EXPECT_LT(qRed(upright.pixel(upright.width() - 20, 20)), 64);
    // The limits 64 and 192 leave room for JPEG loss and blur. The mark covers a quarter of each
    // side, about 141 by 283 pixels, so a point 20 from the corner lies well inside it.
    EXPECT_GT(qRed(upright.pixel(20, 20)), 192);
    QImageReader plain(path);
    plain.setAutoTransform(false);
    EXPECT_EQ(plain.size(), QSize(566, 1133));
}

TEST_F(FotografieTest, ResizingAllPhotosSkipsFullPagesAndAlwaysEnds)
{
    foto();
    foto(true);
    foto();
    scrivi(QStringLiteral("$DOC$001.JPG"), jpeg({1000, 500}, 300));
    scrivi(QStringLiteral("$DOC$002.JPG"), jpeg({1000, 500}, 300));
    scrivi(QStringLiteral("$DOC$003.JPG"), "not a picture");
    pratica.ClientDataSetDOCFOTO.First();
    // Leaves the cursor on the second row, where it must be again after the run, even though the
    // third photo fails.
    pratica.ClientDataSetDOCFOTO.Next();
    QList<std::pair<int, int>> passi;
    pratica.Vista.Avanzamento = [&passi](int n, int max) { passi.append({n, max}); };
    dialoghi.press(Button::Yes); // the question
    dialoghi.press(Button::OK);  // "Operazione completata"
    dialoghi.press(Button::OK);  // the unreadable photo
    MenuItemADATTAMENTOFOTOClick(pratica);
    const auto messaggi = dialoghi.messages();
    ASSERT_EQ(messaggi.size(), 3);
    // No is the default, so an unthinking Enter doesn't resize every photo.
    EXPECT_EQ(messaggi[0].message.defaultButton, Button::No);
    EXPECT_EQ(messaggi[1].message.text, QStringLiteral("Operazione completata."));
    EXPECT_EQ(dimensione(pratica.cArchivioPath + QStringLiteral("/$DOC$001.JPG")).width(), 1771);
    EXPECT_EQ(dimensione(pratica.cArchivioPath + QStringLiteral("/$DOC$002.JPG")).width(), 1000);
    EXPECT_EQ(pratica.ClientDataSetDOCFOTO.FieldByName("IDUNICO")->AsInteger(), 2);
    ASSERT_FALSE(passi.isEmpty());
    // The maximum is 3, so the full-page photo counts in the progress although it is skipped.
    EXPECT_EQ(passi.front(), std::make_pair(0, 3));
    EXPECT_LT(passi.back().first, 0) << "the bar is hidden after the error too";
}

TEST_F(FotografieTest, AStoredPictureBecomesTheRowsJpegPhoto)
{
    foto();
    const QString fuori = folder(QStringLiteral("fuori"));
    QImage png(300, 150, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    ASSERT_TRUE(png.save(fuori + QStringLiteral("/pianta.png")));
    // The photo page must be shown with the focus on the photos, as the append action is shared
    // and works on what is in view.
    mostra("cxTabSheetDOCUMENTAZIONEFOTO", FuocoPratica::Foto);
    dialoghi.choose(fuori + QStringLiteral("/pianta.png"));
    // Declines the resizing offered after the import.
    dialoghi.press(Button::No);
    ActionAppendiExecute(pratica);
    const QString photo = FileFotografia(pratica.cArchivioPath, 1);
    ASSERT_FALSE(photo.isEmpty());
    EXPECT_EQ(dimensione(photo), QSize(300, 150)) << "not resized after No";
    EXPECT_FALSE(QFile::exists(pratica.cArchivioPath + QStringLiteral("/$DOC$001.png")));
    EXPECT_EQ(pratica.ClientDataSetDOCFOTO.FieldByName("DATA")->AsDateTime().date(),
              kAdesso.date());
}

TEST_F(FotografieTest, TheCoverPictureIsReadAsABitmapOrElseAsAJpeg)
{
    TClientDataSet &opzioni = pratica.ClientDataSetOPZIONISTAMPA;
    // A field can be edited only on an existing record, so one is added if the options are empty.
    if (opzioni.IsEmpty()) {
        opzioni.Append();
        opzioni.Post();
    }
    EXPECT_TRUE(ImmagineFrontespizio(pratica).isNull());
    QImage red(30, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    image::TBitmap bitmap;
    bitmap.picture = red;
    const struct {
        const char *what;
        QByteArray data;
        QSize size;
    } casi[] = {{"bitmap", bitmap.SaveToBmp(), {30, 20}},
                {"jpeg", jpeg({64, 48}, 96), {64, 48}},
                {"neither", "not a picture", QSize(0, 0)}};
    for (const auto &c : casi) {
        opzioni.Edit();
        opzioni.FieldByName("IMMAGINEFSPZ")->SetAsBytes(c.data);
        opzioni.Post();
        EXPECT_EQ(ImmagineFrontespizio(pratica).size(), c.size) << c.what;
    }
    // The field still holds the unreadable bytes of the last case.
    EXPECT_TRUE(ImmagineFrontespizio(pratica).isNull()) << "a damaged picture shows nothing";
}

} // namespace
