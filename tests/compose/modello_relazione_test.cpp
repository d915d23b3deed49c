// The report model: chapters registered in order and numbered as they are
// present, per-rendering blocks, one attachment numbering, and the model
// drawn on the PDF with its outline records.

#include "compose/modello_relazione.h"
#include "compose/stampa_fascicolo.h"

#include "relazione_fixture.h"

#include "platform/pdf/pdf_document.h"
#include "platform/system/clock.h"
#include "platform/system/file_opener.h"

#include <ostream>

// Inline lets several test sources of one program carry this same definition without a clash at
// link time.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{

// A chapter as the real ones are written: present only when its note is
// not empty, a heading taking the next number, the note, and a row with its
// attachment reference.
void capitoloEsempio(ModelloRelazione &m, ContestoRelazione &c)
{
    const QString cNote =
        c.pratica.ClientDataSetDATI.FieldByName(QStringLiteral("NOTESOPRALLUOGHI"))->AsString();
    // Leaves before TitoloCapitolo is called, because that call takes the next number; an absent
    // chapter must not leave a gap in the numbering.
    if (cNote.isEmpty())
        return;
    m.AggiungiTitolo(c.TitoloCapitolo(QStringLiteral("ACCERTAMENTI SVOLTI")));
    m.AggiungiParagrafo(cNote);
    // The first count is for the PDF and the second for the document.
    m.AggiungiRigheVuote(1, 2);
    // Must come before the chapter's first reference. It moves on to the next letter once the
    // current one has been used; in a report with no reference yet, the first is still A.1.
    c.RiavviaContatoreAllegati();
    m.AggiungiParagrafo(QStringLiteral("- Sopralluogo") +
                        c.RiferimentoAllegato({QStringLiteral("$SOP$001-a.pdf")}));
}

class ModelloRelazioneTest : public RelazioneFixture
{
protected:
    void SetUp() override
    {
        // The registered chapters outlive a single test, so they are cleared both before and
        // after. Otherwise chapters of one test would turn up in the next one's report.
        RelazioneFixture::SetUp();
        CancellaCapitoliRelazione();
    }
    void TearDown() override
    {
        CancellaCapitoliRelazione();
        RelazioneFixture::TearDown();
    }
    // Composes into the fixture's model with a fresh context, so chapter numbers and attachment
    // letters start over at each call. The option table has its field but no record. The files
    // referred to are added to the caller's list.
    QString componi(bool lAllegati, QStringList &slAllegati)
    {
        TClientDataSet opzioni, lotti;
        opzioni.FieldDefs.Add("FASCICOLOALLEGATI", ftBoolean);
        opzioni.CreateDataSet();
        ContestoRelazione c{p, opzioni, lotti, QDate(2026, 3, 5), slAllegati};
        c.lAllegati = lAllegati;
        ComponiModelloRelazione(modello, c);
        return modello.Testo(Resa::PDF);
    }
    ModelloRelazione modello;
    platform::RecordingFileOpener opener;
};

TEST_F(ModelloRelazioneTest, ChaptersRunByPositionAndOnlyPresentOnesTakeANumber)
{
    const auto fisso = [](const char *cTesto) {
        // Captures the pointer by value, because the chapter runs long after fisso has returned.
        // The text must outlive the registration, as string literals do.
        return [cTesto](ModelloRelazione &m, ContestoRelazione &c) {
            m.AggiungiTitolo(c.TitoloCapitolo(QLatin1String(cTesto)));
        };
    };
    // Registered out of order on purpose: the position decides the place in the report, not the
    // order of the calls.
    RegistraCapitoloRelazione(posizione_capitolo::kAllegati, fisso("ALLEGATI"));
    RegistraCapitoloRelazione(posizione_capitolo::kImmobili, fisso("SOSTITUITO"));
    RegistraCapitoloRelazione(posizione_capitolo::kSopralluoghi, capitoloEsempio);
    RegistraCapitoloRelazione(posizione_capitolo::kSoggetti, fisso("DATI ANAGRAFICI"));
    // Takes the place of SOSTITUITO at the same position, so five registrations leave four
    // chapters.
    RegistraCapitoloRelazione(posizione_capitolo::kImmobili, fisso("DATI IMMOBILE"));
    EXPECT_EQ(NumeroCapitoliRelazione(), 4);
    QStringList slAllegati;
    // The note is still empty here, so the inspection chapter is skipped and ALLEGATI takes number
    // 3. With a note it becomes 4.
    EXPECT_EQ(componi(true, slAllegati), "1. DATI ANAGRAFICI\n2. DATI IMMOBILE\n3. ALLEGATI\n");

    // Starts again from an empty model, so the text compared next belongs to the second
    // composition alone.
    modello = {};
    edit(p.ClientDataSetDATI, {{"NOTESOPRALLUOGHI", "Visto."}});
    EXPECT_EQ(componi(true, slAllegati),
              "1. DATI ANAGRAFICI\n2. ACCERTAMENTI SVOLTI\nVisto.\n\n- Sopralluogo (Allegato A.1)\n"
              "3. DATI IMMOBILE\n4. ALLEGATI\n");
}

TEST_F(ModelloRelazioneTest, EachRenderingReadsOnlyItsOwnBlocks)
{
    ModelloRelazione m;
    m.AggiungiTitolo(QStringLiteral("8. SERVITU'"), Resa::PDF);
    m.AggiungiTitolo(QStringLiteral("8. SERVITU"), Resa::Documento);
    // The two calls add up for each rendering: 1 + 0 = 1 empty line in the PDF and 2 + 1 = 3 in
    // the document.
    m.AggiungiRigheVuote(1, 2);
    m.AggiungiRigheVuote(0, 1);
    // Leaves no trace in the text of either rendering.
    m.AggiungiControlloPagina({3});
    TabellaRelazione t{7, ColonneImporti(), {{{"Sommano", "€ 10,00"}, true, 2}}};
    m.AggiungiTabella(t);
    m.AggiungiSaltoPagina();
    m.AggiungiFileRTF(QStringLiteral("a.rtf"));
    // In the text form, cells are parted by a tab, a page break is a form feed and an RTF file
    // appears as its name in square brackets.
    EXPECT_EQ(m.Testo(Resa::PDF), "8. SERVITU'\n\nSommano\t€ 10,00\n\f[a.rtf]\n");
    EXPECT_EQ(m.Testo(Resa::Documento), "8. SERVITU\n\n\n\nSommano\t€ 10,00\n\f[a.rtf]\n");
}

TEST_F(ModelloRelazioneTest, RowReferencesAdvanceTheLetterAtEachChapterAndCollectTheFiles)
{
    TClientDataSet opzioni, lotti;
    QStringList slAllegati;
    ContestoRelazione c{p, opzioni, lotti, QDate(2026, 3, 5), slAllegati};
    c.lAllegati = true;
    EXPECT_EQ(c.AllegatoSoggetto("s1.pdf"), "allegato A.1");
    EXPECT_EQ(c.AllegatoSoggetto("s2.pdf"), "allegato A.2");
    c.RiavviaContatoreAllegati();
    // Three files in one reference share a single number, so the next reference is B.2 and not
    // B.4.
    EXPECT_EQ(c.RiferimentoAllegato({"x1.pdf", "x2.pdf", "x3.pdf"}), " (Allegato B.1)");
    // An empty list still takes a number but adds nothing to the collected files.
    EXPECT_EQ(c.RiferimentoAllegato({}), " (Allegato B.2)");
    c.RiavviaContatoreAllegati();
    EXPECT_EQ(c.RiferimentoAllegato({"y.pdf"}), " (Allegato C.1)");
    EXPECT_EQ(slAllegati, QStringList({"s1.pdf", "s2.pdf", "x1.pdf", "x2.pdf", "x3.pdf", "y.pdf"}));

    QStringList slNessuno;
    // lAllegati is not set here: references come back empty and their files are not collected.
    ContestoRelazione senza{p, opzioni, lotti, QDate(2026, 3, 5), slNessuno};
    EXPECT_EQ(senza.RiferimentoAllegato({"z.pdf"}), "");
    EXPECT_TRUE(slNessuno.isEmpty());
}

TEST_F(ModelloRelazioneTest, ThePdfDrawsTheModelWithAnOutlineRecordPerHeading)
{
    edit(p.ClientDataSetDATI, {{"NOTESOPRALLUOGHI", "Visto sul posto."}});
    RegistraCapitoloRelazione(
        posizione_capitolo::kSoggetti, [](ModelloRelazione &m, ContestoRelazione &c) {
            m.AggiungiTitolo(c.TitoloCapitolo("DATI ANAGRAFICI"));
            m.AggiungiParagrafo(QStringLiteral("Solo nel documento"), 0, Resa::Documento);
            m.AggiungiTabella({7, ColonneImporti(), {{{"Sommano", "€ 5"}}}});
        });
    RegistraCapitoloRelazione(posizione_capitolo::kSopralluoghi,
                              [](ModelloRelazione &m, ContestoRelazione &c) {
                                  // Built by hand rather than from a plain string, to set the flag
                                  // that starts the heading on a new page.
                                  TitoloRelazione t{c.TitoloCapitolo("ACCERTAMENTI SVOLTI")};
                                  t.lNuovaPagina = true;
                                  m.AggiungiTitolo(t);
                              });
    // The same heading text as the chapter before, told apart only by its number, 3 instead of 2.
    RegistraCapitoloRelazione(posizione_capitolo::kImmobili, capitoloEsempio);
    TStampaFascicolo s(p, 1);
    s.FormShow();
    s.ButtonOKClick();
    const QString cFile = p.cArchivioPath + "/2026.03.05. Relazione tecnica.PDF";
    pdf::PdfDocument doc(cFile);
    // The chapters begin on page 2, and the forced break before the second one makes page 3.
    ASSERT_EQ(doc.PageCount(), 3);
    const auto testi = [&](int nPagina) {
        QStringList t;
        for (const pdf::TextRun &r : pdf::joinAdjacentRuns(doc.TextRuns(nPagina)))
            t << r.text.trimmed();
        return t;
    };
    const QStringList pagina2 = testi(2), pagina3 = testi(3);
    EXPECT_TRUE(pagina2.contains("1. DATI ANAGRAFICI")) << pagina2.join('|').toStdString();
    EXPECT_TRUE(pagina2.contains("Sommano")) << pagina2.join('|').toStdString();
    // Searches the joined text, so even a part of a longer run would be found. The contains calls
    // on the list itself need a whole run to match.
    EXPECT_FALSE(pagina2.join('|').contains("Solo nel documento"));
    EXPECT_TRUE(pagina3.contains("2. ACCERTAMENTI SVOLTI")) << pagina3.join('|').toStdString();
    EXPECT_TRUE(pagina3.contains("3. ACCERTAMENTI SVOLTI")) << pagina3.join('|').toStdString();
    EXPECT_EQ(s.cornice.cCapitoliOutline,
              "1. DATI ANAGRAFICI;2. ACCERTAMENTI SVOLTI;3. ACCERTAMENTI SVOLTI");
    EXPECT_EQ(s.cornice.aCapitoliOutlinePagina, std::vector<int>({2, 3, 3}));
    // The heading on a new page starts at the body's top, the next below it.
    ASSERT_EQ(s.cornice.aCapitoliOutlinePos.size(), 3u);
    // Positions are in mm from the bottom edge, as negative numbers: 15 + 10 = 25 from the top of
    // a page 297 high gives -272. A lower heading has a greater value, as the next check expects.
    EXPECT_NEAR(s.cornice.aCapitoliOutlinePos[1], 15 + 10 - 297, 0.01);
    EXPECT_GT(s.cornice.aCapitoliOutlinePos[2], s.cornice.aCapitoliOutlinePos[1]);
}

} // namespace
