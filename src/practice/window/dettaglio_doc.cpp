/*
 * Edits the identity document fields of the dataset's current row directly, with no copy in
 * between: a FieldBinder ties each editor to its TField. EseguiDettaglioDoc takes the display
 * handler off the type field, runs the form, and calls FormClose on the form's logica once the
 * dialog has closed. Closing goes through reject(), which commits the two dates before the dialog
 * ends, so FormClose finds them already in the row.
 */
#include "practice/window/dettaglio_doc.h"

#include "base/database_error.h"
#include "common/dataset_helpers.h"
#include "common/maiuscole.h"
#include "common/messaggi.h"
#include "platform/data/dataset.h"
#include "platform/data/field_binder.h"
#include "platform/data/field_editors.h"
#include "practice/window/cornice_dialogo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

namespace
{

const QString kTIPODOCCCF = QStringLiteral("TIPODOCCCF");

// The binder is created as a child of the editor, so it is destroyed with it and needs no owner of
// its own.
NullableDateEdit *editorData(TDataSet &soggetti, const char *campo, QWidget *parent)
{
    auto *editor = new NullableDateEdit(parent);
    new FieldBinder(editor, soggetti.FieldByName(QLatin1String(campo)), editor);
    return editor;
}

// The typing limit is the field's own size, so the editor does not accept a text longer than the
// column.
QLineEdit *editorTesto(TDataSet &soggetti, const char *campo, QWidget *parent)
{
    auto *editor = new QLineEdit(parent);
    TField *field = soggetti.FieldByName(QLatin1String(campo));
    editor->setMaxLength(field->Size());
    new FieldBinder(editor, field, editor);
    return editor;
}

} // namespace

const QStringList &TDettaglioDoc::TipiDocumento()
{
    static const QStringList list{QStringLiteral("Carta d'identità"), QStringLiteral("Passaporto"),
                                  QStringLiteral("Patente auto")};
    return list;
}

// Called after exec() has returned; an EDatabaseError raised here is caught by EseguiDettaglioDoc.
void TDettaglioDoc::FormClose()
{
    DataSetAttivo(&fSoggetti);
}

// The initializer list already binds four editors, so the dataset must have all these fields when
// the form is built.
TDettaglioDocForm::TDettaglioDocForm(TDataSet &soggetti, QWidget *parent)
    : QDialog(parent), logica(soggetti), cxDBComboBoxTIPODOCCCF(new QComboBox(this)),
      cxDBTextEditNUMDOCCCF(editorTesto(soggetti, "NUMDOCCCF", this)),
      cxDBTextEditAUTDOCCCF(editorTesto(soggetti, "AUTDOCCCF", this)),
      cxDBDateEditDATADOCCCF(editorData(soggetti, "DATADOCCCF", this)),
      cxDBDateEditDATASCADENZACCF(editorData(soggetti, "DATASCADENZACCF", this))
{
    // Must come before lineEdit() is used below: a combo box has no line edit until it is
    // editable.
    cxDBComboBoxTIPODOCCCF->setEditable(true);
    cxDBComboBoxTIPODOCCCF->addItems(TDettaglioDoc::TipiDocumento());
    // Enter on a free text leaves the offered list as it is; the text still goes to the field
    // through the binder.
    cxDBComboBoxTIPODOCCCF->setInsertPolicy(QComboBox::NoInsert);
    cxDBComboBoxTIPODOCCCF->lineEdit()->setMaxLength(soggetti.FieldByName(kTIPODOCCCF)->Size());
    new FieldBinder(cxDBComboBoxTIPODOCCCF, soggetti.FieldByName(kTIPODOCCCF),
                    cxDBComboBoxTIPODOCCCF);

    // The number is written in capitals as it is typed.
    connect(cxDBTextEditNUMDOCCCF, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString maiuscolo = Maiuscolo(text);
        if (maiuscolo == text)
            return;
        // setText() moves the cursor to the end, so the position is saved and put back; otherwise
        // a letter typed in the middle would throw the user to the end. setText() does not emit
        // textEdited, so this handler does not call itself.
        const int cursor = cxDBTextEditNUMDOCCCF->cursorPosition();
        cxDBTextEditNUMDOCCCF->setText(maiuscolo);
        cxDBTextEditNUMDOCCCF->setCursorPosition(cursor);
    });

    cxDBTextEditAUTDOCCCF->setMinimumWidth(280);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Tipo documento:"), cxDBComboBoxTIPODOCCCF);
    form->addRow(QStringLiteral("Numero:"), cxDBTextEditNUMDOCCCF);
    form->addRow(QStringLiteral("Rilasciato da:"), cxDBTextEditAUTDOCCCF);
    form->addRow(QStringLiteral("Data di rilascio:"), cxDBDateEditDATADOCCCF);
    form->addRow(QStringLiteral("Data di scadenza:"), cxDBDateEditDATASCADENZACCF);
    // PulsanteChiudi fills cxButtonCHIUDI while the arguments are evaluated, so the connect has to
    // follow this call.
    ComponiDialogo(*this, QStringLiteral("Estremi documento identificativo"), form,
                   PulsanteChiudi(*this, cxButtonCHIUDI), DimensioneDialogo::Fissa);
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, &TDettaglioDocForm::cxButtonCHIUDIClick);
}

void TDettaglioDocForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cxDBComboBoxTIPODOCCCF->setFocus();
}

void TDettaglioDocForm::cxButtonCHIUDIClick()
{
    reject();
}

// Returning before QDialog::reject() is what keeps the dialog open. The dates are taken in order:
// when the second is refused, the first has already been committed.
void TDettaglioDocForm::reject()
{
    // A date still being typed is written, or refused, first.
    for (NullableDateEdit *data : {cxDBDateEditDATADOCCCF, cxDBDateEditDATASCADENZACCF}) {
        if (!data->acceptable()) {
            Messaggio(QStringLiteral("Data non valida"));
            data->setFocus();
            return;
        }
        data->commit();
    }
    QDialog::reject();
}

void EseguiDettaglioDoc(TDataSet &soggetti)
{
    TField *tipo = soggetti.FieldByName(kTIPODOCCCF);
    // The handler is taken off before the form binds its editors, so the type editor works on the
    // stored text, and is kept to be put back at the end.
    const auto testo = std::exchange(tipo->OnGetText, nullptr);
    {
        // The inner block destroys the form and its binders before the handler returns, so no
        // editor of this dialog sees the description.
        TDettaglioDocForm form(soggetti);
        form.exec();
        try {
            form.logica.FormClose();
        } catch (const EDatabaseError &e) {
            // The party stays in edit with what was typed.
            MessaggioErrore(QString::fromUtf8(e.what()));
        }
    }
    tipo->OnGetText = testo;
}
