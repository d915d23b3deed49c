#pragma once
// The logic of the archive-table dialogs, one family told apart by a table
// of differences: the archive file, the new row, the delete question, what
// is copied into the practice, how rows are ticked and when the archive is
// saved. Works without a window; the dialog shows it.

#include "platform/data/client_dataset.h"

#include <QString>

#include <set>

class TPratica;

enum class TipoTabellaArchivio { DichiarazioneParti, AltraDocumentazione, Servitu, Vincoli };

struct DifferenzeTabellaArchivio;

class TabellaArchivio
{
public:
    TabellaArchivio(TipoTabellaArchivio tipo, TPratica *pratica, bool lInsert);

    const DifferenzeTabellaArchivio &differenze;
    TPratica *const fPraticaForm;
    const bool lInsert;
    TClientDataSet ClientDataSetARCHIVIO;

    QString Caption() const;
    // Loads the archive from the system folder and moves to its first row;
    // a missing file raises the dataset's error.
    void FormShow();
    // The detail editors are enabled only while the archive has rows.
    bool DettaglioAbilitato();
    // The tick column is there only for a practice.
    bool ColonnaSpunta() const { return fPraticaForm != nullptr; }
    // The constraints with a practice: an OK button, cells to tick, no
    // popup and no detail.
    bool SceltaPerPratica() const;
    // The constraints tick rows in the grid only and save on closing.
    bool TabellaVincoli() const;
    // The detail editors stand in one group "Dettaglio" (other documentation,
    // constraints) rather than in their memo groups alone.
    bool DettaglioRaggruppato() const;
    // What the description column shows of the current archive row.
    QString TestoDescrizione();

    void Appendi();
    // After the question of its kind; nothing on an empty archive.
    void Elimina();
    bool Spuntata();
    void InvertiSpunta();

    // OK: saves the archive and, for a practice, copies the ticked rows.
    void OK();
    // Closing without OK: the constraints without a practice save their
    // archive; every other table drops its edits.
    void Chiudi();

private:
    QString file() const;
    void salva();
    void copiaSpuntate();
    void copiaRiga(TClientDataSet &destinazione);

    std::set<int> fSpuntate; // the constraints' ticks, by IDUNICO
};

// The urban zones of one municipality, for the zone of a property.
class TabellaZoneUrbanistiche
{
public:
    TabellaZoneUrbanistiche(int nIDComune, const QString &cComune, int nIDZona);

    const int nIDComune;
    const QString cComune;
    const int nIDZona;
    QString cResult;
    TClientDataSet ClientDataSetZONE;

    void FormShow();
    void Appendi();
    void Elimina();
    // OK or a double click: the zone's IDUNICO, "§", its ZONA; every
    // municipality's zones saved.
    void OK();
};
