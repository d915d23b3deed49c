/*
 * Turns a text of parcels into the rows of an in-memory dataset, lets a grid edit them and turns
 * them back into text. The work on the rows is in a class without widgets; the dialog adds the
 * grid, its commands and the buttons. The text must be set before the dialog is shown, because
 * showing it creates the dataset and fills it. Only OK rewrites the text, after closing any row
 * still being edited.
 */
#include "practice/properties/particelle_graffate.h"

#include "common/messaggi.h"
#include "platform/data/data_grid.h"
#include "practice/window/cornice_dialogo.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Shared by the dataset, the grid columns and the writing back, which must agree on the field
// names.
const QString kFOGLIO = QStringLiteral("FOGLIO");
const QString kMAPPALE = QStringLiteral("MAPPALE");
const QString kSUB = QStringLiteral("SUB");

} // namespace

// Works in two passes, since the field lengths must be known before the dataset is created: the
// lines are first cut and measured, then stored. Closing and clearing the definitions first lets
// it run again on the same object.
void TParticelleGraffate::FormShow()
{
    QList<QStringList> particelle;
    const QStringList righe =
        cGraffati.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString &riga : righe) {
        // Short lines are filled up to three pieces and further pieces are dropped: "12", tab,
        // "345" becomes "12", "345" and an empty sub-unit.
        QStringList pezzi = riga.split(QLatin1Char('\t'));
        while (pezzi.size() < 3)
            pezzi << QString();
        if (!pezzi[0].isEmpty() || !pezzi[1].isEmpty() || !pezzi[2].isEmpty())
            particelle << pezzi.mid(0, 3);
    }
    // A longer piece than a new parcel may have, from another program, is
    // kept whole: the field grows to hold it.
    const QString nomi[] = {kFOGLIO, kMAPPALE, kSUB};
    // Minimum lengths for sheet, parcel and sub-unit. A parcel of 10 characters raises the second
    // from 8 to 10; shorter ones leave it at 8.
    int lunghezze[] = {7, 8, 5};
    for (const QStringList &pezzi : particelle)
        for (int k = 0; k < 3; ++k)
            lunghezze[k] = std::max(lunghezze[k], int(pezzi[k].size()));

    TClientDataSet &d = ClientDataSetGRAFFATI;
    d.Close();
    d.FieldDefs.Clear();
    for (int k = 0; k < 3; ++k)
        d.FieldDefs.Add(nomi[k], ftWideString, lunghezze[k]);
    d.CreateDataSet();
    for (const QStringList &pezzi : particelle) {
        d.Append();
        for (int k = 0; k < 3; ++k)
            d.FieldByName(nomi[k])->SetAsString(pezzi[k]);
        d.Post();
    }
    d.First();
}

void TParticelleGraffate::FormDestroy()
{
    ClientDataSetGRAFFATI.Close();
}

void TParticelleGraffate::Appendinuovaparticella1Click()
{
    ClientDataSetGRAFFATI.Append();
}

void TParticelleGraffate::Eliminaparticella1Click()
{
    TClientDataSet &d = ClientDataSetGRAFFATI;
    // A first row still being inserted may not be counted yet, so an empty count alone does not
    // mean there is nothing to remove.
    if (!d.Active() || (d.RecordCount() == 0 && d.State() != dsInsert))
        return;
    if (!Conferma(QStringLiteral("Eliminare la particella selezionata?"), platform::Button::Cancel))
        return;
    // A row in insertion is not stored yet, so it is abandoned; Delete is for stored rows.
    if (d.State() == dsInsert)
        d.Cancel();
    else
        d.Delete();
}

// Settles the row in progress before the loop moves off it, then writes the rows in dataset order.
// Rows 12/345/1 and 12/346 with no sub-unit give two lines, the second ending in a tab. There is
// no line break after the last one, and no rows give an empty text.
void TParticelleGraffate::ButtonOKClick()
{
    TClientDataSet &d = ClientDataSetGRAFFATI;
    // A row appended and never filled in is no parcel.
    if (d.State() == dsInsert && !d.Modified())
        d.Cancel();
    else if (d.State() == dsInsert || d.State() == dsEdit)
        d.Post();
    QStringList righe;
    for (d.First(); !d.Eof(); d.Next())
        righe << d.FieldByName(kFOGLIO)->AsString() + QLatin1Char('\t') +
                     d.FieldByName(kMAPPALE)->AsString() + QLatin1Char('\t') +
                     d.FieldByName(kSUB)->AsString();
    cGraffati = righe.join(QStringLiteral("\r\n"));
    lResult = true;
}

TParticelleGraffateForm::TParticelleGraffateForm(QWidget *parent)
    : QDialog(parent), cxGridGRAFFATI(new DataGrid(this)),
      Appendinuovaparticella1(new QAction(QStringLiteral("Appendi nuova particella"), this)),
      Eliminaparticella1(new QAction(QStringLiteral("Elimina particella"), this))
{
    const auto colonna = [](const char *caption, const QString &field, int width) {
        GridColumn column;
        column.caption = QLatin1String(caption);
        column.fieldName = field;
        column.width = width;
        return column;
    };
    cxGridGRAFFATI->setColumns({colonna("Foglio", kFOGLIO, 90), colonna("Mappale", kMAPPALE, 100),
                                colonna("Sub.", kSUB, 80)});
    // The dataset is still closed here; its rows appear when showEvent runs FormShow.
    cxGridGRAFFATI->setDataSet(&logica.ClientDataSetGRAFFATI);
    cxGridGRAFFATI->horizontalHeader()->setStretchLastSection(true);
    // The arrows move between the cells; Tab goes on to the buttons.
    cxGridGRAFFATI->setTabKeyNavigation(false);

    // The grid's commands, also from the keyboard: the menu key, Ins and
    // Ctrl+Canc.
    Appendinuovaparticella1->setShortcut(Qt::Key_Insert);
    Eliminaparticella1->setShortcut(Qt::CTRL | Qt::Key_Delete);
    for (QAction *action : {Appendinuovaparticella1, Eliminaparticella1}) {
        // The shortcuts work only while the grid itself has the focus, so in a cell's editor or on
        // a button the same keys keep their usual meaning. Adding the actions to the grid also
        // supplies its context menu, set below.
        action->setShortcutContext(Qt::WidgetShortcut);
        cxGridGRAFFATI->addAction(action);
    }
    cxGridGRAFFATI->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(Appendinuovaparticella1, &QAction::triggered, this, [this] {
        logica.Appendinuovaparticella1Click();
        cxGridGRAFFATI->setFocus();
    });
    connect(Eliminaparticella1, &QAction::triggered, this,
            [this] { logica.Eliminaparticella1Click(); });

    auto *content = new QVBoxLayout;
    content->addWidget(cxGridGRAFFATI);
    ComponiDialogo(*this, QStringLiteral("Particella graffate"), content,
                   PulsantiOkAnnulla(this, ButtonOK, ButtonANNULLA), DimensioneDialogo::Libera);
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        // What is being typed in a cell goes into its row first.
        ButtonOK->setFocus();
        logica.ButtonOKClick();
        accept();
    });
    connect(ButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
    resize(340, 300);
}

// The dataset is closed while grid and logic both exist: logica is destroyed after this body, and
// the grid, a child widget, only after that.
TParticelleGraffateForm::~TParticelleGraffateForm()
{
    logica.FormDestroy();
}

void TParticelleGraffateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    logica.FormShow();
    cxGridGRAFFATI->setFocus();
}

// The text is copied back whatever the answer, as only ButtonOKClick changes it.
bool EseguiParticelleGraffate(QString &cGraffati)
{
    TParticelleGraffateForm form;
    form.logica.cGraffati = cGraffati;
    form.exec();
    cGraffati = form.logica.cGraffati;
    return form.logica.lResult;
}
