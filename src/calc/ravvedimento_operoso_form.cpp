/*
 * Keeps the editors of a dialog and the DATI fields of one document in step. A date typed or
 * picked goes through scriviData into its field, the handler that FormShow hooks on the two dates
 * recomputes the results, and mostraDati copies the fields back into the editors. Steps that may
 * fail on the database run inside esegui, which shows the error and refreshes the editors. The
 * dialog observes DATI from the end of its constructor until its destructor.
 * EseguiRavvedimentoOperoso opens the dialog or, when not interactive, computes without one.
 */
#include "calc/ravvedimento_operoso_form.h"

#include "base/database_error.h"
#include "common/formato_italiano.h"
#include "common/messaggi.h"
#include "platform/system/clock.h"
#include "practice/document/pratica.h"
#include "practice/fields/gestori_form.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Creates an editor without a parent; the layout it is put in gives it one. A modifiable editor
// takes a date, at most the ten characters of gg/mm/aaaa. The others only show a result and refuse
// the focus, so Tab passes over them.
QLineEdit *nuovoEditor(bool lModificabile)
{
    auto *edit = new QLineEdit;
    if (lModificabile) {
        edit->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
        edit->setMaxLength(10);
    } else {
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setAlignment(Qt::AlignRight);
    }
    // The width follows the font: room for an amount in the millions, plus 16 pixels for frame and
    // margins.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0.000.000,00")) +
                          16);
    return edit;
}

} // namespace

TRavvedimentoOperosoForm::TRavvedimentoOperosoForm(TPratica &pratica, int nTipo, QWidget *parent)
    : QDialog(parent), ravvedimento(pratica, nTipo), cxDBDateEditRAVVOPEDDISCA(nuovoEditor(true)),
      cxDBDateEditRAVVOPEDDIVER(nuovoEditor(true)), cxDBTextEditRAVVOPEGG(nuovoEditor(false)),
      cxDBTextEditRAVVOPESANZIONI(nuovoEditor(false)),
      cxDBTextEditRAVVOPEINTERESSI(nuovoEditor(false)),
      cxDBTextEditRAVVOPESANZIONIBOLLO(nuovoEditor(false)),
      cxDBTextEditRAVVOPEINTERESSIBOLLO(nuovoEditor(false)),
      cxButtonSVUOTA(new QPushButton(QStringLiteral("Azzera"))),
      cxButtonCHIUDI(new QPushButton(QStringLiteral("Chiudi")))
{
    setWindowTitle(QStringLiteral("Ravvedimento operoso"));

    auto *parametri = new QGroupBox(QStringLiteral("Parametri di calcolo"));
    auto *formParametri = new QFormLayout(parametri);
    formParametri->addRow(QStringLiteral("Data di scadenza:"),
                          conCalendario(cxDBDateEditRAVVOPEDDISCA, "RAVVOPEDDISCA"));
    formParametri->addRow(QStringLiteral("Data di versamento:"),
                          conCalendario(cxDBDateEditRAVVOPEDDIVER, "RAVVOPEDDIVER"));
    formParametri->addRow(QStringLiteral("Giorni:"), cxDBTextEditRAVVOPEGG);

    auto *risultati = new QGroupBox(QStringLiteral("Risultati del calcolo:"));
    auto *formRisultati = new QFormLayout(risultati);
    formRisultati->addRow(QStringLiteral("Sanzioni registro:"), cxDBTextEditRAVVOPESANZIONI);
    formRisultati->addRow(QStringLiteral("Interessi registro:"), cxDBTextEditRAVVOPEINTERESSI);
    formRisultati->addRow(QStringLiteral("Sanzioni bollo:"), cxDBTextEditRAVVOPESANZIONIBOLLO);
    formRisultati->addRow(QStringLiteral("Interessi bollo:"), cxDBTextEditRAVVOPEINTERESSIBOLLO);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonSVUOTA);
    pulsanti->addWidget(cxButtonCHIUDI);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(parametri);
    layout->addWidget(risultati);
    layout->addLayout(pulsanti);
    // The dialog keeps the size its contents ask for, and the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The one table that ties each editor to its field and format. The names lack the document's
    // number, which Campo adds: for document 2, "RAVVOPEGG" is read from RAVVOPEGG2. A new editor
    // missing from this table would never be filled. For the two dates the name must match the one
    // given to conCalendario above, or the button and the keyboard would write to different
    // fields.
    fEditor = {{cxDBDateEditRAVVOPEDDISCA, "RAVVOPEDDISCA", Formato::Data},
               {cxDBDateEditRAVVOPEDDIVER, "RAVVOPEDDIVER", Formato::Data},
               {cxDBTextEditRAVVOPEGG, "RAVVOPEGG", Formato::Intero},
               {cxDBTextEditRAVVOPESANZIONI, "RAVVOPESANZIONI", Formato::Importo},
               {cxDBTextEditRAVVOPEINTERESSI, "RAVVOPEINTERESSI", Formato::Importo},
               {cxDBTextEditRAVVOPESANZIONIBOLLO, "RAVVOPESANZIONIBOLLO", Formato::Importo},
               {cxDBTextEditRAVVOPEINTERESSIBOLLO, "RAVVOPEINTERESSIBOLLO", Formato::Importo}};
    for (const Editor &e : fEditor)
        e.edit->installEventFilter(this);
    for (const Editor &e : fEditor) {
        if (e.formato != Formato::Data)
            continue;
        // editingFinished comes on Enter and on leaving the editor, so a half-typed date isn't
        // written at each key. The lambda holds its own copy of the entry and doesn't depend on
        // the vector.
        connect(e.edit, &QLineEdit::editingFinished, this,
                [this, e] { scriviData(e.edit, e.radice); });
    }
    // No button is the default one: Enter in a date moves on to the next,
    // and would otherwise press "Azzera", which empties the results.
    for (QPushButton *button : {cxButtonSVUOTA, cxButtonCHIUDI})
        button->setAutoDefault(false);
    InstallaGestoriForm(this);
    connect(cxButtonSVUOTA, &QPushButton::clicked, this, [this] { cxButtonSVUOTAClick(); });
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, &QDialog::accept);

    // Observing starts once fEditor is complete, since any event of the dataset makes mostraDati
    // go through it.
    ravvedimento.pratica.ClientDataSetDATI.addObserver(this);
    mostraDati();
}

TRavvedimentoOperosoForm::~TRavvedimentoOperosoForm()
{
    // The practice's dataset outlives the dialog. The observer is taken off in the destructor's
    // body, before the members are destroyed, so no event reaches a dialog already half gone.
    ravvedimento.pratica.ClientDataSetDATI.removeObserver(this);
}

void TRavvedimentoOperosoForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive more than one show event, for instance when it is hidden and shown
    // again; FormShow must hook its handler and compute only at the first.
    if (fMostrato)
        return;
    fMostrato = true;
    esegui([this] { ravvedimento.FormShow(); });
    cxDBDateEditRAVVOPEDDISCA->setFocus();
}

// Runs inside Qt event handlers, through which an exception must not pass. Only EDatabaseError is
// caught here. The editors are refreshed after a failure too, so they show what the fields really
// hold and not what the user tried to enter.
void TRavvedimentoOperosoForm::esegui(const std::function<void()> &passo)
{
    try {
        passo();
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
    mostraDati();
}

QLayout *TRavvedimentoOperosoForm::conCalendario(QLineEdit *edit, const char *radice)
{
    auto *pulsante = new QToolButton;
    pulsante->setArrowType(Qt::DownArrow);
    // The button never takes the focus itself; its click gives it to the date editor instead.
    pulsante->setFocusPolicy(Qt::NoFocus);
    pulsante->setToolTip(QStringLiteral("Calendario (Alt+Giù)"));
    connect(pulsante, &QToolButton::clicked, this, [this, edit, radice] {
        edit->setFocus();
        apriCalendario(edit, radice);
    });
    auto *riga = new QHBoxLayout;
    riga->setSpacing(2);
    riga->addWidget(edit);
    riga->addWidget(pulsante);
    return riga;
}

void TRavvedimentoOperosoForm::apriCalendario(QLineEdit *edit, const char *radice)
{
    QDialog calendario(this, Qt::Popup);
    auto *mese = new QCalendarWidget;
    mese->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    mese->setFirstDayOfWeek(Qt::Monday);
    mese->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QDate data;
    const QString testo = edit->text().trimmed();
    // An empty or unreadable text opens the calendar on today's month, without an error message.
    if (testo.isEmpty() || !textToDateItalian(testo, data))
        data = platform::Clock::today();
    mese->setSelectedDate(data);
    auto *oggi = new QPushButton(QStringLiteral("Oggi"));
    auto *cancella = new QPushButton(QStringLiteral("Cancella"));
    QString scelta = testo;
    // Every choice passes here and accepts the popup; "Cancella" passes an empty text, which
    // scriviData turns into a null field. Closing the popup in another way leaves both editor and
    // field as they were.
    const auto scegli = [&](const QString &valore) {
        scelta = valore;
        calendario.accept();
    };
    // activated covers the keyboard's Enter, clicked the single mouse click.
    connect(mese, &QCalendarWidget::activated, &calendario,
            [&](QDate giorno) { scegli(dateToTextItalian(giorno)); });
    connect(mese, &QCalendarWidget::clicked, &calendario,
            [&](QDate giorno) { scegli(dateToTextItalian(giorno)); });
    connect(oggi, &QPushButton::clicked, &calendario,
            [&] { scegli(dateToTextItalian(platform::Clock::today())); });
    connect(cancella, &QPushButton::clicked, &calendario, [&] { scegli(QString()); });
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(oggi);
    pulsanti->addWidget(cancella);
    auto *layout = new QVBoxLayout(&calendario);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(mese);
    layout->addLayout(pulsanti);
    calendario.move(edit->mapToGlobal(QPoint(0, edit->height())));
    mese->setFocus();
    if (calendario.exec() != QDialog::Accepted)
        return;
    edit->setText(scelta);
    scriviData(edit, radice);
}

bool TRavvedimentoOperosoForm::eventFilter(QObject *watched, QEvent *event)
{
    // Alt+Down or F4 opens a date's calendar.
    if (event->type() == QEvent::KeyPress) {
        const auto *tasto = static_cast<QKeyEvent *>(event);
        const int key = tasto->key();
        if (key == Qt::Key_F4 || (key == Qt::Key_Down && tasto->modifiers() & Qt::AltModifier)) {
            for (const Editor &e : fEditor) {
                if (e.edit == watched && e.formato == Formato::Data) {
                    apriCalendario(e.edit, e.radice);
                    // The key is consumed here, so the editor doesn't handle it as well. On a
                    // result editor the same key follows its normal course.
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TRavvedimentoOperosoForm::scriviData(QLineEdit *edit, const char *radice)
{
    TField *campo = ravvedimento.Campo(QLatin1String(radice));
    const QString testo = edit->text().trimmed();
    QDate data;
    // Empty text is valid and means no date. A text that can't be read leaves the field unchanged
    // and returns the focus to the editor with everything selected, ready to be retyped.
    if (!testo.isEmpty() && !textToDateItalian(testo, data)) {
        MessaggioErrore(QStringLiteral("'%1' non è una data valida: scrivere giorno, mese e "
                                       "anno (gg/mm/aaaa)")
                            .arg(testo));
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    // Must come before mostraDati, which skips a focused date still marked as modified and would
    // leave the text as typed.
    edit->setModified(false);
    // An unchanged date doesn't put DATI in edit state and starts no new computation; the text is
    // only rewritten in the standard format. The null test tells an emptied editor from one
    // holding a date.
    if (data == campo->AsDate() && testo.isEmpty() == campo->IsNull()) {
        mostraDati();
        return true;
    }
    esegui([&] {
        ravvedimento.pratica.ClientDataSetDATI.Edit();
        if (testo.isEmpty())
            campo->Clear();
        else
            campo->SetAsDate(data);
    });
    return true;
}

void TRavvedimentoOperosoForm::cxButtonSVUOTAClick()
{
    // esegui catches a database error, so the dialog closes after showing it as well as after
    // success.
    esegui([this] { ravvedimento.cxButtonSVUOTAClick(); });
    close();
}

void TRavvedimentoOperosoForm::dataSetEvent(DataEvent event, TField *)
{
    // A dataset being destroyed can no longer be read.
    if (event != DataEvent::Destroying)
        mostraDati();
}

void TRavvedimentoOperosoForm::mostraDati()
{
    TDataSet &dati = ravvedimento.pratica.ClientDataSetDATI;
    for (const Editor &e : fEditor) {
        // With DATI closed no field is looked up and every editor goes blank; a null field also
        // gives blank text, not a zero.
        TField *campo = dati.Active() ? ravvedimento.Campo(QLatin1String(e.radice)) : nullptr;
        QString testo;
        if (campo && !campo->IsNull()) {
            switch (e.formato) {
            case Formato::Data:
                testo = dateToTextItalian(campo->AsDate());
                break;
            case Formato::Intero:
                testo = QString::number(campo->AsInteger());
                break;
            case Formato::Importo:
                testo = formatFloatItalian(campo->AsFloat(), 2, true);
                break;
            }
        }
        // A date being typed stays as the user left it.
        if (e.formato == Formato::Data && e.edit->hasFocus() && e.edit->isModified())
            continue;
        e.edit->setText(testo);
    }
}

void EseguiRavvedimentoOperoso(TPratica &pratica, int nTipo, bool lInterattivo, QWidget *parent)
{
    // Without the dialog FormShow is not run: a single call computes and no esegui stands between
    // a failure and the caller.
    if (!lInterattivo) {
        TRavvedimentoOperoso ravvedimento(pratica, nTipo);
        ravvedimento.CalcolaRavvedimento();
        return;
    }
    TRavvedimentoOperosoForm form(pratica, nTipo, parent);
    form.exec();
}
