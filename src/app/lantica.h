#pragma once
// The program's entry routine: the application object, the main window and
// the progress window, then the message loop.

// Returns when the message loop ends, with the program's exit code.
int EseguiLantica(int argc, char **argv);

// What every part of the program registers at start-up for the others to
// call: the practice's steps and commands, the calculations, compositions,
// reports, tax forms, contracts, imports and the update check.
void RegistraServiziProgramma();
