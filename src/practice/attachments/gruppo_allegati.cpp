/*
 * Builds the attachments box and lets widgets take files dropped from the desktop. The box keeps
 * its data in the list itself: mostra refills it, the hidden second column holds the full path,
 * and both the double click and selezionato read that column. It does no scanning; the scanner
 * button just emits scansione, and the slider's value is there for the owner to read.
 * AccettaFileTrascinati does not depend on the box and works through an event filter that hands
 * the dropped files to a callback.
 */
#include "practice/attachments/gruppo_allegati.h"

#include "common/apri_file.h"
#include "common/global_settings.h"
#include "practice/attachments/rilascio_allegati.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

QToolButton *pulsante(QWidget *parent, const char *icona, const QString &testo)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon::fromTheme(QLatin1String(icona)));
    button->setText(testo);
    button->setToolTip(testo);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

// Turns drops on the watched widget into calls of fDropped. Drags and drops without local files
// are left unhandled, so the widget's own drag handling still sees them.
class FileTrascinatiFilter : public QObject
{
public:
    FileTrascinatiFilter(QObject *parent, std::function<void(const QStringList &)> dropped)
        : QObject(parent), fDropped(std::move(dropped))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        // Both events are answered, since Qt goes on asking while the pointer moves.
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both.
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (!drag->mimeData()->hasUrls() || FileTrascinati(*drag->mimeData()).isEmpty())
                return false;
            // Copy is set whatever the source proposes, because a source told of a move may delete
            // its files.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList files = FileTrascinati(*drop->mimeData());
            if (files.isEmpty())
                return false;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            fDropped(files);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    std::function<void(const QStringList &)> fDropped;
};

} // namespace

GruppoAllegati::GruppoAllegati(const QString &titolo, const QString &nomeElenco, QWidget *parent)
    : QGroupBox(titolo, parent)
{
    setObjectName(QStringLiteral("Group") + nomeElenco);
    fElenco = new QTreeWidget(this);
    fElenco->setObjectName(nomeElenco);
    fElenco->setColumnCount(2);
    fElenco->setHeaderLabels({QStringLiteral("Nome file"), QStringLiteral("Percorso")});
    fElenco->setColumnHidden(1, true);
    fElenco->setRootIsDecorated(false);
    // Room for four lines of text plus 12 pixels: with a line spacing of 16 the minimum height is
    // 76.
    fElenco->setMinimumHeight(fElenco->fontMetrics().lineSpacing() * 4 + 12);
    fEsplora = pulsante(this, "folder-open", QStringLiteral("Documenti"));
    fScanner = pulsante(this, "scanner", QStringLiteral("Scanner"));
    fCompressione = new QSlider(Qt::Horizontal, this);
    fCompressione->setObjectName(QStringLiteral("cxTrackBarCOMPRESSIONE"));
    fCompressione->setRange(1, 100);
    fCompressione->setValue(50);
    fCompressione->setTickInterval(5);
    fCompressione->setTickPosition(QSlider::TicksBelow);
    auto *etichetta = new QLabel(QStringLiteral("Compressione immagine:"), this);
    etichetta->setBuddy(fCompressione);

    auto *barra = new QHBoxLayout;
    barra->addWidget(fEsplora);
    barra->addWidget(fScanner);
    barra->addSpacing(12);
    barra->addWidget(etichetta);
    barra->addWidget(fCompressione, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(fElenco, 1);
    layout->addLayout(barra);

    connect(fElenco, &QTreeWidget::itemDoubleClicked, this,
            [](QTreeWidgetItem *item) { ApriFile(item->text(1)); });
    connect(fEsplora, &QToolButton::clicked, this, [] { ApriFile(CartellaDocumenti); });
    connect(fScanner, &QToolButton::clicked, this, &GruppoAllegati::scansione);
}

// Replaces the whole list. clear() deletes the old items, so no item pointer may be kept across a
// call.
void GruppoAllegati::mostra(const QList<VoceAllegato> &voci)
{
    fElenco->clear();
    for (const VoceAllegato &v : voci)
        fElenco->addTopLevelItem(new QTreeWidgetItem(fElenco, {v.cNome, v.cPercorso}));
}

QString GruppoAllegati::selezionato() const
{
    const QTreeWidgetItem *item = fElenco->currentItem();
    return item ? item->text(1) : QString();
}

// An item view receives drag events on its viewport, so the filter goes there; another widget is
// its own target. The filter is a child of `widget` and is deleted with it, so whatever `dropped`
// captures has to live as long.
void AccettaFileTrascinati(QWidget *widget, std::function<void(const QStringList &)> dropped)
{
    QWidget *target = widget;
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        target = view->viewport();
    widget->setAcceptDrops(true);
    target->setAcceptDrops(true);
    target->installEventFilter(new FileTrascinatiFilter(widget, std::move(dropped)));
}
