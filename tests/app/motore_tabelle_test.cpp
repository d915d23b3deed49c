/*
 * Runs the table engine's two exchanges with the user, the password question and the error report,
 * against scripted dialogs, so that no real window opens.
 */
#include "app/motore_tabelle.h"

#include "platform/ui/scripted_dialog_service.h"
#include "tables/components/component_errors.h"
#include "tables/components/engine_component.h"
#include "tables/components/session_component.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

// The password of an encrypted table is asked with its characters hidden,
// and an engine error nobody could take is shown.
TEST(MotoreTabelle, PasswordPromptAndErrorReport)
{
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    // The script is made the dialog service first, so that the prompts installed here are answered
    // and recorded by it.
    InstallaServiziMotoreTabelle();
    TArcaSession *session = GetDefaultSession();
    session->Open();
    script.cancel();
    EXPECT_FALSE(session->GetPassword());
    script.enterText("segreta");
    EXPECT_TRUE(session->GetPassword());
    ASSERT_EQ(script.asked().size(), 2);
    EXPECT_TRUE(script.asked()[0].input.secret);
    EXPECT_EQ(script.asked()[0].input.prompt, "Inserire la password della tabella protetta:");
    session->RemoveAllPasswords();

    ReportCursorException(std::runtime_error("Arca Engine Error # 8961 danneggiata"));
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].message.text.toStdString(),
              "Arca Engine Error # 8961 danneggiata.");
    // The prompt and the reporter outlive the test's own objects, so both are emptied for the
    // tests that follow.
    TArcaSession::setPasswordPrompt({});
    setCursorExceptionReporter({});
}

} // namespace
