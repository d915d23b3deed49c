/*
 * Checks conversions through LibreOffice, and the program's own RTF reader and writer, by round
 * trips: a document is written or converted, read back and compared by text, formats, tables and
 * page count. Tests that cannot do without LibreOffice begin with REQUIRE_OFFICE and are skipped
 * where it is absent. The failure tests run either way and change PATH to hide the program or put
 * a script in its place. PATH belongs to the whole process, so each change is undone before the
 * next real conversion.
 */
#include "platform/office/office_converter.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <future>

namespace
{

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave the helper and let the test run on.
#define REQUIRE_OFFICE()                                                                           \
    if (office::officeProgram().isEmpty())                                                         \
    GTEST_SKIP() << "LibreOffice is not installed"

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if the whole content was accepted. The file is closed on return, so another program
// can read it straight away.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The first fragment that contains the text decides. A fragment is a run of one format, so the
// words searched for must not cross a change of format. Without a match the result is a default
// format, which has no bold, italic or colour to satisfy a check.
QTextCharFormat formatOf(const QTextDocument &doc, const QString &text)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
        }
    }
    return {};
}

// Looks at the frames directly under the root, so a table nested in another is not found. The
// result belongs to the document and is null when there is no table.
QTextTable *firstTable(const QTextDocument &doc)
{
    for (QTextFrame *f : doc.rootFrame()->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(f))
            return t;
    }
    return nullptr;
}

// What LibreOffice's RTF (converted here from our own ODT and DOCX
// fixtures, or committed as LibreOffice wrote it) must keep.
void expectArticle(const QTextDocument &doc)
{
    const QString text = doc.toPlainText();
    EXPECT_TRUE(text.contains(
        QStringLiteral("Il prezzo della compravendita è convenuto in euro centomila/00 "
                       "(€ 100.000,00)")))
        << text.toStdString();
    EXPECT_EQ(formatOf(doc, "Art. 3").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(doc, "centomila").fontItalic());
    EXPECT_TRUE(formatOf(doc, "caparra").fontUnderline());
    EXPECT_EQ(formatOf(doc, "Clausola").foreground().color(), QColor(192, 0, 0));
    EXPECT_EQ(formatOf(doc, "Clausola").fontPointSize(), 14);
    QTextTable *table = firstTable(doc);
    // ASSERT leaves only this function, not the test that called it. It is needed because the
    // lines below use the pointer.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    // Rows and columns count from 0, so this is the second cell of the second row.
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), "80.000,00");
    // An empty last paragraph shows up in the plain text as a final line break; the article is
    // complete with or without it.
    EXPECT_TRUE(text.endsWith(QLatin1String("Letto, confermato e sottoscritto.\n")) ||
                text.endsWith(QLatin1String("Letto, confermato e sottoscritto.")));
}

TEST(OfficeConverter, ReadsRtfThatLibreOfficeWritesFromOdtAndDocx)
{
    REQUIRE_OFFICE();
    QTemporaryDir dir;
    const QString odt = QStringLiteral(LANTICA_TEST_DATA "/richtext/articolo.odt");
    const QString docx = dir.filePath(QStringLiteral("articolo.docx"));
    // The DOCX is made from the ODT, so both sources hold the same article and expectArticle can
    // judge either.
    ASSERT_TRUE(office::convertDocument(odt, docx));
    for (const QString &source : {odt, docx}) {
        SCOPED_TRACE(source.toStdString());
        // Both rounds use the same output name, so the second conversion also has to replace a
        // file that exists.
        const QString rtf = dir.filePath(QStringLiteral("articolo.rtf"));
        QString error;
        ASSERT_TRUE(office::convertDocument(source, rtf, &error)) << error.toStdString();
        QTextDocument doc;
        EXPECT_TRUE(richtext::readRtf(&doc, readAll(rtf)).wasRtf);
        expectArticle(doc);
    }
}

TEST(OfficeConverter, LibreOfficeArticleSurvivesEditAndSave)
{
    // This test runs without LibreOffice, because the RTF comes from the test data.
    QTextDocument doc;
    richtext::readRtf(
        &doc, readAll(QStringLiteral(LANTICA_TEST_DATA "/richtext/articolo_libreoffice.rtf")));
    expectArticle(doc);
    // An edit as the editor makes it: a word typed into the red clause.
    QTextCursor cursor(&doc);
    cursor.setPosition(doc.toPlainText().indexOf(QLatin1String(" in rosso")));
    // No format is given, so the word takes that of the character before the cursor, the end of
    // the red "Clausola". That is why the saved copy must show it in red.
    cursor.insertText(QStringLiteral(" importante"));
    QTextDocument saved;
    richtext::readRtf(&saved, richtext::writeRtf(&doc));
    EXPECT_TRUE(saved.toPlainText().contains(QLatin1String("Clausola importante in rosso")));
    EXPECT_EQ(formatOf(saved, "importante").foreground().color(), QColor(192, 0, 0));
    // The same expectations as before the edit show that writing and reading again lost none of
    // them.
    expectArticle(saved);
}

TEST(OfficeConverter, OurRtfAndDocOpenInLibreOffice)
{
    REQUIRE_OFFICE();
    QTemporaryDir dir;
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Backslash and braces are part of RTF's own syntax and have to be escaped by the writer,
    // while the accented letter and the euro sign lie outside ASCII.
    c.insertText(QStringLiteral("Città di Milano \\ {via} € 1.000,00 "), bold);
    // The explicit empty format ends the bold, which the word would otherwise inherit from the
    // text before it.
    c.insertText(QStringLiteral("seguito"), QTextCharFormat());
    const QString rtf = dir.filePath(QStringLiteral("nostro.rtf"));
    ASSERT_TRUE(writeAll(rtf, richtext::writeRtf(&doc)));
    const QString doc97 = dir.filePath(QStringLiteral("nostro.doc"));
    QString error;
    ASSERT_TRUE(office::convertDocument(rtf, doc97, &error)) << error.toStdString();
    // The first bytes tell a real binary document from RTF saved under the .doc name, which word
    // processors open as well.
    EXPECT_TRUE(readAll(doc97).startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));
    // The DOC opens again in LibreOffice with the same text and formats.
    const QString back = dir.filePath(QStringLiteral("ritorno.rtf"));
    ASSERT_TRUE(office::convertDocument(doc97, back, &error)) << error.toStdString();
    QTextDocument again;
    richtext::readRtf(&again, readAll(back));
    EXPECT_TRUE(again.toPlainText().startsWith(
        QStringLiteral("Città di Milano \\ {via} € 1.000,00 seguito")))
        << again.toPlainText().toStdString();
    EXPECT_EQ(formatOf(again, "Milano").fontWeight(), QFont::Bold);
    // formatOf would also report normal weight for a missing word; the check of the text above
    // rules that out.
    EXPECT_EQ(formatOf(again, "seguito").fontWeight(), QFont::Normal);
}

TEST(OfficeConverter, PageCountAndConcurrentConversions)
{
    REQUIRE_OFFICE();
    QTemporaryDir dir;
    const QString rtf = dir.filePath(QStringLiteral("pagine.rtf"));
    // Two page breaks in the text make three pages.
    ASSERT_TRUE(writeAll(rtf, "{\\rtf1 uno\\page due\\page tre}"));
    EXPECT_EQ(office::documentPageCount(rtf), 3);
    // Two conversions asked at once both succeed: they queue.
    auto convert = [&](const char *name) {
        return office::convertDocument(rtf, dir.filePath(name));
    };
    // launch::async makes each conversion start on its own thread. The default policy could put
    // one off until get is called, and the two would then never overlap.
    auto first = std::async(std::launch::async, convert, "a.doc");
    auto second = std::async(std::launch::async, convert, "b.doc");
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
}

TEST(OfficeConverter, FailuresAreReported)
{
    QTemporaryDir dir;
    QString error;
    const QString existing = dir.filePath(QStringLiteral("vecchio.doc"));
    ASSERT_TRUE(writeAll(existing, "vecchio"));
    // The output path already holds another document, whose bytes must survive the failed
    // conversion.
    EXPECT_FALSE(
        office::convertDocument(dir.filePath(QStringLiteral("manca.rtf")), existing, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(existing), "vecchio");
    // -1 marks a count that could not be made, a value no document can have.
    EXPECT_EQ(office::documentPageCount(dir.filePath(QStringLiteral("manca.rtf"))), -1);

    const QByteArray path = qgetenv("PATH");
    // LibreOffice is searched for through PATH, so a folder without soffice makes it look
    // uninstalled.
    qputenv("PATH", dir.path().toLocal8Bit());
    EXPECT_TRUE(office::officeProgram().isEmpty());
    EXPECT_FALSE(office::convertDocument(existing, dir.filePath(QStringLiteral("x.doc")), &error));
    qputenv("PATH", path);
    EXPECT_EQ(error, office::missingOfficeMessage());
    EXPECT_TRUE(error.contains(QLatin1String("LibreOffice Writer")));

    // A LibreOffice that produces nothing: its English output stays out of
    // the message.
    const QString fake = dir.filePath(QStringLiteral("soffice"));
    // The script prints an error yet ends with status 0, so the failure can be recognised only by
    // the output file that is not there.
    ASSERT_TRUE(writeAll(fake, "#!/bin/sh\necho 'Error: source file could not be loaded'\n"));
    // Without the right to execute, the script would not count as a program.
    ASSERT_TRUE(
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", dir.path().toLocal8Bit());
    EXPECT_FALSE(office::convertDocument(existing, dir.filePath(QStringLiteral("x.doc")), &error));
    qputenv("PATH", path);
    // The message names the document without its folder and repeats nothing the script printed.
    EXPECT_EQ(error, QStringLiteral("Conversione del documento vecchio.doc non riuscita: "
                                    "LibreOffice non ha prodotto alcun file"));
}

TEST(OfficeConverter, ComposesOnATemplateAndPadsToWholeSheets)
{
    REQUIRE_OFFICE();
    QTemporaryDir dir;
    const QString model = dir.filePath(QStringLiteral("modello.dot"));
    const QString header = dir.filePath(QStringLiteral("modello.rtf"));
    // The template has a header and an empty body, so the header's word marks the pages that are
    // built on it.
    ASSERT_TRUE(writeAll(header, "{\\rtf1\\ansi{\\header INTESTAZIONE\\par}\\pard\\par}"));
    // convertDocument is given two paths and no format, so the extension of the output has to tell
    // it what to write.
    ASSERT_TRUE(office::convertDocument(header, model));
    const QString body = dir.filePath(QStringLiteral("corpo.rtf"));
    // \pagebb puts the second paragraph on a new page, so the body fills two pages by itself.
    ASSERT_TRUE(writeAll(body, "{\\rtf1\\ansi\\pard Primo\\par\\pard\\pagebb Secondo\\par}"));
    struct Case {
        int multiple, pages;
    };
    // With 0 nothing is padded and the two pages stay two; with 4 they are raised to the next
    // multiple, which adds two pages.
    for (const Case c : {Case{0, 2}, Case{4, 4}}) {
        office::TemplateBody options;
        options.exactTemplateSpacing = true;
        options.padPagesToMultipleOf = c.multiple;
        const QString out = dir.filePath(QStringLiteral("documento.doc"));
        QString error;
        ASSERT_TRUE(office::composeOnTemplate(model, body, out, options, &error))
            << qPrintable(error);
        EXPECT_EQ(office::documentPageCount(out), c.pages) << c.multiple;
        const QString pdf = dir.filePath(QStringLiteral("documento.pdf"));
        ASSERT_TRUE(office::convertDocument(out, pdf));
        QProcess text;
        // pdftotext has to be installed: if it cannot be started, waitForFinished returns false
        // and the test stops. The "-" sends the text to standard output.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished());
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        // The header appears once on each page, so four of them show that the added pages carry
        // the template's header too.
        EXPECT_EQ(words.count(QLatin1String("INTESTAZIONE")), c.pages);
        EXPECT_TRUE(words.contains(QLatin1String("Secondo")));
    }
}

// A mirrored page whose even pages have a header of their own, a line
// drawn 40 mm from the page's left edge, and one page of text.
constexpr char kMirroredPage[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
 <style:style style:name="fr" style:family="graphic">
  <style:graphic-properties draw:stroke="solid" style:wrap="run-through" style:run-through="background"
   style:vertical-pos="from-top" style:vertical-rel="page" style:horizontal-pos="from-left" style:horizontal-rel="page"/>
 </style:style>
 <style:page-layout style:name="pm1" style:page-usage="mirrored">
  <style:page-layout-properties fo:page-width="210mm" fo:page-height="297mm" fo:margin-left="30mm" fo:margin-right="20mm"/>
  <style:header-style/>
 </style:page-layout>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">
 <style:header><text:p>DISPARI</text:p></style:header>
 <style:header-left><text:p>PARI<draw:line draw:style-name="fr" text:anchor-type="paragraph"
  svg:x1="40mm" svg:y1="0mm" svg:x2="40mm" svg:y2="297mm"/></text:p></style:header-left>
</style:master-page></office:master-styles>
<office:body><office:text><text:p>TESTO DEL MODELLO</text:p></office:text></office:body>
</office:document>)";

TEST(OfficeConverter, WritesATemplateWithTheDrawingsOfTheEvenPagesHeader)
{
    REQUIRE_OFFICE();
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("sorgente.fodt"));
    // This form of ODF is a single XML file, so it can be written from a string here and searched
    // as text further down.
    ASSERT_TRUE(writeAll(source, kMirroredPage));
    const QString model = dir.filePath(QStringLiteral("modello.dot"));
    QString error;
    ASSERT_TRUE(office::writeTemplate(source, model, &error)) << qPrintable(error);
    // The template keeps its one page and its text.
    const QString pdf = dir.filePath(QStringLiteral("modello.pdf"));
    ASSERT_TRUE(office::convertDocument(model, pdf));
    // With one page there is no even page to show its header, so the PDF cannot prove that the
    // line was kept. The template is therefore converted back and its XML examined.
    EXPECT_EQ(office::documentPageCount(pdf), 1);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("TESTO DEL MODELLO"));
    // The even pages' line where the source draws it, as LibreOffice reads
    // the template back.
    const QString back = dir.filePath(QStringLiteral("riletto.fodt"));
    ASSERT_TRUE(office::convertDocument(model, back));
    const QString odf = QString::fromUtf8(readAll(back));
    const qsizetype even = odf.indexOf(QLatin1String("<style:header-left>"));
    ASSERT_GE(even, 0);
    // The search starts at the even pages' header, which skips anything drawn before it, and [^>]*
    // keeps the match inside one tag. The pattern expects the position in inches.
    const auto x1 = QRegularExpression(QStringLiteral(R"(<draw:line [^>]*svg:x1="([\d.]+)in")"))
                        .match(odf, even);
    ASSERT_TRUE(x1.hasMatch());
    // An inch is 25.4 mm, so 40 mm comes back as about 1.5748 and 1.5748 × 25.4 = 40.0. The tenth
    // of a millimetre allows for rounding.
    EXPECT_NEAR(x1.captured(1).toDouble() * 25.4, 40, 0.1);
}

TEST(OfficeConverter, TemplateFailuresLeaveTheOutputAlone)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("vecchio.doc"));
    ASSERT_TRUE(writeAll(existing, "vecchio"));
    QString error;
    // The same file serves as body and as output, so writing to it too early would show in its
    // content.
    EXPECT_FALSE(office::composeOnTemplate(dir.filePath(QStringLiteral("manca.dot")), existing,
                                           existing, {}, &error));
    EXPECT_EQ(readAll(existing), "vecchio");
    // Without LibreOffice the error is a different one, so the text about the missing file is
    // expected only where the program is installed.
    if (!office::officeProgram().isEmpty()) {
        EXPECT_TRUE(error.startsWith(QLatin1String("File non trovato"))) << qPrintable(error);
    }
    EXPECT_FALSE(
        office::writeTemplate(dir.filePath(QStringLiteral("manca.fodt")), existing, &error));
    EXPECT_EQ(readAll(existing), "vecchio");
    if (!office::officeProgram().isEmpty()) {
        EXPECT_TRUE(error.startsWith(QLatin1String("File non trovato"))) << qPrintable(error);
    }

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit());
    // The three paths lead to a file that exists, which leaves the absent program as the reason
    // for the failure.
    EXPECT_FALSE(office::composeOnTemplate(existing, existing, existing, {}, &error));
    EXPECT_EQ(error, office::missingOfficeMessage());
    // Emptied so that the message checked at the end must come from writeTemplate and not from the
    // call before.
    error.clear();
    EXPECT_FALSE(office::writeTemplate(existing, existing, &error));
    qputenv("PATH", path);
    EXPECT_EQ(error, office::missingOfficeMessage());
    EXPECT_EQ(readAll(existing), "vecchio");
}

} // namespace
