/*
 * Builds a page of the practice window from its description and connects it to the practice's
 * datasets. The constructor picks the page's shape and makes its lists, groups and editors,
 * recording them in maps and vectors as it goes; at that point nothing is bound to data. collega
 * then gives the lists their datasets and the editors their fields, and it can run again when the
 * document shown changes, touching just the bindings that differ. Layout customisation comes last:
 * it looks elements up in the same maps to hide, disable or rename them. Object names are the keys
 * between these steps, so a renamed widget breaks the look-ups that rely on it.
 */
#include "practice/window/pagina_finestra.h"

#include "practice/archives/archivi_condivisi.h"
#include "practice/attachments/gruppo_allegati.h"
#include "practice/document/pratica.h"
#include "practice/document/schema_pratica.h"
#include "practice/fields/carica_variabili.h"
#include "practice/fields/casella_ricerca.h"
#include "practice/fields/macro_campo.h"
#include "practice/fields/testi_campi.h"
#include "practice/hooks/aggancio_ravvedimento_operoso.h"
#include "practice/hooks/calcoli_pratica.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/lots/pagina_lotti.h"
#include "practice/properties/tipologie.h"
#include "practice/texts/genera_testo_immobili.h"
#include "practice/window/editori_pagina.h"
#include "practice/window/menu_testo_documento.h"
#include "practice/window/personalizzazione_layout.h"
#include "practice/window/pulsante_gruppo.h"
#include "practice/window/pulsanti_editor.h"

#include "common/controllo_ortografico.h"
#include "common/format_bar.h"
#include "platform/data/data_grid.h"
#include "platform/data/data_tree.h"
#include "platform/data/field_binder.h"
#include "platform/data/field_editors.h"
#include "platform/data/rtf_field_binder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

using E = TEditoreCampo;

// The field a page field stands for: "AGEVOLAZIONE_2" is a second editor of
// AGEVOLAZIONE, "PREZZO#" the field of the document shown.
QString nomeCampo(const QString &campo, int nDocumento)
{
    // The suffix goes first and the number sign is replaced afterwards: with document 2, "PREZZO#"
    // becomes "PREZZO2" and "AGEVOLAZIONE_2" becomes "AGEVOLAZIONE". What follows the first
    // underscore is dropped, so a dataset field with an underscore in its own name cannot be
    // reached through here.
    QString name = campo.section(u'_', 0, 0);
    if (name.endsWith(u'#'))
        name = name.chopped(1) + QString::number(nDocumento);
    return name;
}

// The name an editor has on the page, and its key in fEditori and fEtichette. The underscore
// suffix stays, so two editors of one field keep different names; the number sign goes, so the
// name is the same whichever document is shown.
QString nomeOggetto(const QString &campo)
{
    QString name = campo;
    name.remove(u'#');
    return name;
}

// Characters of a text field of the practice's tables; 0 when unknown.
int dimensioneCampo(const QString &tabella, const QString &campo)
{
    const PracticeTableSpec *spec = practiceTable(tabella);
    if (!spec)
        return 0;
    // The size is needed while the page is being built, before collega says which document is
    // shown, so numbered fields are measured by their first one, "PREZZO#" as "PREZZO1".
    const QString name = nomeCampo(campo, 1);
    for (const FieldSpec &f : spec->fields)
        if (name == QLatin1String(f.name))
            return isTextType(f.type) ? f.size : 0;
    return 0;
}

// Runs `azione` whenever the watched widget's layout asks to be redone:
// fields shown, hidden or given their font.
class SuRichiestaLayout : public QObject
{
public:
    // The watched widget is the parent, so the filter is deleted with it and the caller need not
    // keep the pointer.
    SuRichiestaLayout(QWidget *watched, std::function<void()> azione)
        : QObject(watched), fAzione(std::move(azione))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            fAzione();
        // False passes the event on to the widget, whose own layout still has to handle it.
        return false;
    }

private:
    std::function<void()> fAzione;
};

// Height in pixels of that many text lines in the widget's font, plus 12 for frame and margins: 5
// lines of 16 pixels give 92.
int altezzaRighe(const QWidget *widget, int righe)
{
    return widget->fontMetrics().lineSpacing() * righe + 12;
}

// Wraps the content in a frameless scroll area, which takes ownership of it. The area itself has
// no parent yet: the layout, tab or splitter the caller adds it to becomes its owner.
QScrollArea *scorrevole(QWidget *content)
{
    auto *area = new QScrollArea;
    // With a resizable widget the content follows the width of the area, and scroll bars appear
    // once it would fall below its minimum size.
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return area;
}

QToolButton *pulsanteFormato(QWidget *parent, const char *name, const char *icon,
                             const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    button->setToolTip(tip);
    // Checkable because a format button also shows the state of the text at the cursor; creaTesto
    // turns this off for the button that opens the extended editor.
    button->setCheckable(true);
    button->setAutoRaise(true);
    return button;
}

// The property of the widget that holds an editor with its buttons: they
// show, hide and are enabled together.
constexpr const char *kCellaEditore = "cellaEditore";

// Gives the widget to show, hide or enable for an editor: the cell made by conPulsanti if there is
// one, otherwise the editor itself. A parent without the property reads as false, so a plain group
// box is not taken for a cell.
QWidget *cellaDi(QWidget *editor)
{
    QWidget *parent = editor->parentWidget();
    return parent && parent->property(kCellaEditore).toBool() ? parent : editor;
}

// The buttons beside some editors: the dialog or calculation that fills the
// field. A button whose dialog no library has registered stays disabled.
struct PulsanteCampo {
    // Compared with the table and the object name, so an editor with a suffix would have to be
    // listed with it.
    const char *campo; // "TABLE.FIELD"
    const char *icona;
    const char *suggerimento;
    void (*esegui)(TPratica &);
    // Asked at each collega and not when the button is made, so a dialog registered after the page
    // was built enables its button at the next collega.
    bool (*disponibile)();
};

// Plain function pointers, so the lambdas here cannot capture: what they need comes from the
// practice passed in or from the registered dialogs and calculations.
const PulsanteCampo kPulsanti[] = {
    {"IMMOBILI.OMIVALORE", "accessories-calculator", "Calcolo del valore OMI",
     cxDBButtonEditVALOREDICHIARATOPropertiesButtonClick,
     [] { return bool(DialoghiPraticaRegistrati().EseguiCalcoloValoreOMI); }},
    {"IMMOBILI.ZONATESTO", "edit-find", "Scelta della zona urbanistica",
     cxDBButtonEditZONAURBANISTICAPropertiesButtonClick,
     [] { return bool(DialoghiPraticaRegistrati().EseguiTabellaZoneUrbanistiche); }},
    {"IMMOBILI.ETA", "accessories-calculator", "Calcolo dell'età dell'usufruttuario",
     cxDBButtonEditETAPropertiesButtonClick,
     [] { return bool(CalcoliPraticaRegistrati().EseguiCalcolaEta); }},
    {"IMMOBILI.GRAFFATITESTO", "document-properties", "Particella graffate",
     cxDBButtonEditGRAFFATIPropertiesButtonClick,
     [] { return bool(DialoghiPraticaRegistrati().EseguiParticelleGraffate); }},
    {"IMMOBILI.QUOTETESTO", "document-properties", "Modifica delle quote",
     cxDBButtonEditQUOTETESTOPropertiesButtonClick,
     [] { return bool(DialoghiPraticaRegistrati().EseguiModificaQuote); }},
    {"SOGGETTI.TIPODOCCCF", "document-properties", "Estremi documento identificativo",
     cxDBButtonEditTIPODOCCCFPropertiesButtonClick,
     [] { return bool(DialoghiPraticaRegistrati().EseguiEstremiDocumento); }},
    {"ATTI.NOTE2", "format-justify-fill", "Genera testo da elenco immobili",
     cxDBBlobEditNOTE2PropertiesButtonClick, [] { return true; }},
    {"DATI.RAVVOPEDDIVER", "accessories-calculator", "Calcola ravvedimento operoso",
     [](TPratica &p) {
         // The entry receives just the practice, without the page, so the active window serves as
         // the parent of the dialog.
         cxButtonRAVVOPEClick(p, QApplication::activeWindow());
         // The page's totals take the correction in.
         if (const auto &calcola = CalcoliPraticaRegistrati().CalcolaImpostePreliminare)
             calcola(p, p.TagRIEPILOGOACCONTI + 1);
     },
     RavvedimentoOperosoRegistrato},
};

// The land qualities of the system folder, in their look-up order.
QStringList QualitaTerreni()
{
    // Reads the descriptions by walking the shared dataset itself. creaEditore calls it once,
    // while building the combo box, so an archive that is closed at that moment adds no items.
    QStringList voci;
    TClientDataSet &qualita = archiviCondivisi().ClientDataSetQUALITATERRENI;
    if (!qualita.Active())
        return voci;
    // The dataset is shared, so its current record is put back after the walk; otherwise filling a
    // combo box would move the row for its other users.
    const TBookmark posizione = qualita.GetBookmark();
    for (qualita.First(); !qualita.Eof(); qualita.Next())
        voci << qualita.FieldByName(QStringLiteral("DESCRIZIONE"))->AsString();
    qualita.GotoBookmark(posizione);
    return voci;
}

// The lists whose choice reshapes the row: the items they offer and what a
// choice does.
struct ElencoCampo {
    // Compared with the table and the full object name, suffix included, as
    // "IMMOBILI.UBICAZIONE_QUALITA" shows. Either function may be null: without the first no items
    // are added to those of the description, without the second a choice runs nothing further.
    const char *campo;
    QStringList (*voci)();
    void (*scelta)(TPratica &);
};

const ElencoCampo kElenchiCampi[] = {
    {"SOGGETTI.NATURA", nullptr, cxDBComboBoxNATURAPropertiesEditValueChanged},
    {"IMMOBILI.CATEGORIA", CategorieCatastali, cxDBComboBoxCATEGORIAPropertiesEditValueChanged},
    {"IMMOBILI.TIPOLOGIA", [] { return TipologieImmobile(); },
     cxDBComboBoxTIPOLOGIAPropertiesEditValueChanged},
    {"IMMOBILI.UBICAZIONE_QUALITA", QualitaTerreni, nullptr},
};

// Cells that show a sentence composed from their row.
struct TestoColonna {
    // The object name of the grid, not of its table. A column counts when both the grid and the
    // field match.
    const char *elenco;
    const char *campo;
    QString (*testo)(const TDataSet &);
};

// The columns named here become read-only in colonne, since the sentence shown is not the value of
// the field.
const TestoColonna kTestiColonne[] = {
    {"cxGridRIEPILOGOACCONTI", "DATA", TestoAcconto},
    {"cxGridATTI", "TIPOLOGIA", TestoTipologiaAtto},
    {"cxGridATTI", "REGISTRATOPRESSO", TestoRegistrazioneAtto},
    {"cxGridATTI", "TRASCRITTOPRESSO", TestoTrascrizioneAtto},
    {"cxGridALTRO", "DESCRIZIONE", TestoDescrizioneAltro},
};

// The pages with an attachments box, by the code in its list's name.
const char *codiceAllegati(TPaginaPratica pagina)
{
    // The code is put into the name of the list: "SOG" gives "cxGridSOGALLEGATI". Null means no
    // attachments box. The constructor asks this on pages with lists, after the other shapes have
    // returned.
    switch (pagina) {
    case TPaginaPratica::DantiCausa:
        return "SOG";
    case TPaginaPratica::Sopralluoghi:
        return "SOP";
    case TPaginaPratica::IpoCatastale:
        return "IPO";
    case TPaginaPratica::Urbanistica:
        return "URB";
    case TPaginaPratica::Atti:
        return "ATT";
    case TPaginaPratica::Certificazioni:
        return "CER";
    case TPaginaPratica::Altro:
        return "ALT";
    default:
        return nullptr;
    }
}

QVariant evidenzia(bool lEvidenzia)
{
    // The invalid variant means no colour of its own, the same answer the painters give for the
    // other roles.
    return lEvidenzia ? QVariant(ColoreEvidenza()) : QVariant();
}

QToolButton *pulsanteCampo(QWidget *parent, const QString &icona, const QString &suggerimento)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon::fromTheme(icona));
    // The icon theme may lack the icon, and a button with neither icon nor text would be blank, so
    // it shows an ellipsis instead.
    if (button->icon().isNull())
        button->setText(QStringLiteral("…"));
    button->setToolTip(suggerimento);
    button->setAccessibleName(suggerimento);
    // A click takes the focus, so the value being typed reaches its field
    // before the dialog reads it.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

// Chooses among four shapes, the first three returning early: the article text, the documents
// register, groups without a list, and a splitter with the main list on top and its detail below.
// No dataset is attached here; the page stays empty until collega runs.
PracticePage::PracticePage(const TDescrizionePagina &descrizione, TPratica &pratica,
                           QWidget *parent)
    : QWidget(parent), fDescrizione(descrizione), fPratica(pratica)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    fTitolo = new QLabel(QString::fromUtf8(descrizione.titolo), this);
    fTitolo->setObjectName(QStringLiteral("TitoloPagina"));
    QFont font = fTitolo->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    fTitolo->setFont(font);
    layout->addWidget(fTitolo);

    const TPaginaPratica pagina = descrizione.pagina;
    // The text pages have neither description lists nor groups to build, so they return before the
    // code below reads them.
    if (pagina == TPaginaPratica::TestoProposta || pagina == TPaginaPratica::TestoPreliminare) {
        layout->addWidget(creaTesto(), 1);
        return;
    }
    // This adds a bar above the list and goes on: the page is still built as one with lists, and
    // the tabs hold no widgets of their own.
    if (pagina == TPaginaPratica::IpoCatastale) {
        fSchede = new QTabBar(this);
        fSchede->setObjectName(QStringLiteral("cxTabControlIPOCATASTALE"));
        for (const char *caption :
             {"Planimetrie", "Visure catastali", "Ispezioni ipotecarie", "Estratti di mappa"})
            fSchede->addTab(QString::fromUtf8(caption));
        layout->addWidget(fSchede);
    }
    // The register is nothing but a documents list, which GruppoAllegati supplies whole.
    if (pagina == TPaginaPratica::RegistroDocumenti) {
        fAllegati = new GruppoAllegati(QStringLiteral("Documenti della pratica"),
                                       QStringLiteral("cxGridDOCUMENTI"), this);
        layout->addWidget(fAllegati, 1);
        return;
    }

    const bool lElenchi = !descrizione.elenchi.empty();
    const bool lDettaglio = !descrizione.gruppi.empty();
    // A page without lists shows its groups alone. Each of those groups must name its table,
    // because creaGruppo falls back on the first list of the page.
    if (!lElenchi) {
        layout->addWidget(scorrevole(creaGruppi(descrizione.gruppi)), 1);
        if (pagina == TPaginaPratica::OpzioniStampa)
            layout->addWidget(creaImmagineFrontespizio());
        return;
    }
    auto *splitter = new QSplitter(Qt::Vertical, this);
    // Dragging a handle can shrink a part to its minimum but not make it vanish.
    splitter->setChildrenCollapsible(false);
    // The main list is created before any other, which puts it first in fElenchi, where
    // elencoPrincipale looks for it. At least one list exists here, so front and the later
    // subspan(1) are valid; with a single list the subspan is empty.
    splitter->addWidget(creaElenco(descrizione.elenchi.front()));
    if (descrizione.schedeSeguenti.empty()) {
        if (lDettaglio) {
            // The further lists of the page sit under its groups.
            auto *detail = new QWidget;
            auto *detailLayout = new QVBoxLayout(detail);
            detailLayout->setContentsMargins(0, 0, 0, 0);
            detailLayout->addWidget(creaGruppi(descrizione.gruppi));
            for (const TElencoPagina &e : descrizione.elenchi.subspan(1))
                detailLayout->addWidget(creaElenco(e));
            splitter->addWidget(scorrevole(detail));
        } else {
            // Without groups, the further lists become parts of the splitter themselves and can be
            // resized one by one.
            for (const TElencoPagina &e : descrizione.elenchi.subspan(1))
                splitter->addWidget(creaElenco(e));
        }
    } else {
        // Exists on pages with following tabs and is null on the others, which is how
        // adattaDettaglio knows it has nothing to do.
        fDettaglio = new QTabWidget;
        fDettaglio->setObjectName(QStringLiteral("cxPageControlSOGGETTI"));
        QWidget *anagrafica = creaGruppi(descrizione.gruppi);
        fDettaglio->addTab(scorrevole(anagrafica), QString::fromUtf8(descrizione.schedaPrima));
        // Fields of the first tab that appear, disappear or change font alter the height it needs,
        // so the detail is measured again at each layout request.
        new SuRichiestaLayout(anagrafica, [this] { adattaDettaglio(); });
        for (const TSchedaPagina &scheda : descrizione.schedeSeguenti)
            fDettaglio->addTab(scorrevole(creaGruppi(scheda.gruppi)),
                               QString::fromUtf8(scheda.titolo));
        splitter->addWidget(fDettaglio);
    }
    if (const char *codice = codiceAllegati(pagina)) {
        // The name tells the attachment lists of different pages apart: the Atti page gets
        // "cxGridATTALLEGATI".
        const QString nome = QStringLiteral("cxGrid%1ALLEGATI").arg(QLatin1String(codice));
        fAllegati = new GruppoAllegati(QStringLiteral("Allegati"), nome);
        splitter->addWidget(fAllegati);
    }
    if (pagina == TPaginaPratica::Foto) {
        // The photo is a part of the splitter here, so it grows with the window, unlike the fixed
        // preview made by creaImmagineFrontespizio. Both use fFotografia, which is no conflict
        // because a page takes one branch or the other.
        fFotografia = new QLabel;
        fFotografia->setObjectName(QStringLiteral("cxImageDOCFOTO"));
        fFotografia->setAlignment(Qt::AlignCenter);
        fFotografia->setMinimumHeight(altezzaRighe(fFotografia, 8));
        // A label takes no focus by itself; with this it can be reached by a click or with Tab.
        fFotografia->setFocusPolicy(Qt::StrongFocus);
        fFotografia->setContextMenuPolicy(Qt::CustomContextMenu);
        fFotografia->setFrameShape(QFrame::StyledPanel);
        splitter->addWidget(fFotografia);
    }
    // When the window grows, the detail takes two parts of the new room for each one the list
    // takes. Sizes set below are proportions, not fixed pixels: 200, 300 and 150 in 1300 pixels
    // become 400, 600 and 300.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    // The attachments or the photo under the detail take the smaller share.
    if (splitter->count() > 2)
        splitter->setSizes({200, 300, 150});
    layout->addWidget(splitter, 1);
}

// The preview of the cover image with the button to view it. The button is created nowhere else,
// so fVisualizza belongs to the print options page.
QWidget *PracticePage::creaImmagineFrontespizio()
{
    auto *box = new QGroupBox(QStringLiteral("Immagine frontespizio"));
    box->setObjectName(QStringLiteral("GroupIMMAGINEFSPZ"));
    auto *boxLayout = new QHBoxLayout(box);
    fFotografia = new QLabel(box);
    fFotografia->setObjectName(QStringLiteral("cxDBImageIMMAGINEFSPZ"));
    fFotografia->setAlignment(Qt::AlignCenter);
    // A fixed 3 to 2 box, so the size of the picture cannot change the layout of the page.
    fFotografia->setFixedSize(180, 120);
    fFotografia->setFrameShape(QFrame::StyledPanel);
    fFotografia->setFocusPolicy(Qt::StrongFocus);
    fFotografia->setContextMenuPolicy(Qt::CustomContextMenu);
    fVisualizza = new QPushButton(QStringLiteral("Visualizza immagine"), box);
    boxLayout->addWidget(fFotografia);
    boxLayout->addWidget(fVisualizza, 0, Qt::AlignBottom);
    boxLayout->addStretch();
    return box;
}

// Makes a group box with a grid and registers both, the box in fGruppi for layout customisation
// and the grid in fElenchi for collega. Dataset and columns are missing until collega runs.
QWidget *PracticePage::creaElenco(const TElencoPagina &elenco)
{
    if (QLatin1String(elenco.tabella) == QLatin1String("LOTTI")) {
        // The lots page has views and commands of its own.
        fLotti = new PaginaLotti(fPratica);
        return fLotti;
    }
    auto *box = new QGroupBox(QString::fromUtf8(elenco.titolo));
    // The key by which applicaElemento finds the group, even after its caption has changed.
    box->setObjectName(QStringLiteral("Group") + QLatin1String(elenco.nome));
    fGruppi.insert(box->objectName(), box);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(6, 6, 6, 6);
    QAbstractItemView *view;
    {
        auto *grid = new DataGrid(box);
        grid->setMultiSelect(true);
        // Tab leaves the list for the editors of its row; arrows move.
        grid->setTabKeyNavigation(false);
        // Row height follows the font in use, with 8 pixels of air, so larger fonts are not cut.
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
        grid->horizontalHeader()->setStretchLastSection(true);
        // Moving to a cell scrolls only as far as it needs: the row numbers
        // stay in view on a narrow screen.
        grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // The grid reports a refused edit to the page, which passes it on, so the window has one
        // signal to listen to whichever widget refused.
        connect(grid, &DataGrid::editRefused, this, &PracticePage::editRefused);
        view = grid;
    }
    view->setObjectName(QLatin1String(elenco.nome));
    // Must come after the object name is set, since the name decides whether the group gets a
    // button.
    collegaPulsanteGruppo(*box, *view);
    // collega reads this property to find the dataset of the list. The article tree has none and
    // is given the document's dataset instead.
    view->setProperty("tabella", QLatin1String(elenco.tabella));
    view->setAlternatingRowColors(true);
    view->setMinimumHeight(altezzaRighe(view, 5));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    boxLayout->addWidget(view);
    // The order of this list matters: elencoPrincipale returns its first entry.
    fElenchi.append(view);
    return box;
}

void PracticePage::collegaPulsanteGruppo(QGroupBox &box, QAbstractItemView &view)
{
    bool lFuoco = false;
    // The list's name decides, and the call also fills lFuoco, which says whether the list must
    // take the focus before its menu opens.
    if (!GruppoConPulsante(view.objectName(), lFuoco))
        return;
    QToolButton *button = AggiungiPulsanteGruppo(box);
    // The view is captured by reference, so it must live as long as the button; it sits inside the
    // same group box.
    connect(button, &QToolButton::clicked, this, [this, button, &view, lFuoco] {
        // Focus moves before the signal goes out, so whoever opens the menu already finds the list
        // focused.
        if (lFuoco)
            view.setFocus(Qt::OtherFocusReason);
        // The page does not build this menu: it sends the list and the screen position of the
        // button's lower left corner, so that the menu can open right under it.
        emit menuGruppo(&view, button->mapToGlobal(button->rect().bottomLeft()));
    });
}

// Stacks the groups in one widget, then makes a second pass over them to align their labels, which
// needs all the boxes to exist first.
QWidget *PracticePage::creaGruppi(std::span<const TGruppoPagina> gruppi)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(8);
    std::vector<QGroupBox *> boxes;
    for (const TGruppoPagina &g : gruppi) {
        boxes.push_back(creaGruppo(g));
        layout->addWidget(boxes.back());
    }
    layout->addStretch();
    // A tab of one group is titled by the tab itself.
    if (boxes.size() == 1 && fDescrizione.schedaPrima) {
        boxes.front()->setTitle(QString());
        boxes.front()->setFlat(true);
    }
    // The labels of the first column line up from one group to the next.
    int width = 0;
    for (QGroupBox *box : boxes) {
        // The cast is valid because creaGruppo gives each box a QGridLayout; another kind of
        // layout there would break this.
        auto *grid = static_cast<QGridLayout *>(box->layout());
        // Column 0 holds just labels, and rows that begin with a check box leave it empty. The
        // widest label of all groups sets the minimum: 80 in one group and 120 in another give 120
        // in both.
        for (int row = 0; row < grid->rowCount(); ++row)
            if (QLayoutItem *item = grid->itemAtPosition(row, 0); item && item->widget())
                width = std::max(width, item->widget()->sizeHint().width());
    }
    for (QGroupBox *box : boxes)
        static_cast<QGridLayout *>(box->layout())->setColumnMinimumWidth(0, width);
    return content;
}

// Lays the editors out in pairs of grid columns, label then editor, filling each row from the
// left. An editor's label, its cell with buttons and its place in the grid are settled here; the
// editor itself comes from creaEditore.
QGroupBox *PracticePage::creaGruppo(const TGruppoPagina &gruppo)
{
    auto *box = new QGroupBox(QString::fromUtf8(gruppo.titolo));
    box->setObjectName(QLatin1String(gruppo.nome));
    // A group is as tall as its editors; the page's spare room stays below.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    fGruppi.insert(box->objectName(), box);
    auto *grid = new QGridLayout(box);
    // Spacing within which the widest group, the registration taxes with
    // their long captions, fits a 1024 x 768 screen.
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // A group without a table of its own edits the row of the page's main list.
    const QString tabella = gruppo.tabella ? QLatin1String(gruppo.tabella)
                                           : QLatin1String(fDescrizione.elenchi.front().tabella);
    // Counts the label and editor pairs already placed in the row. Pair 0 uses grid columns 0 and
    // 1, pair 1 columns 2 and 3.
    int row = 0, pair = 0;
    for (const TCampoPagina &campo : gruppo.campi) {
        QWidget *editor = creaEditore(campo, tabella, box);
        // Must directly follow creaEditore: for a memo, conPulsanti takes the last entry of
        // fLegami as the binder of this editor.
        QWidget *cella = conPulsanti(editor, campo, tabella);
        const QString name = nomeOggetto(QLatin1String(campo.campo));
        const bool wide = campo.largo || gruppo.colonne == 1;
        // A wide editor needs a whole row, so a row begun by a narrow one is closed first. Without
        // this it would start in the middle and run past the last column.
        if (wide && pair > 0) {
            ++row;
            pair = 0;
        }
        const int column = pair * 2;
        // A check box carries its caption itself, so it gets no label and its label cell stays
        // empty.
        if (campo.editore != E::Spunta) {
            auto *label = new QLabel(QString::fromUtf8(campo.etichetta), box);
            label->setObjectName(QStringLiteral("Label") + name);
            // Besides moving the focus on a shortcut, the buddy is how applicaElemento gets from a
            // caption to its editor.
            label->setBuddy(editor);
            // A memo is several lines tall, so its label stays by the first line, lowered 4 pixels
            // to meet the text.
            const bool top = campo.editore == E::Memo;
            label->setAlignment(Qt::AlignLeft | (top ? Qt::AlignTop : Qt::AlignVCenter));
            if (top)
                label->setContentsMargins(0, 4, 0, 0);
            grid->addWidget(label, row, column);
            fEtichette.insert(name, label);
        }
        // A wide editor covers all columns but that of its label: with 2 pairs it spans 3, grid
        // columns 1 to 3; with 1 pair it spans 1.
        const int span = wide ? gruppo.colonne * 2 - 1 : 1;
        // An editor of limited width, such as a short code, sits at the left of its cell; without
        // the alignment the layout would place it according to its own rules in a much wider
        // space.
        if (editor->maximumWidth() < QWIDGETSIZE_MAX)
            grid->addWidget(cella, row, column + 1, 1, span, Qt::AlignLeft);
        else
            grid->addWidget(cella, row, column + 1, 1, span);
        // For a wide editor the test stops before the increment, and pair is 0 already. With 2
        // pairs, the first narrow editor leaves pair at 1 and the second brings it to 2, which
        // opens a new row.
        if (wide || ++pair == gruppo.colonne) {
            ++row;
            pair = 0;
        }
    }
    // Just the odd grid columns, those of the editors, share the spare width; the labels keep
    // theirs.
    for (int k = 0; k < gruppo.colonne; ++k)
        grid->setColumnStretch(k * 2 + 1, 1);
    if (GruppoNoteConPulsante(box->objectName())) {
        QToolButton *button = AggiungiPulsanteGruppo(*box);
        // The menu is made at each click and lives on the stack, since exec waits until it closes.
        // The dataset is looked up when the item is chosen.
        connect(button, &QToolButton::clicked, this, [this, button, tabella] {
            QMenu menu(this);
            menu.setObjectName(QStringLiteral("PopupMenuANNOTAZIONI"));
            menu.addAction(QStringLiteral("Genera testo da elenco immobili ..."), this,
                           [this, tabella] {
                               MenuItemGENERATESTODAIMMOBILIClick(fPratica, dataSet(tabella));
                           });
            menu.exec(button->mapToGlobal(button->rect().bottomLeft()));
        });
    }
    return box;
}

// Makes the editor for the kind the description asks for, registers it by object name and, unless
// it is a computed result, gives it a binder. The binder has no field yet; collega supplies it.
QWidget *PracticePage::creaEditore(const TCampoPagina &campo, const QString &tabella,
                                   QWidget *parent)
{
    QWidget *editor = nullptr;
    switch (campo.editore) {
    case E::Testo: {
        auto *edit = new QLineEdit(parent);
        // A code of a few characters gets a box of its size.
        const int size = dimensioneCampo(tabella, QLatin1String(campo.campo));
        // The box fits two wide letters more than the field holds, plus 12 pixels: a field of 2
        // characters gets the width of 4. Size 0, for an unknown or non-text field, and sizes
        // above 6 keep the normal stretching box.
        if (size > 0 && size <= 6)
            edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(size + 2, u'W')) +
                                12);
        editor = edit;
        break;
    }
    case E::Memo: {
        auto *memo = new MemoEdit(parent);
        AttivaControlloOrtografico(memo);
        editor = memo;
        break;
    }
    case E::Data:
        editor = new NullableDateEdit(parent);
        break;
    case E::Importo:
        editor = new AmountEdit(parent);
        break;
    case E::Intero: {
        auto *edit = new QLineEdit(parent);
        // Nine digits at most, which keeps every accepted value within a 32-bit integer.
        edit->setValidator(new QIntValidator(-999999999, 999999999, edit));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        editor = edit;
        break;
    }
    case E::Spunta:
        editor = new QCheckBox(QString::fromUtf8(campo.etichetta), parent);
        break;
    case E::Elenco:
    // Two kinds of combo box: this one is limited to its items, while the other also takes typed
    // text.
    case E::Scelta: {
        QStringList voci;
        // Items are written in one string with bars between them: "A|B|C" gives three.
        if (campo.voci)
            voci = QString::fromUtf8(campo.voci).split(u'|');
        QComboBox *combo;
        if (campo.editore == E::Scelta) {
            combo = new ElencoLimitato(parent);
        } else {
            combo = new QComboBox(parent);
            combo->setEditable(true);
            // Text typed by the user goes to the field but is not added to the items offered.
            combo->setInsertPolicy(QComboBox::NoInsert);
        }
        const QString nome = tabella + u'.' + nomeOggetto(QLatin1String(campo.campo));
        for (const ElencoCampo &e : kElenchiCampi) {
            if (nome != QLatin1String(e.campo))
                continue;
            if (e.voci)
                voci += e.voci();
            // Only the user's choice runs the handler: a move to another
            // row shows the row's value without changing the row.
            if (e.scelta)
                connect(combo, &QComboBox::textActivated, this,
                        [this, scelta = e.scelta] { scelta(fPratica); });
        }
        // The limited list needs its items read by leggiVoci first; the free one takes them as
        // plain texts.
        if (auto *scelta = qobject_cast<ElencoLimitato *>(combo))
            scelta->setVoci(ElencoLimitato::leggiVoci(voci));
        else
            combo->addItems(voci);
        // The width is set by 8 characters and the icon, not by the longest item, so long
        // descriptions do not widen the whole group.
        combo->setMinimumContentsLength(8);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        editor = combo;
        break;
    }
    case E::Comune:
        // The look-up works on the shared archive of municipalities directly, not on a copy of its
        // names made here.
        editor = new LookupLineEdit(archiviCondivisi().ClientDataSetCOMUNI,
                                    QStringLiteral("COMUNE"), parent);
        break;
    case E::Ufficio:
        editor = new LookupLineEdit(archiviCondivisi().ClientDataSetUFFICI, QStringLiteral("CITTA"),
                                    parent);
        break;
    case E::Tipo:
        editor = new TipoContrattoBox(parent);
        break;
    case E::SolaLettura:
    case E::Risultato:
        editor = new FieldLabel(parent);
        break;
    }
    const QString name = nomeOggetto(QLatin1String(campo.campo));
    editor->setObjectName(name);
    if (campo.hint)
        ImpostaHint(editor, QString::fromUtf8(campo.hint));
    fEditori.insert(name, editor);
    // A result is not bound to a field, so it is missing from fLegami: collega does not fill it
    // and editoreCampo does not find it. It can still be reached by name in fEditori.
    if (campo.editore == E::Risultato) {
        static_cast<FieldLabel *>(editor)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return editor;
    }
    // The first editor made that the user can type in or choose from, in the order of the
    // description; read-only labels are passed over.
    if (!fPrimoEditore && campo.editore != E::SolaLettura)
        fPrimoEditore = editor;
    // The binder is a child of its editor and is deleted with it.
    auto *binder = new FieldBinder(editor, nullptr, editor);
    connect(binder, &FieldBinder::editRefused, this, &PracticePage::editRefused);
    // The name is stored as the description gives it, number sign included, so that collega can
    // resolve it again for each document.
    fLegami.push_back({binder, tabella, QLatin1String(campo.campo)});
    return editor;
}

// Puts the editor in a cell with its buttons when it has some and returns what belongs in the
// grid: the cell, or the bare editor.
QWidget *PracticePage::conPulsanti(QWidget *editor, const TCampoPagina &campo,
                                   const QString &tabella)
{
    const QString nome = tabella + u'.' + nomeOggetto(QLatin1String(campo.campo));
    std::vector<std::pair<QToolButton *, bool (*)()>> pulsanti;
    auto *cella = new QWidget(editor->parentWidget());
    // The mark by which cellaDi recognises the cell, so that the buttons follow their editor when
    // it is hidden or disabled.
    cella->setProperty(kCellaEditore, true);
    if (campo.editore == E::Memo) {
        // Every long text opens in the long-text editor too, under its own
        // caption or, without one, its label.
        QString caption = CaptionTestoLungo(nome);
        if (caption.isEmpty())
            caption = QString::fromUtf8(campo.etichetta).remove(u':');
        QToolButton *button = pulsanteCampo(cella, QStringLiteral("accessories-text-editor"),
                                            QStringLiteral("Modifica avanzata"));
        // The last binding is that of this memo, since creaEditore has just run and gives a binder
        // to each memo. The binder is captured rather than the field, because collega may bind it
        // to another field later.
        FieldBinder *binder = fLegami.back().binder;
        connect(button, &QToolButton::clicked, this, [binder, caption] {
            auto *memo = static_cast<QPlainTextEdit *>(binder->editor());
            // With no field bound, as when the dataset is closed, the click does nothing.
            if (TField *field = binder->field())
                ModificaTestoLungo(*field->DataSet(), field->FieldName(), caption,
                                   memo->isEnabled() && !memo->isReadOnly());
        });
        pulsanti.emplace_back(button,
                              [] { return bool(DialoghiPraticaRegistrati().EseguiMorvelEditor); });
    }
    for (const PulsanteCampo &p : kPulsanti) {
        if (nome != QLatin1String(p.campo))
            continue;
        QToolButton *button =
            pulsanteCampo(cella, QLatin1String(p.icona), QString::fromUtf8(p.suggerimento));
        connect(button, &QToolButton::clicked, this,
                [this, esegui = p.esegui] { esegui(fPratica); });
        pulsanti.emplace_back(button, p.disponibile);
    }
    // The cell was made with the group box as parent, so unless deleted it would remain there as a
    // stray widget.
    if (pulsanti.empty()) {
        delete cella;
        return editor;
    }
    auto *layout = new QHBoxLayout(cella);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Adding the editor to this layout also makes the cell its parent, which cellaDi depends on.
    layout->addWidget(editor, 1);
    for (auto &[button, disponibile] : pulsanti) {
        layout->addWidget(button, 0, campo.editore == E::Memo ? Qt::AlignTop : Qt::Alignment());
        // Kept with its test, so that collega can enable or disable the button each time it runs.
        fPulsanti.push_back({button, disponibile});
    }
    // A cell around a fixed-width editor must not stretch either, or the buttons would drift away
    // from it.
    if (editor->maximumWidth() < QWIDGETSIZE_MAX)
        cella->setSizePolicy(QSizePolicy::Fixed, editor->sizePolicy().verticalPolicy());
    return cella;
}

// The text page: the tree of articles at the left, and at the right the text of the current
// article with its format bar. The tree, the text and the print check box are all served by the
// document's dataset, so moving in the tree changes what the other two show.
QWidget *PracticePage::creaTesto()
{
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    fGruppoAlbero = new QGroupBox(QStringLiteral("Articoli della proposta di acquisto"));
    fGruppoAlbero->setObjectName(QStringLiteral("GroupALBERO"));
    auto *treeLayout = new QVBoxLayout(fGruppoAlbero);
    treeLayout->setContentsMargins(6, 6, 6, 6);
    auto *tree = new DataTree(fGruppoAlbero);
    tree->setObjectName(QStringLiteral("cxDBTreeListDOCUMENTO"));
    collegaPulsanteGruppo(*fGruppoAlbero, *tree);
    tree->setHeaderHidden(true);
    // Wide enough for an article title of a few words, with its indent.
    tree->setMinimumWidth(
        tree->fontMetrics().horizontalAdvance(QStringLiteral("PROVENIENZA E LIBERTÀ DA PESI")) +
        60);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &DataTree::editRefused, this, &PracticePage::editRefused);
    treeLayout->addWidget(tree);
    // Entered without a "tabella" property, which makes collega use the dataset of the document
    // for it.
    fElenchi.append(tree);
    splitter->addWidget(fGruppoAlbero);

    // The editor panel holds the format bar, as the bar's handlers expect.
    auto *panel = new QGroupBox(QStringLiteral("Testo dell'articolo"));
    panel->setObjectName(QStringLiteral("PanelTESTO"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    auto *bar = new QWidget(panel);
    bar->setObjectName(QStringLiteral("FormatBar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(2);
    const struct {
        const char *name, *icon, *tip;
    } buttons[] = {
        {"cxButtonBOLD", "format-text-bold", "Grassetto (Ctrl+B)"},
        {"cxButtonITALIC", "format-text-italic", "Corsivo (Ctrl+I)"},
        {"cxButtonUNDERLINE", "format-text-underline", "Sottolineato (Ctrl+U)"},
        {"cxButtonLEFT", "format-justify-left", "Allinea a sinistra"},
        {"cxButtonCENTER", "format-justify-center", "Centra"},
        {"cxButtonRIGHT", "format-justify-right", "Allinea a destra"},
    };
    for (const auto &b : buttons)
        barLayout->addWidget(pulsanteFormato(bar, b.name, b.icon, QString::fromUtf8(b.tip)));
    // The full-window editor, once a part of the program offers one.
    QToolButton *editor = pulsanteFormato(bar, "cxButtonEDITOR", "view-fullscreen",
                                          QStringLiteral("Visualizza editor esteso"));
    // It opens a window and has no on or off state to show.
    editor->setCheckable(false);
    barLayout->addWidget(editor);
    connect(editor, &QToolButton::clicked, this, [this] {
        PopupMenuRicheditAnnullaClick(fPratica, *fTesto, VoceMenuTesto::VisualizzaEditor);
    });
    fPulsanti.push_back({editor, [] { return bool(DialoghiPraticaRegistrati().EseguiEditor); }});
    barLayout->addStretch();
    auto *daStampare = new QCheckBox(QStringLiteral("Da stampare"), bar);
    daStampare->setObjectName(QStringLiteral("cxDBCheckBoxDASTAMPARE"));
    daStampare->setToolTip(QStringLiteral("L'articolo è compreso nel documento stampato"));
    barLayout->addWidget(daStampare);
    // The check box and the text have members of their own instead of entries in fLegami, because
    // their dataset is that of the document and not one found by table name.
    fLegameDaStampare = new FieldBinder(daStampare, nullptr, this);
    // The button has no menu yet; caricaVariabili fills it and can replace it later.
    auto *variabili = fVariabili = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")),
                                                   QStringLiteral("Variabili"), bar);
    variabili->setObjectName(QStringLiteral("cxButtonVARIABILI"));
    variabili->setToolTip(QStringLiteral("Inserisce una variabile nel testo"));
    barLayout->addWidget(variabili);
    panelLayout->addWidget(bar);
    fTesto = new QTextEdit(panel);
    fTesto->setObjectName(QStringLiteral("cxDBRichEditTESTO"));
    fTesto->setAcceptRichText(true);
    // Tab writes a tab into the article instead of moving to the next widget.
    fTesto->setTabChangesFocus(false);
    panelLayout->addWidget(fTesto, 1);
    // Called once the bar and its named buttons are in the panel, next to the text they act on.
    CollegaBarraFormato(fTesto);
    AttivaControlloOrtografico(fTesto);
    fTesto->setContextMenuPolicy(Qt::CustomContextMenu);
    // For scroll areas such as a text edit, Qt gives this position in the coordinates of the
    // viewport, so the viewport does the conversion to the screen.
    connect(fTesto, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { menuTesto(fTesto->viewport()->mapToGlobal(at)); });
    fLegameTesto = new RtfFieldBinder(fTesto, nullptr, this);
    // An article without text has no format to take a font from, so it starts with that of the
    // articles.
    fLegameTesto->setEmptyTextFont(FontArticoli());
    connect(fLegameTesto, &RtfFieldBinder::editRefused, this, &PracticePage::editRefused);
    // The page starts from the tree, where an article is chosen, rather than from the text.
    fPrimoEditore = tree;
    splitter->addWidget(panel);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    return splitter;
}

// Built anew at each request, so the entries reflect undo history, selection and clipboard as they
// are at that moment.
void PracticePage::menuTesto(const QPoint &global)
{
    QMenu menu(fTesto);
    menu.setObjectName(QStringLiteral("PopupMenuRichedit"));
    const struct {
        const char *caption;
        VoceMenuTesto voce;
        bool lAttiva;
    } voci[] = {
        {"Annulla", VoceMenuTesto::Annulla, fTesto->document()->isUndoAvailable()},
        {"Ripeti", VoceMenuTesto::Ripeti, fTesto->document()->isRedoAvailable()},
        {"Taglia", VoceMenuTesto::Taglia, fTesto->textCursor().hasSelection()},
        {"Copia", VoceMenuTesto::Copia, fTesto->textCursor().hasSelection()},
        {"Incolla", VoceMenuTesto::Incolla, fTesto->canPaste()},
        {"Seleziona tutto", VoceMenuTesto::SelezionaTutto, true},
        {"Incolla come testo", VoceMenuTesto::IncollaComeTesto, fTesto->canPaste()},
        {"Visualizza editor ...", VoceMenuTesto::VisualizzaEditor,
         bool(DialoghiPraticaRegistrati().EseguiEditor)},
    };
    for (const auto &v : voci) {
        // A separator opens each group: undo and redo, then cut, copy and paste, then select all
        // and paste as text, then the editor.
        if (v.voce == VoceMenuTesto::Taglia || v.voce == VoceMenuTesto::SelezionaTutto ||
            v.voce == VoceMenuTesto::VisualizzaEditor)
            menu.addSeparator();
        QAction *action = menu.addAction(QString::fromUtf8(v.caption));
        // Two conditions: the command must be possible now, and in a read-only text just copying
        // and selecting remain. With a selection in a read-only text, Copia is enabled and Taglia
        // is not.
        action->setEnabled(v.lAttiva && (!fTesto->isReadOnly() || v.voce == VoceMenuTesto::Copia ||
                                         v.voce == VoceMenuTesto::SelezionaTutto));
        connect(action, &QAction::triggered, this,
                [this, voce = v.voce] { PopupMenuRicheditAnnullaClick(fPratica, *fTesto, voce); });
    }
    menu.exec(global);
}

// Finds a dataset by table name. NEGOZI is taken from its own member; other names are left to the
// practice. Callers must be ready for null.
TDataSet *PracticePage::dataSet(const QString &tabella) const
{
    if (tabella == QLatin1String("NEGOZI"))
        return &fPratica.ClientDataSetNEGOZI;
    return fPratica.DataSet(tabella);
}

// Brings the page in line with the datasets as they are now. It compares before it acts, so
// repeated calls leave unchanged lists and editors alone, and it also detaches what has been
// closed. Call it after datasets are opened or closed, or when another document is shown.
void PracticePage::collega(int nDocumento)
{
    for (QAbstractItemView *view : fElenchi) {
        const QString tabella = view->property("tabella").toString();
        TDataSet *d = tabella.isEmpty() ? fPratica.DataSourceDOCUMENTO : dataSet(tabella);
        auto *grid = qobject_cast<DataGrid *>(view);
        auto *tree = qobject_cast<DataTree *>(view);
        const TDataSet *shown = grid ? grid->dataSet() : tree->dataSet();
        // A list must not keep showing a dataset that is closed or gone, so it is detached. The
        // next call after reopening finds nothing shown and sets up its columns again.
        if (!d || !d->Active()) {
            if (shown) {
                grid ? grid->setDataSet(nullptr) : tree->setDataSet(nullptr);
            }
            continue;
        }
        // Same dataset as before: its columns are not rebuilt, so the widths the user has set
        // stay.
        if (shown == d)
            continue;
        std::vector<GridColumn> columns = colonne(*view, *d);
        if (grid) {
            grid->setDataSet(d);
            grid->setColumns(std::move(columns));
            pittura(*grid);
        } else {
            // The key and parent fields turn flat records into a tree, so they are set before the
            // dataset whose rows are to be arranged.
            tree->treeModel()->setKeyFields(QStringLiteral("IDUNICO"), QStringLiteral("PADRE"));
            tree->setDataSet(d);
            tree->treeModel()->setColumns(std::move(columns));
            // Comes last, when the articles are in the tree, as there is nothing to expand before.
            tree->expandAll();
        }
    }
    // A closed dataset or an unknown name gives a null field, which unbinds the editor. With
    // document 2 an editor of "PREZZO#" moves from "PREZZO1" to "PREZZO2", while one of a plain
    // field keeps its binding.
    for (Legame &legame : fLegami) {
        TDataSet *d = dataSet(legame.tabella);
        TField *field =
            d && d->Active() ? d->FindField(nomeCampo(legame.campo, nDocumento)) : nullptr;
        if (legame.binder->field() != field)
            legame.binder->bind(field);
        // The decimals of an amount follow the size of its field, which can change with the field
        // just bound.
        if (auto *amount = qobject_cast<AmountEdit *>(legame.binder->editor()); amount && field)
            amount->setDecimals(field->Size());
        if (auto *label = qobject_cast<FieldLabel *>(legame.binder->editor()); label && field) {
            // Just decimal fields have a number of decimals; -1 marks the others, whose size means
            // something else, such as a length in characters.
            label->setDecimals(field->DataType() == ftBCD ? field->Size() : -1);
            // The label was filled when it was bound, before it knew its decimals, so the value is
            // shown again.
            legame.binder->refresh();
        }
    }
    // Runs at each call, bindings changed or not, because the dialogs may have been registered in
    // the meantime.
    for (const Pulsante &p : fPulsanti)
        p.button->setEnabled(p.disponibile());
    if (fLotti)
        fLotti->collega();
    // Set on the two text pages; the check box binder is made together with this one, so one test
    // covers both.
    if (fLegameTesto) {
        TDataSet *d = fPratica.DataSourceDOCUMENTO;
        const auto campoDocumento = [d](const char *nome) {
            return d && d->Active() ? d->FindField(QLatin1String(nome)) : nullptr;
        };
        if (TField *field = campoDocumento("TESTO"); fLegameTesto->field() != field)
            fLegameTesto->bind(field);
        if (TField *field = campoDocumento("DASTAMPARE"); fLegameDaStampare->field() != field)
            fLegameDaStampare->bind(field);
    }
}

// Describes the columns of a list for the dataset about to be shown. Three cases: the valuation
// grid has columns prepared elsewhere, a view missing from the description is the article tree,
// and the rest follow the description.
std::vector<GridColumn> PracticePage::colonne(const QAbstractItemView &view,
                                              const TDataSet &dataSet) const
{
    const QString nome = view.objectName();
    auto larghezza = [&view](GridColumn &column, int minima) {
        // A column is never narrower than its caption plus 24 pixels: a caption of 70 with a
        // minimum of 60 gives 94.
        column.width = std::max(minima, view.fontMetrics().horizontalAdvance(column.caption) + 24);
    };
    std::vector<GridColumn> columns;
    if (nome == QLatin1String("cxGridVALUTAZIONEIMMOBILI")) {
        columns = ColonneVALUTAZIONEIMMOBILI();
        for (GridColumn &column : columns) {
            larghezza(column, column.rowNumber ? 0 : 60);
            if (column.fieldName == QLatin1String("VALORESTIMATO"))
                column.footerText = [p = &fPratica] {
                    return TestoPiedeValoreStimato(p->nTotaleValoreStimato);
                };
        }
        return columns;
    }
    const TElencoPagina *elenco = nullptr;
    for (const TElencoPagina &e : fDescrizione.elenchi)
        if (QLatin1String(e.nome) == nome)
            elenco = &e;
    // The tree has one column, the title of the article.
    if (!elenco) {
        GridColumn column;
        column.caption = QStringLiteral("Articolo");
        column.fieldName = QStringLiteral("DESCRIZIONE");
        columns.push_back(std::move(column));
        return columns;
    }
    if (nome == QLatin1String("cxGridIMMOBILI")) {
        GridColumn numero;
        numero.caption = QStringLiteral("#");
        // The column counts rows; it names this field because a column needs one, but it can be
        // neither edited nor focused.
        numero.fieldName = QStringLiteral("IDUNICO");
        numero.rowNumber = true;
        numero.readOnly = true;
        numero.focusable = false;
        // Room for three digits plus 12 pixels, or for the caption with its margin if that is
        // wider.
        larghezza(numero, view.fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
        columns.push_back(std::move(numero));
    }
    for (const TColonnaElenco &c : elenco->colonne) {
        // A column whose field the dataset does not have is left out, so the description may name
        // more fields than a table offers.
        if (!dataSet.FindField(QLatin1String(c.campo)))
            continue;
        GridColumn column;
        column.caption = QString::fromUtf8(c.caption);
        column.fieldName = QLatin1String(c.campo);
        column.summary = c.piede;
        larghezza(column, c.larghezza);
        for (const TestoColonna &t : kTestiColonne)
            if (nome == QLatin1String(t.elenco) && column.fieldName == QLatin1String(t.campo)) {
                // The sentence is composed from the whole row, so the function receives the
                // dataset of the field rather than its value.
                column.displayText = [testo = t.testo](const TField &field) {
                    return testo(*field.DataSet());
                };
                // Typing here would change the one field behind the cell, not the sentence the
                // user sees.
                column.readOnly = true;
            }
        columns.push_back(std::move(column));
    }
    return columns;
}

// Adds colours and cell rules to the two grids that need them, by object name; other grids keep
// the defaults. collega calls it after the columns are set.
void PracticePage::pittura(DataGrid &grid) const
{
    const QString nome = grid.objectName();
    if (nome == QLatin1String("cxGridVARIABILI")) {
        // A system variable keeps its name and description; its text is
        // the user's.
        grid.dataModel()->setRolePainter([](TDataSet &d, TField &field, int role) {
            // The painter is asked for other roles as well, such as font or alignment, and answers
            // just for the background.
            return role == Qt::BackgroundRole
                       ? evidenzia(EvidenziaCellaVariabile(d, field.FieldName()))
                       : QVariant();
        });
        // The rule depends on the row as well as the column, so the read-only flag of a column
        // would not be enough.
        grid.dataModel()->setCellEditable([](TDataSet &d, TField &field) {
            return CellaVariabileModificabile(d, field.FieldName());
        });
    } else if (nome == QLatin1String("cxGridVALUTAZIONEIMMOBILI")) {
        grid.dataModel()->setRolePainter([](TDataSet &d, TField &field, int role) {
            return role == Qt::BackgroundRole && field.FieldName() == QLatin1String("VALORESTIMATO")
                       ? evidenzia(EvidenziaValoreStimato(d, false))
                       : QVariant();
        });
    }
}

// The first list registered, which is the tree on the text pages. Null on pages with no entry in
// fElenchi, such as the register or the print options.
QAbstractItemView *PracticePage::elencoPrincipale() const
{
    return fElenchi.isEmpty() ? nullptr : fElenchi.front();
}

void PracticePage::caricaVariabili(const QString &cCartella)
{
    // Just the text pages have this button; on the others the call does nothing.
    if (!fVariabili)
        return;
    // The new menu is filled completely before the old one is removed, and a failure on the way
    // leaves an empty menu rather than half a list.
    auto *menu = new QMenu(fVariabili);
    menu->setObjectName(QStringLiteral("PopupMenuVARIABILI"));
    try {
        CaricaVariabili(QStringLiteral("01"), fVariabili, menu, cCartella);
    } catch (const std::exception &) {
        // Without its table the program's variables cannot be offered; the
        // text is still edited.
        menu->clear();
    }
    // A button does not own the menu set on it, so the previous one is deleted here, or each
    // reload would leave another behind. On the first call there is none, and deleting null does
    // nothing.
    delete fVariabili->menu();
    fVariabili->setMenu(menu);
    // An empty menu, after a failure or in the absence of variables, disables the button instead
    // of opening nothing.
    fVariabili->setEnabled(!menu->isEmpty());
}

// Takes the object name, suffix included: "AGEVOLAZIONE_2" hides the second editor and leaves the
// first. The buttons beside the editor go with it, and a name the page does not have is ignored.
void PracticePage::mostraCampo(const QString &campo, bool visibile)
{
    if (QWidget *editor = fEditori.value(campo))
        cellaDi(editor)->setVisible(visibile);
    if (QLabel *label = fEtichette.value(campo))
        label->setVisible(visibile);
}

// The minimum is remembered, since later layout requests measure the detail again. Zero or less
// stops the measuring and leaves the present height.
void PracticePage::impostaAltezzaDettaglio(int nMinima)
{
    fAltezzaDettaglio = nMinima;
    adattaDettaglio();
}

void PracticePage::adattaDettaglio()
{
    if (!fDettaglio || fAltezzaDettaglio <= 0)
        return;
    // The tallest tab's fields at their height, with the pane and the tab
    // bar around them: no tab scrolls. The tabs after the first are made
    // to fit within the first one's height.
    int campi = 0;
    for (int n = 0; n < fDettaglio->count(); ++n)
        if (auto *area = qobject_cast<QScrollArea *>(fDettaglio->widget(n)); area && area->widget())
            campi = std::max(campi, area->widget()->sizeHint().height());
    // With a tab bar of 30 and a frame of 2 this is 36; fields of 300 then need 336, which wins
    // over a minimum of 320.
    const int cornice = fDettaglio->tabBar()->sizeHint().height() +
                        2 * fDettaglio->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
    fDettaglio->setFixedHeight(std::max(fAltezzaDettaglio, campi + cornice));
}

// Finds an editor by "TABLE.FIELD", with suffix and number sign stripped from the page's names.
// When a field has two editors, the one made first is returned, and "PREZZO#" answers to "PREZZO"
// whichever document is shown.
QWidget *PracticePage::editoreCampo(const QString &cTabellaCampo) const
{
    for (const Legame &legame : fLegami)
        if (cTabellaCampo == legame.tabella + u'.' + nomeOggetto(legame.campo).section(u'_', 0, 0))
            return legame.binder->editor();
    return nullptr;
}

namespace
{

// Records on the group that the layout has hidden it. Visibility cannot tell, because a widget on
// a tab or page not currently shown is not visible either.
constexpr const char *kNascostoDalLayout = "nascostoDalLayout";

// Applies just the settings the element contains; an unset one leaves the widget as it is, which
// differs from setting it to false.
template <class W> void applicaStato(W *widget, const ElementoLayout &e)
{
    if (e.lVisibile)
        widget->setVisible(*e.lVisibile);
    if (e.lAbilitato)
        widget->setEnabled(*e.lAbilitato);
}

// Text editors have a read-only mode in which the text can still be selected and copied; the other
// kinds are disabled instead.
void applicaSolaLettura(QWidget *editor, bool lSolaLettura)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setReadOnly(lSolaLettura);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
        plain->setReadOnly(lSolaLettura);
    else
        editor->setEnabled(!lSolaLettura);
}

} // namespace

// False for a group no layout has touched, as a property that was never set reads as false.
bool PracticePage::nascostoDalLayout(const QGroupBox *gruppo)
{
    return gruppo->property(kNascostoDalLayout).toBool();
}

// Applies one element of a customised layout and returns whether the page has it. The name is
// tried as "TABLE.FIELD", then as a label's caption, then as a check box's text, and finally as a
// group, so a field wins over a group of the same name.
bool PracticePage::applicaElemento(const ElementoLayout &e)
{
    QWidget *editor = editoreCampo(e.cElemento);
    QLabel *label = nullptr;
    if (editor) {
        label = fEtichette.value(editor->objectName());
    } else {
        // Captions are compared as they read now, so one changed by an earlier element is no
        // longer found under its old text.
        for (QLabel *l : std::as_const(fEtichette))
            if (l->text() == e.cElemento)
                label = l;
        if (label)
            editor = label->buddy();
        else
            for (QCheckBox *box : findChildren<QCheckBox *>())
                if (box->text() == e.cElemento)
                    editor = box;
    }
    if (editor) {
        // State goes to the whole cell, so the buttons are hidden or disabled along with the
        // editor.
        applicaStato(cellaDi(editor), e);
        if (label) {
            applicaStato(label, e);
            // An empty caption means none was given, so the existing one stays.
            if (!e.cDidascalia.isEmpty())
                label->setText(e.cDidascalia);
        } else if (auto *box = qobject_cast<QCheckBox *>(editor); box && !e.cDidascalia.isEmpty()) {
            box->setText(e.cDidascalia);
        }
        // Goes to the editor and not to its cell, so the button of a read-only memo still opens
        // the long text, for reading.
        if (e.lSolaLettura)
            applicaSolaLettura(editor, *e.lSolaLettura);
        return true;
    }
    // A group is named by its caption or, when the caption is not fixed, by
    // its object name.
    for (QGroupBox *box : std::as_const(fGruppi)) {
        if (box->title() != e.cElemento && box->objectName() != e.cElemento)
            continue;
        // Recorded for both values, so an element that shows the group again also clears the mark.
        if (e.lVisibile)
            box->setProperty(kNascostoDalLayout, !*e.lVisibile);
        applicaStato(box, e);
        if (!e.cDidascalia.isEmpty())
            box->setTitle(e.cDidascalia);
        return true;
    }
    return false;
}
