/*
 * Runs the modal source chooser once per case and checks what EseguiScanner returns: the
 * zero-based combo position on OK, and -1 for the cancel button, Escape and closing the window.
 * The call blocks while the dialog is open, so quandoAperto must queue the action first. The
 * queued action records what the dialog shows, then ends it, and the expectations run once the
 * call returns.
 */
#include "imports/pictures/scanner.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Acts on the dialog once EseguiScanner shows it.
void quandoAperto(std::function<void(TScannerForm &)> act)
{
    // The zero timer fires when an event loop next runs, here the dialog's own. While the active
    // modal widget is no TScannerForm yet, the action queues itself again.
    QTimer::singleShot(0, [act] {
        auto *form = qobject_cast<TScannerForm *>(QApplication::activeModalWidget());
        if (!form) {
            quandoAperto(act);
            return;
        }
        act(*form);
    });
}

const QStringList kNomi = {"Acme Uno (a:1)", "Beta Due (b:2)", "Gamma (c:3)"};

TEST(EseguiScanner, GivesThePositionChosenOrMinusOne)
{
    const struct {
        const char *what;
        std::function<void(TScannerForm &)> act;
        int result;
    } cases[] = {
        {"OK unchanged", [](TScannerForm &f) { f.cxButtonOK->click(); }, 0},
        {"OK on the third",
         [](TScannerForm &f) {
             f.cxComboBoxSOURCE->setCurrentIndex(2);
             f.cxButtonOK->click();
         },
         2},
        {"Annulla",
         [](TScannerForm &f) {
             f.cxComboBoxSOURCE->setCurrentIndex(1);
             f.cxButtonANNULLA->click();
         },
         -1},
        {"Escape",
         [](TScannerForm &f) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&f, &escape);
         },
         -1},
        {"close button", [](TScannerForm &f) { f.close(); }, -1},
    };
    for (const auto &c : cases) {
        QStringList shown;
        QString caption, label;
        quandoAperto([&, act = c.act](TScannerForm &f) {
            for (int i = 0; i < f.cxComboBoxSOURCE->count(); ++i)
                shown << f.cxComboBoxSOURCE->itemText(i);
            caption = f.windowTitle();
            EXPECT_EQ(f.cxComboBoxSOURCE->currentIndex(), 0) << "the first name is selected";
            // Comes last because it ends the dialog; names and caption must be read before.
            act(f);
        });
        EXPECT_EQ(EseguiScanner(kNomi), c.result) << c.what;
        EXPECT_EQ(shown, kNomi) << c.what;
        EXPECT_EQ(caption, QStringLiteral("Scansione documenti"));
    }
}

} // namespace
