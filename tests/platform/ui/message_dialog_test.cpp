#include "platform/ui/message_dialog.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

QStringList captionsOf(const MessageDialog &dialog)
{
    QStringList result;
    for (QPushButton *button : dialog.buttons())
        result << button->text();
    return result;
}

MessageRequest requestWith(QList<Button> buttons,
                           std::optional<Button> defaultButton = std::nullopt)
{
    MessageRequest request;
    request.kind = MessageKind::Confirmation;
    request.text = QStringLiteral("Salvare le modifiche?");
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return request;
}

} // namespace

TEST(MessageDialog, ButtonsStandInTheProgramsOrderWhateverOrderTheyAreGiven)
{
    MessageDialog dialog(requestWith({Button::Cancel, Button::OK, Button::No, Button::Yes}));
    EXPECT_EQ(captionsOf(dialog), (QStringList{"&Si", "&No", "OK", "Annulla"}));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Conferma"));
}

TEST(MessageDialog, DefaultButtonIsTheChosenOneOrOkOrYes)
{
    struct Case {
        QList<Button> buttons;
        std::optional<Button> chosen;
        Button expected;
    } cases[] = {
        {{Button::Yes, Button::No}, Button::No, Button::No},
        {{Button::Yes, Button::No, Button::Cancel}, Button::Yes, Button::Yes},
        {{Button::OK, Button::Cancel}, Button::Cancel, Button::Cancel},
        {{Button::Yes, Button::OK, Button::Cancel}, std::nullopt, Button::OK},
        {{Button::Yes, Button::Cancel}, std::nullopt, Button::Yes},
        // A default that the dialog does not have falls back as if none was given.
        {{Button::Yes, Button::No}, Button::Cancel, Button::Yes},
    };
    for (const Case &c : cases) {
        MessageDialog dialog(requestWith(c.buttons, c.chosen));
        for (QPushButton *button : dialog.buttons())
            EXPECT_EQ(button->isDefault(), button == dialog.button(c.expected))
                << button->text().toStdString();
    }
}

TEST(MessageDialog, EscapeGivesTheResultOfTheCancelButton)
{
    struct Case {
        QList<Button> buttons;
        int expected;
    } cases[] = {
        {{Button::Yes, Button::No, Button::Cancel}, mrCancel},
        {{Button::Yes, Button::No}, mrNo},
        {{Button::OK}, mrOk},
        {{Button::Yes, Button::OK, Button::Cancel}, mrCancel},
        {{Button::Abort, Button::Retry, Button::Ignore}, mrCancel},
    };
    for (const Case &c : cases) {
        MessageDialog dialog(requestWith(c.buttons));
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), c.expected);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(MessageDialog, ClickedButtonGivesItsModalResultEvenWhenRelabelled)
{
    MessageRequest request = requestWith({Button::Yes, Button::OK, Button::Cancel});
    request.captions[Button::OK] = QStringLiteral("Solo se zero");
    MessageDialog dialog(request);
    EXPECT_EQ(captionsOf(dialog), (QStringList{"&Si", "Solo se zero", "Annulla"}));
    dialog.show();
    QTest::mouseClick(dialog.button(Button::OK), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), mrOk);
}

TEST(MessageDialog, EnterPressesTheDefaultButton)
{
    MessageDialog dialog(requestWith({Button::Yes, Button::No}, Button::No));
    dialog.show();
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), mrNo);
}
