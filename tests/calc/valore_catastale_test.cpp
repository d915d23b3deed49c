/*
 * Checks the cadastral value of a share, the value of a right by age, the rounding up to the cent,
 * the macro that fills a property's value and the command that copies cadastral values into
 * estimated ones. Tests write small tables through TabelleSandbox, call the functions and compare
 * with amounts worked out by hand from those rows; one test reads the shipped tables instead. The
 * table readers notice when a file changes, so a test can rewrite a table halfway and go on. The
 * last fixture adds a TPratica whose property dataset is filled again for each case.
 */
#include "calc/valore_catastale.h"

#include "base/database_error.h"
#include "common/tabelle_valori.h"
#include "practice/document/pratica.h"
#include "tabelle_sandbox.h"

#include <QFile>

namespace
{

using platform::Button;

class ValoreCatastaleTest : public TabelleSandbox
{
};

TEST_F(ValoreCatastaleTest, ValueOfAShare)
{
    struct Caso {
        const char *categoria;
        double divendo, rendita, divore;
        const char *diritto;
        int eta;
        bool primaCasa, euro;
        double atteso;
    };
    // The value is income x revaluation x multiplier x share, then the right's percentage: 1000 x
    // 1.05 x 110 / 2 = 57750, and half of it, 28875, at 65 for usufruct or bare ownership. An age
    // outside the bands leaves the full value. X/1 gives 14699.853, raised to 14699.86, or to
    // 14700 with the euro flag. A category that is not found, letter case included, and a divisor
    // of zero or less both give 0.
    const Caso casi[] = {
        {"A/2", 1, 1000.00, 2, "PIENA PROPRIETA'", 0, true, false, 57750.00},
        {"A/2", 1, 1000.00, 2, "NUDA PROPRIETA'", 65, true, false, 28875.00},
        {"A/2", 1, 1000.00, 2, "USUFRUTTO", 65, true, false, 28875.00},
        {"A/2", 1, 1000.00, 2, "NUDA PROPRIETA'", 30, true, false, 57750.00},
        {"A/2", 1, 1000.00, 2, "USUFRUTTO", 71, true, false, 57750.00},
        // Any other right takes the full value, whatever the age.
        {"A/2", 1, 1000.00, 2, "SUPERFICIE", 65, true, false, 57750.00},
        {"A/2", 1, 1000.00, 2, "PIENA PROPRIETA'", 0, false, false, 63000.00},
        {"X/1", 1, 333.33, 3, "PIENA PROPRIETA'", 0, false, false, 14699.86},
        {"X/1", 1, 333.33, 3, "PIENA PROPRIETA'", 0, false, true, 14700.00},
        {"A/2", 1, 1000.00, 2, "PIENA PROPRIETA'", 0, true, true, 57750.00},
        {"TERRENI", 1, 500.00, 1, "PIENA PROPRIETA'", 0, false, false, 56250.00},
        {"a/2", 1, 1000.00, 2, "PIENA PROPRIETA'", 0, true, false, 0},
        {"Q/9", 1, 1000.00, 2, "PIENA PROPRIETA'", 0, true, false, 0},
        {"Z/0", 1, 1000.00, 2, "PIENA PROPRIETA'", 0, true, false, 0},
        {"A/2", 1, 1000.00, 0, "PIENA PROPRIETA'", 0, true, false, 0},
        {"A/2", 1, 1000.00, -2, "PIENA PROPRIETA'", 0, true, true, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(testing::Message()
                     << c.categoria << ' ' << c.rendita << ' ' << c.divendo << '/' << c.divore
                     << ' ' << c.diritto << ' ' << c.eta << " euro " << c.euro);
        // Set for each case, since the flag is global and would otherwise carry over from the one
        // before.
        ArrotondaImmobiliEuro = c.euro;
        EXPECT_DOUBLE_EQ(ValoreCatastaleQuota(c.categoria, c.divendo, c.rendita, c.divore,
                                              c.diritto, c.eta, c.primaCasa),
                         c.atteso);
    }
}

TEST_F(ValoreCatastaleTest, OverlappingAgeRowsTheLaterOneApplies)
{
    // 57 lies in the first two bands and takes 50 from the second; 52 lies in the first alone. 21
    // lies in none, which is reported as -1 and not as 0.
    scriviFasce({{51, 60, 55}, {55, 65, 50}, {0, 20, 95}});
    EXPECT_DOUBLE_EQ(CoefficienteUsufrutto(57), 50);
    EXPECT_DOUBLE_EQ(CoefficienteUsufrutto(52), 55);
    EXPECT_DOUBLE_EQ(CoefficienteUsufrutto(0), 95);
    EXPECT_DOUBLE_EQ(CoefficienteUsufrutto(21), -1);
    EXPECT_DOUBLE_EQ(ValoreCatastaleQuota("A/2", 1, 1000, 1, "USUFRUTTO", 57, true), 57750.00);
    // Bare ownership is what the usufruct leaves: 100 - 55 = 45% of 1000.
    EXPECT_DOUBLE_EQ(ValoreDiritto("NUDA PROPRIETA'", 52, 1000), 450.00);
}

TEST_F(ValoreCatastaleTest, ValueOfARight)
{
    struct Caso {
        const char *diritto;
        int eta;
        double valore, atteso;
    };
    // Results are raised to the next cent: half of 66.667 is 33.3335 and becomes 33.34. A negative
    // value is left as it is, so -10.005 gives -5.0025. At 30 no band applies and the value stays
    // whole.
    const Caso casi[] = {
        {"NUDA PROPRIETA'", 65, 100000.00, 50000.00},
        {"USUFRUTTO", 65, 100000.00, 50000.00},
        // Any right but bare ownership is worth the usufruct's share.
        {"", 65, 100000.00, 50000.00},
        {"PIENA PROPRIETA'", 61, 100000.00, 50000.00},
        {"NUDA PROPRIETA'", 30, 100000.00, 100000.00},
        {"USUFRUTTO", 70, 66.667, 33.34},
        {"USUFRUTTO", 70, 100.0001, 50.01},
        {"USUFRUTTO", 70, 0, 0},
        {"USUFRUTTO", 70, -10.005, -5.0025},
    };
    // Never up to the euro.
    ArrotondaImmobiliEuro = true;
    for (const Caso &c : casi) {
        SCOPED_TRACE(testing::Message() << c.diritto << ' ' << c.eta << ' ' << c.valore);
        EXPECT_DOUBLE_EQ(ValoreDiritto(c.diritto, c.eta, c.valore), c.atteso);
    }
}

TEST(ArrotondaCentesimoSuperiore, RaisesAnyFractionOfACent)
{
    // A tolerance absorbs binary noise: 0.1 + 0.2 stays 0.30 and 12.3400000001 stays 12.34, while
    // 12.340001 is already a real fraction and goes up to 12.35. The tolerance must therefore lie
    // between these two excesses. Negative values pass through unchanged.
    const std::pair<double, double> casi[] = {
        {14699.853, 14699.86}, {57750.00, 57750.00},   {0.1 + 0.2, 0.30},
        {1.001, 1.01},         {12.3400000001, 12.34}, {12.340001, 12.35},
        {0.000001, 0.01},      {1e9 + 0.5, 1e9 + 0.5}, {0, 0},
        {-1.234, -1.234},
    };
    for (const auto &[valore, atteso] : casi) {
        SCOPED_TRACE(valore);
        EXPECT_DOUBLE_EQ(ArrotondaCentesimoSuperiore(valore), atteso);
    }
}

TEST_F(ValoreCatastaleTest, TablesAreReadAgainWhenTheirFileChanges)
{
    // This first read matters: it loads the table, so the checks below show that rows already read
    // are not served again after a change.
    EXPECT_DOUBLE_EQ(CoefficienteUsufrutto(65), 50);
    // Saved anew: renamed into place.
    scriviFasce({{61, 70, 40}});
    EXPECT_DOUBLE_EQ(CoefficienteUsufrutto(65), 40);

    // Written in place with the same length.
    const QString path = QDir(dir.path()).filePath("USU.CDS");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // Proves the text to be replaced is there; without it the replacement would do nothing and the
    // later check would fail for the wrong reason.
    ASSERT_TRUE(bytes.contains("COEFF=\"40\""));
    bytes.replace("COEFF=\"40\"", "COEFF=\"45\"");
    // ReadWrite does not truncate, and the new bytes are as many as the old, so they cover the
    // file exactly. Neither its name nor its size then tells that it changed.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(bytes);
    file.close();
    EXPECT_DOUBLE_EQ(CoefficienteUsufrutto(65), 45);

    // Each call has rows of its own.
    std::vector<RigaUsufrutto> righe = RigheUsufrutto();
    // Changes the caller's copy; were the rows shared, the next call would return 99.
    righe.front().COEFF = 99;
    EXPECT_DOUBLE_EQ(RigheUsufrutto().front().COEFF, 45);

    // With the file gone the rows read earlier must not be used in its place: the error reaches
    // the caller, also through ValoreDiritto. Once the table is written again the next call works,
    // so the failure is not remembered.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_THROW(CoefficienteUsufrutto(65), EDatabaseError);
    EXPECT_THROW(ValoreDiritto("USUFRUTTO", 65, 100), EDatabaseError);
    scriviFasce({{61, 70, 30}});
    EXPECT_DOUBLE_EQ(CoefficienteUsufrutto(65), 30);

    ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath("MULTI.CDS")));
    EXPECT_THROW(ValoreCatastaleQuota("A/2", 1, 1000, 1, "PIENA PROPRIETA'", 0, true),
                 EDatabaseError);
}

TEST_F(ValoreCatastaleTest, TablesAreFoundWhateverTheirLetterCase)
{
    // On a file system that tells case apart, the table is now found only by a search that ignores
    // case.
    ASSERT_TRUE(QFile::rename(QDir(dir.path()).filePath("MULTI.CDS"),
                              QDir(dir.path()).filePath("multi.cds")));
    EXPECT_DOUBLE_EQ(ValoreCatastaleQuota("A/2", 1, 1000, 2, "PIENA PROPRIETA'", 0, true),
                     57750.00);
}

// The properties with the fields the macro's hint names.
void creaImmobili(TClientDataSet &d)
{
    d.FieldDefs.Add("CATASTO", ftWideString, 4);
    d.FieldDefs.Add("CATEGORIA", ftWideString, 5);
    d.FieldDefs.Add("RENDITA", ftBCD, 2);
    d.FieldDefs.Add("DIRITTO", ftWideString, 25);
    d.FieldDefs.Add("DIVENDO", ftInteger);
    d.FieldDefs.Add("DIVORE", ftInteger);
    d.FieldDefs.Add("ETA", ftInteger);
    d.FieldDefs.Add("AGEVOLAZIONI", ftWideString, 50);
    d.FieldDefs.Add("VALORECATASTALE", ftBCD, 2);
    d.FieldDefs.Add("CALVALORECATASTALE", ftBoolean);
    // These last two are not in kHint: the macro does not receive them, but AssegnaValoreTest
    // fills and checks them.
    d.FieldDefs.Add("VALORESTIMATO", ftBCD, 2);
    d.FieldDefs.Add("DETTAGLIOVALORESTIMATO", ftBoolean);
    d.CreateDataSet();
}

// The field names passed to the macro, separated by semicolons: the inputs first, then the field
// it writes and the flag that allows the writing.
const char *const kHint =
    "CATASTO;CATEGORIA;RENDITA;DIRITTO;DIVENDO;DIVORE;ETA;AGEVOLAZIONI;VALORECATASTALE;"
    "CALVALORECATASTALE";

TEST_F(ValoreCatastaleTest, TheMacroKeepsThePropertyValueUpToDate)
{
    struct Caso {
        const char *catasto, *categoria, *diritto, *agevolazioni;
        int eta;
        bool calcola;
        QVariant atteso; // Null: nothing written
    };
    // PRIMA CASA selects the lower multiplier, 57750 against 63000. CT ignores the category and
    // takes the TERRENI row: 500 x 1.25 x 90 = 56250. An unknown register writes 0, and so does
    // SUPERFICIE, although ValoreCatastaleQuota itself gives that right the full value. With the
    // flag off the field stays null, which differs from a written 0.
    const Caso casi[] = {
        {"CF", "A/2", "PIENA PROPRIETA'", "PRIMA CASA", 0, true, 57750.00},
        {"CF", "A/2", "PIENA PROPRIETA'", "", 0, true, 63000.00},
        {"CF", "A/2", "NUDA PROPRIETA'", "PRIMA CASA", 65, true, 28875.00},
        {"CT", "A/2", "PIENA PROPRIETA'", "", 0, true, 56250.00},
        {"XX", "A/2", "PIENA PROPRIETA'", "", 0, true, 0.0},
        {"CF", "A/2", "SUPERFICIE", "PRIMA CASA", 0, true, 0.0},
        {"CF", "A/2", "PIENA PROPRIETA'", "PRIMA CASA", 0, false, QVariant()},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(testing::Message() << c.catasto << ' ' << c.diritto << ' ' << c.calcola);
        TClientDataSet d;
        creaImmobili(d);
        d.Append();
        d.FieldByName("CATASTO")->SetAsString(c.catasto);
        d.FieldByName("CATEGORIA")->SetAsString(c.categoria);
        // Land cases use an income of 500 and a whole share, the others 1000 and a half.
        d.FieldByName("RENDITA")->SetAsFloat(c.catasto == QStringLiteral("CT") ? 500 : 1000);
        d.FieldByName("DIRITTO")->SetAsString(c.diritto);
        d.FieldByName("DIVENDO")->SetAsInteger(1);
        d.FieldByName("DIVORE")->SetAsInteger(c.catasto == QStringLiteral("CT") ? 1 : 2);
        d.FieldByName("ETA")->SetAsInteger(c.eta);
        d.FieldByName("AGEVOLAZIONI")->SetAsString(c.agevolazioni);
        d.FieldByName("CALVALORECATASTALE")->SetAsBoolean(c.calcola);
        d.Post();

        // Empty items of the list are dropped.
        CalcolaValoreImmobile(QString(kHint).replace("ETA;", "ETA;;"), d);
        TField *valore = d.FieldByName("VALORECATASTALE");
        if (c.atteso.isNull()) {
            EXPECT_TRUE(valore->IsNull());
            EXPECT_EQ(d.State(), dsBrowse);
        } else {
            // The macro writes into the record but does not post it: the dataset is left in edit,
            // and posting is up to the caller.
            EXPECT_EQ(d.State(), dsEdit);
            EXPECT_FALSE(valore->IsNull());
            EXPECT_DOUBLE_EQ(valore->AsFloat(), c.atteso.toDouble());
        }
    }
}

class AssegnaValoreTest : public TabelleSandbox
{
protected:
    void SetUp() override
    {
        // The base comes first, so that the tables and the paths exist before the dataset is
        // built.
        TabelleSandbox::SetUp();
        creaImmobili(immobili());
        riempi();
    }
    // Can be called again at any time, as it empties the dataset first. The four rows cover an
    // estimate that is set, empty, zero, and valued by details.
    void riempi()
    {
        immobili().EmptyDataSet();
        // cadastral value, estimated value (Null: empty), valued by details
        const std::tuple<double, QVariant, bool> righe[] = {
            {1000, 10.0, false}, {2000, QVariant(), false}, {3000, 0.0, false}, {4000, 5.0, true}};
        for (const auto &[catastale, stimato, dettaglio] : righe) {
            immobili().Append();
            immobili().FieldByName("VALORECATASTALE")->SetAsFloat(catastale);
            immobili().FieldByName("VALORESTIMATO")->SetAsVariant(stimato);
            immobili().FieldByName("DETTAGLIOVALORESTIMATO")->SetAsBoolean(dettaglio);
            immobili().Post();
        }
        // Leaves the cursor on a middle record, so a walk that fails to return there is noticed.
        immobili().SetRecNo(2);
    }
    TClientDataSet &immobili() { return pratica.ClientDataSetIMMOBILI; }
    // Walks to the end and leaves the cursor there, so position and state must be checked before
    // calling it. A null value comes out as an empty item, as in "10;;0;5".
    QString stimati()
    {
        QStringList out;
        for (immobili().First(); !immobili().Eof(); immobili().Next())
            out << immobili().FieldByName("VALORESTIMATO")->AsString();
        return out.join(';');
    }
    TPratica pratica;
};

TEST_F(AssegnaValoreTest, EstimatedValuesTakeTheCadastralValueAsAnswered)
{
    struct Caso {
        std::optional<Button> pulsante; // none: the dialog is closed
        const char *attesi;
        int nCambi; // estimated values written, each through its change handler
    };
    // Yes writes every row except the one valued by details, which keeps 5. OK writes just the
    // empty and the zero estimate. Cancel and closing the dialog write nothing.
    const Caso casi[] = {
        {Button::Yes, "1000;2000;3000;5", 3},
        {Button::OK, "10;2000;3000;5", 2},
        {Button::Cancel, "10;;0;5", 0},
        {std::nullopt, "10;;0;5", 0},
    };
    const int prima = int(script.asked().size());
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.attesi);
        // Refilled before the handlers are set, so that its own appends and moves are not counted.
        riempi();
        if (c.pulsante)
            script.press(*c.pulsante);
        else
            script.pressEscape();
        // The page's handlers on leaving and reaching a property never see
        // the walk; the estimated value's own handler sees every write.
        int nMosse = 0, nCambi = 0;
        immobili().BeforeScroll = [&](TDataSet &) { ++nMosse; };
        immobili().AfterScroll = [&](TDataSet &) { ++nMosse; };
        immobili().FieldByName("VALORESTIMATO")->OnChange = [&](TField &) { ++nCambi; };
        MenuItemASSEGNAVALCATClick(pratica);
        EXPECT_EQ(nMosse, 0);
        EXPECT_EQ(nCambi, c.nCambi);
        // The command has to take the two scroll handlers off for its walk; here they must be back
        // in place.
        EXPECT_TRUE(immobili().BeforeScroll && immobili().AfterScroll);
        // The handlers refer to counters of this iteration, so they are removed before those go
        // out of scope and before stimati moves the cursor.
        immobili().BeforeScroll = nullptr;
        immobili().AfterScroll = nullptr;
        immobili().FieldByName("VALORESTIMATO")->OnChange = nullptr;
        EXPECT_EQ(immobili().RecNo(), 2);
        EXPECT_EQ(immobili().State(), dsBrowse);
        EXPECT_FALSE(immobili().ControlsDisabled());
        EXPECT_EQ(stimati(), c.attesi);
    }
    EXPECT_TRUE(script.allAnswered());
    // One question per case, four in all, counted from what had been asked before the loop.
    ASSERT_EQ(script.asked().size(), prima + 4);
    const auto &asked = script.asked().constLast();
    EXPECT_EQ(asked.message.text, "Impostare il valore stimato uguale al valore catastale?");
    EXPECT_EQ(asked.message.effectiveTitle(), "Informazione");
    EXPECT_EQ(asked.message.kind, platform::MessageKind::Information);
    // The captions replace the usual ones: Yes reads "Tutti", OK "Solo se zero" and Cancel "No",
    // which matches what each does above.
    EXPECT_EQ(asked.captions(), (QStringList{"Tutti", "Solo se zero", "No"}));
}

TEST_F(AssegnaValoreTest, NothingIsAskedWithoutProperties)
{
    immobili().EmptyDataSet();
    MenuItemASSEGNAVALCATClick(pratica);
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(ValoreCatastaleTest, TheShippedTablesGiveTheValues)
{
    // Replaces the sandbox folder for this test; TearDown restores the original path.
    SystemPath = LANTICA_SOURCE_DIR "/resources/system";
    struct Caso {
        const char *categoria, *diritto;
        double rendita, divore;
        int eta;
        bool primaCasa;
        double atteso;
    };
    // A change in the shipped tables shows up here. C/1 amounts to a factor of 42.84 on the
    // income, revaluation included. Bare ownership at 10 is 5% of 57750, that is 2887.50, so the
    // usufruct takes 95%.
    const Caso casi[] = {
        {"A/2", "PIENA PROPRIETA'", 1000, 2, 0, true, 57750.00},
        {"A/2", "PIENA PROPRIETA'", 1000, 2, 0, false, 63000.00},
        {"C/1", "PIENA PROPRIETA'", 1000, 1, 0, false, 42840.00},
        {"TERRENI", "PIENA PROPRIETA'", 500, 1, 0, false, 56250.00},
        {"A/2", "USUFRUTTO", 1000, 2, 65, true, 28875.00},
        {"A/2", "NUDA PROPRIETA'", 1000, 2, 10, true, 2887.50},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(testing::Message() << c.categoria << ' ' << c.diritto << ' ' << c.eta);
        EXPECT_DOUBLE_EQ(ValoreCatastaleQuota(c.categoria, 1, c.rendita, c.divore, c.diritto, c.eta,
                                              c.primaCasa),
                         c.atteso);
    }
}

} // namespace
