/*
 * Defines the program-wide settings; the texts start empty and only UseSkin starts true.
 */
#include "common/global_settings.h"

QString SystemPath;
QString DataPath;
QString BinPath;
QString TempPath;
QString TestiPath;
QString CommonPath;
QString CartellaDocumenti;

bool Windows9x = false;
bool Amministratore = false;
bool UseSkin = true;
bool ArrotondaImmobiliEuro = false;

QString FileNonSalvati;
