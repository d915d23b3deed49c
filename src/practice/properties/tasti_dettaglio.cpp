/*
 * Swallows the down arrow on the last row of an item view. An event filter, parented to the view,
 * hands its key presses to a free predicate, and a true result stops the event before the view
 * sees it.
 */
#include "practice/properties/tasti_dettaglio.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace
{

class FiltroTastiDettaglio : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *vista = qobject_cast<QAbstractItemView *>(watched);
        return vista && event->type() == QEvent::KeyPress &&
               cxGridDETTAGLIOVALUTAZIONEDBTableView1KeyDown(*vista,
                                                             *static_cast<QKeyEvent *>(event));
    }
};

} // namespace

bool cxGridDETTAGLIOVALUTAZIONEDBTableView1KeyDown(const QAbstractItemView &vista,
                                                   const QKeyEvent &key)
{
    if (key.key() != Qt::Key_Down || !vista.model())
        return false;
    const int righe = vista.model()->rowCount();
    // With 5 rows, row 4 is swallowed and row 3 passes. Without a current index the row is -1, so
    // the key passes unless the model is empty.
    return righe == 0 || vista.currentIndex().row() >= righe - 1;
}

void InstallaTastiDettaglio(QAbstractItemView *vista)
{
    vista->installEventFilter(new FiltroTastiDettaglio(vista));
}
