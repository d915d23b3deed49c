// The "Modello 4" text of the succession program read into the wizard's
// datasets: amounts and dates, parties by their state, properties with their
// consistency, typology and cadastral value, and the shares of a division.

#include "imports/successions/ruvel_modello4.h"
#include "imports/successions/ruvel_tabelle.h"
#include "ruvel_fixture.h"

#include "../practice/practice_fixture.h"

#include <gtest/gtest.h>

namespace
{

TEST(RuvelImporti, AmountsOfElevenCharactersWithTheirSign)
{
    // The text has no decimal point: its last two digits are hundredths, so 00000012345 is 123.45.
    // The minus may stand in front or after leading zeros, as in 0000000-050 for -0.50. Blank text
    // and text with a stray letter both give 0, with no sign of an error, unlike the dates below.
    const struct {
        const char *testo;
        double atteso;
    } casi[] = {
        {"00000012345", 123.45}, {"-0000012345", -123.45},
        {"0000000-050", -0.50},  {"00000-12345", -123.45},
        {"      12345", 123.45}, {"00000000000", 0},
        {"           ", 0},      {"", 0},
        {"0000001234X", 0},      {"12345678901", 123456789.01},
    };
    for (const auto &c : casi)
        EXPECT_DOUBLE_EQ(ImportoDaTesto(QString::fromLatin1(c.testo)), c.atteso) << c.testo;
}

TEST(RuvelDate, DatesDayMonthYearOrNone)
{
    // Eight digits are day, month and year: 01021950 is 1 February 1950. Empty or blank text is
    // valid and means no date. A day the calendar lacks, a text too short or a letter among the
    // digits is not valid, and gives no date either.
    const struct {
        const char *testo;
        bool valida;
        QDate data;
    } casi[] = {
        {"", true, {}},
        {"        ", true, {}},
        {"01021950", true, {1950, 2, 1}},
        {"31121999", true, {1999, 12, 31}},
        {"31021950", false, {}},
        {"1950", false, {}},
        {"0102195X", false, {}},
    };
    for (const auto &c : casi) {
        // Starts as the opposite of what is expected, so the test fails if DataDaTesto leaves the
        // flag untouched.
        bool valida = !c.valida;
        const std::optional<QDate> data = DataDaTesto(QString::fromLatin1(c.testo), &valida);
        EXPECT_EQ(valida, c.valida) << c.testo;
        // No date is compared as a null QDate, which is what {} gives in the table above.
        EXPECT_EQ(data.value_or(QDate()), c.data) << c.testo;
    }
}

// Keeps one TabelleRuvel for the whole test. A test may read several files in turn into it, and
// references taken to its datasets then show the latest reading.
class RuvelModello4Test : public PracticeSandbox
{
protected:
    // The options are set before the tables are made and the lines read. The tables are made anew
    // at each call, and the tests that loop over cases rely on this: they expect one record after
    // a reading, not the sum of those before.
    void leggi(const QByteArray &contenuto, bool lDivisione = false, int nBase = 0)
    {
        t.lImportaQuote = lDivisione;
        t.nBaseNumerazione = nBase;
        t.CreaTabelleImportazione();
        LeggiRigheModello4(contenuto, t);
    }
    // Reads the current record, so the caller must have placed the dataset on it.
    QString testo(TDataSet &d, const char *campo)
    {
        return d.FieldByName(QLatin1String(campo))->AsString();
    }
    // Leaves the dataset past its last record; First must be called again before single fields are
    // read.
    QStringList colonna(TDataSet &d, const char *campo)
    {
        QStringList out;
        for (d.First(); !d.Eof(); d.Next())
            out << testo(d, campo);
        return out;
    }
    TabelleRuvel t;
};

TEST_F(RuvelModello4Test, APartyWithAllItsColumns)
{
    // Some values must come out changed: the file's number 0007 becomes 1, the first after base 0,
    // sex 1 becomes MASCHILE, and 03041961 becomes 3 April 1961. "Ò" and "Ù" pass through
    // Windows-1252, so they also show that the reader decodes it.
    leggi(LineaModello4("04", {{"tipo", "1"},
                               {"numero", "0007"},
                               {"cognome", "DELL'ORTO"},
                               {"nome", "NICOLÒ ANDREA"},
                               {"ldinas", "CANTÙ"},
                               {"pdinas", "CO"},
                               {"ddinas", "03041961"},
                               {"sesso", "1"},
                               {"calccod", "1"},
                               {"codfis", "DLLNCL61D03B639X"},
                               {"ldires", "COMO"},
                               {"pdires", "CO"},
                               {"idires", "VIA ROMA"},
                               {"ncivico", "12/A"},
                               {"cap", "22100"}}));
    TClientDataSet &s = t.ClientDataSetSOGGETTI;
    ASSERT_EQ(s.RecordCount(), 1);
    s.First();
    // The party's type is expected in two fields, TIPOSOGGETTO and TIPO.
    const std::pair<const char *, const char *> attesi[] = {
        {"TIPOSOGGETTO", "1"},     {"IDUNICO", "1"},      {"COGNOME-RAGSOC", "DELL'ORTO"},
        {"NOME", "NICOLÒ ANDREA"}, {"LDINAS", "CANTÙ"},   {"PDINAS", "CO"},
        {"SESSO", "MASCHILE"},     {"CALCCODICE", "1"},   {"CODFIS", "DLLNCL61D03B639X"},
        {"LDIRES", "COMO"},        {"PDIRES", "CO"},      {"IDIRES", "VIA ROMA"},
        {"NCIVICODIRES", "12/A"},  {"CAPDIRES", "22100"}, {"TIPO", "1"},
    };
    for (const auto &[campo, valore] : attesi)
        EXPECT_EQ(testo(s, campo), QString::fromUtf8(valore)) << campo;
    EXPECT_EQ(s.FieldByName("DDINAS")->AsDate(), QDate(1961, 4, 3));
    // A party just read is already marked for import.
    EXPECT_TRUE(s.FieldByName("IMPORT")->AsBoolean());
}

TEST_F(RuvelModello4Test, ThePartysStateDecidesWhetherAndAsWhatItComes)
{
    // State 2 drops the party, whether its type is 1 or 2. State 1 confirms a party of type 2;
    // without it the party is still read, but its TIPOSOGGETTO stays empty.
    const struct {
        const char *tipo, *stato, *sesso;
        bool presente;
        const char *tipoSoggetto;
    } casi[] = {
        {"1", "", "2", true, "1"},  // an heir
        {"3", "", "", true, "3"},   // another party, sex unknown
        {"2", "1", "1", true, "2"}, // a confirmed renouncing party
        {"2", "", "1", true, ""},   // renouncing without confirmation: no kind
        {"1", "2", "1", false, ""}, // not offered at all
        {"2", "2", "1", false, ""},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.stato);
        leggi(LineaModello4("04", {{"tipo", c.tipo},
                                   {"numero", "1"},
                                   {"cognome", "ROSSI"},
                                   {"sesso", c.sesso},
                                   {"stato", c.stato}}));
        TClientDataSet &s = t.ClientDataSetSOGGETTI;
        ASSERT_EQ(s.RecordCount(), c.presente ? 1 : 0);
        if (!c.presente)
            continue;
        s.First();
        EXPECT_EQ(testo(s, "TIPOSOGGETTO"), c.tipoSoggetto);
        // With an empty sesso the first character is the closing null, which falls to the last
        // branch: an unknown sex is expected as empty text.
        EXPECT_EQ(testo(s, "SESSO"), *c.sesso == '1'   ? "MASCHILE"
                                     : *c.sesso == '2' ? "FEMMINILE"
                                                       : "");
        // The line has no birth date, which is no error and leaves the field null.
        EXPECT_TRUE(s.FieldByName("DDINAS")->IsNull());
    }
}

TEST_F(RuvelModello4Test, PartiesAreNumberedFromTheBaseSkippingThoseNotOffered)
{
    // A record type that is not read, here 01, is passed over and takes no number.
    QByteArray file = "01 INTESTAZIONE IGNORATA\r\n";
    for (const auto &[numero, stato] : std::initializer_list<std::pair<const char *, const char *>>{
             {"0010", ""}, {"0020", "2"}, {"0030", ""}})
        file += LineaModello4("04", {{"tipo", "1"}, {"numero", numero}, {"stato", stato}});
    // With base 41 the file's 10 becomes 42. The 20 is dropped for its state 2 and uses up no
    // number, so 30 becomes 43.
    leggi(file, true, 41);
    EXPECT_EQ(colonna(t.ClientDataSetSOGGETTI, "IDUNICO"), (QStringList{"42", "43"}));
    // NumeroNuovo takes a number as the file writes it, without its zeros, and gives the one the
    // party got here.
    EXPECT_EQ(t.NumeroNuovo(10), 42);
    EXPECT_EQ(t.NumeroNuovo(30), 43);
    EXPECT_EQ(t.NumeroNuovo(20), 20) << "a party not read keeps its number";
}

TEST_F(RuvelModello4Test, TheConsistencyTakesTheFirstOfRoomsSquareAndCubicMetresHectares)
{
    // The first filled column wins: with 5.5 rooms the 120 square metres are not looked at. A
    // hectare is 10000 square metres, so 1.2345 gives 12345 and 0,5, with a comma, 5000. With two
    // points the parts are hectares, ares and centiares: 1.23.45 is 10000 + 2300 + 45 = 12345.
    // Text that is no number is kept as it is, with "ha" behind it.
    const struct {
        const char *vani, *mq, *mc, *ettari, *atteso;
    } casi[] = {
        {"5.5", "120", "", "", "vani 5.5"},
        {"", "120", "300", "", "120 m²"},
        {"", "", "300", "1.2", "300 m³"},
        // A land's hectares become the square metres the practice shows.
        {"", "", "", "1.2345", "12345"},
        {"", "", "", "0,5", "5000"},
        {"", "", "", "1.23.45", "12345"},
        {"", "", "", "1234.0506", "12340506"},
        {"", "", "", "n.d.", "n.d. ha"},
        {"", "", "", "", ""},
    };
    for (const auto &c : casi) {
        // The register stays CF throughout, so the cases differ by their measures alone.
        leggi(LineaModello4("05", {{"catasto", "CF"},
                                   {"vani", c.vani},
                                   {"mq", c.mq},
                                   {"mc", c.mc},
                                   {"ettari", c.ettari}}));
        t.ClientDataSetIMMOBILI.First();
        EXPECT_EQ(testo(t.ClientDataSetIMMOBILI, "CONSISTENZA"), QString::fromUtf8(c.atteso));
    }
}

TEST_F(RuvelModello4Test, TypologyAndReliefOutsideADivisionOnly)
{
    // For land, calval 1 tells farmland from building land; for buildings the category decides. A
    // first home or its appurtenance goes before the cultural relief: the C/6 line has culturale 3
    // and pertinenza 1 and gets PRIMA CASA, while the A/8 line, with culturale alone, gets the
    // other. An unknown register gives neither field, though the line has primacasa 1.
    const struct {
        const char *catasto, *categoria, *calval, *culturale, *primacasa, *pertinenza;
        const char *tipologia, *agevolazioni;
    } casi[] = {
        {"CT", "", "1", "", "", "", "TERRENO AGRICOLO", ""},
        {"CT", "", "", "", "", "", "TERRENO EDIFICABILE", ""},
        {"CF", "A/2", "", "", "1", "1", "IMMOBILE ABITATIVO", "PRIMA CASA"},
        {"CF", "C/6", "", "3", "", "1", "PERTINENZA DI IMMOBILE ABITATIVO", "PRIMA CASA"},
        {"CF", "A/8", "", "3", "", "", "IMMOBILE ABITATIVO DI LUSSO",
         "IMMOBILE CULTURALE VINCOLATO"},
        {"CF", "D/1", "", "", "", "", "IMMOBILE STRUMENTALE", ""},
        {"XX", "A/2", "", "", "1", "", "", ""},
    };
    // The same lines are read twice. In the second round, as a division, both fields must stay
    // empty whatever the columns hold.
    for (const bool lDivisione : {false, true}) {
        for (const auto &c : casi) {
            SCOPED_TRACE(std::string(c.catasto) + " " + c.categoria + (lDivisione ? " div" : ""));
            leggi(LineaModello4("05", {{"catasto", c.catasto},
                                       {"categoria", c.categoria},
                                       {"calval", c.calval},
                                       {"culturale", c.culturale},
                                       {"primacasa", c.primacasa},
                                       {"pertinenza", c.pertinenza}}),
                  lDivisione);
            TClientDataSet &i = t.ClientDataSetIMMOBILI;
            i.First();
            EXPECT_EQ(testo(i, "TIPOLOGIA"), lDivisione ? "" : c.tipologia);
            EXPECT_EQ(testo(i, "AGEVOLAZIONI"), lDivisione ? "" : c.agevolazioni);
        }
    }
}

TEST_F(RuvelModello4Test, APropertysColumnsAndItsDeclaredOrComputedCadastralValue)
{
    // This first line sets neither calval nor primacasa, so its cadastral value is the declared
    // one. note2 is missing on purpose; the last check depends on it.
    const ValoriRiga comune = {{"comune", "CANTÙ"},
                               {"provincia", "CO"},
                               {"catasto", "CF"},
                               {"sezione", "B"},
                               {"zona", "2"},
                               {"foglio", "12"},
                               {"mappale", "400"},
                               {"sub", "3"},
                               {"ubicazione", "VIA ROMA 12 piano T"},
                               {"classe", "3"},
                               {"categoria", "A/2"},
                               {"rendita", "00000100000"},
                               {"divendo", "1"},
                               {"divore", "2"},
                               {"diritto", "PIENA PROPRIETA'"},
                               {"eta", "67"},
                               {"valore", "00012345678"},
                               {"idnota", "4"},
                               {"note1", "prima riga"},
                               {"note3", "terza riga"}};
    // A copy of the map with one key more, and the next adds another to that: the three lines
    // differ in calval and primacasa and in nothing else.
    ValoriRiga calcolato = comune;
    calcolato["calval"] = "1";
    ValoriRiga primaCasa = calcolato;
    primaCasa["primacasa"] = "1";
    leggi(LineaModello4("05", comune) + LineaModello4("05", calcolato) +
          LineaModello4("05", primaCasa));
    TClientDataSet &i = t.ClientDataSetIMMOBILI;
    i.First();
    // NOTE is expected empty although the line has note1 and note3: outside a division the notes
    // are not taken over.
    const std::pair<const char *, const char *> attesi[] = {
        {"COMUNE", "CANTÙ"},
        {"PROVINCIA", "CO"},
        {"CATASTO", "CF"},
        {"SEZIONE", "B"},
        {"ZONA", "2"},
        {"FOGLIO", "12"},
        {"MAPPALE", "400"},
        {"SUB", "3"},
        {"UBICAZIONE", "VIA ROMA 12 piano T"},
        {"CLASSE", "3"},
        {"CATEGORIA", "A/2"},
        {"DIVENDO", "1"},
        {"DIVORE", "2"},
        {"DIRITTO", "PIENA PROPRIETA'"},
        {"ETA", "67"},
        {"IDNOTA", "4"},
        {"NOTE", ""},
    };
    for (const auto &[campo, valore] : attesi)
        EXPECT_EQ(testo(i, campo), QString::fromUtf8(valore)) << campo;
    // Hundredths again: 00000100000 is 1000.00, the income that the computed values below start
    // from.
    EXPECT_DOUBLE_EQ(i.FieldByName("RENDITA")->AsFloat(), 1000.0);
    EXPECT_FALSE(i.FieldByName("CALVALORECATASTALE")->AsBoolean());
    // Without calval the file's own amount stands, 00012345678 read as 123456.78.
    EXPECT_DOUBLE_EQ(i.FieldByName("VALORECATASTALE")->AsFloat(), 123456.78);
    // Half of 1000 x 1.05 x 120; as a first home x 110.
    i.Next();
    // The line still holds the declared amount, but calval 1 has the value computed instead. The
    // half comes from the share, divendo 1 over divore 2.
    EXPECT_TRUE(i.FieldByName("CALVALORECATASTALE")->AsBoolean());
    // 1000 x 1.05 = 1050, x 120 = 126000, halved 63000.
    EXPECT_DOUBLE_EQ(i.FieldByName("VALORECATASTALE")->AsFloat(), 63000.0);
    i.Next();
    // 1050 x 110 = 115500, halved 57750.
    EXPECT_DOUBLE_EQ(i.FieldByName("VALORECATASTALE")->AsFloat(), 57750.0);

    leggi(LineaModello4("05", comune), true);
    t.ClientDataSetIMMOBILI.First();
    // The three note columns are joined by blanks, and the empty note2 keeps its own: hence two
    // blanks between the texts.
    EXPECT_EQ(testo(t.ClientDataSetIMMOBILI, "NOTE"), "prima riga  terza riga");
}

TEST_F(RuvelModello4Test, AMalformedDateShareOrNumberStopsTheReadingNamingItsLine)
{
    // Each line has one bad value, and the message must name the field, quote the text as the file
    // has it and give the line, counted from 1. The 31021950 has the right length but is no day of
    // the calendar.
    const struct {
        const char *tipo;
        ValoriRiga valori;
        const char *messaggio;
    } casi[] = {
        {"04",
         {{"numero", "1"}, {"ddinas", "31021950"}},
         "data di nascita \"31021950\" non valido alla riga 2"},
        {"04", {{"numero", "X1"}}, "numero del soggetto \"X1\" non valido alla riga 2"},
        {"05", {{"divendo", "1/2"}}, "numeratore della quota \"1/2\" non valido alla riga 2"},
        {"05", {{"divore", "due"}}, "denominatore della quota \"due\" non valido alla riga 2"},
        {"13",
         {{"idnota", "1"}, {"soggetto", "1"}, {"divendo", "x"}},
         "numeratore della quota \"x\" non valido alla riga 2"},
    };
    for (const auto &c : casi) {
        try {
            // A good line goes first, so the bad one is the second; this tells a counted line
            // number from a fixed one.
            leggi(LineaModello4("04", {{"numero", "9"}}) + LineaModello4(c.tipo, c.valori));
            // Reached when the reading did not throw; the message shows which case it was.
            ADD_FAILURE() << c.messaggio;
        } catch (const ErroreLetturaRuvel &e) {
            EXPECT_EQ(e.messaggio(), PrefissoLetturaImpossibile + QString::fromUtf8(c.messaggio));
        }
        // After the error no dataset may be left in the middle of a record: one still being
        // inserted or edited would not be in dsBrowse.
        for (TClientDataSet *d :
             {&t.ClientDataSetSOGGETTI, &t.ClientDataSetIMMOBILI, &t.ClientDataSetINTESTANOTE})
            EXPECT_EQ(d->State(), dsBrowse);
    }
}

// Two heirs and a renouncing party (file numbers 5, 6, 8) holding note 3.
QByteArray fileConNote()
{
    QByteArray file;
    for (const auto &[numero, cognome, nome] :
         std::initializer_list<std::tuple<const char *, const char *, const char *>>{
             {"5", "ROSSI", "MARIO"}, {"6", "BIANCHI", ""}, {"8", "VERDI", "ANNA"}})
        file += LineaModello4(
            "04", {{"tipo", "1"}, {"numero", numero}, {"cognome", cognome}, {"nome", nome}});
    // Two properties: the first points to note 3, the second to none, so the holders below must
    // reach the first alone.
    file += LineaModello4("05", {{"catasto", "CF"}, {"categoria", "A/2"}, {"idnota", "3"}});
    file += LineaModello4("05", {{"catasto", "CT"}, {"idnota", ""}});
    file += LineaModello4("12", {{"numero", "3"}});
    // Party 6 comes twice, the second time with a share of 0. Number 9 has no party line in this
    // file, and its right, 999, has no wording in the shares expected below.
    const struct {
        const char *soggetto, *divendo, *divore, *diritto;
    } titolari[] = {
        {"5", "1", "2", "010"}, {"6", "1", "4", "020"}, {"8", "1", "4", "030"},
        {"6", "0", "1", "070"}, {"9", "1", "1", "999"},
    };
    for (const auto &r : titolari)
        file += LineaModello4("13", {{"idnota", "3"},
                                     {"soggetto", r.soggetto},
                                     {"divendo", r.divendo},
                                     {"divore", r.divore},
                                     {"diritto", r.diritto}});
    return file;
}

TEST_F(RuvelModello4Test, InADivisionTheNoteHoldersBecomeTheSharesOfTheProperty)
{
    // Base 10 turns the file's parties 5, 6 and 8 into 11, 12 and 13.
    leggi(fileConNote(), true, 10);
    TClientDataSet &i = t.ClientDataSetIMMOBILI;
    i.First();
    // One line for each holder, in file order: number, numerator, denominator and right, with tabs
    // between them and no line end after the last. Party 6 keeps its two lines, as shares are not
    // merged. The 9 was not read as a party and keeps its number, and its unknown right is left
    // empty.
    EXPECT_EQ(testo(i, "QUOTE"), "11\t1\t2\tPIENA PROPRIETA'\r\n"
                                 "12\t1\t4\tNUDA PROPRIETA'\r\n"
                                 "13\t1\t4\tUSUFRUTTO\r\n"
                                 "12\t0\t1\tUSUFRUTTO\r\n"
                                 "9\t1\t1\t");
    // The text for the reader differs from QUOTE in three ways. The share of 0 is left out; the
    // unknown right is worded as full ownership; and a holder without a party gives an empty name,
    // hence the two blanks before the last bracket. BIANCHI, who has no first name, gets no extra
    // blank.
    EXPECT_EQ(testo(i, "QUOTETESTO"), "ROSSI MARIO (1/2 piena proprietà); BIANCHI (1/4 nuda "
                                      "proprietà); VERDI ANNA (1/4 usufrutto);  (1/1 piena "
                                      "proprietà)");
    i.Next();
    EXPECT_EQ(testo(i, "QUOTE"), "") << "a property without a note";

    // The same file without the division: the notes' holders are there, but neither property gets
    // shares.
    leggi(fileConNote(), false);
    for (i.First(); !i.Eof(); i.Next()) {
        EXPECT_EQ(testo(i, "QUOTE"), "");
        EXPECT_EQ(testo(i, "QUOTETESTO"), "");
    }
}

TEST_F(RuvelModello4Test, AShortLineGivesWhatItHolds)
{
    // The line ends inside the numero column, which starts at 8; the type at 7 is blank and the
    // columns after are missing. The party is read all the same.
    leggi("04     1000");
    ASSERT_EQ(t.ClientDataSetSOGGETTI.RecordCount(), 1);
    EXPECT_TRUE(t.Trovati());
    // Here a bare line feed ends the lines, where LineaModello4 writes CR LF. The 12 line has its
    // type and nothing else.
    leggi("05           ROMA\n12\n");
    EXPECT_EQ(colonna(t.ClientDataSetIMMOBILI, "COMUNE"), QStringList{"ROMA"});
    // A missing note number gives a null field, not 0.
    EXPECT_TRUE(t.ClientDataSetNOTE.FieldByName("IDUNICO")->IsNull());
    // An empty line and an unknown record type give no record and no error. That Trovati is false
    // again also shows that nothing is left from the two readings before.
    leggi("\r\n99 altro\r\n");
    EXPECT_FALSE(t.Trovati());
}

} // namespace
