/*
 * Shows the share dialogs as real widgets and checks what a user would see and change in them.
 * Parties come from QuoteTest; the two share forms need their parties table and right set on
 * logica before they are shown, as the rows are there right after. Edits go through the widgets or
 * their models, and the results are read back from the dataset, the tree or the other widgets.
 */
#include "practice/quote_forms.h"
#include "practice/ricerca_immobile_form.h"

#include "quote_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>

namespace
{

class QuoteFormsTest : public QuoteTest
{
protected:
    // The form shown, as a user sees it.
    static void mostra(QDialog &form)
    {
        form.show();
        // Lets pending layout events run, so the sizes checked next are the real ones. Each form
        // must fit a 1024 by 768 screen.
        QApplication::processEvents();
        EXPECT_LE(form.width(), 1024);
        EXPECT_LE(form.height(), 768);
    }
    static QStringList intestazioni(QTableView *grid)
    {
        QStringList list;
        QHeaderView *header = grid->horizontalHeader();
        // Goes through the columns as they appear on screen and turns each position into the
        // model's own index, since the two can differ.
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
        // The party's name can be read but not edited.
        EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
        // Editing through the grid posts into the rows.
        const QModelIndex dividendo =
            model->index(0, form.cxGridQUOTE->horizontalHeader()->logicalIndex(columns.size() - 2));
        // Dividendo is the last column but one in both layouts: position 2 of four, position 1 of
        // three.
        EXPECT_TRUE(model->setData(dividendo, 2));
        EXPECT_EQ(form.logica.ClientDataSetQUOTE.FieldByName("DIVENDO")->AsInteger(), 2);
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
    // BIANCHI comes first although ROSSI was added first.
    QTreeWidgetItem *bianchi = tree->topLevelItem(0);
    EXPECT_EQ(bianchi->text(0), "BIANCHI ANNA");
    EXPECT_TRUE(bianchi->font(0).bold());
    ASSERT_EQ(bianchi->childCount(), 1);
    // Two parties on the same side start with half each.
    EXPECT_EQ(bianchi->child(0)->text(0), "1/2 di PIENA PROPRIETA'");
    // The detail editors stay disabled until a share line, not a party, is focused.
    EXPECT_FALSE(form.cxDBTextEditDIVENDO->isEnabled());
    // The detail editors write the focused line.
    tree->setCurrentItem(bianchi->child(0));
    EXPECT_TRUE(form.cxDBTextEditDIVENDO->isEnabled());
    form.cxDBComboBoxDIRITTO->setCurrentText("USUFRUTTO");
    EXPECT_EQ(bianchi->child(0)->text(0), "1/2 di USUFRUTTO");
    form.cxButtonADD->click();
    // Looked up again from the tree, because an earlier item pointer would be invalid if adding
    // had rebuilt the items.
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    // A new line starts at 0/1 with the form's own right, not the USUFRUTTO just given to its
    // neighbour.
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "0/1 di PIENA PROPRIETA'");
}

TEST_F(QuoteFormsTest, SmallDialogsFollowTheirEditors)
{
    TCalcolaQuotaForm calcola;
    mostra(calcola);
    EXPECT_EQ(calcola.windowTitle(), "Calcola percentuale");
    EXPECT_EQ(calcola.cxSpinEditDIVENDO->value(), 0);
    // A divisor of at least 1 rules out a division by zero.
    EXPECT_EQ(calcola.cxSpinEditDIVORE->minimum(), 1);
    calcola.cxSpinEditDIVENDO->setValue(1);
    calcola.cxSpinEditDIVORE->setValue(3);
    // One third as a percentage, with three decimals and a decimal comma.
    EXPECT_EQ(calcola.cxTextEditPERCENTUALE->text(), "33,333");

    TDividiQuotaForm dividi;
    mostra(dividi);
    EXPECT_EQ(intestazioni(dividi.cxGridQUOTEDIVISIONE),
              (QStringList{"Descrizione", "Dividendo", "Divisore"}));
    dividi.cxButtonADD->click();
    EXPECT_EQ(dividi.cxGridQUOTEDIVISIONE->model()->rowCount(), 2);

    TRicercaImmobileForm ricerca;
    mostra(ricerca);
    // With no criteria there is nothing to search for, so OK is disabled; the SUB field alone is
    // enough to enable it, and clearing it disables it again.
    EXPECT_FALSE(ricerca.cxButtonOK->isEnabled());
    ricerca.cxTextEditSUB->setText("3");
    EXPECT_TRUE(ricerca.cxButtonOK->isEnabled());
    ricerca.cxTextEditSUB->clear();
    EXPECT_FALSE(ricerca.cxButtonOK->isEnabled());
}

} // namespace
