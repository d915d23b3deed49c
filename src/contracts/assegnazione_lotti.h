#pragma once
// The lot assignment of a division project: for one chosen party or for
// every party with lots, the value it is entitled to, its lots with their
// properties and totals, the general total and the balancing payment, as a
// PDF or composed, into the working folder.

#include "contracts/report_pratica.h"
#include "contracts/scelta_lotti.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class TPratica;

// One item of the chooser: " TUTTI", or a party with its lots. Amounts in
// cents, as the lots tree stores them.
struct RigaAssegnazioneLotti {
    QString SOGGETTO;
    std::vector<int> IDLOTTI;
    QStringList DESCRIZIONELOTTI;
    QString DESCRIZIONE; // "LOTTO 1, LOTTO 2 E LOTTO 3"
    int IDSOGGETTO = 0;
    qint64 QUOTA = 0;
    qint64 VALORE = 0;
};

// The labels in words: "A", "A E B", "A, B E C".
QString LottiInParole(const QStringList &etichette);

class TStampaAssegnazioneLottiForm
    : public TStampaLottiElenco<RigaAssegnazioneLotti, &RigaAssegnazioneLotti::SOGGETTO,
                                &RigaAssegnazioneLotti::IDSOGGETTO>
{
public:
    TStampaAssegnazioneLottiForm(TPratica &pratica, int nFormato)
        : TStampaLottiElenco(pratica, nFormato, ReportLotti::Assegnazione)
    {
    }
    // Builds the work list: " TUTTI", then every party with lots by name.
    void FormShow() override;

private:
    void StampaRiga(ResaLotti &resa, int nRiga, bool lTutti) override;
};

// nFormato 1 prints the PDF, 2 composes the document.
void EseguiStampaAssegnazioneLotti(TPratica &pratica, int nFormato);
