#pragma once
// The program's own version and version texts as numbers.

#include <QString>
#include <QtGlobal>

// The program's file version, four numbers joined by "." (major, minor,
// release, build), taken from the application version; cVersione stays as
// it was when that is not a version of at most four numbers.
void VersioneProgramma(QString &cVersione);

// "a.b.c" as a x 10000 + b x 100 + c ("1.13.2" gives 11302, an empty part
// counts as 0); 0 for fewer than two points or a part that is no number.
qint64 VersioneInNumero(const QString &cVersione);

// True for a version offered by the maker's services: numbers joined by
// points, with at most one letter at the end ("1.13a", "2.0").
bool VersioneSitoValida(const QString &cVersione);

// Versions as the maker numbers them, compared part by part as numbers and
// then by the final letter: 1.9 < 1.13 < 1.13a < 1.13b < 1.14 < 1.100.
// Negative, zero or positive as a is older, equal or newer than b; both are
// to be valid versions.
int ConfrontaVersioni(const QString &a, const QString &b);
