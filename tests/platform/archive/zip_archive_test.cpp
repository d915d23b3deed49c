#include "platform/archive/zip_names.h"
#include "platform/archive/zip_reader.h"
#include "platform/archive/zip_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

struct RawEntry {
    QByteArray name;
    QByteArray data;
    zip_flags_t encoding = ZIP_FL_ENC_RAW;
    mode_t unixMode = 0; // 0: leave the attributes libzip gives
};

// Builds an archive entry by entry, as a foreign tool might have written it.
QString writeRawArchive(const QTemporaryDir &dir, const std::vector<RawEntry> &entries)
{
    const QString path = dir.filePath(QStringLiteral("in.zip"));
    int err = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(zip, nullptr);
    for (const auto &e : entries) {
        zip_source_t *src = zip_source_buffer(zip, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t i = zip_file_add(zip, e.name.constData(), src, e.encoding);
        EXPECT_GE(i, 0);
        if (e.unixMode)
            zip_file_set_external_attributes(zip, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(e.unixMode) << 16);
    }
    EXPECT_EQ(zip_close(zip), 0);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ZipNames, DecodesByFlagAndEncodesCp850WhenItFits)
{
    EXPECT_EQ(archive::decodeEntryName(QByteArray("Attestazione di conformit\x85.rtf"), false),
              QStringLiteral("Attestazione di conformità.rtf"));
    EXPECT_EQ(archive::decodeEntryName(QByteArray("conformit\xC3\xA0.rtf"), true),
              QStringLiteral("conformità.rtf"));

    const auto cp850 = archive::encodeEntryName(QStringLiteral("perché.rtf"));
    EXPECT_FALSE(cp850.utf8);
    EXPECT_EQ(cp850.bytes, QByteArray("perch\x82.rtf"));
    const auto utf8 = archive::encodeEntryName(QStringLiteral("fattura €.pdf"));
    EXPECT_TRUE(utf8.utf8);
    EXPECT_EQ(utf8.bytes, QStringLiteral("fattura €.pdf").toUtf8());
}

TEST(ZipArchive, RoundTripKeepsNamesAndContent)
{
    QTemporaryDir dir;
    const QString zipPath = dir.filePath(QStringLiteral("doc.QV1"));
    const QString source = dir.filePath(QStringLiteral("foto.jpg"));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(300000, 'x'));
    f.close();

    archive::ZipWriter writer;
    ASSERT_TRUE(writer.create(zipPath));
    ASSERT_TRUE(writer.addData(QStringLiteral("DATI.XML"), "<DATAPACKET/>"));
    ASSERT_TRUE(writer.addData(QStringLiteral("Attestazione di conformità.rtf"), "{\\rtf1 }"));
    ASSERT_TRUE(writer.addData(QStringLiteral("nota €.txt"), "euro"));
    ASSERT_TRUE(writer.addFile(QStringLiteral("foto.jpg"), source));
    ASSERT_TRUE(writer.commit()) << writer.errorString().toStdString();

    // The CP850 name is stored without the UTF-8 flag (bit 11 of the
    // general-purpose flags), so Windows tools show it right.
    const QByteArray bytes = readFile(zipPath);
    const qsizetype at = bytes.indexOf("Attestazione di conformit\x85.rtf");
    ASSERT_GT(at, 30);
    EXPECT_EQ(uchar(bytes.at(at - 30 + 7)) & 0x08, 0);

    archive::ZipReader reader;
    ASSERT_TRUE(reader.open(zipPath)) << reader.errorString().toStdString();
    EXPECT_EQ(reader.entryNames(),
              QStringList({"DATI.XML", "Attestazione di conformità.rtf", "nota €.txt", "foto.jpg"}));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    std::vector<int> progress;
    ASSERT_TRUE(reader.extractAll(out, [&](int p) { progress.push_back(p); }));
    EXPECT_EQ(readFile(out + QStringLiteral("/foto.jpg")).size(), 300000);
    EXPECT_EQ(readFile(out + QStringLiteral("/Attestazione di conformità.rtf")), "{\\rtf1 }");
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(out + QStringLiteral("/DATI.XML")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0u) << "unpacked files are never executable";

    QByteArray data;
    ASSERT_TRUE(reader.readEntry(QStringLiteral("dati.xml"), data));
    EXPECT_EQ(data, "<DATAPACKET/>");
}

TEST(ZipArchive, HostileArchivesAreRefusedBeforeAnythingIsWritten)
{
    const struct {
        const char *what;
        std::vector<RawEntry> entries;
    } cases[] = {
        {"parent folder", {{"ok.txt", "a"}, {"../evil.txt", "b"}}},
        {"absolute path", {{"/tmp/evil.txt", "b"}}},
        {"drive letter", {{"C:evil.txt", "b"}}},
        {"backslash", {{"sub\\evil.txt", "b"}}},
        {"sub-folder", {{"sub/evil.txt", "b"}}},
        {"folder entry", {{"sub/", ""}}},
        {"symbolic link", {{"link", "/etc/passwd", ZIP_FL_ENC_RAW, S_IFLNK | 0777}}},
        {"case collision", {{"DATI.XML", "a"}, {"dati.xml", "b"}}},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = writeRawArchive(dir, c.entries);
        archive::ZipReader reader;
        EXPECT_FALSE(reader.open(path)) << c.what;
        EXPECT_FALSE(reader.errorString().isEmpty()) << c.what;
        EXPECT_FALSE(reader.extractAll(dir.filePath(QStringLiteral("out")))) << c.what;
    }
}

TEST(ZipArchive, DamagedArchivesFailCleanly)
{
    QTemporaryDir dir;
    const QString good = writeRawArchive(dir, {{"DATI.XML", QByteArray(5000, 'd')}, {"B.XML", "b"}});
    const QByteArray bytes = readFile(good);
    for (qsizetype cut = 0; cut < bytes.size(); cut += 97) {
        const QString path = dir.filePath(QStringLiteral("cut.zip"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.left(cut));
        f.close();
        archive::ZipReader reader;
        if (!reader.open(path))
            continue;
        const QString out = dir.filePath(QStringLiteral("out%1").arg(cut));
        QDir().mkpath(out);
        if (!reader.extractAll(out)) {
            EXPECT_TRUE(QDir(out).isEmpty(QDir::Files | QDir::Hidden)) << cut;
        }
    }
    // A corrupted deflate stream of a complete archive is caught by the CRC.
    QByteArray flipped = bytes;
    flipped[40] = char(flipped[40] ^ 0x5A);
    const QString path = dir.filePath(QStringLiteral("flipped.zip"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(flipped);
    f.close();
    archive::ZipReader reader;
    if (reader.open(path)) {
        const QString out = dir.filePath(QStringLiteral("flipped"));
        QDir().mkpath(out);
        EXPECT_FALSE(reader.extractAll(out));
        EXPECT_TRUE(QDir(out).isEmpty(QDir::Files | QDir::Hidden));
    }
}

TEST(ZipArchive, ExtractionChecksFreeSpaceAndNeverOverwrites)
{
    QTemporaryDir dir;
    const QString path = writeRawArchive(dir, {{"A.XML", QByteArray(1000, 'a')}});
    archive::ZipReader reader;
    ASSERT_TRUE(reader.open(path));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);

    archive::ZipReader::setFreeSpaceProbe([](const QString &) { return uint64_t(999); });
    EXPECT_FALSE(reader.extractAll(out));
    EXPECT_TRUE(QDir(out).isEmpty(QDir::Files));
    archive::ZipReader::setFreeSpaceProbe({});

    QFile existing(out + QStringLiteral("/A.XML"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    EXPECT_FALSE(reader.extractAll(out));
    EXPECT_EQ(readFile(out + QStringLiteral("/A.XML")), "mine");
}

TEST(ZipArchive, NotAZipFileIsAnError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.QV1"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not an archive");
    f.close();
    archive::ZipReader reader;
    EXPECT_FALSE(reader.open(path));
    EXPECT_FALSE(reader.open(dir.filePath(QStringLiteral("missing.QV1"))));
}

} // namespace
