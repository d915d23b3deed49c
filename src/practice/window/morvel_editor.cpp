/*
 * Shows a long text in a resizable dialog and writes the result back to a dataset field.
 * ModificaAvanzata reads the field, EseguiMorvelEditor passes the text through the form's logica,
 * and ScriviTestoLungo stores it only if it differs. The logica members must be set before exec(),
 * because showEvent() fills the widgets from them.
 */
#include "practice/window/morvel_editor.h"

#include "base/database_error.h"
#include "common/controllo_ortografico.h"
#include "common/messaggi.h"
#include "platform/data/dataset.h"
#include "practice/window/cornice_dialogo.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The editor returns lines ended by "\n" alone. If the starting text had "\r\n", as in "a\r\nb",
// the breaks are converted back; otherwise an unchanged text would look different to
// ScriviTestoLungo and be posted.
void TMorvelEditor::cxButtonOKClick(const QString &testo)
{
    cResult = testo;
    if (cTesto.contains(QLatin1String("\r\n")))
        cResult.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

TMorvelEditorForm::TMorvelEditorForm(QWidget *parent)
    : QDialog(parent), cxRichEditTESTO(new QPlainTextEdit(this))
{
    cxRichEditTESTO->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cxRichEditTESTO->setTabChangesFocus(true);
    auto *content = new QVBoxLayout;
    content->addWidget(cxRichEditTESTO);
    ComponiDialogo(*this, QString(), content, PulsantiOkAnnulla(this, cxButtonOK, cxButtonCHIUDI),
                   DimensioneDialogo::Libera);
    connect(cxButtonOK, &QPushButton::clicked, this, [this] {
        logica.cxButtonOKClick(cxRichEditTESTO->toPlainText());
        accept();
    });
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 440);
}

void TMorvelEditorForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    logica.FormShow();
    setWindowTitle(logica.cTitolo);
    cxRichEditTESTO->setPlainText(logica.cTesto);
    cxRichEditTESTO->setReadOnly(!logica.lEditabile);
    cxButtonOK->setVisible(logica.lEditabile);
    // Enter breaks the line of the text: no button takes it.
    cxButtonOK->setDefault(false);
    cxButtonOK->setAutoDefault(false);
    cxButtonCHIUDI->setAutoDefault(false);
    AttivaControlloOrtografico(cxRichEditTESTO);
    cxRichEditTESTO->setFocus();
}

// Both accept() and reject() end here, so the spelling check is detached however the dialog
// closes.
void TMorvelEditorForm::done(int result)
{
    DisattivaControlloOrtografico(cxRichEditTESTO);
    QDialog::done(result);
}

void EseguiMorvelEditor(const QString &cTitolo, const QString &cTesto, bool lEditabile,
                        QString &cResult)
{
    TMorvelEditorForm form;
    form.logica.cTitolo = cTitolo;
    form.logica.cTesto = cTesto;
    form.logica.lEditabile = lEditabile;
    form.exec();
    // The outcome of exec() is not looked at: the caller gets whatever logica.cResult holds, after
    // OK or cancel.
    cResult = form.logica.cResult;
}

void ModificaAvanzata(TField &field, const QString &cTitolo)
{
    const QString testo = field.AsString();
    QString risultato;
    EseguiMorvelEditor(cTitolo, testo, !field.ReadOnly, risultato);
    ScriviTestoLungo(field, risultato);
}

// An equal text returns before Edit(), so the row is not touched. A dataset already in edit or
// insert is not reopened, and Post() then also writes the other changes pending in that row.
void ScriviTestoLungo(TField &field, const QString &cTesto)
{
    if (cTesto == field.AsString())
        return;
    TDataSet &dataSet = *field.DataSet();
    try {
        if (dataSet.State() != dsEdit && dataSet.State() != dsInsert)
            dataSet.Edit();
        field.SetAsString(cTesto);
        dataSet.Post();
    } catch (const EDatabaseError &e) {
        // The error is shown and stops here. The edit is not cancelled, and the caller continues
        // normally.
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
}
