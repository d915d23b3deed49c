#pragma once
// The hourglass while a command or a long text runs, restored however it
// ends. Without a widget application (tests, command line) it does nothing.

#include <QApplication>

class Clessidra
{
public:
    Clessidra()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Clessidra()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
    Clessidra(const Clessidra &) = delete;
    Clessidra &operator=(const Clessidra &) = delete;
};
