#pragma once
// What the description texts share: a text composed either as plain text or
// as ready RTF, and the field values they read. In RTF every word and field
// value is escaped, so a "{" or "\" in a name cannot break the document the
// caller inserts the text into; control words are written only in RTF.

#include "platform/data/dataset.h"

#include <QString>

class TextOutput
{
public:
    explicit TextOutput(bool rich, QString start = {}) : fRich(rich), fText(std::move(start)) {}

    bool rich() const { return fRich; }
    bool isEmpty() const { return fText.isEmpty(); }
    const QString &text() const { return fText; }
    QString &text() { return fText; }

    // Words or a field value: escaped in RTF.
    TextOutput &operator<<(const QString &words);
    // RTF control words, written as they are; nothing in plain text.
    TextOutput &rtf(QLatin1StringView controlWords);
    // Words written only in plain text.
    TextOutput &plain(const QString &words);
    // Words followed by a field value, only when the value is not empty.
    TextOutput &ifSet(const QString &words, const QString &value);

private:
    bool fRich;
    QString fText;
};

inline const QString CRLF = QStringLiteral("\r\n");

// Words followed by a field value, only when the value is not empty.
void appendIfSet(QString &text, const QString &words, const QString &value);

// The text of a field of the current record; empty when the dataset has no
// such field.
QString fieldText(const TDataSet &dataSet, const QString &name);
// The date of a field; null when empty or absent.
QDate fieldDate(const TDataSet &dataSet, const QString &name);
// The exact value of a decimal field, times 10^4; 0 when empty or absent.
qint64 fieldUnits(const TDataSet &dataSet, const QString &name);
// An amount of decimal units with thousands points and two decimals:
// 123450000 gives "12.345,00".
QString amountText(qint64 units);
