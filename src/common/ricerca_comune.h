#pragma once
// Finding a place by name in the municipalities table (COMUNE, PROVINCIA,
// CODICE, SOPPRESSO). Several places share a name, in different provinces
// or as an Italian municipality and a foreign state (Castro BG and LE, Palau
// SS and the state of Palau): the province, when given, chooses among them,
// and a name that still fits several places is reported, never resolved by
// the table's order.

#include <QString>
#include <QStringList>

class TDataSet;

struct MunicipalityMatch {
    enum Outcome { Found, NotFound, Ambiguous } outcome = NotFound;
    // The place found: its row among the dataset's visible rows (0-based)
    // and cadastral code.
    int row = -1;
    QString code;
    // For an ambiguous name, the provinces of the places it fits, each once.
    QStringList provinces;
};

// The place named `name` (blanks around it and letter case do not count).
// With a `province` the places of that province are taken, when there are
// any; then a place that still exists wins over suppressed ones of the same
// name. The dataset's current record does not move.
MunicipalityMatch findMunicipality(TDataSet &comuni, const QString &name,
                                   const QString &province = {});
