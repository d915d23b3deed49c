/*
 * Draws lists of text runs as pages of a PDF, and reduces survey rows to single lines that a test
 * can compare as strings. A run becomes one text object at its own position, and its place in the
 * list decides its height on the page. The finished content streams go to writeSyntheticPdf in one
 * call, together with the two fonts beyond "/F1".
 */
#include "visura_sintetica.h"

#include "synthetic_pdf.h"

#include <sstream>

namespace
{

constexpr double kCorpo = 8;

// A bare parenthesis or backslash would end or alter the PDF literal, so "a(b" is written as
// "(a\(b)".
std::string pdfString(const std::string &bytes)
{
    std::string out = "(";
    for (const char c : bytes) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ")";
}

} // namespace

void ScriviVisuraPDF(const QString &path, const std::vector<std::vector<RunVisura>> &pagine)
{
    std::vector<SyntheticPage> pages;
    for (const auto &runs : pagine) {
        std::ostringstream content;
        // The first baseline sits 25 points below the top edge of 595. At 9 points a run, the 64th
        // lands at 570 - 63 * 9 = 3 and a 65th would fall below the page.
        double y = 570;
        for (const RunVisura &run : runs) {
            // The offset moves the text right by offset / 1000 of the size.
            const double x = run.x + run.offsetTJ / 1000 * kCorpo;
            // BT resets the text matrix, so Td counts from the page origin and runs don't add up
            // their positions.
            content << "BT " << run.font << ' ' << kCorpo << " Tf " << x << ' ' << y << " Td ";
            if (run.offsetTJ != 0)
                content << '[' << run.offsetTJ << ' ' << pdfString(run.testo) << "] TJ";
            else
                content << pdfString(run.testo) << " Tj";
            content << " ET\n";
            y -= 9;
        }
        SyntheticPage page(content.str());
        page.mediaBox = {0, 0, 842, 595};
        pages.push_back(page);
    }
    // A Type 1 font in MacRoman, and one that keeps its program's own
    // encoding (Symbol's: "a" draws alpha).
    writeSyntheticPdf(
        path, pages,
        {{"/F3", "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding "
                 "/MacRomanEncoding >>"},
         {"/F4", "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>"}});
}

std::vector<RunVisura> RunIntestati(const std::vector<IntestatoVisura> &intestati)
{
    std::vector<RunVisura> runs;
    for (const IntestatoVisura &i : intestati) {
        runs.push_back({60, i.riga});
        if (!i.codice.empty())
            runs.push_back({420, i.codice});
    }
    return runs;
}

namespace
{

std::string importo(const std::optional<double> &v)
{
    return v ? QString::number(*v, 'f', 2).toStdString() : "-";
}

} // namespace

std::string RiassuntoRigaVisura(const RigaVisura &r)
{
    // An absent value gives "-", while a stored 0 stays "0".
    const QString graffato = r.GRAFFATO ? QString::number(*r.GRAFFATO) : QStringLiteral("-");
    return QStringList{r.CATASTO,    r.COMUNE, r.SEZIONE,     r.FOGLIO, r.MAPPALE,
                       r.SUB,        r.ZONA,   r.CATEGORIA,   r.CLASSE, r.CONSISTENZA,
                       r.UBICAZIONE, graffato, r.OSSERVAZIONI}
               .join(u'|')
               .toStdString() +
           "|" + importo(r.RENDITA) + "|" + importo(r.RAL);
}
