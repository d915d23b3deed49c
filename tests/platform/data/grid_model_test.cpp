// The item model follows posts, inserts and deletes row by row, so views
// keep their selection and current cell.

#include "dataset_fixtures.h"

#include "platform/data/dataset_model.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace
{

// Rossi, Bianchi, Verdi, Neri shown by name.
std::unique_ptr<TClientDataSet> makeNamedTable()
{
    // The index on NOME shows the rows as Bianchi, Neri, Rossi, Verdi whatever the order of
    // appending. All four pass the filter at first; the cases below use a TIPO of 5 or more to
    // make a row disappear.
    auto ds = makeListTable();
    for (const char *name : {"Rossi", "Bianchi", "Verdi", "Neri"})
        appendListRow(*ds, 0, 0, QString::fromLatin1(name));
    ds->SetIndexFieldNames(QStringLiteral("NOME"));
    ds->SetFilter(QStringLiteral("TIPO < 5"));
    ds->SetFiltered(true);
    ds->First();
    return ds;
}

// Reads the names through the model, as a view would, so the result can be set against what the
// dataset itself lists.
QStringList shownNames(const DataSetModel &model)
{
    QStringList names;
    const int nome = model.columnOf(QStringLiteral("NOME"));
    for (int r = 0; r < model.rowCount(); ++r)
        names << model.index(r, nome).data().toString();
    return names;
}

QStringList selectedNames(const QItemSelectionModel &selection, const DataSetModel &model)
{
    QStringList names;
    const int nome = model.columnOf(QStringLiteral("NOME"));
    for (const QModelIndex &index : selection.selectedRows(nome))
        names << index.data().toString();
    // The selection model gives its rows in the order of its ranges, not by position, so the names
    // are sorted and the expected lists are alphabetical.
    names.sort();
    return names;
}

void goTo(TClientDataSet &ds, const char *name)
{
    // In a helper, ASSERT_TRUE leaves only the helper: a name that is not found is recorded as a
    // failure, but the calling test goes on from the row it was on.
    ASSERT_TRUE(ds.Locate(QStringLiteral("NOME"), QString::fromLatin1(name)));
}

// One change and the state expected after it. The change receives the cursor to work on, so the
// same case serves for the model's own dataset and for a clone.
struct RowCase {
    const char *what;
    std::function<void(TClientDataSet &)> change;
    QStringList shown;
    QStringList selected; // Neri and Verdi were, wherever they went
};

// Each change made on the model's own cursor, and through a clone of it.
class ModelRowChanges : public testing::TestWithParam<std::tuple<RowCase, bool>>
{
};

TEST_P(ModelRowChanges, TouchOnlyTheirRowsAndKeepTheSelection)
{
    auto ds = makeNamedTable();
    DataSetModel model(ds.get());
    // The tester checks the model's signals and indexes against Qt's rules while the rows change,
    // and in Fatal mode it ends the run at the first breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QItemSelectionModel selection(&model);
    const int nome = model.columnOf(QStringLiteral("NOME"));
    // Bianchi, Neri, Rossi, Verdi: Neri and Verdi selected, Rossi's name current.
    selection.select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.select(model.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current cell without touching the two selected rows.
    selection.setCurrentIndex(model.index(2, nome), QItemSelectionModel::NoUpdate);
    // A reset would clear the selection and the current cell, so the changes must reach views as
    // single inserts, removals, moves or updates.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    const auto &[c, throughClone] = GetParam();
    if (throughClone) {
        // The clone has its own cursor on the same records. It is gone before the checks below,
        // which look only at the original dataset and its model.
        TClientDataSet clone;
        clone.CloneCursor(ds.get(), false);
        c.change(clone);
    } else {
        c.change(*ds);
    }

    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(shownNames(model), c.shown);
    EXPECT_EQ(selectedNames(selection, model), c.selected);
    // The case that deletes Rossi leaves no such row to stay current, so there the check is
    // skipped.
    if (c.shown.contains(QStringLiteral("Rossi"))) {
        EXPECT_EQ(selection.currentIndex().data().toString(), QStringLiteral("Rossi"));
        EXPECT_EQ(selection.currentIndex().column(), nome);
    }
    // RecNo counts from 1 and model rows from 0.
    EXPECT_EQ(model.currentRow(), ds->RecNo() - 1);
    EXPECT_EQ(columnOf(*ds, "NOME"), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    DataSetModel, ModelRowChanges,
    testing::Combine(testing::Values(RowCase{"an edit in place",
                            [](TClientDataSet &ds) {
                                goTo(ds, "Rossi");
                                ds.Edit();
                                // TIPO 3 still passes the filter and is not part of the index, so
                                // the row keeps its place and only its data changes.
                                ds.FieldByName("TIPO")->SetAsInteger(3);
                                ds.Post();
                            },
                            {"Bianchi", "Neri", "Rossi", "Verdi"},
                            {"Neri", "Verdi"}},
                    RowCase{"an edit that moves its row down",
                            [](TClientDataSet &ds) {
                                goTo(ds, "Bianchi");
                                ds.Edit();
                                // The row goes from first to last, and the selected rows Neri and
                                // Verdi each move up by one.
                                ds.FieldByName("NOME")->SetAsString("Zanetti");
                                ds.Post();
                            },
                            {"Neri", "Rossi", "Verdi", "Zanetti"},
                            {"Neri", "Verdi"}},
                    RowCase{"an edit that moves its row up",
                            [](TClientDataSet &ds) {
                                goTo(ds, "Verdi");
                                ds.Edit();
                                // Here the moving row is itself selected. The selection follows
                                // the record from row 3 to row 0, so the name expected is Amato.
                                ds.FieldByName("NOME")->SetAsString("Amato");
                                ds.Post();
                            },
                            {"Amato", "Bianchi", "Neri", "Rossi"},
                            {"Amato", "Neri"}},
                    RowCase{"an edit the filter hides",
                            [](TClientDataSet &ds) {
                                goTo(ds, "Bianchi");
                                ds.Edit();
                                // The posted 9 fails the filter, so the row is removed from the
                                // model although the record still exists.
                                ds.FieldByName("TIPO")->SetAsInteger(9);
                                ds.Post();
                            },
                            {"Neri", "Rossi", "Verdi"},
                            {"Neri", "Verdi"}},
                    RowCase{"an append",
                            [](TClientDataSet &ds) { appendListRow(ds, 0, 0, "Gialli"); },
                            {"Bianchi", "Gialli", "Neri", "Rossi", "Verdi"},
                            {"Neri", "Verdi"}},
                    RowCase{"an insert before the current row",
                            [](TClientDataSet &ds) {
                                goTo(ds, "Neri");
                                // The new record opens at Neri's place, row 1, but once posted it
                                // sorts last, so its row has to move from the pending place to the
                                // one the index gives.
                                ds.Insert();
                                ds.FieldByName("TIPO")->SetAsInteger(0);
                                ds.FieldByName("NOME")->SetAsString("Viola");
                                ds.Post();
                            },
                            {"Bianchi", "Neri", "Rossi", "Verdi", "Viola"},
                            {"Neri", "Verdi"}},
                    RowCase{"an insert the filter hides",
                            [](TClientDataSet &ds) { appendListRow(ds, 0, 0, "Gialli", 7); },
                            {"Bianchi", "Neri", "Rossi", "Verdi"},
                            {"Neri", "Verdi"}},
                    RowCase{"a cancelled insert",
                            [](TClientDataSet &ds) {
                                ds.Append();
                                // The pending row appears and is taken away again, and nothing of
                                // it may stay in the model.
                                ds.FieldByName("NOME")->SetAsString("Gialli");
                                ds.Cancel();
                            },
                            {"Bianchi", "Neri", "Rossi", "Verdi"},
                            {"Neri", "Verdi"}},
                    RowCase{"a cancelled edit",
                            [](TClientDataSet &ds) {
                                goTo(ds, "Neri");
                                ds.Edit();
                                // The typed name would sort last, but the index sees only posted
                                // values, so the row does not move and Cancel brings the old text
                                // back.
                                ds.FieldByName("NOME")->SetAsString("Zanetti");
                                ds.Cancel();
                            },
                            {"Bianchi", "Neri", "Rossi", "Verdi"},
                            {"Neri", "Verdi"}},
                    RowCase{"a delete",
                            [](TClientDataSet &ds) {
                                goTo(ds, "Rossi");
                                // The deleted row is the one holding the view's current cell; the
                                // two selected rows on either side of it must stay selected.
                                ds.Delete();
                            },
                            {"Bianchi", "Neri", "Verdi"},
                            {"Neri", "Verdi"}},
                    RowCase{"a delete of the last row",
                            [](TClientDataSet &ds) {
                                goTo(ds, "Verdi");
                                // Verdi is last and also selected, so its removal leaves Neri as
                                // the only selected row.
                                ds.Delete();
                            },
                            {"Bianchi", "Neri", "Rossi"},
                            {"Neri"}}),
                     testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<RowCase, bool>> &info) {
        // Test names may not contain blanks, so only letters and digits are kept: "an edit in
        // place" becomes aneditinplace. The suffix keeps the two runs of each case apart, as names
        // must be unique.
        std::string name;
        for (const char *c = std::get<0>(info.param).what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name + (std::get<1>(info.param) ? "ThroughAClone" : "");
    });

TEST(DataSetModel, TheRecordBeingInsertedIsARowOfItsOwn)
{
    auto ds = makeNamedTable();
    DataSetModel model(ds.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy current(&model, &DataSetModel::currentRowChanged);
    const int nome = model.columnOf(QStringLiteral("NOME"));

    goTo(*ds, "Neri"); // row 1
    // The pending record takes row 1 and pushes Neri to row 2. It has no place among the dataset's
    // rows yet, so dataSetRow gives -1 for it.
    ds->Insert();
    ds->FieldByName("TIPO")->SetAsInteger(1);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.currentRow(), 1);
    EXPECT_EQ(current.last().at(0).toInt(), 1);
    EXPECT_EQ(model.dataSetRow(1), -1);
    EXPECT_EQ(model.index(2, nome).data().toString(), QStringLiteral("Neri"));
    // The spy starts after the row was inserted and TIPO was set, so the single signal comes from
    // typing the name and concerns the pending row.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ds->FieldByName("NOME")->SetAsString(QStringLiteral("Carli"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(model.index(1, nome).data().toString(), QStringLiteral("Carli"));

    // Typing into the new row through the model keeps it unposted.
    EXPECT_TRUE(model.setData(model.index(1, model.columnOf("ORDINE")), 4));
    EXPECT_EQ(ds->State(), dsInsert);
    // Carli sorts between Bianchi and Neri, which is where the pending row already stood, so the
    // current row stays 1.
    ds->Post();
    EXPECT_EQ(shownNames(model), QStringList({"Bianchi", "Carli", "Neri", "Rossi", "Verdi"}));
    EXPECT_EQ(model.currentRow(), 1);
    EXPECT_EQ(ds->FieldByName("ORDINE")->AsInteger(), 4);

    // Editing another row stores the new record first; it sorts before the
    // edited row, which is still the one edited.
    goTo(*ds, "Bianchi");
    // Inserted at Bianchi's place, the pending record is row 0 and Carli is row 2.
    ds->Insert();
    ds->FieldByName("TIPO")->SetAsInteger(1);
    ds->FieldByName("NOME")->SetAsString(QStringLiteral("Amato"));
    ASSERT_EQ(model.index(2, nome).data().toString(), QStringLiteral("Carli"));
    // Writing to another row posts Amato first, which can move rows. The model must still reach
    // the record that the index named, so the cursor is checked to be on Carli with its new TIPO.
    EXPECT_TRUE(model.setData(model.index(2, model.columnOf("TIPO")), 2));
    EXPECT_EQ(ds->FieldByName("NOME")->AsString(), QStringLiteral("Carli"));
    EXPECT_EQ(ds->FieldByName("TIPO")->AsInteger(), 2);
    EXPECT_EQ(shownNames(model),
              QStringList({"Amato", "Bianchi", "Carli", "Neri", "Rossi", "Verdi"}));

    // The row being edited shows the edit buffer before it is posted.
    goTo(*ds, "Rossi");
    ds->Edit();
    ds->FieldByName("NOME")->SetAsString(QStringLiteral("Rosi"));
    // With Amato and Carli stored, Rossi is the fifth row, index 4.
    EXPECT_EQ(model.index(4, nome).data().toString(), QStringLiteral("Rosi"));
    ds->Cancel();
    EXPECT_EQ(model.index(4, nome).data().toString(), QStringLiteral("Rossi"));
}

TEST(DataSetModel, ChangesMadeWithControlsDisabledShowOnceAtTheEnd)
{
    auto ds = makeNamedTable();
    DataSetModel model(ds.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // While controls are disabled the model is not told of the single changes. EnableControls then
    // makes up for them with one reset, where ordinary changes cause none.
    ds->DisableControls();
    appendListRow(*ds, 0, 0, QStringLiteral("Gialli"));
    goTo(*ds, "Rossi");
    ds->Delete();
    // This append is still open when controls come back. Four posted rows remain after one was
    // added and one deleted, and the pending one makes five, current at index 4.
    ds->Append();
    ds->EnableControls();
    EXPECT_EQ(resets.count(), 1);
    // The pending append is the last row.
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.currentRow(), 4);
    // Dropping the pending row leaves the posted ones in index order, with Gialli in and Rossi
    // gone.
    ds->Cancel();
    EXPECT_EQ(shownNames(model), QStringList({"Bianchi", "Gialli", "Neri", "Verdi"}));
}

TEST(DataSetModel, DeclaredColumnsShowTheirCaptionsTextsAndFlags)
{
    auto ds = makeNamedTable();
    DataSetModel model(ds.get());
    GridColumn nome = gridColumn("Nominativo", "NOME", 120);
    // The function changes only what is displayed. The edit role still gives the stored text, so
    // an editor opens on Bianchi and not on the capitals.
    nome.displayText = [](const TField &f) { return f.AsString().toUpper(); };
    GridColumn id = gridColumn("N.", "IDUNICO", 30);
    id.alignment = Qt::AlignCenter;
    id.focusable = false;
    GridColumn tipo = gridColumn("Tipo", "TIPO");
    tipo.readOnly = true;
    // Columns are set here with the dataset already attached, the reverse of the order used by
    // some other tests; both orders work.
    model.setColumns({nome, id, tipo});
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nominativo"));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("BIANCHI"));
    EXPECT_EQ(model.index(0, 0).data(Qt::EditRole).toString(), QStringLiteral("Bianchi"));
    EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // TIPO declares no alignment of its own and gets the one for numbers, on the right.
    EXPECT_EQ(model.index(0, 2).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    // A read-only column refuses the write in setData too, not just through the missing editable
    // flag.
    EXPECT_FALSE(model.setData(model.index(0, 2), 4));
    // Field names are found whatever their case.
    EXPECT_EQ(model.columnOf("tipo"), 2);

    const GridColumn missing = gridColumn("?", "NESSUNO");
    // With a dataset attached, a column that names an unknown field is refused as soon as the
    // columns are set.
    EXPECT_THROW(model.setColumns({missing}), EDatabaseError);
}

} // namespace
