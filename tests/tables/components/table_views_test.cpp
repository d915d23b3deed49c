// An engine table in the views of the dataset layer: the item model and an
// editor binder, offscreen.

#include "components_fixture.h"

#include "platform/data/dataset_model.h"
#include "platform/data/field_binder.h"

#include <QLineEdit>
#include <QTableView>

namespace components_testing
{
namespace
{

using TableViewsTest = ComponentsTest;

// Puts an engine table behind the item model and counts records read, to show that painting does
// not go back to the table for each cell. Row numbers in the model start from zero.
TEST_F(TableViewsTest, AGridShowsAndEditsAnEngineTableReadingEachPaintedRowOnce)
{
    MakeTable(Folder(), "RIGHE",
              {{"ID", storage::ftInteger, 0, storage::fstAutoInc},
               {"TESTO", storage::ftString, 20},
               {"IMPORTO", storage::ftBcd, 0, 0, 2}},
              {1});
    auto table = Table("RIGHE");
    table->Open();
    // Controls stay disabled while 200 rows are posted and are enabled again before the model is
    // built; the two calls must stay paired.
    table->DisableControls();
    for (int i = 1; i <= 200; ++i) {
        table->Append();
        table->FieldByName("TESTO")->SetAsString(QString::fromUtf8("riga %1 è").arg(i));
        table->FieldByName("IMPORTO")->SetAsDecimalUnits(i * 100);
        table->Post();
    }
    table->EnableControls();
    table->First();

    DataSetModel model(table.get());
    ASSERT_EQ(model.rowCount(), 200);
    ASSERT_EQ(model.columnCount(), 3);
    // The loops below ask for 40 rows by 3 columns by 2 roles, twice, which is 480 calls. The
    // count may grow by only 40, one read for each row.
    const int64_t before = table->RecordsRead();
    // A grid paints forty rows, several roles and columns each, twice.
    for (int pass = 0; pass < 2; ++pass)
        for (int row = 100; row < 140; ++row)
            for (int column = 0; column < 3; ++column) {
                model.data(model.index(row, column), Qt::DisplayRole);
                model.data(model.index(row, column), Qt::EditRole);
            }
    EXPECT_EQ(table->RecordsRead() - before, 40);
    EXPECT_EQ(model.data(model.index(119, 1)).toString(), QString::fromUtf8("riga 120 è"));
    EXPECT_EQ(model.data(model.index(119, 0)).toInt(), 120);

    // Row 4 is the record with ID 5. setData edits and posts in one step, so the dataset is back
    // in browse state and a second dataset finds the new text.
    ASSERT_TRUE(model.setData(model.index(4, 1), QString::fromUtf8("quinta è")));
    EXPECT_EQ(table->State(), dsBrowse);
    auto other = Table("RIGHE");
    other->Open();
    ASSERT_TRUE(other->Locate("ID", 5));
    EXPECT_EQ(other->FieldByName("TESTO")->AsString(), QString::fromUtf8("quinta è"));

    QTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    view.grab();
    EXPECT_GT(table->RecordsRead(), before);
}

// The model is never told to reload: its row count and cells must follow the other dataset's
// append and delete.
TEST_F(TableViewsTest, AGridFollowsPostsMadeThroughAnotherDataset)
{
    MakePartyTable(Folder());
    auto shown = Table("ZEPRA_COPY_SOGGETTI");
    shown->Open();
    shown->Last();
    DataSetModel model(shown.get());
    ASSERT_EQ(model.rowCount(), 3);
    auto other = Table("ZEPRA_COPY_SOGGETTI");
    other->Open();
    other->Append();
    other->FieldByName("IDSOGGETTO")->SetAsInteger(4);
    other->FieldByName("COGNOME")->SetAsString("Neri");
    other->Post();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "Neri");
    // The grid's current row stays where it was.
    EXPECT_EQ(shown->FieldByName("COGNOME")->AsString(), "Verdi");
    // Deleting the first row moves the current one up by one place, yet the dataset must stay on
    // the record "Verdi" and not on its old position.
    other->First();
    other->Delete();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(shown->FieldByName("COGNOME")->AsString(), "Verdi");
}

TEST_F(TableViewsTest, AnEditorBinderWritesTheCurrentRow)
{
    MakePartyTable(Folder());
    auto table = Table("ZEPRA_COPY_SOGGETTI");
    table->Open();
    table->First();
    table->Next();
    QLineEdit editor;
    FieldBinder binder(&editor, table->FieldByName("COGNOME"));
    EXPECT_EQ(editor.text(), QString::fromUtf8("Città"));
    // Changing the editor's text is enough to put the dataset in edit state; Post then stores it,
    // and moving on loads the next row's value into the editor.
    editor.setText("Bianchi");
    EXPECT_EQ(table->State(), dsEdit);
    table->Post();
    table->Next();
    EXPECT_EQ(editor.text(), "Verdi");
    // Opened again, the table must give the edited name for party 2, so the text reached storage
    // and not just the buffer.
    table->Close();
    table->Open();
    ASSERT_TRUE(table->Locate("IDSOGGETTO", 2));
    EXPECT_EQ(table->FieldByName("COGNOME")->AsString(), "Bianchi");
}

} // namespace
} // namespace components_testing
