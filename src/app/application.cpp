/*
 * Routes event delivery through a try block and turns escaping exceptions into error messages and
 * false; the base call is qualified because an unqualified one would re-enter the override.
 */
#include "app/application.h"

#include "common/messaggi.h"

#include <exception>

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    return NotificaConMessaggio(receiver, event);
}

bool NotificaConMessaggio(QObject *receiver, QEvent *event)
{
    try {
        return qApp->QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        MessaggioErrore(QString::fromUtf8(error.what()));
    } catch (...) {
        MessaggioErrore(QStringLiteral("Errore imprevisto"));
    }
    return false;
}
