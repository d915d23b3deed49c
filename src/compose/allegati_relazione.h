#pragma once
// The attachments of the technical report as its attachments index lists
// them: the attachment chapters with their lists, codes and photo captions,
// the attachments list of the report's own chapter, and the merge of the
// attachment files into the rendered report with its outline.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One attachment chapter: the rows of the index with one CAPITOLO.
struct CapitoloAllegati {
    QString cTitoloAllegati;      // "A. SOGGETTI"
    QString cDescrizioneAllegati; // one line per row, CR LF between them
    QStringList slCodAllegati;    // prefix + three-digit id, distinct, in row order
    QStringList slDescFotografie; // "Fotografia A.1 - ..." per row
    QStringList slPaginaIntera;   // "1" or "0" per row
    bool Fotografie() const;      // the chapter of the photos
};

// The chapters of ALLEGATI.XML of the working folder, in index order; none
// when the index is missing.
std::vector<CapitoloAllegati> CapitoliAllegati(const QString &cCartella);
// The photo rows of the index as one chapter (the merge without dividers).
CapitoloAllegati FotografieAllegati(const QString &cCartella);

// The list printed by the attachments chapter; with lFotoInUnaRiga all the
// photos are one line "<chapter>. - Documentazione fotografica".
void ElencoAllegatiRelazione(const QString &cCartella, bool lFotoInUnaRiga, QString &cResult);

// The PDF files of an attachment code in the working folder, by name.
QStringList FilePDFAllegato(const QString &cCartella, const QString &cCodice);
