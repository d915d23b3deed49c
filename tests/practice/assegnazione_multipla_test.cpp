/*
 * Drives the two commands that assign one value to several selected property rows: typology with
 * reliefs, and shares. Each test writes its rows with scrivi, marks some of them with seleziona,
 * runs the menu handler and reads the result back with campo. The handler reaches the fixture
 * through two view callbacks: one hands it selezionati, the other appends to macro. A third row
 * stays outside the selection where a test must show that nothing else is written. The registered
 * practice dialogs are shared by the whole program, so they are saved before each test and put
 * back after it.
 */
#include "lotti_pagina_fixture.h"

#include "modal_fixture.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/properties/assegnazione_multipla.h"
#include "practice/properties/modifica_tipo_age.h"
#include "practice/properties/tipologie.h"
#include "pratica_compilata.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace
{

class AssegnazioneMultiplaTest : public LottiFixture
{
protected:
    void SetUp() override
    {
        LottiFixture::SetUp();
        terzo = immobile("3", 1000);
        // Reads the member when it is called, so a test can fill selezionati long after SetUp has
        // run.
        pratica.Vista.RigheSelezionate = [this](TDataSet &) { return selezionati; };
        pratica.Vista.EseguiMacroEditore = [this](const QString &campo) {
            // The part after the @ comes from the row under the cursor at the moment of the call.
            // An entry therefore proves both which macro ran and that the cursor stood on the
            // right row.
            macro << campo + "@" + pratica.ClientDataSetIMMOBILI.FieldByName("IDUNICO")->AsString();
        };
        salvati = DialoghiPraticaRegistrati();
    }
    void TearDown() override
    {
        RegistraDialoghiPratica(salvati);
        LottiFixture::TearDown();
    }

    void scrivi(int id, ValoriRiga valori)
    {
        TDataSet &d = pratica.ClientDataSetIMMOBILI;
        // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test
        // carries on.
        ASSERT_TRUE(d.Locate("IDUNICO", id));
        d.Edit();
        for (const auto &[campo, valore] : valori)
            d.FieldByName(campo)->SetAsVariant(valore);
        d.Post();
    }
    QString campo(int id, const char *nome)
    {
        // An id that matches no row gives an empty string, the same result as an empty field.
        QString v;
        TDataSet &d = pratica.ClientDataSetIMMOBILI;
        for (int r = 0; r < d.RecordCount(); ++r)
            d.withRecordAt(r, [&] {
                if (d.FieldByName("IDUNICO")->AsInteger() == id)
                    v = d.FieldByName(nome)->AsString();
            });
        return v;
    }
    void seleziona(const QList<int> &ids)
    {
        selezionati.clear();
        TDataSet &d = pratica.ClientDataSetIMMOBILI;
        // The bookmarks keep the order of ids, and Locate leaves the cursor on the last id given.
        for (int id : ids) {
            d.Locate("IDUNICO", id);
            selezionati << d.GetBookmark();
        }
    }

    int terzo = 0;
    QList<TBookmark> selezionati;
    QStringList macro;
    DialoghiPratica salvati;
};

TEST_F(AssegnazioneMultiplaTest, TypologyAndReliefsProposeWhatTheRowsShare)
{
    const QString tipo = TipologieImmobile().value(0);
    const QString altro = TipologieImmobile().value(1);
    const QString sgravio = AgevolazioniTipologia(tipo).value(1);
    // A typology is proposed only when both rows have the same one. In the second case the reliefs
    // agree, but they are still not proposed because the typologies differ.
    const struct {
        const char *what;
        QString tipoSecondo, agevolazioneSecondo;
        QString tipoProposto, agevolazioneProposta;
    } casi[] = {
        {"same typology, different reliefs", tipo, "", tipo, ""},
        {"different typology", altro, sgravio, "", ""},
        {"both the same", tipo, sgravio, tipo, sgravio},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.what);
        scrivi(idCasa, {{"TIPOLOGIA", tipo}, {"AGEVOLAZIONI", sgravio}});
        scrivi(idTerreno, {{"TIPOLOGIA", c.tipoSecondo}, {"AGEVOLAZIONI", c.agevolazioneSecondo}});
        seleziona({idCasa, idTerreno});
        QString tipoVisto, agevolazioneVista;
        // Must be set up before the menu handler is called, because the form is opened and closed
        // inside that call.
        quandoAperto<TModificaTipoAgeForm>([&](TModificaTipoAgeForm &form) {
            tipoVisto = form.logica.Tipologia();
            agevolazioneVista = form.logica.Agevolazione();
            form.cxButtonANNULLA->click();
        });
        MenuItemASSEGNATIPOLOGIAClick(pratica);
        EXPECT_EQ(tipoVisto, c.tipoProposto);
        EXPECT_EQ(agevolazioneVista, c.agevolazioneProposta);
        // Cancelled: nothing written, no macro.
        EXPECT_EQ(campo(idTerreno, "TIPOLOGIA"), c.tipoSecondo);
        EXPECT_TRUE(macro.isEmpty());
    }
}

// The two rows share the typology but hold reliefs "x" and "y", so the form opens with the
// typology and an empty relief. Pressing OK without touching it writes the empty relief over both,
// while the third row keeps its "z".
TEST_F(AssegnazioneMultiplaTest, OnOkEverySelectedRowGetsBothValuesAndItsMacro)
{
    const QString tipo = TipologieImmobile().value(0);
    scrivi(idCasa, {{"TIPOLOGIA", tipo}, {"AGEVOLAZIONI", "x"}});
    scrivi(idTerreno, {{"TIPOLOGIA", tipo}, {"AGEVOLAZIONI", "y"}});
    scrivi(terzo, {{"TIPOLOGIA", "fuori"}, {"AGEVOLAZIONI", "z"}});
    seleziona({idCasa, idTerreno});
    quandoAperto<TModificaTipoAgeForm>(
        [](TModificaTipoAgeForm &form) { form.cxButtonOK->click(); });
    MenuItemASSEGNATIPOLOGIAClick(pratica);
    for (int id : {idCasa, idTerreno}) {
        EXPECT_EQ(campo(id, "TIPOLOGIA"), tipo);
        EXPECT_EQ(campo(id, "AGEVOLAZIONI"), "");
    }
    EXPECT_EQ(campo(terzo, "AGEVOLAZIONI"), "z");
    EXPECT_EQ(macro, QStringList({"IMMOBILI.AGEVOLAZIONI@" + QString::number(idCasa),
                                  "IMMOBILI.AGEVOLAZIONI@" + QString::number(idTerreno)}));
}

TEST_F(AssegnazioneMultiplaTest, SharesGoThroughTheEditorOfThePracticeKind)
{
    QStringList aperti;
    QString proposta;
    DialoghiPratica d;
    // The inner lambda outlives this call, so it copies nome and holds only the test's own
    // variables by reference.
    auto editor = [&](const char *nome) {
        return [&, nome](TClientDataSet &, QString &cQuote, QString &cQuoteTesto, const QString &) {
            aperti << nome;
            // cQuote works both ways: it arrives with the proposed shares and goes back with the
            // new ones. Returning true confirms them.
            proposta = cQuote;
            cQuote = "NUOVE";
            cQuoteTesto = "Testo nuove";
            return true;
        };
    };
    d.EseguiModificaQuote = editor("vendita");
    d.EseguiModificaQuoteDivisione = editor("divisione");
    RegistraDialoghiPratica(d);
    const struct {
        int tipoContratto;
        // Contract kind 4 opens the division editor, and "A" in both rows is proposed as "A". Kind
        // 1 opens the sale editor, and "A" against "B" proposes nothing.
        const char *secondo, *editore, *proposta;
    } casi[] = {{4, "A", "divisione", "A"}, {1, "B", "vendita", ""}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.editore);
        scriviDati(pratica.ClientDataSetDATI, {{"TIPOCONTRATTO", c.tipoContratto}});
        scrivi(idCasa, {{"QUOTE", "A"}});
        scrivi(idTerreno, {{"QUOTE", c.secondo}});
        seleziona({idCasa, idTerreno});
        aperti.clear();
        MenuItemASSEGNAZIONEQUOTEClick(pratica);
        EXPECT_EQ(aperti, QStringList{c.editore});
        EXPECT_EQ(proposta, c.proposta);
        for (int id : {idCasa, idTerreno}) {
            EXPECT_EQ(campo(id, "QUOTE"), "NUOVE");
            EXPECT_EQ(campo(id, "QUOTETESTO"), "Testo nuove");
        }
        // The third row was never given shares, so any text here would have come from the command.
        EXPECT_EQ(campo(terzo, "QUOTE"), "");
    }
}

} // namespace
