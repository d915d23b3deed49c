/*
 * Declares a dialog that holds its search state by value in logica and its widgets as plain
 * pointers, which Qt's parent ownership frees.
 */
#pragma once
// The window of the property search.

#include "practice/properties/ricerca_immobile.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TRicercaImmobileForm : public QDialog
{
    Q_OBJECT
public:
    explicit TRicercaImmobileForm(QWidget *parent = nullptr);
    RicercaImmobile logica;
    QLineEdit *cxTextEditFOGLIO;
    QLineEdit *cxTextEditNUMERO;
    QLineEdit *cxTextEditSUB;
    QPushButton *cxButtonOK;
    QPushButton *cxButtonANNULLA;
};
