/*
 * Checks the dialog service that answers from a queue filled beforehand instead of showing
 * windows. A test queues button presses, texts, paths or cancels, then asks its questions; answers
 * are used in the order queued, and the questions are recorded in asked(). allAnswered() tells
 * whether the questions met a fitting answer. A guard puts such a service in the place of the one
 * dialogs() returns, for as long as the guard lives.
 */
#include "platform/ui/scripted_dialog_service.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

MessageRequest question(QList<Button> buttons)
{
    MessageRequest request;
    request.kind = MessageKind::Confirmation;
    request.text = QStringLiteral("Continuare?");
    request.buttons = buttons;
    return request;
}

} // namespace

TEST(ScriptedDialogService, AnswersInOrderAndRecordsWhatWasAsked)
{
    ScriptedDialogService script;
    script.press(Button::No);
    script.enterText(QStringLiteral("Rossi"));
    script.choose(QStringLiteral("/tmp/a.QV1"));

    EXPECT_EQ(script.message(question({Button::No, Button::Yes})), mrNo);
    EXPECT_EQ(script.inputText({QStringLiteral("Cerca"), QStringLiteral("Cognome"), QString()}),
              std::optional<QString>(QStringLiteral("Rossi")));
    EXPECT_EQ(script.openFile({}), QStringLiteral("/tmp/a.QV1"));

    ASSERT_EQ(script.asked().size(), 3);
    EXPECT_EQ(script.asked().at(0).message.text, QStringLiteral("Continuare?"));
    // The request lists No before Yes, yet Yes comes first: captions() does not follow the order
    // of the list.
    EXPECT_EQ(script.asked().at(0).captions(), (QStringList{"&Sì", "&No"}));
    EXPECT_EQ(script.asked().at(1).input.prompt, QStringLiteral("Cognome"));
    EXPECT_EQ(script.asked().at(2).kind, ScriptedDialogService::Asked::OpenFile);
    EXPECT_TRUE(script.allAnswered());
}

TEST(ScriptedDialogService, EscapeAndUnexpectedQuestionsGetTheCancelResult)
{
    ScriptedDialogService script;
    script.pressEscape();
    // OK is used up by the Yes/No question although it does not fit, so the third question finds
    // the queue empty.
    script.press(Button::OK); // not a button of the next question
    EXPECT_EQ(script.message(question({Button::Yes, Button::No, Button::Cancel})), mrCancel);
    // Without a Cancel button the cancel result is No; with OK as the only button, as in the next
    // question, it is OK.
    EXPECT_EQ(script.message(question({Button::Yes, Button::No})), mrNo);
    EXPECT_EQ(script.message(question({Button::OK})), mrOk); // nothing queued
    EXPECT_TRUE(script.asked().at(0).answered);
    EXPECT_FALSE(script.asked().at(1).answered);
    EXPECT_FALSE(script.asked().at(2).answered);
    EXPECT_FALSE(script.allAnswered());
}

TEST(ScriptedDialogService, CancelledChoosersAndInputsGiveNothing)
{
    ScriptedDialogService script;
    script.cancel();
    script.cancel();
    EXPECT_FALSE(script.inputText({}).has_value());
    EXPECT_TRUE(script.saveFile({}).isEmpty());
    EXPECT_TRUE(script.allAnswered());
}

TEST(ScriptedDialogService, InstalledServiceIsTheOneTheProgramUsesUntilTheGuardGoes)
{
    ScriptedDialogService script;
    {
        ScopedDialogService guard(script);
        script.press(Button::Yes);
        EXPECT_EQ(dialogs().message(question({Button::Yes, Button::No})), mrYes);
    }
    EXPECT_NE(&dialogs(), static_cast<DialogService *>(&script));
}

TEST(ScriptedDialogService, ValidatedInputTakesTextsUntilOneIsAccepted)
{
    ScriptedDialogService script;
    InputRequest request;
    // toInt() gives 0 for "x", so it is refused like "0"; 3 is the first value above 1.
    request.validate = [](const QString &v) { return v.toInt() > 1; };
    script.enterText(QStringLiteral("0"));
    script.enterText(QStringLiteral("x"));
    script.enterText(QStringLiteral("3"));
    EXPECT_EQ(script.inputText(request), std::optional<QString>(QStringLiteral("3")));
    script.enterText(QStringLiteral("1"));
    // The cancel answers the same question that refused "1", which is why two calls of inputText
    // leave two entries and not one per text.
    script.cancel();
    EXPECT_FALSE(script.inputText(request).has_value());

    ASSERT_EQ(script.asked().size(), 2);
    EXPECT_EQ(script.asked().at(0).refused, (QStringList{"0", "x"}));
    EXPECT_EQ(script.asked().at(1).refused, QStringList{"1"});
    EXPECT_TRUE(script.asked().at(1).answered);
    EXPECT_TRUE(script.allAnswered());
}
