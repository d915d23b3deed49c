#pragma once
// The technical report as a list of blocks, built once by the chapters and
// drawn by two renderers: the PDF report and the word-processor document.
//
// A chapter is a function registered with RegistraCapitoloRelazione. It
// reads the practice through the context, decides whether it is present,
// and appends its blocks in order:
//
//     void capitoloEsempio(ModelloRelazione &m, ContestoRelazione &c)
//     {
//         m.AggiungiTitolo(c.TitoloCapitolo(QStringLiteral("ESEMPIO")));
//         m.AggiungiParagrafo(QStringLiteral("Testo del capitolo."));
//         m.AggiungiRigheVuote(1, 2); // one line feed in the PDF, two paragraphs
//     }
//
// Every block goes into both renderings unless it says otherwise (Resa): a
// chapter whose document text differs adds one block for each rendering.
// Attachment numbering lives in the context, so both renderings and the
// merged attachments agree.

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <variant>
#include <vector>

class TClientDataSet;
class TDataSet;
class TPratica;

// Which renderings draw a block.
enum class Resa { PDF = 1, Documento = 2, Entrambe = 3 };

enum class Allineamento { Sinistra, Destra, Centro, Giustificato };

// A chapter heading, shaded over the width and recorded in the PDF outline.
struct TitoloRelazione {
    QString cTitolo;              // "3. DATI IMMOBILE", also the outline entry
    bool lControllaPagina = true; // PDF: a new page when 4 lines or fewer are left
    bool lRigheVuotePrima = true; // PDF: two line feeds before it (never for the first)
    bool lNuovaPagina = false;    // both: the heading starts a new page
};

// A block of text: in the PDF a block-justified paragraph from the left
// margin + nRientroMM; in the document text at the input position (no
// indentation there).
struct ParagrafoRelazione {
    QString cTesto;
    double nRientroMM = 0;
    bool lSottolineato = false; // sub-headings
    bool lGrassetto = false;
};

// Empty lines: line feeds in the PDF, empty 10-pt paragraphs in the document.
struct RigheVuoteRelazione {
    int nRighe = 1;
};

struct SaltoPaginaRelazione {
};

// PDF only: when fewer than nRigheMinime lines are left start a new page
// and feed nRigheDopoSalto lines, else feed nRigheSeResta lines.
struct ControlloPaginaRelazione {
    int nRigheMinime = 2;
    int nRigheSeResta = 0;
    int nRigheDopoSalto = 0;
};

// One column: a tab of the PDF and a column of the document's table.
struct ColonnaTabella {
    double nLarghezzaMM = 0;
    int nLarghezzaTwip = 0;
    Allineamento allineamento = Allineamento::Sinistra;
    double nMargineMM = 0;
};

struct RigaTabella {
    QStringList celle;
    bool lGrassetto = false;
    unsigned nBordiSopra = 0; // bit k: a rule above column k
};

// Rows in columns: tab rows in the PDF, a borderless table in the document.
struct TabellaRelazione {
    double nRientroMM = 0; // PDF: the first column's start from the left margin
    std::vector<ColonnaTabella> colonne;
    std::vector<RigaTabella> righe;
    int nRigheMinime = 2; // PDF: a new page before a row when fewer lines are left
};

// An RTF file inserted whole (the conformity attestation); in the document
// the report font is then set over the whole text.
struct FileRTFRelazione {
    QString cFile;
};

// A picture: in the PDF fitted into the given box at the current line; in
// the document a character whose longer side is nDimensioneWP twips / 100.
struct ImmagineRelazione {
    QByteArray dati;
    double nLarghezzaMM = 0, nAltezzaMM = 0;
    int nDimensioneWP = 560;
};

using BloccoRelazione =
    std::variant<TitoloRelazione, ParagrafoRelazione, RigheVuoteRelazione, SaltoPaginaRelazione,
                 ControlloPaginaRelazione, TabellaRelazione, FileRTFRelazione, ImmagineRelazione>;

struct ElementoRelazione {
    BloccoRelazione blocco;
    Resa resa = Resa::Entrambe;
    bool VaIn(Resa r) const { return (int(resa) & int(r)) != 0; }
};

class ModelloRelazione
{
public:
    void AggiungiTitolo(TitoloRelazione titolo, Resa resa = Resa::Entrambe);
    void AggiungiTitolo(const QString &cTitolo, Resa resa = Resa::Entrambe);
    void AggiungiParagrafo(const QString &cTesto, double nRientroMM = 0,
                           Resa resa = Resa::Entrambe);
    void AggiungiParagrafo(ParagrafoRelazione paragrafo, Resa resa = Resa::Entrambe);
    // Underlined text with the block's indent.
    void AggiungiSottoTitolo(const QString &cTesto, double nRientroMM = 0,
                             Resa resa = Resa::Entrambe);
    // nPDF line feeds in the PDF, nDocumento empty paragraphs in the
    // document; a zero count adds nothing to that rendering.
    void AggiungiRigheVuote(int nPDF, int nDocumento);
    void AggiungiSaltoPagina(Resa resa = Resa::Entrambe);
    void AggiungiControlloPagina(ControlloPaginaRelazione controllo);
    void AggiungiTabella(TabellaRelazione tabella, Resa resa = Resa::Entrambe);
    void AggiungiFileRTF(const QString &cFile, Resa resa = Resa::Entrambe);
    void AggiungiImmagine(ImmagineRelazione immagine, Resa resa = Resa::Entrambe);

    const std::vector<ElementoRelazione> &Elementi() const { return fElementi; }
    bool Vuoto() const { return fElementi.empty(); }

    // The text one rendering draws, for reading a chapter back: a heading or
    // paragraph per line, table cells joined by TAB, "\n" per empty line,
    // "\f" per page break, "[RTF file]" for an inserted file; page checks
    // and pictures give nothing.
    QString Testo(Resa resa) const;

private:
    std::vector<ElementoRelazione> fElementi;
};

// Tab sets of the PDF frame with the document's column widths.
// The whole printing width (180 mm on A4 with 15 mm margins).
inline constexpr double kLarghezzaStampaMM = 180;
// Label and amount: set 4 of the PDF, 8500 and 1700 twips in the document.
std::vector<ColonnaTabella> ColonneImporti();

// What the chapters read and the numbering they share over one run.
struct ContestoRelazione {
    ContestoRelazione(TPratica &pratica, TDataSet &opzioni, TClientDataSet &lottiStampa,
                      const QDate &dDataStampa, QStringList &slAllegati);

    TPratica &pratica;
    TDataSet &opzioni;           // OPZIONI, current record
    TClientDataSet &lottiStampa; // LOTTISTAMPA, filled for a division project
    QDate dDataStampa;           // "Data di stampa" of the dialog
    QStringList &slAllegati;     // attachment files to merge, in chapter order
    bool lAllegati = false;      // "Inserisci allegati nella relazione"
    QString cFontName;

    int nCapitolo = 1;            // the number of the next chapter
    QChar cLetteraAllegati{u'@'}; // advances to "A" at the first attachment
    int nContatoreAllegati = 1;   // the attachment number within the letter
    int nCapitoloImmobili = 0;    // the property chapter's number, once printed

    bool Opzione(const char *cNome) const;
    // The next chapter's heading text, taking its number.
    QString TitoloCapitolo(const QString &cTesto);
    // The chapters of rows with attachments start their counter again.
    void RiavviaContatoreAllegati() { nContatoreAllegati = 1; }
    // The reference of a row with printed attachments: the letter advances
    // at the chapter's first, the files of the row join slAllegati.
    QString RiferimentoAllegato(const QStringList &slFile);
    // A party's file: "allegato " + letter + "." + number, the letter "A"
    // from the first such file on, one number per file over both sides.
    QString AllegatoSoggetto(const QString &cFile);
};

using CapitoloRelazione = std::function<void(ModelloRelazione &, ContestoRelazione &)>;

// Chapter positions: the chapters are called in increasing position; each
// position holds one chapter function, and registering it again replaces it
// (so registering at every start-up is harmless).
namespace posizione_capitolo
{
inline constexpr int kSoggetti = 100;
inline constexpr int kSopralluoghi = 200;
inline constexpr int kImmobili = 300;
inline constexpr int kIpoCatastali = 400;
inline constexpr int kUrbanistica = 500;
inline constexpr int kAttiProvenienza = 600;
inline constexpr int kVincoli = 700;
inline constexpr int kServitu = 800;
inline constexpr int kCertificazioni = 900;
inline constexpr int kAltro = 1000;
inline constexpr int kQuoteLotti = 1100;
inline constexpr int kDichiarazioneParti = 1200;
inline constexpr int kAllegati = 1300;
inline constexpr int kAttestazione = 1400;
} // namespace posizione_capitolo

void RegistraCapitoloRelazione(int nPosizione, CapitoloRelazione capitolo);
// Empties the registry (tests register their own chapters).
void CancellaCapitoliRelazione();
int NumeroCapitoliRelazione();
// Runs every registered chapter in order; onCapitolo, when given, is called
// before each (the progress window's step).
void ComponiModelloRelazione(ModelloRelazione &modello, ContestoRelazione &contesto,
                             const std::function<void()> &onCapitolo = {});
