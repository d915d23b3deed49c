#pragma once
// The photo pages of the technical report: a full page for a photo marked
// so (landscape for a landscape photo), else two photos a page, each in its
// frame with a caption of at most three lines.

#include "compose/allegati_relazione.h"

#include <QString>

// Writes the photos of the chapter that are in the working folder to cFile.
// lDeletePageOne tells that the first page stayed empty (a first photo full
// page and landscape). Empty, and no file, when the chapter has no photo.
QString StampaDocumentazioneFotografica(const CapitoloAllegati &capitolo, const QString &cCartella,
                                        const QString &cFile, const QString &cFontName,
                                        bool &lDeletePageOne);
