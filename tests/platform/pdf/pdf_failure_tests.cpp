/*
 * Checks how reading, rendering and appending behave on files that are locked, damaged, empty or
 * absent. The fixture makes one good page and derives the bad files from it or from raw bytes; the
 * tests then expect either normal results or an EPdfError whose message names the cause. A failed
 * append must leave the editor's document as it was, and a failed save must leave no output.
 */
#include "synthetic_pdf.h"

#include "platform/pdf/pdf_editor.h"
#include "platform/pdf/pdf_pictures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdf;

namespace
{

class PdfFailureTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString plain, userLocked, ownerLocked;

    // The plain file has to be written first, because both encrypted ones are made from it.
    void SetUp() override
    {
        plain = dir.filePath(QStringLiteral("plain.pdf"));
        writeSyntheticPdf(plain, {SyntheticPage("BT /F1 10 Tf 72 720 Td (Riservato) Tj ET")});
        userLocked = encrypt(QStringLiteral("user.pdf"), QStringLiteral("segreta"));
        ownerLocked = encrypt(QStringLiteral("owner.pdf"), QString());
    }

    // An empty user password gives a file that opens without asking and is only restricted by its
    // owner password; any other must be known to open it. The result of qpdf is not looked at
    // here, so the tests first assert that the file exists.
    QString encrypt(const QString &name, const QString &userPassword)
    {
        const QString out = dir.filePath(name);
        QProcess::execute(QStringLiteral("qpdf"),
                          {QStringLiteral("--encrypt"), userPassword,
                           QStringLiteral("proprietario"), QStringLiteral("256"),
                           QStringLiteral("--print=none"), QStringLiteral("--"), plain, out});
        return out;
    }

    QString writeBytes(const char *name, const QByteArray &bytes)
    {
        const QString out = dir.filePath(QString::fromUtf8(name));
        QFile f(out);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return out;
    }

    // Returns the message of an EPdfError, or an empty string when nothing is thrown. Other
    // exceptions pass through and fail the test.
    static QString messageOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const EPdfError &e) {
            return e.message();
        }
        return QString();
    }
};

} // namespace

TEST_F(PdfFailureTest, OwnerPasswordAloneStillReads)
{
    ASSERT_TRUE(QFile::exists(ownerLocked));
    PdfDocument doc(ownerLocked);
    ASSERT_EQ(doc.TextRuns(1).size(), 1u);
    EXPECT_EQ(doc.TextRuns(1)[0].text, QStringLiteral("Riservato"));
    EXPECT_FALSE(RenderPage(ownerLocked, 1, 30).isNull());
    PdfEditor editor;
    // Appending to an editor without a document must work too: the count of 1 is the appended page
    // alone.
    editor.AppendDocument(ownerLocked);
    EXPECT_EQ(editor.PageCount(), 1);
}

TEST_F(PdfFailureTest, UserPasswordOrDamageGivesAClearErrorAndNoOutput)
{
    ASSERT_TRUE(QFile::exists(userLocked));
    QFile original(plain);
    original.open(QIODevice::ReadOnly);
    const QByteArray good = original.readAll();
    // Keeps the header but loses the last two thirds, and with them the end of the file, where
    // readers start.
    const QString truncated = writeBytes("truncated.pdf", good.left(good.size() / 3));
    const QString garbage = writeBytes("garbage.pdf", "%PDF-1.4\nquesto non e' un pdf\n");
    const QString empty = writeBytes("empty.pdf", QByteArray());

    struct Case {
        QString file;
        const char *expected;
    } cases[] = {
        {userLocked, "è protetto da password"},
        {truncated, "è danneggiato"},
        {garbage, "è danneggiato"},
        {empty, "è danneggiato"},
        {dir.filePath(QStringLiteral("missing.pdf")), "non esiste"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString expected = QString::fromUtf8(c.expected);
        // Opening and reading sit in one action, so it does not matter which of them reports the
        // error.
        EXPECT_TRUE(messageOf([&] {
                        PdfDocument doc(c.file);
                        doc.TextRuns(1);
                    }).contains(expected));
        EXPECT_TRUE(messageOf([&] { RenderPage(c.file, 1, 30); }).contains(expected));

        // A new editor for each case, so that one failure cannot affect the next.
        PdfEditor editor(plain);
        EXPECT_TRUE(messageOf([&] { editor.AppendDocument(c.file); }).contains(expected));
        EXPECT_EQ(editor.PageCount(), 1) << "nothing is appended";
    }
    // A failed save leaves no file behind.
    PdfEditor editor(plain);
    const QString out = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    EXPECT_FALSE(messageOf([&] { editor.Save(out); }).isEmpty());
    EXPECT_FALSE(QFile::exists(out));
}
