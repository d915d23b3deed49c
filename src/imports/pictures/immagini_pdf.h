#pragma once
// The pictures a PDF file offers as a practice picture: the images embedded
// in it that can be read and are larger than 10 pixels each way, and its
// pages rendered at 200 dots per inch on white. The chosen one is stored as
// JPEG into a picture field or as a ".JPG" file beside the PDF.

#include <QImage>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class TField;

namespace pdf
{
class PdfDocument;
class PageRenderer;
} // namespace pdf

// The tab a picture is taken from.
enum class SchedaPDF { Pagine = 0, Immagini = 1 };

class TExtractImagesFromPDF
{
public:
    TExtractImagesFromPDF(TField *field, const QString &file);
    ~TExtractImagesFromPDF();

    QString cFileName;
    TField *FieldIMMAGINE = nullptr;
    bool lSalvaSuFile = true;
    bool lResult = false;

    // Lists the usable pictures and the pages; false when the file cannot
    // be read or offers neither. Pages are rendered when first asked for.
    // A page whose content decodes beyond kContenutoMassimoPagina refuses
    // the file, and Motivo() says so.
    bool CaricaContenutoPDF();
    const QString &Motivo() const { return fMotivo; }
    static constexpr qint64 kContenutoMassimoPagina = 64LL * 1024 * 1024;

    int NumeroPagine() const { return fPagine; }
    int NumeroImmagini() const { return int(fImmagini.size()); }
    // The n-th usable picture's position (1-based) in the file's list of
    // images, which names its page "Immagine " + position.
    int PosizioneImmagine(int n) const { return fImmagini.at(size_t(n)).posizione; }

    // The picture of page p (1-based), or of the n-th usable picture
    // (0-based): null when its data turns out damaged.
    QImage Pagina(int p);
    QImage Immagine(int n);
    QImage Scelta(SchedaPDF scheda, int n);

    // Stores the n-th picture (0-based) of the tab; false when the tab has
    // none or it cannot be read. Raises image::EInvalidGraphic when the
    // ".JPG" cannot be written.
    bool SalvaImmagineScelta(SchedaPDF scheda, int n);

private:
    struct Usable {
        int posizione = 0; // 1-based position in the file's list
        int indice = 0;    // 0-based index in the kit's list
    };
    std::unique_ptr<pdf::PdfDocument> fDoc;
    QString fMotivo;
    std::unique_ptr<pdf::PageRenderer> fRenderer;
    std::vector<Usable> fImmagini;
    int fPagine = 0;
    // The last page and picture shown, so that going back and forth between
    // the tabs does not render or decode again.
    std::pair<int, QImage> fUltimaPagina{0, {}};
    std::pair<int, QImage> fUltimaImmagine{-1, {}};
};

// Pages are drawn at this resolution, on white.
inline constexpr double kRisoluzionePagine = 200;
