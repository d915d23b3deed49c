#pragma once
// What the calculator reads from the agency's OMI consultation pages: the
// semester key and what derives from it, the zone options of a municipality,
// the quotations of a result page and the outcome of a page shown in the
// browser dialog. Pure functions over text: a page never makes them raise.

#include <QString>

#include <optional>
#include <vector>

// ---- The semester key "ZONE2013.01.CDS"

// "2013.01": the key without "ZONE" and ".CDS".
QString AnnoSemestreOmi(const QString &cSemestre);
// The site's semester parameter: "20131" for "ZONE2013.01.CDS".
QString ParametroSemestreOmi(const QString &cSemestre);
// CommonPath + "OMI.2013.01": the folder of the semester's engine tables.
QString CartellaSemestreOmi(const QString &cSemestre);
// SystemPath + "OMI" + the key: the semester's zone file.
QString FileZoneOmi(const QString &cSemestre);

// ---- Zone options of the level-2 page

struct ZonaOmi {
    QString codice;
    QString descrizione;
};

// The options of the page's `<select name="linkzona"`, in page order.
std::vector<ZonaOmi> LeggiZoneOmi(const QString &cPagina);

// ---- Quotations of the level-4 result page

struct ValoreOmi {
    QString idZona;
    QString idTipologia;
    QString destinazione; // "1" to "4"
    QString stato;
    int min = 0;
    int max = 0;
};

// The destination code of a destination label: "4" Produttiva, "3"
// Terziaria, "2" Commerciale, "1" anything else.
QString CodiceDestinazioneOmi(const QString &cEtichetta);

// The quotations of a result page for the zone `cZona`: nothing when the
// page lacks the typology header. A row of an unknown typology, or whose
// minimum or maximum is not a whole number once its "." thousands points
// are dropped, is skipped.
std::vector<ValoreOmi> LeggiValoriOmi(const QString &cPagina, const QString &cZona);

// ---- The browser dialog's outcome

// 1 for a result page, 2 for a wrong security code, none while the user
// still has to choose (the page shows "Selezionare la destinazione") or for
// any other page.
std::optional<int> RisultatoPaginaOmi(const QString &cPagina);
