// Opens a filled practice of each kind in a main window as large as the
// screen, shows every page its navigation bar offers and saves what the
// screen shows as KIND_WIDTHxHEIGHT_NN_page.png in the given folder.

#include "pratica_compilata.h"

#include "calc/registra_calcoli.h"
#include "common/global_settings.h"
#include "common/morvel_blue_2015.h"
#include "common/skin.h"
#include "platform/system/settings.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/document/menu_documento.h"
#include "practice/window/applica_skin.h"
#include "practice/window/barra_navigazione.h"
#include "practice/window/pratica_form.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace
{

// Recreates the tree under `to` from each entry's path relative to `from`. Folders are listed as
// well as files, so empty ones are copied too. QFile::copy does not overwrite, which suits a
// destination that starts out empty.
void copiaCartella(const QString &from, const QString &to)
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

// Makes a menu text usable in a file name: "Dati / Note 2" becomes "dati___note_2". A slash left
// in would be taken for a folder. Different texts can give the same name; the progressive number
// in main keeps the files apart.
QString nomeFile(const QString &text)
{
    QString name = text.toLower();
    for (QChar &c : name)
        if (!c.isLetterOrNumber())
            c = u'_';
    return name;
}

// Five rounds of events with pauses, at least 100 ms in all, because one pass may leave out
// repaints and timers that the first events set off.
void attendi()
{
    for (int k = 0; k < 5; ++k) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: lantica_screenshots CARTELLA\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(output);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    RegistraSkinMorvelBlue2015();
    ApplicaTemaIcone();
    RegistraCalcoli();

    // All the program's folders point inside this temporary one, removed when main returns, so a
    // run neither depends on the user's data nor changes it.
    QTemporaryDir temp;
    TempPath = temp.filePath(QStringLiteral("tmp"));
    SystemPath = temp.filePath(QStringLiteral("system"));
    DataPath = temp.filePath(QStringLiteral("data"));
    TestiPath = temp.filePath(QStringLiteral("testi"));
    BinPath = temp.filePath(QStringLiteral("bin"));
    // SystemPath is left out because copiaCartella creates it.
    for (const QString &p : {TempPath, DataPath, TestiPath, BinPath})
        QDir().mkpath(p);
    copiaCartella(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system"), SystemPath);
    platform::Settings::useFiles({temp.filePath(QStringLiteral("lantica.ini")), {}});
    // Stands in for the interactive dialogs, since nobody is there to answer them during the run.
    // Declared before `scoped`, which refers to it, so it is destroyed after it.
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped{dialogs};

    QMainWindow window;
    auto *skin = new SkinController(&window);
    skin->SkinName = QStringLiteral("MorvelBlue2015");
    UseSkin = true;
    auto *mdi = new QMdiArea;
    window.setCentralWidget(mdi);
    DocumentMenu menu(&window, mdi);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.setGeometry(screen);
    window.showMaximized();
    ApplicaSkin();
    attendi();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());

    int saved = 0;
    for (int nTipo = 1; nTipo <= 4; ++nTipo) {
        menu.btnNuovo[nTipo - 1]->trigger();
        TPraticaForm *form = menu.activeForm();
        // trigger() runs the action at once, so the new form must already be active here; without
        // one there is nothing to show and the run stops.
        if (!form)
            return 1;
        // The practice's data are filled in directly, so MostraDati has to follow to bring them to
        // the form.
        compilaPratica(form->pratica);
        form->MostraDati();
        NavigationBar *barra = form->barraNavigazione();
        int n = 0;
        for (int g = 0; g < barra->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = barra->topLevelItem(g);
            if (group->isHidden())
                continue;
            group->setExpanded(true);
            for (int i = 0; i < group->childCount(); ++i) {
                QTreeWidgetItem *item = group->child(i);
                if (item->isHidden())
                    continue;
                barra->setCurrentItem(item);
                // setCurrentItem only moves the selection; the activation signal is emitted by
                // hand to open the page as a user's choice would.
                emit barra->itemActivated(item, 0);
                attendi();
                // The number restarts with each kind of practice and is padded to two digits, so
                // the files sort in the order of the bar: tipo1_1920x1080_01_ and so on. Hidden
                // entries do not use up a number.
                const QString name =
                    QStringLiteral("%1/tipo%2_%3_%4_%5.png")
                        .arg(output)
                        .arg(nTipo)
                        .arg(size)
                        .arg(++n, 2, 10, QChar(u'0'))
                        .arg(nomeFile(group->text(0).left(12) + u' ' + item->text(0)));
                // Window 0 means the whole screen, so the image holds whatever is visible there,
                // which is why the window is maximized first.
                QGuiApplication::primaryScreen()->grabWindow(0).save(name);
                ++saved;
            }
        }
        // Cleared before closing so that the practice does not count as modified, having been
        // filled in only for the images. The form's parent is what gets closed, and attendi lets
        // that finish before the next kind opens.
        form->pratica.lPraticaModificata = false;
        form->parentWidget()->close();
        attendi();
    }
    std::printf("%d immagini salvate in %s\n", saved, qPrintable(output));
    RimuoviSkinMorvelBlue2015();
    return 0;
}
