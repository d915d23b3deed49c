#pragma once
// The OMI zones of a municipality and the quotations of a zone, for the OMI
// calculator: first from the local data (the semester's zone file, the
// semester's engine tables OMIZONE and OMIVALORI), else from the agency's
// consultation site. Site failures stay silent; after a request that got no
// answer this object asks the site for no more zones, so that opening the
// calculator offline does not wait once per semester.

#include "imports/omi/omi_pagine.h"
#include "platform/data/client_dataset.h"

#include <QString>
#include <QUrl>

#include <functional>

// The agency's public consultation host, the default of the setting.
extern const char *const kHostConsultazioneOmi;
// The host the consultation requests go to: the value "HostConsultazioneOMI"
// of the program's settings key, else the agency's public host.
QString HostConsultazioneOmi();

// The browser dialog's entry: the page (in and out) and the link; 0 closed,
// 1 result page, 2 wrong security code.
using BrowserOmi = std::function<int(QString &cPagina, const QString &cLink)>;

// Writes an empty zone file (CODICECOMUNE, CODICE, DESCRIZIONE, IDUNICO).
void CreaFileZoneOmi(const QString &cFile);

class TOmiZoneValori
{
public:
    TOmiZoneValori();

    TClientDataSet ClientDataSetZONE;
    TClientDataSet ClientDataSetVALORI;

    // The consultation site: host (with an optional ":port") and the bounds
    // of each zone request.
    QString cHost = HostConsultazioneOmi();
    int nTimeoutMs = 15000;
    qint64 nMaxBytes = 2 * 1024 * 1024;
    // The dialog that fetches a result page; EseguiWebBrowserMorvel unless
    // a test gives another.
    BrowserOmi browser;

    // Makes sure the zone file `cFile` (a path) holds the zones of the
    // municipality named `cComune` (found in the municipalities table), and
    // leaves ClientDataSetZONE loaded from it and ranged on the
    // municipality. `cProvincia` is the province sent to the site.
    void CaricaZoneComune(const QString &cFile, const QString &cComune, const QString &cProvincia);

    // Rebuilds ClientDataSetVALORI with the quotations of the zone
    // `cCodiceZona` of the semester `cSemestre` ("ZONE2013.01.CDS").
    void PrelevaValori(const QString &cSemestre, const QString &cCodiceZona);

    // The link of a consultation request.
    QUrl LinkConsultazione(const QString &cQuery) const;
    // True once a zone request got no answer.
    bool SitoNonRisponde() const { return fSitoNonRisponde; }

private:
    bool zonesFromTable(const QString &cFolder, const QString &cCodice);
    void zonesFromSite(const QString &cSemestre, const QString &cCodice, const QString &cProvincia);
    void appendZone(const QString &cCodiceComune, const QString &cCodice,
                    const QString &cDescrizione);
    void appendValue(const ValoreOmi &v);
    bool valuesFromTable(const QString &cFolder, const QString &cZona);

    bool fSitoNonRisponde = false;
};
