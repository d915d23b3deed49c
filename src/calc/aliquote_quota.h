#pragma once
// The rating of one work row of the tax engine: from the property, the share
// of one transferee, the kind of practice and the deed date, the taxable
// amount of the property for that share and, for value-added, registration,
// mortgage and cadastral tax, a rate (a fraction below 1) or a fixed amount
// in euro (1 or more). The deal-wide flags the engine totals with are raised
// here.

#include <QDate>
#include <QString>

struct QuotaDaValutare {
    int nTipoContratto = 0; // 1 sale, 2 sale subject to VAT, 3 donation
    QDate dAtto;
    QString cTipologia;
    QString cAgevolazioneImmobile;
    QString cAgevolazioneSoggetto;
    double nValoreDichiarato = 0;
    double nValoreCatastale = 0;
    bool lUsaValoreDichiarato = false;
    QString cCatasto;
    QString cCategoria;
    double nRendita = 0;
    int nDivendo = 0; // the property's share, for its cadastral value
    int nDivore = 0;
    QString cDirittoImmobile;
    int nEta = 0;
    QString cDirittoQuota; // the share's right, empty when the line has none
    int nNat = 0;          // transferors who are natural persons
    int nAltri = 0;        // the other transferors
};

// Raised by the rows of one pass of the engine, never lowered by a row.
struct FlagNegozio {
    bool lFisso50 = false;
    bool lAgricoltore = false;
    bool lSenzaRequisiti = false;
    // A luxury dwelling was met in the deal, the current row included.
    bool lLussoVisto = false;
};

struct Aliquote {
    double nIva = 0;
    double nRegistro = 0;
    double nIpotecaria = 0;
    double nCatastale = 0;
};

struct ValutazioneQuota {
    // False for a typology outside the eight and for a kind that rates
    // nothing: the row keeps no amount and no rate.
    bool lValutata = false;
    long double nImponibile = 0;
    Aliquote aliquote;
    // The transferee lacks the first-home requirements: the row loses the
    // property's relief.
    bool lSenzaAgevolazione = false;
    // The value came from a cadastral income split by an age of 0.
    bool lEtaMancante = false;
    // The natural persons' part of an instrumental property sold by
    // transferors of mixed nature, rated as a second row.
    long double nParteFisiche = 0;
    Aliquote aliquoteParteFisiche;
};

// Fixed tax: 200.00 from 2014, else 168.00.
double TassaFissa(const QDate &dAtto);
// From 2014 on.
bool NuovoRegime(const QDate &dAtto);

ValutazioneQuota ValutaQuota(const QuotaDaValutare &q, FlagNegozio &flag);
