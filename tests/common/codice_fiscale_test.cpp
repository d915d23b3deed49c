/*
 * Runs the calculator of the Italian personal code through complete, partial and ambiguous
 * personal data, and checks the sixteen characters it builds, the date it keeps, its validity flag
 * and the messages it shows. The fixture puts a scripted dialog service in place of real windows
 * and holds a small municipalities table, which the calculator reads through a plain pointer. Most
 * tests feed a Persona to calcola(), which fills a new calculator and returns its code. The others
 * keep one calculator and change a single input between calculations, to see that the result
 * follows it.
 */
#include "common/codice_fiscale.h"
#include "routine_test_print.h"

#include "platform/data/client_dataset.h"
#include "platform/ui/scripted_dialog_service.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{

// The municipalities table as the main window holds it.
std::unique_ptr<TClientDataSet> comuniDiProva()
{
    // This table has neither a province nor a suppressed column, so the lookup must work with the
    // name and the code alone. Names are in capitals, as the tests of mixed-case birthplaces need.
    auto comuni = std::make_unique<TClientDataSet>();
    comuni->FieldDefs.Add("COMUNE", ftString, 40);
    comuni->FieldDefs.Add("CODICE", ftString, 4);
    comuni->CreateDataSet();
    for (const auto &[comune, codice] :
         {std::pair{"MILANO", "F205"}, std::pair{"ROMA", "H501"}, std::pair{"FORLÌ", "D704"},
          std::pair{"REGGIO NELL'EMILIA", "H223"}}) {
        comuni->Append();
        comuni->FieldByName("COMUNE")->SetAsString(QString::fromUtf8(comune));
        comuni->FieldByName("CODICE")->SetAsString(codice);
        comuni->Post();
    }
    return comuni;
}

// The raw input of one calculation. The strings are UTF-8 and may be empty, which stands for a
// part not filled in.
struct Persona {
    const char *cognome;
    const char *nome;
    const char *nascita;
    const char *sesso;
    const char *luogo;
};

class CodiceFiscaleTest : public testing::Test
{
protected:
    // The guard refers to the script, so the script is declared first: members are destroyed in
    // reverse order and the guard goes before what it refers to.
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    std::unique_ptr<TClientDataSet> comuni = comuniDiProva();

    // Uses a new calculator for every call, so no part of one case can leak into the next. Also
    // checks that the code returned is the one the object keeps.
    QString calcola(const Persona &p)
    {
        TCodiceFiscale cf;
        cf.SetDataSetCOMUNI(comuni.get());
        cf.SetCognome(QString::fromUtf8(p.cognome));
        cf.SetNome(QString::fromUtf8(p.nome));
        cf.SetDatadiNascita(p.nascita);
        cf.SetSesso(p.sesso);
        cf.SetLuogodiNascita(QString::fromUtf8(p.luogo));
        const QString codice = cf.Calcola();
        EXPECT_EQ(cf.CodiceFiscale(), codice);
        return codice;
    }
};

TEST_F(CodiceFiscaleTest, CompleteCodes)
{
    // For a woman 40 is added to the day, so 15 becomes 55. The check letter follows: the tens
    // digit of the day stands in an even position, where a digit counts at face value, so going
    // from 1 to 5 adds 4 and moves K to O.
    const struct {
        Persona persona;
        const char *codice;
    } cases[] = {
        {{"ROSSI", "MARIO", "15/03/1970", "MASCHILE", "ROMA"}, "RSSMRA70C15H501K"},
        {{"ROSSI", "MARIO", "15/03/1970", "FEMMINILE", "ROMA"}, "RSSMRA70C55H501O"},
        // Case and leading blanks of every part do not matter.
        {{"  rossi", " Mario", "15/3/1970", "maschile", "  Roma"}, "RSSMRA70C15H501K"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codice);
        EXPECT_EQ(calcola(c.persona), c.codice);
    }
    // Complete data must give a code without asking the user anything.
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(CodiceFiscaleTest, LettersOfSurnameAndName)
{
    // Consonants come first, then vowels, then X up to three letters: LUCA gives L, C and then U,
    // while IA has no consonant and gives IAX. A first name with four or more consonants skips the
    // second: GIANFRANCO has G, N, F, R, and so on, and gives GFR. A surname simply takes its
    // first three.
    const struct {
        const char *cognome;
        const char *nome;
        const char *lettere; // the first six characters
    } cases[] = {
        {"D'ANGELO", "MARIO", "DNGMRA"},
        {"DE LUCA", "GIANFRANCO", "DLCGFR"}, // inner blanks skipped; 1st, 3rd, 4th consonant
        {"NOÈ", "IA", "NOXIAX"},             // an accented vowel is no letter
        {"FO", "LUCA", "FOXLCU"},
        {"NG", "ADA", "NGXDAA"},
        {"OIA", "EO", "OIAEOX"},
        {"BELLI", "ALBERTO", "BLLLRT"}, // four consonants: L, B, R, T gives LRT
        {"ROSSI", "ANNA", "RSSNNA"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cognome);
        const QString codice = calcola({c.cognome, c.nome, "01/01/1980", "MASCHILE", "ROMA"});
        EXPECT_EQ(codice.left(6), QString::fromUtf8(c.lettere));
        // Padding with X keeps a short name complete, so the code has its full length and a real
        // check letter at the end.
        EXPECT_EQ(codice.size(), 16);
        EXPECT_NE(codice.back(), u' ');
    }
}

TEST_F(CodiceFiscaleTest, IncompleteCodesKeepBlanksAndEndWithOne)
{
    // A part that can't be worked out keeps its width in blanks, so the parts after it stay in
    // their columns: without a date, year, month and day leave five blanks before H501. An unknown
    // sex blanks the day alone, because the day depends on it. A one-letter surname counts as
    // missing and isn't padded with X.
    const struct {
        Persona persona;
        const char *codice;
    } cases[] = {
        {{"R", "MARIO", "15/03/1970", "MASCHILE", "ROMA"}, "   MRA70C15H501 "},
        {{"ROSSI", "", "15/03/1970", "MASCHILE", "ROMA"}, "RSS   70C15H501 "},
        {{"ROSSI", "MARIO", "", "MASCHILE", "ROMA"}, "RSSMRA     H501 "},
        {{"ROSSI", "MARIO", "15/03/1970", "ALTRO", "ROMA"}, "RSSMRA70C  H501 "},
        {{"ROSSI", "MARIO", "15/03/1970", "MASCHILE", "ATLANTIDE"}, "RSSMRA70C15     "},
        {{"ROSSI", "MARIO", "15/03/1970", "MASCHILE", ""}, "RSSMRA70C15     "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codice);
        const QString codice = calcola(c.persona);
        EXPECT_EQ(codice, c.codice);
        // What the practice macro tests before writing the code.
        EXPECT_LT(codice.trimmed().size(), 16);
    }
}

TEST_F(CodiceFiscaleTest, BirthplaceIsLookedUpWithoutRegardToCase)
{
    TCodiceFiscale cf;
    cf.SetCognome("ROSSI");
    cf.SetNome("MARIO");
    cf.SetDatadiNascita("15/03/1970");
    cf.SetSesso("MASCHILE");
    cf.SetLuogodiNascita("Forlì");
    // The municipality code starts at index 11, after three letters of surname, three of name, two
    // digits of year, one letter of month and two digits of day.
    EXPECT_EQ(cf.Calcola().mid(11, 4), "    "); // no table yet
    EXPECT_EQ(cf.CodiceComune(), "    ");
    // The same object must look the place up again once it has a table, and not keep the blanks of
    // the earlier calculation.
    cf.SetDataSetCOMUNI(comuni.get());
    EXPECT_EQ(cf.Calcola().mid(11, 4), "D704");
    EXPECT_EQ(cf.CodiceComune(), "D704");
    cf.SetLuogodiNascita("Reggio nell'Emilia");
    EXPECT_EQ(cf.Calcola().mid(11, 4), "H223");
}

// Castro exists in the provinces of Bergamo and Lecce: the birth province
// decides, and without it the code is not guessed from the table's order.
TEST_F(CodiceFiscaleTest, BirthProvinceChoosesAmongHomonymMunicipalities)
{
    TClientDataSet omonimi;
    omonimi.FieldDefs.Add("COMUNE", ftWideString, 40);
    omonimi.FieldDefs.Add("CODICE", ftWideString, 4);
    omonimi.FieldDefs.Add("PROVINCIA", ftWideString, 2);
    omonimi.FieldDefs.Add("SOPPRESSO", ftBoolean);
    omonimi.CreateDataSet();
    for (const auto &[codice, provincia] : {std::pair{"C337", "BG"}, std::pair{"M261", "LE"}}) {
        omonimi.Append();
        omonimi.FieldByName("COMUNE")->SetAsString("Castro");
        omonimi.FieldByName("CODICE")->SetAsString(codice);
        omonimi.FieldByName("PROVINCIA")->SetAsString(provincia);
        // Neither row is suppressed, so nothing but the province can tell them apart.
        omonimi.FieldByName("SOPPRESSO")->SetAsBoolean(false);
        omonimi.Post();
    }
    TCodiceFiscale cf;
    cf.SetDataSetCOMUNI(&omonimi);
    cf.SetCognome("ROSSI");
    cf.SetNome("MARIO");
    cf.SetDatadiNascita("15/03/1970");
    cf.SetSesso("MASCHILE");
    cf.SetLuogodiNascita("Castro");

    // LE selects the second row and BG the first, so a lookup that took either the first or the
    // last match would fail one of the two checks.
    cf.SetProvinciadiNascita("LE");
    EXPECT_EQ(cf.Calcola().mid(11, 4), "M261");
    cf.SetProvinciadiNascita("BG");
    EXPECT_EQ(cf.Calcola().mid(11, 4), "C337");
    EXPECT_TRUE(script.asked().isEmpty());

    // Without the province the place stays blank and the code incomplete. The single message names
    // the provinces to choose from; none was shown before, so it belongs to this calculation.
    cf.SetProvinciadiNascita("");
    const QString codice = cf.Calcola();
    EXPECT_EQ(codice.mid(11, 4), "    ");
    EXPECT_EQ(cf.CodiceComune(), "    ");
    EXPECT_LT(codice.trimmed().size(), 16);
    ASSERT_EQ(script.messages().size(), 1);
    const platform::MessageRequest shown = script.messages().first().message;
    EXPECT_EQ(shown.kind, platform::MessageKind::Information);
    EXPECT_EQ(shown.text, "Il luogo di nascita Castro corrisponde a più comuni o stati (BG, LE): "
                          "indicare la provincia di nascita per calcolare il codice fiscale.");
}

TEST_F(CodiceFiscaleTest, BirthDateIsNormalisedOrRefused)
{
    TCodiceFiscale cf;
    // The state of a new object: no date, no code, and Valido() true before anything has been
    // verified.
    EXPECT_EQ(cf.Versione(), "1.08a");
    EXPECT_EQ(cf.Sesso(), "Femminile");
    EXPECT_EQ(cf.DatadiNascita(), "");
    EXPECT_EQ(cf.CodiceFiscale(), "");
    EXPECT_TRUE(cf.Valido());

    cf.SetDatadiNascita("1/3/1970");
    EXPECT_EQ(cf.DatadiNascita(), "01/03/1970");
    EXPECT_TRUE(script.asked().isEmpty());

    // 31 February doesn't exist. The refusal clears the earlier date, so a wrong entry can't leave
    // the old birth date in use.
    cf.SetDatadiNascita("31/02/1970");
    EXPECT_EQ(cf.DatadiNascita(), "");
    ASSERT_EQ(script.messages().size(), 1);
    const platform::MessageRequest shown = script.messages().first().message;
    EXPECT_EQ(shown.text, "Data non valida");
    EXPECT_EQ(shown.kind, platform::MessageKind::Error);
    EXPECT_EQ(shown.buttons, QList<platform::Button>({platform::Button::OK}));

    // A valid date is set first, so that the empty text has something to clear.
    cf.SetDatadiNascita("01/03/1970");
    cf.SetDatadiNascita("");
    EXPECT_EQ(cf.DatadiNascita(), "");
}

TEST_F(CodiceFiscaleTest, VerificaChecksTheLastCharacter)
{
    TCodiceFiscale cf;
    cf.SetCodiceFiscale("RSSMRA70C15H501K");
    cf.Verifica();
    EXPECT_TRUE(cf.Valido());
    // Differs from the right code in the last letter alone, so the check letter decides the
    // result.
    cf.SetCodiceFiscale("RSSMRA70C15H501J");
    cf.Verifica();
    EXPECT_FALSE(cf.Valido());
    cf.SetCodiceFiscale("");
    cf.Verifica();
    EXPECT_FALSE(cf.Valido());
    // A right code after two wrong ones: Verifica() must set the flag back to true, not just lower
    // it.
    cf.SetCodiceFiscale("RSSMRA70C55H501O");
    cf.Verifica();
    EXPECT_TRUE(cf.Valido());
}

} // namespace
