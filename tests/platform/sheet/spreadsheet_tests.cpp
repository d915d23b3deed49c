#include "xlsx_readback.h"

#include "platform/sheet/spreadsheet.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sheet;

TEST(Formula, ComputesWhatTheExportsWrite)
{
    TSheet s;
    s.SetNumber(0, 0, 2);   // A1
    s.SetNumber(1, 0, 3.5); // A2
    s.SetText(2, 0, QStringLiteral("nota"));
    s.SetNumber(0, 1, 10);                             // B1
    s.SetFormula(3, 0, QStringLiteral("=SUM(A1:A3)")); // A4 = 5.5
    struct Case {
        const char *formula;
        std::optional<double> value;
    } cases[] = {
        {"=A1+B1*2", 22},
        {"(A1+B1)*2", 24},
        {"=-A2+$B$1", 6.5},
        {"SUM(A1:B2;4)", 19.5},
        {"=SUM(A1,A2)", 5.5},
        {"MAX(A1:A2)-MIN(A1:A2)", 1.5},
        {"AVERAGE(A1:A2)", 2.75},
        {"A4/2", 2.75},
        {"A3+1", 1},
        {"A1/0", std::nullopt},
        {"VLOOKUP(A1)", std::nullopt},
        {"A1+", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(evaluateFormula(s, QString::fromUtf8(c.formula)), c.value) << c.formula;
}

TEST(SpreadSheet, SavedFileKeepsMergesFormatsFormulasAndWidths)
{
    TSpreadSheet book;
    TSheet &s = book.Sheet(0);
    s.Caption = QStringLiteral("Calcolo imposte");
    s.DefaultStyle.fontName = QStringLiteral("Arial");
    s.DefaultStyle.fontSize = 8;
    s.SetText(0, 0, QStringLiteral("Riepilogo è"));
    s.AddMergedCells({0, 0, 0, 13});
    s.SetValueText(1, 0, QStringLiteral("1.234,56"));
    s.CreateCell(1, 0).style = withFormatCode(s.CreateCell(1, 0).style, 102);
    s.SetValueText(1, 1, QStringLiteral("10,5"));
    s.CreateCell(1, 1).style = withFormatCode(s.CreateCell(1, 1).style, 103);
    s.SetValueText(1, 2, QStringLiteral("=A2+B2"));
    s.CreateCell(1, 2).style.bold = true;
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
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<f>A2+B2</f><v>1245.06</v>")))
        << sheet1.toStdString();
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<v>1234.56</v>")));
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<f>SUM(A2,B2)*0.5</f><v>622.53</v>")))
        << sheet1.toStdString();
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

    EXPECT_THROW(book.SaveToFile(dir.filePath(QStringLiteral("no/such/dir/x.xlsx"))), ESheetError);
}
