// The practice window with 300 properties: showing the properties page
// (from another page) and posting an edit made in its grid.

#include "pratica_compilata.h"

#include "common/global_settings.h"
#include "platform/data/data_grid.h"
#include "platform/system/settings.h"
#include "practice/document/menu_documento.h"
#include "practice/window/pagina_finestra.h"
#include "practice/window/pratica_form.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// Creates the root of the target first, then recreates each subfolder as the iterator meets it.
// QFile::copy does not overwrite an existing file, so the target is meant to be a fresh folder.
void copy(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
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

struct Finestra {
    // Declared first, so it is destroyed last: the folder on disk outlives the window, which is
    // torn down before it.
    QTemporaryDir root;
    QMainWindow window;
    // Created without a parent; setCentralWidget hands its ownership to the window.
    QMdiArea *mdi = new QMdiArea;
    DocumentMenu *menu;
    TPraticaForm *form;

    Finestra()
    {
        // These paths are globals, so they are set before the menu and the form are created.
        // SystemPath is missing from the loop below because copy() creates it.
        TempPath = root.filePath("tmp");
        SystemPath = root.filePath("system");
        DataPath = root.filePath("data");
        BinPath = root.filePath("bin");
        for (const QString &p : {TempPath, DataPath, BinPath})
            QDir().mkpath(p);
        copy(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system"), SystemPath);
        platform::Settings::useFiles({root.filePath("lantica.ini"), {}});
        window.setCentralWidget(mdi);
        window.resize(1280, 800);
        window.show();
        menu = new DocumentMenu(&window, mdi);
        // Triggers the action instead of building a form by hand; the form it opens is then picked
        // up as the active one.
        menu->btnNuovo[0]->trigger();
        form = menu->activeForm();
        compilaPratica(form->pratica, 300);
        form->MostraDati();
        QApplication::processEvents();
    }
};

// Built at the first benchmark, freed before the application goes.
std::unique_ptr<Finestra> gFinestra;

// The window is built on the first call, which has to come while the QApplication of main exists.
Finestra &finestra()
{
    if (!gFinestra)
        gFinestra = std::make_unique<Finestra>();
    return *gFinestra;
}

void BM_MostraPaginaImmobili(benchmark::State &state)
{
    TPraticaForm &form = *finestra().form;
    for (auto _ : state) {
        // Leaving the page is not measured. Its events are drained before the timer resumes, so
        // that none of them is charged to showing the properties.
        state.PauseTiming();
        form.dxNavBar1LinkClick(TPaginaPratica::DatiGenerali);
        QApplication::processEvents();
        state.ResumeTiming();
        form.dxNavBar1LinkClick(TPaginaPratica::Immobili);
        QApplication::processEvents();
    }
    // The form is shared by both benchmarks, so it is left marked as unmodified.
    form.pratica.lPraticaModificata = false;
}

void BM_PostNellaGriglia(benchmark::State &state)
{
    TPraticaForm &form = *finestra().form;
    form.dxNavBar1LinkClick(TPaginaPratica::Immobili);
    auto *grid =
        qobject_cast<DataGrid *>(form.pagina(TPaginaPratica::Immobili)->elencoPrincipale());
    const int column = grid->dataModel()->columnOf(QStringLiteral("FOGLIO"));
    int n = 0;
    for (auto _ : state) {
        const QModelIndex cell = grid->model()->index(150, column);
        // The value runs from 10 to 99 and differs from the one before it: n = 1 writes 11, n = 89
        // writes 99, n = 90 writes 10. Row 150 lies halfway down the 300.
        grid->model()->setData(cell, QString::number(++n % 90 + 10));
        QApplication::processEvents();
    }
    form.pratica.lPraticaModificata = false;
}

} // namespace

BENCHMARK(BM_MostraPaginaImmobili)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PostNellaGriglia)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    // Qt reads the platform when QApplication is constructed, so this comes first. A value already
    // in the environment is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Widgets must go while the application still exists. Left to static destruction, the window
    // would outlive app, which is local to main.
    if (gFinestra)
        gFinestra->form->pratica.lPraticaModificata = false;
    gFinestra.reset();
    return 0;
}
