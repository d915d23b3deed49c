#pragma once
// The window of the contract model editor: the article tree with its
// operations, the selected article's title, whether it is printed and its
// text in the rich-text panel, "Salva" and "Chiudi".

#include "common/editor_con_modifiche.h"

class DataTree;
class FieldBinder;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class RtfFieldBinder;
class TModificaPreliminare;
class TPannelloTesto;

class TModificaPreliminareForm : public EditorConModifiche
{
    Q_OBJECT
public:
    explicit TModificaPreliminareForm(TModificaPreliminare &modifica, QWidget *parent = nullptr);
    ~TModificaPreliminareForm() override;

    DataTree *cxDBTreeListCONTRATTO;
    QMenu *PopupMenuALBERO;
    QLineEdit *cxDBTextEdit41;
    QCheckBox *cxDBCheckBoxDASTAMPARE;
    TPannelloTesto *PannelloTESTO;
    RtfFieldBinder *LegameTESTO;
    QPushButton *cxButtonSALVA;
    QPushButton *cxButtonCHIUDI;

protected:
    bool modificato() const override;
    bool salvaModifiche() override;

private:
    void creaOperazioni();

    TModificaPreliminare &fModifica;
    FieldBinder *fLegameTitolo;
};
