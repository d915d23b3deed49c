/*
 * Checks the setup of a first run: choosing default folders, finding the shipped resources,
 * copying them without touching the user's files, and storing the paths in the settings. Each test
 * works in a temporary folder of its own. Environment variables and the choice of settings files
 * belong to the whole process, so the tests put them back: the variables through a guard's
 * destructor, the settings files through a call at the end.
 */
#include "platform/system/first_start.h"
#include "platform/system/settings.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

// Points the user's XDG folders into a temporary folder for one test.
class ScopedEnvironment
{
public:
    // The old value is read in the initializer list, before the body replaces it.
    ScopedEnvironment(const char *name, const QString &value) : m_name(name), m_old(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnvironment() { qputenv(m_name, m_old); }

private:
    // Only the pointer is kept, so the name has to outlive the object; the string literals used
    // here do.
    const char *m_name;
    QByteArray m_old;
};

} // namespace

TEST(FirstStart, DefaultFoldersFollowTheUsersXdgFolders)
{
    QTemporaryDir dir;
    // Both guards have to stand before the call to defaultFolders, which reads the variables, and
    // live to the end of the test.
    ScopedEnvironment data("XDG_DATA_HOME", dir.filePath("data"));
    ScopedEnvironment state("XDG_STATE_HOME", dir.filePath("state"));
    const ProgramFolders folders = defaultFolders("/opt/lantica/bin/");
    // The slash at the end of the given folder is dropped.
    EXPECT_EQ(folders.BinPath, "/opt/lantica/bin");
    EXPECT_EQ(folders.SystemPath, dir.filePath("data/Morvel/Lantica/System"));
    EXPECT_EQ(folders.TestiPath, dir.filePath("data/Morvel/Lantica/Testi"));
    EXPECT_EQ(folders.CommonPath, dir.filePath("data/Morvel/Lantica/Common"));
    // Temporary files go under the state folder, unlike the three folders above, which go under
    // the data folder.
    EXPECT_EQ(folders.TempPath, dir.filePath("state/Morvel/Lantica/Temp"));
    EXPECT_TRUE(folders.DataPath.endsWith("/Lantica"));
}

TEST(FirstStart, ResourcesAreFoundBesideTheInstallPrefixOrAtTheTopOfTheBuildTree)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("prefix/bin"));
    // With no resources anywhere near, the result is empty. The folders are created step by step
    // so that each search has one place to find.
    EXPECT_TRUE(findResources(dir.filePath("prefix/bin")).isEmpty());

    QDir().mkpath(dir.filePath("build/resources"));
    QDir().mkpath(dir.filePath("build/src/app"));
    // The search climbs: from build/src/app it goes up two levels to reach build/resources.
    EXPECT_EQ(findResources(dir.filePath("build/src/app")), dir.filePath("build/resources"));

    QDir().mkpath(dir.filePath("prefix/share/lantica/resources"));
    EXPECT_EQ(findResources(dir.filePath("prefix/bin")),
              dir.filePath("prefix/share/lantica/resources"));
    // The prefix is two levels up from here but one level up from bin; both have to lead to the
    // same share folder.
    QDir().mkpath(dir.filePath("prefix/lib/lantica"));
    EXPECT_EQ(findResources(dir.filePath("prefix/lib/lantica")),
              dir.filePath("prefix/share/lantica/resources"));
}

TEST(FirstStart, SeedingCopiesOnlyMissingFilesAndLeavesThemWritable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeTestFile(dir.filePath("res/OPZIONI.CDS"), "shipped"));
    ASSERT_TRUE(writeTestFile(dir.filePath("res/PRELIMINARI/BASE.XML"), "model"));
    // QFile::copy gives the copy the permissions of its source, so a read-only model would stay
    // read-only for the user unless write permission is added after copying.
    QFile::setPermissions(dir.filePath("res/PRELIMINARI/BASE.XML"),
                          QFile::ReadOwner | QFile::ReadOther);
    // This file exists on both sides with different text, which shows which of the two survives.
    ASSERT_TRUE(writeTestFile(dir.filePath("sys/OPZIONI.CDS"), "the user's own"));

    ASSERT_TRUE(seedFolder(dir.filePath("res"), dir.filePath("sys")));
    EXPECT_EQ(readTestFile(dir.filePath("sys/OPZIONI.CDS")), "the user's own");
    EXPECT_EQ(readTestFile(dir.filePath("sys/PRELIMINARI/BASE.XML")), "model");
    EXPECT_TRUE(QFileInfo(dir.filePath("sys/PRELIMINARI/BASE.XML")).permissions() &
                QFile::WriteOwner);
}

TEST(FirstStart, InstallDefaultsCreatesTheFoldersSeedsThemAndWritesTheSettings)
{
    QTemporaryDir dir;
    // Chosen before any Settings object is built, so that the test writes here and not to the real
    // user's file. The empty second name means no system-wide file.
    Settings::useFiles({dir.filePath("config/Morvel/lantica.ini"), QString()});
    ASSERT_TRUE(writeTestFile(dir.filePath("resources/system/COMUNI.CDS"), "comuni"));
    ASSERT_TRUE(writeTestFile(dir.filePath("resources/testi/LETTERA.RTF"), "{\\rtf1}"));

    ProgramFolders folders;
    folders.BinPath = dir.filePath("bin");
    folders.SystemPath = dir.filePath("home/System");
    folders.TestiPath = dir.filePath("home/Testi");
    folders.CommonPath = dir.filePath("home/Common");
    folders.DataPath = dir.filePath("docs/Lantica");
    folders.TempPath = dir.filePath("state/Temp");
    {
        // The scope ends the writing object; the values are read further down by a new one.
        Settings settings;
        ASSERT_TRUE(installDefaults(settings, folders, dir.filePath("resources")));
    }
    // Common, Data and Temp have no shipped files to copy, yet they have to be created as well.
    for (const QString &folder : {folders.SystemPath, folders.TestiPath, folders.CommonPath,
                                  folders.DataPath, folders.TempPath})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_EQ(readTestFile(folders.SystemPath + "/COMUNI.CDS"), "comuni");
    EXPECT_EQ(readTestFile(folders.TestiPath + "/LETTERA.RTF"), "{\\rtf1}");

    Settings settings;
    // These five values belong to the program's key.
    const struct {
        const char *name;
        QString expected;
    } values[] = {{registry::BinPath, folders.BinPath},
                  {registry::TempPath, folders.TempPath},
                  {registry::TestiPath, folders.TestiPath},
                  {registry::DataPath, folders.DataPath},
                  {registry::SystemPath, folders.SystemPath}};
    for (const auto &value : values)
        EXPECT_EQ(settings.readString(registry::ProgramKey, value.name), value.expected)
            << value.name;
    // The common folder is stored under the maker's key, apart from the others.
    EXPECT_EQ(settings.readString(registry::MakerKey, registry::CommonPath), folders.CommonPath);
    Settings::useStandardFiles();
}
