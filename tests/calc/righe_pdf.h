#pragma once
// A report read back from its PDF: per page, the texts that share a
// baseline joined by " | " from left to right, top to bottom, and where
// each text starts.

#include "platform/pdf/pdf_document.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <ostream>
#include <vector>

inline constexpr double kPuntoInMm = 25.4 / 72.0;

struct RigaPdf {
    double y; // baseline, millimetres from the top
    std::vector<pdf::TextRun> testi;
    QString testo() const
    {
        QStringList parti;
        for (const pdf::TextRun &t : testi)
            parti << t.text;
        return parti.join(QStringLiteral(" | "));
    }
};

inline std::vector<RigaPdf> righePagina(const pdf::PdfDocument &doc, int pagina)
{
    std::map<long, RigaPdf> righe;
    for (const pdf::TextRun &t : pdf::joinAdjacentRuns(doc.TextRuns(pagina))) {
        if (t.text.trimmed().isEmpty())
            continue;
        RigaPdf &riga = righe[std::lround(t.y * 4)];
        riga.y = t.y * kPuntoInMm;
        riga.testi.push_back(t);
    }
    std::vector<RigaPdf> risultato;
    for (auto &[chiave, riga] : righe) {
        std::sort(riga.testi.begin(), riga.testi.end(),
                  [](const auto &a, const auto &b) { return a.x < b.x; });
        risultato.push_back(riga);
    }
    return risultato;
}

inline QStringList testiPagina(const pdf::PdfDocument &doc, int pagina)
{
    QStringList testi;
    for (const RigaPdf &riga : righePagina(doc, pagina))
        testi << riga.testo();
    return testi;
}

inline QStringList testiDocumento(const pdf::PdfDocument &doc)
{
    QStringList testi;
    for (int pagina = 1; pagina <= doc.PageCount(); ++pagina)
        testi << testiPagina(doc, pagina);
    return testi;
}

// The text run that is exactly the given text, or null.
inline const pdf::TextRun *testoEsatto(const std::vector<RigaPdf> &righe, const QString &testo)
{
    for (const RigaPdf &riga : righe)
        for (const pdf::TextRun &t : riga.testi)
            if (t.text == testo)
                return &t;
    return nullptr;
}

// Texts shown as text in the failures of the tests.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
