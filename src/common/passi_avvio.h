#pragma once
// The steps of the program's start that belong to other parts of the program
// (the settings tables, the shared datasets, the menus, the update check, the
// documents). The main window runs them at their places in its start-up
// sequence; each part fills its own step when the program starts. A step
// nobody filled is left out.

#include <QString>

#include <functional>
#include <vector>

class QMainWindow;

// In the order in which the start-up reaches them.
enum class StartupStep {
    // While the main window is created:
    LeggiFileRecenti, // the recent-files list
    LeggiUseSkin,     // UseSkin from the options table
    ApplicaSkin,      // the skin option on the windows
    // At its first show:
    AggiornaArchivi,        // upgrades of the settings tables
    CaricaArchiviCondivisi, // municipalities, tax offices, land qualities
    LeggiOpzioni,           // currency word and rounding flag
    AggiungiMenu,           // submenus of models and base texts
    ControlloAggiornamenti, // periodic update check
    RecuperaCartelleLavoro, // what a program that died left: saves, practices
    // After start-up, for a document named on the command line:
    ApriDocumento,
    // When the main window goes away:
    ScriviFileRecenti,
};

struct StartupContext {
    QMainWindow *mainWindow = nullptr;
    // ApriDocumento: the existing file to open, as an absolute path.
    QString documentPath;
    std::function<void()> hideSplash;
    // Ends the program once the step returns (a setup program was started).
    std::function<void()> endProgram;
};

using StartupRoutine = std::function<void(StartupContext &)>;

// Runs every routine, also after one of them failed, so that one damaged
// table does not keep the others from being upgraded or read; then raises
// the failures together, one line each (EDatabaseError).
void EseguiTutti(const std::vector<std::function<void()>> &routines);

// The routine, whose failure is raised again beginning with the name of
// the table it was reading ("Tabella degli uffici: ...").
std::function<void()> ConNomeTabella(const char *cNome, std::function<void()> routine);

class StartupSteps
{
public:
    static void fill(StartupStep step, StartupRoutine routine);
    static bool isFilled(StartupStep step);
    // Runs the step when it is filled; false when it is not.
    static bool run(StartupStep step, StartupContext &context);
    static void clear(StartupStep step);
    static void clearAll();
};
