#pragma once
// "Composizione testi base": the parties to whom the base text refers, the
// print date, "Stampa" and "Annulla" over the composition's logic.

#include "compose/componi_testi_base.h"

#include <QDialog>

class NullableDateEdit;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TComponiTestiBaseForm : public QDialog
{
    Q_OBJECT
public:
    explicit TComponiTestiBaseForm(QWidget *parent = nullptr);

    TComponiTestiBase logica;
    QGroupBox *dxLayoutControlTESTIBASEGroupSOGGETTI;
    QListWidget *cxCheckListBoxSOGGETTI;
    NullableDateEdit *cxDateEditDATASTAMPA;
    QPushButton *cxButtonSTAMPA;
    QPushButton *cxButtonANNULLA;

    // Reads the studio's heading and the parties into the dialog; false
    // (told) when the composition cannot go on.
    bool Prepara();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The list shows the logic's items and ticks.
    void mostraSoggetti();
    void spuntaCambiata(QListWidgetItem *item);
    void cxButtonSTAMPAClick();

    bool fPreparata = false;
};

// Shows the dialog for the base text cFileName and the practice.
void EseguiComponiTestiBase(TPratica &pratica, const QString &cFileName);
