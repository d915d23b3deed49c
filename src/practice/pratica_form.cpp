#include "practice/pratica_form.h"

#include "practice/document_commands.h"

#include "common/controllo_ortografico.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace
{

const char *const kTipi[] = {"Compravendita non soggetta ad I.V.A.",
                             "Compravendita soggetta ad I.V.A.", "Donazione",
                             "Progetto di divisione"};

const struct {
    const char *field;
    const char *caption;
} kCampi[] = {
    {"COMUNE", "Comune:"},     {"PROVINCIA", "Provincia:"}, {"CAP", "C.A.P.:"},
    {"FRAZIONE", "Frazione:"}, {"INDIRIZZO", "Indirizzo:"}, {"NCIVICO", "N. civico:"},
    {"PIANO", "Piano:"},       {"SCALA", "Scala:"},         {"INTERNO", "Interno:"},
};

} // namespace

TPraticaForm::TPraticaForm(DocumentCommands &commands, QWidget *parent)
    : QWidget(parent), m_commands(commands)
{
    resize(620, 380);
    move(10, 10);

    auto *group = new QGroupBox(QStringLiteral("Dati generali"), this);
    auto *form = new QFormLayout(group);
    m_tipo = new QComboBox(group);
    for (const char *tipo : kTipi)
        m_tipo->addItem(QString::fromUtf8(tipo));
    form->addRow(QStringLiteral("Tipo di pratica:"), m_tipo);
    connect(m_tipo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            scriviCampo("TIPOCONTRATTO", index + 1);
    });
    for (const auto &campo : kCampi) {
        auto *edit = new QLineEdit(group);
        edit->setObjectName(QLatin1String(campo.field));
        form->addRow(QString::fromUtf8(campo.caption), edit);
        const char *field = campo.field;
        connect(edit, &QLineEdit::editingFinished, this, [this, field, edit] {
            if (edit->isModified())
                scriviCampo(field, edit->text());
            edit->setModified(false);
        });
        m_editors.push_back({campo.field, edit});
    }
    m_note = new QPlainTextEdit(group);
    form->addRow(QStringLiteral("Note:"), m_note);
    AttivaControlloOrtografico(m_note);
    connect(m_note->document(), &QTextDocument::modificationChanged, this, [this](bool changed) {
        if (changed)
            scriviNote();
    });

    pratica.OnScriviEditor = [this] { scriviEditor(); };

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
}

TPraticaForm::~TPraticaForm()
{
    m_commands.FormDestroy(pratica);
}

void TPraticaForm::MostraDati()
{
    TClientDataSet &dati = pratica.ClientDataSetDATI;
    if (!dati.Active())
        return;
    m_mostrando = true;
    m_tipo->setCurrentIndex(dati.FieldByName(QStringLiteral("TIPOCONTRATTO"))->AsInteger() - 1);
    for (const Editor &e : m_editors) {
        TField *field = dati.FieldByName(QLatin1String(e.field));
        e.edit->setText(field->AsString());
        e.edit->setMaxLength(field->Size() > 0 ? field->Size() : 32767);
        e.edit->setModified(false);
    }
    m_note->setPlainText(dati.FieldByName(QStringLiteral("NOTE"))->AsString());
    m_note->document()->setModified(false);
    m_mostrando = false;
}

void TPraticaForm::scriviCampo(const char *field, const QVariant &value)
{
    TClientDataSet &dati = pratica.ClientDataSetDATI;
    if (m_mostrando || !dati.Active())
        return;
    TField *f = dati.FieldByName(QLatin1String(field));
    if (f->AsVariant() == value)
        return;
    // The practice keeps one record; a damaged table without it gets it back.
    if (dati.IsEmpty())
        dati.Append();
    else
        dati.Edit();
    f->SetAsVariant(value);
    dati.Post();
}

void TPraticaForm::scriviNote()
{
    scriviCampo("NOTE", m_note->toPlainText());
    m_note->document()->setModified(false);
}

void TPraticaForm::scriviEditor()
{
    for (const Editor &e : m_editors) {
        if (e.edit->isModified())
            scriviCampo(e.field, e.edit->text());
        e.edit->setModified(false);
    }
}

void TPraticaForm::closeEvent(QCloseEvent *event)
{
    if (m_commands.FormClose(pratica))
        event->accept();
    else
        event->ignore();
}
