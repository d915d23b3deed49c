/*
 * Follows zones and quotations from their sources into the client data sets. CaricaZoneComune
 * fills a semester's zone file for one municipality, from the semester tables if they exist and
 * otherwise from the site, and leaves the list positioned on that municipality; PrelevaValori then
 * needs that list to find a zone's quotations. A local HTTPS server plays the site and a hook
 * plays the browser, so both the requests and the links can be inspected. Because zones are kept
 * in the file, the number of requests shows whether a stored result was used.
 */
#include "imports/omi/omi_zone.h"

#include "../platform/net/fake_https_server.h"
#include "common/global_settings.h"
#include "platform/system/settings.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/archives/archivi_condivisi.h"
#include "tables/components/arca_table.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

const QString kSemestre = QStringLiteral("ZONE2013.01.CDS");
const QString kSecondo = QStringLiteral("ZONE2024.02.CDS");

// The options go in unchanged, so a test controls both the codes and the descriptions that the
// reader sees.
QByteArray zonePage(const QByteArray &options)
{
    return "<html><body><form><select name=\"linkzona\">" + options +
           "</select></form></body></html>";
}

struct ZoneRow {
    QString comune, codice, descrizione;
};

std::vector<ZoneRow> zoneRows(TClientDataSet &zone)
{
    std::vector<ZoneRow> rows;
    // The loop moves the data set's cursor and leaves it at the end. It sees only rows inside an
    // active range, which is why stored hands it a freshly loaded copy.
    for (zone.First(); !zone.Eof(); zone.Next())
        rows.push_back({zone.FieldByName("CODICECOMUNE")->AsString(),
                        zone.FieldByName("CODICE")->AsString(),
                        zone.FieldByName("DESCRIZIONE")->AsString()});
    return rows;
}

// Gives each test its own folders, two empty zone files, a small municipality archive and a
// TOmiZoneValori directed at the local server.
class OmiZoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SystemPath = dir.filePath("system");
        CommonPath = dir.filePath("comune");
        ASSERT_TRUE(QDir().mkpath(SystemPath + "/OMI"));
        ASSERT_TRUE(QDir().mkpath(CommonPath));
        // The files must exist before zones are loaded: for a missing zone file nothing is asked
        // and the list stays closed.
        for (const QString &s : {kSemestre, kSecondo})
            CreaFileZoneOmi(FileZoneOmi(s));

        // This archive is shared by the whole process, so it may still hold the structure of an
        // earlier test. It is closed and its field definitions cleared before being rebuilt, and
        // TearDown closes it again.
        TClientDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNI;
        comuni.Close();
        comuni.FieldDefs.Clear();
        comuni.FieldDefs.Add("COMUNE", ftWideString, 50);
        comuni.FieldDefs.Add("CODICE", ftWideString, 4);
        comuni.FieldDefs.Add("PROVINCIA", ftWideString, 2);
        comuni.CreateDataSet();
        for (const auto &[nome, codice, provincia] : {std::tuple{"PESARO", "G479", "PU"},
                                                      {"URBINO", "L500", "PU"},
                                                      {"ROMA", "H501", "RM"}}) {
            comuni.Append();
            comuni.FieldByName("COMUNE")->SetAsString(nome);
            comuni.FieldByName("CODICE")->SetAsString(codice);
            comuni.FieldByName("PROVINCIA")->SetAsString(provincia);
            comuni.Post();
        }
        // The port comes from the running server, so it is known only at run time and has to be
        // set here, in place of the host taken from the settings.
        omi.cHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
        // The hook records the link, hands back the prepared page and returns the prepared result.
        // In the tests 1 means that the page can be read, 2 that the security code was wrong and 0
        // that the window was closed.
        omi.browser = [this](QString &cPagina, const QString &cLink) {
            links << cLink;
            cPagina = browserPage;
            return browserResult;
        };
    }
    void TearDown() override { archiviCondivisi().ClientDataSetCOMUNI.Close(); }

    // The rows of a zone file as stored, for every municipality.
    std::vector<ZoneRow> stored(const QString &semestre)
    {
        // Loading from disk into a separate data set shows what was really saved, untouched by the
        // range or cursor of the list in omi.
        TClientDataSet zone;
        zone.LoadFromFile(FileZoneOmi(semestre));
        return zoneRows(zone);
    }

    // An engine table of the semester folder with its rows.
    void makeTable(const char *name, const std::vector<std::pair<const char *, TFieldType>> &fields,
                   const QString &index, const std::vector<QVariantList> &rows)
    {
        // The folder name is fixed to the semester of kSemestre, so tables made here are found for
        // that key and not for kSecondo.
        const QString folder = CommonPath + "/OMI.2013.01";
        ASSERT_TRUE(QDir().mkpath(folder));
        TArcaTable table;
        table.SetDatabaseName(folder);
        table.SetTableName(name);
        // Only text fields take a length; an integer field gets 0.
        for (const auto &[field, type] : fields)
            table.FieldDefs.Add(field, type, type == ftString ? 60 : 0);
        table.IndexDefs.Add(QString(), index, ixPrimary | ixUnique);
        table.CreateTable();
        table.Open();
        for (const QVariantList &values : rows) {
            table.Append();
            // Values are matched to fields by position and written as text, which the field
            // converts to its own type. A row must therefore list its values in the order of
            // fields.
            for (size_t i = 0; i < fields.size(); ++i)
                table.FieldByName(fields[i].first)->SetAsString(values[qsizetype(i)].toString());
            table.Post();
        }
        // Closing releases the table before the code under test opens it.
        table.Close();
    }

    QTemporaryDir dir;
    FakeHttpsServer server;
    TOmiZoneValori omi;
    QStringList links;
    QString browserPage;
    int browserResult = 0;
};

TEST_F(OmiZoneTest, TheSiteGivesTheZonesOnceAndTheFileKeepsThem)
{
    server.handler = [](const FakeRequest &) {
        return respond(200, zonePage("<option value=\"B1\">B1 - Centro storico</option>"
                                     "<option value=\"D2\">D2 - Periferia/Soria</option>"));
    };
    omi.CaricaZoneComune(FileZoneOmi(kSemestre), "PESARO", "PU");
    ASSERT_EQ(server.requests.size(), 1);
    const FakeRequest &asked = server.requests[0];
    EXPECT_EQ(asked.path(), "/servizi/Consultazione/ricerca.htm");
    EXPECT_EQ(asked.query().queryItemValue("level"), "2");
    // The site is asked for "PS" although the archive says "PU" for Pesaro, while Rome's "RM" goes
    // through as it is. The conversion concerns the request alone, and the lookup below checks
    // that the archive still holds "PU".
    EXPECT_EQ(asked.query().queryItemValue("pr"), "PS");
    EXPECT_EQ(asked.query().queryItemValue("co"), "G479");
    EXPECT_EQ(asked.query().queryItemValue("anno_semestre"), "20131");
    EXPECT_EQ(asked.headers.value("accept"), "text/html, */*");
    EXPECT_EQ(asked.headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(archiviCondivisi().ClientDataSetCOMUNI.Lookup("COMUNE", "PESARO", "PROVINCIA"), "PU");

    EXPECT_EQ(omi.ClientDataSetZONE.RecordCount(), 2);
    // Reads the file again, because a filled list in memory would not prove that the zones were
    // saved.
    const std::vector<ZoneRow> rows = stored(kSemestre);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].comune, "G479");
    EXPECT_EQ(rows[0].codice, "B1");
    EXPECT_EQ(rows[1].descrizione, "D2 - Periferia/Soria");

    // Already in the file: never asked again, even with more zones on the
    // site; another municipality is asked and appended beside it.
    omi.CaricaZoneComune(FileZoneOmi(kSemestre), "PESARO", "PU");
    EXPECT_EQ(server.requests.size(), 1);
    omi.CaricaZoneComune(FileZoneOmi(kSemestre), "ROMA", "RM");
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[1].query().queryItemValue("pr"), "RM");
    // The handler gives the same two zones to whoever asks, so two for Pesaro and two for Rome
    // make four stored rows, while the list shows just the two of the municipality loaded last.
    EXPECT_EQ(stored(kSemestre).size(), 4u);
    EXPECT_EQ(omi.ClientDataSetZONE.RecordCount(), 2); // ranged on ROMA

    // The second semester of a year.
    omi.CaricaZoneComune(FileZoneOmi(kSecondo), "URBINO", "PU");
    ASSERT_EQ(server.requests.size(), 3);
    EXPECT_EQ(server.requests[2].query().queryItemValue("anno_semestre"), "20242");
    EXPECT_EQ(server.requests[2].query().queryItemValue("co"), "L500");
}

TEST_F(OmiZoneTest, AnUnknownMunicipalityOrAMissingFileAsksNothing)
{
    omi.CaricaZoneComune(FileZoneOmi(kSemestre), "ATLANTIDE", "XX");
    omi.CaricaZoneComune(SystemPath + "/OMI/ZONE2099.01.CDS", "PESARO", "PU");
    EXPECT_TRUE(server.requests.isEmpty());
    // The list is not even opened, so callers have to check that it is active before reading from
    // it.
    EXPECT_FALSE(omi.ClientDataSetZONE.Active());
}

TEST_F(OmiZoneTest, AFailedRequestWritesNothingAndNoAnswerStopsTheOtherSemesters)
{
    // All three answers arrive but give no zones. The 404 page contains a valid option on purpose:
    // a reader that ignored the status would store B1.
    const struct {
        const char *what;
        FakeResponse response;
    } answers[] = {
        {"status 404", respond(404, zonePage("<option value=\"B1\">B1</option>"))},
        {"status 302 to nowhere", redirectTo("http://127.0.0.1/")},
        {"no select", respond(200, "<html>Servizio non disponibile</html>")},
    };
    for (const auto &a : answers) {
        SCOPED_TRACE(a.what);
        server.handler = [&](const FakeRequest &) { return a.response; };
        const qsizetype before = server.requests.size();
        omi.CaricaZoneComune(FileZoneOmi(kSemestre), "PESARO", "PU");
        // Nothing was stored, so the file cannot satisfy the next call and the site is asked once
        // more. An answer without zones must not be remembered as an empty list.
        EXPECT_EQ(server.requests.size(), before + 1); // asked again each time
        EXPECT_TRUE(stored(kSemestre).empty());
        EXPECT_EQ(omi.ClientDataSetZONE.RecordCount(), 0);
        EXPECT_FALSE(omi.SitoNonRisponde());
    }

    // The short timeout keeps the wait for a silent server to a fraction of a second.
    omi.nTimeoutMs = 300;
    server.handler = [](const FakeRequest &) { return silence(); };
    const qsizetype before = server.requests.size();
    omi.CaricaZoneComune(FileZoneOmi(kSemestre), "PESARO", "PU");
    EXPECT_TRUE(omi.SitoNonRisponde());
    omi.CaricaZoneComune(FileZoneOmi(kSecondo), "PESARO", "PU");
    // Two calls make a single request: the first runs into the timeout and raises the flag, and
    // the second, for another semester, gives up without asking. Otherwise each semester would
    // cost a full wait.
    EXPECT_EQ(server.requests.size(), before + 1);
    EXPECT_TRUE(stored(kSecondo).empty());
}

TEST_F(OmiZoneTest, TheSemesterTablesComeBeforeTheSite)
{
    // The row of H501 belongs to another municipality and must not be copied, so two of the three
    // zones are expected in the file.
    makeTable("OMIZONE",
              {{"CODICECOMUNE", ftString}, {"CODICE", ftString}, {"DESCRIZIONE", ftString}},
              "CODICECOMUNE;CODICE",
              {{"G479", "B1", "Centro"}, {"G479", "C3", "Semicentro"}, {"H501", "A1", "Roma"}});
    // C3 has a quotation as well, so a result of two records shows that the selection by zone
    // works. The index puts typology 01 before 07, and the checks below rely on that order.
    makeTable("OMIVALORI",
              {{"IDZONA", ftString},
               {"IDTIPOLOGIA", ftString},
               {"DESTINAZIONE", ftString},
               {"STATO", ftString},
               {"MIN", ftInteger},
               {"MAX", ftInteger}},
              "IDZONA;IDTIPOLOGIA;STATO",
              {{"B1", "01", "1", "Normale", 1200, 1500},
               {"B1", "07", "1", "Ottimo", 900, 1100},
               {"C3", "01", "1", "Normale", 800, 950}});

    omi.CaricaZoneComune(FileZoneOmi(kSemestre), "PESARO", "PU");
    EXPECT_TRUE(server.requests.isEmpty());
    const std::vector<ZoneRow> rows = stored(kSemestre);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].codice, "C3");
    EXPECT_EQ(rows[1].descrizione, "Semicentro");

    omi.PrelevaValori(kSemestre, "B1");
    // No link was recorded, so the quotations came from the table and no security code was asked
    // for.
    EXPECT_TRUE(links.isEmpty());
    TClientDataSet &valori = omi.ClientDataSetVALORI;
    ASSERT_EQ(valori.RecordCount(), 2);
    valori.First();
    EXPECT_EQ(valori.FieldByName("IDTIPOLOGIA")->AsString(), "01");
    EXPECT_EQ(valori.FieldByName("MIN")->AsInteger(), 1200);
    valori.Next();
    EXPECT_EQ(valori.FieldByName("STATO")->AsString(), "Ottimo");
    EXPECT_EQ(valori.FieldByName("MAX")->AsInteger(), 1100);
}

TEST_F(OmiZoneTest, WithoutTablesTheQuotationsComeThroughTheBrowser)
{
    server.handler = [](const FakeRequest &) {
        // The slash in the zone code tests the link: the code has to come back whole once the
        // parameter is decoded.
        return respond(200, zonePage("<option value=\"PS/B1\">Centro</option>"));
    };
    // The zones are loaded first because PrelevaValori receives only the semester and the zone.
    // The municipality in the link, G479, can come only from the list loaded here.
    omi.CaricaZoneComune(FileZoneOmi(kSemestre), "PESARO", "PU");
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};

    browserResult = 1;
    // The state cell is empty, so the stored state must be the default "Normale". The amounts
    // 1.100 and 2.000 use the dot for thousands.
    browserPage = "<th class=\"ossimmout\" rowspan=\"2\">Tipologia</th><tr>"
                  "<td class=\"sin\">Negozi</td><td></td><td>1.100</td><td>2.000</td></tr>"
                  "</table>";
    omi.PrelevaValori(kSemestre, "PS/B1");
    ASSERT_EQ(links.size(), 1);
    const QUrl link(links[0]);
    EXPECT_EQ(link.host(), "127.0.0.1");
    EXPECT_EQ(link.path(), "/servizi/Consultazione/ricerca.htm");
    const QUrlQuery query(link.query());
    EXPECT_EQ(query.queryItemValue("level"), "4");
    EXPECT_EQ(query.queryItemValue("pr"), "PS");
    EXPECT_EQ(query.queryItemValue("co"), "G479");
    EXPECT_EQ(query.queryItemValue("anno_semestre"), "20131");
    // The parameter is compared fully decoded, so the check holds however the slash was written in
    // the link.
    EXPECT_EQ(query.queryItemValue("linkzonastrada", QUrl::FullyDecoded), "PS/B1");
    ASSERT_EQ(omi.ClientDataSetVALORI.RecordCount(), 1);
    EXPECT_EQ(omi.ClientDataSetVALORI.FieldByName("STATO")->AsString(), "Normale");
    EXPECT_EQ(omi.ClientDataSetVALORI.FieldByName("MIN")->AsInteger(), 1100);
    EXPECT_TRUE(script.messages().isEmpty());

    // A wrong security code: the message, no quotations; closed: neither.
    browserResult = 2;
    omi.PrelevaValori(kSemestre, "PS/B1");
    EXPECT_EQ(omi.ClientDataSetVALORI.RecordCount(), 0);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].message.text,
              QString::fromUtf8("Attenzione. Non è stato possibile prelevare i valori perchè è "
                                "stato inserito un Codice di sicurezza errato!"));
    browserResult = 0;
    omi.PrelevaValori(kSemestre, "PS/B1");
    EXPECT_EQ(omi.ClientDataSetVALORI.RecordCount(), 0);
    // Closing the window is a choice and not an error, so the count stays at the one message of
    // the wrong code.
    EXPECT_EQ(script.messages().size(), 1);

    // A zone the list lacks: no page at all.
    omi.PrelevaValori(kSemestre, "ZZ");
    // The three links are those of the calls with results 1, 2 and 0; the unknown zone adds none.
    EXPECT_EQ(links.size(), 3);
}

TEST_F(OmiZoneTest, TheShippedEmptyZoneFilesTakeTheSitesZones)
{
    const QString shipped =
        QStringLiteral(LANTICA_SOURCE_DIR "/resources/system/OMI/ZONE2013.02.CDS");
    const QString file = FileZoneOmi("ZONE2013.02.CDS");
    // Works on a copy, because loading zones writes into the file and the one in the source tree
    // must stay empty. QFile::copy needs a free target name, and SetUp creates no file for this
    // semester.
    ASSERT_TRUE(QFile::copy(shipped, file));
    server.handler = [](const FakeRequest &) {
        return respond(200, zonePage("<option value=\"B1\">Centro</option>"));
    };
    omi.CaricaZoneComune(file, "PESARO", "PU");
    // Taking the request with value(0) gives a default one if none arrived, so the comparison
    // fails without reading past the end of the list.
    EXPECT_EQ(server.requests.value(0).query().queryItemValue("anno_semestre"), "20132");
    const std::vector<ZoneRow> rows = stored("ZONE2013.02.CDS");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].descrizione, "Centro");
}

} // namespace

TEST(OmiHostTest, TheHostComesFromTheSettingsElseTheAgencysPublicHost)
{
    QTemporaryDir dir;
    // The settings files are shared by the whole process, so the current ones are remembered and
    // put back at the end. The temporary ones start out absent, which brings out the default host.
    const platform::Settings::Files before = platform::Settings::currentFiles();
    platform::Settings::useFiles({dir.filePath("user.ini"), dir.filePath("system.ini")});
    EXPECT_EQ(HostConsultazioneOmi(), "www1.agenziaentrate.gov.it");
    EXPECT_EQ(TOmiZoneValori().cHost, "www1.agenziaentrate.gov.it");
    {
        platform::Settings settings;
        // The value is written with a space on both sides, and the host read back must have
        // neither.
        ASSERT_TRUE(settings.writeString("SOFTWARE/Morvel/lantica", "HostConsultazioneOMI",
                                         " 127.0.0.1:8443 "));
        ASSERT_TRUE(settings.sync());
    }
    // A new object is made for the check because the host is taken over at construction; one made
    // before the setting was written would not show it.
    EXPECT_EQ(TOmiZoneValori().cHost, "127.0.0.1:8443");
    platform::Settings::useFiles(before);
}
