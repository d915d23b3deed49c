/*
 * Connects the practice modules to the rest of the program before its main window exists. The row
 * commands, attachments, lots, exchange and dialogs are registered at once, while the start-up
 * steps are stored as functions that receive the window through their context when they run. The
 * LeggiFileRecenti step creates the document menu, and the later steps that need the menu look it
 * up on the window and do nothing without it.
 */
#include "practice/avvio_pratica.h"

#include "common/dataset_helpers.h"
#include "common/startup_steps.h"
#include "common/tabelle_valori.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/attachments/azioni_allegati.h"
#include "practice/document/aggiorna_archivi.h"
#include "practice/document/menu_documento.h"
#include "practice/exchange/canale_zepra.h"
#include "practice/exchange/scambio_zepra.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/lots/lotti.h"
#include "practice/properties/particelle_graffate.h"
#include "practice/rows/azioni_comandi.h"
#include "practice/rows/operazioni_righe.h"
#include "practice/window/applica_skin.h"
#include "practice/window/dettaglio_doc.h"
#include "practice/window/morvel_editor.h"

#include <QMainWindow>
#include <QMdiArea>

namespace
{

void registraDialoghi()
{
    DialoghiPratica dialoghi;
    dialoghi.EseguiParticelleGraffate = ::EseguiParticelleGraffate;
    dialoghi.EseguiEstremiDocumento = ::EseguiDettaglioDoc;
    // The editor gets a separate result, so the old text is still there to compare. The caller's
    // text is then replaced, and the return value tells whether it really changed: the same text
    // confirmed gives false.
    dialoghi.EseguiMorvelEditor = [](const QString &cCaption, QString &cTesto, bool lEditabile) {
        QString risultato;
        EseguiMorvelEditor(cCaption, cTesto, lEditabile, risultato);
        const bool lCambiato = risultato != cTesto;
        cTesto = risultato;
        return lCambiato;
    };
    RegistraDialoghiPratica(dialoghi);
}

} // namespace

void RegistraAvvioPratica()
{
    RegistraOperazioniRighe();
    RegistraAzioniComandi();
    RegistraScambioZepra();
    RegistraAllegati();
    RegistraLotti();
    registraDialoghi();
    StartupSteps::fill(StartupStep::LeggiFileRecenti, [](StartupContext &context) {
        // A window that already has its menu is left alone, so running the step again adds no
        // second menu or channel.
        if (!context.mainWindow || DocumentMenu::of(context.mainWindow))
            return;
        auto *mdiArea = context.mainWindow->findChild<QMdiArea *>();
        // The channel's handler keeps a reference to this menu to find the active practice, so the
        // menu must live as long as the channel does. Without an MDI area neither is created.
        if (mdiArea)
            new CanaleZepra(context.mainWindow, *new DocumentMenu(context.mainWindow, mdiArea));
    });
    StartupSteps::fill(StartupStep::LeggiUseSkin, [](StartupContext &) { LeggiUseSkin(); });
    StartupSteps::fill(StartupStep::ApplicaSkin, [](StartupContext &) { ApplicaSkin(); });
    StartupSteps::fill(StartupStep::AggiornaArchivi, [](StartupContext &) { AggiornaArchivi(); });
    StartupSteps::fill(StartupStep::CaricaArchiviCondivisi, [](StartupContext &) {
        // The computations read the tables of values only when they need
        // them: a damaged one is told at start, not halfway through a
        // computation.
        EseguiTutti(
            {CaricaArchiviCondivisi,
             ConNomeTabella("Tabella dei moltiplicatori catastali", [] { RigheMoltiplicatori(); }),
             ConNomeTabella("Tabella dei coefficienti di usufrutto", [] { RigheUsufrutto(); })});
    });
    StartupSteps::fill(StartupStep::LeggiOpzioni, [](StartupContext &) { LeggiOpzioni(); });
    // Interrupted saves are removed first, then the working folders are recovered; both belong to
    // the menu's commands, so this step must follow LeggiFileRecenti.
    StartupSteps::fill(StartupStep::RecuperaCartelleLavoro, [](StartupContext &context) {
        if (DocumentMenu *menu = DocumentMenu::of(context.mainWindow)) {
            menu->commands.RimuoviSalvataggiInterrotti();
            menu->commands.RecuperaCartelleLavoro(context.hideSplash);
        }
    });
    StartupSteps::fill(StartupStep::ApriDocumento, [](StartupContext &context) {
        if (DocumentMenu *menu = DocumentMenu::of(context.mainWindow))
            menu->commands.ApriDocumento(context.documentPath);
    });
    StartupSteps::fill(StartupStep::ScriviFileRecenti, [](StartupContext &context) {
        if (DocumentMenu *menu = DocumentMenu::of(context.mainWindow))
            menu->commands.MRU.write();
    });
}
