/*
 * Lists the parties that hold lots and writes, for one or for all of them, the lots with their
 * totals and the balancing payment. FormShow must run first: it fills ClientDataSetLOTTISTAMPA
 * with row 0 for everybody and then the party rows, and the chooser, the title and the printing
 * use the index in that list. cxButtonSTAMPAClick hands EseguiReportLotti a callback to soggetti,
 * which calls StampaAssegnazioneSoggetto for the chosen rows. Those calls share fStampato to place
 * the page breaks.
 */
#include "contracts/assegnazione_lotti.h"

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

// Row 0 keeps IDSOGGETTO at its default 0, which selects the plural title.
QString titolo(const RigaAssegnazioneLotti &riga)
{
    return riga.IDSOGGETTO > 0 ? QStringLiteral("Assegnazione lotto - ") + riga.SOGGETTO
                               : QStringLiteral("Assegnazione lotti");
}

// The balancing row by the sign of assigned less entitled.
struct Conguaglio {
    QString cEtichetta, cImporto;
};
// Both amounts are in cents: 12000000 assigned against 10000000 entitled leaves 2000000 to pay,
// the reverse leaves 2000000 to receive. A negative difference is negated, so the printed amount
// has no sign.
Conguaglio conguaglio(qint64 nAssegnato, qint64 nSpettante)
{
    const qint64 d = nAssegnato - nSpettante;
    if (d < 0)
        return {QStringLiteral("Conguaglio da ricevere"), EuroCentesimi(-d)};
    if (d == 0)
        return {QStringLiteral("Nessun conguaglio"), QString(16, u'-')};
    return {QStringLiteral("Conguaglio da versare"), EuroCentesimi(d)};
}

} // namespace

QString LottiInParole(const QStringList &etichette)
{
    QString testo;
    for (qsizetype i = 0; i < etichette.size(); ++i) {
        // The last label is preceded by " E ", the ones between by a comma; a single label comes
        // out alone and an empty list gives an empty text.
        if (i > 0)
            testo += i == etichette.size() - 1 ? QStringLiteral(" E ") : QStringLiteral(", ");
        testo += etichette[i];
    }
    return testo;
}

void TStampaAssegnazioneLottiForm::FormShow()
{
    ClientDataSetLOTTISTAMPA.clear();
    ClientDataSetLOTTISTAMPA.push_back({});
    ClientDataSetLOTTISTAMPA.front().SOGGETTO = tutti;
    TabellaLotti tabella(fPraticaForm);
    std::vector<RigaAssegnazioneLotti> righe;
    for (const NodoAlbero &soggetto : tabella.tutti()) {
        if (soggetto.TIPO != NodoSoggetto)
            continue;
        RigaAssegnazioneLotti riga;
        // Only direct children of the party that are found in the tree and are lots count; a party
        // left with none gets no row.
        for (int id : tabella.figli(soggetto.IDUNICO)) {
            const std::optional<NodoAlbero> lotto = tabella.nodo(id);
            if (!lotto || lotto->TIPO != NodoLotto)
                continue;
            riga.IDLOTTI.push_back(lotto->IDUNICO);
            riga.DESCRIZIONELOTTI << lotto->DESCRIZIONEBASE;
        }
        if (riga.IDLOTTI.empty())
            continue;
        riga.IDSOGGETTO = soggetto.IDTIPO;
        riga.QUOTA = soggetto.QUOTA;
        riga.VALORE = soggetto.VALORE;
        riga.DESCRIZIONE = LottiInParole(riga.DESCRIZIONELOTTI);
        TClientDataSet soggetti;
        // Index and search act on a clone, so the practice's own parties dataset keeps its order
        // and current record. When the party is not found its row is still added, with an empty
        // name.
        soggetti.CloneCursor(&fPraticaForm.ClientDataSetSOGGETTI, true);
        soggetti.SetIndexFieldNames(QStringLiteral("IDUNICO"));
        if (soggetti.FindKey({soggetto.IDTIPO}))
            riga.SOGGETTO = fieldText(soggetti, QStringLiteral("COGNOME-RAGSOC")).toUpper() + u' ' +
                            fieldText(soggetti, QStringLiteral("NOME")).toUpper();
        righe.push_back(riga);
    }
    // Only the party rows are sorted and then added behind the first one, so the entry for
    // everybody stays at index 0. Parties with equal names keep the order in which the tree gave
    // them.
    std::stable_sort(righe.begin(), righe.end(),
                     [](const auto &a, const auto &b) { return a.SOGGETTO < b.SOGGETTO; });
    ClientDataSetLOTTISTAMPA.insert(ClientDataSetLOTTISTAMPA.end(), righe.begin(), righe.end());
}

QString TStampaAssegnazioneLottiForm::Caption() const
{
    return nFormatoStampa == 1 ? QStringLiteral("Stampa assegnazione lotti")
                               : QStringLiteral("Composizione assegnazione lotti");
}

QString TStampaAssegnazioneLottiForm::CaptionBottone() const
{
    return nFormatoStampa == 1 ? QStringLiteral("Stampa") : QStringLiteral("Componi");
}

void TStampaAssegnazioneLottiForm::StampaAssegnazioneSoggetto(ResaLotti &resa, int nRiga,
                                                              bool lTutti)
{
    const RigaAssegnazioneLotti &riga = ClientDataSetLOTTISTAMPA[size_t(nRiga)];
    // The list holds one row that is not a party, hence the size less one.
    resa.Fase(lTutti ? int(ClientDataSetLOTTISTAMPA.size()) - 1 : 1);
    const std::optional<QString> nome = NomeSoggetto(fPraticaForm, riga.IDSOGGETTO);
    if (!nome)
        return;
    TabellaLotti tabella(fPraticaForm);
    const bool lPiuLotti = riga.IDLOTTI.size() > 1;
    for (size_t i = 0; i < riga.IDLOTTI.size(); ++i) {
        if (!tabella.esiste(riga.IDLOTTI[i]))
            continue;
        if (i > 0)
            resa.Paragrafo().Lascia(Spazio::PrimaUbicazioneLotto);
        qint64 valore = 0;
        const bool lNodi = StampaRamoLotto(
            fPraticaForm, tabella, resa, riga.IDLOTTI[i],
            [&](const NodoAlbero &) {
                // The heading and the entitlement belong to the party, so they are written with
                // its first lot only; with several lots each one also gets its label. They sit in
                // the callback, so they appear only if StampaRamoLotto calls it.
                if (!lPiuLotti || i == 0) {
                    // A skipped row leaves no empty page.
                    if (lTutti && fStampato)
                        resa.NuovaPagina();
                    fStampato = true;
                    resa.Intestazione(riga.SOGGETTO + QStringLiteral(" - ") + riga.DESCRIZIONE, 2);
                    if (riga.QUOTA > 0)
                        resa.Riga(QStringLiteral("Da assegnare a ") + *nome +
                                      QStringLiteral(" avente diritto ad un valore stimato in"),
                                  EuroCentesimi(riga.QUOTA), false);
                }
                if (lPiuLotti)
                    resa.EtichettaLotto(riga.DESCRIZIONELOTTI.value(qsizetype(i)));
            },
            valore);
        if (lNodi)
            resa.TotaleLotto(valore, QStringLiteral("Totale"));
    }
    // The general total is the value stored on the party's node, not a sum of the lots printed
    // above, and is left out for a single lot. The balance below starts from the same stored
    // value, so the two agree.
    if (lPiuLotti)
        resa.RigaTotale(QStringLiteral("Totale generale"), EuroCentesimi(riga.VALORE), 2, true);
    const Conguaglio c = conguaglio(riga.VALORE, riga.QUOTA);
    resa.RigaTotale(c.cEtichetta, c.cImporto, 1, false);
    if (FirmaAccettazioneLotto(fPraticaForm))
        resa.Firma(*nome);
}

void TStampaAssegnazioneLottiForm::soggetti(ResaLotti &resa, int nScelta)
{
    // Reset for each run, so the first party printed does not begin with a page break.
    fStampato = false;
    if (nScelta > 0) {
        StampaAssegnazioneSoggetto(resa, nScelta, false);
        return;
    }
    // Starts at 1 because row 0 stands for everybody and has no lots of its own.
    for (int r = 1; r < int(ClientDataSetLOTTISTAMPA.size()); ++r)
        StampaAssegnazioneSoggetto(resa, r, true);
}

void TStampaAssegnazioneLottiForm::cxButtonSTAMPAClick(int nScelta)
{
    // An index outside the list, a negative one included, ends here with nothing written.
    if (nScelta < 0 || nScelta >= int(ClientDataSetLOTTISTAMPA.size()))
        return;
    const FormatoReportLotti formato{QStringLiteral("ASSEGNAZIONE LOTTI"), 3, 7,
                                     QStringLiteral("Composizione assegnazione lotti")};
    EseguiReportLotti(fPraticaForm, nFormatoStampa,
                      titolo(ClientDataSetLOTTISTAMPA[size_t(nScelta)]), formato,
                      [this, nScelta](ResaLotti &resa) { soggetti(resa, nScelta); });
}

void EseguiStampaAssegnazioneLotti(TPratica &pratica, int nFormato)
{
    TStampaAssegnazioneLottiForm form(pratica, nFormato);
    try {
        form.FormShow();
        QStringList voci;
        for (const RigaAssegnazioneLotti &riga : form.ClientDataSetLOTTISTAMPA)
            voci << riga.SOGGETTO;
        // The entries are in row order, so the index chosen is the row to print.
        const int scelta = MostraSceltaLotti({form.Caption(), form.CaptionBottone(), voci});
        form.cxButtonSTAMPAClick(scelta);
    } catch (const EDatabaseError &e) {
        // Only database errors become a message here; other exceptions pass on to the caller.
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
}
