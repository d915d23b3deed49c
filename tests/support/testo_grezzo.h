#pragma once
// The text of a document as toPlainText gives it, but with its non-breaking
// spaces kept: a print that joins "€" to its amount is checked as written.

#include <QTextDocument>

inline QString testoGrezzo(const QTextDocument &documento)
{
    QString testo = documento.toRawText();
    for (const QChar separatore : {QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator),
                                   QChar(0xfdd0), QChar(0xfdd1)})
        testo.replace(separatore, u'\n');
    return testo;
}
