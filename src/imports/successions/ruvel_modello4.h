#pragma once
// The "Modello 4" file of the succession program: fixed-column lines in
// Windows-1252, each taken by its first two characters: "04" a party, "05" a
// property, "12" a note, "13" a holder of a note.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

class TabelleRuvel;

// An amount of 11 characters, 9 of whole euro and 2 of cents. A minus sign
// anywhere is moved to the front (its own place becoming "0") and makes the
// whole amount negative; leading blanks count as zeros; any other text that
// is not a number gives 0.
double ImportoDaTesto(const QString &cTesto);

// A date DDMMYYYY; none for an empty or blank text. A text that is no such
// date gives none and clears *lValida.
std::optional<QDate> DataDaTesto(const QString &cTesto, bool *lValida = nullptr);

// Reads the file's content into the datasets (created beforehand, the
// numbering base set). A date, a share or a number that is malformed stops
// the reading with ErroreLetturaRuvel naming the line.
void LeggiRigheModello4(const QByteArray &contenuto, TabelleRuvel &tabelle);
