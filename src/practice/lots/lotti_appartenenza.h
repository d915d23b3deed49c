#pragma once
// "Lotti di appartenenza": the lots in which the current property of the
// properties page lies, as the part of the lots tree that leads to its
// nodes and hangs below them.

#include "platform/data/client_dataset.h"

#include <QDialog>

class AlberoLotti;
class QPushButton;
class TPratica;

class TLottoAppartenenzaForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLottoAppartenenzaForm(QWidget *parent = nullptr);

    TPratica *fPraticaForm = nullptr;
    // A cursor on the practice's LOTTI data, filtered on the nodes shown.
    TClientDataSet ClientDataSetLOTTITEMP;
    AlberoLotti *cxDBTreeListLOTTI;
    QPushButton *cxButtonANNULLA;

    // Marks the nodes to show (HIDDEN in LOTTI); false, after its message,
    // when the property has no node in the tree.
    bool PreparaLottiAppartenenza();
    void FormShow();
};

// True when the dialog was shown.
bool EseguiLottoAppartenenza(TPratica &pratica);
