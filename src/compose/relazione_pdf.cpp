/*
 * Draws the model's PDF blocks in order with one visitor, each block starting at the report's
 * current line. Tables replace the report's tab stops with their own columns and put the
 * full-width set back afterwards, since the other blocks count on finding it. Bold and underline
 * are likewise switched off by the block that set them.
 */
#include "compose/relazione_pdf.h"

#include "common/paragrafi_documento.h"
#include "compose/stampa_file_rtf.h"
#include "platform/image/bitmap.h"

using report::Justify;
using report::TBaseReport;

namespace
{

// Justified cells are set to the left, like the left-aligned ones.
Justify giustificazione(Allineamento a)
{
    switch (a) {
    case Allineamento::Destra:
        return Justify::Right;
    case Allineamento::Centro:
        return Justify::Center;
    case Allineamento::Sinistra:
    case Allineamento::Giustificato:
        break;
    }
    return Justify::Left;
}

void righeVuote(TBaseReport &report, int nRighe)
{
    for (int i = 0; i < nRighe; ++i)
        report.NewLine();
}

struct DisegnoPDF {
    TBaseReport &report;
    CorniceRelazione &cornice;
    bool lPrimoTitolo = true;

    // A break on a page whose body has nothing yet (the line before filled
    // the page and began this one) would leave it blank.
    void nuovaPagina()
    {
        // The small tolerance keeps a rounding difference in the line position from counting as
        // content on the page.
        if (report.LineTop() > InizioCorpoPagina(report) + 1e-6)
            report.NewPage();
    }
    void operator()(const TitoloRelazione &t)
    {
        if (t.lNuovaPagina)
            nuovaPagina();
        // True for the first heading drawn, for one that asks for a new page and for one that
        // wants no empty lines before it.
        const bool lPrimo = lPrimoTitolo || t.lNuovaPagina || !t.lRigheVuotePrima;
        lPrimoTitolo = false;
        StampaTitoloCapitolo(report, cornice, t.cTitolo, lPrimo, t.lControllaPagina);
    }
    void operator()(const ParagrafoRelazione &p)
    {
        report.SetUnderline(p.lSottolineato);
        report.SetBold(p.lGrassetto);
        StampaParagrafo(report, p.cTesto, p.nRientroMM);
        report.SetUnderline(false);
        report.SetBold(false);
    }
    void operator()(const RigheVuoteRelazione &r) { righeVuote(report, r.nRighe); }
    void operator()(const SaltoPaginaRelazione &) { nuovaPagina(); }
    void operator()(const ControlloPaginaRelazione &c)
    {
        // With nRigheMinime 5, four lines left start a new page followed by nRigheDopoSalto empty
        // lines. Five left stay on the page and add nRigheSeResta.
        if (report.LinesLeft() < c.nRigheMinime) {
            report.NewPage();
            righeVuote(report, c.nRigheDopoSalto);
        } else {
            righeVuote(report, c.nRigheSeResta);
        }
    }
    void impostaColonne(const TabellaRelazione &t, const RigaTabella &r)
    {
        report.ClearTabs();
        for (std::size_t k = 0; k < t.colonne.size(); ++k) {
            const ColonnaTabella &c = t.colonne[k];
            const int nRighe = (r.nBordiSopra >> k) & 1u ? report::BOXLINETOP : report::BOXLINENONE;
            // Only the first column gets a position, the left margin plus the table's indent. The
            // others pass NA and give just their width. Bit k of nBordiSopra decides the line
            // above column k.
            report.SetTab(k == 0 ? report.LeftMargin() + t.nRientroMM : report::NA,
                          giustificazione(c.allineamento), c.nLarghezzaMM, c.nMargineMM, nRighe);
        }
    }
    void operator()(const TabellaRelazione &t)
    {
        for (const RigaTabella &r : t.righe) {
            // Checked before each row, so a long table can continue on the next page but a row is
            // not begun with too few lines left.
            if (report.LinesLeft() < t.nRigheMinime)
                report.NewPage();
            // Set again for each row, because the lines above the cells belong to the row and not
            // to the table.
            impostaColonne(t, r);
            report.SetBold(r.lGrassetto);
            for (const QString &cCella : r.celle)
                report.PrintTab(cCella);
            report.NewLine();
            report.SetBold(false);
        }
        report.RestoreTabs(kTabLarghezzaIntera);
    }
    void operator()(const FileRTFRelazione &f)
    {
        StampaFileRTF(report, f.cFile, cornice.nAreaStampa);
    }
    void operator()(const ImmagineRelazione &i)
    {
        image::TBitmap immagine;
        if (!immagine.LoadFromData(i.dati))
            return;
        const QRectF box(report.LeftMargin(), report.LineTop(), i.nLarghezzaMM, i.nAltezzaMM);
        report.PrintImageFitted(box, immagine.picture);
        // Moves past the whole box, even if the fitted picture fills only part of it; the next
        // block would otherwise be drawn over the picture.
        report.SetLineTop(box.bottom());
    }
};

} // namespace

void DisegnaRelazionePDF(TBaseReport &report, CorniceRelazione &cornice,
                         const ModelloRelazione &modello)
{
    // The same object is visited for each block, which is how lPrimoTitolo remembers that a
    // heading has been drawn.
    DisegnoPDF disegno{report, cornice};
    report.RestoreTabs(kTabLarghezzaIntera);
    for (const ElementoRelazione &e : modello.Elementi())
        if (e.VaIn(Resa::PDF))
            std::visit(disegno, e.blocco);
}
