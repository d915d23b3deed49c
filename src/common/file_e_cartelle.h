#pragma once
// Files and folders of the program: working folders, listings by mask and
// the names of the documents it produces.

#include <QString>
#include <QStringList>

#include <functional>

// Deletes the folder with everything in it. Only folders inside TempPath
// are ever deleted (working folders, ticket staging); any other path, and a
// link in place of the folder, is left alone. Files that cannot be deleted
// are left behind; nothing is reported.
void EliminaCartella(const QString &cCartella);

// Appends folder + separator + name of every entry (files and folders) of
// the folder whose name matches the mask without regard to case, sorted by
// name; with lRicorsivo then those of every subfolder, depth first. The
// list is not cleared first.
void CercaFile(const QString &cCartella, const QString &cMaschera, QStringList &slElenco,
               bool lRicorsivo);

// Deletes a file that is in the way of a new document; true when it is gone.
using RimuoviFile = std::function<bool(const QString &cFile)>;

// Deletes every spelling of the file's name in its folder (names differing
// only in case would collide inside a practice archive).
bool rimuoviOgniVariante(const QString &cFile);

// The text VerificaRegistroDocumenti returns when the user cancels.
inline constexpr char16_t OperazioneAnnullata[] = u"OPERAZIONEANNULLATA";

// The full path under which a new document is to be written; the caller
// writes it. cBase is the folder and name without extension, cEstensione the
// extension without its point. A file "exists" in any letter case.
//  - lSostituisci: base.ext is deleted; only when it cannot be deleted is
//    "base (n).ext" taken, with the first n whose file does not exist or
//    could be deleted.
//  - otherwise, lChiedi clear: base.ext when free, else the first free
//    "base (n).ext"; nothing is deleted.
//  - otherwise, lChiedi set and base.ext present: the user chooses between
//    overwriting it (as lSostituisci), the first free numbered name, and
//    cancelling (OperazioneAnnullata).
QString VerificaRegistroDocumenti(const QString &cBase, const QString &cEstensione,
                                  bool lSostituisci, bool lChiedi = false,
                                  const RimuoviFile &rimuovi = rimuoviOgniVariante);

// True when the path names an existing file (not a folder).
bool EsisteFile(const QString &cFile);

// True for the models that come with the system ("01 - ..."), which the
// user may not delete.
bool ModelloDiSistema(const QString &cNomeModello);
