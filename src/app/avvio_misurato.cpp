/*
 * Removes the benchmark option from the arguments and reports a window's first exposure through a
 * one-shot event filter.
 */
#include "app/avvio_misurato.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace
{

class SegnalaEsposizione : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Expose events also arrive when a window becomes hidden, hence the second test.
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            std::fputs("mostrata\n", stdout);
            std::fflush(stdout);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

bool EstraiOpzioneMisuraAvvio(QStringList &argomenti)
{
    return argomenti.removeAll(QString::fromLatin1(kOpzioneMisuraAvvio)) > 0;
}

void SegnalaFinestraMostrata(QWidget &finestra)
{
    // A widget has this handle only once its native window exists, so it must be shown first.
    QWindow *window = finestra.windowHandle();
    window->installEventFilter(new SegnalaEsposizione(window));
}
