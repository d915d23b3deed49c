#include "imports/registra_importazioni.h"

#include "imports/copia_pratica_dialogo.h"
#include "imports/importa_qv3_dialogo.h"
#include "imports/importa_qv6_dialogo.h"
#include "imports/importa_visure.h"
#include "imports/scanner.h"
#include "imports/soggetti_visura_form.h"
#include "practice/servizi_comandi.h"

void RegistraImportazioni()
{
    ServiziComandi servizi;
    servizi.EseguiScanner = EseguiScanner;
    servizi.EseguiImportaVisure = [](const QString &cFile, TPratica *pratica, bool lXLS,
                                     bool lSilenzioso) {
        return EseguiImportaVisure(cFile, pratica, lSilenzioso, lXLS);
    };
    servizi.EseguiImportaSoggettiVisure = EseguiImportaSoggettiVisure;
    servizi.EseguiCopyDatidaDocQV1 = EseguiCopyDatidaDocQV1;
    servizi.EseguiImportaDaQV6 = EseguiImportaDaQV6;
    servizi.EseguiImportaDaQV3 = EseguiImportaDaQV3;
    RegistraServiziComandi(servizi);
}
