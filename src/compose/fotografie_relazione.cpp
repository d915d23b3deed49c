/*
 * Builds a PDF of a chapter's photographs, each framed with a caption, full page or two to a page.
 * The photos are first loaded and numbered, which settles who goes on top and who below; the
 * report's print callback then walks them in order, choosing orientation and page breaks from that
 * numbering. The caller gets the file name, or an empty text when no photo could be loaded, and a
 * flag telling that page one was left blank.
 */
#include "compose/fotografie_relazione.h"

#include "common/immagini.h"
#include "common/report_helpers.h"
#include "platform/report/report_system.h"
#include "practice/attachments/allegati.h"

#include <QImage>

#include <vector>

using report::Orientation;
using report::TBaseReport;

namespace
{

constexpr int kRigheDidascalia = 3;
constexpr double kAltezzaMezzaPagina = 115, kMaxLarghezzaMezza = 150, kMaxAltezzaMezza = 100;
constexpr double kInterlineaDidascalia = 4;

// Full-page photos keep nProgressivo at 0.
struct Fotografia {
    QString cDidascalia;
    QImage immagine;
    bool lPaginaIntera = false;
    int nProgressivo = 0; // the half-page photos' places: odd on top, even below
};

std::vector<Fotografia> fotografie(const CapitoloAllegati &capitolo, const QString &cCartella)
{
    std::vector<Fotografia> foto;
    int nContatore = 1;
    for (qsizetype i = 0; i < capitolo.slCodAllegati.size(); ++i) {
        // The number of the photo is what follows the first five characters of the code: "ABCDE12"
        // gives 12. A photo without a file or that does not load is left out and takes no place in
        // the numbering.
        const QString cFile = FileFotografia(cCartella, capitolo.slCodAllegati[i].mid(5).toInt());
        QImage immagine;
        if (cFile.isEmpty() || !immagine.load(cFile))
            continue;
        // value() gives an empty text past the end of a list, so a missing flag means half page
        // and a missing description an empty caption.
        Fotografia f{capitolo.slDescFotografie.value(i), immagine,
                     capitolo.slPaginaIntera.value(i) == u'1'};
        // For half, full, half the first photo takes 1, the full page moves the counter from 2 to
        // 3, and the last takes 3: odd, so on top of a new page.
        if (!f.lPaginaIntera)
            f.nProgressivo = nContatore++;
        else if (nContatore % 2 == 0)
            ++nContatore; // the next half-page photo starts a page
        foto.push_back(std::move(f));
    }
    return foto;
}

// The photo centred in the box, within the maxima and never enlarged.
void stampaFoto(TBaseReport &report, const QImage &immagine, const QRectF &box, double nMaxL,
                double nMaxA)
{
    // Pixels are taken as page units, and only the proportions matter once the photo is reduced. A
    // 3000 by 2000 photo in a half-page box 180 by 115 becomes 150 by 100, with 15 free at each
    // side and 7.5 above and below.
    double nL = immagine.width(), nA = immagine.height();
    AdattaProporzioni(nL, nA, std::min(nMaxL, box.width()), std::min(nMaxA, box.height()));
    const double x = box.left() + (box.width() - nL) / 2, y = box.top() + (box.height() - nA) / 2;
    report.PrintBitmapRect(x, y, x + nL, y + nA, immagine);
}

// Three lines at most, the third ending in " ..." when more would follow.
void stampaDidascalia(TBaseReport &report, const QString &cTesto, double nArea, double nY)
{
    const auto righe = report::wrapText(
        cTesto, 0, nArea, [&report](QStringView t) { return report.TextWidth(t.toString()); });
    const double nSinistra = report.LeftMargin(), nDestra = nSinistra + nArea;
    for (int k = 0; k < int(righe.size()) && k < kRigheDidascalia; ++k) {
        QString cRiga = cTesto.mid(righe[size_t(k)].start, righe[size_t(k)].length).trimmed();
        // Four characters are cut to make room for the four of " ...", so the line keeps about its
        // width.
        if (k == kRigheDidascalia - 1 && int(righe.size()) > kRigheDidascalia)
            cRiga = cRiga.left(cRiga.size() - 4) + QStringLiteral(" ...");
        StampaTestoColonna(report, cRiga, 2, nSinistra, nDestra, nY + k * kInterlineaDidascalia,
                           false, true);
    }
}

void stampaPagine(TBaseReport &report, const std::vector<Fotografia> &foto, bool &lDeletePageOne)
{
    const double nLM = report.LeftMargin(), nTM = report.TopMargin();
    for (size_t i = 0; i < foto.size(); ++i) {
        const Fotografia &f = foto[i];
        const bool lPrima = i == 0;
        const bool lOrizzontale = report.PageOrientations().back() == Orientation::Landscape;
        if (f.lPaginaIntera) {
            const bool lPanorama = f.immagine.height() < f.immagine.width();
            // The orientation is set before NewPage so that the new page takes it. A landscape
            // photo in first place also needs a new page, since page one is already open; that
            // page stays empty and is reported through lDeletePageOne. A square photo counts as
            // portrait.
            report.SetOrientation(lPanorama ? Orientation::Landscape : Orientation::Portrait);
            if (lPanorama || !lPrima)
                report.NewPage();
            if (lPanorama && lPrima)
                lDeletePageOne = true;
            // Measured after the page break, because width and height change with the orientation.
            const double nArea = report.PageWidth() - nLM - report.RightMargin();
            const double nAreaV = report.PageHeight() - nTM - report.BottomMargin();
            stampaFoto(report, f.immagine, QRectF(nLM + 5, nTM + 5, nArea - 10, nAreaV - 30),
                       f.immagine.width(), f.immagine.height());
            report.Rectangle(nLM, nTM, nLM + nArea, nTM + nAreaV - 20);
            stampaDidascalia(report, f.cDidascalia, nArea, nTM + nAreaV - 15);
            continue;
        }
        report.SetOrientation(Orientation::Portrait);
        const bool lSopra = f.nProgressivo % 2 == 1;
        // An upper photo opens a page unless it is the very first and page one is still free; a
        // lower one joins the photo above it.
        if (lSopra && (f.nProgressivo > 1 || lOrizzontale || !lPrima))
            report.NewPage();
        const double nArea = report.PageWidth() - nLM - report.RightMargin();
        const double nAreaV = report.PageHeight() - nTM - report.BottomMargin();
        // On a page 297 high with margins of 15 the frames run from 15 to 130 and from 152 to 267.
        // The captions start at 136 and 273, and their three lines, 4 apart, end before the next
        // frame or margin.
        const double nY = lSopra ? nTM : 2 * nTM + nAreaV / 2 - 11.5;
        stampaFoto(report, f.immagine, QRectF(nLM, nY, nArea, kAltezzaMezzaPagina),
                   kMaxLarghezzaMezza, kMaxAltezzaMezza);
        report.Rectangle(nLM, nY, nLM + nArea, nY + kAltezzaMezzaPagina);
        stampaDidascalia(report, f.cDidascalia, nArea, nY + 121);
    }
}

} // namespace

QString StampaDocumentazioneFotografica(const CapitoloAllegati &capitolo, const QString &cCartella,
                                        const QString &cFile, const QString &cFontName,
                                        bool &lDeletePageOne)
{
    // Reset first, then set while the pages are drawn, so it can be read only after the call
    // returns.
    lDeletePageOne = false;
    const std::vector<Fotografia> foto = fotografie(capitolo, cCartella);
    if (foto.empty())
        return {};
    report::TRvSystem rv;
    rv.info.creator = QStringLiteral("Lantica");
    rv.info.title = QStringLiteral("Documentazione fotografica");
    rv.info.author = QStringLiteral("Morvel");
    rv.info.producer = QStringLiteral("Morvel");
    // The font is set before printing because the captions are wrapped by measuring their text in
    // it.
    rv.BeforePrint = [&](TBaseReport &r) { r.SetFont(cFontName, 10); };
    rv.OnPrint = [&](TBaseReport &r) { stampaPagine(r, foto, lDeletePageOne); };
    rv.Execute(cFile);
    return cFile;
}
