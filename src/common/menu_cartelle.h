#pragma once
// The main window's two submenus of base texts are built from the base-text
// folder; the base-text library rebuilds them when it adds or deletes a
// text. The main window says here how (its AggiungiMenu) while it lives.

#include <QString>

#include <functional>

enum class MenuCartella {
    ModificaTestiBase,    // "Modifica testi base"
    ComposizioneDocumenti // "Composizione documenti integrativi"
};

using AggiungiMenuCartella = std::function<void(MenuCartella menu, const QString &cPath,
                                                const QString &cExt, const QString &cExt2)>;

// The main window's rebuild; an empty one when it goes.
void RegistraAggiungiMenu(AggiungiMenuCartella aggiungi);
// Rebuilds the submenu from the files of cPath with the extension cExt (and
// cExt2 when given); nothing without a main window.
void AggiungiMenu(MenuCartella menu, const QString &cPath, const QString &cExt,
                  const QString &cExt2 = {});
