/*
 * Answers a real modal input box from inside its own event loop: OK on a refused text must leave
 * the box open, and the accepted text must be what inputText returns.
 */
#include "platform/ui/qt_dialog_service.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

QInputDialog *openInput()
{
    return qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
}

void pressOk(QInputDialog *dialog)
{
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

} // namespace

// OK stays pressed in vain while the validation refuses the value; the box
// closes with the first value it accepts.
TEST(QtDialogService, ValidatedInputClosesOnlyOnAnAcceptedValue)
{
    QStringList seen;
    InputRequest request{QStringLiteral("Richiesta dati"), QStringLiteral("Parti uguali:"), {}};
    request.validate = [&](const QString &v) {
        seen << v;
        return v == QLatin1String("3");
    };
    bool stillOpen = false;
    // Queued before inputText because that call blocks until the box closes. The timer fires once
    // the modal loop runs, when the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        QInputDialog *dialog = openInput();
        ASSERT_NE(dialog, nullptr);
        dialog->setTextValue(QStringLiteral("2,5"));
        pressOk(dialog);
        // Read between the two clicks, since after the second one the box is closed.
        stillOpen = dialog->isVisible();
        dialog->setTextValue(QStringLiteral("3"));
        pressOk(dialog);
    });
    QtDialogService service;
    EXPECT_EQ(service.inputText(request), std::optional<QString>(QStringLiteral("3")));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(seen, (QStringList{"2,5", "3"}));
}
