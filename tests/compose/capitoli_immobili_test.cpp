// The property chapters: the deed's property with the uniformity rules of
// its shares, the cadastral line piece by piece, and a division project's
// properties with their valuation.

#include "compose/capitoli_immobili.h"
#include "compose/testi_immobili.h"

#include "capitoli_fixture.h"

namespace
{

// Property rows, subjects and the practice's address are turned into the property chapter, whose
// full text is compared in both renderings, and two text helpers are also tried directly on the
// dataset's current row. `CapitoloImmobili` takes one of two forms: a single property with its
// location and cadastral lines, or, for a division project, numbered properties with their
// valuation. `DatiImmobiliTest` switches to the second form by changing the contract type.
// Datasets, model and counter last for a whole test, so loops over cases clear what the previous
// case left.
class CapitoloImmobiliTest : public CapitoliTest
{
protected:
    void SetUp() override
    {
        CapitoliTest::SetUp();
        // This address belongs to the practice, not to a property row. The single-property form
        // builds its location from it, so "LUCCA" is expected back as "Lucca".
        dati({{"COMUNE", "LUCCA"},
              {"PROVINCIA", "LU"},
              {"INDIRIZZO", "Via del Fosso"},
              {"NCIVICO", "12"},
              {"PIANO", "2"}});
        c->nCapitolo = 3;
    }
    // Appends a property and returns its IDUNICO, which valuation rows use to refer to it. The new
    // row is then the current one, as the tests of the text helpers require.
    int immobile(FieldList fields) { return riga(p.ClientDataSetIMMOBILI, fields); }
};

// Equal shares among two transferees are said once in the location
// paragraph; a share not set is not spoken of, the transfer note stays.
TEST_F(CapitoloImmobiliTest, EqualSharesAmongTwoTransfereesAreSaidOnce)
{
    soggetto(2, "BIANCHI");
    soggetto(2, "NERI");
    // An empty `QVariant` stands for a share that was never entered, which differs from a share of
    // zero.
    const struct {
        QVariant vDivendo, vDivore;
        const char *cQuota;
    } casi[] = {{1, 1, ", per una quota pari a 1/1 della piena proprietà"}, {{}, {}, ""}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.cQuota);
        // Properties of the previous round would otherwise add their own cadastral lines to this
        // one.
        while (!p.ClientDataSetIMMOBILI.IsEmpty())
            p.ClientDataSetIMMOBILI.Delete();
        for (const char *cFoglio : {"1", "2"})
            immobile({{"CATASTO", "CF"},
                      {"FOGLIO", cFoglio},
                      {"MAPPALE", "10"},
                      {"DIVENDO", caso.vDivendo},
                      {"DIVORE", caso.vDivore},
                      {"DIRITTO", "PIENA PROPRIETA'"},
                      {"QUOTETESTO", "Parti uguali"}});
        m = {};
        c->nCapitolo = 3;
        CapitoloImmobili(m, *c);
        // The share phrase comes between the floor and the transfer note. In the second round it
        // is empty and the note follows the floor directly.
        const QString cUbicazione = "Immobile sito in Lucca (LU), Via del Fosso n. 12, piano 2" +
                                    QString::fromUtf8(caso.cQuota) + ", trasferito in parti uguali";
        EXPECT_EQ(pdf(), "3. DATI IMMOBILE\n" + cUbicazione +
                             "\n\nDATI CATASTALI\n\n"
                             "- Catasto Fabbricati, foglio 1, particella 10\n"
                             "- Catasto Fabbricati, foglio 2, particella 10\n");
        // The document rendering has the same sentences as the PDF and differs in the blank lines
        // around the heading and the list items.
        EXPECT_EQ(documento(), "3. DATI IMMOBILE\n" + cUbicazione +
                                   "\n\nDATI CATASTALI\n\n\n"
                                   "- Catasto Fabbricati, foglio 1, particella 10\n\n"
                                   "- Catasto Fabbricati, foglio 2, particella 10\n\n\n");
    }
}

// What all the properties have in common is said once in the location paragraph, and what differs
// goes on the cadastral lines. Share and transfer note are judged separately: in the third case
// the share 1/1 is common and stays above, while the differing notes close their own lines.
TEST_F(CapitoloImmobiliTest, LocationParagraphFollowsTheUniformityRules)
{
    struct Immobile {
        int nDivendo;
        const char *cDiritto, *cQuoteTesto;
    };
    struct Caso {
        int nAventiCausa;
        std::vector<Immobile> immobili;
        const char *cUbicazione;
        // The text expected at the end of each cadastral line, one entry per property; an empty
        // string means the line stops after the parcel.
        std::vector<const char *> righe;
    } casi[] = {
        // Share texts differ, one transferee: each line carries its share.
        {1,
         {{1, "PIENA PROPRIETA'", ""}, {1, "USUFRUTTO", ""}},
         "",
         {", per una quota pari a 1/1 della piena proprietà",
          ", per una quota pari a 1/1 dell'usufrutto"}},
        // The same coded shares, not equal parts: the transfer is spelled out.
        {2,
         {{1, "NUDA PROPRIETA'", "A 1/2, B 1/2"}, {1, "NUDA PROPRIETA'", "A 1/2, B 1/2"}},
         ", per una quota pari a 1/1 della nuda proprietà, così trasferito:\r\n\r\n- A 1/2, B 1/2",
         {"", ""}},
        // Shares differ among two transferees: the note closes each line.
        {2,
         {{1, "PIENA PROPRIETA'", "Parti uguali"}, {1, "PIENA PROPRIETA'", "A 2/3, B 1/3"}},
         ", per una quota pari a 1/1 della piena proprietà",
         {", in parti uguali", ", [A 2/3, B 1/3]"}},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.cUbicazione);
        // The range is lifted first, since a filtered view could look empty while subjects remain,
        // and leftovers would change the number of transferees on which the wording depends.
        p.ClientDataSetSOGGETTI.CancelRange();
        while (!p.ClientDataSetSOGGETTI.IsEmpty())
            p.ClientDataSetSOGGETTI.Delete();
        while (!p.ClientDataSetIMMOBILI.IsEmpty())
            p.ClientDataSetIMMOBILI.Delete();
        // Just the number of transferees matters here, so they all get the same surname. Type 2
        // marks them.
        for (int k = 0; k < caso.nAventiCausa; ++k)
            soggetto(2, "AVENTE");
        for (const Immobile &i : caso.immobili)
            immobile({{"CATASTO", "CF"},
                      {"FOGLIO", "1"},
                      {"MAPPALE", "10"},
                      {"DIVENDO", i.nDivendo},
                      {"DIVORE", 1},
                      {"DIRITTO", i.cDiritto},
                      {"QUOTETESTO", i.cQuoteTesto}});
        m = {};
        c->nCapitolo = 3;
        CapitoloImmobili(m, *c);
        QString cAtteso = QStringLiteral("3. DATI IMMOBILE\nImmobile sito in Lucca (LU), Via del "
                                         "Fosso n. 12, piano 2") +
                          QString::fromUtf8(caso.cUbicazione) + "\n\nDATI CATASTALI\n\n";
        // The properties share sheet and parcel, so the lines differ by their ending alone. In the
        // first case the two endings are the shares of full ownership and of usufruct.
        for (const char *cRiga : caso.righe)
            cAtteso +=
                "- Catasto Fabbricati, foglio 1, particella 10" + QString::fromUtf8(cRiga) + u'\n';
        EXPECT_EQ(pdf(), cAtteso);
    }
}

// Without property rows the chapter still gives the address but has no cadastral heading. With a
// row whose share text is empty, two transferees are not enough to produce a transfer note, though
// the share 1/1 is still written.
TEST_F(CapitoloImmobiliTest, NoPropertiesOrNoSharesTextLeaveTheLocationAlone)
{
    soggetto(2, "BIANCHI");
    soggetto(2, "NERI");
    CapitoloImmobili(m, *c);
    EXPECT_EQ(pdf(), "3. DATI IMMOBILE\n"
                     "Immobile sito in Lucca (LU), Via del Fosso n. 12, piano 2\n\n");
    m = {};
    c->nCapitolo = 3;
    immobile({{"CATASTO", "CF"},
              {"FOGLIO", "1"},
              {"MAPPALE", "10"},
              {"DIVENDO", 1},
              {"DIVORE", 1},
              {"DIRITTO", "PIENA PROPRIETA'"}});
    CapitoloImmobili(m, *c);
    // Just the beginning is compared, because the cadastral part that follows is not the subject
    // here. The two line feeds prove that nothing comes after the share.
    EXPECT_TRUE(pdf().startsWith("3. DATI IMMOBILE\n"
                                 "Immobile sito in Lucca (LU), Via del Fosso n. 12, piano 2, per "
                                 "una quota pari a 1/1 della piena proprietà\n\n"));
}

// The description and the common parts get a sub-heading when their text is filled, and no
// property row is needed for them. The PDF has a carriage return and line feed after the
// sub-heading; the document has an extra blank line before it.
TEST_F(CapitoloImmobiliTest, TheFourBlocksOfThePropertyComeWithTheirSubHeadings)
{
    dati({{"IMMOBILIDESCRIZIONECONFINI", "Appartamento al secondo piano."},
          {"IMMOBILIPARTICOMUNI", "Androne e scale."}});
    CapitoloImmobili(m, *c);
    EXPECT_EQ(pdf(), "3. DATI IMMOBILE\n"
                     "Immobile sito in Lucca (LU), Via del Fosso n. 12, piano 2\n\n"
                     "DESCRIZIONE E CONFINI\n\r\nAppartamento al secondo piano.\n\n"
                     "PARTI COMUNI\n\r\nAndrone e scale.\n\n");
    EXPECT_EQ(documento(), "3. DATI IMMOBILE\n"
                           "Immobile sito in Lucca (LU), Via del Fosso n. 12, piano 2\n\n"
                           "\nDESCRIZIONE E CONFINI\n\nAppartamento al secondo piano.\n\n"
                           "\nPARTI COMUNI\n\nAndrone e scale.\n\n");
}

TEST_F(CapitoloImmobiliTest, CadastralLineTakesItsPiecesInOrder)
{
    struct Caso {
        FieldList campi;
        PartiRigaCatastale parti;
        const char *cRiga;
    } casi[] = {
        {{{"CATASTO", "CT"},
          {"FOGLIO", "5"},
          {"MAPPALE", "77"},
          {"UBICAZIONE", "SEMINATIVO"},
          {"CLASSE", "2"},
          {"RENDITA", 12.5},
          {"RAL", 8.25},
          {"ZONATESTO", "E agricola"},
          {"DIVENDO", 1},
          {"DIVORE", 2},
          {"DIRITTO", "PIENA PROPRIETA'"},
          {"VALORECATASTALE", 1234.5}},
         {true, false, {}},
         "Catasto Terreni, foglio 5, particella 77, qualità SEMINATIVO, classe 2, reddito "
         "dominicale €\u00A012,50, reddito agrario €\u00A08,25, per una quota pari a 1/2 della piena "
         "proprietà, valore catastale €\u00A01.234,50, classificato in Zona urbanistica E agricola"},
        {{{"CATASTO", "CF"},
          {"FOGLIO", "1"},
          {"MAPPALE", "2"},
          {"SUB", "3"},
          {"UBICAZIONE", "Via Roma"},
          {"CATEGORIA", "A/2"},
          {"CONSISTENZA", "5 vani"},
          {"RENDITA", 500.0},
          {"RAL", 8.25},
          {"GRAFFATITESTO", "graffato al sub. 4"},
          {"ZONATESTO", "B"},
          {"VALOREDICHIARATO", 90000.0},
          {"OMIVALORE", 100000.0}},
         {false, true, ", in parti uguali"},
         "Catasto Fabbricati, foglio 1, particella 2, sub. 3, categoria A/2, consistenza 5 vani, "
         "rendita catastale €\u00A0500,00, graffato al sub. 4, valore dichiarato €\u00A090.000,00, valore "
         "normale (OMI) €\u00A0100.000,00, in parti uguali"},
    };
    for (const Caso &caso : casi) {
        // `RigaCatastale` describes the current row, so each case is left with its own row alone.
        while (!p.ClientDataSetIMMOBILI.IsEmpty())
            p.ClientDataSetIMMOBILI.Delete();
        immobile(caso.campi);
        EXPECT_EQ(RigaCatastale(p.ClientDataSetIMMOBILI, caso.parti),
                  QString::fromUtf8(caso.cRiga));
    }
}

// The article follows the right, with elision for the usufruct: "dell'usufrutto" but "della nuda
// proprietà". A numerator of 0 counts as not set, so 0 over 1 gives an empty text like a missing
// one.
TEST_F(CapitoloImmobiliTest, ShareTextNamesTheRight)
{
    // A share without its numerator or its denominator is not written at
    // all: never "per una quota pari a /".
    struct Caso {
        QVariant vDivendo, vDivore;
        const char *cDiritto, *cTesto;
    } casi[] = {{1, 3, "USUFRUTTO", "per una quota pari a 1/3 dell'usufrutto"},
                {1, 3, "NUDA PROPRIETA'", "per una quota pari a 1/3 della nuda proprietà"},
                {1, 3, "PIENA PROPRIETA'", "per una quota pari a 1/3 della piena proprietà"},
                {{}, {}, "PIENA PROPRIETA'", ""},
                {1, {}, "PIENA PROPRIETA'", ""},
                {{}, 3, "USUFRUTTO", ""},
                {0, 1, "PIENA PROPRIETA'", ""}};
    for (const Caso &caso : casi) {
        // The rows of earlier cases stay in the dataset without harm, because the text is taken
        // from the row just appended.
        immobile(
            {{"DIVENDO", caso.vDivendo}, {"DIVORE", caso.vDivore}, {"DIRITTO", caso.cDiritto}});
        EXPECT_EQ(TestoQuotaImmobile(p.ClientDataSetIMMOBILI), QString::fromUtf8(caso.cTesto));
    }
}

// Turns the practice into a division project, where every property is a numbered paragraph with
// its own location. The base set-up must run first: it writes the practice's data and sets the
// counter to 3, which is then replaced by 2.
class DatiImmobiliTest : public CapitoloImmobiliTest
{
protected:
    void SetUp() override
    {
        CapitoloImmobiliTest::SetUp();
        divisione();
        c->nCapitolo = 2;
    }
};

// The unit decides how a valuation row is worded. For "mq" the row reads as area times price, 80 ×
// 1,500 = 120,000; for "%" it is a percentage of a value, 25% of 8,000 = 2,000. The closing line
// adds the two totals to 122,000.
TEST_F(DatiImmobiliTest, ValuationRowsByAreaAndByPercentageAddUp)
{
    const int nId = immobile({{"CATASTO", "CF"},
                              {"COMUNE", "LUCCA"},
                              {"PROVINCIA", "LU"},
                              {"UBICAZIONE", "Via Roma"},
                              {"NCIVICO", "3"},
                              {"FOGLIO", "1"},
                              {"MAPPALE", "2"},
                              {"DIVENDO", 1},
                              {"DIVORE", 1},
                              {"DIRITTO", "PIENA PROPRIETA'"},
                              {"QUOTETESTO", "Parti uguali"},
                              {"NOTE", "Da ristrutturare."}});
    // IDIMMOBILE ties the row to its property, so the property must be added first to have an id.
    riga(p.ClientDataSetDETTAGLIOVALUTAZIONE, {{"IDIMMOBILE", nId},
                                               {"ORDINE", 1},
                                               {"DESCRIZIONE", "Abitazione"},
                                               {"UNITAMISURA", "mq"},
                                               {"SUPERFICIE", 80.0},
                                               {"VALOREMQ", 1500.0},
                                               {"VALORETOTALE", 120000.0}});
    riga(p.ClientDataSetDETTAGLIOVALUTAZIONE, {{"IDIMMOBILE", nId},
                                               {"ORDINE", 2},
                                               {"DESCRIZIONE", "Cantina"},
                                               {"UNITAMISURA", "%"},
                                               {"SUPERFICIE", 25.0},
                                               {"VALOREMQ", 8000.0},
                                               {"VALORETOTALE", 2000.0}});
    CapitoloImmobili(m, *c);
    // The number given to the property chapter is kept in the context, apart from the counter that
    // moves on.
    EXPECT_EQ(c->nCapitoloImmobili, 2);
    // The address here is the property's own, Via Roma 3, and not the practice's Via del Fosso.
    // The share text, which the single-property form works into its sentences, gets a heading of
    // its own.
    EXPECT_EQ(pdf(), "2. DATI IMMOBILI\n"
                     "2.1. Immobile sito in Lucca (LU), Via Roma n. 3\n\n"
                     "DATI CATASTALI\n\n"
                     "Catasto Fabbricati, foglio 1, particella 2, per una quota pari a 1/1 della "
                     "piena proprietà\n\n"
                     "QUOTE\n\nParti uguali\n\n"
                     "VALUTAZIONE\n\n"
                     "Abitazione\tm² 80,00\ta €\u00A01.500,00 = \t€\u00A0120.000,00\n"
                     "Cantina\t25,00%\tdi €\u00A08.000,00 = \t€\u00A02.000,00\n"
                     "Sommano\t€\u00A0122.000,00\n"
                     "\nANNOTAZIONI\n\r\nDa ristrutturare.\n\n");
    // The tabs between the valuation columns are kept in the document rendering too.
    EXPECT_EQ(documento(), "2. DATI IMMOBILI\n"
                           "2.1. Immobile sito in Lucca (LU), Via Roma n. 3\n\n"
                           "DATI CATASTALI\n\n\n"
                           "Catasto Fabbricati, foglio 1, particella 2, per una quota pari a 1/1 "
                           "della piena proprietà\n\n\n"
                           "QUOTE\n\n\nParti uguali\n\n\n"
                           "VALUTAZIONE\n\n\n"
                           "Abitazione\tm² 80,00\ta €\u00A01.500,00 = \t€\u00A0120.000,00\n"
                           "Cantina\t25,00%\tdi €\u00A08.000,00 = \t€\u00A02.000,00\n"
                           "Sommano\t€\u00A0122.000,00\n\n"
                           "ANNOTAZIONI\n\nDa ristrutturare.\n\n\n");
}

// A property without valuation rows gets one sentence with its estimated value, called "terreno"
// for CT and "fabbricato" for CF.
TEST_F(DatiImmobiliTest, LandWithoutValuationRowsIsAPortionOfItsValue)
{
    immobile({{"CATASTO", "CT"},
              {"COMUNE", "CAPANNORI"},
              {"PROVINCIA", "LU"},
              {"UBICAZIONE", "ULIVETO"},
              {"FRAZIONE", "Lammari"},
              {"FOGLIO", "9"},
              {"MAPPALE", "4"},
              {"DIVENDO", 1},
              {"DIVORE", 1},
              {"DIRITTO", "PIENA PROPRIETA'"},
              {"VALORESTIMATO", 15000.0}});
    // With neither street nor hamlet, the location ends after the province.
    immobile({{"CATASTO", "CF"},
              {"COMUNE", "LUCCA"},
              {"PROVINCIA", "LU"},
              {"FOGLIO", "1"},
              {"MAPPALE", "2"},
              {"DIVENDO", 1},
              {"DIVORE", 1},
              {"DIRITTO", "PIENA PROPRIETA'"},
              {"VALORESTIMATO", 1000.0}});
    CapitoloImmobili(m, *c);
    const QString cPdf = pdf();
    // The land's street field is its quality: not in its location.
    EXPECT_TRUE(cPdf.contains("2.1. Immobile sito in Capannori (LU), Lammari\n"));
    EXPECT_TRUE(cPdf.contains("qualità ULIVETO"));
    // The check spans the end of one property and the start of the next, so it also proves the
    // blank line between them and the step from 2.1 to 2.2.
    EXPECT_TRUE(cPdf.contains("Porzione di terreno del valore di €\u00A015.000,00\n"
                              "\n2.2. Immobile sito in Lucca (LU)\n"));
    // The last property ends with a single line feed: the blank line separates properties and does
    // not follow the final one.
    EXPECT_TRUE(cPdf.endsWith("Porzione di fabbricato del valore di €\u00A01.000,00\n"));
}

} // namespace
