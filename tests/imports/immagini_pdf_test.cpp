#include "pdf_immagini_fixture.h"

#include "../support/peer_files.h"

#include "common/immagini.h"
#include "common/messaggi.h"
#include "imports/pictures/immagini_pdf.h"
#include "imports/pictures/immagini_pdf_form.h"
#include "imports/registra_immagini.h"
#include "platform/data/client_dataset.h"
#include "platform/pdf/pdf_pictures.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace
{

void quandoAperto(std::function<void(TExtractImagesFromPDFForm &)> act)
{
    QTimer::singleShot(0, [act] {
        auto *form = qobject_cast<TExtractImagesFromPDFForm *>(QApplication::activeModalWidget());
        if (!form) {
            quandoAperto(act);
            return;
        }
        act(*form);
    });
}

const std::string kCcitt = "<< /Type /XObject /Subtype /Image /Width 30 /Height 30 /ColorSpace "
                           "/DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode >>";

class PdfPicturesTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    TClientDataSet photos;
    TField *field = nullptr;

    void SetUp() override
    {
        RegistraImmaginiImportate();
        photos.FieldDefs.Add(QStringLiteral("FOTO"), ftGraphic);
        photos.CreateDataSet();
        photos.Append();
        photos.Post();
        field = photos.FieldByName(QStringLiteral("FOTO"));
    }
    void TearDown() override { RegistraServiziImmagini({}); }

    QString pdf(const char *name, const std::vector<PaginaFixture> &pages)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        scriviPdfImmagini(path, pages);
        return path;
    }

    // Three pages: an RGB, an indexed and a fax-encoded picture; a picture
    // too narrow and one just large enough; nothing.
    QString misto()
    {
        ImmagineFixture indexed{
            "<< /Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace [/Indexed "
            "/DeviceRGB 1 <00FF00FF0000>] /BitsPerComponent 8 /Filter /FlateDecode >>",
            flate(std::string(256, '\1'))};
        return pdf("misto.pdf", {{{immagineRgb(20, 20, Qt::blue), indexed, {kCcitt, "\0\0\0"}}},
                                 {{immagineRgb(10, 400, Qt::red), immagineJpeg(11, 11, Qt::green)}},
                                 {}});
    }

    QImage inCampo() const
    {
        QImage stored;
        stored.loadFromData(field->AsBytes(), "JPEG");
        return stored;
    }
};

bool vicino(QRgb pixel, QColor colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 40 &&
           std::abs(qGreen(pixel) - colour.green()) < 40 &&
           std::abs(qBlue(pixel) - colour.blue()) < 40;
}

// The picture kinds and the size rule: fax-encoded pictures and pictures of
// 10 pixels or less either way are not offered; positions count them all.
TEST_F(PdfPicturesTest, OffersReadablePicturesLargerThanTenPixels)
{
    TExtractImagesFromPDF logica(nullptr, misto());
    ASSERT_TRUE(logica.CaricaContenutoPDF());
    EXPECT_EQ(logica.NumeroPagine(), 3);
    ASSERT_EQ(logica.NumeroImmagini(), 3);
    EXPECT_EQ(logica.PosizioneImmagine(0), 1);
    EXPECT_EQ(logica.PosizioneImmagine(1), 2);
    EXPECT_EQ(logica.PosizioneImmagine(2), 5) << "the fax picture and the 10 x 400 are skipped";
    EXPECT_TRUE(vicino(logica.Immagine(0).pixel(5, 5), Qt::blue));
    EXPECT_TRUE(vicino(logica.Immagine(1).pixel(5, 5), Qt::red)) << "palette entry 1";
    EXPECT_EQ(logica.Immagine(2).size(), QSize(11, 11));
    EXPECT_EQ(logica.Pagina(3).size(), QSize(556, 278)) << "200 x 100 points at 200 dpi";
    EXPECT_TRUE(logica.Pagina(4).isNull());

    pdf::PdfDocument doc(dir.filePath("misto.pdf"));
    const auto listed = pdf::ListImages(doc);
    ASSERT_EQ(listed.size(), 5u);
    const pdf::PdfImageKind kinds[] = {pdf::PdfImageKind::Bitmap, pdf::PdfImageKind::Bitmap,
                                       pdf::PdfImageKind::Other, pdf::PdfImageKind::Bitmap,
                                       pdf::PdfImageKind::Jpeg};
    for (size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(listed[i].kind, kinds[i]) << i;
    EXPECT_TRUE(pdf::ExtractImage(doc, 2).isNull());
}

// The encodings the kit does not decode, depths and colour spaces it does
// not know, and JPEG data that is no JPEG, are of no kind.
TEST_F(PdfPicturesTest, OtherEncodingsHaveNoKind)
{
    const auto image = [](const char *extra) {
        return ImmagineFixture{"<< /Type /XObject /Subtype /Image /Width 20 /Height 20 " +
                                   std::string(extra) + " >>",
                               std::string(1200, '\x7f')};
    };
    const QString file = pdf(
        "altri.pdf", {{{image("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /JPXDecode"),
                        image("/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode"),
                        image("/ImageMask true /BitsPerComponent 1"),
                        image("/ColorSpace /DeviceRGB /BitsPerComponent 16"),
                        image("/ColorSpace /Pattern /BitsPerComponent 8"),
                        image("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode"),
                        image("/ColorSpace /DeviceRGB /BitsPerComponent 8")}}});
    pdf::PdfDocument doc(file);
    const auto listed = pdf::ListImages(doc);
    ASSERT_EQ(listed.size(), 6u) << "a mask is no picture and is not listed";
    for (size_t i = 0; i + 1 < listed.size(); ++i)
        EXPECT_EQ(listed[i].kind, pdf::PdfImageKind::Other) << i;
    EXPECT_EQ(listed.back().kind, pdf::PdfImageKind::Bitmap) << "plain RGB samples";
}

TEST_F(PdfPicturesTest, OnePageStoresItsOnlyPictureOrThePageWithoutTheDialog)
{
    // A scanned page: its own JPEG, not the page drawn around it.
    const QString scansione = pdf("scansione.pdf", {{{immagineJpeg(64, 48, QColor(200, 20, 20))}}});
    ASSERT_TRUE(AllegaImmagine(scansione, field));
    EXPECT_EQ(inCampo().size(), QSize(64, 48));
    EXPECT_TRUE(vicino(inCampo().pixel(30, 20), QColor(200, 20, 20)));
    EXPECT_EQ(photos.State(), dsBrowse);

    // A page without pictures, at 200 dpi on white, beside the file; an
    // earlier plan.JPG is replaced.
    const QString plan = pdf("plan.pdf", {PaginaFixture{{}, {0, 0, 72, 36}}});
    QFile old(dir.filePath("plan.JPG"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("vecchio");
    old.close();
    ASSERT_TRUE(AllegaImmagine(plan, nullptr));
    const QImage page(dir.filePath("plan.JPG"), "JPEG");
    EXPECT_EQ(page.size(), QSize(200, 100));
    EXPECT_TRUE(vicino(page.pixel(100, 50), Qt::white));
    EXPECT_EQ(QDir(dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(script.asked().isEmpty());
}

// Scans whose photo is a JPEG behind a chain of filters, as reportlab and
// some scanners write it: the photo is offered with its size, and a
// one-page scan stores the photo itself rather than the page drawn at
// 200 dpi around it.
TEST_F(PdfPicturesTest, AJpegBehindAFilterChainIsOfferedAsTheJpegItIs)
{
    for (const char *name : {"foto_reportlab.pdf", "foto_flate.pdf"}) {
        SCOPED_TRACE(name);
        const QString path = peers::file(QStringLiteral("foto_pdf.py"), QString::fromUtf8(name));
        {
            pdf::PdfDocument doc(path);
            const auto listed = pdf::ListImages(doc);
            ASSERT_EQ(listed.size(), 1u);
            EXPECT_EQ(listed[0].kind, pdf::PdfImageKind::Jpeg);
            EXPECT_EQ(QSize(listed[0].width, listed[0].height), QSize(64, 48));
        }
        TExtractImagesFromPDF logica(nullptr, path);
        ASSERT_TRUE(logica.CaricaContenutoPDF());
        ASSERT_EQ(logica.NumeroImmagini(), 1);
        EXPECT_EQ(logica.Immagine(0).size(), QSize(64, 48));
        ASSERT_TRUE(AllegaImmagine(path, field));
        EXPECT_EQ(inCampo().size(), QSize(64, 48));
        EXPECT_TRUE(vicino(inCampo().pixel(30, 20), QColor(200, 20, 20)));
        EXPECT_TRUE(script.asked().isEmpty());
    }
}

TEST_F(PdfPicturesTest, NothingUsableIsSaidAndNothingStored)
{
    const QString rotto = dir.filePath("rotto.pdf");
    QFile f(rotto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\nnon un PDF");
    f.close();
    EXPECT_FALSE(AllegaImmagine(rotto, field));
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].message.text,
              withFinalStop(QStringLiteral("Nessun immagine trovata nel file PDF selezionato")));
    EXPECT_TRUE(field->IsNull());
}

// The dialog: its tabs and captions, the spin editors' limits with their
// buttons, and "Seleziona" on the tab shown.
TEST_F(PdfPicturesTest, TheDialogNavigatesAndStoresTheChosenPicture)
{
    const QString file = misto();
    QStringList seen;
    quandoAperto([&](TExtractImagesFromPDFForm &f) {
        seen << f.windowTitle() << f.tabs->tabText(0) << f.tabs->tabText(1);
        auto &pages = f.cxPageControlPAGES;
        pages.ultimo->click();
        seen << pages.caption->text();
        pages.successivo->click();
        seen << QString::number(pages.spin->value());
        pages.primo->click();
        pages.precedente->click();
        seen << pages.caption->text();
        f.tabs->setCurrentIndex(1);
        auto &images = f.cxPageControlIMAGES;
        images.successivo->click();
        images.successivo->click();
        images.successivo->click();
        seen << images.caption->text();
        f.btnSeleziona->click();
    });
    ASSERT_TRUE(EseguiExtractImagesFromPDF(field, file));
    EXPECT_EQ(seen, QStringList({"Estrazione immagini da file PDF", "Pagine (3)", "Immagini (3)",
                                 "Pagina 3", "3", "Pagina 1", "Immagine 5"}));
    EXPECT_EQ(inCampo().size(), QSize(11, 11));

    // Annulla stores nothing; without pictures the pictures' tab is hidden.
    const QString pagine = pdf("pagine.pdf", {{}, {}});
    bool hidden = false;
    quandoAperto([&](TExtractImagesFromPDFForm &f) {
        hidden = !f.tabs->isTabVisible(1);
        f.btnAnnulla->click();
    });
    EXPECT_FALSE(EseguiExtractImagesFromPDF(nullptr, pagine));
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(QFile::exists(dir.filePath("pagine.JPG")));
}

// Untrusted files: a picture declaring 100,000 x 100,000 pixels over a
// stream that inflates far, a small picture whose stream inflates beyond
// its size, and a page whose 200-dpi rendering would need 1.6 gigapixels.
TEST_F(PdfPicturesTest, HostilePdfsStayWithinTheirBounds)
{
    const auto endless = immagineInfinita(100000, 100000, size_t(256) << 20);
    const auto overlong = immagineInfinita(20, 20, size_t(64) << 20);
    const QString file =
        pdf("ostile.pdf", {{{endless, overlong}}, PaginaFixture{{}, {0, 0, 14400, 14400}}});
    QElapsedTimer timer;
    timer.start();
    TExtractImagesFromPDF logica(nullptr, file);
    ASSERT_TRUE(logica.CaricaContenutoPDF());
    EXPECT_EQ(logica.NumeroImmagini(), 0);
    EXPECT_LT(timer.elapsed(), 5000);
    const QImage huge = logica.Pagina(2);
    ASSERT_FALSE(huge.isNull());
    EXPECT_LE(qint64(huge.width()) * huge.height(), pdf::kMaxImagePixels);
    EXPECT_GT(qint64(huge.width()) * huge.height(), pdf::kMaxImagePixels * 99 / 100);
    EXPECT_EQ(huge.width(), huge.height());
}

// A page whose content unpacks to far more than any drawing: refused
// quickly with the reason, before the renderer unpacks it.
TEST_F(PdfPicturesTest, APageThatUnpacksWithoutEndIsRefusedWithItsReason)
{
    PaginaFixture bomba{{immagineJpeg(64, 48, Qt::red)}};
    bomba.contenutoFlate = flateRipetuto("0 0 m 10 10 l S\n", size_t(160) << 20);
    const QString file = pdf("bomba.pdf", {bomba});
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(EseguiExtractImagesFromPDF(field, file));
    EXPECT_LT(timer.elapsed(), 10000);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].message.text,
              QString::fromUtf8("Il file PDF \"%1\" contiene più testo e grafica di quanto si "
                                "possa leggere.")
                  .arg(QDir::toNativeSeparators(file)));
    EXPECT_TRUE(field->IsNull());

    // Content within the bound whose drawing outlasts its time bound (the
    // renderer repairs damaged files its own way, so measuring cannot
    // catch every such page): the drawing stops and says why.
    PaginaFixture lenta;
    lenta.contenutoFlate = flateRipetuto("0 0 m 200 100 l S\n", size_t(4) << 20);
    const QString piena = pdf("lenta.pdf", {lenta});
    timer.restart();
    EXPECT_THROW(pdf::PageRenderer(piena).Render(1, 200, pdf::kMaxImagePixels, 1),
                 pdf::EPdfTooLarge);
    EXPECT_LT(timer.elapsed(), 5000);
}

} // namespace
