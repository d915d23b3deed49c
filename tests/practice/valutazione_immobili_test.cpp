/*
 * Checks the actions that fill the valuation detail of a property, by bare ownership and usufruct
 * or by surface, and the one that renumbers the properties. The actions take no key and work on
 * the current row, so a test creates a property, sets its values, queues the dialog answers and
 * then runs the action. The age that picks the usufruct coefficient comes from a registered hook
 * that returns the fixture's fields. Results are read back from the detail dataset or from the
 * ORDINE field.
 */
#include "practice/properties/valutazione_immobili.h"

#include "common/tabelle_valori.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"
#include "practice/hooks/calcoli_pratica.h"

#include "nuova_pratica.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice_fixture.h"

namespace
{

class ValutazioneTest : public PracticeSandbox
{
protected:
    // The practice is created inside the sandbox folder, so the base set-up has to come first.
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        NuovaPratica(pratica, folder("w"));
        CalcoliPratica calcoli;
        // The hook reads nEta and lConfermaEta when it is called, so a test can change them
        // between two runs without registering again.
        calcoli.EseguiCalcolaEta = [this](int, bool *lConfermato) {
            *lConfermato = lConfermaEta;
            return nEta;
        };
        RegistraCalcoliPratica(calcoli);
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is replaced before the fixture goes away.
        RegistraCalcoliPratica({});
        PracticeSandbox::TearDown();
    }
    // Returns the IDUNICO of the new row, which stays current for the action that follows.
    int immobile(const QString &foglio = "1", const QString &mappale = "1", const QString &sub = "",
                 const QString &consistenza = "", const QString &catasto = "CF")
    {
        TClientDataSet &d = pratica.ClientDataSetIMMOBILI;
        d.Append();
        d.FieldByName("CATASTO")->SetAsString(catasto);
        d.FieldByName("FOGLIO")->SetAsString(foglio);
        d.FieldByName("MAPPALE")->SetAsString(mappale);
        d.FieldByName("SUB")->SetAsString(sub);
        d.FieldByName("CONSISTENZA")->SetAsString(consistenza);
        // Each new row gets a lower ORDINE than the one before, so the starting order is the
        // reverse of creation and the sort has real work to do.
        d.FieldByName("ORDINE")->SetAsInteger(100 - d.RecordCount());
        d.Post();
        return d.FieldByName("IDUNICO")->AsInteger();
    }
    // Writes to the current property, so it has to follow the immobile call it belongs to.
    void valore(const char *campo, double v)
    {
        pratica.ClientDataSetIMMOBILI.Edit();
        pratica.ClientDataSetIMMOBILI.FieldByName(campo)->SetAsFloat(v);
        pratica.ClientDataSetIMMOBILI.Post();
    }
    struct Riga {
        QString descrizione, unita;
        double superficie, valoremq, totale;
    };
    // Walks the whole detail and leaves its cursor at the end; rows of other properties are
    // skipped by id.
    QList<Riga> dettaglio(int nId)
    {
        QList<Riga> righe;
        TClientDataSet &d = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
        for (d.First(); !d.Eof(); d.Next()) {
            if (d.FieldByName("IDIMMOBILE")->AsInteger() == nId)
                righe << Riga{d.FieldByName("DESCRIZIONE")->AsString(),
                              d.FieldByName("UNITAMISURA")->AsString(),
                              d.FieldByName("SUPERFICIE")->AsFloat(),
                              d.FieldByName("VALOREMQ")->AsFloat(),
                              d.FieldByName("VALORETOTALE")->AsFloat()};
        }
        return righe;
    }
    // An age the usufruct table gives the coefficient for.
    static int etaConCoefficiente(double coeff)
    {
        // Returns the starting age of the first row with exactly this coefficient, or -1 if there
        // is none, so the tests do not depend on the ages in the table.
        for (const RigaUsufrutto &r : RigheUsufrutto()) {
            if (r.COEFF == coeff)
                return r.DAETA;
        }
        return -1;
    }

    TPratica pratica;
    int nEta = 0;
    bool lConfermaEta = true;
    platform::ScriptedDialogService script;
    // Declared after script because it is built on it; members are destroyed in reverse order, so
    // the guard goes first.
    platform::ScopedDialogService guard{script};
};

TEST_F(ValutazioneTest, BareOwnershipAndUsufructSplitTheEstimatedValue)
{
    const int nId = immobile();
    valore("VALORESTIMATO", 100000);
    nEta = etaConCoefficiente(40);
    // Without this check a missing coefficient would pass -1 on as an age.
    ASSERT_GE(nEta, 0);
    ActionAppendiDettaglioNPUSUExecute(pratica);
    const QList<Riga> righe = dettaglio(nId);
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0].descrizione, "Nuda proprietà");
    EXPECT_EQ(righe[0].unita, "%");
    // The usufruct coefficient is 40, so bare ownership takes the remaining 60%: 60000 of 100000,
    // with 40000 left for the usufruct.
    EXPECT_DOUBLE_EQ(righe[0].superficie, 60);
    EXPECT_DOUBLE_EQ(righe[0].totale, 60000);
    EXPECT_EQ(righe[1].descrizione, "Usufrutto");
    EXPECT_DOUBLE_EQ(righe[1].totale, 40000);
    // A positive estimated value and an empty detail give the action nothing to ask.
    EXPECT_TRUE(script.asked().isEmpty());

    // A second run asks before it rewrites; No keeps the detail.
    script.press(platform::Button::No);
    ActionAppendiDettaglioNPUSUExecute(pratica);
    EXPECT_EQ(dettaglio(nId).size(), 2);
    EXPECT_EQ(script.asked().last().message.defaultButton, platform::Button::No);
}

TEST_F(ValutazioneTest, BareOwnershipStopsOnNoOnACancelledAgeAndOnAnAgeTheTableLacks)
{
    const int nId = immobile();
    // Only the cadastral value is set, so the estimated value is zero and the action asks before
    // using the other one.
    valore("VALORECATASTALE", 5000);
    nEta = etaConCoefficiente(40);

    script.press(platform::Button::No);
    ActionAppendiDettaglioNPUSUExecute(pratica);
    EXPECT_TRUE(dettaglio(nId).isEmpty());

    script.press(platform::Button::Yes);
    ActionAppendiDettaglioNPUSUExecute(pratica);
    ASSERT_EQ(dettaglio(nId).size(), 2);
    // 40% of 5000 is 2000.
    EXPECT_DOUBLE_EQ(dettaglio(nId)[1].totale, 2000) << "the cadastral value in place of 0";

    // A cancelled age dialog leaves the detail as it was, without asking
    // whether to rewrite it.
    // The estimated value now follows the detail, so the zero-value
    // question is not asked again.
    EXPECT_DOUBLE_EQ(pratica.ClientDataSetIMMOBILI.FieldByName("VALORESTIMATO")->AsFloat(), 5000);
    lConfermaEta = false;
    nEta = 0;
    ActionAppendiDettaglioNPUSUExecute(pratica);
    EXPECT_EQ(dettaglio(nId).size(), 2);
    // The two questions are the zero-value ones answered No and Yes above; the cancelled age added
    // none.
    EXPECT_EQ(script.asked().size(), 2);

    // An age no row covers: the detail is deleted and nothing added.
    lConfermaEta = true;
    nEta = 500;
    script.press(platform::Button::Yes);
    ActionAppendiDettaglioNPUSUExecute(pratica);
    EXPECT_TRUE(dettaglio(nId).isEmpty());
}

TEST_F(ValutazioneTest, SurfaceDetailReadsTheConsistencyOfABuilding)
{
    // A building (CF) needs a number followed by a unit, with a decimal comma accepted and the
    // space optional: "85,5 m²" gives 85.5 and "90mq." gives 90. Land (CT) takes the bare number,
    // so "1200" passes and "120 mq" is refused.
    const struct {
        const char *consistenza;
        const char *catasto;
        double superficie; // < 0: refused
    } casi[] = {
        {"85 mq", "CF", 85},  {"85,5 m²", "CF", 85.5}, {"90mq.", "CF", 90},
        {"vani 5", "CF", -1}, {"120 mq", "CT", -1},    {"1200", "CT", 1200},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.consistenza);
        // A new property for each case starts with an empty detail, so rows from the previous case
        // cannot be counted.
        const int nId = immobile("1", "1", "", QString::fromUtf8(c.consistenza), c.catasto);
        const qsizetype nMessaggi = script.messages().size();
        ActionAppendiDettaglioSUPExecute(pratica);
        const QList<Riga> righe = dettaglio(nId);
        if (c.superficie < 0) {
            EXPECT_TRUE(righe.isEmpty());
            ASSERT_EQ(script.messages().size(), nMessaggi + 1);
            EXPECT_EQ(script.messages().last().message.text,
                      "Il dato indicato nel campo consistenza/superficie non è un valore "
                      "numerico.");
            continue;
        }
        ASSERT_EQ(righe.size(), 1);
        EXPECT_EQ(righe[0].descrizione, "");
        EXPECT_EQ(righe[0].unita, "mq");
        EXPECT_DOUBLE_EQ(righe[0].superficie, c.superficie);
        // Only the surface is known at this point, so the total stays at zero.
        EXPECT_DOUBLE_EQ(righe[0].totale, 0);
    }
}

TEST_F(ValutazioneTest, SortPutsSheetNineBeforeTenNumbersFromOneAndLeavesNothingToUndo)
{
    TClientDataSet &d = pratica.ClientDataSetIMMOBILI;
    // Compared as text, sheet 10 would come before 9 and parcel 12 before 7; the expected order
    // needs both compared as numbers.
    const int a = immobile("10", "5");
    const int b = immobile("9", "7");
    const int c = immobile("9", "12");
    const int e = immobile("9", "7"); // the same key as b: after it, by IDUNICO
    script.press(platform::Button::Yes);
    ActionORDINAIMMOBILIExecute(pratica);
    EXPECT_EQ(script.asked()[0].message.text,
              "Ordinare gli immobili sulla base di CATASTO, ZONA, FOGLIO, MAPPALE e SUBALTERNO?");
    QList<int> ordine, valori;
    // Walks the rows in their stored order, to show that the new numbers and the sequence agree.
    d.SetIndexName("PrimaryIndex");
    for (d.First(); !d.Eof(); d.Next()) {
        ordine << d.FieldByName("IDUNICO")->AsInteger();
        valori << d.FieldByName("ORDINE")->AsInteger();
    }
    // Before the sort e stood ahead of b, having the lower ORDINE, so b coming first proves that
    // equal keys are settled by IDUNICO.
    EXPECT_EQ(ordine, (QList<int>{b, e, c, a}));
    EXPECT_EQ(valori, (QList<int>{1, 2, 3, 4}));
    // The renumbering must not stay in the change log, where an undo could take back part of it.
    EXPECT_EQ(d.ChangeCount(), 0);

    script.press(platform::Button::No);
    d.Edit();
    // 40 lies outside the 1 to 4 that a sort would assign, so any renumbering would show.
    d.FieldByName("ORDINE")->SetAsInteger(40);
    d.Post();
    ActionORDINAIMMOBILIExecute(pratica);
    EXPECT_EQ(d.FieldByName("ORDINE")->AsInteger(), 40) << "No leaves the order alone";
}

TEST_F(ValutazioneTest, DivisionProjectsSortByMunicipalityFirst)
{
    TClientDataSet &d = pratica.ClientDataSetIMMOBILI;
    immobile("1");
    d.Edit();
    d.FieldByName("COMUNE")->SetAsString("VERONA");
    d.Post();
    // The key is built from the current row, so it is taken before the second property is added.
    const QString chiaveVerona = ChiaveOrdinamentoImmobile(d, true);
    immobile("2");
    d.Edit();
    d.FieldByName("COMUNE")->SetAsString("ASOLO");
    d.Post();
    // Asolo has sheet 2 and Verona sheet 1, so the smaller key can only come from the municipality
    // being compared first. Without the flag the municipality is left out of the key.
    EXPECT_LT(ChiaveOrdinamentoImmobile(d, true), chiaveVerona);
    EXPECT_FALSE(ChiaveOrdinamentoImmobile(d, false).contains("ASOLO"));
}

} // namespace

namespace
{

TEST_F(ValutazioneTest, AnUnreadableUsufructTableLeavesTheDetailAsItWas)
{
    const int nId = immobile();
    valore("VALORESTIMATO", 1000);
    nEta = etaConCoefficiente(40);
    ActionAppendiDettaglioNPUSUExecute(pratica);
    ASSERT_EQ(dettaglio(nId).size(), 2);
    // The table is removed only after a run has succeeded, so the failure below shows that the
    // action reads the file again each time.
    QFile::remove(SystemPath + "/USU.CDS");
    script.press(platform::Button::Yes);
    EXPECT_ANY_THROW(ActionAppendiDettaglioNPUSUExecute(pratica));
    // Both rows are still there, so the table has to be read before the old detail is deleted.
    EXPECT_EQ(dettaglio(nId).size(), 2);
}

} // namespace
