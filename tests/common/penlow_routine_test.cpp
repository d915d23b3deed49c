/*
 * Checks the routines that compose a WpDocument and save it: text insertion, page setup, table
 * cells, RTF and the file format chosen by extension. Insertion works on zero-based positions, and
 * the result of one call is the start of the next. The routines and WpDocument count table rows
 * and columns from one, Qt from zero, so the two numberings meet in many expectations. Where a
 * ScopedDialogService is in place, messages end up in a ScriptedDialogService and are compared as
 * text. Save tests write into a temporary directory, then look at both the TPnlHeader and the
 * bytes on disk.
 */
#include "common/penlow_routine.h"

#include "common/progress_bar_form.h"

#include "platform/office/office_converter.h"
#include "platform/richtext/rich_text_units.h"
#include "platform/ui/scripted_dialog_service.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

using richtext::WpDocument;

namespace
{

// A file that cannot be opened gives an empty array, just like an empty file; callers notice
// because they expect a prefix or a minimum size.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Searches the direct children of the root frame and stops at the first table, so a table nested
// in another is not found. The result is null without a table, and callers use it unchecked:
// insert the table first.
QTextTable *tableOf(const WpDocument &wp)
{
    for (QTextFrame *f : wp.document()->rootFrame()->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(f))
            return t;
    }
    return nullptr;
}

// Row and column count from one here, unlike in border() below. The text is read through the
// selection, which needs a non-const document, so the cast is there to let const callers in; the
// old start is put back afterwards.
QString cellText(const WpDocument &wp, int row, int column)
{
    WpDocument &doc = const_cast<WpDocument &>(wp);
    const int start = doc.SelStart();
    // TableCellStart counts from one and SelStart from zero, hence the minus one.
    doc.setSelStart(doc.TableCellStart(1, row, column) - 1);
    doc.setSelLength(doc.TableCellLength(1, row, column));
    const QString text = doc.SelText();
    doc.setSelStart(start);
    return text;
}

// The returned position counts characters of the document, not of the string passed in: a CR LF
// pair, a lone CR, a lone LF and a form feed each take one place.
TEST(PenlowRoutine, InserisciTestoNextPosition)
{
    // For "a\r\nb\r\nc\r\n" inserted at 10, three letters and three breaks make six places, so
    // next is 16 although the string has nine characters.
    struct Case {
        const char *text;
        int next;
    } cases[] = {
        {"\r\n", 11},    {"abc", 13},         {"\f", 11}, {"a\r\nb", 13}, {"a\r\nb\r\nc\r\n", 16},
        {"a\nb\rc", 15}, {"\r\n\r\n\r\n", 13}};
    for (const Case &c : cases) {
        // A new document for each case, so that position 10 is the end of the ten digits every
        // time.
        WpDocument wp;
        wp.setSelText(QStringLiteral("0123456789"));
        EXPECT_EQ(InserisciTesto(wp, QString::fromLatin1(c.text), 10), c.next) << c.text;
    }
    WpDocument wp;
    int pos = 0;
    pos = InserisciTesto(wp, QStringLiteral("Premessa"), pos);
    pos = InserisciTesto(wp, QStringLiteral("\r\n"), pos);
    pos = InserisciTesto(wp, QStringLiteral("seguito"), pos);
    // 8 for "Premessa", 1 for the break and 7 for "seguito".
    EXPECT_EQ(pos, 16);
    EXPECT_EQ(wp.document()->toPlainText(), "Premessa\nseguito");
}

// Compositions insert paragraphs with their line breaks inside and go on at
// the returned position: each piece must land right after the one before,
// also when it goes into the middle of the document.
TEST(PenlowRoutine, InserisciTestoWithLineBreaksDoesNotDrift)
{
    WpDocument wp;
    int pos = 0;
    for (const char *piece : {"Art. 1\r\nPremessa\r\n", "Art. 2\r\nPrezzo\r\n", "Fine"})
        pos = InserisciTesto(wp, QString::fromLatin1(piece), pos);
    EXPECT_EQ(pos, wp.textLength());
    EXPECT_EQ(wp.document()->toPlainText(), "Art. 1\nPremessa\nArt. 2\nPrezzo\nFine");

    // The first piece is 6 + 1 + 8 + 1 = 16 places long, so 16 is the start of "Art. 2". The note
    // adds 4 + 1 + 5 + 1 = 11, and the marker must land at 27, still before "Art. 2".
    pos = InserisciTesto(wp, QStringLiteral("Nota\r\nbreve\r\n"), 16);
    InserisciTesto(wp, QStringLiteral("[*]"), pos);
    EXPECT_EQ(wp.document()->toPlainText(),
              "Art. 1\nPremessa\nNota\nbreve\n[*]Art. 2\nPrezzo\nFine");
}

// A4 is 210 x 297 mm, in twips about 11906 x 16838; the last argument chooses portrait (true) or
// landscape (false), which swaps the two sides.
TEST(PenlowRoutine, ImpostaPaginaA4)
{
    WpDocument a, b, c;
    EXPECT_TRUE(ImpostaPaginaA4(a, b, c, true));
    EXPECT_EQ(a.PageWidth(), 11906);
    EXPECT_EQ(a.PageHeight(), 16837);
    EXPECT_EQ(a.Language, 39);
    EXPECT_EQ(a.ViewMode, 1);
    EXPECT_EQ(c.Top, -5000);
    EXPECT_TRUE(b.FormatSelection);
    // One document may stand for all three parameters, as the composition test at the end also
    // does.
    EXPECT_TRUE(ImpostaPaginaA4(a, a, a, false));
    EXPECT_EQ(a.PageWidth(), 16837);
    EXPECT_EQ(a.PageHeight(), 11906);
}

// A 2 x 2 table after one line of text, with dialogs captured, so each test starts from cells
// without text or borders.
class CellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wp.setSelText(QStringLiteral("prima\r\n"));
        ASSERT_EQ(wp.TableInsert(2, 2, -1), 1);
    }
    // Row and column count from zero, as in Qt; side is 0 top, 1 right, 2 bottom, 3 left. The
    // width comes back in twips, the unit the routines are given.
    qreal border(int row, int column, int side) const
    {
        const QTextTableCellFormat f =
            tableOf(wp)->cellAt(row, column).format().toTableCellFormat();
        const qreal widths[] = {f.topBorder(), f.rightBorder(), f.bottomBorder(), f.leftBorder()};
        return richtext::unitsToTwips(wp.document(), widths[side]);
    }
    WpDocument wp;
    platform::ScriptedDialogService dialogs;
    // Declared after dialogs because members are built in this order and destroyed in reverse: the
    // scope needs the service alive at both ends.
    platform::ScopedDialogService scope{dialogs};
};

// A cell outside the table must be refused before anything is written: text and borders stay as
// they were and one error is shown per call.
TEST_F(CellTest, RowAndColumnErrorsWriteNothing)
{
    const QString before = wp.document()->toPlainText();
    // The arguments after the document are table, row, column, alignment, border mask, border
    // width and text; row 3 of 2 and then column 5 of 2 are out of range.
    ScriviCellaTabella(wp, 1, 3, 1, 0, 15, 10, QStringLiteral("x"));
    ScriviCellaTabella(wp, 1, 1, 5, 0, 15, 10, QStringLiteral("x"));
    EXPECT_EQ(wp.document()->toPlainText(), before);
    const auto messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(
        messages[0].message.text,
        "Errore di riga nella tabella 1:\r\nRighe presenti: 2\r\nTentativo inserimento riga n. 3.");
    EXPECT_EQ(messages[1].message.text, "Errore di colonna nella tabella 1:\r\nColonne presenti: "
                                        "2\r\nTentativo inserimento colonna n. 5.");
    EXPECT_EQ(messages[0].message.kind, platform::MessageKind::Error);
    EXPECT_EQ(border(0, 0, 0), 0);
}

// Alignment 1 is right and 2 is centre. The cell at (1, 1) for the routine is cellAt(0, 0) for Qt.
TEST_F(CellTest, PlainTextAlignmentsAndBorders)
{
    ScriviCellaTabella(wp, 1, 1, 1, 1, 5, 20, QStringLiteral("destra"));
    ScriviCellaTabella(wp, 1, 2, 2, 2, 15, 30, QStringLiteral("riga uno\r\nriga due"));
    EXPECT_EQ(cellText(wp, 1, 1), "destra");
    EXPECT_EQ(cellText(wp, 2, 2), "riga uno\r\nriga due");
    QTextTable *t = tableOf(wp);
    EXPECT_EQ(t->cellAt(0, 0).firstCursorPosition().blockFormat().alignment() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    // Alignment 2 centres every paragraph of the cell, written first.
    for (QTextBlock b = t->cellAt(1, 1).firstCursorPosition().block();
         b.isValid() && b.position() <= t->cellAt(1, 1).lastPosition(); b = b.next())
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter)
            << b.text().toStdString();
    // Mask 5: top and bottom only; 15: all four.
    EXPECT_EQ(border(0, 0, 0), 20);
    EXPECT_EQ(border(0, 0, 1), 0);
    EXPECT_EQ(border(0, 0, 2), 20);
    EXPECT_EQ(border(0, 0, 3), 0);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(border(1, 1, side), 30);
    // Writing a cell must not leave its text selected, or the next insertion could replace it.
    EXPECT_EQ(wp.SelLength(), 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// RTF passed as cell text is interpreted, not written literally. Its own bold has to survive while
// the alignment is applied, and must not leak into what is typed later.
TEST_F(CellTest, RtfTextKeepsItsFormatsAndTheAttributes)
{
    wp.setFontSize(9);
    wp.setFontName(QStringLiteral("Arial"));
    ScriviCellaTabella(wp, 1, 1, 2, 2, 0, 0, QStringLiteral("{\\rtf1 {\\b citt\\u224?} libera}"));
    // The attributes of before are back for the text that follows.
    EXPECT_EQ(wp.FontSize(), 9);
    EXPECT_FALSE(wp.FontBold());
    EXPECT_EQ(cellText(wp, 1, 2), "città libera");
    const QTextTableCell cell = tableOf(wp)->cellAt(0, 1);
    EXPECT_EQ(cell.firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    QTextCursor c = cell.firstCursorPosition();
    // charFormat reports the character before the cursor, so one step forward makes it read the
    // first letter, the "c" inside the bold group.
    c.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// Mask 8 draws the left side only, and the call covers each row of the column. A column the table
// does not have gives false.
TEST_F(CellTest, ColumnsWidthAndBorders)
{
    EXPECT_TRUE(ImpostaColonneTabella(wp, 1, 2, 4000, 8, 15));
    // Qt keeps the width in document units and counts from zero, so column 2 is constraint 1,
    // converted back to twips.
    EXPECT_EQ(richtext::unitsToTwips(wp.document(),
                                     tableOf(wp)->format().columnWidthConstraints()[1].rawValue()),
              4000);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(border(row, 1, 3), 15);
        EXPECT_EQ(border(row, 1, 0), 0);
    }
    // With mask 0 the width 99 is irrelevant: no border is drawn and the call still succeeds.
    EXPECT_TRUE(ImpostaColonneTabella(wp, 1, 1, -1, 0, 99));
    EXPECT_EQ(border(0, 0, 0), 0);
    EXPECT_FALSE(ImpostaColonneTabella(wp, 1, 3, 100, 0, 0));
}

// Text that is not RTF is refused with false and leaves the document empty, so a caller can fall
// back on plain insertion.
TEST(PenlowRoutine, InserisciRTFDocumentoOnlyForRtf)
{
    WpDocument wp;
    EXPECT_FALSE(InserisciRTFDocumento(wp, QStringLiteral("testo"), false));
    EXPECT_TRUE(wp.document()->isEmpty());
    EXPECT_TRUE(InserisciRTFDocumento(wp, QStringLiteral("{\\rtf1 Propriet\u00e0}"), false));
    EXPECT_EQ(wp.document()->toPlainText(), QStringLiteral("Propriet\u00e0"));
}

// A file name, whose extension selects the format, and the bytes the saved file has to begin with.
struct SaveCase {
    const char *name;
    QByteArray begins;
};

// GoogleTest finds this overload by the argument's type and prints the file name in place of a
// dump of the object's bytes.
void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.name;
}

// "a.HTM" gives "a_HTM": the file name, readable and stable.
std::string fileTestName(const char *file)
{
    std::string name(file);
    for (char &c : name) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, and they
        // must be unique: "a.b" and "a_b" would collide here.
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            c = '_';
    }
    return name;
}

class SalvaTest : public ::testing::TestWithParam<SaveCase>
{
};

// The extension is matched without regard to case, and a missing or unknown one falls back to the
// PNL format. Saving must also leave the cursor where it was, at 3.
TEST_P(SalvaTest, FormatByExtension)
{
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scope(dialogs);
    QTemporaryDir dir;
    WpDocument wp;
    wp.setPageMarginL(1000);
    wp.setSelText(QStringLiteral("Relazione tecnica"));
    wp.setSelStart(3);
    TPnlHeader header;
    const QString file = dir.filePath(QString::fromLatin1(GetParam().name));
    SalvaDocumentoWP(file, 0, nullptr, wp, false, header);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(header.Risultato, 0);
    EXPECT_EQ(wp.SelStart(), 3);
    const QByteArray bytes = fileBytes(file);
    EXPECT_TRUE(bytes.startsWith(GetParam().begins))
        << GetParam().name << ": " << bytes.left(40).toHex().toStdString();
}

// The last four bytes are the left margin of 1000 that FormatByExtension sets, stored low byte
// first (0x03E8); change the two together.
const QByteArray pnlStart = QByteArray::fromHex("bc0200000001") + QByteArray::fromHex("e8030000");

INSTANTIATE_TEST_SUITE_P(
    Extensions, SalvaTest,
    ::testing::Values(SaveCase{"a.rtf", "{\\rtf1"}, SaveCase{"a.HTM", "<!DOCTYPE"},
                      SaveCase{"a.html", "<!DOCTYPE"}, SaveCase{"a.TXT", "Relazione tecnica"},
                      SaveCase{"a.pdf", "%PDF-"}, SaveCase{"a.PNL", pnlStart},
                      SaveCase{"senza estensione", pnlStart}, SaveCase{"a.odt", pnlStart}),
    [](const auto &info) { return fileTestName(info.param.name); });

// Fixes the 32-byte header that precedes the RTF body. After six leading bytes come four-byte
// values, low byte first: margins left, top, right and bottom, then page height and width. The
// left margin 1134 is 0x046E, so it is stored as 6e040000.
TEST(PenlowRoutine, PnlHeaderLayout)
{
    QTemporaryDir dir;
    WpDocument wp;
    WpDocument other;
    ImpostaPaginaA4(wp, other, other, true);
    wp.setPageMarginL(1134);
    wp.setPageMarginT(1417);
    wp.setPageMarginR(850);
    wp.setPageMarginB(1000);
    wp.setSelText(QStringLiteral("corpo"));
    TPnlHeader header;
    const QString file = dir.filePath(QStringLiteral("DOCUMENTO.PNL"));
    SalvaDocumentoWP(file, 0, nullptr, wp, false, header);
    const QByteArray bytes = fileBytes(file);
    ASSERT_GE(bytes.size(), 40);
    EXPECT_EQ(bytes.left(32).toHex().toStdString(), "bc02000000016e040000890500005203000"
                                                    "0e8030000c5410000822e00000000");
    EXPECT_TRUE(bytes.mid(32).startsWith("{\\rtf1"));
    EXPECT_TRUE(bytes.mid(32).contains("corpo"));
    EXPECT_EQ(header.Firma, 700);
    EXPECT_EQ(header.AltezzaPagina, 16837);
    // The save fills in the caller's header, and encoding that again must give the bytes in the
    // file.
    EXPECT_EQ(PnlHeaderBytes(header), bytes.left(32));
}

TEST(PenlowRoutine, SaveFailureShowsTheErrorAndKeepsTheFlag)
{
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scope(dialogs);
    QTemporaryDir dir;
    WpDocument wp;
    wp.setSelText(QStringLiteral("x"));
    // The folder does not exist, so opening fails for a plain RTF as well as for a PNL with its
    // header. Messages of both rounds pile up in one service; the path in the text ties the last
    // one to its round.
    for (const char *name : {"manca/a.rtf", "manca/a.PNL"}) {
        TPnlHeader header;
        const QString file = dir.filePath(QString::fromLatin1(name));
        SalvaDocumentoWP(file, 0, nullptr, wp, false, header);
        EXPECT_EQ(header.Risultato, 1);
        ASSERT_FALSE(dialogs.messages().isEmpty());
        // The reason follows, in Italian, for the header as for the body.
        EXPECT_EQ(dialogs.messages().back().message.text,
                  QStringLiteral("Errore nel salvare il file ") + file +
                      QString::fromUtf8("\r\nfile o cartella inesistente"));
        EXPECT_EQ(dialogs.messages().back().message.kind, platform::MessageKind::Error);
    }
}

TEST(PenlowRoutine, DocThroughLibreOffice)
{
    // The conversion needs the external program, so without it the test is skipped, not failed.
    if (office::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scope(dialogs);
    QTemporaryDir dir;
    WpDocument wp;
    wp.setSelText(QStringLiteral("Relazione tecnica dell'immobile"));
    TPnlHeader header;
    const QString file = dir.filePath(QStringLiteral("relazione.DOC"));
    SalvaDocumentoWP(file, 0, nullptr, wp, false, header);
    EXPECT_EQ(header.Risultato, 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // A Word 97 document is an OLE compound file.
    EXPECT_TRUE(fileBytes(file).startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));
}

TEST(PenlowRoutine, DocWithoutLibreOfficeNamesIt)
{
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scope(dialogs);
    QTemporaryDir dir;
    WpDocument wp;
    wp.setSelText(QStringLiteral("Relazione"));
    TPnlHeader header;
    const QString file = dir.filePath(QStringLiteral("relazione.doc"));
    // With PATH reduced to the empty temporary directory the converter cannot be found there, even
    // on a machine that has it.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit());
    SalvaDocumentoWP(file, 0, nullptr, wp, false, header);
    // Put back before the first check, because a failed ASSERT leaves the function at once and
    // later tests in this process need the real PATH.
    qputenv("PATH", path);
    EXPECT_EQ(header.Risultato, 1);
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().back().message.text,
              QStringLiteral("Errore nel salvare il file ") + file + QStringLiteral("\r\n") +
                  office::missingOfficeMessage());
}

// Two full rounds of show, compose, save and close; nothing from the first may be left in the
// second.
TEST(PenlowRoutine, EveryCompositionStartsFromAnEmptyDocument)
{
    QTemporaryDir dir;
    for (int composition = 0; composition < 2; ++composition) {
        MostraProgressBar();
        ASSERT_NE(ProgressBarForm, nullptr);
        // The document belongs to the form and goes with it at ChiudiProgressBar, so the reference
        // is taken again in each round.
        WpDocument &wp = ProgressBarForm->TXTextControl;
        EXPECT_TRUE(wp.document()->isEmpty());
        EXPECT_EQ(wp.TableInsert(1, 1, -1), 1);
        ImpostaPaginaA4(wp, wp, wp, true);
        // The position is far beyond the end of the text, and the composition must still go
        // through to a successful save.
        InserisciTesto(wp, QStringLiteral("Composizione %1").arg(composition),
                       wp.textLength() + 10000);
        TPnlHeader header;
        SalvaDocumentoWP(dir.filePath(QStringLiteral("c%1.rtf").arg(composition)), 0,
                         ProgressBarForm, wp, false, header);
        EXPECT_EQ(header.Risultato, 0);
        ProgressBarForm->close();
        ChiudiProgressBar();
    }
}

} // namespace
