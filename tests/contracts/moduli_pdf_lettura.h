#pragma once
// Reading a filled tax form back: the records of its positions table, the
// words `pdftotext -bbox` finds on its pages, the boxes' own text runs and
// its document information.

#include "platform/data/client_dataset.h"
#include "platform/pdf/pdf_document.h"

#include <qpdf/QPDF.hh>

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

inline constexpr double kMmPerPoint = 25.4 / 72;

struct Record {
    double riga, colonna, dim;
};

// The positions of a table in their order; with nPagina, those of one
// template page of a table that keeps several.
inline std::vector<Record> posizioniTabella(const QString &cFile, int nPagina = 0)
{
    TClientDataSet t;
    t.LoadFromFile(cFile);
    std::vector<Record> out;
    for (t.First(); !t.Eof(); t.Next())
        if (nPagina == 0 || t.FieldByName(QStringLiteral("PAGINA"))->AsInteger() == nPagina)
            out.push_back({t.FieldByName(QStringLiteral("RIGA"))->AsFloat(),
                           t.FieldByName(QStringLiteral("COLONNA"))->AsFloat(),
                           t.FieldByName(QStringLiteral("DIM"))->AsFloat()});
    return out;
}

// Where the filler may draw a record's text: its span, and around its row
// a band as high as any box.
inline QRectF spazioDi(const Record &r)
{
    return QRectF(r.colonna - 0.2, r.riga - 3, r.dim + 0.4, 6);
}

// A word of `pdftotext -bbox`, in millimetres.
struct Parola {
    int pagina;
    QRectF box;
    QString testo;
};

inline std::vector<Parola> parole(const QString &file)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(60000));
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression parola(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Parola> out;
    int pagina = 0;
    for (auto it = parola.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++pagina;
            continue;
        }
        const auto mm = [&m](int i) { return m.captured(i).toDouble() * kMmPerPoint; };
        out.push_back(
            {pagina, QRectF(QPointF(mm(1), mm(2)), QPointF(mm(3), mm(4))), m.captured(5)});
    }
    return out;
}

// Every word of the value stands inside the box on that page.
inline bool paroleNelRiquadro(const std::vector<Parola> &testi, int nPagina, const QString &cValore,
                              const QRectF &box)
{
    for (const QString &w : cValore.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool dentro = false;
        for (const Parola &p : testi)
            dentro = dentro || (p.pagina == nPagina && p.testo == w &&
                                box.adjusted(0, -0.5, 0, 0.5).contains(p.box));
        if (!dentro)
            return false;
    }
    return true;
}

// The joined text runs of a page in the boxes' font.
inline std::vector<pdf::TextRun> testiDelleCaselle(pdf::PdfDocument &doc, int nPagina)
{
    std::vector<pdf::TextRun> runs;
    for (auto &r : pdf::joinAdjacentRuns(doc.TextRuns(nPagina)))
        if (r.font.contains(QStringLiteral("LiberationMono")))
            runs.push_back(r);
    return runs;
}

// A run with exactly this text inside the box.
inline bool testoNelRiquadro(const std::vector<pdf::TextRun> &runs, const QString &cValore,
                             const QRectF &box)
{
    for (const auto &run : runs) {
        const QRectF testo(run.x * kMmPerPoint, run.y * kMmPerPoint - 2, run.advance * kMmPerPoint,
                           2);
        if (run.text == cValore && box.contains(testo))
            return true;
    }
    return false;
}

inline QString info(QPDF &pdf, const char *key)
{
    return QString::fromStdString(pdf.getTrailer().getKey("/Info").getKey(key).getUTF8Value());
}
