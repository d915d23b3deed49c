/*
 * Connects the table engine to the program's dialogs by installing two callbacks: one asks for a
 * table password, the other shows engine exceptions in a message box.
 */
#include "app/motore_tabelle.h"

#include "common/messaggi.h"
#include "platform/ui/dialog_service.h"
#include "tables/components/component_errors.h"
#include "tables/components/session_component.h"

void InstallaServiziMotoreTabelle()
{
    TArcaSession::setPasswordPrompt([](TArcaSession &session) {
        platform::InputRequest richiesta;
        richiesta.title = QStringLiteral("Password");
        richiesta.prompt = QStringLiteral("Inserire la password della tabella protetta:");
        richiesta.secret = true;
        const std::optional<QString> password = platform::dialogs().inputText(richiesta);
        // A cancelled prompt and an empty entry both return false, and the session receives no
        // password.
        if (!password || password->isEmpty())
            return false;
        session.AddPassword(*password);
        return true;
    });
    setCursorExceptionReporter(
        [](const std::exception &error) { MessaggioErrore(QString::fromUtf8(error.what())); });
}
