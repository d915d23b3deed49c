#pragma once
// The long-text editor that the memo editors of the practice open: the
// text in a window of its own, with spell checking, captioned with the
// field's title; read-only unless the caller allows editing.

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class TField;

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
    // The editor breaks lines with LF; a text that came with CR LF, as
    // memos written on Windows do, gets its CR LF back, so that an OK
    // without changes gives the text as it was.
    void cxButtonOKClick(const QString &testo);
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

// "Modifica avanzata" of a memo editor: the field's text under `cTitolo`,
// editable unless the field is read-only; a changed text is written into
// the field and posted. A post the dataset refuses is shown and leaves the
// record in edit with the new text.
void ModificaAvanzata(TField &field, const QString &cTitolo);
// Writes a long text edited elsewhere into its field and posts it, as
// ModificaAvanzata does; an unchanged text writes nothing.
void ScriviTestoLungo(TField &field, const QString &cTesto);
