/*
 * Shows the archive tables as modal dialogs: a grid over the archive, a detail pane beneath it and
 * the buttons. One form serves the four archives of texts and asks TabellaArchivio which parts to
 * build; a second serves the urban zones. Each form loads its data first, then creates the widgets
 * on that data and runs until closed. The grid and the field binders work directly on the logic's
 * dataset, while adding, deleting and saving go through the logic's methods. OK ends in the
 * logic's OK; only the first form also tells its logic of a closing without it.
 */
#include "practice/archives/tabelle_archivio.h"

#include "platform/data/data_grid.h"
#include "platform/data/field_binder.h"
#include "practice/archives/tabella_archivio.h"
#include "practice/fields/gestori_form.h"
#include "practice/window/pulsanti_dialogo.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace
{

// One dialog for the four archive tables; what differs comes from the
// table's logic.
class TTabellaArchivioForm : public QDialog
{
public:
    TTabellaArchivioForm(TipoTabellaArchivio tipo, TPratica *pratica, bool lInsert)
        : logica(tipo, pratica, lInsert)
    {
        setWindowTitle(logica.Caption());
        resize(720, 480);
    }

    int esegui()
    {
        // The order matters: costruisci looks up fields and their sizes in the dataset, so the
        // archive is loaded first, and aggiornaDettaglio needs the pane that costruisci creates.
        // An error raised by the load leaves before any widget exists.
        logica.FormShow();
        costruisci();
        InstallaGestoriForm(this);
        aggiornaDettaglio();
        return exec();
    }

    TabellaArchivio logica;

protected:
    // However the window is closed without OK (button, Escape, title bar).
    void reject() override
    {
        // OK closes through accept and never passes here, so Chiudi does not run after a confirmed
        // dialog.
        logica.Chiudi();
        QDialog::reject();
    }

private:
    void costruisci()
    {
        TClientDataSet &archivio = logica.ClientDataSetARCHIVIO;
        const bool lScelta = logica.SceltaPerPratica();
        m_griglia = new DataGrid(this);
        m_griglia->setDataSet(&archivio);
        std::vector<GridColumn> colonne;
        if (logica.ColonnaSpunta()) {
            GridColumn spunta;
            spunta.width = 28;
            // The constraints have no field for the tick, so the column borrows DESCRIZIONE merely
            // to have one and ignores its value. Spuntata takes no row: its answer is about the
            // archive's current one.
            if (logica.TabellaVincoli()) {
                // Ticks that no field keeps: a double click flips them.
                spunta.fieldName = QStringLiteral("DESCRIZIONE");
                spunta.readOnly = true;
                spunta.alignment = Qt::AlignCenter;
                spunta.displayText = [this](const TField &) {
                    return logica.Spuntata() ? QStringLiteral("✔") : QString();
                };
            } else {
                // Here the tick is a field of the archive, so the grid's check box edits it
                // without any help from the logic.
                spunta.fieldName = QStringLiteral("SELEZIONATO");
                spunta.editor = GridEditor::CheckBox;
            }
            colonne.push_back(spunta);
        }
        GridColumn descrizione;
        descrizione.caption = QStringLiteral("Descrizione");
        descrizione.fieldName = QStringLiteral("DESCRIZIONE");
        descrizione.readOnly = true;
        descrizione.focusable = !lScelta;
        descrizione.displayText = [this](const TField &) { return logica.TestoDescrizione(); };
        colonne.push_back(descrizione);
        m_griglia->setColumns(colonne);
        m_griglia->horizontalHeader()->setStretchLastSection(true);
        m_griglia->setWordWrap(true);
        if (lScelta) {
            // The flipped tick lives in the logic and not in the dataset, so no field change tells
            // the grid to redraw; without the update the old mark could stay on screen.
            connect(m_griglia, &QAbstractItemView::doubleClicked, this, [this] {
                logica.InvertiSpunta();
                m_griglia->viewport()->update();
            });
        }

        if (!lScelta) {
            m_griglia->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(m_griglia, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
                QMenu menu(this);
                menu.addAction(QStringLiteral("Appendi"), this, [this] {
                    logica.Appendi();
                    // The first row added enables the editors, and deleting the last one below
                    // disables them again.
                    aggiornaDettaglio();
                });
                menu.addAction(QStringLiteral("Elimina "), this, [this] {
                    logica.Elimina();
                    aggiornaDettaglio();
                });
                // A scroll area reports the menu position in viewport coordinates. Mapping it
                // through the grid itself would shift the menu by the size of the headers.
                menu.exec(m_griglia->viewport()->mapToGlobal(p));
            });
        }

        // Declarations and easements show their memo groups alone; the others
        // gather their editors under "Dettaglio".
        const bool lGruppo = logica.DettaglioRaggruppato();
        m_dettaglio = new QGroupBox(lGruppo ? QStringLiteral("Dettaglio") : QString(), this);
        m_dettaglio->setFlat(!lGruppo);
        auto *dettaglio = new QVBoxLayout(m_dettaglio);
        const bool lVincoli = logica.TabellaVincoli();
        const bool lNote = archivio.FindField(QStringLiteral("NOTE")) != nullptr;
        // The field's size chooses the editor: a DESCRIZIONE of size 100 gets a single line, one
        // of size 0 a titled multi-line memo.
        if (archivio.FieldByName(QStringLiteral("DESCRIZIONE"))->Size() > 0) {
            auto *edit = new QLineEdit(m_dettaglio);
            new FieldBinder(edit, archivio.FieldByName(QStringLiteral("DESCRIZIONE")), edit);
            dettaglio->addWidget(edit);
        } else {
            dettaglio->addWidget(memo(QStringLiteral("Descrizione dichiarazione"), "DESCRIZIONE"));
        }
        // FindField gave null for an archive without NOTE, and the second memo is then left out.
        if (lNote)
            dettaglio->addWidget(
                memo(lVincoli ? QStringLiteral("Annotazioni") : QStringLiteral("Note"), "NOTE"));
        // The pane is built even when it stays hidden, so aggiornaDettaglio can use m_dettaglio in
        // every mode.
        m_dettaglio->setVisible(!lScelta);

        QPushButton *ok = nullptr;
        QPushButton *annulla = nullptr;
        QDialogButtonBox *pulsanti = PulsantiOkAnnulla(this, ok, annulla);
        // Constraints opened without a practice have nothing to confirm: the remaining button goes
        // through reject to Chiudi, which saves their archive. OK is hidden and not deleted
        // because it is still connected below.
        if (lVincoli && !logica.ColonnaSpunta()) {
            ok->hide();
            annulla->setText(QStringLiteral("Chiudi"));
            m_griglia->setEmptyText(QStringLiteral(
                "Nessun record inserito. Utilizzare la funzione Appendi associata al popup menu."));
        }
        // The logic saves and copies before accept closes the window, so an error raised there
        // leaves the dialog unaccepted.
        connect(ok, &QPushButton::clicked, this, [this] {
            logica.OK();
            accept();
        });
        // reject is virtual, so this connection reaches the override above and with it Chiudi.
        connect(annulla, &QPushButton::clicked, this, &QDialog::reject);

        auto *layout = new QVBoxLayout(this);
        // Grid and detail share the height 3 to 2, about 240 and 160 of 400 pixels; a hidden
        // detail leaves it all to the grid.
        layout->addWidget(m_griglia, 3);
        layout->addWidget(m_dettaglio, 2);
        layout->addWidget(pulsanti);
    }

    // Builds a titled multi-line editor bound to one archive field. It needs m_dettaglio as parent
    // and a field that exists, which is why NOTE is looked for before the call.
    QGroupBox *memo(const QString &cTitolo, const char *cCampo)
    {
        auto *gruppo = new QGroupBox(cTitolo, m_dettaglio);
        auto *edit = new QPlainTextEdit(gruppo);
        new FieldBinder(edit, logica.ClientDataSetARCHIVIO.FieldByName(QLatin1String(cCampo)),
                        edit);
        auto *layout = new QVBoxLayout(gruppo);
        layout->addWidget(edit);
        return gruppo;
    }

    void aggiornaDettaglio() { m_dettaglio->setEnabled(logica.DettaglioAbilitato()); }

    DataGrid *m_griglia = nullptr;
    QGroupBox *m_dettaglio = nullptr;
};

void esegui(TipoTabellaArchivio tipo, TPratica *pratica, bool lInsert)
{
    // The dialog's exit code is dropped: whatever the user confirmed has already been written by
    // the logic when esegui returns.
    TTabellaArchivioForm form(tipo, pratica, lInsert);
    form.esegui();
}

// Lists the zones of one municipality and lets the user pick one. It does not override reject, so
// Annulla, Escape and the title bar close it without calling the logic, and cResult is not filled
// by them.
class TTabellaZoneUrbanisticheForm : public QDialog
{
public:
    TTabellaZoneUrbanisticheForm(int nIDComune, const QString &cComune, int nIDZona)
        : logica(nIDComune, cComune, nIDZona)
    {
        setWindowTitle(QStringLiteral("Tabella Zone Urbanistiche"));
        resize(420, 420);
    }

    void esegui()
    {
        logica.FormShow();
        auto *comune = new QLineEdit(QStringLiteral(" ") + logica.cComune, this);
        comune->setReadOnly(true);
        auto *griglia = new DataGrid(this);
        griglia->setDataSet(&logica.ClientDataSetZONE);
        GridColumn zona;
        zona.caption = QStringLiteral("Zona urbanistica");
        zona.fieldName = QStringLiteral("ZONA");
        griglia->setColumns({zona});
        griglia->horizontalHeader()->setStretchLastSection(true);
        griglia->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(griglia, &QWidget::customContextMenuRequested, this,
                [this, griglia](const QPoint &p) {
                    QMenu menu(this);
                    menu.addAction(QStringLiteral("Appendi nuova Zona urbanistica"), this,
                                   [this] { logica.Appendi(); });
                    menu.addAction(QStringLiteral("Elimina Zona urbanistica"), this,
                                   [this] { logica.Elimina(); });
                    menu.exec(griglia->viewport()->mapToGlobal(p));
                });
        // A double click on a zone is a full confirmation, the same as OK, and so also saves the
        // zones.
        connect(griglia, &QAbstractItemView::doubleClicked, this,
                &TTabellaZoneUrbanisticheForm::conferma);
        QPushButton *ok = nullptr;
        QPushButton *annulla = nullptr;
        QDialogButtonBox *pulsanti = PulsantiOkAnnulla(this, ok, annulla);
        connect(ok, &QPushButton::clicked, this, &TTabellaZoneUrbanisticheForm::conferma);
        connect(annulla, &QPushButton::clicked, this, &QDialog::reject);

        auto *riga = new QHBoxLayout;
        riga->addWidget(new QLabel(QStringLiteral("Comune:"), this));
        riga->addWidget(comune, 1);
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(riga);
        layout->addWidget(griglia, 1);
        layout->addWidget(pulsanti);
        InstallaGestoriForm(this);
        griglia->setFocus();
        exec();
    }

    TabellaZoneUrbanistiche logica;

private:
    void conferma()
    {
        // OK fills cResult from the chosen zone, for example "12§B2" for IDUNICO 12 and ZONA B2,
        // before accept ends exec and the caller reads it.
        logica.OK();
        accept();
    }
};

} // namespace

void EseguiTabellaDichiarazioneParti(TPratica *pratica, bool lInsert)
{
    esegui(TipoTabellaArchivio::DichiarazioneParti, pratica, lInsert);
}

void EseguiTabellaAltraDocumentazione(TPratica *pratica, bool lInsert)
{
    esegui(TipoTabellaArchivio::AltraDocumentazione, pratica, lInsert);
}

void EseguiTabellaServitu(TPratica *pratica, bool lInsert)
{
    esegui(TipoTabellaArchivio::Servitu, pratica, lInsert);
}

void EseguiTabellaVincoli(TPratica *pratica)
{
    // This table has no insert flag to pass on, so the logic is given false.
    esegui(TipoTabellaArchivio::Vincoli, pratica, false);
}

QString EseguiTabellaZoneUrbanistiche(int nIDComune, const QString &cComune, int nIDZona)
{
    TTabellaZoneUrbanisticheForm form(nIDComune, cComune, nIDZona);
    form.esegui();
    // The result is copied out while the form, which owns the logic, is still alive.
    return form.logica.cResult;
}
