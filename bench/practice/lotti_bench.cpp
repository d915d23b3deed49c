// The rebuild of the lots tree of a division project with 20 co-owners and
// 300 properties of 3 valuation rows each, half of them in lots.

#include "common/global_settings.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"
#include "practice/lots/lotti.h"
#include "practice/lots/lotti_albero.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

// Copies a directory tree, keeping the relative paths: from/a/b.txt becomes to/a/b.txt.
// QFile::copy does not overwrite, so a file already at the target is left as it is.
void copy(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // QFile::copy creates no directories, so the target must exist before the first file is
    // copied.
    QDir().mkpath(to);
    while (it.hasNext()) {
        it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(it.filePath(), target);
    }
}

// Builds the whole project in its constructor. The directory is declared before the project, so it
// is destroyed after it and outlives its use.
struct Divisione {
    QTemporaryDir root;
    TPratica pratica;

    Divisione()
    {
        // These are global settings, pointed into the temporary directory before the project is
        // created so that it works on a private copy of the system files.
        TempPath = root.filePath("tmp");
        SystemPath = root.filePath("system");
        copy(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system"), SystemPath);
        pratica.cArchivioPath = root.filePath("w");
        QDir().mkpath(pratica.cArchivioPath);
        CreaPratica(pratica.cArchivioPath, 1);
        pratica.InizializzaDocumento();

        TClientDataSet &s = pratica.ClientDataSetSOGGETTI;
        std::vector<int> soggetti;
        for (int k = 0; k < 20; ++k) {
            s.Append();
            s.FieldByName("TIPO")->SetAsInteger(1);
            s.FieldByName("COGNOME-RAGSOC")->SetAsString(QString("COGNOME %1").arg(k));
            s.FieldByName("NOME")->SetAsString("NOME");
            s.FieldByName("NATURA")->SetAsString("PERSONA FISICA");
            // With k up to 19 the day never goes past 20, so every date is valid: k = 19 gives 20
            // August 1959.
            s.FieldByName("DDINAS")->SetAsDate(QDate(1940 + k, 1 + k % 12, 1 + k));
            s.Post();
            // The identifier is read back from the record after Post and kept, as the ownership
            // shares below refer to people by it.
            soggetti.push_back(s.FieldByName("IDUNICO")->AsInteger());
        }
        TClientDataSet &i = pratica.ClientDataSetIMMOBILI;
        TClientDataSet &d = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
        for (int k = 0; k < 300; ++k) {
            // Every third property in usufruct and bare ownership, the rest
            // in equal parts.
            const QString quote =
                k % 3 ? QString()
                      : QString("%1\t1\t1\tUSUFRUTTO\r\n%2\t1\t2\tNUDA PROPRIETA'\r\n"
                                "%3\t1\t2\tNUDA PROPRIETA'")
                            .arg(soggetti[k % 20])
                            .arg(soggetti[(k + 1) % 20])
                            .arg(soggetti[(k + 2) % 20]);
            i.Append();
            i.FieldByName("COMUNE")->SetAsString("ROMA");
            i.FieldByName("PROVINCIA")->SetAsString("RM");
            i.FieldByName("CATASTO")->SetAsString("CF");
            i.FieldByName("FOGLIO")->SetAsString("1");
            i.FieldByName("MAPPALE")->SetAsString(QString::number(k));
            // Matches the sum of the three valuation rows added below: for k = 3 the value is
            // 90003 and each row is 30001.
            i.FieldByName("VALORESTIMATO")->SetAsFloat(90000 + k);
            i.FieldByName("DETTAGLIOVALORESTIMATO")->SetAsBoolean(true);
            i.FieldByName("QUOTE")->SetAsString(quote);
            i.FieldByName("ORDINE")->SetAsInteger(k + 1);
            i.Post();
            // Ties the valuation rows to this property through IDIMMOBILE.
            const int id = i.FieldByName("IDUNICO")->AsInteger();
            for (int r = 0; r < 3; ++r) {
                d.Append();
                d.FieldByName("IDIMMOBILE")->SetAsInteger(id);
                d.FieldByName("DESCRIZIONE")->SetAsString(QString("Vano %1").arg(r + 1));
                d.FieldByName("VALORETOTALE")->SetAsFloat(30000 + k / 3.0);
                d.FieldByName("ORDINE")->SetAsInteger(r + 1);
                d.Post();
            }
        }
        // A first rebuild is needed before the tree is read, as the lot and property nodes looked
        // up next come from it.
        AggiornaLotti(pratica, true);
        // Half of the properties go into the co-owners' lots.
        TabellaLotti albero(pratica);
        // The node identifiers are gathered first and the assignments made afterwards, so the tree
        // is not changed while it is being walked.
        std::vector<int> lotti, immobili;
        for (const NodoAlbero &n : albero.tutti()) {
            if (n.TIPO == NodoLotto)
                lotti.push_back(n.IDUNICO);
            // Taking only even IDTIPO values picks about half of the properties.
            if (n.TIPO == NodoImmobile && n.IDTIPO % 2 == 0)
                immobili.push_back(n.IDUNICO);
        }
        // Properties are dealt out to the lots in turn; with 20 lots, the property at index 20
        // goes to the first lot again. The remainder needs at least one lot in the list.
        for (size_t k = 0; k < immobili.size(); ++k)
            MenuItemASSEGNAALOTTOClick(pratica, immobili[k], lotti[k % lotti.size()]);
    }
};

// Times the rebuild alone, over a tree that already has properties assigned to lots.
void BM_AggiornaLotti(benchmark::State &state)
{
    // Static, so the costly setup runs once, before the timed loop, and the same project serves
    // every iteration and repetition.
    static Divisione divisione;
    for (auto _ : state)
        AggiornaLotti(divisione.pratica, true);
}
BENCHMARK(BM_AggiornaLotti)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char **argv)
{
    // The application object comes before the benchmarks, and so before the project is built on
    // the first run.
    QCoreApplication app(argc, argv);
    // Takes the benchmark library's own options out of the argument list before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
