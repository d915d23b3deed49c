/*
 * Asks for the options of a tax form print and hands them back to the caller. The constructor
 * builds the rows for all form types once, and FormShow, run at each showing, leaves visible only
 * those that suit nTipo. For this reason nTipo and cPagante have to be set before exec. The
 * buttons store the outcome in nResult, while the options are read straight from the widgets when
 * EseguiStampaPDFModificabile ends.
 */
#include "contracts/stampa_pdf_modificabile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <memory>

namespace
{

// Wraps the widgets in one container, so that hiding it removes label and field together and
// closes the gap. The widgets arrive without a parent; adding them to the layouts makes them part
// of the dialog, which then deletes them.
QWidget *riga(QVBoxLayout *layout, std::initializer_list<QWidget *> widgets)
{
    auto *item = new QWidget;
    auto *h = new QHBoxLayout(item);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        h->addWidget(w);
    layout->addWidget(item);
    return item;
}

} // namespace

TStampaPDFModificabileForm::TStampaPDFModificabileForm(QWidget *parent) : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    cxCheckBoxPDFMOD = new QCheckBox(QStringLiteral("Genera modello PDF editabile"));
    cxCheckBoxBOLLO = new QCheckBox(QStringLiteral("Stampa imposta di bollo"));
    cxCheckBoxPDFQUADROC = new QCheckBox(QStringLiteral("Stampa Quadro C"));
    cxLabelCODICECAPARRA = new QLabel(QStringLiteral("Codice negozio per caparra e acconti:"));
    cxSpinEditCODICECAPARRA = new QSpinBox;
    // The range comes before the value: a spin box starts with a maximum of 99 and would cut 5106
    // down to it.
    cxSpinEditCODICECAPARRA->setRange(0, INT_MAX);
    cxSpinEditCODICECAPARRA->setValue(5106);
    cxSpinEditCODICECAPARRA->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cxSpinEditCODICECAPARRA->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Set by hand to match the unticked Quadro C box, because toggled is emitted only on a change.
    cxSpinEditCODICECAPARRA->setEnabled(false);
    cxLabelCODICECAPARRA->setBuddy(cxSpinEditCODICECAPARRA);
    cxCheckBoxPDFDATICATASTALI = new QCheckBox(QStringLiteral("Stampa dati catastali"));
    cxCheckBoxPDFDATICATASTALI->setChecked(true);

    dxLayoutItemPDFMOD = riga(layout, {cxCheckBoxPDFMOD});
    dxLayoutItemBOLLO = riga(layout, {cxCheckBoxBOLLO});
    dxLayoutItemPDFQUADROC = riga(layout, {cxCheckBoxPDFQUADROC});
    dxLayoutItemCODICECAPARRA = riga(layout, {cxLabelCODICECAPARRA, cxSpinEditCODICECAPARRA});
    dxLayoutItemPDFDATICATASTALI = riga(layout, {cxCheckBoxPDFDATICATASTALI});
    cxLabelPAGANTE = new QLabel;
    cxLabelPAGANTE->setWordWrap(true);
    cxLabelPAGANTE->setMinimumWidth(360);
    dxLayoutItemPAGANTE = riga(layout, {cxLabelPAGANTE});

    cxButtonOK = new QPushButton(QStringLiteral("OK"));
    cxButtonOK->setDefault(true);
    cxButtonANNULLA = new QPushButton(QStringLiteral("Annulla"));
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonOK);
    pulsanti->addWidget(cxButtonANNULLA);
    layout->addLayout(pulsanti);
    // The dialog follows its size hint, so it shrinks when FormShow hides rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cxCheckBoxPDFQUADROC, &QCheckBox::toggled, this,
            &TStampaPDFModificabileForm::cxCheckBoxPDFQUADROCPropertiesChange);
    connect(cxButtonOK, &QPushButton::clicked, this, &TStampaPDFModificabileForm::cxButtonOKClick);
    connect(cxButtonANNULLA, &QPushButton::clicked, this,
            &TStampaPDFModificabileForm::cxButtonANNULLAClick);
    // Escape, like closing the window, rejects: the result stays 0.
}

void TStampaPDFModificabileForm::FormShow()
{
    const bool modello69 = nTipo == 1;
    dxLayoutItemPDFDATICATASTALI->setVisible(modello69);
    dxLayoutItemPDFQUADROC->setVisible(modello69);
    dxLayoutItemCODICECAPARRA->setVisible(modello69);
    dxLayoutItemBOLLO->setVisible(!modello69);
    cxLabelPAGANTE->setText(cPagante);
    // The payer needs both the F24 and a text; an empty one would leave a blank row.
    dxLayoutItemPAGANTE->setVisible(nTipo == 3 && !cPagante.isEmpty());
    setWindowTitle(modello69    ? QStringLiteral("Stampa Modello 69")
                   : nTipo == 2 ? QStringLiteral("Stampa Modello F23")
                                : QStringLiteral("Stampa Modello F24"));
}

void TStampaPDFModificabileForm::showEvent(QShowEvent *event)
{
    // The rows are settled before the base class handles the event.
    FormShow();
    QDialog::showEvent(event);
}

void TStampaPDFModificabileForm::cxCheckBoxPDFQUADROCPropertiesChange()
{
    cxSpinEditCODICECAPARRA->setEnabled(cxCheckBoxPDFQUADROC->isChecked());
}

void TStampaPDFModificabileForm::cxButtonOKClick()
{
    // The editable box is read only on OK; until then the result keeps its initial 0.
    nResult = cxCheckBoxPDFMOD->isChecked() ? 2 : 1;
    accept();
}

void TStampaPDFModificabileForm::cxButtonANNULLAClick()
{
    nResult = 0;
    reject();
}

int EseguiStampaPDFModificabile(bool &lDatiCatastali, bool &lQuadroC, bool &lBollo,
                                QString &cCodiceCaparra, int nTipo, const QString &cPagante)
{
    const auto form = std::make_unique<TStampaPDFModificabileForm>();
    // Copies the choices out in its destructor, so it happens on every way out, an exception from
    // exec included. It is declared after the form and thus destroyed before it, while the widgets
    // still exist.
    struct CopiaScelte {
        TStampaPDFModificabileForm &f;
        bool &catastali, &quadroC, &bollo;
        QString &codice;
        ~CopiaScelte()
        {
            // Hidden rows are copied too: for an F23 this one gives true, since the box starts
            // ticked and the user never sees it.
            catastali = f.cxCheckBoxPDFDATICATASTALI->isChecked();
            quadroC = f.cxCheckBoxPDFQUADROC->isChecked();
            bollo = f.cxCheckBoxBOLLO->isChecked();
            // The number is copied even while the field is disabled, so an untouched dialog gives
            // "5106".
            codice = QString::number(f.cxSpinEditCODICECAPARRA->value());
        }
    } copia{*form, lDatiCatastali, lQuadroC, lBollo, cCodiceCaparra};
    form->nTipo = nTipo;
    form->cPagante = cPagante;
    form->exec();
    return form->nResult;
}
