// The program's own file dialogs, opened from the main window's menus with a
// practice open and closed the two ways a professional closes them: a path
// typed in "Nome file" and Enter, or Esc. The window follows the focus while
// each dialog goes, and must come through both.

#include "percorso_fixture.h"

#include "app/impostazioni.h"
#include "imports/registra_importazioni.h"
#include "platform/ui/qt_dialog_service.h"
#include "practice/hooks/servizi_comandi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace
{

// Files are chosen in Qt's real dialog; every message is answered as Esc
// answers it, by the scripted service.
class DialoghiFileReali : public platform::ScriptedDialogService
{
public:
    QString openFile(const platform::FileRequest &r) override { return m_qt.openFile(r); }
    QStringList openFiles(const platform::FileRequest &r) override { return m_qt.openFiles(r); }
    QString saveFile(const platform::FileRequest &r) override { return m_qt.saveFile(r); }
    QString chooseFolder(const platform::FileRequest &r) override { return m_qt.chooseFolder(r); }

private:
    platform::QtDialogService m_qt;
};

enum class Chiusura { Invio, Esc };

class DialoghiFileTest : public PercorsoImportazioniTest
{
protected:
    // Until the item's command returns, every file dialog that comes up is
    // closed the way asked; any other dialog it leads to is cancelled.
    void chiudiOgniDialogo(QAction *voce, Chiusura chiusura, const QString &percorso)
    {
        QTimer sorvegliante;
        sorvegliante.setInterval(50);
        QList<QPointer<QFileDialog>> visti, chiusi;
        QString altri;
        QObject::connect(&sorvegliante, &QTimer::timeout, [&] {
            QWidget *modale = QApplication::activeModalWidget();
            if (!modale || !modale->isVisible())
                return;
            auto *scelta = qobject_cast<QFileDialog *>(modale);
            if (!scelta) {
                // What the dialog or the command said on the way.
                altri += modale->windowTitle() + u' ';
                if (auto *dialogo = qobject_cast<QDialog *>(modale))
                    dialogo->reject();
                return;
            }
            if (chiusi.contains(scelta)) {
                ADD_FAILURE() << "still open after Enter: " << altri.toStdString();
                scelta->reject();
                return;
            }
            // The user types into a dialog that is up, active and has read
            // its folder.
            if (!visti.contains(scelta) || !scelta->isActiveWindow()) {
                visti << scelta;
                QApplication::setActiveWindow(scelta);
                return;
            }
            chiusi << scelta;
            // A window manager hands the activation back only later: the
            // dialog goes while its own field still has the focus.
            auto *nome = scelta->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nome, nullptr);
            QObject::connect(scelta, &QDialog::finished, scelta, [scelta, nome] {
                QApplication::setActiveWindow(scelta);
                nome->setFocus(Qt::OtherFocusReason);
            });
            if (chiusura == Chiusura::Esc) {
                QTest::keyClick(scelta, Qt::Key_Escape);
                return;
            }
            nome->setFocus();
            nome->clear();
            QTest::keyClicks(nome, percorso);
            // The completion list, when it came up, would take the Enter.
            if (QCompleter *completamento = nome->completer())
                completamento->popup()->hide();
            QTest::keyClick(nome, Qt::Key_Return);
        });
        sorvegliante.start();
        voce->trigger();
        QCoreApplication::processEvents();
        EXPECT_GE(chiusi.size(), 1) << voce->text().toStdString();
    }

    DialoghiFileReali reali;
    platform::ScopedDialogService realiGuard{reali};
};

TEST_F(DialoghiFileTest, EveryFileDialogOfTheMenusClosesByATypedPathAndByEsc)
{
    start();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(pratica());
    form->UpdateItems();

    // A file none of the readers takes: each import says so and stops.
    const QString percorso = sandbox.path("pratiche/non_valido.dat");
    ASSERT_TRUE(writeTestFile(percorso, "non valido"));

    const QList<QStringList> voci = {
        {"&File", "&Apri documento ..."},
        {"Operazioni", "Importazione dati da Telmor ..."},
        {"Operazioni", "Importazione dati da RUVEL ..."},
        {"Operazioni", "Importazione dati soggetti da visura catastale (PDF) ..."},
        {"Operazioni", "Importazione dati immobili da visura catastale (PDF) ..."},
        {"Operazioni", "Importazione dati immobili da visura catastale (XML) ..."},
    };
    for (Chiusura chiusura : {Chiusura::Esc, Chiusura::Invio}) {
        for (const QStringList &percorsoMenu : voci) {
            SCOPED_TRACE(percorsoMenu.join(" > ").toStdString());
            QAction *azione = voce(percorsoMenu);
            ASSERT_TRUE(azione && azione->isEnabled());
            chiudiOgniDialogo(azione, chiusura, percorso);
            // The window is still whole and follows the practice.
            form->UpdateItems();
            ASSERT_TRUE(pratica());
        }
    }
}

// The folder the settings choose for the practices is where the File menu's
// Open and Save start.
TEST_F(PercorsoPraticaTest, TheFileMenuOpensAndSavesInThePracticesFolderTheSettingsChose)
{
    start();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QString cartella = sandbox.path("studio/pratiche");
    ASSERT_TRUE(QDir().mkpath(cartella));
    FinestreImpostazioniPrincipali(*form).ImpostaCartellaDialoghi(cartella);
    script.cancel();
    voce({"&File", "&Apri documento ..."})->trigger();
    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(pratica());
    QAction *salvaConNome = voce({"&File", "Salva con &nome ..."});
    ASSERT_TRUE(salvaConNome && salvaConNome->isEnabled());
    script.cancel();
    salvaConNome->trigger();
    QStringList cartelle;
    for (const auto &chiesto : script.asked())
        if (chiesto.kind == platform::ScriptedDialogService::Asked::OpenFile ||
            chiesto.kind == platform::ScriptedDialogService::Asked::SaveFile)
            cartelle << chiesto.file.folder;
    EXPECT_EQ(cartelle, (QStringList{cartella, cartella}));
}

} // namespace
