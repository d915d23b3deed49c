// The quotation-file converter on a synthetic national semester: 27,000
// zones and 160,000 quotations turned into the zone file and the engine
// tables OMIZONE and OMIVALORI, from empty folders each time.

#include "common/global_settings.h"
#include "imports/omi/omi_convertitore.h"
#include "imports/omi/omi_tipologie.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

// Builds the two CSV texts in memory, then times ConvertiCsvOmi turning them into files under a
// new temporary folder. The converter finds its folders through the globals SystemPath and
// CommonPath, so each pass points them at its own folder before converting. A pass counts only if
// every generated zone and quotation was converted; otherwise the run ends with the converter's
// own message or its counts.
constexpr int kZone = 27000;
constexpr int kValori = 160000;

// About 7 zones share a municipality, whose cadastral code is a letter and
// three digits like the real ones ("A001".."D857").
QByteArray zoneCsv()
{
    QByteArray csv = "Quotazioni OMI - Semestre 2024/2 - Zone\r\n"
                     "Area_territoriale;Regione;Prov;Comune_ISTAT;Comune_cat;Sez;Comune_amm;"
                     "Comune_descrizione;Fascia;Zona_Descr;Zona;LinkZona;Cod_tip_prev;\r\n";
    for (int z = 0; z < kZone; ++z) {
        // Zone 10000 gives n = 1428, hence municipality B428, zone B4 and link PU00010000. The
        // link is what ties a quotation to its zone.
        const int n = z / 7;
        const QByteArray comune =
            char('A' + n / 1000) + QByteArray::number(n % 1000).rightJustified(3, '0');
        csv += "CENTRO;MARCHE;PU;41044;" + comune + ";;" + comune + ";COMUNE " + comune +
               ";B;'ZONA NUMERO " + QByteArray::number(z) + "';B" + QByteArray::number(z % 7) +
               ";PU" + QByteArray::number(z).rightJustified(8, '0') + ";20;\r\n";
    }
    return csv;
}

QByteArray valoriCsv()
{
    QByteArray csv = "Quotazioni OMI - Semestre 2024/2 - Valori\r\n"
                     "LinkZona;Compr_max;Compr_min;Stato;Descr_Tipologia;Cod_Tip;Loc_min;\r\n";
    const QStringList &tipologie = TipologieOmi();
    static const char *const kStati[] = {"NORMALE", "OTTIMO", "SCADENTE"};
    // Quotations go round the zones, so each zone gets 5 or 6, and the state changes with each
    // round. Rounds 0 and 3 share a state, so v / (3 * kZone) shifts the typology by one:
    // otherwise, with a list length that divides 81,000, quotations 5 and 81,005 would repeat
    // zone, state and typology. The highest price starts at 1500 and the lowest stays below 1400,
    // so they never cross.
    for (int v = 0; v < kValori; ++v)
        csv += "PU" + QByteArray::number(v % kZone).rightJustified(8, '0') + ";" +
               QByteArray::number(1500 + v % 900) + ",5;" + QByteArray::number(900 + v % 500) +
               ";" + kStati[(v / kZone) % 3] + ";" +
               tipologie[(v / (3 * kZone) + v) % tipologie.size()].toUtf8() + ";20;5,2;\r\n";
    return csv;
}

void BM_ConvertiSemestreNazionale(benchmark::State &state)
{
    const QByteArray zone = zoneCsv();
    const QByteArray valori = valoriCsv();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        SystemPath = dir.filePath("system");
        CommonPath = dir.filePath("comune");
        QDir().mkpath(SystemPath + "/OMI");
        QDir().mkpath(CommonPath);
        state.ResumeTiming();
        const EsitoConversioneOmi esito = ConvertiCsvOmi(zone, valori);
        if (!esito.ok() || esito.zone != kZone || esito.valori != kValori) {
            const QString reason =
                esito.ok() ? QStringLiteral("%1 zones and %2 quotations converted, %3 skipped: %4")
                                 .arg(esito.zone)
                                 .arg(esito.valori)
                                 .arg(esito.scartate)
                                 .arg(esito.avvisi.value(0))
                           : esito.errore;
            state.SkipWithError(qPrintable(reason));
            // The library wants the loop left at once after SkipWithError; the folder then goes
            // with dir's destructor.
            break;
        }
        state.PauseTiming();
        // Removed by hand while the clock is stopped, as the destructor would otherwise delete the
        // files in timed code.
        dir.remove();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConvertiSemestreNazionale)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
