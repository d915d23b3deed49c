/*
 * Gives the calculator tests a throw-away system folder and the tables the calculator reads. SetUp
 * points the global paths into a temporary folder, writes the zone files and refills the shared
 * municipalities table, which TearDown closes. Quotations are not part of SetUp: a test writes
 * them with quotazioni before it fetches them. apriStandAlone and praticaInZona then bring the
 * calculator or a practice to zone B1, and scrivi makes the edits the calculator reacts to.
 */
#pragma once
// A system folder with three semesters' zone files (the first never
// offered) holding the zones of Pesaro, the municipalities, and the
// quotations of zone B1 as the semester's engine table: what the OMI
// calculator needs to run without the site.

#include "../practice/nuova_pratica.h"
#include "../practice/practice_fixture.h"
#include "common/global_settings.h"
#include "imports/omi/omi_calcolo.h"
#include "imports/omi/omi_pagine.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"
#include "tables/components/arca_table.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// One row of the quotations table; min and max are whole amounts per square metre, which the
// calculation multiplies by the area.
struct QuotazioneProva {
    const char *tipologia;
    const char *stato;
    int min, max;
};

class OmiCalcoloFixture : public ::testing::Test
{
protected:
    // Names both the zone file and the folder of the quotations, which have to be of the same
    // semester for the calculator to find them.
    static inline const QString kNuovo = QStringLiteral("ZONE2024.01.CDS");

    void SetUp() override
    {
        SystemPath = dir.filePath("system");
        CommonPath = dir.filePath("comune");
        ASSERT_TRUE(QDir().mkpath(SystemPath + "/OMI"));
        for (const QString &s :
             {QStringLiteral("ZONE2013.01.CDS"), QStringLiteral("ZONE2014.02.CDS"), kNuovo})
            zoneFile(s);
        // The table is shared by the tests of the program and may still hold the field definitions
        // of the one before, so they are cleared before being added again.
        TClientDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNI;
        comuni.Close();
        comuni.FieldDefs.Clear();
        comuni.FieldDefs.Add("COMUNE", ftWideString, 50);
        comuni.FieldDefs.Add("CODICE", ftWideString, 4);
        comuni.FieldDefs.Add("PROVINCIA", ftWideString, 2);
        comuni.CreateDataSet();
        // The codes are the ones the zone file uses to tell the municipalities apart: G479 has two
        // zones there and H501 one, so a count of 2 shows that Pesaro's were taken.
        for (const auto &[nome, codice, provincia] :
             {std::tuple{"PESARO", "G479", "PU"}, {"ROMA", "H501", "RM"}}) {
            comuni.Append();
            comuni.FieldByName("COMUNE")->SetAsString(nome);
            comuni.FieldByName("CODICE")->SetAsString(codice);
            comuni.FieldByName("PROVINCIA")->SetAsString(provincia);
            comuni.Post();
        }
    }
    void TearDown() override { archiviCondivisi().ClientDataSetCOMUNI.Close(); }

    // The zones of Pesaro and Rome, or none.
    static void zoneFile(const QString &semestre, bool conZone = true)
    {
        TClientDataSet zone;
        zone.FieldDefs.Add("CODICECOMUNE", ftWideString, 4);
        zone.FieldDefs.Add("CODICE", ftWideString, 10);
        zone.FieldDefs.Add("DESCRIZIONE", ftWideString, 250);
        zone.FieldDefs.Add("IDUNICO", ftAutoInc, 0);
        zone.CreateDataSet();
        for (const auto &[comune, codice, descrizione] :
             {std::tuple{"G479", "B1", "B1 - Centro storico"},
              {"G479", "C3", "C3 - Semicentro"},
              {"H501", "A1", "A1 - Roma centro"}}) {
            // Leaves a file with its fields but no records, for a semester that has no zones to
            // offer.
            if (!conZone)
                break;
            zone.Append();
            zone.FieldByName("CODICECOMUNE")->SetAsString(comune);
            zone.FieldByName("CODICE")->SetAsString(codice);
            zone.FieldByName("DESCRIZIONE")->SetAsString(descrizione);
            zone.Post();
        }
        zone.SaveToFile(FileZoneOmi(semestre), dfBinary);
    }

    // The quotations of zone B1 in the newest semester's folder.
    static void quotazioni(const std::vector<QuotazioneProva> &righe)
    {
        const QString folder = CartellaSemestreOmi(kNuovo);
        ASSERT_TRUE(QDir().mkpath(folder));
        TArcaTable table;
        table.SetDatabaseName(folder);
        table.SetTableName("OMIVALORI");
        for (const char *f : {"IDZONA", "IDTIPOLOGIA", "DESTINAZIONE", "STATO"})
            table.FieldDefs.Add(f, ftString, 20);
        table.FieldDefs.Add("MIN", ftInteger);
        table.FieldDefs.Add("MAX", ftInteger);
        table.IndexDefs.Add(QString(), "IDZONA;IDTIPOLOGIA;STATO", ixPrimary | ixUnique);
        table.CreateTable();
        table.Open();
        for (const QuotazioneProva &q : righe) {
            table.Append();
            table.FieldByName("IDZONA")->SetAsString("B1");
            table.FieldByName("IDTIPOLOGIA")->SetAsString(q.tipologia);
            table.FieldByName("DESTINAZIONE")->SetAsString("1");
            table.FieldByName("STATO")->SetAsString(q.stato);
            table.FieldByName("MIN")->SetAsInteger(q.min);
            table.FieldByName("MAX")->SetAsInteger(q.max);
            table.Post();
        }
        table.Close();
    }

    // Writes one field of a record as an editor does.
    static void scrivi(TDataSet &d, const char *campo, const QVariant &valore)
    {
        // Setting the field fires its OnChange handler, and with it the calculator's
        // recalculation, so the lines after a call can already check the new amounts.
        d.Edit();
        d.FieldByName(campo)->SetAsVariant(valore);
        d.Post();
    }

    // The stand-alone calculator up to fetched quotations of zone B1.
    void apriStandAlone(TCalcoloValoreOMI &calcolo, const char *categoria)
    {
        // A browser that returns 0 gives no page, so zones and quotations can come only from the
        // files of the fixture.
        calcolo.omi.browser = [](QString &, const QString &) { return 0; };
        calcolo.Inizializza();
        // The order counts: the municipality enables the fetching of the zones, the fetching sets
        // the semester and the zone list, and the zone code must be there before its quotations
        // are asked for.
        scrivi(calcolo.ClientDataSetDATI_TEMP, "COMUNE", "PESARO");
        scrivi(*calcolo.DataSourceIMMOBILE, "CATEGORIA", categoria);
        calcolo.cxButtonPRELEVAZONEClick();
        scrivi(*calcolo.DataSourceIMMOBILE, "OMICODICEZONA", "B1");
        calcolo.cxButtonPRELEVAClick();
    }

    // A practice in Pesaro whose one property, an A/2, is in zone B1 of the
    // newest semester.
    void praticaInZona(TPratica &pratica, const QString &cartella)
    {
        for (const char *modelli : {"PRELIMINARI", "PROPOSTE"})
            copyTree(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system/") + modelli,
                     QDir(SystemPath).filePath(modelli));
        NuovaPratica(pratica, cartella);
        scrivi(pratica.ClientDataSetDATI, "COMUNE", "PESARO");
        scrivi(pratica.ClientDataSetDATI, "PROVINCIA", "PU");
        TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
        immobili.Append();
        immobili.FieldByName("CATEGORIA")->SetAsString("A/2");
        immobili.FieldByName("OMISEMESTRE")->SetAsString(kNuovo);
        immobili.FieldByName("OMICODICEZONA")->SetAsString("B1");
        // The posted property stays the current record, which is the one a calculator opened on
        // the practice works on.
        immobili.Post();
    }

    QTemporaryDir dir;
};
