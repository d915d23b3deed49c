/*
 * Checks the facts read from /etc, /usr/lib and /proc about the system, its kernel, processor and
 * memory. The functions take the root folder as an argument, so each test writes its own small
 * files under a temporary root and the answers do not depend on the machine.
 */
#include "platform/system/system_info.h"

#include "test_files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

class SystemInfoTest : public ::testing::Test
{
protected:
    // The path must not begin with a slash: QTemporaryDir::filePath does not accept absolute
    // paths.
    void put(const QString &relativePath, const QByteArray &content)
    {
        ASSERT_TRUE(writeTestFile(root.filePath(relativePath), content));
    }
    QString path() const { return root.path(); }

    QTemporaryDir root;
};

} // namespace

TEST_F(SystemInfoTest, OsReleaseValuesWithAndWithoutQuotes)
{
    // Three ways to write a value: in double quotes with escaped quotes inside, in single quotes,
    // and bare. The quotes around it go, the escaped ones lose their backslash.
    put("etc/os-release", "NAME=\"Debian GNU/Linux\"\n"
                          "PRETTY_NAME=\"Debian GNU/Linux 12 (\\\"bookworm\\\")\"\n"
                          "VERSION_ID='12'\n"
                          "ID=debian\n");
    EXPECT_EQ(osPrettyName(path()), "Debian GNU/Linux 12 (\"bookworm\")");
    EXPECT_EQ(osVersionId(path()), "12");
}

TEST_F(SystemInfoTest, OsReleaseFallsBackToUsrLibAndMayLackTheVersion)
{
    // There is no etc/os-release here, so the second place is read. The bare value keeps its
    // space.
    put("usr/lib/os-release", "PRETTY_NAME=Arch Linux\nBUILD_ID=rolling\n");
    EXPECT_EQ(osPrettyName(path()), "Arch Linux");
    EXPECT_EQ(osVersionId(path()), "");
}

TEST_F(SystemInfoTest, KernelReleaseSplitIntoThreeNumbers)
{
    struct Case {
        QByteArray release;
        bool valid;
        int major, minor, patch;
    };
    const Case cases[] = {
        {"6.1.0-18-amd64\n", true, 6, 1, 0},
        {"5.15.133.1-microsoft-standard-WSL2\n", true, 5, 15, 133},
        {"4.19\n", true, 4, 19, 0},
        {"unknown\n", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Opening for writing truncates the file, so nothing of a longer case before remains.
        put("proc/sys/kernel/osrelease", c.release);
        const KernelVersion version = kernelVersion(path());
        SCOPED_TRACE(c.release.toStdString());
        EXPECT_EQ(version.valid, c.valid);
        EXPECT_EQ(version.major, c.major);
        EXPECT_EQ(version.minor, c.minor);
        EXPECT_EQ(version.patch, c.patch);
    }
}

TEST_F(SystemInfoTest, ProcessorAndMemory)
{
    // Of the two processors, the first one's model name counts.
    put("proc/cpuinfo", "processor\t: 0\nvendor_id\t: GenuineIntel\n"
                        "model name\t: Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz\n\n"
                        "processor\t: 1\nmodel name\t: second\n");
    put("proc/meminfo", "MemTotal:       16318376 kB\nMemFree:         1000000 kB\n"
                        "MemAvailable:    9437184 kB\n");
    EXPECT_EQ(cpuModelName(path()), "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz");
    const MemoryInfo memory = memoryInfo(path());
    // The file counts in units of 1024 bytes: 16318376 kB are 16710017024 bytes, too many for a
    // 32-bit int, hence LL.
    EXPECT_EQ(memory.totalBytes, 16318376LL * 1024);
    // Taken from MemAvailable, not from the smaller MemFree.
    EXPECT_EQ(memory.availableBytes, 9437184LL * 1024);
}

TEST_F(SystemInfoTest, MissingFilesGiveEmptyFacts)
{
    EXPECT_EQ(osPrettyName(path()), "");
    EXPECT_FALSE(kernelVersion(path()).valid);
    EXPECT_EQ(cpuModelName(path()), "");
    EXPECT_EQ(memoryInfo(path()).totalBytes, 0);
}
