/*
 * Drives real Qt widgets with simulated keys, focus changes and wheel turns to check how a form
 * reacts, and checks how number and memo fields become display text. A form test adds its widgets
 * with aggiungi(), then mostra() installs the handlers and waits for the window to be active,
 * since focus depends on it. Editors reach the table through FieldBinder and grids through
 * DataSetModel, so typing or moving in a widget can show up in the dataset. Click counters and
 * focus checks tell who took an event.
 */
#include "practice/fields/gestori_form.h"
#include "practice/fields/macro_campo.h"

#include "platform/data/dataset_model.h"
#include "platform/data/field_binder.h"
#include "reference_fixture.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace
{

// A table of five rows ORDINE 1..5 with a decimal and a text field.
void riempi(TClientDataSet &d)
{
    d.FieldDefs.Add("ORDINE", ftInteger);
    d.FieldDefs.Add("PREZZO", ftBCD, 2).Precision = 18;
    d.FieldDefs.Add("NOTE", ftWideString, 40);
    d.CreateDataSet();
    for (int i = 1; i <= 5; ++i) {
        d.Append();
        d.FieldByName("ORDINE")->SetAsInteger(i);
        d.Post();
    }
    // Tests start on the first of the posted rows, with no edit open.
    d.First();
}

void ruota(QWidget *target, int delta)
{
    const QPointF pos(5, 5);
    // Only the angle is given and the pixel distance stays null, so the handlers have to count by
    // angle. A negative delta moves down. sendEvent() delivers at once, so the result can be
    // checked on return.
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

QList<int> righeSelezionate(const QAbstractItemView &view)
{
    QList<int> rows;
    // selectedRows() returns only rows selected across their full width.
    for (const QModelIndex &i : view.selectionModel()->selectedRows())
        rows << i.row();
    return rows;
}

class GestoriFormTest : public ReferenceTables
{
protected:
    void SetUp() override
    {
        ReferenceTables::SetUp();
        riempi(tabella);
        form.setLayout(new QVBoxLayout);
    }
    // The form owns the new widget. Qt builds the focus chain in order of creation, so the order
    // of these calls is the order in which Enter moves on.
    template <typename W> W *aggiungi()
    {
        auto *w = new W(&form);
        form.layout()->addWidget(w);
        return w;
    }
    void mostra()
    {
        // Grids that keep their own keys must be in `senzaTasti` before this call, which passes
        // the list on.
        InstallaGestoriForm(&form, senzaTasti);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Declared before the form and so destroyed after it: the binders belong to the editors and go
    // with them while the table still exists.
    TClientDataSet tabella;
    QWidget form;
    QList<const QWidget *> senzaTasti;
};

TEST_F(GestoriFormTest, PointTypedInANumericEditorIsTheDecimalComma)
{
    auto *prezzo = aggiungi<QLineEdit>();
    new FieldBinder(prezzo, tabella.FieldByName("PREZZO"), prezzo);
    auto *note = aggiungi<QLineEdit>();
    new FieldBinder(note, tabella.FieldByName("NOTE"), note);
    auto *spin = aggiungi<QDoubleSpinBox>();
    auto *libero = aggiungi<QLineEdit>();
    mostra();

    // Only the editor bound to a decimal field turns the point into a comma; a text field and an
    // unbound line keep what was typed.
    const struct {
        QWidget *editor;
        const char *atteso;
    } cases[] = {{prezzo, "12,5"}, {note, "12.5"}, {libero, "12.5"}};
    for (const auto &c : cases) {
        c.editor->setFocus();
        QTest::keyClicks(c.editor, "12.5");
        EXPECT_EQ(qobject_cast<QLineEdit *>(c.editor)->text(), c.atteso);
    }
    // The focus has moved on by now and the field holds 12.5, which is 125000 in units of 10^-4.
    EXPECT_EQ(tabella.FieldByName("PREZZO")->AsDecimalUnits(), 125000);
    // A spin box reading numbers the Italian way takes the comma.
    spin->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    spin->setFocus();
    // Removes the initial value, so that the typed characters are the whole number.
    spin->clear();
    QTest::keyClicks(spin, "3.25");
    // Makes the box read its text now, without waiting for Enter or a change of focus.
    spin->interpretText();
    EXPECT_DOUBLE_EQ(spin->value(), 3.25);
}

TEST_F(GestoriFormTest, EnterMovesOnButKeepsLineBreaksAndMovesAlongGridCells)
{
    auto *primo = aggiungi<QLineEdit>();
    auto *disabilitato = aggiungi<QLineEdit>();
    // Lies between the other two lines, so Enter has to skip it.
    disabilitato->setEnabled(false);
    auto *secondo = aggiungi<QLineEdit>();
    auto *memo = aggiungi<QTextEdit>();
    auto *griglia = aggiungi<QTableView>();
    DataSetModel model(&tabella);
    griglia->setModel(&model);
    // Without edit triggers the key reaches the grid itself and not a cell editor.
    griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *dettaglio = aggiungi<QTableView>();
    dettaglio->setModel(&model);
    dettaglio->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Shares the model with the other grid, so only this list makes the two treat Enter
    // differently.
    senzaTasti << dettaglio;
    mostra();

    primo->setFocus();
    QTest::keyClick(primo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), secondo);

    memo->setFocus();
    QTest::keyClicks(memo, "a");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "b");
    EXPECT_EQ(memo->toPlainText(), "a\nb");
    EXPECT_EQ(QApplication::focusWidget(), memo);

    // In a grid Enter goes to the next cell, from the last column to the
    // next row.
    griglia->setFocus();
    griglia->setCurrentIndex(model.index(0, model.columnCount() - 1));
    QTest::keyClick(griglia, Qt::Key_Return);
    EXPECT_EQ(griglia->currentIndex(), model.index(1, 0));
    EXPECT_EQ(QApplication::focusWidget(), griglia);

    // A default button of the form takes Enter first.
    auto *ok = aggiungi<QPushButton>();
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    // The form is already visible, so a child added now has to be shown on its own.
    ok->show();
    ok->setDefault(true);
    primo->setFocus();
    QTest::keyClick(primo, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(QApplication::focusWidget(), primo);
    // Otherwise the button would also take the Enter sent to the next grid.
    ok->setDefault(false);

    // The valuation-detail grid keeps its own keys.
    dettaglio->setFocus();
    dettaglio->setCurrentIndex(model.index(0, 0));
    QTest::keyClick(dettaglio, Qt::Key_Return);
    EXPECT_EQ(dettaglio->currentIndex(), model.index(0, 0));
}

// The keys of a cell editor that the editor leaves reach the grid: Enter
// commits the cell and goes to the next one in the order the columns are
// shown, also when sections were moved, and the default button stays put.
TEST_F(GestoriFormTest, EnterInACellEditorGoesToTheNextCellAsShown)
{
    QStandardItemModel model(2, 3);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            model.setItem(row, column, new QStandardItem(QString()));
    auto *griglia = aggiungi<QTableView>();
    griglia->setModel(&model);
    griglia->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // moveSection() works on shown positions, while model indexes keep their column numbers.
    // Column 2 is therefore the first cell of a row on screen.
    griglia->horizontalHeader()->moveSection(2, 0); // shown: 2, 0, 1
    auto *ok = aggiungi<QPushButton>();
    ok->setDefault(true);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    mostra();

    griglia->setFocus();
    griglia->setCurrentIndex(model.index(0, 2));
    // Starting from column 2, the shown order leads to columns 0 and 1, and from there to column 2
    // of the next row.
    const QModelIndex attese[] = {model.index(0, 0), model.index(0, 1), model.index(1, 2)};
    for (const QModelIndex &attesa : attese) {
        // With all triggers on, a move to a cell may already have opened its editor. edit() is
        // needed only while the grid itself has the focus.
        if (QApplication::focusWidget() == griglia)
            griglia->edit(griglia->currentIndex());
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, griglia) << "the cell has its editor open";
        QTest::keyClicks(editor, "x");
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets queued events run before the current cell is read.
        QApplication::processEvents();
        EXPECT_EQ(griglia->currentIndex(), attesa);
    }
    EXPECT_EQ(model.index(0, 2).data().toString(), "x");
    EXPECT_EQ(model.index(0, 1).data().toString(), "x");
    EXPECT_EQ(clicks, 0);
}

TEST_F(GestoriFormTest, WheelMovesOneRowPerNotchOfAngle)
{
    auto *griglia = aggiungi<QTableView>();
    DataSetModel model(&tabella);
    griglia->setModel(&model);
    griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    griglia->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mostra();

    // A notch is 120 units of angle. From row 2, -240 goes two rows down to 4; seven steps of -15
    // add up to -105 and stay, and the eighth reaches -120 and moves to 3. Four notches down stop
    // at the last row, 4.
    const struct {
        const char *caso;
        QList<int> deltas;
        int riga; // expected current row, starting from row 2
    } cases[] = {
        {"one notch down", {-120}, 3},
        {"one notch up", {120}, 1},
        {"two notches at once", {-240}, 4},
        {"seven small steps stay", {-15, -15, -15, -15, -15, -15, -15}, 2},
        {"the eighth makes a notch", {-15, -15, -15, -15, -15, -15, -15, -15}, 3},
        {"past the end", {-120, -120, -120, -120}, 4},
        {"zero", {0}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caso);
        // Clears the angle carried over from the case before, such as the -105 left by the seven
        // small steps.
        griglia->setProperty("_restoRotella", 0);
        // Record numbers start from 1 and model rows from 0, so record 3 is row 2.
        tabella.SetRecNo(3);
        griglia->setCurrentIndex(model.index(2, 0));
        // Adds a second selected row, to prove that the wheel leaves only the current one
        // selected. This is expected even in the cases where the current row does not change.
        griglia->selectionModel()->select(model.index(0, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        for (int delta : c.deltas)
            ruota(griglia->viewport(), delta);
        EXPECT_EQ(griglia->currentIndex().row(), c.riga);
        EXPECT_EQ(tabella.RecNo(), c.riga + 1);
        EXPECT_EQ(righeSelezionate(*griglia), QList<int>{c.riga});
    }

    bool handled = false;
    QLineEdit altro;
    // A widget that is not a grid is reported as not handled, so the wheel remains its own.
    RotellaGrigliaDB(&altro, -120, handled);
    EXPECT_FALSE(handled);
}

TEST_F(GestoriFormTest, WheelOnAnUnboundGridAndOnATree)
{
    // With a single column, a selected cell is already a full row for righeSelezionate().
    QStandardItemModel righe(4, 1);
    auto *griglia = aggiungi<QTableView>();
    griglia->setModel(&righe);
    QStandardItemModel albero;
    auto *radice = new QStandardItem("radice");
    for (const char *figlio : {"a", "b"})
        radice->appendRow(new QStandardItem(figlio));
    albero.appendRow(radice);
    albero.appendRow(new QStandardItem("ultima"));
    auto *tree = aggiungi<QTreeView>();
    tree->setModel(&albero);
    tree->expandAll();
    mostra();

    griglia->setCurrentIndex(righe.index(0, 0));
    ruota(griglia->viewport(), -120);
    EXPECT_EQ(griglia->currentIndex().row(), 1);
    EXPECT_EQ(righeSelezionate(*griglia), QList<int>{1});

    // An empty grid takes the wheel and stays without a current row.
    QStandardItemModel vuoto(0, 1);
    griglia->setModel(&vuoto);
    bool handled = false;
    // Called directly because an event sent through ruota() would not give back `handled`.
    RotellaGriglia(griglia->viewport(), -120, handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(griglia->currentIndex().isValid());

    // The wheel follows the expanded tree as shown: radice, a, b, ultima. Three notches down reach
    // the last node across the two levels, and one up returns to the child b.
    tree->setCurrentIndex(albero.index(0, 0));
    for (int i = 0; i < 3; ++i)
        ruota(tree->viewport(), -120);
    EXPECT_EQ(tree->currentIndex().data().toString(), "ultima");
    ruota(tree->viewport(), 120);
    EXPECT_EQ(tree->currentIndex().data().toString(), "b");
}

TEST_F(GestoriFormTest, LeavingAnEditorRunsItsMacroButNotOnCheckBoxes)
{
    auto *luogo = aggiungi<QLineEdit>();
    new FieldBinder(luogo, soggetti.FieldByName("LDIRES"), luogo);
    auto *cap = aggiungi<QLineEdit>();
    new FieldBinder(cap, soggetti.FieldByName("PDIRES"), cap);
    // The hint holds the macro: its name, the field with the place and the field that receives the
    // postal code.
    ImpostaHint(cap, "TROVACAP;LDIRES;CAPDIRES");
    auto *casella = aggiungi<QCheckBox>();
    ImpostaHint(casella, "TROVACAP;LDIRES;CAPDIRES");
    mostra();

    luogo->setFocus();
    QTest::keyClicks(luogo, "roma");
    cap->setFocus();
    // Leaving `cap` runs its macro, which finds 00100 for "roma". The check box is then left as
    // well, but its own hint must do nothing.
    casella->setFocus();
    luogo->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(campo("CAPDIRES"), "00100");

    // Empties the code, so that a macro run by leaving the check box would be seen.
    imposta({{"CAPDIRES", ""}});
    casella->setFocus();
    luogo->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(campo("CAPDIRES"), "");

    // Installing again adds no second filter: the macro runs once.
    InstallaGestoriForm(&form);
    int volte = 0;
    // The callback refers to the local `volte`, so it is taken out again before the test ends.
    RegistraMacroValoreImmobile([&](const QString &, TDataSet &) { ++volte; });
    ImpostaHint(cap, "CALCOLAVALOREIMMOBILE;CATASTO");
    cap->setFocus();
    luogo->setFocus();
    QCoreApplication::processEvents();
    RegistraMacroValoreImmobile({});
    EXPECT_EQ(volte, 1);
}

TEST(TestiCampi, NumbersShowWithThousandsAndTheFieldsDecimals)
{
    TClientDataSet d;
    d.FieldDefs.Add("IMPORTO", ftBCD, 2).Precision = 18;
    // The second argument sets the decimals shown: four here, two for IMPORTO.
    d.FieldDefs.Add("MQ", ftBCD, 4).Precision = 18;
    d.FieldDefs.Add("VALORE", ftFloat);
    d.FieldDefs.Add("MEMO", ftWideMemo);
    d.CreateDataSet();
    // Points separate thousands and the comma the decimals. The float field shows whole numbers,
    // so 2500.5 is rounded to 2.501. Zero and null both give an empty text.
    const struct {
        const char *campo;
        QVariant valore;
        const char *mostrato;
    } cases[] = {
        {"IMPORTO", 1234567.89, "1.234.567,89"},
        {"IMPORTO", -1000, "-1.000,00"},
        {"IMPORTO", 0, ""},
        {"IMPORTO", 0.5, "0,50"},
        {"MQ", 12.3456, "12,3456"},
        {"IMPORTO", QVariant(), ""},
        {"VALORE", 2500.5, "2.501"},
        {"VALORE", 0.0, ""},
    };
    d.Append();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mostrato);
        TField *f = d.FieldByName(c.campo);
        f->SetAsVariant(c.valore);
        QString text;
        TestoNumeroCampo(*f, text, true);
        EXPECT_EQ(text, c.mostrato);
        // With false the handler gives the field's plain text, without separators and without
        // hiding a zero.
        TestoNumeroCampo(*f, text, false);
        EXPECT_EQ(text, f->AsString());
    }
    TField *memo = d.FieldByName("MEMO");
    memo->SetAsString("prima riga\r\nseconda\r\n");
    QString text;
    TestoMemoSenzaRitorni(*memo, text);
    // The line breaks vanish without a space in their place, so the two lines run together.
    EXPECT_EQ(text, "prima rigaseconda");

    // Put on the fields, the handlers give the display texts.
    ImpostaTestiCampi(d);
    d.FieldByName("IMPORTO")->SetAsFloat(1500);
    EXPECT_EQ(d.FieldByName("IMPORTO")->DisplayText(), "1.500,00");
    EXPECT_EQ(memo->DisplayText(), "prima rigaseconda");
    // The float field gets no handler here, although TestoNumeroCampo() can format it when called
    // directly.
    EXPECT_FALSE(d.FieldByName("VALORE")->OnGetText);
}

} // namespace
