/*
 * Writes the report model into a document by visiting its blocks in order and skipping those not
 * meant for it. The blocks share one ScritturaDocumento, whose nPosizione says where the next one
 * begins. Font settings stay in force for the text that follows, so headings, paragraphs and
 * tables switch bold off when they end. Pictures pass through a temporary bitmap file in the
 * working folder.
 */
#include "compose/relazione_documento.h"

#include "common/immagini.h"
#include "common/paragrafi_documento.h"
#include "common/penlow_routine.h"
#include "platform/data/field.h"

#include <QDir>
#include <QFile>

namespace
{

constexpr int kSizeTesto = 11;
constexpr int kSizeRigheVuote = 10;
// In twips, as the width of a table's columns: 10200 / 1440 is about 7.08 inches, or 18 cm.
constexpr int kLarghezzaTitolo = 10200;
constexpr int kGrigioTitolo = 12632256; // RGB 192, 192, 192
constexpr int kBordoSopra = 1;
// Selecting this much from the start takes in the whole document.
constexpr int kTuttoIlDocumento = 1000000;

// Left is also the result for a value outside the enumeration.
int allineamentoWP(Allineamento a)
{
    switch (a) {
    case Allineamento::Destra:
        return richtext::WpRight;
    case Allineamento::Centro:
        return richtext::WpCenter;
    case Allineamento::Giustificato:
        return richtext::WpJustify;
    case Allineamento::Sinistra:
        break;
    }
    return richtext::WpLeft;
}

// Holds a reference, so the changes to nPosizione reach the caller and the next block.
struct ScritturaBlocchi {
    ScritturaDocumento &s;

    void operator()(const TitoloRelazione &t)
    {
        if (t.lNuovaPagina) {
            // A table put at the start of the paragraph the break begins
            // would go before that paragraph, on the page before: the break
            // gets an empty paragraph of its own.
            InserisciSaltoPagina(s.doc, s.nPosizione);
            InserisciRigheVuote(s.doc, s.nPosizione, 1, kSizeRigheVuote);
        }
        const int nTabella = s.doc.TableInsert(1, 1, s.nPosizione);
        ImpostaColonneTabella(s.doc, nTabella, 1, kLarghezzaTitolo, 0, 0);
        ScriviCellaTabella(s.doc, nTabella, 1, 1, richtext::WpLeft, 0, 0, t.cTitolo);
        FormatoCellaWP(s.doc, nTabella, 1, 1, kSizeTesto, true);
        // Last: the cell's shade would otherwise pass to the text after it.
        s.doc.setTableCellAttribute(nTabella, 1, 1, richtext::WpCellBackground, kGrigioTitolo);
        // The input position has to leave the table before the empty paragraph is added.
        AllaFineDocumento(s);
        InserisciRigheVuote(s.doc, s.nPosizione, 1, kSizeRigheVuote);
        s.doc.setFontBold(false);
    }
    void operator()(const ParagrafoRelazione &p)
    {
        // The position is set first, because the font settings apply where the selection stands.
        s.doc.setSelStart(s.nPosizione);
        s.doc.setFontUnderline(p.lSottolineato);
        s.doc.setFontBold(p.lGrassetto);
        s.nPosizione = InserisciTesto(s.doc, p.cTesto, s.nPosizione);
        s.doc.setFontUnderline(false);
        s.doc.setFontBold(false);
    }
    void operator()(const RigheVuoteRelazione &r)
    {
        InserisciRigheVuote(s.doc, s.nPosizione, r.nRighe, kSizeRigheVuote);
    }
    void operator()(const SaltoPaginaRelazione &) { InserisciSaltoPagina(s.doc, s.nPosizione); }
    void operator()(const ControlloPaginaRelazione &) {}
    void operator()(const TabellaRelazione &t)
    {
        if (t.righe.empty() || t.colonne.empty())
            return;
        const int nColonne = int(t.colonne.size());
        const int nTabella = s.doc.TableInsert(int(t.righe.size()), nColonne, s.nPosizione);
        // The document counts columns and rows from 1, the model from 0.
        for (int k = 0; k < nColonne; ++k)
            ImpostaColonneTabella(s.doc, nTabella, k + 1, t.colonne[k].nLarghezzaTwip, 0, 0);
        for (std::size_t r = 0; r < t.righe.size(); ++r) {
            const RigaTabella &riga = t.righe[r];
            // The cells take the input attributes: a bold row before would
            // pass its weight on to this one.
            s.doc.setSelLength(0);
            s.doc.setFontBold(riga.lGrassetto);
            // A row with fewer cells than columns leaves the rest unwritten, and cells beyond the
            // last column are ignored.
            for (int k = 0; k < nColonne && k < riga.celle.size(); ++k) {
                const int nRiga = int(r) + 1;
                // Bit k stands for column k: with nBordiSopra 5, binary 101, the first and third
                // cells get a line above and the second none.
                const bool lBordo = (riga.nBordiSopra >> k) & 1u;
                ScriviCellaTabella(s.doc, nTabella, nRiga, k + 1,
                                   allineamentoWP(t.colonne[k].allineamento),
                                   lBordo ? kBordoSopra : 0, lBordo ? 1 : 0, riga.celle[k]);
                if (riga.lGrassetto)
                    FormatoCellaWP(s.doc, nTabella, nRiga, k + 1, kSizeTesto, true);
            }
        }
        AllaFineDocumento(s);
        s.doc.setFontBold(false);
    }
    void operator()(const FileRTFRelazione &f)
    {
        s.doc.setSelStart(s.nPosizione);
        // A file that cannot be imported is skipped, and nPosizione stays where it was.
        if (!s.doc.RTFImport(f.cFile))
            return;
        // The inserted text keeps its own fonts: the report's font goes over
        // the whole document.
        s.doc.setSelStart(0);
        s.doc.setSelLength(kTuttoIlDocumento);
        s.doc.setFontName(s.cFontName);
        // The selection was moved to the start for the font change, so the input position is taken
        // back to the end.
        AllaFineDocumento(s);
    }
    void operator()(const ImmagineRelazione &i)
    {
        image::TBitmap immagine;
        if (immagine.LoadFromData(i.dati))
            InserisciImmagineWP(s, immagine, i.nDimensioneWP);
    }
};

} // namespace

void AllaFineDocumento(ScritturaDocumento &s)
{
    s.doc.setSelStart(s.doc.textLength());
    s.doc.setSelText(QString());
    // Read back from the document after the empty insertion, instead of assuming that it equals
    // the text length.
    s.nPosizione = s.doc.SelStart();
}

void FormatoCellaWP(richtext::WpDocument &doc, int nTabella, int nRiga, int nColonna, int nSize,
                    bool lGrassetto)
{
    // The font calls below act on this selection, and the cell remains selected on return. Callers
    // must therefore set the position again before writing on.
    doc.setSelStart(doc.TableCellStart(nTabella, nRiga, nColonna) - 1);
    doc.setSelLength(doc.TableCellLength(nTabella, nRiga, nColonna));
    doc.setFontSize(nSize);
    doc.setFontBold(lGrassetto);
}

void ScriviRelazioneDocumento(ScritturaDocumento &s, const ModelloRelazione &modello)
{
    ScritturaBlocchi scrittura{s};
    for (const ElementoRelazione &e : modello.Elementi())
        if (e.VaIn(Resa::Documento))
            std::visit(scrittura, e.blocco);
}

bool InserisciImmagineWP(ScritturaDocumento &s, const image::TBitmap &immagine, int nDimensione)
{
    const int nLato = std::max(immagine.Width(), immagine.Height());
    // Besides refusing an empty picture, this keeps the division below from dividing by zero.
    if (immagine.Empty() || nLato <= 0)
        return false;
    const QString cFile = QDir(s.cCartellaLavoro).filePath(QStringLiteral("TempIMG.BMP"));
    // The same percentage is used for both directions, which keeps the proportions. A picture of
    // 600 x 400 with nDimensione 300 gives 300 * 100 / 600 = 50 per cent; fractions are dropped.
    const int nScala = nDimensione * 100 / nLato;
    bool lInserita = immagine.picture.save(cFile, "BMP");
    if (lInserita) {
        s.doc.setSelStart(s.nPosizione);
        lInserita = s.doc.ObjectInsertAsChar(cFile, s.nPosizione, nScala, nScala);
    }
    // Removed whether or not the insertion worked. The name is the same for each picture, so the
    // file serves one at a time.
    QFile::remove(cFile);
    if (!lInserita)
        return false;
    s.nPosizione = s.doc.SelStart();
    s.nPosizione = InserisciTesto(s.doc, QStringLiteral("\r\n"), s.nPosizione);
    InserisciRigheVuote(s.doc, s.nPosizione, 2, kSizeRigheVuote);
    return true;
}

// A missing or null field and an invalid graphic give false and leave the document untouched.
// Other exceptions pass through to the caller.
bool InserisciImmagineWP(ScritturaDocumento &s, TField *campo, int nDimensione)
{
    if (!campo || campo->IsNull())
        return false;
    image::TBitmap immagine;
    try {
        CampoInBitmap(campo, immagine);
    } catch (const image::EInvalidGraphic &) {
        return false;
    }
    return InserisciImmagineWP(s, immagine, nDimensione);
}
