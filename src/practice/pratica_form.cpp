/*
 * Shows and edits the general data of one practice record. MostraDati copies the record into the
 * widgets, and changes go back one field at a time through scriviCampo, which posts them. Two
 * flags keep the directions apart: m_mostrando stops writes while the widgets are being filled,
 * m_scrivendo stops a refresh while a post is running. The practice can call scriviEditor through
 * OnScriviEditor to collect what is still being typed, and closing the window depends on the
 * answer of FormClose.
 */
#include "practice/pratica_form.h"

#include "practice/document_commands.h"

#include "common/controllo_ortografico.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace
{

// The order is stored data: TIPOCONTRATTO is the position plus one, so the division project at
// index 3 is saved as 4.
const char *const kTipi[] = {"Compravendita non soggetta ad I.V.A.",
                             "Compravendita soggetta ad I.V.A.", "Donazione",
                             "Progetto di divisione"};

// The editors and their lambdas keep these field pointers, which is possible because string
// literals last as long as the program.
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
        // Index -1 means no choice; MostraDati sets it when the record holds 0.
        if (index >= 0)
            scriviCampo("TIPOCONTRATTO", index + 1);
    });
    for (const auto &campo : kCampi) {
        auto *edit = new QLineEdit(group);
        edit->setObjectName(QLatin1String(campo.field));
        form->addRow(QString::fromUtf8(campo.caption), edit);
        const char *field = campo.field;
        connect(edit, &QLineEdit::editingFinished, this, [this, field, edit] {
            // Only typing sets the modified mark, setText does not, so leaving an untouched editor
            // writes nothing.
            if (edit->isModified())
                scriviCampo(field, edit->text());
            edit->setModified(false);
        });
        m_editors.push_back({campo.field, edit});
    }
    // The notes go into the record when the editor is left (and before a
    // save or a close), not at every key: a post refreshes the page.
    m_note = new QPlainTextEdit(group);
    form->addRow(QStringLiteral("Note:"), m_note);
    AttivaControlloOrtografico(m_note);
    m_note->installEventFilter(this);

    pratica.OnScriviEditor = [this] { scriviEditor(); };

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
}

TPraticaForm::~TPraticaForm()
{
    // The pratica member is still whole in the destructor's body; the commands must outlive the
    // window.
    m_commands.FormDestroy(pratica);
}

bool TPraticaForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_note && event->type() == QEvent::FocusOut)
        scriviNote();
    // The event is passed on, so the notes box still handles its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

void TPraticaForm::MostraDati()
{
    TClientDataSet &dati = pratica.ClientDataSetDATI;
    // The post of an editor's value comes back here: the editors already
    // show what was written, and one being typed into must keep its text.
    if (!dati.Active() || m_scrivendo)
        return;
    m_mostrando = true;
    m_tipo->setCurrentIndex(dati.FieldByName(QStringLiteral("TIPOCONTRATTO"))->AsInteger() - 1);
    for (const Editor &e : m_editors) {
        TField *field = dati.FieldByName(QLatin1String(e.field));
        e.edit->setText(field->AsString());
        // A field without a size gets 32767, the usual limit of a QLineEdit.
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
    // An equal value causes neither edit nor post.
    if (f->AsVariant() == value)
        return;
    // The practice keeps one record; a damaged table without it gets it back.
    if (dati.IsEmpty())
        dati.Append();
    else
        dati.Edit();
    f->SetAsVariant(value);
    // Without the flag the refresh set off by Post would overwrite editors not yet written, for
    // instance INDIRIZZO while scriviEditor is still at COMUNE.
    m_scrivendo = true;
    try {
        dati.Post();
    } catch (...) {
        // Left set after a failed post, the flag would block every later MostraDati.
        m_scrivendo = false;
        throw;
    }
    m_scrivendo = false;
}

void TPraticaForm::scriviNote()
{
    if (m_note->document()->isModified())
        scriviCampo("NOTE", m_note->toPlainText());
    // A post that throws skips this line, so the notes stay marked and are tried again.
    m_note->document()->setModified(false);
}

void TPraticaForm::scriviEditor()
{
    for (const Editor &e : m_editors) {
        if (e.edit->isModified())
            scriviCampo(e.field, e.edit->text());
        e.edit->setModified(false);
    }
    scriviNote();
}

void TPraticaForm::closeEvent(QCloseEvent *event)
{
    if (m_commands.FormClose(pratica))
        event->accept();
    else
        event->ignore();
}
