/*
 * Runs the commands of the lots tree the way the page would, with node ids as arguments, and reads
 * the tree again after each to check parents, fractions and values. SetUp gives two co-owners with
 * one empty lot each and two undivided properties at the top. Moving a node keeps its IDUNICO, so
 * tests hold on to ids and not to nodes. Answers to messages and inputs must be scripted in
 * dialogs before the command that asks for them, and most steps end with invarianti().
 */
#include "lotti_fixture.h"

#include "common/messaggi.h"
#include "practice/texts/descrizione_immobili.h"

namespace
{

class LottiOperazioniTest : public LottiTest
{
protected:
    void SetUp() override
    {
        LottiTest::SetUp();
        rossi = soggetto("Rossi", "Mario");
        bianchi = soggetto("Bianchi", "Anna");
        casa = immobile("1", 120000);
        terreno = immobile("2", 40000);
        // Makes the nodes from the rows above. From here on Bianchi has LOTTO 1 and Rossi LOTTO 2,
        // the names the later tests count on.
        aggiorna();
    }
    void trascina(int nodo, int destinazione, bool lSulPadre = false)
    {
        // The dragged node is remembered by the first call, since the second one receives just the
        // destination. They must run as a pair and in this order. With lSulPadre the drop counts
        // for the parent of the destination.
        dxDbOrgChartLOTTIStartDrag(pratica, nodo);
        dxDbOrgChartLOTTIDragDrop(pratica, destinazione, lSulPadre);
    }
    // The property's top node divided by "In quote avanzata ...".
    std::vector<NodoAlbero> dividi(int idImmobile, const QStringList &n, const QStringList &d)
    {
        DialoghiLotti dialoghi;
        // Stands in for the dialog: numerators and denominators pair up by position, and true
        // means confirmed. The lists are captured by value because the handler stays registered
        // after this function has returned.
        dialoghi.EseguiDividiQuota = [=](QStringList &dn, QStringList &dd) {
            dn = n;
            dd = d;
            return true;
        };
        RegistraDialoghiLotti(dialoghi);
        MenuItemDIVIDIPORZIONEPLUSClick(pratica, cima(idImmobile).IDUNICO);
        // Read after the command, as the portions exist only from then on.
        return porzioni(cima(idImmobile).IDUNICO);
    }
    // at() throws when the lot is missing, instead of reading past the end.
    int lottoDi(int idSoggetto, size_t k = 0) { return lotti(idSoggetto).at(k).IDUNICO; }
    QStringList messaggi()
    {
        QStringList r;
        for (const auto &m : dialogs.messages())
            r << m.message.text;
        return r;
    }

    // Ids of rows in the parties and properties tables, not of nodes.
    int rossi = 0, bianchi = 0, casa = 0, terreno = 0;
};

TEST_F(LottiOperazioniTest, APropertyDroppedOnACoOwnerGoesIntoItsOnlyLotOrANewOne)
{
    trascina(cima(casa).IDUNICO, soggettoNodo(rossi).IDUNICO);
    // Still one lot: with a single lot there is no doubt where the property goes, so none is
    // added.
    ASSERT_EQ(lotti(rossi).size(), 1u);
    EXPECT_EQ(nodiDi(NodoImmobile, casa).front().PADRE, lottoDi(rossi));
    EXPECT_EQ(soggettoNodo(rossi).VALORE, 12000000);

    // "Nuovo lotto" always makes a lot; with two lots a drop makes a third.
    MenuItemASSEGNAALOTTOClick(pratica, cima(terreno).IDUNICO, -soggettoNodo(rossi).IDUNICO);
    // The negative id names a co-owner and asks for a new lot under it; a positive one names an
    // existing lot. The new lot gets number 3, as 1 and 2 are taken.
    ASSERT_EQ(lotti(rossi).size(), 2u);
    EXPECT_EQ(lotti(rossi)[1].DESCRIZIONEBASE, "LOTTO 3");
    trascina(nodiDi(NodoImmobile, terreno).front().IDUNICO, soggettoNodo(rossi).IDUNICO);
    ASSERT_EQ(lotti(rossi).size(), 3u);
    // The property leaves the second lot for the third. The second stays, empty and worth 0, and
    // the total is still 120000 + 40000 euros, 16000000 cents.
    EXPECT_EQ(nodiDi(NodoImmobile, terreno).front().PADRE, lottoDi(rossi, 2));
    EXPECT_EQ(lotti(rossi)[1].VALORE, 0);
    EXPECT_EQ(soggettoNodo(rossi).VALORE, 16000000);
    EXPECT_TRUE(invarianti());

    // Dropped under a lot, the property goes to the lot's co-owner.
    trascina(nodiDi(NodoImmobile, casa).front().IDUNICO, lottoDi(bianchi), true);
    // The destination is Bianchi's lot, but with lSulPadre the drop counts for Bianchi, whose only
    // lot takes the property.
    EXPECT_EQ(lotti(bianchi).size(), 1u);
    EXPECT_EQ(nodiDi(NodoImmobile, casa).front().PADRE, lottoDi(bianchi));
    EXPECT_TRUE(invarianti());
}

TEST_F(LottiOperazioniTest, PortionsMoveUnderTheLotsCopyOfTheirPropertyAndEmptiedCopiesGo)
{
    // Portions of 1/2, 1/4 and 1/4 of 120000 euros: 6000000, 3000000 and 3000000 cents.
    const std::vector<NodoAlbero> p = dividi(casa, {"1", "1", "1"}, {"2", "4", "4"});
    trascina(p[0].IDUNICO, lottoDi(rossi));
    const std::vector<NodoAlbero> copie = nodiDi(NodoImmobile, casa);
    // One node is still at the top with the two quarters, the other is the copy made in Rossi's
    // lot to hold the half. The copy is the newer one and comes second.
    ASSERT_EQ(copie.size(), 2u);
    const int copia = copie[1].IDUNICO;
    EXPECT_EQ(copie[1].PADRE, lottoDi(rossi));
    EXPECT_EQ(nodo(p[0].IDUNICO).PADRE, copia);
    trascina(p[1].IDUNICO, lottoDi(rossi));
    // The second portion joins the copy already in the lot instead of making another: 6000000 +
    // 3000000 there, 3000000 left at the top.
    EXPECT_EQ(nodo(p[1].IDUNICO).PADRE, copia);
    EXPECT_EQ(nodo(copia).VALORE, 9000000);
    EXPECT_EQ(cima(casa).VALORE, 3000000);
    EXPECT_TRUE(invarianti());

    // Both out to BIANCHI: ROSSI's copy goes with the last one.
    trascina(p[0].IDUNICO, lottoDi(bianchi));
    trascina(p[1].IDUNICO, lottoDi(bianchi));
    // A copy without portions must not survive, or the lot would keep showing a property it has no
    // part of.
    EXPECT_FALSE(TabellaLotti(pratica).esiste(copia));
    EXPECT_EQ(soggettoNodo(rossi).VALORE, 0);
    EXPECT_EQ(soggettoNodo(bianchi).VALORE, 9000000);
    EXPECT_TRUE(invarianti());

    // The last one out of the top node leaves the property wholly in lots.
    trascina(p[2].IDUNICO, lottoDi(bianchi));
    // The top node goes with its last portion too, so cima finds nothing and gives the default
    // node. The one node left is the copy in Bianchi's lot.
    EXPECT_EQ(cima(casa).IDUNICO, 0);
    EXPECT_EQ(nodiDi(NodoImmobile, casa).size(), 1u);
    EXPECT_TRUE(invarianti());
}

TEST_F(LottiOperazioniTest, ALotMovesToAnotherCoOwnerLeavingTheFormerANewLot)
{
    trascina(cima(casa).IDUNICO, lottoDi(rossi));
    const int lotto = lottoDi(rossi);
    trascina(lotto, soggettoNodo(bianchi).IDUNICO);
    EXPECT_EQ(nodo(lotto).PADRE, soggettoNodo(bianchi).IDUNICO);
    // Rossi gets a new empty lot because a co-owner's node must always have a child. The moved lot
    // keeps its id, which tells the two apart.
    ASSERT_EQ(lotti(rossi).size(), 1u);
    EXPECT_NE(lottoDi(rossi), lotto);
    EXPECT_EQ(soggettoNodo(bianchi).VALORE, 12000000);
    EXPECT_EQ(soggettoNodo(rossi).VALORE, 0);
    EXPECT_TRUE(invarianti());

    // An empty lot that is all its co-owner has does not move; nor do
    // co-owners, nor drops on the same or a lower level.
    const std::vector<NodoAlbero> prima = nodi();
    trascina(lottoDi(rossi), soggettoNodo(bianchi).IDUNICO);
    trascina(soggettoNodo(rossi).IDUNICO, soggettoNodo(bianchi).IDUNICO);
    // A lot on a lot, and below a property on a property: the destination is not on a higher
    // level, so nothing moves.
    trascina(lotto, lottoDi(rossi));
    trascina(cima(terreno).IDUNICO, nodiDi(NodoImmobile, casa).front().IDUNICO);
    EXPECT_EQ(nodi().size(), prima.size());
    EXPECT_EQ(nodo(lotto).PADRE, soggettoNodo(bianchi).IDUNICO);
}

TEST_F(LottiOperazioniTest, APortionDroppedOnItsFamilyMergesAndOtherDropsDoNothing)
{
    // 1/4, 1/6 and 7/12 make a whole: 30000, 20000 and 70000 euros.
    const std::vector<NodoAlbero> p = dividi(casa, {"1", "1", "7"}, {"4", "6", "12"});
    trascina(p[1].IDUNICO, lottoDi(rossi));
    // The dragged portion is absorbed and the destination survives where it is, in Rossi's lot, so
    // the value moves from the top node into the lot.
    trascina(p[0].IDUNICO, p[1].IDUNICO);
    EXPECT_FALSE(TabellaLotti(pratica).esiste(p[0].IDUNICO));
    const NodoAlbero unita = nodo(p[1].IDUNICO);
    // 1/4 + 1/6 is 10/24, stored in lowest terms as 5/12, which is 50000 of the 120000 euros. The
    // 7/12 left at the top are worth 70000.
    EXPECT_EQ(std::pair(unita.DIVENDO, unita.DIVORE), std::pair(5, 12));
    EXPECT_EQ(unita.VALORE, 5000000);
    EXPECT_EQ(soggettoNodo(rossi).VALORE, 5000000);
    EXPECT_EQ(cima(casa).VALORE, 7000000);
    EXPECT_TRUE(invarianti());

    // Another property's portion, another valuation row, another property.
    const int box = riga(terreno, "Box", 10000);
    // The two rows add up to the 40000 euros of the property. After aggiorna() it has one portion
    // for each row.
    riga(terreno, "Cantina", 30000);
    aggiorna();
    const std::vector<NodoAlbero> t = porzioni(cima(terreno).IDUNICO);
    ASSERT_EQ(t.size(), 2u);
    // Makes sure that t[0] is the portion of the first row, which the drops below rely on.
    ASSERT_EQ(t[0].IDTIPO, box);
    const std::vector<NodoAlbero> prima = nodi();
    trascina(p[2].IDUNICO, t[0].IDUNICO);
    trascina(t[0].IDUNICO, t[1].IDUNICO);
    trascina(t[0].IDUNICO, cima(casa).IDUNICO);
    EXPECT_EQ(nodi().size(), prima.size());
    // The same number of nodes would not reveal one that had moved, so each parent is compared
    // too.
    for (const NodoAlbero &n : prima)
        EXPECT_EQ(nodo(n.IDUNICO).PADRE, n.PADRE);
}

TEST_F(LottiOperazioniTest, RemovingTakesNodesOutOfLotsAndKeepsOneTopNodePerProperty)
{
    // Two halves of 60000 euros each. One goes into Rossi's lot in a copy, the other stays at the
    // top.
    const std::vector<NodoAlbero> p = dividi(casa, {"1", "1"}, {"2", "2"});
    trascina(p[0].IDUNICO, lottoDi(rossi));
    trascina(cima(terreno).IDUNICO, lottoDi(rossi));
    // A portion with siblings elsewhere... here its copy holds it alone: the
    // copy leaves the lot and its portion joins the top node.
    MenuItemELIMINADALOTTOClick(pratica, p[0].IDUNICO, 0);
    EXPECT_EQ(nodiDi(NodoImmobile, casa).size(), 1u);
    EXPECT_EQ(nodo(p[0].IDUNICO).PADRE, cima(casa).IDUNICO);
    EXPECT_EQ(cima(casa).VALORE, 12000000);
    // The half has gone back to the top, so the lot is left with the 40000 euros of the other
    // property.
    EXPECT_EQ(soggettoNodo(rossi).VALORE, 4000000);
    EXPECT_TRUE(invarianti());

    // Both portions in the lot: one goes back, the other stays.
    trascina(p[0].IDUNICO, lottoDi(rossi));
    trascina(p[1].IDUNICO, lottoDi(rossi));
    // With both halves in the lot there is no top node, so the next removal has to make one again
    // for the portion it takes out.
    ASSERT_EQ(cima(casa).IDUNICO, 0);
    MenuItemELIMINADALOTTOClick(pratica, p[1].IDUNICO, 0);
    EXPECT_EQ(nodo(p[1].IDUNICO).PADRE, cima(casa).IDUNICO);
    EXPECT_EQ(cima(casa).VALORE, 6000000);
    // The remaining half and the other property: 60000 + 40000 euros.
    EXPECT_EQ(soggettoNodo(rossi).VALORE, 10000000);
    EXPECT_TRUE(invarianti());

    // The lot emptied: everything to the top, the portion joining the top
    // node of its property.
    MenuItemELIMINADALOTTOClick(pratica, lottoDi(rossi), 0);
    // The copy from the lot is not added as a second top node: its portion goes under the existing
    // one, which has both halves again.
    EXPECT_EQ(nodiDi(NodoImmobile, casa).size(), 1u);
    EXPECT_EQ(porzioni(cima(casa).IDUNICO).size(), 2u);
    EXPECT_EQ(cima(terreno).PADRE, 0);
    // Emptying a lot does not delete it.
    EXPECT_EQ(lotti(rossi).size(), 1u);
    EXPECT_EQ(soggettoNodo(rossi).VALORE, 0);
    EXPECT_TRUE(invarianti());

    // An empty lot goes only as "Elimina il lotto selezionato".
    MenuItemASSEGNAALOTTOClick(pratica, cima(terreno).IDUNICO, -soggettoNodo(rossi).IDUNICO);
    // The other property has just gone into a second, new lot, so the first one is empty. With 0
    // as last argument an empty lot stays; with -1 it is deleted.
    MenuItemELIMINADALOTTOClick(pratica, lottoDi(rossi), 0);
    EXPECT_EQ(lotti(rossi).size(), 2u);
    MenuItemELIMINADALOTTOClick(pratica, lottoDi(rossi), -1);
    EXPECT_EQ(lotti(rossi).size(), 1u);
    // The other property is now in the only lot left and is taken out through its own node.
    MenuItemELIMINADALOTTOClick(pratica, nodiDi(NodoImmobile, terreno).front().IDUNICO, 0);
    EXPECT_EQ(cima(terreno).VALORE, 4000000);
    EXPECT_TRUE(invarianti());
}

TEST_F(LottiOperazioniTest, RemovingATopPropertyGivesBackOneUndividedNodeOrWhatLiesInNoLot)
{
    dividi(casa, {"1", "1"}, {"2", "2"});
    // No portion lies in a lot, so the division is undone: one node, no portions, the full value.
    MenuItemELIMINADALOTTOClick(pratica, cima(casa).IDUNICO, 0);
    ASSERT_EQ(nodiDi(NodoImmobile, casa).size(), 1u);
    EXPECT_TRUE(porzioni(cima(casa).IDUNICO).empty());
    EXPECT_EQ(cima(casa).VALORE, 12000000);

    // A quarter in ROSSI's lot: the rest comes back at the top.
    const std::vector<NodoAlbero> p = dividi(casa, {"1", "3"}, {"4", "4"});
    // 1/4 is worth 30000 euros, and stays in the lot while the top node is rebuilt from the other
    // 3/4.
    trascina(p[0].IDUNICO, lottoDi(rossi));
    MenuItemELIMINADALOTTOClick(pratica, cima(casa).IDUNICO, 0);
    // Looked up again from the property, because the ids held in p may no longer be those of the
    // rebuilt portions.
    const std::vector<NodoAlbero> resto = porzioni(cima(casa).IDUNICO);
    ASSERT_EQ(resto.size(), 1u);
    EXPECT_EQ(std::pair(resto[0].DIVENDO, resto[0].DIVORE), std::pair(3, 4));
    EXPECT_EQ(resto[0].VALORE, 9000000);
    EXPECT_EQ(soggettoNodo(rossi).VALORE, 3000000);
    EXPECT_TRUE(invarianti());
}

TEST_F(LottiOperazioniTest, RenamingALotAsksAgainUntilTheIdentifierIsFreeAndPositive)
{
    const int lotto = lottoDi(bianchi); // LOTTO 1
    const QString presente =
        "Il \"LOTTO 2\" è già presente nella pratica. Indicare un identificativo differente.";
    const QString positivo = "L'identificativo del lotto deve essere un numero positivo.";
    // One run of the rename command: the texts typed in turn, the message expected after each
    // refused one, and the name the lot has at the end.
    struct Caso {
        const char *nome;
        QStringList risposte; // the last empty one cancels
        QStringList attesi;
        QString nuovo;
    };
    // The cases share one lot and run in this order. The first two leave its name as it was, so
    // the input starts from "1" in all three; the third must come last because it changes the
    // name.
    const std::vector<Caso> casi{
        {"its own number",
         {"1", ""},
         {"Il \"LOTTO 1\" è già presente nella pratica. Indicare "
          "un identificativo differente."},
         "LOTTO 1"},
        {"another lot's number, then no number",
         {"2", "A", "0", ""},
         {presente, positivo, positivo},
         "LOTTO 1"},
        {"a free number", {"7"}, {}, "LOTTO 7"},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // A message follows each refusal.
        dialogs = platform::ScriptedDialogService();
        // The script has to alternate as the command will ask. For 2, A, 0 and cancel it becomes:
        // 2, OK, A, OK, 0, OK, cancel.
        for (qsizetype k = 0; k < caso.risposte.size(); ++k) {
            caso.risposte[k].isEmpty() ? dialogs.cancel() : dialogs.enterText(caso.risposte[k]);
            if (k < caso.attesi.size())
                dialogs.press(platform::Button::OK);
        }
        MenuItemRINOMINALOTTOClick(pratica, lotto);
        EXPECT_EQ(messaggi(), caso.attesi);
        EXPECT_EQ(nodo(lotto).DESCRIZIONEBASE, caso.nuovo);
        // No answer left over means that the command asked exactly as often as expected.
        EXPECT_TRUE(dialogs.allAnswered());
        QStringList valori;
        // The list of what was asked holds messages as well as inputs, and only inputs have a
        // proposed value.
        for (const auto &a : dialogs.asked())
            if (a.kind == platform::ScriptedDialogService::Asked::Input)
                valori << a.input.value;
        ASSERT_FALSE(valori.isEmpty());
        EXPECT_EQ(valori.front(), "1");
        EXPECT_EQ(dialogs.asked().front().input.title, "Rinomina lotto");
        EXPECT_EQ(dialogs.asked().front().input.prompt,
                  "Indicare il nuovo identificativo del lotto:");
        // Asked again with the refused value.
        for (qsizetype k = 1; k < valori.size(); ++k)
            EXPECT_EQ(valori[k], caso.risposte[k - 1]);
    }

    // All lots in order of co-owner node and creation.
    MenuItemASSEGNAALOTTOClick(pratica, cima(casa).IDUNICO, -soggettoNodo(rossi).IDUNICO);
    MenuItemRINOMINALOTTIClick(pratica);
    // Numbers are given again from 1 without gaps. Bianchi's node comes first, so 7 becomes 1, and
    // Rossi's two lots take 2 and 3.
    QStringList nomi;
    for (const NodoAlbero &n : nodi())
        if (n.TIPO == NodoLotto)
            nomi << n.DESCRIZIONEBASE;
    EXPECT_EQ(nomi, (QStringList{"LOTTO 1", "LOTTO 2", "LOTTO 3"}));
    EXPECT_EQ(lotti(bianchi).front().DESCRIZIONEBASE, "LOTTO 1"); // was LOTTO 7
    EXPECT_EQ(lotti(rossi).back().DESCRIZIONEBASE, "LOTTO 3");
}

TEST_F(LottiOperazioniTest, TheResetAsksTwiceWithNoAsDefaultThenStartsAgain)
{
    trascina(cima(casa).IDUNICO, lottoDi(rossi));
    // A No to the first question, or a Yes followed by a No: either way the property must still be
    // in Rossi's lot.
    for (const QList<platform::Button> &risposte :
         {QList{platform::Button::No}, QList{platform::Button::Yes, platform::Button::No}}) {
        dialogs = platform::ScriptedDialogService();
        for (platform::Button b : risposte)
            dialogs.press(b);
        MenuItemRESETLOTTIClick(pratica);
        EXPECT_EQ(nodiDi(NodoImmobile, casa).front().PADRE, lottoDi(rossi));
    }
    dialogs = platform::ScriptedDialogService();
    dialogs.press(platform::Button::Yes);
    dialogs.press(platform::Button::Yes);
    MenuItemRESETLOTTIClick(pratica);
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages()[0].message.text,
              "Si desidera procedere con la reinizializzazione completa dei lotti?");
    EXPECT_EQ(dialogs.messages()[1].message.text,
              "Attenzione verranno eliminate tutte le attribuzioni al momento effettuate. "
              "Continuare?");
    // No has to be the default in both questions, so that pressing Enter never erases the
    // assignments.
    for (const auto &m : dialogs.messages())
        EXPECT_EQ(m.message.effectiveDefault(), platform::Button::No);
    // The property is back at the top with its full value, and the lots are numbered from the
    // start, with Rossi at LOTTO 2 as after SetUp.
    EXPECT_EQ(cima(casa).VALORE, 12000000);
    EXPECT_EQ(lotti(rossi).front().DESCRIZIONEBASE, "LOTTO 2");
    EXPECT_TRUE(invarianti());
}

TEST_F(LottiOperazioniTest, ThePropertiesPageAssignsWholePropertiesAndListsDividedOnes)
{
    const int villa = immobile("3", 10000);
    // The new property has no node until the tree is brought up to date, and dividing it needs
    // one.
    aggiorna();
    dividi(casa, {"1", "1"}, {"2", "2"});
    trascina(porzioni(cima(casa).IDUNICO).front().IDUNICO, lottoDi(rossi));
    dividi(villa, {"1", "1"}, {"2", "2"});
    trascina(porzioni(cima(villa).IDUNICO).front().IDUNICO, lottoDi(bianchi));

    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    QList<TBookmark> selezione;
    // The lambda holds a reference to selezione, so bookmarks added later are seen by the next
    // command. While the list is empty the command works on the current row, here the divided
    // property.
    pratica.Vista.RigheSelezionate = [&](TDataSet &) { return selezione; };
    immobili.Locate("IDUNICO", casa);
    dialogs.press(platform::Button::OK);
    MenuItemASSEGNAALOTTOIMMClick(pratica, lottoDi(bianchi));
    ASSERT_EQ(messaggi().size(), 1);
    EXPECT_EQ(messaggi().front(), withFinalStop("Impossibile assegnare al lotto l'immobile "
                                                "selezionato in quanto diviso in porzioni"));

    // A bookmark marks the current row, so each property is located before its bookmark is taken.
    for (int id : {casa, terreno, villa}) {
        immobili.Locate("IDUNICO", id);
        selezione << immobili.GetBookmark();
    }
    // A new service also forgets the first message, so the count below concerns this command
    // alone.
    dialogs = platform::ScriptedDialogService();
    dialogs.press(platform::Button::OK);
    MenuItemASSEGNAALOTTOIMMClick(pratica, -soggettoNodo(bianchi).IDUNICO);
    ASSERT_EQ(messaggi().size(), 1);
    // The divided properties are listed in the order of the selection, and the undivided one
    // between them is left out because it can be assigned. One refusal does not stop the rest.
    const QString atteso = "Impossibile assegnare al lotto i seguenti immobili in quanto divisi "
                           "in porzioni:\r\n\r\n- " +
                           DescrizioneCatastale(immobili, casa, false, false) + "\r\n- " +
                           DescrizioneCatastale(immobili, villa, false, false);
    EXPECT_EQ(messaggi().front(), withFinalStop(atteso));
    // The whole one went into a new lot of BIANCHI.
    ASSERT_EQ(lotti(bianchi).size(), 2u);
    // Index 1 is the lot just made for the negative id; the first still holds half of the third
    // property.
    EXPECT_EQ(nodiDi(NodoImmobile, terreno).front().PADRE, lottoDi(bianchi, 1));
    EXPECT_TRUE(invarianti());
}

} // namespace
