/*
 * Prepares a practice in memory, with empty tables of parties, properties and advances that a test
 * fills through short helpers. SetUp first redirects what is global to the process (settings
 * files, clock, temporary and system paths), then creates the tables, their indexes, the general
 * record and the shared list of municipalities; TearDown undoes the global part. The helpers that
 * add records write default values and then the test's own fields over them, so a test names only
 * what matters to it. Running counters keep the generated parties and properties distinct.
 */
#pragma once
// A preliminary-contract practice in memory for the tax forms: DATI, SOGGETTI,
// IMMOBILI and ACCONTI with the practice window's indexes, the main
// window's municipalities, a home with its own settings, temporary and
// system folders, scripted dialogs, a recording file opener, a fixed clock.

#include "common/global_settings.h"
#include "platform/system/clock.h"
#include "platform/system/file_opener.h"
#include "platform/system/settings.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"
#include "practice/document/schema_pratica.h"

#include <QDir>

#include <utility>
#include <vector>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using Campi = std::initializer_list<std::pair<const char *, QVariant>>;

// Values of fields by name, as the tests set them.
using Valori = std::vector<std::pair<const char *, QVariant>>;

class Modello69Test : public ::testing::Test
{
protected:
    // Sets the general data's fields and posts them.
    void impostaDati(const Valori &valori)
    {
        // Fields can be written only between Edit and Post. This takes a vector, which a test can
        // build or pass around, where dati takes a braced list on the spot.
        p.ClientDataSetDATI.Edit();
        for (const auto &[nome, valore] : valori)
            p.ClientDataSetDATI.FieldByName(QLatin1String(nome))->SetAsVariant(valore);
        p.ClientDataSetDATI.Post();
    }
    QTemporaryDir dir;
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    platform::RecordingFileOpener opener;
    // Read when the fixture is constructed, hence before SetUp replaces both paths; TearDown
    // restores them from here.
    QString savedTempPath = TempPath, savedSystemPath = SystemPath;
    TPratica p;
    // GoogleTest builds a new fixture for each test, so both counters start again from 0.
    int nOrdine = 0, nSoggetti = 0;

    void SetUp() override
    {
        platform::Settings::useFiles({path("lantica.ini"), path("sistema.ini")});
        platform::Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        TempPath = path("temp");
        // The system folder of the source tree itself, not a copy: a test that wrote there would
        // alter the shipped resources.
        SystemPath = QStringLiteral(LANTICA_SOURCE_DIR "/resources/system");
        QDir().mkpath(path("pratica"));
        p.cArchivioPath = path("pratica");
        CreaArchivioDati(&p.ClientDataSetDATI, {});
        CreaArchivioSoggetti(&p.ClientDataSetSOGGETTI, {});
        CreaArchivioImmobili(&p.ClientDataSetIMMOBILI, {});
        // This table is built straight from the practice schema, and its field definitions must be
        // in place before CreateDataSet.
        TClientDataSet &acconti = p.ClientDataSetACCONTI;
        DefinisciCampi(acconti.FieldDefs, *practiceTable(QStringLiteral("ACCONTI")));
        acconti.CreateDataSet();
        for (TClientDataSet *d :
             {&p.ClientDataSetSOGGETTI, &p.ClientDataSetIMMOBILI, &p.ClientDataSetACCONTI}) {
            // The indexes are rebuilt from the schema, looked up by the dataset's Name. The active
            // one is made primary and unique, so records equal in its fields would clash; the
            // others get no options.
            d->IndexDefs.Clear();
            for (const IndexSpec &i : practiceIndexes(d->Name))
                d->IndexDefs.Add(QLatin1String(i.name), QLatin1String(i.fields),
                                 i.active ? ixPrimary | ixUnique : 0);
            d->SetIndexName(QStringLiteral("PrimaryIndex"));
        }
        // The general data live in a single record, which has to exist before dati can edit it.
        if (p.ClientDataSetDATI.IsEmpty()) {
            p.ClientDataSetDATI.Append();
            p.ClientDataSetDATI.Post();
        }
        dati({{"UFFICIO2", QStringLiteral("Milano 1")},
              {"COMUNE", QStringLiteral("Milano")},
              {"PROVINCIA", QStringLiteral("MI")},
              {"TIPOCONTRATTO", 1}});
        // This dataset is shared by the whole process, so it is closed and its field definitions
        // cleared first; otherwise those of an earlier test would still be there when the same
        // names are added.
        TClientDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNI;
        comuni.Close();
        comuni.FieldDefs.Clear();
        comuni.FieldDefs.Add("CODICE", ftWideString, 8);
        comuni.FieldDefs.Add("COMUNE", ftWideString, 80);
        comuni.FieldDefs.Add("PROVINCIA", ftWideString, 4);
        comuni.CreateDataSet();
        for (const auto &[codice, comune, provincia] :
             {std::tuple{"F205", "Milano", "MI"}, std::tuple{"H501", "Roma", "RM"}}) {
            comuni.Append();
            comuni.FieldByName(QStringLiteral("CODICE"))->SetAsString(QLatin1String(codice));
            comuni.FieldByName(QStringLiteral("COMUNE"))->SetAsString(QLatin1String(comune));
            comuni.FieldByName(QStringLiteral("PROVINCIA"))->SetAsString(QLatin1String(provincia));
            comuni.Post();
        }
    }
    void TearDown() override
    {
        archiviCondivisi().ClientDataSetCOMUNI.Close();
        TempPath = savedTempPath;
        SystemPath = savedSystemPath;
        platform::Clock::reset();
        platform::Settings::useStandardFiles();
    }

    QString path(const QString &relative) const { return dir.filePath(relative); }

    // Only fills fields: the caller must already have the dataset in Edit or Append, and posts it
    // afterwards.
    static void scrivi(TDataSet &d, Campi campi)
    {
        for (const auto &[nome, valore] : campi)
            d.FieldByName(QLatin1String(nome))->SetAsVariant(valore);
    }

    void dati(Campi campi)
    {
        p.ClientDataSetDATI.Edit();
        scrivi(p.ClientDataSetDATI, campi);
        p.ClientDataSetDATI.Post();
    }

    // A person of side nTipo (1 transferor, 2 transferee) named so that the
    // parties keep the order they are added in.
    void soggetto(int nTipo, Campi campi = {})
    {
        TClientDataSet &s = p.ClientDataSetSOGGETTI;
        // The number is padded to two digits so that order by name is order of insertion: "ROSSI
        // 02" comes before "ROSSI 10", where "ROSSI 2" would come after it. This holds up to 99
        // parties.
        const QString nome = QStringLiteral("ROSSI %1").arg(++nSoggetti, 2, 10, QLatin1Char('0'));
        s.Append();
        scrivi(s, {{"TIPO", nTipo},
                   {"NATURA", QStringLiteral("PERSONA FISICA")},
                   {"COGNOME-RAGSOC", nome}});
        // Written second, so a field named by the test replaces its default, the generated surname
        // included.
        scrivi(s, campi);
        s.Post();
    }

    void soggetti(int nTipo, int n)
    {
        for (int i = 0; i < n; ++i)
            soggetto(nTipo);
    }

    void immobile(Campi campi = {})
    {
        TClientDataSet &i = p.ClientDataSetIMMOBILI;
        i.Append();
        // ORDINE and FOGLIO follow the counter, so two default properties are sheets 1 and 2 with
        // the same parcel 100, each sold whole as a 1/1 share.
        scrivi(i, {{"ORDINE", ++nOrdine},
                   {"CATASTO", QStringLiteral("CF")},
                   {"FOGLIO", QString::number(nOrdine)},
                   {"MAPPALE", QStringLiteral("100")},
                   {"DIVENDO", 1},
                   {"DIVORE", 1},
                   {"DIRITTO", QStringLiteral("PIENA PROPRIETA'")},
                   {"VALORECATASTALE", 1000}});
        scrivi(i, campi);
        i.Post();
    }

    void acconto(int nDocumento, double nImporto)
    {
        TClientDataSet &a = p.ClientDataSetACCONTI;
        a.Append();
        // The document's number is also the day of the date: an advance for document 2 is dated 2
        // January 2026. It must therefore be a valid day of January, and advances for the same
        // document share their date.
        scrivi(a,
               {{"TIPO", nDocumento}, {"DATA", QDate(2026, 1, nDocumento)}, {"IMPORTO", nImporto}});
        a.Post();
    }
};
