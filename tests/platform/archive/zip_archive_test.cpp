/*
 * Checks the ZIP reader and writer on real files in temporary folders, one per case or test.
 * Archives come from the writer, from libzip, from Python and from Info-ZIP, and damaged ones are
 * made by changing bytes of a valid file. The writer goes through create, additions and commit;
 * the reader goes through open, then readEntry or extractAll. The free-space probe and the
 * extraction limits belong to the reader class, not to one reader, so tests that replace them put
 * them back. The programs python3, zip and unzip must be installed.
 */
#include "platform/archive/compressed_content.h"
#include "platform/archive/zip_errors.h"
#include "platform/archive/zip_names.h"
#include "platform/archive/zip_reader.h"
#include "platform/archive/zip_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

namespace {

// One entry for writeRawArchive, with a name that the project's own writer might not produce. Left
// at their defaults, the last two members give a plain file.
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
    // The name is fixed and ZIP_TRUNCATE drops old content, so a second call in the same folder
    // replaces the first archive.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(zip, nullptr);
    for (const auto &e : entries) {
        // libzip doesn't copy the buffer and reads it in zip_close, so the entries must live until
        // then. The final 0 tells it not to free the memory.
        zip_source_t *src = zip_source_buffer(zip, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t i = zip_file_add(zip, e.name.constData(), src, e.encoding);
        EXPECT_GE(i, 0);
        // The Unix mode sits in the upper 16 bits of the external attributes. A link with mode
        // 0777 is 0xA1FF, stored as 0xA1FF0000, and this is where a reader finds the file type.
        if (e.unixMode)
            zip_file_set_external_attributes(zip, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(e.unixMode) << 16);
    }
    // Nothing is written to disk until this call, which also releases the handle.
    EXPECT_EQ(zip_close(zip), 0);
    return path;
}

// A missing file and an empty one both give an empty array, so a comparison with expected content
// fails for either.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ZipNames, DecodesByFlagAndEncodesCp850WhenItFits)
{
    // The second argument is the entry's UTF-8 flag. Without it the byte 0x85 is read as CP850,
    // where it is "à"; with it the two bytes C3 A0 give the same letter.
    EXPECT_EQ(archive::decodeEntryName(QByteArray("Attestazione di conformit\x85.rtf"), false),
              QStringLiteral("Attestazione di conformità.rtf"));
    EXPECT_EQ(archive::decodeEntryName(QByteArray("conformit\xC3\xA0.rtf"), true),
              QStringLiteral("conformità.rtf"));

    const auto cp850 = archive::encodeEntryName(QStringLiteral("perché.rtf"));
    EXPECT_FALSE(cp850.utf8);
    EXPECT_EQ(cp850.bytes, QByteArray("perch\x82.rtf"));
    // CP850 has no euro sign, so the whole name goes over to UTF-8 and the flag must say so.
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
    // The first match is the local header's copy of the name, because the central directory comes
    // after the entries' data. A local header has 30 bytes before the name.
    const qsizetype at = bytes.indexOf("Attestazione di conformit\x85.rtf");
    ASSERT_GT(at, 30);
    // The flags are the two bytes at offset 6, low byte first. Bit 11 is therefore bit 3 of the
    // byte at offset 7, mask 0x08.
    EXPECT_EQ(uchar(bytes.at(at - 30 + 7)) & 0x08, 0);

    archive::ZipReader reader;
    ASSERT_TRUE(reader.open(zipPath)) << reader.errorString().toStdString();
    // Entries are listed in the order they were added, with both encodings decoded.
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
    // adjacent_find looks for a pair where the later value isn't larger, so a repeated percentage
    // fails as well as a falling one.
    EXPECT_TRUE(std::adjacent_find(progress.begin(), progress.end(),
                                   [](int a, int b) { return b <= a; }) == progress.end())
        << "each percentage once, rising";

    struct stat st {};
    // The mask 0111 covers the execute bits of owner, group and others.
    ASSERT_EQ(::stat(QFile::encodeName(out + QStringLiteral("/DATI.XML")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0u) << "unpacked files are never executable";

    QByteArray data;
    // The entry was added as "DATI.XML", so the lookup must disregard case.
    ASSERT_TRUE(reader.readEntry(QStringLiteral("dati.xml"), data));
    EXPECT_EQ(data, "<DATAPACKET/>");
}

TEST(ZipArchive, HostileArchivesAreRefusedBeforeAnythingIsWritten)
{
    // The first case puts an acceptable name before the bad one, so looking at the first entry
    // alone isn't enough. The link is recognised by its mode, not its name. The last pair would
    // land on one file where the file system disregards case.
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
        // A reader whose open failed must refuse to extract as well.
        EXPECT_FALSE(reader.extractAll(dir.filePath(QStringLiteral("out")))) << c.what;
    }
}

TEST(ZipArchive, DamagedArchivesFailCleanly)
{
    QTemporaryDir dir;
    const QString good = writeRawArchive(dir, {{"DATI.XML", QByteArray(5000, 'd')}, {"B.XML", "b"}});
    const QByteArray bytes = readFile(good);
    // Cuts the archive at 0, 97, 194 bytes and so on, which falls in headers, data and directory
    // alike.
    for (qsizetype cut = 0; cut < bytes.size(); cut += 97) {
        const QString path = dir.filePath(QStringLiteral("cut.zip"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.left(cut));
        f.close();
        archive::ZipReader reader;
        // Refusing at open is a good outcome too. What matters is that an extraction which fails
        // after a successful open leaves no file behind.
        if (!reader.open(path))
            continue;
        // A folder of its own for each cut, so files from one turn can't be blamed on another.
        const QString out = dir.filePath(QStringLiteral("out%1").arg(cut));
        QDir().mkpath(out);
        if (!reader.extractAll(out)) {
            EXPECT_TRUE(QDir(out).isEmpty(QDir::Files | QDir::Hidden)) << cut;
        }
    }
    // A corrupted deflate stream of a complete archive is caught by the CRC.
    QByteArray flipped = bytes;
    // The local header takes 30 bytes and "DATI.XML" 8, so with no extra field the data starts at
    // 38 and this is its third byte. XOR with a non-zero value is certain to change it.
    flipped[40] = char(flipped[40] ^ 0x5A);
    const QString path = dir.filePath(QStringLiteral("flipped.zip"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(flipped);
    f.close();
    archive::ZipReader reader;
    // Only data is damaged, so open may succeed; the failure is then due at extraction.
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

    // The entry unpacks to 1000 bytes and the probe reports one less, the nearest amount that must
    // be refused.
    archive::ZipReader::setFreeSpaceProbe([](const QString &) { return uint64_t(999); });
    EXPECT_FALSE(reader.extractAll(out));
    EXPECT_TRUE(QDir(out).isEmpty(QDir::Files));
    // An empty function puts the default probe back, so the refusal below comes from the existing
    // file and not from a lack of space.
    archive::ZipReader::setFreeSpaceProbe({});

    QFile existing(out + QStringLiteral("/A.XML"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    EXPECT_FALSE(reader.extractAll(out));
    // The file that was there keeps its content after the refused extraction.
    EXPECT_EQ(readFile(out + QStringLiteral("/A.XML")), "mine");
}

// Tries a file with the wrong content, then a path that doesn't exist, on the same reader.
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

// Data that deflate can't shrink, for standing in for photos. The fixed seed gives the same
// sequence on every run, so a failure can be repeated.
QByteArray randomBytes(qsizetype size, quint32 seed = 7)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes;
}

// Runs a Python script with `path` as its first argument; Python's zipfile
// writes and reads archives the way many other tools do.
void runPython(const char *script, const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // False when python3 can't be started as well as after 60 seconds. The ASSERTs leave only this
    // helper; the caller continues, with the failure recorded.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

TEST(ZipArchive, ArchivesWrittenByPythonOpen)
{
    // zipfile's writestr gives entries the mode 0600 and no file type.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("python.QV1"));
    runPython("import sys, zipfile\n"
              "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
              "    z.writestr('DATI.XML', '<DATAPACKET/>')\n"
              "    z.writestr('Attestazione di conformit\\u00e0.rtf', '{\\\\rtf1 }')\n",
              path);
    archive::ZipReader reader;
    ASSERT_TRUE(reader.open(path)) << reader.errorString().toStdString();
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    ASSERT_TRUE(reader.extractAll(out)) << reader.errorString().toStdString();
    EXPECT_EQ(readFile(out + QStringLiteral("/DATI.XML")), "<DATAPACKET/>");
    EXPECT_EQ(readFile(out + QStringLiteral("/Attestazione di conformità.rtf")), "{\\rtf1 }");
}

// Info-ZIP writing to a pipe cannot seek back: sizes and CRCs follow each
// entry in a data descriptor, and by default a Zip64 field sits in the local
// header only.
QString streamWithInfoZip(const QTemporaryDir &dir, const QStringList &options)
{
    const QString path = dir.filePath(QStringLiteral("streamed.QV1"));
    QProcess zip;
    // The entries are named relative to this folder, so the archive holds bare file names without
    // a path.
    zip.setWorkingDirectory(dir.path());
    zip.setStandardOutputFile(path);
    // The lone "-" makes zip write the archive to standard output, which goes into the file set
    // above.
    zip.start(QStringLiteral("zip"),
              options + QStringList{QStringLiteral("-q"), QStringLiteral("-"),
                                    QStringLiteral("DATI.XML"), QStringLiteral("foto.jpg")});
    EXPECT_TRUE(zip.waitForFinished(30000));
    EXPECT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
    return path;
}

TEST(ZipArchive, ArchivesStreamedByInfoZipOpen)
{
    const QByteArray xml = QByteArray("<ROW COMUNE=\"Lucca\"/>\n").repeated(400);
    // The random part doesn't compress, which the search for its bytes below relies on.
    const QByteArray photo = QByteArray("\xFF\xD8\xFF\xE0", 4) + randomBytes(20000);
    // The second turn passes -fz-, which turns Zip64 off, so both forms of local header are read.
    for (const QStringList &options : {QStringList{}, QStringList{QStringLiteral("-fz-")}}) {
        QTemporaryDir dir;
        for (const auto &[name, data] :
             {std::pair{"DATI.XML", xml}, std::pair{"foto.jpg", photo}}) {
            // The file object goes out of scope at the end of each turn, so the data is on disk
            // before zip runs.
            QFile f(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(data);
        }
        const QString path = streamWithInfoZip(dir, options);
        const QString what = options.join(u' ');
        archive::ZipReader reader;
        ASSERT_TRUE(reader.open(path)) << what.toStdString() << reader.errorString().toStdString();
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        ASSERT_TRUE(reader.extractAll(out)) << reader.errorString().toStdString();
        EXPECT_EQ(readFile(out + QStringLiteral("/DATI.XML")), xml) << what.toStdString();
        EXPECT_EQ(readFile(out + QStringLiteral("/foto.jpg")), photo) << what.toStdString();

        // The same archive with one byte of the photo changed still fails
        // its CRC, and nothing stays behind.
        QByteArray bytes = readFile(path);
        // Bytes that don't compress stand unchanged in the archive, so a piece from the middle of
        // the photo can be found there. Sixteen random bytes are very unlikely to match anywhere
        // else.
        const qsizetype at = bytes.indexOf(photo.mid(10000, 16));
        ASSERT_GT(at, 0);
        bytes[at] = char(bytes[at] ^ 0x55);
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(bytes);
        damaged.close();
        const QString again = dir.filePath(QStringLiteral("again"));
        QDir().mkpath(again);
        // The same reader is opened again on the changed file. Headers and directory are intact,
        // so open succeeds and the error is found while unpacking.
        ASSERT_TRUE(reader.open(path));
        EXPECT_FALSE(reader.extractAll(again)) << what.toStdString();
        EXPECT_TRUE(QDir(again).isEmpty(QDir::Files | QDir::Hidden));
    }
}

TEST(ZipArchive, NamesWithControlCharactersAreRefused)
{
    // The last name needs its UTF-8 flag: read as CP850, the bytes C2 85 would be two printable
    // characters instead of one control character.
    const struct {
        const char *name;
        bool accepted;
        zip_flags_t encoding = ZIP_FL_ENC_RAW;
    } cases[] = {
        {"DATI.XML", true},
        {"line\nbreak.txt", false},
        {"tab\there.txt", false},
        {"escape\x1b[31m.txt", false},
        {"delete\x7f.txt", false},
        {"c1 \xc2\x85.txt", false, ZIP_FL_ENC_UTF_8}, // U+0085, the C1 line break
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = writeRawArchive(dir, {{QByteArray(c.name), "x", c.encoding}});
        archive::ZipReader reader;
        EXPECT_EQ(reader.open(path), c.accepted) << c.name;
        // The reason must speak of a control character, so a refusal on other grounds doesn't
        // pass.
        if (!c.accepted) {
            EXPECT_TRUE(reader.errorString().contains(QStringLiteral("controllo"))) << c.name;
        }
    }
}

TEST(ZipArchive, MessagesShowNamesShortAndWithoutControlCharacters)
{
    const QString longName = QString(5000, u'a') + QStringLiteral(".pdf");
    // The 5004 characters come down to at most 100, with an ellipsis (U+2026) between the start
    // and the end, so the extension stays visible.
    const QString shown = archive::nameForMessage(longName);
    EXPECT_LE(shown.size(), 100);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("aaaa")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("a.pdf")));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // A control character becomes one "?", and the printable rest of the escape sequence stays as
    // text.
    EXPECT_EQ(archive::nameForMessage(QStringLiteral("riga\nnuova\x1b[2J.txt")),
              QStringLiteral("riga?nuova?[2J.txt"));
    EXPECT_EQ(archive::nameForMessage(QStringLiteral("Visura è.pdf")),
              QStringLiteral("Visura è.pdf"));

    // The refusal of such a name says why without printing it raw.
    QTemporaryDir dir;
    // The reader's own message must go through the same cleaning.
    const QString path = writeRawArchive(dir, {{"a\nb\x1b[31m.txt", "x"}});
    archive::ZipReader reader;
    EXPECT_FALSE(reader.open(path));
    EXPECT_FALSE(reader.errorString().contains(QLatin1Char('\n')));
    EXPECT_FALSE(reader.errorString().contains(QChar(0x1b)));
}

// Sets the compression method of every entry, in its local header and in
// the central directory, without touching the data.
void patchMethod(const QString &path, quint16 method)
{
    QByteArray bytes = readFile(path);
    // The method is at offset 8 of a local header and at offset 10 of a central directory record.
    // Both copies are changed so that they agree.
    for (const auto &[signature, offset] :
         {std::pair{QByteArray("PK\x03\x04"), 8}, std::pair{QByteArray("PK\x01\x02"), 10}}) {
        // Searches on from just past the signature found. The bytes are matched anywhere in the
        // file, so the entries' data mustn't contain them.
        for (qsizetype at = bytes.indexOf(signature); at >= 0;
             at = bytes.indexOf(signature, at + 4)) {
            // ZIP numbers are little-endian: method 6 is written as 06 00.
            bytes[at + offset] = char(method & 0xFF);
            bytes[at + offset + 1] = char(method >> 8);
        }
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(ZipErrors, EveryCodeHasAnItalianReason)
{
    // Relies on libzip numbering its errors without gaps between these two. A code without a text
    // of its own falls back to one that starts with "errore dell'archivio", which is what fails
    // here.
    for (int code = ZIP_ER_MULTIDISK; code <= ZIP_ER_CANCELLED; ++code) {
        const QString text = archive::zipErrorText(code, 0, QString());
        EXPECT_FALSE(text.startsWith(QStringLiteral("errore dell'archivio"))) << code;
    }
    EXPECT_EQ(archive::zipErrorText(ZIP_ER_EXISTS, 0, QString()),
              QStringLiteral("il file esiste già"));
}

TEST(ZipArchive, EntriesThatCannotBeReadSayWhy)
{
    // Each case builds its archive at the given path and names the reason expected at the end of
    // the reader's message.
    const struct {
        const char *what;
        std::function<void(const QString &)> make;
        const char *reason;
    } cases[] = {
        {"encrypted",
         [](const QString &path) {
             int err = 0;
             zip_t *zip =
                 zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
             // Static, because libzip keeps the pointer and reads the bytes in zip_close. The size
             // leaves out the terminating zero.
             static const char data[] = "<DATAPACKET/>";
             const zip_int64_t i =
                 zip_file_add(zip, "DATI.XML", zip_source_buffer(zip, data, sizeof data - 1, 0), 0);
             zip_file_set_encryption(zip, zip_uint64_t(i), ZIP_EM_AES_256, "segreta");
             ASSERT_EQ(zip_close(zip), 0);
         },
         "la voce è cifrata con una password"},
        {"an unsupported method",
         [](const QString &path) {
             // writeRawArchive chooses its own file name, so the archive is built in a second
             // folder and then copied to the path asked for.
             QTemporaryDir source;
             const QString plain = writeRawArchive(source, {{"DATI.XML", "<DATAPACKET/>"}});
             // QFile::copy doesn't overwrite, so the target has to be out of the way.
             QFile::remove(path);
             ASSERT_TRUE(QFile::copy(plain, path));
             patchMethod(path, 6); // imploded, as very old tools wrote
         },
         "la voce usa un metodo di compressione non gestito (6)"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.QV1"));
        c.make(path);
        archive::ZipReader reader;
        // Names and directory remain readable in both cases, so open succeeds and the reason comes
        // from readEntry.
        ASSERT_TRUE(reader.open(path)) << c.what << reader.errorString().toStdString();
        QByteArray data;
        EXPECT_FALSE(reader.readEntry(QStringLiteral("DATI.XML"), data));
        EXPECT_EQ(reader.errorString(),
                  QStringLiteral("Impossibile leggere \"DATI.XML\" dall'archivio: ") +
                      QString::fromUtf8(c.reason))
            << c.what;
    }
}

TEST(ZipArchive, ABombBelowTheFreeSpaceIsRefused)
{
    // 100 MB of zeros pack into about 100 KB: plenty of room on the disk, but
    // no practice document grows a thousand times when unpacked.
    QTemporaryDir dir;
    const QString path = writeRawArchive(
        dir, {{"DATI.XML", "<DATAPACKET/>"}, {"IMMOBILI.XML", QByteArray(100 << 20, '\0')}});
    // Reports 2^40 bytes, one tebibyte, so the space check can't be the one that refuses. The cast
    // comes before the shift, since a 32-bit int can't be shifted by 40.
    archive::ZipReader::setFreeSpaceProbe([](const QString &) { return uint64_t(1) << 40; });
    archive::ZipReader reader;
    ASSERT_TRUE(reader.open(path));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    EXPECT_FALSE(reader.extractAll(out));
    // Ties the refusal to the check on how far the data grows, not to some other failure.
    EXPECT_TRUE(reader.errorString().contains(QStringLiteral("plausibile")))
        << reader.errorString().toStdString();
    EXPECT_TRUE(QDir(out).isEmpty(QDir::Files | QDir::Hidden));
    archive::ZipReader::setFreeSpaceProbe({});
}

TEST(ZipArchive, CapsOnEntriesAndTotalSize)
{
    // The limits hold for the whole process, so the old ones are kept and put back at the end.
    const archive::ExtractionLimits saved = archive::ZipReader::limits();
    archive::ExtractionLimits limits;
    limits.maxEntries = 3;
    limits.maxTotalSize = 10000;
    archive::ZipReader::setLimits(limits);
    // Reaching a cap is allowed and passing it isn't: 5000 + 5000 + 0 bytes in three entries go
    // through, while 10001 bytes or a fourth entry don't. The count is checked at open, the total
    // size at extraction, hence the two separate results.
    const struct {
        const char *what;
        std::vector<RawEntry> entries;
        bool opens;
        bool extracts;
    } cases[] = {
        {"at the caps",
         {{"A", QByteArray(5000, 'a')}, {"B", QByteArray(5000, 'b')}, {"C", ""}},
         true,
         true},
        {"one entry too many", {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}}, false, false},
        {"above the ceiling", {{"A", QByteArray(10001, 'a')}}, true, false},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = writeRawArchive(dir, c.entries);
        archive::ZipReader reader;
        EXPECT_EQ(reader.open(path), c.opens) << c.what;
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        // Also called when open failed, where it must return false and write nothing.
        EXPECT_EQ(reader.extractAll(out), c.extracts) << c.what;
        if (!c.extracts) {
            EXPECT_TRUE(QDir(out).isEmpty(QDir::Files | QDir::Hidden)) << c.what;
        }
    }
    archive::ZipReader::setLimits(saved);
}

TEST(CompressedContent, KnownByContent)
{
    const QByteArray text = QByteArray("<ROW COGNOME=\"Rossi\" NOME=\"Mario\"/>\n").repeated(2000);
    // A signature is followed by text that compresses well, so it alone decides the answer; the
    // random bytes have none and are judged by their content. The HEIC literal is split because
    // "\x18f" would be read as one longer escape, and its length is given because it starts with
    // zeros. Two bytes are too few for the ZIP signature.
    const struct {
        const char *what;
        QByteArray head;
        bool compressed;
    } cases[] = {
        {"JPEG", QByteArray("\xFF\xD8\xFF\xE0", 4) + text, true},
        {"PNG", QByteArray("\x89PNG\r\n\x1A\n") + text, true},
        {"PDF", QByteArray("%PDF-1.7\n") + text, true},
        {"ZIP", QByteArray("PK\x03\x04") + text, true},
        {"HEIC",
         QByteArray("\0\0\0\x18"
                    "ftypheic",
                    12) +
             text,
         true},
        {"random bytes of unknown kind", randomBytes(64 * 1024), true},
        {"XML table", text, false},
        {"short text", QByteArray("PK"), false},
        {"empty", QByteArray(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(archive::isAlreadyCompressed(c.head), c.compressed) << c.what;
}

TEST(ZipArchive, CompressedContentIsStoredAndEveryToolReadsTheArchive)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("$DOC$001.JPG"));
    QFile f(photo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The JPEG signature and the random bytes both mark this content as compressed already.
    f.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + randomBytes(300000));
    f.close();
    const QString zipPath = dir.filePath(QStringLiteral("doc.QV1"));
    archive::ZipWriter writer;
    ASSERT_TRUE(writer.create(zipPath));
    ASSERT_TRUE(writer.addFile(QStringLiteral("$DOC$001.JPG"), photo));
    ASSERT_TRUE(writer.addData(QStringLiteral("DATI.XML"), QByteArray("<ROW/>").repeated(5000)));
    ASSERT_TRUE(writer.commit());

    int code = 0;
    // Opened with libzip directly to see the method chosen for each entry.
    zip_t *zip = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    ASSERT_NE(zip, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat(zip, "$DOC$001.JPG", 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_STORE);
    ASSERT_EQ(zip_stat(zip, "DATI.XML", 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    // Closes the handle without writing anything back.
    zip_discard(zip);

    // testzip gives None when every CRC matches, and 5000 times the six characters of "<ROW/>"
    // make the 30000 bytes.
    runPython("import sys, zipfile\n"
              "with zipfile.ZipFile(sys.argv[1]) as z:\n"
              "    assert z.testzip() is None\n"
              "    assert len(z.read('DATI.XML')) == 30000\n",
              zipPath);
}

} // namespace

namespace {

// Contents larger than the writer's megabyte chunks, stored and deflated,
// and an empty file: every tool finds the same bytes and a matching CRC.
TEST(ZipArchive, LargeAndEmptyEntriesRoundTrip)
{
    // The photo is about two and a half megabytes, so its last chunk is only partly full. The text
    // has 28 bytes a line, 3360000 in all, and takes more than three chunks.
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"$DOC$001.JPG", QByteArray("\xFF\xD8\xFF\xE0", 4) + randomBytes(2621440 + 7)},
        {"RELAZIONE.RTF", QByteArray("{\\par Vano al piano terra }\n").repeated(120000)},
        {"VUOTO.TXT", QByteArray()},
    };
    QTemporaryDir dir;
    const QString zipPath = dir.filePath(QStringLiteral("doc.QV1"));
    archive::ZipWriter writer;
    ASSERT_TRUE(writer.create(zipPath));
    for (const auto &c : cases) {
        QFile f(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        // Closed first, because the writer reads the file from its path.
        ASSERT_TRUE(writer.addFile(QString::fromLatin1(c.name), f.fileName()));
    }
    ASSERT_TRUE(writer.commit(true)) << writer.errorString().toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("doc.QV1.*")}, QDir::Files).isEmpty())
        << "no temporary file stays beside the archive";

    QProcess unzip;
    // The -t option unpacks in memory and compares the CRCs, so a mismatch shows in the exit code.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), zipPath});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();

    archive::ZipReader reader;
    ASSERT_TRUE(reader.open(zipPath)) << reader.errorString().toStdString();
    for (const auto &c : cases) {
        QByteArray data;
        ASSERT_TRUE(reader.readEntry(QString::fromLatin1(c.name), data)) << c.name;
        // Compared inside EXPECT_TRUE so that a failure doesn't print megabytes of content.
        EXPECT_TRUE(data == c.content) << c.name;
    }
    // The stored photo takes about 2.62 MB by itself, so the bound leaves under 200 KB for more
    // than 3 MB of text.
    EXPECT_LT(QFileInfo(zipPath).size(), 2621440 + 200000) << "the text is deflated";
}

// More entries than the classic end record counts: the 64-bit end record
// carries them, as other tools read it.
TEST(ZipArchive, MoreThan65535EntriesGetTheWideEndRecord)
{
    QTemporaryDir dir;
    const QString zipPath = dir.filePath(QStringLiteral("molte.zip"));
    archive::ZipWriter writer;
    ASSERT_TRUE(writer.create(zipPath));
    // The classic end record counts entries in 16 bits, up to 65535; 70000 is well past that.
    for (int i = 0; i < 70000; ++i)
        ASSERT_TRUE(writer.addData(QStringLiteral("E%1.TXT").arg(i), QByteArray::number(i)));
    ASSERT_TRUE(writer.commit()) << writer.errorString().toStdString();
    // Reading the last entry shows that the directory is complete to its end, not just that the
    // count is right.
    runPython("import sys, zipfile\n"
              "with zipfile.ZipFile(sys.argv[1]) as z:\n"
              "    assert len(z.infolist()) == 70000\n"
              "    assert z.read('E69999.TXT') == b'69999'\n"
              "    assert z.testzip() is None\n",
              zipPath);
}

// A file that vanished after it was listed fails the commit with its name,
// and leaves neither the target nor a temporary file.
TEST(ZipArchive, AFileGoneBeforeTheCommitFailsIt)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("foto.jpg"));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const QString zipPath = dir.filePath(QStringLiteral("doc.QV1"));
    archive::ZipWriter writer;
    ASSERT_TRUE(writer.create(zipPath));
    ASSERT_TRUE(writer.addData(QStringLiteral("DATI.XML"), "<DATAPACKET/>"));
    // The file still exists, so adding it succeeds. Its content is needed at commit, which is why
    // a source must stay in place until then.
    ASSERT_TRUE(writer.addFile(QStringLiteral("foto.jpg"), source));
    ASSERT_TRUE(QFile::remove(source));
    EXPECT_FALSE(writer.commit());
    EXPECT_TRUE(writer.errorString().startsWith(
        QStringLiteral("Impossibile aggiungere \"foto.jpg\" all'archivio: ")))
        << writer.errorString().toStdString();
    // The source was removed above, so an empty folder means neither an archive nor a temporary
    // file was left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// A write that fails half way (here the file-size limit, as a full disk would)
// fails the commit with the archive's reason and leaves the earlier document
// as it was and no temporary file beside it.
TEST(ZipArchive, AFailedWriteLeavesTheEarlierDocument)
{
    QTemporaryDir dir;
    const QString zipPath = dir.filePath(QStringLiteral("doc.QV1"));
    {
        // The inner scope closes the file before the child process works on the same path.
        QFile old(zipPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    // Two megabytes that don't compress, so the output is bound to pass the 256 KB limit set
    // below.
    QByteArray noise(2 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()),
                                  noise.size() / sizeof(quint32));
    // The limit is set in a child process because it would otherwise stay in force for the tests
    // that follow.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills the process. Ignored, it lets the write fail with an error
        // that the writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        archive::ZipWriter writer;
        // The exit codes tell the parent which step went wrong: 2 for the setup, 3 for a commit
        // that succeeded, 4 for a different message.
        if (!writer.create(zipPath) || !writer.addData(QStringLiteral("FOTO.JPG"), noise))
            _exit(2);
        if (writer.commit(true))
            _exit(3);
        if (!writer.errorString().startsWith(QStringLiteral("Impossibile scrivere l'archivio (")))
            _exit(4);
        // _exit skips destructors and exit handlers. A normal return would let the child delete
        // the temporary folder that the parent is about to check.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code to read, so this comes before the next check.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    QFile old(zipPath);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("earlier"));
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("doc.QV1")});
}

} // namespace
