#include "imports/registra_importazioni.h"

#include "imports/importa_visure.h"
#include "imports/ruvel_wizard.h"
#include "imports/scanner.h"
#include "practice/servizi_comandi.h"

void RegistraImportazioni()
{
    ServiziComandi servizi;
    servizi.EseguiScanner = EseguiScanner;
    servizi.EseguiImportaVisure = [](const QString &cFile, TPratica *pratica, bool lXLS,
                                     bool lSilenzioso) {
        return EseguiImportaVisure(cFile, pratica, lSilenzioso, lXLS);
    };
    servizi.EseguiImportaRuvel = EseguiImportaRuvel;
    RegistraServiziComandi(servizi);
}
