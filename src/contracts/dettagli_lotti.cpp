/*
 * Builds a pick list of lots from the practice's lots tree, lets the user choose one entry or all
 * of them, and prints or composes the details of the choice. FormShow must fill the list first,
 * because the chooser's entries, the title and the printing all refer to a row by its index in
 * that same list. Row 0 stands for all lots, so real lots start at 1. During output the rows share
 * one flag, fStampato, which decides where a new page begins.
 */
#include "contracts/dettagli_lotti.h"

#include "base/database_error.h"
#include "common/clessidra.h"
#include "common/messaggi.h"
#include "contracts/resa_lotti.h"
#include "contracts/scelta_lotti.h"
#include "practice/document/pratica.h"
#include "practice/lots/lotti.h"
#include "practice/lots/lotti_albero.h"
#include "practice/texts/scrittura_testi.h"

#include <algorithm>

using namespace report;

namespace
{

const QString tutti = QStringLiteral(" TUTTI");

QString titolo(const RigaDettaglioLotti &riga)
{
    // Row 0 carries lot id 0 and so takes the plain title; a real lot's label already includes its
    // party's name.
    return riga.IDLOTTO > 0 ? QStringLiteral("Dettaglio lotto - ") + riga.DESCRIZIONE
                            : QStringLiteral("Dettaglio lotti");
}

} // namespace

void TStampaDettagliLottiForm::FormShow()
{
    ClientDataSetLOTTISTAMPA = {{tutti, 0, 0}};
    TabellaLotti tabella(fPraticaForm);
    std::vector<RigaDettaglioLotti> righe;
    for (const NodoAlbero &soggetto : tabella.tutti()) {
        // A party worth nothing is dropped together with its lots, so those lots can be neither
        // chosen nor reached through the all-lots entry.
        if (soggetto.TIPO != NodoSoggetto || soggetto.VALORE <= 0)
            continue;
        // A party's description may span several lines, while its label in the chooser has to stay
        // on one.
        const QString nome = QString(soggetto.DESCRIZIONEBASE).replace(CRLF, QStringLiteral(" "));
        for (int id : tabella.figli(soggetto.IDUNICO)) {
            const std::optional<NodoAlbero> lotto = tabella.nodo(id);
            if (lotto && lotto->TIPO == NodoLotto)
                righe.push_back({lotto->DESCRIZIONEBASE + QStringLiteral(" - ") + nome,
                                 lotto->IDUNICO, soggetto.IDTIPO});
        }
    }
    // Lots with equal labels keep the order of the tree. The comparison goes by character code, so
    // "Z" comes before "a".
    std::stable_sort(righe.begin(), righe.end(),
                     [](const auto &a, const auto &b) { return a.DESCRIZIONE < b.DESCRIZIONE; });
    // The lots are sorted on their own and appended afterwards, which keeps the all-lots entry at
    // index 0 whatever the labels are.
    ClientDataSetLOTTISTAMPA.insert(ClientDataSetLOTTISTAMPA.end(), righe.begin(), righe.end());
}

QString TStampaDettagliLottiForm::Caption() const
{
    return nFormatoStampa == 1 ? QStringLiteral("Stampa dettaglio lotti")
                               : QStringLiteral("Composizione dettaglio lotti");
}

QString TStampaDettagliLottiForm::CaptionBottone() const
{
    return nFormatoStampa == 1 ? QStringLiteral("Stampa") : QStringLiteral("Componi");
}

void TStampaDettagliLottiForm::StampaLotto(ResaLotti &resa, int nRiga, bool lTutti)
{
    const RigaDettaglioLotti &riga = ClientDataSetLOTTISTAMPA[size_t(nRiga)];
    const std::optional<QString> nome = NomeSoggetto(fPraticaForm, riga.IDSOGGETTO);
    TabellaLotti tabella(fPraticaForm);
    // The list holds only ids, so party and lot are looked up again here. A row that no longer
    // resolves returns before fStampato changes and so causes no page break.
    if (!nome || !tabella.esiste(riga.IDLOTTO))
        return;
    // The number of lots excludes row 0: a list of 4 entries gives 3.
    resa.Fase(lTutti ? int(ClientDataSetLOTTISTAMPA.size()) - 1 : 1);
    qint64 valore = 0;
    const bool lNodi = StampaRamoLotto(
        fPraticaForm, tabella, resa, riga.IDLOTTO,
        [&](const NodoAlbero &lotto) {
            // A skipped row leaves no empty page.
            if (lTutti && fStampato)
                resa.NuovaPagina();
            // Set after the test above, so the first lot printed starts on the current page and
            // each later one on a new page.
            fStampato = true;
            resa.Intestazione(lotto.DESCRIZIONEBASE, 1);
        },
        valore);
    // The total depends on what the branch reported, whereas the signature below depends only on
    // the practice's setting.
    if (lNodi)
        resa.TotaleLotto(valore, QStringLiteral("Totale del lotto"));
    if (FirmaAccettazioneLotto(fPraticaForm))
        resa.Firma(*nome);
}

void TStampaDettagliLottiForm::lotti(ResaLotti &resa, int nScelta)
{
    fStampato = false;
    if (nScelta > 0) {
        StampaLotto(resa, nScelta, false);
        return;
    }
    for (int r = 1; r < int(ClientDataSetLOTTISTAMPA.size()); ++r)
        StampaLotto(resa, r, true);
}

void TStampaDettagliLottiForm::cxButtonSTAMPAClick(int nScelta)
{
    // An index outside the list, negative ones included, ends here without output; this also
    // protects the unchecked element access below.
    if (nScelta < 0 || nScelta >= int(ClientDataSetLOTTISTAMPA.size()))
        return;
    const FormatoReportLotti formato{QStringLiteral("DETTAGLIO LOTTI"), 0, 3,
                                     QStringLiteral("Composizione dettaglio lotti")};
    EseguiReportLotti(fPraticaForm, nFormatoStampa,
                      titolo(ClientDataSetLOTTISTAMPA[size_t(nScelta)]), formato,
                      [this, nScelta](ResaLotti &resa) { lotti(resa, nScelta); });
}

void EseguiStampaDettagliLotti(TPratica &pratica, int nFormato)
{
    TStampaDettagliLottiForm form(pratica, nFormato);
    // Database errors from filling the list as well as from producing the report end up in the
    // same message.
    try {
        form.FormShow();
        QStringList voci;
        for (const RigaDettaglioLotti &riga : form.ClientDataSetLOTTISTAMPA)
            voci << riga.DESCRIZIONE;
        const int scelta = MostraSceltaLotti({form.Caption(), form.CaptionBottone(), voci});
        form.cxButtonSTAMPAClick(scelta);
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
}
