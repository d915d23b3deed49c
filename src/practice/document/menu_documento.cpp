/*
 * Builds the File menu and acts as the host through which the command object reaches the practice
 * windows. The menu's actions call into commands, which is built on this object as its
 * PracticeHost. A practice lives inside its form and the form inside an MDI subwindow, so the
 * TPratica pointers handed out here end with that window. The host methods find a window again by
 * comparing the address of the practice in it. updateItems brings the menu in line with the active
 * practice and the recent list, and then tells the rest of the window.
 */
#include "practice/document/menu_documento.h"

#include "common/global_settings.h"
#include "practice/window/applica_skin.h"
#include "practice/window/pratica_form.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTimer>

namespace
{

const char *const kNuovi[] = {"Compravendita non soggetta ad I.V.A. ...",
                              "Compravendita soggetta ad I.V.A. ...", "Donazione ...",
                              "Progetto di divisione ..."};

} // namespace

DocumentMenu::DocumentMenu(QMainWindow *mainWindow, QMdiArea *mdiArea)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_mdiArea(mdiArea)
{
    setObjectName(QStringLiteral("DocumentMenu"));
    MenuFile = new QMenu(QStringLiteral("&File"), mainWindow);
    QMenuBar *bar = mainWindow->menuBar();
    const QList<QAction *> existing = bar->actions();
    // With a null position insertMenu appends, so an empty bar works too; otherwise File goes
    // before the first existing menu.
    bar->insertMenu(existing.isEmpty() ? nullptr : existing.first(), MenuFile);

    SubItemNuovo = MenuFile->addMenu(QStringLiteral("Nuovo documento"));
    for (int tipo = 1; tipo <= 4; ++tipo) {
        QAction *action = SubItemNuovo->addAction(QString::fromUtf8(kNuovi[tipo - 1]));
        action->setData(tipo);
        // The type is captured by value, as the loop variable is gone when the action fires. Types
        // run from 1 to 4 and the arrays from 0, so type 3, the donation, uses kNuovi[2] and
        // btnNuovo[2].
        connect(action, &QAction::triggered, this, [this, tipo] { commands.btnNuovoClick(tipo); });
        btnNuovo[tipo - 1] = action;
    }
    btnNuovo[0]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    btnApri = MenuFile->addAction(QStringLiteral("&Apri documento ..."), this,
                                  [this] { commands.btnApriClick(); });
    btnApri->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    btnChiudi = MenuFile->addAction(QStringLiteral("&Chiudi documento"), this,
                                    [this] { commands.btnChiudiClick(); });
    MenuFile->addSeparator();
    btnSalva = MenuFile->addAction(QStringLiteral("&Salva"), this,
                                   [this] { commands.btnSalvaClick(false); });
    btnSalva->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    btnSalvaConNome = MenuFile->addAction(QStringLiteral("Salva con &nome ..."), this,
                                          [this] { commands.btnSalvaClick(true); });
    MenuFile->addSeparator();
    btnEsci =
        MenuFile->addAction(QStringLiteral("&Esci"), this, [this] { commands.btnEsciClick(); });
    MenuFile->addSeparator();
    btnMRUItem = MenuFile->addMenu(QStringLiteral("Documenti recenti"));

    commands.OpenDialogMAIN.title = QStringLiteral("Apri documento");
    commands.SaveDialogMAIN.title = QStringLiteral("Salva documento");
    if (QFileInfo(DataPath).isDir())
        commands.OpenDialogMAIN.folder = DataPath;
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this] { updateItems(); });
    // The list is read before updateItems, which fills the recent submenu from it. Both come after
    // the items are created, since updateItems uses their pointers.
    commands.MRU.read();
    updateItems();
}

DocumentMenu::~DocumentMenu() = default;

DocumentMenu *DocumentMenu::of(QMainWindow *mainWindow)
{
    return mainWindow ? mainWindow->findChild<DocumentMenu *>(QStringLiteral("DocumentMenu"),
                                                              Qt::FindDirectChildrenOnly)
                      : nullptr;
}

TPraticaForm *DocumentMenu::activeForm() const
{
    QMdiSubWindow *window = m_mdiArea ? m_mdiArea->activeSubWindow() : nullptr;
    // Qt reports no active subwindow while a window outside the MDI area has the focus. The most
    // recently created subwindow then stands in, so the commands still have a practice to work on.
    if (!window && m_mdiArea && !m_mdiArea->subWindowList().isEmpty())
        window = m_mdiArea->subWindowList().last();
    return window ? qobject_cast<TPraticaForm *>(window->widget()) : nullptr;
}

std::vector<TPratica *> DocumentMenu::practices()
{
    std::vector<TPratica *> list;
    if (!m_mdiArea)
        return list;
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (auto *form = qobject_cast<TPraticaForm *>(window->widget()))
            list.push_back(&form->pratica);
    }
    return list;
}

TPratica *DocumentMenu::activePractice()
{
    TPraticaForm *form = activeForm();
    return form ? &form->pratica : nullptr;
}

TPraticaForm *DocumentMenu::formOf(TPratica *practice) const
{
    // Only addresses are compared and the practice is not read, so a pointer that matches no open
    // form simply gives null. The callers then do nothing.
    if (!m_mdiArea)
        return nullptr;
    for (QMdiSubWindow *window : m_mdiArea->subWindowList()) {
        auto *form = qobject_cast<TPraticaForm *>(window->widget());
        if (form && &form->pratica == practice)
            return form;
    }
    return nullptr;
}

TPratica *DocumentMenu::createPractice()
{
    // The cover hides the window while it is built; it goes 100 ms after the
    // practice window is shown.
    QWidget *cover = m_mainWindow
                         ? m_mainWindow->findChild<QWidget *>(QStringLiteral("cxGroupBoxNASCONDI"))
                         : nullptr;
    if (cover)
        cover->show();
    auto *form = new TPraticaForm(commands);
    if (m_mainWindow)
        form->setWindowIcon(m_mainWindow->windowIcon());
    QMdiSubWindow *window = m_mdiArea->addSubWindow(form);
    // Closing the subwindow deletes it together with the form and the practice inside. Whoever
    // keeps the returned pointer must drop it by then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    m_mdiArea->setActiveSubWindow(window);
    ApplicaSkin();
    // The cover is the timer's context object: if it is destroyed within the 100 ms, the call is
    // dropped.
    if (cover)
        QTimer::singleShot(100, cover, &QWidget::hide);
    return &form->pratica;
}

void DocumentMenu::destroyPractice(TPratica *practice)
{
    // Deleting the subwindow takes the form and the practice with it at once, without a close
    // event, so nothing can ask or refuse. The pointer passed in is dangling afterwards.
    if (TPraticaForm *form = formOf(practice))
        delete form->parentWidget();
}

void DocumentMenu::closePractice(TPratica *practice)
{
    // Unlike destroyPractice this goes through the close event, which can be refused; the practice
    // may therefore still be open when the call returns.
    if (TPraticaForm *form = formOf(practice))
        form->parentWidget()->close();
}

void DocumentMenu::activatePractice(TPratica *practice)
{
    if (TPraticaForm *form = formOf(practice)) {
        auto *window = qobject_cast<QMdiSubWindow *>(form->parentWidget());
        window->showMaximized();
        m_mdiArea->setActiveSubWindow(window);
    }
}

void DocumentMenu::setPracticeCaption(TPratica *practice, const QString &caption)
{
    if (TPraticaForm *form = formOf(practice)) {
        form->setWindowTitle(caption);
        form->MostraDati();
    }
}

void DocumentMenu::setPracticeEnabled(TPratica *practice, bool enabled)
{
    if (TPraticaForm *form = formOf(practice))
        form->setEnabled(enabled);
}

void DocumentMenu::closeMainWindow()
{
    if (m_mainWindow)
        m_mainWindow->close();
}

void DocumentMenu::updateItems()
{
    // Close and both Save items depend on there being a practice. New, Open and Exit stay enabled.
    const bool open = activePractice() != nullptr;
    btnChiudi->setEnabled(open);
    btnSalva->setEnabled(open);
    btnSalvaConNome->setEnabled(open);
    if (TPraticaForm *form = activeForm())
        form->MostraDati();
    riempiRecenti();
    emit itemsUpdated();
}

void DocumentMenu::showProgress(int position)
{
    auto *bar = m_mainWindow
                    ? m_mainWindow->findChild<QProgressBar *>(QStringLiteral("cxProgressBar1"))
                    : nullptr;
    if (!bar)
        return;
    // A negative position means the work is over and hides the bar; 0 to 100 shows it at that
    // percentage.
    if (position < 0) {
        bar->hide();
        return;
    }
    // Unpacking runs without the message loop: the bar is painted at once.
    bar->setRange(0, 100);
    bar->setValue(position);
    bar->show();
    bar->repaint();
}

void DocumentMenu::riempiRecenti()
{
    // The submenu is rebuilt from scratch, so its order is that of the list. The path is copied
    // into the handler, which keeps it valid when the list changes later.
    btnMRUItem->clear();
    for (const QString &path : commands.MRU.entries()) {
        QAction *entry = btnMRUItem->addAction(path);
        connect(entry, &QAction::triggered, this, [this, path] { commands.ApriDocumento(path); });
    }
    btnMRUItem->setEnabled(!commands.MRU.entries().isEmpty());
}
