#pragma once
// The owners that a survey PDF names, read from its lines: each natural
// person printed as "ROSSI Mario nato a ROMA il 01/02/1960", with the
// fiscal code as the next text run. Other layouts are not recognised.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

struct SoggettoVisura {
    QString COGNOME;
    QString NOME;          // upper case
    QString LDINAS;        // without the province in brackets
    QDate DDINAS;          // invalid when the survey's date is not a date
    QString CODICEFISCALE; // empty when the next run holds none
};

// The people of the survey's lines (LineeVisura), in reading order, one per
// fiscal code; people without a readable code each count once per line.
QList<SoggettoVisura> LeggiSoggettiVisura(const QStringList &linee);
