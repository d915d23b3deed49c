#pragma once
// Reading back what a PDF shows, through the poppler command-line tools.

#include <QImage>
#include <QString>
#include <QVector>

struct BboxWord {
    double xMin, yMin, xMax, yMax; // millimetres from the page's top left
    QString text;
};

// The words of one page (1-based) as pdftotext -bbox finds them.
QVector<BboxWord> bboxWords(const QString &pdf, int page);

// The words of a page joined by blanks, in the order pdftotext gives them.
QString pageText(const QString &pdf, int page);

// The first word equal to `text` followed by the given next words, or null.
const BboxWord *findWords(const QVector<BboxWord> &words, const QStringList &sequence);

// A page rendered by pdftoppm at the given resolution.
QImage renderPage(const QString &pdf, int page, int dpi);
