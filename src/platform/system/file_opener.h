#pragma once
// Opening a file or an address with the program the desktop associates with
// it. The program goes through fileOpener(); tests install a recording
// opener so that nothing is launched.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform
{

// What came of a request, as far as the desktop lets us know.
enum class OpenOutcome {
    Opened,
    FileNotFound,  // the folder exists, the file does not
    PathNotFound,  // the folder of the file does not exist
    AccessDenied,  // the file cannot be read
    NoAssociation, // no program could be started for it
};

class FileOpener
{
public:
    virtual ~FileOpener() = default;
    virtual OpenOutcome openFile(const QString &path) = 0;
    virtual OpenOutcome openUrl(const QUrl &url) = 0;
};

// Checks the file itself, then hands it to the desktop (QDesktopServices).
// The desktop's launcher reports only whether it could be started, so a
// program that starts and then fails is not seen here.
class DesktopFileOpener : public FileOpener
{
public:
    OpenOutcome openFile(const QString &path) override;
    OpenOutcome openUrl(const QUrl &url) override;

    // The checks made before a file is handed over: existence of the file
    // and of its folder, and read access.
    static OpenOutcome checkFile(const QString &path);
};

// The opener in use: the desktop one unless another was installed.
FileOpener &fileOpener();

// Records every request and answers `outcome`; installed while it lives.
class RecordingFileOpener : public FileOpener
{
public:
    RecordingFileOpener();
    ~RecordingFileOpener() override;
    RecordingFileOpener(const RecordingFileOpener &) = delete;
    RecordingFileOpener &operator=(const RecordingFileOpener &) = delete;

    OpenOutcome openFile(const QString &path) override;
    OpenOutcome openUrl(const QUrl &url) override;

    QStringList files;
    QList<QUrl> urls;
    OpenOutcome outcome = OpenOutcome::Opened;

private:
    FileOpener *m_previous;
};

} // namespace platform
