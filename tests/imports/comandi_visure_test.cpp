// The practice's survey commands wired to the importers: the XML survey
// into the properties, the survey PDF's owners into the parties.

#include "imports/registra_importazioni.h"
#include "imports/surveys/importa_visure_form.h"
#include "imports/surveys/soggetti_visura_form.h"
#include "visura_sintetica.h"

#include "../practice/nuova_pratica.h"
#include "../practice/practice_fixture.h"
#include "platform/data/data_grid.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/rows/azioni_comandi.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// Runs commands by their code on a new practice, with a scripted service answering the file
// dialogs and timers working the import forms.
class ComandiVisureTest : public PracticeSandbox
{
protected:
    // The shared archives and the command registries are ready before the new practice is made,
    // and the registries are emptied first so nothing from another test remains. The survey PDF
    // names a single owner.
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        CaricaArchiviCondivisi();
        AzzeraAzioniPratica();
        AzzeraServiziComandi();
        RegistraAzioniComandi();
        RegistraImportazioni();
        NuovaPratica(pratica, folder("w"));
        survey = temp.filePath("visura.pdf");
        ScriviVisuraPDF(
            survey,
            {RunIntestati({{"ROSSI Mario nato a ROMA il 12/05/1960", "RSSMRA60E12H501X"}})});
    }
    // Undoes the setup, with the sandbox last, since the shared archives were loaded after it was
    // made.
    void TearDown() override
    {
        AzzeraServiziComandi();
        AzzeraAzioniPratica();
        ChiudiArchiviCondivisi();
        PracticeSandbox::TearDown();
    }
    // Command codes count from 1 and the list from 0: code 13 is at index 12. A code out of range
    // throws.
    const TAzionePratica &azione(int nCodice) const
    {
        return pratica.ActionList1.at(size_t(nCodice - 1));
    }
    // The dialog that opens next: its first row ticked, then OK.
    void confermaSoggetti()
    {
        // The zero timer is queued before the command runs and fires once the modal form's event
        // loop turns. Queued after the command, it would come too late to close the form.
        QTimer::singleShot(0, [] {
            auto *form =
                qobject_cast<TImportaSoggettiVisureForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            // The row is ticked by the grid's double-click signal, emitted by hand on row 0,
            // column 2.
            emit form->cxGridSOGGETTIVISURE->doubleClicked(
                form->cxGridSOGGETTIVISURE->model()->index(0, 2));
            form->cxButtonOK->click();
        });
    }
    QString survey;
    TPratica pratica;
    platform::ScriptedDialogService script;
    // Declared after the script it refers to, so it is destroyed first.
    platform::ScopedDialogService guard{script};
};

TEST_F(ComandiVisureTest, OnThePartiesPageOrWithTheHintTheSurveyGivesParties)
{
    ASSERT_TRUE(azione(13).Enabled());
    ASSERT_TRUE(azione(47).Enabled());
    // With the parties page current, an empty hint is enough to get parties.
    pratica.Vista.cPagina = QStringLiteral("cxTabSheetSOGGETTI");
    script.choose(survey);
    confermaSoggetti();
    pratica.Trafficator(13, QString());
    EXPECT_EQ(pratica.ClientDataSetSOGGETTI.RecordCount(), 1);

    // Elsewhere the hint asks for parties, once.
    pratica.Vista.cPagina = QStringLiteral("cxTabSheetIMMOBILI");
    script.choose(survey);
    confermaSoggetti();
    // On the properties page, the SOG hint alone makes the same command import parties.
    pratica.Trafficator(13, QStringLiteral("SOG"));
    EXPECT_EQ(pratica.ClientDataSetSOGGETTI.RecordCount(), 2);
    // The hint is used up by the run, so it cannot steer the next one.
    EXPECT_TRUE(azione(13).Hint.isEmpty());
    // The survey says ROMA, and the import turns it into the province code.
    EXPECT_EQ(pratica.ClientDataSetSOGGETTI.FieldByName("PDINAS")->AsString(), "RM");
}

TEST_F(ComandiVisureTest, CodeFortySevenImportsAnXmlSurveyIntoTheProperties)
{
    const QString xml = temp.filePath("visura.xml");
    QFile file(xml);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One building unit, with only municipality code, sheet and parcel given.
    file.write("<Visura><VisuraSoggettoAttuale><GruppoUnitaImmobiliari>"
               "<CodiceComune>A471</CodiceComune><TipoCatasto>F</TipoCatasto>"
               "<ImmobileFabbricati><DatiIdentificativi><IdentificativoDefinitivo>"
               "<Foglio>12</Foglio><ParticellaNum>400</ParticellaNum>"
               "</IdentificativoDefinitivo></DatiIdentificativi></ImmobileFabbricati>"
               "</GruppoUnitaImmobiliari></VisuraSoggettoAttuale></Visura>");
    file.close();
    script.choose(xml);
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<TImportaVisureForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->cxButtonOK->click();
    });
    // The count is taken beforehand, so the check does not depend on the rows a new practice
    // starts with.
    const int prima = pratica.ClientDataSetIMMOBILI.RecordCount();
    pratica.Trafficator(47, QString());
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    ASSERT_EQ(immobili.RecordCount(), prima + 1);
    immobili.Last();
    // Name and province are not in the XML: they are found from the code A471.
    EXPECT_EQ(immobili.FieldByName("COMUNE")->AsString(), "Asolo");
    EXPECT_EQ(immobili.FieldByName("PROVINCIA")->AsString(), "TV");
    EXPECT_EQ(immobili.FieldByName("MAPPALE")->AsString(), "400");
}

} // namespace
