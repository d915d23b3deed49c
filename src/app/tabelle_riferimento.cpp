/*
 * Edits the shared tables of municipalities and tax offices in one modal dialog, driven by a
 * TabellaRiferimento description. The entry functions at the end check that the table is open and
 * run the form, whose handlers work directly on the shared dataset. Closing passes through done,
 * which has Chiudi settle the pending row, save the file and refresh the look-up copy of the
 * municipalities. The view of the urban zones comes from outside, as a hook to be registered
 * before it is needed.
 */
#include "app/tabelle_riferimento.h"

#include "base/database_error.h"
#include "common/dataset_helpers.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_grid.h"
#include "platform/system/file_helpers.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/fields/routine_griglia.h"

#include <QApplication>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The hook lives in a function-local static, built at first use, so registration does not depend
// on the initialisation order of other globals. Until one is registered, VisualizzaZoneClick does
// nothing.
TabellaZoneUrbanisticheHook &zoneUrbanistiche()
{
    static TabellaZoneUrbanisticheHook hook;
    return hook;
}

GridColumn colonna(const char *caption, const char *field, int width)
{
    GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.fieldName = QLatin1String(field);
    c.width = width;
    return c;
}

// Provinces are abbreviations in capitals ("BO"), however they are typed.
GridColumn colonnaProvincia(int width)
{
    GridColumn c = colonna("Provincia", "PROVINCIA", width);
    c.upperCase = true;
    return c;
}

QString campo(TDataSet &dataSet, const char *name)
{
    return dataSet.FieldByName(QLatin1String(name))->AsString();
}

} // namespace

// A later registration replaces the earlier one.
void RegistraTabellaZoneUrbanistiche(TabellaZoneUrbanisticheHook hook)
{
    zoneUrbanistiche() = std::move(hook);
}

// The dataset and the columns are given as functions, so the shared archives are not touched until
// a caller asks for them. All the switches are on here: a new row is posted at once, deletion asks
// yes or no, suppressed municipalities are greyed and the zones can be opened.
const TabellaRiferimento &TabellaComuni()
{
    static const TabellaRiferimento tabella{
        QStringLiteral("Tabella comuni e C.A.P."),
        []() -> TClientDataSet & { return archiviCondivisi().ClientDataSetCOMUNI; },
        QStringLiteral("COMUNE"),
        [] {
            return std::vector<GridColumn>{colonna("Codice", "CODICE", 60),
                                           colonna("Comune", "COMUNE", 260), colonnaProvincia(70),
                                           colonna("C.A.P.", "CAP", 70),
                                           colonna("Soppresso", "SOPPRESSO", 80)};
        },
        QStringLiteral("Appendi nuovo comune"),
        QStringLiteral("Inserire un nuovo comune?"),
        QStringLiteral("Nuovo comune ..."),
        true,
        QStringLiteral("Elimina comune"),
        [](TDataSet &comuni) {
            return QStringLiteral("Eliminare dalla tabella il comune di ") +
                   campo(comuni, "COMUNE") + u'?';
        },
        true,
        true,
        true,
        QStringLiteral("COMUNI.CDS"),
    };
    return tabella;
}

// All the switches are off here: a new office stays unposted while the user fills it in, deletion
// asks through Conferma, and there are neither grey rows nor zones.
const TabellaRiferimento &TabellaUffici()
{
    static const TabellaRiferimento tabella{
        QStringLiteral("Tabella dei codici ufficio (Agenzia delle Entrate)"),
        []() -> TClientDataSet & { return archiviCondivisi().ClientDataSetUFFICI; },
        QStringLiteral("CITTA"),
        [] {
            return std::vector<GridColumn>{colonna("Codice", "CODICE", 70),
                                           colonna("Città", "CITTA", 260), colonnaProvincia(70)};
        },
        QStringLiteral("Appendi nuovo ufficio"),
        QStringLiteral("Inserire un nuovo ufficio?"),
        QStringLiteral("Nuovo ufficio ..."),
        false,
        QStringLiteral("Elimina ufficio"),
        [](TDataSet &uffici) {
            return QStringLiteral("Eliminare dalla tabella l'ufficio delle entrate di \r\n") +
                   campo(uffici, "CITTA") + u'?';
        },
        false,
        false,
        false,
        QStringLiteral("UFFICI.CDS"),
    };
    return tabella;
}

TTabellaRiferimentoForm::TTabellaRiferimentoForm(const TabellaRiferimento &tabella, QWidget *parent)
    : QDialog(parent), LabelZONE(nullptr), m_tabella(tabella)
{
    setWindowTitle(tabella.cCaption);
    TClientDataSet &dataSet = tabella.dataSet();

    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(&dataSet);
    DBGrid1->setColumns(tabella.colonne());
    // The painter answers only for the background of a suppressed row; an empty QVariant leaves
    // every other cell and role with its normal look.
    if (tabella.lSoppressiArgento)
        DBGrid1->dataModel()->setRolePainter([](TDataSet &ds, TField &, int role) -> QVariant {
            TField *soppresso = ds.FindField(QStringLiteral("SOPPRESSO"));
            if (role == Qt::BackgroundRole && soppresso && soppresso->AsBoolean())
                return QColor(0xC0, 0xC0, 0xC0);
            return {};
        });

    EditRICERCA = new QLineEdit;
    EditRICERCA->setObjectName(QStringLiteral("EditRICERCA"));
    auto *labelRicerca = new QLabel(QStringLiteral("Ricerca:"));
    labelRicerca->setBuddy(EditRICERCA);
    connect(EditRICERCA, &QLineEdit::textChanged, this,
            &TTabellaRiferimentoForm::EditRICERCAChange);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(tabella.cVoceAppendi, this, &TTabellaRiferimentoForm::AppendiClick);
    PopupMenu1->addAction(tabella.cVoceElimina, this, &TTabellaRiferimentoForm::EliminaClick);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view reports this position in viewport coordinates. Mapping it from the grid itself
    // would shift the menu by the size of the headers.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->exec(DBGrid1->viewport()->mapToGlobal(pos)); });

    auto *barra = new QHBoxLayout;
    barra->addWidget(labelRicerca);
    barra->addWidget(EditRICERCA, 1);
    // LabelZONE is created only in this branch and stays null for a table without zones.
    if (tabella.lZone) {
        const QString voce = QStringLiteral("Visualizza Zone urbanistiche");
        PopupMenu1->addSeparator();
        PopupMenu1->addAction(voce, this, &TTabellaRiferimentoForm::VisualizzaZoneClick);
        LabelZONE = new QLabel(QStringLiteral("<a href=\"#\">") + voce + QStringLiteral("</a>"));
        LabelZONE->setObjectName(QStringLiteral("LabelZONE"));
        LabelZONE->setCursor(Qt::PointingHandCursor);
        connect(LabelZONE, &QLabel::linkActivated, this,
                &TTabellaRiferimentoForm::VisualizzaZoneClick);
        // A double click opens the zones, so it does not start editing.
        DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed |
                                 QAbstractItemView::SelectedClicked);
        connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
                &TTabellaRiferimentoForm::VisualizzaZoneClick);
        barra->addSpacing(16);
        barra->addWidget(LabelZONE);
    }
    connect(DBGrid1, &DataGrid::editRefused, this, [](const QString &m) { MessaggioErrore(m); });

    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"));
    chiudi->setObjectName(QStringLiteral("ButtonCHIUDI"));
    // QDialog::reject calls the overridden done, so this button, Escape and the window's close box
    // all go through Chiudi.
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
    barra->addStretch(0);
    barra->addWidget(chiudi);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(barra);
    // The columns, the scroll bar and the margins.
    int larghezza = 64;
    // For the municipalities the columns add up to 540, giving 604; for the offices 400 + 64 =
    // 464, which is raised to the minimum of 480.
    for (const GridColumn &c : tabella.colonne())
        larghezza += c.width;
    resize(std::max(larghezza, 480), 520);
}

void TTabellaRiferimentoForm::EditRICERCAChange(const QString &cTesto)
{
    TClientDataSet &dataSet = m_tabella.dataSet();
    if (!dataSet.Active())
        return;
    // An empty search returns to the first row. Otherwise the partial, case-insensitive match
    // stops at a name that begins with the typed text, so "bol" can find "Bologna".
    try {
        if (cTesto.isEmpty())
            dataSet.First();
        else
            dataSet.Locate(m_tabella.cCampoRicerca, cTesto, loCaseInsensitive | loPartialKey);
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
    // The grid selection is brought in line with the dataset's current row, also after a reported
    // error.
    SelezionaRigaCorrente(*DBGrid1);
}

void TTabellaRiferimentoForm::AppendiClick()
{
    if (!Conferma(m_tabella.cDomandaAppendi, platform::Button::Cancel))
        return;
    TClientDataSet &dataSet = m_tabella.dataSet();
    try {
        dataSet.Append();
        dataSet.FieldByName(m_tabella.cCampoRicerca)->SetAsString(m_tabella.cNuovaRiga);
        // A row that is not posted here stays in insert state: EliminaClick recognises it by that
        // state, and Chiudi deals with it if the user closes first.
        if (m_tabella.lRegistraNuova)
            dataSet.Post();
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
    DBGrid1->setFocus();
}

void TTabellaRiferimentoForm::EliminaClick()
{
    TClientDataSet &dataSet = m_tabella.dataSet();
    // Noted before the emptiness test, so that an unposted row can still be discarded when the
    // table has no others.
    const bool lNuova = dataSet.State() == dsInsert;
    // An empty table has nothing to delete, and nothing to ask about.
    if (!dataSet.Active() || (dataSet.IsEmpty() && !lNuova))
        return;
    // The question names the current row, so it is built before anything is deleted or cancelled.
    const QString cDomanda = m_tabella.domandaElimina(dataSet);
    try {
        // For posted rows the question is handed over together with the deletion, and returning
        // here keeps it from being asked again below.
        if (m_tabella.lEliminaSiNo && !lNuova) {
            EliminaSelezionati(dataSet, *DBGrid1, cDomanda, cDomanda);
            return;
        }
        // Two cases get here: an unposted row of a yes/no table, and any row of a table that asks
        // through Conferma.
        const bool lSi = m_tabella.lEliminaSiNo ? DomandaSiNo(cDomanda, platform::Button::No)
                                                : Conferma(cDomanda, platform::Button::Cancel);
        if (!lSi)
            return;
        // A row not yet posted goes by cancelling it.
        if (lNuova)
            dataSet.Cancel();
        else
            EliminaSelezionati(dataSet, *DBGrid1, QString(), QString());
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
}

void TTabellaRiferimentoForm::VisualizzaZoneClick()
{
    TClientDataSet &comuni = m_tabella.dataSet();
    const TabellaZoneUrbanisticheHook &hook = zoneUrbanistiche();
    if (!hook || !comuni.Active() || comuni.IsEmpty())
        return;
    // The hook receives the row's AUTOINC and a title made of name and province, such as "Bologna
    // (BO)".
    hook(comuni.FieldByName(QStringLiteral("AUTOINC"))->AsInteger(),
         campo(comuni, "COMUNE") + QStringLiteral(" (") + campo(comuni, "PROVINCIA") + u')', -1);
}

// Returns false only when settling the pending row fails, which keeps the dialog open. An error in
// saving or in refreshing the look-up copy is reported, but the dialog still closes.
bool TTabellaRiferimentoForm::Chiudi()
{
    TClientDataSet &dataSet = m_tabella.dataSet();
    if (!dataSet.Active())
        return true;
    try {
        DataSetAttivo(&dataSet);
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
        return false;
    }
    try {
        // Merging the change log first makes the edited rows the dataset's base data, so the file
        // does not carry the log of pending changes along.
        dataSet.MergeChangeLog();
        dataSet.SaveToFile(platform::resolveCaseInsensitive(SystemPath, m_tabella.cFile), dfBinary);
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
    // The practices' look-up fields read the second copy of the
    // municipalities: it takes the edited table, saved or not.
    TClientDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNI;
    TClientDataSet &lookup = archiviCondivisi().ClientDataSetCOMUNIFORLOOKUP;
    // This runs whichever table was being edited. The copy is passed in memory, not read back from
    // the file, so it does not depend on the save above.
    if (comuni.Active()) {
        try {
            // The index is noted before the load, which replaces the contents, and set again
            // afterwards; COMUNE is used when there was none.
            const QString cIndice = lookup.IndexFieldNames();
            lookup.LoadFromBytes(comuni.SaveToBytes(dfBinary), comuni.FileName);
            lookup.SetIndexFieldNames(cIndice.isEmpty() ? QStringLiteral("COMUNE") : cIndice);
        } catch (const EDatabaseError &e) {
            MessaggioErrore(QString::fromUtf8(e.what()));
        }
    }
    return true;
}

void TTabellaRiferimentoForm::done(int r)
{
    // Leaving out QDialog::done keeps the modal loop running, so the user can correct or delete
    // the refused row and close again.
    if (Chiudi())
        QDialog::done(r);
}

namespace
{

// A table that did not load at start (the start told why) opens no editor
// without columns: the user is told what is missing instead.
template <typename Form> void esegui(const TabellaRiferimento &tabella)
{
    // The form is given only a parent, not this description, so Form and tabella must stand for
    // the same table or the check would cover the wrong dataset.
    if (!tabella.dataSet().Active()) {
        MessaggioErrore(tabella.cCaption +
                        QStringLiteral(": tabella non disponibile.\r\nIl file ") + tabella.cFile +
                        QStringLiteral(" non è stato caricato all'avvio del programma perché "
                                       "mancante o danneggiato"));
        return;
    }
    Form form(QApplication::activeWindow());
    form.exec();
}

} // namespace

void EseguiTabellaComuni()
{
    esegui<TTabellaComuniForm>(TabellaComuni());
}

void EseguiTabellaUffici()
{
    esegui<TTabellaUfficiForm>(TabellaUffici());
}
