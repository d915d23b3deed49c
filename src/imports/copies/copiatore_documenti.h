#pragma once
// What the imports of other documents (another practice, valuation and
// due-diligence documents) share: the document unpacked into a working
// folder of its own and deleted on every path, its tables found without
// regard to case and checked before anything is written, rows copied by
// name, the maps from the document's identifiers to the practice's, the
// attached files renamed through them, the practice's handlers kept off
// while rows arrive and the main window's progress bar.

#include "imports/copies/verifica_documento.h"
#include "platform/data/client_dataset.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TPratica;
class EventoStaccato;
class GestoriCampiStaccati;

// The choice of a section: leave it, empty the practice's rows first, add.
enum SceltaSezione { NonCopiare = 0, Sovrascrivi = 1, Aggiungi = 2 };

// The other document, unpacked; its folder is deleted when the object goes.
class DocumentoEstratto
{
public:
    DocumentoEstratto() = default;
    ~DocumentoEstratto() { Elimina(); }
    DocumentoEstratto(const DocumentoEstratto &) = delete;
    DocumentoEstratto &operator=(const DocumentoEstratto &) = delete;

    // False with the reason when the archive is refused; nothing stays.
    // The unpacking shows on the practice's progress bar when one is given.
    bool Apri(const QString &cFile, QString *error = nullptr, TPratica *pratica = nullptr);
    const QString &Cartella() const { return fCartella; }
    bool HaTabella(const QString &cTabella) const;
    // Loads NAME.XML, ordered by `cIndice` when given. A missing or damaged
    // table raises EDatabaseError with the Italian message.
    void Carica(TClientDataSet &dataSet, const QString &cTabella,
                const QString &cIndice = {}) const;
    void Elimina();

private:
    QString fCartella;
};

// Appends a row to `destinazione` and assigns every field that both have,
// save the auto-increment ones and `aEsclusi`; the row is not posted.
void CopiaRiga(TDataSet &sorgente, TDataSet &destinazione, const QStringList &aEsclusi = {});

// From the document's IDUNICO to the IDUNICO the practice gave the copy.
class MappaIdentificativi
{
public:
    void Aggiungi(int nVecchio, int nNuovo) { fMappa.insert(nVecchio, nNuovo); }
    bool Contiene(int nVecchio) const { return fMappa.contains(nVecchio); }
    // The new identifier; the old one when the row was not copied.
    int Traduci(int nVecchio) const { return fMappa.value(nVecchio, nVecchio); }

private:
    QHash<int, int> fMappa;
};

// The record number that an attachment name of that prefix carries: the
// run of digits after the prefix (the prefix matched without regard to
// case); -1 when no digit follows it. `fine` receives where the run ends.
int NumeroAllegatoNelNome(const QString &cNome, const QString &cPrefisso,
                          qsizetype *fine = nullptr);

// Copies into `cDestinazione` every file of `cSorgente` whose name is the
// document prefix and the number of a row the map holds, named with the
// practice prefix and that row's new number (three digits at least); the
// rest of the name stays as it is. A file of that name already there is
// left alone.
void CopiaAllegati(const QString &cSorgente, const QString &cDestinazione,
                   const QString &cPrefissoDocumento, const QString &cPrefissoPratica,
                   const MappaIdentificativi &mappa);
// Deletes every file of the folder whose name begins with the prefix.
void EliminaAllegati(const QString &cCartella, const QString &cPrefisso);

// The practice's handlers of a dataset (insert, post, delete, scroll and
// the change handlers of the named fields) stay off while rows are copied
// in, also when the copy stops with an error. Done() runs the practice's
// after-post once on the dataset, so the window and the modified flag see
// the new rows. When the copy stops with an error, the row it was making is
// cancelled rather than left half made.
class GestoriDataSetStaccati
{
public:
    GestoriDataSetStaccati(TPratica &pratica, TDataSet &dataSet, const QStringList &aCampi = {});
    ~GestoriDataSetStaccati();
    GestoriDataSetStaccati(const GestoriDataSetStaccati &) = delete;
    GestoriDataSetStaccati &operator=(const GestoriDataSetStaccati &) = delete;
    void Fatto();

private:
    TPratica &fPratica;
    TDataSet &fDataSet;
    std::vector<std::unique_ptr<EventoStaccato>> fEventi;
    std::unique_ptr<GestoriCampiStaccati> fCampi;
    int fEccezioni;
};

// The main window's progress bar for one import: shown from 0 of the
// maximum, hidden when the import ends in any way.
class AvanzamentoImportazione
{
public:
    AvanzamentoImportazione(TPratica &pratica, int nMassimo);
    ~AvanzamentoImportazione();
    AvanzamentoImportazione(const AvanzamentoImportazione &) = delete;
    AvanzamentoImportazione &operator=(const AvanzamentoImportazione &) = delete;
    void Avanza(int nPassi = 1);

private:
    TPratica &fPratica;
    int fMassimo;
    int fPosizione = 0;
};

// A section of the documentation copied from a document: its table, the
// practice's dataset, the prefix of its attached files in the document and
// in the practice (none: no files), and whether overwriting empties the
// practice's rows (the due-diligence analyses are added to others).
struct SezioneDocumento {
    const char *cTabella;
    TClientDataSet TPratica::*dataSet;
    const char *cPrefissoDocumento = nullptr;
    const char *cPrefissoPratica = nullptr;
    bool lSvuota = true;
};

// Empties the practice's rows of the section and deletes their files.
void SvuotaSezione(TPratica &pratica, const SezioneDocumento &sezione);

// Copies the rows of `sorgente` (all those its range shows) into the section's dataset, each posted
// and its identifiers recorded in `mappa`; `completa` finishes each copy
// before it is posted. Then the section's attached files follow.
void CopiaRigheSezione(TPratica &pratica, const SezioneDocumento &sezione, TDataSet &sorgente,
                       const QString &cCartellaDocumento, MappaIdentificativi &mappa,
                       const std::function<void(TDataSet &riga, TDataSet &copia)> &completa = {});

// The integer IDUNICO of the current row.
int IdUnico(const TDataSet &dataSet);

// The parties of a sibling product's document, all of them, added as
// parties of side nTipo. Overwriting deletes the practice's parties of that
// side first only in a division project; elsewhere they are always added.
void CopiaSoggettiDocumento(TPratica &pratica, const DocumentoEstratto &documento, int nScelta,
                            int nTipo, bool lDivisione);
