#pragma once
// The professional's letterhead, INTESTAZIONE.CDS in the system folder, as the
// prints read it.

#include <QStringList>

class TClientDataSet;

// Loads the letterhead into intestazione for a print that reads the fields
// campi. A file that is missing, cannot be read or lacks one of those fields
// is shown with its reason and false is returned: the print must not start,
// so nothing is written or opened.
bool CaricaIntestazionePerStampa(TClientDataSet &intestazione, const QStringList &campi);
