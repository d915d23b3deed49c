/*
 * Tests how documents are saved, opened and recovered, including saves and programs that die
 * halfway. A working folder under the global TempPath is packed by SalvaPratica into a document,
 * and ApriPratica unpacks that into another folder. setSaveFileSystem swaps the function that
 * makes hard links and adds a callback run after each step of a save, which lets a test look at
 * the files between steps or end the process there. Child processes play the other copies of the
 * program, whose locks and leftovers the recovery functions must tell apart. The replaced file
 * system is global too and has to be put back after use.
 */
#include "practice/document/file_pratica.h"

#include "common/global_settings.h"
#include "platform/system/atomic_file.h"

#include "unreadable_file.h"

#include "../support/child_process.h"
#include "platform/archive/zip_reader.h"
#include "platform/system/process_lock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

class DocumentFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Working folders and documents live in separate folders, so a listing of data shows only
        // documents, backups and what a save leaves beside them.
        TempPath = temp.filePath(QStringLiteral("tmp"));
        QDir().mkpath(TempPath);
        data = temp.filePath(QStringLiteral("data"));
        QDir().mkpath(data);
    }
    void TearDown() override
    {
        // A callback set by a test refers to that test's local variables, so it must be dropped
        // before another test saves.
        setSaveFileSystem({});
        TempPath.clear();
    }

    static void write(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        // A failure here ends the helper but not the test, which goes on without the file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString workingFolder(const QMap<QString, QByteArray> &files)
    {
        // The folder is claimed by this process as well as created, which matters to the tests on
        // abandoned folders.
        const QString folder = NuovaCartellaLavoro();
        for (auto it = files.begin(); it != files.end(); ++it)
            write(QDir(folder).filePath(it.key()), it.value());
        return folder;
    }

    // DATI.XML of a document, read back through the archive reader: what
    // opening the document would find.
    static QByteArray datiOf(const QString &document)
    {
        archive::ZipReader reader;
        QByteArray dati;
        // On failure the text begins with "unreadable", so a comparison with the expected content
        // fails and shows the reader's message. An empty result would hide the difference between
        // a broken document and an empty table.
        if (!reader.open(document) || !reader.readEntry(QStringLiteral("DATI.XML"), dati))
            return "unreadable: " + reader.errorString().toUtf8();
        return dati;
    }
    QStringList hiddenFiles() const
    {
        // The part files and locks of a save have names that start with a dot, so an empty list
        // means that the save cleaned up after itself.
        return QDir(data).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    }

    QTemporaryDir temp;
    QString data;
};

// Stands in for link() and fails as it does on a file system without hard links: -1 is returned
// and errno says why.
int withoutHardLinks(const char *, const char *)
{
    errno = EPERM;
    return -1;
}

TEST_F(DocumentFileTest, WorkingFoldersTakeTheFirstFreeNumber)
{
    QDir().mkpath(TempPath + QStringLiteral("/1"));
    QDir().mkpath(TempPath + QStringLiteral("/2"));
    // The lowest unused number wins: first 3, as 1 and 2 exist, then 1 again once it has been
    // removed.
    EXPECT_EQ(NuovaCartellaLavoro(), TempPath + QStringLiteral("/3"));
    QDir().rmdir(TempPath + QStringLiteral("/1"));
    EXPECT_EQ(NuovaCartellaLavoro(), TempPath + QStringLiteral("/1"));
    // Deleted by whoever used it, a folder's number is free again even
    // before its lock was let go.
    QDir().rmdir(TempPath + QStringLiteral("/1"));
    EXPECT_EQ(NuovaCartellaLavoro(), TempPath + QStringLiteral("/1"));
}

TEST_F(DocumentFileTest, BackupNamesStayBesideTheDocumentWhateverItsName)
{
    // The usual rule is a tilde and the first two letters of the extension, so .zip gives .~zi and
    // .Q gives .~Q. A name without an extension gets .~QV, even one as short as "ab". For .~~~ the
    // rule would give the same name again, so the backup gets one tilde more.
    const struct {
        const char *document;
        const char *backup;
    } cases[] = {
        {"/d/Vendita.QV1", "/d/Vendita.~QV"},
        {"/d/a.b/Nuovo documento (2).QV1", "/d/a.b/Nuovo documento (2).~QV"},
        {"/d/cartella/ab", "/d/cartella/ab.~QV"},
        {"/d/Pratica", "/d/Pratica.~QV"},
        {"/d/Pratica.zip", "/d/Pratica.~zi"},
        {"/d/Rossi.Q", "/d/Rossi.~Q"},
        {"/d/Vendita.~QV", "/d/Vendita.~~Q"},
        {"/d/x.~~~", "/d/x.~~~~"}, // never the document itself
    };
    for (const auto &c : cases)
        EXPECT_EQ(NomeFileBackup(QString::fromUtf8(c.document)), QString::fromUtf8(c.backup))
            << c.document;
}

TEST_F(DocumentFileTest, SavedDocumentsKeepTheirModeAndGroup)
{
    const QString folder = workingFolder({{"DATI.XML", "first"}});
    // 0444 makes the document read-only, yet the save must still work: replacing a file needs
    // write permission on its folder, not on the file.
    for (const mode_t mode : {mode_t(0600), mode_t(0444), mode_t(0640)}) {
        // Both ways of making the backup are tried, a second name for the old file and a copy,
        // because a copy does not carry the mode along by itself.
        for (const bool hardLinks : {true, false}) {
            const QString doc = QDir(data).filePath(QStringLiteral("Vendita.QV1"));
            // Without the removal the first save below would take over the mode set in the
            // previous round.
            QFile::remove(doc);
            QFile::remove(NomeFileBackup(doc));
            ASSERT_TRUE(SalvaPratica(folder, doc));
            // The mode is set between two saves, so the second one has an old document to take it
            // from, both for the new document and for the backup.
            ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), mode), 0);
            SaveFileSystem fs;
            if (!hardLinks)
                fs.link = withoutHardLinks;
            setSaveFileSystem(fs);
            ASSERT_TRUE(SalvaPratica(folder, doc));
            // Put back at once, so the first save of the next round runs with the normal
            // functions.
            setSaveFileSystem({});
            for (const QString &file : {doc, NomeFileBackup(doc)}) {
                struct stat st {
                };
                ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
                // The mask drops the file type and keeps the permission bits, which are all that
                // chmod set.
                EXPECT_EQ(st.st_mode & 07777, mode)
                    << file.toStdString() << (hardLinks ? "" : " without hard links");
            }
        }
    }

    // The group goes with the document where the user may give it: any
    // group for root, else one the user belongs to.
    gid_t groups[64];
    // getgroups returns -1 on an error, also when the list does not fit; the loop below then does
    // not run.
    const int count = ::getgroups(64, groups);
    gid_t other = ::getegid();
    if (::geteuid() == 0)
        other = 65534;
    // Stops at the first group that differs from the current one, since keeping the current one
    // would prove nothing: new files usually get it anyway.
    for (int i = 0; i < count && other == ::getegid(); ++i)
        other = groups[i];
    if (other == ::getegid())
        GTEST_SKIP() << "the user belongs to one group only: no other group to keep";
    const QString doc = QDir(data).filePath(QStringLiteral("Gruppo.QV1"));
    ASSERT_TRUE(SalvaPratica(folder, doc));
    // An owner of -1 leaves the owner as it is, so only the group changes.
    ASSERT_EQ(::chown(QFile::encodeName(doc).constData(), uid_t(-1), other), 0);
    ASSERT_TRUE(SalvaPratica(folder, doc));
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(doc).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, other);
}

TEST_F(DocumentFileTest, SaveTwiceKeepsOneBackupAndOpenRestoresTheFiles)
{
    const QString doc = QDir(data).filePath(QStringLiteral("Vendita.QV1"));
    // The names that start with a dot differ in their fate: .~DATI.XML.lock and .planimetria.pdf
    // are packed, while .~lock.contratto.odt# and .~DATI.XML.part are not.
    const QString folder = workingFolder({{"DATI.XML", "first"},
                                          {"Attestazione di conformità.rtf", "{\\rtf1 }"},
                                          {".~lock.contratto.odt#", "lock"},
                                          {".~DATI.XML.part", "a table being written"},
                                          {".planimetria.pdf", "%PDF"},
                                          {".~DATI.XML.lock", "from another archive"}});
    QDir(folder).mkdir(QStringLiteral("sub"));
    ASSERT_EQ(::symlink("/etc/hostname", QFile::encodeName(folder + "/link").constData()), 0);
    // Opening a pipe for reading would wait for a writer forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/pipe").constData(), 0600), 0);

    ASSERT_TRUE(SalvaPratica(folder, doc));
    // Only a save that replaces a document makes a backup.
    EXPECT_FALSE(QFile::exists(NomeFileBackup(doc)));
    write(folder + QStringLiteral("/DATI.XML"), "second");
    ASSERT_TRUE(SalvaPratica(folder, doc));
    write(folder + QStringLiteral("/DATI.XML"), "third");
    ASSERT_TRUE(SalvaPratica(folder, doc));
    EXPECT_TRUE(FileNonSalvati.isEmpty());

    QString opened;
    ASSERT_TRUE(ApriPratica(doc, false, opened));
    // The old folder still holds the files, so reading from it would prove nothing about the
    // document.
    EXPECT_NE(opened, folder);
    EXPECT_EQ(QDir(opened).entryList(
                  QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({".planimetria.pdf", ".~DATI.XML.lock", "Attestazione di conformità.rtf",
                           "DATI.XML"}))
        << "hidden attachments are kept; locks, part files, folders and links stay out";
    EXPECT_EQ(read(opened + QStringLiteral("/.planimetria.pdf")), "%PDF");
    EXPECT_EQ(read(opened + QStringLiteral("/DATI.XML")), "third");

    QString fromBackup;
    ASSERT_TRUE(ApriPratica(NomeFileBackup(doc), false, fromBackup));
    // The backup is always one save behind: after "third" it holds "second", and "first" can no
    // longer be had.
    EXPECT_EQ(read(fromBackup + QStringLiteral("/DATI.XML")), "second");
    // The two files are the document and its backup.
    EXPECT_TRUE(QDir(data).entryList(QDir::Files | QDir::Hidden).size() == 2)
        << "no partial archive is left beside the document";
}

TEST_F(DocumentFileTest, FilesThatCannotBeReadAreListedAndLeftOut)
{
    const QString doc = QDir(data).filePath(QStringLiteral("Vendita.QV1"));
    const QString folder = workingFolder({{"DATI.XML", "d"}, {"foto.jpg", "first"}});
    ASSERT_TRUE(SalvaPratica(folder, doc));
    {
        UnreadableFile locked(folder + QStringLiteral("/foto.jpg"));
        // The save succeeds without the photo, so a result of true does not mean that every file
        // is in the document.
        ASSERT_TRUE(SalvaPratica(folder, doc));
        EXPECT_EQ(FileNonSalvati, QStringLiteral("- foto.jpg\r\n"));
    }
    QString opened;
    ASSERT_TRUE(ApriPratica(doc, false, opened));
    EXPECT_EQ(QDir(opened).entryList(QDir::Files), QStringList{"DATI.XML"});
    QString fromBackup;
    ASSERT_TRUE(ApriPratica(NomeFileBackup(doc), false, fromBackup));
    EXPECT_EQ(read(fromBackup + QStringLiteral("/foto.jpg")), "first")
        << "the previous version of the photo survives only in the backup";
}

TEST_F(DocumentFileTest, NamesDifferingOnlyInCaseAreNotPackedTwice)
{
    // Such an archive could not be opened again.
    const QString doc = QDir(data).filePath(QStringLiteral("Vendita.QV1"));
    const QString folder = workingFolder({{"DATI.XML", "d"}, {"Foto.jpg", "a"}, {"FOTO.JPG", "b"}});
    ASSERT_TRUE(SalvaPratica(folder, doc));
    // One line for the one photo left out; together with DATI.XML two files remain in the
    // document.
    EXPECT_EQ(FileNonSalvati.count(QStringLiteral("\r\n")), 1);
    EXPECT_TRUE(FileNonSalvati.startsWith(QStringLiteral("- ")));
    QString opened;
    ASSERT_TRUE(ApriPratica(doc, false, opened));
    EXPECT_EQ(QDir(opened).entryList(QDir::Files).size(), 2);
}

TEST_F(DocumentFileTest, NamesTheReaderRefusesStayOutOfTheDocument)
{
    // A name with a backslash or a drive letter would make the whole
    // document refused when opened.
    const QString doc = QDir(data).filePath(QStringLiteral("Vendita.QV1"));
    // The pages of a scan in progress stay out without being listed.
    const QString folder = workingFolder({{"DATI.XML", "d"},
                                          {"a\\b.pdf", "x"},
                                          {"c:pianta.pdf", "y"},
                                          {"ok.pdf", "z"},
                                          {"TEMP1.BMP", "page"}});
    ASSERT_TRUE(SalvaPratica(folder, doc));
    // The two refused names are listed, but not TEMP1.BMP, which is missing from the opened
    // document as well.
    EXPECT_EQ(FileNonSalvati.count(QStringLiteral("\r\n")), 2);
    QString opened;
    ASSERT_TRUE(ApriPratica(doc, false, opened));
    EXPECT_EQ(QDir(opened).entryList(QDir::Files, QDir::Name),
              (QStringList{"DATI.XML", "ok.pdf"}));
}

TEST_F(DocumentFileTest, FailedSaveLeavesTheDocumentAndNoBackup)
{
    const QString doc = QDir(data).filePath(QStringLiteral("Vendita.QV1"));
    const QString folder = workingFolder({{"DATI.XML", "saved"}});
    ASSERT_TRUE(SalvaPratica(folder, doc));
    const QByteArray before = read(doc);

    // Something that is not a file stands where the new archive goes.
    QDir().mkpath(platform::partFileFor(doc) + QStringLiteral("/x"));
    // The folder now differs from the document, so equal bytes below prove that the document was
    // not rewritten.
    write(folder + QStringLiteral("/DATI.XML"), "lost?");
    QString error;
    EXPECT_FALSE(SalvaPratica(folder, doc, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read(doc), before);
    EXPECT_FALSE(QFile::exists(NomeFileBackup(doc)));

    // The folder meant to hold the document does not exist, and the save reports that instead of
    // creating it.
    EXPECT_FALSE(SalvaPratica(folder, temp.filePath(QStringLiteral("missing/Vendita.QV1"))));
}

TEST_F(DocumentFileTest, WithoutHardLinksTheDocumentNameAlwaysHoldsADocument)
{
    // USB sticks and network shares give a file no second name: the old
    // document is copied to the backup, and at every step of the save the
    // document's name and the backup hold complete documents.
    const QString doc = QDir(data).filePath(QStringLiteral("Vendita.QV1"));
    const QString folder = workingFolder({{"DATI.XML", "first"}});
    ASSERT_TRUE(SalvaPratica(folder, doc));
    write(folder + QStringLiteral("/DATI.XML"), "second");
    // Two normal saves give the start state: the document holds "second" and the backup "first".
    ASSERT_TRUE(SalvaPratica(folder, doc));

    QStringList seen;
    // At each step the callback opens both files as a reader would and notes the step number with
    // the two contents.
    setSaveFileSystem({withoutHardLinks, [&](SaveStep step) {
                           seen << QString::number(int(step)) + ":" + datiOf(doc) + "/" +
                                       datiOf(NomeFileBackup(doc));
                       }});
    write(folder + QStringLiteral("/DATI.XML"), "third");
    ASSERT_TRUE(SalvaPratica(folder, doc));
    // The document changes at step 2 and the backup only at step 3. In between the backup is two
    // versions behind, but both files can be opened at every step.
    EXPECT_EQ(seen,
              (QStringList{"0:second/first", "1:second/first", "2:third/first", "3:third/second"}));
    EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(' ').toStdString();
}

TEST_F(DocumentFileTest, ASaveKilledAtAnyStepLosesNothingAndLeavesNothingForGood)
{
    // The last two columns are what the document and the backup hold right after the kill, before
    // any recovery. They are the same with and without hard links.
    const struct {
        SaveStep killedAfter;
        bool hardLinks;
        const char *document;
        const char *backup;
    } cases[] = {
        // Until the new document is in place the old backup is untouched.
        {SaveStep::ArchiveWritten, true, "second", "first"},
        {SaveStep::BackupWritten, true, "second", "first"},
        {SaveStep::DocumentInPlace, true, "third", "first"},
        {SaveStep::BackupInPlace, true, "third", "second"},
        {SaveStep::ArchiveWritten, false, "second", "first"},
        {SaveStep::BackupWritten, false, "second", "first"},
        {SaveStep::DocumentInPlace, false, "third", "first"},
        {SaveStep::BackupInPlace, false, "third", "second"},
    };
    for (const auto &c : cases) {
        const QString what = QStringLiteral("killed after step %1, %2 hard links")
                                 .arg(int(c.killedAfter))
                                 .arg(c.hardLinks ? "with" : "without");
        const QString doc = QDir(data).filePath(QStringLiteral("Vendita.QV1"));
        // Both files are removed, so each case starts again with "second" in the document and
        // "first" in the backup.
        QFile::remove(doc);
        QFile::remove(NomeFileBackup(doc));
        const QString folder = workingFolder({{"DATI.XML", "first"}});
        ASSERT_TRUE(SalvaPratica(folder, doc));
        write(folder + QStringLiteral("/DATI.XML"), "second");
        ASSERT_TRUE(SalvaPratica(folder, doc));
        write(folder + QStringLiteral("/DATI.XML"), "third");

        // The child sets its own file system, so the parent goes on saving with the normal one.
        ChildProcess saving(
            [&] {
                setSaveFileSystem(
                    {c.hardLinks ? SaveFileSystem{}.link : withoutHardLinks, [&](SaveStep step) {
                         // _exit ends the process on the spot: no destructor runs and nothing is
                         // tidied up, as in a real kill.
                         if (step == c.killedAfter)
                             ::_exit(0);
                     }});
                SalvaPratica(folder, doc);
            },
            ChildProcess::Die);
        EXPECT_EQ(datiOf(doc), c.document) << what.toStdString();
        EXPECT_EQ(datiOf(NomeFileBackup(doc)), c.backup) << what.toStdString();

        // What the killed save left is cleared, and a backup it had made
        // takes its place once its document was in place.
        removeInterruptedSave(doc);
        EXPECT_EQ(datiOf(doc), c.document) << what.toStdString();
        // If the new document was in place, the old one, "second", must become the backup even
        // when the kill came before that step. Otherwise the save is undone and "first" stays.
        EXPECT_EQ(datiOf(NomeFileBackup(doc)),
                  c.document == QByteArray("third") ? "second" : "first")
            << what.toStdString();
        EXPECT_TRUE(hiddenFiles().isEmpty())
            << what.toStdString() << ": " << hiddenFiles().join(' ').toStdString();

        // The next save of the document clears what the killed one left.
        ASSERT_TRUE(SalvaPratica(folder, doc)) << what.toStdString();
        // The working folder still holds "third", so after recovery the document can be saved as
        // usual, whatever step was reached.
        EXPECT_EQ(datiOf(doc), "third") << what.toStdString();
        EXPECT_TRUE(hiddenFiles().isEmpty())
            << what.toStdString() << ": " << hiddenFiles().join(' ').toStdString();
    }
}

TEST_F(DocumentFileTest, StartUpRemovesWhatKilledSavesLeftExceptForOpenDocuments)
{
    const QString vendita = QDir(data).filePath(QStringLiteral("Vendita.QV1"));
    const QString aperto = QDir(data).filePath(QStringLiteral("Aperto.QV1"));
    // A part file is named .~, the document's name and .part, in some cases with a random ending;
    // the backup's has .backup before .part.
    const QStringList leftovers = {
        QStringLiteral(".~Vendita.QV1.part"), QStringLiteral(".~Vendita.QV1.part.a1B2c3"),
        QStringLiteral(".~Vendita.QV1.backup.part"), QStringLiteral(".~Aperto.QV1.part.Zz9Yy8")};
    for (const QString &name : leftovers)
        write(QDir(data).filePath(name), "partial");
    // This name also starts with .~ but does not have the form of a part file, so it must survive.
    write(QDir(data).filePath(QStringLiteral(".~lock.contratto.odt#")), "not ours");
    for (const QString &name : leftovers)
        EXPECT_FALSE(documentOfInterruptedSave(name).isEmpty()) << name.toStdString();
    EXPECT_EQ(documentOfInterruptedSave(QStringLiteral(".~Vendita.QV1.part.a1B2c3")),
              QStringLiteral("Vendita.QV1"));

    // Another copy of the program has Aperto.QV1 open and may be saving it.
    ChildProcess other([&] {
        // Static, so that the lock is not let go when the lambda returns but lasts as long as the
        // child process.
        static platform::ProcessLock lock;
        lock.tryLock(documentLockFile(aperto));
    });
    removeInterruptedSavesIn(data);
    // The three leftovers of Vendita.QV1 are gone. That of Aperto.QV1 stays because the child
    // holds the document's lock, whose file is listed too.
    EXPECT_EQ(hiddenFiles(), (QStringList{".~Aperto.QV1.lock", ".~Aperto.QV1.part.Zz9Yy8",
                                          ".~lock.contratto.odt#"}));
    // The document never existed here, and clearing its leftovers must not create it from a
    // partial file.
    EXPECT_FALSE(QFile::exists(vendita)) << "nothing but the leftovers is touched";
}

TEST_F(DocumentFileTest, FoldersOfAProgramThatDiedAreFoundAndNoOthers)
{
    const QString document = QDir(data).filePath(QStringLiteral("Vendita.QV1"));
    // A program that died with a practice open, one still running, and an
    // empty folder of a program that died before it put anything there.
    ChildProcess died(
        [&] {
            const QString folder = NuovaCartellaLavoro();
            // The document's path is recorded with the folder, so that another process can later
            // tell which practice the files belong to.
            recordWorkingFolderDocument(folder, document);
            write(folder + QStringLiteral("/DATI.XML"), "unsaved");
        },
        ChildProcess::Die);
    // Started after the first child has left folder 1 behind, so it gets folder 2 and holds it
    // while it runs.
    ChildProcess running([&] {
        const QString folder = NuovaCartellaLavoro();
        write(folder + QStringLiteral("/DATI.XML"), "in use");
    });
    QDir().mkpath(TempPath + QStringLiteral("/3"));

    // Of the three folders only 1 is reported: 2 is held by a running process, and 3 has nothing
    // worth recovering.
    const std::vector<AbandonedFolder> found = abandonedWorkingFolders();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].folder, TempPath + QStringLiteral("/1"));
    EXPECT_EQ(found[0].document, document);
    EXPECT_TRUE(found[0].modified.isValid());
    EXPECT_FALSE(QFileInfo::exists(TempPath + QStringLiteral("/3"))) << "empty, it is removed";
    EXPECT_TRUE(QFileInfo::exists(TempPath + QStringLiteral("/2")));
    EXPECT_TRUE(abandonedWorkingFolders().empty()) << "the finder holds what it found";

    // The search takes hold of each folder it returns, so two copies of the program do not offer
    // the same one. The caller must release what it does not use.
    releaseWorkingFolder(found[0].folder);
    ASSERT_EQ(abandonedWorkingFolders().size(), 1u) << "released, it is found again";
    // The search just above took the folder again, so it has to be released once more to be
    // counted below.
    releaseWorkingFolder(found[0].folder);
    running.kill();
    // Folder 2 joins folder 1 now that its process is dead, although no document was recorded for
    // it.
    EXPECT_EQ(abandonedWorkingFolders().size(), 2u);
}

TEST_F(DocumentFileTest, OpenOfMissingOrDamagedDocuments)
{
    QString folder;
    ASSERT_TRUE(
        ApriPratica(QDir(data).filePath(QStringLiteral("Nuovo documento.QV1")), false, folder));
    // A document that does not exist yet opens as an empty folder, and the call succeeds.
    EXPECT_TRUE(QDir(folder).isEmpty());

    const QString damaged = QDir(data).filePath(QStringLiteral("Rotto.QV1"));
    // It begins as a ZIP file does, so a look at the first bytes is not enough to refuse it.
    write(damaged, "PK\x03\x04 not really an archive");
    const int before = QDir(TempPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    QString error;
    QString none;
    EXPECT_FALSE(ApriPratica(damaged, false, none, &error));
    // The folder name is left unset on failure, so the caller cannot go on with a half-unpacked
    // document.
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // The folder of the first open is still there and counted in both numbers; one left by the
    // failed open would make them differ.
    EXPECT_EQ(QDir(TempPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), before)
        << "no working folder is left behind";
}

} // namespace
