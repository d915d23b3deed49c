#pragma once
// The dialogs the main window's own commands open, each filled at start-up
// by the part of the program that owns it. The main window keeps its own
// steps around them (a question first, the options read again after, a
// returned path checked); an item whose dialog nobody filled is disabled.

#include <QString>

#include <functional>

class QMainWindow;

struct DialoghiPrincipali {
    std::function<void(QMainWindow &mainWindow)> EseguiImpostazioni;
    std::function<void()> EseguiInfoSistema;
    std::function<void()> EseguiAbout;
    // The browser's open dialog starting in the folder (none: its own).
    std::function<void(const QString &cCartella)> EseguiDBBrowser;
    // The update dialog, automatic or manual: the path of a downloaded
    // package, or another non-empty text when something was found.
    std::function<QString(bool lAutomatico)> EseguiAutoUpdate;
    std::function<void()> EseguiAssistenza;
    // The remote-assistance consent and, when given, the assistance tool.
    std::function<void()> EseguiAssistenzaRemota;
    std::function<void()> EseguiTabellaUffici;
    std::function<void()> EseguiTabellaComuni;
    // The OMI calculator without a practice.
    std::function<void()> EseguiCalcoloValoreOMI;
    std::function<void()> EseguiWizardCalcolo;
    // The contract-model editor on a model file.
    std::function<void(const QString &cFile)> EseguiModificaPreliminare;
    std::function<void(const QString &cFile)> EseguiModificaTestiBase;
    // The choice of a new base text: its path.
    std::function<QString()> EseguiSelezioneTestoBase;
};

// Fills the slots set in `dialoghi`, keeping the others.
void RegistraDialoghiPrincipali(const DialoghiPrincipali &dialoghi);
void AzzeraDialoghiPrincipali();
const DialoghiPrincipali &DialoghiPrincipaliRegistrati();
