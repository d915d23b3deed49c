#pragma once
// The program's entry routine: the application object, the main window and
// the progress window, then the message loop.

// Returns when the message loop ends, with the program's exit code.
int EseguiLantica(int argc, char **argv);
