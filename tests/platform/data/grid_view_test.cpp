// The grid over a dataset: cursor following, unfocusable cells, selected
// rows as bookmarks and the in-place editors of the declared columns.

#include "dataset_fixtures.h"

#include "platform/data/data_grid.h"
#include "platform/data/grid_delegate.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// IDUNICO, NOME, DIRITTO, DIVENDO, PREZZO (2 decimals), DATA, ATTIVA.
std::unique_ptr<TClientDataSet> makeSharesTable()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs.Add("IDUNICO", ftAutoInc);
    ds->FieldDefs.Add("NOME", ftWideString, 40);
    ds->FieldDefs.Add("DIRITTO", ftWideString, 20);
    ds->FieldDefs.Add("DIVENDO", ftInteger);
    // The 2 is the field's size, the decimals it keeps; the editor test below reads it back as two
    // decimals without the column saying so.
    ds->FieldDefs.Add("PREZZO", ftBCD, 2).Precision = 18;
    ds->FieldDefs.Add("DATA", ftDate);
    ds->FieldDefs.Add("ATTIVA", ftBoolean);
    ds->CreateDataSet();
    const QStringList names = {"Rossi Mario", "Bianchi Anna", "Verdi Luca", "Neri Sara"};
    for (int k = 0; k < names.size(); ++k) {
        // IDUNICO is left out because an ftAutoInc field gets its number from the dataset. The
        // rest follows from k, so a test can work out any cell: row 2 has DIVENDO 3, DATA
        // 17/06/2026 and ATTIVA true.
        ds->Append();
        ds->FieldByName("NOME")->SetAsString(names[k]);
        ds->FieldByName("DIRITTO")->SetAsString("PIENA PROPRIETA'");
        ds->FieldByName("DIVENDO")->SetAsInteger(k + 1);
        // The units are ten-thousandths: row 1 stores 2469000, which its editor shows as 246,90.
        ds->FieldByName("PREZZO")->SetAsDecimalUnits(1234500 * (k + 1));
        ds->FieldByName("DATA")->SetAsDate(QDate(2026, 6, 15 + k));
        ds->FieldByName("ATTIVA")->SetAsBoolean(k % 2 == 0);
        ds->Post();
    }
    // The loop ends on the last record. The cursor tests expect the grid to start on row 0, so the
    // table is handed over on its first record.
    ds->First();
    return ds;
}

// Adds a row at the end with only NOME and DIVENDO filled, enough to make the grid long. It leaves
// the cursor on the new record.
void appendListRowOfShares(TClientDataSet &ds, int k)
{
    ds.Append();
    ds.FieldByName("NOME")->SetAsString(QStringLiteral("Soggetto %1").arg(k));
    ds.FieldByName("DIVENDO")->SetAsInteger(k);
    ds.Post();
}

// The order of the returned list is the column order, and tests use it by number: NOME is column
// 1, the first that takes the cursor, and ATTIVA is column 6 and has to stay last for the
// read-only test.
std::vector<GridColumn> sharesColumns()
{
    GridColumn id = gridColumn("N.", "IDUNICO", 40);
    id.focusable = false;
    id.alignment = Qt::AlignCenter;
    GridColumn nome = gridColumn("Soggetto", "NOME", 160);
    GridColumn diritto = gridColumn("Diritto", "DIRITTO", 140);
    diritto.editor = GridEditor::PickList;
    // The empty first item is how a user clears the field. Items are picked by position in the
    // editor cases: 0 stores an empty text, 3 stores USUFRUTTO.
    diritto.items = {"", "PIENA PROPRIETA'", "NUDA PROPRIETA'", "USUFRUTTO"};
    GridColumn divendo = gridColumn("Dividendo", "DIVENDO", 80);
    divendo.editor = GridEditor::Number;
    // A lower value is raised to this one by the editor, so entering 0 stores 1.
    divendo.minimum = 1;
    GridColumn prezzo = gridColumn("Prezzo", "PREZZO", 100);
    prezzo.editor = GridEditor::Number;
    GridColumn data = gridColumn("Data", "DATA", 100);
    data.editor = GridEditor::Date;
    GridColumn attiva = gridColumn("Attiva", "ATTIVA", 60);
    attiva.editor = GridEditor::CheckBox;
    return {id, nome, diritto, divendo, prezzo, data, attiva};
}

struct Grid {
    // Declared before the grid on purpose: members are destroyed in reverse order, so the dataset
    // outlives the grid that was given a raw pointer to it.
    std::unique_ptr<TClientDataSet> ds = makeSharesTable();
    DataGrid grid;
    Grid()
    {
        grid.setColumns(sharesColumns());
        grid.setDataSet(ds.get());
        grid.resize(720, 200);
    }
    // Rows count from 0 while RecNo counts from 1, so cell(1, ...) belongs to record 2. The column
    // is looked up by field name at each call, so an index should be fetched again after the
    // columns are replaced.
    QModelIndex cell(int row, const char *field) const
    {
        return grid.dataModel()->index(row, grid.dataModel()->columnOf(field));
    }
};

TEST(DataGrid, TheCurrentRowAndTheCursorFollowEachOther)
{
    Grid g;
    // The tester listens to the model's signals and aborts the run at the first inconsistent
    // insert, removal or move, so each step below also checks the model itself.
    QAbstractItemModelTester tester(g.grid.dataModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(g.grid.currentIndex().row(), 0);
    // The cursor lands on the first focusable column.
    EXPECT_EQ(g.grid.currentIndex().column(), 1);
    // From here the two directions are tried in turn: the dataset moves and the grid follows, then
    // the grid moves and the dataset follows, row 1 becoming record 2.
    g.ds->Last();
    EXPECT_EQ(g.grid.currentIndex().row(), 3);
    g.grid.setCurrentIndex(g.cell(1, "NOME"));
    EXPECT_EQ(g.ds->RecNo(), 2);
    EXPECT_EQ(g.ds->FieldByName("NOME")->AsString(), QStringLiteral("Bianchi Anna"));

    // Leaving a new record posts it; under an index the rows move, and
    // the cursor still lands on the row that was chosen.
    g.ds->SetIndexFieldNames("NOME"); // Bianchi, Neri, Rossi, Verdi
    // Insert places the new record before the current one, so going to the first row makes the
    // pending record row 0 and pushes the four others down by one.
    g.ds->First();
    g.ds->Insert();
    g.ds->FieldByName("NOME")->SetAsString("Zanetti Ugo");
    EXPECT_EQ(g.grid.currentIndex().row(), 0);
    g.grid.setCurrentIndex(g.cell(3, "NOME")); // Rossi, before the post
    EXPECT_EQ(g.ds->State(), dsBrowse);
    EXPECT_EQ(g.ds->FieldByName("NOME")->AsString(), QStringLiteral("Rossi Mario"));
    // Zanetti sorts last once posted, so the rows above Rossi shrink from three to two and its row
    // goes from 3 to 2. A cursor kept by row number would have ended on Verdi.
    EXPECT_EQ(g.grid.currentIndex().row(), 2);
    EXPECT_EQ(g.grid.currentIndex().data().toString(), QStringLiteral("Rossi Mario"));

    // A new record the dataset refuses to post keeps the cursor on it;
    // one left untouched is dropped.
    g.ds->FieldByName("NOME")->Required = true;
    // The five posted rows take 0 to 4, so the pending record is row 5. Writing DIVENDO makes it a
    // touched record, which leaving has to post, and NOME is still blank.
    g.ds->Append();
    g.ds->FieldByName("DIVENDO")->SetAsInteger(1);
    QString refused;
    // The refusal arrives as a signal with the dataset's message, not as an exception out of
    // setCurrentIndex.
    QObject::connect(&g.grid, &DataGrid::editRefused, [&](const QString &m) { refused = m; });
    g.grid.setCurrentIndex(g.cell(0, "NOME"));
    EXPECT_EQ(refused, QStringLiteral("Il campo 'NOME' deve avere un valore"));
    EXPECT_EQ(g.ds->State(), dsInsert);
    EXPECT_EQ(g.grid.currentIndex().row(), 5);
    // The refused record is still being inserted, so it has to be cancelled before the untouched
    // case can start.
    g.ds->Cancel();
    g.ds->Append();
    // Nothing was written, so leaving drops the record without trying to post it; the Required
    // check on NOME does not come into play and five rows remain.
    g.grid.setCurrentIndex(g.cell(1, "NOME"));
    EXPECT_EQ(g.ds->State(), dsBrowse);
    EXPECT_EQ(g.grid.dataModel()->rowCount(), 5);
    EXPECT_EQ(g.ds->RecNo(), 2);
}

TEST(DataGrid, TheCellCursorPassesOverUnfocusableCells)
{
    Grid g;
    g.grid.show();
    g.grid.setCurrentIndex(g.cell(2, "NOME"));
    QTest::keyClick(&g.grid, Qt::Key_Left); // IDUNICO is to its left: stays
    EXPECT_EQ(g.grid.currentIndex(), g.cell(2, "NOME"));
    // Home goes to the first focusable cell of the row, not to column 0, so from NOME it stays
    // put.
    QTest::keyClick(&g.grid, Qt::Key_Home);
    EXPECT_EQ(g.grid.currentIndex(), g.cell(2, "NOME"));
    QTest::keyClick(&g.grid, Qt::Key_Right);
    EXPECT_EQ(g.grid.currentIndex(), g.cell(2, "DIRITTO"));
    // Down keeps the column and moves the dataset along: row 3 is record 4.
    QTest::keyClick(&g.grid, Qt::Key_Down);
    EXPECT_EQ(g.grid.currentIndex(), g.cell(3, "DIRITTO"));
    EXPECT_EQ(g.ds->RecNo(), 4);
    // Asking for a cell that cannot take the focus still changes the row; only the column is
    // replaced by the nearest one allowed, NOME.
    g.grid.setCurrentIndex(g.cell(1, "IDUNICO"));
    EXPECT_EQ(g.grid.currentIndex(), g.cell(1, "NOME"));
    EXPECT_EQ(g.ds->RecNo(), 2);
    // Ctrl+Home and Ctrl+End go to the first and the last row.
    g.grid.setCurrentIndex(g.cell(2, "DIRITTO"));
    // Starting from DIRITTO shows that the column changes as well as the row.
    QTest::keyClick(&g.grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(g.grid.currentIndex(), g.cell(0, "NOME"));
    EXPECT_EQ(g.ds->RecNo(), 1);
    QTest::keyClick(&g.grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g.grid.currentIndex().row(), g.ds->RecordCount() - 1);
    EXPECT_EQ(g.ds->RecNo(), g.ds->RecordCount());
}

TEST(DataGrid, APostKeepsTheScrollPositionAndTheCurrentCell)
{
    // With 60 rows added to the first four, the 64 rows cannot fit in a grid 200 pixels high, so
    // there is something to scroll.
    Grid g;
    for (int k = 0; k < 60; ++k)
        appendListRowOfShares(*g.ds, k);
    g.grid.show();
    // The pending layout has to run first, otherwise the scroll bar may not have its range yet.
    QApplication::processEvents();
    g.grid.setCurrentIndex(g.cell(50, "DIVENDO"));
    g.grid.scrollTo(g.cell(50, "DIVENDO"), QAbstractItemView::PositionAtTop);
    const int scrolled = g.grid.verticalScrollBar()->value();
    // At position 0 the comparison at the end would pass even if a post threw the view back to the
    // top, so the test stops here.
    ASSERT_GT(scrolled, 0);
    // Row 50 was appended with k = 46 and held 46, so the 7 read at the end can only come from
    // this write.
    EXPECT_TRUE(g.grid.dataModel()->setData(g.cell(50, "DIVENDO"), 7));
    // Record 52 is row 51, just below the current cell. It is edited and posted through the
    // dataset alone, then the cursor goes back to record 51, which is row 50.
    g.ds->SetRecNo(52);
    g.ds->Edit();
    g.ds->FieldByName("NOME")->SetAsString("Altro");
    g.ds->Post();
    g.ds->SetRecNo(51);
    // Gives any delayed layout or scrolling its chance to happen before the position is compared.
    QApplication::processEvents();
    EXPECT_EQ(g.grid.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(g.grid.currentIndex(), g.cell(50, "DIVENDO"));
    EXPECT_EQ(g.grid.currentIndex().data().toString(), QStringLiteral("7"));
}

TEST(DataGrid, SelectedRowsReadAsBookmarksInTheDataSetsOrder)
{
    Grid g;
    g.grid.setMultiSelect(true);
    auto *selection = g.grid.selectionModel();
    // Drops whatever the current row has already selected, so only the rows chosen below count.
    selection->clearSelection();
    // Chosen from the bottom up, so that a result in order of selection would give Neri before
    // Bianchi and fail.
    for (int row : {3, 1})
        selection->select(g.cell(row, "NOME"),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    g.ds->Append(); // the new record has no bookmark yet
    selection->select(g.cell(4, "NOME"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Taken while the insert is pending: three rows are selected, and the unposted one is left
    // out, hence two bookmarks.
    const QList<TBookmark> marks = g.grid.selectedBookmarks();
    g.ds->Cancel();
    ASSERT_EQ(marks.size(), 2);
    QStringList names;
    for (const TBookmark &mark : marks) {
        g.ds->GotoBookmark(mark);
        names << g.ds->FieldByName("NOME")->AsString();
    }
    EXPECT_EQ(names, QStringList({"Bianchi Anna", "Neri Sara"}));
    selection->clearSelection();
    EXPECT_TRUE(g.grid.selectedBookmarks().isEmpty());
}

// Opens the cell's editor, lets `type` work it and stores what it holds.
QWidget *editCell(Grid &g, const QModelIndex &index, const std::function<void(QWidget *)> &type)
{
    // Calls the delegate's steps directly, in the order a view uses them: create, fill from the
    // model, change, write back. The editor is filled before `type` runs, so `type` can check the
    // starting value.
    QStyleOptionViewItem option;
    QAbstractItemDelegate *delegate = g.grid.itemDelegate();
    // The grid becomes the editor's parent and deletes it with itself; callers get the pointer
    // only to look at. A null here means the cell has no editor widget.
    QWidget *editor = delegate->createEditor(&g.grid, option, index);
    if (!editor)
        return nullptr;
    delegate->setEditorData(editor, index);
    type(editor);
    delegate->setModelData(editor, g.grid.dataModel(), index);
    return editor;
}

// One editor trial: `type` checks and changes the editor opened on `field` at the zero-based
// `row`, and `stored` is what AsString must then give.
struct EditorCase {
    const char *field;
    int row;
    std::function<void(QWidget *)> type;
    QString stored; // the field's text afterwards
};

class GridEditors : public testing::TestWithParam<EditorCase>
{
};

TEST_P(GridEditors, StoreWhatTheyAllow)
{
    // Each case gets its own table and grid, so an edit cannot leak into the next one.
    Grid g;
    const EditorCase &c = GetParam();
    QWidget *editor = editCell(g, g.cell(c.row, c.field), c.type);
    ASSERT_NE(editor, nullptr);
    // Writing the editor back also posts the record; nothing is left in edit.
    EXPECT_EQ(g.ds->State(), dsBrowse);
    // Fields read the current record, so the cursor is put on the edited row first.
    g.ds->SetRecNo(c.row + 1);
    EXPECT_EQ(g.ds->FieldByName(c.field)->AsString(), c.stored);
}

// Wraps a handler for one widget class as the plain QWidget handler that EditorCase holds. W has
// to be written out, since it cannot be deduced from a lambda. The handler is captured by copy
// because the wrapper outlives this call.
template <class W> std::function<void(QWidget *)> as(std::function<void(W *)> fn)
{
    return [fn](QWidget *w) {
        // Gives null when the delegate made another kind of widget, which fails the case. The
        // assertion leaves only this lambda, so the caller still writes the editor back.
        W *typed = qobject_cast<W *>(w);
        ASSERT_NE(typed, nullptr);
        fn(typed);
    };
}

INSTANTIATE_TEST_SUITE_P(
    DataGrid, GridEditors,
    testing::Values(
        // A drop-down list shows the field's value and offers only its items.
        EditorCase{"DIRITTO", 0, as<QComboBox>([](QComboBox *combo) {
                       EXPECT_FALSE(combo->isEditable());
                       EXPECT_EQ(combo->currentText(), QStringLiteral("PIENA PROPRIETA'"));
                       EXPECT_EQ(combo->count(), 4);
                       combo->setCurrentIndex(3);
                   }),
                   "USUFRUTTO"},
        EditorCase{"DIRITTO", 1, as<QComboBox>([](QComboBox *combo) { combo->setCurrentIndex(0); }),
                   ""},
        // A number has no spin buttons and never goes below its minimum.
        EditorCase{"DIVENDO", 2, as<QDoubleSpinBox>([](QDoubleSpinBox *n) {
                       EXPECT_EQ(n->buttonSymbols(), QAbstractSpinBox::NoButtons);
                       // The decimals follow the field, and an integer field has none.
                       EXPECT_EQ(n->decimals(), 0);
                       EXPECT_EQ(n->value(), 3.0);
                       // The spin box raises 0 to its minimum of 1 at once, and that is what gets
                       // stored.
                       n->setValue(0);
                   }),
                   "1"},
        EditorCase{"DIVENDO", 0, as<QDoubleSpinBox>([](QDoubleSpinBox *n) {
                       // Setting the text of the inner line edit stands for typing; interpretText
                       // then turns it into the value, as happens when typing is finished.
                       n->findChild<QLineEdit *>()->setText(QStringLiteral("12"));
                       n->interpretText();
                   }),
                   "12"},
        // A decimal field keeps its decimals, typed the Italian way.
        EditorCase{"PREZZO", 1, as<QDoubleSpinBox>([](QDoubleSpinBox *n) {
                       EXPECT_EQ(n->decimals(), 2);
                       // Row 1 holds 1234500 * 2 = 2469000 units, which is 246,90.
                       EXPECT_EQ(n->text(), QStringLiteral("246,90"));
                       n->findChild<QLineEdit *>()->setText(QStringLiteral("1234,56"));
                       n->interpretText();
                   }),
                   "1234,56"},
        // A date with its calendar; an emptied date stores no date.
        EditorCase{"DATA", 0, as<QDateEdit>([](QDateEdit *d) {
                       EXPECT_TRUE(d->calendarPopup());
                       EXPECT_EQ(d->text(), QStringLiteral("15/06/2026"));
                       d->setDate(QDate(2027, 1, 31));
                   }),
                   "31/01/2027"},
        EditorCase{"DATA", 3, as<QDateEdit>([](QDateEdit *d) { d->setDate(d->minimumDate()); }),
                   ""},
        // A text no longer than the field.
        EditorCase{"NOME", 0, as<QLineEdit>([](QLineEdit *line) {
                       // The limit is the size given to NOME in the field definitions.
                       EXPECT_EQ(line->maxLength(), 40);
                       line->setText(QStringLiteral("Rossi Maria"));
                   }),
                   "Rossi Maria"}),
    [](const testing::TestParamInfo<EditorCase> &info) {
        // Test names must be unique and a field appears in several cases, so the position in the
        // list is added: DIRITTO0, DIRITTO1, DIVENDO2.
        return std::string(info.param.field) + std::to_string(info.index);
    });

TEST(DataGrid, ACheckBoxCellTogglesInPlaceUnlessReadOnly)
{
    Grid g;
    const QModelIndex cell = g.cell(0, "ATTIVA");
    QStyleOptionViewItem option;
    // No view prepares the option here, so the cell's rectangle is filled in by hand.
    option.rect = g.grid.visualRect(cell);
    // The box is drawn in the cell and handled by editorEvent, so no widget is opened.
    EXPECT_EQ(g.grid.itemDelegate()->createEditor(&g.grid, option, cell), nullptr);
    // Without display text the cell shows the box alone, not a word for the boolean beside it.
    EXPECT_FALSE(cell.data(Qt::DisplayRole).isValid());
    EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Returning true means the key was used; the new value is written and posted in the same step.
    EXPECT_TRUE(g.grid.itemDelegate()->editorEvent(&space, g.grid.dataModel(), option, cell));
    EXPECT_FALSE(g.ds->FieldByName("ATTIVA")->AsBoolean());
    EXPECT_EQ(g.ds->State(), dsBrowse);

    std::vector<GridColumn> columns = sharesColumns();
    // ATTIVA is the last column declared, so back() is the one to lock.
    columns.back().readOnly = true;
    g.grid.setColumns(columns);
    // Fetched again because setColumns has replaced the columns the first index belonged to.
    const QModelIndex locked = g.cell(0, "ATTIVA");
    EXPECT_FALSE(g.grid.itemDelegate()->editorEvent(&space, g.grid.dataModel(), option, locked));
    // The first toggle left the value false, so a second one getting through would show as true.
    EXPECT_FALSE(g.ds->FieldByName("ATTIVA")->AsBoolean());
}

TEST(DataGrid, DeclaredWidthsAndAPicture)
{
    Grid g;
    EXPECT_EQ(g.grid.columnWidth(1), 160);
    EXPECT_EQ(g.grid.columnWidth(6), 60);
    g.grid.show();
    QApplication::processEvents();
    EXPECT_GT(g.grid.horizontalHeader()->height(), 0);
    // The picture is saved only when this variable holds a file path, so a normal run writes
    // nothing.
    const QString shot = qEnvironmentVariable("LANTICA_GRID_SHOT");
    if (!shot.isEmpty())
        g.grid.grab().save(shot);
}

} // namespace

// The text of an empty grid is painted only while it has no row.
TEST(DataGridEmptyText, PaintedOnlyWithoutRows)
{
    // Declared before the grid, which keeps a pointer to it, so that it is destroyed after it.
    TClientDataSet ds;
    ds.FieldDefs.Add("NOME", ftString, 20);
    ds.CreateDataSet();
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.resize(400, 200);
    const auto dipinta = [&grid] {
        QImage image(grid.viewport()->size(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels; without a fixed background two equal paintings
        // could compare as different.
        image.fill(Qt::white);
        grid.viewport()->render(&image);
        return image;
    };
    // Painted before the text is set, as the reference for an empty grid with nothing written on
    // it.
    const QImage senza = dipinta();
    grid.setEmptyText("Nessun record inserito.");
    const QImage con = dipinta();
    EXPECT_NE(senza, con);
    ds.Append();
    ds.FieldByName("NOME")->SetAsString("x");
    ds.Post();
    grid.setEmptyText("Nessun record inserito.");
    // Both pictures compared here contain the row and differ only in whether the text is set.
    // Comparing with the earlier ones would find the row itself.
    const QImage conRiga = dipinta();
    grid.setEmptyText(QString());
    EXPECT_EQ(conRiga, dipinta());
}
