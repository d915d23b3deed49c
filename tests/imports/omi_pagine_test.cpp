/*
 * Checks how a semester key becomes paths and a site parameter, and how the site's HTML becomes
 * zones, quotations and a dialog outcome. The page readers are fed strings, so these tests need no
 * network. Result pages come from resultPage, which wraps the rows built by row, and a case
 * changes just the label or cells it is about. Unusable input is expected to give an empty vector
 * or optional, or to lose the row concerned, without an exception.
 */
#include "imports/omi/omi_pagine.h"

#include "common/global_settings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Both semesters are covered because the parameter drops the dot and the leading zero of the
// semester: "2024.02" becomes "20242", not "202402".
TEST(SemestreOmiTest, TheKeyGivesFolderFileAndSiteParameter)
{
    QTemporaryDir dir;
    // The expected paths are built from these two globals, so they must be set before the
    // functions are called. Neither folder is created, as the test compares path strings only.
    SystemPath = dir.filePath("system");
    CommonPath = dir.filePath("comune");
    const struct {
        const char *key, *yearSemester, *parameter;
    } cases[] = {
        {"ZONE2013.01.CDS", "2013.01", "20131"},
        {"ZONE2024.02.CDS", "2024.02", "20242"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(AnnoSemestreOmi(c.key), c.yearSemester);
        EXPECT_EQ(ParametroSemestreOmi(c.key), c.parameter);
        // The folder hangs from CommonPath and carries the semester, while the zone file hangs
        // from SystemPath and keeps the whole key, extension included.
        EXPECT_EQ(CartellaSemestreOmi(c.key),
                  QDir(CommonPath).filePath(QStringLiteral("OMI.") + c.yearSemester));
        EXPECT_EQ(FileZoneOmi(c.key), QDir(SystemPath).filePath(QStringLiteral("OMI/") + c.key));
    }
}

TEST(LeggiZoneOmiTest, TheOptionsOfTheZoneSelectAreReadInOrder)
{
    // Options stand before, inside and after the wanted select, so a reader that took every option
    // on the page would return five entries instead of three. The extra id attribute and the line
    // breaks between options must not disturb it.
    const QString page =
        QStringLiteral("<select name=\"altro\"><option value=\"X9\">Non una zona</option></select>"
                       "<select name=\"linkzona\" id=\"z\">\r\n"
                       "<option value=\"B1\">B1 - CENTRO STORICO</option>\r\n"
                       "<option value=\"C2\">C2 - SEMICENTRALE/VIA ROMA</option>"
                       "<option value=\"\"></option>"
                       "</select><option value=\"D3\">dopo la lista</option>");
    const std::vector<ZonaOmi> zones = LeggiZoneOmi(page);
    ASSERT_EQ(zones.size(), 3u);
    EXPECT_EQ(zones[0].codice, "B1");
    EXPECT_EQ(zones[0].descrizione, "B1 - CENTRO STORICO");
    EXPECT_EQ(zones[1].codice, "C2");
    EXPECT_EQ(zones[1].descrizione, "C2 - SEMICENTRALE/VIA ROMA");
    // An option with an empty value still counts as an entry, so callers can meet a zone without a
    // code.
    EXPECT_EQ(zones[2].codice, "");
}

TEST(LeggiZoneOmiTest, PagesWithoutTheSelectOrCutShortGiveWhatIsWhole)
{
    EXPECT_TRUE(LeggiZoneOmi("").empty());
    EXPECT_TRUE(LeggiZoneOmi("<html>Servizio non disponibile</html>").empty());
    // The text breaks off inside the second option's description. B1 is closed and is kept; C2 has
    // no closing tag and is dropped rather than returned with half a description.
    const std::vector<ZonaOmi> cut = LeggiZoneOmi(
        "<select name=\"linkzona\"><option value=\"B1\">Centro</option><option value=\"C2\">Peri");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].codice, "B1");
    EXPECT_TRUE(LeggiZoneOmi("<select name=\"linkzona\"><option value=\"B1").empty());
}

// A result page as the site writes it: the destination label, then the
// quotation table with the row markers the reader strips.
QString resultPage(const QString &destination, const QString &rows)
{
    // The second table holds a Box row with the same cell class, which must stay out of the
    // results: reading has to stop at the end of the first table. The two-argument arg fills both
    // places in one pass, so a percent sign in the label cannot take the rows.
    return QStringLiteral("<html><body><p><strong>Destinazione: </strong>"
                          "<span class=\"green\">%1</span><br></p>\r\n"
                          "<table class=\"ossimm\"><thead><tr>"
                          "<th class=\"ossimmout\" rowspan=\"2\">Tipologia</th>"
                          "<th>Stato conservativo</th></tr></thead><tbody>\r\n%2"
                          "</tbody></table><table class=\"altro\"><tr><td class=\"sin\">"
                          "Box</td><td>Normale</td><td>1</td><td>2</td></tr></table>"
                          "</body></html>")
        .arg(destination, rows);
}

QString row(const QString &typology, const QString &state, const QString &min, const QString &max,
            const QString &marker = QStringLiteral("<tr class=\"even\">"))
{
    // The arg call binds to the literal alone, so the marker is put in front unchanged. The fifth
    // cell is an extra amount that must not be taken for the minimum or maximum.
    return marker + QStringLiteral("<td class=\"sin\">%1</td>\r\n\t<td class=\"center\">%2</td>"
                                   "<td class=\"dx\" headers=\"vm vmmin\">%3</td>"
                                   "<td class=\"dx\" headers=\"vm vmmax\">%4</td>"
                                   "<td class=\"dx\" headers=\"vl vlmax\">5,2</td></tr>\r\n")
                        .arg(typology, state, min, max);
}

TEST(LeggiValoriOmiTest, TheRowsOfTheTableBecomeQuotationsOfTheZone)
{
    // Three different row openings are used, so the reader cannot depend on one form of the tr
    // tag. The dot separates thousands: "1.200" must become 1200.
    const QString rows = row("Abitazioni civili", "Normale", "1.200", "1.650") +
                         row("Box", "", "800", "1.000", "<tr nodeindex=\"5\">") +
                         row("ABITAZIONI DI TIPO ECONOMICO", "Ottimo", "950", "1.300", "<tr>");
    const std::vector<ValoreOmi> values = LeggiValoriOmi(resultPage("Residenziale", rows), "B1");
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].idZona, "B1");
    EXPECT_EQ(values[0].idTipologia, "01");
    EXPECT_EQ(values[0].destinazione, "1");
    EXPECT_EQ(values[0].stato, "NORMALE"); // the page is read upper-cased
    EXPECT_EQ(values[0].min, 1200);
    EXPECT_EQ(values[0].max, 1650);
    EXPECT_EQ(values[1].idTipologia, "07");
    // An empty state cell gets the default "Normale", in mixed case, unlike states read from the
    // page. Code comparing states has to allow for both forms.
    EXPECT_EQ(values[1].stato, "Normale");
    EXPECT_EQ(values[1].min, 800);
    EXPECT_EQ(values[1].max, 1000);
    EXPECT_EQ(values[2].idTipologia, "06");
    EXPECT_EQ(values[2].stato, "OTTIMO");
}

TEST(LeggiValoriOmiTest, TheDestinationLabelGivesItsCode)
{
    const struct {
        const char *label, *code;
    } cases[] = {
        {"Produttiva", "4"},
        {"Terziaria", "3"},
        {"Commerciale", "2"},
        {"Residenziale", "1"},
        {"commerciale<div class=\"nota\">x</div>", "2"},
        {"", "1"},
    };
    // The typology and amounts stay fixed while the label varies. Letter case and markup after the
    // label must not matter, and an empty label falls back to code "1".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<ValoreOmi> values =
            LeggiValoriOmi(resultPage(c.label, row("Negozi", "Normale", "10", "20")), "C2");
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0].destinazione, c.code);
        EXPECT_EQ(values[0].idTipologia, "02");
    }
}

TEST(LeggiValoriOmiTest, RowsThatCannotBeQuotationsAreSkippedAndNothingRaises)
{
    // Five unusable rows come before a good one: an unlisted typology, a minimum with decimals, an
    // empty minimum, a minimum that is text, and a row with one cell. The last shares its typology
    // with the good row, so the single result of 2000 also shows that the short row does not
    // swallow the next.
    const QString rows = row("Capannoni", "Normale", "300", "400") // not in the list
                         + row("Negozi", "Normale", "1.200,50", "1.400") +
                         row("Negozi", "Normale", "", "1.400") +
                         row("Negozi", "Normale", "n.d.", "0") +
                         QStringLiteral("<tr><td class=\"sin\">Uffici</td></tr>\r\n") +
                         row("Uffici", "Normale", "2.000", "2.500");
    const std::vector<ValoreOmi> values = LeggiValoriOmi(resultPage("Terziaria", rows), "D1");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].idTipologia, "04");
    EXPECT_EQ(values[0].destinazione, "3");
    EXPECT_EQ(values[0].min, 2000);

    // No typology header, or a header with no table after it: nothing.
    EXPECT_TRUE(LeggiValoriOmi("<html><p>Tipologia</p></html>", "D1").empty());
    EXPECT_TRUE(
        LeggiValoriOmi("<th class=\"ossimmout\" rowspan=\"2\">Tipologia</th>", "D1").empty());
    EXPECT_TRUE(LeggiValoriOmi("", "D1").empty());
}

TEST(RisultatoPaginaOmiTest, ThePageTextDecidesTheDialogsOutcome)
{
    // The table header gives 1 and the message about an incorrect code gives 2, the same values
    // the zone tests return from their browser hook. The request to select the destination cancels
    // the 1 the header would give, and an empty optional means the page decides nothing.
    const struct {
        const char *page;
        std::optional<int> result;
    } cases[] = {
        {"<th>Tipologia</th>", 1},
        {"Il campo Codice di sicurezza non è corretto", 2},
        {"Il campo Codice di sicurezza", std::nullopt},
        {"Selezionare la destinazione <th>Tipologia</th>", std::nullopt},
        {"Selezionare la destinazione. Il campo Codice di sicurezza errato", std::nullopt},
        {"<html>Inserire il codice</html>", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(RisultatoPaginaOmi(QString::fromUtf8(c.page)), c.result);
    }
}

} // namespace
