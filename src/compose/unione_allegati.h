#pragma once
// The attachments merged into the rendered technical report: each
// attachment chapter behind its divider page, or the files in the order the
// chapters listed them; the photo pages; the outline with the report's root
// entry, one entry per chapter heading and one per divider.

#include "compose/allegati_relazione.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct UnioneAllegati {
    QString cFileRelazione; // rendered, saved over with the attachments
    QString cCartella;      // the working folder
    bool lDivisori = false;
    QStringList slAllegati; // the files the chapters listed, in order
    // The report's chapter headings: titles, pages and positions (Y less
    // the page height, in millimetres).
    QStringList slCapitoli;
    std::vector<int> aPagine;
    std::vector<double> aPosizioni;
    // Render the divider of a chapter, and the photo pages (empty when the
    // chapter has no photo); both return the file written.
    std::function<QString(const CapitoloAllegati &)> StampaDivisorioAllegati;
    std::function<QString(const CapitoloAllegati &, bool &lDeletePageOne)>
        StampaDocumentazioneFotografica;
};

// Merges and writes the outline. The attachments that could not be read
// are left out and returned; the others are merged all the same.
QStringList UnisciAllegatiRelazione(const UnioneAllegati &u);
