/*
 * Checks file name masks, case-blind listing and path lookup, renaming and guarded folder
 * deletion. The mask cases work on strings alone; the others run on real files through a fixture
 * that owns a temporary folder. The deletion tests extend that fixture with a root to delete in
 * and a folder beside it that has to survive.
 */
#include "platform/system/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace
{

using namespace platform;

// ASSERT_TRUE returns from this helper only: a failed open is recorded as a failure, but the
// calling test carries on.
void touch(const QString &path, const QByteArray &content = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A file that cannot be opened reads as empty, just like an empty file, so the tests compare with
// non-empty text.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(MatchesMask, IgnoresCaseAndFollowsTheWildcards)
{
    // The rules the cases pin down: "*.*" also takes names without a dot, and a final ".*" may
    // stand for no extension, so "VISURA.*" takes VISURA but not VISURA1. "?" is exactly one
    // character and "$" is a plain one. "abcabd" against "*abd" needs a second try: "ab" matches
    // at the start, fails on "c", and the star has to stretch over "abc".
    const struct {
        const char *name;
        const char *mask;
        bool match;
    } cases[] = {
        {"Relazione.rtf", "*.RTF", true},
        {"RELAZIONE.RTF", "*.rtf", true},
        {"relazione.rtf.bak", "*.RTF", false},
        {"README", "*.*", true},
        {"a.b.c", "*.*", true},
        {"$DOC$01.pdf", "$DOC$*.PDF", true},
        {"$DOC$01.pdf", "$doc$*.*", true},
        {"X$DOC$01.pdf", "$DOC$*.*", false},
        {"VISURA", "VISURA.*", true},
        {"VISURA.PDF", "VISURA.*", true},
        {"VISURA1", "VISURA.*", false},
        {"A1.CDS", "A?.cds", true},
        {"A12.CDS", "A?.cds", false},
        {"città.rtf", "CITTÀ.RTF", true},
        {"abcabd", "*abd", true},
        {"", "*", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " ~ " << c.mask);
        // Decoding from UTF-8 lets "à" and "À" be compared as letters; as raw bytes they have no
        // case.
        EXPECT_EQ(matchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.match);
    }
}

class FileHelpersTest : public testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so no test sees another's files; the
    // destructor removes the folder.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

TEST_F(FileHelpersTest, ListingIsSortedByNameWithoutRegardToCase)
{
    // Plain byte order would put A, C and D before b. The hidden file fits "*.rtf" by its text but
    // is not listed, while the folder D.RTF is.
    for (const char *name : {"b.rtf", "A.RTF", "c.txt", "C.Rtf", ".hidden.rtf"})
        touch(path(name));
    ASSERT_TRUE(QDir(dir.path()).mkdir("D.RTF"));
    EXPECT_EQ(listFolder(dir.path(), "*.rtf"), QStringList({"A.RTF", "b.rtf", "C.Rtf", "D.RTF"}));
    EXPECT_EQ(listFolder(dir.path(), "*.*"),
              QStringList({"A.RTF", "b.rtf", "C.Rtf", "c.txt", "D.RTF"}));
    // A missing folder gives an empty list, not an error.
    EXPECT_TRUE(listFolder(path("missing"), "*").isEmpty());
}

TEST_F(FileHelpersTest, ResolvesEachPartOfANameWithoutRegardToCase)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("Preliminari"));
    touch(path("Preliminari/parametri.cds"));
    // Two names that differ only in case: this needs a case-sensitive file system.
    touch(path("OPZIONI.CDS"));
    touch(path("opzioni.cds"));

    EXPECT_EQ(resolveCaseInsensitive(dir.path(), "PRELIMINARI/PARAMETRI.CDS"),
              path("Preliminari/parametri.cds"));
    // The exact spelling wins over another one.
    EXPECT_EQ(resolveCaseInsensitive(dir.path(), "opzioni.cds"), path("opzioni.cds"));
    EXPECT_EQ(resolveCaseInsensitive(dir.path(), "OPZIONI.CDS"), path("OPZIONI.CDS"));
    // Neither file has this exact spelling, so both come back, the upper-case one first.
    EXPECT_EQ(caseVariants(dir.path(), "Opzioni.Cds"), QStringList({"OPZIONI.CDS", "opzioni.cds"}));
    // A missing part keeps the rest as given: the place for a new file.
    EXPECT_EQ(resolveCaseInsensitive(dir.path(), "preliminari/NUOVO/X.CDS"),
              path("Preliminari/NUOVO/X.CDS"));
    EXPECT_TRUE(existsCaseInsensitive(dir.path(), "preliminari/Parametri.CDS"));
    EXPECT_FALSE(existsCaseInsensitive(dir.path(), "preliminari/ALTRO.CDS"));
}

TEST_F(FileHelpersTest, RenameNeverOverwrites)
{
    touch(path("nuovo"), "nuovo");
    touch(path("vecchio"), "vecchio");
    int error = 0;
    // The target exists, so the call fails with EEXIST and both files keep their content.
    EXPECT_FALSE(renameNoReplace(path("nuovo"), path("vecchio"), &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(contentOf(path("vecchio")), "vecchio");
    EXPECT_EQ(contentOf(path("nuovo")), "nuovo");

    EXPECT_TRUE(renameNoReplace(path("nuovo"), path("libero"), &error));
    EXPECT_EQ(contentOf(path("libero")), "nuovo");
    EXPECT_FALSE(QFile::exists(path("nuovo")));

    // POSIX rename() replaces an empty folder with another folder without complaint, so this case
    // holds only if the target's existence is checked for folders too.
    ASSERT_TRUE(QDir(dir.path()).mkdir("cartella"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("vuota"));
    EXPECT_FALSE(renameNoReplace(path("cartella"), path("vuota"), &error));
    EXPECT_TRUE(QFileInfo(path("cartella")).isDir());
}

class RemoveFolderTreeTest : public FileHelpersTest
{
protected:
    QString root;
    void SetUp() override
    {
        root = path("temp");
        ASSERT_TRUE(QDir().mkpath(root + "/pratica/allegati/foto"));
        touch(root + "/pratica/DATI.XML");
        touch(root + "/pratica/allegati/foto/1.jpg");
        // This folder lies beside the root; its file is the witness that a deletion stayed inside.
        ASSERT_TRUE(QDir().mkpath(path("fuori")));
        touch(path("fuori/importante.txt"));
    }
};

TEST_F(RemoveFolderTreeTest, DeletesAWorkingFolderWithReadOnlyContent)
{
    touch(root + "/pratica/solalettura.pdf");
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/pratica/solalettura.pdf"), 0400), 0);
    // Removing an entry takes write permission on its folder, not on the file. With mode 0500,
    // foto keeps 1.jpg from being deleted until the folder itself is made writable.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/pratica/allegati/foto"), 0500), 0);
    EXPECT_TRUE(removeFolderTree(root + "/pratica", root));
    EXPECT_FALSE(QFileInfo::exists(root + "/pratica"));
    EXPECT_TRUE(QFileInfo(root).isDir());
}

TEST_F(RemoveFolderTreeTest, RefusesEverythingOutsideTheRoot)
{
    // The third path begins with the root's own text, so comparing prefixes without resolving ".."
    // would accept it.
    const QString refused[] = {
        path("fuori"),      // beside the root
        root,               // the root itself
        root + "/../fuori", // climbing out
        "",                 // nothing
        "/",
    };
    for (const QString &folder : refused) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_FALSE(removeFolderTree(folder, root));
    }
    // An empty root refuses too, even for a folder that could otherwise be deleted.
    EXPECT_FALSE(removeFolderTree(root + "/pratica", ""));
    EXPECT_TRUE(QFile::exists(path("fuori/importante.txt")));
    EXPECT_TRUE(QFile::exists(root + "/pratica/DATI.XML"));
}

TEST_F(RemoveFolderTreeTest, NeverFollowsLinks)
{
    // A link named as the folder, and a link inside it, both to a folder
    // outside the root: only the inner link itself goes.
    ASSERT_TRUE(QFile::link(path("fuori"), root + "/collegamento"));
    ASSERT_TRUE(QFile::link(path("fuori"), root + "/pratica/esterna"));
    ASSERT_TRUE(QFile::link(path("fuori/importante.txt"), root + "/pratica/file.txt"));

    // The last part of the path is itself a link, so the call refuses instead of deleting what it
    // points to.
    EXPECT_FALSE(removeFolderTree(root + "/collegamento", root));
    EXPECT_TRUE(removeFolderTree(root + "/pratica", root));
    EXPECT_FALSE(QFileInfo::exists(root + "/pratica"));
    EXPECT_TRUE(QFile::exists(path("fuori/importante.txt")));
}

TEST_F(RemoveFolderTreeTest, RootReachedThroughALinkStillCounts)
{
    ASSERT_TRUE(QFile::link(root, path("alias")));
    // As text, this path does not start with the root's. It is accepted only if links in the
    // leading parts are resolved before the two are compared.
    EXPECT_TRUE(removeFolderTree(path("alias") + "/pratica", root));
    EXPECT_FALSE(QFileInfo::exists(root + "/pratica"));
}

} // namespace
