/*
 * Takes TScansione from the click on the scan button to the PDF in the practice's archive folder,
 * with ready pictures in place of a scanner. The fixture registers its FakeBackend as the scan
 * module's global backend, and scansiona calls the timer's handler by hand, so the states start,
 * scan, done and idle follow one another without waiting for real ticks. The PDFs are then read
 * back with QPDF, and page sizes and image boxes are compared in millimetres. The last test takes
 * the fake out and scans through SANE's test backend where that is installed.
 */
#include "practice/attachments/scansione.h"

#include "platform/image/bitmap.h"
#include "practice/hooks/servizi_comandi.h"
#include "pratica_vista_fixture.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace
{

using platform::Button;

// Scanners that hand over the pages they were given.
class FakeDevice : public scan::Device
{
public:
    explicit FakeDevice(std::vector<scan::ScannedPage> pages) : fPages(std::move(pages)) {}
    scan::Capabilities capabilities() override
    {
        return {{150, 300}, {scan::ColourMode::Colour, scan::ColourMode::Grey}, true, false};
    }
    // Hands the pages over in order, on the caller's thread. A false from more means that no
    // further page is wanted, and the scan ends there; the hundredth page test, which offers 103,
    // relies on this.
    void scan(const scan::ScanSettings &,
              const std::function<bool(scan::ScannedPage)> &more) override
    {
        for (const scan::ScannedPage &p : fPages)
            if (!more(p))
                return;
    }
    // Nothing to do: scan() never waits, so it ends by itself at the last page or when more says
    // false.
    void cancel() override {}

private:
    std::vector<scan::ScannedPage> fPages;
};

class FakeBackend : public scan::Backend
{
public:
    QList<scan::DeviceInfo> list;
    std::vector<scan::ScannedPage> pages;
    // One name for each open(), in order, so a test can tell which scanner was used and how often.
    QStringList opened;
    QList<scan::DeviceInfo> devices() override { return list; }
    // Each device gets its own copy of the pages, so a second scan in the same test finds them
    // again.
    std::unique_ptr<scan::Device> open(const QString &name) override
    {
        opened << name;
        return std::make_unique<FakeDevice>(pages);
    }
};

// A page of w x h millimetres at the given resolution.
scan::ScannedPage pagina(double w, double h, int dpi, QColor colour = Qt::gray)
{
    // Pixels are millimetres over 25.4 times dpi, cut to whole numbers: 100 x 150 mm at 300 dpi
    // gives 1181 x 1771. The cut loses less than a pixel, which is why the sizes read back from
    // the PDF are compared with a tolerance.
    QImage picture(int(w / 25.4 * dpi), int(h / 25.4 * dpi), QImage::Format_RGB32);
    picture.fill(colour);
    return {picture, dpi};
}

// What the tests need of one PDF page. A page without an image keeps an empty box and an empty
// image string.
struct PaginaPdf {
    QSizeF mm;
    QRectF box; // millimetres from the top left
    std::string image;
};

// Reads the pages in document order. It understands just the simple layout expected here: one
// image named /Im1, placed by a single matrix at the start of the page's content.
std::vector<PaginaPdf> leggiPdf(const QString &path)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    std::vector<PaginaPdf> result;
    // PDF lengths are in points, 72 to the inch, so a point is about 0.353 mm and a width of
    // 595.28 points reads as 210 mm.
    constexpr double mm = 25.4 / 72;
    for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        PaginaPdf p;
        // Items 2 and 3 are the upper right corner, which equals width and height because the box
        // is taken to start at 0, 0.
        QPDFObjectHandle media = page.getObjectHandle().getKey("/MediaBox");
        p.mm = QSizeF(media.getArrayItem(2).getNumericValue() * mm,
                      media.getArrayItem(3).getNumericValue() * mm);
        QPDFObjectHandle xobjects = page.getObjectHandle().getKey("/Resources").getKey("/XObject");
        if (xobjects.isDictionary()) {
            // The raw data is the stream with its filters still on, so for a JPEG image it is the
            // JPEG file itself, byte for byte. The content below is read with getStreamData
            // instead, since its text is needed decoded.
            auto raw = xobjects.getKey("/Im1").getRawStreamData();
            p.image.assign(reinterpret_cast<const char *>(raw->getBuffer()), raw->getSize());
            auto data = page.getObjectHandle().getKey("/Contents").getStreamData();
            const std::string content(reinterpret_cast<const char *>(data->getBuffer()),
                                      data->getSize());
            // The content is expected to begin like "q w 0 0 h x y cm", with single spaces. Split
            // there, the width is part 1, the height part 4 and the lower left corner parts 5 and
            // 6.
            const QStringList parts = QString::fromStdString(content).split(u' ');
            const double w = parts[1].toDouble() * mm, h = parts[4].toDouble() * mm;
            const double x = parts[5].toDouble() * mm, y = parts[6].toDouble() * mm;
            // PDF counts y upwards from the bottom edge, QRectF downwards from the top. On a 297
            // mm page an image 150 mm high with y at 74 gets a top of 297 - 74 - 150 = 73.
            p.box = QRectF(x, p.mm.height() - y - h, w, h);
        }
        result.push_back(p);
    }
    return result;
}

class ScansioneTest : public PraticaInVista
{
protected:
    void SetUp() override
    {
        PraticaInVista::SetUp();
        // The module keeps a bare pointer to this fixture's member, so TearDown has to take it out
        // before the fixture is destroyed.
        scan::setBackend(&scanner);
        scanner.list = {{QStringLiteral("test:0"), QStringLiteral("Noname"),
                         QStringLiteral("frontend-tester")}};
    }
    void TearDown() override
    {
        // Null puts the built-in backend back, the one the SANE test scans with.
        scan::setBackend(nullptr);
        AzzeraServiziComandi();
        PraticaInVista::TearDown();
    }
    QString file(const QString &nome) const { return pratica.cArchivioPath + u'/' + nome; }
    // Appends rows and leaves the last one current, so the argument also decides which row a
    // following scan belongs to.
    void ipocatastale(int righe)
    {
        for (int i = 0; i < righe; ++i) {
            pratica.ClientDataSetIPOCATASTALE.Append();
            pratica.ClientDataSetIPOCATASTALE.FieldByName("TIPO")->SetAsInteger(1);
            pratica.ClientDataSetIPOCATASTALE.Post();
        }
    }
    // Runs the timer's ticks until the state is idle again.
    void scansiona(TScansione &s, const std::function<void(scan::ScanWindow &)> &nellaFinestra)
    {
        // The click only sets the state and starts the timer; the window opens at the first tick.
        // The handler is called directly, so the order of ticks is fixed and no second is lost on
        // each.
        s.cxButtonIPOSCANNERClick();
        ASSERT_EQ(s.cScanState, QStringLiteral("start"));
        s.TimerSCANTimer();
        ASSERT_EQ(s.cScanState, QStringLiteral("scan"));
        ASSERT_TRUE(s.finestra() && s.finestra()->isVisible());
        nellaFinestra(*s.finestra());
        // A tick with the window still open must change nothing, otherwise the PDF would be made
        // from a scan under way.
        s.TimerSCANTimer();
        EXPECT_EQ(s.cScanState, QStringLiteral("scan")) << "the window is still open";
        s.finestra()->close();
        // Closing the window is noticed at the next tick, which goes to done; one more tick goes
        // back to idle and stops the timer.
        s.TimerSCANTimer();
        EXPECT_EQ(s.cScanState, QStringLiteral("done"));
        s.TimerSCANTimer();
        EXPECT_EQ(s.cScanState, QStringLiteral("idle"));
        EXPECT_FALSE(s.TimerSCAN.isActive());
    }
    static void acquisisci(scan::ScanWindow &w)
    {
        w.acquire()->click();
        // The window reports its progress through events, so they have to be handled while
        // waiting. The round after the loop takes those still queued when scanning() turned false.
        while (w.scanning())
            QApplication::processEvents();
        QApplication::processEvents();
    }

    FakeBackend scanner;
};

TEST_F(ScansioneTest, TheNumberOfScannersDecidesTheChoice)
{
    QList<QStringList> scelte;
    ServiziComandi servizi;
    // The first question is answered with position 1, the second scanner; later ones with -1, a
    // cancel. The size of scelte also tells at the end that no third question came.
    servizi.EseguiScanner = [&scelte](const QStringList &nomi) {
        scelte << nomi;
        return scelte.size() == 1 ? 1 : -1;
    };
    RegistraServiziComandi(servizi);
    TScansione s(pratica);

    scanner.list.clear();
    dialoghi.press(Button::OK);
    s.cxButtonIPOSCANNERClick();
    EXPECT_EQ(domande(), QStringList{"Impossibile continuare. Nessuno scanner installato."});
    // Before a first scan the state is empty, not "idle", and a refused start must leave it so.
    EXPECT_TRUE(s.cScanState.isEmpty());

    scanner.list = {{"a:1", "Acme", "Uno"}, {"b:2", "Beta", ""}};
    s.cxButtonIPOSCANNERClick();
    // The label is maker, model and the device name in brackets; an empty model leaves no double
    // space.
    EXPECT_EQ(scelte.value(0), (QStringList{"Acme Uno (a:1)", "Beta (b:2)"}));
    EXPECT_EQ(s.nTwainSource, 1);
    EXPECT_EQ(s.cScanState, QStringLiteral("start"));
    EXPECT_TRUE(s.TimerSCAN.isActive());
    EXPECT_EQ(s.TimerSCAN.interval(), 1000);

    // A cancelled choice starts nothing.
    TScansione annullata(pratica);
    annullata.cxButtonIPOSCANNERClick();
    EXPECT_EQ(annullata.nTwainSource, -1);
    EXPECT_TRUE(annullata.cScanState.isEmpty());
    EXPECT_FALSE(annullata.TimerSCAN.isActive());

    scanner.list = {{"c:3", "", ""}};
    TScansione una(pratica);
    una.cxButtonIPOSCANNERClick();
    EXPECT_EQ(una.nTwainSource, 0);
    EXPECT_EQ(scelte.size(), 2) << "one scanner is taken without asking";
}

TEST_F(ScansioneTest, TwoPagesBecomeOnePdfOfTheCurrentRow)
{
    // The third row is the current one after the appends, hence the 003 in the file names below.
    ipocatastale(3);
    mostra("cxTabSheetIPOCATASTALE");
    QList<QString> ricaricati;
    pratica.Vista.CaricaAllegati = [&ricaricati](TDataSet &, const QString &p) { ricaricati << p; };
    // What an interrupted scan left would become pages.
    QFile(file("TEMP1.BMP")).open(QIODevice::WriteOnly);
    // Lower case on purpose of the check below: leftovers have to be removed whatever the case of
    // their names, or the PDF would have more than two pages.
    QFile(file("temp7.jpg")).open(QIODevice::WriteOnly);
    scanner.pages = {pagina(100, 150, 300), pagina(420, 297, 100)};
    TScansione s(pratica);
    s.QualitaPagina = [] { return 35; };
    scansiona(s, acquisisci);
    const QString pdf = file("$IPO$003-PAG001.PDF");
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(ricaricati, QStringList{"$IPO$"});
    for (const QString &n : QDir(pratica.cArchivioPath).entryList(QDir::Files))
        EXPECT_FALSE(n.startsWith(QLatin1String("TEMP"), Qt::CaseInsensitive)) << n.toStdString();
    const auto pagine = leggiPdf(pdf);
    ASSERT_EQ(pagine.size(), 2u);
    for (const PaginaPdf &p : pagine) {
        EXPECT_NEAR(p.mm.width(), 210, 0.01);
        EXPECT_NEAR(p.mm.height(), 297, 0.01);
    }
    // The photo at its own size in the middle; the drawing reduced to the
    // page's width.
    EXPECT_NEAR(pagine[0].box.left(), 55, 0.01);
    // The picture is 149.9 mm high, so the exact middle would be at (297 - 149.9) / 2, about 73.5;
    // the expected top is the whole millimetre, 73.
    EXPECT_NEAR(pagine[0].box.top(), 73, 0.01);
    EXPECT_NEAR(pagine[0].box.width(), 100, 0.1);
    EXPECT_NEAR(pagine[0].box.height(), 150, 0.1);
    // The drawing is 420 mm wide, twice the page, so it is halved to 210 and touches both edges.
    EXPECT_NEAR(pagine[1].box.width(), 210, 0.1);
    EXPECT_NEAR(pagine[1].box.left(), 0, 0.01);
    // The image is the JPEG saved with the track bar's quality.
    image::TBitmap bitmap;
    // The comparison is byte for byte, so pixel format, resolution and quality must match those of
    // the saved page: a JPEG carries its resolution in the header. 300 dpi is 300 / 0.0254 = 11811
    // dots per metre.
    bitmap.picture = scanner.pages[0].picture.convertToFormat(QImage::Format_RGB888);
    bitmap.picture.setDotsPerMeterX(11811); // 300 dpi, as the bitmap of the page says
    bitmap.picture.setDotsPerMeterY(11811);
    EXPECT_EQ(QByteArray::fromStdString(pagine[0].image), image::toJpeg(bitmap.picture, 35));
    EXPECT_EQ(scanner.opened, QStringList{"test:0"});

    // A second scan of the row takes the next page number.
    scansiona(s, acquisisci);
    EXPECT_TRUE(QFile::exists(file("$IPO$003-PAG002.PDF")));
}

// Closing the window at once is not a cancel: a PDF still comes out, with a single blank page.
// From this tab the file name has no $...$ prefix, and the register is reloaded once.
TEST_F(ScansioneTest, AWindowClosedWithoutScanningGivesOneEmptyPageOnTheRegister)
{
    mostra("cxTabSheetALLEGATI");
    int registro = 0;
    pratica.Vista.CaricaDocumentazione = [&registro] { ++registro; };
    TScansione s(pratica);
    scansiona(s, [](scan::ScanWindow &) {});
    const auto pagine = leggiPdf(file("001-PAG001.PDF"));
    ASSERT_EQ(pagine.size(), 1u);
    EXPECT_TRUE(pagine[0].image.empty());
    EXPECT_EQ(registro, 1);
}

TEST_F(ScansioneTest, TheWindowOpensInTheMiddleOfTheMainWindowBelowItsMenuBar)
{
    mostra("cxTabSheetALLEGATI");
    QMainWindow principale;
    principale.menuBar()->addMenu(QStringLiteral("&File"));
    principale.setGeometry(0, 0, 1024, 768);
    principale.show();
    principale.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principale));
    TScansione s(pratica);
    scansiona(s, [&principale](scan::ScanWindow &w) {
        // The menu bar's own position is relative to its window, while the frame of a top-level
        // window is in screen coordinates, so it is mapped before the two are compared.
        const QRect menu(principale.menuBar()->mapToGlobal(QPoint()), principale.menuBar()->size());
        EXPECT_GT(w.frameGeometry().top(), menu.bottom()) << "not over the menu bar";
        EXPECT_TRUE(principale.frameGeometry().contains(w.frameGeometry()));
        // In the middle, to the width the window takes once shown.
        EXPECT_LE(
            std::abs(w.frameGeometry().center().x() - principale.frameGeometry().center().x()), 8);
    });
}

TEST_F(ScansioneTest, TheWindowStopsAtTheHundredthPage)
{
    ipocatastale(1);
    mostra("cxTabSheetIPOCATASTALE");
    // Three pages more than the limit, so the window has to stop the device itself. At 50 dpi a
    // page of 20 mm is only 39 pixels wide.
    scanner.pages.assign(103, pagina(20, 20, 50));
    TScansione s(pratica);
    scansiona(s, [](scan::ScanWindow &w) {
        acquisisci(w);
        EXPECT_EQ(w.pages(), kPagineScansione);
        // With the limit reached the button is off, so a second acquisition in the same window
        // cannot go past it.
        EXPECT_FALSE(w.acquire()->isEnabled());
    });
    EXPECT_EQ(leggiPdf(file("$IPO$001-PAG001.PDF")).size(), size_t(kPagineScansione));
    EXPECT_FALSE(QFile::exists(file("TEMP101.BMP")));
}

TEST_F(ScansioneTest, AScanFromSanesTestBackendLandsAsAPdfAttachment)
{
    if (!QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1")) &&
        !QFile::exists(QStringLiteral("/usr/lib/sane/libsane-test.so.1")))
        GTEST_SKIP() << "SANE's test backend is not installed";
    // The backend is enabled only here, in a configuration of this test's
    // own; SANE reads the folder's name once per process.
    const QString config = folder(QStringLiteral("sane"));
    // dll.conf names the backends SANE loads, here only "test"; test.conf gives it one device with
    // a 100 x 150 mm area at 50 dpi.
    for (const auto &[nome, testo] :
         {std::pair{"dll.conf", "test\n"},
          {"test.conf", "number_of_devices 1\nresolution 50\nbr_x 100.0\nbr_y 150.0\n"}}) {
        QFile f(config + u'/' + QLatin1String(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testo);
    }
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(config));
    // Takes out the fake that SetUp registered. The folder variable is already set by now, as it
    // must be before SANE starts.
    scan::setBackend(nullptr);
    mostra("cxTabSheetATTI");
    pratica.ClientDataSetATTI.Append();
    pratica.ClientDataSetATTI.Post();
    TScansione s(pratica);
    scansiona(s, acquisisci);
    qunsetenv("SANE_CONFIG_DIR");
    const auto pagine = leggiPdf(file("$ATT$001-PAG001.PDF"));
    ASSERT_EQ(pagine.size(), 1u);
    EXPECT_FALSE(pagine[0].image.empty());
    // 100 x 150 mm at 50 dpi: its own size, in the middle of the page.
    EXPECT_NEAR(pagine[0].box.width(), 100, 1);
    EXPECT_NEAR(pagine[0].box.height(), 150, 1);
    EXPECT_NEAR(pagine[0].box.left(), 55, 1);
}

} // namespace
