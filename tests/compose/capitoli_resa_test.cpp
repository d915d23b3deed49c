// The report of a practice of each kind, with every chapter registered,
// rendered and read back: the PDF's text runs and the composed document's
// paragraphs carry the chapters in their order.

#include "compose/registra_capitoli_dati.h"
#include "compose/stampa_fascicolo.h"

#include "../practice/pratica_compilata.h"
#include "capitoli_fixture.h"

#include "compose/capitoli_conclusivi.h"
#include "platform/pdf/pdf_document.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QTextDocument>

#include <map>

namespace
{

// Takes a filled-in practice through the real print form to a file and reads that file back.
// testoPDF and testoDocumento give the text for checks of order, posti gives page and baseline for
// checks of layout.
class CapitoliResaTest : public CapitoliTest
{
protected:
    void SetUp() override
    {
        CapitoliTest::SetUp();
        // The registered chapters are shared by the whole process and not held by a practice.
        // Clearing them first keeps chapters left by another test from being printed as well, and
        // TearDown clears them again for the tests that follow.
        CancellaCapitoliRelazione();
        RegistraCapitoliDati();
        RegistraCapitoliConclusivi();
        compilaPratica(p, 2);
    }
    void TearDown() override
    {
        CancellaCapitoliRelazione();
        CapitoliTest::TearDown();
    }
    // The report in the format, TIPOWP "3" for the document; its file.
    QString stampa(int nFormato, bool lAttestazione = false)
    {
        // Goes through the form as a user would: show it, set the options, confirm. The options
        // must be posted before ButtonOKClick composes the report. Format 1 gives the PDF and 2
        // the RTF document; when no file is produced the result is empty.
        TStampaFascicolo s(p, nFormato);
        s.FormShow();
        s.ClientDataSetOPZIONI.Edit();
        s.ClientDataSetOPZIONI.FieldByName("TIPOWP")->SetAsString("3");
        s.ClientDataSetOPZIONI.FieldByName("STAMPAATTESTAZIONE")->SetAsBoolean(lAttestazione);
        s.ClientDataSetOPZIONI.Post();
        const QStringList file = s.ButtonOKClick();
        return file.isEmpty() ? QString() : file.first();
    }
    static QString testoPDF(const QString &cFile)
    {
        // Pages count from 1. Neighbouring runs are joined first, because a PDF may draw one
        // heading in several pieces and a search for the whole heading would miss it.
        pdf::PdfDocument doc(cFile);
        QStringList righe;
        for (int k = 1; k <= doc.PageCount(); ++k)
            for (const pdf::TextRun &r : pdf::joinAdjacentRuns(doc.TextRuns(k)))
                righe << r.text.trimmed();
        return righe.join(u'\n');
    }
    static QString testoDocumento(const QString &cFile)
    {
        QFile f(cFile);
        f.open(QIODevice::ReadOnly);
        // The RTF is read into a text document and compared as plain text, so fonts and spacing
        // play no part.
        QTextDocument doc;
        richtext::readRtf(&doc, f.readAll());
        return doc.toPlainText();
    }
    // Page 0 means no place was found, since real pages start at 1.
    struct Posto {
        int nPagina = 0;
        double y = 0;
    };
    // The page and baseline of each text of the PDF, at its first occurrence.
    static std::map<QString, Posto> posti(const QString &cFile)
    {
        pdf::PdfDocument doc(cFile);
        // Keyed by the text itself. emplace leaves an existing key alone, so a text repeated on
        // later pages keeps the place where it first appeared.
        std::map<QString, Posto> m;
        for (int k = 1; k <= doc.PageCount(); ++k)
            for (const pdf::TextRun &r : pdf::joinAdjacentRuns(doc.TextRuns(k)))
                m.emplace(r.text.trimmed(), Posto{k, r.y});
        return m;
    }
    static Posto postoDi(const std::map<QString, Posto> &m, const QString &cInizio)
    {
        // The map is sorted by text, so among several texts with the same beginning the first in
        // alphabetical order is returned, not the first on the pages. The beginning given must
        // therefore be specific enough to match one heading.
        for (const auto &[cTesto, posto] : m)
            if (cTesto.startsWith(cInizio))
                return posto;
        // Records the failure without stopping the test; the caller goes on with page 0.
        ADD_FAILURE() << "not in the PDF: " << cInizio.toStdString();
        return {};
    }
    // A division project of co-owners only, the first holding one lot.
    void divisione()
    {
        // Hides the base fixture's function of the same name: here the practice is already filled
        // in and its parties and properties are turned into a division.
        dati({{"TIPOCONTRATTO", 4}});
        // Without this the loop would visit just the rows of a range still in force and leave
        // other parties with their old TIPO.
        p.ClientDataSetSOGGETTI.CancelRange();
        for (p.ClientDataSetSOGGETTI.First(); !p.ClientDataSetSOGGETTI.Eof();
             p.ClientDataSetSOGGETTI.Next())
            edit(p.ClientDataSetSOGGETTI, {{"TIPO", 1}});
        // The loop ends past the last row, so the cursor goes back to the first party before its
        // id is read.
        p.ClientDataSetSOGGETTI.First();
        const int nSoggetto = p.ClientDataSetSOGGETTI.FieldByName("IDUNICO")->AsInteger();
        p.ClientDataSetIMMOBILI.First();
        const int nImmobile = p.ClientDataSetIMMOBILI.FieldByName("IDUNICO")->AsInteger();
        // The party, its lot and the property are added from the top down, because each row's
        // PADRE is the IDUNICO read from the row added before it. QUOTA equals VALORE, so the lot
        // ends with "Nessun conguaglio".
        append(p.ClientDataSetLOTTI, {{"PADRE", 0},
                                      {"TIPO", 0},
                                      {"IDTIPO", nSoggetto},
                                      {"QUOTA", 50000.0},
                                      {"VALORE", 50000.0}});
        const int nPartito = p.ClientDataSetLOTTI.FieldByName("IDUNICO")->AsInteger();
        append(p.ClientDataSetLOTTI, {{"PADRE", nPartito},
                                      {"TIPO", 1},
                                      {"DESCRIZIONEBASE", "LOTTO 1"},
                                      {"VALORE", 50000.0}});
        const int nLotto = p.ClientDataSetLOTTI.FieldByName("IDUNICO")->AsInteger();
        append(p.ClientDataSetLOTTI,
               {{"PADRE", nLotto}, {"TIPO", 2}, {"IDTIPO", nImmobile}, {"VALORE", 50000.0}});
    }

    // Each heading found after the one before it.
    static void inOrdine(const QString &cTesto, const QStringList &titoli)
    {
        // The search resumes behind the last heading found, so one that stands too early counts as
        // missing. A missing heading does not move the start, and those after it are still looked
        // for.
        qsizetype nDa = 0;
        for (const QString &cTitolo : titoli) {
            const qsizetype n = cTesto.indexOf(cTitolo, nDa);
            EXPECT_GE(n, 0) << cTitolo.toStdString() << "\n" << cTesto.toStdString();
            if (n >= 0)
                nDa = n + cTitolo.size();
        }
    }

    // These take the place of the real dialogs and of opening files: messages are collected in
    // script and file names in opener. dialogs refers to script, so it must be declared after it
    // and is then destroyed before it.
    platform::ScriptedDialogService script;
    platform::ScopedDialogService dialogs{script};
    platform::RecordingFileOpener opener;
};

TEST_F(CapitoliResaTest, ASaleInBothRenderings)
{
    // One list serves both renderings, so "10. SERVITU" stands without the apostrophe: it matches
    // the PDF's SERVITU' as a beginning and the document's SERVITU in full. The last check then
    // makes sure the document has no apostrophe.
    const QStringList titoli = {"1. DATI ANAGRAFICI DANTI CAUSA",
                                "2. DATI ANAGRAFICI AVENTI CAUSA",
                                "3. ACCERTAMENTI SVOLTI",
                                "4. DATI IMMOBILE",
                                "DATI CATASTALI",
                                "5. PLANIMETRIE CATASTALI",
                                "6. VISURE CATASTALI",
                                "7. SITUAZIONE URBANISTICA",
                                "8. ATTI DI PROVENIENZA",
                                "9. VINCOLI",
                                "10. SERVITU",
                                "11. CERTIFICAZIONI",
                                "12. REGOLAMENTO CONDOMINIALE",
                                "13. DICHIARAZIONE DELLE PARTI"};
    const QString cPdf = stampa(1);
    ASSERT_TRUE(QFile::exists(cPdf));
    inOrdine(testoPDF(cPdf), titoli);
    const QString cDocumento = stampa(2);
    ASSERT_TRUE(cDocumento.endsWith(".RTF")) << cDocumento.toStdString();
    const QString cTesto = testoDocumento(cDocumento);
    inOrdine(cTesto, titoli);
    EXPECT_FALSE(cTesto.contains("SERVITU'"));
}

TEST_F(CapitoliResaTest, ADivisionProjectInBothRenderings)
{
    divisione();
    // With the page options off the two chapters keep a single heading each, "12." and "13.";
    // switched on they would be split into 12.1, 12.2 and so on.
    for (const char *cOpzione : {"SALTOPAGINAQUOTE", "SALTOPAGINALOTTO"})
        opzioneStampa(cOpzione, false);
    // Chapters 4 to 10 are not listed, but the number 11 still proves how many came before.
    // "Immobile di cui al punto 3.1" has to match the number of the property's own heading in
    // chapter 3.
    const QStringList titoli = {"1. DATI ANAGRAFICI",
                                "2. ACCERTAMENTI SVOLTI",
                                "3. DATI IMMOBILI",
                                "3.1. Immobile sito in",
                                "3.2. Immobile sito in",
                                "11. REGOLAMENTO CONDOMINIALE",
                                "12. VALORI TOTALI DELLE QUOTE",
                                "Immobile di cui al punto 3.1",
                                "13. FORMAZIONE DEI LOTTI DI DIVISIONE",
                                "Nessun conguaglio",
                                "14. DICHIARAZIONE DELLE PARTI"};
    inOrdine(testoPDF(stampa(1)), titoli);
    inOrdine(testoDocumento(stampa(2)), titoli);
}

// With the page options each party's share values, the summary and each
// party's lots begin a page of their own, one after the other, each heading
// on the body's first line.
TEST_F(CapitoliResaTest, TheDivisionsPageOptionsGiveEachPartAPage)
{
    divisione();
    for (const char *cOpzione : {"SALTOPAGINAQUOTE", "SALTOPAGINALOTTO"})
        opzioneStampa(cOpzione, true);
    // divisione() has lifted the range, so this counts all parties. At least two are needed to see
    // one party's page follow another's.
    const int nSoggetti = p.ClientDataSetSOGGETTI.RecordCount();
    ASSERT_GE(nSoggetti, 2);
    const auto m = posti(stampa(1));
    // Chapter 1 opens the body, so its baseline serves as the mark for a heading on a page's first
    // line.
    const Posto primo = postoDi(m, "1. DATI ANAGRAFICI");
    const Posto prima = postoDi(m, "11. REGOLAMENTO CONDOMINIALE");
    // Counting starts from the page of the last chapter before the share values, and each heading
    // in the loop must lie exactly one page further on. This holds as long as that chapter and
    // every part fit on one page.
    int nPagina = prima.nPagina;
    QStringList titoli;
    for (int k = 1; k <= nSoggetti; ++k)
        titoli << QStringLiteral("12.%1. VALORI TOTALI DELLE QUOTE - ").arg(k);
    // With three parties the list is 12.1 to 12.3, then the summary as 12.4, and last the lots as
    // 13.1.
    titoli << QStringLiteral("12.%1. VALORI TOTALI DELLE QUOTE - RIEPILOGO").arg(nSoggetti + 1)
           << "13.1. FORMAZIONE DEI LOTTI DI DIVISIONE - ";
    for (const QString &cTitolo : titoli) {
        SCOPED_TRACE(cTitolo.toStdString());
        const Posto t = postoDi(m, cTitolo);
        EXPECT_EQ(t.nPagina, ++nPagina);
        EXPECT_NEAR(t.y, primo.y, 0.01);
    }
    // nPagina is now the lots' page. The closing chapter may share that page or come later, but
    // not before it.
    EXPECT_GT(postoDi(m, "14. DICHIARAZIONE DELLE PARTI").nPagina, nPagina - 1);
}

// The conformity attestation begins a page, its heading on the body's first
// line, however much room the chapter before leaves.
TEST_F(CapitoliResaTest, TheAttestationBeginsAPage)
{
    // The attestation's text is put in the practice's archive folder before the report is
    // composed.
    QFile::copy(QDir(SystemPath).filePath(QStringLiteral("Attestazione di conformità.rtf")),
                QDir(p.cArchivioPath).filePath(QStringLiteral("Attestazione di conformità.rtf")));
    const auto m = posti(stampa(1, true));
    const Posto primo = postoDi(m, "1. DATI ANAGRAFICI");
    const Posto prima = postoDi(m, "13. DICHIARAZIONE DELLE PARTI");
    const Posto attestazione = postoDi(m, "14. ATTESTAZIONE DI CONFORMITA'");
    // The very next page: neither the same one, even with room left, nor one after a blank page.
    EXPECT_EQ(attestazione.nPagina, prima.nPagina + 1);
    EXPECT_NEAR(attestazione.y, primo.y, 0.01);
}

// What the report leaves without a value, the attestation's placeholders
// and a place without its municipality, is named before the report opens
// in either rendering; the report keeps it as written.
TEST_F(CapitoliResaTest, WhatIsLeftWithoutAValueIsNamedBeforeTheReportOpens)
{
    QFile::copy(QDir(SystemPath).filePath(QStringLiteral("Attestazione di conformità.rtf")),
                QDir(p.cArchivioPath).filePath(QStringLiteral("Attestazione di conformità.rtf")));
    // The full notice, with two places for the lines that appear just when the municipality is
    // missing: %1 after the professional's data and %2 after the office's place. Otherwise both
    // are filled with nothing.
    const QString kAvviso = QStringLiteral(
        "Nel documento sono rimasti segnaposto senza valore:\r\n"
        "$DATI-PROFESSIONISTA$ (dato mancante: i dati del professionista nell'intestazione dello "
        "studio)\r\n%1"
        "$LUOGOSTUDIO$ (dato mancante: la sede nell'intestazione dello studio)\r\n%2"
        "\r\nCompletare il documento oppure inserire i dati mancanti e comporlo di nuovo.");
    // Without a letterhead the attestation lacks the professional and the
    // office; without the municipality so do the report's place and the
    // attestation's.
    for (const bool lSenzaComune : {false, true}) {
        // The fields are cleared for good, so the pass with the municipality has to come first.
        if (lSenzaComune) {
            p.ClientDataSetDATI.Edit();
            p.ClientDataSetDATI.FieldByName("COMUNE")->Clear();
            p.ClientDataSetDATI.FieldByName("PROVINCIA")->Clear();
            p.ClientDataSetDATI.Post();
        }
        for (const int nFormato : {1, 2}) {
            SCOPED_TRACE(nFormato);
            // Messages add up over the passes, so the count before printing is kept; exactly one
            // more must follow, however many values are missing.
            const qsizetype nPrima = script.messages().size();
            opener.files.clear();
            const QString cFile = stampa(nFormato, true);
            ASSERT_EQ(script.messages().size(), nPrima + 1);
            EXPECT_EQ(script.messages().last().message.text,
                      lSenzaComune
                          ? kAvviso.arg("$COMUNE-IMMOBILE$ (dato mancante: il comune degli "
                                        "immobili nei dati generali)\r\n",
                                        "Immobile sito in () (dato mancante: il comune "
                                        "dell'immobile)\r\n")
                          : kAvviso.arg(QString(), QString()));
            // The notice does not hold the report back: it is still opened, and just once.
            EXPECT_EQ(opener.files, QStringList{cFile});
            const QString cTesto = nFormato == 1 ? testoPDF(cFile) : testoDocumento(cFile);
            EXPECT_TRUE(cTesto.contains("$LUOGOSTUDIO$"));
            // The report leaves two spaces where the municipality is empty, while the notice
            // quotes the same place with one.
            EXPECT_EQ(cTesto.contains("Immobile sito in  ()"), lSenzaComune);
        }
    }
}

} // namespace
