#pragma once
// The tables of an unpacked document: found without regard to case, loaded,
// and checked before an import writes anything, so that a document that
// lacks something leaves the practice as it was. Only the dataset layer is
// used here.

#include <QString>
#include <QStringList>

#include <vector>

class TClientDataSet;

// What a chosen section reads of a document: a table and the fields it
// names (the others are copied when both sides have them).
struct LetturaTabella {
    QString cTabella;
    QStringList aCampi;
};

// Whether the folder holds NAME.XML in any letter case.
bool TabellaPresente(const QString &cCartella, const QString &cTabella);
// Loads NAME.XML, ordered by `cIndice` when given, on its first row. A
// missing table raises EDatabaseError with the Italian message, a damaged
// one the dataset layer's error.
void CaricaTabellaDocumento(TClientDataSet &dataSet, const QString &cCartella,
                            const QString &cTabella, const QString &cIndice = {});

// The Italian message naming the first table that is missing or cannot be
// read, or the first field it lacks; empty when everything is there.
QString VerificaDocumento(const QString &cCartella, const std::vector<LetturaTabella> &letture);
