/*
 * Exercises the choice of an output file name, the deletion of working folders and the search for
 * files, using real files in a temporary folder. The fixture answers dialogs from a script and
 * supplies its own remover, which refuses the names in locked, so a document held open elsewhere
 * can be imitated. A test creates files, makes the call, then compares the returned path with what
 * is left on disk. The folder tests also redirect the global TempPath and put it back afterwards.
 */
#include "common/file_e_cartelle.h"
#include "routine_test_print.h"

#include "common/impostazioni_globali.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

using platform::Button;

class FileOutputTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    platform::ScriptedDialogService script;
    // Built from script, so it has to be declared after it: members are constructed in this order
    // and destroyed in reverse.
    platform::ScopedDialogService guard{script};
    // Files that the "viewer" keeps open: they cannot be deleted.
    QSet<QString> locked;
    // Bare names in the order remover() was asked for them, refused ones included.
    QStringList deleteAttempts;

    QString path(const QString &name) const { return dir.filePath(name); }
    // A failed ASSERT_TRUE returns from this helper only; the calling test goes on.
    void touch(const QString &name)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Expected lists must follow this sorting, in which "X (1).PDF" comes before "X.PDF" because a
    // blank sorts before a dot.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    // The attempt is noted before the lock is looked at, and a locked name never reaches
    // rimuoviOgniVariante. The lambda holds this, so it must not outlive the test.
    RimuoviFile remover()
    {
        return [this](const QString &file) {
            deleteAttempts << QFileInfo(file).fileName();
            return !locked.contains(QFileInfo(file).fileName()) && rimuoviOgniVariante(file);
        };
    }
    QString replace(const QString &base, const QString &ext)
    {
        return VerificaRegistroDocumenti(path(base), ext, true, false, remover());
    }
};

// Deleting a file frees its name. In the third row the plain name is locked, so "(1)" is tried,
// deleted and returned; in the fourth both are locked, and "(2)" is taken because no such file
// exists.
TEST_F(FileOutputTest, ReplaceModeDeletesWhatItCanAndNumbersOnlyWhenItMust)
{
    const struct {
        QStringList present;
        QStringList lockedFiles;
        const char *chosen;
        QStringList left;
    } cases[] = {
        {{}, {}, "CALCOLO IMPOSTE.PDF", {}},
        {{"CALCOLO IMPOSTE.PDF"}, {}, "CALCOLO IMPOSTE.PDF", {}},
        {{"CALCOLO IMPOSTE.PDF", "CALCOLO IMPOSTE (1).PDF"},
         {"CALCOLO IMPOSTE.PDF"},
         "CALCOLO IMPOSTE (1).PDF",
         {"CALCOLO IMPOSTE.PDF"}},
        {{"CALCOLO IMPOSTE.PDF", "CALCOLO IMPOSTE (1).PDF"},
         {"CALCOLO IMPOSTE.PDF", "CALCOLO IMPOSTE (1).PDF"},
         "CALCOLO IMPOSTE (2).PDF",
         {"CALCOLO IMPOSTE (1).PDF", "CALCOLO IMPOSTE.PDF"}},
        // A gap: the first n whose file does not exist, later ones untouched.
        {{"CALCOLO IMPOSTE.PDF", "CALCOLO IMPOSTE (2).PDF"},
         {"CALCOLO IMPOSTE.PDF"},
         "CALCOLO IMPOSTE (1).PDF",
         {"CALCOLO IMPOSTE (2).PDF", "CALCOLO IMPOSTE.PDF"}},
        // Another spelling of the same name is in the way just the same.
        {{"calcolo imposte.pdf"}, {}, "CALCOLO IMPOSTE.PDF", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        // Clears what the previous row left, straight from the disk, so that row's locks do not
        // matter.
        for (const QString &f : files())
            QFile::remove(path(f));
        for (const QString &f : c.present)
            touch(f);
        locked = QSet<QString>(c.lockedFiles.begin(), c.lockedFiles.end());
        EXPECT_EQ(replace("CALCOLO IMPOSTE", "PDF"), path(c.chosen));
        EXPECT_EQ(files(), c.left);
    }
    // Even when a deletion is refused, this mode moves on to a number without asking.
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(FileOutputTest, KeepModeTakesTheFirstFreeNumberAndDeletesNothing)
{
    EXPECT_EQ(VerificaRegistroDocumenti(path("VISURA"), "PDF", false), path("VISURA.PDF"));
    touch("VISURA.PDF");
    touch("VISURA (1).PDF");
    EXPECT_EQ(VerificaRegistroDocumenti(path("VISURA"), "PDF", false, false, remover()),
              path("VISURA (2).PDF"));
    // The lower-case name occupies number 2 as well, so the next call must answer 3.
    touch("visura (2).pdf");
    EXPECT_EQ(VerificaRegistroDocumenti(path("VISURA"), "PDF", false), path("VISURA (3).PDF"));
    EXPECT_TRUE(deleteAttempts.isEmpty());
    // Just the three files touched above: the function returns a name but does not create the
    // file.
    EXPECT_EQ(files().size(), 3);
}

TEST_F(FileOutputTest, AskModeOffersOverwriteNumberedNameOrCancel)
{
    touch("2021.03.15 Relazione.RTF");
    touch("2021.03.15 Relazione (1).RTF");
    const QString base = path("2021.03.15 Relazione");

    // Answers are queued before the call that will ask. No keeps both files, so the answer is the
    // first free number, 2, the same name the question announces.
    script.press(Button::No);
    EXPECT_EQ(VerificaRegistroDocumenti(base, "RTF", false, true, remover()),
              path("2021.03.15 Relazione (2).RTF"));
    ASSERT_EQ(script.messages().size(), 1);
    const platform::MessageRequest asked = script.messages().first().message;
    EXPECT_EQ(asked.text, "Documento già esistente nel registro documenti. Sovrascrivere? "
                          "(Premendo NO verrà creato il documento \"2021.03.15 Relazione (2)\").");
    EXPECT_EQ(asked.defaultButton, Button::Yes);

    // Escape yields a marker string in place of a path, so a caller has to compare the result
    // before using it as a file name.
    script.pressEscape();
    EXPECT_EQ(VerificaRegistroDocumenti(base, "RTF", false, true, remover()),
              "OPERAZIONEANNULLATA");
    EXPECT_EQ(files().size(), 2);

    // Yes deletes the plain file and returns its name, while the numbered copy stays.
    script.press(Button::Yes);
    EXPECT_EQ(VerificaRegistroDocumenti(base, "RTF", false, true, remover()),
              path("2021.03.15 Relazione.RTF"));
    EXPECT_EQ(files(), QStringList({"2021.03.15 Relazione (1).RTF"}));

    // Nothing in the way: no question.
    EXPECT_EQ(VerificaRegistroDocumenti(base, "RTF", false, true, remover()),
              path("2021.03.15 Relazione.RTF"));
    // Four calls but three questions, because the Yes above had left the plain name free.
    EXPECT_EQ(script.messages().size(), 3);
}

class EliminaCartellaTest : public FileOutputTest
{
protected:
    // Initialised while the fixture is constructed, hence before SetUp replaces the global.
    QString previousTemp = TempPath;
    void SetUp() override
    {
        TempPath = path("temp");
        ASSERT_TRUE(QDir().mkpath(TempPath + "/1/allegati"));
        QFile file(TempPath + "/1/allegati/foto.jpg");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void TearDown() override { TempPath = previousTemp; }
};

TEST_F(EliminaCartellaTest, DeletesWorkingFoldersInsideTempPathOnly)
{
    ASSERT_TRUE(QDir().mkpath(path("dati")));
    // A sibling of TempPath, TempPath itself, an empty name and the root: none lies below
    // TempPath, so the calls must delete nothing.
    for (const QString &folder : {path("dati"), TempPath, QString(), QStringLiteral("/")})
        EliminaCartella(folder);
    EXPECT_TRUE(QFileInfo(path("dati")).isDir());
    EXPECT_TRUE(QFileInfo(TempPath + "/1/allegati/foto.jpg").exists());

    EliminaCartella(TempPath + "/1");
    EXPECT_FALSE(QFileInfo::exists(TempPath + "/1"));
    EXPECT_TRUE(QFileInfo(TempPath).isDir());
}

// With TempPath empty nothing can be shown to lie inside it, so even the folder that would
// otherwise be deleted is kept.
TEST_F(EliminaCartellaTest, RefusesEverythingWhileTempPathIsUnknown)
{
    TempPath.clear();
    EliminaCartella(path("temp/1"));
    EXPECT_TRUE(QFileInfo(path("temp/1/allegati/foto.jpg")).exists());
}

TEST_F(FileOutputTest, CercaFileAccumulatesMatchesDepthFirst)
{
    ASSERT_TRUE(QDir().mkpath(path("b/sotto")));
    ASSERT_TRUE(QDir().mkpath(path("A")));
    for (const char *name : {"$DOC$2.pdf", "$DOC$1.PDF", "altro.pdf", "b/$doc$3.pdf",
                             "b/sotto/$DOC$4.Pdf", "A/$DOC$5.PDF"})
        touch(name);
    // Were the link followed, the files below b would be listed twice; the expected lists have no
    // path through it.
    ASSERT_TRUE(QFile::link(path("b"), path("collegamento")));

    // The entry already in the list must survive, since matches are appended.
    QStringList found = {"già presente"};
    CercaFile(dir.path(), "$DOC$*.PDF", found, false);
    EXPECT_EQ(found, QStringList({"già presente", path("$DOC$1.PDF"), path("$DOC$2.pdf")}));

    found.clear();
    // A folder's own matches come first, then its sub-folders in name order without regard to
    // case: A, b, then b/sotto.
    CercaFile(dir.path(), "$DOC$*.*", found, true);
    EXPECT_EQ(found, QStringList({path("$DOC$1.PDF"), path("$DOC$2.pdf"), path("A/$DOC$5.PDF"),
                                  path("b/$doc$3.pdf"), path("b/sotto/$DOC$4.Pdf")}));

    // Folders are entries too.
    found.clear();
    // The pattern also matches names without a dot, such as A and b.
    CercaFile(dir.path(), "*.*", found, false);
    EXPECT_TRUE(found.contains(path("A")));
    EXPECT_TRUE(found.contains(path("b")));
}

TEST_F(FileOutputTest, EsisteFileAndModelloDiSistema)
{
    touch("OPZIONI.CDS");
    EXPECT_TRUE(EsisteFile(path("OPZIONI.CDS")));
    EXPECT_FALSE(EsisteFile(path("ALTRO.CDS")));
    EXPECT_FALSE(EsisteFile(dir.path()));
    EXPECT_FALSE(EsisteFile(""));

    // The text "01 - " decides, with or without "Copia di " before it; another number or a missing
    // blank does not count.
    EXPECT_TRUE(ModelloDiSistema("01 - Preliminare di compravendita.CDS"));
    EXPECT_TRUE(ModelloDiSistema("Copia di 01 - Proposta"));
    EXPECT_FALSE(ModelloDiSistema("02 - Preliminare"));
    EXPECT_FALSE(ModelloDiSistema("01- Preliminare"));
}

} // namespace
