/*
 * Runs semester pairs of OMI zone and quotation CSV files through ConvertiCsvOmi and checks what
 * reaches disk as well as the returned EsitoConversioneOmi. The fixture points the global
 * SystemPath and CommonPath into a temporary directory, and its helpers read the semester tables
 * and the zone file back as "|"-joined strings to compare. Two of the tests convert the same data
 * twice in one directory, so they also prove that a repeated run adds no duplicates. The last test
 * needs no directory and exercises the CSV, number, title and quote parsing directly.
 */
#include "imports/omi/omi_convertitore.h"

#include "common/global_settings.h"
#include "imports/omi/omi_csv.h"
#include "imports/omi/omi_pagine.h"
#include "imports/omi/omi_zone.h"
#include "tables/components/arca_table.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// A semester as the agency's service writes it, in UTF-8.
const char kZone[] =
    "Quotazioni OMI - Semestre 2024/2 - Zone\r\n"
    "Area_territoriale;Regione;Prov;Comune_ISTAT;Comune_cat;Sez;Comune_amm;"
    "Comune_descrizione;Fascia;Zona_Descr;Zona;LinkZona;Cod_tip_prev;\r\n"
    "CENTRO;MARCHE;PU;41044;G479;;G479;PESARO;B;'CENTRO STORICO';B1;PU00000001;20;\r\n"
    "CENTRO;MARCHE;PU;41044;G479;;G479;PESARO;D;'PERIFERIA/SORIA';D2;PU00000002;20;\r\n"
    "CENTRO;MARCHE;PU;41067;L500;;L500;URBINO;B;'CITTÀ';B1;PU00000010;20;\r\n";
// The quotations with their columns in another order.
const char kValori[] = "Quotazioni OMI - Semestre 2024/2 - Valori\n"
                       "LinkZona;Compr_max;Compr_min;Stato;Descr_Tipologia;Cod_Tip;Loc_min;\n"
                       "PU00000001;1650,5;1200;NORMALE;Abitazioni civili;20;5,2;\n"
                       "PU00000001;1000;800;OTTIMO;Box;7;3;\n"
                       "PU00000001;400;300;NORMALE;Capannoni;9;1;\n"
                       "PU00000002;;700;NORMALE;Negozi;5;1;\n"
                       "PU00000010;1.100,4;900;NORMALE;ville e villini;8;1;\n";

// Each test gets its own fixture object, hence its own empty directory, so no test sees rows
// written by another.
class OmiConvertitoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both paths are globals that the path functions and the converter rely on, so they must
        // be set before either is called. SystemPath is only named here, not created, which lets
        // the refusal test check that nothing appeared under it.
        SystemPath = dir.filePath("system");
        CommonPath = dir.filePath("comune");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no conversion runs
        // without this folder.
        ASSERT_TRUE(QDir().mkpath(CommonPath));
    }

    // The rows of a semester table in index order, fields joined by "|".
    QStringList tableRows(const char *name, std::initializer_list<const char *> fields)
    {
        TArcaTable table;
        table.SetDatabaseName(CartellaSemestreOmi("ZONE2024.02.CDS"));
        table.SetTableName(name);
        table.Open();
        QStringList rows;
        for (table.First(); !table.Eof(); table.Next()) {
            QStringList values;
            for (const char *f : fields)
                values << table.FieldByName(f)->AsString();
            rows << values.join('|');
        }
        // Closed before returning because the encoding loops convert the same semester again
        // straight after reading it.
        table.Close();
        return rows;
    }
    // The zone file's rows in stored order, not sorted, so callers can check that earlier rows
    // keep their place.
    QStringList zoneFile()
    {
        TClientDataSet zone;
        zone.LoadFromFile(FileZoneOmi("ZONE2024.02.CDS"));
        QStringList rows;
        for (zone.First(); !zone.Eof(); zone.Next())
            rows << zone.FieldByName("CODICECOMUNE")->AsString() + '|' +
                        zone.FieldByName("CODICE")->AsString() + '|' +
                        zone.FieldByName("DESCRIZIONE")->AsString();
        return rows;
    }

    // Deletes the directory and its contents when the fixture is destroyed, after each test.
    QTemporaryDir dir;
};

// Turns each character into one byte: "À" (U+00C0) becomes 0xC0 where UTF-8 has two bytes.
// Windows-1252 differs from Latin-1 at 0x80-0x9F, so a "€" (U+20AC) added to a fixture would
// wrongly come out as 0xAC.
QByteArray toCp1252(const char *utf8)
{
    QByteArray bytes;
    for (const QChar c : QString::fromUtf8(utf8))
        bytes.append(char(c.unicode())); // the fixture stays within Latin-1
    return bytes;
}

TEST_F(OmiConvertitoreTest, APairOfFilesBecomesTheZoneFileAndTheSemesterTables)
{
    // The second pass works on the output of the first, so the order matters: the zoneNuove check
    // below expects the UTF-8 pass to come first.
    for (const bool cp1252 : {false, true}) {
        SCOPED_TRACE(cp1252 ? "Windows-1252" : "UTF-8");
        // The UTF-8 pass also carries a byte order mark ahead of the title. kValori is plain
        // ASCII, so the same bytes serve both encodings.
        const QByteArray zone = cp1252 ? toCp1252(kZone) : QByteArray("\xEF\xBB\xBF") + kZone;
        const EsitoConversioneOmi esito = ConvertiCsvOmi(zone, kValori);
        ASSERT_TRUE(esito.ok()) << esito.errore.toStdString();
        EXPECT_EQ(esito.semestre, "ZONE2024.02.CDS");
        EXPECT_EQ(esito.zone, 3);
        // Five quotation rows go in; "Capannoni" and the "Negozi" row with an empty Compr_max drop
        // out, leaving three.
        EXPECT_EQ(esito.valori, 3);
        EXPECT_EQ(esito.scartate, 2); // an unknown typology, a missing maximum
        EXPECT_EQ(tableRows("OMIZONE", {"CODICECOMUNE", "CODICE", "DESCRIZIONE"}),
                  (QStringList{"G479|PU00000001|B1 - CENTRO STORICO",
                               "G479|PU00000002|D2 - PERIFERIA/SORIA",
                               QString::fromUtf8("L500|PU00000010|B1 - CITTÀ")}));
        // Codes are translated, 20 to "01", 7 to "07" and 8 to "05", and prices rounded to whole
        // euros: 1650,5 gives 1651 and 1.100,4 gives 1100. MIN and MAX come out right although the
        // file puts Compr_max first, so columns are found by name. Three rows after the second
        // pass too means the tables are replaced, not appended to.
        EXPECT_EQ(tableRows("OMIVALORI",
                            {"IDZONA", "IDTIPOLOGIA", "STATO", "MIN", "MAX", "DESTINAZIONE"}),
                  (QStringList{"PU00000001|01|NORMALE|1200|1651|1",
                               "PU00000001|07|OTTIMO|800|1000|1",
                               "PU00000010|05|NORMALE|900|1100|1"}));
        // Run twice: the zone file gains nothing the second time.
        EXPECT_EQ(esito.zoneNuove, cp1252 ? 0 : 3);
        EXPECT_EQ(zoneFile().size(), 3);
    }
    EXPECT_FALSE(QFileInfo::exists(CartellaSemestreOmi("ZONE2024.02.CDS") + ".nuova"));
}

TEST_F(OmiConvertitoreTest, TheZoneFileKeepsItsRowsAndTheArgumentNamesTheSemester)
{
    // The folder has to exist before the zone file can be created in it.
    QDir().mkpath(SystemPath + "/OMI");
    CreaFileZoneOmi(FileZoneOmi("ZONE2024.02.CDS"));
    TClientDataSet zone;
    zone.LoadFromFile(FileZoneOmi("ZONE2024.02.CDS"));
    zone.Open();
    // The first element must spell out std::pair, since the list's type is deduced from it and the
    // second only converts to it. G479/PU00000001 is also the first row of kZone, while H501 is a
    // town the CSV lacks.
    for (const auto &[comune, codice] : {std::pair{"H501", "RM00000001"}, {"G479", "PU00000001"}}) {
        zone.Append();
        zone.FieldByName("CODICECOMUNE")->SetAsString(comune);
        zone.FieldByName("CODICE")->SetAsString(codice);
        zone.FieldByName("DESCRIZIONE")->SetAsString("dal sito");
        zone.Post();
    }
    zone.SaveToFile(FileZoneOmi("ZONE2024.02.CDS"));

    QByteArray untitled = kZone;
    // Removes the semester from the zone title, so the "2024/2" argument has to agree with
    // kValori's title alone.
    untitled.replace("Semestre 2024/2", "Zone");
    const EsitoConversioneOmi esito = ConvertiCsvOmi(untitled, kValori, "2024/2");
    ASSERT_TRUE(esito.ok()) << esito.errore.toStdString();
    // Of the three CSV zones one is already present, so two are added to the two existing rows,
    // making four.
    EXPECT_EQ(esito.zoneNuove, 2);
    const QStringList rows = zoneFile();
    ASSERT_EQ(rows.size(), 4);
    // The existing rows stay first and in order, and the shared zone keeps "dal sito" instead of
    // taking the CSV's "B1 - CENTRO STORICO".
    EXPECT_EQ(rows[0], "H501|RM00000001|dal sito");
    EXPECT_EQ(rows[1], "G479|PU00000001|dal sito");
}

TEST_F(OmiConvertitoreTest, BadFilesAreRefusedWithTheirReasonAndNothingIsWritten)
{
    QByteArray noSemester = kZone;
    noSemester.replace("Semestre 2024/2", "Zone");
    QByteArray noColumn = kValori;
    noColumn.replace("Compr_min", "Minimo");
    // The first case passes the untitled zone file twice, so neither title gives a semester; the
    // quotation columns are missing too, yet the semester is what gets reported. In the second, a
    // bad argument is an error even though both titles are valid. The last has a title and no
    // header line.
    const struct {
        QByteArray zone, valori;
        const char *semestre, *errore;
    } cases[] = {
        {noSemester, noSemester, "",
         "Il semestre non è indicato nella riga del titolo: indicarlo come argomento (per esempio "
         "2024/2)"},
        {kZone, kValori, "2024/3", "Semestre '2024/3' non valido: indicarlo come 2024/2"},
        {kZone, noColumn, "", "Il file dei valori non ha la colonna 'Compr_min'"},
        {"Semestre 2024/2\n", kValori, "", "Il file delle zone non ha la colonna 'Comune_amm'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.errore);
        EXPECT_EQ(ConvertiCsvOmi(c.zone, c.valori, c.semestre).errore, QString::fromUtf8(c.errore));
    }
    // Checked after all the cases, so a folder or file left by any of them would show.
    EXPECT_FALSE(QFileInfo::exists(SystemPath + "/OMI"));
    EXPECT_TRUE(QDir(CommonPath).isEmpty());
}

// The open-data layout: the semester in the title as "Anno ... - Semestre
// ...", thousands with a point, every column of the agency's file; rows
// whose values do not fit the tables are skipped and said with their line
// and column, never cut or stored as another number.
TEST_F(OmiConvertitoreTest, OpenDataFilesKeepTheirValuesAndWhatDoesNotFitIsSaid)
{
    const char zone[] =
        "Quotazioni Immobiliari OMI - Anno 2024 - Semestre 2\n"
        "Area_territoriale;Regione;Prov;Comune_ISTAT;Comune_cat;Sez;Comune_amm;"
        "Comune_descrizione;Fascia;Zona_Descr;Zona;LinkZona;Cod_tip_prev;Descr_tip_prev;"
        "Stato_prev;Microzona;\n"
        "CENTRO;MARCHE;PU;41044;G479;;G479;PESARO;B;'CENTRO';B1;PU00000001;20;Abitazioni "
        "civili;NORMALE;1;\n"
        "CENTRO;MARCHE;PU;41044;G479;;C1110;PESARO;D;'MARE';D1;PU00000003;20;Abitazioni "
        "civili;NORMALE;1;\n";
    const char valori[] =
        "Quotazioni Immobiliari OMI - Anno 2024 - Semestre 2\n"
        "Area_territoriale;Regione;Prov;Comune_ISTAT;Comune_cat;Sez;Comune_amm;"
        "Comune_descrizione;Fascia;Zona;LinkZona;Cod_Tip;Descr_Tipologia;Stato;Stato_prev;"
        "Compr_min;Compr_max;Sup_NL_compr;Loc_min;Loc_max;Sup_NL_loc;\n"
        "CENTRO;MARCHE;PU;41044;G479;;G479;PESARO;B;B1;PU00000001;20;Abitazioni civili;"
        "NORMALE;P;1.650;2.100,5;L;5,5;7;L;\n"
        "CENTRO;MARCHE;PU;41044;G479;;G479;PESARO;B;B1;PU00000001;5;Negozi;NORMALE;P;"
        "-3;900;L;4;6;L;\n"
        "\n"
        "CENTRO;MARCHE;PU;41044;G479;;G479;PESARO;B;B1;PU00000001;9;Capannoni tipici;"
        "NORMALISSIMO;P;300;400;L;1;2;L;\n"
        "CENTRO;MARCHE;PU;41044;G479;;G479;PESARO;B;B1;PU000000011;3;Uffici;NORMALE;P;"
        "800;1.200;L;4;6;L;\n"
        "CENTRO;MARCHE;PU;41044;G479;;G479;PESARO;B;B1;PU00000001;3;Uffici;NORMALE;P;"
        "800;1.200;L;4;6;L;\n";
    for (const bool cp1252 : {false, true}) {
        SCOPED_TRACE(cp1252 ? "Windows-1252" : "UTF-8");
        const EsitoConversioneOmi esito = ConvertiCsvOmi(
            cp1252 ? toCp1252(zone) : QByteArray(zone), cp1252 ? toCp1252(valori) : valori);
        ASSERT_TRUE(esito.ok()) << esito.errore.toStdString();
        EXPECT_EQ(esito.semestre, "ZONE2024.02.CDS");
        EXPECT_EQ(esito.zone, 1);
        EXPECT_EQ(esito.valori, 2);
        // One zone row and three quotation rows, counted together; the blank line is not a
        // discarded row.
        EXPECT_EQ(esito.scartate, 4);
        // The zone file's warning comes before those of the quotations. Both files have a "riga 4"
        // here, and only the column name tells them apart.
        EXPECT_EQ(esito.avvisi,
                  (QStringList{
                      QString::fromUtf8("riga 4, colonna 'Comune_amm': \"C1110\" è più lungo di "
                                        "4 caratteri"),
                      "riga 4, colonna 'Compr_min': valore negativo \"-3\"",
                      QString::fromUtf8("riga 6, colonna 'Stato': \"NORMALISSIMO\" è più lungo "
                                        "di 8 caratteri"),
                      QString::fromUtf8("riga 7, colonna 'LinkZona': \"PU000000011\" è più lungo "
                                        "di 10 caratteri")}));
        EXPECT_EQ(tableRows("OMIVALORI",
                            {"IDZONA", "IDTIPOLOGIA", "DESTINAZIONE", "STATO", "MIN", "MAX"}),
                  (QStringList{"PU00000001|01|1|NORMALE|1650|2101",
                               "PU00000001|04|3|NORMALE|800|1200"}));
    }
}

TEST(CsvOmiTest, FieldsAndValuesAreReadAsTheServiceWritesThem)
{
    // The title line is passed over, the trailing semicolon adds no fourth column, the blank line
    // is no row, a quoted semicolon does not split, and the short row "2" still counts.
    const TabellaCsvOmi t = LeggiCsvOmi("titolo\r\nA;B;C;\r\n\r\n1;\"x;y\";;\r\n2\r\n");
    EXPECT_EQ(t.intestazione, (QStringList{"A", "B", "C"}));
    ASSERT_EQ(t.righe.size(), 2u);
    EXPECT_EQ(t.righe[0], (QStringList{"1", "x;y", ""}));
    // Column lookup ignores case and gives a zero-based index, or -1 when the name is absent.
    EXPECT_EQ(t.colonna("c"), 2);
    EXPECT_EQ(t.colonna("D"), -1);

    // A point followed by groups of three digits marks thousands, so "1.650" is 1650, while in
    // "1250.5" it is a decimal point and the value rounds to 1251. "1.65.0" fits neither form.
    // Empty text gives nullopt, not 0, and 5000000000 is refused because it exceeds a 32-bit int.
    const struct {
        const char *text;
        std::optional<int> euro;
    } values[] = {{"1200", 1200},           {"1250,5", 1251},         {"1.250,49", 1250},
                  {" 980 ", 980},           {"1.650", 1650},          {"1.100.000", 1100000},
                  {"1250.5", 1251},         {"", std::nullopt},       {"n.d.", std::nullopt},
                  {"1e99", std::nullopt},   {"-3", std::nullopt},     {"-1.650", std::nullopt},
                  {"1.65.0", std::nullopt}, {"5000000000", std::nullopt}};
    for (const auto &v : values)
        EXPECT_EQ(EuroCsvOmi(v.text), v.euro) << v.text;
    // The semester is padded to two digits, and year and semester may be joined by a slash or
    // stand apart, in either letter case. A semester of 3, or a year alone, yields nullopt.
    EXPECT_EQ(SemestreDaTitoloOmi("Quotazioni - Semestre 2013/1"), "ZONE2013.01.CDS");
    EXPECT_EQ(SemestreDaTitoloOmi("Quotazioni OMI - Anno 2024 - Semestre 2"), "ZONE2024.02.CDS");
    EXPECT_EQ(SemestreDaTitoloOmi("Anno 2024, semestre 1"), "ZONE2024.01.CDS");
    EXPECT_EQ(SemestreDaTitoloOmi("Anno 2024 - Semestre 3"), std::nullopt);
    EXPECT_EQ(SemestreDaTitoloOmi("Quotazioni 2013"), std::nullopt);
    // Only a pair of quotes enclosing the whole text is removed, after trimming spaces; an
    // apostrophe inside a name stays.
    EXPECT_EQ(SenzaApiciOmi(" 'CENTRO' "), "CENTRO");
    EXPECT_EQ(SenzaApiciOmi("L'AQUILA"), "L'AQUILA");
}

} // namespace
