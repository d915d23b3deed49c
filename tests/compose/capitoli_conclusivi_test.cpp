// The closing chapters of the technical report read on the model: the
// parties' statement, the attachments list with the photo documents, the
// conformity attestation composed for a sale with a transferor.

#include "compose/capitoli_conclusivi.h"

#include "relazione_fixture.h"
#include "testi_base_fixture.h"

#include "compose/stampa_fascicolo.h"
#include "platform/data/client_dataset.h"
#include "platform/pdf/pdf_document.h"

#include <QTextBlock>

#include <QDir>
#include <QFile>

namespace
{

// Closing chapters are composed from a practice, an attachments index and a small options dataset,
// then checked as model text and, in the last test, as real PDF and RTF output. The first tests
// call one chapter function at a time with a context from `contesto`, which restarts the numbering
// at 5 but shares the datasets and the attachment list of the fixture. The last one registers the
// chapters and runs the whole print through `TStampaFascicolo`. Files must be in the practice's
// folder before the chapter that reads them runs.
class CapitoliConclusiviTest : public TestiBaseTest
{
protected:
    void SetUp() override
    {
        TestiBaseTest::SetUp();
        // The tests edit this dataset's row later, so an empty one is added when the practice
        // brings none.
        if (p.ClientDataSetOPZIONISTAMPA.RecordCount() == 0)
            append(p.ClientDataSetOPZIONISTAMPA, {});
        // The field has to be defined before `CreateDataSet`, and the row appended after it. The
        // option starts off, so a test that wants the attestation must turn it on.
        opzioni.FieldDefs.Add("STAMPAATTESTAZIONE", ftBoolean);
        opzioni.CreateDataSet();
        append(opzioni, {{"STAMPAATTESTAZIONE", false}});
    }
    // Builds a fresh context numbered from 5. The attachment paths that a chapter gathers through
    // it end up in the member `slAllegati`, so they outlast the context.
    ContestoRelazione contesto(bool lAllegati)
    {
        ContestoRelazione c(p, opzioni, lotti, QDate(2026, 3, 5), slAllegati);
        c.lAllegati = lAllegati;
        c.nCapitolo = 5;
        return c;
    }
    // Saves an index with one subject document under letter A and two photos under B, then creates
    // files to match. An ASSERT that fails in here leaves this helper but not the calling test.
    void indiceAllegati()
    {
        TClientDataSet indice;
        CreaIndiceAllegati(indice);
        append(indice, {{"CAPITOLO", "A"},
                        {"PARAGRAFO", 1},
                        {"TIPO", "$SOG$"},
                        {"DESCRIZIONE", "Carta d'identità"},
                        {"ID", 1}});
        for (int i = 1; i <= 2; ++i)
            append(indice, {{"CAPITOLO", "B"},
                            {"PARAGRAFO", i},
                            {"TIPO", "$DOC$"},
                            {"DESCRIZIONE", "Facciata"},
                            {"ID", i}});
        SalvaIndiceAllegati(indice, p.cArchivioPath);
        // The names are deliberately awkward: 002 comes before 001, prefix and extension vary in
        // case, and a `$SOG$` file lies among them. The chapter must match the photos whatever
        // their case, sort them by number and leave the subject's file out.
        for (const char *c : {"$DOC$002-b.JPG", "$doc$001-a.jpg", "$SOG$001-x.pdf"}) {
            QFile f(QDir(p.cArchivioPath).filePath(QLatin1String(c)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }

    TClientDataSet opzioni, lotti;
    QStringList slAllegati;
    ModelloRelazione m;
};

// A note without statement rows makes no chapter and uses no number. Once there are rows, the note
// is printed in the PDF but left out of the document.
TEST_F(CapitoliConclusiviTest, TheStatementNeedsRowsAndWritesItsNotesOnlyInThePdf)
{
    edit(p.ClientDataSetDATI, {{"NOTEDICHIARAZIONEPARTI", "Le parti dichiarano:"}});
    ContestoRelazione c = contesto(false);
    CapitoloDichiarazioneParti(m, c);
    EXPECT_TRUE(m.Vuoto());
    EXPECT_EQ(c.nCapitolo, 5);

    append(p.ClientDataSetDICHIARAZIONEPARTI, {{"DESCRIZIONE", "di essere coniugati"}});
    append(p.ClientDataSetDICHIARAZIONEPARTI, {{"DESCRIZIONE", "di non avere debiti"}});
    CapitoloDichiarazioneParti(m, c);
    EXPECT_EQ(m.Testo(Resa::PDF), "5. DICHIARAZIONE DELLE PARTI\nLe parti dichiarano:\n\n"
                                  "- di essere coniugati\n- di non avere debiti\n");
    EXPECT_EQ(m.Testo(Resa::Documento), "5. DICHIARAZIONE DELLE PARTI\n"
                                        "- di essere coniugati\n\n- di non avere debiti\n\n\n");
    EXPECT_EQ(c.nCapitolo, 6);
}

// The chapter needs both a saved index and the attachments flag; each is tried missing in turn,
// and the model must stay empty.
TEST_F(CapitoliConclusiviTest, TheAttachmentsChapterListsTheIndexAndAddsThePhotoDocuments)
{
    {
        ContestoRelazione senzaIndice = contesto(true);
        CapitoloElencoAllegati(m, senzaIndice);
        EXPECT_TRUE(m.Vuoto());
    }
    indiceAllegati();
    {
        ContestoRelazione nonSpuntato = contesto(false);
        CapitoloElencoAllegati(m, nonSpuntato);
        EXPECT_TRUE(m.Vuoto());
        EXPECT_TRUE(slAllegati.isEmpty());
    }
    for (const bool lSaltoPagina : {false, true}) {
        SCOPED_TRACE(lSaltoPagina);
        edit(p.ClientDataSetOPZIONISTAMPA, {{"SALTOPAGINALOTTO", lSaltoPagina}});
        // The list and the model are emptied so that the second round is compared with its own
        // result and not with both rounds together.
        slAllegati.clear();
        m = {};
        ContestoRelazione c = contesto(true);
        CapitoloElencoAllegati(m, c);
        // With SALTOPAGINALOTTO on, the chapter starts with a form feed, which is how a page break
        // appears in the model's text.
        const QString cSalto = lSaltoPagina ? "\f" : "";
        // The two photo rows under B merge into one line without a paragraph number, while the
        // subject's document keeps its full A.1.
        EXPECT_EQ(m.Testo(Resa::PDF),
                  cSalto + QStringLiteral("5. ALLEGATI\nA.1 - Carta d'identità\r\n"
                                          "B. - Documentazione fotografica\n"));
        EXPECT_EQ(m.Testo(Resa::Documento), m.Testo(Resa::PDF) + "\n\n");
        EXPECT_EQ(slAllegati, QStringList({QDir(p.cArchivioPath).filePath("$doc$001-a.jpg"),
                                           QDir(p.cArchivioPath).filePath("$DOC$002-b.JPG")}));
        EXPECT_EQ(c.nCapitolo, 6);
    }
}

// The attestation needs its option on, a sale contract and at least one transferor; each is
// withheld in turn.
TEST_F(CapitoliConclusiviTest, TheAttestationIsTheLastChapterOfASaleWithATransferor)
{
    // The template is copied into the practice's folder before the chapter is composed.
    QFile::copy(QDir(SystemPath).filePath(QStringLiteral("Attestazione di conformità.rtf")),
                QDir(p.cArchivioPath).filePath(QStringLiteral("Attestazione di conformità.rtf")));
    {
        ContestoRelazione spento = contesto(false);
        CapitoloAttestazione(m, spento);
        EXPECT_TRUE(m.Vuoto());
    }
    edit(opzioni, {{"STAMPAATTESTAZIONE", true}});
    ContestoRelazione c = contesto(false);
    CapitoloAttestazione(m, c);
    ASSERT_FALSE(m.Vuoto());
    // As the last chapter it prints number 5 without advancing the counter.
    EXPECT_EQ(c.nCapitolo, 5);
    const QString cTesto = m.Testo(Resa::PDF);
    EXPECT_TRUE(cTesto.startsWith("\f5. ATTESTAZIONE DI CONFORMITA'\n\n[")) << cTesto.toStdString();
    // The model's text shows the imported file as a path in square brackets. The first `section`
    // keeps what follows the first bracket, the second cuts at the closing one: "[/tmp/a.rtf]"
    // gives "/tmp/a.rtf".
    const QString cFile = cTesto.section(u'[', 1).section(u']', 0, 0);
    EXPECT_TRUE(QFile::exists(cFile)) << cFile.toStdString();
    EXPECT_EQ(m.Testo(Resa::Documento), cTesto);

    // A division project, or a sale without transferors, has none.
    const auto nessuna = [&] {
        // A model of its own is needed, because `m` already holds the attestation composed above.
        ModelloRelazione vuoto;
        ContestoRelazione altro = contesto(false);
        CapitoloAttestazione(vuoto, altro);
        return vuoto.Vuoto();
    };
    edit(p.ClientDataSetDATI, {{"TIPOCONTRATTO", 4}});
    EXPECT_TRUE(nessuna());
    edit(p.ClientDataSetDATI, {{"TIPOCONTRATTO", 1}});
    // An active range would hide some subjects from the loop, and a transferor could survive it.
    p.ClientDataSetSOGGETTI.CancelRange();
    // `Delete` brings the following row into the current position, so `Next` is called just for
    // rows that are kept; calling it after a deletion would skip one.
    for (p.ClientDataSetSOGGETTI.First(); !p.ClientDataSetSOGGETTI.Eof();)
        if (p.ClientDataSetSOGGETTI.FieldByName("TIPO")->AsInteger() == 1)
            p.ClientDataSetSOGGETTI.Delete();
        else
            p.ClientDataSetSOGGETTI.Next();
    EXPECT_TRUE(nessuna());
}

TEST_F(CapitoliConclusiviTest, TheAttestationIsPrintedOnItsPageAndImportedInTheReportFont)
{
    QFile::copy(QDir(SystemPath).filePath(QStringLiteral("Attestazione di conformità.rtf")),
                QDir(p.cArchivioPath).filePath(QStringLiteral("Attestazione di conformità.rtf")));
    // The registry is emptied first, so the print holds none of the other chapters and the
    // attestation becomes number 1.
    CancellaCapitoliRelazione();
    RegistraCapitoliConclusivi();
    // This lambda hides the fixture's dataset of the same name. It shows the form, then edits the
    // form's own options and posts them, which has to be done before the OK click that reads them.
    const auto opzioni = [](TStampaFascicolo &s, const char *cTipoWP) {
        s.FormShow();
        s.ClientDataSetOPZIONI.Edit();
        s.ClientDataSetOPZIONI.FieldByName("STAMPAATTESTAZIONE")->SetAsBoolean(true);
        s.ClientDataSetOPZIONI.FieldByName("FASCICOLOFONTNAME")->SetAsString("Arial");
        s.ClientDataSetOPZIONI.FieldByName("TIPOWP")->SetAsString(cTipoWP);
        s.ClientDataSetOPZIONI.Post();
    };
    {
        // Print kind 1 yields a PDF here, and kind 2 below a file read back as RTF.
        TStampaFascicolo s(p, 1);
        opzioni(s, "3");
        const QStringList file = s.ButtonOKClick();
        ASSERT_EQ(file.size(), 1);
        pdf::PdfDocument doc(file[0]);
        QString cUltima;
        // A bar after each run marks where it ends, so "ATTESTA|" matches the word standing at the
        // end of a run and not the start of "ATTESTAZIONE" in the heading.
        for (const pdf::TextRun &r : pdf::joinAdjacentRuns(doc.TextRuns(doc.PageCount())))
            cUltima += r.text + u'|';
        EXPECT_TRUE(cUltima.contains("1. ATTESTAZIONE DI CONFORMITA'")) << cUltima.toStdString();
        EXPECT_TRUE(cUltima.contains("ATTESTA|")) << cUltima.toStdString();
        // The outline holds one chapter, pointing at the last page.
        EXPECT_EQ(s.cornice.aCapitoliOutlinePagina, std::vector<int>{doc.PageCount()});
    }
    TStampaFascicolo s(p, 2);
    opzioni(s, "3");
    const QStringList file = s.ButtonOKClick();
    ASSERT_EQ(file.size(), 1);
    QFile f(file[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument d;
    richtext::readRtf(&d, f.readAll());
    EXPECT_TRUE(d.toPlainText().contains("ATTESTA\n")) << d.toPlainText().toStdString();
    // Formatting can change inside a paragraph, so the font is checked fragment by fragment. A
    // fragment with no family gives an empty string and fails the comparison.
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            EXPECT_EQ(it.fragment().charFormat().fontFamilies().toStringList().value(0), "Arial")
                << it.fragment().text().toStdString();
}

} // namespace
