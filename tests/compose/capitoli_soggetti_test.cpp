// The report's first chapters: the numbering of the party chapters for each
// kind of practice, the parties' attachments numbered over both sides, the
// inspections with their row references.

#include "compose/capitoli_immobili.h"
#include "compose/capitoli_soggetti.h"

#include "capitoli_fixture.h"

#include "practice/texts/descrizione_soggetti.h"

namespace
{

// Composes the opening chapters of a report from practice rows and compares the titles, the PDF
// text, the document text and the list of files to merge. The chapter functions run in sequence on
// one shared context, c, because each takes the next chapter number and attachment letter from
// what the one before left there. The text gathers in m, which pdf(), documento() and titoli()
// render. Tests for a single chapter therefore set the chapter number by hand, or empty m while
// keeping c.
class CapitoliSoggettiTest : public CapitoliTest
{
protected:
    void componi()
    {
        CapitoliSoggetti(m, *c);
        CapitoloSopralluoghi(m, *c);
        CapitoloImmobili(m, *c);
    }
};

TEST_F(CapitoliSoggettiTest, SaleWithoutInspectionsGoesOnWithChapterThree)
{
    soggetto(1, "ROSSI", "MARIO");
    soggetto(2, "BIANCHI", "ANNA");
    componi();
    EXPECT_EQ(titoli(), (QStringList{"1. DATI ANAGRAFICI DANTI CAUSA",
                                     "2. DATI ANAGRAFICI AVENTI CAUSA", "3. DATI IMMOBILE"}));
    // Both outputs must carry the same chapters, even though their spacing differs further down.
    EXPECT_EQ(titoli(Resa::Documento), titoli());
    EXPECT_EQ(c->nCapitoloImmobili, 3);
    // The counter holds the next free number: parties take 1 and 2, the property takes 3, so 4 is
    // left. The inspections function ran in between without rows and used up no number.
    EXPECT_EQ(c->nCapitolo, 4);
    // Each side's list ends with a full stop; without attachments one empty
    // paragraph follows in the document, no line feed in the PDF.
    const QString cDanti = ElencoSoggetti(p, false, false, false, false) + u'.';
    EXPECT_TRUE(cDanti.contains(QStringLiteral("ROSSI")));
    // Matching through to the next title also proves that nothing, such as an attachment block,
    // slips in between.
    EXPECT_TRUE(pdf().startsWith(QStringLiteral("1. DATI ANAGRAFICI DANTI CAUSA\n") + cDanti +
                                 QStringLiteral("\n2. DATI")));
    EXPECT_TRUE(documento().startsWith(QStringLiteral("1. DATI ANAGRAFICI DANTI CAUSA\n") + cDanti +
                                       QStringLiteral("\n\n2. DATI")));
}

TEST_F(CapitoliSoggettiTest, DivisionProjectListsEveryPartyInChapterOne)
{
    // The kind of practice must be set before composing, since it decides whether the parties get
    // one chapter or two. With one, the property chapter moves up to 2.
    divisione();
    soggetto(1, "ROSSI", "MARIO");
    soggetto(1, "VERDI", "LUCA");
    componi();
    EXPECT_EQ(titoli(), (QStringList{"1. DATI ANAGRAFICI", "2. DATI IMMOBILI"}));
    EXPECT_TRUE(pdf().contains(QStringLiteral("VERDI")));
}

TEST_F(CapitoliSoggettiTest, PartyFilesAreNumberedAcrossBothSides)
{
    const int nRossi = soggetto(1, "ROSSI", "MARIO");
    // An empty first name must leave no trailing space: the expected entry is "- VERDI (" with a
    // single blank.
    const int nVerdi = soggetto(1, "VERDI", "");
    const int nBianchi = soggetto(2, "BIANCHI", "ANNA");
    // The files are created in the order the merge must keep: by side, then by party, then by
    // file.
    const QStringList file = {
        allegato("$SOG$", nRossi, "carta identita.pdf"),
        allegato("$SOG$", nRossi, "codice fiscale.pdf"), allegato("$SOG$", nVerdi, "atto.pdf"),
        allegato("$SOG$", nVerdi, "visura.pdf"), allegato("$SOG$", nBianchi, "patente.pdf")};
    c->lAllegati = true;
    // Only the party chapters run here, so the whole text can be compared, line ends after the
    // last block included.
    CapitoliSoggetti(m, *c);
    // The second argument picks the side: false for the first list, true for the other.
    const QString cDanti = ElencoSoggetti(p, false, false, false, false) + u'.';
    const QString cAventi = ElencoSoggetti(p, true, false, false, false) + u'.';
    // Numbers run on without restarting per party: Rossi's two files are A.1 and A.2, so Verdi
    // begins at A.3.
    const QString cAllegatiDanti =
        "ALLEGATI:\r\n\r\n"
        "- ROSSI MARIO (allegato A.1: carta identita, allegato A.2: codice fiscale)\r\n"
        "- VERDI (allegato A.3: atto, allegato A.4: visura)";
    // The second side keeps the letter A and goes on from 4 to 5, so one letter covers all the
    // parties.
    const QString cAllegatiAventi = "ALLEGATI:\r\n\r\n- BIANCHI ANNA (allegato A.5: patente)";
    EXPECT_EQ(pdf(), "1. DATI ANAGRAFICI DANTI CAUSA\n" + cDanti + "\n\n" + cAllegatiDanti +
                         "\n2. DATI ANAGRAFICI AVENTI CAUSA\n" + cAventi + "\n\n" +
                         cAllegatiAventi + "\n");
    EXPECT_EQ(documento(), "1. DATI ANAGRAFICI DANTI CAUSA\n" + cDanti + "\n\n\n" + cAllegatiDanti +
                               "\n\n\n2. DATI ANAGRAFICI AVENTI CAUSA\n" + cAventi + "\n\n\n" +
                               cAllegatiAventi + "\n\n\n");
    // The merge list must match the printed numbers one to one, or a reference would point to the
    // wrong file.
    EXPECT_EQ(slAllegati, file);
}

TEST_F(CapitoliSoggettiTest, AttachmentsTickedWithoutFilesAddTheDocumentsSecondParagraph)
{
    soggetto(1, "ROSSI", "MARIO");
    c->lAllegati = true;
    CapitoliSoggetti(m, *c);
    EXPECT_FALSE(pdf().contains(QStringLiteral("ALLEGATI:")));
    // Unticked, the list is followed by two line feeds before the next title; ticking adds a third
    // even with nothing to list.
    EXPECT_TRUE(documento().contains(QStringLiteral(".\n\n\n2. DATI ANAGRAFICI AVENTI CAUSA")));
    // '@' is the character just before 'A'. With no file to number the letter stays there, so the
    // next chapter with attachments can still start at A.
    EXPECT_EQ(c->cLetteraAllegati, QChar(u'@'));
}

TEST(TitoloFileAllegato, TakesTheNameAfterCodeAndDashWithoutExtension)
{
    EXPECT_EQ(TitoloFileAllegato("/w/$SOG$004-carta identita.pdf"), "carta identita");
    // The extension is dropped in capitals too.
    EXPECT_EQ(TitoloFileAllegato("/w/$SOG$004-a.PDF"), "a");
    // With nothing after the dash the title is empty, and the function must cope with the missing
    // extension.
    EXPECT_EQ(TitoloFileAllegato("/w/$SOG$004-"), "");
}

class SopralluoghiTest : public CapitoliSoggettiTest
{
protected:
    // Returns the id of the new row, which allegato() needs to tie files to it. lStampa is the
    // row's own flag for a reference.
    int sopralluogo(const char *cNote, const QDate &dData, bool lStampa)
    {
        return riga(p.ClientDataSetSOPRALLUOGHI,
                    {{"NOTE", cNote}, {"DATA", dData}, {"STAMPAALLEGATI", lStampa}});
    }

    // Inspections flagged on the second and third row, after parties with
    // or without files: the letter that follows theirs, numbers 1 and 2.
    void controllaRiferimenti(bool lFileSoggetti, const QString &L)
    {
        const int nRossi = soggetto(1, "ROSSI");
        // The file only decides whether the parties use up letter A; the inspections are the same
        // in both cases.
        if (lFileSoggetti)
            allegato("$SOG$", nRossi, "documento.pdf");
        c->lAllegati = true;
        dati({{"NOTESOPRALLUOGHI", "Sopralluoghi eseguiti con le parti."}});
        // Not flagged, so it gets no reference and uses no number: the second row is still number
        // 1.
        sopralluogo("Primo accesso", QDate(2026, 1, 10), false);
        const int nSecondo = sopralluogo("Rilievo", QDate(2026, 2, 1), true);
        // Without a date the words "in data" drop out. Flagged but without files, the row still
        // takes number 2.
        sopralluogo("Verifica impianti", QDate(), true);
        const QString cFile = allegato("$SOP$", nSecondo, "rilievo.pdf");
        CapitoliSoggetti(m, *c);
        // Emptying m leaves only the inspections to compare, while c keeps chapter number 3 and
        // the letter reached by the parties.
        m = {};
        CapitoloSopralluoghi(m, *c);
        EXPECT_EQ(pdf(), "3. ACCERTAMENTI SVOLTI\nSopralluoghi eseguiti con le parti.\n\n"
                         "- Primo accesso in data 10 gennaio 2026\n"
                         "- Rilievo in data 1° febbraio 2026 (Allegato " +
                             L + ".1)\n- Verifica impianti (Allegato " + L + ".2)\n");
        // No row references in the document; the same numbering underneath.
        EXPECT_EQ(documento(), "3. ACCERTAMENTI SVOLTI\nSopralluoghi eseguiti con le parti.\n\n"
                               "- Primo accesso in data 10 gennaio 2026\n\n"
                               "- Rilievo in data 1° febbraio 2026\n\n"
                               "- Verifica impianti\n\n\n");
        // The third row has no file, so the last one merged belongs to the second.
        EXPECT_EQ(slAllegati.last(), cFile);
        // Two references were given out, and the counter stands on the next one.
        EXPECT_EQ(c->nContatoreAllegati, 3);
    }
};

TEST_F(SopralluoghiTest, FlaggedRowsFollowThePartiesLetter)
{
    controllaRiferimenti(true, "B");
}

TEST_F(SopralluoghiTest, FlaggedRowsTakeLetterAWhenThePartiesHaveNoFiles)
{
    controllaRiferimenti(false, "A");
}

TEST_F(SopralluoghiTest, ARowWithThreeFilesHasOneReferenceAndMergesThemInOrder)
{
    c->lAllegati = true;
    const int nId = sopralluogo("Accesso", QDate(), true);
    const QStringList file = {allegato("$SOP$", nId, "a.pdf"), allegato("$SOP$", nId, "b.pdf"),
                              allegato("$SOP$", nId, "c.pdf")};
    // The party chapters did not run, so the number they would have left is set here.
    c->nCapitolo = 3;
    CapitoloSopralluoghi(m, *c);
    // The reference counts rows and not files: three files share A.1.
    EXPECT_EQ(pdf(), "3. ACCERTAMENTI SVOLTI\n- Accesso (Allegato A.1)\n");
    EXPECT_EQ(slAllegati, file);
}

TEST_F(SopralluoghiTest, WithoutAttachmentsNoReferenceAndNoFiles)
{
    // The row is flagged and has a file, yet neither shows: without the report's own attachments
    // tick the row's flag has no effect.
    const int nId = sopralluogo("Accesso", QDate(), true);
    allegato("$SOP$", nId, "a.pdf");
    c->nCapitolo = 3;
    CapitoloSopralluoghi(m, *c);
    EXPECT_EQ(pdf(), "3. ACCERTAMENTI SVOLTI\n- Accesso\n");
    EXPECT_TRUE(slAllegati.isEmpty());
}

} // namespace
