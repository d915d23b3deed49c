#pragma once
// The defaults of the print options that name the deed and the sides in the
// practice report, and the date of the deed.

#include "practice/document/pratica.h"

#include <QDate>

// Puts the deed's name and the titles of the two sides that still hold a
// default to the defaults of the practice's kind; texts typed by the user
// stay. Each change is posted at once.
void OpzioniStampaPredefinite(TPratica &pratica);
// DATAPREVISTAATTO2, else DATAPREVISTAATTO1, else today.
QDate DataAtto(const TDataSet &dati);
