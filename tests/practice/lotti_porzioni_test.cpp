/*
 * Divides and reunifies properties through the menu handlers and compares the portions that
 * result. A test enters parties and properties, calls aggiorna to bring them into the tree,
 * prepares the answers of the dialogs and then runs a command on a node id. Shares are compared as
 * stored, numerator and denominator apart, and values in whole cents, so that a lost cent or an
 * unexpected reduction shows up. Most tests end with invarianti, which looks at the tree as a
 * whole.
 */
#include "lotti_fixture.h"

#include <limits>

namespace
{

// A portion as the tests compare it: name, share and value in cents.
struct Parte {
    QString nome;
    // The share n/d as stored: 2/6 and 1/3 count as different here.
    int n, d;
    qint64 valore;
    bool operator==(const Parte &) const = default;
};

void PrintTo(const Parte &p, std::ostream *os)
{
    *os << p.nome.toStdString() << ' ' << p.n << '/' << p.d << ' ' << p.valore;
}

class LottiPorzioniTest : public LottiTest
{
protected:
    // "Calcola percentuale" answers n/d; "Divisione in quote" the lists.
    void quotaNuova(int n, int d)
    {
        // Returning true stands for a confirmed dialog. The registered answer is not used up by
        // one command; it serves until another is registered.
        DialoghiLotti dialoghi;
        dialoghi.EseguiCalcolaQuota = [n, d](int &dn, int &dd) {
            dn = n;
            dd = d;
            return true;
        };
        RegistraDialoghiLotti(dialoghi);
    }
    void quoteDivise(const QStringList &dividendi, const QStringList &divisori)
    {
        DialoghiLotti dialoghi;
        // The lists are captured by value, since the dialog runs after this method has returned.
        dialoghi.EseguiDividiQuota = [=](QStringList &n, QStringList &d) {
            n = dividendi;
            d = divisori;
            return true;
        };
        RegistraDialoghiLotti(dialoghi);
    }
    void partiUguali(int n, int nodo)
    {
        // The answer is queued first, because the handler asks for the number while it runs.
        dialogs.enterText(QString::number(n));
        MenuItemDIVIDIPORZIONEPUClick(pratica, nodo);
    }
    void scriviQuota(int id, int n, int d)
    {
        // Writes the share straight into the table, past the commands, so that a test can start
        // from extreme fractions or a zero divisor.
        NodoAlbero nodo = this->nodo(id);
        nodo.DIVENDO = n;
        nodo.DIVORE = d;
        TabellaLotti(pratica).scrivi(nodo);
    }

    std::vector<Parte> parti(int nodoImmobile)
    {
        // Keeps the order in which porzioni returns the nodes; the expected lists depend on it.
        std::vector<Parte> r;
        for (const NodoAlbero &p : porzioni(nodoImmobile))
            r.push_back({p.DESCRIZIONEBASE, p.DIVENDO, p.DIVORE, p.VALORE});
        return r;
    }
};

TEST_F(LottiPorzioniTest, OneNewPartOfAPropertyAndOfAPortionKeepsTheSharesUnreduced)
{
    soggetto("Rossi", "Mario");
    const int casa = immobile("1", 90000);
    aggiorna();
    const int nodo = cima(casa).IDUNICO;
    // The new part takes 1/3 of 90,000, that is 30,000, and the first portion keeps 2/3, or
    // 60,000.
    quotaNuova(1, 3);
    MenuItemDIVIDIPORZIONEClick(pratica, nodo);
    EXPECT_EQ(parti(nodo),
              (std::vector<Parte>{{"Porzione 1", 2, 3, 6000000}, {"Porzione 2", 1, 3, 3000000}}));
    EXPECT_EQ(cima(casa).VALORE, 9000000);

    // Half of 2/3 is written as 2/6 on both sides, not as 1/3. The new part copies the name of the
    // divided portion and comes last, and 60,000 splits into twice 30,000.
    quotaNuova(1, 2);
    MenuItemDIVIDIPORZIONEClick(pratica, porzioni(nodo).front().IDUNICO);
    EXPECT_EQ(parti(nodo), (std::vector<Parte>{{"Porzione 1", 2, 6, 3000000},
                                               {"Porzione 2", 1, 3, 3000000},
                                               {"Porzione 1", 2, 6, 3000000}}));
    // A property node with portions is not divided again; the whole of a
    // portion is no new part.
    MenuItemDIVIDIPORZIONEClick(pratica, nodo);
    quotaNuova(3, 3);
    MenuItemDIVIDIPORZIONEClick(pratica, porzioni(nodo).back().IDUNICO);
    EXPECT_EQ(porzioni(nodo).size(), 3u);
    EXPECT_TRUE(invarianti());
}

TEST_F(LottiPorzioniTest, EqualPartsAndSharesGiveTheRemainderToTheLastPart)
{
    soggetto("Rossi", "Mario");
    const int casa = immobile("1", 100000);
    const int villa = immobile("2", 1000);
    aggiorna();
    partiUguali(3, cima(casa).IDUNICO);
    // 10,000,000 cents do not divide by three: two parts get 3,333,333 and the last one the cent
    // left over.
    EXPECT_EQ(parti(cima(casa).IDUNICO), (std::vector<Parte>{{"Porzione 1", 1, 3, 3333333},
                                                             {"Porzione 2", 1, 3, 3333333},
                                                             {"Porzione 3", 1, 3, 3333334}}));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().front().input.title, "Richiesta dati");
    EXPECT_EQ(dialogs.asked().front().input.prompt, "Parti uguali:");

    // The shares 1/2, 1/4 and 1/4 make up the whole, so 1,000 splits into 500, 250 and 250.
    quoteDivise({"1", "1", "1"}, {"2", "4", "4"});
    MenuItemDIVIDIPORZIONEPLUSClick(pratica, cima(villa).IDUNICO);
    EXPECT_EQ(parti(cima(villa).IDUNICO), (std::vector<Parte>{{"Porzione 1", 1, 2, 50000},
                                                              {"Porzione 2", 1, 4, 25000},
                                                              {"Porzione 3", 1, 4, 25000}}));
    // Dividing a portion of a third in two: copies of it, the value split.
    quoteDivise({"1", "1"}, {"2", "2"});
    // Half of 1/3 is 1/6. The portion chosen is the one that took the extra cent, and its
    // 3,333,334 cents halve evenly.
    MenuItemDIVIDIPORZIONEPLUSClick(pratica, porzioni(cima(casa).IDUNICO).back().IDUNICO);
    EXPECT_EQ(parti(cima(casa).IDUNICO), (std::vector<Parte>{{"Porzione 1", 1, 3, 3333333},
                                                             {"Porzione 2", 1, 3, 3333333},
                                                             {"Porzione 3", 1, 6, 1666667},
                                                             {"Porzione 3", 1, 6, 1666667}}));
    EXPECT_TRUE(invarianti());
}

TEST_F(LottiPorzioniTest, TheEqualPartsQueryStaysOpenOnAnythingButAWholeNumberFrom2To1000)
{
    // Both ends of the range are accepted, and a decimal number is refused with either separator.
    const std::vector<std::pair<QString, bool>> casi{
        {"1", false},    {"0", false},       {"2.5", false}, {"2,5", false}, {"tre", false},
        {"1001", false}, {"1000000", false}, {"", false},    {"2", true},    {"1000", true}};
    for (const auto &[testo, accettato] : casi)
        EXPECT_EQ(ValidaPartiUguali(testo), accettato) << testo.toStdString();

    soggetto("Rossi", "Mario");
    const int casa = immobile("1", 100);
    aggiorna();
    // Each refused text leaves the same query open for the next one; the final cancel is what ends
    // it.
    for (const char *t : {"1", "0", "2.5", "2,5", "tre", "1001"})
        dialogs.enterText(t);
    dialogs.cancel();
    MenuItemDIVIDIPORZIONEPUClick(pratica, cima(casa).IDUNICO);
    EXPECT_TRUE(porzioni(cima(casa).IDUNICO).empty());
    // One query in all, with the six refused entries recorded in the order they were typed.
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().front().refused,
              (QStringList{"1", "0", "2.5", "2,5", "tre", "1001"}));
}

TEST_F(LottiPorzioniTest, SharesTooLargeForTheTableAreReducedOrTheDivisionRefused)
{
    soggetto("Rossi", "Mario");
    const int casa = immobile("1", 1000);
    aggiorna();
    const int intero = cima(casa).IDUNICO;
    partiUguali(2, intero);
    const int a = porzioni(intero)[0].IDUNICO, b = porzioni(intero)[1].IDUNICO;
    // A quarter of 2^16/2^30 is 2^16/2^32, stored as 1/2^16.
    scriviQuota(a, 1 << 16, 1 << 30);
    quotaNuova(1, 4);
    MenuItemDIVIDIPORZIONEClick(pratica, a);
    EXPECT_EQ(std::pair(nodo(a).DIVENDO, nodo(a).DIVORE), std::pair(3, 1 << 16));
    EXPECT_EQ(std::pair(porzioni(intero).back().DIVENDO, porzioni(intero).back().DIVORE),
              std::pair(1, 1 << 16));
    // Half of 1/(2^31 - 1) fits no way: nothing changes.
    scriviQuota(b, 1, std::numeric_limits<int>::max());
    const size_t prima = nodi().size();
    quotaNuova(1, 2);
    MenuItemDIVIDIPORZIONEClick(pratica, b);
    EXPECT_EQ(nodi().size(), prima);
    EXPECT_EQ(nodo(b).DIVORE, std::numeric_limits<int>::max());
    // A stored divisor of 0 counts as the whole.
    scriviQuota(b, 5, 0);
    MenuItemDIVIDIPORZIONEClick(pratica, b);
    EXPECT_EQ(std::pair(nodo(b).DIVENDO, nodo(b).DIVORE), std::pair(1, 2));
}

TEST_F(LottiPorzioniTest, ReunifyingRemovesTheFamilyWithTheCopiesAndLotsThatHeldOnlyIt)
{
    const int rossi = soggetto("Rossi", "Mario");
    const int bianchi = soggetto("Bianchi", "Anna");
    const int casa = immobile("1", 90000);
    aggiorna();
    partiUguali(3, cima(casa).IDUNICO);
    // A copy of the nodes taken before the assignments; the commands below need only the ids in
    // it.
    const std::vector<NodoAlbero> p = porzioni(cima(casa).IDUNICO);
    // The second into a new lot of ROSSI, the third into BIANCHI's only lot.
    MenuItemASSEGNAALOTTOClick(pratica, p[1].IDUNICO, -soggettoNodo(rossi).IDUNICO);
    MenuItemASSEGNAALOTTOClick(pratica, p[2].IDUNICO, lotti(bianchi).front().IDUNICO);
    ASSERT_EQ(lotti(rossi).size(), 2u);
    // The party's value follows its lots: one third of 90,000, in cents.
    EXPECT_EQ(soggettoNodo(rossi).VALORE, 3000000);
    ASSERT_TRUE(invarianti());

    // Started from the portion that lies in no lot, yet the two assigned ones go as well: the
    // family is reunified whichever member is chosen.
    MenuItemUNIFICAPORZIONIClick(pratica, p[0].IDUNICO);
    // A single node is left for the property, so no copy of it survives in a lot.
    EXPECT_EQ(nodiDi(NodoImmobile, casa).size(), 1u);
    EXPECT_EQ(cima(casa).VALORE, 9000000);
    EXPECT_TRUE(porzioni(cima(casa).IDUNICO).empty());
    EXPECT_EQ(lotti(rossi).size(), 1u);   // the lot that held only the portion
    EXPECT_EQ(lotti(bianchi).size(), 1u); // a co-owner's only lot stays
    EXPECT_EQ(soggettoNodo(rossi).VALORE, 0);
    EXPECT_EQ(soggettoNodo(bianchi).VALORE, 0);
    EXPECT_TRUE(invarianti());
}

TEST_F(LottiPorzioniTest, AValuationPortionReunifiedIsWholeAgainWhereItIs)
{
    soggetto("Rossi", "Mario");
    const int garage = immobile("1", 50000);
    // Each valuation row becomes a portion of its own with share 1/1, before any division.
    const int box = riga(garage, "Box", 20000);
    riga(garage, "Cantina", 30000);
    aggiorna();
    const int nodo = cima(garage).IDUNICO;
    // The divided portion keeps its place at the front and the new half is added at the end, after
    // "Cantina".
    partiUguali(2, porzioni(nodo).front().IDUNICO);
    ASSERT_EQ(parti(nodo),
              (std::vector<Parte>{
                  {"Box", 1, 2, 1000000}, {"Cantina", 1, 1, 3000000}, {"Box", 1, 2, 1000000}}));
    // Run on the last half, so the whole "Box" remains in that place, behind "Cantina", with its
    // 20,000 restored.
    MenuItemUNIFICAPORZIONIClick(pratica, porzioni(nodo).back().IDUNICO);
    EXPECT_EQ(parti(nodo),
              (std::vector<Parte>{{"Cantina", 1, 1, 3000000}, {"Box", 1, 1, 2000000}}));
    // The portion still refers to its valuation row after being split and joined.
    EXPECT_EQ(porzioni(nodo).back().IDTIPO, box);
    EXPECT_EQ(cima(garage).VALORE, 5000000);
    // Whole portions are not reunified.
    MenuItemUNIFICAPORZIONIClick(pratica, porzioni(nodo).front().IDUNICO);
    EXPECT_EQ(porzioni(nodo).size(), 2u);
}

} // namespace
