#pragma once
// The XML parts of a saved .xlsx file, read back with unzip.

#include <QList>
#include <QString>

QString xlsxPart(const QString &xlsx, const QString &part);

// One cell of a saved sheet as a spreadsheet reads it: its stored value
// (a shared string's own text), whether it is a number (no type, or t="n"), and the number format code
// of its style (empty for the general format or a built-in one, whose id
// is then in builtinFormat).
struct XlsxCell {
    bool found = false;
    bool number = false;
    QString value;
    QString formatCode;
    int builtinFormat = 0;
};
XlsxCell xlsxCell(const QString &xlsx, int sheet, const QString &reference);

// A number cell of a sheet (counted from 1) as LibreOffice Calc reads the workbook:
// its value type ("float", "currency", ...), its value and its number format
// written back as a format code ("€ #,##0.00").
struct CalcNumber {
    QString valueType;
    QString value;
    QString format;
};
// The number cells in reading order; false with the reason when LibreOffice
// cannot convert the workbook.
bool calcNumbers(const QString &xlsx, int sheet, QList<CalcNumber> &numbers, QString *error);
