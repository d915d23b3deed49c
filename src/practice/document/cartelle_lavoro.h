#pragma once
// The working folders of the open practices under TempPath. Each one holds
// a lock that lasts as long as the program that uses it, so the folders of
// a program that died can be told from those of a copy still running.

#include <QDateTime>
#include <QString>

#include <vector>

// Claims the first free working folder TempPath/N (N = 1, 2, ...) and holds
// its lock. The folder is made with a create that fails when it exists, so
// two programs opening documents at the same moment never share one. Empty
// on failure.
QString NuovaCartellaLavoro(QString *error = nullptr);

// Lets the lock of a working folder go: after deleting the folder, or to
// leave it to the next start when it holds work that was not saved (the
// folder still exists: its lock file keeps the name of its document).
void releaseWorkingFolder(const QString &cCartella);

// Records in the folder's lock the document it was opened from.
void recordWorkingFolderDocument(const QString &cCartella, const QString &cDocumento);

struct AbandonedFolder {
    QString folder;
    QString document; // the document it was opened from, when recorded
    QDateTime modified;
};

// The working folders with files in them that no running program holds:
// what a program that ended without deleting them left. Their locks are
// taken, so that no other copy offers them at the same time; the caller
// releases each one it does not keep. Abandoned folders with nothing in
// them are removed.
std::vector<AbandonedFolder> abandonedWorkingFolders();
