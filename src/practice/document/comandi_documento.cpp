/*
 * Carries out the commands on a practice's document: new, open, save, save as, close, exit and the
 * recovery of working folders after a crash. Opening unpacks a document into a numbered working
 * folder and gives that folder, the document's name and its lock to a TPratica; saving writes the
 * tables to the folder and packs it into the document. lPraticaModificata decides whether closing
 * asks and whether the folder is deleted or kept. FileNonSalvati carries the names of files left
 * out of a save from salva to its callers.
 */
#include "practice/document/comandi_documento.h"

#include "base/database_error.h"
#include "common/clessidra.h"
#include "common/file_output.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "platform/system/file_helpers.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/file_pratica.h"
#include "practice/document/pratica.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Also a marker: a path with this text anywhere in it counts as not yet named by the user, so it
// stays out of MRU and a save asks for a name.
const QString kNuovoDocumento = QStringLiteral("Nuovo documento");
const QString kEstensione = QStringLiteral("QV1");
const QString kFiltro = QStringLiteral("Trasferimento immobiliare (*.QV1)");

// Existing files are compared by canonical path, so a document reached through a symbolic link
// matches its target. canonicalFilePath is empty for a missing file, which would make two missing
// files equal, hence the comparison of cleaned absolute paths when either one does not exist.
bool stessoFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// "rossi" becomes "rossi.QV1", while a name that already has a suffix, such as "rossi.bak", keeps
// it.
QString conEstensione(const QString &path)
{
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + kEstensione : path;
}

// A document its owner made read-only, or one this user may not write.
bool solaLettura(const QString &path)
{
    struct stat st {
    };
    // A file that does not exist yet is not read-only: a save under a new name must not raise the
    // question.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // The mode bits are tested apart from access() because root passes access() even on a file
    // with no write bit.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           ::access(QFile::encodeName(path).constData(), W_OK) != 0;
}

// Runs a step whose failure the user must see; false when it failed.
template <typename F> bool riportaErrori(F &&step)
{
    try {
        step();
        return true;
    } catch (const std::exception &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace

// Drops the last four characters, the dot and a three-letter extension: "Rossi.QV1" has nine, so
// the first five, "Rossi", remain.
QString CaptionPratica(const QString &cNomeFilePraticaQV)
{
    const QString name = QFileInfo(cNomeFilePraticaQV).fileName();
    return name.left(name.size() - 4);
}

DocumentCommands::DocumentCommands(PracticeHost &host) : m_host(host)
{
    OpenDialogMAIN.filters = {kFiltro};
    OpenDialogMAIN.defaultSuffix = kEstensione;
    SaveDialogMAIN.filters = {kFiltro};
    SaveDialogMAIN.defaultSuffix = kEstensione;
}

// The number is the count of open practices: with none open the name is "Nuovo documento.QV1",
// with two "Nuovo documento (2).QV1". Nothing is created on disk; the path is only a proposal
// under DataPath until the first save asks for the real one.
QString DocumentCommands::NomeNuovoDocumento()
{
    const size_t n = m_host.practices().size();
    const QString name =
        n == 0 ? kNuovoDocumento : QStringLiteral("%1 (%2)").arg(kNuovoDocumento).arg(n);
    return platform::joinPath(DataPath, name + QLatin1Char('.') + kEstensione);
}

// Finds the window that already holds a document. Save as passes its own practice as the
// exception, so that choosing the present name again is not refused.
TPratica *DocumentCommands::praticaAperta(const QString &path, const TPratica *except)
{
    for (TPratica *p : m_host.practices()) {
        if (p != except && stessoFile(p->cNomeFilePraticaQV, path))
            return p;
    }
    return nullptr;
}

void DocumentCommands::btnNuovoClick(int nTipo)
{
    apri(NomeNuovoDocumento(), nTipo);
}

void DocumentCommands::btnApriClick()
{
    // Works on a copy, so clearing the file name leaves the settings kept in OpenDialogMAIN alone.
    platform::FileRequest request = OpenDialogMAIN;
    request.fileName.clear();
    const QString path = platform::dialogs().openFile(request);
    if (!path.isEmpty())
        ApriDocumento(path);
}

bool DocumentCommands::ApriDocumento(const QString &path)
{
    return apri(path, 0);
}

// Shared path of New and Open: a positive nTipo makes a new practice of that contract type, 0
// opens the document at path. Returns true when a window shows the document, including one that
// was open before. On failure the working folder is removed and the user is told why.
bool DocumentCommands::apri(const QString &path, int nTipo)
{
    if (path.isEmpty())
        return false;
    const bool nuovo = nTipo > 0;
    // A second working copy of an open document would let one save silently
    // overwrite the other: the open window comes forward instead.
    if (!nuovo) {
        if (TPratica *open = praticaAperta(path)) {
            m_host.activatePractice(open);
            if (!path.contains(kNuovoDocumento))
                MRU.add(path);
            m_host.updateItems();
            return true;
        }
    }

    // Taken before the document is unpacked and handed to the practice only once there is one. For
    // a new practice it stays unlocked, since no document exists under the proposed name.
    platform::ProcessLock lock;
    if (!nuovo &&
        !bloccaDocumento(path, lock, QStringLiteral(" e non può essere aperto anche qui."))) {
        m_host.updateItems();
        return false;
    }

    Clessidra clessidra;
    QString folder;
    // A new practice starts from an empty folder even when a document of the
    // proposed name was once saved there: that one is not what New means.
    bool ok = false;
    // Why the document could not be opened: the archive check, the table
    // that did not load, or where its XML is damaged.
    QString motivo;
    if (nuovo) {
        ok = !(folder = NuovaCartellaLavoro(&motivo)).isEmpty();
        // With the proposed name in the note, a folder left by a crash is recognised by recupera
        // as never named and gets a fresh proposal. If no folder could be made, no lock is found
        // for the empty path and the call does nothing.
        recordWorkingFolderDocument(folder, path);
    } else {
        ok = ApriPratica(path, true, folder, &motivo,
                         [this](int position) { m_host.showProgress(position); });
        m_host.showProgress(-1);
    }
    if (ok && nuovo) {
        // A failure here leaves folder set, so the common cleanup below deletes the half-filled
        // folder.
        try {
            CreaPratica(folder, 1);
        } catch (const std::exception &e) {
            motivo = QString::fromUtf8(e.what());
            ok = false;
        }
    }
    TPratica *pratica = nullptr;
    // A document may unpack without error and still hold no practice; the file of the DATI table
    // is what tells.
    if (ok && QFileInfo(FileTabella(folder, QStringLiteral("DATI"))).isFile()) {
        pratica = m_host.createPractice();
        pratica->cArchivioPath = folder;
        pratica->cNomeFilePraticaQV = path;
        pratica->documentLock = std::move(lock);
        m_host.setPracticeCaption(pratica, CaptionPratica(path));
        try {
            pratica->InizializzaDocumento();
            if (nuovo) {
                TClientDataSet &dati = pratica->ClientDataSetDATI;
                // The contract type can be written only now that InizializzaDocumento has loaded
                // the tables.
                dati.Edit();
                dati.FieldByName(QStringLiteral("TIPOCONTRATTO"))->SetAsInteger(nTipo);
                dati.Post();
            }
        } catch (const std::exception &e) {
            // Tables that do not load make the document unreadable: the
            // half-built window goes, the folder with it.
            motivo = QString::fromUtf8(e.what());
            // With the mark clear, FormDestroy asks nothing and deletes the folder itself. That is
            // why folder is emptied afterwards: the cleanup below must not handle it a second
            // time.
            pratica->lPraticaModificata = false;
            m_host.destroyPractice(pratica);
            pratica = nullptr;
            folder.clear();
        }
    }
    // Every step succeeded but DATI was not there: either the file exists and is no practice, or
    // there is no file and the system's own text for ENOENT says so.
    if (ok && !pratica && motivo.isEmpty()) {
        motivo = QFileInfo::exists(path)
                     ? QStringLiteral("il documento non contiene i dati di una pratica")
                     : platform::systemErrorText(ENOENT);
    }
    if (pratica) {
        if (!path.contains(kNuovoDocumento))
            MRU.add(path);
    } else {
        // A document that could not be opened also leaves the recent list.
        MRU.remove(path);
        if (!folder.isEmpty()) {
            // Deletion comes before the release, because releaseWorkingFolder looks at whether the
            // folder still exists to decide if its lock file is kept. The lock held meanwhile
            // keeps other copies from claiming a folder being deleted.
            EliminaCartella(folder);
            releaseWorkingFolder(folder);
        }
        Messaggio(QStringLiteral("Impossibile aprire il documento ") + path +
                  (motivo.isEmpty() ? QString() : QStringLiteral("\r\n") + motivo));
    }
    m_host.updateItems();
    return pratica != nullptr;
}

bool DocumentCommands::btnSalvaClick(bool lSalvaConNome)
{
    TPratica *pratica = m_host.activePractice();
    if (!pratica || pratica->cNomeFilePraticaQV.isEmpty())
        return false;
    return salva(*pratica, lSalvaConNome);
}

// Writes the tables to the working folder, then packs the folder into the document. The practice
// takes a new name and lock only after the write succeeded, so a failed Save as leaves it tied to
// its old document. Returns true only when a document was written.
bool DocumentCommands::salva(TPratica &pratica, bool lSalvaConNome)
{
    // Until a save folder is known, the dialog starts where documents were last opened.
    if (SaveDialogMAIN.folder.isEmpty())
        SaveDialogMAIN.folder = OpenDialogMAIN.folder;
    const bool conNome = lSalvaConNome || pratica.cNomeFilePraticaQV.contains(kNuovoDocumento);
    QString target = pratica.cNomeFilePraticaQV;
    // Kept apart from the practice's own lock, so the old document stays protected until the new
    // one is written.
    platform::ProcessLock nuovoBlocco;
    if (conNome) {
        platform::FileRequest request = SaveDialogMAIN;
        request.fileName.clear();
        // An existing document is replaced only when the user says so; a
        // No goes back to the choice of the name.
        for (;;) {
            // An empty answer is a cancel. The method still goes on with an empty target: the
            // tables are written to the working folder, but no document is, and the result is
            // false.
            target = platform::dialogs().saveFile(request);
            if (target.isEmpty())
                break;
            // The extension is added before the checks, so that they look at the file that will
            // really be written.
            target = conEstensione(target);
            if (praticaAperta(target, &pratica)) {
                Messaggio(QStringLiteral("Il documento ") + target +
                          QStringLiteral(" è aperto in un'altra finestra. Chiuderlo prima di "
                                         "salvare con questo nome"));
                return false;
            }
            // The practice already holds the lock of its own document, so a lock is requested only
            // for a different file.
            if (!stessoFile(target, pratica.cNomeFilePraticaQV) &&
                !bloccaDocumento(target, nuovoBlocco,
                                 QStringLiteral(". Chiuderlo prima di salvare con questo nome")))
                return false;
            if (!QFileInfo::exists(target) ||
                DomandaSiNo(target + QStringLiteral(" esiste già.\r\nSostituirlo?"),
                            platform::Button::No))
                break;
        }
    }

    // A read-only document is protected by its owner: it is replaced (and
    // stays read-only) only when the user says so.
    if (!target.isEmpty() && solaLettura(target) &&
        !DomandaSiNo(QStringLiteral("Il documento ") + target +
                         QStringLiteral(" è di sola lettura.\r\nSostituirlo comunque?"),
                     platform::Button::No))
        return false;

    Clessidra clessidra;
    m_host.setPracticeEnabled(&pratica, false);
    // Emptied for each save, because FormClose and FormDestroy read it after salva returns and
    // must see only this save's files.
    FileNonSalvati.clear();
    bool salvato = false;
    // The order matters: the tables must be in the folder before it is packed. If SalvaTutto
    // throws, the document on disk is not touched.
    if (riportaErrori([&] { pratica.SalvaTutto(); }) && !target.isEmpty()) {
        QString error;
        salvato = SalvaPratica(pratica.cArchivioPath, target, &error);
        // What killed saves of the folder's other documents left, as at
        // start-up: no running copy saves them now.
        if (salvato)
            removeInterruptedSavesIn(QFileInfo(target).absolutePath());
        if (!salvato)
            MessaggioErrore(QStringLiteral("Impossibile salvare il documento ") + target +
                            QStringLiteral("\r\n") + error);
    }
    if (salvato && conNome) {
        // When the user picked the practice's own file no new lock was requested, and the one it
        // holds stays.
        if (nuovoBlocco.isLocked())
            pratica.documentLock = std::move(nuovoBlocco);
        recordWorkingFolderDocument(pratica.cArchivioPath, target);
        pratica.cNomeFilePraticaQV = target;
        m_host.setPracticeCaption(&pratica, CaptionPratica(target));
        MRU.add(target);
    }
    // Runs after a failed or cancelled save too. Errors are reported here instead of passed on, so
    // that the window is enabled again in the next step.
    riportaErrori([&] { pratica.ApriTutto(); });
    m_host.setPracticeEnabled(&pratica, true);
    // Only a written document clears the mark: after a failure or a
    // cancelled Save as, closing still asks.
    if (salvato)
        pratica.lPraticaModificata = false;
    if (!FileNonSalvati.isEmpty())
        Messaggio(QStringLiteral(
                      "Attenzione, i seguenti files risultano in uso e non sono stati salvati nel "
                      "documento:\r\n\r\n") +
                  FileNonSalvati +
                  QStringLiteral("\r\nEffettuare nuovamente il salvataggio dopo aver chiuso le "
                                 "relative applicazioni"));
    m_host.updateItems();
    // True even if some files in use were left out; callers about to drop the working folder must
    // check FileNonSalvati as well.
    return salvato;
}

void DocumentCommands::btnChiudiClick()
{
    if (TPratica *pratica = m_host.activePractice())
        m_host.closePractice(pratica);
    m_host.updateItems();
}

// Exit goes one step at a time: it closes the active practice if there is one, and the main window
// only when no practice is open.
void DocumentCommands::btnEsciClick()
{
    if (TPratica *pratica = m_host.activePractice())
        m_host.closePractice(pratica);
    else if (m_host.practices().empty())
        m_host.closeMainWindow();
    m_host.updateItems();
}

// Returns whether the window may close. A cancelled question, a failed save or files left out of
// the document all keep it open.
bool DocumentCommands::FormClose(TPratica &pratica)
{
    pratica.SalvaDataSetForm();
    if (!pratica.lPraticaModificata)
        return true;
    const int answer =
        DomandaSiNoAnnulla(QStringLiteral("Salvare le modifiche a ") +
                               CaptionPratica(pratica.cNomeFilePraticaQV) + QLatin1Char('?'),
                           platform::Button::Yes);
    if (answer == platform::mrNo) {
        // The user gave up the changes: with the mark clear, FormDestroy does not ask again and
        // deletes the folder.
        pratica.lPraticaModificata = false;
        return true;
    }
    if (answer != platform::mrYes)
        return false;
    if (!salva(pratica, false))
        return false;
    if (!FileNonSalvati.isEmpty()) {
        // salva cleared the mark because a document was written, but the files in use exist only
        // in the working folder, so the mark is set again.
        pratica.lPraticaModificata = true;
        return false;
    }
    return true;
}

// Last step for a practice. A mark still set here means the changes were neither saved nor given
// up in FormClose, so the user gets one more chance to save before the folder's fate is decided.
void DocumentCommands::FormDestroy(TPratica &pratica)
{
    if (pratica.lPraticaModificata &&
        Conferma(QStringLiteral("Salvare le modifiche a ") +
                     CaptionPratica(pratica.cNomeFilePraticaQV) + QLatin1Char('?'),
                 platform::Button::Cancel) &&
        salva(pratica, false) && !FileNonSalvati.isEmpty())
        pratica.lPraticaModificata = true; // files in use stayed out of the document
    // Released only after the possible save above, which still writes under this lock.
    pratica.documentLock.release();
    const QString folder = pratica.cArchivioPath;
    // recupera empties the path to keep a folder it could not load; nothing is deleted then.
    if (folder.isEmpty())
        return;
    // Work that no document holds is never thrown away: the folder stays,
    // and the next start offers it again.
    if (pratica.lPraticaModificata) {
        // Must come before the release: once the lock is free, another copy may claim the folder.
        pratica.tabelleModificate.ScriviInSospeso();
        releaseWorkingFolder(folder);
        Messaggio(QStringLiteral("Le modifiche a ") + CaptionPratica(pratica.cNomeFilePraticaQV) +
                  QStringLiteral(" non sono state salvate.\r\nLa cartella di lavoro ") + folder +
                  QStringLiteral(" è stata conservata e sarà proposta al prossimo avvio del "
                                 "programma."));
        return;
    }
    EliminaCartella(folder);
    releaseWorkingFolder(folder);
}

// Returns false only when another holder has the document, and then tells the user, with cPerche
// ending the sentence. A true result does not prove that lock is held, so a caller that depends on
// it checks isLocked.
bool DocumentCommands::bloccaDocumento(const QString &path, platform::ProcessLock &lock,
                                       const QString &cPerche)
{
    // A folder where no lock can be made (read-only media) cannot take a
    // save either, so two copies reading it lose nothing.
    if (lock.tryLock(documentLockFile(path)) != platform::ProcessLock::Busy)
        return true;
    Messaggio(QStringLiteral("Il documento ") + path +
              QStringLiteral(" è aperto in un'altra copia di Lantica") + cPerche);
    return false;
}

void DocumentCommands::RimuoviSalvataggiInterrotti()
{
    // A set, so that a folder shared by several recent documents is handled once.
    QSet<QString> folders;
    if (!DataPath.isEmpty())
        folders.insert(QDir::cleanPath(DataPath));
    for (const QString &path : MRU.entries())
        folders.insert(QFileInfo(path).absolutePath());
    for (const QString &folder : folders)
        removeInterruptedSavesIn(folder);
}

void DocumentCommands::RecuperaCartelleLavoro(const std::function<void()> &beforeAsking)
{
    // The locks of all the folders found are held from here on, so each one must end up either in
    // a reopened practice or released by recupera.
    const std::vector<AbandonedFolder> abbandonate = abandonedWorkingFolders();
    if (!abbandonate.empty() && beforeAsking)
        beforeAsking();
    for (const AbandonedFolder &abbandonata : abbandonate)
        recupera(abbandonata);
    m_host.updateItems();
}

// Asks what to do with one folder: reopen, delete or decide later. Every path that does not end
// with an open practice releases the folder's lock.
void DocumentCommands::recupera(const AbandonedFolder &abbandonata)
{
    const QString &folder = abbandonata.folder;
    const QString nome =
        abbandonata.document.isEmpty() ? QStringLiteral("sconosciuto") : abbandonata.document;
    const QString descrizione =
        QStringLiteral("Lantica non è stato chiuso correttamente e ha lasciato una pratica non "
                       "salvata.\r\n\r\nDocumento: ") +
        nome + QStringLiteral("\r\nCartella di lavoro: ") + folder +
        QStringLiteral("\r\nUltima modifica: ") +
        abbandonata.modified.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // The captions sit on standard buttons: Yes reopens, No deletes, Cancel leaves the folder for
    // the next start.
    const int answer = MessaggioPulsanti(
        descrizione + QStringLiteral("\r\n\r\nRiaprirla come pratica non salvata, eliminarla o "
                                     "decidere al prossimo avvio?"),
        platform::MessageKind::Confirmation,
        {platform::Button::Yes, platform::Button::No, platform::Button::Cancel},
        QStringLiteral("Pratica non salvata"), {QStringLiteral("Si"), QStringLiteral("No"),
                                                QStringLiteral("Annulla")},
        {QStringLiteral("&Riapri"), QStringLiteral("&Elimina"), QStringLiteral("&Più tardi")});
    if (answer == platform::mrNo) {
        if (Conferma(QStringLiteral("Eliminare definitivamente la cartella di lavoro ") + folder +
                         QStringLiteral(" con tutto il suo contenuto?"),
                     platform::Button::Cancel))
            EliminaCartella(folder);
        // Serves both outcomes: if the user refused the second question the folder still exists,
        // and its lock file stays with it.
        releaseWorkingFolder(folder);
        return;
    }
    if (answer != platform::mrYes ||
        !QFileInfo(FileTabella(folder, QStringLiteral("DATI"))).isFile()) {
        if (answer == platform::mrYes)
            Messaggio(QStringLiteral("La cartella di lavoro ") + folder +
                      QStringLiteral(" non contiene una pratica e non può essere riaperta."));
        releaseWorkingFolder(folder);
        return;
    }

    // A document saved after the folder's last change holds newer work: the
    // folder saved over it would replace that work without a word.
    bool comeCopia = false;
    const QFileInfo documento(abbandonata.document);
    // If the folder last changed at 10:00 and the document was saved at 10:05, the user must
    // choose; with a folder changed at 10:10 it is reopened without a question. A missing or
    // unrecorded document skips this.
    if (documento.isFile() && documento.lastModified() > abbandonata.modified) {
        const QString formato = QStringLiteral("dd/MM/yyyy HH:mm");
        const int scelta = MessaggioPulsanti(
            QStringLiteral("Il documento ") + abbandonata.document +
                QStringLiteral(" è stato salvato il ") +
                documento.lastModified().toString(formato) +
                QStringLiteral(", dopo l'ultima modifica della cartella di lavoro ") + folder +
                QStringLiteral(" (") + abbandonata.modified.toString(formato) +
                QStringLiteral(").\r\n\r\nAprire il documento salvato o recuperare la cartella "
                               "come copia, da salvare con un altro nome?"),
            platform::MessageKind::Warning,
            {platform::Button::Yes, platform::Button::No, platform::Button::Cancel},
            QStringLiteral("Documento più recente"),
            {QStringLiteral("Si"), QStringLiteral("No"), QStringLiteral("Annulla")},
            {QStringLiteral("&Apri il documento"), QStringLiteral("Recupera come &copia"),
             QStringLiteral("&Più tardi")});
        if (scelta != platform::mrNo) {
            // The folder stays for the next start either way: what it holds
            // is not in the document.
            releaseWorkingFolder(folder);
            if (scelta == platform::mrYes)
                ApriDocumento(abbandonata.document);
            return;
        }
        comeCopia = true;
    }

    // The practice goes back under its document's name when no other copy
    // has that document open; else it is a new document to be saved by name.
    platform::ProcessLock lock;
    QString path = abbandonata.document;
    // tryLock is last, so the document is locked only when its name will really be used. Only Busy
    // forces a new name; a place where no lock can be made keeps the old one.
    if (comeCopia || path.isEmpty() || path.contains(kNuovoDocumento) || praticaAperta(path) ||
        lock.tryLock(documentLockFile(path)) == platform::ProcessLock::Busy)
        path = NomeNuovoDocumento();
    TPratica *pratica = m_host.createPractice();
    pratica->cArchivioPath = folder;
    pratica->cNomeFilePraticaQV = path;
    pratica->documentLock = std::move(lock);
    // The name may have changed just above; after another crash the folder must be offered under
    // the current one.
    recordWorkingFolderDocument(folder, path);
    m_host.setPracticeCaption(pratica, CaptionPratica(path));
    try {
        pratica->InizializzaDocumento();
        // The recovered work is in no document yet, so closing must ask and FormDestroy must not
        // delete the folder unsaved.
        pratica->lPraticaModificata = true;
    } catch (const std::exception &e) {
        // The folder stays as it is: what it holds may still be worth
        // something to the user.
        pratica->cArchivioPath.clear();
        // The emptied path makes FormDestroy return before it deletes anything, and the clear mark
        // keeps it from offering to save a practice that did not load.
        pratica->lPraticaModificata = false;
        m_host.destroyPractice(pratica);
        releaseWorkingFolder(folder);
        MessaggioErrore(QStringLiteral("Impossibile riaprire la pratica della cartella ") + folder +
                        QStringLiteral("\r\n") + QString::fromUtf8(e.what()));
    }
}
