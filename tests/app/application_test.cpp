/*
 * Checks what becomes of an exception that leaves a Qt event handler. Small QObject classes throw
 * from event(), and NotificaConMessaggio is called with them in place of a normal delivery. The
 * scripted dialog service records the message that results, whose text and kind are then compared.
 */
#include "app/applicazione.h"

#include "base/database_error.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QEvent>
#include <QObject>

#include <QObject>
#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>

#include <gtest/gtest.h>

namespace
{

// Stands for a handler that meets a damaged file.
class FailingHandler : public QObject
{
public:
    bool event(QEvent *) override
    {
        throw EDatabaseError("Il file 'COMUNI.CDS' non è un archivio dati valido");
    }
};

TEST(TApplicationTest, AnErrorEscapingAHandlerIsShownAndTheProgramGoesOn)
{
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    FailingHandler handler;
    QEvent event(QEvent::User);

    // That the call returns shows the exception went no further, and false is the result for the
    // failed event. The message gains a closing full stop that the exception's text lacks.
    EXPECT_FALSE(NotificaConMessaggio(&handler, &event));
    ASSERT_FALSE(script.asked().isEmpty());
    EXPECT_EQ(script.asked().constLast().message.kind, platform::MessageKind::Error);
    EXPECT_EQ(script.asked().constLast().message.text,
              QStringLiteral("Il file 'COMUNI.CDS' non è un archivio dati valido."));
}

// Stands for a handler whose library call failed with a system error.
template <typename Failure> class ThrowingHandler : public QObject
{
public:
    // The type of the argument fixes Failure, so event() throws that exact type, not a base class
    // of it.
    explicit ThrowingHandler(Failure failure) : m_failure(std::move(failure)) {}
    bool event(QEvent *) override { throw m_failure; }

private:
    Failure m_failure;
};

TEST(TApplicationTest, SystemErrorsEscapingAHandlerAreToldInItalian)
{
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    QEvent event(QEvent::User);

    // The error codes come from two categories, generic here and system for the full disk, and
    // both must give Italian texts. "open" and "copy" must not show up in them.
    ThrowingHandler denied{std::system_error(EACCES, std::generic_category(), "open")};
    NotificaConMessaggio(&denied, &event);
    ThrowingHandler full{
        std::filesystem::filesystem_error("copy", std::error_code(ENOSPC, std::system_category()))};
    NotificaConMessaggio(&full, &event);
    ThrowingHandler memory{std::bad_alloc()};
    NotificaConMessaggio(&memory, &event);

    ASSERT_EQ(script.messages().size(), 3);
    EXPECT_EQ(script.messages().at(0).message.text, QStringLiteral("accesso negato."));
    EXPECT_EQ(script.messages().at(1).message.text, QStringLiteral("spazio su disco esaurito."));
    EXPECT_EQ(script.messages().at(2).message.text, QStringLiteral("memoria insufficiente."));
}

} // namespace
