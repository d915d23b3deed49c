/*
 * Checks the normal value the calculator derives from a zone's minimum and maximum, the area and
 * the floor, together with the steps that lead to it. Many of the tests write rows for zone B1,
 * open the calculator on them and then write fields one at a time, reading the recalculated result
 * back from the same record. Two tables of cases cover the amounts and the substitute typologies.
 * The other tests cover the opening and closing of the groups, the lists offered, the work on a
 * practice and the choice of semester.
 */
#include "omi_calcolo_fixture.h"

#include <optional>

namespace
{

// One row of the table: what the zone quotes and what is entered, then what the record must hold.
// tipologiaAttesa differs from tipologia when a substitute was written in its place, and
// coefficiente is the factor stored for it, 0 when nothing was found.
struct CasoCalcolo {
    const char *nome;
    const char *categoria;
    std::vector<QuotazioneProva> righe;
    const char *tipologia;
    double superficie;
    const char *piano;
    bool nuova;
    // What the property holds afterwards; no value: OMIVALORE empty.
    const char *tipologiaAttesa;
    const char *statoAtteso;
    double coefficiente;
    std::optional<double> valore;
};

void PrintTo(const CasoCalcolo &c, std::ostream *os)
{
    *os << c.nome;
}

// Defined before the tables that copy it, because such objects in one file are initialised in the
// order they are written.
const std::vector<QuotazioneProva> kCivili{{"01", "NORMALE", 1000, 1400}};

// The factor K places the price between minimum and maximum. For 90 square metres on floor 3 it is
// 0.425, so 1000 + 0.425 × 400 = 1170 and 90 × 1170 = 105300. The area weighs in steps: at 45 the
// price is 1220, at 45.01 already 1200, so the larger flat is worth less (54012 against 54900). At
// 150 it is 1150 and just above 1120. Floor 6 with a small area reaches the maximum, 30 × 1400,
// and floor 1 with a large one the minimum, 200 × 1000.
const CasoCalcolo kCasi[] = {
    {"example", "A/2", kCivili, "Abitazioni civili", 90, "3", false, "Abitazioni civili", "NORMALE",
     1, 105300.00},
    {"area45", "A/2", kCivili, "Abitazioni civili", 45, "3", false, "Abitazioni civili", "NORMALE",
     1, 54900.00},
    {"area45_01", "A/2", kCivili, "Abitazioni civili", 45.01, "3", false, "Abitazioni civili",
     "NORMALE", 1, 54012.00},
    {"area150", "A/2", kCivili, "Abitazioni civili", 150, "3", false, "Abitazioni civili",
     "NORMALE", 1, 172500.00},
    {"area150_01", "A/2", kCivili, "Abitazioni civili", 150.01, "3", false, "Abitazioni civili",
     "NORMALE", 1, 168011.20},
    {"atticoGivesTheMaximum", "A/2", kCivili, "Abitazioni civili", 30, "6", false,
     "Abitazioni civili", "NORMALE", 1, 42000.00},
    {"seminterratoGivesTheMinimum", "A/2", kCivili, "Abitazioni civili", 200, "1", false,
     "Abitazioni civili", "NORMALE", 1, 200000.00},
    {"officesByTheAverageWhateverTheFloor",
     "A/10",
     {{"04", "NORMALE", 1000, 1400}},
     "Uffici",
     90,
     "6",
     false,
     "Uffici",
     "NORMALE",
     1,
     108000.00},
    {"garageByTheAverageWithoutFloor",
     "C/6",
     {{"07", "NORMALE", 1000, 1400}},
     "Box",
     20,
     "",
     false,
     "Box",
     "NORMALE",
     1,
     24000.00},
    {"shopWithoutFloorUntouched",
     "C/1",
     {{"02", "NORMALE", 1000, 1400}},
     "Negozi",
     50,
     "",
     false,
     "Negozi",
     "NORMALE",
     1,
     std::nullopt},
    {"a4Corrected",
     "A/4",
     {{"06", "NORMALE", 1000, 1400}},
     "Abitazioni di tipo economico",
     90,
     "3",
     false,
     "Abitazioni di tipo economico",
     "NORMALE",
     1 / 1.05,
     100285.71},
    {"a9FromVillas",
     "A/9",
     {{"05", "NORMALE", 1000, 1400}},
     "Abitazioni signorili",
     90,
     "3",
     false,
     "Ville e Villini",
     "NORMALE",
     1.5,
     157950.00},
    {"civilFromEconomic",
     "A/2",
     {{"06", "NORMALE", 1000, 1400}},
     "Abitazioni civili",
     90,
     "3",
     false,
     "Abitazioni di tipo economico",
     "NORMALE",
     1.2,
     126360.00},
    {"boxFromCoveredParking",
     "C/6",
     {{"08", "NORMALE", 1000, 1400}},
     "Box",
     20,
     "",
     false,
     "Box",
     "NORMALE",
     1.2,
     28800.00},
    {"openParkingFromBox",
     "C/6",
     {{"07", "NORMALE", 1000, 1400}},
     "Posti auto scoperti",
     20,
     "",
     false,
     "Posti auto scoperti",
     "NORMALE",
     1 / 1.2 / 1.2,
     16666.67},
    {"newBuildingNormal", "A/2", kCivili, "Abitazioni civili", 90, "3", true, "Abitazioni civili",
     "NORMALE", 1, 136890.00},
    {"newBuildingMovedToOttimo",
     "A/2",
     {{"01", "NORMALE", 1000, 1400}, {"01", "OTTIMO", 1500, 1900}},
     "Abitazioni civili",
     90,
     "3",
     true,
     "Abitazioni civili",
     "OTTIMO",
     1,
     150300.00},
    // The search of class 4 starts at the position of 19.
    // Nothing to take: no value rather than one of no minimum and maximum.
    {"class4ZoneQuoting19Only",
     "A/3",
     {{"19", "NORMALE", 1000, 1400}},
     "Abitazioni di tipo economico",
     90,
     "3",
     false,
     "Abitazioni di tipo economico",
     "NORMALE",
     0,
     std::nullopt},
    {"class4ZoneQuoting01Only", "A/3", kCivili, "Abitazioni di tipo economico", 90, "3", false,
     "Abitazioni civili", "NORMALE", 1, 105300.00},
    // The search of 19 (class 3) starts at the position of 01.
    {"class3Of19ZoneQuoting01Only", "A/11", kCivili, "Abitazioni tipiche dei luoghi", 90, "3",
     false, "Abitazioni tipiche dei luoghi", "NORMALE", 0, std::nullopt},
};

class CalcoloValoreOmiCasi : public OmiCalcoloFixture,
                             public ::testing::WithParamInterface<CasoCalcolo>
{
};

// The correction multiplies the amount: economic housing quoted for A/2 gives 105300 × 1.2 =
// 126360, and A/4 divides by 1.05 for 100285.71. Offices and garages take the plain average
// instead, 1200 a square metre, so 90 gives 108000 and 20 gives 24000. A new building adds 30%
// while the state stays NORMALE (136890); where OTTIMO is quoted the state moves there and the 30%
// is not added: 1500 + 0.425 × 400 = 1670, times 90 is 150300.
TEST_P(CalcoloValoreOmiCasi, TheNormalValueFollowsTheQuotationFloorAndArea)
{
    const CasoCalcolo &caso = GetParam();
    quotazioni(caso.righe);
    TCalcoloValoreOMI calcolo;
    apriStandAlone(calcolo, caso.categoria);
    ASSERT_TRUE(calcolo.GruppoCalcoloAbilitato);
    TDataSet &immobile = *calcolo.DataSourceIMMOBILE;
    // The typology first: a substitute found for it replaces it in the
    // record, and the area and floor written after it work on the substitute.
    scrivi(immobile, "OMISTATO", "NORMALE");
    scrivi(immobile, "OMITIPOLOGIA", caso.tipologia);
    scrivi(immobile, "OMISUPMQ", caso.superficie);
    // An empty floor still allows a garage's value, which does not depend on it, but leaves a shop
    // without one.
    scrivi(immobile, "OMIPIANO", caso.piano);
    if (caso.nuova)
        scrivi(immobile, "OMINUOVACOSTRUZIONE", true);

    EXPECT_EQ(immobile.FieldByName("OMITIPOLOGIA")->AsString(), caso.tipologiaAttesa);
    EXPECT_EQ(immobile.FieldByName("OMISTATO")->AsString(), caso.statoAtteso);
    EXPECT_DOUBLE_EQ(immobile.FieldByName("OMICOEFFCORRETTIVO")->AsFloat(), caso.coefficiente);
    // Decimal units are ten-thousandths, so the expected amount is rounded to cents and multiplied
    // by 100: 100285.71 becomes 1002857100. The stored value must therefore be rounded to the
    // cent, not just come near it.
    if (caso.valore)
        EXPECT_EQ(immobile.FieldByName("OMIVALORE")->AsDecimalUnits(),
                  qRound64(*caso.valore * 100) * 100);
    else
        EXPECT_TRUE(immobile.FieldByName("OMIVALORE")->IsNull());
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Casi, CalcoloValoreOmiCasi, ::testing::ValuesIn(kCasi),
                         [](const auto &info) { return std::string(info.param.nome); });

class CalcoloValoreOmiTest : public OmiCalcoloFixture
{
};

TEST_F(CalcoloValoreOmiTest, TheExampleStoresItsFactorAndEditsAreRecalculated)
{
    quotazioni(kCivili);
    TCalcoloValoreOMI calcolo;
    apriStandAlone(calcolo, "A/2");
    TDataSet &immobile = *calcolo.DataSourceIMMOBILE;
    scrivi(immobile, "OMISTATO", "NORMALE");
    scrivi(immobile, "OMITIPOLOGIA", "Abitazioni civili");
    scrivi(immobile, "OMISUPMQ", 90);
    scrivi(immobile, "OMIPIANO", "3");
    EXPECT_EQ(immobile.FieldByName("OMIFATTOREK")->AsDecimalUnits(), 4250);
    // The temporary record shows its amounts as the practice does.
    EXPECT_EQ(immobile.FieldByName("OMIVALORE")->DisplayText(), "105.300,00");

    // A minimum typed by hand gives way to the quotation.
    scrivi(immobile, "OMIVALMIN", 500);
    EXPECT_EQ(immobile.FieldByName("OMIVALMIN")->AsFloat(), 1000);
    EXPECT_EQ(immobile.FieldByName("OMIVALORE")->AsFloat(), 105300);

    // A coefficient of 0 counts as none.
    scrivi(immobile, "OMICOEFFCORRETTIVO", 0.0);
    // Taken literally, a factor of 0 would multiply the value down to nothing when the state and
    // the area are written again.
    scrivi(immobile, "OMISTATO", "NORMALE");
    scrivi(immobile, "OMISUPMQ", 90.0);
    EXPECT_EQ(immobile.FieldByName("OMIVALORE")->AsFloat(), 105300);

    // Conferma puts the value into nResult, the figure handed back when the calculator is
    // confirmed.
    calcolo.Conferma();
    EXPECT_EQ(calcolo.nResult, 105300);
}

TEST_F(CalcoloValoreOmiTest, ACoefficientOfZeroIsIgnored)
{
    quotazioni(kCivili);
    TCalcoloValoreOMI calcolo;
    apriStandAlone(calcolo, "A/2");
    TDataSet &immobile = *calcolo.DataSourceIMMOBILE;
    scrivi(immobile, "OMITIPOLOGIA", "Abitazioni civili");
    scrivi(immobile, "OMISUPMQ", 90);
    scrivi(immobile, "OMIPIANO", "3");
    // The state written last leaves the coefficient as it was: none.
    scrivi(immobile, "OMISTATO", "NORMALE");
    EXPECT_EQ(immobile.FieldByName("OMICOEFFCORRETTIVO")->AsFloat(), 0);
    EXPECT_EQ(immobile.FieldByName("OMIVALORE")->AsFloat(), 105300);
}

// A typology with its one quoted neighbour. coefficiente leads from the neighbour's price to the
// one wanted: above 1 when the neighbour is the cheaper of the two, below 1 when it is the dearer.
struct CasoEquivalente {
    const char *nome;
    const char *categoria;
    QuotazioneProva quotazione;
    const char *tipologia;
    const char *equivalente;
    double coefficiente;
    // 90 m2 on the first floor, then 100 m2 in the penthouse.
    double valore, valoreModificato;
};

void PrintTo(const CasoEquivalente &c, std::ostream *os)
{
    *os << c.nome;
}

// Two amounts to each case. 90 square metres on floor 3 come to 105300 before the factor; 100 on
// floor 6 have a K of 0.875, hence 1350 a square metre and 135000. With 1.2 these become 126360
// and 162000, with 1 / 1.2 they become 87750 and 112500, and with 1 / 1.1 they become 95727.27 and
// 122727.27.
const CasoEquivalente kEquivalenti[] = {
    {"civilFromEconomic",
     "A/2",
     {"06", "NORMALE", 1000, 1400},
     "Abitazioni civili",
     "Abitazioni di tipo economico",
     1.2,
     126360.00,
     162000.00},
    {"manorFromCivil",
     "A/1",
     {"01", "NORMALE", 1000, 1400},
     "Abitazioni signorili",
     "Abitazioni civili",
     1.2,
     126360.00,
     162000.00},
    {"civilFromManor",
     "A/2",
     {"13", "NORMALE", 1000, 1400},
     "Abitazioni civili",
     "Abitazioni signorili",
     1 / 1.2,
     87750.00,
     112500.00},
    // Class 4 starts from 19's position: 01 costs it no factor, the
    // category keeps its own.
    {"class4FromCivil",
     "A/5",
     {"01", "NORMALE", 1000, 1400},
     "Abitazioni di tipo economico",
     "Abitazioni civili",
     1 / 1.1,
     95727.27,
     122727.27},
};

class CalcoloValoreOmiEquivalenti : public OmiCalcoloFixture,
                                    public ::testing::WithParamInterface<CasoEquivalente>
{
};

TEST_P(CalcoloValoreOmiEquivalenti, TheFactorHoldsOnEveryRecalculationAndWhenChosen)
{
    const CasoEquivalente &caso = GetParam();
    quotazioni({caso.quotazione});
    const auto centesimi = [](TDataSet &d) {
        return d.FieldByName("OMIVALORE")->AsDecimalUnits() / 100;
    };
    // Reached by the search, then chosen in the list as it offers it.
    for (const char *scelta : {caso.tipologia, caso.equivalente}) {
        SCOPED_TRACE(scelta);
        TCalcoloValoreOMI calcolo;
        apriStandAlone(calcolo, caso.categoria);
        TDataSet &immobile = *calcolo.DataSourceIMMOBILE;
        calcolo.cxDBComboBoxOMITIPOLOGIAPropertiesInitPopup();
        // One row is quoted, so the list offers the substitute alone, though the category calls
        // for the other typology.
        EXPECT_EQ(calcolo.ElencoTipologie, QStringList{caso.equivalente});
        scrivi(immobile, "OMISTATO", "NORMALE");
        scrivi(immobile, "OMITIPOLOGIA", scelta);
        scrivi(immobile, "OMISUPMQ", 90);
        scrivi(immobile, "OMIPIANO", "3");
        // Both ways end on the quoted typology with the same factor. The second could easily pass
        // for an exact match with a factor of 1, since the name chosen is the one quoted; it is
        // the category that calls for the correction.
        EXPECT_EQ(immobile.FieldByName("OMITIPOLOGIA")->AsString(), caso.equivalente);
        EXPECT_DOUBLE_EQ(immobile.FieldByName("OMICOEFFCORRETTIVO")->AsFloat(), caso.coefficiente);
        EXPECT_EQ(centesimi(immobile), qRound64(caso.valore * 100));

        // Three writes and the closing of the list go over the same record. A factor applied again
        // to an amount that already has it would show here: 135000 × 1.2 × 1.2 is 194400, not
        // 162000.
        scrivi(immobile, "OMISUPMQ", 100);
        scrivi(immobile, "OMIPIANO", "6");
        scrivi(immobile, "OMISTATO", "NORMALE");
        calcolo.cxDBComboBoxOMITIPOLOGIAPropertiesCloseUp(caso.equivalente);
        EXPECT_DOUBLE_EQ(immobile.FieldByName("OMICOEFFCORRETTIVO")->AsFloat(), caso.coefficiente);
        EXPECT_EQ(centesimi(immobile), qRound64(caso.valoreModificato * 100));
    }
}

INSTANTIATE_TEST_SUITE_P(Casi, CalcoloValoreOmiEquivalenti, ::testing::ValuesIn(kEquivalenti),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(CalcoloValoreOmiTest, NothingQuotedToWorkFromEmptiesTheValueAndSaysWhy)
{
    quotazioni(kCivili);
    const QString avviso = "La zona non ha quotazioni OMI per la tipologia e lo stato scelti: "
                           "il valore normale non è calcolato.";
    TCalcoloValoreOMI calcolo;
    apriStandAlone(calcolo, "A/2");
    TDataSet &immobile = *calcolo.DataSourceIMMOBILE;
    scrivi(immobile, "OMISTATO", "NORMALE");
    scrivi(immobile, "OMITIPOLOGIA", "Abitazioni civili");
    scrivi(immobile, "OMISUPMQ", 90);
    scrivi(immobile, "OMIPIANO", "3");
    ASSERT_EQ(immobile.FieldByName("OMIVALORE")->AsFloat(), 105300);
    EXPECT_TRUE(calcolo.Avviso.isEmpty());

    // A state the zone does not quote, with no equivalent to take: the old
    // amounts would give a value of nothing.
    scrivi(immobile, "OMISTATO", "OTTIMO");
    for (const char *f : {"OMIVALMIN", "OMIVALMAX", "OMIVALORE"})
        EXPECT_TRUE(immobile.FieldByName(f)->IsNull()) << f;
    EXPECT_EQ(calcolo.Avviso, avviso);
    scrivi(immobile, "OMISUPMQ", 95);
    EXPECT_TRUE(immobile.FieldByName("OMIVALORE")->IsNull());

    scrivi(immobile, "OMISTATO", "NORMALE");
    // A quoted state is enough to recover: the area of 95 written meanwhile gives 95 × 1170 =
    // 111150.
    EXPECT_EQ(immobile.FieldByName("OMIVALORE")->AsFloat(), 111150);
    EXPECT_TRUE(calcolo.Avviso.isEmpty());

    // A garage in a zone that quotes no parking: the average of nothing.
    TCalcoloValoreOMI garage;
    apriStandAlone(garage, "C/6");
    TDataSet &box = *garage.DataSourceIMMOBILE;
    scrivi(box, "OMISTATO", "NORMALE");
    scrivi(box, "OMISUPMQ", 20);
    scrivi(box, "OMITIPOLOGIA", "Box");
    EXPECT_TRUE(box.FieldByName("OMIVALORE")->IsNull());
    EXPECT_EQ(garage.Avviso, avviso);
}

TEST_F(CalcoloValoreOmiTest, SemestersAreTheNewerZoneFilesNewestFirst)
{
    TCalcoloValoreOMI calcolo;
    calcolo.Inizializza();
    // The fixture writes three files and the one of 2013 is left out. The label comes from the
    // file name: ZONE2014.02 is the second semester of 2014.
    ASSERT_EQ(calcolo.Semestri.size(), 2u);
    EXPECT_EQ(calcolo.Semestri[0].valore, "ZONE2024.01.CDS");
    EXPECT_EQ(calcolo.Semestri[0].descrizione, "1° semestre 2024");
    EXPECT_EQ(calcolo.Semestri[1].descrizione, "2° semestre 2014");
}

TEST_F(CalcoloValoreOmiTest, StandAloneTheMunicipalityGatesTheZonesAndClosesTheGroups)
{
    quotazioni(kCivili);
    TCalcoloValoreOMI calcolo;
    calcolo.omi.browser = [](QString &, const QString &) { return 0; };
    calcolo.Inizializza();
    EXPECT_TRUE(calcolo.CaricaZoneVisibile);
    EXPECT_FALSE(calcolo.GruppoZonaAbilitato);
    EXPECT_FALSE(calcolo.CaricaZoneAbilitato);
    EXPECT_TRUE(calcolo.ComuneModificabile);
    TDataSet &immobile = *calcolo.DataSourceIMMOBILE;
    scrivi(immobile, "CATEGORIA", "A/2");
    EXPECT_FALSE(calcolo.CaricaZoneAbilitato);
    // An unknown municipality finds no province.
    scrivi(calcolo.ClientDataSetDATI_TEMP, "COMUNE", "ATLANTIDE");
    EXPECT_FALSE(calcolo.CaricaZoneAbilitato);
    scrivi(calcolo.ClientDataSetDATI_TEMP, "COMUNE", "PESARO");
    EXPECT_EQ(calcolo.ClientDataSetDATI_TEMP.FieldByName("PROVINCIA")->AsString(), "PU");
    EXPECT_TRUE(calcolo.CaricaZoneAbilitato);

    calcolo.cxButtonPRELEVAZONEClick();
    EXPECT_TRUE(calcolo.GruppoZonaAbilitato);
    EXPECT_FALSE(calcolo.CaricaZoneAbilitato);
    EXPECT_FALSE(calcolo.ComuneModificabile);
    EXPECT_EQ(immobile.FieldByName("OMISEMESTRE")->AsString(), "ZONE2024.01.CDS");
    // The zone list is the municipality's.
    EXPECT_EQ(calcolo.omi.ClientDataSetZONE.RecordCount(), 2);

    scrivi(immobile, "OMICODICEZONA", "B1");
    calcolo.cxButtonPRELEVAClick();
    EXPECT_TRUE(calcolo.GruppoCalcoloAbilitato);
    EXPECT_TRUE(calcolo.StampaAbilitata);

    // A zone change closes the calculation again; so does another
    // municipality, with the zone group.
    scrivi(immobile, "OMICODICEZONA", "C3");
    // The quotations fetched belong to B1, so with another zone they no longer apply and must be
    // fetched again before calculating.
    EXPECT_FALSE(calcolo.GruppoCalcoloAbilitato);
    EXPECT_FALSE(calcolo.StampaAbilitata);
    calcolo.cxButtonPRELEVAClick();
    EXPECT_FALSE(calcolo.GruppoCalcoloAbilitato) << "zone C3 has no quotation";
    scrivi(immobile, "OMICODICEZONA", "B1");
    calcolo.cxButtonPRELEVAClick();
    // The editor is locked at this point, so the test writes to the record directly; the change
    // sends the calculator back to the step of loading zones.
    scrivi(calcolo.ClientDataSetDATI_TEMP, "COMUNE", "ROMA");
    EXPECT_FALSE(calcolo.GruppoZonaAbilitato);
    EXPECT_FALSE(calcolo.GruppoCalcoloAbilitato);
    EXPECT_TRUE(calcolo.CaricaZoneAbilitato);
}

TEST_F(CalcoloValoreOmiTest, TypologiesOfferedAndStatesOfTheZone)
{
    // The third row differs from the first in letter case and amounts: a state in lower case does
    // not enter the list of states.
    quotazioni({{"01", "NORMALE", 1000, 1400},
                {"01", "OTTIMO", 1500, 1900},
                {"01", "normale", 900, 1000},
                {"06", "Scadente", 600, 800},
                {"06", "NORMALE", 700, 900}});
    struct Caso {
        const char *categoria;
        QStringList tipologie;
    } casi[] = {
        {"A/2", {"Abitazioni civili"}},
        {"A/3", {"Abitazioni di tipo economico"}},
        // 13 missing: the dearest cheaper one quoted, 01.
        {"A/1", {"Abitazioni civili"}},
        // 19 missing but class 3 starts at 01, which is quoted: nothing.
        {"A/11", {}},
        // Without a class every typology is offered.
        {"C/6", {"Box", "Posti auto coperti", "Posti auto scoperti", "Autorimesse"}},
        {"B/1", {}},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.categoria);
        TCalcoloValoreOMI calcolo;
        apriStandAlone(calcolo, caso.categoria);
        calcolo.cxDBComboBoxOMITIPOLOGIAPropertiesInitPopup();
        EXPECT_EQ(calcolo.ElencoTipologie, caso.tipologie);
        EXPECT_EQ(calcolo.CaricaStati("01"), "NORMALE");
        EXPECT_EQ(calcolo.ElencoStati, QStringList({"NORMALE", "OTTIMO"}));
        // "Scadente" has a lower-case second letter: the second row's state.
        EXPECT_EQ(calcolo.CaricaStati("06"), "NORMALE");
        // A typology with no rows returns no state, yet the list still holds NORMALE.
        EXPECT_EQ(calcolo.CaricaStati("07"), "");
        EXPECT_EQ(calcolo.ElencoStati, QStringList({"NORMALE"}));
    }
}

TEST_F(CalcoloValoreOmiTest, TheEquivalenceSearchGivesFactorAndCode)
{
    // Positions 0 to 4 stand for 13, 05, 01, 19 and 06. The result is the factor with a decimal
    // comma, a line break and the code to use instead. Class 3 with a price at position 4 alone
    // gives 1,2 and 06; with one at position 0 it gives 1 / 1.2 and 13. The code is empty when the
    // position the class starts from is priced, and also when none is, so the string does not tell
    // these two apart.
    struct Caso {
        int classe;
        std::array<double, 5> valori;
        const char *atteso;
    } casi[] = {
        {3, {0, 0, 0, 0, 700}, "1,2\r\n06"},
        {1, {0, 900, 0, 0, 0}, "1\r\n05"},
        {3, {1200, 0, 0, 0, 0}, "0,8333333333333334\r\n13"},
        {3, {0, 0, 1000, 0, 0}, "1\r\n"},
        {4, {0, 0, 0, 800, 0}, "1\r\n"},
        {4, {0, 0, 1000, 0, 0}, "1\r\n01"},
        {2, {0, 0, 0, 0, 0}, "1\r\n"},
    };
    for (const Caso &caso : casi) {
        TCalcoloValoreOMI calcolo;
        for (size_t i = 0; i < 5; ++i)
            calcolo.Omi[i].Valore = caso.valori[i];
        EXPECT_EQ(calcolo.TipologiaEquivalente(caso.classe), caso.atteso) << caso.classe;
    }
}

TEST_F(CalcoloValoreOmiTest, WithAPracticeItWorksOnTheCurrentPropertyAndDetachesWhenDone)
{
    quotazioni(kCivili);
    QTemporaryDir lavoro;
    TPratica pratica;
    praticaInZona(pratica, lavoro.path());
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    {
        // The braces end the calculator's life before the practice's, so that what it leaves
        // behind can be checked from outside.
        TCalcoloValoreOMI calcolo(&pratica);
        calcolo.Inizializza();
        EXPECT_EQ(calcolo.DataSourceIMMOBILE, &immobili);
        EXPECT_TRUE(calcolo.GruppoZonaAbilitato);
        EXPECT_FALSE(calcolo.CaricaZoneVisibile);
        EXPECT_FALSE(calcolo.ComuneModificabile);
        EXPECT_EQ(calcolo.omi.ClientDataSetZONE.RecordCount(), 2);
        calcolo.cxButtonPRELEVAClick();
        ASSERT_TRUE(calcolo.GruppoCalcoloAbilitato);
        scrivi(immobili, "OMISTATO", "NORMALE");
        scrivi(immobili, "OMITIPOLOGIA", "Abitazioni civili");
        scrivi(immobili, "OMISUPMQ", 90);
        scrivi(immobili, "OMIPIANO", "3");
        EXPECT_EQ(immobili.FieldByName("OMIVALORE")->AsFloat(), 105300);
    }
    // A handler left on a field would call the calculator after it is gone, at the next edit of
    // the practice.
    for (const char *f : {"OMISEMESTRE", "OMICODICEZONA", "OMITIPOLOGIA", "OMISUPMQ", "OMIPIANO"})
        EXPECT_FALSE(immobili.FieldByName(f)->OnChange) << f;
    // The value stays in the practice.
    EXPECT_EQ(immobili.FieldByName("OMIVALORE")->AsFloat(), 105300);
}

TEST_F(CalcoloValoreOmiTest, AnUnchangedTypologyClosingItsListRecalculates)
{
    quotazioni(kCivili);
    TCalcoloValoreOMI calcolo;
    apriStandAlone(calcolo, "A/2");
    TDataSet &immobile = *calcolo.DataSourceIMMOBILE;
    scrivi(immobile, "OMISTATO", "NORMALE");
    scrivi(immobile, "OMITIPOLOGIA", "Abitazioni civili");
    scrivi(immobile, "OMISUPMQ", 90);
    // With the handlers off the floor changes without a recalculation, so the value stays empty
    // until the list is closed.
    calcolo.ScollegaEventiCampi();
    scrivi(immobile, "OMIPIANO", "6");
    calcolo.CollegaEventiCampi();
    // A text other than the record's means the choice is changing, so closing the list calculates
    // nothing. The same text brings no change of the field, so closing the list has to calculate
    // by itself: 90 × 1350 = 121500.
    calcolo.cxDBComboBoxOMITIPOLOGIAPropertiesCloseUp("Uffici");
    EXPECT_TRUE(immobile.FieldByName("OMIVALORE")->IsNull()) << "the typology did change";
    calcolo.cxDBComboBoxOMITIPOLOGIAPropertiesCloseUp("Abitazioni civili");
    EXPECT_EQ(immobile.FieldByName("OMIVALORE")->AsFloat(), 121500);
}

TEST_F(CalcoloValoreOmiTest, WithoutLocalTablesTheQuotationsComeFromTheResultPage)
{
    TCalcoloValoreOMI calcolo;
    QStringList link;
    // Plays the site: it puts a page into cPagina and returns 1 for success. The page has one row
    // with the typology, an empty state, and 1.000 and 1.400, whose dots separate thousands.
    calcolo.omi.browser = [&link](QString &cPagina, const QString &cLink) {
        link << cLink;
        cPagina = "<th class=\"ossimmout\" rowspan=\"2\">Tipologia</th><tr>"
                  "<td class=\"sin\">Abitazioni civili</td><td></td><td>1.000</td>"
                  "<td>1.400</td></tr></table>";
        return 1;
    };
    calcolo.Inizializza();
    scrivi(calcolo.ClientDataSetDATI_TEMP, "COMUNE", "PESARO");
    TDataSet &immobile = *calcolo.DataSourceIMMOBILE;
    scrivi(immobile, "CATEGORIA", "A/2");
    calcolo.cxButtonPRELEVAZONEClick();
    scrivi(immobile, "OMICODICEZONA", "B1");
    calcolo.cxButtonPRELEVAClick();
    // One request: the zones came from the local file, and the site was asked for the quotations
    // alone.
    ASSERT_EQ(link.size(), 1);
    ASSERT_TRUE(calcolo.GruppoCalcoloAbilitato);
    scrivi(immobile, "OMISUPMQ", 90);
    scrivi(immobile, "OMIPIANO", "3");
    scrivi(immobile, "OMITIPOLOGIA", "Abitazioni civili");
    // The state the page left empty is the default one.
    EXPECT_EQ(immobile.FieldByName("OMISTATO")->AsString(), "");
    calcolo.cxDBComboBoxOMISTATOPropertiesInitPopup();
    EXPECT_EQ(calcolo.ElencoStati, QStringList({"Normale"}));
    scrivi(immobile, "OMISTATO", "Normale");
    scrivi(immobile, "OMITIPOLOGIA", "Abitazioni civili");
    EXPECT_EQ(immobile.FieldByName("OMIVALORE")->AsFloat(), 105300);
}

TEST_F(CalcoloValoreOmiTest, InADivisionProjectThePropertyNamesItsMunicipality)
{
    QTemporaryDir lavoro;
    TPratica pratica;
    praticaInZona(pratica, lavoro.path());
    // With contract type 4 the municipality is read from the property, not from the practice. Rome
    // has one zone and Pesaro two, so the count tells which was used.
    scrivi(pratica.ClientDataSetDATI, "TIPOCONTRATTO", 4);
    scrivi(pratica.ClientDataSetDATI, "COMUNE", "ROMA");
    scrivi(pratica.ClientDataSetIMMOBILI, "COMUNE", "PESARO");
    TCalcoloValoreOMI calcolo(&pratica);
    calcolo.Inizializza();
    EXPECT_EQ(calcolo.DataSourceCOMUNE, &pratica.ClientDataSetIMMOBILI);
    // Pesaro's zones, not Rome's.
    EXPECT_EQ(calcolo.omi.ClientDataSetZONE.RecordCount(), 2);
}

} // namespace

TEST_F(CalcoloValoreOmiTest, TheZonesStartOnTheNewestSemesterThatHasThemForTheMunicipality)
{
    // A newer semester whose file holds no zone of Pesaro, nor gets any.
    zoneFile("ZONE2025.02.CDS", false);

    TCalcoloValoreOMI calcolo;
    // No page comes, so the empty semester stays empty and the search has to go back to an older
    // one.
    calcolo.omi.browser = [](QString &, const QString &) { return 0; };
    calcolo.Inizializza();
    ASSERT_EQ(calcolo.Semestri.front().valore, "ZONE2025.02.CDS");
    scrivi(calcolo.ClientDataSetDATI_TEMP, "COMUNE", "PESARO");
    scrivi(*calcolo.DataSourceIMMOBILE, "CATEGORIA", "A/2");
    calcolo.cxButtonPRELEVAZONEClick();
    EXPECT_EQ(calcolo.DataSourceIMMOBILE->FieldByName("OMISEMESTRE")->AsString(),
              "ZONE2024.01.CDS");
    EXPECT_EQ(calcolo.omi.ClientDataSetZONE.RecordCount(), 2);

    // When no semester has zones of the municipality: the newest of all.
    TCalcoloValoreOMI altro;
    altro.omi.browser = [](QString &, const QString &) { return 0; };
    altro.Inizializza();
    scrivi(altro.ClientDataSetDATI_TEMP, "COMUNE", "ROMA");
    scrivi(*altro.DataSourceIMMOBILE, "CATEGORIA", "A/2");
    // Rome's zones were in these three files. They are removed after Inizializza has listed the
    // semesters, so the older ones have nothing left to read and the choice falls back on the
    // newest.
    QFile::remove(FileZoneOmi("ZONE2024.01.CDS"));
    QFile::remove(FileZoneOmi("ZONE2014.02.CDS"));
    QFile::remove(FileZoneOmi("ZONE2013.01.CDS"));
    altro.cxButtonPRELEVAZONEClick();
    EXPECT_EQ(altro.DataSourceIMMOBILE->FieldByName("OMISEMESTRE")->AsString(), "ZONE2025.02.CDS");
}
