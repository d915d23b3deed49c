#pragma once
// The practice document file (".QV1"): a ZIP archive of the practice's
// working folder. Open unpacks it into a fresh working folder under
// TempPath, Save packs the working folder back.

#include "practice/document/cartelle_lavoro.h"

#include <QString>
#include <QStringList>

#include <functional>

// Unpacks `cSourceFileName` into a fresh working folder returned in `folder`.
// When the document does not exist the new folder comes back empty (New
// fills it). When the archive is damaged or hostile, false is returned with
// the reason, and no working folder is left behind. `progress` (0..100) is
// called only when `lProgressBar` is set.
//
// The archive is untrusted: its entries and what it unpacks to are checked
// before anything is written (see archive::ZipReader).
bool ApriPratica(const QString &cSourceFileName, bool lProgressBar, QString &folder,
                 QString *error = nullptr, const std::function<void(int)> &progress = {});

// Packs every plain file directly inside `cSourceDirName` into
// `cDestFileName`, hidden ones too but for the marks of work in progress (a
// word processor's locks, tables being written). Files that cannot be opened
// for reading (held by another program) are left out and listed in
// FileNonSalvati. The new archive is written beside the document under a
// name of its own, with the old document's mode and group, and renamed into
// place only once complete; the previous document then becomes the backup.
// At every moment the document's name holds a complete document, and the
// old backup is replaced only after the new document is in place. On failure the
// document file is untouched and false is returned with the reason. What an
// earlier save of the same document left behind when it was killed is
// removed first.
bool SalvaPratica(const QString &cSourceDirName, const QString &cDestFileName,
                  QString *error = nullptr);

// The files an interrupted save of `cNomeFile` can leave beside it: the new
// archive while it is written and the next backup while it is made.
QStringList interruptedSaveFiles(const QString &cNomeFile);
// Removes them; a next backup that a save stopped after putting its
// document in place takes the backup's name first.
void removeInterruptedSave(const QString &cNomeFile);
// At start-up: removes what interrupted saves left in `cCartella`, for every
// document that no running copy of the program has open.
void removeInterruptedSavesIn(const QString &cCartella);
// The document whose interrupted save left the file `cNome` (a name beside
// it), or an empty text when the file is not one of those.
QString documentOfInterruptedSave(const QString &cNome);

// The steps of a save after the new archive is written, in this order;
// tests stop a save at each of them.
enum class SaveStep { ArchiveWritten, BackupWritten, DocumentInPlace, BackupInPlace };
// What the save asks of the file system, replaceable by tests: a file system
// without hard links, a save that stops after a step.
struct SaveFileSystem {
    std::function<int(const char *from, const char *to)> link;
    std::function<void(SaveStep step)> afterStep;
};
void setSaveFileSystem(const SaveFileSystem &fs);

// The lock of a document, beside it, held by the program that has it open.
QString documentLockFile(const QString &cNomeFile);

// The backup name of a document: "Vendita.QV1" -> "Vendita.~QV".
QString NomeFileBackup(const QString &cNomeFile);
