#pragma once
// The professional's letterhead, INTESTAZIONE.CDS in the system folder, as the
// prints read it.

#include <QString>
#include <QStringList>

#include <optional>

class TClientDataSet;

// Loads the letterhead into intestazione for a print that reads the fields
// campi. A file that is missing, cannot be read or lacks one of those fields
// is shown with its reason and false is returned: the print must not start,
// so nothing is written or opened.
bool CaricaIntestazionePerStampa(TClientDataSet &intestazione, const QStringList &campi);

// RAGIONESOCIALE of the letterhead, empty when it has no row. A letterhead
// that is missing or cannot be read raises EDatabaseError.
QString RagioneSocialeIntestazione();
// The same for a print that needs it: a letterhead that is missing or cannot
// be read is shown with its reason, and the print does not start.
std::optional<QString> RagioneSocialePerStampa();
