#include "calc/calcola_imposte.h"

#include "calc/tabelle_calcolo.h"
#include "motore_fixture.h"
#include "practice/shares/quote.h"
#include "practice/texts/testi_fiscali.h"

#include <stdexcept>
#include <vector>

namespace
{

const QString kSocieta = QStringLiteral("PERSONA GIURIDICA");
const QString kNessuna;

struct Cessionario {
    QString agevolazione;
    QString parentela;
};

struct Proprieta {
    const QString &tipologia;
    QString agevolazione;
    double valore;
};

struct Totali {
    double imponibile, iva, registro, ipotecaria, catastale, bollo, trascrizione, totale;
};

struct CasoNegozio {
    const char *nome;
    int tipo;
    QDate data;
    std::vector<QString> cedenti; // their nature
    std::vector<Cessionario> cessionari;
    std::vector<Proprieta> immobili;
    Totali atteso;
};

class CalcolaImposteTest : public MotoreImposte
{
protected:
    void prepara(const CasoNegozio &c)
    {
        pratica(c.tipo, c.data);
        for (const QString &natura : c.cedenti)
            soggetto(1, {{"NATURA", natura}});
        for (const Cessionario &s : c.cessionari)
            soggetto(2, {{"AGEVOLAZIONE", s.agevolazione}, {"PARENTELA", s.parentela}});
        for (const Proprieta &i : c.immobili)
            immobile(i.tipologia, i.valore, {{"AGEVOLAZIONI", i.agevolazione}});
    }

    void verifica(const Totali &t)
    {
        EXPECT_DOUBLE_EQ(negozio("IMPONIBILE"), t.imponibile);
        EXPECT_DOUBLE_EQ(negozio("IVA"), t.iva);
        EXPECT_DOUBLE_EQ(negozio("REGISTRO"), t.registro);
        EXPECT_DOUBLE_EQ(negozio("IPOTECARIA"), t.ipotecaria);
        EXPECT_DOUBLE_EQ(negozio("CATASTALE"), t.catastale);
        EXPECT_DOUBLE_EQ(negozio("BOLLO"), t.bollo);
        EXPECT_DOUBLE_EQ(negozio("TRASCRIZIONE"), t.trascrizione);
        EXPECT_DOUBLE_EQ(negozio("TOTALE"), t.totale);
    }
};

const QString kFisica = NaturaPersonaFisica;

// One deal of equal parts: the totals of the sales and donations.
TEST_F(CalcolaImposteTest, DealTotals)
{
    const Cessionario requisiti{RequisitiPrimaCasa, {}};
    const Cessionario senza{kNessuna, {}};
    const std::vector<CasoNegozio> casi = {
        {"fixed-50 minimum registration",
         1,
         {2015, 3, 10},
         {kFisica},
         {requisiti},
         {{TipologiaAbitativo, AgevolazionePrimaCasa, 30000}},
         {30000, 0, 1000, 50, 50, 0, 0, 1100}},
        {"all-fixed deal keeps 50.00",
         1,
         {2015, 3, 10},
         {kFisica},
         {senza},
         {{TipologiaAbitativo, kNessuna, 20000}, {TipologiaAbitativo, kNessuna, 20000}},
         {40000, 0, 3600, 50, 50, 0, 0, 3700}},
        {"mixed instrumental sale",
         1,
         {2015, 3, 10},
         {kFisica, kSocieta},
         {senza},
         {{TipologiaStrumentale, kNessuna, 100000}},
         {100000, 0, 4700, 1550, 550, 0, 0, 6800}},
        {"VAT dwelling and pertinence",
         2,
         {2015, 6, 1},
         {kSocieta},
         {senza},
         {{TipologiaAbitativo, kNessuna, 100000}, {TipologiaPertinenza, kNessuna, 10000}},
         {110000, 11000, 200, 200, 200, 230, 90, 11920}},
        {"VAT two dwellings",
         2,
         {2015, 6, 1},
         {kSocieta},
         {senza},
         {{TipologiaAbitativo, kNessuna, 100000}, {TipologiaAbitativo, kNessuna, 100000}},
         {200000, 20000, 400, 400, 400, 230, 90, 21520}},
        {"first home 2013 with requirements",
         1,
         {2013, 12, 31},
         {kFisica},
         {requisiti},
         {{TipologiaAbitativo, AgevolazionePrimaCasa, 100000}},
         {100000, 0, 3000, 168, 168, 230, 90, 3656}},
        {"first-home pertinence has no fixed taxes",
         1,
         {2013, 12, 31},
         {kFisica},
         {requisiti},
         {{TipologiaAbitativo, AgevolazionePrimaCasa, 100000},
          {TipologiaPertinenza, AgevolazionePrimaCasa, 10000}},
         {110000, 0, 3300, 168, 168, 230, 90, 3956}},
        {"first home 2013 without requirements",
         1,
         {2013, 5, 5},
         {kFisica},
         {senza},
         {{TipologiaAbitativo, AgevolazionePrimaCasa, 100000}},
         {100000, 0, 7000, 2168, 1168, 230, 90, 10656}},
        {"3 % of a third of 1.234,50",
         1,
         {2013, 5, 5},
         {kFisica},
         {requisiti, requisiti, requisiti},
         {{TipologiaAbitativo, AgevolazionePrimaCasa, 1234.50}},
         {1234.50, 0, 37.05, 168, 168, 230, 90, 693.05}},
        {"donation to a child",
         3,
         {2015, 3, 10},
         {kFisica},
         {{kNessuna, "0"}},
         {{TipologiaAbitativo, kNessuna, 1200000}},
         {1200000, 0, 8000, 24000, 12000, 230, 90, 44320}},
        {"donation, empty kinship",
         3,
         {2015, 3, 10},
         {kFisica},
         {{kNessuna, ""}},
         {{TipologiaAbitativo, kNessuna, 1200000}},
         {1200000, 0, 8000, 24000, 12000, 230, 90, 44320}},
        {"donation to a brother",
         3,
         {2015, 3, 10},
         {kFisica},
         {{kNessuna, "1"}},
         {{TipologiaAbitativo, kNessuna, 80000}},
         {80000, 0, 0, 1600, 800, 230, 90, 2720}},
        {"donation to a friend",
         3,
         {2015, 3, 10},
         {kFisica},
         {{kNessuna, "3"}},
         {{TipologiaAbitativo, kNessuna, 50000}},
         {50000, 0, 4000, 1000, 500, 230, 90, 5820}},
        {"two children with half of 2.400.000,00 each",
         3,
         {2015, 3, 10},
         {kFisica},
         {{kNessuna, "0"}, {kNessuna, "0"}},
         {{TipologiaAbitativo, kNessuna, 2400000}},
         {2400000, 0, 16000, 48000, 24000, 230, 90, 88320}},
        // Kept as the rules give them.
        {"farmer in a donation",
         3,
         {2020, 5, 5},
         {kFisica},
         {{ColtivatoreConAgevolazioni, "3"}},
         {{TipologiaTerrenoAgricolo, kNessuna, 50000}},
         {50000, 0, 4200, 200, 500, 0, 90, 4990}},
        {"no requirements in a donation",
         3,
         {2015, 3, 10},
         {kFisica},
         {{kNessuna, "0"}},
         {{TipologiaAbitativo, AgevolazionePrimaCasa, 100000}},
         {100000, 0, 0, 2200, 1200, 230, 90, 3720}},
        {"other land at the land rate",
         1,
         {2016, 2, 1},
         {kFisica},
         {senza},
         {{TipologiaAltriTerreni, kNessuna, 100000}},
         {100000, 0, 15000, 50, 50, 0, 0, 15100}},
    };
    for (const CasoNegozio &c : casi) {
        SCOPED_TRACE(c.nome);
        // A new practice for every case.
        TearDown();
        SetUp();
        prepara(c);
        calcola();
        EXPECT_EQ(p.ClientDataSetNEGOZI.RecordCount(), 1);
        verifica(c.atteso);
    }
}

// The mixed instrumental sale: a row for the company's half and a second
// row for the natural person's half.
TEST_F(CalcolaImposteTest, MixedSaleWorkRows)
{
    pratica(1, {2015, 3, 10});
    soggetto(1);
    soggetto(1, {{"NATURA", kSocieta}});
    soggetto(2);
    immobile(TipologiaStrumentale, 100000);
    calcola();
    TClientDataSet &q = p.ClientDataSetQUOTE;
    ASSERT_EQ(q.RecordCount(), 2);
    struct Riga {
        double imponibile, registro, registroPerc, ipotecaria, ipotecariaPerc;
    };
    const Riga righe[] = {{50000, 200, 0, 1500, 0.03}, {50000, 4500, 0.09, 0, 0}};
    q.First();
    for (const Riga &r : righe) {
        EXPECT_DOUBLE_EQ(q.FieldByName("IMPONIBILE")->AsFloat(), r.imponibile);
        EXPECT_DOUBLE_EQ(q.FieldByName("REGISTRO")->AsFloat(), r.registro);
        EXPECT_DOUBLE_EQ(q.FieldByName("REGISTROPERC")->AsFloat(), r.registroPerc);
        EXPECT_DOUBLE_EQ(q.FieldByName("IPOTECARIA")->AsFloat(), r.ipotecaria);
        EXPECT_DOUBLE_EQ(q.FieldByName("IPOTECARIAPERC")->AsFloat(), r.ipotecariaPerc);
        q.Next();
    }
}

// Deals in the fixed-50 regime share the minimum of 1.000,00 in proportion
// to their registration tax; each shows its part once it is current.
TEST_F(CalcolaImposteTest, FixedFiftyMinimumSharedAmongDeals)
{
    pratica(1, {2015, 3, 10});
    soggetto(1);
    const int a = soggetto(2, {{"AGEVOLAZIONE", RequisitiPrimaCasa}});
    immobile(TipologiaAbitativo, 15000, {{"AGEVOLAZIONI", AgevolazionePrimaCasa}});
    immobile(TipologiaAbitativo, 10000,
             {{"AGEVOLAZIONI", AgevolazionePrimaCasa},
              {"QUOTE", QStringLiteral("%1\t1\t1\tPIENA PROPRIETA'").arg(a)}});
    calcola();
    TClientDataSet &negozi = p.ClientDataSetNEGOZI;
    ASSERT_EQ(negozi.RecordCount(), 2);
    EXPECT_EQ(negozi.FieldByName("TIPO")->AsInteger(), 1);
    EXPECT_DOUBLE_EQ(negozio("REGISTRO"), 600.00);
    EXPECT_DOUBLE_EQ(negozio("TOTALE"), 700.00);
    negozi.Last();
    EXPECT_DOUBLE_EQ(negozio("REGISTRO"), 200.00);
    CalcolaImposte(p, false);
    EXPECT_EQ(negozi.FieldByName("TIPO")->AsInteger(), 2);
    EXPECT_DOUBLE_EQ(negozio("REGISTRO"), 400.00);
    negozi.First();
    EXPECT_DOUBLE_EQ(negozio("REGISTRO"), 300.00);
}

// A luxury dwelling gives the ordinary VAT to the dwellings and
// pertinences of its deal that come after it, not to those before it.
TEST_F(CalcolaImposteTest, LuxurySeenInPropertyOrder)
{
    pratica(2, {2013, 9, 30});
    soggetto(1, {{"NATURA", kSocieta}});
    soggetto(2, {{"AGEVOLAZIONE", RequisitiPrimaCasa}});
    const int prima =
        immobile(TipologiaPertinenza, 10000, {{"AGEVOLAZIONI", AgevolazionePrimaCasa}});
    const int lusso = immobile(TipologiaLusso, 100000);
    const int dopo =
        immobile(TipologiaAbitativo, 100000, {{"AGEVOLAZIONI", AgevolazionePrimaCasa}});
    const int pertinenza = immobile(TipologiaPertinenza, 10000);
    calcola();
    TClientDataSet &q = p.ClientDataSetQUOTE;
    for (const auto &[id, iva] :
         {std::pair{prima, 0.04}, {lusso, 0.21}, {dopo, 0.21}, {pertinenza, 0.21}}) {
        ASSERT_TRUE(q.Locate("IDIMMOBILE", id)) << id;
        EXPECT_DOUBLE_EQ(q.FieldByName("IVAPERC")->AsFloat(), iva) << id;
    }
    // The fixed taxes count for the two properties that are not
    // pertinences: 2 x 168,00.
    EXPECT_DOUBLE_EQ(negozio("REGISTRO"), 336.00);
    EXPECT_DOUBLE_EQ(negozio("IVA"), 400 + 21000 + 21000 + 2100);
}

TEST_F(CalcolaImposteTest, OrderOfPropertiesChangesNothingWithoutLuxury)
{
    pratica(2, {2015, 3, 10});
    soggetto(1, {{"NATURA", kSocieta}});
    soggetto(2, {{"AGEVOLAZIONE", RequisitiPrimaCasa}});
    immobile(TipologiaAbitativo, 100000, {{"AGEVOLAZIONI", AgevolazionePrimaCasa}});
    immobile(TipologiaStrumentale, 50000);
    immobile(TipologiaPertinenza, 10000, {{"AGEVOLAZIONI", AgevolazionePrimaCasa}});
    calcola();
    const double totale = negozio("TOTALE");
    // VAT 4 %, 22 % and 4 %; the fixed taxes of the dwelling, the rates of
    // the instrumental property, none for the pertinence.
    EXPECT_DOUBLE_EQ(totale, 15400 + 400 + 1700 + 700 + 230 + 90);
    TClientDataSet &i = p.ClientDataSetIMMOBILI;
    for (i.First(); !i.Eof(); i.Next()) {
        i.Edit();
        i.FieldByName("ORDINE")->SetAsInteger(10 - i.RecNo());
        i.Post();
    }
    calcola();
    EXPECT_DOUBLE_EQ(negozio("TOTALE"), totale);
}

// The summary tree: a node per typology with its share of the taxable
// amounts and the relief of its first row, a node per property under it.
TEST_F(CalcolaImposteTest, SummaryTree)
{
    pratica(1, {2013, 5, 5});
    soggetto(1);
    soggetto(2);
    const int conRequisiti = soggetto(2, {{"AGEVOLAZIONE", RequisitiPrimaCasa}});
    const int casa =
        immobile(TipologiaAbitativo, 100000, {{"AGEVOLAZIONI", AgevolazionePrimaCasa}});
    const int box = immobile(TipologiaPertinenza, 10001, {{"AGEVOLAZIONI", AgevolazionePrimaCasa}});
    const int altra = immobile(TipologiaAbitativo, 50000);
    calcola();
    TClientDataSet &r = p.ClientDataSetRIEPILOGO;
    struct Nodo {
        int padre; // 0 for a typology node, else the position of its typology node
        QString testo;
        double imponibile;
        int immobile;
    };
    // The first transferee lacks the requirements: the first row of the
    // dwellings has no relief, the first row of the pertinence neither.
    const Nodo attesi[] = {
        {0, TipologiaAbitativo, 150000, 0},
        {0, TipologiaPertinenza, 10001, 0},
    };
    std::vector<int> tipologie;
    for (r.First(); !r.Eof() && r.FieldByName("PADRE")->AsInteger() == 0; r.Next())
        tipologie.push_back(r.FieldByName("IDUNICO")->AsInteger());
    ASSERT_EQ(tipologie.size(), std::size(attesi));
    for (size_t k = 0; k < tipologie.size(); ++k) {
        ASSERT_TRUE(r.Locate("IDUNICO", tipologie[k]));
        EXPECT_EQ(r.FieldByName("TIPOLOGIA")->AsString(), attesi[k].testo);
        EXPECT_DOUBLE_EQ(r.FieldByName("IMPONIBILE")->AsFloat(), attesi[k].imponibile);
        EXPECT_EQ(r.FieldByName("IMPONIBILE")->DisplayText(),
                  k == 0 ? QStringLiteral("150.000,00") : QStringLiteral("10.001,00"));
    }
    for (const auto &[id, nodo] : {std::pair{casa, 0}, {altra, 0}, {box, 1}}) {
        ASSERT_TRUE(r.Locate("IDIMMOBILE", id)) << id;
        EXPECT_EQ(r.FieldByName("PADRE")->AsInteger(), tipologie[size_t(nodo)]);
        EXPECT_EQ(r.FieldByName("TIPOLOGIA")->AsString(), QStringLiteral("CF, foglio %1")
                                                              .arg(id == casa  ? 1
                                                                   : id == box ? 2
                                                                               : 3));
    }
    EXPECT_EQ(r.RecordCount(), 5);
    // The relief stays only on the rows of the transferee with the
    // requirements.
    TClientDataSet &q = p.ClientDataSetQUOTE;
    for (q.First(); !q.Eof(); q.Next()) {
        const bool primaCasa = q.FieldByName("IDIMMOBILE")->AsInteger() != altra &&
                               q.FieldByName("IDSOGGETTO")->AsInteger() == conRequisiti;
        EXPECT_EQ(q.FieldByName("AGEVOLAZIONI")->AsString(),
                  primaCasa ? AgevolazionePrimaCasa : QString());
    }
    // A tax the deal does not owe reads 0,00 in the deals' list.
    EXPECT_EQ(p.ClientDataSetNEGOZI.FieldByName("IVA")->DisplayText(), QStringLiteral("0,00"));
    EXPECT_EQ(p.ClientDataSetNEGOZI.FieldByName("REGISTRO")->DisplayText(),
              QStringLiteral("9.000,06"));
}

// A share in usufruct of a dwelling in full ownership valued by its
// cadastral income needs the usufructuary's age: the final pass names the
// property once, however many transferees it has.
TEST_F(CalcolaImposteTest, MissingAgeMessage)
{
    pratica(1, {2015, 3, 10});
    soggetto(1);
    const int a = soggetto(2), b = soggetto(2);
    const QString usufrutto =
        QStringLiteral("%1\t1\t2\tUSUFRUTTO\r\n%2\t1\t2\tUSUFRUTTO").arg(a).arg(b);
    const Campi catastale = {{"USAVALOREDICHIARATO", false},
                             {"CATEGORIA", QStringLiteral("A/2")},
                             {"RENDITA", 1000},
                             {"QUOTE", usufrutto}};
    const QString titolo = QStringLiteral(
        "Per un corretto svolgimento del calcolo delle imposte, è necessario indicare l'età "
        "dell'usufruttuario per ");
    immobile(TipologiaAbitativo, 0, catastale);
    calcola();
    // The message routine ends the text with its full stop.
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].message.text.toStdString(),
              (titolo + QStringLiteral("il seguente immobile:\r\n\r\n- CF, foglio 1, A/2, "
                                       "rendita catastale €\u00A01.000,00."))
                  .toStdString());

    immobile(TipologiaAbitativo, 0, catastale);
    calcola();
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_TRUE(script.messages()[1].message.text.startsWith(
        titolo + QStringLiteral("i seguenti immobili:\r\n\r\n- CF, foglio 1")));
    EXPECT_EQ(script.messages()[1].message.text.count(QStringLiteral("\r\n- ")), 2);
    EXPECT_EQ(p.ClientDataSetQUOTE.RecordCount(), 4);
}

// The engine's own moves between deals start no computation, and what it
// changes on the datasets is put back also when a pass fails.
TEST_F(CalcolaImposteTest, OwnMovesStartNoComputation)
{
    pratica(1, {2015, 3, 10});
    soggetto(1);
    const int a = soggetto(2);
    immobile(TipologiaAbitativo, 10000);
    immobile(TipologiaAbitativo, 20000, {{"QUOTE", QStringLiteral("%1\t1\t1\t").arg(a)}});
    immobile(TipologiaAbitativo, 30000, {{"QUOTE", QStringLiteral("%1\t1\t1\tUSUFRUTTO").arg(a)}});
    TClientDataSet &negozi = p.ClientDataSetNEGOZI;
    ASSERT_TRUE(CreaNegozi(p));
    int nScroll = 0;
    negozi.AfterScroll = [&](TDataSet &) { ++nScroll; };
    ASSERT_TRUE(CreaNegozi(p));
    EXPECT_EQ(nScroll, 1); // the first deal made current, for the page
    negozi.Next();
    nScroll = 0;
    CalcolaImposte(p, false);
    EXPECT_EQ(nScroll, 0);
    EXPECT_EQ(negozi.FieldByName("TIPO")->AsInteger(), 2);
    EXPECT_DOUBLE_EQ(negozio("IMPONIBILE"), 20000);

    // A pass walks the properties on a cursor of its own: the page's
    // property stays current and its handlers see no move. While it walks
    // the parties no view follows the datasets it moves; NEGOZI's views
    // follow again for the final pass.
    TClientDataSet &immobili = p.ClientDataSetIMMOBILI;
    TClientDataSet &soggetti = p.ClientDataSetSOGGETTI;
    immobili.SetRecNo(2);
    int nMosseImmobili = 0, nPassi = 0, nSeguiti = 0, nNegoziFermi = 0;
    immobili.BeforeScroll = [&](TDataSet &) { ++nMosseImmobili; };
    immobili.AfterScroll = [&](TDataSet &) { ++nMosseImmobili; };
    soggetti.AfterScroll = [&](TDataSet &) {
        ++nPassi;
        for (TDataSet *d : {static_cast<TDataSet *>(&soggetti),
                            static_cast<TDataSet *>(&p.ClientDataSetRIEPILOGO)})
            nSeguiti += d->ControlsDisabled() ? 0 : 1;
        nNegoziFermi += negozi.ControlsDisabled() ? 1 : 0;
    };
    CalcolaImposte(p, false);
    soggetti.AfterScroll = nullptr;
    immobili.BeforeScroll = nullptr;
    EXPECT_EQ(nMosseImmobili, 0);
    EXPECT_EQ(immobili.RecNo(), 2);
    EXPECT_GT(nPassi, 0);
    EXPECT_EQ(nSeguiti, 0);
    EXPECT_GT(nNegoziFermi, 0);
    EXPECT_LT(nNegoziFermi, nPassi);
    EXPECT_EQ(nScroll, 0);

    soggetti.AfterScroll = [](TDataSet &) { throw std::runtime_error("fallito"); };
    EXPECT_THROW(CalcolaImposte(p, false), std::runtime_error);
    soggetti.AfterScroll = nullptr;
    EXPECT_EQ(nScroll, 0);
    EXPECT_EQ(negozi.FieldByName("TIPO")->AsInteger(), 2);
    EXPECT_FALSE(immobili.Filtered());
    for (TDataSet *d : {static_cast<TDataSet *>(&negozi), static_cast<TDataSet *>(&immobili),
                        static_cast<TDataSet *>(&p.ClientDataSetSOGGETTI),
                        static_cast<TDataSet *>(&p.ClientDataSetRIEPILOGO)})
        EXPECT_FALSE(d->ControlsDisabled()) << d->Name.toStdString();
    negozi.Next();
    EXPECT_EQ(nScroll, 1);

    // A failure while the deals are rebuilt starts no computation either,
    // and leaves the handler attached. The properties are walked on a
    // cursor of their own: the page's property and its handlers stay put.
    nScroll = 0;
    int nMosse = 0;
    immobili.AfterScroll = [&](TDataSet &) { ++nMosse; };
    immobili.Last();
    nMosse = 0;
    TField *descrizione = negozi.FieldByName("DESCRIZIONE");
    descrizione->OnChange = [](TField &f) {
        if (f.AsString().startsWith("Negozio n. 2"))
            throw std::runtime_error("fallito");
    };
    EXPECT_THROW(CreaNegozi(p), std::runtime_error);
    descrizione->OnChange = nullptr;
    immobili.AfterScroll = nullptr;
    EXPECT_EQ(nMosse, 0);
    EXPECT_EQ(immobili.RecNo(), 3);
    EXPECT_EQ(nScroll, 0);
    EXPECT_FALSE(negozi.ControlsDisabled());
    EXPECT_EQ(negozi.RecNo(), 1);
    negozi.Last();
    EXPECT_EQ(nScroll, 1);
}

// Deals: one per shares text, compared without regard to case; a property
// without typology belongs to none.
TEST_F(CalcolaImposteTest, DealsFromSharesTexts)
{
    pratica(1, {2015, 3, 10});
    const int a = soggetto(2), b = soggetto(2);
    const QString due = QStringLiteral("%1\t1\t2\tPIENA PROPRIETA'\r\n%2\t1\t2\tPIENA PROPRIETA'");
    const int i1 =
        immobile(TipologiaAbitativo, 1,
                 {{"QUOTE", due.arg(a).arg(b)}, {"QUOTETESTO", QStringLiteral("A e B")}});
    const int i2 = immobile(TipologiaPertinenza, 1, {{"QUOTE", due.arg(a).arg(b).toLower()}});
    immobile(TipologiaAbitativo, 1, {{"QUOTETESTO", PartiUguali}});
    TClientDataSet &negozi = p.ClientDataSetNEGOZI;
    ASSERT_TRUE(CreaNegozi(p));
    ASSERT_EQ(negozi.RecordCount(), 2);
    EXPECT_EQ(negozi.FieldByName("FILTROIMMOBILI")->AsString(),
              QStringLiteral("IDUNICO=%1 OR IDUNICO=%2").arg(i1).arg(i2));
    negozi.Next();
    EXPECT_EQ(negozi.FieldByName("TIPO")->AsInteger(), 2);
    EXPECT_EQ(negozi.FieldByName("DESCRIZIONE")->AsString(),
              QStringLiteral("Negozio n. 2 - Parti uguali"));

    const int senza = immobile(QString(), 1);
    EXPECT_FALSE(CreaNegozi(p));
    EXPECT_EQ(negozi.RecordCount(), 2);
    EXPECT_FALSE(
        negozi.Locate("FILTROIMMOBILI", QStringLiteral("IDUNICO=%1").arg(senza), loPartialKey));
    EXPECT_EQ(negozi.RecNo(), 1);
}

// The share rows of a property: transferees only, each once (its first
// line), lines with divisor 0 left out; equal parts for an empty text.
TEST_F(CalcolaImposteTest, ShareRowsOfAProperty)
{
    const int cedente = soggetto(1);
    const int a = soggetto(2, {{"AGEVOLAZIONE", RequisitiPrimaCasa}});
    const int b = soggetto(2);
    const int c = soggetto(2);
    struct Caso {
        QString quote;
        std::vector<std::tuple<int, int, int, QString>> righe; // party, dividend, divisor, right
    };
    const Caso casi[] = {
        {QString(), {{a, 1, 3, {}}, {b, 1, 3, {}}, {c, 1, 3, {}}}},
        {QStringLiteral(
             "%1\t1\t2\tUSUFRUTTO\r\n%1\t1\t2\tNUDA PROPRIETA'\r\n%2\t1\t2\r\n%3\t1\t1\r\n"
             "%4\t1\t0\r\n999\t1\t1")
             .arg(a)
             .arg(b)
             .arg(cedente)
             .arg(c),
         {{a, 1, 2, QStringLiteral("USUFRUTTO")}, {b, 1, 2, {}}}},
    };
    TClientDataSet righe;
    p.ClientDataSetIMMOBILI.Append();
    p.ClientDataSetIMMOBILI.Post();
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.quote.toStdString());
        CreaTabelleCalcolo(p, righe);
        p.ClientDataSetIMMOBILI.Edit();
        p.ClientDataSetIMMOBILI.FieldByName("QUOTE")->SetAsString(caso.quote);
        p.ClientDataSetIMMOBILI.Post();
        EspandiQuote(p, p.ClientDataSetIMMOBILI, righe);
        ASSERT_EQ(righe.RecordCount(), int(caso.righe.size()));
        righe.First();
        for (const auto &[id, divendo, divore, diritto] : caso.righe) {
            ASSERT_TRUE(righe.Locate("IDSOGGETTO", id));
            EXPECT_EQ(righe.FieldByName("DIVENDO")->AsInteger(), divendo);
            EXPECT_EQ(righe.FieldByName("DIVORE")->AsInteger(), divore);
            EXPECT_EQ(righe.FieldByName("DIRITTO")->AsString(), diritto);
            EXPECT_EQ(righe.FieldByName("AGEVOLAZIONE")->AsString(),
                      id == a ? RequisitiPrimaCasa : QString());
        }
    }
}

} // namespace

namespace
{

// Kept as the rules give it: the franchise of a donation applies in each
// deal, so a child receiving 1.200.000,00 in each of two deals pays 8.000,00
// twice instead of 56.000,00 on 2.400.000,00.
TEST_F(CalcolaImposteTest, DonationFranchisePerDeal)
{
    pratica(3, {2015, 3, 10});
    soggetto(1);
    const int figlio = soggetto(2, {{"PARENTELA", QStringLiteral("0")}});
    immobile(TipologiaAbitativo, 1200000);
    immobile(TipologiaAbitativo, 1200000,
             {{"QUOTE", QStringLiteral("%1\t1\t1\tPIENA PROPRIETA'").arg(figlio)}});
    calcola();
    EXPECT_DOUBLE_EQ(negozio("REGISTRO"), 8000);
    p.ClientDataSetNEGOZI.Last();
    CalcolaImposte(p, false);
    EXPECT_DOUBLE_EQ(negozio("REGISTRO"), 8000);
}

// Before the deals exist, and with no property, the computation leaves
// empty work rows and summary and raises nothing.
TEST_F(CalcolaImposteTest, NothingToCompute)
{
    pratica(1, {2015, 3, 10});
    soggetto(2);
    EXPECT_NO_THROW(CalcolaImposte(p, false));
    EXPECT_TRUE(p.ClientDataSetQUOTE.Active());
    EXPECT_TRUE(p.ClientDataSetQUOTE.IsEmpty());
    EXPECT_TRUE(p.ClientDataSetRIEPILOGO.IsEmpty());
    EXPECT_TRUE(CreaNegozi(p));
    EXPECT_TRUE(p.ClientDataSetNEGOZI.IsEmpty());
    EXPECT_NO_THROW(CalcolaImposte(p, false));
    EXPECT_TRUE(script.messages().isEmpty());
}

} // namespace
