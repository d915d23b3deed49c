#pragma once
// The window of the contract model editor: the article tree with its
// operations, the selected article's title and text in the rich-text
// panel, "Salva" and "Chiudi".

#include <QDialog>

class DataTree;
class FieldBinder;
class QLineEdit;
class QMenu;
class QPushButton;
class RtfFieldBinder;
class TModificaPreliminare;
class TPannelloTesto;

class TModificaPreliminareForm : public QDialog
{
    Q_OBJECT
public:
    explicit TModificaPreliminareForm(TModificaPreliminare &modifica, QWidget *parent = nullptr);
    ~TModificaPreliminareForm() override;

    DataTree *cxDBTreeListCONTRATTO;
    QMenu *PopupMenuALBERO;
    QLineEdit *cxDBTextEdit41;
    TPannelloTesto *PannelloTESTO;
    RtfFieldBinder *LegameTESTO;
    QPushButton *cxButtonSALVA;
    QPushButton *cxButtonCHIUDI;

private:
    void creaOperazioni();

    TModificaPreliminare &fModifica;
    FieldBinder *fLegameTitolo;
};
