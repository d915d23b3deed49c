/*
 * Connects the main window's commands to the dialogs that carry them out. A single call fills a
 * DialoghiPrincipali structure with functions and registers it whole; where a dialog's function
 * does not match what its slot passes or returns, a lambda adapts it.
 */
#include "app/dialoghi_shell.h"

#include "app/about.h"
#include "app/assistenza_form.h"
#include "app/auto_update_form.h"
#include "app/comandi_assistenza.h"
#include "app/db_browser.h"
#include "app/impostazioni.h"
#include "app/info_sistema.h"
#include "app/main_form.h"
#include "app/tabelle_riferimento.h"
#include "common/comandi_principali.h"
#include "practice/archives/tabelle_archivio.h"

void RegistraDialoghiShell()
{
    DialoghiPrincipali dialoghi;
    dialoghi.EseguiImpostazioni = [](QMainWindow &mainWindow) {
        // The settings dialog needs the main form itself; for any other QMainWindow the cast gives
        // null and the command does nothing.
        if (auto *form = qobject_cast<TMainForm *>(&mainWindow))
            EseguiImpostazioni(FinestreImpostazioniPrincipali(*form));
    };
    dialoghi.EseguiInfoSistema = EseguiInfoSistema;
    dialoghi.EseguiAbout = EseguiAbout;
    dialoghi.EseguiDBBrowser = [](const QString &cCartella) { EseguiDBBrowser(cCartella); };
    dialoghi.EseguiTabellaUffici = EseguiTabellaUffici;
    dialoghi.EseguiTabellaComuni = EseguiTabellaComuni;
    dialoghi.EseguiAutoUpdate = [](bool lAutomatico) {
        // The dialog hands its result back through a reference parameter, while the slot returns
        // it.
        QString cResult;
        EseguiAutoUpdate(lAutomatico, cResult);
        return cResult;
    };
    dialoghi.EseguiAssistenza = EseguiAssistenza;
    dialoghi.EseguiAssistenzaRemota = EseguiAssistenzaRemota;
    RegistraDialoghiPrincipali(dialoghi);
    // The municipalities editor shows a municipality's zones.
    RegistraTabellaZoneUrbanistiche([](int nIDComune, const QString &cComune, int nIDZona) {
        EseguiTabellaZoneUrbanistiche(nIDComune, cComune, nIDZona);
    });
}
