#pragma once
// The popup menu of document variables beside a rich-text editor: the
// variables of VARIABILI.CDS offered to the editor's code (and those offered
// everywhere, code "11"), under their caption rows; for the practice window
// also the free variables of its two documents. Each item shows the
// variable's description as a screen tip and, when clicked, inserts the
// variable at the caret of the editor of its panel.

#include <QString>

class QAbstractButton;
class QMenu;

// Codes: "01" the practice window and the contract-model editors, "10" the
// base-text editor. `button` is the drop-down button beside the editor: it
// owns the items. `cCartella`, when not empty, is the practice's working
// folder holding its VARIABILI.XML (used with code "01" only). A missing or
// damaged table raises, leaving the menu empty.
void CaricaVariabili(const QString &cCodice, QAbstractButton *button, QMenu *menu,
                     const QString &cCartella = {});

// The screen tip of a variable: its name as header over its description
// (rich text, or plain text when it is no RTF), 300 pixels wide.
QString SuggerimentoVariabile(const QString &cNome, const QString &cDescrizione);
