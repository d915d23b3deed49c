#pragma once
// The pages of the practice window and its navigation bar: the groups and
// items in their order, which of them a kind of practice offers, and the
// switch from one page to another with all it does to the data (ranges,
// the grids' Tags, the document fields the editors are bound to, the
// derived data a page shows). The window applies the returned layout; the
// data effects happen here, so they work without a window.

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

class TDataSet;
class TPratica;

enum class TPaginaPratica {
    DatiGenerali,
    DantiCausa,
    AventiCausa,
    Soggetti,
    Immobili,
    CalcoloImposte,
    Valutazione,
    Lotti,
    Sopralluoghi,
    IpoCatastale,
    Urbanistica,
    Atti,
    Vincoli,
    Servitu,
    Certificazioni,
    Altro,
    Dichiarazioni,
    Foto,
    DatiProposta,
    TestoProposta,
    RegistrazioneProposta,
    DatiPreliminare,
    TestoPreliminare,
    RegistrazionePreliminare,
    RegistroDocumenti,
    OpzioniStampa,
};

struct TVoceNavigazione {
    TPaginaPratica pagina;
    const char *caption;
    const char *icona; // name in the freedesktop icon theme
};

struct TGruppoNavigazione {
    const char *caption;
    std::span<const TVoceNavigazione> voci;
};

std::span<const TGruppoNavigazione> GruppiNavigazione();
// Index of the document groups in GruppiNavigazione().
inline constexpr int kGruppoProposta = 2;
inline constexpr int kGruppoPreliminare = 3;
inline constexpr int kGruppoDocumenti = 4;

// DATI.TIPOCONTRATTO; 1 while the practice has no record.
int TipoContratto(TPratica &pratica);

// Whether a practice of kind nTipoContratto offers the item or the group.
bool VoceNavigazioneVisibile(TPaginaPratica pagina, int nTipoContratto);
bool GruppoNavigazioneVisibile(int nGruppo, int nTipoContratto);

// The document (1 proposal, 2 preliminary) of a document page; 0 else.
int DocumentoPagina(TPaginaPratica pagina);
// The tab sheet of a page, as VistaPratica::cPagina names it.
QString FoglioPagina(TPaginaPratica pagina);
// The dataset of a page's main list; null for a page without one.
TDataSet *DataSetPagina(TPratica &pratica, TPaginaPratica pagina);

// The numbered DATI fields of the two document pages, without their suffix.
std::span<const char *const> CampiDatiDocumento();
std::span<const char *const> CampiRegistrazione();

// What the window must show after a page switch.
struct TLayoutPagina {
    bool mostrata = false; // false: the switch stopped, the page stays
    TPaginaPratica pagina = TPaginaPratica::DatiGenerali;
    int nDocumento = 0;
    // Party page.
    QString cTitoloElenco;
    bool lAgevolazione = false;
    bool lCommittente = false;
    bool lParentela = false;
    int nAltezzaDettaglio = 0;
    // Documents' general-data and registration pages.
    QString cTitoloCaparra, cTitoloContratto, cEtichettaPrezzo;
    bool lDateProposta = false;
    bool lDepositoPrezzo = false;
    QString cHintUfficio, cHintAgenzia;
    // The payment group's title: the F23 or the F24 of the deed's date.
    QString cTitoloVersamento;
    // Tax page.
    QString cEtichettaImposta;
    // Article page.
    QString cTitoloAlbero;
    // Print options page.
    bool lGruppoDivisione = false;
    // The list whose current row is selected alone afterwards.
    TDataSet *selezione = nullptr;
};

// The page switch. nScheda is the tab shown on the mortgage and cadastral
// page (0 to 3). Posts DATI's pending edit before the document pages are
// bound to other fields.
TLayoutPagina dxNavBar1LinkClick(TPratica &pratica, TPaginaPratica pagina, int nScheda = 0);
