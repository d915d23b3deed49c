#pragma once
// Program-wide settings: the folders named by the settings store, the user's
// documents folder, a few flags and the files left out of the last save.
// The main window fills them at start-up; every part of the program reads
// them by name.

#include <QString>

// Folders, without a trailing separator; empty until read.
extern QString SystemPath;
extern QString DataPath;
extern QString BinPath;
extern QString TempPath;
extern QString TestiPath;
extern QString CommonPath;
extern QString CartellaDocumenti;

extern bool Windows9x;
extern bool Amministratore;
extern bool UseSkin;
extern bool ArrotondaImmobiliEuro;

// One line "- " + file name + CR LF per file the last save could not pack.
extern QString FileNonSalvati;
