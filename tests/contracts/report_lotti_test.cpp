/*
 * Runs the three lot reports, details, assignments and unassigned properties, from a made-up
 * division project to the file they open, in PDF and as a word-processor document. The fixture
 * stands in for the chooser dialog: it records what was offered, can change the data while the
 * chooser is open, and answers with a preset index. The tests then read the opened file back and
 * compare its texts page by page. Two small text helpers and the wording of unassigned nodes are
 * tested by themselves, without the project.
 */
#include "contracts/assegnazione_lotti.h"
#include "contracts/dettagli_lotti.h"
#include "contracts/immobili_non_assegnati.h"
#include "contracts/resa_lotti.h"
#include "contracts/scelta_lotti.h"

#include "../calc/intestazione_fixture.h"
#include "report_pratica_fixture.h"

#include "practice/lots/lotti.h"
#include "practice/lots/lotti_albero.h"
#include "practice/texts/scrittura_testi.h"

#include "common/progress_bar_form.h"
#include "platform/office/office_converter.h"

#include <gmock/gmock.h>
#include <qpdf/QPDF.hh>

#include <QApplication>
#include <QLabel>
#include <QTextCursor>
#include <QTextTable>

#include <functional>

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

namespace
{

// A division project of four co-owners and twelve properties:
// - ROSSI MARIO, entitled to 150.000,00, receives LOTTO 1 (one whole
//   property worth 140.000,00);
// - BIANCHI ANNA, entitled to 150.000,00, receives LOTTO 2 (a property in two
//   portions of 100.000,00 and 60.000,00);
// - VERDI LUCA, entitled to 150.000,00, receives LOTTO 3 (90.000,00), LOTTO 10
//   (60.000,00) and LOTTO 4, still empty;
// - NERI SARA is worth 0 and has the empty LOTTO 5.
// Property 5 is not assigned yet and is in two portions; properties 6 to 12
// hang nowhere either, one of them without portions.
class ReportLottiTest : public ReportPraticaTest
{
protected:
    void SetUp() override
    {
        ReportPraticaTest::SetUp();
        scriviIntestazione(QStringLiteral("Studio Tecnico Bianchi"));
        scriviOpzione("FASCICOLOFONTNAME", QStringLiteral("Arial"));
        scriviOpzione("TIPOWP", QStringLiteral("3"));
        // Stands in for the chooser. It stores what the report offers, runs durante if one is set,
        // and returns scelta: -1 cancels, 0 takes " TUTTI", and a higher number is the position in
        // voci. durante runs after the list was built, so the report goes on with entries whose
        // records may be gone.
        RegistraDialogoSceltaLotti([this](const SceltaLotti &s) {
            scelte.push_back(s);
            if (durante)
                durante();
            return scelta;
        });
    }
    void TearDown() override
    {
        // The registered function holds a pointer to this fixture, so it has to be taken out
        // before the object is destroyed.
        RegistraDialogoSceltaLotti({});
        ReportPraticaTest::TearDown();
    }

    // Properties differ in their street alone, so a test can tell them apart by the location line
    // but not by the cadastral sentence.
    int edificio(const char *via)
    {
        return immobile({{"CATASTO", "CF"},
                         {"COMUNE", "ROMA"},
                         {"PROVINCIA", "RM"},
                         {"UBICAZIONE", via},
                         {"FOGLIO", "1"},
                         {"MAPPALE", "2"},
                         {"DIVENDO", 1},
                         {"DIVORE", 1},
                         {"DIRITTO", "PIENA PROPRIETA'"},
                         {"VALORESTIMATO", 90000.0}});
    }
    // Adds one node to the lots tree and returns its id, which the caller passes on as padre for
    // the nodes below it. A padre of 0 puts the node at the top. Amounts are given in whole euros
    // and stored in cents: 140000 becomes 14000000, printed as 140.000,00.
    int nodo(int tipo, int padre, int idTipo, const QString &base, qint64 valore, qint64 quota = 0)
    {
        NodoAlbero n;
        n.TIPO = tipo;
        n.PADRE = padre;
        n.IDTIPO = idTipo;
        n.DESCRIZIONEBASE = base;
        n.VALORE = valore * 100;
        n.QUOTA = quota * 100;
        return TabellaLotti(pratica).aggiungi(n);
    }
    // Creates the party's record and the top-level node that points to it through IDTIPO. Surname
    // and name are two lines of the node's text, which is why tests look a party up as
    // "ROSSI\r\nMARIO" although the reports print "ROSSI MARIO".
    int coerede(const char *cognome, const char *nome, qint64 valore, qint64 quota)
    {
        const int id = soggetto(1, cognome, nome);
        return nodo(NodoSoggetto, 0, id,
                    QString::fromUtf8(cognome) + CRLF + QString::fromUtf8(nome), valore, quota);
    }
    int nodoImmobile(int padre, int idImmobile, qint64 valore)
    {
        return nodo(NodoImmobile, padre, idImmobile,
                    QStringLiteral("Roma (RM)") + CRLF + QStringLiteral("Foglio 1 part. 2"),
                    valore);
    }
    // The tree gets 26 nodes: 4 parties, 6 lots, 12 properties and 4 portions. VERDI's lots are
    // added in the order 3, 10, 4, which is neither numeric nor alphabetical, so a test can tell
    // the order of the tree from a sorted one.
    void divisione()
    {
        std::vector<int> immobili;
        const char *vie[] = {"VIA APPIA",    "VIA CASSIA",    "VIA AURELIA",   "VIA FLAMINIA",
                             "VIA SALARIA",  "VIA TIBURTINA", "VIA OSTIENSE",  "VIA PRENESTINA",
                             "VIA CASILINA", "VIA NOMENTANA", "VIA TUSCOLANA", "VIA LAURENTINA"};
        for (const char *via : vie)
            immobili.push_back(edificio(via));

        const int rossi = coerede("ROSSI", "MARIO", 140000, 150000);
        nodoImmobile(nodo(NodoLotto, rossi, 0, "LOTTO 1", 140000), immobili[0], 140000);

        const int bianchi = coerede("BIANCHI", "ANNA", 160000, 150000);
        const int lotto2 = nodo(NodoLotto, bianchi, 0, "LOTTO 2", 160000);
        const int diviso = nodoImmobile(lotto2, immobili[1], 160000);
        nodo(NodoPorzione, diviso, 0, "Appartamento", 100000);
        nodo(NodoPorzione, diviso, 0, "Box", 60000);

        const int verdi = coerede("VERDI", "LUCA", 150000, 150000);
        nodoImmobile(nodo(NodoLotto, verdi, 0, "LOTTO 3", 90000), immobili[2], 90000);
        nodoImmobile(nodo(NodoLotto, verdi, 0, "LOTTO 10", 60000), immobili[3], 60000);
        nodo(NodoLotto, verdi, 0, "LOTTO 4", 0);

        nodo(NodoLotto, coerede("NERI", "SARA", 0, 0), 0, "LOTTO 5", 0);

        const int libero = nodoImmobile(0, immobili[4], 90000);
        nodo(NodoPorzione, libero, 0, "Negozio", 50000);
        nodo(NodoPorzione, libero, 0, "Cantina", 40000);
        // The seven properties left over go to the top of the tree, without a value. Together with
        // the one added just before, eight are unassigned.
        for (size_t i = 5; i < immobili.size(); ++i)
            nodoImmobile(0, immobili[i], 0);
        // The signature block starts switched off, so a test that wants it calls firma(true) after
        // divisione().
        firma(false);
    }
    // Keeps a single record of print options: the first call appends it and later calls edit it,
    // so the option can be switched within a test.
    void firma(bool lFirma)
    {
        TClientDataSet &o = pratica.ClientDataSetOPZIONISTAMPA;
        if (o.IsEmpty())
            o.Append();
        else
            o.Edit();
        o.FieldByName(QStringLiteral("FIRMAACCETTAZIONELOTTO"))->SetAsBoolean(lFirma);
        o.Post();
    }
    QString attesoFile(const QString &titolo, const char *estensione) const
    {
        return QDir(pratica.cArchivioPath)
            .filePath(QStringLiteral("2026.03.15. ") + titolo + u'.' + QLatin1String(estensione));
    }
    // The PDF's pages without header and footer; empty when nothing opened.
    std::vector<QStringList> pagine(const char *intestazione)
    {
        std::vector<QStringList> risultato;
        if (opener.files.isEmpty() || !opener.files.last().endsWith(QLatin1String(".PDF")))
            return risultato;
        pdf::PdfDocument doc(opener.files.last());
        for (int p = 1; p <= doc.PageCount(); ++p) {
            QStringList testi = testiPagina(doc, p);
            EXPECT_EQ(testi.value(0), QString::fromUtf8(intestazione) +
                                          QStringLiteral(" | Studio Tecnico Bianchi"));
            // Drops the first text, the header checked above, and the last, the footer. The page
            // of an empty lot has three texts and keeps one, its heading.
            risultato.push_back(testi.mid(1, testi.size() - 2));
        }
        return risultato;
    }
    QString titoloPdf()
    {
        pdf::PdfDocument doc(opener.files.last());
        // The title is read from the document's information dictionary, not from the printed text,
        // and can therefore differ from the file name.
        return QString::fromStdString(
            doc.qpdf().getTrailer().getKey("/Info").getKey("/Title").getUTF8Value());
    }
    bool composto(DocumentoLetto &letto)
    {
        // The emptiness test comes first because last() may not be called on an empty list.
        return !opener.files.isEmpty() && leggiRtf(opener.files.last(), letto);
    }

    // The IDUNICO of the node whose base text is `base`; 0 when none.
    int idNodo(const QString &base)
    {
        // Returns the first match, so it suits texts that occur once, such as a lot's label or a
        // party's name; the property nodes share one text.
        for (const NodoAlbero &n : TabellaLotti(pratica).tutti())
            if (n.DESCRIZIONEBASE == base)
                return n.IDUNICO;
        return 0;
    }
    // Removes the party that the party node `base` stands for.
    void eliminaSoggetto(const QString &base)
    {
        const std::optional<NodoAlbero> n = TabellaLotti(pratica).nodo(idNodo(base));
        // An unknown base gives id 0 and no node. The assertion then leaves this helper, not the
        // test that called it.
        ASSERT_TRUE(n);
        TClientDataSet &s = pratica.ClientDataSetSOGGETTI;
        // A range left on the table could hide the party from Locate(), so it is lifted first.
        s.CancelRange();
        ASSERT_TRUE(s.Locate(QStringLiteral("IDUNICO"), n->IDTIPO));
        s.Delete();
    }

    // The chooser's answer. Left at 0, a test prints everything.
    int scelta = 0;
    // One entry per opening of the chooser, in order, so scelte[1] belongs to the second run.
    std::vector<SceltaLotti> scelte;
    // Runs while the chooser is open: what changes there is gone when the
    // report runs.
    std::function<void()> durante;
};

// The progress window's phase when the composed document is opened.
class FaseAllApertura : public platform::RecordingFileOpener
{
public:
    platform::OpenOutcome openFile(const QString &path) override
    {
        // Read before the call is passed on, while the progress window is still up. Without a
        // window an empty string is stored, so the list has one entry per opened file either way.
        fasi << (ProgressBarForm ? ProgressBarForm->cxLabelSTEP->text() : QString());
        return RecordingFileOpener::openFile(path);
    }
    QStringList fasi;
};

TEST(TestoPerNomeFile, CharactersThatNoFileNameHoldsBecomeHyphens)
{
    // Characters are replaced one for one and runs are not merged: a carriage return with its line
    // feed gives two hyphens, a tab one. Spaces, full stops and accented capitals stay as they
    // are.
    const struct {
        const char *testo, *atteso;
    } casi[] = {
        {"LOTTO 2 - BIANCHI ANNA", "LOTTO 2 - BIANCHI ANNA"},
        {"ROSSI/BIANCHI S.N.C.", "ROSSI-BIANCHI S.N.C."},
        {"A\\B:C*D?E\"F<G>H|I", "A-B-C-D-E-F-G-H-I"},
        {"RIGA\r\nDUE\tTAB", "RIGA--DUE-TAB"},
        {"PROPRIETÀ", "PROPRIETÀ"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(TestoPerNomeFile(QString::fromUtf8(c.testo)), QString::fromUtf8(c.atteso));
}

TEST(LottiInParole, CommasAndTheLastE)
{
    EXPECT_EQ(LottiInParole({"LOTTO 1"}), "LOTTO 1");
    EXPECT_EQ(LottiInParole({"LOTTO 1", "LOTTO 2"}), "LOTTO 1 E LOTTO 2");
    EXPECT_EQ(LottiInParole({"LOTTO 1", "LOTTO 2", "LOTTO 3"}), "LOTTO 1, LOTTO 2 E LOTTO 3");
}

TEST_F(ReportLottiTest, DetailsChooserListsLotsInTextOrderWithoutWorthlessParties)
{
    divisione();
    scelta = -1;
    EseguiStampaDettagliLotti(pratica, 1);
    ASSERT_EQ(scelte.size(), 1u);
    EXPECT_EQ(scelte[0].cCaption, "Stampa dettaglio lotti");
    EXPECT_EQ(scelte[0].cBottone, "Stampa");
    // The order is by characters: after "LOTTO " the 1 of "LOTTO 10" comes before the 2 of "LOTTO
    // 2". LOTTO 4 is listed although empty, since its party has a value; LOTTO 5 is left out
    // because NERI SARA is worth 0.
    EXPECT_EQ(scelte[0].voci, (QStringList{" TUTTI", "LOTTO 1 - ROSSI MARIO",
                                           "LOTTO 10 - VERDI LUCA", "LOTTO 2 - BIANCHI ANNA",
                                           "LOTTO 3 - VERDI LUCA", "LOTTO 4 - VERDI LUCA"}));
    // "Annulla": nothing written, nothing opened.
    EXPECT_TRUE(opener.files.isEmpty());
    EXPECT_TRUE(QDir(pratica.cArchivioPath).entryList({"*.PDF"}).isEmpty());

    EseguiStampaDettagliLotti(pratica, 2);
    EXPECT_EQ(scelte[1].cCaption, "Composizione dettaglio lotti");
    EXPECT_EQ(scelte[1].cBottone, "Componi");
}

TEST_F(ReportLottiTest, AllLotDetailsEachOnAPageOfItsOwn)
{
    divisione();
    // scelta is still 0 here, so the run takes every lot offered. Of the six lots in the tree five
    // are printed, since LOTTO 5 belongs to a party worth nothing.
    EseguiStampaDettagliLotti(pratica, 1);
    ASSERT_EQ(opener.files.size(), 1);
    EXPECT_EQ(opener.files[0], attesoFile("Dettaglio lotti", "PDF"));
    EXPECT_EQ(titoloPdf(), "Dettaglio lotti");
    const auto testi = pagine("DETTAGLIO LOTTI");
    ASSERT_EQ(testi.size(), 5u);
    // A lot of one whole property: its paragraph, its global value, the total.
    EXPECT_THAT(testi[0],
                ElementsAre("LOTTO 1", "1) Immobile sito in Roma (RM), VIA APPIA", "DATI CATASTALI",
                            "Catasto Fabbricati, foglio 1, particella 2, per una quota pari a 1/1 "
                            "della piena proprietà",
                            " - Valore globale | €\u00A0140.000,00",
                            "Totale lotto       | €\u00A0140.000,00"));
    // LOTTO 10 sorts before LOTTO 2; portions print no global value.
    EXPECT_EQ(testi[1].value(0), "LOTTO 10");
    EXPECT_EQ(testi[2].value(0), "LOTTO 2");
    EXPECT_THAT(testi[2], Not(Contains(IniziaCon(" - Valore globale"))));
    EXPECT_THAT(testi[2], Contains(" - Appartamento | €\u00A0100.000,00"));
    EXPECT_THAT(testi[2], Contains(" - Box | €\u00A060.000,00"));
    EXPECT_THAT(testi[2], Contains("Totale lotto       | €\u00A0160.000,00"));
    // An empty lot: its heading alone.
    EXPECT_THAT(testi[4], ElementsAre("LOTTO 4"));
}

TEST_F(ReportLottiTest, OneChosenLotNamesTheFileAndBeginsOnTheFirstPage)
{
    divisione();
    // A "/" in the party's name would make a path into another folder.
    pratica.ClientDataSetLOTTI.First();
    TabellaLotti tabella(pratica);
    // n is a copy, so changing it leaves the table alone until scrivi() stores it back.
    for (NodoAlbero n : tabella.tutti())
        if (n.DESCRIZIONEBASE == "BIANCHI\r\nANNA") {
            n.DESCRIZIONEBASE = "BIANCHI/ROSSI\r\nANNA";
            tabella.scrivi(n);
        }
    // Positions count from " TUTTI" at 0: LOTTO 1 is 1, LOTTO 10 is 2 and LOTTO 2 is 3.
    scelta = 3; // LOTTO 2
    EseguiStampaDettagliLotti(pratica, 1);
    ASSERT_EQ(opener.files.size(), 1);
    EXPECT_EQ(opener.files[0], attesoFile("Dettaglio lotto - LOTTO 2 - BIANCHI-ROSSI ANNA", "PDF"));
    // The title keeps the "/" as typed; the replacement by a hyphen applies to the file name.
    EXPECT_EQ(titoloPdf(), "Dettaglio lotto - LOTTO 2 - BIANCHI/ROSSI ANNA");
    const auto testi = pagine("DETTAGLIO LOTTI");
    ASSERT_EQ(testi.size(), 1u);
    EXPECT_EQ(testi[0].value(0), "LOTTO 2");
}

TEST_F(ReportLottiTest, SignatureBlockByThePrintOption)
{
    divisione();
    scelta = 1; // LOTTO 1
    for (bool lFirma : {false, true}) {
        firma(lFirma);
        EseguiStampaDettagliLotti(pratica, 1);
        const auto testi = pagine("DETTAGLIO LOTTI");
        ASSERT_EQ(testi.size(), 1u);
        // contains() on the list compares whole texts. The page's heading is just "LOTTO 1", so
        // "ROSSI MARIO" can be found only as the name in the signature block.
        EXPECT_EQ(testi[0].contains("Firma per accettazione"), lFirma);
        EXPECT_EQ(testi[0].contains("ROSSI MARIO"), lFirma);
    }
}

TEST_F(ReportLottiTest, SignatureMovesToANewPageWhenFewLinesAreLeft)
{
    divisione();
    firma(true);
    scelta = 1;
    // Enough portions under LOTTO 1's property to leave at most four lines
    // at the foot of the first page.
    TabellaLotti tabella(pratica);
    int lotto1 = 0;
    // Looks for the property's node by its value in cents. The kind has to be tested too: ROSSI's
    // party node and LOTTO 1 itself also carry 14000000. The id kept in lotto1 is thus that of the
    // property.
    for (const NodoAlbero &n : tabella.tutti())
        if (n.TIPO == NodoImmobile && n.VALORE == 14000000)
            lotto1 = n.IDUNICO;
    ASSERT_GT(lotto1, 0);
    // Each pass adds one portion and prints again, so the text moves down the page step by step
    // until the signature block no longer fits. The limit of 90 ends the loop with a failure if
    // the block never moves.
    for (int n = 0;; ++n) {
        nodo(NodoPorzione, lotto1, 0, QStringLiteral("Porzione %1").arg(n), 1000);
        EseguiStampaDettagliLotti(pratica, 1);
        const auto testi = pagine("DETTAGLIO LOTTI");
        ASSERT_LE(n, 90);
        if (testi.size() > 1) {
            // The page break fell in the block or before it: never between
            // the name and its caption.
            EXPECT_EQ(testi.back().contains("ROSSI MARIO"),
                      testi.back().contains("Firma per accettazione"));
            // The search ends when the caption stands on the last page, the name is not on the
            // first, and the first page closes with the lot's total: the block has moved as a
            // whole and left the total behind.
            if (testi.back().contains("Firma per accettazione") &&
                !testi[0].contains("ROSSI MARIO") && testi[0].last().startsWith("Totale lotto"))
                break;
        }
    }
}

TEST_F(ReportLottiTest, ComposedLotDetails)
{
    divisione();
    firma(true);
    EseguiStampaDettagliLotti(pratica, 2);
    ASSERT_EQ(opener.files.size(), 1);
    EXPECT_EQ(opener.files[0], attesoFile("Dettaglio lotti", "RTF"));
    DocumentoLetto letto;
    ASSERT_TRUE(composto(letto));
    // Five lots need four breaks, since the first one begins the document.
    EXPECT_EQ(letto.saltiPagina(), 4);
    const QStringList p = letto.paragrafi();
    // The composed report words the total differently from the PDF, so the PDF's wording must not
    // turn up here.
    EXPECT_THAT(p, Contains("Totale del lotto"));
    EXPECT_THAT(p, Not(Contains(IniziaCon("Totale lotto"))));
    EXPECT_THAT(p, Contains(" - Valore globale"));
    EXPECT_THAT(p, Contains("Firma per accettazione"));
    // The lot's heading is a shaded cell.
    QTextCursor c(&letto.documento);
    // find() gives a null cursor when the text is absent. Outside a table currentTable() gives a
    // null pointer, so both are checked before the cell is read.
    c = letto.documento.find(QStringLiteral("LOTTO 1"));
    ASSERT_FALSE(c.isNull());
    QTextTable *t = c.currentTable();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->cellAt(0, 0).format().background().color(), QColor(192, 192, 192));
    // The shading stays in the headings' cells: no text and no other cell
    // takes it.
    int ombreggiate = 0;
    for (QTextBlock b = letto.documento.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            EXPECT_EQ(it.fragment().charFormat().background().style(), Qt::NoBrush)
                << it.fragment().text().toStdString();
        QTextCursor cella(b);
        // A cell is counted at its first block only, so one that holds several paragraphs still
        // counts once. The total then has to equal the number of lots printed, five.
        if (QTextTable *tabella = cella.currentTable();
            tabella && b == tabella->cellAt(cella).firstCursorPosition().block() &&
            tabella->cellAt(cella).format().background().style() != Qt::NoBrush) {
            ++ombreggiate;
            EXPECT_THAT(b.text(), IniziaCon("LOTTO "));
        }
    }
    EXPECT_EQ(ombreggiate, 5);
}

// Laid out by LibreOffice, each lot of the composed report begins its page:
// a heading put before the page break would end the page before instead.
TEST_F(ReportLottiTest, ComposedLotsBeginTheirPagesInLibreOffice)
{
    if (office::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    divisione();
    const struct {
        void (*esegui)(TPratica &, int);
        std::vector<QString> prime; // the first text of each page
    } casi[] = {
        {EseguiStampaDettagliLotti, {"LOTTO 1", "LOTTO 10", "LOTTO 2", "LOTTO 3", "LOTTO 4"}},
        {EseguiStampaAssegnazioneLotti,
         {"BIANCHI ANNA - LOTTO 2", "NERI SARA - LOTTO 5", "ROSSI MARIO - LOTTO 1",
          "VERDI LUCA - LOTTO 3, LOTTO 10 E LOTTO 4"}},
    };
    for (const auto &caso : casi) {
        // Emptied for each report, so that the size and files[0] below speak of this run alone.
        opener.files.clear();
        caso.esegui(pratica, 2);
        ASSERT_EQ(opener.files.size(), 1);
        SCOPED_TRACE(opener.files[0].toStdString());
        const QString cPdf = folder(QStringLiteral("impaginato")) + QStringLiteral("/lotti.pdf");
        QString cErrore;
        ASSERT_TRUE(office::convertDocument(opener.files[0], cPdf, &cErrore))
            << cErrore.toStdString();
        pdf::PdfDocument doc(cPdf);
        std::vector<QString> prime;
        // value(0) is an empty string for a page without text, so a blank page between two lots
        // would show up as an extra entry in the comparison.
        for (int k = 1; k <= doc.PageCount(); ++k)
            prime.push_back(testiPagina(doc, k).value(0));
        EXPECT_EQ(prime, caso.prime);
    }
}

TEST_F(ReportLottiTest, AssignmentChooserHasEveryPartyWithLots)
{
    divisione();
    scelta = -1;
    EseguiStampaAssegnazioneLotti(pratica, 1);
    ASSERT_EQ(scelte.size(), 1u);
    EXPECT_EQ(scelte[0].cCaption, "Stampa assegnazione lotti");
    // Having a lot is enough to be listed here: NERI SARA appears with her empty LOTTO 5, although
    // the chooser of the details leaves that lot out.
    EXPECT_EQ(scelte[0].voci,
              (QStringList{" TUTTI", "BIANCHI ANNA", "NERI SARA", "ROSSI MARIO", "VERDI LUCA"}));
    EXPECT_TRUE(opener.files.isEmpty());
}

TEST_F(ReportLottiTest, AssignmentBalancesEachPartyToTheCent)
{
    divisione();
    // The balance is what the party is entitled to less what it receives. ROSSI: 150.000 less
    // 140.000 leaves 10.000 to receive. BIANCHI: 150.000 less 160.000 means 10.000 to pay. VERDI:
    // 90.000 and 60.000 and an empty lot make 150.000, so dashes replace the amount. scelta is the
    // position in the sorted list of parties, with " TUTTI" at 0.
    const struct {
        int scelta;
        const char *file, *intestazione, *riga, *importo;
    } casi[] = {
        {3, "ROSSI MARIO", "ROSSI MARIO - LOTTO 1", "Conguaglio da ricevere", "€\u00A010.000,00"},
        {1, "BIANCHI ANNA", "BIANCHI ANNA - LOTTO 2", "Conguaglio da versare", "€\u00A010.000,00"},
        {4, "VERDI LUCA", "VERDI LUCA - LOTTO 3, LOTTO 10 E LOTTO 4", "Nessun conguaglio",
         "----------------"},
    };
    for (const auto &c : casi) {
        scelta = c.scelta;
        EseguiStampaAssegnazioneLotti(pratica, 1);
        ASSERT_FALSE(opener.files.isEmpty());
        EXPECT_EQ(opener.files.last(),
                  attesoFile(QStringLiteral("Assegnazione lotto - ") + c.file, "PDF"));
        const auto testi = pagine("ASSEGNAZIONE LOTTI");
        ASSERT_EQ(testi.size(), 1u) << c.file;
        EXPECT_EQ(testi[0].value(0), QString::fromUtf8(c.intestazione));
        EXPECT_EQ(testi[0].value(1),
                  QStringLiteral("Da assegnare a %1 avente diritto ad un valore stimato in | €\u00A0"
                                 "150.000,00")
                      .arg(c.file));
        EXPECT_EQ(testi[0].last(),
                  QString::fromUtf8(c.riga) + "       | " + QString::fromUtf8(c.importo));

        scriviOpzione("TIPOWP", QStringLiteral("3"));
        EseguiStampaAssegnazioneLotti(pratica, 2);
        DocumentoLetto letto;
        ASSERT_TRUE(composto(letto));
        EXPECT_THAT(letto.paragrafi(), Contains(QString::fromUtf8(c.riga)));
    }
}

TEST_F(ReportLottiTest, AssignmentOfOneAndOfSeveralLots)
{
    divisione();
    scelta = 3; // ROSSI MARIO, one lot
    EseguiStampaAssegnazioneLotti(pratica, 1);
    auto testi = pagine("ASSEGNAZIONE LOTTI");
    ASSERT_EQ(testi.size(), 1u);
    // With one lot the page's heading already names it, so neither a heading for the lot nor a
    // grand total is printed.
    EXPECT_THAT(testi[0], Not(Contains(IniziaCon("Totale generale"))));
    EXPECT_THAT(testi[0], Not(Contains("LOTTO 1")));
    EXPECT_THAT(testi[0], Contains("Totale lotto       | €\u00A0140.000,00"));

    scelta = 4; // VERDI LUCA, three lots
    EseguiStampaAssegnazioneLotti(pratica, 1);
    testi = pagine("ASSEGNAZIONE LOTTI");
    ASSERT_EQ(testi.size(), 1u);
    const QStringList &t = testi[0];
    // indexOf() matches whole texts, so the page's heading, which names all three lots, is not
    // taken for one of them. It stands at position 0, hence l3 > 0. The lots come in the order of
    // the tree, 3, 10, 4, not in the order of the text.
    const qsizetype l3 = t.indexOf("LOTTO 3"), l10 = t.indexOf("LOTTO 10"),
                    l4 = t.indexOf("LOTTO 4"),
                    generale = t.indexOf("Totale generale       | €\u00A0150.000,00");
    ASSERT_TRUE(l3 > 0 && l10 > l3 && l4 > l10 && generale > l4) << t.join('\n').toStdString();
    // Each slice runs from one lot's heading up to the next, so a total is checked against its own
    // lot.
    EXPECT_EQ(t.mid(l3, l10 - l3).filter("Totale lotto").value(0),
              "Totale lotto       | €\u00A090.000,00");
    EXPECT_EQ(t.mid(l10, l4 - l10).filter("Totale lotto").value(0),
              "Totale lotto       | €\u00A060.000,00");
    // The empty lot holds nothing: no total.
    EXPECT_EQ(t.mid(l4, generale - l4), QStringList{"LOTTO 4"});
    EXPECT_EQ(t.last(), "Nessun conguaglio       | ----------------");
}

TEST_F(ReportLottiTest, AssignmentOfEveryPartyAndItsComposedWordings)
{
    divisione();
    EseguiStampaAssegnazioneLotti(pratica, 1);
    EXPECT_EQ(opener.files.last(), attesoFile("Assegnazione lotti", "PDF"));
    EXPECT_EQ(titoloPdf(), "Assegnazione lotti");
    const auto testi = pagine("ASSEGNAZIONE LOTTI");
    // One page per party, in the order of the chooser: BIANCHI, NERI, ROSSI, VERDI. NERI SARA is
    // therefore at index 1.
    ASSERT_EQ(testi.size(), 4u);
    // Entitled to nothing: no "Da assegnare a".
    EXPECT_EQ(testi[1].value(0), "NERI SARA - LOTTO 5");
    EXPECT_THAT(testi[1], Not(Contains(IniziaCon("Da assegnare a "))));

    EseguiStampaAssegnazioneLotti(pratica, 2);
    EXPECT_EQ(opener.files.last(), attesoFile("Assegnazione lotti", "RTF"));
    DocumentoLetto letto;
    ASSERT_TRUE(composto(letto));
    EXPECT_EQ(letto.saltiPagina(), 3);
    const QStringList p = letto.paragrafi();
    // One run over the whole project reaches the three balance wordings: ROSSI receives, BIANCHI
    // pays and VERDI is even.
    for (const char *testo : {"Totale", "Totale generale", "Conguaglio da ricevere",
                              "Conguaglio da versare", "Nessun conguaglio", "LOTTO 10"})
        EXPECT_THAT(p, Contains(QString::fromUtf8(testo))) << testo;
    EXPECT_THAT(p, Not(Contains(FinisceCon(" "))));
}

TEST_F(ReportLottiTest, NothingUnassignedGivesOnlyTheMessage)
{
    edificio("VIA APPIA");
    // The property above has a record but no node in the tree, and the lot is empty. The tree thus
    // holds no property node at all, and the report has nothing to list.
    nodo(NodoLotto, coerede("ROSSI", "MARIO", 100, 100), 0, "LOTTO 1", 100);
    for (int formato : {1, 2}) {
        EseguiStampaImmobiliNonAssegnati(pratica, formato);
        // formato doubles as the expected count: one message after the first run, two after the
        // second.
        ASSERT_EQ(dialoghi.asked().size(), formato);
        EXPECT_EQ(dialoghi.asked().last().message.text,
                  "Non sono presenti immobili non assegnati a lotti.");
    }
    EXPECT_TRUE(opener.files.isEmpty());
    EXPECT_TRUE(QDir(pratica.cArchivioPath).entryList(QDir::Files).filter("Riepilogo").isEmpty());
}

TEST_F(ReportLottiTest, UnassignedPropertiesWithTheirPortionsWithoutValues)
{
    divisione();
    EseguiStampaImmobiliNonAssegnati(pratica, 1);
    ASSERT_EQ(opener.files.size(), 1);
    EXPECT_EQ(opener.files[0], attesoFile("Riepilogo immobili non assegnati a lotti", "PDF"));
    EXPECT_EQ(titoloPdf(), "Riepilogo immobili non assegnati a lotti");
    const auto testi = pagine("IMMOBILI NON ASSEGNATI A LOTTI");
    ASSERT_EQ(testi.size(), 1u);
    // Party nodes at the top are passed over; eight properties, the first
    // with its two portions.
    EXPECT_EQ(testi[0].size(), 10);
    EXPECT_EQ(testi[0].mid(0, 4), (QStringList{"Roma (RM) - Foglio 1 part. 2", "Negozio", "Cantina",
                                               "Roma (RM) - Foglio 1 part. 2"}));
    EXPECT_THAT(testi[0], Not(Contains(Contiene("€"))));
    EXPECT_THAT(testi[0], Not(Contains(Contiene("ROSSI"))));

    // The corner mark before each portion: two lines meeting at its left
    // and bottom, 5 mm in from the margin.
    pdf::PdfDocument doc(opener.files[0]);
    const auto righe = righePagina(doc, 1);
    const pdf::TextRun *negozio = testoEsatto(righe, "Negozio");
    const pdf::TextRun *immobile = testoEsatto(righe, "Roma (RM) - Foglio 1 part. 2");
    ASSERT_TRUE(negozio && immobile);
    // Text positions are in points and are turned into millimetres. The portion's text has to
    // begin more than 9 mm to the right of the property's, which leaves room for the mark that
    // starts at 5 mm.
    EXPECT_GT(negozio->x * kPuntoInMm, immobile->x * kPuntoInMm + 9);

    EseguiStampaImmobiliNonAssegnati(pratica, 2);
    ASSERT_EQ(opener.files.size(), 2);
    EXPECT_EQ(opener.files[1], attesoFile("Riepilogo immobili non assegnati a lotti", "RTF"));
    DocumentoLetto letto;
    ASSERT_TRUE(composto(letto));
    const QStringList p = letto.paragrafi();
    // Each node ends its paragraph; an empty one closes each group.
    EXPECT_EQ(p.mid(0, 6), (QStringList{"Roma (RM) - Foglio 1 part. 2", " - Negozio", " - Cantina",
                                        "", "Roma (RM) - Foglio 1 part. 2", ""}));
    EXPECT_THAT(p, Not(Contains(Contiene("€"))));
}

// What was there when the chooser opened and is gone when the report runs
// prints nothing: a lot's party, a lot, a lot's property.
TEST_F(ReportLottiTest, PartiesLotsAndPropertiesNoLongerThereAreSkipped)
{
    // A null soggetto or lotto means that nothing of that kind is removed. pagine is what remains:
    // five lots less one make four, four parties less one make three.
    const struct {
        const char *caso;
        bool lAssegnazione;
        const char *soggetto; // its party removed
        const char *lotto;    // its node removed
        size_t pagine;
        const char *assente; // first line of no page
    } casi[] = {
        {"details, party", false, "ROSSI\r\nMARIO", nullptr, 4, "LOTTO 1"},
        {"details, lot", false, nullptr, "LOTTO 2", 4, "LOTTO 2"},
        {"assignment, party", true, "BIANCHI\r\nANNA", nullptr, 3, "BIANCHI ANNA - LOTTO 2"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        // Without emptying the three tables, divisione() would add a second project to the one of
        // the case before, and the page counts would no longer hold.
        pratica.ClientDataSetLOTTI.EmptyDataSet();
        pratica.ClientDataSetIMMOBILI.EmptyDataSet();
        pratica.ClientDataSetSOGGETTI.CancelRange();
        pratica.ClientDataSetSOGGETTI.EmptyDataSet();
        divisione();
        // The removal happens while the chooser is open, after its entries were collected; done
        // earlier, the entry would simply not be offered. The function refers to c, so it is set
        // anew for each case.
        durante = [&] {
            if (c.soggetto)
                eliminaSoggetto(QString::fromUtf8(c.soggetto));
            if (c.lotto)
                TabellaLotti(pratica).elimina(idNodo(QString::fromUtf8(c.lotto)));
        };
        scelta = 0;
        if (c.lAssegnazione)
            EseguiStampaAssegnazioneLotti(pratica, 1);
        else
            EseguiStampaDettagliLotti(pratica, 1);
        const auto testi = pagine(c.lAssegnazione ? "ASSEGNAZIONE LOTTI" : "DETTAGLIO LOTTI");
        ASSERT_EQ(testi.size(), c.pagine);
        for (const QStringList &pagina : testi) {
            EXPECT_FALSE(pagina.isEmpty());
            EXPECT_NE(pagina.value(0), QString::fromUtf8(c.assente));
        }
    }
}

TEST_F(ReportLottiTest, AnAssignedLotNoLongerThereIsLeftOutOfItsParty)
{
    divisione();
    // Takes away the lot with the property under it. The report works from the lots noted when the
    // chooser opened and has to pass over one whose node it no longer finds.
    durante = [this] { TabellaLotti(pratica).eliminaRamo(idNodo(QStringLiteral("LOTTO 10"))); };
    scelta = 4; // VERDI LUCA
    EseguiStampaAssegnazioneLotti(pratica, 1);
    const auto testi = pagine("ASSEGNAZIONE LOTTI");
    ASSERT_EQ(testi.size(), 1u);
    // The heading and the labels were read when the chooser opened.
    EXPECT_EQ(testi[0].value(0), "VERDI LUCA - LOTTO 3, LOTTO 10 E LOTTO 4");
    EXPECT_THAT(testi[0], Contains("LOTTO 3"));
    EXPECT_THAT(testi[0], Not(Contains("LOTTO 10")));
    EXPECT_THAT(testi[0], Not(Contains(Contiene("60.000,00"))));
    EXPECT_THAT(testi[0], Contains("LOTTO 4"));
}

TEST_F(ReportLottiTest, APropertyNotInThePracticePrintsNothingAndTakesNoNumber)
{
    divisione();
    const int lotto1 = idNodo(QStringLiteral("LOTTO 1"));
    TabellaLotti tabella(pratica);
    const std::vector<int> figli = tabella.figli(lotto1);
    ASSERT_EQ(figli.size(), 1u);
    // The id is taken before the branch is removed. The property is then added again after the
    // unknown one, so that the unknown one comes first in the lot.
    const int idImmobile = tabella.nodo(figli[0])->IDTIPO;
    tabella.eliminaRamo(figli[0]);
    // A property the practice no longer has comes first in the lot.
    nodo(NodoImmobile, lotto1, 9999, QStringLiteral("Milano (MI)"), 5000);
    nodoImmobile(lotto1, idImmobile, 140000);
    scelta = 1; // LOTTO 1
    EseguiStampaDettagliLotti(pratica, 1);
    const auto testi = pagine("DETTAGLIO LOTTI");
    ASSERT_EQ(testi.size(), 1u);
    // The property that is found is still "1)": a number is used up only by a paragraph that is
    // printed. The page shows neither "Milano (MI)" nor its value.
    EXPECT_THAT(testi[0],
                ElementsAre("LOTTO 1", "1) Immobile sito in Roma (RM), VIA APPIA", "DATI CATASTALI",
                            IniziaCon("Catasto Fabbricati"), " - Valore globale | €\u00A0140.000,00",
                            IniziaCon("Totale lotto")));
}

// A TIPOWP that names no word-processor format: the message, no file, for
// each of the three reports.
TEST_F(ReportLottiTest, AFormatOutsideTheThreeWritesNothing)
{
    divisione();
    const std::function<void()> rapporti[] = {
        [this] { EseguiStampaDettagliLotti(pratica, 2); },
        [this] { EseguiStampaAssegnazioneLotti(pratica, 2); },
        [this] { EseguiStampaImmobiliNonAssegnati(pratica, 2); },
    };
    // TIPOWP matters for the composed form, hence format 2 in the three calls. " 3" belongs to the
    // refused values because the leading space is not trimmed.
    for (const char *tipo : {"4", "", " 3"}) {
        scriviOpzione("TIPOWP", QString::fromLatin1(tipo));
        for (const auto &rapporto : rapporti) {
            // Messages pile up over the nine runs, so the count is taken before each one and has
            // to grow by exactly one.
            const qsizetype chiesti = dialoghi.asked().size();
            rapporto();
            ASSERT_EQ(dialoghi.asked().size(), chiesti + 1) << tipo;
            EXPECT_EQ(dialoghi.asked().last().message.text,
                      "Errore durante la creazione documento.");
        }
    }
    EXPECT_TRUE(opener.files.isEmpty());
    EXPECT_TRUE(QDir(pratica.cArchivioPath).entryList(QDir::Files).filter("2026.03.15.").isEmpty());
}

TEST_F(ReportLottiTest, PhasesOfTheCompositions)
{
    divisione();
    const struct {
        const char *caso;
        std::function<void(TPratica &)> esegui;
        int scelta;
        const char *fase; // shown when the document opens
    } casi[] = {
        // Five lots: one phase each.
        {"all lot details", [](TPratica &p) { EseguiStampaDettagliLotti(p, 2); }, 0, "Fase 5 di 5"},
        {"one lot", [](TPratica &p) { EseguiStampaDettagliLotti(p, 2); }, 2, "Fase 1 di 1"},
        // Four parties with lots.
        {"every assignment", [](TPratica &p) { EseguiStampaAssegnazioneLotti(p, 2); }, 0,
         "Fase 4 di 4"},
        // Every node of the tree, 26, groups and passed-over nodes alike.
        {"unassigned", [](TPratica &p) { EseguiStampaImmobiliNonAssegnati(p, 2); }, 0,
         "Fase 26 di 26"},
    };
    // Fixes the number that the last case expects: 4 parties, 6 lots, 12 properties and 4
    // portions.
    ASSERT_EQ(TabellaLotti(pratica).tutti().size(), 26u);
    for (const auto &c : casi) {
        // Creating the recorder is enough for the reports to open their files through it, since
        // nothing hands it over. A new one per case starts with an empty list, so one entry is
        // expected each time.
        FaseAllApertura apertura;
        scelta = c.scelta;
        c.esegui(pratica);
        EXPECT_EQ(apertura.fasi, QStringList{QString::fromLatin1(c.fase)}) << c.caso;
    }

    // A party that is gone still takes its phase.
    durante = [this] { eliminaSoggetto(QStringLiteral("NERI\r\nSARA")); };
    FaseAllApertura apertura;
    scelta = 0;
    EseguiStampaAssegnazioneLotti(pratica, 2);
    EXPECT_EQ(apertura.fasi, QStringList{"Fase 4 di 4"});
}

// A run that fails gives the lots tree back where it was, its controls on,
// and the normal cursor.
TEST_F(ReportLottiTest, AFailedRunRestoresTheLotsTreeAndTheCursor)
{
    divisione();
    TClientDataSet &lotti = pratica.ClientDataSetLOTTI;
    lotti.First();
    // Moves off the first record, because a run that merely went back to the start would otherwise
    // look as if it had restored the position.
    lotti.MoveBy(3);
    const int posizione = lotti.RecNo();
    // Without the options table the run fails when it loads its settings.
    durante = [] {
        ASSERT_TRUE(QFile::remove(QDir(SystemPath).filePath(QStringLiteral("OPZIONI.CDS"))));
    };
    scelta = 0;
    EseguiStampaDettagliLotti(pratica, 2);
    // One message tells of the failure, and the checks after it cover what has to be put back even
    // so: the controls, the record position and the cursor.
    ASSERT_EQ(dialoghi.messages().size(), 1);
    EXPECT_TRUE(opener.files.isEmpty());
    EXPECT_FALSE(lotti.ControlsDisabled());
    EXPECT_EQ(lotti.RecNo(), posizione);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(TestoNodoNonAssegnato, ValuesAreDropped)
{
    // A property keeps its first two lines, joined by " - "; a portion keeps its first line alone.
    // The amount stands on the third line in both, after an empty second one for a portion, and so
    // falls away. A share written on the first line, as in "Negozio, quota 1/2", stays.
    const struct {
        const char *descrizione;
        bool lPorzione;
        const char *atteso;
    } casi[] = {
        {"Roma (RM)\r\nFoglio 1 part. 2\r\n€\u00A090.000,00", false, "Roma (RM) - Foglio 1 part. 2"},
        {"Roma (RM)\r\nFoglio 1 part. 2", false, "Roma (RM) - Foglio 1 part. 2"},
        {"Roma (RM)", false, "Roma (RM)"},
        {"Negozio, quota 1/2\r\n\r\n€\u00A050.000,00", true, "Negozio, quota 1/2"},
        {"Negozio", true, "Negozio"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(TestoNodoNonAssegnato(QString::fromUtf8(c.descrizione), c.lPorzione),
                  QString::fromUtf8(c.atteso));
}

} // namespace
