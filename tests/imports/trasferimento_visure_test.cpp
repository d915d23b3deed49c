// The rows of a survey, ticked in the dialog, become the practice's
// properties.

#include "imports/surveys/trasferimento_visure.h"

#include "../practice/nuova_pratica.h"
#include "../practice/practice_fixture.h"
#include "platform/data/client_dataset.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"

#include <gtest/gtest.h>

namespace
{

// Rows of the survey's work table: what the reader and the dialog leave.
struct Riga {
    // The calls to aggiungi fill this struct by position, so the order of the members is the order
    // of the values in braces. A new field belongs at the end, with a default.
    const char *catasto, *comune, *foglio, *mappale, *sub, *categoria;
    double rendita;
    const char *ubicazione = "";
    // 1 marks a parcel joined to the unit in the row before it, so the order of the rows matters.
    int graffato = 0;
    bool import = true;
    const char *ubicazione2 = "";
    // Names the second portion of a land parcel. Together with ubicazione2 and rendita2 it can
    // become a property of its own.
    const char *porzione2 = "";
    double rendita2 = 0;
};

// Holds the two ends of the transfer: visure, a work table built here by hand and empty at first,
// and a new practice that receives the rows.
class TrasferimentoVisureTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        CaricaArchiviCondivisi();
        NuovaPratica(pratica, folder(QStringLiteral("lavoro")));
        for (const auto &[nome, tipo, size] :
             std::initializer_list<std::tuple<const char *, TFieldType, int>>{
                 {"PROG", ftAutoInc, 0},
                 {"CATASTO", ftWideString, 2},
                 {"COMUNE", ftWideString, 100},
                 {"SEZIONE", ftWideString, 10},
                 {"FOGLIO", ftWideString, 10},
                 {"MAPPALE", ftWideString, 10},
                 {"SUB", ftWideString, 10},
                 {"ZONA", ftWideString, 10},
                 {"CATEGORIA", ftWideString, 10},
                 {"CLASSE", ftWideString, 10},
                 {"CONSISTENZA", ftWideString, 30},
                 {"RENDITA", ftBCD, 2},
                 {"RAL", ftBCD, 2},
                 {"UBICAZIONE", ftWideString, 80},
                 {"DIRITTO", ftWideString, 20},
                 {"DIVENDO", ftInteger, 0},
                 {"DIVORE", ftInteger, 0},
                 {"GRAFFATO", ftInteger, 0},
                 {"IMPORT", ftBoolean, 0},
                 {"UBICAZIONE2", ftWideString, 80},
                 {"CONSISTENZA2", ftWideString, 30},
                 {"RENDITA2", ftBCD, 2},
                 {"RAL2", ftBCD, 2},
                 {"PORZIONE2", ftWideString, 2}})
            visure.FieldDefs.Add(QLatin1String(nome), tipo, size);
        // Builds the table from the definitions added above, so they must be complete by now.
        visure.CreateDataSet();
    }
    void TearDown() override
    {
        ChiudiArchiviCondivisi();
        PracticeSandbox::TearDown();
    }
    // Appends one row and leaves the cursor on it, so a test can go on to edit the row just added.
    // The areas are the same for each row, in hectares, ares and centiares: "001.23.45" is 12345
    // square metres and "000.05.00" is 500.
    void aggiungi(const Riga &r)
    {
        visure.Append();
        const std::pair<const char *, QVariant> valori[] = {
            {"CATASTO", r.catasto},
            {"COMUNE", r.comune},
            {"FOGLIO", r.foglio},
            {"MAPPALE", r.mappale},
            {"SUB", r.sub},
            {"CATEGORIA", r.categoria},
            {"RENDITA", r.rendita},
            {"UBICAZIONE", r.ubicazione},
            {"GRAFFATO", r.graffato},
            {"IMPORT", r.import},
            {"DIRITTO", "PIENA PROPRIETA'"},
            {"DIVENDO", 1},
            {"DIVORE", 1},
            {"UBICAZIONE2", r.ubicazione2},
            {"PORZIONE2", r.porzione2},
            {"RENDITA2", r.rendita2},
            {"CONSISTENZA", "001.23.45"},
            {"CONSISTENZA2", "000.05.00"},
        };
        for (const auto &[campo, valore] : valori)
            visure.FieldByName(QLatin1String(campo))->SetAsVariant(valore);
        visure.Post();
    }
    // Lists one field over all the properties, including those there before the transfer, which
    // the tests skip with mid(prima). The cursor ends past the last row.
    QStringList colonna(const char *campo)
    {
        QStringList out;
        TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
        for (immobili.First(); !immobili.Eof(); immobili.Next())
            out << immobili.FieldByName(QLatin1String(campo))->AsString();
        return out;
    }

    TClientDataSet visure;
    TPratica pratica;
};

TEST_F(TrasferimentoVisureTest, TickedRowsBecomePropertiesAndJoinedOnesTheirParcels)
{
    // Of these five rows the first becomes a property, the second joins it as a parcel, and the
    // next two are unticked and left out. The last gives two properties, one for each portion, so
    // three are added.
    aggiungi({"CF", "ASOLO", "12", "400", "3", "A/2", 100});
    aggiungi({"CF", "ASOLO", "12", "401", "", "", 0, "", 1});
    aggiungi({"CF", "ASOLO", "12", "402", "", "", 0, "", 1, false});
    aggiungi({"CF", "ASOLO", "13", "9", "", "C/6", 50, "", 0, false});
    aggiungi({"CT", "SAN DONA' DI PIAVE", "7", "88", "", "", 10.5, "SEMINATIVO", 0, true,
              "BOSCO CEDUO X", "AB", 2});
    // A parcel of over a thousand hectares: its text is longer than the
    // practice's field.
    visure.Edit();
    // Changes the last row added, still the current one. 1234 hectares, 5 ares and 6 centiares
    // make 12340000 + 500 + 6 = 12340506 square metres, the figure expected below.
    visure.FieldByName("CONSISTENZA")->SetAsString("1234.05.06");
    visure.Post();
    // Counted before the transfer, so the checks hold however many properties a new practice
    // starts with.
    const int prima = pratica.ClientDataSetIMMOBILI.RecordCount();
    ButtonINSERISCIClick(visure, pratica, true);

    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    ASSERT_EQ(immobili.RecordCount(), prima + 3);
    // The transfer must leave the dataset usable: no row half edited, and its controls enabled
    // again.
    EXPECT_EQ(immobili.State(), dsBrowse);
    EXPECT_FALSE(immobili.ControlsDisabled());
    EXPECT_EQ(colonna("MAPPALE").mid(prima), (QStringList{"400", "88", "88/AB"}));
    EXPECT_EQ(colonna("TIPOLOGIA").mid(prima), (QStringList{"IMMOBILE ABITATIVO", "", ""}));
    EXPECT_EQ(colonna("PROVINCIA").mid(prima), (QStringList{"TV", "VE", "VE"}));
    // Written as the municipalities table has them.
    EXPECT_EQ(colonna("COMUNE").mid(prima),
              (QStringList{"Asolo", QString::fromUtf8("San Donà di Piave"),
                           QString::fromUtf8("San Donà di Piave")}));
    EXPECT_EQ(colonna("UBICAZIONE").mid(prima), (QStringList{"", "Seminativo", "Bosco Ceduo X"}));
    // Land in the square metres its page names, a building as read.
    EXPECT_EQ(colonna("CONSISTENZA").mid(prima), (QStringList{"001.23.45", "12340506", "500"}));
    // Ordered as added; the joined parcel on the unit before it.
    const QStringList ordini = colonna("ORDINE").mid(prima);
    EXPECT_EQ(ordini, colonna("IDUNICO").mid(prima));
    // The calls to colonna left the cursor at the end, so it is brought back to the first property
    // added.
    immobili.First();
    for (int k = 0; k < prima; ++k)
        immobili.Next();
    // Sheet, parcel and sub-unit, each separated by a tab; the sub-unit is empty here. Parcel 402
    // was joined too, but it is missing because it was not ticked.
    EXPECT_EQ(immobili.FieldByName("GRAFFATI")->AsString(), "12\t401\t");
    EXPECT_FALSE(immobili.FieldByName("GRAFFATITESTO")->AsString().isEmpty());
    // The building's income of 100 times 126.
    EXPECT_DOUBLE_EQ(immobili.FieldByName("VALORECATASTALE")->AsFloat(), 12600);
    immobili.Next();
    // The land's income of 10.5 times 112.5.
    EXPECT_DOUBLE_EQ(immobili.FieldByName("VALORECATASTALE")->AsFloat(), 1181.25);
}

TEST_F(TrasferimentoVisureTest, ADivisionProjectGetsNoTypologyAndNoSecondPortionWithoutTheBox)
{
    // The contract type is stored in the practice before the transfer runs. With 4 the A/2 unit
    // gets no typology, while the same unit gets "IMMOBILE ABITATIVO" in the test above.
    pratica.ClientDataSetDATI.Edit();
    pratica.ClientDataSetDATI.FieldByName("TIPOCONTRATTO")->SetAsInteger(4);
    pratica.ClientDataSetDATI.Post();
    aggiungi({"CF", "ASOLO", "12", "400", "3", "A/2", 100});
    aggiungi({"CT", "ASOLO", "7", "88", "", "", 10.5, "SEMINATIVO", 0, true, "BOSCO", "AB", 2});
    const int prima = pratica.ClientDataSetIMMOBILI.RecordCount();
    // With false the second portion is dropped although the row carries its data, so "88/AB" does
    // not appear and two properties are added instead of three.
    ButtonINSERISCIClick(visure, pratica, false);
    EXPECT_EQ(colonna("MAPPALE").mid(prima), (QStringList{"400", "88"}));
    EXPECT_EQ(colonna("TIPOLOGIA").mid(prima), (QStringList{"", ""}));
}

} // namespace
