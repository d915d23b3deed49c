/*
 * Shows the people read from a survey in a grid, where only the tick and the side can be changed,
 * and hands OK over to the import object. Form and import object work on the same dataset: the
 * form keeps a reference to the object, which must therefore outlive it. The order is fixed by
 * EseguiImportaSoggettiVisure: build the form, read the list, bind the grid with Collega, then run
 * the dialog.
 */
#include "imports/surveys/soggetti_visura_form.h"

#include "imports/surveys/soggetti_visura.h"
#include "practice/window/pulsanti_dialogo.h"

#include "platform/data/data_grid.h"
#include "platform/data/grid_column.h"
#include "practice/fields/gestori_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace
{

// The order is part of the stored data: the position plus one is the TIPO value, so swapping the
// names would change the side of every person.
const QStringList kLati = {QStringLiteral("DANTI CAUSA"), QStringLiteral("AVENTI CAUSA")};

// "Importa come": the side's name shown and chosen, its number (1 or 2)
// stored.
class DelegatoLato : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->addItems(kLati);
        return combo;
    }
    // The number becomes a position: 2 gives index 1. Values outside the range are clamped, so 0
    // gives -1 and then 0, the first name, and 7 gives 6 and then 1.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QComboBox *>(editor)->setCurrentIndex(
            std::clamp(index.data(Qt::EditRole).toInt() - 1, 0, 1));
    }
    // The reverse of setEditorData: the second name has index 1 and is stored as 2.
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentIndex() + 1);
    }
};

// Must match the place of TIPO among the columns that Collega builds, since the delegate is
// attached by this number before those columns exist.
constexpr int kColonnaLato = 1;

} // namespace

TImportaSoggettiVisureForm::TImportaSoggettiVisureForm(TImportaSoggettiVisure &importa,
                                                       bool lDivisione, QWidget *parent)
    : QDialog(parent), fImporta(importa), fDivisione(lDivisione)
{
    setObjectName(QStringLiteral("TImportaSoggettiVisureForm"));
    setWindowTitle(QStringLiteral("Inserimento soggetti da visura"));
    cxGridSOGGETTIVISURE = new DataGrid(this);
    cxGridSOGGETTIVISURE->setObjectName(QStringLiteral("cxGridSOGGETTIVISURE"));
    // The view does not take ownership of a delegate, so the grid is given as its parent to have
    // it deleted.
    cxGridSOGGETTIVISURE->setItemDelegateForColumn(kColonnaLato,
                                                   new DelegatoLato(cxGridSOGGETTIVISURE));
    cxGridSOGGETTIVISURE->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGridSOGGETTIVISURE, &QWidget::customContextMenuRequested, this,
            &TImportaSoggettiVisureForm::mostraMenu);
    connect(cxGridSOGGETTIVISURE, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) {
                // InvertiSelezione acts on the current record, so the clicked row is made current
                // first. Records count from 1 and model rows from 0: row 0 is record 1.
                TDataSet &lista = fImporta.ClientDataSetSOGGETTIVISURA;
                if (index.isValid() && lista.RecNo() != index.row() + 1)
                    lista.SetRecNo(index.row() + 1);
                fImporta.InvertiSelezione();
            });

    QDialogButtonBox *buttons =
        PulsantiOkAnnulla(this, cxButtonOK, cxButtonANNULLA, [this] { fImporta.ButtonOKClick(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxGridSOGGETTIVISURE, 1);
    layout->addWidget(buttons);
    resize(860, 420);
}

void TImportaSoggettiVisureForm::Collega()
{
    std::vector<GridColumn> colonne = {
        {QString(), QStringLiteral("SELEZIONE"), 30},
        {QStringLiteral("Importa come"), QStringLiteral("TIPO"), 110},
        {QStringLiteral("Nominativo"), QStringLiteral("COGNOME"), 180},
        {QStringLiteral("Nome"), QStringLiteral("NOME"), 140},
        {QStringLiteral("Luogo di nascita"), QStringLiteral("LDINAS"), 150},
        {QStringLiteral("Data"), QStringLiteral("DDINAS"), 80},
        {QStringLiteral("Codice fiscale"), QStringLiteral("CODICEFISCALE"), 150},
    };
    // The settings below address the columns by position, so a column added or moved above means
    // changing these indices too.
    colonne[0].editor = GridEditor::CheckBox;
    // A number without a name gives an empty text: 0 asks for index -1, for which value() returns
    // an empty string.
    colonne[kColonnaLato].displayText = [](const TField &f) {
        return kLati.value(f.AsInteger() - 1);
    };
    colonne[kColonnaLato].alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // With the column hidden, TIPO keeps the 1 written by LeggiSoggetti.
    colonne[kColonnaLato].visible = !fDivisione;
    // Surname and name are shown together; trimming removes the joining blank when either is
    // empty.
    colonne[2].displayText = [this](const TField &f) {
        const TField *nome = fImporta.ClientDataSetSOGGETTIVISURA.FindField(QStringLiteral("NOME"));
        return (f.AsString() + u' ' + (nome ? nome->AsString() : QString())).trimmed();
    };
    for (size_t c = 2; c < colonne.size(); ++c)
        colonne[c].readOnly = true;
    cxGridSOGGETTIVISURE->setDataSet(&fImporta.ClientDataSetSOGGETTIVISURA);
    cxGridSOGGETTIVISURE->setColumns(std::move(colonne));
}

void TImportaSoggettiVisureForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    InstallaGestoriForm(this);
}

void TImportaSoggettiVisureForm::mostraMenu(const QPoint &pos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenuSOGGETTI"));
    menu.addAction(QStringLiteral("Seleziona tutto"), this,
                   [this] { fImporta.Selezionatutto(true); });
    menu.addAction(QStringLiteral("Deseleziona tutto"), this,
                   [this] { fImporta.Selezionatutto(false); });
    // A scroll area reports the menu position in viewport coordinates, so the viewport does the
    // mapping. The call returns once the menu is closed, which lets the menu live on the stack.
    menu.exec(cxGridSOGGETTIVISURE->viewport()->mapToGlobal(pos));
}

// The import object is declared before the form, so it is destroyed after it. When nothing was
// read the dialog is not shown. The result of exec is not needed, because OK has already run
// ButtonOKClick.
void EseguiImportaSoggettiVisure(const QString &cFile, TDataSet &soggetti, bool lDivisione)
{
    TImportaSoggettiVisure importa;
    importa.cFileName = cFile;
    importa.ClientDataSetSOGGETTI = &soggetti;
    TImportaSoggettiVisureForm form(importa, lDivisione);
    if (!importa.LeggiSoggetti())
        return;
    form.Collega();
    form.exec();
}
