// The state of the main window's items, which follows the active practice
// and the focus, the keys of the practice windows, and the dispatch of a
// practice item to the active practice.

#include "app/main_form.h"
#include "app/voci_menu.h"

#include "practice/document/menu_documento.h"
#include "practice/document/pratica.h"
#include "practice/rows/azioni_comandi.h"
#include "practice/window/pratica_form.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

using namespace voci_menu;

namespace
{

// The focus is in the text of an editor: its own cut, copy and paste.
bool focusInTesto()
{
    QWidget *focus = QApplication::focusWidget();
    return qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus) ||
           qobject_cast<QTextEdit *>(focus);
}

} // namespace

QList<QKeySequence> TMainForm::tastiPrincipali() const
{
    QList<QKeySequence> keys;
    for (const QAction *action : findChildren<QAction *>()) {
        // The practice windows' own keys are not the main window's.
        const auto *owner = qobject_cast<const QWidget *>(action->parent());
        if (owner && mdiArea->isAncestorOf(owner))
            continue;
        for (const QKeySequence &key : action->shortcuts())
            keys << key;
    }
    return keys;
}

void TMainForm::collegaTastiPratica()
{
    // The practice's own keys (rename, search) act in its window; those the
    // main window's items carry are bound there once, so no key is shared.
    DocumentMenu *documenti = DocumentMenu::of(this);
    TPraticaForm *form = documenti ? documenti->activeForm() : nullptr;
    // A practice gets its action list once its document is read.
    if (!form || form->pratica.ActionList1.empty())
        return;
    const QList<QKeySequence> principali = tastiPrincipali();
    // The keys the practice window gives its lists yield to the items here
    // that carry the same keys: Qt drops a key two live shortcuts share.
    for (QShortcut *proprio : form->findChildren<QShortcut *>())
        if (principali.contains(proprio->key()))
            proprio->setEnabled(false);
    if (form->property(TastiCollegati).toBool())
        return;
    form->setProperty(TastiCollegati, true);
    for (size_t i = 0; i < form->pratica.ActionList1.size(); ++i) {
        const TAzionePratica &azione = form->pratica.ActionList1[i];
        const QKeySequence &key = azione.ShortCut;
        if (key.isEmpty() || principali.contains(key))
            continue;
        auto *action = new QAction(azione.Caption, form);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const int nCodice = int(i) + 1;
        TPratica *pratica = &form->pratica;
        connect(action, &QAction::triggered, form,
                [pratica, nCodice] { pratica->Trafficator(nCodice, QString()); });
        form->addAction(action);
    }
}

void TMainForm::btnCallTrafficatorClick(QAction *Sender)
{
    const int nCodice = Sender->property(Codice).toInt();
    TPratica *pratica = praticaAttiva();
    if (!pratica) {
        if (nCodice == 52 || nCodice == 53)
            ApriDocumentazioneDaRichiedere(nCodice == 52);
        return;
    }
    const QString cDescrizione = Sender->property(Descrizione).toString();
    const QString cFine = cDescrizione.right(4).toUpper();
    if (cFine == QLatin1String(".RTF") || cFine == QLatin1String(".PDF"))
        pratica->Trafficator(27, cDescrizione);
    else
        pratica->Trafficator(nCodice, Sender->property(Parametro).toString());
}

void TMainForm::PianificaUpdateItems()
{
    if (m_updateItemsPianificato)
        return;
    m_updateItemsPianificato = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_updateItemsPianificato = false;
            UpdateItems();
        },
        Qt::QueuedConnection);
}

void TMainForm::UpdateItems()
{
    TPratica *pratica = praticaAttiva();
    const bool lPratica = pratica != nullptr;
    for (QMenu *menu : {MenuModifica, MenuOperazioni, MenuStampe})
        menu->menuAction()->setEnabled(lPratica);
    for (QAction *action : std::as_const(m_vociPratica)) {
        const int nCodice = action->property(Codice).toInt();
        if (nCodice == 52 || nCodice == 53) {
            action->setEnabled(true);
            continue;
        }
        const bool lAzione = lPratica && size_t(nCodice) <= pratica->ActionList1.size() &&
                             pratica->ActionList1[size_t(nCodice - 1)].Enabled();
        action->setEnabled(lAzione);
    }
    for (const auto &[action, disponibile] : std::as_const(m_vociComando))
        action->setEnabled(disponibile());
    if (!lPratica) {
        for (QAction *action : {SubItemProposta->menuAction(), SubItemPreliminare->menuAction(),
                                btnRiepilogativo, btnStampaQuote})
            action->setVisible(true);
        return;
    }
    collegaTastiPratica();
    if (!focusInTesto())
        btnTaglia->setEnabled(false);

    TClientDataSet &dati = pratica->ClientDataSetDATI;
    if (!dati.Active())
        return;
    const int nTipo = dati.FieldByName(QStringLiteral("TIPOCONTRATTO"))->AsInteger();
    SubItemProposta->menuAction()->setVisible(nTipo == 1 || nTipo == 2);
    SubItemPreliminare->menuAction()->setVisible(nTipo == 1 || nTipo == 2);
    SubItemCalcoloImposte->menuAction()->setVisible(nTipo != 4);
    btnStampaQuote->setVisible(nTipo != 4);
    for (QAction *action : std::as_const(aVociDivisione))
        action->setVisible(nTipo == 4);
}
