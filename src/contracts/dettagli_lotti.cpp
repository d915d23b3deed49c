#include "contracts/dettagli_lotti.h"

#include "contracts/resa_lotti.h"
#include "contracts/scelta_lotti.h"
#include "practice/document/pratica.h"
#include "practice/lots/lotti.h"
#include "practice/lots/lotti_albero.h"
#include "practice/texts/scrittura_testi.h"

#include <algorithm>

using namespace report;

void TStampaDettagliLottiForm::FormShow()
{
    ClientDataSetLOTTISTAMPA = {{kTuttiLotti, 0, 0}};
    TabellaLotti tabella(fPraticaForm);
    std::vector<RigaDettaglioLotti> righe;
    for (const NodoAlbero &soggetto : tabella.tutti()) {
        if (soggetto.TIPO != NodoSoggetto || soggetto.VALORE <= 0)
            continue;
        const QString nome = QString(soggetto.DESCRIZIONEBASE).replace(CRLF, QStringLiteral(" "));
        for (int id : tabella.figli(soggetto.IDUNICO)) {
            const std::optional<NodoAlbero> lotto = tabella.nodo(id);
            if (lotto && lotto->TIPO == NodoLotto)
                righe.push_back({lotto->DESCRIZIONEBASE + QStringLiteral(" - ") + nome,
                                 lotto->IDUNICO, soggetto.IDTIPO});
        }
    }
    std::stable_sort(righe.begin(), righe.end(),
                     [](const auto &a, const auto &b) { return a.DESCRIZIONE < b.DESCRIZIONE; });
    ClientDataSetLOTTISTAMPA.insert(ClientDataSetLOTTISTAMPA.end(), righe.begin(), righe.end());
}

void TStampaDettagliLottiForm::StampaRiga(ResaLotti &resa, int nRiga, bool lTutti)
{
    const RigaDettaglioLotti &riga = elemento(nRiga);
    const std::optional<QString> nome = NomeSoggetto(fPraticaForm, riga.IDSOGGETTO);
    TabellaLotti tabella(fPraticaForm);
    if (!nome || !tabella.esiste(riga.IDLOTTO))
        return;
    resa.Fase(Fasi(lTutti));
    qint64 valore = 0;
    const bool lNodi = StampaRamoLotto(
        fPraticaForm, tabella, resa, riga.IDLOTTO,
        [&](const NodoAlbero &lotto) {
            InizioRiga(resa, lTutti);
            resa.Intestazione(lotto.DESCRIZIONEBASE, 1);
        },
        valore);
    if (lNodi)
        resa.TotaleLotto(valore, QStringLiteral("Totale del lotto"));
    if (FirmaAccettazioneLotto(fPraticaForm))
        resa.Firma(*nome);
}

void EseguiStampaDettagliLotti(TPratica &pratica, int nFormato)
{
    TStampaDettagliLottiForm form(pratica, nFormato);
    EseguiStampaLotti(form);
}
