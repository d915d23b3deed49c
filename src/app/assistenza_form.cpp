/*
 * Builds the four-page wizard and keeps it in step with an AssistenzaDati object that holds the
 * state and does the work. Clicks copy the typed text into that object and call its methods; its
 * OnCambiato callback then runs aggiorna(), which redraws the widgets from the fields. The
 * constructor creates the widgets before it installs the callbacks and calls Mostra(), because
 * that call already triggers a redraw. EseguiAssistenza() supplies the consent and system
 * information callbacks and runs the dialog modally.
 */
#include "app/assistenza_form.h"

#include "app/about.h"
#include "app/consenso_ticket.h"
#include "app/info_sistema.h"
#include "practice/fields/gestori_form.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

TAssistenzaForm::TAssistenzaForm(AssistenzaDati &d, const QString &cSitoWeb, QWidget *parent)
    : QDialog(parent), dati(d), fTitoli(TitoliPagineAssistenza()),
      fDescrizioni(DescrizioniPagineAssistenza(cSitoWeb))
{
    setWindowTitle(QStringLiteral("Creazione ticket di assistenza tecnica"));
    lblTitolo = new QLabel(this);
    QFont titolo = lblTitolo->font();
    titolo.setBold(true);
    titolo.setPointSizeF(titolo.pointSizeF() * 1.2);
    lblTitolo->setFont(titolo);
    lblDescrizione = new QLabel(this);
    lblDescrizione->setWordWrap(true);

    // Pages are added in the order of nPagina, which aggiorna() turns into an index by subtracting
    // 1.
    pagine = new QStackedWidget(this);
    auto *connessione = new QWidget;
    auto *layout1 = new QVBoxLayout(connessione);
    lblConnessione = new QLabel(connessione);
    layout1->addWidget(lblConnessione);
    layout1->addStretch();
    pagine->addWidget(connessione);

    auto *accesso = new QWidget;
    auto *layout2 = new QFormLayout(accesso);
    edtEmail = new QLineEdit(accesso);
    edtPassword = new QLineEdit(accesso);
    edtPassword->setEchoMode(QLineEdit::Password);
    layout2->addRow(QStringLiteral("Email:"), edtEmail);
    layout2->addRow(QStringLiteral("Password:"), edtPassword);
    pagine->addWidget(accesso);

    memoProblema = new QPlainTextEdit;
    pagine->addWidget(memoProblema);

    auto *allegati = new QWidget;
    auto *layout4 = new QVBoxLayout(allegati);
    auto *barra = new QHBoxLayout;
    btnAggiungi = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")),
                                  QStringLiteral("Aggiungi"), allegati);
    btnElimina = new QPushButton(QIcon::fromTheme(QStringLiteral("list-remove")),
                                 QStringLiteral("Elimina"), allegati);
    barra->addWidget(btnAggiungi);
    barra->addWidget(btnElimina);
    barra->addStretch();
    layout4->addLayout(barra);
    // Holds the drop hint and the file list in the same place; aggiorna() shows the hint while no
    // file is attached.
    fileOArea = new QStackedWidget(allegati);
    lblTrascina = new QLabel(QString::fromUtf8(TestoTrascinaFile), fileOArea);
    lblTrascina->setWordWrap(true);
    lblTrascina->setAlignment(Qt::AlignCenter);
    lblTrascina->setFrameShape(QFrame::StyledPanel);
    lblTrascina->setMargin(24);
    cxGridFILE = new QTreeWidget(fileOArea);
    cxGridFILE->setHeaderLabels({QStringLiteral("File")});
    cxGridFILE->setRootIsDecorated(false);
    cxGridFILE->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGridFILE->setContextMenuPolicy(Qt::ActionsContextMenu);
    fileOArea->addWidget(lblTrascina);
    fileOArea->addWidget(cxGridFILE);
    layout4->addWidget(fileOArea, 1);
    lblProgresso = new QLabel(QStringLiteral("Creazione ticket in corso:"), allegati);
    barProgresso = new QProgressBar(allegati);
    layout4->addWidget(lblProgresso);
    layout4->addWidget(barProgresso);
    pagine->addWidget(allegati);

    auto *aggiungi = new QAction(QStringLiteral("Aggiungi"), this);
    aggiungi->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    auto *eliminaAzione = new QAction(QStringLiteral("Elimina"), this);
    eliminaAzione->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    auto *annulla = new QAction(QStringLiteral("Annulla"), this);
    for (QAction *a : {aggiungi, eliminaAzione}) {
        // Limits both shortcuts to the attachments page: they work while the focus is on it or on
        // one of its children, so Ctrl+Ins and Ctrl+Del keep their usual meaning in the
        // description.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        allegati->addAction(a);
    }
    cxGridFILE->addActions({aggiungi, eliminaAzione, annulla});
    lblTrascina->setContextMenuPolicy(Qt::ActionsContextMenu);
    lblTrascina->addActions({aggiungi, annulla});

    btnIndietro = new QPushButton(QStringLiteral("&Indietro"), this);
    btnAvanti = new QPushButton(this);
    btnInvia = new QPushButton(QStringLiteral("&Invia"), this);
    btnAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    for (QPushButton *b : {btnIndietro, btnAvanti, btnInvia, btnAnnulla}) {
        // Otherwise Enter in the e-mail or password field could press one of these buttons through
        // the dialog's default handling.
        b->setAutoDefault(false);
        pulsanti->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitolo);
    layout->addWidget(lblDescrizione);
    layout->addWidget(pagine, 1);
    layout->addLayout(pulsanti);
    setMinimumSize(600, 420);
    setAcceptDrops(true);

    // All three fields are copied whatever the page, since Avanti() reads only those its page
    // needs. The password box is emptied after each attempt, so a refused login has to be typed
    // again.
    connect(btnAvanti, &QPushButton::clicked, this, [this] {
        dati.cEmailDigitata = edtEmail->text();
        dati.cPassword = edtPassword->text();
        dati.cDescrizione = memoProblema->toPlainText();
        dati.Avanti();
        edtPassword->clear();
    });
    connect(btnIndietro, &QPushButton::clicked, this, [this] { dati.Indietro(); });
    connect(btnInvia, &QPushButton::clicked, this, [this] {
        // Read again here, so the ticket carries the text as it stands at the moment of sending.
        dati.cDescrizione = memoProblema->toPlainText();
        dati.Invia();
    });
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(annulla, &QAction::triggered, this, &QDialog::reject);
    connect(btnAggiungi, &QPushButton::clicked, this, [this] { dati.Aggiungi(); });
    connect(aggiungi, &QAction::triggered, this, [this] { dati.Aggiungi(); });
    connect(btnElimina, &QPushButton::clicked, this, &TAssistenzaForm::elimina);
    connect(eliminaAzione, &QAction::triggered, this, &TAssistenzaForm::elimina);

    // Both callbacks capture this form, so the data object must not call them once the form is
    // gone.
    dati.OnCambiato = [this] { aggiorna(); };
    // Calls the base version directly: the ticket's request has ended by then, and the override's
    // check for a waiting one is not needed.
    dati.OnChiudi = [this] { QDialog::done(QDialog::Accepted); };
    // The description keeps Enter for its lines.
    InstallaGestoriForm(this, {memoProblema});
    dati.Mostra();
    aggiorna();
    // The delay lets exec() show the window first; called directly, the request would run inside
    // the constructor with nothing on screen. With this form as context, the timer is dropped if
    // the form is destroyed earlier.
    QTimer::singleShot(500, this, [this] { dati.Identificazione(); });
}

// Copies state one way, from the data to the widgets, and leaves the typed text alone. It runs at
// each notification, including every upload progress step, so it must stay cheap and must not
// disturb the selection or the focus.
void TAssistenzaForm::aggiorna()
{
    pagine->setCurrentIndex(dati.nPagina - 1);
    lblTitolo->setText(fTitoli.value(dati.nPagina - 1));
    lblDescrizione->setText(fDescrizioni.value(dati.nPagina - 1));
    lblConnessione->setText(dati.cConnessione);
    btnAvanti->setText(dati.cCaptionAvanti);
    btnAvanti->setEnabled(dati.lAvantiAbilitato && dati.nPagina < 4);
    btnIndietro->setEnabled(dati.lIndietroAbilitato);
    btnInvia->setEnabled(dati.lInviaAbilitato);
    btnAnnulla->setEnabled(dati.lAnnullaAbilitato);
    pagine->setEnabled(dati.lAbilitato);
    // While a ticket is being sent, lAbilitato overrides the separate flags of these three
    // buttons. Annulla is left out so that the user can still stop the request.
    for (QPushButton *b : {btnIndietro, btnAvanti, btnInvia})
        if (!dati.lAbilitato)
            b->setEnabled(false);
    lblProgresso->setVisible(dati.lProgressoVisibile);
    barProgresso->setVisible(dati.lProgressoVisibile);
    // QProgressBar takes int values, so the 64-bit counts are capped at INT_MAX. The maximum is at
    // least 1, because a range of 0 to 0 would show a busy indicator: with nothing counted yet the
    // bar reads 0 of 1.
    barProgresso->setMaximum(int(std::min<qint64>(std::max<qint64>(dati.nDaInviare, 1), INT_MAX)));
    barProgresso->setValue(int(std::min<qint64>(dati.nInviati, INT_MAX)));

    // The list is rebuilt only when it differs from aFile, since clear() would lose the selected
    // rows. Comparing the counts first ensures that topLevelItem(i) exists for each index the
    // lambda reads.
    if (cxGridFILE->topLevelItemCount() != dati.aFile.size() || [this] {
            for (int i = 0; i < dati.aFile.size(); ++i)
                if (cxGridFILE->topLevelItem(i)->text(0) != dati.aFile[i])
                    return true;
            return false;
        }()) {
        cxGridFILE->clear();
        const QFileIconProvider icone;
        for (const QString &cFile : dati.aFile) {
            auto *riga = new QTreeWidgetItem(cxGridFILE, {cFile});
            riga->setIcon(0, icone.icon(QFileInfo(cFile)));
        }
    }
    fileOArea->setCurrentWidget(dati.aFile.isEmpty() ? static_cast<QWidget *>(lblTrascina)
                                                     : cxGridFILE);
    btnElimina->setEnabled(!dati.aFile.isEmpty());
    // The focus moves only when the page changes; otherwise each notification would pull the
    // cursor back to the field.
    if (fPaginaMostrata != dati.nPagina) {
        fPaginaMostrata = dati.nPagina;
        if (dati.nPagina == 2)
            edtEmail->setFocus();
        else if (dati.nPagina == 3)
            memoProblema->setFocus();
    }
}

// Turns the selected rows into indexes of aFile, which the list mirrors in the same order. With no
// selection the current row is used; with neither, the empty list makes Elimina() return without
// asking.
void TAssistenzaForm::elimina()
{
    QList<int> righe;
    for (QTreeWidgetItem *riga : cxGridFILE->selectedItems())
        righe << cxGridFILE->indexOfTopLevelItem(riga);
    if (righe.isEmpty() && cxGridFILE->currentItem())
        righe << cxGridFILE->indexOfTopLevelItem(cxGridFILE->currentItem());
    dati.Elimina(righe);
}

void TAssistenzaForm::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag that is not accepted here brings no drop, so files can be dropped only on the
    // attachments page.
    if (dati.nPagina == 4 && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TAssistenzaForm::dropEvent(QDropEvent *event)
{
    QStringList percorsi;
    // Web links and other remote addresses are left out; AggiungiFile() then drops folders.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            percorsi << url.toLocalFile();
    dati.AggiungiFile(percorsi);
    event->acceptProposedAction();
}

// A request still waiting is stopped before the wizard goes.
void TAssistenzaForm::done(int result)
{
    if (dati.client().busy())
        dati.client().abort();
    QDialog::done(result);
}

void EseguiAssistenza()
{
    const ContattiProduttore contatti = LeggiContattiProduttore();
    // Declared before the form, so it is destroyed after it: the form keeps a reference to this
    // object, and the temporary archive is deleted last.
    AssistenzaDati dati(LeggiServiziProduttore(), contatti.cEmailAssistenza);
    dati.ChiediConsenso = [] { return EseguiConsensoTicket(false); };
    // Evaluated when the ticket or the mail link is built, not when the wizard opens.
    dati.InfoSistema = [] {
        QString cTesto;
        TestoInfoSistema(false, cTesto);
        return cTesto;
    };
    TAssistenzaForm form(dati, contatti.cSitoWeb, QApplication::activeWindow());
    form.exec();
}
