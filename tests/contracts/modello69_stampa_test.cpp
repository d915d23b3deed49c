// Modello 69 filled on the committed templates: every value inside its box
// on its sheet's page, the sheets merged in order, the result where it
// belongs and opened; what stops the form before anything is touched.

#include "modello69_fixture.h"
#include "moduli_pdf_lettura.h"

#include "contracts/modello69.h"
#include "contracts/registra_moduli_fiscali.h"
#include "contracts/stampa_pdf_modificabile.h"

#include "compose/compila_modulo_pdf.h"
#include "platform/pdf/pdf_document.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/rows/azioni_comandi.h"

#include <qpdf/QPDF.hh>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>

namespace
{

// Read from the source tree and not through SystemPath, so the expected boxes stay available
// whatever the test does to that path.
std::vector<Record> posizioni(int nPagina)
{
    return posizioniTabella(
        QStringLiteral(LANTICA_SOURCE_DIR "/resources/system/MODELLO69/POSIZIONI.CDS"), nPagina);
}

} // namespace

// The practice has 4 transferors, 3 transferees and 2 properties: seven parties need two page-1
// sheets, which with pages 2 and 3 makes four. The tests count on these numbers, on the fifth
// party being the requesting one and on the first being MARIO.
class Modello69StampaTest : public Modello69Test
{
protected:
    void SetUp() override
    {
        Modello69Test::SetUp();
        dati({{"PREZZO2", 180000}, {"CAPARRAIMPORTO2", 18000}});
        soggetto(1, {{"CODFIS", QStringLiteral("RSSMRA80A01F205X")},
                     {"NOME", QStringLiteral("MARIO")},
                     {"DDINAS", QDate(1980, 1, 1)},
                     {"SESSO", QStringLiteral("MASCHIO")},
                     {"LDINAS", QStringLiteral("MILANO")},
                     {"PDINAS", QStringLiteral("MI")}});
        soggetti(1, 3);
        soggetto(2, {{"RICHIEDENTE", true}, {"CODFIS", QStringLiteral("BNCLCU85B02H501Y")}});
        soggetti(2, 2);
        immobile({{"MAPPALE", QStringLiteral("123/45")}, {"SUB", QStringLiteral("7")}});
        immobile({{"CATASTO", QStringLiteral("CT")}});
    }

    QString stampabile() const { return path("pratica/2026.03.15.MODELLO69.PDF"); }
    // The suffix stands before the extension, as in " (1)" for the second form of the same day.
    QString editabile(const QString &suffisso = {}) const
    {
        return QDir(CartellaModuliEditabili()).filePath("2026.03.15.MODELLO69" + suffisso + ".PDF");
    }
};

// The values are computed once on their own and then looked for in the printed file, so the test
// ties the list of values to the boxes of the positions table.
TEST_F(Modello69StampaTest, EveryValueStandsInItsBoxOnItsSheet)
{
    const FogliModello69 fogli = CompilaFogliModello69(p, 2, true, true, "5106");
    ASSERT_EQ(fogli.fogli.size(), 4u);
    // The maker's site ends up in the Producer checked at the end, so it has to be set before the
    // form is made.
    platform::Settings().writeString(QLatin1String(platform::registry::MakerKey),
                                     QLatin1String(platform::registry::MakerWebSite),
                                     QStringLiteral("www.morvel.it"));
    // An earlier form of the same day is replaced.
    QFile vecchio(stampabile());
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.write("vecchio");
    vecchio.close();
    StampaModello69(p, 2, false, true, true, "5106");
    EXPECT_FALSE(QFile::exists(path("pratica/2026.03.15.MODELLO69 (1).PDF")));
    ASSERT_TRUE(QFile::exists(stampabile()));
    EXPECT_EQ(opener.files, QStringList{stampabile()});
    pdf::PdfDocument doc(stampabile());
    ASSERT_EQ(doc.PageCount(), 4);

    const std::vector<Parola> testi = parole(stampabile());
    int controllati = 0;
    for (size_t s = 0; s < fogli.fogli.size(); ++s) {
        const FoglioModello69 &foglio = fogli.fogli[s];
        const int pagina = int(s) + 1;
        const std::vector<Record> record = posizioni(foglio.nPagina);
        const std::vector<pdf::TextRun> runs = testiDelleCaselle(doc, pagina);
        for (int i = 0; i < foglio.valori.size(); ++i) {
            // Compared in capitals on both sides of the check. Boxes that hold only spaces, such
            // as the padding of a right-set number, leave no text to look for.
            const QString valore = foglio.valori[i].trimmed().toUpper();
            if (valore.isEmpty())
                continue;
            SCOPED_TRACE(testing::Message() << "sheet " << pagina << " position " << i + 1 << " "
                                            << valore.toStdString());
            // The value at index i belongs to record i of its page's table; the two lists have to
            // keep the same order.
            const QRectF box = spazioDi(record[size_t(i)]);
            EXPECT_TRUE(testoNelRiquadro(runs, valore, box)) << "the kit's text runs";
            EXPECT_TRUE(paroleNelRiquadro(testi, pagina, valore, box)) << "by pdftotext";
            ++controllati;
        }
    }
    // Guards the loop itself: if the values came out blank, it would skip them all and pass
    // without checking anything.
    EXPECT_GT(controllati, 150);

    QPDF pdf;
    pdf.processFile(QFile::encodeName(stampabile()).constData());
    EXPECT_EQ(info(pdf, "/Title"), "Modello 69");
    EXPECT_EQ(info(pdf, "/Author"), "Morvel Srl");
    EXPECT_EQ(info(pdf, "/Creator"), "Lantica");
    EXPECT_EQ(info(pdf, "/Producer"), "Morvel Srl (www.morvel.it)");
}

// Unlike the printable form, which replaces the earlier one, the editable form takes the next free
// name and leaves the first file in place.
TEST_F(Modello69StampaTest, TheEditableFormKeepsEverySheetsFieldsAndEveryEarlierForm)
{
    QDir().mkpath(CartellaModuliPDF());
    // Number 9 is beyond the four sheets made here, so it would not simply be overwritten; it
    // disappears only if the folder is emptied.
    QFile vecchio(QDir(CartellaModuliPDF()).filePath(QStringLiteral("MODELLO69_9.PDF")));
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.close();

    StampaModello69(p, 2, true, true, true, "5106");
    ASSERT_TRUE(QFile::exists(editabile()));
    EXPECT_FALSE(vecchio.exists()) << "the filled sheets' folder is emptied first";
    EXPECT_FALSE(QFile::exists(stampabile()));
    StampaModello69(p, 2, true, true, true, "5106");
    EXPECT_TRUE(QFile::exists(editabile()));
    ASSERT_TRUE(QFile::exists(editabile(QStringLiteral(" (1)"))));
    EXPECT_EQ(opener.files, (QStringList{editabile(), editabile(QStringLiteral(" (1)"))}));

    QPDF pdf;
    pdf.processFile(QFile::encodeName(editabile()).constData());
    auto fields = pdf.getRoot().getKey("/AcroForm").getKey("/Fields");
    // Page 1 has 42 + 6 x 37 = 264 fields and comes twice, page 2 has 113 + 12 x 29 = 461 and page
    // 3 has 252: 1241 in all. Fields of unused parties and properties are counted too.
    ASSERT_EQ(fields.getArrayNItems(), 264 * 2 + 461 + 252);
    std::map<std::string, QPDFObjectHandle> perNome;
    // The two page-1 sheets come from the same template, so the sheet number at the end of each
    // name keeps them apart. A clash would leave the map smaller than the array.
    for (int i = 0; i < fields.getArrayNItems(); ++i)
        perNome[fields.getArrayItem(i).getKey("/T").getUTF8Value()] = fields.getArrayItem(i);
    EXPECT_EQ(perNome.size(), size_t(fields.getArrayNItems())) << "no field renamed or lost";
    const std::vector<Record> pagina1 = posizioni(1);
    const struct {
        const char *nome;
        int record;
        const char *valore;
    } casi[] = {
        {"CAMPO1_1", 1, "1"},   {"CAMPO2_2", 2, "4"},
        {"CAMPO5_1", 5, "B"},   {"CAMPO37_2", 37, "PRELIMINARE DI COMPRAVENDITA"},
        {"CAMPO43_2", 43, "7"}, {"CAMPO61_1", 61, "MARIO"},
    };
    // Record numbers count from 1, the values from 0: record 43 is position 42, the number of the
    // first party, which is 7 on the second sheet.
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(perNome.count(c.nome));
        QPDFObjectHandle f = perNome[c.nome];
        EXPECT_EQ(f.getKey("/V").getUTF8Value(), c.valore);
        const Record &r = pagina1[size_t(c.record - 1)];
        auto rect = f.getKey("/Rect");
        const auto pt = [&rect](int i) { return rect.getArrayItem(i).getNumericValue(); };
        // A PDF rectangle is in points from the bottom left and may name its corners in either
        // order, hence min, max and abs. The table is in millimetres from the top of a 297 mm
        // page, and the box starts 2 mm above the row and is 5 mm high.
        EXPECT_NEAR(std::min(pt(0), pt(2)) * kMmPerPoint, r.colonna, 0.05);
        EXPECT_NEAR(297 - std::max(pt(1), pt(3)) * kMmPerPoint, r.riga - 2, 0.05);
        EXPECT_NEAR(std::abs(pt(2) - pt(0)) * kMmPerPoint, r.dim, 0.05);
        EXPECT_NEAR(std::abs(pt(3) - pt(1)) * kMmPerPoint, 5, 0.05);
    }
}

// Ten more transferors make 14, over the table's limit of twelve. The old sheet must survive,
// which shows that the check comes before the folder is emptied.
TEST_F(Modello69StampaTest, APracticeThatDoesNotFitStopsBeforeAnythingIsTouched)
{
    soggetti(1, 10);
    QDir().mkpath(CartellaModuliPDF());
    QFile vecchio(QDir(CartellaModuliPDF()).filePath(QStringLiteral("MODELLO69_1.PDF")));
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.close();
    StampaModello69(p, 2, false, true, true, "5106");
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].message.text.startsWith(
        QStringLiteral("Il quadro C contiene al massimo dodici danti causa")));
    EXPECT_TRUE(vecchio.exists());
    EXPECT_FALSE(QFile::exists(stampabile()));
    EXPECT_TRUE(opener.files.isEmpty());

    StampaModello69(p, 2, false, true, false, "5106");
    EXPECT_TRUE(QFile::exists(stampabile())) << "without the transactions table it fits";
    // 14 + 3 = 17 parties take three page-1 sheets; the two properties need one page 2, and page 3
    // is added.
    EXPECT_EQ(pdf::PdfDocument(stampabile()).PageCount(), 3 + 1 + 1);
}

TEST_F(Modello69StampaTest, AMissingPositionsTableIsShownAndNothingIsMade)
{
    // The folder holds no positions table, so the form has to stop with a message naming the file
    // it could not read.
    SystemPath = path("vuota");
    StampaModello69(p, 2, false, true, true, "5106");
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].message.text.contains(QStringLiteral("POSIZIONI.CDS")));
    EXPECT_FALSE(QFile::exists(stampabile()));
    EXPECT_TRUE(opener.files.isEmpty());
}

// The practice's command reaches the options dialog and the form through
// the slots filled at start-up.
class ComandoModello69Test : public Modello69StampaTest
{
protected:
    void SetUp() override
    {
        Modello69StampaTest::SetUp();
        RegistraAzioniComandi();
        RegistraModuliFiscali();
        ServiziComandi documenti;
        // Stands in for the reload of the practice's documents and only counts the calls.
        documenti.CaricaDocumentazione = [this](TPratica &) { ++nCaricate; };
        RegistraServiziComandi(documenti);
        p.ActionList1 = AzioniPraticaRegistrate();
    }
    void TearDown() override
    {
        // The registered callback holds this fixture's address, so it must be removed before the
        // fixture goes away, or a later test could call into a dead object.
        AzzeraServiziComandi();
        AzzeraAzioniPratica();
        Modello69StampaTest::TearDown();
    }
    int nCaricate = 0;
};

TEST_F(ComandoModello69Test, Code23AsksTheOptionsAndMakesTheForm)
{
    // Still filled after SetUp registered a set of services with only CaricaDocumentazione in it:
    // registering must leave alone the slots it is not given.
    ASSERT_TRUE(ServiziComandiRegistrati().EseguiStampaPDFModificabile);
    ASSERT_TRUE(p.ActionList1[22].Enabled());
    QString titolo;
    // Queued before the command, because Trafficator returns only when the dialog is closed. The
    // timer fires inside the dialog's own event loop, reads the title and closes it.
    QTimer::singleShot(0, [&titolo] {
        auto *form = qobject_cast<TStampaPDFModificabileForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        titolo = form->windowTitle();
        form->cxButtonANNULLA->click();
    });
    p.Trafficator(23, {});
    EXPECT_EQ(titolo, "Stampa Modello 69");
    EXPECT_FALSE(QFile::exists(stampabile())) << "cancelled";
    EXPECT_EQ(nCaricate, 0);

    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<TStampaPDFModificabileForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->cxCheckBoxPDFQUADROC->setChecked(true);
        form->cxButtonOK->click();
    });
    // Accepting makes the file, reloads the documents once and leaves the practice unfrozen; after
    // the cancelled run the count was still 0.
    p.Trafficator(23, {});
    EXPECT_FALSE(p.lCongelato);
    ASSERT_TRUE(QFile::exists(stampabile()));
    EXPECT_EQ(nCaricate, 1);
    EXPECT_EQ(pdf::PdfDocument(stampabile()).PageCount(), 4);
}
