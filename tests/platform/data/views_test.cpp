// The item model and the field binder over a dataset.

#include "dataset_fixtures.h"

#include "platform/data/dataset_model.h"
#include "platform/data/field_binder.h"

#include <QBrush>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace
{

// Rossi has TIPO 1 and Bianchi TIPO 2, in that row order, with the cursor left on Rossi. Tests
// tell the rows apart by these values.
std::unique_ptr<TClientDataSet> makeTable()
{
    auto ds = makeListTable();
    appendListRow(*ds, 0, 1, QStringLiteral("Rossi"), 1);
    appendListRow(*ds, 0, 2, QStringLiteral("Bianchi"), 2);
    ds->First();
    return ds;
}

TEST(DataSetModel, ShowsFieldsThroughTheirTextsAndPostsEdits)
{
    auto ds = makeTable();
    // Set before the model is built: the hidden field takes no column, so columns are looked up by
    // name from here on and not by field position.
    ds->FieldByName("PADRE")->Visible = false;
    // Only the display text is replaced. The edit role must still give the stored "2", since that
    // is what an editor starts from.
    ds->FieldByName("TIPO")->OnGetText = [](TField &f, QString &text, bool display) {
        if (display)
            text = f.AsInteger() == 1 ? QStringLiteral("Venditore") : QStringLiteral("Acquirente");
    };
    DataSetModel model(ds.get());
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 4);
    const int tipo = model.columnOf("TIPO"), nome = model.columnOf("NOME");
    EXPECT_EQ(model.headerData(nome, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    EXPECT_EQ(model.data(model.index(1, tipo)).toString(), QStringLiteral("Acquirente"));
    EXPECT_EQ(model.data(model.index(1, tipo), Qt::EditRole).toString(), QStringLiteral("2"));
    EXPECT_FALSE(model.flags(model.index(0, model.columnOf("IDUNICO"))) & Qt::ItemIsEditable);

    // The cursor stands on the first row while the second is edited. The model has to go there,
    // write and post, which leaves RecNo, counted from 1, at 2 and the data set back in browse
    // state.
    EXPECT_TRUE(model.setData(model.index(1, nome), QStringLiteral("Verdi")));
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(ds->FieldByName("NOME")->AsString(), QStringLiteral("Verdi"));

    int refused = 0;
    QObject::connect(&model, &DataSetModel::editRefused, [&refused] { ++refused; });
    // "molti" is no integer for TIPO. The refusal must give false, signal once and leave no edit
    // open.
    EXPECT_FALSE(model.setData(model.index(0, tipo), QStringLiteral("molti")));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(ds->State(), dsBrowse);

    // The painter reads TIPO from the data set, so the model must show it the row being asked
    // about: row 0 gives no brush and row 1 a yellow one, whatever row is current.
    model.setRolePainter([](TDataSet &d, TField &, int role) -> QVariant {
        if (role == Qt::BackgroundRole && d.FieldByName("TIPO")->AsInteger() == 2)
            return QBrush(Qt::yellow);
        return {};
    });
    EXPECT_FALSE(model.data(model.index(0, nome), Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.data(model.index(1, nome), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(Qt::yellow));

    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    appendListRow(*ds, 0, 3, QStringLiteral("Neri"));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(model.rowCount(), 3);
    // The data set is destroyed while the model lives on, so the model has to let go of it and
    // become empty.
    ds.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.dataSet(), nullptr);
}

TEST(FieldBinder, FollowsTheCurrentRowWritesTypedTextAndRebinds)
{
    auto ds = makeTable();
    QLineEdit edit;
    FieldBinder binder(&edit, ds->FieldByName("NOME"));
    EXPECT_EQ(edit.text(), QStringLiteral("Rossi"));
    ds->Next();
    EXPECT_EQ(edit.text(), QStringLiteral("Bianchi"));

    // Typing in the middle opens the edit and writes the field at once. The caret must end at 4,
    // right after the X; setting the line's text again would send it to the end.
    edit.setCursorPosition(3);
    edit.insert(QStringLiteral("X"));
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(ds->FieldByName("NOME")->AsString(), QStringLiteral("BiaXnchi"));
    EXPECT_EQ(edit.cursorPosition(), 4);
    ds->Post();
    EXPECT_EQ(columnOf(*ds, "NOME"), QStringList({"Rossi", "BiaXnchi"}));

    // A line takes no more characters than its field keeps.
    EXPECT_EQ(edit.maxLength(), 40);
    binder.bind(ds.get(), "TIPO");
    // 32767 is QLineEdit's own default, so binding to TIPO must lift the limit of 40 that NOME had
    // put on the same widget.
    EXPECT_EQ(edit.maxLength(), 32767);
    EXPECT_EQ(edit.text(), QStringLiteral("2"));
    int refused = 0;
    QObject::connect(&binder, &FieldBinder::editRefused, [&refused] { ++refused; });
    // Text that is no integer is refused once, and the line goes back to the field's value.
    edit.setText(QStringLiteral("due"));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(edit.text(), QStringLiteral("2"));
    ds->Cancel();

    ds->FieldByName("TIPO")->ReadOnly = true;
    // ReadOnly was changed on the field after binding; refresh makes the widget take it over.
    binder.refresh();
    EXPECT_TRUE(edit.isReadOnly());
    binder.unbind();
    EXPECT_EQ(edit.text(), QString());
}

TEST(FieldBinder, CheckBoxesAndMemosAndAVanishingDataSet)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs.Add("ATTIVA", ftBoolean);
    ds->FieldDefs.Add("NOTE", ftWideMemo);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName("ATTIVA")->SetAsBoolean(true);
    ds->FieldByName("NOTE")->SetAsString(QStringLiteral("prima riga\nseconda"));
    ds->Post();
    // The widgets are declared before their binders, so the binders are destroyed first.
    QCheckBox check;
    QPlainTextEdit memo;
    FieldBinder checkBinder(&check, ds->FieldByName("ATTIVA"));
    FieldBinder memoBinder(&memo, ds->FieldByName("NOTE"));
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("prima riga\nseconda"));
    check.setChecked(false);
    memo.setPlainText(QStringLiteral("altro"));
    ds->Post();
    EXPECT_FALSE(ds->FieldByName("ATTIVA")->AsBoolean());
    EXPECT_EQ(ds->FieldByName("NOTE")->AsString(), QStringLiteral("altro"));
    // Destroying the data set must clear the binder's field pointer and empty the widget, which
    // itself stays alive.
    ds.reset();
    EXPECT_EQ(memoBinder.field(), nullptr);
    EXPECT_EQ(memo.toPlainText(), QString());
}

} // namespace
