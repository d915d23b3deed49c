// The technical report's work data: the lots of each party of a division
// project, the resolved titles and the dated output names.

#include "compose/lotti_stampa.h"
#include "compose/titoli_relazione.h"

#include "relazione_fixture.h"

#include "platform/data/client_dataset.h"
#include "platform/system/clock.h"

#include <QFile>

#include <ostream>

// Lets a failed comparison print the text of a QString. It stays in the global namespace, where
// the test library's lookup by argument type finds it.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{

// Builds small trees of lots and sets of titles in the fixture's practice, then reads back what
// the report makes of them.
class RelazioneDatiTest : public RelazioneFixture
{
protected:
    void SetUp() override { RelazioneFixture::SetUp(); }
    void TearDown() override { RelazioneFixture::TearDown(); }

    // A node of the lots tree; returns its IDUNICO.
    int nodo(int nPadre, int nTipo, int nIdTipo, const QString &cDescrizione = {},
             double nQuota = 0, double nValore = 0)
    {
        // The tree lives in one flat table: PADRE holds the IDUNICO of the node above, and 0 marks
        // a root.
        TClientDataSet &lotti = p.ClientDataSetLOTTI;
        append(lotti, {{"PADRE", nPadre},
                       {"TIPO", nTipo},
                       {"IDTIPO", nIdTipo},
                       {"DESCRIZIONEBASE", cDescrizione},
                       {"QUOTA", nQuota},
                       {"VALORE", nValore}});
        // Read straight after the append, while the new row is still the current one; the value
        // serves as nPadre for the children.
        return lotti.FieldByName("IDUNICO")->AsInteger();
    }

    // One row of the print table in comparable form; the lots' identifiers are reduced to their
    // number, as their values depend on the order of insertion.
    struct Riga {
        int nSoggetto;
        QString cDescrizione, cDescrizioniLotti;
        double nQuota, nValore;
        int nLotti;
    };
    std::vector<Riga> righe(TClientDataSet &d)
    {
        std::vector<Riga> r;
        // Empty parts are skipped when the identifiers are split, because splitting an empty
        // string would otherwise give one part and a party without lots would count as having one.
        for (d.First(); !d.Eof(); d.Next())
            r.push_back({d.FieldByName("IDSOGGETTO")->AsInteger(),
                         d.FieldByName("DESCRIZIONE")->AsString(),
                         d.FieldByName("DESCRIZIONELOTTI")->AsString(),
                         d.FieldByName("QUOTA")->AsFloat(), d.FieldByName("VALORE")->AsFloat(),
                         int(d.FieldByName("IDLOTTI")
                                 ->AsString()
                                 .split(u'\t', Qt::SkipEmptyParts)
                                 .size())});
        return r;
    }

    // Works on the current row of the print options and changes one field, so titles set earlier
    // in a test stay in force.
    void titolo(const char *cCampo, const QString &cValore)
    {
        edit(p.ClientDataSetOPZIONISTAMPA, {{cCampo, cValore}});
    }
    QString risolto(const QString &cTesto)
    {
        QString cResult;
        SostituisciTitoli(p, cTesto, cResult);
        return cResult;
    }
};

// The names arrive in one string separated by tabs. The last separator becomes " E " and those
// before it become commas; one name stays as it is and no name gives an empty text.
TEST(UnisciDescrizioniLotti, JoinsWithCommasAndAFinalE)
{
    EXPECT_EQ(UnisciDescrizioniLotti({}), QString());
    EXPECT_EQ(UnisciDescrizioniLotti("LOTTO 1"), "LOTTO 1");
    EXPECT_EQ(UnisciDescrizioniLotti("LOTTO 1\tLOTTO 2"), "LOTTO 1 E LOTTO 2");
    EXPECT_EQ(UnisciDescrizioniLotti("A\tB\tC"), "A, B E C");
}

TEST_F(RelazioneDatiTest, TwoNodesOfOnePartyJoinTheirLotsAndANodeWithoutLotsHasItsOwnRow)
{
    // Party 7 has two nodes (three lots in all) and a third node without
    // lots; party 9 has one lot. Properties below a lot are not lots.
    const int n1 = nodo(0, 0, 7, {}, 100, 90);
    // In these calls type 0 is a party, with its number as the third argument, type 1 a lot and
    // type 2 a property.
    const int lA = nodo(n1, 1, 0, "LOTTO A");
    // Were this node taken for a lot, the joined row would count four lots and name "IMMOBILE".
    nodo(lA, 2, 0, "IMMOBILE");
    nodo(n1, 1, 0, "LOTTO B");
    // The same party with a different quota and value, to show which of the two the joined row
    // keeps.
    const int n2 = nodo(0, 0, 7, {}, 50, 40);
    nodo(n2, 1, 0, "LOTTO C");
    nodo(0, 0, 7, {}, 10, 5);
    const int n4 = nodo(0, 0, 9, {}, 30, 30);
    nodo(n4, 1, 0, "LOTTO D");

    TClientDataSet lottiStampa;
    CreaLottiStampa(p, lottiStampa);
    EXPECT_EQ(lottiStampa.IndexName(), "PrimaryIndex");
    // The built rows do not count as pending changes.
    EXPECT_EQ(lottiStampa.ChangeCount(), 0);
    const auto r = righe(lottiStampa);
    // Four party nodes give three rows, since the two of party 7 that have lots are merged.
    ASSERT_EQ(r.size(), 3u);
    // By description: the empty one first.
    EXPECT_EQ(r[0].nSoggetto, 7);
    EXPECT_EQ(r[0].cDescrizione, QString());
    EXPECT_DOUBLE_EQ(r[0].nQuota, 10);
    EXPECT_EQ(r[0].nLotti, 0);
    EXPECT_EQ(r[1].nSoggetto, 7);
    EXPECT_EQ(r[1].cDescrizione, "LOTTO A, LOTTO B E LOTTO C");
    EXPECT_EQ(r[1].cDescrizioniLotti, "LOTTO A\tLOTTO B\tLOTTO C");
    // The quota and value come from the first node: 100 and 90, not the sums 150 and 130.
    EXPECT_DOUBLE_EQ(r[1].nQuota, 100);
    EXPECT_DOUBLE_EQ(r[1].nValore, 90);
    EXPECT_EQ(r[1].nLotti, 3);
    EXPECT_EQ(r[2].nSoggetto, 9);
    EXPECT_EQ(r[2].cDescrizione, "LOTTO D");

    // A second build starts again from nothing.
    CreaLottiStampa(p, lottiStampa);
    // Three rows again and not six, so the table can be passed in already filled.
    EXPECT_EQ(righe(lottiStampa).size(), 3u);
}

// A placeholder is not expanded again inside its own expansion, which is what ends the circular
// titles below.
TEST_F(RelazioneDatiTest, TitlesResolveTheirPlaceholdersOnceInsideEachOther)
{
    edit(p.ClientDataSetDATI, {{"DESCRIZIONEFASCICOLO", "di compravendita"}});
    titolo("TIPOATTO", "ATTO");
    // A circle of two: $TITOLO1$ becomes $TITOLO2$, which becomes $TITOLO1$ again and is then left
    // as text. TITOLO3 is the shortest circle, naming itself.
    titolo("TITOLO1", "$TITOLO2$");
    titolo("TITOLO2", "$TITOLO1$");
    titolo("TITOLO3", "$TITOLO3$");
    titolo("SOTTOTITOLO1", "per $TIPOATTO$");
    // The first case also shows that the kind of deed is completed with the practice's description
    // in capitals, and the last that a dash with nothing after it is removed.
    const struct {
        const char *testo, *atteso;
    } casi[] = {
        {"$TIPOATTO$", "ATTO DI COMPRAVENDITA"},
        {"$TITOLO1$", "$TITOLO1$"},
        {"$TITOLO3$ e $TITOLO3$", "$TITOLO3$ e $TITOLO3$"},
        {"Relazione $SOTTOTITOLO1$", "Relazione per ATTO DI COMPRAVENDITA"},
        {"(A - )", "(A)"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.testo);
        EXPECT_EQ(risolto(QString::fromUtf8(c.testo)), QString::fromUtf8(c.atteso));
    }
}

// Asking for a name has a side effect: a file already bearing it is deleted, so the call belongs
// right before writing and not in a mere query.
TEST_F(RelazioneDatiTest, OutputNamesAreDatedAndReplaceAnEarlierFile)
{
    const QString cRelazione = NomeFileRelazione(p, false, "PDF");
    EXPECT_EQ(cRelazione, p.cArchivioPath + "/2026.03.05. Relazione tecnica.PDF");
    EXPECT_EQ(NomeFileRelazione(p, true, "PDF"),
              p.cArchivioPath + "/2026.03.05. Allegati alla relazione tecnica.PDF");
    // An empty file is enough to stand for an earlier report; it is closed before the second
    // request.
    QFile f(cRelazione);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(NomeFileRelazione(p, false, "PDF"), cRelazione);
    EXPECT_FALSE(QFile::exists(cRelazione));
}

} // namespace
