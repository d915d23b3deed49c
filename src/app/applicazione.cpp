/*
 * Wraps Qt's event delivery so that an escaping exception becomes an error message and a false
 * result; the qualified base call keeps the override from calling itself. The handlers run from
 * specific to general, because a std::exception clause placed first would catch the others too.
 */
#include "app/applicazione.h"

#include "common/messaggi.h"
#include "platform/system/file_helpers.h"

#include <cerrno>
#include <exception>
#include <new>
#include <system_error>

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    return NotificaConMessaggio(receiver, event);
}

bool NotificaConMessaggio(QObject *receiver, QEvent *event)
{
    try {
        return qApp->QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        MessaggioErrore(platform::systemErrorText(ENOMEM));
    } catch (const std::system_error &error) {
        // The library's text is English; the system's error number is not.
        const std::error_category &category = error.code().category();
        // Values from these two categories can be looked up as system errors; another category's
        // number would pick an unrelated text.
        if (category == std::generic_category() || category == std::system_category())
            MessaggioErrore(platform::systemErrorText(error.code().value()));
        else
            MessaggioErrore(QString::fromUtf8(error.what()));
    } catch (const std::exception &error) {
        MessaggioErrore(QString::fromUtf8(error.what()));
    } catch (...) {
        MessaggioErrore(QStringLiteral("Errore imprevisto"));
    }
    return false;
}
