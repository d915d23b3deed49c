/*
 * Carries out the attachment commands of a practice: asks for a file, gives it to AllegaFile with
 * the practice's folder and has the view reload the list concerned. The view is reached through
 * callbacks in pratica.Vista. RegistraAllegati enters the commands in the shared tables, so it
 * must run before they are looked up there.
 */
#include "practice/attachments/azioni_allegati.h"

#include "common/global_settings.h"
#include "platform/ui/dialog_service.h"
#include "practice/attachments/allegati.h"
#include "practice/attachments/fotografie.h"
#include "practice/attachments/indice_allegati.h"
#include "practice/document/pratica.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/rows/operazioni_righe.h"
#include "practice/window/menu_operazioni.h"

namespace
{

QString fileScelto()
{
    platform::FileRequest request;
    request.folder = CartellaDocumenti;
    request.filters = {QStringLiteral("Tutti i file (*.*)")};
    return platform::dialogs().openFile(request);
}

} // namespace

void RicaricaAllegati(TPratica &pratica, TDataSet &lista, const QString &cPrefisso)
{
    // The callback may be unset; the reload is then skipped and the files on disk are unaffected.
    if (pratica.Vista.CaricaAllegati)
        pratica.Vista.CaricaAllegati(lista, cPrefisso);
}

void RicaricaDocumentazione(TPratica &pratica)
{
    if (pratica.Vista.CaricaDocumentazione)
        pratica.Vista.CaricaDocumentazione();
}

void AllegaFileScelto(TPratica &pratica, TDataSet &lista, const QString &cPrefisso)
{
    if (!lista.Active() || lista.IsEmpty())
        return;
    const QString file = fileScelto();
    if (file.isEmpty())
        return;
    // The list is recognised by its address. For SOGGETTI no table is passed on, so AllegaFile
    // leaves STAMPAALLEGATI alone.
    const bool lSoggetti = &lista == &pratica.ClientDataSetSOGGETTI;
    AllegaFile(pratica.cArchivioPath, lista.FieldByName(QStringLiteral("IDUNICO"))->AsInteger(),
               file, cPrefisso, lSoggetti ? nullptr : &lista);
    RicaricaAllegati(pratica, lista, cPrefisso);
}

void AllegaDocumentoScelto(TPratica &pratica)
{
    const QString file = fileScelto();
    if (file.isEmpty())
        return;
    // With -1 the file keeps its own name and belongs to no record, so neither prefix nor table is
    // needed.
    AllegaFile(pratica.cArchivioPath, -1, file, QString(), nullptr);
    RicaricaDocumentazione(pratica);
}

void MenuItemSTAMPAALLEGATIClick(TPratica &pratica)
{
    TClientDataSet *lista = ListaAttiva(pratica);
    if (!lista || !lista->Active() || lista->IsEmpty())
        return;
    // Not every list needs to have this field; without it the command does nothing.
    TField *stampa = lista->FindField(QStringLiteral("STAMPAALLEGATI"));
    if (!stampa)
        return;
    lista->Edit();
    stampa->SetAsBoolean(!stampa->AsBoolean());
}

void RegistraAllegati()
{
    ServiziComandi servizi;
    servizi.CaricaIndiceAllegati = CaricaIndiceAllegati;
    servizi.CaricaDocumentazione = RicaricaDocumentazione;
    RegistraServiziComandi(servizi);
    GestoriOperazioniRegistrati()[TVoceOperazioni::StampaAllegati] = MenuItemSTAMPAALLEGATIClick;
    GestoriOperazioniRegistrati()[TVoceOperazioni::AdattaFotografie] = MenuItemADATTAMENTOFOTOClick;
}
