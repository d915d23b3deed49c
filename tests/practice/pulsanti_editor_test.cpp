/*
 * Calls the handlers behind the editors' buttons and double clicks directly on a TPratica, with no
 * window open. The dialogs and calculations they lead to are replaced by lambdas registered
 * beforehand, which note their arguments and return a scripted answer. Each test then checks what
 * the lambda saw, which fields were written and whether the dataset was left in browse or edit
 * state. Warnings go to the scripted dialog service and are read back through domande(). The
 * lambdas refer to locals of the test, so the registers are emptied in TearDown.
 */
#include "practice/window/pulsanti_editor.h"

#include "common/testi_composti.h"
#include "practice/hooks/calcoli_pratica.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "pratica_vista_fixture.h"
#include "reference_fixture.h"

namespace
{

// Amounts are whole numbers of ten-thousandths, so 30 euro is 300000 units.
constexpr qint64 kEuro = 10000;

class PulsantiEditorTest : public PraticaInVista
{
protected:
    void SetUp() override
    {
        // The base opens the practice, so it must run before a row can be added. The blank
        // property gives the handlers a current row to write to.
        PraticaInVista::SetUp();
        imm().Append();
        imm().Post();
    }
    void TearDown() override
    {
        // The registers and the shared municipalities table live outside the fixture. They are
        // cleared here so that one test's lambdas and rows do not reach the next.
        AzzeraDialoghiPratica();
        RegistraCalcoliPratica({});
        archiviCondivisi().ClientDataSetCOMUNI.Close();
        PraticaInVista::TearDown();
    }
    TClientDataSet &imm() { return pratica.ClientDataSetIMMOBILI; }
    void imposta(TDataSet &d, const char *nome, const QVariant &valore)
    {
        // Edit and Post are paired, so the dataset is back in browse state and any edit state seen
        // later was left by the handler under test.
        d.Edit();
        d.FieldByName(nome)->SetAsVariant(valore);
        d.Post();
    }
};

TEST_F(PulsantiEditorTest, DoubleClickingAPaymentTwiceLeavesItAsItWas)
{
    TClientDataSet &acconti = pratica.ClientDataSetACCONTI;
    // Nothing to turn over in an empty summary.
    cxGridRIEPILOGOACCONTIDBTableView1DblClick(pratica);
    // The double click must not put a dataset with no rows into edit or insert state.
    EXPECT_EQ(acconti.State(), dsBrowse);

    acconti.Append();
    acconti.FieldByName("TIPO")->SetAsInteger(2);
    acconti.FieldByName("IMPORTO")->SetAsDecimalUnits(1000 * kEuro);
    acconti.Post();
    cxGridRIEPILOGOACCONTIDBTableView1DblClick(pratica);
    EXPECT_TRUE(acconti.FieldByName("SOGGETTOREGISTRO")->AsBoolean());
    // With TIPO 2 the tax on 1000 euro comes to 30, that is 3%.
    EXPECT_EQ(acconti.FieldByName("IMPOSTA")->AsDecimalUnits(), 30 * kEuro);
    cxGridRIEPILOGOACCONTIDBTableView1DblClick(pratica);
    EXPECT_FALSE(acconti.FieldByName("SOGGETTOREGISTRO")->AsBoolean());
    // Turning the flag off empties the tax again: null, as before the first click, and not zero.
    EXPECT_TRUE(acconti.FieldByName("IMPOSTA")->IsNull());
}

TEST_F(PulsantiEditorTest, TheUrbanZoneIsChosenAmongThoseOfTheMunicipality)
{
    // The final 42 is the number the dialog must receive for LECCO.
    riempiComuni(archiviCondivisi().ClientDataSetCOMUNI, {{"LECCO", "LC", "23900", "E507", 42}});
    QList<std::tuple<int, QString, int>> aperti;
    QString risposta;
    DialoghiPratica d;
    // Stands in for the zone table: it notes municipality, title and current zone, then returns
    // whatever risposta holds at that moment.
    d.EseguiTabellaZoneUrbanistiche = [&](int comune, const QString &titolo, int zona) {
        aperti.append({comune, titolo, zona});
        return risposta;
    };
    RegistraDialoghiPratica(d);

    // A municipality the table does not know opens nothing.
    imposta(pratica.ClientDataSetDATI, "COMUNE", "NESSUNO");
    cxDBButtonEditZONAURBANISTICAPropertiesButtonClick(pratica);
    EXPECT_TRUE(aperti.isEmpty());
    EXPECT_EQ(
        domande(),
        QStringList{"Per proseguire è necessario inserire il comune in cui è sito l'immobile."});

    imposta(pratica.ClientDataSetDATI, "COMUNE", "LECCO");
    imposta(pratica.ClientDataSetDATI, "PROVINCIA", "LC");
    // The answer packs the zone's number and its text around a "§"; the handler splits it into
    // IDZONA 7 and ZONATESTO "B1 - Residenziale".
    risposta = QStringLiteral("7§B1 - Residenziale");
    cxDBButtonEditZONAURBANISTICAPropertiesButtonClick(pratica);
    EXPECT_EQ(imm().FieldByName("IDZONA")->AsInteger(), 7);
    EXPECT_EQ(imm().FieldByName("ZONATESTO")->AsString(), "B1 - Residenziale");
    // An empty answer clears the choice: the text becomes null and the number reads as 0.
    risposta.clear();
    cxDBButtonEditZONAURBANISTICAPropertiesButtonClick(pratica);
    EXPECT_EQ(imm().FieldByName("IDZONA")->AsInteger(), 0);
    EXPECT_TRUE(imm().FieldByName("ZONATESTO")->IsNull());
    EXPECT_EQ(imm().State(), dsBrowse);
    // Two openings for three clicks, since the unknown municipality stopped at the warning.
    ASSERT_EQ(aperti.size(), 2);
    // With no zone chosen yet the dialog is given -1; the second time it gets the 7 stored by the
    // first.
    EXPECT_EQ(aperti[0], std::make_tuple(42, QStringLiteral("LECCO (LC)"), -1));
    EXPECT_EQ(aperti[1], std::make_tuple(42, QStringLiteral("LECCO (LC)"), 7));
}

TEST_F(PulsantiEditorTest, TheOmiCalculatorNeedsMunicipalityAndCategory)
{
    int aperto = 0;
    DialoghiPratica d;
    d.EseguiCalcoloValoreOMI = [&](TPratica &) { ++aperto; };
    RegistraDialoghiPratica(d);
    // The checks stop at the first thing missing: municipality now, category on the next click
    // once LECCO is set. Each refusal leaves one message and opens nothing.
    cxDBButtonEditVALOREDICHIARATOPropertiesButtonClick(pratica);
    imposta(pratica.ClientDataSetDATI, "COMUNE", "LECCO");
    cxDBButtonEditVALOREDICHIARATOPropertiesButtonClick(pratica);
    EXPECT_EQ(aperto, 0);
    imposta(imm(), "CATEGORIA", "A/2");
    cxDBButtonEditVALOREDICHIARATOPropertiesButtonClick(pratica);
    EXPECT_EQ(aperto, 1);
    // A division project asks the property's own municipality.
    imposta(pratica.ClientDataSetDATI, "TIPOCONTRATTO", 4);
    cxDBButtonEditVALOREDICHIARATOPropertiesButtonClick(pratica);
    EXPECT_EQ(aperto, 1);
    EXPECT_EQ(
        domande(),
        (QStringList{
            "Per proseguire è necessario specificare il comune di ubicazione dell'immobile.",
            "Per proseguire è necessario specificare la categoria catastale dell'immobile.",
            "Per proseguire è necessario specificare il comune di ubicazione dell'immobile."}));
}

TEST_F(PulsantiEditorTest, AgeAndJoinedParcelsComeBackFromTheirDialogs)
{
    QList<int> tipi;
    int eta = 0;
    CalcoliPratica calcoli;
    // Returns the current value of eta and notes the type asked for, which is 1 on both clicks.
    calcoli.EseguiCalcolaEta = [&](int tipo, bool *) {
        tipi << tipo;
        return eta;
    };
    RegistraCalcoliPratica(calcoli);
    // The first calculation returns 0, which must leave the 50 already there untouched.
    imposta(imm(), "ETA", 50);
    cxDBButtonEditETAPropertiesButtonClick(pratica);
    EXPECT_EQ(imm().FieldByName("ETA")->AsInteger(), 50);
    eta = 71;
    cxDBButtonEditETAPropertiesButtonClick(pratica);
    EXPECT_EQ(imm().FieldByName("ETA")->AsInteger(), 71);
    // This handler writes the age but does not post, so the test posts the row itself. The joined
    // parcels below are posted by their handler.
    EXPECT_EQ(imm().State(), dsEdit);
    imm().Post();
    EXPECT_EQ(tipi, (QList<int>{1, 1}));

    bool conferma = false;
    DialoghiPratica d;
    d.EseguiParticelleGraffate = [&](QString &elenco) {
        // The list is filled in even when the dialog is not confirmed, so the first click proves
        // that the return value decides and not the text.
        elenco = QStringLiteral("12\t345\t6");
        return conferma;
    };
    RegistraDialoghiPratica(d);
    cxDBButtonEditGRAFFATIPropertiesButtonClick(pratica);
    EXPECT_TRUE(imm().FieldByName("GRAFFATI")->IsNull());
    conferma = true;
    cxDBButtonEditGRAFFATIPropertiesButtonClick(pratica);
    EXPECT_EQ(imm().FieldByName("GRAFFATI")->AsString(), "12\t345\t6");
    // The readable text is written together with the list and must match what DescrizioneGraffati
    // makes of it.
    EXPECT_EQ(imm().FieldByName("GRAFFATITESTO")->AsString(), DescrizioneGraffati("12\t345\t6"));
    EXPECT_EQ(imm().State(), dsBrowse);
}

TEST_F(PulsantiEditorTest, TheIdentityDocumentDialogSeesTheFieldsOwnValue)
{
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    soggetti.Append();
    soggetti.FieldByName("TIPODOCCCF")->SetAsString("Patente");
    soggetti.FieldByName("NUMDOCCCF")->SetAsString("P1");
    soggetti.Post();
    TField *tipo = soggetti.FieldByName("TIPODOCCCF");
    // Normally the field shows type and number joined. This must hold first, or seeing the bare
    // "Patente" in the dialog would prove nothing.
    ASSERT_EQ(tipo->DisplayText(), "Patente n. P1");
    QString visto;
    DialoghiPratica d;
    d.EseguiEstremiDocumento = [&](TDataSet &s) {
        visto = s.FieldByName("TIPODOCCCF")->DisplayText();
    };
    RegistraDialoghiPratica(d);
    cxDBButtonEditTIPODOCCCFPropertiesButtonClick(pratica);
    EXPECT_EQ(visto, "Patente");
    // The joined display has to be back once the dialog is closed.
    EXPECT_EQ(tipo->DisplayText(), "Patente n. P1");
}

TEST_F(PulsantiEditorTest, LongTextsOpenTheirEditorWithTheirCaption)
{
    EXPECT_EQ(CaptionTestoLungo("DATI.IMMOBILISTATO"), "Stato di conservazione e manutenzione");
    EXPECT_EQ(CaptionTestoLungo("ATTI.NOTE2"), "Annotazioni");
    EXPECT_EQ(CaptionTestoLungo("SOGGETTI.NOTE"), "Note da stampare");
    EXPECT_EQ(CaptionTestoLungo("DATI.ATTESTAZIONEURBANISTICATESTO"),
              "Attestazione di conformità urbanistica");
    // A field with no caption of its own gives an empty string.
    EXPECT_EQ(CaptionTestoLungo("IMMOBILI.FOGLIO"), "");

    QStringList caption;
    QString nuovo;
    DialoghiPratica d;
    QList<bool> editabile;
    // Notes the caption, the text it was opened with and whether it may be edited, then replaces
    // the text and confirms every time.
    d.EseguiMorvelEditor = [&](const QString &c, QString &testo, bool lEditabile) {
        caption << c + u':' + testo;
        editabile << lEditabile;
        testo = nuovo;
        return true;
    };
    RegistraDialoghiPratica(d);
    TClientDataSet &dati = pratica.ClientDataSetDATI;
    imposta(dati, "IMMOBILISTATO", "buono");
    // Cleared because setting up the text has already marked the practice as modified.
    pratica.lPraticaModificata = false;
    const QString titolo = CaptionTestoLungo("DATI.IMMOBILISTATO");
    // Confirming the same text must not count as a change.
    nuovo = "buono";
    ModificaTestoLungo(dati, "IMMOBILISTATO", titolo, true);
    EXPECT_FALSE(pratica.lPraticaModificata);
    nuovo = "ottimo\r\nda ridipingere";
    ModificaTestoLungo(dati, "IMMOBILISTATO", titolo, true);
    EXPECT_EQ(dati.FieldByName("IMMOBILISTATO")->AsString(), nuovo);
    EXPECT_EQ(dati.State(), dsBrowse);
    EXPECT_TRUE(pratica.lPraticaModificata);
    // Both openings saw "buono": the second text is written only after its editor closes.
    EXPECT_EQ(caption, (QStringList{"Stato di conservazione e manutenzione:buono",
                                    "Stato di conservazione e manutenzione:buono"}));

    // A text that cannot be edited is only shown, and stays as it was:
    // the page's editor is read-only, or the field is.
    pratica.lPraticaModificata = false;
    nuovo = "cambiato";
    ModificaTestoLungo(dati, "IMMOBILISTATO", titolo, false);
    dati.FieldByName("IMMOBILISTATO")->ReadOnly = true;
    ModificaTestoLungo(dati, "IMMOBILISTATO", titolo, true);
    dati.FieldByName("IMMOBILISTATO")->ReadOnly = false;
    // The editor opens all four times, the last two for viewing only. Its "cambiato" is then
    // dropped, although the lambda confirmed it.
    EXPECT_EQ(editabile, (QList<bool>{true, true, false, false}));
    EXPECT_EQ(dati.FieldByName("IMMOBILISTATO")->AsString(), "ottimo\r\nda ridipingere");
    EXPECT_FALSE(pratica.lPraticaModificata);
}

TEST_F(PulsantiEditorTest, ValuationButtonAndEditingOfTheEstimatedValue)
{
    // The estimated value can be typed in while the property has no valuation detail. The button
    // adds one detail row, and from then on editing is refused.
    EXPECT_TRUE(cxGridVALUTAZIONEIMMOBILIDBTableView1Editing(pratica));
    cxGridVALUTAZIONEIMMOBILIDBTableView1Column1PropertiesButtonClick(pratica);
    EXPECT_EQ(pratica.ClientDataSetDETTAGLIOVALUTAZIONE.RecordCount(), 1);
    EXPECT_FALSE(cxGridVALUTAZIONEIMMOBILIDBTableView1Editing(pratica));
}

TEST_F(PulsantiEditorTest, DocumentGroupsTakeTurnsOnlyOnSmallScreens)
{
    const QString proposta = "Proposta di acquisto", preliminare = "Preliminare compravendita",
                  documenti = "Gestione documenti";
    // At a height of 768 or less, opening one of the three groups closes the other two, listed in
    // their fixed order. A height of 1024, a false second argument or a group outside the three
    // closes nothing.
    EXPECT_EQ(GruppiDaChiudere(proposta, true, 768), (QStringList{preliminare, documenti}));
    EXPECT_EQ(GruppiDaChiudere(preliminare, true, 600), (QStringList{proposta, documenti}));
    EXPECT_EQ(GruppiDaChiudere(documenti, true, 768), (QStringList{proposta, preliminare}));
    EXPECT_TRUE(GruppiDaChiudere(proposta, true, 1024).isEmpty());
    EXPECT_TRUE(GruppiDaChiudere(proposta, false, 768).isEmpty());
    EXPECT_TRUE(GruppiDaChiudere("Immobili", true, 768).isEmpty());

    QStringList chiusi;
    pratica.Vista.ChiudiGruppo = [&](const QString &g) { chiusi << g; };
    pratica.Vista.nAltezzaSchermo = 1024;
    dxNavBar1GroupPress(pratica, proposta, true);
    EXPECT_TRUE(chiusi.isEmpty());
    pratica.Vista.nAltezzaSchermo = 768;
    dxNavBar1GroupPress(pratica, proposta, true);
    EXPECT_EQ(chiusi, (QStringList{preliminare, documenti}));
}

} // namespace
