// The dialogs of the main window's menus, each opened from its item of a
// started program, as the user reaches them.
#include "fotografia.h"

#include "../common/voce_menu.h"
#include "../common/xdg_sandbox.h"
#include "app/main_form.h"
#include "calc/registra_calcoli.h"
#include "common/impostazioni_globali.h"
#include "common/morvel_blue_2015.h"
#include "common/passi_avvio.h"
#include "compose/registra_composizione.h"
#include "practice/avvio_pratica.h"

#include <QFile>
#include <QMenuBar>

namespace
{

// Starts the main window on a sandbox laid out like an installation. Settings and startup steps
// are global to the process, so they are cleared both before and after the test.
class DialoghiMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AzzeraImpostazioniGlobali();
        StartupSteps::clearAll();
        // The program's prefix holds the shipped resources, as installed.
        QDir().mkpath(sandbox.path("prefix/bin"));
        QDir().mkpath(sandbox.path("prefix/share/lantica"));
        // On Unix this makes a symbolic link, so the program reads the resources of the source
        // tree without a copy.
        QFile::link(QStringLiteral(LANTICA_SOURCE_DIR "/resources"),
                    sandbox.path("prefix/share/lantica/resources"));
        // The registrations come after clearAll, which would drop them, and before the window is
        // built.
        RegistraAvvioPratica();
        RegistraCalcoli();
        RegistraComposizione();
        form = std::make_unique<TMainForm>(sandbox.path("prefix/bin"), QStringList());
        form->show();
        // Lets the event loop run for half a second, so that work queued at startup is done before
        // a menu is used.
        QTest::qWait(500);
    }
    void TearDown() override
    {
        // The window goes first, while the steps and settings it was started with are still in
        // place.
        form.reset();
        StartupSteps::clearAll();
        AzzeraImpostazioniGlobali();
    }
    // Follows the captions from the menu bar down to an item. The test checks the result for null
    // before using it.
    QAction *voce(const QStringList &percorso) const
    {
        return voceMenu(*form->menuBar(), percorso);
    }

    XdgSandbox sandbox;
    std::unique_ptr<TMainForm> form;
};

TEST_F(DialoghiMenu, DaiMenuDelProgramma)
{
    // Each entry pairs the picture's name with the captions leading to the item. The captions must
    // match the menus to the letter, dots included, or the lookup fails.
    const struct {
        const char *nome;
        QStringList percorso;
    } voci[] = {
        {"menu_impostazioni", {"Strumenti", "Impostazioni generali ..."}},
        {"menu_tabella_uffici",
         {"Strumenti", "Tabelle di sistema", "Tabella dei codici ufficio .."}},
        {"menu_tabella_comuni",
         {"Strumenti", "Tabelle di sistema", "Tabella dei comuni (e zone urbanistiche) ..."}},
        {"menu_dichiarazioni",
         {"Strumenti", "Tabelle di sistema", "Dichiarazioni delle parti ..."}},
        {"menu_calcolo_rapido", {"Strumenti", "Calcolo rapido imposte ..."}},
        {"menu_informazioni_sistema", {"Strumenti", "Informazioni di sistema ..."}},
        {"menu_database_browser", {"Strumenti", "Database browser ..."}},
        {"menu_informazioni_programma", {"&?", "Informazioni sul programma ..."}},
        {"menu_aggiornamento", {"Strumenti", "Ricerca aggiornamenti su internet ..."}},
        {"menu_ticket", {"&?", "Assistenza tecnica", "Apri ticket di assistenza tecnica"}},
        {"menu_modifica_testo_base",
         {"Strumenti", "Modifica testi base", "Richiesta certificato di destinazione urbanistica"}},
        {"menu_nuovo_testo_base",
         {"Strumenti", "Modifica testi base", "Crea nuovo testo base ..."}},
    };
    for (const auto &v : voci) {
        // Adds the entry's name to a failure message, as the assertions below are the same for all
        // entries.
        SCOPED_TRACE(v.nome);
        QAction *azione = voce(v.percorso);
        ASSERT_NE(azione, nullptr);
        // Refreshes the items' state before it is tested: a disabled action would ignore trigger,
        // and no dialog would open.
        form->UpdateItems();
        ASSERT_TRUE(azione->isEnabled());
        // Requested before trigger, which runs the command at once and returns only when its modal
        // dialog has closed.
        fotografaModale(QLatin1String(v.nome));
        azione->trigger();
    }
}

} // namespace
