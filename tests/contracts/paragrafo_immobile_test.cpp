#include "contracts/paragrafo_immobile.h"

#include "report_pratica_fixture.h"

namespace
{

class ParagrafoImmobileTest : public ReportPraticaTest
{
protected:
    const TDataSet &immobili() { return pratica.ClientDataSetIMMOBILI; }
};

TEST_F(ParagrafoImmobileTest, LocationLine)
{
    const struct {
        int numero;
        const char *marcatore;
        Valori valori;
        const char *atteso;
    } casi[] = {
        {3,
         ". ",
         {{"CATASTO", "CF"},
          {"COMUNE", "ROMA"},
          {"PROVINCIA", "RM"},
          {"UBICAZIONE", "VIA APPIA"},
          {"NCIVICO", "12"},
          {"PIANO", "2"}},
         "3. Immobile sito in Roma (RM), VIA APPIA n. 12, piano 2"},
        // A house number without a street is not shown.
        {1,
         ". ",
         {{"CATASTO", "CF"}, {"COMUNE", "ROMA"}, {"PROVINCIA", "RM"}, {"NCIVICO", "12"}},
         "1. Immobile sito in Roma (RM)"},
        {1,
         ") ",
         {{"CATASTO", "CF"},
          {"COMUNE", "SAN GIOVANNI IN PERSICETO"},
          {"PROVINCIA", "BO"},
          {"FRAZIONE", "Decima"},
          {"UBICAZIONE", "VIA ROMA"},
          {"SCALA", "B"},
          {"INTERNO", "4"}},
         "1) Immobile sito in San Giovanni In Persiceto (BO), Decima, VIA ROMA, scala B, int. 4"},
        // Land, and any cadastre other than buildings, shows no address.
        {2,
         ". ",
         {{"CATASTO", "CT"},
          {"COMUNE", "LUCCA"},
          {"PROVINCIA", "LU"},
          {"UBICAZIONE", "SEMINATIVO"},
          {"NCIVICO", "5"},
          {"PIANO", "1"},
          {"SCALA", "A"},
          {"INTERNO", "3"}},
         "2. Immobile sito in Lucca (LU)"},
        {2,
         ". ",
         {{"CATASTO", ""},
          {"COMUNE", "LUCCA"},
          {"PROVINCIA", "LU"},
          {"UBICAZIONE", "VIA NUOVA"},
          {"PIANO", "1"}},
         "2. Immobile sito in Lucca (LU)"},
    };
    for (const auto &c : casi) {
        immobile(c.valori);
        EXPECT_EQ(RigaUbicazioneImmobile(immobili(), c.numero, QString::fromLatin1(c.marcatore)),
                  QString::fromUtf8(c.atteso));
    }
}

TEST_F(ParagrafoImmobileTest, CadastralSentence)
{
    const struct {
        Valori valori;
        const char *atteso;
    } casi[] = {
        {{{"CATASTO", "CT"},
          {"FOGLIO", "5"},
          {"MAPPALE", "10"},
          {"RENDITA", 120.0},
          {"RAL", 80.0},
          {"DIVENDO", 1},
          {"DIVORE", 2},
          {"DIRITTO", "PIENA PROPRIETA'"}},
         "Catasto Terreni, foglio 5, particella 10, reddito dominicale € 120,00, reddito agrario "
         "€ 80,00, per una quota pari a 1/2 della piena proprietà"},
        // A building never shows an agrarian income, quality or zoning.
        {{{"CATASTO", "CF"},
          {"FOGLIO", "1"},
          {"MAPPALE", "2"},
          {"SUB", "3"},
          {"UBICAZIONE", "VIA X"},
          {"CATEGORIA", "A/2"},
          {"CLASSE", "3"},
          {"CONSISTENZA", "5 vani"},
          {"RENDITA", 500.0},
          {"RAL", 80.0},
          {"ZONATESTO", "B1"},
          {"DIVENDO", 1},
          {"DIVORE", 1},
          {"DIRITTO", "NUDA PROPRIETA'"}},
         "Catasto Fabbricati, foglio 1, particella 2, sub. 3, categoria A/2, classe 3, consistenza "
         "5 vani, rendita catastale € 500,00, per una quota pari a 1/1 della nuda proprietà"},
        {{{"CATASTO", "CF"},
          {"FOGLIO", "1"},
          {"MAPPALE", "2"},
          {"DIVENDO", 1},
          {"DIVORE", 3},
          {"DIRITTO", "USUFRUTTO"},
          {"VALORECATASTALE", 100000.0},
          {"OMIVALORE", 150000.5}},
         "Catasto Fabbricati, foglio 1, particella 2, per una quota pari a 1/3 dell'usufrutto, "
         "valore catastale € 100.000,00, valore normale (OMI) € 150.000,50"},
        // Zeros and negative values leave their parts out; an empty right
        // leaves " della " alone.
        {{{"CATASTO", "CF"},
          {"FOGLIO", "1"},
          {"MAPPALE", "2"},
          {"RENDITA", 0.0},
          {"VALORECATASTALE", -5.0},
          {"OMIVALORE", 0.0},
          {"DIVENDO", 1},
          {"DIVORE", 1},
          {"DIRITTO", ""}},
         "Catasto Fabbricati, foglio 1, particella 2, per una quota pari a 1/1 della "},
        {{{"CATASTO", "CT"},
          {"FOGLIO", "7"},
          {"MAPPALE", "8"},
          {"UBICAZIONE", "SEMINATIVO"},
          {"GRAFFATITESTO", "graffata alla particella 9"},
          {"ZONATESTO", "E1"},
          {"DIVENDO", 2},
          {"DIVORE", 4},
          {"DIRITTO", "PIENA PROPRIETA'"}},
         "Catasto Terreni, foglio 7, particella 8, qualità SEMINATIVO, graffata alla particella 9, "
         "per una quota pari a 2/4 della piena proprietà, classificato in Zona urbanistica E1"},
    };
    for (const auto &c : casi) {
        immobile(c.valori);
        EXPECT_EQ(FraseCatastaleImmobile(immobili()), QString::fromUtf8(c.atteso));
    }
}

} // namespace
