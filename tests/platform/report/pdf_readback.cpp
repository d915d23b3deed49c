/*
 * Runs the poppler tools as child processes and turns their output into positioned words or an
 * image. The page text is built from the same word list that carries the positions, and findWords
 * returns a pointer into the vector it was given, so that vector must outlive the result.
 */
#include "pdf_readback.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

namespace
{

// Blocks for up to 60 seconds and passes on standard output alone. A tool that cannot start yields
// an empty array, which callers see as no words or a null image.
QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

} // namespace

QVector<BboxWord> bboxWords(const QString &pdf, int page)
{
    const QString html = QString::fromUtf8(
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")}));
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QVector<BboxWord> words;
    // pdftotext reports points, 72 to the inch, so 72 becomes 25.4 mm.
    constexpr double mm = 25.4 / 72;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The captured word is still escaped markup; the document turns &amp;amp; back into &amp;.
        QTextDocument unescape;
        unescape.setHtml(m.captured(5));
        words.push_back({m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm,
                         m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm,
                         unescape.toPlainText()});
    }
    return words;
}

QString pageText(const QString &pdf, int page)
{
    QStringList texts;
    for (const auto &w : bboxWords(pdf, page))
        texts << w.text;
    return texts.join(u' ');
}

const BboxWord *findWords(const QVector<BboxWord> &words, const QStringList &sequence)
{
    for (int i = 0; i + sequence.size() <= words.size(); ++i) {
        bool all = true;
        for (int k = 0; k < sequence.size() && all; ++k)
            all = words[i + k].text == sequence[k];
        if (all)
            return &words[i];
    }
    return nullptr;
}

QImage renderPage(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
         QString::number(page), QStringLiteral("-l"), QString::number(page),
         QStringLiteral("-singlefile"), pdf, stem});
    // -singlefile keeps the page number out of the name. The image must load before dir deletes
    // the file.
    return QImage(stem + QStringLiteral(".png"));
}
