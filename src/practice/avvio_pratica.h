#pragma once
// The steps of the program's start that belong to the practices: the
// document commands and recent files on the main window, the upgrades of the
// settings tables, the skin option, the shared reference datasets, the
// options, and the document named on the command line; and the row commands
// of the practice's lists and the small dialogs of its editors.

// Fills those start-up steps; the program calls it once before it creates
// its main window.
void RegistraAvvioPratica();
