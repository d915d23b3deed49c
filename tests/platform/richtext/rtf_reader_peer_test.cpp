// RTF as other programs write it, read as LibreOffice reads it: each case's
// text is what LibreOffice's plain-text conversion of the same RTF gives,
// and the last test checks that against LibreOffice itself.

#include "platform/office/office_converter.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include "rich_text_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <map>

using namespace richtext;
using namespace richtext_test;

namespace
{

struct PeerCase {
    const char *name;
    const char *rtf;
    const char *text; // UTF-8, paragraphs joined by "\n"
    bool peer = true; // LibreOffice's text is the reference
};

void PrintTo(const PeerCase &c, std::ostream *os)
{
    *os << c.name;
}

QString withoutTrailingBreaks(QString text)
{
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

QString plainText(const QByteArray &rtf)
{
    QTextDocument doc;
    readRtf(&doc, rtf);
    return withoutTrailingBreaks(doc.toPlainText());
}

const PeerCase kPeerCases[] = {
    // A Western font's bytes in a Japanese document are Windows-1252; the
    // Japanese font's are Shift-JIS, with trail bytes that are plain ASCII.
    {"FontCharsetBeforeAnsiCodepage",
     "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 MS Mincho;}"
     "{\\f1\\fswiss\\fcharset0 Arial;}}\\f0 \\'83e\\'83X\\'83g \\f1 caf\\'e9\\'85\\par}",
     "テスト café…"},
    {"RawDoubleByteText",
     "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0 \x83"
     "e\x83X\x83g\\'82\\'a0\\par}",
     "テストあ"},
    {"FontWithoutCharsetFollowsAnsiCodepage",
     "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset0 Times;}}"
     "\\f0\\'c0 {\\f1\\'c0}\\par}",
     "А À"},
    {"RunWithoutFontFollowsAnsiCodepage",
     "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
     "\\'c0\\'e1 {\\f1\\'c0\\'e1}\\par}",
     "Àá Аб"},
    // \u0 and \u1 take their fallback character with them, as for any \u.
    {"ControlCharactersDropped", "{\\rtf1\\ansi a\\u0 b\\u1 c\\'01d\\'07e\\par}", "ade"},
    {"HyperlinkShowsItsResult",
     "{\\rtf1\\ansi Testo {\\field{\\*\\fldinst {\\rtlch HYPERLINK \"http://www.example.it/a\" }}"
     "{\\fldrslt {\\ul link}}} fine\\par}",
     "Testo link fine"},
    // Headers, footers and footnotes are not body text; the footnotes'
    // numbers are.
    {"FootnoteMarksHeadersAndFooters",
     "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\header\\pard Intestazione\\par}"
     "{\\footer\\pard Pagina\\par}Corpo{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn}"
     " Nota uno.} poi{\\super\\chftn{\\footnote\\pard{\\super\\chftn} Nota due.}} fine"
     "*{\\footnote\\pard * Nota tre.}\\par}",
     "Corpo1 poi2 fine*3"},
    // Capitals are a format: the text keeps its letters.
    {"CapitalsAndSmallCapitals", "{\\rtf1\\ansi Il {\\caps venditore} e {\\scaps Rossi}\\par}",
     "Il venditore e Rossi"},
    {"InvalidBytesDropped",
     "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset128 MS Gothic;}}x\\'81y\\'8dz "
     "{\\f1 \\'82\\'a0\\'83}w\\par}",
     "xyz あw", false},
};

class RtfPeerTextTest : public ::testing::TestWithParam<PeerCase>
{
};

TEST_P(RtfPeerTextTest, ReadsAndSurvivesWriting)
{
    const PeerCase &c = GetParam();
    QTextDocument doc;
    readRtf(&doc, c.rtf);
    const QString text = withoutTrailingBreaks(doc.toPlainText());
    EXPECT_EQ(text.toStdString(), std::string(c.text));
    EXPECT_EQ(plainText(writeRtf(&doc)).toStdString(), text.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, RtfPeerTextTest, ::testing::ValuesIn(kPeerCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Every case at once through one LibreOffice run: one start-up for all.
std::map<std::string, QString> libreOfficeTexts(const QString &program)
{
    QTemporaryDir dir;
    QStringList arguments = {QStringLiteral("--headless"),
                             QStringLiteral("--norestore"),
                             QStringLiteral("-env:UserInstallation=file://") + dir.path() +
                                 QStringLiteral("/profile"),
                             QStringLiteral("--convert-to"),
                             QStringLiteral("txt:Text (encoded):UTF8"),
                             QStringLiteral("--outdir"),
                             dir.path()};
    for (const PeerCase &c : kPeerCases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".rtf"));
        writeFile(file, c.rtf);
        arguments.append(file);
    }
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(240000);
    std::map<std::string, QString> texts;
    for (const PeerCase &c : kPeerCases) {
        QString text = QString::fromUtf8(
            readFile(dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".txt"))));
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        texts[c.name] =
            withoutTrailingBreaks(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
    return texts;
}

TEST(RtfPeerText, LibreOfficeReadsTheSameText)
{
    const QString program = office::officeProgram();
    if (program.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed: scripts/install-deps installs it";
    const auto texts = libreOfficeTexts(program);
    for (const PeerCase &c : kPeerCases) {
        if (c.peer) {
            EXPECT_EQ(texts.at(c.name).toStdString(), std::string(c.text)) << c.name;
        }
    }
}

} // namespace
