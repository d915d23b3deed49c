#pragma once
// The program's application object. An error that escapes an event handler
// (a damaged settings table read at start-up, a dataset that cannot be
// written) is shown to the user with its text, and the program goes on, as
// the Windows program's application handler did; without this, Qt would end
// the program on the spot.

#include <QApplication>

class TApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

// Delivers the event through Qt's own dispatch and shows an error that escapes
// it; false when the event was not handled.
bool NotificaConMessaggio(QObject *receiver, QEvent *event);
