/*
 * Checks how files and addresses are handed to the desktop, how a recorder takes over that role
 * while it exists, and how running processes are found and ended. The desktop's opener is played
 * by a small shell script found through PATH, so no real program starts.
 */
#include "platform/system/file_opener.h"
#include "platform/system/process_list.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace platform;

TEST(DesktopFileOpener, ChecksTheFileBeforeHandingItOver)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("documento.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_EQ(DesktopFileOpener::checkFile(dir.filePath("documento.pdf")), OpenOutcome::Opened);
    // A missing file and a missing folder on the way to it give different outcomes.
    EXPECT_EQ(DesktopFileOpener::checkFile(dir.filePath("manca.pdf")), OpenOutcome::FileNotFound);
    EXPECT_EQ(DesktopFileOpener::checkFile(dir.filePath("manca/documento.pdf")),
              OpenOutcome::PathNotFound);
    // The superuser reads a file whatever its mode, so the denied case can only be tried as
    // another user.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(file.fileName()), 0), 0);
        EXPECT_EQ(DesktopFileOpener::checkFile(file.fileName()), OpenOutcome::AccessDenied);
    }
}

// The desktop's opener is xdg-open: a type it has no program for ends it at
// once with an error, which the opener reports; a program it starts that
// goes on running counts as shown.
TEST(DesktopFileOpener, AnOpenerThatFailsAtOnceIsNoAssociation)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("documento.xyz"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Kept for two uses: it is appended to the test folder, so that the script still finds sleep,
    // and it is put back after each round.
    const QByteArray path = qgetenv("PATH");
    const struct {
        const char *script;
        OpenOutcome esito;
    } casi[] = {{"exit 3", OpenOutcome::NoAssociation},
                {"exit 0", OpenOutcome::Opened},
                {"sleep 5", OpenOutcome::Opened}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.script);
        QFile xdg(dir.filePath("xdg-open"));
        ASSERT_TRUE(xdg.open(QIODevice::WriteOnly | QIODevice::Truncate));
        xdg.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
        // Closing writes out the buffered text, and Linux refuses to execute a file that is still
        // open for writing.
        xdg.close();
        xdg.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(dir.path()) + ":" + path);
        DesktopFileOpener opener;
        EXPECT_EQ(opener.openFile(file.fileName()), c.esito);
        qputenv("PATH", path);
    }
}

TEST(RecordingFileOpener, RecordsWhileInstalledAndRestoresTheDesktopOne)
{
    FileOpener &desktop = fileOpener();
    {
        // The recorder takes over on construction and gives the place back when this scope ends.
        RecordingFileOpener recorder;
        // Both calls below return this outcome, and both are recorded although it is a failure.
        recorder.outcome = OpenOutcome::NoAssociation;
        EXPECT_EQ(&fileOpener(), &recorder);
        EXPECT_EQ(fileOpener().openFile("/tmp/a.xyz"), OpenOutcome::NoAssociation);
        EXPECT_EQ(fileOpener().openUrl(QUrl("https://example.org")), OpenOutcome::NoAssociation);
        EXPECT_EQ(recorder.files, QStringList({"/tmp/a.xyz"}));
        EXPECT_EQ(recorder.urls, QList<QUrl>({QUrl("https://example.org")}));
    }
    EXPECT_EQ(&fileOpener(), &desktop);
}

TEST(ProcessList, FindsAndEndsAChildByItsExecutableName)
{
    QProcess child;
    child.start("sleep", {"30"});
    ASSERT_TRUE(child.waitForStarted());

    // The list is static so that the returned pointer stays valid after the lambda ends. Another
    // call replaces the list, and earlier pointers must not be used after that.
    const auto find = [&child]() -> const ProcessInfo * {
        static QList<ProcessInfo> processes;
        processes = runningProcesses();
        for (const ProcessInfo &p : processes)
            if (p.pid == child.processId())
                return &p;
        return nullptr;
    };
    const ProcessInfo *found = find();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "sleep");
    EXPECT_TRUE(found->path.endsWith("/sleep"));

    EXPECT_TRUE(terminateProcess(found->pid));
    // Five seconds are far less than the child's thirty, so finishing in time means it was ended,
    // not that it ran out.
    EXPECT_TRUE(child.waitForFinished(5000));
    // The list leaves out the calling process itself.
    for (const ProcessInfo &p : runningProcesses())
        EXPECT_NE(p.pid, ::getpid());
}

} // namespace
