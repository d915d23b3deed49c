/*
 * Drives the share dialogs and the property search through their real widgets, checking what each
 * shows and what it hands back. Some tests build a form, fill its logica member and show it with
 * mostra, so the test keeps control while the dialog is open. Others call an Esegui routine, which
 * returns only once its dialog has closed; the actions to perform on that dialog must therefore be
 * handed to quandoAperto before the call. Rows come from the datasets of pratica, and the messages
 * raised on the way are read back from dialogs.
 */
#include "practice/shares/finestre_quote.h"
#include "practice/properties/ricerca_immobile_form.h"

#include "modal_fixture.h"
#include "quote_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace
{

class QuoteFormsTest : public QuoteTest
{
protected:
    // Walks the header by visual position and maps each place to its logical column, so the
    // captions come back in the order seen on screen even if columns were moved. The header's
    // count includes hidden sections, so a caption missing from the list means the model has no
    // such column.
    static QStringList intestazioni(QTableView *grid)
    {
        QStringList list;
        QHeaderView *header = grid->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual)
            list << grid->model()
                        ->headerData(header->logicalIndex(visual), Qt::Horizontal)
                        .toString();
        return list;
    }
};

TEST_F(QuoteFormsTest, SharesGridShowsTheRightOnlyInFullOwnership)
{
    soggetto(2, "ROSSI", "MARIO");
    soggetto(2, "BIANCHI", "ANNA");
    // Both cases use the same two subjects. Only the right changes, and with it the presence of
    // the Diritto column, which shifts the later columns by one.
    for (const auto &[right, columns] :
         {std::pair{"PIENA PROPRIETA'",
                    QStringList{"Soggetto", "Diritto", "Dividendo", "Divisore"}},
          {"NUDA PROPRIETA'", QStringList{"Soggetto", "Dividendo", "Divisore"}}}) {
        TModificaQuoteForm form;
        form.logica.ClientDataSetSOGGETTI = &pratica.ClientDataSetSOGGETTI;
        form.logica.cDiritto = QString::fromUtf8(right);
        mostra(form);
        EXPECT_EQ(form.windowTitle(), "Modifica quote");
        EXPECT_EQ(intestazioni(form.cxGridQUOTE), columns);
        QAbstractItemModel *model = form.cxGridQUOTE->model();
        EXPECT_EQ(model->rowCount(), 2);
        EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
        // The name takes no focus: clicking it lands on the next column.
        form.cxGridQUOTE->setCurrentIndex(
            model->index(1, form.cxGridQUOTE->horizontalHeader()->logicalIndex(0)));
        // The current cell was set to visual column 0, the name, and must end up at visual column
        // 1: Diritto in full ownership, Dividendo in bare ownership. The row asked for is kept.
        EXPECT_EQ(form.cxGridQUOTE->horizontalHeader()->visualIndex(
                      form.cxGridQUOTE->currentIndex().column()),
                  1);
        EXPECT_EQ(form.cxGridQUOTE->currentIndex().row(), 1);
        // Editing through the grid posts into the rows.
        const QModelIndex dividendo =
            model->index(0, form.cxGridQUOTE->horizontalHeader()->logicalIndex(columns.size() - 2));
        // Dividendo is the last column but one, so its visual place is 4 - 2 = 2 with Diritto and
        // 3 - 2 = 1 without it.
        EXPECT_TRUE(model->setData(dividendo, 2));
        // Reads the dataset, not the grid, to prove the edit reached the rows. A field gives the
        // value of the current record, so each reading goes back to the first row beforehand.
        const auto dividendoDellaPrimaRiga = [&] {
            TClientDataSet &quote = form.logica.ClientDataSetQUOTE;
            quote.First();
            return quote.FieldByName("DIVENDO")->AsInteger();
        };
        EXPECT_EQ(dividendoDellaPrimaRiga(), 2);
        // Shown again (restored from the task bar), it keeps what was typed.
        form.hide();
        form.show();
        // Lets the events queued by hiding and showing run first, so a reload they might start
        // would be seen by the check below.
        QApplication::processEvents();
        EXPECT_EQ(dividendoDellaPrimaRiga(), 2);
    }
}

TEST_F(QuoteFormsTest, DivisionTreeShowsNodesInBoldAndLinesAsFractions)
{
    soggetto(1, "ROSSI", "MARIO");
    soggetto(1, "BIANCHI", "ANNA");
    TModificaQuoteDivisioneForm form;
    form.logica.ClientDataSetSOGGETTI = &pratica.ClientDataSetSOGGETTI;
    form.logica.cDiritto = QStringLiteral("PIENA PROPRIETA'");
    mostra(form);
    QTreeWidget *tree = form.cxDBTreeListQUOTE;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    // BIANCHI was entered after ROSSI but is expected on top, so the nodes don't follow the order
    // of entry.
    QTreeWidgetItem *bianchi = tree->topLevelItem(0);
    EXPECT_EQ(bianchi->text(0), "BIANCHI ANNA");
    EXPECT_TRUE(bianchi->font(0).bold());
    ASSERT_EQ(bianchi->childCount(), 1);
    // No shares were given, so two subjects start with equal parts, 1/2 each.
    EXPECT_EQ(bianchi->child(0)->text(0), "1/2 di PIENA PROPRIETA'");
    // Share editors work on a line, so they stay disabled until one is the current item.
    EXPECT_FALSE(form.cxDBTextEditDIVENDO->isEnabled());
    // The detail editors write the focused line.
    tree->setCurrentItem(bianchi->child(0));
    EXPECT_TRUE(form.cxDBTextEditDIVENDO->isEnabled());
    form.cxDBComboBoxDIRITTO->setCurrentText("USUFRUTTO");
    // The tree text follows the editor at once, without OK being pressed.
    EXPECT_EQ(bianchi->child(0)->text(0), "1/2 di USUFRUTTO");
    form.cxButtonADD->click();
    // The node is fetched again from the tree, so the check doesn't depend on the earlier pointer
    // outliving a rebuild of the items.
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    // A new line starts at 0/1 and takes the right given to the form, not the USUFRUTTO just
    // chosen on its neighbour.
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "0/1 di PIENA PROPRIETA'");
}

TEST_F(QuoteFormsTest, SmallDialogsFollowTheirEditors)
{
    TCalcolaQuotaForm calcola;
    mostra(calcola);
    EXPECT_EQ(calcola.windowTitle(), "Calcola percentuale");
    EXPECT_EQ(calcola.cxSpinEditDIVENDO->value(), 0);
    // A minimum of 1 keeps the divisor from reaching zero, so the percentage can be computed for
    // whatever is typed.
    EXPECT_EQ(calcola.cxSpinEditDIVORE->minimum(), 1);
    calcola.cxSpinEditDIVENDO->setValue(1);
    calcola.cxSpinEditDIVORE->setValue(3);
    // 1 / 3 * 100 = 33.333..., shown with three decimals and a decimal comma.
    EXPECT_EQ(calcola.cxTextEditPERCENTUALE->text(), "33,333");

    TDividiQuotaForm dividi;
    mostra(dividi);
    EXPECT_EQ(intestazioni(dividi.cxGridQUOTEDIVISIONE),
              (QStringList{"Descrizione", "Dividendo", "Divisore"}));
    dividi.cxButtonADD->click();
    // One click is expected to leave two rows; the entry routine test below counts on this when it
    // fills rows 0 and 1.
    EXPECT_EQ(dividi.cxGridQUOTEDIVISIONE->model()->rowCount(), 2);

    TRicercaImmobileForm ricerca;
    mostra(ricerca);
    // OK follows the text: one filled field is enough to enable it, and clearing that field
    // disables it again.
    EXPECT_FALSE(ricerca.cxButtonOK->isEnabled());
    ricerca.cxTextEditSUB->setText("3");
    EXPECT_TRUE(ricerca.cxButtonOK->isEnabled());
    ricerca.cxTextEditSUB->clear();
    EXPECT_FALSE(ricerca.cxButtonOK->isEnabled());
}

// Enter in a grid's cell editor stays in the grid, never presses OK (the
// order of the cells is the common handlers' own test); in an editor it
// presses OK where OK is the default and enabled, else it moves on. A "."
// stays a point where no number is typed.
TEST_F(QuoteFormsTest, EnterStaysInTheGridsAndMovesOnInTheSearch)
{
    soggetto(2, "ROSSI", "MARIO");
    soggetto(2, "BIANCHI", "ANNA");
    TModificaQuoteForm quote;
    quote.logica.ClientDataSetSOGGETTI = &pratica.ClientDataSetSOGGETTI;
    quote.logica.cDiritto = QStringLiteral("PIENA PROPRIETA'");
    TDividiQuotaForm dividi;
    // Both dialogs are built before the loop, so the pointers in the pairs stay valid through it.
    for (auto [form, grid] : {std::pair<QDialog *, QTableView *>{&quote, quote.cxGridQUOTE},
                              {&dividi, dividi.cxGridQUOTEDIVISIONE}}) {
        SCOPED_TRACE(form->windowTitle().toStdString());
        mostra(*form);
        form->activateWindow();
        // Keyboard focus is given only inside the active window. Without this wait focusWidget()
        // could return null or a widget of another window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        grid->setFocus();
        const QModelIndex cella = grid->model()->index(0, grid->model()->columnCount() - 1);
        // The cell may be current already (rows no longer reset the grid):
        // open its editor as typing into it would.
        grid->setCurrentIndex(cella);
        grid->edit(cella);
        // An open cell editor takes the focus from the grid, so it is found as the focused widget.
        // If it were still the grid, the key below would test the wrong widget.
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid) << "the cell has its editor open";
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(form->isVisible());
        // A dialog's result starts as Rejected, so this check can only notice an acceptance; the
        // visibility check above also notices a dialog closed in another way.
        EXPECT_EQ(form->result(), QDialog::Rejected) << "OK was not pressed";
        form->hide();
    }

    // OK stays disabled while nothing is typed: Enter moves on.
    TRicercaImmobileForm ricerca;
    mostra(ricerca);
    ricerca.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ricerca));
    ricerca.cxTextEditFOGLIO->setFocus();
    QTest::keyClick(ricerca.cxTextEditFOGLIO, Qt::Key_Return);
    EXPECT_TRUE(ricerca.cxTextEditNUMERO->hasFocus());
    QTest::keyClicks(ricerca.cxTextEditNUMERO, "12.3");
    EXPECT_EQ(ricerca.cxTextEditNUMERO->text(), "12.3");
    // Now OK is enabled: Enter searches.
    ricerca.logica.ClientDataSetTEMP = &pratica.ClientDataSetIMMOBILI;
    // The answer is queued before the key press because the message appears while keyClick is
    // still running. This test adds no property, so the search finds nothing, and the message
    // proves that Enter pressed OK.
    dialogs.press(platform::Button::OK);
    QTest::keyClick(ricerca.cxTextEditNUMERO, Qt::Key_Return);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().at(0).message.text, "Immobile non trovato.");
}

// "Calcola percentuale": Enter presses OK, which refuses a share that is
// not below the portion and keeps the dialog open on the dividend.
TEST_F(QuoteFormsTest, EnterInThePercentageDialogPressesOk)
{
    // These go in as the current portion, 1/2, and come back as the new share. The dialog opens at
    // 0/1: typing 1 makes 1/1, which is not below 1/2 and is refused; the divisor 3 then makes
    // 1/3, which is accepted.
    int divendo = 1, divore = 2;
    quandoAperto<TCalcolaQuotaForm>([](TCalcolaQuotaForm &form) {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.cxSpinEditDIVENDO->setFocus();
        form.cxSpinEditDIVENDO->selectAll();
        QTest::keyClicks(form.cxSpinEditDIVENDO, "1");
        QTest::keyClick(form.cxSpinEditDIVENDO, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.cxSpinEditDIVENDO->hasFocus());
        form.cxSpinEditDIVORE->setFocus();
        // The selection lets the typed digit replace the value. Without it the 3 would join the 1
        // already there and give 13 or 31.
        form.cxSpinEditDIVORE->selectAll();
        QTest::keyClicks(form.cxSpinEditDIVORE, "3");
        QTest::keyClick(form.cxSpinEditDIVORE, Qt::Key_Return);
    });
    EXPECT_TRUE(EseguiCalcolaQuota(divendo, divore));
    EXPECT_EQ(divendo, 1);
    EXPECT_EQ(divore, 3);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().at(0).message.text,
              "La quota della nuova porzione deve essere inferiore alla quota della porzione "
              "attuale.");
}

TEST_F(QuoteFormsTest, EntryRoutinesWriteBackTheirResults)
{
    soggetto(2, "ROSSI", "MARIO");
    soggetto(2, "BIANCHI", "ANNA");
    QString cQuote = "1\t1\t1", cTesto = "x";
    quandoAperto<TModificaQuoteForm>([](TModificaQuoteForm &f) { f.cxButtonANNULLA->click(); });
    // Cancelling returns false and leaves the caller's shares as they were.
    EXPECT_FALSE(EseguiModificaQuote(pratica.ClientDataSetSOGGETTI, cQuote, cTesto,
                                     QStringLiteral("PIENA PROPRIETA'")));
    EXPECT_EQ(cQuote, "1\t1\t1");
    // ROSSI has the whole, BIANCHI nothing; giving BIANCHI a half each
    // makes equal parts.
    quandoAperto<TModificaQuoteForm>([](TModificaQuoteForm &f) {
        TClientDataSet &q = f.logica.ClientDataSetQUOTE;
        // Each row is posted before moving on, so both halves are in the dataset when OK reads it.
        for (q.First(); !q.Eof(); q.Next()) {
            q.Edit();
            q.FieldByName("DIVENDO")->SetAsInteger(1);
            q.FieldByName("DIVORE")->SetAsInteger(2);
            q.Post();
        }
        f.cxButtonOK->click();
    });
    EXPECT_TRUE(EseguiModificaQuote(pratica.ClientDataSetSOGGETTI, cQuote, cTesto,
                                    QStringLiteral("PIENA PROPRIETA'")));
    // Equal parts come back as an empty string, with only the text to describe them, so an empty
    // result doesn't mean that nothing was chosen.
    EXPECT_TRUE(cQuote.isEmpty());
    EXPECT_EQ(cTesto, "Parti uguali");

    soggetto(1, "NERI");
    soggetto(1, "GIALLI");
    // Starting from empty shares, the division dialog proposes equal parts, so OK alone is enough
    // to get the same result.
    cQuote.clear();
    quandoAperto<TModificaQuoteDivisioneForm>(
        [](TModificaQuoteDivisioneForm &f) { f.cxButtonOK->click(); });
    EXPECT_TRUE(EseguiModificaQuoteDivisione(pratica.ClientDataSetSOGGETTI, cQuote, cTesto,
                                             QStringLiteral("PIENA PROPRIETA'")));
    EXPECT_TRUE(cQuote.isEmpty());
    EXPECT_EQ(cTesto, "Parti uguali");

    int n = 1, d = 2;
    quandoAperto<TCalcolaQuotaForm>([](TCalcolaQuotaForm &f) {
        f.cxSpinEditDIVENDO->setValue(1);
        f.cxSpinEditDIVORE->setValue(3);
        f.cxButtonOK->click();
    });
    EXPECT_TRUE(EseguiCalcolaQuota(n, d));
    EXPECT_EQ(std::pair(n, d), std::pair(1, 3));
    quandoAperto<TCalcolaQuotaForm>([](TCalcolaQuotaForm &f) { f.reject(); });
    // Unlike the shares above, the two numbers are overwritten even when the dialog is rejected. A
    // caller must look at the return value before using them.
    EXPECT_FALSE(EseguiCalcolaQuota(n, d));
    EXPECT_EQ(std::pair(n, d), std::pair(0, 1)); // the editors' start

    QStringList dividendi, divisori;
    quandoAperto<TDividiQuotaForm>([](TDividiQuotaForm &f) {
        f.cxButtonADD->click();
        QAbstractItemModel *m = f.cxGridQUOTEDIVISIONE->model();
        // Column 0 holds the description, so 1 and 2 are dividend and divisor. Two rows of 1/2
        // make up the whole.
        for (int row : {0, 1}) {
            m->setData(m->index(row, 1), 1);
            m->setData(m->index(row, 2), 2);
        }
        f.cxButtonOK->click();
    });
    EXPECT_TRUE(EseguiDividiQuota(dividendi, divisori));
    // The two lists run in parallel, with one entry for each row of the grid.
    EXPECT_EQ(dividendi, (QStringList{"1", "1"}));
    EXPECT_EQ(divisori, (QStringList{"2", "2"}));

    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    for (const char *mappale : {"12", "120"}) {
        immobili.Append();
        immobili.FieldByName("MAPPALE")->SetAsString(mappale);
        immobili.Post();
    }
    // The search starts with the cursor on 12, so finding 120 must move it, while the cancelled
    // search further down must leave it on 12.
    immobili.First();
    quandoAperto<TRicercaImmobileForm>([](TRicercaImmobileForm &f) {
        f.cxTextEditNUMERO->setText("120");
        f.cxButtonOK->click();
    });
    EXPECT_TRUE(EseguiRicercaImmobile(immobili));
    EXPECT_EQ(immobili.FieldByName("MAPPALE")->AsString(), "120");
    immobili.First();
    quandoAperto<TRicercaImmobileForm>([](TRicercaImmobileForm &f) {
        f.cxTextEditNUMERO->setText("120");
        f.cxButtonANNULLA->click();
    });
    EXPECT_FALSE(EseguiRicercaImmobile(immobili));
    EXPECT_EQ(immobili.FieldByName("MAPPALE")->AsString(), "12");
    // Covers the whole test: none of the calls above may have raised a question.
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

} // namespace
