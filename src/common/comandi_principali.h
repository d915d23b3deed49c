#pragma once
// The items of the main window's menus that open a dialog of a subsystem
// above the common routines: the subsystem registers each under the name of
// its handler when the program starts, and the main window runs it from
// here, so that the window knows none of them.

#include <QString>

#include <functional>

using ComandoPrincipale = std::function<void()>;

void RegistraComandoPrincipale(const QString &cNome, ComandoPrincipale comando);
// The command registered under the name; empty when none is.
ComandoPrincipale ComandoPrincipaleRegistrato(const QString &cNome);
