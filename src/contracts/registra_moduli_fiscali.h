#pragma once
// The official tax forms that the practice's commands call, put into their
// slots at start-up: the form options (modello 69, F23, F24) and modello 69.

void RegistraModuliFiscali();
