#pragma once
// The main window's document commands (New, Open, Save, Save as, Close,
// Exit and the recent files) over the open practices. The windows are
// reached through PracticeHost, so the commands run in a test without any.

#include "practice/document/cartelle_lavoro.h"
#include "practice/document/file_recenti.h"

#include "platform/system/process_lock.h"
#include "platform/ui/dialog_service.h"

#include <QString>

#include <functional>
#include <vector>

class TPratica;

// What the commands need of the main window and its practice windows.
class PracticeHost
{
public:
    virtual ~PracticeHost() = default;
    // The open practices, in window order.
    virtual std::vector<TPratica *> practices() = 0;
    virtual TPratica *activePractice() = 0;
    // Shows the cover panel and makes a practice window; its document is
    // returned, not yet initialised.
    virtual TPratica *createPractice() = 0;
    // Frees a practice window whose close was accepted (or never shown).
    virtual void destroyPractice(TPratica *practice) = 0;
    // Asks the practice window to close; it may refuse.
    virtual void closePractice(TPratica *practice) = 0;
    virtual void activatePractice(TPratica *practice) = 0;
    virtual void setPracticeCaption(TPratica *practice, const QString &caption) = 0;
    virtual void setPracticeEnabled(TPratica *practice, bool enabled) = 0;
    virtual void closeMainWindow() = 0;
    // Menu state after a command (enabled items, the recent files).
    virtual void updateItems() = 0;
    // The main window's progress bar while a document is unpacked: shown at
    // `position` (0..100), hidden with -1.
    virtual void showProgress(int position) { (void)position; }
};

// The caption of a practice: the file name without folder and extension.
QString CaptionPratica(const QString &cNomeFilePraticaQV);

class DocumentCommands
{
public:
    explicit DocumentCommands(PracticeHost &host);
    PracticeHost &host() { return m_host; }

    RecentFiles MRU;
    platform::FileRequest OpenDialogMAIN;
    platform::FileRequest SaveDialogMAIN;

    // New with the kind of practice (DATI.TIPOCONTRATTO 1 to 4).
    void btnNuovoClick(int nTipo);
    // The Open button: asks for the document.
    void btnApriClick();
    // Opens `path` (a recent entry, the command line). False when nothing
    // was opened.
    bool ApriDocumento(const QString &path);
    // Save, or Save as; true when the document file was written.
    bool btnSalvaClick(bool lSalvaConNome);
    void btnChiudiClick();
    void btnEsciClick();

    // The close of a practice window: true when the window may go. Asks to
    // save a modified practice; a practice whose save failed or was
    // cancelled stays open.
    bool FormClose(TPratica &pratica);
    // The practice window goes away: a practice still modified is offered a
    // save, then its working folder is deleted.
    void FormDestroy(TPratica &pratica);

    // At start-up: the working folders a program that died left behind are
    // offered one by one, to reopen as an unsaved practice or to delete.
    // `beforeAsking` runs once before the first question (the splash goes).
    void RecuperaCartelleLavoro(const std::function<void()> &beforeAsking = {});
    // At start-up: removes what killed saves left beside the documents of
    // DataPath and of the recent-files list.
    void RimuoviSalvataggiInterrotti();

    // The name New proposes with the practices open now.
    QString NomeNuovoDocumento();

private:
    bool apri(const QString &path, int nTipo);
    bool salva(TPratica &pratica, bool lSalvaConNome);
    // Takes the lock of a document; when another copy of the program holds
    // it, says so (followed by `cPerche`) and returns false.
    bool bloccaDocumento(const QString &path, platform::ProcessLock &lock, const QString &cPerche);
    void recupera(const AbandonedFolder &abbandonata);
    TPratica *praticaAperta(const QString &path, const TPratica *except = nullptr);

    PracticeHost &m_host;
};
