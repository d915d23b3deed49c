/*
 * Filters the drag events of the parties list. Enter and move are only accepted or refused; a drop
 * also hands its text to ImportaSoggettiTrascinati, with the handler that scrolls the parties
 * afterwards. The filter is a child of the list, while the practice is held by reference and must
 * outlive it.
 */
#include "practice/exchange/rilascio_soggetti.h"

#include "practice/document/pratica.h"
#include "practice/exchange/scambio_zepra.h"
#include "practice/properties/tipologie.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QMimeData>

DropSoggettiZepra::DropSoggettiZepra(QAbstractItemView *elenco, TPratica &pratica)
    : QObject(elenco), fElenco(elenco), fPratica(pratica)
{
    elenco->setAcceptDrops(true);
    elenco->viewport()->setAcceptDrops(true);
    // An item view receives its drag events on the viewport, so a filter on the list itself would
    // not see them.
    elenco->viewport()->installEventFilter(this);
}

bool DropSoggettiZepra::eventFilter(QObject *, QEvent *event)
{
    const auto tipo = event->type();
    if (tipo != QEvent::DragEnter && tipo != QEvent::DragMove && tipo != QEvent::Drop)
        return false;
    // Enter and move events derive from QDropEvent, so one cast serves the three types let through
    // above.
    auto *drop = static_cast<QDropEvent *>(event);
    const QString formato = QLatin1String(FormatoTrascinamentoZepra);
    // A drag that began in this program is none of the other program's.
    if (!drop->mimeData()->hasFormat(formato) || drop->source()) {
        // Returning true for a refused drag too keeps the view's own drop handling from taking it.
        event->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (tipo == QEvent::Drop) {
        const QString cTesto = QString::fromUtf8(drop->mimeData()->data(formato));
        // The list's window id lets the import recognise and ignore a text sent by this same
        // window.
        ImportaSoggettiTrascinati(fPratica, cTesto, qint64(fElenco->window()->winId()), [this] {
            ClientDataSetAfterScroll(fPratica, fPratica.ClientDataSetSOGGETTI);
        });
    }
    return true;
}
