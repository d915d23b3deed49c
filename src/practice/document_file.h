#pragma once
// The practice document file (".QV1"): a ZIP archive of the practice's
// working folder. Open unpacks it into a fresh working folder under
// TempPath, Save packs the working folder back.

#include <QString>

#include <functional>

// Claims the first free working folder TempPath/N (N = 1, 2, ...). The folder
// is made with a create that fails when it exists, so two programs opening
// documents at the same moment never share one. Empty on failure.
QString NuovaCartellaLavoro(QString *error = nullptr);

// Unpacks `cSourceFileName` into a fresh working folder returned in `folder`.
// When the document does not exist the new folder comes back empty (New
// fills it). When the archive is damaged or hostile, false is returned with
// the reason, and no working folder is left behind. `progress` (0..100) is
// called only when `lProgressBar` is set.
bool ApriPratica(const QString &cSourceFileName, bool lProgressBar, QString &folder,
                 QString *error = nullptr, const std::function<void(int)> &progress = {});

// Packs every plain, visible file directly inside `cSourceDirName` into
// `cDestFileName`. Files that cannot be opened for reading (held by another
// program) are left out and listed in FileNonSalvati. The new archive is
// written beside the document and renamed into place only once complete; the
// previous document then becomes the backup. On failure the document file
// is untouched and false is returned with the reason.
bool SalvaPratica(const QString &cSourceDirName, const QString &cDestFileName,
                  QString *error = nullptr);

// The backup name of a document: "Vendita.QV1" -> "Vendita.~QV".
QString NomeFileBackup(const QString &cNomeFile);
