#pragma once
// What the setup program did on Windows: on a machine that has no settings,
// choose the folders, create them, fill the system and base-text folders from
// the resources shipped with the program and write the settings.

#include <QString>
#include <QStringList>

namespace platform
{

class Settings;

struct ProgramFolders {
    QString BinPath;
    QString SystemPath;
    QString TestiPath;
    QString DataPath;
    QString TempPath;
    QString CommonPath;
};

// The folders of a first start for the program living in `programFolder`:
// system, base texts and common folder in the user's data folder, practices
// in the documents folder, working folders in the user's state folder.
ProgramFolders defaultFolders(const QString &programFolder);

// The resources folder shipped with the program: share/lantica/resources of
// the install prefix (the program in bin/ or in lib/lantica/), or resources/
// at the top of the build tree. Empty when none exists.
QString findResources(const QString &programFolder);

// Copies into `target` every file of `source` (sub-folders included) that
// `target` does not have yet; existing files are left as they are.
bool seedFolder(const QString &source, const QString &target);

// Copies into `target` the files directly inside `source` that `target`
// lacks, whatever their letter case there; sub-folders are left alone (they
// hold models the user may have removed). Returns the names put back;
// `failed` gets those that could not be copied.
QStringList restoreMissingFiles(const QString &source, const QString &target,
                                QStringList *failed = nullptr);

// Creates the folders, seeds them from `resources` (when not empty) and
// writes the six values. False when a folder could not be created or the
// settings could not be written.
bool installDefaults(Settings &settings, const ProgramFolders &folders, const QString &resources);

} // namespace platform
