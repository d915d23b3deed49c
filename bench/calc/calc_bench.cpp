// The full tax computation of a large sale: 200 properties of four
// typologies in 50 deals, 4 transferors of mixed nature and 16 transferees,
// from the deals to the final pass; and its detailed report, written to PDF.

#include "calc/calcola_imposte.h"
#include "calc/stampa_calcoli.h"
#include "calc/tabelle_calcolo.h"
#include "common/global_settings.h"
#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"
#include "practice/texts/testi_fiscali.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

// Times the path from a filled practice to its computed taxes, and the same path ending in a
// printed report. prepara fills one TPratica with generated parties and properties before the
// timed loop; each pass then has CreaNegozi derive the deals and hands the practice to
// CalcolaImposte or EseguiStampaCalcoli. The practice is not rebuilt between passes, so a pass
// starts from what the one before left. Both benchmarks set the global SystemPath before filling
// the practice, and check the outcome only once the loop is over.
constexpr int kImmobili = 200;
constexpr int kNegozi = 50;
constexpr int kCedenti = 4;
constexpr int kCessionari = 16;

void prepara(TPratica &p)
{
    CreaArchivioDati(&p.ClientDataSetDATI, {});
    CreaArchivioSoggetti(&p.ClientDataSetSOGGETTI, {});
    CreaArchivioImmobili(&p.ClientDataSetIMMOBILI, {});
    for (TClientDataSet *d : {&p.ClientDataSetSOGGETTI, &p.ClientDataSetIMMOBILI}) {
        for (const IndexSpec &i : practiceIndexes(d->Name))
            d->IndexDefs.Add(QLatin1String(i.name), QLatin1String(i.fields),
                             i.active ? ixPrimary | ixUnique : 0);
        // Selected by name, so the definitions have to be in IndexDefs before this call.
        d->SetIndexName(QStringLiteral("PrimaryIndex"));
    }
    TClientDataSet &dati = p.ClientDataSetDATI;
    if (dati.IsEmpty())
        dati.Append();
    else
        dati.Edit();
    dati.FieldByName("TIPOCONTRATTO")->SetAsInteger(1);
    dati.FieldByName("DATAPREVISTAATTO2")->SetAsDate(QDate(2020, 6, 1));
    dati.Post();

    TClientDataSet &s = p.ClientDataSetSOGGETTI;
    std::vector<int> cessionari;
    for (int k = 0; k < kCedenti + kCessionari; ++k) {
        s.Append();
        s.FieldByName("TIPO")->SetAsInteger(k < kCedenti ? 1 : 2);
        s.FieldByName("COGNOME-RAGSOC")->SetAsString(QStringLiteral("SOGGETTO %1").arg(k));
        s.FieldByName("NATURA")->SetAsString(k == 0 ? QStringLiteral("PERSONA GIURIDICA")
                                                    : NaturaPersonaFisica);
        s.Post();
        // The quotas below name their holders by IDUNICO, read here while the posted record is
        // still the current one. The first four parties are transferors and are left out, which
        // leaves 16 keys.
        if (k >= kCedenti)
            cessionari.push_back(s.FieldByName("IDUNICO")->AsInteger());
    }

    const QString *tipologie[] = {&TipologiaAbitativo, &TipologiaPertinenza, &TipologiaStrumentale,
                                  &TipologiaTerrenoAgricolo};
    TClientDataSet &i = p.ClientDataSetIMMOBILI;
    for (int k = 0; k < kImmobili; ++k) {
        // Properties 50 apart share a deal: 3, 53, 103 and 153 all get n = 3. As 50 % 4 is 2,
        // their typologies alternate between two of the four.
        const int n = k % kNegozi;
        const int a = cessionari[size_t(n % kCessionari)];
        // The second holder sits 1 to 4 places after the first, one more for each full round of
        // 16, so the two always differ and no pair comes back in another deal: n = 1 gives places
        // 1 and 2, n = 17 gives 1 and 3.
        const int b = cessionari[size_t((n + 1 + n / kCessionari) % kCessionari)];
        i.Append();
        i.FieldByName("ORDINE")->SetAsInteger(k + 1);
        i.FieldByName("TIPOLOGIA")->SetAsString(*tipologie[k % 4]);
        i.FieldByName("CATASTO")->SetAsString("CF");
        i.FieldByName("FOGLIO")->SetAsString(QString::number(k + 1));
        i.FieldByName("MAPPALE")->SetAsString(QString::number(1000 + k));
        i.FieldByName("VALOREDICHIARATO")->SetAsFloat(50000 + 1234.56 * k);
        i.FieldByName("USAVALOREDICHIARATO")->SetAsBoolean(true);
        i.FieldByName("DIRITTO")->SetAsString(QStringLiteral("PIENA PROPRIETA'"));
        // One line per holder, each with the share (n + 1)/(2n + 2), always a half but written
        // differently in each deal: 4 and 8 for n = 3. Each arg() fills every occurrence of the
        // lowest marker left, so %3 and %4 serve both lines.
        i.FieldByName("QUOTE")->SetAsString(QStringLiteral("%1\t%3\t%4\tPIENA PROPRIETA'\r\n"
                                                           "%2\t%3\t%4\tPIENA PROPRIETA'")
                                                .arg(a)
                                                .arg(b)
                                                .arg(n + 1)
                                                .arg(2 * n + 2));
        i.Post();
    }
}

void BM_CalcolaImposte(benchmark::State &state)
{
    SystemPath = QStringLiteral(LANTICA_SOURCE_DIR "/resources/system");
    platform::ScriptedDialogService script;
    platform::ScopedDialogService installed(script);
    TPratica p;
    prepara(p);
    for (auto _ : state) {
        CreaNegozi(p);
        CalcolaImposte(p, false);
    }
    // Guards the timing against a practice that computes nothing: the 50 quota patterns must have
    // come out as 50 deals.
    if (p.ClientDataSetNEGOZI.RecordCount() != kNegozi || p.ClientDataSetQUOTE.IsEmpty())
        state.SkipWithError("the practice gave no deals to compute");
}

BENCHMARK(BM_CalcolaImposte)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_StampaCalcoliDettagliata(benchmark::State &state)
{
    SystemPath = QStringLiteral(LANTICA_SOURCE_DIR "/resources/system");
    QTemporaryDir temp;
    TempPath = temp.path();
    platform::ScriptedDialogService script;
    platform::ScopedDialogService installed(script);
    platform::RecordingFileOpener opener;
    TPratica p;
    prepara(p);
    for (auto _ : state) {
        CreaNegozi(p);
        EseguiStampaCalcoli(p, true);
    }
    // The opener's list is the only sign looked at that a report came out; one entry from any pass
    // is enough.
    if (opener.files.isEmpty())
        state.SkipWithError("the report was not written");
}

BENCHMARK(BM_StampaCalcoliDettagliata)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // The report lays its text out with real fonts, without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin in this constructor, so the variable has to be set before it.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
