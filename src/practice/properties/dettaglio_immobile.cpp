/*
 * Builds a fixed-size dialog from two tables of editors and ties each editor to a field of the
 * property record under a cursor lent by the caller. The constructor makes only widgets and
 * unbound binders; FormShow, which needs the cursor to be set, attaches lookup tables, change
 * handlers and binders, and the destructor unbinds and clears the handlers. Changes of CATASTO and
 * CALVALORECATASTALE come back through the fields' OnChange and adjust rows and colours. The "..."
 * buttons call registered dialogs and post the results to the cursor. The menu entry at the end
 * runs this on a clone and copies the record back after OK.
 */
#include "practice/properties/dettaglio_immobile.h"

#include "practice/document/pratica.h"
#include "practice/fields/combo_ricerca.h"
#include "practice/fields/gestori_form.h"
#include "practice/fields/macro_campo.h"
#include "practice/fields/protezioni_dataset.h"
#include "practice/fields/routine_griglia.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/window/cornice_dialogo.h"
#include "practice/window/editori_pagina.h"

#include "common/clessidra.h"
#include "common/dataset_helpers.h"
#include "common/messaggi.h"
#include "common/testi_composti.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_binder.h"
#include "platform/data/field_editors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <span>

namespace
{

// Selects the widget made by creaEditore. The constructor reads it for the layout too: Intero
// stays narrow, Spunta carries its own caption, Pulsante gets a "..." button and Memo a label
// aligned to the top.
enum class Tipo { Testo, Elenco, Importo, Intero, Spunta, Pulsante, Memo, Ricerca };

// Shared as one hint by the editors in kCatasto that take it, and handed as it stands to
// ImpostaHint.
const char kValoreImmobile[] = "CALCOLAVALOREIMMOBILE;CATASTO;CATEGORIA;RENDITA;DIRITTO;DIVENDO;"
                               "DIVORE;ETA;AGEVOLAZIONI;VALORECATASTALE;CALVALORECATASTALE";

// One editor of the dialog. didascalia is also the key in fEditori and fEtichette, so it must be
// unique over both tables; campo need not be, since UBICAZIONE serves both "Qualità:" and
// "Indirizzo:".
struct Editore {
    const char *didascalia;
    const char *campo;
    Tipo tipo;
    const char *hint = nullptr;
    // Entries separated by '|' and read only for Elenco: "CF|CT" gives a list of two.
    const char *voci = nullptr;
    bool accanto = false; // beside the previous editor, on its row
};

// Two columns: the cadastre and values, then the place and the texts.
const Editore kCatasto[] = {
    {"Catasto:", "CATASTO", Tipo::Elenco, kValoreImmobile, "CF|CT"},
    {"Zona censuaria:", "ZONA", Tipo::Testo},
    {"Sezione:", "SEZIONE", Tipo::Testo},
    {"Qualità:", "UBICAZIONE", Tipo::Ricerca},
    {"Foglio:", "FOGLIO", Tipo::Testo},
    {"Mappale:", "MAPPALE", Tipo::Testo},
    {"Subalterno:", "SUB", Tipo::Testo},
    {"Categoria:", "CATEGORIA", Tipo::Testo, kValoreImmobile},
    {"Classe:", "CLASSE", Tipo::Testo},
    {"Consistenza:", "CONSISTENZA", Tipo::Testo},
    {"Diritto trasferito:", "DIRITTO", Tipo::Elenco, kValoreImmobile,
     "Piena proprietà|Nuda proprietà|Usufrutto|Diritto di superficie|Diritto di abitazione"},
    {"Età usufruttuario:", "ETA", Tipo::Intero, kValoreImmobile},
    {"Quota trasferita:", "DIVENDO", Tipo::Intero, kValoreImmobile},
    {"/ ", "DIVORE", Tipo::Intero, kValoreImmobile, nullptr, true},
    {"Rendita catastale:", "RENDITA", Tipo::Importo, kValoreImmobile},
    {"Valore catastale:", "VALORECATASTALE", Tipo::Importo, kValoreImmobile},
    {"Calcola", "CALVALORECATASTALE", Tipo::Spunta, nullptr, nullptr, true},
    {"Valore OMI:", "OMIVALORE", Tipo::Importo},
    {"Reddito agrario:", "RAL", Tipo::Importo},
};
const Editore kLuogo[] = {
    {"Particelle graffate:", "GRAFFATITESTO", Tipo::Pulsante},
    {"Zona urbanistica:", "ZONATESTO", Tipo::Pulsante},
    {"Frazione/Località:", "FRAZIONE", Tipo::Testo},
    {"Comune:", "COMUNE", Tipo::Ricerca, "TROVAPROVINCIA;COMUNE;PROVINCIA"},
    {"Provincia:", "PROVINCIA", Tipo::Testo, "TROVACAP;COMUNE;CAP"},
    {"CAP:", "CAP", Tipo::Testo},
    {"Indirizzo:", "UBICAZIONE", Tipo::Testo},
    {"Numero:", "NCIVICO", Tipo::Testo},
    {"Piano:", "PIANO", Tipo::Testo},
    {"Scala:", "SCALA", Tipo::Testo},
    {"Interno:", "INTERNO", Tipo::Testo},
    {"Quote:", "QUOTETESTO", Tipo::Pulsante},
    {"Descrizione:", "DESCRIZIONE", Tipo::Memo},
    {"Annotazioni:", "NOTE", Tipo::Memo},
};

// Makes the bare widget for one table entry, owned by parent; name, hint and binder are added by
// the constructor. A new Tipo needs a case here, or the null at the end reaches the constructor,
// which uses the result unchecked.
QWidget *creaEditore(const Editore &e, QWidget *parent)
{
    switch (e.tipo) {
    case Tipo::Testo:
        return new QLineEdit(parent);
    case Tipo::Elenco: {
        auto *combo = new QComboBox(parent);
        // Other texts than the listed ones can be typed, and NoInsert keeps them from being added
        // to the list.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(QString::fromUtf8(e.voci).split(u'|'));
        return combo;
    }
    case Tipo::Ricerca:
        return new LookupComboBox(parent);
    case Tipo::Importo:
        return new AmountEdit(parent);
    case Tipo::Intero: {
        auto *edit = new QLineEdit(parent);
        // The validator is a child of the editor and goes with it. Nine digits stay within the
        // range of an int.
        edit->setValidator(new QIntValidator(0, 999999999, edit));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setMaximumWidth(70);
        return edit;
    }
    case Tipo::Spunta:
        return new QCheckBox(QString::fromUtf8(e.didascalia), parent);
    case Tipo::Pulsante:
        return new FieldLabel(parent);
    case Tipo::Memo:
        return new MemoEdit(parent);
    }
    return nullptr;
}

// The record takes what a button set, posted at once.
void scriviEPosta(TDataSet &d, const QList<std::pair<const char *, QVariant>> &valori)
{
    // A record already being edited is not opened again: the new values join its pending ones and
    // Post writes them together.
    if (d.State() != dsEdit)
        d.Edit();
    for (const auto &[campo, valore] : valori)
        d.FieldByName(QLatin1String(campo))->SetAsVariant(valore);
    d.Post();
}

} // namespace

// Walks the two tables and lays out one grid for each, with captions in column 0 and editors in
// column 1. No data is touched here, as the cursor is given only after construction.
TDettaglioImmobileDivisioneForm::TDettaglioImmobileDivisioneForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDettaglioImmobileDivisioneForm"));
    auto *content = new QHBoxLayout;
    // Rows that begin with an Intero. Their closing stretch is added after the loops, because an
    // editor placed beside the first one must come before it: DIVENDO, "/ ", DIVORE, then the
    // stretch.
    QList<QHBoxLayout *> corti;
    const std::span<const Editore> colonne[] = {kCatasto, kLuogo};
    for (std::span<const Editore> editori : colonne) {
        auto *grid = new QGridLayout;
        grid->setColumnStretch(1, 1);
        // Counts grid rows, not table entries: in kCatasto DIVENDO takes row 12, DIVORE joins it
        // there, and RENDITA follows on row 13.
        int riga = -1;
        QHBoxLayout *accanto = nullptr;
        for (const Editore &e : editori) {
            const QString didascalia = QString::fromUtf8(e.didascalia);
            QWidget *editor = creaEditore(e, this);
            // FormShow binds by this name and mostraRiga derives the name of the "..." button from
            // it, so it must remain the plain field name.
            editor->setObjectName(QLatin1String(e.campo));
            if (e.hint)
                ImpostaHint(editor, QLatin1String(e.hint));
            fEditori.insert(didascalia, editor);
            // Left unbound until FormShow, since ClientDataSetIMMOBILI is still null during
            // construction.
            fLegami << new FieldBinder(editor, nullptr, editor);
            // The first entry of a column has no row to join, so it would open one of its own even
            // if flagged.
            if (e.accanto && accanto) {
                // A check box shows the caption itself and gets no entry in fEtichette.
                if (e.tipo != Tipo::Spunta) {
                    auto *label = new QLabel(didascalia, this);
                    fEtichette.insert(didascalia, label);
                    accanto->addWidget(label);
                }
                accanto->addWidget(editor);
                continue;
            }
            ++riga;
            auto *label = new QLabel(didascalia, this);
            fEtichette.insert(didascalia, label);
            grid->addWidget(label, riga, 0, e.tipo == Tipo::Memo ? Qt::AlignTop : Qt::Alignment());
            accanto = new QHBoxLayout;
            accanto->setContentsMargins(0, 0, 0, 0);
            accanto->addWidget(editor, e.tipo == Tipo::Intero ? 0 : 1);
            // Short numbers keep to the left of their row.
            if (e.tipo == Tipo::Intero)
                corti << accanto;
            if (e.tipo == Tipo::Pulsante) {
                auto *button = new QToolButton(this);
                button->setText(QStringLiteral("..."));
                button->setObjectName(QLatin1String(e.campo) + QStringLiteral("Button"));
                accanto->addWidget(button);
                const QString campo = QLatin1String(e.campo);
                // The last branch takes whatever is neither GRAFFATITESTO nor QUOTETESTO, which
                // today is ZONATESTO. A further Pulsante entry in the tables needs its own branch,
                // or it would open the zones dialog.
                connect(button, &QToolButton::clicked, this, [this, campo] {
                    if (campo == QLatin1String("GRAFFATITESTO"))
                        cxDBButtonEditGRAFFATIPropertiesButtonClick();
                    else if (campo == QLatin1String("QUOTETESTO"))
                        cxDBButtonEditQUOTEPropertiesButtonClick();
                    else
                        cxDBButtonEditZONAURBANISTICAPropertiesButtonClick();
                });
            }
            grid->addLayout(accanto, riga, 1);
        }
        content->addLayout(grid, 1);
    }
    for (QHBoxLayout *riga : corti)
        riga->addStretch(1);
    auto *buttons = new QDialogButtonBox;
    cxButtonOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cxButtonANNULLA = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    ComponiDialogo(*this, QStringLiteral("Dettaglio immobile"), content, buttons,
                   DimensioneDialogo::Fissa);
    // The only place where lResult becomes true, so leaving the dialog in another way reports
    // false to the caller.
    connect(cxButtonOK, &QPushButton::clicked, this, [this] {
        lResult = true;
        accept();
    });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
}

// The cursor belongs to the caller and outlives the dialog, so nothing in it may keep pointing
// here. The body runs while the child editors still exist, as QDialog's own destructor deletes
// them later.
TDettaglioImmobileDivisioneForm::~TDettaglioImmobileDivisioneForm()
{
    for (QObject *legame : fLegami)
        static_cast<FieldBinder *>(legame)->unbind();
    // The handlers of the first two fields capture this and would otherwise be called on a
    // destroyed dialog.
    if (ClientDataSetIMMOBILI)
        for (const char *campo : {"CATASTO", "CALVALORECATASTALE", "VALORESTIMATO"})
            ClientDataSetIMMOBILI->FieldByName(QLatin1String(campo))->OnChange = nullptr;
}

// Connects the finished widgets to the cursor. ClientDataSetIMMOBILI must be set and is
// dereferenced without a test; fPraticaForm may be null, and then the two search boxes get no
// lookup table.
void TDettaglioImmobileDivisioneForm::FormShow()
{
    InstallaGestoriForm(this);
    TClientDataSet &d = *ClientDataSetIMMOBILI;
    // The cast relies on the table giving this caption Tipo::Ricerca; the same holds for
    // "Qualità:" below. A caption changed in the table must be changed here too, as value()
    // returns null for an unknown key.
    if (fPraticaForm && fPraticaForm->DataSourceCOMUNI)
        static_cast<LookupComboBox *>(fEditori.value(QStringLiteral("Comune:")))
            ->setLookupTable(*fPraticaForm->DataSourceCOMUNI, QStringLiteral("COMUNE"));
    if (fPraticaForm && fPraticaForm->DataSourceQUALITATERRENI)
        static_cast<LookupComboBox *>(fEditori.value(QStringLiteral("Qualità:")))
            ->setLookupTable(*fPraticaForm->DataSourceQUALITATERRENI,
                             QStringLiteral("DESCRIZIONE"));
    ImpostaTestiCampi(d);
    d.FieldByName(QStringLiteral("CATASTO"))->OnChange = [this](TField &) { FieldCATASTOChange(); };
    d.FieldByName(QStringLiteral("CALVALORECATASTALE"))->OnChange = [this](TField &) {
        FieldCALVALORECATASTALEChange();
    };
    // Puts an empty handler on this field, so a change of the estimated value on this cursor
    // starts nothing.
    d.FieldByName(QStringLiteral("VALORESTIMATO"))->OnChange = [](TField &) {};
    for (QObject *legame : fLegami) {
        auto *binder = static_cast<FieldBinder *>(legame);
        binder->bind(&d, binder->editor()->objectName());
    }
    // OnChange reports only later changes, so both handlers are called once by hand to suit the
    // record as it was opened.
    FieldCATASTOChange();
    FieldCALVALORECATASTALEChange();
}

// Shows or hides the caption, the editor and, where there is one, the "..." button of a row. The
// caption must have both an editor and a label: "Calcola" has no label and cannot be passed.
void TDettaglioImmobileDivisioneForm::mostraRiga(const QString &didascalia, bool visibile)
{
    fEditori.value(didascalia)->setVisible(visibile);
    fEtichette.value(didascalia)->setVisible(visibile);
    // The button is found by name: "Zona urbanistica:" has the editor ZONATESTO, hence
    // ZONATESTOButton. Rows without a button find nothing and skip this.
    if (auto *button = findChild<QToolButton *>(fEditori.value(didascalia)->objectName() +
                                                QStringLiteral("Button")))
        button->setVisible(visibile);
}

// Fits the rows to the cadastre in the field. With "CT" the three land rows appear; with "CF", an
// empty field or another text they are hidden. Updates are held back meanwhile, so the rows change
// in one repaint.
void TDettaglioImmobileDivisioneForm::FieldCATASTOChange()
{
    const QString cCatasto =
        ClientDataSetIMMOBILI->FieldByName(QStringLiteral("CATASTO"))->AsString();
    setUpdatesEnabled(false);
    for (const char *d : {"Zona urbanistica:", "Qualità:", "Reddito agrario:"})
        mostraRiga(QString::fromUtf8(d), cCatasto == QLatin1String("CT"));
    // Only the shown text changes; the key in fEtichette stays "Consistenza:". Whatever is not
    // "CF", an empty value included, gets the surface caption.
    fEtichette.value(QStringLiteral("Consistenza:"))
        ->setText(cCatasto == QLatin1String("CF") ? QStringLiteral("Consistenza:")
                                                  : QStringLiteral("Superficie, m²:"));
    setUpdatesEnabled(true);
}

// While the value is calculated its editor is read-only and takes the window's colour as
// background; otherwise it can be typed in and looks like the other amounts.
void TDettaglioImmobileDivisioneForm::FieldCALVALORECATASTALEChange()
{
    const bool lCalcolato =
        ClientDataSetIMMOBILI->FieldByName(QStringLiteral("CALVALORECATASTALE"))->AsBoolean();
    // The cast holds as long as Tipo::Importo makes a widget derived from QLineEdit.
    auto *valore = static_cast<QLineEdit *>(fEditori.value(QStringLiteral("Valore catastale:")));
    valore->setReadOnly(lCalcolato);
    // The look of a computed amount, or of one typed in.
    const QWidget *modello = fEditori.value(lCalcolato ? QStringLiteral("Valore OMI:")
                                                       : QStringLiteral("Reddito agrario:"));
    // Taken from another editor, because the palette of valore may still carry the background set
    // by an earlier call.
    QPalette palette = modello->palette();
    if (lCalcolato)
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    valore->setPalette(palette);
}

// The registered dialog edits the text in place. Code and readable description are posted
// together, so GRAFFATITESTO keeps matching GRAFFATI; with no dialog registered, or a false
// answer, the record is untouched.
void TDettaglioImmobileDivisioneForm::cxDBButtonEditGRAFFATIPropertiesButtonClick()
{
    const auto &graffati = DialoghiPraticaRegistrati().EseguiParticelleGraffate;
    TDataSet &d = *ClientDataSetIMMOBILI;
    QString cGraffati = d.FieldByName(QStringLiteral("GRAFFATI"))->AsString();
    if (graffati && graffati(cGraffati))
        scriviEPosta(d,
                     {{"GRAFFATI", cGraffati}, {"GRAFFATITESTO", DescrizioneGraffati(cGraffati)}});
}

// Works as for the joined parcels, but the dialog fills in the readable text itself and also
// receives the practice's SOGGETTI and the current DIRITTO. Without a practice the button does
// nothing.
void TDettaglioImmobileDivisioneForm::cxDBButtonEditQUOTEPropertiesButtonClick()
{
    const auto &quote = DialoghiPraticaRegistrati().EseguiModificaQuoteDivisione;
    TDataSet &d = *ClientDataSetIMMOBILI;
    QString cQuote = d.FieldByName(QStringLiteral("QUOTE"))->AsString();
    QString cQuoteTesto = d.FieldByName(QStringLiteral("QUOTETESTO"))->AsString();
    if (quote && fPraticaForm &&
        quote(fPraticaForm->ClientDataSetSOGGETTI, cQuote, cQuoteTesto,
              d.FieldByName(QStringLiteral("DIRITTO"))->AsString()))
        scriviEPosta(d, {{"QUOTE", cQuote}, {"QUOTETESTO", cQuoteTesto}});
}

// Lets a zone be picked among those of the property's municipality, which must therefore be known
// first.
void TDettaglioImmobileDivisioneForm::cxDBButtonEditZONAURBANISTICAPropertiesButtonClick()
{
    TDataSet &d = *ClientDataSetIMMOBILI;
    // A missing practice is treated like a missing municipality: both give a negative number and
    // end in the message.
    const int nComune = fPraticaForm ? IdComuneImmobile(*fPraticaForm) : -1;
    if (nComune < 0) {
        Messaggio(QStringLiteral(
            "Per proseguire è necessario inserire il comune in cui è sito l'immobile"));
        return;
    }
    const auto &zone = DialoghiPraticaRegistrati().EseguiTabellaZoneUrbanistiche;
    if (!zone)
        return;
    const int nZona = d.FieldByName(QStringLiteral("IDZONA"))->AsInteger();
    // The dialog receives the municipality's number, a title such as "Comune (PR)" and the present
    // zone, where 0 or less is passed as -1.
    const QString cRisultato =
        zone(nComune,
             d.FieldByName(QStringLiteral("COMUNE"))->AsString() + QStringLiteral(" (") +
                 d.FieldByName(QStringLiteral("PROVINCIA"))->AsString() + QLatin1Char(')'),
             nZona < 1 ? -1 : nZona);
    // An empty result clears the zone. Otherwise the number stands before the first '§' and the
    // text after it: "12§B1" stores IDZONA 12 and ZONATESTO "B1". A further '§' stays in the text.
    if (cRisultato.isEmpty())
        scriviEPosta(d, {{"IDZONA", 0}, {"ZONATESTO", QString()}});
    else
        scriviEPosta(d, {{"IDZONA", cRisultato.section(u'§', 0, 0).toInt()},
                         {"ZONATESTO", cRisultato.section(u'§', 1)}});
}

// Both pointers must be set before FormShow, and FormShow must run before exec, as nothing in the
// dialog calls it on its own. cursore has to outlive the form, whose destructor still uses it.
bool EseguiDettaglioImmobileDivisione(TClientDataSet &cursore, TPratica &pratica)
{
    TDettaglioImmobileDivisioneForm form;
    form.ClientDataSetIMMOBILI = &cursore;
    form.fPraticaForm = &pratica;
    form.FormShow();
    form.exec();
    return form.lResult;
}

void MenuItemMODIFICAIMMOBILEClick(TPratica &pratica, int nNodo)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    // Two fields are asked for, so a usable answer is a list of two values. Another size means no
    // such node, and a TIPO other than 2 is no property.
    const QVariant nodo = pratica.ClientDataSetLOTTI.Lookup(QStringLiteral("IDUNICO"), nNodo,
                                                            QStringLiteral("TIPO;IDTIPO"));
    const QVariantList tipoId = nodo.toList();
    if (tipoId.size() != 2 || tipoId[0].toInt() != 2 ||
        !immobili.Locate(QStringLiteral("IDUNICO"), tipoId[1].toInt()))
        return;
    // Lives until the function returns, so it spans the dialog, the copy and the rebuilding of the
    // lots.
    const AggiornamentoSospeso sospeso(pratica);
    DataSetAttivo(&immobili);
    TClientDataSet cursore;
    cursore.CloneCursor(&immobili, true);
    // The clone has its own position and is placed by the same IDUNICO; the copy below relies on
    // both cursors being on that property.
    cursore.Locate(QStringLiteral("IDUNICO"), tipoId[1].toInt());
    const bool lOK = EseguiDettaglioImmobileDivisione(cursore, pratica);
    if (lOK) {
        Clessidra clessidra;
        GestoriCampiStaccati staccati;
        staccati.stacca(immobili, QStringLiteral("VALORESTIMATO"));
        // Copied before the Cancel below, because values typed but not yet posted exist only in
        // the cursor's edit state and would be lost if it were cancelled first.
        CopiaRecord(cursore, immobili, false, true);
        if (cursore.State() == dsEdit)
            cursore.Cancel();
        // Called last, when the practice's property already holds the new values; it may be unset.
        if (pratica.AggiornaLotti)
            pratica.AggiornaLotti(true);
    } else if (cursore.State() == dsEdit) {
        // After a refusal the pending edit is dropped. What the "..." buttons have posted is no
        // longer pending and is not undone by this.
        cursore.Cancel();
    }
}
