/*
 * Checks the dialog that shows where the current property lies in the tree of lots. A test moves
 * IMMOBILI to a property, prepares and shows the form, then compares the nodes in its tree with
 * the HIDDEN flags or the expected cells. The flags live in the practice's LOTTI table, so
 * preparing the form changes the practice itself. The last test goes through
 * EseguiLottoAppartenenza, which either gives a message or runs the dialog until it is closed.
 */
#include "lotti_pagina_fixture.h"

#include "modal_fixture.h"
#include "practice/lots/albero_lotti.h"
#include "practice/lots/lotti_appartenenza.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <set>

namespace
{

class LottiAppartenenzaTest : public LottiFixture
{
protected:
    // The IDUNICO of every node the dialog's tree shows.
    static std::set<int> mostrati(const AlberoLotti &albero)
    {
        std::set<int> ids;
        const QAbstractItemModel *m = albero.model();
        // A std::function and not auto, because the lambda has to call itself by name.
        std::function<void(const QModelIndex &)> visita = [&](const QModelIndex &parent) {
            for (int r = 0; r < m->rowCount(parent); ++r) {
                const QModelIndex i = m->index(r, AlberoLotti::cIdUnico, parent);
                ids.insert(i.data().toInt());
                // Children hang from column 0, so the walk steps from the IDUNICO cell to the
                // first cell of its row before going down.
                visita(i.siblingAtColumn(0));
            }
        };
        visita({});
        return ids;
    }
    std::set<int> nascosti()
    {
        // Reading the flags moves the cursor of LOTTI and leaves it at the end.
        std::set<int> ids;
        TDataSet &d = pratica.ClientDataSetLOTTI;
        for (d.First(); !d.Eof(); d.Next())
            if (d.FieldByName("HIDDEN")->AsBoolean())
                ids.insert(d.FieldByName("IDUNICO")->AsInteger());
        return ids;
    }
    void vaiImmobile(int id) { ASSERT_TRUE(pratica.ClientDataSetIMMOBILI.Locate("IDUNICO", id)); }
};

TEST_F(LottiAppartenenzaTest, APropertyInNoLotShowsAloneWithItsPortions)
{
    vaiImmobile(idTerreno);
    // Cleared first, so that the check below proves the dialog set it again.
    pratica.lPraticaModificata = false;
    TLottoAppartenenzaForm form;
    form.fPraticaForm = &pratica;
    ASSERT_TRUE(form.PreparaLottiAppartenenza());
    form.FormShow();
    EXPECT_EQ(mostrati(*form.cxDBTreeListLOTTI), (std::set<int>{terreno, porzioneTerreno}));
    // HIDDEN is written into the practice's own LOTTI.
    EXPECT_EQ(nascosti(), (std::set<int>{rossi, lotto1, casa, porzioneCasa, verdi, lotto2}));
    EXPECT_TRUE(pratica.lPraticaModificata);
    // Detaches the tree from its dataset while both still exist.
    form.cxDBTreeListLOTTI->setDataSet(nullptr);
}

TEST_F(LottiAppartenenzaTest, PortionsInTwoLotsShowBothPartiesLotsAndCopies)
{
    // A second node for the same property, under the other party's lot and with a portion of its
    // own. The property now has nodes in two lots, and both branches must show in full.
    const int copia = nodo(2, lotto2, "LUCCA (LU)\r\nCF, fgl. 12, num. 400", 40000, 0, idCasa);
    const int porzioneCopia = nodo(3, copia, "Porzione 2", 40000, 0, 0, idCasa);
    vaiImmobile(idCasa);
    TLottoAppartenenzaForm form;
    form.fPraticaForm = &pratica;
    ASSERT_TRUE(form.PreparaLottiAppartenenza());
    form.FormShow();
    EXPECT_EQ(
        mostrati(*form.cxDBTreeListLOTTI),
        (std::set<int>{rossi, lotto1, casa, porzioneCasa, verdi, lotto2, copia, porzioneCopia}));
    // "Valore" shows only for properties and portions.
    AlberoLotti &albero = *form.cxDBTreeListLOTTI;
    // Goes down the first branch, party, lot, property, taking the column 0 sibling as parent at
    // each step.
    const QModelIndex party = albero.model()->index(0, AlberoLotti::cValore);
    const QModelIndex lot =
        albero.model()->index(0, AlberoLotti::cValore, party.siblingAtColumn(0));
    const QModelIndex property =
        albero.model()->index(0, AlberoLotti::cValore, lot.siblingAtColumn(0));
    EXPECT_EQ(party.data().toString(), "");
    EXPECT_EQ(lot.data().toString(), "");
    EXPECT_EQ(property.data().toString(), "150.000,00");
    EXPECT_EQ(albero.model()->index(0, AlberoLotti::cConguaglio).data().toString(), "50.000,00");
    form.cxDBTreeListLOTTI->setDataSet(nullptr);
}

TEST_F(LottiAppartenenzaTest, APropertyWithoutNodesGivesTheMessageAndNoDialog)
{
    // A property just added to IMMOBILI has no node in LOTTI yet, which is the case that gives the
    // message. HIDDEN must stay untouched then.
    const int nuovo = immobile("999", 1000);
    vaiImmobile(nuovo);
    EXPECT_FALSE(EseguiLottoAppartenenza(pratica));
    ASSERT_EQ(dialoghi.messages().size(), 1);
    EXPECT_EQ(dialoghi.messages()[0].message.text.toStdString(),
              "L'immobile selezionato non risulta essere associato ad alcun lotto.");
    EXPECT_TRUE(nascosti().empty());

    // With nodes the dialog opens, and closes with its button.
    vaiImmobile(idCasa);
    bool visto = false;
    // Registered before the call below, which returns when the dialog has closed. The flag visto
    // proves that the dialog really opened.
    quandoAperto<TLottoAppartenenzaForm>([&](TLottoAppartenenzaForm &form) {
        visto = form.windowTitle() == "Lotti di appartenenza";
        form.cxButtonANNULLA->click();
    });
    EXPECT_TRUE(EseguiLottoAppartenenza(pratica));
    EXPECT_TRUE(visto);
}

} // namespace
