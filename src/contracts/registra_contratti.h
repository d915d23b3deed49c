#pragma once
// What the contracts give the rest of the program at start-up: the choice
// of a contract model and the contract print, in the practice commands'
// slots; the model editor of the main window and the practice's article
// editor.

void RegistraContratti();
