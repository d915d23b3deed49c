/*
 * Checks the lot menus as plain data, then as a real QMenu, and finally the commands behind them
 * in a long random run. CreaMenuLotti and PopupMenuORGCHARTPopup return captions, tags and
 * visibility without any widget, so the expected menus can be written as text and tables. The tags
 * join menu and command: they carry the lot or party id to the assignment and the kind of removal
 * to the delete command. The fixture prepares a filled lot, an empty one, a party with a single
 * lot and a divided property, which between them bring out the different menus.
 */
#include "lotti_fixture.h"

#include "practice/lots/comandi_lotti.h"

#include <QMenu>

#include <random>

namespace
{

class MenuLottiTest : public LottiTest
{
protected:
    void SetUp() override
    {
        LottiTest::SetUp();
        rossi = soggetto("Rossi", "Mario");
        bianchi = soggetto("Alfa srl");
        casa = immobile("1", 1000);
        terreno = immobile("2", 3000);
        aggiorna();
        // ROSSI: LOTTO 2 with the property, and an empty LOTTO 3.
        MenuItemASSEGNAALOTTOClick(pratica, cima(casa).IDUNICO, lotti(rossi).front().IDUNICO);
        // The negative id opens a new lot for ROSSI. Taking the property out again leaves that lot
        // behind, empty, and returns the property to the top, where it is then divided in two.
        MenuItemASSEGNAALOTTOClick(pratica, cima(terreno).IDUNICO, -soggettoNodo(rossi).IDUNICO);
        MenuItemELIMINADALOTTOClick(pratica, nodiDi(NodoImmobile, terreno).front().IDUNICO, 0);
        dialogs.enterText("2");
        MenuItemDIVIDIPORZIONEPUClick(pratica, cima(terreno).IDUNICO);
    }
    int rossi = 0, bianchi = 0, casa = 0, terreno = 0;
};

// Turns a menu into one line such as "ALFA SRL=0[LOTTO 1=7, -, Nuovo lotto=-3]", calling itself
// for the submenus, so that a whole menu fits one comparison.
QString descrivi(const std::vector<VoceMenuLotti> &voci)
{
    QStringList r;
    for (const VoceMenuLotti &v : voci) {
        QString t = v.Separatore ? QStringLiteral("-")
                                 : v.Caption + QLatin1Char('=') + QString::number(v.Tag);
        if (!v.Voci.empty())
            t += QLatin1Char('[') + descrivi(v.Voci) + QLatin1Char(']');
        r << t;
    }
    return r.join(QLatin1String(", "));
}

TEST_F(MenuLottiTest, AssignToMenusListCoOwnersWithTheirLotsAndANewLot)
{
    const int alfa = soggettoNodo(bianchi).IDUNICO, mario = soggettoNodo(rossi).IDUNICO;
    const int l1 = lotti(bianchi)[0].IDUNICO, l2 = lotti(rossi)[0].IDUNICO,
              l3 = lotti(rossi)[1].IDUNICO;
    // A lot entry carries the lot's id and "Nuovo lotto" the party's id with a minus sign, just as
    // the assignment command expects them. The party entries only open a submenu and carry 0.
    const QString completo = QString("ALFA SRL=0[LOTTO 1=%1, -, Nuovo lotto=-%2], "
                                     "ROSSI MARIO=0[LOTTO 2=%3, LOTTO 3=%4, -, Nuovo lotto=-%5]")
                                 .arg(l1)
                                 .arg(alfa)
                                 .arg(l2)
                                 .arg(l3)
                                 .arg(mario);
    pratica.Vista.cPagina = "cxTabSheetLOTTI";
    MenuLotti menu = CreaMenuLotti(pratica, NodoImmobile);
    EXPECT_EQ(descrivi(menu.Voci), completo);
    EXPECT_EQ(menu.OnClick, ClickMenuLotti::AssegnaALotto);
    // A lot cannot go into another lot, so only the new-lot entry of each party remains.
    menu = CreaMenuLotti(pratica, NodoLotto);
    EXPECT_EQ(descrivi(menu.Voci), QString("ALFA SRL=0[Nuovo lotto=-%1], ROSSI MARIO=0[Nuovo "
                                           "lotto=-%2]")
                                       .arg(alfa)
                                       .arg(mario));
    // The current page decides which handler the same menu leads to.
    pratica.Vista.cPagina = "cxTabSheetIMMOBILI";
    EXPECT_EQ(CreaMenuLotti(pratica, 2).OnClick, ClickMenuLotti::AssegnaALottoImm);
}

TEST_F(MenuLottiTest, ThePopupOffersItemsByKindAndFocus)
{
    const NodoAlbero immobileInLotto = nodiDi(NodoImmobile, casa).front();
    const NodoAlbero porzione = porzioni(cima(terreno).IDUNICO).front();
    struct Caso {
        const char *nome;
        // A node id; 0 means that nothing is selected.
        int nodo;
        bool fuoco;
        // attribuisci, dividi, unifica, elimina, rinomina, modifica (-1: unchanged)
        std::array<int, 6> visibili;
        QString cAttribuisci, cElimina;
        // The tag of the delete item: -1 removes the lot itself, 0 goes with the other removals,
        // and -2 stands for a tag left unset.
        int tag;
    };
    // The two lots of ROSSI from SetUp: the first holds a property, the second was emptied.
    const int lottoPieno = lotti(rossi)[0].IDUNICO, lottoVuoto = lotti(rossi)[1].IDUNICO;
    const std::vector<Caso> casi{
        {"no focus", lottoPieno, false, {0, 0, 0, 0, 0, -1}, "", "", -2},
        {"no node", 0, true, {0, 0, 0, 0, 0, 0}, "", "", -2},
        {"co-owner", soggettoNodo(rossi).IDUNICO, true, {0, 0, 0, 0, 0, 0}, "", "", 0},
        {"lot with a property",
         lottoPieno,
         true,
         {1, 0, 0, 1, 1, 0},
         "Attribuisci lotto selezionato a",
         "Elimina tutti gli immobili dal lotto selezionato",
         0},
        {"empty lot of a co-owner with two",
         lottoVuoto,
         true,
         {1, 0, 0, 1, 1, 0},
         "Attribuisci lotto selezionato a",
         "Elimina il lotto selezionato",
         -1},
        {"the only lot, empty",
         lotti(bianchi)[0].IDUNICO,
         true,
         {1, 0, 0, 0, 1, 0},
         "Attribuisci lotto selezionato a",
         "",
         0},
        {"property in a lot",
         immobileInLotto.IDUNICO,
         true,
         {1, 1, 0, 1, 0, 1},
         "Attribuisci immobile selezionato a",
         "Elimina immobile dal lotto selezionato",
         0},
        {"divided property at the top",
         cima(terreno).IDUNICO,
         true,
         {1, 0, 0, 1, 0, 1},
         "Attribuisci immobile selezionato a",
         "Elimina immobile",
         0},
        {"portion",
         porzione.IDUNICO,
         true,
         {1, 1, 1, 1, 0, 0},
         "Attribuisci porzione selezionata a",
         "Elimina porzione dal lotto selezionato",
         0},
    };
    // An unset optional means the popup leaves the item as it was, which differs from hiding it
    // and is shown as -1.
    const auto stato = [](const std::optional<bool> &v) { return v ? int(*v) : -1; };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        const PopupLotti p = PopupMenuORGCHARTPopup(pratica, caso.nodo, caso.fuoco);
        const std::array<int, 6> visibili{stato(p.Attribuisci),     stato(p.DividiPorzione),
                                          stato(p.UnificaPorzioni), stato(p.Elimina),
                                          stato(p.RinominaLotto),   stato(p.ModificaImmobile)};
        EXPECT_EQ(visibili, caso.visibili);
        // A caption matters only while its item is shown, so it is not compared for a hidden one.
        if (p.Attribuisci.value_or(false)) {
            EXPECT_EQ(p.cAttribuisci, caso.cAttribuisci);
        }
        if (p.Elimina.value_or(false)) {
            EXPECT_EQ(p.cElimina, caso.cElimina);
        }
        EXPECT_EQ(p.nTagElimina.value_or(-2), caso.tag);
        // The submenu of targets is filled exactly when the assign item is offered.
        EXPECT_EQ(p.Menu.Voci.empty(), !p.Attribuisci.value_or(false));
    }
}

// A few hundred commands chosen at random on a division project: after each
// one the tree keeps its invariants, and a rebuild moves nothing.
// The lots page's popup as the commands fill it, and an assignment made
// through its submenu.
TEST_F(MenuLottiTest, TheChartPopupCarriesTheCommandsOfTheSelectedNode)
{
    // The chart commands are registered globally and withdrawn at the end, so that later tests
    // start without them.
    RegistraComandiGraficoLotti();
    pratica.Vista.cPagina = "cxTabSheetLOTTI";
    const int nodo = nodiDi(NodoImmobile, casa).front().IDUNICO;
    QMenu menu;
    // The last two arguments are the selected node and the focus, as in the table of cases above.
    ComandiLottiRegistrati().VociMenuGrafico(pratica, menu, nodo, true);
    QStringList voci;
    for (QAction *a : menu.actions())
        voci << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // A whole property in a lot has nothing to reunify, so that command is missing here.
    EXPECT_EQ(voci, (QStringList{"Attribuisci immobile selezionato a", "Dividi porzione",
                                 "Elimina immobile dal lotto selezionato", "-",
                                 "Rinomina lotti automaticamente",
                                 "Reinizializzazione completa lotti"}));
    QMenu *attribuisci = menu.actions().front()->menu();
    ASSERT_TRUE(attribuisci);
    QAction *alfa = attribuisci->actions().front();
    ASSERT_EQ(alfa->text(), "ALFA SRL");
    QAction *lotto1 = alfa->menu()->actions().front();
    ASSERT_EQ(lotto1->text(), "LOTTO 1");
    // Triggering the entry runs the assignment with the lot id in its tag, and the property moves
    // from ROSSI to the lot of ALFA SRL.
    lotto1->trigger();
    EXPECT_EQ(nodiDi(NodoImmobile, casa).front().PADRE, lotti(bianchi)[0].IDUNICO);
    AzzeraComandiLotti();
}

TEST_F(MenuLottiTest, RandomCommandsKeepTheTreeSound)
{
    soggetto("Verdi", "Ugo", QDate(1950, 3, 1));
    soggetto("Neri", "Eva", QDate(1980, 7, 9));
    // A property with two valuation rows, so that portions worth different amounts take part as
    // well.
    const int villa = immobile("3", 250000);
    riga(villa, "Abitazione", 200000);
    riga(villa, "Giardino", 50000);
    // Values such as 40,000.04 carry odd cents, which makes the divisions leave remainders.
    for (int k = 4; k <= 6; ++k)
        immobile(QString::number(k), 10000.0 * k + 0.01 * k);
    aggiorna();
    DialoghiLotti dialoghi;
    dialoghi.EseguiCalcolaQuota = [](int &n, int &d) {
        n = 1;
        d = 3;
        return true;
    };
    dialoghi.EseguiDividiQuota = [](QStringList &n, QStringList &d) {
        // 1/2 + 1/3 + 1/6 is exactly 1, so the parts use up the whole node.
        n = QStringList{"1", "1", "1"};
        d = QStringList{"2", "3", "6"};
        return true;
    };
    RegistraDialoghiLotti(dialoghi);

    // A fixed seed repeats the same run with the same standard library. Distributions may differ
    // between libraries, so a failing step number need not carry over.
    std::mt19937 caso(20260615);
    const auto scegli = [&](const std::vector<NodoAlbero> &tra) {
        // With nothing to choose from it returns 0, the id that stands for no node; the commands
        // have to cope with that too.
        return tra.empty()
                   ? 0
                   : tra[std::uniform_int_distribution<size_t>(0, tra.size() - 1)(caso)].IDUNICO;
    };
    for (int passo = 0; passo < 300; ++passo) {
        // Read again at each step, because the previous command may have added or removed nodes.
        const std::vector<NodoAlbero> tutti = nodi();
        std::vector<NodoAlbero> porzioniTutte, lottiTutti;
        for (const NodoAlbero &n : tutti) {
            if (n.TIPO == NodoPorzione)
                porzioniTutte.push_back(n);
            if (n.TIPO == NodoLotto)
                lottiTutti.push_back(n);
        }
        // Drawn from nodes of every kind, so many commands hit a node they do not apply to and
        // must leave the tree sound all the same.
        const int a = scegli(tutti), b = scegli(tutti);
        const int comando = std::uniform_int_distribution<int>(0, 9)(caso);
        SCOPED_TRACE(::testing::Message()
                     << "step " << passo << " command " << comando << " on " << a << ", " << b);
        switch (comando) {
        case 0:
        case 1:
            dxDbOrgChartLOTTIStartDrag(pratica, a);
            dxDbOrgChartLOTTIDragDrop(pratica, b, comando == 1);
            break;
        case 2: {
            // A portion onto another portion, so that families merge.
            dxDbOrgChartLOTTIStartDrag(pratica, scegli(porzioniTutte));
            dxDbOrgChartLOTTIDragDrop(pratica, scegli(porzioniTutte), false);
            break;
        }
        case 3:
            // About one time in four the target is a new lot under b, which need not be a party;
            // otherwise it is an existing lot.
            MenuItemASSEGNAALOTTOClick(pratica, a, caso() % 4 == 0 ? -b : scegli(lottiTutti));
            break;
        case 4:
            // Takes the tag from the popup, as a click would, and falls back to 0 where the popup
            // sets none.
            MenuItemELIMINADALOTTOClick(
                pratica, a, PopupMenuORGCHARTPopup(pratica, a, true).nTagElimina.value_or(0));
            break;
        case 5:
            MenuItemDIVIDIPORZIONEClick(pratica, a);
            break;
        case 6:
            MenuItemDIVIDIPORZIONEPLUSClick(pratica, a);
            break;
        case 7:
            // Two to four equal parts.
            dialogs.enterText(QString::number(2 + caso() % 3));
            MenuItemDIVIDIPORZIONEPUClick(pratica, a);
            // A node that cannot be divided asks nothing and leaves the answer in the queue.
            // Emptying the service keeps it from reaching a later question; the object itself
            // stays the installed one.
            dialogs = platform::ScriptedDialogService();
            break;
        case 8:
            MenuItemUNIFICAPORZIONIClick(pratica, scegli(porzioniTutte));
            break;
        case 9:
            MenuItemRINOMINALOTTIClick(pratica);
            break;
        }
        ASSERT_TRUE(invarianti());
        // After every tenth step, thirty times in all, the tree is rebuilt from the tables.
        if (passo % 10 == 9) {
            // Parents by node id before the rebuild: the ids must survive it, and each node must
            // hang where the commands put it.
            std::map<int, int> padri;
            for (const NodoAlbero &n : nodi())
                padri[n.IDUNICO] = n.PADRE;
            aggiorna();
            ASSERT_TRUE(invarianti());
            for (const auto &[id, padre] : padri)
                ASSERT_EQ(nodo(id).PADRE, padre) << "node " << id;
        }
    }
}

} // namespace
