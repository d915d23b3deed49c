/*
 * Lists what a PDF offers, hands out single images on demand and stores the chosen one as JPEG.
 * CaricaContenutoPDF has to run first: it opens the document for embedded images and a renderer
 * for pages, and fills the counts that the other methods check their arguments against. Pagina and
 * Immagine each remember their last result, and SalvaImmagineScelta goes through them, so storing
 * the picture on view does not decode it again.
 */
#include "imports/pictures/immagini_pdf.h"

#include "common/clessidra.h"
#include "common/immagini.h"
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_pictures.h"

#include <QPainter>

// A null field selects saving to a file instead of to the practice.
TExtractImagesFromPDF::TExtractImagesFromPDF(TField *field, const QString &file)
    : cFileName(file), FieldIMMAGINE(field), lSalvaSuFile(field == nullptr)
{
}

TExtractImagesFromPDF::~TExtractImagesFromPDF() = default;

bool TExtractImagesFromPDF::CaricaContenutoPDF()
{
    Clessidra clessidra;
    fImmagini.clear();
    fPagine = 0;
    fMotivo.clear();
    try {
        fDoc = std::make_unique<pdf::PdfDocument>(cFileName);
        // Rendering a page unpacks its whole content: a bomb is refused
        // before the renderer sees it.
        for (int p = 1; p <= fDoc->PageCount(); ++p)
            if (fDoc->ContentSize(p, kContenutoMassimoPagina) > kContenutoMassimoPagina)
                throw pdf::EPdfTooLarge(pdf::tooLargeMessage(cFileName));
        const auto images = pdf::ListImages(*fDoc);
        for (size_t i = 0; i < images.size(); ++i) {
            const auto &info = images[i];
            // Skipped images still count in the position. If the first image is 8 by 8 and the
            // second 300 by 200, the only entry is position 2, index 1.
            if (info.kind != pdf::PdfImageKind::Other && info.width > 10 && info.height > 10)
                fImmagini.push_back({int(i) + 1, int(i)});
        }
        fRenderer = std::make_unique<pdf::PageRenderer>(cFileName);
        fPagine = fRenderer->PageCount();
    } catch (const pdf::EPdfTooLarge &e) {
        fImmagini.clear();
        fPagine = 0;
        fMotivo = e.message();
        return false;
    } catch (const pdf::EPdfError &) {
        // Pictures already listed are dropped, so a failure in the renderer offers nothing at all.
        // The reason stays empty here, and the form then shows its general message.
        fImmagini.clear();
        fPagine = 0;
        return false;
    }
    return fPagine > 0 || !fImmagini.empty();
}

QImage TExtractImagesFromPDF::Pagina(int p)
{
    if (p < 1 || p > fPagine)
        return QImage();
    // A failed rendering is remembered too, as a null image, and is not retried while the same
    // page is asked for. The initial 0 matches no valid page.
    if (fUltimaPagina.first != p) {
        Clessidra clessidra;
        QImage page;
        try {
            page = fRenderer->Render(p, kRisoluzionePagine);
        } catch (const pdf::EPdfError &) {
        }
        fUltimaPagina = {p, page};
    }
    return fUltimaPagina.second;
}

QImage TExtractImagesFromPDF::Immagine(int n)
{
    if (n < 0 || n >= NumeroImmagini())
        return QImage();
    if (fUltimaImmagine.first != n) {
        QImage picture;
        try {
            picture = pdf::ExtractImage(*fDoc, fImmagini[size_t(n)].indice);
        } catch (const pdf::EPdfError &) {
        }
        fUltimaImmagine = {n, picture};
    }
    return fUltimaImmagine.second;
}

QImage TExtractImagesFromPDF::Scelta(SchedaPDF scheda, int n)
{
    // Both tabs count from 0 here, while Pagina counts from 1.
    return scheda == SchedaPDF::Pagine ? Pagina(n + 1) : Immagine(n);
}

bool TExtractImagesFromPDF::SalvaImmagineScelta(SchedaPDF scheda, int n)
{
    const QImage picture = Scelta(scheda, n);
    if (picture.isNull())
        return false;
    // JPEG has no transparency, so the picture is laid over white first. The temporary painter
    // ends with its own statement, before the bitmap is read for storing.
    QImage bitmap(picture.size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter(&bitmap).drawImage(0, 0, picture);
    storeAsJpeg(cFileName, bitmap, lSalvaSuFile ? nullptr : FieldIMMAGINE);
    lResult = true;
    return true;
}
