// Opening and saving a practice of 300 properties against the plain archive
// tools doing the same work, with 5 and with 50 MB of attachments: opened
// (unpacked, upgraded, loaded) next to `unzip` of the same document; saved
// (the changed table written, the folder packed with photos stored and
// tables deflated, the archive synced) next to `zip -r -n .JPG:.PDF` of the
// same folder followed by `sync` of the archive and its folder.

#include "common/file_output.h"
#include "common/global_settings.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/file_pratica.h"
#include "practice/document/pratica.h"

#include "interleaved.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace
{

struct Fixture {
    QTemporaryDir root;
    QString document;
    QString folder; // a working folder of the practice, kept for saving

    // Builds the practice through the application's own calls, saves its tables into the working
    // folder and packs that folder into the document. The paths are globals, so building the
    // fixture of another size points them to its own root.
    explicit Fixture(int megabytes)
    {
        TempPath = root.filePath("tmp");
        SystemPath = root.filePath("system");
        BinPath = root.filePath("bin");
        QDir().mkpath(TempPath);
        QDir().mkpath(BinPath);
        copy(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system"), SystemPath);

        TPratica p;
        // TempPath is set by now; the working folder is created before the practice is written
        // into it and its tables are opened.
        p.cArchivioPath = NuovaCartellaLavoro();
        CreaPratica(p.cArchivioPath, 1);
        p.InizializzaDocumento();
        for (int i = 1; i <= 300; ++i) {
            TClientDataSet &d = p.ClientDataSetIMMOBILI;
            d.Append();
            d.FieldByName("ORDINE")->SetAsInteger(i);
            d.FieldByName("CATASTO")->SetAsString("CF");
            d.FieldByName("FOGLIO")->SetAsString(QString::number(i));
            d.FieldByName("MAPPALE")->SetAsString(QString::number(1000 + i));
            d.FieldByName("UBICAZIONE")
                ->SetAsString(QStringLiteral("Via della Repubblica %1").arg(i));
            d.FieldByName("CATEGORIA")->SetAsString("A/2");
            d.FieldByName("RENDITA")->SetAsFloat(512.34 + i);
            d.FieldByName("DESCRIZIONE")
                ->SetAsString(
                    QStringLiteral(
                        "Appartamento al piano %1 composto da ingresso, cucina, soggiorno, "
                        "due camere e bagno, con cantina e posto auto.")
                        .arg(i % 6));
            d.Post();
            // Three valuation rows for each property, tied to it by IDIMMOBILE, which makes 900
            // detail rows for the 300 properties.
            for (int k = 1; k <= 3; ++k) {
                TClientDataSet &v = p.ClientDataSetDETTAGLIOVALUTAZIONE;
                v.Append();
                v.FieldByName("IDIMMOBILE")->SetAsInteger(i);
                v.FieldByName("ORDINE")->SetAsInteger(k);
                v.FieldByName("DESCRIZIONE")->SetAsString("Superficie commerciale");
                v.FieldByName("UNITAMISURA")->SetAsString("mq");
                v.FieldByName("SUPERFICIE")->SetAsFloat(40 + k);
                v.Post();
            }
        }
        // Photos and scans do not compress: random bytes stand for them.
        QRandomGenerator random(7);
        // The total is kept while the number of files varies: 5 MB gives 5 files of 1 MB, 50 MB
        // gives 25 files of 2 MB.
        const int photoMegabytes = megabytes > 10 ? 2 : 1;
        for (int i = 1; i <= megabytes / photoMegabytes; ++i) {
            // The number is padded to three digits, so the first file is $DOC$001.JPG. The suffix
            // matters: it is in the list of those that BM_ZipStoredAndSync tells zip to store.
            QFile f(QDir(p.cArchivioPath)
                        .filePath(QStringLiteral("$DOC$%1.JPG").arg(i, 3, 10, QLatin1Char('0'))));
            f.open(QIODevice::WriteOnly);
            QByteArray bytes(photoMegabytes * 1024 * 1024, Qt::Uninitialized);
            // The generator fills 32-bit words, so the byte count is divided by 4: 1 MB is 262144
            // words. The fixed seed gives the same bytes in every run.
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            f.write(bytes);
        }
        // The tables go to the folder before it is packed; in the other order the document would
        // miss the rows added above.
        p.SalvaTutto();
        document = root.filePath("Grande.QV1");
        SalvaPratica(p.cArchivioPath, document);
        folder = p.cArchivioPath;
    }

    static void copy(const QString &from, const QString &to)
    {
        QDir().mkpath(to);
        QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QString target = to + '/' + QDir(from).relativeFilePath(it.filePath());
            // A folder is created when it is met, so the files below it find their place.
            if (it.fileInfo().isDir())
                QDir().mkpath(target);
            // The copies stay writable, so the run's folder can be removed.
            else if (QFile::copy(it.filePath(), target))
                QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
};

// One fixture for each size, built at its first request and then shared. The benchmarks ask for it
// ahead of their timed loop, so its construction stays out of the figures.
Fixture &fixture(int megabytes)
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    // For a new size operator[] inserts an empty pointer; the reference lets the line below fill
    // that same entry.
    std::unique_ptr<Fixture> &f = made[megabytes];
    if (!f)
        f = std::make_unique<Fixture>(megabytes);
    return *f;
}

// Runs the command to its end and marks the benchmark as failed if it cannot start, crashes or
// returns a code other than 0. An empty working directory means the one of this process.
void run(benchmark::State &state, const QString &program, const QStringList &arguments,
         const QString &workingDirectory = {})
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    // The -1 removes the default time limit of 30 seconds, which a slow disk could exceed.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        state.SkipWithError(qPrintable("the command failed: " + program));
}

void BM_ApriPratica(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        QString folder;
        // Gives back in folder the place where the document was unpacked; the practice is then
        // loaded from there. Both steps are timed.
        ApriPratica(f.document, false, folder);
        auto p = std::make_unique<TPratica>();
        p->cArchivioPath = folder;
        p->InizializzaDocumento();
        // Clearing up is not part of opening. The practice is destroyed before the folder it was
        // loaded from is deleted.
        state.PauseTiming();
        p.reset();
        EliminaCartella(folder);
        releaseWorkingFolder(folder);
        state.ResumeTiming();
    }
}

void BM_Unzip(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const QString target = f.root.filePath("unzipped");
    for (auto _ : state) {
        // With -o unzip overwrites without asking; a question would leave run() waiting without
        // limit.
        run(state, "unzip", {"-q", "-o", f.document, "-d", target});
        state.PauseTiming();
        // Each extraction starts without the files of the one before, as each opening unpacks into
        // a folder of its own.
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
}

// Each save follows the change of one property, as a save after an edit.
void BM_SalvaPratica(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    // Loaded once, outside the loop: only the saves are timed, on the working folder kept by the
    // fixture.
    TPratica p;
    p.cArchivioPath = f.folder;
    p.InizializzaDocumento();
    const QString target = f.root.filePath("Salvata.QV1");
    int edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TClientDataSet &d = p.ClientDataSetIMMOBILI;
        d.First();
        d.Edit();
        // The counter gives each iteration of a run a new value: 1, 2, 3.
        d.FieldByName("FOGLIO")->SetAsString(QString::number(++edit));
        d.Post();
        state.ResumeTiming();
        // Same order as in the fixture: first the tables to the folder, then the folder to the
        // archive.
        p.SalvaTutto();
        QString error;
        if (!SalvaPratica(p.cArchivioPath, target, &error)) {
            state.SkipWithError(qPrintable(error));
            // SkipWithError only records the failure; leaving the loop is up to the caller.
            break;
        }
    }
}

void BM_ZipStoredAndSync(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const QString target = f.root.filePath("zipped.zip");
    for (auto _ : state) {
        state.PauseTiming();
        // zip updates an archive it finds already there, so the old one is removed to time a full
        // creation.
        QFile::remove(target);
        state.ResumeTiming();
        // Run from inside the practice folder on ".", so the entries have paths relative to it.
        run(state, "zip", {"-q", "-r", "-n", ".JPG:.PDF", target, "."}, f.folder);
        run(state, "sync", {target, f.root.path()});
    }
}

// Each Arg reaches the benchmark as state.range(0) and picks the fixture. Real time is needed
// because the work of unzip, zip and sync happens in child processes, whose CPU time is not
// counted for this one. Three iterations and five repetitions make 15 runs for each size.
#define LANTICA_SIZES(name)                                                                        \
    BENCHMARK(name)                                                                                \
        ->Arg(5)                                                                                   \
        ->Arg(50)                                                                                  \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime()                                                                            \
        ->Iterations(3)                                                                            \
        ->Repetitions(5)                                                                           \
        ->ReportAggregatesOnly(true)

LANTICA_SIZES(BM_ApriPratica);
LANTICA_SIZES(BM_Unzip);
LANTICA_SIZES(BM_SalvaPratica);
LANTICA_SIZES(BM_ZipStoredAndSync);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return RunInterleaved(argc, argv);
}
