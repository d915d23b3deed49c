// The attachments merged into the report: page counts, the outline's
// targets, the attachments list, a damaged attachment left out.

#include "compose/unione_allegati.h"

#include "platform/data/client_dataset.h"
#include "platform/pdf/pdf_document.h"
#include "platform/report/report_system.h"

#include <gtest/gtest.h>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{

// One row of the attachments index as indice writes it: titolo goes to TIPODESCRIZIONE, and id is
// the record number that also appears in the attachment's file name.
struct RigaIndice {
    const char *capitolo;
    int paragrafo;
    const char *tipo, *titolo, *descrizione;
    int id;
};

// Gives each test its own temporary folder, in which the report, the attachments and the index are
// created as real files for the merge to work on.
class UnioneAllegatiTest : public ::testing::Test
{
protected:
    QString cartella() const { return dir.path(); }

    // A PDF of n pages, each with its text.
    QString pdf(const QString &cNome, int nPagine, const QString &cTesto = "Allegato")
    {
        report::TRvSystem rv;
        // The callback refers to the parameters by reference and runs inside Execute, so Execute
        // has to be called before this function returns.
        rv.OnPrint = [&](report::TBaseReport &r) {
            r.SetFont("Liberation Serif", 11);
            for (int i = 0; i < nPagine; ++i) {
                // The report starts with a page already open, so three pages need two calls;
                // calling it on the first pass too would add a page.
                if (i > 0)
                    r.NewPage();
                r.PrintXY(20, 40, cTesto);
            }
        };
        const QString cFile = QDir(cartella()).filePath(cNome);
        rv.Execute(cFile);
        return cFile;
    }
    // Writes ALLEGATI.XML in the test's folder, replacing an earlier one. An empty list still
    // produces the file, with its fields and no records.
    void indice(std::initializer_list<RigaIndice> righe)
    {
        TClientDataSet d;
        d.FieldDefs.Add("CAPITOLO", ftWideString, 1);
        d.FieldDefs.Add("PARAGRAFO", ftInteger);
        // Not assigned in the loop below: the dataset numbers the records itself.
        d.FieldDefs.Add("IDUNICO", ftAutoInc);
        d.FieldDefs.Add("TIPO", ftWideString, 5);
        d.FieldDefs.Add("TIPODESCRIZIONE", ftWideString, 30);
        d.FieldDefs.Add("DESCRIZIONE", ftWideString, 100);
        d.FieldDefs.Add("PAGINAINTERA", ftWideString, 1);
        d.FieldDefs.Add("ID", ftInteger);
        d.CreateDataSet();
        for (const RigaIndice &r : righe) {
            d.Append();
            d.FieldByName("CAPITOLO")->SetAsString(r.capitolo);
            d.FieldByName("PARAGRAFO")->SetAsInteger(r.paragrafo);
            d.FieldByName("TIPO")->SetAsString(r.tipo);
            d.FieldByName("TIPODESCRIZIONE")->SetAsString(r.titolo);
            d.FieldByName("DESCRIZIONE")->SetAsString(r.descrizione);
            d.FieldByName("PAGINAINTERA")->SetAsString("0");
            d.FieldByName("ID")->SetAsInteger(r.id);
            d.Post();
        }
        d.SaveToFile(QDir(cartella()).filePath("ALLEGATI.XML"), dfXMLUTF8);
    }
    // Returns a merge request for two headings and leaves lDivisori and slAllegati to the test.
    // The divider callback captures the fixture, so the request must not outlive it.
    UnioneAllegati unione(const QString &cRelazione)
    {
        UnioneAllegati u;
        u.cFileRelazione = cRelazione;
        u.cCartella = cartella();
        u.slCapitoli = {"1. SOGGETTI", "2. IMMOBILI"};
        // aPagine and aPosizioni run parallel to slCapitoli: the first heading is on page 2, the
        // second on page 3. A position is the distance from the top less the 297 mm of an A4 page,
        // so 25 mm down is stored as -272.
        u.aPagine = {2, 3};
        u.aPosizioni = {25 - 297, 100 - 297};
        // Records the title for the test to check and prints a one-page divider. The file name is
        // the same for every chapter, so a later divider replaces the earlier one on disk.
        u.StampaDivisorioAllegati = [this](const CapitoloAllegati &c) {
            divisori << c.cTitoloAllegati;
            return pdf("FSPZTEMP.PDF", 1, c.cTitoloAllegati);
        };
        // Stands for a photo section that yields no file, and leaves the bool it receives
        // unchanged.
        u.StampaDocumentazioneFotografica = [](const CapitoloAllegati &, bool &) {
            return QString();
        };
        return u;
    }
    struct Voce {
        std::string titolo;
        int pagina;
        double topMm; // -1 for the whole page
    };
    // Flattens the outline of a PDF into a list, a root followed by its children. Entries deeper
    // than the second level are not visited.
    static std::vector<Voce> voci(const QString &cFile)
    {
        QPDF q;
        q.processFile(cFile.toStdString().c_str());
        QPDFOutlineDocumentHelper outline(q);
        std::vector<Voce> v;
        std::vector<QPDFPageObjectHelper> pagine = QPDFPageDocumentHelper(q).getAllPages();
        // Finds the page by its object identity in the document's page order and returns a number
        // from 1, or 0 when the target is not among the pages.
        const auto numero = [&](QPDFObjectHandle page) {
            for (size_t i = 0; i < pagine.size(); ++i)
                if (pagine[i].getObjectHandle().getObjGen() == page.getObjGen())
                    return int(i) + 1;
            return 0;
        };
        // An /XYZ destination is the array page, /XYZ, left, top, zoom, with the top in points
        // from the bottom edge. About 771 points are 272 mm, which gives 297 - 272 = 25 mm from
        // the top.
        const auto top = [&](QPDFOutlineObjectHelper &o) {
            QPDFObjectHandle dest = o.getDest();
            if (dest.getArrayItem(1).getName() != "/XYZ")
                return -1.0;
            return 297 - dest.getArrayItem(3).getNumericValue() * 25.4 / 72;
        };
        for (auto &radice : outline.getTopLevelOutlines()) {
            v.push_back({radice.getTitle(), numero(radice.getDestPage()), top(radice)});
            for (auto &figlio : radice.getKids())
                v.push_back({figlio.getTitle(), numero(figlio.getDestPage()), top(figlio)});
        }
        return v;
    }

    // Deletes the folder and its files when the test ends.
    QTemporaryDir dir;
    QStringList divisori;
};

TEST_F(UnioneAllegatiTest, DividersPrecedeEachChapterAndTheOutlineOpensHeadingsAndDividers)
{
    const QString cRelazione = pdf("relazione.pdf", 3, "1. SOGGETTI");
    // The last number of a row selects its file: 7 belongs to $SOG$007, 100 to $SOG$100 and 1 to
    // $IPO$001.
    indice({{"A", 1, "$SOG$", "Soggetti", "Carta d'identità", 7},
            {"A", 2, "$SOG$", "Soggetti", "", 100},
            {"B", 1, "$IPO$", "Documenti catastali", "Visura", 1}});
    pdf("$SOG$007-documento.PDF", 2);
    // Lower case in the prefix and the extension, so the lookup has to ignore case.
    pdf("$sog$100-codice.pdf", 1);
    // Begins with the digits of record 100, so a match on the bare prefix would wrongly add its
    // five pages.
    pdf("$SOG$1000-altro.PDF", 5); // a different record
    pdf("$IPO$001-visura.PDF", 1);
    UnioneAllegati u = unione(cRelazione);
    u.lDivisori = true;
    EXPECT_TRUE(UnisciAllegatiRelazione(u).isEmpty());
    EXPECT_EQ(divisori, (QStringList{"A. SOGGETTI", "B. DOCUMENTI CATASTALI"}));
    pdf::PdfDocument doc(cRelazione);
    // Report, divider A, the two files of chapter A, divider B and the one file of chapter B make
    // 9 pages.
    EXPECT_EQ(doc.PageCount(), 3 + 1 + 2 + 1 + 1 + 1);
    const auto v = voci(cRelazione);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0].titolo, "RELAZIONE TECNICA");
    EXPECT_EQ(v[0].pagina, 1);
    EXPECT_EQ(v[1].titolo, "1. SOGGETTI");
    EXPECT_EQ(v[1].pagina, 2); // where the heading is, not the last page naming it
    EXPECT_NEAR(v[1].topMm, 25, 0.1);
    EXPECT_EQ(v[2].pagina, 3);
    EXPECT_NEAR(v[2].topMm, 100, 0.1);
    EXPECT_EQ(v[3].titolo, "A. SOGGETTI");
    EXPECT_EQ(v[3].pagina, 4);
    EXPECT_NEAR(v[3].topMm, 0, 0.1);
    EXPECT_EQ(v[4].titolo, "B. DOCUMENTI CATASTALI");
    // Seven pages come before it: 3 of the report, divider A, then 2 and 1 of attachments.
    EXPECT_EQ(v[4].pagina, 8);
}

TEST_F(UnioneAllegatiTest, WithoutDividersTheListedFilesGoInOrderAndADamagedOneIsNamed)
{
    const QString cRelazione = pdf("relazione.pdf", 2);
    indice({});
    const QString cRotto = QDir(cartella()).filePath("$ATT$002-rotto.pdf");
    QFile f(cRotto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header is right but nothing valid follows, so the damage shows only when the file is
    // parsed.
    f.write("%PDF-1.4 non è un PDF");
    f.close();
    UnioneAllegati u = unione(cRelazione);
    // With lDivisori left alone the files come from this list rather than from the index, which is
    // empty here.
    u.slAllegati = {pdf("$ATT$001-atto.pdf", 2), cRotto,
                    QDir(cartella()).filePath("$ATT$003-sparito.pdf"), pdf("$URB$001-a.PDF", 1)};
    // Only the damaged file is reported; the one that does not exist is skipped without being
    // named.
    EXPECT_EQ(UnisciAllegatiRelazione(u), QStringList{"$ATT$002-rotto.pdf"});
    pdf::PdfDocument doc(cRelazione);
    EXPECT_EQ(doc.PageCount(), 2 + 2 + 1);
    EXPECT_TRUE(divisori.isEmpty());
}

TEST_F(UnioneAllegatiTest, TheAttachmentsListShowsPhotosOnceOnRequest)
{
    indice({{"A", 1, "$SOG$", "Soggetti", "Carta", 7},
            {"A", 2, "$SOG$", "Soggetti", "", 8},
            {"F", 1, "$DOC$", "Fotografie", "Facciata", 1},
            {"F", 2, "$DOC$", "Fotografie", "Retro", 2}});
    QString cElenco;
    ElencoAllegatiRelazione(cartella(), true, cElenco);
    // The two photo rows collapse into a single line without a number. A row with no description
    // keeps its dash here, while the chapter's own description below ends in a plain "A.2".
    EXPECT_EQ(cElenco, "A.1 - Carta\r\nA.2 - \r\nF. - Documentazione fotografica");
    ElencoAllegatiRelazione(cartella(), false, cElenco);
    // Without the request the photos are listed singly, one line for each of the four index rows.
    EXPECT_EQ(cElenco.split("\r\n").size(), 4);
    const auto capitoli = CapitoliAllegati(cartella());
    ASSERT_EQ(capitoli.size(), 2u);
    EXPECT_EQ(capitoli[0].cDescrizioneAllegati, "A.1 - Carta\r\nA.2");
    // The code is the type followed by the record number padded to three digits, so 7 becomes
    // $SOG$007.
    EXPECT_EQ(capitoli[0].slCodAllegati, (QStringList{"$SOG$007", "$SOG$008"}));
    EXPECT_TRUE(capitoli[1].Fotografie());
    EXPECT_EQ(capitoli[1].slDescFotografie,
              (QStringList{"Fotografia F.1 - Facciata", "Fotografia F.2 - Retro"}));
}

} // namespace
