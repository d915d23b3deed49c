/*
 * Shows the rows of ArcaTableIMMOBILIVISURA in a grid with a tick column and passes the user's
 * actions to the TImportaVisure object. The form keeps no data of its own: the check box writes
 * lDividiPorzioni, the menu calls SelezionaTuttiClick and the buttons are given
 * ButtonINSERISCIClick. That object is held by reference and must outlive the form.
 */
#include "imports/importa_visure_form.h"

#include "imports/importa_visure.h"
#include "practice/pulsanti_dialogo.h"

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
    const auto colonna = [](const char *caption, const char *field, int width,
                            Qt::Alignment alignment = {}) {
        GridColumn c;
        c.caption = QString::fromUtf8(caption);
        c.fieldName = QString::fromLatin1(field);
        c.width = width;
        c.alignment = alignment;
        return c;
    };
    std::vector<GridColumn> colonne = {
        colonna("", "IMPORT", 0),
        colonna("Comune", "COMUNE", 200),
        colonna("Catasto", "CATASTO", 60),
        colonna("Foglio", "FOGLIO", 60, destra),
        colonna("Mappale", "MAPPALE", 70, destra),
        colonna("Sub.", "SUB", 50, destra),
        colonna("Categoria", "CATEGORIA", 80),
    };
    // The first column edits IMPORT as a check box, and its width of 0 from the list above becomes
    // 30.
    colonne.front().editor = GridEditor::CheckBox;
    colonne.front().width = 30;
    // Starts at 1, so the tick stays the only column the user can edit.
    for (size_t c = 1; c < colonne.size(); ++c)
        colonne[c].readOnly = true;
    cxGridDATICATASTALI->setColumns(std::move(colonne));
    cxGridDATICATASTALI->setDataSet(&importa.ArcaTableIMMOBILIVISURA);
    // Without this policy the grid would not emit the signal connected next.
    cxGridDATICATASTALI->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGridDATICATASTALI, &QWidget::customContextMenuRequested, this,
            &TImportaVisureForm::mostraMenu);

    cxCheckBoxDIVIDIINPORZIONI =
        new QCheckBox(QStringLiteral("Dividi particelle in porzioni"), this);
    cxCheckBoxDIVIDIINPORZIONI->setObjectName(QStringLiteral("cxCheckBoxDIVIDIINPORZIONI"));
    // Set before the signal is connected, so showing the initial state does not write it back.
    cxCheckBoxDIVIDIINPORZIONI->setChecked(importa.lDividiPorzioni);
    connect(cxCheckBoxDIVIDIINPORZIONI, &QCheckBox::toggled, this,
            [this](bool lSi) { fImporta.lDividiPorzioni = lSi; });

    QDialogButtonBox *buttons = PulsantiOkAnnulla(this, cxButtonOK, cxButtonANNULLA,
                                                  [this] { fImporta.ButtonINSERISCIClick(); });

    auto *layout = new QVBoxLayout(this);
    // The stretch of 1 gives the grid the extra height when the dialog grows.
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
    // A scroll area reports the menu position in viewport coordinates, hence the mapping through
    // the viewport. exec() blocks until the menu closes, so the menu can live on the stack.
    menu.exec(cxGridDATICATASTALI->viewport()->mapToGlobal(pos));
}

void EseguiImportaVisureForm(TImportaVisure &importa)
{
    TImportaVisureForm form(importa);
    // The result is not needed, because the actions have already worked on `importa`.
    form.exec();
}
