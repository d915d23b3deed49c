/*
 * Declares four modal-style dialogs that each own their logic object by value, so inputs and
 * results live exactly as long as the window. Widgets and logica are public, so calling code can
 * set inputs and read results directly. The widget pointers have no initial value here: the
 * constructors must set them before anything uses them.
 */
#pragma once
// The windows of the shares dialogs: each shows its logic (modifica_quote.h,
// modifica_quote_divisione.h, calcola_quota.h, dividi_quota.h) and forwards
// the user's actions to it.

#include "practice/shares/calcola_quota.h"
#include "practice/shares/dividi_quota.h"
#include "practice/shares/modifica_quote.h"
#include "practice/shares/modifica_quote_divisione.h"

#include <QDialog>

class DataSetModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

class TModificaQuoteForm : public QDialog
{
    Q_OBJECT
public:
    explicit TModificaQuoteForm(QWidget *parent = nullptr);
    ModificaQuote logica;
    QTableView *cxGridQUOTE;
    QPushButton *cxButtonOK;
    QPushButton *cxButtonANNULLA;

protected:
    // Qt sends a show event each time the window is shown, not just the first time.
    // ModificaQuote::FormShow rebuilds its rows from cQuote, so running it again would drop edits
    // not yet confirmed.
    void showEvent(QShowEvent *event) override;

private:
    DataSetModel *fModel;
    bool fCaricato = false;
};

class TModificaQuoteDivisioneForm : public QDialog
{
    Q_OBJECT
public:
    explicit TModificaQuoteDivisioneForm(QWidget *parent = nullptr);
    ModificaQuoteDivisione logica;
    QTreeWidget *cxDBTreeListQUOTE;
    QSpinBox *cxDBTextEditDIVENDO;
    QSpinBox *cxDBTextEditDIVORE;
    QComboBox *cxDBComboBoxDIRITTO;
    QPushButton *cxButtonADD;
    QPushButton *cxButtonDEL;
    QPushButton *cxButtonOK;
    QPushButton *cxButtonANNULLA;

protected:
    // The same holds here: ModificaQuoteDivisione::Carica recreates the data set it fills.
    void showEvent(QShowEvent *event) override;

private:
    void riempiAlbero();
    void rigaCorrente(QTreeWidgetItem *item);
    void scriviDettaglio();
    bool fAggiornando = false;
    bool fCaricato = false;
};

class TCalcolaQuotaForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCalcolaQuotaForm(QWidget *parent = nullptr);
    CalcolaQuota logica;
    QSpinBox *cxSpinEditDIVENDO;
    QSpinBox *cxSpinEditDIVORE;
    QLineEdit *cxTextEditPERCENTUALE;
    QPushButton *cxButtonOK;
    QPushButton *cxButtonANNULLA;
};

class TDividiQuotaForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDividiQuotaForm(QWidget *parent = nullptr);
    DividiQuota logica;
    QTableView *cxGridQUOTEDIVISIONE;
    QPushButton *cxButtonADD;
    QPushButton *cxButtonDEL;
    QPushButton *cxButtonOK;
    QPushButton *cxButtonANNULLA;
};
