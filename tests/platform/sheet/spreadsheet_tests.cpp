/*
 * Checks the values computed for formulas and the .xlsx files that books are saved to. The first
 * test runs evaluateFormula over a small sheet, where an empty optional means that nothing could
 * be computed. The saving tests fill a TSpreadSheet, write it to a temporary folder and look for
 * exact XML fragments with xlsxPart. The last one also has LibreOffice turn the saved file into
 * CSV, so that the cached values are held against what a spreadsheet program shows.
 */
#include "xlsx_readback.h"

#include "platform/office/office_converter.h"
#include "platform/sheet/spreadsheet.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sheet;

namespace
{

// The helpers return optionals so that a table row can hold a value, an error code or
// std::nullopt, and be compared directly with the evaluator's result.
std::optional<FormulaValue> num(double v)
{
    return FormulaValue{FormulaValue::Number, v, {}};
}

std::optional<FormulaValue> text(const char *t)
{
    return FormulaValue{FormulaValue::Text, 0, QString::fromUtf8(t)};
}

std::optional<FormulaValue> err(const char *code)
{
    return FormulaValue{FormulaValue::Error, 0, QString::fromLatin1(code)};
}

} // namespace

TEST(Formula, ComputesWhatTheExportsWrite)
{
    // Indices count from 0 with the row first: (0, 1) is B1 and (1, 0) is A2.
    TSheet s;
    s.SetNumber(0, 0, 2);   // A1
    s.SetNumber(1, 0, 3.5); // A2
    s.SetText(2, 0, QStringLiteral("nota"));
    s.SetNumber(0, 1, 10);                             // B1
    s.SetFormula(3, 0, QStringLiteral("=SUM(A1:A3)")); // A4 = 5.5
    // A5 must follow B6 although B6 comes later: 4*2 = 8, so A5+1 gives 9 in the table below.
    s.SetFormula(4, 0, QStringLiteral("=B6*2"));       // A5, before B6 is written
    s.SetNumber(5, 1, 4);                              // B6
    // The circle has to end with no value and not in endless recursion.
    s.SetFormula(0, 2, QStringLiteral("=C2+1"));       // C1 and C2 refer to each other
    s.SetFormula(1, 2, QStringLiteral("=C1+1"));
    s.SetFormula(2, 2, QStringLiteral("=1/0")); // C3
    // A text that looks like a number. C4+1 is expected to give nothing, while A3+1, with a plain
    // word, gives #VALUE!.
    s.SetText(3, 2, QStringLiteral("12"));      // C4
    // Some rows worked out: SUM(A1:B2;4) is 2+3.5+10+4 = 19.5 with B2 empty; AVERAGE(A1:A3) is
    // 5.5/2 = 2.75, where the text taken as 0 would give 1.83. ROUND takes halves away from zero,
    // so -2.5 gives -3, and 2.675 gives 2.68 although its double lies slightly below. Minus two
    // digits round to hundreds: 1234.5 gives 1200. Both ";" and "," separate arguments.
    struct Case {
        const char *formula;
        // An error code is a computed result and passes through further arithmetic, as in C3*2.
        // nullopt is for what the evaluator gives up on, such as an unknown function, another
        // sheet or a missing operand.
        std::optional<FormulaValue> value;
    } cases[] = {
        {"=A1+B1*2", num(22)},
        {"(A1+B1)*2", num(24)},
        {"=-A2+$B$1", num(6.5)},
        {"SUM(A1:B2;4)", num(19.5)},
        {"=SUM(A1,A2)", num(5.5)},
        {"MAX(A1:A2)-MIN(A1:A2)", num(1.5)},
        // Texts and empty cells of a range are left out, not taken as 0.
        {"AVERAGE(A1:A3)", num(2.75)},
        {"MIN(A2:A3;A9)", num(3.5)},
        {"A4/2", num(2.75)},
        {"A5+1", num(9)},
        {"A9", num(0)},
        {"ROUND(2.675;2)", num(2.68)},
        {"ROUND(-2.5,0)", num(-3)},
        {"ROUND(1234.5;-2)", num(1200)},
        {"ROUND(A2*B1/3;1)", num(11.7)},
        {"ABS(-A1)", num(2)},
        {"A3", text("nota")},
        {"\"Totale: \"&A1", text("Totale: 2")},
        {"\"a\"\"b\"", text("a\"b")},
        {"A1/0", err("#DIV/0!")},
        {"A3+1", err("#VALUE!")},
        {"C3*2", err("#DIV/0!")},
        {"SUM(A1;C3)", err("#DIV/0!")},
        {"AVERAGE(B20:B22)", err("#DIV/0!")},
        {"ROUND(A3;1)", err("#VALUE!")},
        // What it cannot compute gives nothing.
        {"C1", std::nullopt},
        {"A2&\"x\"", std::nullopt},
        {"\"x\"&A9", std::nullopt},
        {"VLOOKUP(A1)", std::nullopt},
        {"SQRT(A1)", std::nullopt},
        {"Foglio2!A1", std::nullopt},
        {"A1^2", std::nullopt},
        {"C4+1", std::nullopt},
        {"A1>1", std::nullopt},
        {"A1+", std::nullopt},
        {"ROUND(A1)", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(evaluateFormula(s, QString::fromUtf8(c.formula)), c.value) << c.formula;
}

TEST(SpreadSheet, SheetReferencesOutliveNewSheets)
{
    TSpreadSheet book;
    // Both references are taken before 37 more sheets are added. Storage that moved its elements
    // while growing would leave them dangling, so the addresses are compared afterwards.
    TSheet &first = book.Sheet(0);
    TSheet &third = book.Sheet(2);
    for (int i = 3; i < 40; ++i)
        book.Sheet(i).SetNumber(0, 0, i);
    EXPECT_EQ(&first, &book.Sheet(0));
    EXPECT_EQ(&third, &book.Sheet(2));
    // Asking for a sheet past the end creates it, so index 39 leaves 40 sheets.
    EXPECT_EQ(book.SheetCount(), 40);
}

TEST(SpreadSheet, SavedFileKeepsMergesFormatsFormulasAndWidths)
{
    TSpreadSheet book;
    TSheet &s = book.Sheet(0);
    s.Caption = QStringLiteral("Calcolo imposte");
    s.DefaultStyle.fontName = QStringLiteral("Arial");
    s.DefaultStyle.fontSize = 8;
    s.SetText(0, 0, QStringLiteral("Riepilogo è"));
    // Row 0, columns 0 to 13; column 13 is the fourteenth letter, hence A1:N1 in the file.
    s.AddMergedCells({0, 0, 0, 13});
    // SetValueText decides the kind from the text: "1.234,56" becomes the number 1234.56, a
    // leading "=" makes a formula, and "Via Roma, 5" stays text despite its comma and digit.
    s.SetValueText(1, 0, QStringLiteral("1.234,56"));
    // CreateCell on a cell that exists must hand back that cell with its value, since 1234.56 is
    // still expected in the file after the style is set.
    s.CreateCell(1, 0).style = withFormatCode(s.CreateCell(1, 0).style, 102);
    s.SetValueText(1, 1, QStringLiteral("10,5"));
    s.CreateCell(1, 1).style = withFormatCode(s.CreateCell(1, 1).style, 103);
    s.SetValueText(1, 2, QStringLiteral("=A2+B2"));
    s.CreateCell(1, 2).style.bold = true;
    // Colours are given as RRGGBB; the file puts an opaque FF in front, so this one is looked for
    // as FFFFFF00.
    s.CreateCell(1, 2).style.background = 0xFFFF00;
    s.CreateCell(1, 2).style.borderTop = 1;
    s.CreateCell(1, 3).style.wrap = true;
    s.CreateCell(1, 3).style.vAlign = VAlign::Center;
    s.CreateCell(1, 3).style.fontColour = 0x0000FF;
    s.SetValueText(1, 3, QStringLiteral("Via Roma, 5"));
    // A formula typed in Italian form: ";" between arguments, "," as the
    // decimal mark.
    s.SetValueText(1, 4, QStringLiteral("=SUM(A2;B2)*0,5"));
    s.SetColumnWidthPixels(0, 75);
    book.Sheet(1).SetNumber(0, 0, 1);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("CALCOLO IMPOSTE.XLSX"));
    book.SaveToFile(file);

    const QString sheet1 = xlsxPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<mergeCell ref=\"A1:N1\"/>")));
    // The cached value stands beside the formula: 1234.56 + 10.5 = 1245.06. The next formula
    // halves that sum to 622.53 and is stored with "," between arguments and "." as the decimal
    // mark.
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<f>A2+B2</f><v>1245.06</v>")))
        << sheet1.toStdString();
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<v>1234.56</v>")));
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<f>SUM(A2,B2)*0.5</f><v>622.53</v>")))
        << sheet1.toStdString();
    // 75 pixels come to about 10 character widths; the number may be written with or without
    // decimals.
    EXPECT_TRUE(sheet1.contains(QStringLiteral("width=\"10.")) ||
                sheet1.contains(QStringLiteral("width=\"10\"")));
    const QString styles = xlsxPart(file, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,###0.000\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("numFmtId=\"4\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<name val=\"Arial\"/>")));
    EXPECT_TRUE(styles.contains(QStringLiteral("FFFFFF00")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<b/>")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<top style=\"thin\">")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<color rgb=\"FF0000FF\"/>")));
    EXPECT_TRUE(styles.contains(QStringLiteral("vertical=\"center\" wrapText=\"1\"")))
        << styles.toStdString();
    EXPECT_TRUE(xlsxPart(file, QStringLiteral("xl/sharedStrings.xml"))
                    .contains(QStringLiteral("Riepilogo è")));
    EXPECT_TRUE(xlsxPart(file, QStringLiteral("xl/sharedStrings.xml"))
                    .contains(QStringLiteral("Via Roma, 5")));
    EXPECT_TRUE(xlsxPart(file, QStringLiteral("xl/workbook.xml"))
                    .contains(QStringLiteral("name=\"Calcolo imposte\"")));
    EXPECT_FALSE(xlsxPart(file, QStringLiteral("xl/worksheets/sheet2.xml")).isEmpty());

    // A folder that does not exist must raise ESheetError, so that a failed save is not taken for
    // a good one.
    EXPECT_THROW(book.SaveToFile(dir.filePath(QStringLiteral("no/such/dir/x.xlsx"))), ESheetError);
}

TEST(SpreadSheet, CachedValuesReadBackAsLibreOfficeShowsThem)
{
    if (office::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/install-deps installs it)";
    TSpreadSheet book;
    TSheet &s = book.Sheet(0);
    // Formulas first, the cells they add up after them.
    s.SetValueText(0, 0, QStringLiteral("=SUM(B1:B3)"));
    // B4 is 10, so 10/3 rounds to 3.33.
    s.SetValueText(1, 0, QStringLiteral("=ROUND(B4/3;2)"));
    s.SetValueText(2, 0, QStringLiteral("=B1/0"));
    s.SetValueText(3, 0, QStringLiteral("=\"Totale \"&B2"));
    s.SetValueText(4, 0, QStringLiteral("=SQRT(B2*8)")); // not computed here
    // Builds on another formula: A1 is 1.5+2+3.5 = 7, so this cell shows 14.
    s.SetValueText(5, 0, QStringLiteral("=A1*2"));
    s.SetNumber(0, 1, 1.5);
    s.SetNumber(1, 1, 2);
    s.SetNumber(2, 1, 3.5);
    s.SetNumber(3, 1, 10);
    book.Sheet(1).SetFormula(0, 0, QStringLiteral("=1/0"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("riepilogo.xlsx"));
    book.SaveToFile(file);

    // An error value, a text, and no value at all.
    const QString sheet1 = xlsxPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The t attribute gives the kind of cached value: "e" for an error, "str" for a text. In the
    // A5 pattern [^>t]* allows no t attribute, and </f></c> leaves no room for a <v>.
    for (const char *cell : {R"(<c r="A3"[^>]* t="e"><f>B1/0</f><v>#DIV/0!</v></c>)",
                             R"(<c r="A4"[^>]* t="str"><f>"Totale "&amp;B2</f><v>Totale 2</v></c>)",
                             R"(<c r="A5"[^>t]*><f>SQRT\(B2\*8\)</f></c>)"})
        EXPECT_TRUE(sheet1.contains(QRegularExpression(QString::fromUtf8(cell))))
            << cell << "\n"
            << sheet1.toStdString();
    EXPECT_TRUE(
        xlsxPart(file, QStringLiteral("xl/worksheets/sheet2.xml"))
            .contains(QRegularExpression(QStringLiteral(R"( t="e"><f>1/0</f><v>#DIV/0!</v>)"))));
    // Asks the program that opens the file to recalculate all formulas, which is how A5 gets a
    // value.
    EXPECT_TRUE(xlsxPart(file, QStringLiteral("xl/workbook.xml"))
                    .contains(QStringLiteral("fullCalcOnLoad=\"1\"")));

    // LibreOffice shows the values the file carries and computes the one
    // it does not.
    const QString csv = dir.filePath(QStringLiteral("riepilogo.csv"));
    QString error;
    ASSERT_TRUE(office::convertDocument(file, csv, &error)) << error.toStdString();
    QFile in(csv);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // One line per row, column A then B. A5 is the square root of 2*8, so 4; rows 5 and 6 end in a
    // comma because B5 and B6 are empty. Only the first sheet reaches the CSV.
    EXPECT_EQ(QString::fromUtf8(in.readAll())
                  .split(QRegularExpression(QStringLiteral("\\r?\\n")), Qt::SkipEmptyParts),
              QStringList({QStringLiteral("7,1.5"), QStringLiteral("3.33,2"),
                           QStringLiteral("#DIV/0!,3.5"), QStringLiteral("Totale 2,10"),
                           QStringLiteral("4,"), QStringLiteral("14,")}));
}
