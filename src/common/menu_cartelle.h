#pragma once
// The main window's submenus that list the files of a folder (contract
// models, base texts). Whoever adds or removes a file there asks for the
// menus of that folder to be built again; the main window answers when it
// is there.

#include <QString>

#include <functional>

using AggiornaMenu = std::function<void(const QString &cCartella)>;

void RegistraAggiornaMenuCartella(AggiornaMenu aggiorna);
// Rebuilds every submenu that lists the folder; nothing without a main
// window.
void AggiornaMenuCartella(const QString &cCartella);
