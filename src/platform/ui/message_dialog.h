#pragma once
// The modal message window. Its buttons always stand in the program's own
// order (Si, No, OK, Annulla, ...), whatever order the desktop style would
// give them, and Escape gives the result of the dialog's cancel button.

#include "platform/ui/dialog_service.h"

#include <QDialog>
#include <QHash>

class QPushButton;

namespace platform
{

class MessageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MessageDialog(const MessageRequest &request, QWidget *parent = nullptr);

    // The push buttons, in display order.
    QList<QPushButton *> buttons() const { return m_buttons; }
    QPushButton *button(Button which) const { return m_byId.value(int(which)); }

public slots:
    void reject() override;

private:
    QList<QPushButton *> m_buttons;
    QHash<int, QPushButton *> m_byId;
    int m_escapeResult;
};

} // namespace platform
