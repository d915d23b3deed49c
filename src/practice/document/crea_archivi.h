#pragma once
// Definitions and writers of the practice tables: each table's fields in
// file order, the empty files of a new practice with their initial rows,
// and the copies of the default contract models.

#include "practice/document/schema_pratica.h"

#include <QString>

class TClientDataSet;
class TFieldDefs;

// The file of a table in the working folder: NAME.XML, found without regard
// to letter case (archives made elsewhere may spell it differently).
QString FileTabella(const QString &cCartella, const QString &cTabella);

// Clears the definitions and adds the table's fields in file order.
void DefinisciCampi(TFieldDefs &defs, const PracticeTableSpec &table);
void DefinisciCampiDati(TFieldDefs &defs);
void DefinisciCampiSoggetti(TFieldDefs &defs);
void DefinisciCampiImmobili(TFieldDefs &defs);

// Given a closed dataset: it receives the table's fields, is created empty
// and opened, and nothing is written. Given none: NAME.XML is written into
// the folder (DATI with its one initial record). A folder that cannot be
// written raises EDatabaseError.
void CreaArchivioDati(TClientDataSet *dataSet, const QString &cCartella);
void CreaArchivioSoggetti(TClientDataSet *dataSet, const QString &cCartella);
void CreaArchivioImmobili(TClientDataSet *dataSet, const QString &cCartella);

// The article trees: with nCopia 1 the default model of the system folder is
// copied, unless the target exists or the model is missing.
void CreaArchivioPreliminare(const QString &cCartella, int nCopia);
void CreaArchivioProposta(const QString &cCartella, int nCopia);

void CreaArchivioVariabili(const QString &cCartella);
void CreaArchivioIpocatastale(const QString &cCartella);
void CreaArchivioUrbanistica(const QString &cCartella);
void CreaArchivioAcconti(const QString &cCartella);
void CreaArchivioAtti(const QString &cCartella);
void CreaArchivioCertificazioni(const QString &cCartella);
void CreaArchivioAltro(const QString &cCartella);
void CreaArchivioDichiarazioneParti(const QString &cCartella);
void CreaArchivioServitu(const QString &cCartella);
void CreaArchivioVincoli(const QString &cCartella);
void CreaArchivioDocFoto(const QString &cCartella);
void CreaArchivioSopralluoghi(const QString &cCartella);
void CreaArchivioOpzioniStampa(const QString &cCartella);
void CreaArchivioDettaglioValutazione(const QString &cCartella);
void CreaArchivioLotti(const QString &cCartella);
void CreaArchivioGridLayout(const QString &cCartella);

// Copies SystemPath's conformity statement into the folder, replacing the
// one there; a missing statement is left missing.
void CopiaAttestazione(const QString &cCartella);

// Fills an empty working folder with the files of a new practice.
void CreaPratica(const QString &cCartella, int nModelli);

// The conformity sentence that a new practice and the upgrades write.
extern const char16_t TestoAttestazioneUrbanistica[];
// The file name of the practice's conformity statement.
extern const char16_t NomeFileAttestazione[];
