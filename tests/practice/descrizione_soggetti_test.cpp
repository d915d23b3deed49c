/*
 * Checks the texts written about the parties of a practice: the description of one party, the
 * list, names and gender code of one side, and the town of a party. Constant records hold typical
 * parties, with() derives variants from them, and add() stores them in SOGGETTI. The tests of
 * single parties go through describe(), which empties the table and leaves one row in it. The
 * tests of a side keep two rows with TIPO 1 in place and add rows with TIPO 2, so each result also
 * shows that the sides are kept apart.
 */
#include "practice/texts/descrizione_soggetti.h"

#include "texts_fixture.h"

#include <vector>

namespace
{

using Fields = std::vector<std::pair<const char *, QVariant>>;

// The tax code has 16 characters and is written in groups of 3, 3, 5 and 5: BNC NNA 70C55 Z110X.
// The province EE belongs to a birthplace abroad, and the nationality is written because it is not
// Italian.
const Fields kDonnaEstero = {
    {"TIPO", 1},
    {"NATURA", "PERSONA FISICA"},
    {"COGNOME-RAGSOC", "BIANCHI"},
    {"NOME", "ANNA"},
    {"SESSO", "FEMMINILE"},
    {"LDINAS", "FRANCIA"},
    {"PDINAS", "EE"},
    {"DDINAS", QDate(1970, 3, 15)},
    {"LDIRES", "LA SPEZIA"},
    {"PDIRES", "SP"},
    {"IDIRES", "Via Roma"},
    {"NCIVICODIRES", "5"},
    {"CODFIS", "BNCNNA70C55Z110X"},
    {"NAZIONEDIRES", "FRANCESE"},
};

// This tax code has 15 characters, so it is not split into groups and stays in one piece. The
// Italian nationality adds no words, and with no residence stored the text goes from the birth to
// the tax code.
const Fields kUomo = {
    {"TIPO", 1},
    {"NATURA", "PERSONA FISICA"},
    {"COGNOME-RAGSOC", "ROSSI"},
    {"NOME", "MARIO"},
    {"SESSO", "MASCHILE"},
    {"LDINAS", "GENOVA"},
    {"PDINAS", "GE"},
    {"DDINAS", QDate(1960, 5, 1)},
    {"CODFIS", "RSSMRA60E01D969"},
    {"NAZIONEDIRES", "italiana"},
};

// TIPO 2 already puts the company among the transferees, so the list tests can use it without
// changing the side.
const Fields kSocieta = {
    {"TIPO", 2},
    {"NATURA", "SOCIETA'"},
    {"COGNOME-RAGSOC", "IMMOBILIARE ALFA S.R.L."},
    {"LSEDELEG", "MILANO"},
    {"PSEDELEG", "MI"},
    {"ISEDELEG", "Corso Italia"},
    {"NCIVICOSEDELEG", "10"},
    {"TRIBUNALE", "Milano"},
    {"REGIMP", "MI-123"},
    {"REA", "456789"},
    {"CODFIS", "01234567890"},
    {"PIVA", "01234567890"},
    {"LEGALI", "ROSSI MARIO"},
    {"NOTE", "in persona dell'amministratore unico"},
};

// Takes base by value, so the shared constants stay as they are. A field that base already has
// gets the new value in its old place, and a field it lacks is added at the end. Setting a value
// to "" therefore empties a field rather than removing it.
Fields with(Fields base, const Fields &changes)
{
    for (const auto &[name, value] : changes) {
        bool found = false;
        for (auto &field : base) {
            // The names are plain char pointers, and == would compare addresses instead of text.
            if (qstrcmp(field.first, name) == 0) {
                field.second = value;
                found = true;
            }
        }
        if (!found)
            base.emplace_back(name, value);
    }
    return base;
}

// All flags start as false, so a case names only the ones it turns on. The names in a designated
// initializer must follow the order of declaration here, which is also the order of the arguments
// in describe().
struct Flags {
    bool grassetto = false, indicaEE = false, statoCivile = false, allegaCopia = false,
         datiDocumento = false;
};

class DescrizioneSoggettiTest : public PracticeTexts
{
protected:
    // Fields that are not listed keep what Append gives them, so a case can leave out whatever it
    // does not test.
    void add(const Fields &fields)
    {
        TDataSet &d = p.ClientDataSetSOGGETTI;
        d.Append();
        for (const auto &[name, value] : fields)
            d.FieldByName(QLatin1String(name))->SetAsVariant(value);
        d.Post();
    }
    QString describe(const Fields &fields, Flags f)
    {
        TClientDataSet &d = p.ClientDataSetSOGGETTI;
        // A range set earlier would hide the rows of the other side from IsEmpty and Delete, and
        // they would survive the loop below.
        d.CancelRange();
        while (!d.IsEmpty())
            d.Delete();
        add(fields);
        // No ID is passed, so the single row left in the table is the one described.
        return DescrizioneSoggetto(p, f.grassetto, f.indicaEE, f.statoCivile, f.allegaCopia,
                                   f.datiDocumento);
    }
};

// Starts with a space because it follows "del quale" or "della quale" in the expected texts.
const QString kCopia = QStringLiteral(
    " si allega fotocopia semplice di un documento identificativo in corso di validità");

TEST_F(DescrizioneSoggettiTest, NaturalPersons)
{
    // The number decides whether there are document words at all: the case that empties it gets
    // none. Without the issue date the issuer is left out as well, and only the expiry remains.
    // The participle follows the document, not the person: rilasciato for a passport, rilasciata
    // for an identity card.
    const Fields passaporto = with(kUomo, {{"TIPODOCCCF", "Passaporto"},
                                           {"NUMDOCCCF", "YA1234567"},
                                           {"AUTDOCCCF", "Questura di Genova"},
                                           {"DATADOCCCF", QDate(2019, 4, 1)},
                                           {"DATASCADENZACCF", QDate(2029, 3, 31)}});
    // The first day of a month is written 1°, other days as a plain number, as in "15 marzo 1970".
    const QString rossi = QStringLiteral(
        "ROSSI MARIO, nato a Genova (GE) il giorno 1° maggio 1960, codice fiscale RSSMRA60E01D969");
    // A birthplace with province EE takes "in", an Italian one takes "a". For persons EE itself is
    // written only with indicaEE. SESSO is matched without regard to letter case, so "femminile"
    // gives "nata", while an empty value gives "nato". When both allegaCopia and datiDocumento are
    // set, the words about the copy replace those about the document. NOTE comes last.
    const struct {
        const char *what;
        Fields fields;
        Flags flags;
        QString text;
    } cases[] = {
        {"born abroad, without EE",
         kDonnaEstero,
         {},
         "BIANCHI ANNA, nata in Francia il giorno 15 marzo 1970, residente in La Spezia (SP), Via "
         "Roma n. 5, codice fiscale BNC NNA 70C55 Z110X, di cittadinanza francese"},
        {"born abroad, with EE",
         kDonnaEstero,
         {.indicaEE = true},
         "BIANCHI ANNA, nata in Francia (EE) il giorno 15 marzo 1970, residente in La Spezia (SP), "
         "Via Roma n. 5, codice fiscale BNC NNA 70C55 Z110X, di cittadinanza francese"},
        {"living abroad",
         with(kUomo, {{"LDIRES", "SVIZZERA"}, {"PDIRES", "EE"}}),
         {},
         "ROSSI MARIO, nato a Genova (GE) il giorno 1° maggio 1960, residente in Svizzera, "
         "codice fiscale RSSMRA60E01D969"},
        // Only "FEMMINILE" is a woman, as in the compositions: an empty or
        // an older spelling is written as a man; no document words without
        // DatiDocumento.
        {"empty SESSO",
         with(passaporto, {{"SESSO", ""}, {"LEGALI", "VERDI LUCA"}}),
         {},
         "ROSSI MARIO, nato a Genova (GE) il giorno 1° maggio 1960, codice fiscale "
         "RSSMRA60E01D969, rappresentato da VERDI LUCA"},
        {"SESSO in lower case",
         with(passaporto, {{"SESSO", "femminile"}}),
         {},
         "ROSSI MARIO, nata a Genova (GE) il giorno 1° maggio 1960, codice fiscale "
         "RSSMRA60E01D969"},
        {"passport",
         passaporto,
         {.datiDocumento = true},
         rossi + ", passaporto n. YA1234567 rilasciato da Questura di Genova in data 01/04/2019 "
                 "con scadenza il 31/03/2029"},
        {"identity card without issue date",
         with(passaporto, {{"TIPODOCCCF", "CARTA D'IDENTITÀ"}, {"DATADOCCCF", QVariant()}}),
         {.datiDocumento = true},
         rossi + ", carta d'identità n. YA1234567 con scadenza il 31/03/2029"},
        {"identity card",
         with(passaporto, {{"TIPODOCCCF", "Carta d'identità"}}),
         {.datiDocumento = true},
         rossi + ", carta d'identità n. YA1234567 rilasciata da Questura di Genova in data "
                 "01/04/2019 con scadenza il 31/03/2029"},
        {"document without number",
         with(passaporto, {{"NUMDOCCCF", ""}}),
         {.datiDocumento = true},
         rossi},
        {"attached copy instead of the document",
         with(passaporto, {{"NOTE", "quale erede"}}),
         {.allegaCopia = true, .datiDocumento = true},
         rossi + ", del quale" + kCopia + ", quale erede"},
        {"attached copy, woman",
         kDonnaEstero,
         {.allegaCopia = true},
         "BIANCHI ANNA, nata in Francia il giorno 15 marzo 1970, residente in La Spezia (SP), Via "
         "Roma n. 5, codice fiscale BNC NNA 70C55 Z110X, di cittadinanza francese, della quale" +
             kCopia},
        {"no name, only surname",
         {{"NATURA", "PERSONA FISICA"}, {"COGNOME-RAGSOC", "ROSSI"}},
         {},
         "ROSSI"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(c.fields, c.flags), c.text) << c.what;
}

TEST_F(DescrizioneSoggettiTest, EveryCivilState)
{
    // One stored value covers both sexes, and SESSO picks the form. A value without a form of its
    // own, such as CONVIVENTE, adds nothing, not even a comma.
    const struct {
        const char *value, *female, *male;
    } cases[] = {
        {"CONIUGATO/A COMUNIONE BENI", ", coniugata in regime di comunione dei beni",
         ", coniugato in regime di comunione dei beni"},
        {"CONIUGATO/A SEPARAZIONE BENI", ", coniugata in regime di separazione dei beni",
         ", coniugato in regime di separazione dei beni"},
        {"VEDOVO/A", ", vedova", ", vedovo"},
        {"DIVORZIATO/A", ", divorziata", ", divorziato"},
        {"SEPARATO/A LEGALMENTE", ", separata legalmente dal proprio coniuge",
         ", separato legalmente dal proprio coniuge"},
        {"CELIBE/NUBILE", ", nubile", ", celibe"},
        {"CONVIVENTE", "", ""},
        {"", "", ""},
    };
    // Without birth, residence or tax code the text is just the name, so whatever follows it comes
    // from the civil state.
    const Fields base = {{"NATURA", "PERSONA FISICA"},
                         {"COGNOME-RAGSOC", "NERI"},
                         {"NOME", "ALEX"},
                         {"NAZIONEDIRES", "Italiana"}};
    for (const auto &c : cases) {
        const Fields donna = with(base, {{"SCIVILE", c.value}, {"SESSO", "FEMMINILE"}});
        const Fields uomo = with(base, {{"SCIVILE", c.value}, {"SESSO", "MASCHILE"}});
        EXPECT_EQ(describe(donna, {.statoCivile = true}), QStringLiteral("NERI ALEX") + c.female)
            << c.value;
        EXPECT_EQ(describe(uomo, {.statoCivile = true}), QStringLiteral("NERI ALEX") + c.male)
            << c.value;
        // Without the statoCivile flag the stored value must leave no trace.
        EXPECT_EQ(describe(uomo, {}), QStringLiteral("NERI ALEX")) << c.value;
    }
}

TEST_F(DescrizioneSoggettiTest, Companies)
{
    // The representative has to stay the last part of this text, because one case below removes it
    // by cutting off as many characters as the phrase has.
    const QString alfa = QStringLiteral(
        "IMMOBILIARE ALFA S.R.L., con sede legale in Milano (MI), Corso Italia n. 10, iscritta "
        "presso il Tribunale di Milano, Reg. Imp. MI-123, R.E.A. n. 456789, codice fiscale "
        "01234567890, partita IVA 01234567890, rappresentata da ROSSI MARIO");
    // Kept apart from the rest because the words about the attached copy go between the
    // representative and the notes.
    const QString note = QStringLiteral(", in persona dell'amministratore unico");
    // The copy concerns the representative, so it is written as "del quale" and left out when
    // LEGALI is empty. The office keeps EE even without indicaEE, unlike the places of a person.
    // An empty street drops its number too: 10 is still stored but not written. With an empty
    // NATURA the first name is ignored, as for a company.
    const struct {
        const char *what;
        Fields fields;
        Flags flags;
        QString text;
    } cases[] = {
        // Person-only words never apply; the 11-digit code stays in one piece.
        {"company",
         with(kSocieta,
              {{"SCIVILE", "VEDOVO/A"}, {"TIPODOCCCF", "Passaporto"}, {"NUMDOCCCF", "X1"}}),
         {.indicaEE = true, .statoCivile = true, .datiDocumento = true},
         alfa + note},
        {"attached copy of the representative",
         kSocieta,
         {.allegaCopia = true},
         alfa + ", del quale" + kCopia + note},
        {"no representative, no attached copy",
         with(kSocieta, {{"LEGALI", ""}}),
         {.allegaCopia = true},
         alfa.chopped(QStringLiteral(", rappresentata da ROSSI MARIO").size()) + note},
        {"office abroad keeps its EE",
         with(kSocieta, {{"PSEDELEG", "EE"}, {"ISEDELEG", ""}}),
         {},
         "IMMOBILIARE ALFA S.R.L., con sede legale in Milano (EE), iscritta presso il Tribunale "
         "di Milano, Reg. Imp. MI-123, R.E.A. n. 456789, codice fiscale 01234567890, partita IVA "
         "01234567890, rappresentata da ROSSI MARIO" +
             note},
        {"empty NATURA is a company",
         {{"COGNOME-RAGSOC", "CONDOMINIO AZALEE"}, {"NOME", "X"}, {"CODFIS", "9"}},
         {},
         "CONDOMINIO AZALEE, codice fiscale 9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(c.fields, c.flags), c.text) << c.what;
}

TEST_F(DescrizioneSoggettiTest, RichTextEscapesTheFields)
{
    // Braces and backslashes are RTF control characters. Left unescaped, the \b0 in this surname
    // would end the bold early and the braces would open and close a group.
    const Fields strano =
        with(kUomo, {{"COGNOME-RAGSOC", "ROSSI {\\b0}"}, {"NOTE", "socio}\\par"}, {"CODFIS", ""}});
    EXPECT_EQ(describe(strano, {.grassetto = true, .allegaCopia = true}),
              QStringLiteral("\\b ROSSI \\{\\\\b0\\} MARIO\\b0, nato a Genova (GE) il giorno "
                             "1\\u176\\'b0 maggio 1960, del quale si allega fotocopia semplice di "
                             "un documento identificativo in corso di validit\\u224\\'e0, "
                             "socio\\}\\\\par"));
    // The bold covers the whole name of a company. Emptying LSEDELEG and TRIBUNALE also removes
    // the street and the register numbers, which are still stored.
    EXPECT_EQ(describe(with(kSocieta, {{"COGNOME-RAGSOC", "A{B"},
                                       {"LSEDELEG", ""},
                                       {"TRIBUNALE", ""},
                                       {"LEGALI", ""},
                                       {"NOTE", ""}}),
                       {.grassetto = true}),
              QStringLiteral("\\b A\\{B\\b0, codice fiscale 01234567890, partita IVA 01234567890"));
}

class ElencoSoggettiTest : public DescrizioneSoggettiTest
{
protected:
    void SetUp() override
    {
        DescrizioneSoggettiTest::SetUp();
        // Two transferors that must never show among the transferees.
        add(with(kUomo, {{"COGNOME-RAGSOC", "AAA"}}));
        // The two surnames sort before and after those of the transferees, so a row from the wrong
        // side would show at one end of a list.
        add(with(kDonnaEstero, {{"COGNOME-RAGSOC", "ZZZ"}}));
    }
    // The rows are added out of alphabetical order, so a sorted result comes from the table and
    // not from the order of insertion.
    void addTransferees()
    {
        // Emptying the birthplace drops the province and date of birth too, although both are
        // still stored. With no tax code either, only the name is left.
        add(with(kUomo,
                 {{"TIPO", 2}, {"COGNOME-RAGSOC", "VERDI"}, {"CODFIS", ""}, {"LDINAS", ""}}));
        add(with(kSocieta, {{"COGNOME-RAGSOC", "BETA S.P.A."},
                            {"LSEDELEG", ""},
                            {"TRIBUNALE", ""},
                            {"PIVA", ""},
                            {"LEGALI", ""},
                            {"NOTE", ""}}));
        add({{"TIPO", 2},
             {"NATURA", "PERSONA FISICA"},
             {"COGNOME-RAGSOC", "CONTI"},
             {"NOME", "ELSA"},
             {"SESSO", "FEMMINILE"},
             {"SCIVILE", "CELIBE/NUBILE"}});
    }
};

TEST_F(ElencoSoggettiTest, ListsOfOneSide)
{
    add(with(kUomo, {{"TIPO", 2}, {"COGNOME-RAGSOC", "VERDI"}, {"SCIVILE", "VEDOVO/A"}}));
    // A single party gets the leading dash but no closing mark. The civil state is written
    // although no flag asks for it.
    EXPECT_EQ(ElencoSoggetti(p, true, false, false, false),
              QStringLiteral(" - VERDI MARIO, nato a Genova (GE) il giorno 1° maggio 1960, "
                             "codice fiscale RSSMRA60E01D969, vedovo"));
    addTransferees();
    // The table's order is surname, name, IDUNICO: BETA, CONTI, then the
    // first VERDI before the second.
    const QString plain = ElencoSoggetti(p, true, false, false, false);
    // Entries end with a semicolon, the last but one with "e" and the last with nothing. With four
    // rows that gives two semicolons, one "e" and one bare entry.
    EXPECT_EQ(plain.split(QStringLiteral("\r\n")),
              (QStringList{
                  " - BETA S.P.A., codice fiscale 01234567890;",
                  " - CONTI ELSA, nubile;",
                  " - VERDI MARIO, nato a Genova (GE) il giorno 1° maggio 1960, codice fiscale "
                  "RSSMRA60E01D969, vedovo e",
                  " - VERDI MARIO",
              }));
    // In rich text each entry opens with \pard, and \par takes the place of the line break between
    // entries, so the last one has none.
    EXPECT_EQ(
        ElencoSoggetti(p, true, true, false, false),
        QStringLiteral("\\pard - \\b BETA S.P.A.\\b0, codice fiscale 01234567890;\\par"
                       "\\pard - \\b CONTI ELSA\\b0, nubile;\\par"
                       "\\pard - \\b VERDI MARIO\\b0, nato a Genova (GE) il giorno "
                       "1\\u176\\'b0 maggio 1960, codice fiscale RSSMRA60E01D969, vedovo e\\par"
                       "\\pard - \\b VERDI MARIO\\b0"));
    // The two transferors are separated by a single line break; a row from the other side would
    // add another.
    EXPECT_EQ(ElencoSoggetti(p, false, false, true, false).count(QStringLiteral("\r\n")), 1);
    EXPECT_TRUE(p.ClientDataSetSOGGETTI.Eof());
}

TEST_F(ElencoSoggettiTest, EmptySideGivesNothing)
{
    // The two transferors are in the table, but they must not fill the empty side.
    EXPECT_EQ(ElencoSoggetti(p, true, false, false, true), QString());
    EXPECT_EQ(ElencoSoggetti(p, true, true, false, true), QString());
    EXPECT_EQ(NomiSoggetti(p, true, true), QString());
    // The gender code is never empty: a side without parties counts as masculine singular.
    EXPECT_EQ(GenereSoggetti(p, true), QStringLiteral("SM"));
}

TEST_F(ElencoSoggettiTest, NamesOfOneSide)
{
    // The second argument picks the side, true for the transferees. The third picks the
    // separators: commas with "e" before the last name, or dashes throughout.
    EXPECT_EQ(NomiSoggetti(p, false, true), QStringLiteral("AAA MARIO e ZZZ ANNA"));
    EXPECT_EQ(NomiSoggetti(p, false, false), QStringLiteral("AAA MARIO - ZZZ ANNA"));
    addTransferees();
    EXPECT_EQ(NomiSoggetti(p, true, true), QStringLiteral("BETA S.P.A., CONTI ELSA e VERDI MARIO"));
    EXPECT_EQ(NomiSoggetti(p, true, false),
              QStringLiteral("BETA S.P.A. - CONTI ELSA - VERDI MARIO"));
}

TEST_F(ElencoSoggettiTest, GenderOfOneSide)
{
    // The first letter tells one party from several, the second is F only when every party is a
    // woman. One company or one man among them is enough for M, so a woman and a company give PM.
    const struct {
        std::vector<const char *> sexes; // nullptr: a company
        const char *code;
    } cases[] = {
        {{}, "SM"},
        {{"MASCHILE"}, "SM"},
        {{"FEMMINILE"}, "SF"},
        {{""}, "SM"}, // an empty SESSO counts as male here
        {{nullptr}, "SM"},
        {{"FEMMINILE", "FEMMINILE"}, "PF"},
        {{"FEMMINILE", nullptr}, "PM"},
        {{"MASCHILE", "FEMMINILE", "FEMMINILE"}, "PM"},
    };
    for (const auto &c : cases) {
        TClientDataSet &d = p.ClientDataSetSOGGETTI;
        // Limits the table to TIPO 2, so the loop below deletes only the transferees of the
        // previous case and the two transferors stay for the final check.
        d.SetRange({2}, {2});
        while (!d.IsEmpty())
            d.Delete();
        for (const char *sesso : c.sexes)
            add(sesso ? Fields{{"TIPO", 2}, {"NATURA", "PERSONA FISICA"}, {"SESSO", sesso}}
                      : Fields{{"TIPO", 2}, {"NATURA", "SOCIETA'"}});
        EXPECT_EQ(GenereSoggetti(p, true), QLatin1String(c.code)) << c.sexes.size();
    }
    // The man and the woman added in SetUp are still there after all the deletions, and together
    // they give PM.
    EXPECT_EQ(GenereSoggetti(p, false), QStringLiteral("PM"));
}

TEST_F(DescrizioneSoggettiTest, TownOfAParty)
{
    // The registered office comes before the residence. A province in brackets and a final full
    // stop are cut off, and a letter after an apostrophe is capitalised too, as in Nell'Emilia.
    const struct {
        const char *sede, *residenza, *town;
    } cases[] = {
        {"MILANO (MI).", "GENOVA", "Milano"},
        {"", "reggio nell'emilia.", "Reggio Nell'Emilia"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        // Called only to leave this one row in the table, with the cursor on it; the description
        // it returns is not used.
        describe({{"LSEDELEG", c.sede}, {"LDIRES", c.residenza}}, {});
        EXPECT_EQ(LuogoSoggetto(p.ClientDataSetSOGGETTI), QLatin1String(c.town)) << c.residenza;
    }
}

} // namespace
