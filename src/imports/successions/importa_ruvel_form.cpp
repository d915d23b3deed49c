/*
 * Builds and runs the two-page wizard over the datasets of the import object, which must already
 * be created and filled. Each page puts a grid beside a group of read-only editors bound to the
 * same dataset, so the editors show the row selected in the grid. The dialog holds no data of its
 * own: the check box, the double click and the last button call back into the import object it
 * refers to. A page change, from whichever button, ends in one handler that sets the state of the
 * buttons.
 */
#include "imports/successions/importa_ruvel_form.h"

#include "imports/successions/importa_ruvel.h"
#include "practice/window/pulsanti_dialogo.h"

#include "platform/data/data_grid.h"
#include "platform/data/field_binder.h"
#include "platform/data/grid_column.h"
#include "practice/fields/gestori_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{

// A row of a detail group: the label as UTF-8 text and the dataset field it shows. The field name
// also ends the editor's object name, so renaming a field here renames its widget.
struct Dettaglio {
    const char *etichetta;
    const char *campo;
};

// The order here is the order on screen. The label "Provincia:" appears twice without harm,
// because the field name, not the label, tells the rows apart.
const Dettaglio kDettaglioSoggetto[] = {
    {"Cognome:", "COGNOME-RAGSOC"},
    {"Nome:", "NOME"},
    {"Luogo di nascita:", "LDINAS"},
    {"Provincia:", "PDINAS"},
    {"Data di nascita:", "DDINAS"},
    {"Sesso:", "SESSO"},
    {"Codice fiscale:", "CODFIS"},
    {"Luogo di residenza:", "LDIRES"},
    {"Provincia:", "PDIRES"},
    {"C.A.P.:", "CAPDIRES"},
    {"Indirizzo di residenza:", "IDIRES"},
    {"Num. civico:", "NCIVICODIRES"},
};

// CONSISTENZA is text that already carries its unit when it has one, such as "vani 5", so it needs
// no further formatting.
const Dettaglio kDettaglioImmobile[] = {
    {"Catasto:", "CATASTO"},         {"Ubicazione:", "UBICAZIONE"}, {"Zona censuaria:", "ZONA"},
    {"Sezione:", "SEZIONE"},         {"Foglio:", "FOGLIO"},         {"Mappale:", "MAPPALE"},
    {"Subalterno:", "SUB"},          {"Categoria:", "CATEGORIA"},   {"Classe:", "CLASSE"},
    {"Consistenza:", "CONSISTENZA"}, {"Rendita", "RENDITA"},
};

// A group of read-only editors, one per field, with their labels.
template <size_t N>
QGroupBox *gruppoDettaglio(const QString &cTitolo, TDataSet &dati, const Dettaglio (&righe)[N],
                           QWidget *parent)
{
    // N is deduced from the array, so a row added to a table appears without any other change.
    auto *gruppo = new QGroupBox(cTitolo, parent);
    auto *layout = new QFormLayout(gruppo);
    for (const Dettaglio &r : righe) {
        auto *editor = new QLineEdit(gruppo);
        editor->setObjectName(QStringLiteral("cxDBTextEdit") + QLatin1String(r.campo));
        editor->setReadOnly(true);
        // The field is looked up once, while the page is being built; the dataset must therefore
        // have its fields before the form is constructed.
        new FieldBinder(editor, dati.FieldByName(QLatin1String(r.campo)), editor);
        layout->addRow(QString::fromUtf8(r.etichetta), editor);
    }
    return gruppo;
}

GridColumn colonna(const QString &cTitolo, const char *campo, int larghezza)
{
    GridColumn c;
    c.caption = cTitolo;
    c.fieldName = QLatin1String(campo);
    c.width = larghezza;
    return c;
}

// The import tick, editable, then read-only columns.
std::vector<GridColumn> colonne(std::vector<GridColumn> resto)
{
    // The tick takes index 0 and moves the caller's columns one place to the right: the first
    // column passed in ends up at index 1. Code that addresses columns by number counts on this.
    GridColumn spunta = colonna(QString(), "IMPORT", 30);
    spunta.editor = GridEditor::CheckBox;
    // The loop runs before the tick is inserted, which is what leaves the tick editable.
    for (GridColumn &c : resto)
        c.readOnly = true;
    resto.insert(resto.begin(), spunta);
    return resto;
}

QString voce(const TField &campo, std::initializer_list<const char *> voci)
{
    // Codes count from 1: with three entries, "2" gives the second one. Empty or non-numeric text
    // converts to 0 and, like a code past the end such as "4", shows an empty cell.
    const int n = campo.AsString().toInt();
    return n >= 1 && n <= int(voci.size()) ? QString::fromUtf8(voci.begin()[n - 1]) : QString();
}

// A page: its list in a group box beside the detail group, the list twice
// as wide.
void affianca(QWidget *pagina, QGroupBox *elenco, DataGrid *griglia, QWidget *dettaglio)
{
    auto *layoutElenco = new QVBoxLayout(elenco);
    layoutElenco->addWidget(griglia);
    auto *layout = new QHBoxLayout(pagina);
    layout->addWidget(elenco, 2);
    layout->addWidget(dettaglio, 1);
}

} // namespace

// The order of the steps matters: pages and buttons first, then the connections, and the initial
// state last, so that setting it already goes through the connected handlers.
TImportaRuvelForm::TImportaRuvelForm(TImportaRuvel &importa, QWidget *parent)
    : QDialog(parent), fImporta(importa)
{
    setObjectName(QStringLiteral("TImportaRuvelForm"));
    setWindowTitle(QStringLiteral("Importazione dati da RUVEL II"));
    cxPageControlRUVEL = new QStackedWidget(this);
    cxPageControlRUVEL->setObjectName(QStringLiteral("cxPageControlRUVEL"));
    // The order of insertion gives the parties index 0 and the properties index 1, the numbers the
    // button handlers test and set.
    cxPageControlRUVEL->addWidget(paginaSoggetti());
    cxPageControlRUVEL->addWidget(paginaImmobili());

    cxCheckBoxNORINUNCIATARI =
        new QCheckBox(QStringLiteral("Nascondi soggetti rinunciatari"), this);
    cxCheckBoxNORINUNCIATARI->setObjectName(QStringLiteral("cxCheckBoxNORINUNCIATARI"));
    cxButtonINDIETRO = new QPushButton(QStringLiteral("<< Indietro"), this);
    cxButtonOK = new QPushButton(QStringLiteral("Avanti >>"), this);
    cxButtonANNULLA = new QPushButton(QStringLiteral("Annulla"), this);
    cxButtonINDIETRO->setObjectName(QStringLiteral("cxButtonINDIETRO"));
    cxButtonOK->setObjectName(QStringLiteral("cxButtonOK"));
    cxButtonANNULLA->setObjectName(QStringLiteral("cxButtonANNULLA"));
    // Without this a QDialog would let Enter press one of these buttons, moving on or importing
    // while the user is still in a grid.
    for (QPushButton *b : {cxButtonINDIETRO, cxButtonOK, cxButtonANNULLA})
        b->setAutoDefault(false);

    connect(cxCheckBoxNORINUNCIATARI, &QCheckBox::toggled, this,
            [this](bool lSi) { fImporta.NascondiRinunciatari(lSi); });
    connect(cxButtonOK, &QPushButton::clicked, this, &TImportaRuvelForm::cxButtonOKClick);
    connect(cxButtonINDIETRO, &QPushButton::clicked, this,
            [this] { cxPageControlRUVEL->setCurrentIndex(0); });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
    // Both "Avanti >>" and "<< Indietro" only change the page; the buttons follow from this
    // signal.
    connect(cxPageControlRUVEL, &QStackedWidget::currentChanged, this,
            &TImportaRuvelForm::cxPageControlRUVELChange);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(cxCheckBoxNORINUNCIATARI);
    pulsanti->addStretch(1);
    pulsanti->addWidget(cxButtonINDIETRO);
    pulsanti->addWidget(cxButtonOK);
    pulsanti->addWidget(cxButtonANNULLA);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxPageControlRUVEL, 1);
    layout->addLayout(pulsanti);

    // Enter and the mouse wheel as on every form; amounts as the practice
    // shows them. The renouncing parties start hidden.
    InstallaGestoriForm(this);
    ImpostaTestiCampi(importa.Tabelle.ClientDataSetIMMOBILI);
    // A new check box is unchecked, so this emits toggled and really hides the parties. It has to
    // stay after the connection above.
    cxCheckBoxNORINUNCIATARI->setChecked(true);
    // The stack already made page 0 current when that page was added, before the signal was
    // connected, so the first button state is set by hand.
    cxPageControlRUVELChange(0);
    resize(1000, 500);
}

// Must run after fImporta is set, since both the dataset and the choice of visible columns come
// from it.
QWidget *TImportaRuvelForm::paginaSoggetti()
{
    cxTabSheetSOGGETTI = new QWidget(this);
    cxTabSheetSOGGETTI->setObjectName(QStringLiteral("cxTabSheetSOGGETTI"));
    TClientDataSet &soggetti = fImporta.Tabelle.ClientDataSetSOGGETTI;
    auto *elenco = new QGroupBox(QStringLiteral("Elenco dei soggetti"), cxTabSheetSOGGETTI);
    cxGridSOGGETTI = new DataGrid(elenco);
    cxGridSOGGETTI->setObjectName(QStringLiteral("cxGridSOGGETTI"));
    GridColumn tipo = colonna(QStringLiteral("Importa come"), "TIPO", 96);
    // TIPO "1" reads as the transferors' side and "2" as the transferees'.
    tipo.displayText = [](const TField &f) { return voce(f, {"DANTI CAUSA", "AVENTI CAUSA"}); };
    GridColumn tipoSoggetto = colonna(QStringLiteral("Tipo soggetto"), "TIPOSOGGETTO", 96);
    // A party whose TIPOSOGGETTO is empty shows a blank cell here.
    tipoSoggetto.displayText = [](const TField &f) {
        return voce(f, {"Erede", "Rinunciatario", "Altro soggetto"});
    };
    // In the result index 0 is the tick, 1 the side and 2 the party type, so the two columns
    // hidden below are the tick and the side.
    std::vector<GridColumn> elencoColonne = colonne({
        tipo,
        tipoSoggetto,
        colonna(QStringLiteral("Cognome (o ragione sociale)"), "COGNOME-RAGSOC", 196),
        colonna(QStringLiteral("Nome"), "NOME", 72),
        colonna(QStringLiteral("Città"), "LDIRES", 72),
        colonna(QStringLiteral("Prov."), "PDIRES", 40),
    });
    // In a division project every shown party is imported, as a transferor.
    elencoColonne[0].visible = elencoColonne[1].visible = !fImporta.lImportaQuote;
    cxGridSOGGETTI->setColumns(std::move(elencoColonne));
    cxGridSOGGETTI->setDataSet(&soggetti);
    cxGridSOGGETTI->setSortingEnabled(false);
    // The side is chosen by double-clicking it.
    connect(cxGridSOGGETTI, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        // Column 1 is "Importa come", after the tick at 0. The clicked row is not passed on:
        // CambiaTipo() takes no argument and acts on the party currently shown.
        if (i.column() == 1)
            fImporta.CambiaTipo();
    });
    affianca(cxTabSheetSOGGETTI, elenco, cxGridSOGGETTI,
             gruppoDettaglio(QStringLiteral("Dettaglio anagrafica del soggetto selezionato"),
                             soggetti, kDettaglioSoggetto, cxTabSheetSOGGETTI));
    return cxTabSheetSOGGETTI;
}

QWidget *TImportaRuvelForm::paginaImmobili()
{
    cxTabSheetIMMOBILI = new QWidget(this);
    cxTabSheetIMMOBILI->setObjectName(QStringLiteral("cxTabSheetIMMOBILI"));
    TClientDataSet &immobili = fImporta.Tabelle.ClientDataSetIMMOBILI;
    auto *elenco = new QGroupBox(
        QStringLiteral("Dati catastali dell'immobile oggetto del contratto"), cxTabSheetIMMOBILI);
    cxGridIMMOBILI = new DataGrid(elenco);
    cxGridIMMOBILI->setObjectName(QStringLiteral("cxGridIMMOBILI"));
    // The tick stays visible here in a division project too, since properties are still picked one
    // by one there.
    cxGridIMMOBILI->setColumns(colonne({
        colonna(QStringLiteral("Comune"), "COMUNE", 170),
        colonna(QStringLiteral("Prov."), "PROVINCIA", 40),
        colonna(QStringLiteral("Catasto"), "CATASTO", 60),
        colonna(QStringLiteral("Foglio"), "FOGLIO", 60),
        colonna(QStringLiteral("Mappale"), "MAPPALE", 70),
        colonna(QStringLiteral("Sub."), "SUB", 50),
    }));
    cxGridIMMOBILI->setDataSet(&immobili);
    affianca(cxTabSheetIMMOBILI, elenco, cxGridIMMOBILI,
             gruppoDettaglio(QStringLiteral("Dettaglio del mappale/particella selezionata"),
                             immobili, kDettaglioImmobile, cxTabSheetIMMOBILI));
    return cxTabSheetIMMOBILI;
}

// One button serves both pages: on the first it only turns the page and returns, so the import can
// start from the properties page alone.
void TImportaRuvelForm::cxButtonOKClick()
{
    if (cxPageControlRUVEL->currentIndex() == 0) {
        cxPageControlRUVEL->setCurrentIndex(1);
        return;
    }
    EseguiEChiudi(*this, [this] { fImporta.ImportaDati(); });
}

// Also called directly by the constructor, so it must depend on nothing but the page number.
void TImportaRuvelForm::cxPageControlRUVELChange(int nPagina)
{
    cxButtonINDIETRO->setEnabled(nPagina > 0);
    // The properties page is the last: its button imports.
    cxButtonOK->setText(nPagina > 0 ? QStringLiteral("Fine") : QStringLiteral("Avanti >>"));
}

// The form lives on the stack and keeps a reference to the import object, which has to outlive the
// call. The result of exec() is not passed on, so the caller does not learn from here whether the
// user cancelled.
void EseguiImportaRuvelForm(TImportaRuvel &importa)
{
    TImportaRuvelForm form(importa);
    form.exec();
}
