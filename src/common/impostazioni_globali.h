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

// The name of the operating system as the program knows them ("Windows XP",
// ...). A Linux desktop is none of them: "Unknown OS".
QString NomeSistemaOperativo();
// True when the user may change the program's settings, that is when the
// settings store can be written.
bool UtenteAmministratore();

// The start-up reading of the settings. Sets Windows9x and Amministratore,
// reads the folders of the program key and the maker's common folder, and
// creates TempPath when it is missing. On a machine with no settings at all
// it first does what the setup did: writes the default folders for the
// program living in cCartellaProgramma, creates them and fills them from the
// shipped resources. "Chiavi di registro mancanti!" is shown, and false
// returned with the folders left empty, only when the settings can neither
// be read nor written.
bool LeggiImpostazioniGlobali(const QString &cCartellaProgramma);

// The system folder holds the settings tables that every later start-up step
// reads. A folder that is missing is made again from the shipped defaults of
// the program living in cCartellaProgramma; settings tables missing from it
// are put back. Each repair, and each that could not be made, is told in a
// message that names the folder and the files.
void RipristinaCartellaSistema(const QString &cCartellaProgramma);

// Back to the state of a program that has read nothing.
void AzzeraImpostazioniGlobali();
