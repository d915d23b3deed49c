/*
 * Reports the properties that sit at the top of the lots tree, outside any lot, each followed by
 * its portions. StampaNonAssegnati first checks that there is at least one, then loads the report
 * settings that both outputs read, and finally prints the PDF or composes the document. Both
 * outputs take their lines from gruppi, so they differ only in layout and in how they mark
 * portions. Descriptions are shortened by TestoNodoNonAssegnato before they reach either one.
 */
#include "contracts/immobili_non_assegnati.h"

#include "base/database_error.h"
#include "common/clessidra.h"
#include "common/messaggi.h"
#include "contracts/resa_lotti.h"
#include "practice/document/pratica.h"
#include "practice/lots/lotti.h"
#include "practice/lots/lotti_albero.h"
#include "practice/texts/scrittura_testi.h"

using namespace report;

namespace
{

const QString titolo = QStringLiteral("Riepilogo immobili non assegnati a lotti");
// Built from the constant above, so the two must stay in this order: constants of one source file
// are initialised from top to bottom.
const QString titoloFile = QStringLiteral(". ") + titolo;

// One line of the report.
struct RigaNonAssegnata {
    QString cTesto;
    bool lPorzione = false;
    bool lTagliata = false; // a portion whose value was cut off
};

// The groups of the report, a property at the top of the tree followed by
// its portions, each group as its lines; fase runs before every node of the
// tree, in the tree's order, groups and passed-over nodes alike.
std::vector<std::vector<RigaNonAssegnata>> gruppi(TPratica &pratica,
                                                  const std::function<void(int nNodi)> &fase)
{
    TabellaLotti tabella(pratica);
    TClientDataSet descrizioni;
    // A second cursor over the same lots lets the lookups use their own index and position without
    // moving the practice's dataset.
    descrizioni.CloneCursor(&pratica.ClientDataSetLOTTI, true);
    // FindKey below searches the indexed field, so the index has to be on the node id.
    descrizioni.SetIndexFieldNames(QStringLiteral("IDUNICO"));
    const std::vector<NodoAlbero> nodi = tabella.tutti();
    std::vector<std::vector<RigaNonAssegnata>> risultato;
    for (const NodoAlbero &n : nodi) {
        // Called before the filter, so the number of calls equals the total passed with each one.
        // The PDF passes an empty function, hence the test.
        if (fase)
            fase(int(nodi.size()));
        if (n.PADRE != 0 || n.TIPO != NodoImmobile)
            continue;
        std::vector<RigaNonAssegnata> gruppo;
        // An id that is missing from the tree or from the dataset is left out, and the rest of the
        // group still prints.
        for (int id : RamoLotto(pratica, n.IDUNICO)) {
            const std::optional<NodoAlbero> nodo = tabella.nodo(id);
            if (!nodo || !descrizioni.FindKey({id}))
                continue;
            const bool lPorzione = nodo->TIPO != NodoImmobile;
            const QString descrizione = fieldText(descrizioni, QStringLiteral("DESCRIZIONE"));
            gruppo.push_back({TestoNodoNonAssegnato(descrizione, lPorzione), lPorzione,
                              lPorzione && descrizione.contains(CRLF + CRLF)});
        }
        risultato.push_back(gruppo);
    }
    return risultato;
}

// Uses the same condition as gruppi to recognise an unassigned property, and the two must agree,
// or an empty report could be produced. It stops at the first match.
bool nessunoNonAssegnato(TPratica &pratica)
{
    TabellaLotti tabella(pratica);
    for (const NodoAlbero &n : tabella.tutti())
        if (n.PADRE == 0 && n.TIPO == NodoImmobile)
            return false;
    return true;
}

} // namespace

QString TestoNodoNonAssegnato(const QString &cDescrizione, bool lPorzione)
{
    if (lPorzione) {
        // A portion's text ends at its first empty line: "Quota" followed by an empty line and a
        // value gives "Quota". Without an empty line the whole text is kept.
        const qsizetype fine = cDescrizione.indexOf(CRLF + CRLF);
        return fine < 0 ? cDescrizione : cDescrizione.left(fine);
    }
    const qsizetype primo = cDescrizione.indexOf(CRLF);
    if (primo < 0)
        return cDescrizione;
    // Skips the two characters of the line break. The lines "Casa", "Foglio 1" and "Valore" become
    // "Casa - Foglio 1". With only two lines the inner search yields -1, for which left returns
    // the whole remainder.
    const QString resto = cDescrizione.mid(primo + 2);
    return cDescrizione.left(primo) + QStringLiteral(" - ") + resto.left(resto.indexOf(CRLF));
}

void TStampaImmobiliNonAssegnatiForm::stampaPDF()
{
    TRvSystem rv;
    rv.info = InformazioniReportPratica(titolo);
    rv.BeforePrint = [this](TBaseReport &r) { r.SetFont(fImpostazioni.cFontName, 9); };
    rv.OnNewPage = [this](TBaseReport &r) {
        CorniceReportPratica(r, QStringLiteral("IMMOBILI NON ASSEGNATI A LOTTI"),
                             fImpostazioni.cRagioneSociale);
    };
    rv.OnPrint = [this](TBaseReport &r) {
        const auto elenco = gruppi(fPraticaForm, {});
        for (size_t g = 0; g < elenco.size(); ++g) {
            // The empty line goes between groups, so none precedes the first.
            if (g > 0)
                r.NewLine();
            for (const RigaNonAssegnata &riga : elenco[g]) {
                r.KeepTogether(2);
                // Portions and properties use different tab layouts, so each row starts from a
                // clean set.
                r.ClearTabs();
                if (riga.lPorzione) {
                    // The corner mark: a line along the left and the bottom.
                    r.SetTab(r.LeftMargin() + 5, Justify::Left, 5, kMargineTab,
                             BOXLINELEFT | BOXLINEBOTTOM);
                    // The indent of 5, the mark of 5 and this width add up to the full print area,
                    // so portions end at the same right edge as properties.
                    r.SetTab(NA, Justify::Left, AreaStampa(r) - 10, kMargineTab);
                    r.Tab();
                } else {
                    r.SetTab(r.LeftMargin(), Justify::Left, AreaStampa(r), kMargineTab);
                }
                r.PrintTab(riga.cTesto);
                r.NewLine();
            }
        }
        r.ClearTabs();
    };
    ScriviEApriReport(rv, NomeReportPratica(fPraticaForm, titoloFile, QStringLiteral("PDF")));
}

void TStampaImmobiliNonAssegnatiForm::ComponiNonAssegnatiWP()
{
    ComposizioneReport composizione(titolo, fImpostazioni.cFontName);
    for (const auto &gruppo :
         gruppi(fPraticaForm, [&composizione](int n) { composizione.Fase(n); })) {
        for (const RigaNonAssegnata &riga : gruppo) {
            // Only a portion that lost its tail gets the dash; an uncut portion is written like a
            // property.
            composizione.Testo(riga.lTagliata ? QStringLiteral(" - ") + riga.cTesto : riga.cTesto);
            composizione.RigheVuote(1);
        }
        composizione.RigheVuote(1);
    }
    composizione.Salva(fPraticaForm, titoloFile, fImpostazioni.cTipoWP);
}

void TStampaImmobiliNonAssegnatiForm::StampaNonAssegnati()
{
    Clessidra clessidra;
    // Checked before the settings are loaded, so an empty result shows the message and creates no
    // file.
    if (nessunoNonAssegnato(fPraticaForm)) {
        Messaggio(QStringLiteral("Non sono presenti immobili non assegnati a lotti"));
        return;
    }
    fImpostazioni = CaricaImpostazioniReport();
    if (nFormatoStampa == 1)
        stampaPDF();
    else
        ComponiNonAssegnatiWP();
}

void EseguiStampaImmobiliNonAssegnati(TPratica &pratica, int nFormato)
{
    TStampaImmobiliNonAssegnatiForm form(pratica, nFormato);
    try {
        form.StampaNonAssegnati();
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
}
