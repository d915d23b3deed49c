#pragma once
// The three ways a professional closes an editor window: its "Chiudi", Esc,
// and the title bar's button (the close request the window manager sends).

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

enum class ModoChiusura { Chiudi, Esc, Titolo };

inline const char *nomeChiusura(ModoChiusura modo)
{
    switch (modo) {
    case ModoChiusura::Chiudi:
        return "Chiudi";
    case ModoChiusura::Esc:
        return "Esc";
    case ModoChiusura::Titolo:
        return "title bar";
    }
    return "";
}

inline constexpr ModoChiusura kModiChiusura[] = {ModoChiusura::Chiudi, ModoChiusura::Esc,
                                                 ModoChiusura::Titolo};

// The editor must be shown; the focus is wherever the editing left it.
inline void chiudiEditor(QDialog &editor, QPushButton &chiudi, ModoChiusura modo)
{
    switch (modo) {
    case ModoChiusura::Chiudi:
        chiudi.click();
        break;
    case ModoChiusura::Esc: {
        // The key reaches the widget with the focus, and the dialog from it.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(editor.focusWidget() ? editor.focusWidget() : &editor, &esc);
        break;
    }
    case ModoChiusura::Titolo: {
        QCloseEvent richiesta;
        QCoreApplication::sendEvent(&editor, &richiesta);
        break;
    }
    }
}
