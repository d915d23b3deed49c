/*
 * Saves documents as PDF and reads their text back with the external pdftotext, to prove that
 * words drawn with ligatures can still be extracted letter by letter. Text set through font
 * properties and text read from RTF are both tried, and the test is skipped where the tool is
 * absent.
 */
#include "platform/richtext/wp_document.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace richtext;

namespace
{

// The "-" sends the text to standard output. simplified() turns line ends and page breaks into
// single spaces; a tool that fails to start gives an empty string, which fails the comparison.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Words whose letters fonts like Carlito draw as one ligature glyph.
const QString kLigatureWords = QStringLiteral("fine fluff office affluent flight efficacia");

TEST(WpDocumentPdf, TextLayerGivesBackTheWordsOfEveryFont)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (scripts/install-deps installs poppler-utils)";
    QTemporaryDir dir;
    for (const char *family : {"Calibri", "Arial", "Times New Roman"}) {
        SCOPED_TRACE(family);
        // A new document for each font, so that words do not pile up.
        WpDocument wp;
        wp.setFontName(QString::fromLatin1(family));
        wp.setSelText(kLigatureWords);
        const QString path = dir.filePath(QStringLiteral("documento.pdf"));
        ASSERT_TRUE(wp.Save(path, 0, WpPdf)) << wp.errorString().toStdString();
        EXPECT_EQ(pdfText(path), kLigatureWords);
    }
    // Runs read from RTF, which name their font and no spacing.
    WpDocument wp;
    ASSERT_TRUE(wp.insertRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Calibri;}}\\f0\\fs24 " +
                             kLigatureWords.toLatin1() + "\\par}"));
    const QString path = dir.filePath(QStringLiteral("rtf.pdf"));
    ASSERT_TRUE(wp.Save(path, 0, WpPdf)) << wp.errorString().toStdString();
    EXPECT_EQ(pdfText(path), kLigatureWords);
}

} // namespace
