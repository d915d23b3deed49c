/*
 * Edits the identity document of the current party in a small dialog. Type, number and issuer are
 * tied to their fields by a FieldBinder; the two dates pass through EditorDataDoc, which loads and
 * stores them by way of TDettaglioDoc. Closing first writes a date still being typed, and a
 * refused date keeps the dialog open. Once the dialog has ended, EseguiDettaglioDoc calls
 * FormClose to settle the record.
 */
#include "practice/dettaglio_doc.h"

#include "base/database_error.h"
#include "common/dataset_helpers.h"
#include "common/formato_italiano.h"
#include "common/maiuscole.h"
#include "common/messaggi.h"
#include "platform/data/dataset.h"
#include "platform/data/field_binder.h"
#include "practice/cornice_dialogo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRegularExpression>

namespace
{

const QString kTIPODOCCCF = QStringLiteral("TIPODOCCCF");

QLineEdit *editorTesto(TDataSet &soggetti, const char *campo, QWidget *parent)
{
    auto *editor = new QLineEdit(parent);
    TField *field = soggetti.FieldByName(QLatin1String(campo));
    // Typing stops at the size of the field, so the text cannot outgrow it.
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

QString TDettaglioDoc::TestoData(const QString &cCampo) const
{
    TField *field = fSoggetti.FieldByName(cCampo);
    return field->IsNull() ? QString() : dateToTextItalian(field->AsDate());
}

// Returns false, with the dataset untouched, for a text that has digits but is no date. A text
// without digits, such as the "//" of a blank mask, clears the field.
bool TDettaglioDoc::ScriviData(const QString &cCampo, const QString &cTesto)
{
    TField *field = fSoggetti.FieldByName(cCampo);
    const bool vuoto = !cTesto.contains(QRegularExpression(QStringLiteral("\\d")));
    QDate data;
    if (!vuoto && !textToDateItalian(cTesto, data))
        return false;
    // An unchanged value returns before Edit, so just passing through the editor does not put the
    // party in edit.
    if ((vuoto && field->IsNull()) || (!vuoto && !field->IsNull() && field->AsDate() == data))
        return true;
    if (fSoggetti.State() != dsEdit && fSoggetti.State() != dsInsert)
        fSoggetti.Edit();
    if (vuoto)
        field->Clear();
    else
        field->SetAsDate(data);
    return true;
}

void TDettaglioDoc::FormClose()
{
    DataSetAttivo(&fSoggetti);
}

EditorDataDoc::EditorDataDoc(TDettaglioDoc &logica, QString cCampo, QWidget *parent)
    : QLineEdit(parent), fLogica(logica), fCampo(std::move(cCampo))
{
    // Optional digits: an editor left blank is acceptable, and so empty.
    setInputMask(QStringLiteral("00/00/0000"));
    // Comes with Enter or when the focus leaves; scrivi can also be called directly, as reject
    // does, where its result matters.
    connect(this, &QLineEdit::editingFinished, this, &EditorDataDoc::scrivi);
}

// The dates have no binder, so the form has to call this to show the stored value.
void EditorDataDoc::mostra()
{
    setText(fLogica.TestoData(fCampo));
}

bool EditorDataDoc::scrivi()
{
    if (fLogica.ScriviData(fCampo, text()))
        return true;
    // The refused text stays in the editor, with the focus back on it, to be corrected.
    Messaggio(QStringLiteral("Data non valida"));
    setFocus();
    return false;
}

TDettaglioDocForm::TDettaglioDocForm(TDataSet &soggetti, QWidget *parent)
    : QDialog(parent), logica(soggetti), cxDBComboBoxTIPODOCCCF(new QComboBox(this)),
      cxDBTextEditNUMDOCCCF(editorTesto(soggetti, "NUMDOCCCF", this)),
      cxDBTextEditAUTDOCCCF(editorTesto(soggetti, "AUTDOCCCF", this)),
      cxDBDateEditDATADOCCCF(new EditorDataDoc(logica, QStringLiteral("DATADOCCCF"), this)),
      cxDBDateEditDATASCADENZACCF(
          new EditorDataDoc(logica, QStringLiteral("DATASCADENZACCF"), this))
{
    cxDBComboBoxTIPODOCCCF->setEditable(true);
    cxDBComboBoxTIPODOCCCF->addItems(TDettaglioDoc::TipiDocumento());
    // Other document types can be typed, but Enter does not add them to the list.
    cxDBComboBoxTIPODOCCCF->setInsertPolicy(QComboBox::NoInsert);
    cxDBComboBoxTIPODOCCCF->lineEdit()->setMaxLength(soggetti.FieldByName(kTIPODOCCCF)->Size());
    new FieldBinder(cxDBComboBoxTIPODOCCCF, soggetti.FieldByName(kTIPODOCCCF),
                    cxDBComboBoxTIPODOCCCF);

    // The number is written in capitals as it is typed.
    connect(cxDBTextEditNUMDOCCCF, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited is emitted for the user's changes and not for setText, so the correction
        // below does not call this handler again.
        const QString maiuscolo = Maiuscolo(text);
        if (maiuscolo == text)
            return;
        // setText moves the cursor to the end. Restoring it lets a letter be typed in the middle:
        // after an "a" at the start of "123" the cursor stays at 1.
        const int cursor = cxDBTextEditNUMDOCCCF->cursorPosition();
        cxDBTextEditNUMDOCCCF->setText(maiuscolo);
        cxDBTextEditNUMDOCCCF->setCursorPosition(cursor);
    });

    // Measured on a sample one digit longer than a date, plus 16 pixels, so that the full ten
    // characters fit.
    const int larghezzaData =
        cxDBDateEditDATADOCCCF->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16;
    for (QLineEdit *data : {static_cast<QLineEdit *>(cxDBDateEditDATADOCCCF),
                            static_cast<QLineEdit *>(cxDBDateEditDATASCADENZACCF)})
        data->setFixedWidth(larghezzaData);
    cxDBTextEditAUTDOCCCF->setMinimumWidth(280);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Tipo documento:"), cxDBComboBoxTIPODOCCCF);
    form->addRow(QStringLiteral("Numero:"), cxDBTextEditNUMDOCCCF);
    form->addRow(QStringLiteral("Rilasciato da:"), cxDBTextEditAUTDOCCCF);
    form->addRow(QStringLiteral("Data di rilascio:"), cxDBDateEditDATADOCCCF);
    form->addRow(QStringLiteral("Data di scadenza:"), cxDBDateEditDATASCADENZACCF);
    ComponiDialogo(*this, QStringLiteral("Estremi documento identificativo"), form,
                   PulsanteChiudi(*this, cxButtonCHIUDI), DimensioneDialogo::Fissa);
    // Must follow the composition above, where PulsanteChiudi supplies the button.
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, &TDettaglioDocForm::cxButtonCHIUDIClick);
}

void TDettaglioDocForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cxDBDateEditDATADOCCCF->mostra();
    cxDBDateEditDATASCADENZACCF->mostra();
    cxDBComboBoxTIPODOCCCF->setFocus();
}

// The button takes the same way out as Esc and the window's close box, so the check on the dates
// covers them all.
void TDettaglioDocForm::cxButtonCHIUDIClick()
{
    reject();
}

void TDettaglioDocForm::reject()
{
    // A date still being typed is written, or refused, first.
    for (EditorDataDoc *data : {cxDBDateEditDATADOCCCF, cxDBDateEditDATASCADENZACCF})
        if (data->hasFocus() && !data->scrivi())
            return;
    // Nothing is undone here: what was entered stays in the dataset, and FormClose runs after the
    // dialog however it was closed.
    QDialog::reject();
}

// The display handler of the type field is taken off while the dialog is open, so the combo box
// works on the stored value instead of a text made for display.
void EseguiDettaglioDoc(TDataSet &soggetti)
{
    TField *tipo = soggetti.FieldByName(kTIPODOCCCF);
    const auto testo = std::exchange(tipo->OnGetText, nullptr);
    {
        // The inner block destroys the form, and the editors with it, before the handler is put
        // back.
        TDettaglioDocForm form(soggetti);
        form.exec();
        // Caught here so that a record the database refuses does not prevent the handler from
        // being restored.
        try {
            form.logica.FormClose();
        } catch (const EDatabaseError &e) {
            // The party stays in edit with what was typed.
            MessaggioErrore(QString::fromUtf8(e.what()));
        }
    }
    tipo->OnGetText = testo;
}
