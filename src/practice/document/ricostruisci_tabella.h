#pragma once
// Rebuilding a table file with a changed field list: the way every upgrade
// of practice files and settings tables adds fields. The rows are copied by
// field name into a fresh table, keeping their auto-increment identity.

#include "platform/data/client_dataset.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct CampoAggiunto {
    QString name;
    TFieldType type;
    int size = 0;
};

struct Ricostruzione {
    // Appended after the kept fields, each only when the table lacks it.
    std::vector<CampoAggiunto> aggiunti;
    // Fields left out of the new table.
    QStringList rimossi;
    // Called for every copied row with the old table on that row and the
    // new one in insert state, after the fields were copied by name.
    std::function<void(TDataSet &vecchia, TDataSet &nuova)> valori;
    // Auto-increment values are carried over unless the table is to be
    // numbered afresh.
    bool mantieniAutoInc = true;
    // Only the first row is carried over (single-record tables).
    bool soloPrimoRecord = false;
    TDataPacketFormat formato = dfXMLUTF8;
};

// Loads the table file into `dataSet` and opens it; a missing or damaged
// file raises EDatabaseError.
void CaricaTabella(TClientDataSet &dataSet, const QString &cFile);

// The upgrade of one table file: when the table lacks the field `marker`
// it is rebuilt with the changes of `r`. True when it was rewritten.
bool AggiungiCampiSeManca(const QString &cFile, const QString &marker, const Ricostruzione &r);

// Deletes a file when it goes out of scope, however the scope ends.
struct RimuoviFileAllaFine {
    QString file;
    ~RimuoviFileAllaFine();
};

// Writes `vecchia` (open) again as `cFile` with the changes of `r`. The rows
// are copied in their stored order.
void RicostruisciTabella(TClientDataSet &vecchia, const QString &cFile, const Ricostruzione &r);
