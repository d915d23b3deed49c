/*
 * Packs a working folder into a document, opens it again and compares what comes back from the
 * document and from its backup. The tests work on real files: the fixture points the global
 * TempPath at a temporary folder, NuovaCartellaLavoro gives out numbered folders below it,
 * SalvaPratica packs such a folder into a .QV1 file and ApriPratica hands back another folder with
 * the contents. From the second save on, the earlier document stays under the name NomeFileBackup
 * gives. What a save could not take is listed in the global FileNonSalvati.
 */
#include "practice/document_file.h"

#include "common/global_settings.h"
#include "platform/system/atomic_file.h"

#include "unreadable_file.h"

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
        // The functions under test find their folder through this global, so it must be set before
        // a test calls them. Documents go to a separate folder, which lets a test count the files
        // beside them.
        TempPath = temp.filePath(QStringLiteral("tmp"));
        QDir().mkpath(TempPath);
        data = temp.filePath(QStringLiteral("data"));
        QDir().mkpath(data);
    }
    // TempPath outlives the fixture, but its folder is deleted together with temp, so the path is
    // not left set.
    void TearDown() override { TempPath.clear(); }

    static void write(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        // ASSERT_TRUE returns from this helper alone: the test is marked as failed, but its body
        // runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        // A missing file and an empty one both read as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString workingFolder(const QMap<QString, QByteArray> &files)
    {
        const QString folder = NuovaCartellaLavoro();
        for (auto it = files.begin(); it != files.end(); ++it)
            write(QDir(folder).filePath(it.key()), it.value());
        return folder;
    }

    QTemporaryDir temp;
    QString data;
};

TEST_F(DocumentFileTest, WorkingFoldersTakeTheFirstFreeNumber)
{
    QDir().mkpath(TempPath + QStringLiteral("/1"));
    QDir().mkpath(TempPath + QStringLiteral("/2"));
    // 1 and 2 are taken, so 3 comes next; once 1 is removed, the gap is filled before a higher
    // number is used.
    EXPECT_EQ(NuovaCartellaLavoro(), TempPath + QStringLiteral("/3"));
    QDir().rmdir(TempPath + QStringLiteral("/1"));
    EXPECT_EQ(NuovaCartellaLavoro(), TempPath + QStringLiteral("/1"));
}

TEST_F(DocumentFileTest, BackupNames)
{
    // A tilde and the first two letters of the extension: QV1 becomes ~QV. The dot in the folder
    // name a.b must not be mistaken for the start of the extension.
    EXPECT_EQ(NomeFileBackup(QStringLiteral("/d/Vendita.QV1")), QStringLiteral("/d/Vendita.~QV"));
    EXPECT_EQ(NomeFileBackup(QStringLiteral("/d/a.b/Nuovo documento (2).QV1")),
              QStringLiteral("/d/a.b/Nuovo documento (2).~QV"));
}

TEST_F(DocumentFileTest, SaveTwiceKeepsOneBackupAndOpenRestoresTheFiles)
{
    const QString doc = QDir(data).filePath(QStringLiteral("Vendita.QV1"));
    const QString folder = workingFolder({{"DATI.XML", "first"},
                                          {"Attestazione di conformità.rtf", "{\\rtf1 }"},
                                          {".~lock.contratto.odt#", "lock"}});
    QDir(folder).mkdir(QStringLiteral("sub"));
    ASSERT_EQ(::symlink("/etc/hostname", QFile::encodeName(folder + "/link").constData()), 0);
    // Opening a pipe for reading would wait for a writer forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/pipe").constData(), 0600), 0);

    ASSERT_TRUE(SalvaPratica(folder, doc));
    // The first save replaces nothing, so there is nothing to back up.
    EXPECT_FALSE(QFile::exists(NomeFileBackup(doc)));
    write(folder + QStringLiteral("/DATI.XML"), "second");
    ASSERT_TRUE(SalvaPratica(folder, doc));
    write(folder + QStringLiteral("/DATI.XML"), "third");
    ASSERT_TRUE(SalvaPratica(folder, doc));
    // The entries passed over on purpose do not count as files that could not be saved.
    EXPECT_TRUE(FileNonSalvati.isEmpty());

    QString opened;
    ASSERT_TRUE(ApriPratica(doc, false, opened));
    EXPECT_NE(opened, folder);
    EXPECT_EQ(QDir(opened).entryList(
                  QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"Attestazione di conformità.rtf", "DATI.XML"}))
        << "hidden files, folders and links stay out of the document";
    // Of the three saves the document holds the last and the backup the one before it; "first" is
    // gone.
    EXPECT_EQ(read(opened + QStringLiteral("/DATI.XML")), "third");

    QString fromBackup;
    ASSERT_TRUE(ApriPratica(NomeFileBackup(doc), false, fromBackup));
    EXPECT_EQ(read(fromBackup + QStringLiteral("/DATI.XML")), "second");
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
        // One unreadable file does not make the save fail, so the caller learns of it only from
        // FileNonSalvati.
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
    // Each listed file ends with one line break, so one of the two photos was left out. Which one
    // is not fixed here.
    EXPECT_EQ(FileNonSalvati.count(QStringLiteral("\r\n")), 1);
    EXPECT_TRUE(FileNonSalvati.startsWith(QStringLiteral("- ")));
    QString opened;
    ASSERT_TRUE(ApriPratica(doc, false, opened));
    EXPECT_EQ(QDir(opened).entryList(QDir::Files).size(), 2);
}

TEST_F(DocumentFileTest, FailedSaveLeavesTheDocumentAndNoBackup)
{
    const QString doc = QDir(data).filePath(QStringLiteral("Vendita.QV1"));
    const QString folder = workingFolder({{"DATI.XML", "saved"}});
    ASSERT_TRUE(SalvaPratica(folder, doc));
    const QByteArray before = read(doc);

    // Something that is not a file stands where the new archive goes.
    QDir().mkpath(platform::partFileFor(doc) + QStringLiteral("/x"));
    // With new text in the folder, a save that went through after all would change the bytes
    // compared below.
    write(folder + QStringLiteral("/DATI.XML"), "lost?");
    QString error;
    EXPECT_FALSE(SalvaPratica(folder, doc, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read(doc), before);
    EXPECT_FALSE(QFile::exists(NomeFileBackup(doc)));

    EXPECT_FALSE(SalvaPratica(folder, temp.filePath(QStringLiteral("missing/Vendita.QV1"))));
}

TEST_F(DocumentFileTest, OpenOfMissingOrDamagedDocuments)
{
    QString folder;
    // A document that does not exist yet is no error: it opens as an empty working folder.
    ASSERT_TRUE(
        ApriPratica(QDir(data).filePath(QStringLiteral("Nuovo documento.QV1")), false, folder));
    EXPECT_TRUE(QDir(folder).isEmpty());

    const QString damaged = QDir(data).filePath(QStringLiteral("Rotto.QV1"));
    write(damaged, "PK\x03\x04 not really an archive");
    // Counted after the first open, whose folder stays in place, so only a folder left by the
    // failed open could change the number.
    const int before = QDir(TempPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    QString error;
    QString none;
    EXPECT_FALSE(ApriPratica(damaged, false, none, &error));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(TempPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), before)
        << "no working folder is left behind";
}

} // namespace
