/*
 * Checks how findMunicipality turns a name and an optional province into one municipality code, or
 * reports the name as ambiguous or unknown. Most tests search a small table built in memory by
 * omonimi, whose rows cover the ways a name can be shared; one repeats the search on the shipped
 * table. The lookup works on the caller's own dataset, so its current record must survive the
 * call.
 */
#include "common/ricerca_comune.h"

#include "platform/data/client_dataset.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{

// Places that share a name as the shipped table holds them: in two
// provinces, as a municipality and a foreign state, as a municipality and
// the suppressed one it replaced, and only as suppressed places.
std::unique_ptr<TClientDataSet> omonimi()
{
    auto comuni = std::make_unique<TClientDataSet>();
    // The fields have to be defined before CreateDataSet, which builds the empty table from them.
    comuni->FieldDefs.Add("COMUNE", ftWideString, 40);
    comuni->FieldDefs.Add("CODICE", ftWideString, 4);
    comuni->FieldDefs.Add("PROVINCIA", ftWideString, 2);
    comuni->FieldDefs.Add("SOPPRESSO", ftBoolean);
    comuni->CreateDataSet();
    // Row order matters to the test that expects Roma at row 8, the ninth entry counted from zero.
    const struct {
        const char *comune, *codice, *provincia;
        bool soppresso;
    } righe[] = {
        {"Bellagio", "A744", "CO", true}, {"Bellagio", "M335", "CO", false},
        {"Castro", "C337", "BG", false},  {"Castro", "M261", "LE", false},
        {"Forno", "D722", "NO", true},    {"Forno", "D723", "TN", true},
        {"Palau", "G258", "SS", false},   {"Palau", "Z734", "EE", false},
        {"Roma", "H501", "RM", false},
    };
    for (const auto &r : righe) {
        comuni->Append();
        comuni->FieldByName("COMUNE")->SetAsString(r.comune);
        comuni->FieldByName("CODICE")->SetAsString(r.codice);
        comuni->FieldByName("PROVINCIA")->SetAsString(r.provincia);
        comuni->FieldByName("SOPPRESSO")->SetAsBoolean(r.soppresso);
        comuni->Post();
    }
    return comuni;
}

TEST(FindMunicipality, TheProvinceChoosesAmongPlacesOfOneName)
{
    auto comuni = omonimi();
    // Name and province are matched without regard to case, and blanks around the name are
    // ignored. Both Bellagio rows are in CO, so only the suppressed flag can separate them. Both
    // Forno rows are suppressed, so neither wins on that ground and the province has to decide.
    const struct {
        const char *name, *province;
        MunicipalityMatch::Outcome outcome;
        const char *code;
    } cases[] = {
        {"Castro", "LE", MunicipalityMatch::Found, "M261"},
        {" castro ", "bg", MunicipalityMatch::Found, "C337"},
        {"Castro", "", MunicipalityMatch::Ambiguous, ""},
        // A province none of them has does not choose either.
        {"Castro", "MI", MunicipalityMatch::Ambiguous, ""},
        {"Palau", "EE", MunicipalityMatch::Found, "Z734"},
        {"Palau", "SS", MunicipalityMatch::Found, "G258"},
        {"Palau", "", MunicipalityMatch::Ambiguous, ""},
        // The place that exists wins over the one it replaced.
        {"Bellagio", "", MunicipalityMatch::Found, "M335"},
        {"Forno", "TN", MunicipalityMatch::Found, "D723"},
        {"Forno", "", MunicipalityMatch::Ambiguous, ""},
        // A single place is found whatever the province says.
        {"ROMA", "", MunicipalityMatch::Found, "H501"},
        {"Roma", "XX", MunicipalityMatch::Found, "H501"},
        {"Atlantide", "", MunicipalityMatch::NotFound, ""},
        {"", "RM", MunicipalityMatch::NotFound, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.province);
        const MunicipalityMatch m = findMunicipality(*comuni, c.name, c.province);
        EXPECT_EQ(m.outcome, c.outcome);
        // The code is expected to be empty whenever the outcome is not Found.
        EXPECT_EQ(m.code, QString::fromLatin1(c.code));
    }
    // An ambiguous result also carries the provinces to choose from, compared here as an ordered
    // list.
    EXPECT_EQ(findMunicipality(*comuni, "Castro").provinces, QStringList({"BG", "LE"}));
    EXPECT_EQ(findMunicipality(*comuni, "Forno").provinces, QStringList({"NO", "TN"}));
}

TEST(FindMunicipality, LeavesTheCurrentRecordWhereItWas)
{
    auto comuni = omonimi();
    // Record 3 is a Castro, away from the Roma row being searched for, so a lookup that moved the
    // dataset would be noticed.
    comuni->SetRecNo(3);
    const MunicipalityMatch m = findMunicipality(*comuni, "Roma", "RM");
    EXPECT_EQ(m.row, 8);
    EXPECT_EQ(comuni->RecNo(), 3);
}

// Every name the shipped table gives to more than one existing place.
TEST(FindMunicipality, ShippedTableHomonymsNeedTheirProvince)
{
    TClientDataSet comuni;
    comuni.LoadFromFile(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system/COMUNI.CDS"));
    const struct {
        const char *name, *first, *second;
    } cases[] = {
        {"Castro", "BG", "LE"},     {"Livo", "CO", "TN"},   {"Palau", "SS", "EE"},
        {"Peglio", "CO", "PU"},     {"Samone", "TN", "TO"}, {"San Teodoro", "ME", "SS"},
        {"Sant'Elena", "PD", "EE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findMunicipality(comuni, c.name).outcome, MunicipalityMatch::Ambiguous);
        const MunicipalityMatch a = findMunicipality(comuni, c.name, c.first);
        const MunicipalityMatch b = findMunicipality(comuni, c.name, c.second);
        EXPECT_EQ(a.outcome, MunicipalityMatch::Found);
        EXPECT_EQ(b.outcome, MunicipalityMatch::Found);
        // Different codes prove that the province really selects a row, rather than both searches
        // ending on the same one.
        EXPECT_NE(a.code, b.code);
    }
    // Bellagio is not among the cases above because a suppressed namesake does not make a name
    // ambiguous.
    EXPECT_EQ(findMunicipality(comuni, "Bellagio").code, "M335");
}

} // namespace
