/*
 * Checks the text helpers for composed documents: letter case, place names, placeholders and
 * descriptions of joined parcels. They are tried on tables of input and expected text, with
 * accented letters read as UTF-8.
 */
#include "common/maiuscole.h"
#include "common/testi_composti.h"
#include "routine_test_print.h"

#include <gtest/gtest.h>

namespace
{

// Minuscolo, in spite of its name, also capitalises each word. It differs from MaiuscolaIniziale
// in two cases: it starts a new word after a hyphen, and it raises an accented first letter, so
// "àrea" becomes "Àrea" with it and stays as it is with the other.
TEST(Maiuscole, CaseConversionsKnowTheAccentedVowels)
{
    const struct {
        const char *text;
        const char *upper;
        const char *capitals;       // MaiuscolaIniziale
        const char *capitalsHyphen; // Minuscolo
    } cases[] = {
        {"CITTÀ DELL'ORTO", "CITTÀ DELL'ORTO", "Città Dell'Orto", "Città Dell'Orto"},
        {"perché è così", "PERCHÉ È COSÌ", "Perché È Così", "Perché È Così"},
        {"FORLÌ", "FORLÌ", "Forlì", "Forlì"},
        {"EMILIA-ROMAGNA", "EMILIA-ROMAGNA", "Emilia-romagna", "Emilia-Romagna"},
        {"  doppio  spazio", "  DOPPIO  SPAZIO", "  Doppio  Spazio", "  Doppio  Spazio"},
        {"d''angelo", "D''ANGELO", "D''Angelo", "D''Angelo"},
        {"àrea", "ÀREA", "àrea", "Àrea"},
        {"", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Maiuscolo(text), QString::fromUtf8(c.upper));
        EXPECT_EQ(MaiuscolaIniziale(text), QString::fromUtf8(c.capitals));
        EXPECT_EQ(Minuscolo(text), QString::fromUtf8(c.capitalsHyphen));
    }
}

// Everything from the opening bracket on is dropped, not just the province: "Reggio (RE)
// nell'Emilia" gives "Reggio", and "(XX)" leaves nothing.
TEST(PulisciNomeLuogo, DropsFinalPointAndProvince)
{
    const struct {
        const char *text;
        const char *clean;
    } cases[] = {
        {"La Spezia (SP).", "La Spezia"},      {"Roma.", "Roma"}, {"Roma", "Roma"},
        {"Reggio (RE) nell'Emilia", "Reggio"}, {"(XX)", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PulisciNomeLuogo(QString::fromUtf8(c.text)), QString::fromUtf8(c.clean));
    }
}

// The last argument is a prefix set before each inserted value. With an empty value neither is
// written and the placeholder stays in the text.
TEST(SostituisciSeValorizzato, ReplacesEveryPlaceholderOnlyWithAValue)
{
    EXPECT_EQ(SostituisciSeValorizzato("nato a [L] il", "[L]", "Roma", ""), "nato a Roma il");
    EXPECT_EQ(SostituisciSeValorizzato("x[P]y[P]", "[P]", "1", "n. "), "xn. 1yn. 1");
    EXPECT_EQ(SostituisciSeValorizzato("nato a [L] il", "[L]", "", "a "), "nato a [L] il");
}

// Each line is a parcel with tab-separated sheet, parcel and sub; missing parts are left out.
// Lines without a value are skipped before counting, so three rows with an empty one between still
// give the plural, commas and a final "e".
TEST(DescrizioneGraffati, NamesOneOrSeveralJoinedParcels)
{
    const struct {
        const char *joined;
        const char *sentence;
    } cases[] = {
        {"12\t345\t6\r\n12\t346\t",
         "graffata alle particelle foglio 12/345 sub. 6 e foglio 12/346"},
        {"12\t345\t", "graffata alla particella foglio 12/345"},
        {"\t345\t6", "graffata alla particella 345 sub. 6"},
        {"12", "graffata alla particella foglio 12"},
        {"\t\t7", "graffata alla particella sub. 7"},
        {"1\t2\t\r\n\t\t\r\n3\t4\t5\r\n6\t7",
         "graffata alle particelle foglio 1/2, foglio 3/4 sub. 5 e foglio 6/7"},
        {"\t\t\r\n", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        // Names the failing row by its input, as the loop has a single expectation.
        SCOPED_TRACE(c.joined);
        EXPECT_EQ(DescrizioneGraffati(QString::fromUtf8(c.joined)), QString::fromUtf8(c.sentence));
    }
}

} // namespace
