#pragma once
// What the practice's handlers and row commands know of the window that shows
// the practice, and what they ask of it. The window fills these as pages are
// shown and the focus moves; without a window every hook is empty and the
// handlers change the data alone.

#include "platform/data/dataset.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

enum class TPaginaPratica;

// Which control of the page in view holds the keyboard focus.
enum class FuocoPratica {
    Lista,             // the page's record grid, or a control of its detail
    Variabili,         // the variables grid of the general-data page
    Allegati,          // the attachments grid of the page
    Foto,              // the photo of the photos page
    EditorTesto,       // the inner editor of a text, memo or rich-text editor
    RegistroDocumenti, // the grid of the documents register
};

// A change of one item of a page's layout. Items are named by the dataset
// field their editor shows ("IMMOBILI.CONSISTENZA"), by their caption
// ("Valore OMI:") or, for groups and navigation items, by their title.
struct ElementoLayout {
    QString cElemento;
    std::optional<bool> lVisibile;
    std::optional<bool> lAbilitato;
    std::optional<bool> lSolaLettura;
    QString cDidascalia; // the new caption, when not empty

    bool operator==(const ElementoLayout &) const = default;
};

struct VistaPratica {
    // The tab sheet in view ("cxTabSheetSOGGETTI"), empty before the first.
    QString cPagina;
    FuocoPratica nFuoco = FuocoPratica::Lista;
    // The screen's height in pixels, for the navigation groups.
    int nAltezzaSchermo = 1080;

    // The rows selected in the grid that shows `dataSet`, in the dataset's
    // order; empty when only the current row is.
    std::function<QList<TBookmark>(TDataSet &dataSet)> RigheSelezionate;
    // After a list changed, its grid selects the current row alone.
    std::function<void(TDataSet &dataSet)> SelezionaRigaCorrente;
    // Cut (1), copy (2) or paste (3) of the focused text editor.
    std::function<void(int nCodice)> AppuntiEditor;
    // The full path of the focused attachment; empty when none.
    std::function<QString()> AllegatoSelezionato;
    // The attachments list of the current row of `dataSet`, with the prefix.
    std::function<void(TDataSet &dataSet, const QString &cPrefisso)> CaricaAllegati;
    // The photo of the current photo row.
    std::function<void()> CaricaFotografia;
    // The documents register read again.
    std::function<void()> CaricaDocumentazione;
    // The main window's progress bar at nPosizione of nMassimo; hidden
    // with a negative position.
    std::function<void(int nPosizione, int nMassimo)> Avanzamento;
    // Detail page 0 (natural person) or 1 (legal person) of the parties.
    std::function<void(int nPagina)> MostraDettaglioSoggetto;
    // Items of the page layouts shown, hidden, enabled or renamed.
    std::function<void(const QList<ElementoLayout> &elementi)> AggiornaLayout;
    // The reliefs the relief editor offers, and whether it is enabled.
    std::function<void(const QStringList &aVoci, bool lAbilitato)> AggiornaAgevolazioni;
    // Collapses a navigation group, named by its title.
    std::function<void(const QString &cGruppo)> ChiudiGruppo;
    // Layout and grid updates held around long list changes.
    std::function<void(bool lInizio)> AggiornamentoInCorso;
    // Shows a page as its navigation-bar item does (a command that needs
    // the page's side in view).
    std::function<void(TPaginaPratica pagina)> MostraPaginaNavigazione;
    // Brings a page into view, by the name of its tab sheet.
    std::function<void(const QString &cPagina)> MostraPagina;
    // Paints the window at once, before a long import starts.
    std::function<void()> Ridisegna;
    // The lots page: the chart's and the summary list's updates held while
    // the tree is rebuilt; the end shows the tree again at once, expanded.
    std::function<void(bool lInizio)> AggiornamentoLotti;
    // The chart fully expanded after a lots command.
    std::function<void()> EspandiLotti;
    // The two assign-to submenus emptied.
    std::function<void()> AzzeraMenuLotti;
    // Runs the field macro of the editor of a dataset's field
    // ("IMMOBILI.AGEVOLAZIONI") on its current record.
    std::function<void(const QString &cTabellaCampo)> EseguiMacroEditore;
};
