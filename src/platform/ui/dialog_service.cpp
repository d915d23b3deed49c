/*
 * Holds the current dialog service and the rules for titles, captions, results and default buttons
 * that a service can apply to a request. dialogs() returns the installed service, or a Qt one
 * built on first need. ScopedDialogService swaps the installed pointer and puts the old one back
 * when it ends.
 */
#include "platform/ui/dialog_service.h"

#include "platform/ui/qt_dialog_service.h"

#include <algorithm>

namespace platform
{

namespace
{

// Returns the pointer by reference so that the guard can replace it; null means that none is
// installed.
DialogService *&installedService()
{
    static DialogService *service = nullptr;
    return service;
}

} // namespace

QString standardTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QStringLiteral("Attenzione");
    case MessageKind::Error:
        return QStringLiteral("Errore");
    case MessageKind::Information:
        return QStringLiteral("Informazione");
    case MessageKind::Confirmation:
        return QStringLiteral("Conferma");
    }
    return QString();
}

QString standardCaption(Button button)
{
    switch (button) {
    case Button::Yes:
        return QStringLiteral("&Sì");
    case Button::No:
        return QStringLiteral("&No");
    case Button::OK:
        return QStringLiteral("OK");
    case Button::Cancel:
        return QStringLiteral("Annulla");
    case Button::Abort:
        return QStringLiteral("&Interrompi");
    case Button::Retry:
        return QStringLiteral("&Riprova");
    case Button::Ignore:
        return QStringLiteral("&Ignora");
    case Button::All:
        return QStringLiteral("&Tutto");
    case Button::NoToAll:
        return QStringLiteral("No a tutto");
    case Button::YesToAll:
        return QStringLiteral("Si a tutto");
    case Button::Help:
        return QStringLiteral("Aiuto");
    case Button::Close:
        return QStringLiteral("&Chiudi");
    }
    return QString();
}

// The two enums are numbered differently (Button::Yes is 0, mrYes is 6), so a cast cannot replace
// this switch.
ModalResult modalResult(Button button)
{
    switch (button) {
    case Button::Yes:
        return mrYes;
    case Button::No:
        return mrNo;
    case Button::OK:
        return mrOk;
    case Button::Cancel:
        return mrCancel;
    case Button::Abort:
        return mrAbort;
    case Button::Retry:
        return mrRetry;
    case Button::Ignore:
        return mrIgnore;
    case Button::All:
        return mrAll;
    case Button::NoToAll:
        return mrNoToAll;
    case Button::YesToAll:
        return mrYesToAll;
    case Button::Help:
        return mrHelp;
    case Button::Close:
        return mrClose;
    }
    return mrNone;
}

QList<Button> inDisplayOrder(QList<Button> buttons)
{
    // std::unique drops only neighbouring repeats, so the sort must come first: Cancel, OK, Cancel
    // becomes OK, Cancel.
    std::sort(buttons.begin(), buttons.end());
    buttons.erase(std::unique(buttons.begin(), buttons.end()), buttons.end());
    return buttons;
}

std::optional<Button> escapeButton(const QList<Button> &buttons)
{
    for (Button candidate : {Button::Cancel, Button::No, Button::OK}) {
        if (buttons.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

int escapeResult(const QList<Button> &buttons)
{
    const std::optional<Button> button = escapeButton(buttons);
    // Yes and No give mrNo; Abort and Retry give mrCancel, although no such button is shown.
    return button ? modalResult(*button) : mrCancel;
}

Button implicitDefaultButton(const QList<Button> &buttons)
{
    for (Button candidate : {Button::OK, Button::Yes}) {
        if (buttons.contains(candidate))
            return candidate;
    }
    // The first in display order, not in the list: Retry, Abort gives Abort. An empty list has no
    // first element, hence OK.
    return buttons.isEmpty() ? Button::OK : inDisplayOrder(buttons).constFirst();
}

QString MessageRequest::effectiveTitle() const
{
    return title.isEmpty() ? standardTitle(kind) : title;
}

QString MessageRequest::caption(Button button) const
{
    // Unlike an empty title, an empty caption in the map is used as it is.
    return captions.value(button, standardCaption(button));
}

Button MessageRequest::effectiveDefault() const
{
    // A default that is not among the buttons is ignored: Cancel asked for with only Yes and No
    // gives Yes.
    if (defaultButton && buttons.contains(*defaultButton))
        return *defaultButton;
    return implicitDefaultButton(buttons);
}

DialogService &dialogs()
{
    if (DialogService *service = installedService())
        return *service;
    // Built at the first call that finds nothing installed, then kept until the program ends.
    static QtDialogService qtService;
    return qtService;
}

// Guards can be nested but must end in reverse order, or an earlier service would be put back
// after its own guard has gone. The service must outlive its guard.
ScopedDialogService::ScopedDialogService(DialogService &service) : m_previous(installedService())
{
    installedService() = &service;
}

ScopedDialogService::~ScopedDialogService()
{
    installedService() = m_previous;
}

} // namespace platform
