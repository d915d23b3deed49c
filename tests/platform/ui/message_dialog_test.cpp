/*
 * Checks the program's message box: the order and captions of its buttons, which one is the
 * default, what Escape, Enter and a click return, and how long text is broken. Each test fills a
 * MessageRequest, builds a dialog from it and reads the buttons or the result. Tests that send
 * keys or clicks show the dialog without running a modal loop, so result() can be read right after
 * the event.
 */
#include "platform/ui/message_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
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

// Without a default button the choice is left to the dialog.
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
    // The ampersands are part of the button text and mark the shortcut letter. The outer
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(captionsOf(dialog), (QStringList{"&Sì", "&No", "OK", "Annulla"}));
    // The title comes from the message kind, as the request sets none.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Conferma"));
}

TEST(MessageDialog, DefaultButtonIsTheChosenOneOrOkOrYes)
{
    // With nothing chosen, OK comes before Yes although Yes stands first in the row; Yes is taken
    // only when there is no OK.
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
        // Every button is compared, so the test also fails if a second one is marked as default.
        for (QPushButton *button : dialog.buttons())
            EXPECT_EQ(button->isDefault(), button == dialog.button(c.expected))
                << button->text().toStdString();
    }
}

TEST(MessageDialog, EscapeGivesTheResultOfTheCancelButton)
{
    // Escape gives Cancel if there is such a button, otherwise No, otherwise OK. Abort, Retry and
    // Ignore have none of these, and the result is still mrCancel.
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
    // Only the text changes: the button keeps its place between Yes and Cancel and its result
    // mrOk.
    request.captions[Button::OK] = QStringLiteral("Solo se zero");
    MessageDialog dialog(request);
    EXPECT_EQ(captionsOf(dialog), (QStringList{"&Sì", "Solo se zero", "Annulla"}));
    dialog.show();
    QTest::mouseClick(dialog.button(Button::OK), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), mrOk);
}

TEST(MessageDialog, EnterPressesTheDefaultButton)
{
    // No is chosen because the dialog would fall back to Yes by itself, so a lost default would
    // show.
    MessageDialog dialog(requestWith({Button::Yes, Button::No}, Button::No));
    dialog.show();
    // The key goes to the widget with the focus, as it would when a user types.
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), mrNo);
}

TEST(MessageDialog, LongLinesAreBrokenToStayOnTheScreen)
{
    MessageRequest request;
    request.kind = MessageKind::Error;
    const QString path = QStringLiteral("/home/utente/.local/share/Morvel/Lantica/System/"
                                        "OPZIONI.CDS");
    const QString reason = QStringLiteral("Il file '") + path +
                           QStringLiteral("' non è un archivio dati valido (XML non valido alla "
                                          "posizione 32: elemento non valido)");
    // With no space or slash to break at, this run has to be cut in the middle to fit.
    const QString unbroken(300, QLatin1Char('x'));
    request.text =
        QStringLiteral("Lettura non riuscita:\r\n") + reason + QStringLiteral("\r\n") + unbroken;
    MessageDialog dialog(request);
    dialog.show();

    // The available area leaves out panels and docks.
    const QRect screen = dialog.screen()->availableGeometry();
    EXPECT_LE(dialog.width(), screen.width());
    const auto *label = dialog.findChild<QLabel *>(QStringLiteral("text"));
    ASSERT_NE(label, nullptr);
    const QStringList lines = label->text().split('\n');
    // Three lines go in, so more than four coming out means that at least two breaks were added.
    EXPECT_GT(lines.size(), 4);
    // An exact match also shows that no carriage return is left at the end of the line.
    EXPECT_EQ(lines.first(), "Lettura non riuscita:");
    for (const QString &line : lines)
        EXPECT_LE(label->fontMetrics().horizontalAdvance(line), 720) << line.toStdString();
    // Nothing is lost, and words and folder names are not cut.
    QString joined = lines.mid(1).join(QString());
    QString whole = reason + unbroken;
    // Spaces are taken out on both sides because a break may replace one. QString::remove changes
    // the strings themselves, so "whole" has no spaces from here on.
    EXPECT_EQ(joined.remove(' '), whole.remove(' '));
    for (int i = 1; i + 1 < lines.size() && !lines.at(i + 1).startsWith('x'); ++i)
        EXPECT_TRUE(lines.at(i).endsWith('/') ||
                    reason.contains(lines.at(i) + ' ' + lines.at(i + 1).left(3)))
            << lines.at(i).toStdString();
}
