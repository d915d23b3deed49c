/*
 * Checks what happens when the user changes page in a practice, and which navigation and menu
 * items each page offers. The item tables depend on page, focus and kind of practice alone, so
 * their tests run without a practice. The others create one on disk, fill it and call
 * dxNavBar1LinkClick, then compare the returned layout and the state left in the practice: tags,
 * dataset ranges, the modified flag and the page name in Vista. Calculations and dialogs are
 * replaced by handlers and scripted answers, which must be in place before the switch that needs
 * them.
 */
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"
#include "practice/hooks/calcoli_pratica.h"
#include "practice/window/menu_operazioni.h"
#include "practice/window/pagine_pratica.h"

#include "practice_fixture.h"
#include "pratica_compilata.h"

#include "platform/ui/scripted_dialog_service.h"

#include <algorithm>

namespace
{

using P = TPaginaPratica;
using F = TFuocoOperazioni;
using V = TVoceOperazioni;

// Gives each test a filled practice whose modified flag is down, with dialogs answered by script.
class PaginePraticaTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        // The order matters: the path is set first, the archives are created there, and only then
        // is the document initialised and filled.
        p.cArchivioPath = folder("w");
        CreaPratica(p.cArchivioPath, 1);
        p.InizializzaDocumento();
        compilaPratica(p);
        // Lowers the flag after the filling, so that a test sees only what a page switch does to
        // it.
        p.lPraticaModificata = false;
    }
    void TearDown() override
    {
        // The handlers capture local variables of the test, so they are replaced by empty ones
        // before the next test runs.
        RegistraCalcoliPratica({});
        PracticeSandbox::TearDown();
    }
    // Changes the kind of practice, 1 to 4, in the data the page switch reads. It takes effect at
    // the next switch.
    void tipo(int nTipo) { scriviDati(p.ClientDataSetDATI, {{"TIPOCONTRATTO", nTipo}}); }

    platform::ScriptedDialogService dialogs;
    // Declared after dialogs, which it refers to, and before p. Members are destroyed in reverse
    // order, so the practice goes while the scripted service is still installed.
    platform::ScopedDialogService scoped{dialogs};
    TPratica p;
};

TEST(NavigazioneTest, ItemsAndGroupsFollowTheKindOfPractice)
{
    const struct {
        P pagina;
        // One entry for each kind, 1 to 4, hence the k - 1 in the loop below.
        bool visibile[4];
    } casi[] = {
        {P::DatiGenerali, {true, true, true, true}},
        {P::DantiCausa, {true, true, true, false}},
        {P::AventiCausa, {true, true, true, false}},
        {P::CalcoloImposte, {true, true, true, false}},
        {P::Soggetti, {false, false, false, true}},
        {P::Valutazione, {false, false, false, true}},
        {P::Lotti, {false, false, false, true}},
        {P::RegistrazioneProposta, {false, false, false, false}},
        {P::RegistrazionePreliminare, {true, true, true, true}},
        {P::Foto, {true, true, true, true}},
    };
    for (const auto &c : casi)
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(VoceNavigazioneVisibile(c.pagina, k), c.visibile[k - 1])
                << "pagina " << int(c.pagina) << ", tipo " << k;
    for (int k = 1; k <= 4; ++k) {
        // Groups have a rule of their own: RegistrazionePreliminare counts as visible for kinds 3
        // and 4 above, yet the preliminare group is hidden for both.
        EXPECT_EQ(GruppoNavigazioneVisibile(kGruppoProposta, k), k <= 2);
        EXPECT_EQ(GruppoNavigazioneVisibile(kGruppoPreliminare, k), k <= 2);
        EXPECT_TRUE(GruppoNavigazioneVisibile(kGruppoDocumenti, k));
    }
    const auto gruppi = GruppiNavigazione();
    // Stops the test on a wrong count, before the groups are read by index.
    ASSERT_EQ(gruppi.size(), 5u);
    EXPECT_STREQ(gruppi[0].caption, "Dettaglio trasferimento");
    EXPECT_STREQ(gruppi[1].voci[5].caption, "Servitù");
    EXPECT_STREQ(gruppi[3].caption, "Preliminare compravendita");
}

// The items of the operations menu by page, focused list and kind, in menu
// order.
TEST(MenuOperazioniTest, ItemsShownByPageFocusAndKind)
{
    // Lists shared by several cases. Since a case is compared item by item, their order has to be
    // the menu's order.
    const std::vector<V> righe = {V::Appendi, V::Inserisci, V::Duplica, V::Elimina};
    const std::vector<V> soggetti = {V::Appendi, V::Inserisci, V::Duplica,
                                     V::Elimina, V::Copia,     V::Incolla};
    // The property list already contains its imports, so a case adds only what depends on the
    // kind: the typology for 1 and 3, the two lot items for 4.
    const std::vector<V> immobili = {V::Appendi,          V::Inserisci,        V::Duplica,
                                     V::Elimina,          V::RicercaImmobile,  V::OrdinaImmobili,
                                     V::ImportaVisuraPDF, V::ImportaVisuraXML, V::ImportaRUVEL,
                                     V::ImportaTelmor,    V::AssegnaQuote};
    // Takes the list by value, so the shared list is not changed, and puts the extra items at the
    // end.
    auto con = [](std::vector<V> voci, std::initializer_list<V> altre) {
        voci.insert(voci.end(), altre);
        return voci;
    };
    const struct {
        P pagina;
        // The focused list matters as much as the page: AventiCausa offers ten items on its main
        // list but four on its attachments.
        F fuoco;
        int nTipo;
        // Without a row the menu loses only what needs one: the two cases for Altro differ just in
        // StampaAllegati.
        bool lRiga;
        std::vector<V> attese;
    } casi[] = {
        {P::DantiCausa, F::Elenco, 1, true,
         con(soggetti,
             {V::ImportaDantiCausaZEPRA, V::ImportaVisuraPDF, V::ImportaRUVEL, V::ImportaTelmor})},
        {P::AventiCausa, F::Elenco, 1, true,
         con(soggetti,
             {V::ImportaAventiCausaZEPRA, V::ImportaVisuraPDF, V::ImportaRUVEL, V::ImportaTelmor})},
        {P::Soggetti, F::Elenco, 4, true,
         con(soggetti,
             {V::ImportaDantiCausaZEPRA, V::ImportaVisuraPDF, V::ImportaRUVEL, V::ImportaTelmor})},
        {P::AventiCausa,
         F::Allegati,
         1,
         true,
         {V::Appendi, V::Elimina, V::Rinomina, V::ImportaVisuraPDF}},
        {P::Immobili, F::Elenco, 1, true, con(immobili, {V::AssegnaTipologia})},
        {P::Immobili, F::Elenco, 3, true, con(immobili, {V::AssegnaTipologia})},
        {P::Immobili, F::Elenco, 4, true, con(immobili, {V::AttribuisciLotto, V::VisualizzaLotti})},
        {P::TestoProposta, F::Elenco, 1, true, con(righe, {V::CambiaModelloProposta})},
        {P::TestoPreliminare, F::Elenco, 1, true, con(righe, {V::CambiaModelloPreliminare})},
        {P::Altro, F::Elenco, 1, true,
         con({V::AppendiArchivio},
             {V::Appendi, V::Inserisci, V::Duplica, V::Elimina, V::StampaAllegati})},
        {P::Altro,
         F::Elenco,
         1,
         false,
         {V::AppendiArchivio, V::Appendi, V::Inserisci, V::Duplica, V::Elimina}},
        {P::Urbanistica, F::Elenco, 1, true, con(righe, {V::StampaAllegati})},
        {P::Atti, F::Allegati, 1, true, {V::Appendi, V::Elimina, V::Rinomina}},
        {P::Foto, F::Elenco, 1, true, con(righe, {V::StampaAllegati, V::AdattaFotografie})},
        {P::Valutazione,
         F::Dettaglio,
         4,
         true,
         {V::Appendi, V::AppendiDettaglioNPUSU, V::AppendiDettaglioSUP, V::Inserisci, V::Duplica,
          V::Elimina}},
        {P::Valutazione,
         F::Elenco,
         4,
         true,
         {V::AppendiDettaglioNPUSU, V::AppendiDettaglioSUP, V::RicercaImmobile,
          V::AssegnaValoreCatastale, V::AttribuisciLotto, V::VisualizzaLotti,
          V::PersonalizzaLayout}},
        {P::RegistroDocumenti, F::Elenco, 1, true, {V::Appendi}},
        {P::DatiProposta, F::Elenco, 1, true, righe},
        {P::RegistrazionePreliminare, F::Elenco, 1, true,
         con({V::AppendiArchivio}, {V::Appendi, V::Inserisci, V::Duplica, V::Elimina})},
        {P::Vincoli, F::Elenco, 1, true,
         con({V::AppendiArchivio}, {V::Appendi, V::Inserisci, V::Duplica, V::Elimina})},
    };
    for (const auto &c : casi) {
        std::vector<V> viste;
        for (const auto &v : VociOperazioniVisibili(c.pagina, c.fuoco, c.nTipo, c.lRiga))
            viste.push_back(v.voce);
        // Compares whole vectors, so an extra item or a changed order fails just as a missing item
        // does.
        EXPECT_EQ(viste, c.attese)
            << "pagina " << int(c.pagina) << ", fuoco " << int(c.fuoco) << ", tipo " << c.nTipo;
    }
}

TEST(MenuOperazioniTest, ItemsKeepTheirOrderCaptionsAndActions)
{
    const auto &voci = VociMenuOperazioni();
    // Stops here on a wrong size, so front and back are not read from an empty list.
    ASSERT_EQ(voci.size(), 28u);
    EXPECT_STREQ(voci.front().caption, "Appendi da archivio ...");
    // Action numbers are not positions: the first item carries 36.
    EXPECT_EQ(voci.front().nAzione, 36);
    EXPECT_STREQ(voci.back().caption, "Personalizza layout ...");
    const auto zepra =
        std::ranges::find(voci, V::ImportaAventiCausaZEPRA, &TVoceMenuOperazioni::voce);
    EXPECT_EQ(zepra->nAzione, 14);
    // Items of one group must stand together. Equal neighbours pass; a group number lower than the
    // one before it fails.
    EXPECT_TRUE(std::ranges::is_sorted(voci, {}, &TVoceMenuOperazioni::nGruppo));
}

// Three pages share one dataset of parties. The page sets TagSOGGETTI, and the tag decides which
// side the range lets through.
TEST_F(PaginePraticaTest, PartyPagesRangeTheSideAndSizeTheDetail)
{
    const struct {
        int nTipo;
        P pagina;
        int tag;
        const char *titolo;
        bool parentela;
        // Each extra line adds 29 to the detail: 234 for the plain form, 263 with the tax relief,
        // 292 when the kinship is shown as well.
        int altezza;
    } casi[] = {
        {1, P::DantiCausa, 0, "Elenco dei soggetti danti causa", false, 234},
        {1, P::AventiCausa, 1, "Elenco dei soggetti aventi causa", false, 263},
        {3, P::AventiCausa, 1, "Elenco dei soggetti aventi causa", true, 292},
        {4, P::Soggetti, 0, "Elenco dei soggetti", false, 234},
    };
    for (const auto &c : casi) {
        tipo(c.nTipo);
        // For kind 4 the single page of parties works on tag 0, the same side as DantiCausa.
        const TLayoutPagina layout = dxNavBar1LinkClick(p, c.pagina);
        EXPECT_TRUE(layout.mostrata);
        EXPECT_EQ(p.TagSOGGETTI, c.tag);
        EXPECT_EQ(layout.cTitoloElenco, c.titolo);
        EXPECT_EQ(layout.lParentela, c.parentela);
        EXPECT_EQ(layout.nAltezzaDettaglio, c.altezza);
        EXPECT_EQ(layout.lAgevolazione, c.tag == 1);
        EXPECT_EQ(layout.lCommittente, c.tag == 0);
        // Checked before the loop, which would pass without comparing anything if the range were
        // empty.
        EXPECT_EQ(p.ClientDataSetSOGGETTI.RecordCount(), 2);
        // The tag counts from 0 and the stored TIPO from 1, so tag 1 must leave only rows of TIPO
        // 2.
        for (p.ClientDataSetSOGGETTI.First(); !p.ClientDataSetSOGGETTI.Eof();
             p.ClientDataSetSOGGETTI.Next())
            EXPECT_EQ(p.ClientDataSetSOGGETTI.FieldByName("TIPO")->AsInteger(), c.tag + 1);
    }
}

TEST_F(PaginePraticaTest, DocumentPagesSetTagsRangesAndCaptions)
{
    TLayoutPagina layout = dxNavBar1LinkClick(p, P::DatiProposta);
    EXPECT_EQ(layout.nDocumento, 1);
    EXPECT_EQ(layout.cEtichettaPrezzo, "Prezzo proposto:");
    EXPECT_EQ(layout.cTitoloCaparra, "Dati della somma a garanzia della proposta");
    EXPECT_EQ(layout.cTitoloContratto, "Dati della proposta");
    EXPECT_TRUE(layout.lDateProposta);
    EXPECT_FALSE(layout.lDepositoPrezzo);
    // Tag 0 stands for the proposal and tag 1 for the preliminare; the range on the deposits uses
    // the tag plus one.
    EXPECT_EQ(p.TagACCONTI, 0);
    EXPECT_EQ(p.TagVARIABILI, 0);
    EXPECT_EQ(p.ClientDataSetACCONTI.RecordCount(), 1);
    EXPECT_EQ(p.ClientDataSetACCONTI.FieldByName("TIPO")->AsInteger(), 1);
    // Showing the documents' general data marks the practice modified.
    EXPECT_TRUE(p.lPraticaModificata);

    // Goes from one document straight to the other, so the captions, tags and range left by the
    // proposal all have to be replaced.
    layout = dxNavBar1LinkClick(p, P::DatiPreliminare);
    EXPECT_EQ(layout.cEtichettaPrezzo, "Prezzo pattuito:");
    EXPECT_EQ(layout.cTitoloCaparra, "Dati della caparra");
    EXPECT_EQ(layout.cTitoloContratto, "Dati del preliminare");
    EXPECT_FALSE(layout.lDateProposta);
    EXPECT_TRUE(layout.lDepositoPrezzo);
    EXPECT_EQ(p.TagACCONTI, 1);
    EXPECT_EQ(p.TagVARIABILI, 1);
    EXPECT_EQ(p.ClientDataSetACCONTI.FieldByName("TIPO")->AsInteger(), 2);

    layout = dxNavBar1LinkClick(p, P::RegistrazionePreliminare);
    // The deposits' summary has a tag of its own, separate from TagACCONTI.
    EXPECT_EQ(p.TagRIEPILOGOACCONTI, 1);
    EXPECT_EQ(layout.cHintUfficio, "TROVACODICEUFFICIO;UFFICIO2;CODICEUFFICIO2");
    EXPECT_EQ(layout.cHintAgenzia, "TROVAPROVINCIA;AGENZIAF232;PROVINCIAF232");

    layout = dxNavBar1LinkClick(p, P::TestoPreliminare);
    // Both texts are shown through one data source. The addresses are compared, so it must point
    // at the practice's own dataset and not at a copy.
    EXPECT_EQ(p.DataSourceDOCUMENTO, &p.ClientDataSetPRELIMINARE);
    EXPECT_EQ(layout.cTitoloAlbero, "Articoli del preliminare di compravendita");
    // Returning to the proposal proves that the source is set at each switch, not just at the
    // first.
    dxNavBar1LinkClick(p, P::TestoProposta);
    EXPECT_EQ(p.DataSourceDOCUMENTO, &p.ClientDataSetPROPOSTA);
}

TEST_F(PaginePraticaTest, TheMortgagePageRangesTheTabShown)
{
    // The tabs are visited out of order, so a range left over from the tab before would give the
    // wrong count. Tab 3 has no rows and must come out empty.
    for (int scheda : {1, 0, 3}) {
        dxNavBar1LinkClick(p, P::IpoCatastale, scheda);
        EXPECT_EQ(p.TagIPOCATASTALE, scheda);
        EXPECT_EQ(p.ClientDataSetIPOCATASTALE.RecordCount(), scheda < 2 ? 1 : 0);
    }
    // "Attiva" belongs to the mortgage inspections alone.
    QList<ElementoLayout> elementi;
    // Captures the elements that the switch sends to the window. Each call replaces the list, so
    // the checks see the latest one.
    p.Vista.AggiornaLayout = [&elementi](const QList<ElementoLayout> &e) { elementi = e; };
    for (int scheda : {2, 0}) {
        dxNavBar1LinkClick(p, P::IpoCatastale, scheda);
        // Without a fixed count, an empty list would pass the loop below unnoticed.
        ASSERT_EQ(elementi.size(), 2);
        for (const ElementoLayout &e : elementi)
            EXPECT_EQ(e.lVisibile, scheda == 2) << e.cElemento.toStdString();
    }
    // A freeze and restore puts the tab's range back from the Tag.
    dxNavBar1LinkClick(p, P::IpoCatastale, 1);
    p.CongelaTutto(false);
    // Drops the range while frozen, so only the restore can bring it back. With the tag at 1 it
    // has to leave the single row of TIPO 2.
    p.ClientDataSetIPOCATASTALE.CancelRange();
    p.ScongelaTutto(false);
    EXPECT_EQ(p.ClientDataSetIPOCATASTALE.RecordCount(), 1);
    EXPECT_EQ(p.ClientDataSetIPOCATASTALE.FieldByName("TIPO")->AsInteger(), 2);
}

TEST_F(PaginePraticaTest, TheTaxPageAsksAboutUntypedPropertiesAndStopsOnNo)
{
    int calcoli = 0;
    // Captured by reference, so changing it later changes the handler's answer without registering
    // it again.
    bool tipizzati = false;
    CalcoliPratica calcoliPratica;
    // Its result says whether each property has a typology; false makes the page ask the user.
    calcoliPratica.CreaNegozi = [&](TPratica &) { return tipizzati; };
    calcoliPratica.CalcolaImposte = [&](TPratica &, bool) { ++calcoli; };
    RegistraCalcoliPratica(calcoliPratica);

    // The answer is queued before the switch, because the question is asked and answered inside
    // that call.
    dialogs.press(platform::Button::No);
    EXPECT_FALSE(dxNavBar1LinkClick(p, P::CalcoloImposte).mostrata);
    // A No stops the switch before the taxes are calculated, not merely before the page is shown.
    EXPECT_EQ(calcoli, 0);
    ASSERT_EQ(dialogs.messages().size(), 1);
    // Only the opening sentence is compared, so the rest of the question may change.
    EXPECT_TRUE(dialogs.messages()[0].message.text.startsWith(
        "Per uno o più immobili non è stata specificata la tipologia."));

    tipizzati = true;
    TLayoutPagina layout = dxNavBar1LinkClick(p, P::CalcoloImposte);
    EXPECT_TRUE(layout.mostrata);
    EXPECT_EQ(calcoli, 1);
    EXPECT_EQ(dialogs.messages().size(), 1); // nothing asked with every property typed
    EXPECT_EQ(layout.cEtichettaImposta, "Imposta di registro:");
    // The label follows the kind of practice: registration tax before this line, donation tax for
    // kind 3.
    tipo(3);
    EXPECT_EQ(dxNavBar1LinkClick(p, P::CalcoloImposte).cEtichettaImposta, "Imposta donazione:");
}

TEST_F(PaginePraticaTest, ThePendingEditIsPostedBeforeThePageChanges)
{
    // Leaves the record in edit without a Post, as when the user clicks another page while still
    // typing.
    p.ClientDataSetDATI.Edit();
    p.ClientDataSetDATI.FieldByName("PREZZO1")->SetAsFloat(199000);
    dxNavBar1LinkClick(p, P::DatiPreliminare);
    EXPECT_EQ(p.ClientDataSetDATI.State(), dsBrowse);
    // Browse state alone could also come from a cancelled edit; the value still being there shows
    // that it was posted.
    EXPECT_DOUBLE_EQ(p.ClientDataSetDATI.FieldByName("PREZZO1")->AsFloat(), 199000);
}

TEST_F(PaginePraticaTest, OnlyTheDocumentsAndPhotoPagesMarkThePracticeModified)
{
    const struct {
        P pagina;
        bool modificata;
    } casi[] = {{P::DatiGenerali, false}, {P::Immobili, false},     {P::DantiCausa, false},
                {P::Atti, false},         {P::DatiProposta, true},  {P::DatiPreliminare, true},
                {P::Foto, true},          {P::TestoProposta, false}};
    for (const auto &c : casi) {
        // Lowered for each page, since the flag would otherwise stay up after DatiProposta and
        // spoil the cases that expect false.
        p.lPraticaModificata = false;
        dxNavBar1LinkClick(p, c.pagina);
        EXPECT_EQ(p.lPraticaModificata, c.modificata) << int(c.pagina);
    }
}

// The same page is opened twice, and only the change to kind 4 brings the division group in.
TEST_F(PaginePraticaTest, PrintOptionsShowTheDivisionGroupOnlyForADivision)
{
    EXPECT_FALSE(dxNavBar1LinkClick(p, P::OpzioniStampa).lGruppoDivisione);
    tipo(4);
    EXPECT_TRUE(dxNavBar1LinkClick(p, P::OpzioniStampa).lGruppoDivisione);
}

TEST_F(PaginePraticaTest, TheSwitchNamesThePageAndRunsTheScrollHandlerOfItsList)
{
    QStringList caricati;
    // Stands in for loading the attachments and notes the prefix asked for, which tells whose
    // scroll handler ran.
    p.Vista.CaricaAllegati = [&](TDataSet &, const QString &prefisso) { caricati << prefisso; };
    const struct {
        P pagina;
        const char *foglio;
        // An empty list means that the switch must not load any attachments.
        QStringList allegati;
    } casi[] = {
        {P::Atti, "cxTabSheetATTI", {"$ATT$"}},
        {P::IpoCatastale, "cxTabSheetIPOCATASTALE", {"$IPO$"}},
        {P::Sopralluoghi, "cxTabSheetSOPRALLUOGHI", {"$SOP$"}},
        {P::AventiCausa, "cxTabSheetSOGGETTI", {}},
        {P::DatiProposta, "cxTabSheetDATIGENERALI", {}},
        {P::TestoPreliminare, "cxTabSheetDOCUMENTO", {}},
        {P::DatiGenerali, "cxTabSheetDATI", {}},
    };
    for (const auto &caso : casi) {
        caricati.clear();
        dxNavBar1LinkClick(p, caso.pagina);
        // Page and sheet names do not match one to one: DatiProposta opens cxTabSheetDATIGENERALI,
        // while DatiGenerali opens cxTabSheetDATI.
        EXPECT_EQ(p.Vista.cPagina, caso.foglio);
        // The exact list is expected, so loading the same attachments twice fails too.
        EXPECT_EQ(caricati, caso.allegati) << caso.foglio;
    }

    // The valuation page shows the detail of the current property only.
    tipo(4);
    // Removes any earlier range, so the filter seen below has to come from the switch.
    p.ClientDataSetDETTAGLIOVALUTAZIONE.CancelRange();
    p.ClientDataSetIMMOBILI.Last();
    dxNavBar1LinkClick(p, P::Valutazione);
    EXPECT_EQ(p.Vista.cPagina, "cxTabSheetVALUTAZIONEIMMOBILI");
    // The last property has no detail rows, so a range on the current property leaves nothing.
    EXPECT_TRUE(p.ClientDataSetDETTAGLIOVALUTAZIONE.IsEmpty());
    // Only the cursor moves here, with no new switch: the detail has to follow the current
    // property by itself.
    p.ClientDataSetIMMOBILI.First();
    EXPECT_FALSE(p.ClientDataSetDETTAGLIOVALUTAZIONE.IsEmpty());

    // A switch the user stops leaves the page in view as it was.
    CalcoliPratica calcoli;
    calcoli.CreaNegozi = [](TPratica &) { return false; };
    RegistraCalcoliPratica(calcoli);
    tipo(1);
    // With the handler returning false, the tax page asks its question, and this No stops the
    // switch.
    dialogs.press(platform::Button::No);
    dxNavBar1LinkClick(p, P::CalcoloImposte);
    // The name is still that of the valuation page, so it must not be set before the user has
    // answered.
    EXPECT_EQ(p.Vista.cPagina, "cxTabSheetVALUTAZIONEIMMOBILI");
}

} // namespace
