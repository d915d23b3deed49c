/*
 * Keeps the choice of visible grid columns as a text of 1 and 0 characters, one row per grid
 * number in the GRIDLAYOUT table. For the dialog, the view's columns become a list of entries, the
 * ticks are copied back into that list on OK, and the text built from it is written to the grid's
 * row. Applying a layout goes the other way, from the stored row through the callback that finds
 * the view to its columns. Both directions pass over columns with a negative tag and must go on
 * doing so alike, because position alone ties a character to its column.
 */
#include "practice/window/personalizzazione_layout.h"

#include "base/database_error.h"
#include "common/messaggi.h"
#include "platform/data/client_dataset.h"
#include "platform/data/dataset_model.h"
#include "practice/document/crea_archivi.h"
#include "practice/window/pulsanti_dialogo.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace
{

const QString kIDGRID = QStringLiteral("IDGRID");
const QString kSETTAGGI = QStringLiteral("SETTAGGI");

// GRIDLAYOUT.XML of the working folder, indexed on the grid number.
std::unique_ptr<TClientDataSet> caricaLayout(const QString &cArchivioPath)
{
    // Definitions that came with the file are dropped before PrimaryIndex is added, so the name is
    // defined once and on IDGRID. The index is selected before First(), which then lands on the
    // lowest grid number.
    auto layout = std::make_unique<TClientDataSet>();
    layout->LoadFromFile(FileTabella(cArchivioPath, QStringLiteral("GRIDLAYOUT")));
    layout->IndexDefs.Clear();
    layout->IndexDefs.Add(QStringLiteral("PrimaryIndex"), kIDGRID, ixPrimary | ixUnique);
    if (!layout->Active())
        layout->Open();
    layout->SetIndexName(QStringLiteral("PrimaryIndex"));
    layout->First();
    return layout;
}

GridColumn colonna(const char *caption, const char *field, int tag, bool visible = true)
{
    GridColumn column;
    column.caption = QString::fromUtf8(caption);
    column.fieldName = QLatin1String(field);
    column.tag = tag;
    column.visible = visible;
    return column;
}

} // namespace

std::vector<GridColumn> ColonneVALUTAZIONEIMMOBILI()
{
    // The row number has tag 1, so it takes up character 0 of the stored text although the user
    // cannot switch it off.
    GridColumn numero = colonna("#", "IDUNICO", 1);
    numero.rowNumber = true;
    numero.readOnly = true;
    numero.focusable = false;
    GridColumn dettaglio = colonna("", "DETTAGLIOVALORESTIMATO", -1, false);
    dettaglio.focusable = false;
    // Twelve of these columns have a tag of 0 or more, so a new practice corresponds to
    // "111011111011", with zeros for Zona censuaria and Consistenza. Inserting, removing or moving
    // one of them shifts the meaning of texts already stored.
    return {numero,
            colonna("Comune", "COMUNE", 1),
            colonna("Provincia", "PROVINCIA", 0),
            colonna("Zona censuaria", "ZONA", 0, false),
            colonna("Catasto", "CATASTO", 0),
            colonna("Foglio", "FOGLIO", 0),
            colonna("Mappale", "MAPPALE", 0),
            colonna("Sub.", "SUB", 0),
            colonna("Categoria", "CATEGORIA", 0),
            colonna("Consistenza", "CONSISTENZA", 0, false),
            colonna("Valore catastale", "VALORECATASTALE", 0),
            colonna("Valore stimato", "VALORESTIMATO", 1),
            dettaglio};
}

void ApplicaSettaggi(DataSetModel &view, const QString &cSettaggi)
{
    // Counts the columns that own a character, not the view's columns. With tags 1, -1, 0, 0 and
    // the text "101", columns 0 and 3 are shown, column 2 is hidden and column 1 keeps its state.
    // An empty text hides every column that has a character.
    int position = 0;
    for (int column = 0; column < view.columnCount(); ++column) {
        if (view.columnAt(column).tag < 0)
            continue;
        view.setColumnVisible(column, position < cSettaggi.size() &&
                                          cSettaggi[position] == QLatin1Char('1'));
        ++position;
    }
}

void SettaImpostazioniGrid(const QString &cArchivioPath, int nIDGrid, const VisteGriglia &viste)
{
    std::unique_ptr<TClientDataSet> layout = caricaLayout(cArchivioPath);
    // Works on the row the table stands on, so the table must be positioned first. A row whose
    // number has no view is passed over.
    const auto applica = [&] {
        if (DataSetModel *view = viste(layout->FieldByName(kIDGRID)->AsInteger()))
            ApplicaSettaggi(*view, layout->FieldByName(kSETTAGGI)->AsString());
    };
    if (nIDGrid == -1) {
        for (layout->First(); !layout->Eof(); layout->Next())
            applica();
    } else if (layout->Locate(kIDGRID, nIDGrid)) {
        applica();
    }
}

// Clearing first lets the list be filled again from another view. A column with a positive tag
// enters with its present visibility and stays disabled.
void TPersonalizzazioneLayout::FormShow(const DataSetModel &view)
{
    fVoci.clear();
    for (int column = 0; column < view.columnCount(); ++column) {
        const GridColumn &decl = view.columnAt(column);
        if (decl.tag >= 0)
            fVoci.append({decl.caption, view.columnVisible(column), decl.tag == 0});
    }
}

void TPersonalizzazioneLayout::SetChecked(int index, bool checked)
{
    if (index >= 0 && index < fVoci.size() && fVoci[index].enabled)
        fVoci[index].checked = checked;
}

// Fixed entries are written too. Leaving them out would move the characters of the columns after
// them.
QString TPersonalizzazioneLayout::Settaggi() const
{
    QString settaggi;
    for (const Voce &voce : fVoci)
        settaggi += voce.checked ? QLatin1Char('1') : QLatin1Char('0');
    return settaggi;
}

void TPersonalizzazioneLayout::ButtonOKClick(const QString &cArchivioPath, int nIDGrid)
{
    // Lowered first and raised as the last step, so an exception from loading, posting or saving
    // leaves it false.
    lResult = false;
    std::unique_ptr<TClientDataSet> layout = caricaLayout(cArchivioPath);
    // A grid without a row first gets one holding just its number, and both cases then share the
    // edit below.
    if (!layout->Locate(kIDGRID, nIDGrid)) {
        layout->Append();
        layout->FieldByName(kIDGRID)->SetAsInteger(nIDGrid);
        layout->Post();
    }
    layout->Edit();
    layout->FieldByName(kSETTAGGI)->SetAsString(Settaggi());
    layout->Post();
    // Folds the pending changes into the data, so that the saved file holds plain rows without a
    // change log.
    layout->MergeChangeLog();
    layout->SaveToFile(FileTabella(cArchivioPath, QStringLiteral("GRIDLAYOUT")), dfXMLUTF8);
    lResult = true;
}

TPersonalizzazioneLayoutForm::TPersonalizzazioneLayoutForm(const DataSetModel &view,
                                                           QString cArchivioPath, int nIDGrid,
                                                           QWidget *parent)
    : QDialog(parent), cxCheckListBox1(new QListWidget(this)),
      fArchivioPath(std::move(cArchivioPath)), fIDGrid(nIDGrid)
{
    setWindowTitle(QStringLiteral("Personalizzazione layout"));
    logica.FormShow(view);
    // List row k stands for entry k. ButtonOKClick() relies on this pairing, so the list must be
    // neither sorted nor filtered.
    for (const TPersonalizzazioneLayout::Voce &voce : logica.Voci()) {
        auto *item = new QListWidgetItem(voce.caption, cxCheckListBox1);
        item->setCheckState(voce.checked ? Qt::Checked : Qt::Unchecked);
        if (!voce.enabled)
            item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    }
    // The cursor starts on the first entry that can be changed.
    for (int k = 0; k < logica.Voci().size(); ++k)
        if (logica.Voci()[k].enabled) {
            cxCheckListBox1->setCurrentRow(k);
            break;
        }
    // Every entry in sight, without a scroll bar.
    cxCheckListBox1->setMinimumHeight(cxCheckListBox1->sizeHintForRow(0) *
                                          (cxCheckListBox1->count() + 1) +
                                      2 * cxCheckListBox1->frameWidth());
    cxCheckListBox1->setMinimumWidth(cxCheckListBox1->sizeHintForColumn(0) + 48);

    QDialogButtonBox *buttons = PulsantiOkAnnulla(this, ButtonOK, ButtonANNULLA);
    connect(ButtonOK, &QPushButton::clicked, this, &TPersonalizzazioneLayoutForm::ButtonOKClick);
    connect(ButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxCheckListBox1);
    layout->addWidget(buttons);
    // The dialog takes the size its contents ask for and cannot be resized, which is why the
    // list's minimum sizes are worked out above.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TPersonalizzazioneLayoutForm::ButtonOKClick()
{
    // Disabled rows are passed along as well; SetChecked() drops them.
    for (int k = 0; k < cxCheckListBox1->count(); ++k)
        logica.SetChecked(k, cxCheckListBox1->item(k)->checkState() == Qt::Checked);
    try {
        logica.ButtonOKClick(fArchivioPath, fIDGrid);
    } catch (const EDatabaseError &e) {
        // The dialog closes also when the layout could not be written.
        reject();
        MessaggioErrore(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

bool EseguiPersonalizzazioneLayout(const DataSetModel &view, const QString &cArchivioPath,
                                   int nIDGrid)
{
    TPersonalizzazioneLayoutForm form(view, cArchivioPath, nIDGrid);
    form.exec();
    // The answer comes from lResult, not from the code of exec(), so it depends on the file having
    // been written.
    return form.logica.lResult;
}

void MenuItemPERSONALIZZALAYOUTClick(DataSetModel *vistaAttiva, int nTag,
                                     const QString &cArchivioPath, const VisteGriglia &viste)
{
    if (!vistaAttiva)
        return;
    // The new layout reaches the grid by being read back from the file. The view is found by nTag
    // through `viste`, so both must lead to the grid the dialog was opened for.
    if (EseguiPersonalizzazioneLayout(*vistaAttiva, cArchivioPath, nTag))
        SettaImpostazioniGrid(cArchivioPath, nTag, viste);
}
