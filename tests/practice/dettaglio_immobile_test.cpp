/*
 * Checks the property detail dialog from two sides: two tests build the form by hand over a clone
 * of the property table, and the last one opens it through the menu handler. The fixture places
 * both the clone and the practice's own table on the record idCasa, and campo() reads the result
 * from the practice's table. Dialogs that the form would open are replaced by registered hooks, so
 * the set found at the start is saved and put back after the test.
 */
#include "lotti_pagina_fixture.h"

#include "modal_fixture.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/properties/dettaglio_immobile.h"
#include "pratica_compilata.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{

class DettaglioImmobileTest : public LottiFixture
{
protected:
    void SetUp() override
    {
        LottiFixture::SetUp();
        scriviDati(pratica.ClientDataSetDATI, {{"TIPOCONTRATTO", 4}});
        salvati = DialoghiPraticaRegistrati();
        // The clone shares the records but keeps its own current row and edit state, which is why
        // both tables are located separately below.
        cursore.CloneCursor(&pratica.ClientDataSetIMMOBILI, true);
        ASSERT_TRUE(cursore.Locate("IDUNICO", idCasa));
        ASSERT_TRUE(pratica.ClientDataSetIMMOBILI.Locate("IDUNICO", idCasa));
    }
    void TearDown() override
    {
        // The hooks registered by a test capture its local variables by reference, so they must be
        // gone before another test can call them.
        RegistraDialoghiPratica(salvati);
        LottiFixture::TearDown();
    }
    QString campo(const char *nome)
    {
        return pratica.ClientDataSetIMMOBILI.FieldByName(nome)->AsString();
    }

    TClientDataSet cursore;
    DialoghiPratica salvati;
};

TEST_F(DettaglioImmobileTest, TheCadastreChoosesCaptionsAndEditors)
{
    TDettaglioImmobileDivisioneForm form;
    form.ClientDataSetIMMOBILI = &cursore;
    form.fPraticaForm = &pratica;
    // The form is not opened by the menu here, so the test sets both pointers itself and calls
    // FormShow by hand.
    form.FormShow();
    mostra(form);
    if (const QString cartella = qEnvironmentVariable("LANTICA_SCREENSHOTS"); !cartella.isEmpty())
        form.grab().save(cartella + "/dettaglio-immobile.png");
    EXPECT_EQ(form.windowTitle(), "Dettaglio immobile");
    // The third row repeats the first: it proves that the land editors disappear again when the
    // cadastre goes back from CT to CF.
    const struct {
        const char *catasto, *consistenza;
        bool terreno;
    } casi[] = {{"CF", "Consistenza:", false},
                {"CT", "Superficie, m²:", true},
                {"CF", "Consistenza:", false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.catasto);
        cursore.Edit();
        cursore.FieldByName("CATASTO")->SetAsString(c.catasto);
        // The label is looked up by "Consistenza:" even while it reads "Superficie, m²:".
        EXPECT_EQ(form.etichetta("Consistenza:")->text(), QString::fromUtf8(c.consistenza));
        for (const char *d : {"Zona urbanistica:", "Qualità:", "Reddito agrario:"}) {
            EXPECT_EQ(form.editore(QString::fromUtf8(d))->isVisible(), c.terreno) << d;
            EXPECT_EQ(form.etichetta(QString::fromUtf8(d))->isVisible(), c.terreno) << d;
        }
        EXPECT_TRUE(form.editore("Catasto:")->isVisible());
    }
    // A computed cadastral value cannot be typed.
    auto *valore = static_cast<QLineEdit *>(form.editore("Valore catastale:"));
    cursore.FieldByName("CALVALORECATASTALE")->SetAsBoolean(true);
    EXPECT_TRUE(valore->isReadOnly());
    cursore.FieldByName("CALVALORECATASTALE")->SetAsBoolean(false);
    EXPECT_FALSE(valore->isReadOnly());
    EXPECT_EQ(form.editore("Catasto:")->property("Hint").toString().section(';', 0, 0),
              "CALCOLAVALOREIMMOBILE");
    EXPECT_EQ(form.editore("Comune:")->property("Hint").toString(),
              "TROVAPROVINCIA;COMUNE;PROVINCIA");
    // Nothing was posted in between; this drops every change made to the shared record.
    cursore.Cancel();
}

TEST_F(DettaglioImmobileTest, TheZoneButtonWantsAKnownMunicipality)
{
    int chiamate = 0;
    DialoghiPratica d;
    // The hook would deliver a zone if asked. The count staying 0 shows that the missing
    // municipality stops the button before the table opens.
    d.EseguiTabellaZoneUrbanistiche = [&](int, const QString &, int) {
        ++chiamate;
        return QString("5§Zona B");
    };
    RegistraDialoghiPratica(d);
    TDettaglioImmobileDivisioneForm form;
    form.ClientDataSetIMMOBILI = &cursore;
    form.fPraticaForm = &pratica;
    form.FormShow();
    form.cxDBButtonEditZONAURBANISTICAPropertiesButtonClick();
    EXPECT_EQ(chiamate, 0);
    ASSERT_EQ(dialoghi.messages().size(), 1);
    EXPECT_EQ(dialoghi.messages()[0].message.text.toStdString(),
              "Per proseguire è necessario inserire il comune in cui è sito l'immobile.");
    EXPECT_EQ(campo("ZONATESTO"), "");
}

TEST_F(DettaglioImmobileTest, CancelDropsWhatWasTypedButKeepsWhatTheButtonsPosted)
{
    DialoghiPratica d;
    d.EseguiModificaQuoteDivisione = [](TClientDataSet &, QString &cQuote, QString &cTesto,
                                        const QString &) {
        cQuote = "1\t1\t2\tPIENA PROPRIETA'";
        cTesto = "Rossi 1/2";
        return true;
    };
    RegistraDialoghiPratica(d);
    int ricostruzioni = 0;
    // The weights tell the calls apart: one call with true gives 1, one with false gives 100, so
    // the 1 expected below means a single call with true.
    pratica.AggiornaLotti = [&](bool lAzzera) { ricostruzioni += lAzzera ? 1 : 100; };

    quandoAperto<TDettaglioImmobileDivisioneForm>([](TDettaglioImmobileDivisioneForm &form) {
        // The button's result is posted at once, so Annulla can only drop the 99 typed afterwards
        // and Foglio stays 12.
        form.findChild<QToolButton *>("QUOTETESTOButton")->click();
        auto *foglio = static_cast<QLineEdit *>(form.editore("Foglio:"));
        foglio->setText("99");
        // setText does not emit editingFinished, so the test emits it as leaving the editor would.
        foglio->editingFinished();
        form.cxButtonANNULLA->click();
    });
    MenuItemMODIFICAIMMOBILEClick(pratica, casa);
    EXPECT_EQ(campo("QUOTETESTO"), "Rossi 1/2");
    EXPECT_EQ(campo("FOGLIO"), "12");
    EXPECT_EQ(ricostruzioni, 0);

    // OK takes what was typed over into the property and rebuilds the tree.
    quandoAperto<TDettaglioImmobileDivisioneForm>([](TDettaglioImmobileDivisioneForm &form) {
        auto *sezione = static_cast<QLineEdit *>(form.editore("Sezione:"));
        sezione->setText("B");
        sezione->editingFinished();
        form.cxButtonOK->click();
    });
    MenuItemMODIFICAIMMOBILEClick(pratica, casa);
    EXPECT_EQ(campo("SEZIONE"), "B");
    EXPECT_EQ(ricostruzioni, 1);

    // Not a property node: nothing opens.
    MenuItemMODIFICAIMMOBILEClick(pratica, lotto1);
    EXPECT_EQ(ricostruzioni, 1);
}

} // namespace
