#include "platform/system/file_opener.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace platform
{

namespace
{

FileOpener *installed = nullptr;

} // namespace

OpenOutcome DesktopFileOpener::checkFile(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return QFileInfo(file.absolutePath()).isDir() ? OpenOutcome::FileNotFound
                                                      : OpenOutcome::PathNotFound;
    if (::access(QFile::encodeName(file.absoluteFilePath()).constData(), R_OK) != 0)
        return OpenOutcome::AccessDenied;
    return OpenOutcome::Opened;
}

OpenOutcome DesktopFileOpener::openFile(const QString &path)
{
    const OpenOutcome checked = checkFile(path);
    if (checked != OpenOutcome::Opened)
        return checked;
    return openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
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
