/*
 * Prints the tax calculation report of a practice built in memory and reads the PDF back as lines
 * of text. A test enters parties and properties through the fixture's helpers; stampa then derives
 * the deals with CreaNegozi, runs the print and opens the path that the recording opener took
 * down. Texts on one baseline come back joined by " | ", so an expected line states the order of
 * the columns as well as their content. TempPath is shared state outside the fixture, redirected
 * in SetUp and put back in TearDown. The closing tests need positions or a failing print and call
 * EseguiStampaCalcoli directly.
 */
#include "calc/stampa_calcoli.h"

#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/shares/quote.h"
#include "practice/texts/testi_fiscali.h"

#include "intestazione_fixture.h"
#include "motore_fixture.h"
#include "righe_pdf.h"

#include <gmock/gmock.h>

#include <QTemporaryDir>

using testing::Contains;
using testing::Not;

namespace
{

// Matches a line by its beginning, which lets Not(Contains(...)) rule out a row whatever its
// amount. The prefix is decoded as UTF-8, like the texts it is compared with.
MATCHER_P(IniziaCon, inizio, "") { return arg.startsWith(QString::fromUtf8(inizio)); }

class StampaCalcoliTest : public MotoreImposte
{
protected:
    void SetUp() override
    {
        MotoreImposte::SetUp();
        // Kept because TempPath outlives the fixture; TearDown puts this value back.
        savedTempPath = TempPath;
        TempPath = tmp.path();
        scriviIntestazione(QStringLiteral("Studio Tecnico Bianchi"));
        p.ClientDataSetDATI.Edit();
        // This address returns in the property line of the report, "Comune di Roma (RM), Via Appia
        // n. 12".
        scrivi(p.ClientDataSetDATI, {{"COMUNE", "ROMA"}, {"PROVINCIA", "RM"},
                                     {"INDIRIZZO", "Via Appia"}, {"NCIVICO", "12"}});
        p.ClientDataSetDATI.Post();
    }
    void TearDown() override
    {
        // Restored while tmp still exists: the folder goes when the fixture is destroyed, and
        // TempPath must not be left pointing at it.
        TempPath = savedTempPath;
        MotoreImposte::TearDown();
    }

    // Prints the report; its pages read back line by line.
    std::vector<QStringList> stampa(bool lDettaglio)
    {
        // The print works on the deals, so they are rebuilt from the parties and properties
        // entered just before.
        EXPECT_TRUE(CreaNegozi(p));
        // A test may print more than once with the same opener, so a new file is recognised by the
        // growth of the list.
        const qsizetype aperti = opener.files.size();
        EseguiStampaCalcoli(p, lDettaglio);
        EXPECT_EQ(opener.files.size(), aperti + 1);
        std::vector<QStringList> pagine;
        // EXPECT_EQ does not stop the function. Without this return, last() would fail on an empty
        // list or yield the file of an earlier print.
        if (opener.files.size() == aperti)
            return pagine;
        pdf::PdfDocument doc(opener.files.last());
        // PDF pages count from 1 and the vector from 0, so pagine[0] is page 1.
        for (int n = 1; n <= doc.PageCount(); ++n)
            pagine.push_back(testiPagina(doc, n));
        return pagine;
    }
    // Joins the pages in order, for tests that do not care on which page a line falls.
    static QStringList tutte(const std::vector<QStringList> &pagine)
    {
        QStringList t;
        for (const QStringList &pagina : pagine)
            t << pagina;
        return t;
    }

    QTemporaryDir tmp;
    QString savedTempPath;
    platform::RecordingFileOpener opener;
    platform::ScriptedDialogService dialoghi;
    // Declared after dialoghi, so it is built on a live service and destroyed before it.
    platform::ScopedDialogService guardia{dialoghi};
};

// One sale without VAT: three transferees in equal parts of a bare
// ownership, no deal title, no VAT row.
TEST_F(StampaCalcoliTest, OneDealPrintsItsPartiesPropertiesAndSummary)
{
    pratica(1, {2025, 3, 10});
    soggetto(1, {{"COGNOME-RAGSOC", "ROSSI"}, {"NOME", "MARIO"}});
    soggetto(1, {{"COGNOME-RAGSOC", "EDIL SRL"}, {"NATURA", "SOCIETA'"}});
    for (const char *nome : {"VERDI", "NERI", "GIALLI"})
        soggetto(2, {{"COGNOME-RAGSOC", nome}, {"NOME", "ANNA"}});
    immobile(TipologiaAbitativo, 100000, {{"DIRITTO", "NUDA PROPRIETA'"}});
    const auto pagine = stampa(false);
    // ASSERT, since pagine[0] is read next.
    ASSERT_EQ(pagine.size(), 1u);
    const QStringList &t = pagine[0];
    // value(0) gives an empty string when there is no line, so an empty page fails the comparison
    // instead of an index check.
    EXPECT_EQ(t.value(0), "CALCOLO IMPOSTE TRASFERIMENTO | Studio Tecnico Bianchi");
    // Both sides in the parties' order.
    EXPECT_EQ(t.last(), "COMPRAVENDITA [EDIL SRL - ROSSI MARIO] - [GIALLI ANNA - NERI ANNA - "
                        "VERDI ANNA] | Pagina 1 di 1");
    EXPECT_THAT(t, Not(Contains(IniziaCon("NEGOZIO N."))));
    EXPECT_THAT(t, Contains("- ROSSI MARIO"));
    EXPECT_THAT(t, Contains("- EDIL SRL"));
    EXPECT_THAT(t, Contains("- NERI ANNA (1/3 NUDA PROPRIETA')"));
    EXPECT_THAT(t, Contains("- Comune di Roma (RM), Via Appia n. 12, cosi censito:"));
    EXPECT_THAT(t, Not(Contains("DETTAGLIO CALCOLO IMPOSTE")));
    // 9% of the 100,000 of the property.
    EXPECT_THAT(t, Contains("Imposta di Registro | €\u00A09.000,00"));
    EXPECT_THAT(t, Contains("Imposta Ipotecaria | €\u00A050,00"));
    // 9,000 for registration, 50 for the mortgage tax and another 50: 9,100.
    EXPECT_THAT(t, Contains("TOTALE | €\u00A09.100,00"));
    EXPECT_THAT(t, Not(Contains(IniziaCon("I.V.A"))));
    EXPECT_THAT(t, Not(Contains(IniziaCon("Imposta sulle Donazioni"))));
    // The report leaves the properties without filter, the parties without range.
    EXPECT_FALSE(p.ClientDataSetIMMOBILI.Filtered());
    // Two transferors and three transferees. A range left on one side would count 2 or 3.
    EXPECT_EQ(p.ClientDataSetSOGGETTI.RecordCount(), 5);
}

TEST_F(StampaCalcoliTest, EveryDealOfSeveralStartsAPageWithItsTitle)
{
    pratica(1, {2025, 3, 10});
    soggetto(1, {{"COGNOME-RAGSOC", "ROSSI"}, {"NOME", "LUCA"}});
    const int a = soggetto(2, {{"COGNOME-RAGSOC", "VERDI"}, {"NOME", "ANNA"}});
    const int b = soggetto(2, {{"COGNOME-RAGSOC", "NERI"}, {"NOME", "PIA"}});
    // Tab-separated share of one party: the number returned by soggetto, then 1 and 1 for the
    // whole, then the right.
    const QString solo = QStringLiteral("%1\t1\t1\tPIENA PROPRIETA'");
    immobile(TipologiaAbitativo, 50000, {{"QUOTE", solo.arg(a)}, {"QUOTETESTO", "VERDI per 1/1"}});
    immobile(TipologiaAbitativo, 60000, {{"QUOTE", solo.arg(b)}, {"QUOTETESTO", "NERI per 1/1"}});
    // Three different ways of sharing give three deals. In this one each transferee takes 70,000 /
    // 2 = 35,000, and 9% of that is the 3,150 expected in the work row.
    immobile(TipologiaAbitativo, 70000, {{"QUOTETESTO", PartiUguali}});
    // The report walks the deals' properties on a cursor of its own: the
    // page's property stays current and its handlers see no move.
    TClientDataSet &immobili = p.ClientDataSetIMMOBILI;
    // The middle of three records, so a walk that ended on the first or the last would show. The
    // handlers are attached afterwards, or this move would be counted too.
    immobili.SetRecNo(2);
    int nMosse = 0;
    immobili.BeforeScroll = [&](TDataSet &) { ++nMosse; };
    immobili.AfterScroll = [&](TDataSet &) { ++nMosse; };
    const auto pagine = stampa(true);
    // The handlers hold a reference to nMosse, a local, while the dataset belongs to the fixture
    // and outlives it.
    immobili.BeforeScroll = nullptr;
    immobili.AfterScroll = nullptr;
    EXPECT_EQ(nMosse, 0);
    EXPECT_EQ(immobili.RecNo(), 2);
    EXPECT_FALSE(immobili.Filtered());
    ASSERT_EQ(pagine.size(), 3u);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(pagine[n].value(1), QStringLiteral("NEGOZIO N. %1").arg(n + 1));
        EXPECT_EQ(pagine[n].last(), QStringLiteral("COMPRAVENDITA [ROSSI LUCA] - [NERI PIA - VERDI ANNA] | "
                                                   "Pagina %1 di 3").arg(n + 1));
    }
    EXPECT_THAT(pagine[0], Contains("- VERDI per 1/1"));
    EXPECT_THAT(pagine[1], Contains("- NERI per 1/1"));
    EXPECT_THAT(pagine[2], Contains("- VERDI ANNA (1/2 PIENA PROPRIETA')"));
    EXPECT_THAT(pagine[1], Contains("Imponibile | €\u00A060.000,00"));
    // The work rows of the deal in equal parts, rates and amounts by column.
    EXPECT_THAT(pagine[2], Contains("VERDI ANNA | 35.000,00 | 9% | 3.150,00 | - | 50,00 | - | 50,00"));
    EXPECT_THAT(pagine[2], Contains("CF, foglio 3, rendita catastale €\u00A00,00 (IMMOBILE ABITATIVO)"));
    // The deals end on their last record.
    EXPECT_EQ(p.ClientDataSetNEGOZI.FieldByName("TIPO")->AsInteger(), 3);
}

TEST_F(StampaCalcoliTest, ADonationNamesItsTaxAndItsFooter)
{
    pratica(3, {2025, 3, 10});
    soggetto(1, {{"COGNOME-RAGSOC", "ROSSI"}, {"NOME", "LUCA"}});
    soggetto(2, {{"COGNOME-RAGSOC", "VERDI"}, {"NOME", "ANNA"}, {"PARENTELA", 3}});
    immobile(TipologiaAbitativo, 100000);
    const QStringList t = tutte(stampa(false));
    EXPECT_THAT(t, Contains("DONAZIONE [ROSSI LUCA] - [VERDI ANNA] | Pagina 1 di 1"));
    // 8,000 is 8% of the 100,000 given.
    EXPECT_THAT(t, Contains("Imposta sulle Donazioni | €\u00A08.000,00"));
    EXPECT_THAT(t, Not(Contains(IniziaCon("Imposta di Registro"))));
}

// The detail table: ten columns between the edges in a sale with VAT, eight
// in the other kinds; the work row carries rates and amounts.
TEST_F(StampaCalcoliTest, DetailColumnsFollowTheKindOfSale)
{
    const struct {
        int tipo;
        // Cells of a work row, not of the header row. A tax has one heading over two cells, rate
        // and amount: name and taxable plus 3 x 2 make 8, and with VAT 2 + 4 x 2 make 10.
        int colonne;
        const char *intestazione;
    } casi[] = {
        {1, 8, "Soggetto avente causa | Imponibile | Registro | Ipotecaria | Catastale"},
        {2, 10, "Soggetto avente causa | Imponibile | I.V.A. | Registro | Ipotecaria | Catastale"},
        {3, 8, "Soggetto avente causa | Imponibile | Registro | Ipotecaria | Catastale"},
    };
    for (const auto &c : casi) {
        p.ClientDataSetSOGGETTI.CancelRange();
        // Each case starts without parties and properties; those of the previous one would
        // otherwise add shares and deals.
        p.ClientDataSetSOGGETTI.EmptyDataSet();
        p.ClientDataSetIMMOBILI.EmptyDataSet();
        pratica(c.tipo, {2025, 3, 10});
        soggetto(1, {{"COGNOME-RAGSOC", "ROSSI"}});
        soggetto(2, {{"COGNOME-RAGSOC", "VERDI"}, {"NOME", "ANNA"}, {"PARENTELA", 9}});
        immobile(TipologiaAbitativo, 100000);
        const QStringList t = tutte(stampa(true));
        EXPECT_THAT(t, Contains("DETTAGLIO CALCOLO IMPOSTE")) << c.tipo;
        EXPECT_THAT(t, Contains(QString::fromUtf8(c.intestazione))) << c.tipo;
        // The separator after the name selects the work row: the list of parties starts its lines
        // with "- ".
        const auto riga = std::find_if(t.begin(), t.end(), [](const QString &r) {
            return r.startsWith(QLatin1String("VERDI ANNA | "));
        });
        // ASSERT, because the iterator is dereferenced below.
        ASSERT_NE(riga, t.end()) << c.tipo;
        EXPECT_EQ(riga->split(QStringLiteral(" | ")).size(), c.colonne) << riga->toStdString();
        EXPECT_TRUE(riga->startsWith("VERDI ANNA | 100.000,00 | ")) << riga->toStdString();
        // The summary has a VAT row only where the deal carries VAT.
        EXPECT_EQ(std::count_if(t.begin(), t.end(),
                                [](const QString &r) { return r.startsWith("I.V.A | €\u00A0"); }),
                  c.tipo == 2 ? 1 : 0)
            << c.tipo;
    }
}

} // namespace

namespace
{

// Work rows beyond one page: the box continues on the next page, every row
// printed once and none over the footer.
TEST_F(StampaCalcoliTest, ALongDetailTableContinuesOnTheNextPage)
{
    pratica(1, {2025, 3, 10});
    soggetto(1, {{"COGNOME-RAGSOC", "ROSSI"}, {"NOME", "LUCA"}});
    // Numbers padded to two digits make the order by name equal to the order of entry, so EREDE00
    // must come first and EREDE89 last.
    for (int n = 0; n < 90; ++n)
        soggetto(2, {{"COGNOME-RAGSOC", QStringLiteral("EREDE%1").arg(n, 2, 10, QLatin1Char('0'))},
                     {"NOME", "ANNA"}});
    immobile(TipologiaAbitativo, 90000);
    ASSERT_TRUE(CreaNegozi(p));
    // Printed without stampa, which returns texts alone: here the heights and sizes of the lines
    // are needed.
    EseguiStampaCalcoli(p, true);
    ASSERT_EQ(opener.files.size(), 1);
    pdf::PdfDocument doc(opener.files.last());
    ASSERT_GE(doc.PageCount(), 2);
    QStringList righeLavoro;
    for (int pagina = 1; pagina <= doc.PageCount(); ++pagina) {
        const auto righe = righePagina(doc, pagina);
        // righePagina goes from top to bottom, so the last line is the footer.
        const double piede = righe.back().y;
        for (const RigaPdf &riga : righe) {
            const QString testo = riga.testo();
            if (!testo.startsWith(QLatin1String("EREDE")))
                continue;
            // Keeps the part before the first separator, the name.
            righeLavoro << testo.section(QStringLiteral(" | "), 0, 0);
            // Heights are measured from the top, so a row must lie more than 3 mm above the
            // footer's baseline.
            EXPECT_LT(riga.y, piede - 3) << testo.toStdString();
        }
    }
    // Every page has its header and footer at their size.
    for (int pagina = 1; pagina <= doc.PageCount(); ++pagina) {
        const auto righe = righePagina(doc, pagina);
        // The pointer returned leads into righe, which therefore has to be a named local that
        // outlives it.
        const pdf::TextRun *testata = testoEsatto(righe, "CALCOLO IMPOSTE TRASFERIMENTO");
        ASSERT_NE(testata, nullptr) << pagina;
        EXPECT_NEAR(testata->size, 7, 0.01) << pagina;
        EXPECT_NEAR(righe.back().testi.back().size, 7, 0.01) << pagina;
    }
    ASSERT_EQ(righeLavoro.size(), 90);
    EXPECT_EQ(righeLavoro.first(), "EREDE00 ANNA");
    EXPECT_EQ(righeLavoro.last(), "EREDE89 ANNA");
    // removeDuplicates returns how many entries it took out. It changes the list, so it comes
    // after the other checks.
    EXPECT_EQ(righeLavoro.removeDuplicates(), 0);
}

} // namespace

// A letterhead that is missing or damaged stops the print with its reason:
// nothing is raised out of the command and nothing is opened.
TEST_F(StampaCalcoliTest, AnUnreadableLetterheadIsShownAndNothingIsPrinted)
{
    const QString file = QDir(SystemPath).filePath(QStringLiteral("INTESTAZIONE.CDS"));
    const struct {
        const char *caso;
        QByteArray contenuto; // empty: no file
    } casi[] = {{"missing", {}}, {"damaged", QByteArrayLiteral("non un archivio")}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        QFile::remove(file);
        if (!c.contenuto.isEmpty()) {
            // The file is closed at the end of this block, so its bytes are on disk before the
            // print reads them.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.contenuto);
        }
        // Messages pile up over the two cases, so each one is measured from the count before it.
        const qsizetype chiesti = dialoghi.messages().size();
        EXPECT_NO_THROW(EseguiStampaCalcoli(p, false));
        EXPECT_TRUE(opener.files.isEmpty());
        ASSERT_EQ(dialoghi.messages().size(), chiesti + 1);
        EXPECT_TRUE(dialoghi.messages().last().message.text.contains("INTESTAZIONE.CDS"))
            << dialoghi.messages().last().message.text.toStdString();
    }
}
