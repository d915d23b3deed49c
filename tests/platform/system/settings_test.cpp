/*
 * Checks settings kept in two INI files, a user's file that is read and written and a system-wide
 * one that only supplies defaults. The fixture points the process at files in a temporary folder
 * before each test and back to the standard ones afterwards. Several tests write the files by hand
 * first, or read their raw text, to see what the Settings object itself would not show.
 */
#include "platform/system/settings.h"

#include "test_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The user's file comes first, the system-wide one second. Neither exists until a test
        // creates it.
        Settings::useFiles({dir.filePath("user.ini"), dir.filePath("system.ini")});
    }
    // GoogleTest runs this even after a failed ASSERT in the test body, so the next test does not
    // inherit these paths.
    void TearDown() override { Settings::useStandardFiles(); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SettingsTest, MissingKeysAndValuesReadAsEmpty)
{
    Settings settings;
    EXPECT_FALSE(settings.keyExists(registry::ProgramKey));
    EXPECT_FALSE(settings.valueExists(registry::ProgramKey, registry::BinPath));
    // A missing value reads like an empty one; only valueExists tells them apart.
    EXPECT_EQ(settings.readString(registry::ProgramKey, registry::BinPath), QString());
}

TEST_F(SettingsTest, WrittenValuesAreReadBackByANewObject)
{
    {
        // The scope ends the writing object, so the values below cannot come from its own memory.
        Settings settings;
        ASSERT_TRUE(settings.isWritable());
        ASSERT_TRUE(
            settings.writeString(registry::ProgramKey, registry::DataPath, "/home/u/Pratiche"));
        ASSERT_TRUE(settings.writeString(registry::MakerKey, registry::CommonPath, "/srv/morvel"));
        ASSERT_TRUE(settings.sync());
    }
    Settings settings;
    EXPECT_TRUE(settings.keyExists(registry::ProgramKey));
    EXPECT_TRUE(settings.keyExists(registry::MakerKey));
    EXPECT_EQ(settings.readString(registry::ProgramKey, registry::DataPath), "/home/u/Pratiche");
    EXPECT_EQ(settings.readString(registry::MakerKey, registry::CommonPath), "/srv/morvel");
    // The maker key's value is not one of the program key's.
    EXPECT_FALSE(settings.valueExists(registry::ProgramKey, registry::CommonPath));
}

TEST_F(SettingsTest, KeysAndValuesAreFoundWithoutRegardToCase)
{
    // The section, the key and the value name are spelled here in another case than the program
    // writes them: binpath stands for BinPath.
    ASSERT_TRUE(writeTestFile(dir.filePath("user.ini"),
                              "[software]\nmorvel\\LANTICA\\binpath=/opt/lantica\n"));
    Settings settings;
    EXPECT_TRUE(settings.keyExists(registry::ProgramKey));
    EXPECT_EQ(settings.readString(registry::ProgramKey, registry::BinPath), "/opt/lantica");

    // A rewrite keeps the spelling that is there instead of adding a twin.
    ASSERT_TRUE(settings.writeString(registry::ProgramKey, registry::BinPath, "/usr/bin"));
    ASSERT_TRUE(settings.sync());
    // The raw text is read because a lookup that ignores case would not reveal a second entry.
    QFile file(dir.filePath("user.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("morvel\\LANTICA\\binpath=/usr/bin")) << written.toStdString();
    // QByteArray::contains respects case, so this finds only an added BinPath, not the binpath
    // that was there.
    EXPECT_FALSE(written.contains("BinPath")) << written.toStdString();
}

TEST_F(SettingsTest, SystemWideFileGivesDefaultsThatTheUsersFileOverrides)
{
    // DataPath stands in both files and TempPath only in this one. The reads below therefore give
    // the user's /home/u/mie for the first and fall back to /var/tmp/x for the second.
    ASSERT_TRUE(writeTestFile(dir.filePath("system.ini"),
                              "[SOFTWARE]\nMorvel\\lantica\\DataPath=/srv/"
                              "pratiche\nMorvel\\lantica\\TempPath=/var/tmp/x\n"));
    ASSERT_TRUE(writeTestFile(dir.filePath("user.ini"),
                              "[SOFTWARE]\nMorvel\\lantica\\DataPath=/home/u/mie\n"));
    Settings settings;
    EXPECT_EQ(settings.readString(registry::ProgramKey, registry::DataPath), "/home/u/mie");
    EXPECT_EQ(settings.readString(registry::ProgramKey, registry::TempPath), "/var/tmp/x");

    // Writing never touches the system-wide file.
    ASSERT_TRUE(settings.writeString(registry::ProgramKey, registry::TempPath, "/home/u/tmp"));
    ASSERT_TRUE(settings.sync());
    // TempPath now has a new value in the user's file, while the old one has to remain here.
    QFile system(dir.filePath("system.ini"));
    ASSERT_TRUE(system.open(QIODevice::ReadOnly));
    EXPECT_TRUE(system.readAll().contains("/var/tmp/x"));
}

TEST_F(SettingsTest, KeyOfTheSystemWideFileAloneExists)
{
    // No user file is written, so the key can only be found through the system-wide one.
    ASSERT_TRUE(writeTestFile(dir.filePath("system.ini"),
                              "[SOFTWARE]\nMorvel\\lantica\\BinPath=/usr/bin\n"));
    Settings settings;
    EXPECT_TRUE(settings.keyExists(registry::ProgramKey));
}

TEST_F(SettingsTest, UserFileThatCannotBeCreatedIsNotWritable)
{
    // The parent of the settings file is a plain file: no folder can be made
    // there, whoever the user is.
    ASSERT_TRUE(writeTestFile(dir.filePath("blocker"), "x"));
    // Replaces the pair chosen in SetUp; TearDown undoes this one as well.
    Settings::useFiles({dir.filePath("blocker/Morvel/lantica.ini"), QString()});
    Settings settings;
    EXPECT_FALSE(settings.isWritable());
    // The failure is reported by the return value, and the refused value does not make the key
    // exist afterwards.
    EXPECT_FALSE(settings.writeString(registry::ProgramKey, registry::BinPath, "/usr/bin"));
    EXPECT_FALSE(settings.keyExists(registry::ProgramKey));
}
