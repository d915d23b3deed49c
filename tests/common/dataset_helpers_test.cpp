/*
 * Exercises the helpers that copy, reorder, number, post and save rows of in-memory tables, those
 * that read the options table into global settings, and those that find the grid holding the
 * focus. The table tests start from makeList(), whose predictable values let a result be traced to
 * its row, and several read a whole column back with column(). The options tests point the global
 * SystemPath at a temporary folder, write a table there, call the reader and then restore the
 * path. The focus test needs a shown, active window.
 */
#include "common/routine_dataset.h"

#include "base/database_error.h"
#include "common/impostazioni_globali.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// Row k has ORDINE k, description "riga k" and IMPORTO k * 1.25, so row 3 holds 3.75. IDUNICO is
// numbered by the table and PADRE is left null. Zero rows give an open, empty table.
std::unique_ptr<TClientDataSet> makeList(int rows)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs.Add("IDUNICO", ftAutoInc);
    ds->FieldDefs.Add("PADRE", ftInteger);
    ds->FieldDefs.Add("ORDINE", ftInteger);
    ds->FieldDefs.Add("TIPO", ftInteger);
    ds->FieldDefs.Add("DESCRIZIONEBASE", ftWideString, 60);
    ds->FieldDefs.Add("IMPORTO", ftBCD, 2);
    ds->CreateDataSet();
    for (int k = 1; k <= rows; ++k) {
        ds->Append();
        ds->FieldByName("ORDINE")->SetAsInteger(k);
        ds->FieldByName("TIPO")->SetAsInteger(1);
        ds->FieldByName("DESCRIZIONEBASE")->SetAsString(QStringLiteral("riga %1").arg(k));
        ds->FieldByName("IMPORTO")->SetAsFloat(k * 1.25);
        ds->Post();
    }
    return ds;
}

// Joins the values in the order of the active index. It leaves the cursor at the end, so a test
// that needs the current row must check it first or move back.
QString column(TDataSet &ds, const char *field)
{
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName(field)->AsString();
    return out.join(',');
}

TEST(CopiaDataSet, DuplicatesTheRowAtTheEndOfTheManualOrder)
{
    auto ds = makeList(5);
    // A row in the middle shows that the copy goes to the end and not next to its source.
    ds->SetRecNo(3);
    ASSERT_TRUE(CopiaDataSet(*ds));
    // The key and the manual order are new, 6 after the highest 5, while the other fields come
    // from row 3.
    EXPECT_EQ(ds->FieldByName("IDUNICO")->AsInteger(), 6);
    EXPECT_EQ(ds->FieldByName("ORDINE")->AsInteger(), 6);
    EXPECT_EQ(ds->FieldByName("DESCRIZIONEBASE")->AsString(), QStringLiteral("riga 3"));
    EXPECT_EQ(ds->FieldByName("IMPORTO")->AsString(), QStringLiteral("3,75"));
    EXPECT_EQ(ds->FieldByName("TIPO")->AsInteger(), 1);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(column(*ds, "IDUNICO"), QStringLiteral("1,2,3,4,5,6"));

    auto empty = makeList(0);
    // With no current row there is nothing to copy: the call returns false and must not append a
    // blank row.
    EXPECT_FALSE(CopiaDataSet(*empty));
    EXPECT_TRUE(empty->IsEmpty());
}

TEST(SpostaOrdine, ShiftsTheCurrentRowAndTheRowsAfterIt)
{
    // With an index on ORDINE, raising the value of a row can move it while the table is being
    // walked. Both runs must give the same result, with each row shifted once.
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed);
        auto ds = makeList(5);
        if (indexed)
            ds->SetIndexFieldNames("ORDINE");
        ds->SetRecNo(3);
        EXPECT_EQ(SpostaOrdine(*ds, "ORDINE", 1), 3);
        EXPECT_EQ(column(*ds, "ORDINE"), QStringLiteral("1,2,4,5,6"));
        EXPECT_FALSE(ds->ControlsDisabled());
    }
    auto ds = makeList(3);
    ds->First();
    ds->Edit();
    ds->FieldByName("ORDINE")->SetAsInteger(2);
    // Returns the order the current row had before the shift, not the number of rows moved. The
    // posted edit makes the column 2,2,3; adding 10 gives 12,12,13, and the result is 2 although
    // three rows changed.
    EXPECT_EQ(SpostaOrdine(*ds, "ORDINE", 10), 2); // the pending edit is posted first
    EXPECT_EQ(column(*ds, "ORDINE"), QStringLiteral("12,12,13"));
    EXPECT_THROW(SpostaOrdine(*ds, "NESSUNO", 1), EDatabaseError);
    // The error for an unknown field must not leave the controls disabled, or the views would stop
    // following the table.
    EXPECT_FALSE(ds->ControlsDisabled());
}

TEST(NuovoNumeroLotto, TakesTheFirstFreeNumber)
{
    auto lots = makeList(0);
    EXPECT_EQ(NuovoNumeroLotto(*lots), 1);
    // Leaves a gap at 3, so taking the highest number plus one would give 5 and fail.
    for (int n : {1, 2, 4}) {
        lots->Append();
        lots->FieldByName("TIPO")->SetAsInteger(1);
        lots->FieldByName("DESCRIZIONEBASE")->SetAsString(QStringLiteral("LOTTO %1").arg(n));
        lots->Post();
    }
    // A node of another kind with a lot's name does not count.
    lots->Append();
    lots->FieldByName("TIPO")->SetAsInteger(2);
    lots->FieldByName("DESCRIZIONEBASE")->SetAsString(QStringLiteral("LOTTO 3"));
    lots->Post();
    EXPECT_EQ(NuovoNumeroLotto(*lots), 3);
    // A pending edit counts.
    lots->Append();
    lots->FieldByName("TIPO")->SetAsInteger(1);
    lots->FieldByName("DESCRIZIONEBASE")->SetAsString(QStringLiteral("LOTTO 3"));
    // The row still being inserted takes number 3, and 1, 2 and 4 were taken already, so 5 is the
    // first free. The call posts that row, as the browse state shows.
    EXPECT_EQ(NuovoNumeroLotto(*lots), 5);
    EXPECT_EQ(lots->State(), dsBrowse);
}

TEST(EliminaRamo, ListsTheNodeFirstThenEachChildWithItsSubtree)
{
    auto ds = makeList(0);
    // IDUNICO: 1 root, 2 child of 1, 3 unrelated, 4 child of 1, 5 child of 2.
    for (int padre : {0, 1, 0, 1, 2}) {
        ds->Append();
        ds->FieldByName("PADRE")->SetAsInteger(padre);
        ds->Post();
    }
    ds->IndexDefs.Add("PRIMARIO", "PADRE;IDUNICO", ixPrimary);
    // The table is left on an order other than the parent index, so the check after the call shows
    // that the caller's order is put back.
    ds->SetIndexFieldNames("ORDINE");
    QStringList lista;
    EliminaRamo(*ds, 1, lista);
    // The walk goes down before it goes across: 5, the child of 2, comes before 4, the next child
    // of 1. The unrelated 3 stays out.
    EXPECT_EQ(lista, QStringList({"1", "2", "5", "4"}));
    EXPECT_EQ(ds->IndexFieldNames(), QStringLiteral("ORDINE"));

    QStringList leaf;
    EliminaRamo(*ds, 5, leaf);
    EXPECT_EQ(leaf, QStringList({"5"}));
}

TEST(DataSetAttivo, PostsOnlyAPendingEdit)
{
    // A null pointer and a closed table are both accepted, and the closed one isn't opened.
    DataSetAttivo(nullptr);
    TClientDataSet closed;
    DataSetAttivo(&closed);
    EXPECT_FALSE(closed.Active());
    auto ds = makeList(1);
    DataSetAttivo(ds.get());
    EXPECT_EQ(ds->State(), dsBrowse);
    // The one change is the row makeList() appended; a call with no pending edit adds none.
    EXPECT_EQ(ds->ChangeCount(), 1);
    ds->Edit();
    ds->FieldByName("TIPO")->SetAsInteger(9);
    // The list mixes a table being edited with a closed one, as a form may hold both.
    SalvaDataSetForm({ds.get(), &closed});
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->FieldByName("TIPO")->AsInteger(), 9);
}

TEST(CopiaRecord, CopiesSharedFieldsBetweenVersionsOfATable)
{
    auto oldTable = makeList(2);
    TClientDataSet newTable;
    newTable.FieldDefs.Add("IDUNICO", ftAutoInc);
    newTable.FieldDefs.Add("DESCRIZIONEBASE", ftWideString, 80);
    newTable.FieldDefs.Add("IMPORTO", ftFloat); // a changed type is converted
    newTable.FieldDefs.Add("NUOVO", ftBoolean);
    newTable.CreateDataSet();
    oldTable->SetRecNo(2);
    // With both flags true the row is appended and posted. The target numbers its own key, 1 where
    // the source row has 2, and a field the source lacks stays null.
    CopiaRecord(*oldTable, newTable, true, true);
    EXPECT_EQ(newTable.RecordCount(), 1);
    EXPECT_EQ(newTable.FieldByName("DESCRIZIONEBASE")->AsString(), QStringLiteral("riga 2"));
    EXPECT_DOUBLE_EQ(newTable.FieldByName("IMPORTO")->AsFloat(), 2.5);
    EXPECT_TRUE(newTable.FieldByName("NUOVO")->IsNull());
    EXPECT_EQ(newTable.FieldByName("IDUNICO")->AsInteger(), 1);

    oldTable->First();
    // With both flags false the current row is overwritten and left in edit, so the caller decides
    // whether to post or cancel.
    CopiaRecord(*oldTable, newTable, false, false);
    EXPECT_EQ(newTable.State(), dsEdit);
    EXPECT_EQ(newTable.FieldByName("DESCRIZIONEBASE")->AsString(), QStringLiteral("riga 1"));
    newTable.Cancel();
}

TEST(CopiaCampo, CopiesOneFieldAndReturnsItsValue)
{
    auto ds = makeList(1);
    QVariant valore;
    CopiaCampo(*ds, "ORDINE", "TIPO", valore);
    EXPECT_EQ(valore.toInt(), 1);
    ds->First();
    ds->Edit();
    // ORDINE and TIPO were both 1 until now, which would hide a copy that did nothing. With 7 the
    // change can be seen in TIPO.
    ds->FieldByName("ORDINE")->SetAsInteger(7);
    ds->Post();
    CopiaCampo(*ds, "ORDINE", "TIPO", valore);
    EXPECT_EQ(ds->FieldByName("TIPO")->AsInteger(), 7);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_THROW(CopiaCampo(*ds, "ORDINE", "NESSUNO", valore), EDatabaseError);
}

TEST(SalvaDataSet, MergesAndWritesABinaryPacketToItsOwnFile)
{
    QTemporaryDir dir;
    auto ds = makeList(2);
    // Saving first ties the table to its file: SalvaDataSet() gets no path and must write back to
    // this one.
    ds->SaveToFile(dir.filePath("LISTA.XML"), dfXMLUTF8);
    ds->First();
    ds->Delete();
    ASSERT_GT(ds->ChangeCount(), 0);
    SalvaDataSet(*ds);
    EXPECT_EQ(ds->ChangeCount(), 0);
    QFile f(dir.filePath("LISTA.XML"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The content is no longer XML although the name still ends that way, so a reader must go by
    // the content and not by the extension.
    EXPECT_TRUE(f.read(4) == QByteArray("\x96\x19\xe0\xbd", 4));
    TClientDataSet again;
    again.LoadFromFile(dir.filePath("LISTA.XML"));
    // Loading the file again shows that the deletion was merged and not just dropped from the
    // change log.
    EXPECT_EQ(again.RecordCount(), 1);
}

TEST(LeggiOpzioni, SetsTheCurrencyTextAndTheRoundingFlag)
{
    QTemporaryDir dir;
    const QString savedPath = SystemPath;
    SystemPath = dir.path();
    for (bool extended : {true, false}) {
        TClientDataSet opzioni;
        opzioni.FieldDefs.Add("STAMPAEUROESTESO", ftBoolean);
        opzioni.FieldDefs.Add("ARRIMMEURO", ftBoolean);
        opzioni.CreateDataSet();
        opzioni.Append();
        opzioni.FieldByName("STAMPAEUROESTESO")->SetAsBoolean(extended);
        // The two options always have opposite values, so reading one in place of the other would
        // fail.
        opzioni.FieldByName("ARRIMMEURO")->SetAsBoolean(!extended);
        opzioni.Post();
        opzioni.SaveToFile(dir.filePath("Opzioni.cds"));
        LeggiOpzioni();
        EXPECT_EQ(CurrencyString, extended ? QStringLiteral("Euro") : QStringLiteral("€"));
        EXPECT_EQ(ArrotondaImmobiliEuro, !extended);
    }
    // Lacks STAMPAEUROESTESO, and a missing option here is an error, unlike the missing USESKIN
    // that LeggiUseSkin() accepts.
    TClientDataSet incompleta;
    incompleta.FieldDefs.Add("ARRIMMEURO", ftBoolean);
    incompleta.CreateDataSet();
    incompleta.SaveToFile(dir.filePath("Opzioni.cds"));
    EXPECT_THROW(LeggiOpzioni(), EDatabaseError);
    SystemPath = savedPath;
}

TEST(LeggiUseSkin, TakesTheOptionAndIsTrueWhenTheTableOrTheFieldIsMissing)
{
    QTemporaryDir dir;
    const QString savedPath = SystemPath;
    SystemPath = dir.path();
    const auto write = [&](bool withField, bool value) {
        TClientDataSet opzioni;
        opzioni.FieldDefs.Add("ARRIMMEURO", ftBoolean);
        if (withField)
            opzioni.FieldDefs.Add("USESKIN", ftBoolean);
        opzioni.CreateDataSet();
        opzioni.Append();
        if (withField)
            opzioni.FieldByName("USESKIN")->SetAsBoolean(value);
        opzioni.Post();
        opzioni.SaveToFile(dir.filePath("opzioni.CDS"));
    };
    // The flag starts at false, so the true seen afterwards must come from the call.
    UseSkin = false;
    LeggiUseSkin();
    EXPECT_TRUE(UseSkin) << "no table";

    const struct {
        bool withField;
        bool value;
        bool expected;
    } cases[] = {{true, false, false}, {true, true, true}, {false, false, true}};
    for (const auto &c : cases) {
        write(c.withField, c.value);
        // Starting from the opposite value makes a reader that leaves the flag alone fail in every
        // case.
        UseSkin = !c.expected;
        LeggiUseSkin();
        EXPECT_EQ(UseSkin, c.expected) << c.withField << c.value;
    }

    // A damaged table raises its error and leaves the skin on.
    QFile damaged(dir.filePath("opzioni.CDS"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("<?xml version=\"1.0\"?><DATAPACKET");
    damaged.close();
    UseSkin = false;
    EXPECT_THROW(LeggiUseSkin(), EDatabaseError);
    EXPECT_TRUE(UseSkin);
    SystemPath = savedPath;
}

TEST(Visibilita, MapsTrueToAlwaysAndFalseToNever)
{
    EXPECT_EQ(Visibilita(true), ivAlways);
    EXPECT_EQ(Visibilita(false), ivNever);
}

TEST(VistaGrigliaAttiva, FindsTheGridThroughItsInPlaceEditor)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit;
    auto *grid = new QTableView;
    auto *second = new QTableView;
    QStandardItemModel model(2, 2);
    grid->setModel(&model);
    second->setModel(&model);
    layout->addWidget(other);
    layout->addWidget(grid);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    // Qt reports a focus widget for the active window only, so the window is made active before
    // the focus is moved.
    QApplication::setActiveWindow(&window);

    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(VistaGrigliaAttiva(), nullptr);
    EXPECT_FALSE(FocusInVistaGriglia());

    grid->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(VistaGrigliaAttiva(), grid);
    EXPECT_TRUE(FocusInVistaGriglia());
    EXPECT_TRUE(FocusInVistaGriglia(grid));
    EXPECT_FALSE(FocusInVistaGriglia(second));

    second->setCurrentIndex(model.index(0, 0));
    // Editing opens an editor inside the view and the focus goes to it. The assertion after this
    // makes sure that the view itself no longer has the focus, so the helper has to climb from the
    // editor to the view.
    second->edit(model.index(0, 0));
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), second);
    EXPECT_EQ(VistaGrigliaAttiva(), second);
    EXPECT_TRUE(FocusInVistaGriglia(second));
}

} // namespace
