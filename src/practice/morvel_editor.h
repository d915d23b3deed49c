#pragma once
// The long-text editor that the memo editors of the practice open: the
// text in a window of its own, with spell checking, captioned with the
// field's title; read-only unless the caller allows editing.

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

// What the editor decides, without a window.
class TMorvelEditor
{
public:
    QString cTitolo;
    QString cTesto;
    bool lEditabile = false;
    // The edited text after OK, otherwise the given one.
    QString cResult;

    void FormShow() { cResult = cTesto; }
    void cxButtonOKClick(const QString &testo) { cResult = testo; }
};

class TMorvelEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMorvelEditorForm(QWidget *parent = nullptr);

    TMorvelEditor logica;
    QPlainTextEdit *cxRichEditTESTO;
    QPushButton *cxButtonOK;
    QPushButton *cxButtonCHIUDI;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
};

// Shows `cTesto` under `cTitolo`; `cResult` is the edited text after OK,
// otherwise the given text.
void EseguiMorvelEditor(const QString &cTitolo, const QString &cTesto, bool lEditabile,
                        QString &cResult);
