// Filter texts, OnFilterRecord, Locate and Lookup.

#include "dataset_fixtures.h"

#include <gtest/gtest.h>

namespace
{

// Builds five posted rows. IDUNICO numbers them 1 to 5 in the order they are appended, and the
// tests name the rows by that number, so reordering or inserting rows changes their expected
// results.
std::unique_ptr<TClientDataSet> makeTable()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs.Add("IDUNICO", ftAutoInc);
    ds->FieldDefs.Add("TIPO", ftInteger);
    ds->FieldDefs.Add("IDTIPO", ftInteger);
    ds->FieldDefs.Add("HIDDEN", ftBoolean);
    ds->FieldDefs.Add("IPOTECAATTIVA", ftBoolean);
    ds->FieldDefs.Add("GRAFFATO", ftSmallint);
    ds->FieldDefs.Add("TIPOSOGGETTO", ftString, 1);
    ds->FieldDefs.Add("COGNOME-RAGSOC", ftWideString, 40);
    ds->CreateDataSet();
    const struct {
        int tipo, idtipo;
        bool hidden, attiva;
        int graffato;
        const char *soggetto, *nome;
    } rows[] = {
        {0, 5, false, true, 0, "1", "Rossi Mario"},  {1, 5, true, false, 1, "2", "rossi anna"},
        {2, 5, false, true, 0, "", "Bianchi"},       {2, 4, true, false, 1, "2", "Verdi S.r.l."},
        {3, 0, false, false, 0, "1", "Città D'Oro"},
    };
    for (const auto &r : rows) {
        ds->Append();
        ds->FieldByName("TIPO")->SetAsInteger(r.tipo);
        ds->FieldByName("IDTIPO")->SetAsInteger(r.idtipo);
        ds->FieldByName("HIDDEN")->SetAsBoolean(r.hidden);
        ds->FieldByName("IPOTECAATTIVA")->SetAsBoolean(r.attiva);
        ds->FieldByName("GRAFFATO")->SetAsInteger(r.graffato);
        // An empty text here means the field is never set and stays null; row 3 is the one that
        // the null tests look for.
        if (*r.soggetto)
            ds->FieldByName("TIPOSOGGETTO")->SetAsString(QString::fromLatin1(r.soggetto));
        // The names are read as UTF-8 because of the accented letter in the last one.
        ds->FieldByName("COGNOME-RAGSOC")->SetAsString(QString::fromUtf8(r.nome));
        ds->Post();
    }
    return ds;
}

TEST(Filters, TheFilterTextsOfTheProgram)
{
    // A closing star matches whatever follows the prefix, unless foNoPartialCompare makes it an
    // ordinary character, and then no name matches. A doubled quote inside a text stands for one.
    // With NOT (IDTIPO=4), rows 3, 4 and 5 have the right TIPO and row 4 drops out.
    const struct {
        const char *filter;
        int options;
        const char *expected; // IDUNICO of the visible rows
    } cases[] = {
        {"TIPO=0 OR TIPO=1", 0, "1,2"},
        {"NOT HIDDEN", 0, "1,3,5"},
        {"IPOTECAATTIVA", 0, "1,3"},
        {"GRAFFATO=0", 0, "1,3,5"},
        // A row without TIPOSOGGETTO is not a renouncer.
        {"TIPOSOGGETTO<>'2'", 0, "1,3,5"},
        {"TIPO=2 AND IDTIPO=5", 0, "3"},
        {"IDUNICO=1 OR IDUNICO=2 OR IDUNICO=4 OR IDUNICO=5", 0, "1,2,4,5"},
        {"(TIPO=2 OR TIPO=3) AND NOT (IDTIPO=4)", 0, "3,5"},
        {"[COGNOME-RAGSOC]='rossi*'", 0, "2"},
        {"[COGNOME-RAGSOC]='rossi*'", foCaseInsensitive, "1,2"},
        {"[COGNOME-RAGSOC]='rossi*'", foCaseInsensitive | foNoPartialCompare, ""},
        {"[COGNOME-RAGSOC]='Città D''Oro'", 0, "5"},
        {"TIPOSOGGETTO IS NULL", 0, "3"},
        {"TIPO>=2 and IDTIPO<5", 0, "4,5"},
        {"HIDDEN=FALSE", 0, "1,3,5"},
    };
    auto ds = makeTable();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        // The filter is off while options and text change, so the options of one case are not
        // applied to the text of the previous one.
        ds->SetFiltered(false);
        ds->SetFilterOptions(c.options);
        ds->SetFilter(QString::fromUtf8(c.filter));
        ds->SetFiltered(true);
        EXPECT_EQ(columnOf(*ds, "IDUNICO").join(','), QString::fromLatin1(c.expected));
    }
}

TEST(Filters, BadTextsAreRefusedWithTheText)
{
    auto ds = makeTable();
    // The text is parsed as soon as it is set, before filtering is switched on. The cases are a
    // missing operand, an unknown field, a dangling AND, an open parenthesis and an open quote.
    for (const char *bad : {"TIPO=", "NESSUNO=1", "TIPO=1 AND", "(TIPO=1", "TIPO='a"}) {
        try {
            ds->SetFilter(QString::fromLatin1(bad));
            // Reached only when SetFilter returned without throwing.
            ADD_FAILURE() << bad;
        } catch (const EDatabaseError &e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
    }
}

TEST(Filters, PostedRowsAndOnFilterRecordFollowTheFilter)
{
    auto ds = makeTable();
    ds->SetFilter("NOT HIDDEN");
    ds->SetFiltered(true);
    // The first visible row is IDUNICO 1. Posting it as hidden takes it out of view at once, with
    // no call to Refilter.
    ds->First();
    ds->Edit();
    ds->FieldByName("HIDDEN")->SetAsBoolean(true);
    ds->Post();
    EXPECT_EQ(columnOf(*ds, "IDUNICO").join(','), QStringLiteral("3,5"));
    ds->Append();
    ds->FieldByName("HIDDEN")->SetAsBoolean(false);
    ds->Post();
    EXPECT_EQ(columnOf(*ds, "IDUNICO").join(','), QStringLiteral("3,5,6"));

    int limit = 4;
    // The handler works together with the filter text, and a row must pass both: of 3, 5 and 6
    // only 3 is below 4. The limit is captured by reference, so a new value takes effect when
    // Refilter asks again.
    ds->OnFilterRecord = [&limit](TDataSet &d, bool &accept) {
        accept = d.FieldByName("IDUNICO")->AsInteger() < limit;
    };
    ds->Refilter();
    EXPECT_EQ(columnOf(*ds, "IDUNICO").join(','), QStringLiteral("3"));
    limit = 10;
    ds->Refilter();
    EXPECT_EQ(columnOf(*ds, "IDUNICO").join(','), QStringLiteral("3,5,6"));
    // Switching filtering off suspends the text and the handler alike, so the hidden rows count
    // again.
    ds->SetFiltered(false);
    EXPECT_EQ(ds->RecordCount(), 6);
}

TEST(Locate, OptionsAndSeveralFields)
{
    auto ds = makeTable();
    EXPECT_TRUE(ds->Locate("COGNOME-RAGSOC", "Bianchi"));
    EXPECT_EQ(ds->RecNo(), 3);
    // A search that finds nothing leaves the cursor on the row it had.
    EXPECT_FALSE(ds->Locate("COGNOME-RAGSOC", "bianchi"));
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_TRUE(ds->Locate("COGNOME-RAGSOC", "bianchi", loCaseInsensitive));
    // The partial key must match from the start of the name: "ROSSI A" skips Rossi Mario in row 1
    // and stops at rossi anna in row 2.
    EXPECT_TRUE(ds->Locate("COGNOME-RAGSOC", "ROSSI A", loCaseInsensitive | loPartialKey));
    EXPECT_EQ(ds->FieldByName("IDUNICO")->AsInteger(), 2);
    // Ignoring case has to work for accented letters too.
    EXPECT_TRUE(ds->Locate("COGNOME-RAGSOC", "CITTÀ", loCaseInsensitive | loPartialKey));
    // Several fields take one value each, in the same order. Row 3 also has TIPO 2, but its IDTIPO
    // is 5, so the match is row 4.
    EXPECT_TRUE(ds->Locate("TIPO;IDTIPO", QVariantList({2, 4})));
    EXPECT_EQ(ds->FieldByName("IDUNICO")->AsInteger(), 4);
    EXPECT_TRUE(ds->Locate("TIPOSOGGETTO", QVariant()));
    EXPECT_EQ(ds->FieldByName("IDUNICO")->AsInteger(), 3);
    // The text is converted to compare with an integer field. This leaves the cursor on row 5,
    // which the last check of the test relies on.
    EXPECT_TRUE(ds->Locate("TIPO", "3"));
    EXPECT_THROW(ds->Locate("TIPO;IDTIPO", 2), EDatabaseError);

    // Lookup reads another row without moving the cursor. One result field gives its value,
    // several give a list, and no match gives an invalid QVariant.
    EXPECT_EQ(ds->Lookup("IDUNICO", 4, "COGNOME-RAGSOC").toString(),
              QStringLiteral("Verdi S.r.l."));
    EXPECT_EQ(ds->Lookup("IDUNICO", 4, "TIPO;IDTIPO").toList(), QVariantList({2, 4}));
    EXPECT_FALSE(ds->Lookup("IDUNICO", 40, "TIPO").isValid());
    EXPECT_EQ(ds->FieldByName("IDUNICO")->AsInteger(), 5);
}

} // namespace
