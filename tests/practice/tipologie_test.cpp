/*
 * Checks the handlers that run when a property, party, deal or photo changes in a practice. Each
 * test writes fields into the practice's client datasets, calls the handler directly, then reads
 * the datasets back. What would reach the screen goes through callbacks in pratica.Vista, replaced
 * here by lambdas that record their arguments. Questions are answered by a scripted dialog object,
 * so an answer has to be queued before the handler that asks. Handlers work on the current row,
 * and several react only while their page is shown, so the position of the cursor and the calls to
 * mostra matter.
 */
#include "practice/properties/tipologie.h"

#include "common/dataset_helpers.h"
#include "practice/hooks/calcoli_pratica.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "pratica_vista_fixture.h"

namespace
{

using platform::Button;

class TipologieTest : public PraticaInVista
{
protected:
    // The base set-up runs first, so the callback installed afterwards is the one in force during
    // the test.
    void SetUp() override
    {
        PraticaInVista::SetUp();
        // Each call overwrites the last, so the two fields hold only the most recent refresh of
        // the relief list.
        pratica.Vista.AggiornaAgevolazioni = [this](const QStringList &voci, bool abilitato) {
            agevolazioni = voci;
            agevolazioniAbilitate = abilitato;
        };
    }
    // The share editors registered by a test hold a reference to a list local to that test, so
    // they are reset here before the next test can reach them.
    void TearDown() override
    {
        AzzeraDialoghiPratica();
        PraticaInVista::TearDown();
    }

    TClientDataSet &imm() { return pratica.ClientDataSetIMMOBILI; }
    // The posted row stays current, and that is how valore and the handlers find it without being
    // given a key.
    void immobile(const QString &tipologia, const QString &categoria = {},
                  const QString &agevolazione = {})
    {
        imm().Append();
        imm().FieldByName("TIPOLOGIA")->SetAsString(tipologia);
        imm().FieldByName("CATEGORIA")->SetAsString(categoria);
        imm().FieldByName("AGEVOLAZIONI")->SetAsString(agevolazione);
        imm().FieldByName("ORDINE")->SetAsInteger(imm().RecordCount() + 1);
        imm().Post();
    }
    // Type 4 matters to two handlers: the category no longer proposes a typology, and the shares
    // button opens the division editor in place of the sale one.
    void tipoContratto(int tipo)
    {
        pratica.ClientDataSetDATI.Edit();
        pratica.ClientDataSetDATI.FieldByName("TIPOCONTRATTO")->SetAsInteger(tipo);
        pratica.ClientDataSetDATI.Post();
    }
    // Reads the current row, including values set but not yet posted, so the result changes with
    // the cursor.
    QString valore(const char *campo) { return imm().FieldByName(campo)->AsString(); }

    QStringList agevolazioni;
    bool agevolazioniAbilitate = false;
};

TEST_F(TipologieTest, TheCategoryProposesTheTypologyThatGoesWithIt)
{
    const QString lusso = "IMMOBILE ABITATIVO DI LUSSO";
    // dopoSi is compared only where a question is expected; the other cases check just that no
    // message was added.
    struct Caso {
        QString tipologia, categoria;
        int tipoContratto;
        QString domanda; // empty: none
        QString dopoSi;
    };
    // An ordinary dwelling in A/8 is offered the luxury typology, and a luxury one in A/2 is
    // offered the ordinary one. A/10, A/1 and C/6 leave a luxury dwelling alone. The last row
    // repeats the first pair with contract type 4, where nothing is asked.
    const Caso casi[] = {
        {"IMMOBILE ABITATIVO", "A/8", 1,
         "Impostare la tipologia dell'immobile ad \"IMMOBILE ABITATIVO DI LUSSO\"?", lusso},
        {lusso, "A/10", 1, {}, lusso},
        {lusso, "A/2", 1, "Impostare la tipologia dell'immobile ad \"IMMOBILE ABITATIVO\"?",
         "IMMOBILE ABITATIVO"},
        {lusso, "A/1", 1, {}, lusso},
        {lusso, "C/6", 1, {}, lusso},
        {"IMMOBILE ABITATIVO", "A/8", 4, {}, "IMMOBILE ABITATIVO"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE((c.tipologia + " " + c.categoria).toStdString());
        tipoContratto(c.tipoContratto);
        immobile(c.tipologia, c.categoria);
        // No comes first because it leaves the typology unchanged, so the Yes pass starts from the
        // same row. The other way round, Yes would already have removed the mismatch that raises
        // the question.
        for (Button risposta : {Button::No, Button::Yes}) {
            // Messages pile up over all the cases, so each check is made against the count taken
            // just before the call.
            const qsizetype prima = dialoghi.messages().size();
            if (!c.domanda.isEmpty())
                dialoghi.press(risposta);
            cxDBComboBoxCATEGORIAPropertiesEditValueChanged(pratica);
            if (c.domanda.isEmpty()) {
                EXPECT_EQ(dialoghi.messages().size(), prima);
                continue;
            }
            // Has to stop the test here: without a new message, back() would read one left by an
            // earlier case.
            ASSERT_EQ(dialoghi.messages().size(), prima + 1);
            EXPECT_EQ(dialoghi.messages().back().message.text, c.domanda);
            EXPECT_EQ(dialoghi.messages().back().message.effectiveDefault(), Button::No);
            EXPECT_EQ(valore("TIPOLOGIA"), risposta == Button::Yes ? c.dopoSi : c.tipologia);
        }
        DataSetAttivo(&imm());
    }
}

TEST_F(TipologieTest, TheTypologyDecidesWhichReliefsCanBeChosen)
{
    immobile("IMMOBILE ABITATIVO", "A/2", "PRIMA CASA");
    // The list starts with an empty entry, which lets the user choose no relief.
    cxDBComboBoxTIPOLOGIAPropertiesEditValueChanged(pratica);
    EXPECT_EQ(agevolazioni, (QStringList{"", "PRIMA CASA", "IMMOBILE CULTURALE VINCOLATO"}));
    EXPECT_TRUE(agevolazioniAbilitate);

    imm().Edit();
    imm().FieldByName("TIPOLOGIA")->SetAsString("PERTINENZA DI IMMOBILE ABITATIVO");
    cxDBComboBoxTIPOLOGIAPropertiesEditValueChanged(pratica);
    // The first-home relief survives the change to an appurtenance, while the farmland below
    // clears it.
    EXPECT_EQ(valore("AGEVOLAZIONI"), "PRIMA CASA");

    imm().Edit();
    imm().FieldByName("TIPOLOGIA")->SetAsString("TERRENO AGRICOLO");
    cxDBComboBoxTIPOLOGIAPropertiesEditValueChanged(pratica);
    EXPECT_EQ(valore("AGEVOLAZIONI"), "");
    // The test left the row in edit, so the return to browse shows that the handler itself posted
    // the cleared relief.
    EXPECT_EQ(imm().State(), dsBrowse);
    // Farmland still gets a list with one blank entry, and the control is disabled because there
    // is nothing to choose.
    EXPECT_EQ(agevolazioni, QStringList{""});
    EXPECT_FALSE(agevolazioniAbilitate);

    // An empty typology leaves the relief as it is.
    imm().Edit();
    imm().FieldByName("TIPOLOGIA")->Clear();
    imm().FieldByName("AGEVOLAZIONI")->SetAsString("PRIMA CASA");
    imm().Post();
    cxDBComboBoxTIPOLOGIAPropertiesEditValueChanged(pratica);
    EXPECT_EQ(valore("AGEVOLAZIONI"), "PRIMA CASA");
    // With no typology the list has no entries at all, not even the blank one that farmland gets.
    EXPECT_TRUE(agevolazioni.isEmpty());

    // A property being inserted keeps its relief until it is stored.
    imm().Append();
    imm().FieldByName("TIPOLOGIA")->SetAsString("TERRENO AGRICOLO");
    imm().FieldByName("AGEVOLAZIONI")->SetAsString("PRIMA CASA");
    cxDBComboBoxTIPOLOGIAPropertiesEditValueChanged(pratica);
    EXPECT_EQ(imm().State(), dsInsert);
    EXPECT_EQ(valore("AGEVOLAZIONI"), "PRIMA CASA");
    // Drops the unstored row so that it does not reach the dataset.
    imm().Cancel();

    EXPECT_EQ(AgevolazioniTipologia("TERRENO EDIFICABILE"),
              (QStringList{"", "EDILIZIA RESIDENZIALE", "PIANI DI RECUPERO"}));
    EXPECT_EQ(AgevolazioniTipologia("ALTRI TERRENI"),
              (QStringList{"", "VINCOLO PAESAGGISTICO O CULTURALE"}));
    // The categories are counted by group: 11 + 8 + 7 + 12 + 12 + 6 = 56.
    EXPECT_EQ(CategorieCatastali().size(), 11 + 8 + 7 + 12 + 12 + 6);
    EXPECT_EQ(TipologieImmobile().size(), 8);
}

TEST_F(TipologieTest, MovingToAnotherPropertyShowsItsReliefsAndItsOwnDetail)
{
    immobile("IMMOBILE ABITATIVO");
    const int primo = imm().FieldByName("IDUNICO")->AsInteger();
    immobile("TERRENO EDIFICABILE");
    const int secondo = imm().FieldByName("IDUNICO")->AsInteger();
    TClientDataSet &det = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    // The second id appears twice, so the properties get one and two detail rows and the counts
    // below tell them apart. IDIMMOBILE is not written here: it comes from the property that
    // Locate has made current.
    for (int id : {primo, secondo, secondo}) {
        ASSERT_TRUE(imm().Locate("IDUNICO", id));
        det.Append();
        det.FieldByName("DESCRIZIONE")->SetAsString("Vano");
        det.Post();
    }

    // The handler is not called by hand in this test: moving the cursor with the page shown has to
    // refresh the list.
    mostra("cxTabSheetIMMOBILI");
    imm().First();
    EXPECT_EQ(agevolazioni, AgevolazioniTipologia("IMMOBILE ABITATIVO"));
    imm().Next();
    EXPECT_EQ(agevolazioni, AgevolazioniTipologia("TERRENO EDIFICABILE"));

    mostra("cxTabSheetVALUTAZIONEIMMOBILI");
    imm().First();
    // Three detail rows exist, but only those of the current property are visible: one for the
    // first, two for the second.
    EXPECT_EQ(det.RecordCount(), 1);
    EXPECT_EQ(det.FieldByName("IDIMMOBILE")->AsInteger(), primo);
    imm().Next();
    EXPECT_EQ(det.RecordCount(), 2);
    EXPECT_EQ(det.FieldByName("IDIMMOBILE")->AsInteger(), secondo);
}

TEST_F(TipologieTest, TheNatureOfAPartyChoosesItsDetailPage)
{
    QList<int> pagine;
    QStringList allegati;
    pratica.Vista.MostraDettaglioSoggetto = [&](int pagina) { pagine << pagina; };
    pratica.Vista.CaricaAllegati = [&](TDataSet &, const QString &prefisso) {
        allegati << prefisso;
    };
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    soggetti.Append();
    soggetti.FieldByName("NATURA")->SetAsString("PERSONA FISICA");
    soggetti.Post();
    // Not shown: nothing to refresh.
    cxDBComboBoxNATURAPropertiesEditValueChanged(pratica);
    EXPECT_TRUE(pagine.isEmpty());

    mostra("cxTabSheetSOGGETTI");
    // The row stays in edit across both calls, so the handler has to read the pending value and
    // not the stored one.
    soggetti.Edit();
    soggetti.FieldByName("NATURA")->SetAsString("PERSONA GIURIDICA");
    cxDBComboBoxNATURAPropertiesEditValueChanged(pratica);
    soggetti.FieldByName("NATURA")->SetAsString("PERSONA FISICA");
    cxDBComboBoxNATURAPropertiesEditValueChanged(pratica);
    // A legal person selects page 1 and a natural person page 0, in the order the values were set.
    EXPECT_EQ(pagine, (QList<int>{1, 0}));
    EXPECT_EQ(allegati, (QStringList{"$SOG$", "$SOG$"}));
    soggetti.Post();

    // Each record page lists its row's attachments with its own prefix.
    allegati.clear();
    mostra("cxTabSheetATTI");
    pratica.ClientDataSetATTI.Append();
    pratica.ClientDataSetATTI.Post();
    pratica.ClientDataSetATTI.First();
    // Showing the page, appending, posting and going back to the first row must add up to a single
    // load.
    EXPECT_EQ(allegati, QStringList{"$ATT$"});
}

TEST_F(TipologieTest, DealsRunTheTaxEngineAndPhotosShowThemselvesOnTheirPage)
{
    QList<bool> calcoli;
    CalcoliPratica c;
    c.CalcolaImposte = [&](TPratica &, bool singolo) { calcoli << singolo; };
    RegistraCalcoliPratica(c);
    int foto = 0;
    pratica.Vista.CaricaFotografia = [&] { ++foto; };

    // No page has been shown yet, so these two calls must leave both counters untouched.
    ClientDataSetAfterScroll(pratica, pratica.ClientDataSetNEGOZI);
    ClientDataSetAfterScroll(pratica, pratica.ClientDataSetDOCFOTO);
    mostra("cxTabSheetCALCOLOIMPOSTE");
    ClientDataSetAfterScroll(pratica, pratica.ClientDataSetNEGOZI);
    ClientDataSetAfterScroll(pratica, pratica.ClientDataSetDOCFOTO);
    mostra("cxTabSheetDOCUMENTAZIONEFOTO");
    ClientDataSetAfterScroll(pratica, pratica.ClientDataSetDOCFOTO);
    // Of the calls above, only the deal scrolled on the tax page runs the engine, with singolo
    // false, and only the photo scrolled on the photo page loads a picture.
    EXPECT_EQ(calcoli, QList<bool>{false});
    EXPECT_EQ(foto, 1);
    // Replaces the registered lambda, which refers to the local list calcoli.
    RegistraCalcoliPratica({});
}

TEST_F(TipologieTest, TheSharesButtonStoresWhatTheRightEditorGivesBack)
{
    QStringList aperti;
    DialoghiPratica d;
    // Builds an editor that notes its name and the shares and right it received before overwriting
    // them, so the log shows the input and not the answer.
    const auto editore = [&](const char *nome) {
        return [&aperti, nome](TClientDataSet &, QString &quote, QString &testo,
                               const QString &diritto) {
            aperti << QLatin1String(nome) + u' ' + quote + u' ' + diritto;
            quote = "1\t1\t2\tPIENA PROPRIETA'";
            testo = "metà";
            return true;
        };
    };
    d.EseguiModificaQuote = editore("vendita");
    d.EseguiModificaQuoteDivisione = editore("divisione");
    RegistraDialoghiPratica(d);

    immobile("IMMOBILE ABITATIVO");
    imm().Edit();
    imm().FieldByName("QUOTE")->SetAsString("vecchie");
    imm().FieldByName("DIRITTO")->SetAsString("USUFRUTTO");
    imm().Post();
    cxDBButtonEditQUOTETESTOPropertiesButtonClick(pratica);
    EXPECT_EQ(valore("QUOTE"), "1\t1\t2\tPIENA PROPRIETA'");
    EXPECT_EQ(valore("QUOTETESTO"), "metà");
    // The handler stores the result itself and leaves the row posted.
    EXPECT_EQ(imm().State(), dsBrowse);
    tipoContratto(4);
    cxDBButtonEditQUOTETESTOPropertiesButtonClick(pratica);
    // The second entry carries the shares returned by the first editor, which shows that they were
    // written to the row and read again.
    EXPECT_EQ(aperti, (QStringList{"vendita vecchie USUFRUTTO",
                                   "divisione 1\t1\t2\tPIENA PROPRIETA' USUFRUTTO"}));

    // A cancelled editor changes nothing.
    d.EseguiModificaQuote = [](TClientDataSet &, QString &q, QString &t, const QString &) {
        // Both strings are changed before the refusal, so the row stays intact only if the handler
        // stores nothing when the editor returns false.
        q = t = "x";
        return false;
    };
    // The new editor was put in the local struct, so it has to be registered again to take effect.
    RegistraDialoghiPratica(d);
    tipoContratto(1);
    cxDBButtonEditQUOTETESTOPropertiesButtonClick(pratica);
    EXPECT_EQ(valore("QUOTETESTO"), "metà");
}

} // namespace
