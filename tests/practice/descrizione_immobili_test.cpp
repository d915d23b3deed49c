/*
 * Checks the Italian text that describes the properties of a practice. SetUp fills the address in
 * DATI, the tests put rows in IMMOBILI, and the expected strings are built from shared fragments.
 * DescrizioneImmobile joins the address with all the properties, while DescrizioneCatastale gives
 * the cadastral data of one row, chosen by ID or by the cursor. Both work on the same dataset, so
 * the position of its cursor before and after a call is part of what is checked.
 */
#include "practice/texts/descrizione_immobili.h"

#include "texts_fixture.h"

#include <vector>

namespace
{

class DescrizioneImmobiliTest : public PracticeTexts
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first, since the edit needs the datasets of p to be ready. The town
        // is stored in capitals and must come out as Castelnuovo Magra, while the hamlet and the
        // street are already in their final form.
        PracticeTexts::SetUp();
        edit(p.ClientDataSetDATI, {{"COMUNE", "CASTELNUOVO MAGRA"},
                                   {"PROVINCIA", "SP"},
                                   {"FRAZIONE", "Molicciara"},
                                   {"INDIRIZZO", "Via Aurelia"},
                                   {"NCIVICO", "12"},
                                   {"PIANO", "1"},
                                   {"INTERNO", "3"}});
    }
    // TIPOLOGIA is left unset, and the flat is then described as a unit of its own. RENDITA 1234.5
    // must come out as 1.234,50, with Italian separators and two decimals.
    void addFlat(int ordine)
    {
        append(p.ClientDataSetIMMOBILI, {{"ORDINE", ordine},
                                         {"CATASTO", "CF"},
                                         {"SEZIONE", "A"},
                                         {"UBICAZIONE", "Via Aurelia 12"},
                                         {"FOGLIO", "12"},
                                         {"MAPPALE", "345"},
                                         {"SUB", "6"},
                                         {"CATEGORIA", "A/2"},
                                         {"CLASSE", "3"},
                                         {"CONSISTENZA", "5,5 vani"},
                                         {"RENDITA", 1234.5},
                                         {"GRAFFATITESTO", "graffata alla particella 346"}});
    }
    // For land UBICAZIONE holds the quality, here SEMINATIVO. RENDITA is a stored zero:
    // DescrizioneImmobile leaves that income out, while DescrizioneCatastale writes it as 0,00.
    void addLand(int ordine)
    {
        append(p.ClientDataSetIMMOBILI, {{"ORDINE", ordine},
                                         {"CATASTO", "CT"},
                                         {"UBICAZIONE", "SEMINATIVO"},
                                         {"FOGLIO", "3"},
                                         {"MAPPALE", "77"},
                                         {"RENDITA", 0},
                                         {"RAL", 12.34}});
    }
    // Record numbers start at 1 and follow the current order of the dataset. The call leaves the
    // cursor on the record it read.
    int idOfRecord(int recNo)
    {
        p.ClientDataSetIMMOBILI.SetRecNo(recNo);
        return p.ClientDataSetIMMOBILI.FieldByName("IDUNICO")->AsInteger();
    }
};

// Starts with a space because the tests put the first word, with or without its capital, in front.
// The placeholder at the end stays unreplaced in the result.
const QString kIndirizzo =
    QStringLiteral(" immobiliare sita nel Comune di Castelnuovo Magra (SP), Molicciara, Via "
                   "Aurelia n. 12, piano 1, int. 3, $IMMOBILE-COMPOSIZIONE$");
const QString kAppartamento =
    QStringLiteral("foglio 12, particella 345, sub. 6, categoria A/2, classe 3, consistenza 5,5 "
                   "vani, rendita catastale €\u00A01.234,50, graffata alla particella 346");
const QString kTerreno =
    QStringLiteral("foglio 3, particella 77, qualità SEMINATIVO, reddito agrario €\u00A012,34");

TEST_F(DescrizioneImmobiliTest, UnitOfThePractice)
{
    // With no property rows the text ends after the address, without the words "censita al". The
    // second argument chooses the capital letter of the first word.
    EXPECT_EQ(DescrizioneImmobile(p, true), "Unità" + kIndirizzo);
    addLand(2);
    // Land with only the agrarian income: no dominical income words.
    EXPECT_EQ(DescrizioneImmobile(p, false), "unità" + kIndirizzo + ", censita al " + kTerreno);
    // Added after the land but with a lower ORDINE, so the flat must be described first.
    addFlat(1);
    // The properties in ORDINE, each a unit of its own.
    EXPECT_EQ(DescrizioneImmobile(p, true), "Unità" + kIndirizzo + ", censita al " + kAppartamento +
                                                "; e unità immobiliare, censita al " + kTerreno);
    EXPECT_TRUE(p.ClientDataSetIMMOBILI.Eof());
    // One property is described wherever the cursor was left.
    p.ClientDataSetIMMOBILI.First();
    // Removes the flat, which is first in ORDINE, and leaves only the land.
    p.ClientDataSetIMMOBILI.Delete();
    p.ClientDataSetIMMOBILI.Last();
    // Next from the last row puts the cursor past the end, so a description that started from the
    // cursor would find nothing.
    p.ClientDataSetIMMOBILI.Next();
    EXPECT_EQ(DescrizioneImmobile(p, false), "unità" + kIndirizzo + ", censita al " + kTerreno);
}

TEST_F(DescrizioneImmobiliTest, PertinencesFollowTheUnitsAndEachUnitMayCarryItsDescription)
{
    const QString kApertura = QStringLiteral(
        "unità immobiliare sita nel Comune di Castelnuovo Magra (SP), Molicciara, Via Aurelia n. "
        "12, piano 1, int. 3");
    const QString kCantina = QStringLiteral("foglio 12, particella 345, sub. 20, categoria C/2");
    const QString kGarage = QStringLiteral("foglio 12, particella 345, sub. 21, categoria C/6");
    struct Bene {
        const char *tipologia, *sub, *categoria, *descrizione;
    };
    // Units come first and pertinences keep their ORDINE among themselves, so sub. 21 precedes
    // sub. 20. With lComposizione the placeholder stands before the cadastral data; without it the
    // DESCRIZIONE of the row does, if there is one. Its spaces and line breaks are reduced to
    // single spaces and its final full stop is dropped, so "  box\nauto " becomes "box auto".
    const struct {
        std::vector<Bene> beni;
        bool lComposizione;
        QString atteso;
    } casi[] = {
        // A pertinence listed first still follows the unit it serves.
        {{{"PERTINENZA DI IMMOBILE ABITATIVO", "21", "C/6", ""},
          {"IMMOBILE ABITATIVO", "6", "A/2", ""},
          {"PERTINENZA DI IMMOBILE ABITATIVO", "20", "C/2", ""}},
         true,
         kApertura + ", $IMMOBILE-COMPOSIZIONE$, censita al foglio 12, particella 345, sub. 6, "
                     "categoria A/2, con la pertinenza censita al " +
             kGarage + " e la pertinenza censita al " + kCantina},
        // Without the composition each unit says what it is, when it says.
        {{{"IMMOBILE ABITATIVO", "6", "A/2", "appartamento di tre vani e accessori."},
          {"PERTINENZA DI IMMOBILE ABITATIVO", "21", "C/6", "  box\nauto "}},
         false,
         kApertura + ", appartamento di tre vani e accessori, censita al foglio 12, particella "
                     "345, sub. 6, categoria A/2, con la pertinenza, box auto, censita al " +
             kGarage},
        // A pertinence sold alone is the unit.
        {{{"PERTINENZA DI IMMOBILE ABITATIVO", "21", "C/6", ""}},
         false,
         kApertura + ", censita al " + kGarage},
        {{}, false, kApertura},
    };
    for (const auto &caso : casi) {
        TClientDataSet &immobili = p.ClientDataSetIMMOBILI;
        while (!immobili.IsEmpty()) {
            // Delete needs a current row, and the description made for the previous case can leave
            // the cursor at the end.
            immobili.First();
            immobili.Delete();
        }
        // ORDINE counts from 1, so the place of a row in beni is also its place in the table.
        int ordine = 0;
        for (const Bene &b : caso.beni)
            append(immobili, {{"ORDINE", ++ordine},
                              {"TIPOLOGIA", b.tipologia},
                              {"CATASTO", "CF"},
                              {"FOGLIO", "12"},
                              {"MAPPALE", "345"},
                              {"SUB", b.sub},
                              {"CATEGORIA", b.categoria},
                              {"DESCRIZIONE", b.descrizione}});
        EXPECT_EQ(DescrizioneImmobile(p, false, caso.lComposizione), caso.atteso);
    }
}

TEST_F(DescrizioneImmobiliTest, EmptyAddressKeepsItsFixedWords)
{
    TDataSet &dati = p.ClientDataSetDATI;
    // The fields can be cleared only in edit mode, and Post stores the row before the description
    // reads it.
    dati.Edit();
    for (const char *f :
         {"COMUNE", "PROVINCIA", "FRAZIONE", "INDIRIZZO", "NCIVICO", "PIANO", "INTERNO"})
        dati.FieldByName(f)->Clear();
    dati.Post();
    // The missing town leaves two spaces before the empty brackets, and one empty part remains
    // between two commas. The words for number, floor and flat disappear together with their
    // values.
    EXPECT_EQ(
        DescrizioneImmobile(p, false),
        QStringLiteral("unità immobiliare sita nel Comune di  (), , $IMMOBILE-COMPOSIZIONE$"));
}

TEST_F(DescrizioneImmobiliTest, CadastralIdentification)
{
    addFlat(1);
    addLand(2);
    const int flat = idOfRecord(1), land = idOfRecord(2);
    // Unlike in DescrizioneImmobile, the catasto code and the section are written, and the
    // category of the flat has no word before it. The first flag drops the location, the second
    // adds the incomes, for land even a zero one. The last ID, the sum of both plus 1, belongs to
    // no row and gives an empty text.
    const struct {
        int id;
        bool senzaUbicazione, conReddito;
        const char *text;
    } cases[] = {
        {flat, false, false, "CF, sez. A, Via Aurelia 12, foglio 12, particella 345, sub. 6, A/2"},
        {flat, true, true,
         "CF, sez. A, foglio 12, particella 345, sub. 6, A/2, rendita catastale €\u00A01.234,50"},
        // The quality of land is also its location, so it can come twice.
        {land, false, true,
         "CT, SEMINATIVO, foglio 3, particella 77, qualità SEMINATIVO, reddito dominicale €\u00A00,00, "
         "reddito agrario €\u00A012,34"},
        {land, true, false, "CT, foglio 3, particella 77, qualità SEMINATIVO"},
        {land + flat + 1, true, true, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
            DescrizioneCatastale(p.ClientDataSetIMMOBILI, c.id, c.senzaUbicazione, c.conReddito),
            QString::fromUtf8(c.text))
            << c.id;
    }
    // 0 describes the current record; an Id positions on its record.
    p.ClientDataSetIMMOBILI.SetRecNo(1);
    EXPECT_EQ(DescrizioneCatastale(p.ClientDataSetIMMOBILI, 0, true, false),
              QStringLiteral("CF, sez. A, foglio 12, particella 345, sub. 6, A/2"));
    // Only the cursor matters here: it starts on record 1, so ending on record 2 shows that the
    // search by ID moved it.
    DescrizioneCatastale(p.ClientDataSetIMMOBILI, land, true, false);
    EXPECT_EQ(p.ClientDataSetIMMOBILI.RecNo(), 2);
}

} // namespace
