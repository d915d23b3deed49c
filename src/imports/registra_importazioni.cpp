#include "imports/registra_importazioni.h"

#include "imports/scanner.h"
#include "practice/servizi_comandi.h"

void RegistraImportazioni()
{
    ServiziComandi servizi;
    servizi.EseguiScanner = EseguiScanner;
    RegistraServiziComandi(servizi);
}
