#pragma once
// The official tax forms that the practice's commands call, put into their
// slots at start-up: the form options and the forms modello 69, F23 and F24.

void RegistraModuliFiscali();
