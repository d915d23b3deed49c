// The main window's own commands: each dialog comes from the part of the
// program that registered it, with the window's steps around it.

#include "app/auto_update.h"
#include "app/main_form.h"

#include "common/comandi_principali.h"
#include "common/dataset_helpers.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "platform/data/client_dataset.h"
#include "platform/system/clock.h"
#include "platform/system/file_helpers.h"
#include "practice/document/pratica.h"
#include "practice/hooks/servizi_comandi.h"

#include <QFileInfo>

namespace
{

const DialoghiPrincipali &dialoghi()
{
    return DialoghiPrincipaliRegistrati();
}

// LASTUPDATE of the update table set to today, the table written as a UTF-8
// XML packet.
void registraUltimoAggiornamento()
{
    // The file may be stored in another letter case on a case-sensitive disk.
    const QString cFile =
        platform::resolveCaseInsensitive(SystemPath, QStringLiteral("AUTOUPDATE.CDS"));
    TClientDataSet tabella;
    tabella.LoadFromFile(cFile);
    if (!tabella.Active())
        tabella.Open();
    // One record is enough: the first run appends it and later runs edit the current one.
    if (tabella.IsEmpty())
        tabella.Append();
    else
        tabella.Edit();
    tabella.FieldByName(QStringLiteral("LASTUPDATE"))->SetAsDate(platform::Clock::today());
    tabella.Post();
    // Folds the change log into the data, so that the file is saved without pending changes.
    tabella.MergeChangeLog();
    tabella.SaveToFile(cFile, dfXMLUTF8);
}

} // namespace

void TMainForm::btnImpostazioniClick()
{
    dialoghi().EseguiImpostazioni(*this);
    // Read again after the dialog closes, so that the window follows the new settings.
    LeggiOpzioni();
}

void TMainForm::btnCalcolaValoreOMIClick()
{
    // The question is asked only while a document is open, with No as the default; without one the
    // calculation starts at once.
    if (praticaAttiva() &&
        !DomandaSiNo(
            QStringLiteral("Attenzione! Questa funzione è da utilizzarsi per effettuare il "
                           "calcolo del valore normale OMI al di fuori di una pratica. Per "
                           "memorizzare il calcolo all'interno del documento corrente "
                           "utilizzare gli appositi comandi all'interno della sezione "
                           "immobili. Continuare?"),
            platform::Button::No))
        return;
    dialoghi().EseguiCalcoloValoreOMI();
}

void TMainForm::btnDatabaseBrowserClick()
{
    TPratica *pratica = praticaAttiva();
    // With no document open the browser gets an empty path.
    dialoghi().EseguiDBBrowser(pratica ? pratica->cArchivioPath : QString());
}

void TMainForm::btnRicercaAggiornamentiInternetClick()
{
    const QString cRisultato = dialoghi().EseguiAutoUpdate(false);
    // An empty result leaves the date of the last update untouched; any other result records
    // today.
    if (cRisultato.isEmpty())
        return;
    registraUltimoAggiornamento();
    // A downloaded package is the user's to install: its folder is opened,
    // the package never run.
    ApriCartellaAggiornamento(cRisultato);
}

void TMainForm::btnNuovoPreliminareClick(int nTipo)
{
    QString cResult;
    ServiziComandiRegistrati().EseguiSelezionePreliminare(nullptr, nTipo, -1, true, cResult);
    // Three conditions guard the editor: something was chosen, it is an existing file, and an
    // editor has been registered. Otherwise the command ends quietly.
    if (!cResult.isEmpty() && QFileInfo(cResult).isFile() && dialoghi().EseguiModificaPreliminare)
        dialoghi().EseguiModificaPreliminare(cResult);
}

void TMainForm::btnCreaNuovoTestoBaseClick()
{
    const QString cFile = dialoghi().EseguiSelezioneTestoBase();
    // Follows the same pattern: a cancelled choice, a missing file or an unregistered editor ends
    // the command without a message.
    if (!cFile.isEmpty() && QFileInfo(cFile).isFile() && dialoghi().EseguiModificaTestiBase)
        dialoghi().EseguiModificaTestiBase(cFile);
}

void TMainForm::btnConvertiVisureXLSClick()
{
    platform::FileRequest request;
    request.title = QStringLiteral("Converti visure catastali");
    request.filters = {QStringLiteral("Documento PDF (*.PDF)")};
    const QString cFile = platform::dialogs().openFile(request);
    if (cFile.isEmpty() || !QFileInfo(cFile).isFile())
        return;
    // Paints the window at once, before the import begins, so that no trace of the closed file
    // dialog stays on it.
    repaint();
    ServiziComandiRegistrati().EseguiImportaVisure(cFile, nullptr, true, true);
}
