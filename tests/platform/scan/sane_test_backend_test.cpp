// Scans through SANE's own "test" backend, enabled only for these tests in
// a configuration folder of their own; skipped where it is not installed.

#include "platform/scan/sane_backend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QDataStream>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Tries four usual library folders. A system that keeps SANE elsewhere counts as one without the
// test backend, so its tests are skipped and do not fail.
bool testBackendInstalled()
{
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/sane", "/usr/lib64/sane",
                            "/usr/local/lib/sane"})
        if (QFile::exists(QStringLiteral("%1/libsane-test.so.1").arg(QLatin1String(dir))))
            return true;
    return false;
}

// The fixture steers SANE through two files in one folder: dll.conf names the backends to load,
// test.conf sets up the test device. A test writes test.conf before it lists or opens devices.
// Scans go through inChild(), which brings back bytes only, so scanPages() packs and unpacks the
// pages around it.
class SaneTestBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!testBackendInstalled())
            GTEST_SKIP() << "SANE's test backend is not installed";
        // This first call also sets SANE_CONFIG_DIR, so it has to come before any SaneBackend is
        // made. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(configFolder().isValid());
        // Written again for every test: the listing test empties this file in its first pass, and
        // if it stopped there the next test in the same process would find no backend.
        write(QStringLiteral("dll.conf"), "test\n");
    }

    // SANE reads the folder's name once per process, so every test writes
    // its files into the same one. No trailing colon: the system's own
    // configuration stays out.
    static QTemporaryDir &configFolder()
    {
        static QTemporaryDir folder;
        // Runs once, after `folder` is made, because the value is that folder's path.
        static const bool set = qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder.path()));
        (void)set;
        return folder;
    }

    void write(const QString &name, const QByteArray &text)
    {
        QFile f(QDir(configFolder().path()).filePath(name));
        // Truncate matters when a shorter text follows a longer one: without it the tail of the
        // old file would still be read as options.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // `more` is added at the end as it stands, so each option in it needs its own line and a
    // closing newline.
    void testConf(int devices, const QByteArray &more = {})
    {
        write(QStringLiteral("test.conf"), "number_of_devices " + QByteArray::number(devices) +
                                               "\nresolution 50\nbr_x 40.0\nbr_y 50.0\n" + more);
    }
    // The test device's reader thread now and then deadlocks in its own
    // exit (an asynchronous cancel caught inside the allocator), a fault of
    // that stand-in device and not of ours: each scan runs in a child
    // process (inChild), and one that hangs is given up and run again.
    std::vector<scan::ScannedPage> scanPages(const scan::ScanSettings &settings)
    {
        // The child has its own copy of the memory, so a vector filled there would stay empty
        // here. The answer is a flag, then either the error message or a count followed by picture
        // and dpi for each page.
        const QByteArray answer = inChild([&] {
            QByteArray out;
            QDataStream stream(&out, QIODevice::WriteOnly);
            // An exception cannot cross to the parent, and letting it out would unwind a second
            // copy of the test inside the child. It travels as a message and is thrown again
            // below.
            try {
                const auto pages = scanPagesHere(settings);
                stream << false << qint32(pages.size());
                for (const scan::ScannedPage &page : pages)
                    stream << page.picture << qint32(page.dpi);
            } catch (const scan::EScanError &e) {
                stream << true << e.message();
            }
            return out;
        });
        // Reads in the very order of the writing above. An empty answer, left after three failed
        // attempts, reads as no error and a count of 0, so the caller gets an empty list beside
        // the failure already recorded.
        QDataStream stream(answer);
        bool failed = false;
        stream >> failed;
        if (failed) {
            QString message;
            stream >> message;
            throw scan::EScanError(message);
        }
        qint32 count = 0;
        stream >> count;
        // A negative count turned into size_t would ask for a huge vector; max() makes it 0.
        std::vector<scan::ScannedPage> pages(size_t(std::max(count, 0)));
        for (scan::ScannedPage &page : pages) {
            qint32 dpi = 0;
            stream >> page.picture >> dpi;
            page.dpi = dpi;
        }
        return pages;
    }
    // What `work` returns, computed in a child process; a child that does
    // not finish within 30 seconds is killed and the work run again, three
    // times at most.
    static QByteArray inChild(const std::function<QByteArray()> &work)
    {
        // An answer that is present but empty counts as success and is not tried again; only
        // nullopt leads to another child. Three attempts can take about 90 seconds.
        for (int attempt = 1; attempt <= 3; ++attempt)
            if (std::optional<QByteArray> answer = inOneChild(work))
                return *answer;
        ADD_FAILURE() << "the test device hung three times";
        return {};
    }
    // The child writes the answer into a pipe and exits; the parent takes end of file plus exit
    // code 0 as a complete answer. Anything else gives nullopt.
    static std::optional<QByteArray> inOneChild(const std::function<QByteArray()> &work)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return std::nullopt;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            const QByteArray out = work();
            for (qsizetype done = 0; done < out.size();) {
                // A pipe may take only part of the bytes, so the loop goes on from `done`. The
                // leading :: picks the system call and not the fixture's own write().
                const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
                if (n <= 0)
                    _exit(1);
                done += n;
            }
            // _exit skips the destructors of static objects. With a normal exit the child would
            // delete the configuration folder that the parent still uses.
            _exit(0);
        }
        // While the parent held this end open, read() would never report end of file, even after
        // the child is gone.
        close(fds[1]);
        QByteArray in;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool finished = false;
        // Reading goes on while the child works: a large picture can fill the pipe, and a child
        // waited for first would block in its write. The 200 ms poll brings the loop back to the
        // deadline when nothing arrives.
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 200) <= 0)
                continue;
            char buffer[65536];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) {
                finished = n == 0;
                break;
            }
            in.append(buffer, n);
        }
        close(fds[0]);
        // The kill comes before waitpid(), which would otherwise wait for the hung child without
        // end. The wait then collects the child in both cases.
        if (!finished)
            kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // End of file alone proves little, since a crashed child closes the pipe too. The exit
        // status tells a whole answer from a broken one.
        if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::nullopt;
        return in;
    }
    std::vector<scan::ScannedPage> scanPagesHere(const scan::ScanSettings &settings)
    {
        scan::SaneBackend sane;
        const QList<scan::DeviceInfo> devices = sane.devices();
        EXPECT_FALSE(devices.isEmpty());
        std::vector<scan::ScannedPage> pages;
        if (devices.isEmpty())
            return pages;
        auto device = sane.open(devices.first().name);
        // The answer of the callback asks for the next page: true after pages 1 and 2, false after
        // the third, so a feeder that never runs empty still ends.
        device->scan(settings, [&pages](scan::ScannedPage page) {
            pages.push_back(page);
            return pages.size() < 3;
        });
        return pages;
    }
};

TEST_F(SaneTestBackend, ListsTheDevicesOfItsConfiguration)
{
    scan::SaneBackend sane;
    // One backend object is asked three times while the files change, so devices() has to follow
    // the configuration and not keep its first list.
    for (int n : {0, 1, 2}) {
        // The backend itself does not start with no device: none is the
        // backend left out.
        write(QStringLiteral("dll.conf"), n ? "test\n" : "");
        // With n = 0 test.conf still asks for one device, so the empty list comes from dll.conf
        // alone.
        testConf(std::max(n, 1));
        const QList<scan::DeviceInfo> devices = sane.devices();
        ASSERT_EQ(devices.size(), n);
        for (const scan::DeviceInfo &d : devices) {
            EXPECT_TRUE(d.name.startsWith(QLatin1String("test:"))) << d.name.toStdString();
            EXPECT_TRUE(d.label().endsWith(u'(' + d.name + u')'));
        }
    }
}

TEST_F(SaneTestBackend, EveryKindOfPageArrivesAsAPicture)
{
    const struct {
        const char *what;
        QByteArray conf;
        scan::ColourMode mode;
        bool greyPicture;
    } cases[] = {
        {"grey 8", "depth 8\n", scan::ColourMode::Grey, true},
        {"grey 16", "depth 16\n", scan::ColourMode::Grey, true},
        {"line art", "depth 1\n", scan::ColourMode::Grey, true},
        {"colour", "mode Color\ndepth 8\n", scan::ColourMode::Colour, false},
        {"three-pass colour", "mode Color\nthree-pass true\n", scan::ColourMode::Colour, false},
        {"hand scanner", "hand-scanner true\n", scan::ColourMode::Grey, true},
    };
    for (const auto &c : cases) {
        testConf(1, "test-picture \"Solid white\"\n" + c.conf);
        scan::ScanSettings settings;
        settings.mode = c.mode;
        settings.resolution = 50;
        const auto pages = scanPages(settings);
        // Exactly one page, though the callback would take three. For three-pass colour this also
        // means the passes end up in one picture.
        ASSERT_EQ(pages.size(), 1u) << c.what;
        const QImage &picture = pages.front().picture;
        ASSERT_FALSE(picture.isNull()) << c.what;
        EXPECT_GT(picture.width(), 10) << c.what;
        EXPECT_GT(picture.height(), 10) << c.what;
        // Compares two truths: the grey cases must give Grayscale8 and the colour cases any other
        // format.
        EXPECT_EQ(picture.format() == QImage::Format_Grayscale8, c.greyPicture) << c.what;
        // White paper stays white whatever the depth (in line art a set bit
        // would be black).
        EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2), qRgb(255, 255, 255))
            << c.what;
        EXPECT_EQ(pages.front().dpi, 50) << c.what;
    }
}

TEST_F(SaneTestBackend, TheFeederGivesPagesUntilTheCallerStops)
{
    testConf(1);
    scan::SaneBackend sane;
    auto device = sane.open(sane.devices().first().name);
    const scan::Capabilities caps = device->capabilities();
    EXPECT_TRUE(caps.flatbed);
    EXPECT_TRUE(caps.feeder);
    EXPECT_TRUE(caps.modes.contains(scan::ColourMode::Grey));
    EXPECT_TRUE(caps.resolutions.contains(300));
    scan::ScanSettings settings;
    settings.feeder = true;
    settings.mode = scan::ColourMode::Grey;
    // The device is opened in the parent and used by the forked child. The counter changes only in
    // the child's copy, so it comes back as text.
    const QByteArray pages = inChild([&] {
        int counted = 0;
        device->scan(settings, [&counted](scan::ScannedPage) { return ++counted < 3; });
        return QByteArray::number(counted);
    });
    EXPECT_EQ(pages, "3");
}

TEST_F(SaneTestBackend, AFailureOfTheDeviceIsReportedInItalian)
{
    testConf(1, "read-status-code \"SANE_STATUS_JAMMED\"\n");
    scan::ScanSettings settings;
    settings.mode = scan::ColourMode::Grey;
    try {
        scanPages(settings);
        // Reached only when scanPages() returns normally. The jam arises in the child and gets
        // here as the exception rebuilt from its message.
        FAIL() << "the jam was not reported";
    } catch (const scan::EScanError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("La carta si è inceppata nello scanner"));
    }
    scan::SaneBackend sane;
    EXPECT_THROW(sane.open(QStringLiteral("test:99")), scan::EScanError);
}

} // namespace
