// A practice made, printed, saved and opened again through the main window's
// menus and keys. The practice window shows the general data only for now:
// parties and properties join this path with the practice pages.

#include "main_form_fixture.h"

#include "../practice/practice_fixture.h"
#include "calc/registra_calcoli.h"
#include "platform/system/file_opener.h"
#include "practice/avvio_pratica.h"
#include "practice/barra_navigazione.h"
#include "practice/document_menu.h"
#include "practice/pagine_pratica.h"
#include "practice/practice_page.h"
#include "practice/pratica.h"
#include "practice/pratica_form.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace
{

class PercorsoCompletoTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        QFile::remove(sandbox.path("prefix/share/lantica/resources/system/OPZIONI.CDS"));
        copyTree(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system"),
                 sandbox.path("prefix/share/lantica/resources/system"));
        AzzeraAzioniPratica();
        RegistraAvvioPratica();
        RegistraCalcoli();
        StartupSteps::clear(StartupStep::RecuperaCartelleLavoro);
    }
    void TearDown() override
    {
        form.reset();
        AzzeraAzioniPratica();
        MainFormTest::TearDown();
    }
    QAction *voce(const QStringList &percorso) const
    {
        QList<QAction *> livello = form->menuBar()->actions();
        QAction *trovata = nullptr;
        for (const QString &caption : percorso) {
            trovata = nullptr;
            for (QAction *a : livello) {
                if (a->text() == caption)
                    trovata = a;
            }
            if (!trovata)
                return nullptr;
            livello = trovata->menu() ? trovata->menu()->actions() : QList<QAction *>();
        }
        return trovata;
    }
    TPraticaForm *pratica() const { return DocumentMenu::of(form.get())->activeForm(); }
};

TEST_F(PercorsoCompletoTest, ASaleMadePrintedSavedAndOpenedAgainKeepsItsValues)
{
    start();
    ASSERT_TRUE(script.asked().isEmpty()) << script.asked()[0].message.text.toStdString();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(pratica());
    EXPECT_EQ(pratica()->pratica.ClientDataSetDATI.FieldByName("TIPOCONTRATTO")->AsInteger(), 1);
    // The general data's municipality, not the properties' one.
    auto *comune =
        pratica()->pagina(TPaginaPratica::DatiGenerali)->findChild<QLineEdit *>("COMUNE");
    ASSERT_TRUE(comune);
    comune->setFocus();
    QTest::keyClicks(comune, "ASOLO");
    QTest::keyClick(comune, Qt::Key_Tab);

    // In the parties' list Ctrl+Ins appends a party, once: the main window's
    // "Appendi" and the list share the key without cancelling each other.
    TPraticaForm *finestra = pratica();
    NavigationBar *barra = finestra->barraNavigazione();
    barra->setFocus();
    barra->setCurrentItem(barra->voce(TPaginaPratica::DantiCausa));
    QTest::keyClick(barra, Qt::Key_Return);
    QWidget *elenco = QApplication::focusWidget();
    ASSERT_EQ(elenco, finestra->pagina(TPaginaPratica::DantiCausa)->elencoPrincipale());
    QApplication::processEvents();
    QTest::keyClick(elenco, Qt::Key_Insert, Qt::ControlModifier);
    TClientDataSet &nuovi = finestra->pratica.ClientDataSetSOGGETTI;
    ASSERT_EQ(nuovi.RecordCount(), 1);
    nuovi.Edit();
    nuovi.FieldByName("COGNOME-RAGSOC")->SetAsString("ROSSI");
    nuovi.Post();
    EXPECT_EQ(nuovi.FieldByName("TIPO")->AsInteger(), 1);

    platform::RecordingFileOpener opener;
    QAction *riepilogo = voce({"&Stampe", "Stampa calcolo imposte trasferimento", "Riepilogativo"});
    ASSERT_TRUE(riepilogo);
    ASSERT_TRUE(riepilogo->isEnabled());
    riepilogo->trigger();
    ASSERT_EQ(opener.files.size(), 1) << "the report is opened once written";
    EXPECT_TRUE(opener.files[0].endsWith(".PDF", Qt::CaseInsensitive));
    EXPECT_TRUE(QFileInfo(opener.files[0]).isFile());
    EXPECT_FALSE(pratica()->pratica.lCongelato);

    const QString documento = DataPath + "/Vendita Asolo.QV1";
    script.choose(documento);
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFileInfo(documento).isFile());
    voce({"&File", "&Chiudi documento"})->trigger();
    ASSERT_FALSE(pratica());

    // The closed window goes with the next turn of the event loop.
    QTest::qWait(50);
    ASSERT_TRUE(DocumentMenu::of(form.get())->commands.ApriDocumento(documento));
    EXPECT_TRUE(script.messages().isEmpty());
    ASSERT_TRUE(pratica());
    EXPECT_EQ(pratica()->pratica.ClientDataSetDATI.FieldByName("COMUNE")->AsString(), "ASOLO");
    TClientDataSet &soggetti = pratica()->pratica.ClientDataSetSOGGETTI;
    soggetti.CancelRange();
    ASSERT_EQ(soggetti.RecordCount(), 1);
    EXPECT_EQ(soggetti.FieldByName("COGNOME-RAGSOC")->AsString(), "ROSSI");
    EXPECT_EQ(pratica()->windowTitle(), "Vendita Asolo");
}

} // namespace
