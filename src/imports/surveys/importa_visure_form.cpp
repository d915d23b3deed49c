/*
 * Builds the dialog over an import that already holds its rows, with the grid working on the
 * import's own table. The ticks, the division choice and the two menu commands act straight on
 * that import, so the dialog keeps no copy of the data. The import must therefore be filled before
 * the dialog opens and must outlive it.
 */
#include "imports/surveys/importa_visure_form.h"

#include "imports/surveys/importa_visure.h"
#include "practice/window/pulsanti_dialogo.h"

#include "platform/data/data_grid.h"
#include "platform/data/grid_column.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TImportaVisureForm::TImportaVisureForm(TImportaVisure &importa, QWidget *parent)
    : QDialog(parent), fImporta(importa)
{
    setObjectName(QStringLiteral("TImportaVisureForm"));
    setWindowTitle(importa.cCaption);
    cxGridDATICATASTALI = new DataGrid(this);
    cxGridDATICATASTALI->setObjectName(QStringLiteral("cxGridDATICATASTALI"));
    const auto destra = Qt::AlignRight | Qt::AlignVCenter;
    std::vector<GridColumn> colonne = {
        {QString(), QStringLiteral("IMPORT")},
        {QStringLiteral("Comune"), QStringLiteral("COMUNE"), 200},
        {QStringLiteral("Catasto"), QStringLiteral("CATASTO"), 60},
        {QStringLiteral("Foglio"), QStringLiteral("FOGLIO"), 60, destra},
        {QStringLiteral("Mappale"), QStringLiteral("MAPPALE"), 70, destra},
        {QStringLiteral("Sub."), QStringLiteral("SUB"), 50, destra},
        {QStringLiteral("Categoria"), QStringLiteral("CATEGORIA"), 80},
    };
    // The tick column has to stay first in the list: it is reached by position here, and the loop
    // below locks the columns from index 1 on, leaving the tick editable.
    colonne.front().editor = GridEditor::CheckBox;
    colonne.front().width = 30;
    for (size_t c = 1; c < colonne.size(); ++c)
        colonne[c].readOnly = true;
    cxGridDATICATASTALI->setColumns(std::move(colonne));
    cxGridDATICATASTALI->setDataSet(&importa.ArcaTableIMMOBILIVISURA);
    // Qt emits customContextMenuRequested only under this policy.
    cxGridDATICATASTALI->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGridDATICATASTALI, &QWidget::customContextMenuRequested, this,
            &TImportaVisureForm::mostraMenu);

    cxCheckBoxDIVIDIINPORZIONI =
        new QCheckBox(QStringLiteral("Dividi particelle in porzioni"), this);
    cxCheckBoxDIVIDIINPORZIONI->setObjectName(QStringLiteral("cxCheckBoxDIVIDIINPORZIONI"));
    // Set before the signal is connected, so taking over the import's value does not write back to
    // it.
    cxCheckBoxDIVIDIINPORZIONI->setChecked(importa.lDividiPorzioni);
    connect(cxCheckBoxDIVIDIINPORZIONI, &QCheckBox::toggled, this,
            [this](bool lSi) { fImporta.lDividiPorzioni = lSi; });

    QDialogButtonBox *buttons = PulsantiOkAnnulla(this, cxButtonOK, cxButtonANNULLA,
                                                  [this] { fImporta.ButtonINSERISCIClick(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxGridDATICATASTALI, 1);
    layout->addWidget(cxCheckBoxDIVIDIINPORZIONI);
    layout->addWidget(buttons);
    resize(640, 420);
}

void TImportaVisureForm::mostraMenu(const QPoint &pos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenuVISURE"));
    menu.addAction(QStringLiteral("Seleziona tutti"), this,
                   [this] { fImporta.SelezionaTuttiClick(true); });
    menu.addAction(QStringLiteral("Deseleziona tutti"), this,
                   [this] { fImporta.SelezionaTuttiClick(false); });
    // A scroll area reports the menu position in its viewport's coordinates, so the viewport does
    // the mapping, not the grid.
    menu.exec(cxGridDATICATASTALI->viewport()->mapToGlobal(pos));
}

void EseguiImportaVisureForm(TImportaVisure &importa)
{
    TImportaVisureForm form(importa);
    // The result is not needed: OK does its work through the callback given to the buttons.
    form.exec();
}
