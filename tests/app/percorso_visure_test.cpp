// Surveys imported into a new practice from the main window's menus: an XML
// survey into the properties, a survey PDF's owners into the parties.

#include "percorso_fixture.h"
#include "visura_sintetica.h"

#include "imports/registra_importazioni.h"
#include "imports/surveys/importa_visure_form.h"
#include "imports/surveys/soggetti_visura_form.h"
#include "platform/data/data_grid.h"
#include "practice/avvio_pratica.h"
#include "practice/document/menu_documento.h"
#include "practice/document/pratica.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/window/pratica_form.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

class PercorsoVisureTest : public PercorsoImportazioniTest
{
protected:
    // Clicks OK in the dialog of that class once it is up, after `prima`.
    template <typename Form> void premiOK(std::function<void(Form &)> prima = {})
    {
        // The import command blocks in its modal dialog, so the click is queued beforehand: the
        // zero timer fires in the dialog's own event loop. `prima` is copied into the timer's
        // function because premiOK has returned by then.
        QTimer::singleShot(0, [prima] {
            auto *dialogo = qobject_cast<Form *>(QApplication::activeModalWidget());
            ASSERT_NE(dialogo, nullptr);
            if (prima)
                prima(*dialogo);
            dialogo->cxButtonOK->click();
        });
    }
};

TEST_F(PercorsoVisureTest, TheOperationsMenuImportsAnXmlSurveyAndTheOwnersOfAPdfSurvey)
{
    start();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(pratica());
    TPratica &p = pratica()->pratica;
    // The menu items' enabled state is brought up to date with the practice just opened, as both
    // import commands must be enabled below.
    form->UpdateItems();

    const QString xml = sandbox.path("visura.xml");
    ASSERT_TRUE(writeTestFile(
        xml, "<Visura><VisuraSoggettoAttuale><GruppoUnitaImmobiliari>"
             "<CodiceComune>A471</CodiceComune><TipoCatasto>T</TipoCatasto><ImmobileTerreni>"
             "<DatiIdentificativi><IdentificativoDefinitivo><Foglio>7</Foglio>"
             "<ParticellaNum>12</ParticellaNum></IdentificativoDefinitivo></DatiIdentificativi>"
             "<DatiClassamentoT><Qualita>PRATO</Qualita></DatiClassamentoT></ImmobileTerreni>"
             "</GruppoUnitaImmobiliari></VisuraSoggettoAttuale></Visura>"));
    QAction *immobiliXML =
        voce({"Operazioni", "Importazione dati immobili da visura catastale (XML) ..."});
    ASSERT_TRUE(immobiliXML && immobiliXML->isEnabled());
    const int immobili = p.ClientDataSetIMMOBILI.RecordCount();
    // The file choice and the OK click are prepared before trigger(), which does not return until
    // the import is over.
    script.choose(xml);
    premiOK<TImportaVisureForm>();
    immobiliXML->trigger();
    ASSERT_EQ(p.ClientDataSetIMMOBILI.RecordCount(), immobili + 1);
    // The row count is compared with the one taken before. The new row is the last, and the T and
    // A471 of the XML have become CT and TV in it.
    p.ClientDataSetIMMOBILI.Last();
    EXPECT_EQ(p.ClientDataSetIMMOBILI.FieldByName("CATASTO")->AsString(), "CT");
    EXPECT_EQ(p.ClientDataSetIMMOBILI.FieldByName("PROVINCIA")->AsString(), "TV");
    // What was imported is told once it is in the practice.
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].message.text,
              "Operazione terminata. Sono stati importati n. 1 immobili.");

    const QString pdf = sandbox.path("visura.pdf");
    ScriviVisuraPDF(
        pdf, {RunIntestati({{"ROSSI Mario nato a ROMA (RM) il 12/05/1960", "RSSMRA60E12H501X"}})});
    QAction *soggettiPDF =
        voce({"Operazioni", "Importazione dati soggetti da visura catastale (PDF) ..."});
    ASSERT_TRUE(soggettiPDF && soggettiPDF->isEnabled());
    const int soggetti = p.ClientDataSetSOGGETTI.RecordCount();
    script.choose(pdf);
    // The double click on row 0 picks the owner found in the PDF before OK is pressed. The signal
    // is emitted directly, so no mouse position is needed.
    premiOK<TImportaSoggettiVisureForm>([](TImportaSoggettiVisureForm &f) {
        emit f.cxGridSOGGETTIVISURE->doubleClicked(f.cxGridSOGGETTIVISURE->model()->index(0, 2));
    });
    soggettiPDF->trigger();
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_TRUE(
        script.messages()[1].message.text.startsWith("Sono stati importati n. 1 soggetti."));
    // The range that keeps one side's parties is lifted so that the count and the search see both
    // sides.
    p.ClientDataSetSOGGETTI.CancelRange();
    ASSERT_EQ(p.ClientDataSetSOGGETTI.RecordCount(), soggetti + 1);
    // Locate also moves the cursor to the owner found, which is why the next line can read the
    // province taken from "ROMA (RM)".
    EXPECT_TRUE(p.ClientDataSetSOGGETTI.Locate("CODFIS", "RSSMRA60E12H501X"));
    EXPECT_EQ(p.ClientDataSetSOGGETTI.FieldByName("PDINAS")->AsString(), "RM");
}

} // namespace
