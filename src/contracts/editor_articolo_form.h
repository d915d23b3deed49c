#pragma once
// The window of the article editor: the article's title in bold over the
// rich-text panel, with the zoom, the steps between articles and "Chiudi".

#include <QDialog>

class FieldBinder;
class FieldLabel;
class QPushButton;
class QToolButton;
class RtfFieldBinder;
class TEditor;
class TPannelloTesto;

class TEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEditorForm(TEditor &editor, QWidget *parent = nullptr);
    ~TEditorForm() override;

    FieldLabel *cxDBLabelTITOLO;
    TPannelloTesto *PannelloTESTO;
    RtfFieldBinder *LegameTESTO;
    QToolButton *cxButtonPIU;
    QToolButton *cxButtonMENO;
    QToolButton *cxButtonPREC;
    QToolButton *cxButtonSUCC;
    QPushButton *cxButtonCHIUDI;

    void Zoom(int nPasso);
    void Sposta(bool lAvanti);
    void cxButtonCHIUDIClick();

private:
    TEditor &fEditor;
    FieldBinder *fLegameTitolo;
};
