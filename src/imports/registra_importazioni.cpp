/*
 * Connects the import functions to the hooks through which the rest of the program calls them.
 * Three tables are filled and then registered, one for commands, one for the practice's dialogs
 * and one for the main window's, while the OMI calculation also has a hook of its own. Small
 * lambdas adapt the functions whose parameters differ from the hook's.
 */
#include "imports/registra_importazioni.h"

#include "common/comandi_principali.h"
#include "imports/copies/copia_pratica_dialogo.h"
#include "imports/copies/importa_qv3_dialogo.h"
#include "imports/copies/importa_qv6_dialogo.h"
#include "imports/omi/omi_calcolo_form.h"
#include "imports/pictures/scanner.h"
#include "imports/successions/importa_ruvel.h"
#include "imports/surveys/importa_visure.h"
#include "imports/surveys/soggetti_visura_form.h"
#include "practice/hooks/aggancio_valore_omi.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/hooks/servizi_comandi.h"

void RegistraImportazioni()
{
    ServiziComandi servizi;
    servizi.EseguiScanner = EseguiScanner;
    // The hook passes lXLS before lSilenzioso and the function takes them the other way round.
    // Both are bool, so a swap would compile without complaint.
    servizi.EseguiImportaVisure = [](const QString &cFile, TPratica *pratica, bool lXLS,
                                     bool lSilenzioso) {
        return EseguiImportaVisure(cFile, pratica, lSilenzioso, lXLS);
    };
    servizi.EseguiImportaSoggettiVisure = EseguiImportaSoggettiVisure;
    servizi.EseguiCopyDatidaDocQV1 = EseguiCopyDatidaDocQV1;
    servizi.EseguiImportaDaQV6 = EseguiImportaDaQV6;
    servizi.EseguiImportaDaQV3 = EseguiImportaDaQV3;
    servizi.EseguiImportaRuvel = EseguiImportaRuvel;
    RegistraServiziComandi(servizi);

    // The OMI calculator: on the practice's property from its "Valore OMI:"
    // button, stand-alone from the main window, with OK from the quick tax
    // wizard.
    RegistraCalcoloValoreOMI(EseguiCalcoloValoreOMI);
    DialoghiPratica pratica;
    pratica.EseguiCalcoloValoreOMI = [](TPratica &p) { EseguiCalcoloValoreOMI(&p, false); };
    RegistraDialoghiPratica(pratica);
    DialoghiPrincipali principali;
    // A null practice makes the stand-alone use, while the practice's own button passes the
    // address of its practice.
    principali.EseguiCalcoloValoreOMI = [] { EseguiCalcoloValoreOMI(nullptr, false); };
    RegistraDialoghiPrincipali(principali);
}
