/*
 * Hands files and addresses to the desktop and reports the outcome. A file is checked, then given
 * to xdg-open, or to QDesktopServices when xdg-open is not installed; addresses go to
 * QDesktopServices directly. The file-level pointer decides which opener callers get: a recorder
 * puts itself there on construction and restores the earlier one on destruction, so nested
 * recorders must end in reverse order.
 */
#include "platform/system/file_opener.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

#include <unistd.h>

namespace platform
{

namespace
{

FileOpener *installed = nullptr;

// xdg-open reports a file type without a program by its exit code, and
// does so at once; a viewer it starts keeps it running. A short wait tells
// the two apart; a run that goes on is left to itself.
constexpr int kAttesaEsito = 2000;

// An empty result means xdg-open is not installed and the caller should try another way;
// NoAssociation means it was tried and failed.
std::optional<OpenOutcome> apriConXdgOpen(const QString &path)
{
    const QString programma = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (programma.isEmpty())
        return std::nullopt;
    auto *processo = new QProcess;
    // The process object may outlive this function when the wait runs out, so it deletes itself at
    // the end. Deletion waits for the event loop, which keeps the exit code readable below.
    QObject::connect(processo, &QProcess::finished, processo, &QObject::deleteLater);
    processo->setProgram(programma);
    processo->setArguments({path});
    processo->setStandardOutputFile(QProcess::nullDevice());
    processo->setStandardErrorFile(QProcess::nullDevice());
    processo->start();
    if (!processo->waitForStarted()) {
        // A process that never started does not emit finished, so it must be deleted here.
        delete processo;
        return OpenOutcome::NoAssociation;
    }
    if (!processo->waitForFinished(kAttesaEsito))
        return OpenOutcome::Opened;
    return processo->exitStatus() == QProcess::NormalExit && processo->exitCode() == 0
               ? OpenOutcome::Opened
               : OpenOutcome::NoAssociation;
}

} // namespace

OpenOutcome DesktopFileOpener::checkFile(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return QFileInfo(file.absolutePath()).isDir() ? OpenOutcome::FileNotFound
                                                      : OpenOutcome::PathNotFound;
    if (::access(QFile::encodeName(file.absoluteFilePath()).constData(), R_OK) != 0)
        return OpenOutcome::AccessDenied;
    // Here Opened means only that the checks passed; nothing has been launched yet.
    return OpenOutcome::Opened;
}

OpenOutcome DesktopFileOpener::openFile(const QString &path)
{
    const OpenOutcome checked = checkFile(path);
    if (checked != OpenOutcome::Opened)
        return checked;
    const QString completo = QFileInfo(path).absoluteFilePath();
    if (const std::optional<OpenOutcome> esito = apriConXdgOpen(completo))
        return *esito;
    return openUrl(QUrl::fromLocalFile(completo));
}

OpenOutcome DesktopFileOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url) ? OpenOutcome::Opened : OpenOutcome::NoAssociation;
}

FileOpener &fileOpener()
{
    static DesktopFileOpener desktop;
    return installed ? *installed : desktop;
}

RecordingFileOpener::RecordingFileOpener() : m_previous(installed)
{
    installed = this;
}

RecordingFileOpener::~RecordingFileOpener()
{
    installed = m_previous;
}

OpenOutcome RecordingFileOpener::openFile(const QString &path)
{
    files << path;
    return outcome;
}

OpenOutcome RecordingFileOpener::openUrl(const QUrl &url)
{
    urls << url;
    return outcome;
}

} // namespace platform
