#include "main_form_fixture.h"

#include "app/suggerimenti_stato.h"
#include "common/comandi_principali.h"
#include "platform/system/file_opener.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusTipEvent>
#include <QTest>

namespace
{

// Stands for a practice window: it may refuse to close, as one whose user
// cancels saving does.
class PracticeWindow : public QWidget
{
public:
    PracticeWindow(QString name, QStringList &closeOrder)
        : m_name(std::move(name)), m_closeOrder(closeOrder)
    {
        setWindowTitle(m_name);
    }
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Noted before the decision, so a refused request shows up in the order as well.
        m_closeOrder << m_name;
        if (refuse) {
            event->ignore();
            return;
        }
        event->accept();
    }

private:
    QString m_name;
    // Belongs to the fixture. TearDown() destroys the form, and the windows in it, while this list
    // still exists.
    QStringList &m_closeOrder;
};

} // namespace

class MainWindowTest : public MainFormTest
{
protected:
    // The MDI area wraps the widget in a sub-window that owns it, so parentWidget() of the result
    // is the frame. Once a close is accepted the frame deletes itself and the returned pointer
    // must no longer be used.
    PracticeWindow *open(const QString &name)
    {
        auto *practice = new PracticeWindow(name, closeOrder);
        QMdiSubWindow *sub = form->mdiArea->addSubWindow(practice);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        return practice;
    }

    QStringList closeOrder;
};

TEST_F(MainWindowTest, ClosingAsksEveryPracticeFromTheLastToTheFirstAndARefusalKeepsTheProgramOpen)
{
    start();
    open("Rossi");
    PracticeWindow *bianchi = open("Bianchi");
    open("Verdi");
    // The middle window refuses, which shows that the round goes on past a refusal: Rossi is still
    // asked after Bianchi.
    bianchi->refuse = true;

    EXPECT_FALSE(form->close());
    EXPECT_EQ(closeOrder, (QStringList{"Verdi", "Bianchi", "Rossi"}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(bianchi->isVisible());

    closeOrder.clear();
    bianchi->refuse = false;
    EXPECT_TRUE(form->close());
    // Verdi and Rossi accepted the first time and are gone, so only Bianchi is left to ask.
    EXPECT_EQ(closeOrder, QStringList{"Bianchi"});
}

TEST_F(MainWindowTest, HintsReachTheStatusBarExceptFieldMacros)
{
    start();
    const struct {
        const char *hint;
        bool shown;
    } cases[] = {
        {"Apri documento ", true},
        {"TROVACAP;COMUNE;CAP", false},
        {"CALCOLACF", false},
        {"TROVAPROVINCIA;COMUNE;PROVINCIA", false},
        {"CALCOLAVALOREIMMOBILE", false},
        {"Calcola il codice fiscale", true},
        {"", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shownInStatusBar(c.hint), c.shown) << c.hint;
        // A known text beforehand tells a hint that was dropped from one that was shown.
        // "CALCOLACF" must leave "prima" standing, while the empty hint counts as shown and must
        // blank the label.
        form->StatusBarHint->setText("prima");
        QStatusTipEvent tip{QString::fromUtf8(c.hint)};
        // sendEvent() delivers at once, so the label can be read on the next line.
        QCoreApplication::sendEvent(form.get(), &tip);
        EXPECT_EQ(form->StatusBarHint->text(),
                  c.shown ? QString::fromUtf8(c.hint) : QString("prima"))
            << c.hint;
    }
}

TEST_F(MainWindowTest, TileAndCascadeArrangeThePracticeWindows)
{
    start();
    form->resize(900, 700);
    // A braced list is evaluated from left to right, so the windows are created in the order A, B,
    // C that the checks below rely on.
    QList<QWidget *> practices{open("A"), open("B"), open("C")};
    const QRect area = form->mdiArea->viewport()->rect();
    const auto frame = [](QWidget *practice) { return practice->parentWidget()->geometry(); };

    form->BtnFinestreOrizzontaliClick();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frame(practices[i]).width(), area.width());
        EXPECT_NEAR(frame(practices[i]).height(), area.height() / 3, 1);
        if (i > 0) {
            // QRect::bottom() is top + height - 1: a frame at top 0 with height 200 ends at 199,
            // and the next one must start at 200, with neither gap nor overlap.
            EXPECT_EQ(frame(practices[i]).top(), frame(practices[i - 1]).bottom() + 1);
        }
    }

    form->brnFinestreVerticaliClick();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frame(practices[i]).height(), area.height());
        if (i > 0) {
            EXPECT_EQ(frame(practices[i]).left(), frame(practices[i - 1]).right() + 1);
        }
    }

    form->btnFinestreCascataClick();
    EXPECT_LT(frame(practices[0]).top(), frame(practices[1]).top());
    EXPECT_LT(frame(practices[1]).left(), frame(practices[2]).left());
}

TEST_F(MainWindowTest, WindowListNamesTheOpenPracticesMarksTheActiveOneAndActivatesTheChosen)
{
    start();
    QWidget *first = open("Pratica Rossi");
    open("Pratica Bianchi");
    // Opening the second practice would leave that one active, so the first is activated to put
    // the check mark on an entry other than the latest.
    form->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(first->parentWidget()));

    // Emits the menu's signal by hand, which fills the list without popping up a menu that would
    // wait for the user.
    QMetaObject::invokeMethod(form->btnWindows, "aboutToShow");
    const QList<QAction *> entries = form->btnWindows->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), "Pratica Rossi");
    EXPECT_EQ(entries[1]->text(), "Pratica Bianchi");
    EXPECT_TRUE(entries[0]->isChecked());
    EXPECT_FALSE(entries[1]->isChecked());

    entries[1]->trigger();
    EXPECT_EQ(form->mdiArea->activeSubWindow()->widget()->windowTitle(), "Pratica Bianchi");
}

TEST_F(MainWindowTest, WindowChosenFromTheListKeepsItsMaximizedState)
{
    start();
    QWidget *first = open("Pratica Rossi");
    QWidget *second = open("Pratica Bianchi");
    const auto frame = [](QWidget *practice) {
        return qobject_cast<QMdiSubWindow *>(practice->parentWidget());
    };
    // Refills the list before each choice, since the entries have to match the windows as they are
    // now.
    const auto choose = [&](int entry) {
        QMetaObject::invokeMethod(form->btnWindows, "aboutToShow");
        form->btnWindows->actions().at(entry)->trigger();
    };

    // Maximized practices: the chosen one is shown maximized too.
    frame(second)->showMaximized();
    choose(0);
    EXPECT_EQ(form->mdiArea->activeSubWindow(), frame(first));
    EXPECT_TRUE(frame(first)->isMaximized());

    // A maximized practice that was minimized comes back maximized.
    frame(second)->showMaximized();
    frame(second)->showMinimized();
    choose(1);
    EXPECT_EQ(form->mdiArea->activeSubWindow(), frame(second));
    EXPECT_FALSE(frame(second)->isMinimized());
    EXPECT_TRUE(frame(second)->isMaximized());
}

TEST_F(MainWindowTest, F1OpensTheManualOfTheProgramFolder)
{
    ASSERT_TRUE(writeTestFile(programFolder() + "/HELP.HTML", "<html></html>"));
    start();
    platform::RecordingFileOpener opener;
    form->activateWindow();
    // Key shortcuts work only in the active window, so the key must wait for the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F1);
    // The file on disk is found and opened under its upper-case name, whereas the message in the
    // next test names it in lower case.
    EXPECT_EQ(opener.files, QStringList{programFolder() + "/HELP.HTML"});
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(MainWindowTest, F1WithoutTheManualNamesTheFileItLookedFor)
{
    start();
    platform::RecordingFileOpener opener;
    form->btnManuale->trigger();
    EXPECT_TRUE(opener.files.isEmpty());
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().at(0).message.text,
              "Impossibile aprire la guida: il file " + programFolder() + "/help.html non esiste.");
    EXPECT_EQ(script.messages().at(0).message.kind, platform::MessageKind::Error);
}

TEST_F(MainWindowTest, TheQuickTaxWizardOpensFromTheToolsThroughItsRegisteredCommand)
{
    start();
    QAction *item = form->btnCalcoloRapido;
    EXPECT_EQ(item->text(), "Calcolo rapido imposte ...");
    EXPECT_TRUE(form->MenuStrumenti->actions().contains(item));
    // Empties the registry after the start, so whatever the start registered is gone too;
    // UpdateItems() then has to notice.
    AzzeraDialoghiPrincipali();
    form->UpdateItems();
    EXPECT_FALSE(item->isEnabled()) << "nothing registered offers nothing";

    int aperture = 0;
    DialoghiPrincipali dialoghi;
    dialoghi.EseguiWizardCalcolo = [&aperture] { ++aperture; };
    RegistraDialoghiPrincipali(dialoghi);
    form->UpdateItems();
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(aperture, 1);
    // The registered command refers to the local counter and must not outlive it.
    AzzeraDialoghiPrincipali();
}
