/*
 * Tests the grid helpers that delete selected rows and swap a row with its neighbour, and two
 * lookups on a practice. The grid tests build small tables with riempi() and compare them through
 * righe(), which writes the rows as text in index order. The practice tests work on a new practice
 * in a sandbox folder, with the shared municipalities table filled before and closed afterwards.
 * Dialog answers are queued in a scripted service before the call that asks.
 */
#include "practice/fields/routine_griglia.h"

#include "nuova_pratica.h"
#include "platform/data/dataset_model.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"
#include "practice_fixture.h"
#include "reference_fixture.h"

#include <QTableView>

namespace
{

using platform::Button;

// ID 1..n with the given ORDINE and GRUPPO values, indexed by ORDINE.
void riempi(TClientDataSet &d, const QList<std::pair<int, int>> &righe)
{
    // These definitions are added to whatever is there, so a table used before must be closed and
    // cleared first, as the delete test does.
    d.FieldDefs.Add("ID", ftInteger);
    d.FieldDefs.Add("ORDINE", ftInteger);
    d.FieldDefs.Add("GRUPPO", ftInteger);
    d.CreateDataSet();
    int id = 0;
    for (const auto &[ordine, gruppo] : righe) {
        d.Append();
        d.FieldByName("ID")->SetAsInteger(++id);
        d.FieldByName("ORDINE")->SetAsInteger(ordine);
        d.FieldByName("GRUPPO")->SetAsInteger(gruppo);
        d.Post();
    }
    d.SetIndexFieldNames("ORDINE;ID");
    d.First();
}

// "id:ordine" of every row in index order, then the current row's ID.
QString righe(TClientDataSet &d)
{
    // Read before the walk, so the @ part names the row the tested call left current: 2:1 1:2 @1
    // means that ID 2 comes first and ID 1 is current.
    const int current = d.FieldByName("ID")->AsInteger();
    QStringList out;
    for (int i = 0; i < d.RecordCount(); ++i)
        d.withRecordAt(i, [&] {
            out << d.FieldByName("ID")->AsString() + ":" + d.FieldByName("ORDINE")->AsString();
        });
    return out.join(' ') + " @" + QString::number(current);
}

class EliminaSelezionatiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        riempi(tabella, {{1, 0}, {2, 0}, {3, 0}, {4, 0}});
        vista.setSelectionBehavior(QAbstractItemView::SelectRows);
        vista.setSelectionMode(QAbstractItemView::ExtendedSelection);
        vista.setModel(&model);
    }
    void seleziona(const QList<int> &rows)
    {
        // rows must not be empty: its first entry becomes current in both the view and the
        // dataset. View rows count from 0 and RecNo from 1, hence the + 1. The current index is
        // set first because that replaces the selection; the loop then adds rows without clearing.
        vista.setCurrentIndex(model.index(rows.front(), 0));
        tabella.SetRecNo(rows.front() + 1);
        for (int r : rows)
            vista.selectionModel()->select(model.index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The order of the members matters: guard refers to script, model to tabella and vista to
    // model. Members are destroyed in reverse, so each user goes before what it uses.
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    TClientDataSet tabella;
    DataSetModel model{&tabella};
    QTableView vista;
};

TEST_F(EliminaSelezionatiTest, AsksForOneOrSeveralRowsAndDeletesOnYes)
{
    const struct {
        const char *caso;
        QList<int> selezione;
        std::optional<Button> risposta;
        bool eliminati;
        const char *domanda;
        // Remaining rows keep their ORDINE: deleting view rows 1 and 3 removes IDs 2 and 4 and
        // leaves 1:1 3:3 with the gap.
        const char *rimasti;
    } cases[] = {
        {"one row, yes", {1}, Button::Yes, true, "Una?", "1:1 3:3 4:4"},
        {"two rows, yes", {1, 3}, Button::Yes, true, "Tante?", "1:1 3:3"},
        {"two rows, no", {0, 2}, Button::No, false, "Tante?", "1:1 2:2 3:3 4:4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caso);
        // Earlier cases have deleted rows, so the table is built anew and the model attached to it
        // again.
        tabella.EmptyDataSet();
        tabella.Close();
        tabella.FieldDefs.Clear();
        riempi(tabella, {{1, 0}, {2, 0}, {3, 0}, {4, 0}});
        model.setDataSet(&tabella);
        seleziona(c.selezione);
        script.press(*c.risposta);
        EXPECT_EQ(EliminaSelezionati(tabella, vista, "Una?", "Tante?"), c.eliminati);
        const auto asked = script.messages();
        ASSERT_FALSE(asked.isEmpty());
        // Messages pile up over the cases, so the last one belongs to this call.
        EXPECT_EQ(asked.back().message.text, c.domanda);
        EXPECT_EQ(asked.back().message.effectiveDefault(), Button::No);
        EXPECT_EQ(righe(tabella).section(" @", 0, 0), c.rimasti);
        // Afterwards only the focused row is selected.
        if (c.eliminati) {
            ASSERT_EQ(vista.selectionModel()->selectedRows().size(), 1);
            EXPECT_EQ(vista.selectionModel()->selectedRows().front().row(), tabella.RecNo() - 1);
        }
    }
}

TEST_F(EliminaSelezionatiTest, WithoutQuestionsDeletesAtOnceAndAnEmptyTableAsksNothing)
{
    seleziona({0, 1});
    // Empty questions skip the dialog: no answer is queued, and the last check confirms that
    // neither call asked.
    EXPECT_TRUE(EliminaSelezionati(tabella, vista, {}, {}));
    EXPECT_EQ(tabella.RecordCount(), 2);
    tabella.EmptyDataSet();
    EXPECT_FALSE(EliminaSelezionati(tabella, vista, "Una?", "Tante?"));
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST(ScambiaOrdineTest, SwapsWithTheNeighbourOfTheSameGroupOnly)
{
    const struct {
        const char *caso;
        QList<std::pair<int, int>> righe;
        int corrente; // RecNo
        bool su;
        const char *atteso;
    } cases[] = {
        {"down", {{1, 0}, {2, 0}, {3, 0}}, 1, false, "2:1 1:2 3:3 @1"},
        {"up", {{1, 0}, {2, 0}, {3, 0}}, 3, true, "1:1 3:2 2:3 @3"},
        {"up from the first row", {{1, 0}, {2, 0}}, 1, true, "1:1 2:2 @1"},
        {"down from the last row", {{1, 0}, {2, 0}}, 2, false, "1:1 2:2 @2"},
        {"across groups", {{1, 0}, {2, 1}}, 1, false, "1:1 2:2 @1"},
        // An interrupted sort leaves negative values: they swap as well.
        {"negative values", {{-2, 0}, {-1, 0}}, 1, false, "2:-2 1:-1 @1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caso);
        TClientDataSet d;
        riempi(d, c.righe);
        d.SetRecNo(c.corrente);
        // The two rows trade ORDINE values and the moved row stays current: down from ID 1 gives
        // ID 1 the 2 and ID 2 the 1. At an end of the table or a group border nothing changes.
        ScambiaOrdine(d, c.su, "ID", "ORDINE", "GRUPPO");
        EXPECT_EQ(righe(d), c.atteso);
        EXPECT_FALSE(d.ControlsDisabled());
    }

    // Without the group field every neighbour counts.
    TClientDataSet d;
    riempi(d, {{1, 0}, {2, 1}});
    // NESSUNO is not a field of the table, so groups 0 and 1 do not stop the swap.
    ScambiaOrdine(d, false, "ID", "ORDINE", "NESSUNO");
    EXPECT_EQ(righe(d), "2:1 1:2 @1");
}

class PraticaRoutineTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        riempiComuni(archiviCondivisi().ClientDataSetCOMUNI,
                     {{"ROMA", "RM", "00100", "H501", 7},
                      {"CASTRO", "BG", "24063", "C337", 11},
                      {"CASTRO", "LE", "73030", "C336", 12}});
        NuovaPratica(pratica, folder("w"));
    }
    void TearDown() override
    {
        ChiudiArchiviCondivisi();
        PracticeSandbox::TearDown();
    }
    static void scrivi(TDataSet &d, const QString &comune, const QString &provincia)
    {
        // A row is added just when there is none, so repeated calls change an existing record.
        if (d.IsEmpty())
            d.Append();
        else
            d.Edit();
        d.FieldByName("COMUNE")->SetAsString(comune);
        d.FieldByName("PROVINCIA")->SetAsString(provincia);
        d.Post();
    }
    TPratica pratica;
};

TEST_F(PraticaRoutineTest, PartiesOfEachSide)
{
    TClientDataSet &s = pratica.ClientDataSetSOGGETTI;
    for (int tipo : {1, 2, 2, 1, 2}) {
        s.Append();
        s.FieldByName("TIPO")->SetAsInteger(tipo);
        s.FieldByName("COGNOME-RAGSOC")->SetAsString(QString::number(s.RecordCount()));
        s.Post();
    }
    // true counts TIPO 2 and false TIPO 1; of 1, 2, 2, 1, 2 that makes three and two.
    EXPECT_EQ(ContaSoggetti(pratica, true), 3);
    EXPECT_EQ(ContaSoggetti(pratica, false), 2);
    // The range stays for the caller.
    EXPECT_TRUE(s.Ranged());
    EXPECT_EQ(s.RecordCount(), 2);
}

TEST_F(PraticaRoutineTest, MunicipalityOfThePracticeOrOfTheProperty)
{
    TClientDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNI;
    scrivi(pratica.ClientDataSetDATI, "CASTRO", "LE");
    scrivi(pratica.ClientDataSetIMMOBILI, "ROMA", "RM");
    // The property's ROMA is ignored here. 12 is the CASTRO in LE; a search by name alone could
    // stop at 11.
    EXPECT_EQ(IdComuneImmobile(pratica), 12);
    EXPECT_EQ(comuni.FieldByName("AUTOINC")->AsInteger(), 12);

    pratica.ClientDataSetDATI.Edit();
    // TIPOCONTRATTO 4 switches the lookup to the property, so ROMA with its 7 comes back.
    pratica.ClientDataSetDATI.FieldByName("TIPOCONTRATTO")->SetAsInteger(4);
    pratica.ClientDataSetDATI.Post();
    EXPECT_EQ(IdComuneImmobile(pratica), 7);

    // Both the name and the province must match.
    scrivi(pratica.ClientDataSetIMMOBILI, "ROMA", "LE");
    EXPECT_EQ(IdComuneImmobile(pratica), -1);
}

} // namespace
