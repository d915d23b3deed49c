#pragma once
// Drives a modal dialog from inside its own event loop.

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Runs `azione` on the modal dialog of type T as soon as it is shown.
template <typename T> void quandoModale(std::function<void(T &)> azione)
{
    QTimer::singleShot(0, [azione] {
        T *form = qobject_cast<T *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        azione(*form);
    });
}
