/*
 * Drives the document menu on a real main window by triggering its actions, with file choices and
 * answers scripted in advance. New and Open put a subwindow into the MDI area, and its form holds
 * the practice whose fields the tests inspect. Settings go to a file in the sandbox, so the list
 * of recent documents starts without the user's own entries. Closed windows are deleted through
 * posted events, which a test must deliver itself because no event loop is running.
 */
#include "practice/document/menu_documento.h"
#include "practice/window/pagina_finestra.h"
#include "practice/window/pratica_form.h"

#include "practice_fixture.h"

#include "platform/system/settings.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>

namespace
{

class DocumentMenuTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        platform::Settings::useFiles({temp.filePath("lantica.ini"), {}});
        window.setCentralWidget(mdi);
        // Added before the document menu is built, so that the File menu has to place itself in
        // front of an existing one.
        window.menuBar()->addMenu("Fi&nestra");
        menu = new DocumentMenu(&window, mdi);
    }
    void TearDown() override
    {
        // Restores the standard settings before the base class tears the sandbox down.
        platform::Settings::useStandardFiles();
        PracticeSandbox::TearDown();
    }
    TPraticaForm *form() const { return menu->activeForm(); }

    platform::ScriptedDialogService dialogs;
    // Service and guard precede the window and outlive it, so a document still open at the end is
    // closed under the scripted dialogs.
    platform::ScopedDialogService scoped{dialogs};
    QMainWindow window;
    // The window takes ownership when this becomes its central widget.
    QMdiArea *mdi = new QMdiArea;
    DocumentMenu *menu = nullptr;
};

TEST_F(DocumentMenuTest, FileMenuComesFirstWithItsCommands)
{
    EXPECT_EQ(window.menuBar()->actions().first()->text(), "&File");
    EXPECT_EQ(menu->btnNuovo[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    // With no document open there is nothing to save.
    EXPECT_FALSE(menu->btnSalva->isEnabled());
    EXPECT_EQ(DocumentMenu::of(&window), menu);
}

TEST_F(DocumentMenuTest, GeneralDataAreEditedSavedAndReopened)
{
    menu->btnNuovo[2]->trigger();
    ASSERT_EQ(mdi->subWindowList().size(), 1);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->windowTitle(), "Nuovo documento");
    // The third New command, index 2, gives contract type 3.
    EXPECT_EQ(form()->pratica.ClientDataSetDATI.FieldByName("TIPOCONTRATTO")->AsInteger(), 3);
    EXPECT_TRUE(menu->btnSalva->isEnabled());

    auto *comune = form()->findChild<QLineEdit *>("COMUNE");
    ASSERT_NE(comune, nullptr);
    // Typed and not yet left: the save still takes it.
    comune->setText("Viareggio");
    // setText clears the modified flag, which typing would set; it is set by hand to make the text
    // count as the user's input.
    comune->setModified(true);
    const QString path = DataPath + "/Donazione.QV1";
    dialogs.choose(path);
    menu->btnSalva->trigger();
    EXPECT_EQ(form()->windowTitle(), "Donazione");
    EXPECT_FALSE(form()->pratica.lPraticaModificata);
    // Copied now, because the form and its practice are gone when the folder is checked.
    const QString folder = form()->pratica.cArchivioPath;
    menu->btnChiudi->trigger();
    // Delivers the pending deletion; the working folder disappears only with the form.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mdi->subWindowList().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));

    ASSERT_EQ(menu->btnMRUItem->actions().size(), 1);
    // Reopens through the recent list, so the value read next comes from the saved file.
    menu->btnMRUItem->actions().first()->trigger();
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->findChild<QLineEdit *>("COMUNE")->text(), "Viareggio");
    EXPECT_TRUE(dialogs.allAnswered());
}

// Keys as the user types them, one event each.
void type(QWidget *editor, const QString &text)
{
    for (const QChar c : text) {
        // The key code is 0: the editors take the character from the event's text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(editor, &press);
    }
}

TEST_F(DocumentMenuTest, NotesKeepWhatIsTypedAndReachTheRecordWhenSaved)
{
    menu->btnNuovo[0]->trigger();
    ASSERT_NE(form(), nullptr);
    TPratica &pratica = form()->pratica;
    // Cleared after creation, so that the flag checked at the end can only come from the typing.
    pratica.lPraticaModificata = false;
    PracticePage *generale = form()->pagina(TPaginaPratica::DatiGenerali);
    auto *note = generale->findChild<QPlainTextEdit *>("NOTE");
    ASSERT_NE(note, nullptr);
    type(note, "Prima riga");
    EXPECT_EQ(note->toPlainText(), "Prima riga");
    // The field gives back the typed text even before the document is saved.
    EXPECT_EQ(pratica.ClientDataSetDATI.FieldByName("NOTE")->AsString(), "Prima riga");

    // A value typed into another editor leaves the notes being typed alone.
    type(note, " e seconda");
    auto *comune = generale->findChild<QLineEdit *>("COMUNE");
    // A change in one field may refresh the other editors; the notes must not fall back to an
    // earlier text.
    type(comune, "Lucca");
    EXPECT_EQ(note->toPlainText(), "Prima riga e seconda");
    EXPECT_EQ(comune->text(), "Lucca");
    pratica.SalvaDataSetForm();
    EXPECT_EQ(pratica.ClientDataSetDATI.FieldByName("NOTE")->AsString(), "Prima riga e seconda");
    EXPECT_EQ(pratica.ClientDataSetDATI.FieldByName("COMUNE")->AsString(), "Lucca");
    EXPECT_TRUE(pratica.lPraticaModificata);
}

TEST_F(DocumentMenuTest, ClosingTheWindowAsksAndCanBeRefused)
{
    menu->btnNuovo[0]->trigger();
    // Cancel makes close return false and keeps the window; No, further down, closes it without
    // saving.
    dialogs.press(platform::Button::Cancel);
    EXPECT_FALSE(mdi->subWindowList().first()->close());
    EXPECT_EQ(mdi->subWindowList().size(), 1);
    EXPECT_EQ(dialogs.messages().last().message.text, "Salvare le modifiche a Nuovo documento?");
    dialogs.press(platform::Button::No);
    EXPECT_TRUE(mdi->subWindowList().first()->close());
}

TEST_F(DocumentMenuTest, OpeningMovesTheMainWindowsProgressBar)
{
    auto *bar = new QProgressBar;
    // The name under which the document commands look for the bar.
    bar->setObjectName("cxProgressBar1");
    bar->hide();
    window.statusBar()->addPermanentWidget(bar);
    // A child widget is visible only once its window is shown; without this the handler below
    // would record nothing.
    window.show();
    QList<int> shown;
    // Only values set while the bar is visible are kept, so resetting a hidden bar does not count
    // as progress.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        if (bar->isVisible())
            shown << value;
    });

    menu->btnNuovo[0]->trigger();
    dialogs.choose(DataPath + "/Vendita.QV1");
    menu->btnSalva->trigger();
    const QString path = DataPath + "/Vendita.QV1";
    ASSERT_TRUE(QFile::exists(path));
    mdi->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isEmpty()) << "New and Save leave the bar alone";

    // Given the path directly, so no file dialog is involved.
    ASSERT_TRUE(menu->commands.ApriDocumento(path));
    ASSERT_FALSE(shown.isEmpty());
    // Progress must reach the end, not just begin.
    EXPECT_EQ(shown.last(), 100);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_TRUE(bar->isHidden()) << "hidden again once the document is unpacked";
}

} // namespace
