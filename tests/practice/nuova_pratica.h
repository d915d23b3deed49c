#pragma once
// A new practice made from the system folder's models in a working folder,
// with its datasets open, as the program makes one.

#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"

inline void NuovaPratica(TPratica &pratica, const QString &cartella)
{
    pratica.cArchivioPath = cartella;
    CreaPratica(pratica.cArchivioPath, 1);
    pratica.InizializzaDocumento();
}
