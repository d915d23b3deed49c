/*
 * Asks the X server, through Qt's native interface, for the two lock indicators. Without an X11
 * display, or in a build without xcb, the answer is nullopt rather than "off".
 */
#include "app/stato_tastiera.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
// Last: Xlib's macros would clash with Qt's names.
#include <X11/XKBlib.h>
#endif

std::optional<KeyboardLocks> currentKeyboardLocks()
{
#if QT_CONFIG(xcb)
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    const auto indicator = [display](const char *name) {
        // Starts as False, so an indicator the server does not have reads as off.
        Bool on = False;
        const Atom atom = XInternAtom(display, name, False);
        XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr);
        return on == True;
    };
    KeyboardLocks locks;
    locks.capsLock = indicator("Caps Lock");
    locks.numLock = indicator("Num Lock");
    return locks;
#else
    return std::nullopt;
#endif
}
