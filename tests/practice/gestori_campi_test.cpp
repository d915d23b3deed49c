/*
 * Exercises the field-change handlers of a practice: amounts that produce taxes and totals,
 * property values that follow their valuation rows, and choices that decide which page items are
 * shown. The handlers run as the tests set fields, so many results are read while the record is
 * still in edit. The fixture collects layout changes in one list, where ultimo() finds the latest
 * state of an item by name. nuovoImmobile() has to run before riga(), because a valuation row
 * belongs to the current property.
 */
#include "practice/fields/gestori_campi.h"

#include "common/dataset_helpers.h"
#include "pratica_vista_fixture.h"

namespace
{

// Amounts are therefore whole numbers: 0.51 is written 51 * kEuro / 100, which is 5100 units. The
// multiplication must come first, since 51 / 100 is 0 in integers.
constexpr qint64 kEuro = 10000; // decimal fields hold 10^4 units per unit

class GestoriCampiTest : public PraticaInVista
{
protected:
    void SetUp() override
    {
        PraticaInVista::SetUp();
        // Each call adds to the list, so the same item may be in it several times, older states
        // first.
        pratica.Vista.AggiornaLayout = [this](const QList<ElementoLayout> &e) { layout << e; };
    }

    TField *campo(TDataSet &d, const char *nome) { return d.FieldByName(nome); }
    int idImmobile() { return campo(pratica.ClientDataSetIMMOBILI, "IDUNICO")->AsInteger(); }

    // Leaves the new property as the current record, which idImmobile() and riga() rely on.
    // `stimato` is in units, so 100 euros are passed as 100 * kEuro.
    void nuovoImmobile(qint64 stimato = 0, bool conDettaglio = false)
    {
        TClientDataSet &imm = pratica.ClientDataSetIMMOBILI;
        imm.Append();
        campo(imm, "VALORESTIMATO")->SetAsDecimalUnits(stimato);
        campo(imm, "DETTAGLIOVALORESTIMATO")->SetAsBoolean(conDettaglio);
        imm.Post();
        QVariant id;
        CopiaCampo(imm, "IDUNICO", "ORDINE", id);
    }

    // A valuation row of the current property, through the dataset's own
    // insert events, as the grid adds one.
    void riga(const char *descrizione, const char *unita, qint64 superficie, qint64 valore)
    {
        TClientDataSet &det = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
        // Limits the detail to the current property. The range stays set afterwards, so a later
        // Delete() or RecordCount() works on the rows of the property that riga() last served.
        det.SetRange({idImmobile()}, {idImmobile()});
        det.Append();
        // The row is posted blank and filled in a second edit, so the handlers meet a new record
        // first and a changed one later. The new row stays current, and callers read its
        // VALORETOTALE from there.
        det.Post();
        det.Edit();
        campo(det, "DESCRIZIONE")->SetAsString(descrizione);
        campo(det, "UNITAMISURA")->SetAsString(unita);
        campo(det, "SUPERFICIE")->SetAsDecimalUnits(superficie);
        campo(det, "VALOREMQ")->SetAsDecimalUnits(valore);
        det.Post();
    }

    std::optional<ElementoLayout> ultimo(const QString &nome) const
    {
        // Searches from the end because the newest state comes last. An item that was not reported
        // gives nullopt.
        for (auto it = layout.crbegin(); it != layout.crend(); ++it)
            if (it->cElemento == nome)
                return *it;
        return std::nullopt;
    }

    QList<ElementoLayout> layout;
};

TEST_F(GestoriCampiTest, DepositsAndAdvancesSubjectToRegistrationGetTheirTax)
{
    TClientDataSet &dati = pratica.ClientDataSetDATI;
    // The two deposits have their own numbered fields and must follow the same rule.
    for (const char *n : {"1", "2"}) {
        SCOPED_TRACE(n);
        const QString num = QLatin1String(n);
        dati.Edit();
        campo(dati, ("CAPARRAIMPORTO" + num).toLatin1())->SetAsDecimalUnits(10000 * kEuro);
        campo(dati, ("CAPARRASOGGETTAREGISTRO" + num).toLatin1())->SetAsBoolean(true);
        // The tax is 0.5 per cent: 10,000 gives 50.
        EXPECT_EQ(campo(dati, ("CAPARRAIMPOSTA" + num).toLatin1())->AsDecimalUnits(), 50 * kEuro);
        // A half cent is rounded away from zero.
        campo(dati, ("CAPARRAIMPORTO" + num).toLatin1())->SetAsDecimalUnits(101 * kEuro);
        // 0.5 per cent of 101 is 0.505, which becomes 0.51.
        EXPECT_EQ(campo(dati, ("CAPARRAIMPOSTA" + num).toLatin1())->AsDecimalUnits(),
                  51 * kEuro / 100);
        campo(dati, ("CAPARRASOGGETTAREGISTRO" + num).toLatin1())->SetAsBoolean(false);
        // Without the flag the tax is emptied, not set to zero.
        EXPECT_TRUE(campo(dati, ("CAPARRAIMPOSTA" + num).toLatin1())->IsNull());
        // The handlers write into the edit already open and leave posting to the caller.
        EXPECT_EQ(dati.State(), dsEdit);
        dati.Post();
    }

    TClientDataSet &acconti = pratica.ClientDataSetACCONTI;
    acconti.Append();
    campo(acconti, "TIPO")->SetAsInteger(1);
    campo(acconti, "IMPORTO")->SetAsDecimalUnits(1000 * kEuro);
    // The amount alone produces no tax while the flag is not set.
    EXPECT_TRUE(campo(acconti, "IMPOSTA")->IsNull());
    campo(acconti, "SOGGETTOREGISTRO")->SetAsBoolean(true);
    // For TIPO 1 the rate is 3 per cent: 1000 gives 30.
    EXPECT_EQ(campo(acconti, "IMPOSTA")->AsDecimalUnits(), 30 * kEuro);
    // With the flag set, a new amount is enough to compute the tax again: 2000 gives 60.
    campo(acconti, "IMPORTO")->SetAsDecimalUnits(2000 * kEuro);
    EXPECT_EQ(campo(acconti, "IMPOSTA")->AsDecimalUnits(), 60 * kEuro);
    acconti.Post();
}

TEST_F(GestoriCampiTest, AValuationRowTotalsBySquareMetreOrByPercentage)
{
    nuovoImmobile();
    riga("Appartamento", "mq", 100 * kEuro, 1500 * kEuro);
    TClientDataSet &det = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    // 100 square metres at 1500 each make 150,000.
    EXPECT_EQ(campo(det, "VALORETOTALE")->AsDecimalUnits(), 150000 * kEuro);
    // With "%" as the unit, SUPERFICIE is a percentage of VALOREMQ: 30 per cent of 200,000 is
    // 60,000.
    riga("Quota", "%", 30 * kEuro, 200000 * kEuro);
    EXPECT_EQ(campo(det, "VALORETOTALE")->AsDecimalUnits(), 60000 * kEuro);
    // The change leaves the row to whoever writes it.
    det.Edit();
    campo(det, "SUPERFICIE")->SetAsDecimalUnits(10 * kEuro);
    EXPECT_EQ(det.State(), dsEdit);
    // 10 per cent of 200,000, already there before the row is posted.
    EXPECT_EQ(campo(det, "VALORETOTALE")->AsDecimalUnits(), 20000 * kEuro);
    det.Post();
}

TEST_F(GestoriCampiTest, TheEstimatedValueFollowsItsDetailWithoutAnyPageShown)
{
    nuovoImmobile(5 * kEuro, false);
    TClientDataSet &imm = pratica.ClientDataSetIMMOBILI;
    // 10 by 100 gives 1000, which replaces the 5 stored at the start and switches on the detail
    // flag.
    riga("Vano", "mq", 10 * kEuro, 100 * kEuro);
    // A new row makes the value its detail's sum.
    EXPECT_TRUE(campo(imm, "DETTAGLIOVALORESTIMATO")->AsBoolean());
    EXPECT_EQ(campo(imm, "VALORESTIMATO")->AsDecimalUnits(), 1000 * kEuro);
    riga("Box", "mq", 5 * kEuro, 100 * kEuro);
    EXPECT_EQ(campo(imm, "VALORESTIMATO")->AsDecimalUnits(), 1500 * kEuro);
    // The current row is the Box just added, so its 500 leaves the sum of 1500.
    pratica.ClientDataSetDETTAGLIOVALUTAZIONE.Delete();
    EXPECT_EQ(campo(imm, "VALORESTIMATO")->AsDecimalUnits(), 1000 * kEuro);
    // The handlers changed the property and must not leave an edit open on it.
    EXPECT_EQ(imm.State(), dsBrowse);

    // A value typed by hand stays when it is not the detail's.
    imm.Edit();
    campo(imm, "DETTAGLIOVALORESTIMATO")->SetAsBoolean(false);
    campo(imm, "VALORESTIMATO")->SetAsDecimalUnits(7 * kEuro);
    imm.Post();
    // The new row makes the value the detail's sum again: 1000 of the remaining Vano plus 1, so
    // the typed 7 is replaced.
    riga("Cantina", "mq", 1 * kEuro, 1 * kEuro);
    EXPECT_EQ(campo(imm, "VALORESTIMATO")->AsDecimalUnits(), 1001 * kEuro);
}

TEST_F(GestoriCampiTest, LeavingAPropertyDropsTheEmptyRowsAtTheEndOfItsDetail)
{
    nuovoImmobile();
    const int primo = idImmobile();
    riga("Vano", "mq", 10 * kEuro, 100 * kEuro);
    // Two empty rows in succession, so that removing just the last one would not be enough.
    riga("", "mq", 0, 0);
    riga("", "mq", 0, 0);
    nuovoImmobile();
    const int secondo = idImmobile();
    riga("", "mq", 0, 0);
    TClientDataSet &imm = pratica.ClientDataSetIMMOBILI;
    TClientDataSet &det = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    // A value stored before its detail emptied.
    imm.Edit();
    // The only row of this property is empty and adds nothing, so the 300 has no detail behind it
    // and must go together with the row.
    campo(imm, "VALORESTIMATO")->SetAsDecimalUnits(300 * kEuro);
    imm.Post();

    // The second property loses its only row, and the value it made.
    ASSERT_TRUE(imm.Locate("IDUNICO", primo));
    // Going to the first property and back leaves each of them once. Leaving is what cleans up the
    // detail, so the checks come after both moves.
    ASSERT_TRUE(imm.Locate("IDUNICO", secondo));
    EXPECT_FALSE(campo(imm, "DETTAGLIOVALORESTIMATO")->AsBoolean());
    EXPECT_TRUE(campo(imm, "VALORESTIMATO")->IsNull());
    // The first keeps its rows up to the last one with a description.
    ASSERT_TRUE(imm.Locate("IDUNICO", primo));
    // The last riga() left the range on the second property, so it has to be moved before the rows
    // are counted.
    det.SetRange({primo}, {primo});
    EXPECT_EQ(det.RecordCount(), 1);
    EXPECT_TRUE(campo(imm, "DETTAGLIOVALORESTIMATO")->AsBoolean());
    EXPECT_EQ(campo(imm, "VALORESTIMATO")->AsDecimalUnits(), 1000 * kEuro);
}

TEST_F(GestoriCampiTest, TheTotalEstimatedValueCountsOnlyInADivisionProject)
{
    nuovoImmobile(100 * kEuro);
    nuovoImmobile(250 * kEuro);
    // Two values are stored, 350 in all, but the total stays 0 until the contract type is 4.
    CalcolaTotaleValoreStimato(pratica);
    EXPECT_EQ(pratica.nTotaleValoreStimato, 0);

    TClientDataSet &dati = pratica.ClientDataSetDATI;
    dati.Edit();
    campo(dati, "TIPOCONTRATTO")->SetAsInteger(4);
    dati.Post();
    TClientDataSet &imm = pratica.ClientDataSetIMMOBILI;
    imm.Edit();
    // The current record is the second property, so its 250 becomes 200 and the total 100 + 200 =
    // 300. The total is kept in euros, not in 10^4 units, and follows before the record is posted.
    campo(imm, "VALORESTIMATO")->SetAsDecimalUnits(200 * kEuro);
    EXPECT_EQ(pratica.nTotaleValoreStimato, 300);
    EXPECT_EQ(imm.State(), dsEdit);
    imm.Post();
    // Deleting the second property takes its 200 away and leaves 100.
    imm.Delete();
    EXPECT_EQ(pratica.nTotaleValoreStimato, 100);
}

TEST_F(GestoriCampiTest, TheKindOfPracticeShapesPagesAndNavigation)
{
    // A case names only the items it is about; the other items of the layout are not checked.
    // `diritto` is the caption expected for the right held on the property.
    struct Caso {
        int tipo;
        QString catasto;
        QList<std::pair<const char *, bool>> visibili;
        const char *diritto;
    };
    const Caso casi[] = {
        {1,
         "CF",
         {{"Danti causa", true},
          {"Soggetti", false},
          {"Proposta di acquisto", true},
          {"Ubicazione:", true},
          {"Usa sempre valore dichiarato", true},
          {"GroupLUOGOIMMOBILE", false},
          {"cxGridIMMOBILI.COMUNE", false}},
         "Diritto trasferito:"},
        {1,
         "CT",
         {{"Ubicazione:", false}, {"Usa sempre valore dichiarato", false}},
         "Diritto trasferito:"},
        {3,
         "CF",
         {{"Proposta di acquisto", false},
          {"Preliminare compravendita", false},
          {"Calcolo imposte", true}},
         "Diritto trasferito:"},
        {4,
         "CF",
         {{"Soggetti", true},
          {"Lotti e porzioni", true},
          {"Danti causa", false},
          {"Calcolo imposte", false},
          {"Proposta di acquisto", false},
          {"Ubicazione:", false},
          {"Valore dichiarato:", false},
          {"GroupLUOGOIMMOBILE", true},
          {"cxGridIMMOBILI.PROVINCIA", true},
          {"GroupDESCRIZIONEIMMOBILE", true}},
         "Diritto:"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tipo);
        const QList<ElementoLayout> elementi = LayoutTipoContratto(c.tipo, true, c.catasto);
        for (const auto &[nome, visibile] : c.visibili) {
            const auto it =
                std::find_if(elementi.begin(), elementi.end(),
                             [&](const ElementoLayout &e) { return e.cElemento == nome; });
            // Stops the test for a missing item, because the next line dereferences the iterator
            // and must not do so at the end of the list.
            ASSERT_NE(it, elementi.end()) << nome;
            EXPECT_EQ(it->lVisibile, visibile) << nome;
        }
        const auto diritto =
            std::find_if(elementi.begin(), elementi.end(),
                         [](const ElementoLayout &e) { return e.cElemento == "IMMOBILI.DIRITTO"; });
        EXPECT_EQ(diritto->cDidascalia, QLatin1String(c.diritto));
    }
    // Without the properties loaded the address item stays hidden.
    const auto chiuso = LayoutTipoContratto(1, false, "CF");
    EXPECT_FALSE(*std::find_if(chiuso.begin(), chiuso.end(), [](const ElementoLayout &e) {
                      return e.cElemento == "Ubicazione:";
                  })->lVisibile);

    TClientDataSet &dati = pratica.ClientDataSetDATI;
    dati.Edit();
    // Setting the field is enough to send the new layout through AggiornaLayout; the record is not
    // posted yet when ultimo() reads it.
    campo(dati, "TIPOCONTRATTO")->SetAsInteger(4);
    EXPECT_EQ(ultimo("Danti causa")->lVisibile, false);
    EXPECT_EQ(ultimo("IMMOBILI.QUOTETESTO")->cDidascalia, "Quota:");
    dati.Post();
}

TEST_F(GestoriCampiTest, CadastreAndDeedKindShapeTheirDetail)
{
    // The cases cross both cadastres with contract types 1 and 4. Captions, the OMI value and the
    // zone items follow the cadastre alone, while Ubicazione needs CF with type 1 and the address
    // group needs CF with type 4.
    struct Caso {
        const char *catasto;
        int tipo;
        bool omi, zona, ubicazione, indirizzo;
        const char *consistenza, *rendita;
    };
    const Caso casi[] = {
        {"CF", 1, true, false, true, false, "Consistenza:", "Rendita:"},
        {"CT", 1, false, true, false, false, "Superficie, m²:", "Reddito dominicale:"},
        {"CF", 4, true, false, false, true, "Consistenza:", "Rendita:"},
        {"CT", 4, false, true, false, false, "Superficie, m²:", "Reddito dominicale:"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.catasto) + std::to_string(c.tipo));
        // Replaces the collected list, so that ultimo() searches this result and no state left
        // from an earlier case.
        layout = LayoutCatasto(QLatin1String(c.catasto), c.tipo);
        EXPECT_EQ(ultimo("Valore OMI:")->lVisibile, c.omi);
        EXPECT_EQ(ultimo("Qualità:")->lVisibile, c.zona);
        EXPECT_EQ(ultimo("Zona urbanistica:")->lVisibile, c.zona);
        EXPECT_EQ(ultimo("Ubicazione:")->lVisibile, c.ubicazione);
        EXPECT_EQ(ultimo("Usa sempre valore dichiarato")->lVisibile, c.ubicazione);
        EXPECT_EQ(ultimo("GroupINDIRIZZOIMMOBILE")->lVisibile, c.indirizzo);
        EXPECT_EQ(ultimo("IMMOBILI.CONSISTENZA")->cDidascalia, QString::fromUtf8(c.consistenza));
        EXPECT_EQ(ultimo("IMMOBILI.RENDITA")->cDidascalia, QString::fromUtf8(c.rendita));
        EXPECT_EQ(ultimo("IMMOBILI.RDL")->lVisibile, false);
    }

    // The deed data and the "in morte di" item exclude each other, and of these kinds only "Altro"
    // opens the description for typing.
    for (const auto &[tipologia, rogito, descrizione] :
         {std::tuple{"Compravendita", true, false},
          {"Dichiarazione di successione", false, false},
          {"Riunione di usufrutto", false, false},
          {"Altro", true, true}}) {
        SCOPED_TRACE(tipologia);
        layout = LayoutTipologiaAtto(QLatin1String(tipologia));
        EXPECT_EQ(ultimo("Dati del rogito")->lVisibile, rogito);
        EXPECT_EQ(ultimo("Altri dati (es. \"in morte di ...\"):")->lVisibile, !rogito);
        EXPECT_EQ(ultimo("ATTI.DESCRIZIONE")->lAbilitato, descrizione);
    }

    // The computed cadastral value cannot be typed over.
    nuovoImmobile();
    TClientDataSet &imm = pratica.ClientDataSetIMMOBILI;
    imm.Edit();
    campo(imm, "CALVALORECATASTALE")->SetAsBoolean(true);
    EXPECT_EQ(ultimo("IMMOBILI.VALORECATASTALE")->lSolaLettura, true);
    // Switching the calculation off must make the value editable again, within the same edit.
    campo(imm, "CALVALORECATASTALE")->SetAsBoolean(false);
    EXPECT_EQ(ultimo("IMMOBILI.VALORECATASTALE")->lSolaLettura, false);
    imm.Post();

    TClientDataSet &dati = pratica.ClientDataSetDATI;
    dati.Edit();
    campo(dati, "IMMOBILELOCATO")->SetAsBoolean(true);
    EXPECT_EQ(ultimo("Scadenza contratto di locazione:")->lAbilitato, true);
    campo(dati, "ATTESTAZIONEURBANISTICA")->SetAsBoolean(false);
    EXPECT_EQ(ultimo("DATI.ATTESTAZIONEURBANISTICATESTO")->lAbilitato, false);
    dati.Post();
}

} // namespace
