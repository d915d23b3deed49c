// The cadastral-document chapters and the zoning chapter: which are
// present, their numbers, one attachment letter over the four, the permits'
// sentences and the zoning attestation.

#include "compose/capitoli_catasto.h"

#include "capitoli_fixture.h"

namespace
{

// Practice rows go into the sandbox datasets, a chapter function composes them into the fixture's
// model, and the tests compare the text of the PDF and document renderings, often with the chapter
// counter too. The model and the run context are shared state: the function appends to `m` and
// takes its chapter numbers from `c->nCapitolo`, which starts at 4 here. The zoning tests derive
// from this class and inherit that starting point. A test that composes more than once has to
// reset both by hand.
class CapitoliCatastoTest : public CapitoliTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the context that the next two lines
        // dereference.
        CapitoliTest::SetUp();
        c->nCapitolo = 4;
        c->nCapitoloImmobili = 3;
    }
    // Adds one cadastral document and returns its IDUNICO, which the caller needs to name an
    // attachment file for that row. `nTipo` decides the chapter: in these tests 1 gives the plans,
    // 3 the mortgage searches and 4 the map extracts.
    int ipocatastale(int nTipo, const char *cDescrizione, bool lStampa = false,
                     FieldList altri = {})
    {
        const int nId =
            riga(p.ClientDataSetIPOCATASTALE,
                 {{"TIPO", nTipo}, {"DESCRIZIONE", cDescrizione}, {"STAMPAALLEGATI", lStampa}});
        // The extra fields are written by a second edit after the row is appended; an empty list
        // skips that edit.
        if (altri.size())
            edit(p.ClientDataSetIPOCATASTALE, altri);
        return nId;
    }
};

// Rows of type 4 alone give a single heading: the chapters with neither rows nor a note take no
// number, so this one is 4 and the counter ends at 5.
TEST_F(CapitoliCatastoTest, MapExtractsAloneMakeOneChapterAfterTheProperty)
{
    ipocatastale(4, "Estratto di mappa foglio 1", false, {{"DATA", QDate(2026, 2, 3)}});
    CapitoliIpoCatastali(m, *c);
    EXPECT_EQ(pdf(),
              "4. ESTRATTI DI MAPPA\n- Estratto di mappa foglio 1 in data 3 febbraio 2026\n");
    EXPECT_EQ(documento(), "4. ESTRATTI DI MAPPA\n"
                           "- Estratto di mappa foglio 1 in data 3 febbraio 2026\n\n\n");
    EXPECT_EQ(c->nCapitolo, 5);
}

// The note field's suffix matches the document type, so a filled NOTEIPOCATASTALI2 opens the type
// 2 chapter without a single row.
TEST_F(CapitoliCatastoTest, ANoteAloneMakesItsChapter)
{
    dati({{"NOTEIPOCATASTALI2", "Visure da richiedere."}});
    CapitoliIpoCatastali(m, *c);
    EXPECT_EQ(titoli(), QStringList{"4. VISURE CATASTALI"});
    EXPECT_EQ(pdf(), "4. VISURE CATASTALI\nVisure da richiedere.\n");
    EXPECT_EQ(documento(), "4. VISURE CATASTALI\nVisure da richiedere.\n\n\n");
}

// The attachment count runs on across headings while chapter numbers skip what is absent: two
// plans are A.1 and A.2 in chapter 4, and the search in chapter 5 is A.3, not B.1.
TEST_F(CapitoliCatastoTest, OneLetterRunsOverTheFourChapters)
{
    c->lAllegati = true;
    dati({{"NOTEIPOCATASTALI1", "Planimetrie depositate."}});
    const int nPrima = ipocatastale(1, "Planimetria piano terra", true, {{"NOTE", "scala 1:200"}});
    ipocatastale(1, "Planimetria cantina", true);
    ipocatastale(3, "Ispezione ipotecaria", true);
    // Just the first of the three rows gets a file on disk. The name carries the row's id padded
    // to three digits, so id 1 would give `$IPO$001-planimetria.pdf`.
    const QString cFile = allegato("$IPO$", nPrima, "planimetria.pdf");
    CapitoliIpoCatastali(m, *c);
    EXPECT_EQ(titoli(), (QStringList{"4. PLANIMETRIE CATASTALI", "5. ISPEZIONI IPOTECARIE"}));
    EXPECT_EQ(pdf(), "4. PLANIMETRIE CATASTALI\nPlanimetrie depositate.\n\n"
                     "- Planimetria piano terra: scala 1:200 (Allegato A.1)\n"
                     "- Planimetria cantina (Allegato A.2)\n"
                     "5. ISPEZIONI IPOTECARIE\n- Ispezione ipotecaria (Allegato A.3)\n");
    // The document rendering leaves out the attachment references that the PDF shows.
    EXPECT_EQ(documento(), "4. PLANIMETRIE CATASTALI\nPlanimetrie depositate.\n\n\n"
                           "- Planimetria piano terra: scala 1:200\n\n"
                           "- Planimetria cantina\n\n\n"
                           "5. ISPEZIONI IPOTECARIE\n- Ispezione ipotecaria\n\n\n");
    // References are numbered even for rows without a file, but the list of files to attach holds
    // the one that exists.
    EXPECT_EQ(slAllegati, QStringList{cFile});
    const auto &primo = std::get<TitoloRelazione>(m.Elementi().front().blocco);
    EXPECT_TRUE(primo.lControllaPagina);
}

class UrbanisticaTest : public CapitoliCatastoTest
{
protected:
    void permesso(FieldList campi) { riga(p.ClientDataSetURBANISTICA, campi); }
};

// Four rows cover the combinations of authorisation and application: both, application alone,
// authorisation alone, neither. With both, the application goes in brackets; alone, it follows a
// comma. The first day of a month is written 1°, other days stay plain, as in "4 maggio".
TEST_F(UrbanisticaTest, PermitSentencesByTheirDates)
{
    permesso({{"TIPOPRATICAEDILIZIA", "Permesso di costruire"},
              {"NUMERODOCAUTORIZZATIVO", "45"},
              {"DATADOCAUTORIZZATIVO", QDate(2010, 5, 4)},
              {"NUMEROPRATICAEDILIZIA", "1234"},
              {"DATAPRATICAEDILIZIA", QDate(2010, 1, 1)}});
    permesso({{"TIPOPRATICAEDILIZIA", "SCIA"},
              {"NUMEROPRATICAEDILIZIA", "77"},
              {"DATAPRATICAEDILIZIA", QDate(2015, 6, 30)},
              {"NOTE", "lavori interni"}});
    permesso({{"TIPOPRATICAEDILIZIA", "Licenza edilizia"},
              {"NUMERODOCAUTORIZZATIVO", "3"},
              {"DATADOCAUTORIZZATIVO", QDate(1965, 7, 8)}});
    permesso({{"TIPOPRATICAEDILIZIA", "Costruzione ante 1967"}});
    CapitoloUrbanistica(m, *c);
    EXPECT_EQ(pdf(), "4. SITUAZIONE URBANISTICA\n"
                     "- Permesso di costruire n. 45 del 4 maggio 2010 (domanda in data 1° gennaio "
                     "2010, prot.1234)\n"
                     "- SCIA, prot.77 del 30 giugno 2015: lavori interni\n"
                     "- Licenza edilizia n. 3 del 8 luglio 1965\n"
                     "- Costruzione ante 1967\n");
}

// The attestation is printed when its flag is on and its text is not empty; lacking either, the
// chapter still appears with its note alone.
TEST_F(UrbanisticaTest, AttestationNeedsFlagAndText)
{
    struct Caso {
        bool lFlag;
        const char *cTesto;
        bool lStampata;
    } casi[] = {{true, "L'immobile è conforme.", true}, {true, "", false}, {false, "Testo", false}};
    for (const Caso &caso : casi) {
        // The model accumulates and the counter advances, so each case starts from an empty model
        // and from number 4.
        m = {};
        c->nCapitolo = 4;
        dati({{"NOTEURBANISTICA", "Nessuna pratica reperita."},
              {"ATTESTAZIONEURBANISTICA", caso.lFlag},
              {"ATTESTAZIONEURBANISTICATESTO", QString::fromUtf8(caso.cTesto)}});
        CapitoloUrbanistica(m, *c);
        const QString cBase = "4. SITUAZIONE URBANISTICA\nNessuna pratica reperita.\n";
        if (!caso.lStampata) {
            EXPECT_EQ(pdf(), cBase) << caso.lFlag;
            continue;
        }
        // The PDF puts a carriage return and line feed between the sub-heading and the text, where
        // the document rendering has blank lines.
        EXPECT_EQ(pdf(), cBase + "\nATTESTAZIONE DI CONFORMITÀ URBANISTICA\n\r\n" +
                             QString::fromUtf8(caso.cTesto) + u'\n');
        EXPECT_EQ(documento(), "4. SITUAZIONE URBANISTICA\nNessuna pratica reperita.\n\n\n"
                               "\nATTESTAZIONE DI CONFORMITÀ URBANISTICA\n\n\n" +
                                   QString::fromUtf8(caso.cTesto) + "\n\n");
    }
}

// An attestation does not open the chapter by itself, even with flag and text set; the model stays
// empty and number 4 remains free for the next chapter.
TEST_F(UrbanisticaTest, NoNoteAndNoPermitsNoChapter)
{
    dati({{"ATTESTAZIONEURBANISTICA", true}, {"ATTESTAZIONEURBANISTICATESTO", "Conforme."}});
    CapitoloUrbanistica(m, *c);
    EXPECT_TRUE(m.Vuoto());
    EXPECT_EQ(c->nCapitolo, 4);
}

} // namespace
