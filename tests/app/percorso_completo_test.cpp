// A practice made, printed, saved and opened again through the main window's
// menus and keys: the general data, a party on each side and two properties
// typed in from the keyboard.

#include "percorso_fixture.h"

#include "platform/system/file_opener.h"
#include "practice/avvio_pratica.h"
#include "practice/document/menu_documento.h"
#include "practice/document/pratica.h"
#include "practice/window/barra_navigazione.h"
#include "practice/window/pagina_finestra.h"
#include "practice/window/pagine_pratica.h"
#include "practice/window/pratica_form.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace
{

class PercorsoCompletoTest : public PercorsoPraticaTest
{
protected:
    // Shows a page through the navigation bar and returns its focused list.
    QWidget *mostraPagina(TPaginaPratica pagina) const
    {
        NavigationBar *barra = pratica()->barraNavigazione();
        barra->setFocus();
        barra->setCurrentItem(barra->voce(pagina));
        QTest::keyClick(barra, Qt::Key_Return);
        QApplication::processEvents();
        return QApplication::focusWidget();
    }
    // Appends a row with Ctrl+Ins in the page's list.
    void appendiRiga(TPaginaPratica pagina) const
    {
        QWidget *elenco = mostraPagina(pagina);
        ASSERT_EQ(elenco, pratica()->pagina(pagina)->elencoPrincipale());
        QTest::keyClick(elenco, Qt::Key_Insert, Qt::ControlModifier);
    }
    // Tabs on to the field's editor and types there, closing with Enter; in
    // a list editor the text is the keys that pick the entry (typed after
    // the pause that starts a new search, as a user's hand makes it).
    void scrivi(TPaginaPratica pagina, const char *campo, const QString &testo) const
    {
        QWidget *editore = pratica()->pagina(pagina)->editore(campo);
        ASSERT_TRUE(editore) << campo;
        for (int k = 0; k < 30 && QApplication::focusWidget() != editore; ++k)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), editore) << campo;
        if (auto *elenco = qobject_cast<QComboBox *>(editore); elenco && !elenco->isEditable())
            QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(editore, testo);
        QTest::keyClick(editore, Qt::Key_Return);
    }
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

    // In the lists Ctrl+Ins appends a row, once: the main window's "Appendi"
    // and the list share the key without cancelling each other.
    TPraticaForm *finestra = pratica();
    appendiRiga(TPaginaPratica::DantiCausa);
    scrivi(TPaginaPratica::DantiCausa, "COGNOME-RAGSOC", "ROSSI");
    TClientDataSet &nuovi = finestra->pratica.ClientDataSetSOGGETTI;
    ASSERT_EQ(nuovi.RecordCount(), 1);
    EXPECT_EQ(nuovi.FieldByName("TIPO")->AsInteger(), 1);
    appendiRiga(TPaginaPratica::AventiCausa);
    scrivi(TPaginaPratica::AventiCausa, "COGNOME-RAGSOC", "BIANCHI");
    EXPECT_EQ(nuovi.FieldByName("TIPO")->AsInteger(), 2);
    for (const char *foglio : {"27", "31"}) {
        appendiRiga(TPaginaPratica::Immobili);
        scrivi(TPaginaPratica::Immobili, "FOGLIO", foglio);
        scrivi(TPaginaPratica::Immobili, "TIPOLOGIA", "IMMOBILE");
    }
    finestra->pratica.SalvaDataSetForm();
    EXPECT_EQ(finestra->pratica.ClientDataSetIMMOBILI.RecordCount(), 2);

    platform::RecordingFileOpener opener;
    QAction *riepilogo = voce({"&Stampe", "Stampa calcolo imposte trasferimento", "Riepilogativo"});
    ASSERT_TRUE(riepilogo);
    ASSERT_TRUE(riepilogo->isEnabled());
    riepilogo->trigger();
    ASSERT_EQ(opener.files.size(), 1)
        << "the report is opened once written"
        << (script.messages().isEmpty() ? std::string()
                                        : script.messages().last().message.text.toStdString());
    EXPECT_TRUE(opener.files[0].endsWith(".PDF", Qt::CaseInsensitive));
    EXPECT_TRUE(QFileInfo(opener.files[0]).isFile());
    EXPECT_FALSE(pratica()->pratica.lCongelato);

    salvaChiudiRiapri(DataPath + "/Vendita Asolo.QV1");
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_EQ(pratica()->pratica.ClientDataSetDATI.FieldByName("COMUNE")->AsString(), "ASOLO");
    TClientDataSet &soggetti = pratica()->pratica.ClientDataSetSOGGETTI;
    soggetti.CancelRange();
    ASSERT_EQ(soggetti.RecordCount(), 2);
    QMap<int, QString> perParte;
    for (soggetti.First(); !soggetti.Eof(); soggetti.Next())
        perParte[soggetti.FieldByName("TIPO")->AsInteger()] =
            soggetti.FieldByName("COGNOME-RAGSOC")->AsString();
    EXPECT_EQ(perParte, (QMap<int, QString>{{1, "ROSSI"}, {2, "BIANCHI"}}));
    TClientDataSet &immobili = pratica()->pratica.ClientDataSetIMMOBILI;
    QStringList fogli;
    for (immobili.First(); !immobili.Eof(); immobili.Next()) {
        fogli << immobili.FieldByName("FOGLIO")->AsString();
        EXPECT_EQ(immobili.FieldByName("TIPOLOGIA")->AsString(), "IMMOBILE ABITATIVO");
    }
    fogli.sort();
    EXPECT_EQ(fogli, (QStringList{"27", "31"}));
    EXPECT_EQ(pratica()->windowTitle(), "Vendita Asolo");
}

} // namespace
