// The provenance deeds, constraints, easements, certifications and the
// chapters of other documentation.

#include "compose/capitoli_provenienza.h"
#include "compose/testi_righe.h"

#include "capitoli_fixture.h"

namespace
{

// Shared start for these tests: a test fills tables of the practice p, calls a chapter function
// with m and *c, then reads m back through pdf() and documento(). The two renderings differ in
// blank lines and in some words, so a test that checks both spells out each text in full.
class CapitoliProvenienzaTest : public CapitoliTest
{
protected:
    void SetUp() override
    {
        CapitoliTest::SetUp();
        // Numbering starts at 5, so the counter shows what was consumed: 6 after one printed
        // chapter, 8 after three, still 5 when nothing was printed.
        c->nCapitolo = 5;
    }
};

TEST_F(CapitoliProvenienzaTest, DeedSentencesByKind)
{
    // One row of ATTI and the line it must give. For the type "Altro" the DESCRIZIONE is written
    // instead, in lower case. The share is written for 1/2 but left out for 0/1. NOTE follows the
    // kind directly, while NOTE2 closes the line after a colon. The participles agree with the
    // kind: "registrato" for an atto, "registrata" for a riunione. The first of a month is written
    // 1°.
    struct Caso {
        FieldList campi;
        const char *cRiga;
    } casi[] = {
        // A notarial deed without any data is its kind alone, no empty label.
        {{{"TIPOLOGIA", "Compravendita"}}, "- compravendita"},
        {{{"TIPOLOGIA", "Altro"},
          {"DESCRIZIONE", "Atto di Permuta"},
          {"DIVENDO", 1},
          {"DIVORE", 2},
          {"DIRITTO", "PIENA PROPRIETA'"},
          {"NOTAIONOME", "Carlo Neri"},
          {"NOTAIOCOMUNE", "Lucca"},
          {"NOTAIODATA", QDate(2001, 3, 1)},
          {"NOTAIOREP", "100"},
          {"NOTAIORAC", "20"},
          {"REGISTRATOPRESSO", "Lucca"},
          {"REGISTRATODATA", QDate(2001, 3, 10)},
          {"REGISTRATONUM", "5"},
          {"REGISTRATOVOLUME", "2"},
          {"TRASCRITTOPRESSO", "Lucca"},
          {"TRASCRITTODATA", QDate(2001, 3, 20)},
          {"TRASCRITTONUM", "9"},
          {"NOTE2", "con patto di riscatto"}},
         "- Per la quota pari a 1/2 PIENA PROPRIETA', tramite atto di permuta a rogito Notaio "
         "Carlo Neri di Lucca in data 1° marzo 2001, repertorio 100, raccolta 20, registrato a "
         "Lucca in data 10 marzo 2001 al n. 5, vol. 2 e trascritto presso la Conservatoria dei "
         "RR.II. di Lucca in data 20 marzo 2001 al n. 9: con patto di riscatto"},
        // A succession without registration goes straight to its transcription.
        {{{"TIPOLOGIA", "Dichiarazione di successione"},
          {"NOTE", "in morte di Rossi Carlo"},
          {"TRASCRITTOPRESSO", "Pisa"},
          {"TRASCRITTODATA", QDate(1999, 12, 1)},
          {"TRASCRITTONUM", "321"}},
         "- dichiarazione di successione in morte di Rossi Carlo e trascritta presso la "
         "Conservatoria dei RR.II. di Pisa in data 1° dicembre 1999 al n. 321"},
        {{{"TIPOLOGIA", "Riunione di usufrutto"},
          {"DIVENDO", 0},
          {"DIVORE", 1},
          {"REGISTRATOPRESSO", "Lucca"},
          {"REGISTRATONUM", "8"}},
         "- riunione di usufrutto registrata a Lucca al n. 8"},
    };
    for (const Caso &caso : casi) {
        // Rows pile up in ATTI from case to case; the check works because append leaves the new
        // row current and RigaAtto reads the current row.
        TClientDataSet &atti = p.ClientDataSetATTI;
        append(atti, caso.campi);
        EXPECT_EQ(RigaAtto(atti), QString::fromUtf8(caso.cRiga));
    }
}

TEST_F(CapitoliProvenienzaTest, DeedAttachmentsOneReferencePerRowAllFilesListed)
{
    c->lAllegati = true;
    // Letter A with the counter at 4 stands for references already given up to A.3. The chapter
    // must move on to the next letter and count from 1 again, so its first reference is B.1 and
    // not A.4.
    c->cLetteraAllegati = u'A';
    c->nContatoreAllegati = 4;
    dati({{"NOTEATTIPROVENIENZA", "Provenienze ventennali."}});
    // The returned id ties the two files below to this deed. The second deed has the flag set but
    // no file of its own.
    const int nPrimo =
        riga(p.ClientDataSetATTI, {{"TIPOLOGIA", "Donazione"}, {"STAMPAALLEGATI", true}});
    riga(p.ClientDataSetATTI, {{"TIPOLOGIA", "Compravendita"}, {"STAMPAALLEGATI", true}});
    const QStringList file = {allegato("$ATT$", nPrimo, "atto.pdf"),
                              allegato("$ATT$", nPrimo, "nota.pdf")};
    CapitoloAttiProvenienza(m, *c);
    const QString cDonazione = "- donazione";
    const QString cVendita = "- compravendita";
    // Two files under the first deed share the single reference B.1, and the second deed still
    // takes B.2.
    EXPECT_EQ(pdf(), "5. ATTI DI PROVENIENZA\nProvenienze ventennali.\n\n" + cDonazione +
                         " (Allegato B.1)\n" + cVendita + " (Allegato B.2)\n");
    // For deeds the document carries no references, while the chapters of other documentation
    // write them in both renderings.
    EXPECT_EQ(documento(), "5. ATTI DI PROVENIENZA\nProvenienze ventennali.\n\n\n" + cDonazione +
                               "\n\n" + cVendita + "\n\n\n");
    EXPECT_EQ(slAllegati, file);
    // The counter holds the next free number: after B.1 and B.2 it stands at 3.
    EXPECT_EQ(c->nContatoreAllegati, 3);
}

TEST_F(CapitoliProvenienzaTest, ConstraintsWithTheirNotes)
{
    // A note goes in parentheses after the description; the row below has none and must not end in
    // empty brackets.
    riga(p.ClientDataSetVINCOLI,
         {{"DESCRIZIONE", "Vincolo paesaggistico"}, {"NOTE", "D.Lgs. 42/2004"}});
    riga(p.ClientDataSetVINCOLI, {{"DESCRIZIONE", "Fascia di rispetto stradale"}});
    CapitoloVincoli(m, *c);
    EXPECT_EQ(pdf(), "5. VINCOLI\n- Vincolo paesaggistico (D.Lgs. 42/2004)\n"
                     "- Fascia di rispetto stradale\n");
}

TEST_F(CapitoliProvenienzaTest, ExistingEasementsOnlyHaveNoCreationSentence)
{
    dati({{"NOTESERVITU", "Servitù da atto."}});
    riga(p.ClientDataSetSERVITU, {{"TIPOLOGIA", "Esistente"},
                                  {"DESCRIZIONE", "Passaggio"},
                                  {"MANUTENZIONE", "a carico del fondo servente"}});
    // A type that is neither "Esistente" nor "Da costituire" belongs to no group, so this row must
    // not appear.
    riga(p.ClientDataSetSERVITU, {{"TIPOLOGIA", "Altra"}, {"DESCRIZIONE", "Non stampata"}});
    CapitoloServitu(m, *c);
    EXPECT_EQ(pdf(), "5. SERVITU'\nServitù da atto.\n\n"
                     "Sugli immobili in oggetto gravano le seguenti servitù:\n\n\n"
                     "- Passaggio (a carico del fondo servente)\n");
    // The document's heading drops the final apostrophe that the PDF keeps in SERVITU'.
    EXPECT_EQ(documento(), "5. SERVITU\nServitù da atto.\n\n\n"
                           "Sugli immobili in oggetto gravano le seguenti servitù:\n\n\n"
                           "- Passaggio (a carico del fondo servente)\n\n\n");
    EXPECT_EQ(c->nCapitolo, 6);
}

TEST_F(CapitoliProvenienzaTest, BothEasementGroupsAreSeparated)
{
    // The existing easement is entered first but printed last: the order comes from the group,
    // with those to be created ahead, and not from the rows.
    riga(p.ClientDataSetSERVITU, {{"TIPOLOGIA", "Esistente"}, {"DESCRIZIONE", "Acquedotto"}});
    riga(p.ClientDataSetSERVITU,
         {{"TIPOLOGIA", "Da costituire"}, {"DESCRIZIONE", "Passo carrabile"}});
    CapitoloServitu(m, *c);
    EXPECT_EQ(pdf(), "5. SERVITU'\n"
                     "Sugli immobili in oggetto verranno costituite le seguenti servitù:\n\n\n"
                     "- Passo carrabile\n\n"
                     "Sugli immobili in oggetto gravano le seguenti servitù:\n\n\n"
                     "- Acquedotto\n");
}

TEST_F(CapitoliProvenienzaTest, CertificationSentences)
{
    c->lAllegati = true;
    riga(p.ClientDataSetCERTIFICAZIONI, {{"TIPOLOGIA", "APE"},
                                         {"REDATTORE", "Ing. Blu"},
                                         {"DATA", QDate(2025, 11, 2)},
                                         {"NOTE", "classe G"},
                                         {"STAMPAALLEGATI", true}});
    // A row with its type alone gives the bare type, without "redatto da", date or colon.
    riga(p.ClientDataSetCERTIFICAZIONI, {{"TIPOLOGIA", "Conformità impianti"}});
    CapitoloCertificazioni(m, *c);
    EXPECT_EQ(pdf(), "5. CERTIFICAZIONI\n"
                     "- APE, redatto da Ing. Blu in data 2 novembre 2025: classe G (Allegato A.1)\n"
                     "- Conformità impianti\n");
}

TEST_F(CapitoliProvenienzaTest, EachOtherDocumentIsAChapterSharingOneLetter)
{
    c->lAllegati = true;
    // Letter C counts as taken, so the references here start at D.1. The letter is advanced once
    // for the whole group, while the chapter number advances with each document.
    c->cLetteraAllegati = u'C';
    // The third document has its flag off: it still gets a chapter of its own, but no reference.
    for (const char *cDescrizione :
         {"Regolamento di condominio", "Contratto di locazione", "Perizia"})
        riga(p.ClientDataSetALTRO, {{"DESCRIZIONE", cDescrizione},
                                    {"NOTE", "Copia agli atti."},
                                    {"STAMPAALLEGATI", QString(cDescrizione) != "Perizia"}});
    CapitoliAltro(m, *c);
    const QString cAtteso = "5. REGOLAMENTO DI CONDOMINIO\nCopia agli atti. (Allegato D.1)\n"
                            "6. CONTRATTO DI LOCAZIONE\nCopia agli atti. (Allegato D.2)\n"
                            "7. PERIZIA\nCopia agli atti.\n";
    EXPECT_EQ(pdf(), cAtteso);
    // The document writes these references too.
    EXPECT_EQ(documento(), "5. REGOLAMENTO DI CONDOMINIO\nCopia agli atti. (Allegato D.1)\n\n\n"
                           "6. CONTRATTO DI LOCAZIONE\nCopia agli atti. (Allegato D.2)\n\n\n"
                           "7. PERIZIA\nCopia agli atti.\n\n\n");
    EXPECT_EQ(c->nCapitolo, 8);
}

TEST_F(CapitoliProvenienzaTest, ChaptersWithoutRowsOrNotesAreLeftOut)
{
    // All five functions run on empty tables, one after the other on the same m, so a stray
    // heading or blank line from any of them would show.
    CapitoloAttiProvenienza(m, *c);
    CapitoloVincoli(m, *c);
    CapitoloServitu(m, *c);
    CapitoloCertificazioni(m, *c);
    CapitoliAltro(m, *c);
    EXPECT_TRUE(m.Vuoto());
    // A chapter left out must not use up a number, or the next printed one would leave a gap.
    EXPECT_EQ(c->nCapitolo, 5);
}

} // namespace
