/*
 * Runs the start-up reading of the global settings inside a sandbox of folders and checks the
 * global paths, the folders made and the messages shown. A test first lays out an ini file,
 * shipped resources or an obstacle, then calls LeggiImpostazioniGlobali and reads globals such as
 * BinPath and SystemPath. These outlive a test, so the fixture resets them before and after it,
 * and some tests reset them midway to imitate another start. A plain file called blocker stands
 * where a folder is needed, which makes creating anything below it fail.
 */
#include "common/impostazioni_globali.h"

#include "../platform/system/test_files.h"
#include "platform/system/settings.h"
#include "platform/ui/scripted_dialog_service.h"
#include "xdg_sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

class GlobalSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { AzzeraImpostazioniGlobali(); }
    void TearDown() override { AzzeraImpostazioniGlobali(); }

    XdgSandbox sandbox;
    ScriptedDialogService script;
    ScopedDialogService guard{script};
};

} // namespace

TEST_F(GlobalSettingsTest, FirstStartWritesDefaultsCreatesAndSeedsTheFolders)
{
    // The program as installed: bin/ beside share/lantica/resources.
    const QString program = sandbox.path("prefix/bin");
    QDir().mkpath(program);
    // The shipped system folder seeds SystemPath and the testi folder seeds TestiPath; the
    // existence checks further down rely on these two files.
    ASSERT_TRUE(writeTestFile(sandbox.path("prefix/share/lantica/resources/system/OPZIONI.CDS"),
                              "opzioni"));
    ASSERT_TRUE(writeTestFile(sandbox.path("prefix/share/lantica/resources/testi/ATTESTAZIONE.RTF"),
                              "{\\rtf1}"));

    ASSERT_TRUE(LeggiImpostazioniGlobali(program));
    EXPECT_TRUE(script.asked().isEmpty());
    // The settings could be written here, which is what sets this flag; with files that cannot be
    // written it stays false.
    EXPECT_TRUE(Amministratore);
    EXPECT_FALSE(Windows9x);

    EXPECT_EQ(BinPath, program);
    EXPECT_EQ(SystemPath, sandbox.path("data/Morvel/Lantica/System"));
    EXPECT_EQ(TestiPath, sandbox.path("data/Morvel/Lantica/Testi"));
    EXPECT_EQ(CommonPath, sandbox.path("data/Morvel/Lantica/Common"));
    EXPECT_EQ(DataPath, sandbox.path("Documents/Lantica"));
    EXPECT_EQ(TempPath, sandbox.path("state/Morvel/Lantica/Temp"));
    for (const QString *folder : {&SystemPath, &TestiPath, &CommonPath, &DataPath, &TempPath})
        EXPECT_TRUE(QFileInfo(*folder).isDir()) << folder->toStdString();
    EXPECT_TRUE(QFileInfo::exists(SystemPath + "/OPZIONI.CDS"));
    EXPECT_TRUE(QFileInfo::exists(TestiPath + "/ATTESTAZIONE.RTF"));

    // The second start reads what the first one wrote.
    AzzeraImpostazioniGlobali();
    // A different program folder is passed on purpose. BinPath still being the first one proves
    // that it came from the stored settings and not from the argument.
    ASSERT_TRUE(LeggiImpostazioniGlobali(sandbox.path("elsewhere")));
    EXPECT_EQ(BinPath, program);
}

TEST_F(GlobalSettingsTest, ExistingKeyIsReadAsItStandsAndNothingIsAdded)
{
    // An installer's system-wide file; the maker key and one value are missing.
    const QString system = sandbox.path("opt/lantica/system");
    // Made beforehand because a missing system folder would raise a message, and this test expects
    // none.
    ASSERT_TRUE(QDir().mkpath(system));
    ASSERT_TRUE(writeTestFile(sandbox.path("etc/Morvel/lantica.ini"),
                              "[SOFTWARE]\n"
                              "Morvel\\lantica\\BinPath=/opt/lantica\n"
                              "Morvel\\lantica\\SystemPath=" +
                                  system.toUtf8() +
                                  "\n"
                                  "Morvel\\lantica\\TempPath=" +
                                  sandbox.path("tmp/lantica").toUtf8() + "\n"));
    ASSERT_TRUE(LeggiImpostazioniGlobali(sandbox.path("prefix/bin")));
    EXPECT_EQ(BinPath, "/opt/lantica");
    EXPECT_EQ(SystemPath, system);
    // Once the key exists, a missing value stays empty instead of receiving the default that a
    // first start would give it.
    EXPECT_EQ(DataPath, QString());
    EXPECT_EQ(CommonPath, QString());
    // TempPath is created, parents included.
    EXPECT_TRUE(QFileInfo(sandbox.path("tmp/lantica")).isDir());
    // Reading an existing key must not create the user's own settings file.
    EXPECT_FALSE(QFileInfo::exists(sandbox.path("config/Morvel/lantica.ini")));
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(GlobalSettingsTest, SettingsThatCanNeitherBeReadNorWrittenGiveTheMissingKeysError)
{
    // A file where the path needs a folder makes both reading and writing fail, whatever rights
    // the test runs with.
    ASSERT_TRUE(writeTestFile(sandbox.path("blocker"), "x"));
    // The first name is the user's file, the one that gets written; the second is the system-wide
    // one, here absent.
    Settings::useFiles({sandbox.path("blocker/Morvel/lantica.ini"), QString()});

    EXPECT_FALSE(LeggiImpostazioniGlobali(sandbox.path("prefix/bin")));
    EXPECT_FALSE(Amministratore);
    // Stops the test when the count is wrong, since at(0) needs a message to exist.
    ASSERT_EQ(script.messages().size(), 1);
    // The message says which file was tried.
    EXPECT_EQ(script.messages().at(0).message.text, "Chiavi di registro mancanti!\r\n" +
                                                        sandbox.path("blocker/Morvel/lantica.ini") +
                                                        "\r\nun elemento del percorso non è una "
                                                        "cartella.");
    EXPECT_EQ(script.messages().at(0).message.kind, MessageKind::Error);
    // A failed start leaves no half-filled state: the six paths stay empty.
    for (const QString *folder :
         {&BinPath, &SystemPath, &TestiPath, &DataPath, &TempPath, &CommonPath})
        EXPECT_TRUE(folder->isEmpty());
}

TEST_F(GlobalSettingsTest, ReadOnlySettingsWithTheKeyAreReadWithoutAdministratorRights)
{
    ASSERT_TRUE(writeTestFile(
        sandbox.path("etc/Morvel/lantica.ini"),
        "[SOFTWARE]\nMorvel\\lantica\\BinPath=/opt/lantica\nMorvel\\CommonPath=/srv/morvel\n"));
    ASSERT_TRUE(writeTestFile(sandbox.path("blocker"), "x"));
    // The first file cannot be created but the second holds the key. That is enough for the call
    // to succeed, and the lost ability to write shows in Amministratore alone.
    Settings::useFiles(
        {sandbox.path("blocker/lantica.ini"), sandbox.path("etc/Morvel/lantica.ini")});

    ASSERT_TRUE(LeggiImpostazioniGlobali(sandbox.path("prefix/bin")));
    EXPECT_FALSE(Amministratore);
    EXPECT_EQ(BinPath, "/opt/lantica");
    // This value is stored directly under Morvel, one level above the lantica key that holds
    // BinPath.
    EXPECT_EQ(CommonPath, "/srv/morvel");
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST(NomeSistemaOperativo, LinuxIsNoWindowsOfTheList)
{
    EXPECT_EQ(NomeSistemaOperativo(), "Unknown OS");
}

TEST_F(GlobalSettingsTest, SystemFolderThatWentMissingIsMadeAgainAndMissingTablesArePutBack)
{
    const QString program = sandbox.path("prefix/bin");
    QDir().mkpath(program);
    const QString resources = sandbox.path("prefix/share/lantica/resources/system/");
    // Each file contains its own name; the checks below look at existence, not content.
    for (const char *name : {"OPZIONI.CDS", "COMUNI.CDS", "PRELIMINARI/Vendita.XML"})
        ASSERT_TRUE(writeTestFile(resources + name, name));
    ASSERT_TRUE(LeggiImpostazioniGlobali(program));
    ASSERT_TRUE(script.asked().isEmpty());
    const QString system = SystemPath;

    // The whole folder gone: made again, with its sub-folders, and said so.
    ASSERT_TRUE(QDir(system).removeRecursively());
    // Clears the globals but not the stored settings, so the next call behaves like a new start of
    // the program.
    AzzeraImpostazioniGlobali();
    ASSERT_TRUE(LeggiImpostazioniGlobali(program));
    // The script is not emptied between starts, so the count grows by one at each problem: 1, 2
    // and then 3.
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().at(0).message.text,
              "Cartella di sistema mancante:\r\n" + system +
                  "\r\nRicreata con le impostazioni predefinite.");
    // Files in sub-folders come back when the whole folder is made anew, unlike the single model
    // removed below.
    EXPECT_TRUE(QFileInfo::exists(system + "/PRELIMINARI/Vendita.XML"));

    // One table gone, one kept in another letter case, one model removed by
    // the user: only the table comes back, and the message names it.
    ASSERT_TRUE(QFile::remove(system + "/OPZIONI.CDS"));
    ASSERT_TRUE(QFile::rename(system + "/COMUNI.CDS", system + "/comuni.cds"));
    ASSERT_TRUE(QFile::remove(system + "/PRELIMINARI/Vendita.XML"));
    AzzeraImpostazioniGlobali();
    ASSERT_TRUE(LeggiImpostazioniGlobali(program));
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_EQ(script.messages().at(1).message.text,
              "File mancanti nella cartella di sistema " + system +
                  ", ripristinati con quelli predefiniti:\r\n- OPZIONI.CDS.");
    EXPECT_EQ(script.messages().at(1).message.kind, MessageKind::Information);
    EXPECT_TRUE(QFileInfo::exists(system + "/OPZIONI.CDS"));
    // The upper-case name must still be absent: comuni.cds was recognised as the same table, so no
    // second copy was put beside it.
    EXPECT_FALSE(QFileInfo::exists(system + "/COMUNI.CDS"));
    // A model missing from a folder that still exists counts as the user's choice and is neither
    // restored nor mentioned.
    EXPECT_FALSE(QFileInfo::exists(system + "/PRELIMINARI/Vendita.XML"));

    // Nothing shipped to make it from: the message says the folder is missing.
    ASSERT_TRUE(QDir(system).removeRecursively());
    AzzeraImpostazioniGlobali();
    // Resources are sought beside the folder passed in, not beside the stored BinPath, so nothing
    // is found here. The call still returns true; the message is the only sign of trouble.
    ASSERT_TRUE(LeggiImpostazioniGlobali(sandbox.path("elsewhere")));
    ASSERT_EQ(script.messages().size(), 3);
    EXPECT_EQ(script.messages().at(2).message.kind, MessageKind::Error);
    EXPECT_TRUE(script.messages().at(2).message.text.startsWith(
        "Cartella di sistema mancante:\r\n" + system + "\r\nImpossibile ricrearla"));
}

TEST_F(GlobalSettingsTest, WorkingFolderThatCannotBeCreatedIsToldWithTheReason)
{
    ASSERT_TRUE(writeTestFile(sandbox.path("blocker"), "x"));
    const QString temp = sandbox.path("blocker/Temp");
    // TempPath is the sole value given. The other paths stay empty, and the single message shows
    // that an empty path is not reported as a missing folder.
    ASSERT_TRUE(writeTestFile(sandbox.path("etc/Morvel/lantica.ini"),
                              "[SOFTWARE]\nMorvel\\lantica\\TempPath=" + temp.toUtf8() + "\n"));
    // A folder that cannot be made does not stop the start: the call succeeds and the user is told
    // why.
    ASSERT_TRUE(LeggiImpostazioniGlobali(sandbox.path("prefix/bin")));
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().at(0).message.text,
              "Impossibile creare la cartella " + temp +
                  "\r\nun elemento del percorso non è una cartella.");
}
