#include "app/application.h"

#include "base/database_error.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

namespace {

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

    EXPECT_FALSE(NotificaConMessaggio(&handler, &event));
    ASSERT_FALSE(script.asked().isEmpty());
    EXPECT_EQ(script.asked().constLast().message.kind, platform::MessageKind::Error);
    EXPECT_EQ(script.asked().constLast().message.text,
              QStringLiteral("Il file 'COMUNI.CDS' non è un archivio dati valido."));
}

} // namespace
