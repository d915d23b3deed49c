// Opening and saving a large practice against the plain archive tools: a
// practice of 300 properties with 50 MB of attachments, opened (unpacked,
// upgraded, loaded) and saved (tables written, folder packed), next to
// `unzip` of the same document and `zip -r` of the same folder.

#include "common/file_output.h"
#include "common/global_settings.h"
#include "practice/crea_archivi.h"
#include "practice/document_file.h"
#include "practice/pratica.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

struct Fixture {
    QTemporaryDir root;
    QString document;
    QString folder; // a working folder of the practice, kept for saving

    Fixture()
    {
        TempPath = root.filePath("tmp");
        SystemPath = root.filePath("system");
        BinPath = root.filePath("bin");
        QDir().mkpath(TempPath);
        QDir().mkpath(BinPath);
        copy(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system"), SystemPath);

        TPratica p;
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
        for (int i = 1; i <= 25; ++i) {
            QFile f(QDir(p.cArchivioPath)
                        .filePath(QStringLiteral("$DOC$%1.JPG").arg(i, 3, 10, QLatin1Char('0'))));
            f.open(QIODevice::WriteOnly);
            QByteArray bytes(2 * 1024 * 1024, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            f.write(bytes);
        }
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
            if (it.fileInfo().isDir())
                QDir().mkpath(target);
            else
                QFile::copy(it.filePath(), target);
        }
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void run(const QString &program, const QStringList &arguments, const QString &workingDirectory = {})
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    process.waitForFinished(-1);
}

void BM_ApriPratica(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QString folder;
        ApriPratica(f.document, false, folder);
        auto p = std::make_unique<TPratica>();
        p->cArchivioPath = folder;
        p->InizializzaDocumento();
        state.PauseTiming();
        p.reset();
        EliminaCartella(folder);
        releaseWorkingFolder(folder);
        state.ResumeTiming();
    }
}

void BM_Unzip(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString target = f.root.filePath("unzipped");
    for (auto _ : state) {
        run("unzip", {"-q", "-o", f.document, "-d", target});
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
}

void BM_SalvaPratica(benchmark::State &state)
{
    Fixture &f = fixture();
    TPratica p;
    p.cArchivioPath = f.folder;
    p.InizializzaDocumento();
    const QString target = f.root.filePath("Salvata.QV1");
    for (auto _ : state) {
        p.SalvaTutto();
        SalvaPratica(p.cArchivioPath, target);
    }
}

void BM_ZipR(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString target = f.root.filePath("zipped.zip");
    for (auto _ : state) {
        QFile::remove(target);
        run("zip", {"-q", "-r", target, "."}, f.folder);
    }
}

BENCHMARK(BM_ApriPratica)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Unzip)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SalvaPratica)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ZipR)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
