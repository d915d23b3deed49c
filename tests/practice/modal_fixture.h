#pragma once
// Drives the modal dialog an entry routine shows, from inside its own
// event loop, and shows a dialog as a user would see it.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Runs `act` on the dialog of type T once the entry routine shows it.
template <class T> void quandoAperto(std::function<void(T &)> act)
{
    QTimer::singleShot(0, [act] {
        auto *form = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!form) {
            quandoAperto<T>(act);
            return;
        }
        act(*form);
    });
}

// The form shown, as a user sees it: it fits a screen of 1024 x 768.
inline void mostra(QDialog &form)
{
    form.show();
    QApplication::processEvents();
    EXPECT_LE(form.width(), 1024);
    EXPECT_LE(form.height(), 768);
}
