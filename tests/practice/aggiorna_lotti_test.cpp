/*
 * Checks the tree in which the co-owners of a practice have lots and the properties hang either at
 * the top or in a lot. The tests enter parties and properties in their tables, call aggiorna() to
 * rebuild the tree and then look at the nodes. Later changes to the tables show in the tree only
 * after another rebuild, which must keep the assignments made meanwhile. Tree amounts are whole
 * cents, while the property tables take euros. Several tests end with invarianti(), the fixture's
 * check of the tree as a whole.
 */
#include "lotti_fixture.h"

#include "practice/hooks/servizi_comandi.h"
#include "practice/window/pagine_pratica.h"

namespace
{

using AggiornaLottiTest = LottiTest;

TEST_F(AggiornaLottiTest, FirstRebuildGivesEachCoOwnerALotInNameOrderAndEachPropertyATopNode)
{
    // Entered out of name order on purpose: the lots must be numbered Alfa, Bianchi, Rossi, not in
    // the order of entry.
    const int rossi = soggetto("Rossi", "Mario");
    const int alfa = soggetto("Alfa srl");
    const int bianchi = soggetto("Bianchi", "Anna");
    soggetto("Notaio", "Carlo", {}, 2); // not a co-owner
    const int casa = immobile("5", 100000);
    // Worth the sum of its two portions, 20,000 + 30,000, so the top node comes to 5,000,000
    // cents.
    const int garage = immobile("6", 50000);
    const int cucina = riga(garage, "Box", 20000);
    const int cantina = riga(garage, "Cantina", 30000);
    aggiorna();

    // The chart's box takes the names in capitals, with surname and first name on two lines; a
    // company has a single line.
    EXPECT_EQ(soggettoNodo(rossi).DESCRIZIONEBASE, "ROSSI\r\nMARIO");
    EXPECT_EQ(soggettoNodo(alfa).DESCRIZIONEBASE, "ALFA SRL");
    const std::vector<std::pair<int, QString>> attesi{
        {alfa, "LOTTO 1"}, {bianchi, "LOTTO 2"}, {rossi, "LOTTO 3"}};
    for (const auto &[id, lotto] : attesi) {
        ASSERT_EQ(lotti(id).size(), 1u);
        EXPECT_EQ(lotti(id).front().DESCRIZIONEBASE, lotto);
    }
    EXPECT_EQ(cima(casa).DESCRIZIONEBASE, "ROMA (RM)\r\nCF, fgl. 10, num. 5");
    EXPECT_EQ(cima(casa).VALORE, 10000000);
    const std::vector<NodoAlbero> parti = porzioni(cima(garage).IDUNICO);
    ASSERT_EQ(parti.size(), 2u);
    EXPECT_EQ(parti[0].IDTIPO, cucina);
    EXPECT_EQ(parti[0].DESCRIZIONEBASE, "Box");
    EXPECT_EQ(parti[0].VALORE, 2000000);
    EXPECT_EQ(parti[1].IDTIPO, cantina);
    EXPECT_EQ(cima(garage).VALORE, 5000000);
    EXPECT_TRUE(invarianti());

    // A second rebuild without changes must find its own nodes again and not add them twice.
    const std::vector<NodoAlbero> prima = nodi();
    aggiorna();
    EXPECT_EQ(nodi().size(), prima.size());
}

// A natural person without first name: the surname alone, no empty line
// under it in the chart's box nor a blank after it in the assign-to menus.
TEST_F(AggiornaLottiTest, ANaturalPersonWithoutFirstNameIsNamedByTheSurnameAlone)
{
    const int gialli = soggetto("Gialli", "Ugo");
    TClientDataSet &s = pratica.ClientDataSetSOGGETTI;
    // Edits the row that soggetto() has just added, which is still the current one. The name
    // becomes two blanks and not an empty text, so the rebuild has to trim it before deciding that
    // there is no second line.
    s.Edit();
    s.FieldByName("NOME")->SetAsString("  ");
    s.Post();
    aggiorna();
    EXPECT_EQ(soggettoNodo(gialli).DESCRIZIONEBASE, "GIALLI");
}

// A property's box names only the cadastral data it has: no empty
// brackets, no label without its value.
TEST_F(AggiornaLottiTest, APropertyBoxLeavesOutTheDataNotYetEntered)
{
    const struct {
        const char *caso, *comune, *provincia, *foglio, *mappale, *sub, *attesa;
    } casi[] = {
        {"all data", "ROMA", "RM", "10", "5", "3", "ROMA (RM)\r\nCF, fgl. 10, num. 5, sub. 3, cat. A/2"},
        {"no municipality", "", "", "10", "5", "", "CF, fgl. 10, num. 5, cat. A/2"},
        {"no province", "ROMA", "", "10", "5", "", "ROMA\r\nCF, fgl. 10, num. 5, cat. A/2"},
        {"no sheet nor number", "ROMA", "RM", "", "", "", "ROMA (RM)\r\nCF, cat. A/2"},
        {"only the category", "", "", "", "", "", "CF, cat. A/2"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        // The number goes in here and the other data in the edit below. Properties of earlier
        // cases stay in the table, so the row and its node are looked up by id.
        const int id = immobile(c.mappale, 1000);
        TClientDataSet &d = pratica.ClientDataSetIMMOBILI;
        ASSERT_TRUE(d.Locate("IDUNICO", id));
        d.Edit();
        d.FieldByName("COMUNE")->SetAsString(c.comune);
        d.FieldByName("PROVINCIA")->SetAsString(c.provincia);
        d.FieldByName("FOGLIO")->SetAsString(c.foglio);
        d.FieldByName("SUB")->SetAsString(c.sub);
        d.FieldByName("CATEGORIA")->SetAsString("A/2");
        d.Post();
        aggiorna();
        EXPECT_EQ(cima(id).DESCRIZIONEBASE, c.attesa);
    }
}

// The co-owners' QUOTA from the shares of one property worth 100,000.00.
// ROSSI is 70 (coefficient 40, the last row covering the age), VERDI turns
// 60 tomorrow, so is 59 (coefficient 50), BIANCHI 36; NERI has no birth date, so counts 126 years,
// which no row covers.
TEST_F(AggiornaLottiTest, CoOwnersShareTheValueByTheirSharesAndRights)
{
    struct Caso {
        const char *nome;
        QString quote; // %1 ROSSI, %2 BIANCHI, %3 VERDI, %4 NERI
        // Expected QUOTA in cents. Only the names listed are checked, so a co-owner left out of a
        // case may have any value.
        std::map<QString, qint64> attese;
        bool neri = false; // NERI is a co-owner too
    };
    // Worked on 10,000,000 cents. Three equal parts are 3,333,333 each and the odd cent goes to
    // VERDI, the last. ROSSI's usufruct at 40 takes 4,000,000 and leaves 6,000,000 to the bare
    // owner. With VERDI beside him the 50 of the younger holds for both: 2,500,000 each and
    // 5,000,000 to BIANCHI. When the other lines are skipped, ROSSI's half is the only share left
    // and takes everything. Without a coefficient the usufruct is worth 0 and the bare ownership
    // the whole.
    const std::vector<Caso> casi{
        {"equal parts, the last in order takes the remainder",
         "",
         {{"ROSSI", 3333333}, {"BIANCHI", 3333333}, {"VERDI", 3333334}}},
        {"usufruct and bare ownership with the usufructuary's coefficient",
         "%1\t1\t1\tUSUFRUTTO\r\n%2\t1\t1\tNUDA PROPRIETA'",
         {{"ROSSI", 4000000}, {"BIANCHI", 6000000}}},
        {"two usufructuaries: the younger's coefficient",
         "%1\t1\t2\tUSUFRUTTO\r\n%3\t1\t2\tUSUFRUTTO\r\n%2\t1\t1\tNUDA PROPRIETA'",
         {{"BIANCHI", 5000000}, {"VERDI", 2500000}, {"ROSSI", 2500000}}},
        {"a line with an empty right counts in full ownership",
         "%1\t1\t2\r\n%2\t1\t2\tPIENA PROPRIETA'",
         {{"ROSSI", 5000000}, {"BIANCHI", 5000000}}},
        {"lines of no co-owner or without share are skipped",
         "%1\t1\t2\tPIENA PROPRIETA'\r\n999\t1\t2\tPIENA PROPRIETA'\r\n%2\t0\t2\t",
         {{"ROSSI", 10000000}, {"BIANCHI", 0}}},
        {"a usufructuary without birth date: no coefficient",
         "%4\t1\t1\tUSUFRUTTO\r\n%2\t1\t1\tNUDA PROPRIETA'",
         {{"BIANCHI", 10000000}, {"NERI", 0}},
         true},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // The three tables are emptied together: nodes left over in LOTTI would still refer to the
        // parties and properties of the case before.
        pratica.ClientDataSetSOGGETTI.EmptyDataSet();
        pratica.ClientDataSetIMMOBILI.EmptyDataSet();
        pratica.ClientDataSetLOTTI.EmptyDataSet();
        std::map<QString, int> id{{"ROSSI", soggetto("Rossi", "Mario", QDate(1956, 1, 1))},
                                  {"BIANCHI", soggetto("Bianchi", "Anna", QDate(1990, 1, 1))},
                                  {"VERDI", soggetto("Verdi", "Ugo", QDate(1966, 6, 16))}};
        // The 0 stands for no party and never gets into a share line, since only the case with
        // neri set uses %4.
        id["NERI"] = caso.neri ? soggetto("Neri", "Eva") : 0;
        // replace() and not arg(): arg() fills the lowest marker still present, so in the case
        // with only %4 and %2 the id of ROSSI would land in the place of BIANCHI's.
        immobile("1", 100000,
                 QString(caso.quote)
                     .replace("%1", QString::number(id["ROSSI"]))
                     .replace("%2", QString::number(id["BIANCHI"]))
                     .replace("%3", QString::number(id["VERDI"]))
                     .replace("%4", QString::number(id["NERI"])));
        aggiorna();
        for (const auto &[nome, quota] : caso.attese)
            EXPECT_EQ(soggettoNodo(id[nome]).QUOTA, quota) << nome.toStdString();
    }
}

TEST_F(AggiornaLottiTest, RebuildKeepsAssignmentsAndFollowsRemovedPartiesAndProperties)
{
    const int rossi = soggetto("Rossi", "Mario");
    const int bianchi = soggetto("Bianchi", "Anna");
    const int casa = immobile("1", 100000);
    const int terreno = immobile("2", 40000);
    aggiorna();
    // Both arguments are ids of nodes in the tree, not of rows in the property or party tables, so
    // a rebuild has to come first.
    MenuItemASSEGNAALOTTOClick(pratica, cima(casa).IDUNICO, lotti(rossi).front().IDUNICO);
    MenuItemASSEGNAALOTTOClick(pratica, cima(terreno).IDUNICO, lotti(bianchi).front().IDUNICO);

    // A new estimate reaches the lot and the co-owner at the next rebuild.
    pratica.ClientDataSetIMMOBILI.Locate("IDUNICO", casa);
    pratica.ClientDataSetIMMOBILI.Edit();
    pratica.ClientDataSetIMMOBILI.FieldByName("VALORESTIMATO")->SetAsFloat(120000);
    pratica.ClientDataSetIMMOBILI.Post();
    aggiorna();
    // The rebuild must update the node in place: one made anew would lose its PADRE and with it
    // the assignment.
    EXPECT_EQ(nodiDi(NodoImmobile, casa).front().PADRE, lotti(rossi).front().IDUNICO);
    // VALORE is what the co-owner's lots hold, here the 120,000.00 of one property; QUOTA is the
    // share due of all the properties, wherever they hang.
    EXPECT_EQ(soggettoNodo(rossi).VALORE, 12000000);
    EXPECT_EQ(soggettoNodo(rossi).QUOTA, 8000000); // half of 160,000.00
    EXPECT_TRUE(invarianti());

    // BIANCHI goes: its lot goes, the property is back at the top.
    elimina(pratica.ClientDataSetSOGGETTI, bianchi);
    aggiorna();
    EXPECT_TRUE(nodiDi(NodoSoggetto, bianchi).empty());
    EXPECT_EQ(cima(terreno).VALORE, 4000000);
    // ROSSI is now the only co-owner, so the quota is the whole 160,000.00, the property back at
    // the top included.
    EXPECT_EQ(soggettoNodo(rossi).QUOTA, 16000000);

    // The property in ROSSI's lot goes: the lot stays, worth nothing.
    elimina(pratica.ClientDataSetIMMOBILI, casa);
    aggiorna();
    EXPECT_TRUE(nodiDi(NodoImmobile, casa).empty());
    ASSERT_EQ(lotti(rossi).size(), 1u);
    // The value has to be worked out again from what the lot still holds, then passed up to the
    // co-owner; the old 120,000.00 must not linger at either level.
    EXPECT_EQ(lotti(rossi).front().VALORE, 0);
    EXPECT_EQ(soggettoNodo(rossi).VALORE, 0);
    EXPECT_TRUE(invarianti());
}

TEST_F(AggiornaLottiTest, ACoOwnerLeftWithoutLotsGetsOneWithTheLowestFreeNumberAndItsNewName)
{
    const int rossi = soggetto("Rossi", "Mario");
    const int bianchi = soggetto("Bianchi", "Anna");
    aggiorna();
    // BIANCHI holds LOTTO 1, ROSSI LOTTO 2; ROSSI's lot is lost.
    TabellaLotti(pratica).elimina(lotti(rossi).front().IDUNICO);
    MenuItemASSEGNAALOTTOClick(pratica, 0, 0); // nothing selected: nothing happens
    pratica.ClientDataSetSOGGETTI.Locate("IDUNICO", bianchi);
    pratica.ClientDataSetSOGGETTI.Edit();
    pratica.ClientDataSetSOGGETTI.FieldByName("COGNOME-RAGSOC")->SetAsString("Bianchini");
    pratica.ClientDataSetSOGGETTI.Post();
    aggiorna();
    // The lot was taken straight out of the tree table, so it is the rebuild that must notice a
    // co-owner without lots. Number 1 is still in use, hence 2.
    ASSERT_EQ(lotti(rossi).size(), 1u);
    EXPECT_EQ(lotti(rossi).front().DESCRIZIONEBASE, "LOTTO 2");
    // The new name reaches the existing node, while the lot under it keeps its number.
    EXPECT_EQ(soggettoNodo(bianchi).DESCRIZIONEBASE, "BIANCHINI\r\nANNA");
    EXPECT_EQ(lotti(bianchi).front().DESCRIZIONEBASE, "LOTTO 1");
    EXPECT_TRUE(invarianti());
}

TEST_F(AggiornaLottiTest, AMissingUsufructTableEndsTheRebuildWithItsErrorAndControlsBack)
{
    // The usufruct line brings the age coefficients into the calculation; that is what makes the
    // rebuild need USU.CDS and fail without it.
    const int rossi = soggetto("Rossi", "Mario", QDate(1950, 1, 1));
    const int bianchi = soggetto("Bianchi", "Anna");
    immobile("1", 1000,
             QString("%1\t1\t1\tUSUFRUTTO\r\n%2\t1\t1\tNUDA PROPRIETA'").arg(rossi).arg(bianchi));
    QFile::remove(QDir(SystemPath).filePath("USU.CDS"));
    QList<bool> vista;
    // Called with true when the rebuild starts and with false when it ends. The false must come
    // even when an error cuts the rebuild short, or the view would stay in its updating state.
    pratica.Vista.AggiornamentoLotti = [&](bool inizio) { vista << inizio; };
    EXPECT_ANY_THROW(aggiorna());
    // A dataset left with its controls disabled would no longer refresh what is bound to it, so
    // the error must not skip enabling them again.
    EXPECT_FALSE(pratica.ClientDataSetLOTTI.ControlsDisabled());
    EXPECT_EQ(vista, (QList<bool>{true, false}));
}

} // namespace

namespace
{

// The commands' slot, the practice's own hook and the lots page on show all
// rebuild the tree; only the first two are told whether to empty the menus.
TEST_F(AggiornaLottiTest, TheCommandsSlotTheHookAndTheLotsPageRebuildTheTree)
{
    const int rossi = soggetto("Rossi", "Mario");
    int svuotati = 0;
    pratica.Vista.AzzeraMenuLotti = [&] { ++svuotati; };
    // Fills the slot called two lines below. The slots are shared by the whole program, so they
    // are emptied again after the call and the later steps cannot go through them.
    RegistraLotti();
    ASSERT_TRUE(ServiziComandiRegistrati().AggiornaLotti);
    ServiziComandiRegistrati().AggiornaLotti(pratica, false);
    AzzeraServiziComandi();
    EXPECT_EQ(lotti(rossi).size(), 1u);
    // The rebuild was asked for with false, so the menus were left alone; the call with true below
    // brings the count to 1.
    EXPECT_EQ(svuotati, 0);

    const int bianchi = soggetto("Bianchi", "Anna");
    pratica.AggiornaLotti(true);
    EXPECT_EQ(lotti(bianchi).size(), 1u);
    EXPECT_EQ(svuotati, 1);

    const int casa = immobile("1", 1000);
    // Nothing but showing the page follows the new property, so its node proves that a rebuild
    // took place. The menus are emptied this time too, hence 2.
    dxNavBar1LinkClick(pratica, TPaginaPratica::Lotti);
    EXPECT_EQ(cima(casa).VALORE, 100000);
    EXPECT_EQ(svuotati, 2);
}

} // namespace

namespace
{

// A lot at the top, or under a co-owner node that is gone, gives its
// properties back to the top and goes; the co-owner gets its node again.
TEST_F(AggiornaLottiTest, LotsHangingUnderNoCoOwnerAreDissolved)
{
    for (const bool lCima : {true, false}) {
        SCOPED_TRACE(lCima ? "lot at the top" : "co-owner node gone");
        pratica.ClientDataSetSOGGETTI.EmptyDataSet();
        pratica.ClientDataSetIMMOBILI.EmptyDataSet();
        pratica.ClientDataSetLOTTI.EmptyDataSet();
        const int rossi = soggetto("Rossi", "Mario");
        const int casa = immobile("1", 1000);
        aggiorna();
        // Kept before the tree is damaged, since lotti(rossi) finds a different lot after the
        // rebuild.
        const int lotto = lotti(rossi).front().IDUNICO;
        MenuItemASSEGNAALOTTOClick(pratica, cima(casa).IDUNICO, lotto);
        TabellaLotti albero(pratica);
        // Both ways leave a lot without an owner: a parent of 0 puts it at the top, while removing
        // the co-owner's node leaves it pointing to a node that no longer exists.
        if (lCima)
            albero.impostaPadre(lotto, 0);
        else
            albero.elimina(soggettoNodo(rossi).IDUNICO);
        aggiorna();
        EXPECT_FALSE(TabellaLotti(pratica).esiste(lotto));
        // The property must not go with the lot that held it; it returns to the top with its full
        // 1,000.00.
        EXPECT_EQ(cima(casa).VALORE, 100000);
        // A new lot for the co-owner, as the old id is gone; exactly one shows that the dissolved
        // lot was not hung back beside it.
        EXPECT_EQ(lotti(rossi).size(), 1u);
        EXPECT_TRUE(invarianti());
    }
}

} // namespace
