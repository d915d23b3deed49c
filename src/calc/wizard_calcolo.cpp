/*
 * Runs a questionnaire on a property transfer and computes its taxes. An answer goes through
 * imposta to cambiata, whose handlers show, hide and refill the questions that depend on it;
 * refilling clears the old answer and so passes the change further down. Avanti checks the visible
 * questions and calls ImpostaAliquote, which turns the answers into rates, minimums and fixed
 * amounts, and ricalcola applies these to the taxable amount. Answers changed later leave rates
 * and amounts as they are until ImpostaAliquote runs again, while SetImponibile recomputes at once
 * with the rates in force.
 */
#include "calc/wizard_calcolo.h"

#include "common/messaggi.h"
#include "common/numeri_lettere.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <optional>

namespace
{

// The answers the rules compare, exactly as the lists offer them.
constexpr char16_t COMPRAVENDITA[] = u"COMPRAVENDITA";
constexpr char16_t DONAZIONE[] = u"DONAZIONE";
constexpr char16_t ABIT[] = u"IMMOBILI A DESTINAZIONE ABITATIVA E PERTINENZE";
constexpr char16_t LUSSO[] = u"IMMOBILI A DESTINAZIONE ABITATIVA DI LUSSO E PERTINENZE";
constexpr char16_t STRUM[] = u"IMMOBILI STRUMENTALI";
// cambiatiBeni recognises land by the word TERRENI, so the three land items must keep it.
constexpr char16_t TAGR[] = u"TERRENI AGRICOLI";
constexpr char16_t TEDI[] = u"TERRENI EDIFICABILI";
constexpr char16_t TALT[] = u"ALTRI TERRENI";
constexpr char16_t PRIV[] = u"PRIVATO";
constexpr char16_t IMPCOS[] =
    u"IMPRESA COSTRUTTRICE O REALIZZATRICE DEI LAVORI DI RECUPERO/RISTRUTTURAZIONE";
constexpr char16_t ALTIMP[] = u"ALTRE IMPRESE";
// Offered as seller for land and as buyer for everything but TAGR; sellers of buildings are split
// into IMPCOS and ALTIMP instead.
constexpr char16_t IMP[] = u"IMPRESA";
constexpr char16_t CD[] = u"COLTIVATORE DIRETTO";
constexpr char16_t IAP[] = u"IMPRENDITORE AGRICOLO PROFESSIONALE";
constexpr char16_t ASOG[] = u"ALTRO SOGGETTO";
constexpr char16_t ENTRO[] =
    u"VENDITA EFFETTUATA ENTRO 5 ANNI DALLA DATA DI ULTIMAZIONE DEI LAVORI";
constexpr char16_t DOPO[] = u"VENDITA EFFETTUATA DOPO 5 ANNI DALLA DATA DI ULTIMAZIONE DEI LAVORI";
constexpr char16_t OPZ[] = u"PRESENZA OPZIONE PER REGIME I.V.A.";
constexpr char16_t NOOPZ[] = u"ASSENZA OPZIONE PER REGIME I.V.A.";
constexpr char16_t NESSUNA[] = u"NESSUNA AGEVOLAZIONE";
constexpr char16_t PC[] = u"PRIMA CASA";
constexpr char16_t PPC[] = u"PICCOLA PROPRIETÀ CONTADINA";
constexpr char16_t TUP[] = u"FABBRICATI AVENTI REQUISITI \"TUPINI\" O RISTRUTTURATI";

// The kinship items; an item's position is its value.
const QStringList &gradiParentela()
{
    static const QStringList gradi{
        QStringLiteral("CONIUGE O PARENTE IN LINEA RETTA"), QStringLiteral("FRATELLO O SORELLA"),
        QStringLiteral("ALTRO PARENTE FINO AL 4° GRADO, AFFINE IN LINEA RETTA O COLLATERALE "
                       "FINO AL 3° GRADO"),
        QStringLiteral("ALTRO SOGGETTO")};
    return gradi;
}

QString testo(const char16_t *t)
{
    return QString::fromUtf16(t);
}

bool uguale(const QString &risposta, const char16_t *t)
{
    return risposta == QStringView(t);
}

// A condition of a rule on one answer: none, the answer is the text, or
// (negated) it is not, which an empty answer also satisfies.
struct Condizione {
    const char16_t *testo = nullptr;
    bool negata = false;
    // Non(PC) on the answer NESSUNA compares false with true and holds; on PC it compares true
    // with true and fails.
    bool vale(const QString &risposta) const { return !testo || uguale(risposta, testo) != negata; }
};
constexpr Condizione Non(const char16_t *t)
{
    return {t, true};
}

// The amounts a rate set writes; the others keep their value.
struct InsiemeAliquote {
    char nome;
    // Rates are percentages, minimums and fixed amounts are euro. The optional tells a value the
    // set leaves alone from one it would set to zero.
    std::optional<double> registro, ipotecaria, catastale, iva;
    std::optional<double> minimoRegistro, minimoIpotecaria, minimoCatastale;
    std::optional<double> bollo, trascrizione;
};
// Not written by the set.
constexpr std::nullopt_t nd = std::nullopt;
// Values follow the order of the fields: F reads as ipotecaria 3, catastale 1, IVA 22, three
// minimums of 200, bollo 230 and trascrizione 90. A minimum without its rate works as a fixed
// amount, because proporzionale then takes the larger of zero and the minimum.
constexpr InsiemeAliquote kInsiemi[] = {
    {'A', 2, nd, nd, nd, 1000, 50, 50, nd, nd},    {'B', 9, nd, nd, nd, 1000, 50, 50, nd, nd},
    {'C', nd, nd, nd, 4, 200, 200, 200, 230, 90},  {'D', nd, nd, nd, 10, 200, 200, 200, 230, 90},
    {'E', nd, nd, nd, 22, 200, 200, 200, 230, 90}, {'F', nd, 3, 1, 22, 200, 200, 200, 230, 90},
    {'G', nd, 3, 1, 10, 200, 200, 200, 230, 90},   {'H', nd, 3, 1, nd, 200, 200, 200, 230, 90},
    {'J', 15, nd, nd, nd, 1000, 50, 50, nd, nd},   {'K', nd, nd, 1, nd, 200, 200, 200, nd, 90},
    {'L', nd, nd, nd, nd, nd, 200, 200, 230, 90},  {'M', nd, 2, 1, nd, nd, 200, 200, 230, 90},
};

// The rules of a sale, tried in this order; every rule that holds applies
// its set, a later one over an earlier.
struct Regola {
    // Empty braces in the table put no condition on that answer.
    Condizione beni, cedente, ultimazione, regime, cessionario, agevolazioni;
    char insieme;
};
// Rows may overlap: STRUM sold by ALTIMP with OPZ first gets H, then F or G, which repeat the
// amounts of H and add an IVA of 22 or 10. A new row must therefore be checked against the ones
// before and after it.
const Regola kRegole[] = {
    {{ABIT}, {PRIV}, {}, {}, {}, {PC}, 'A'},
    {{ABIT}, {PRIV}, {}, {}, {}, Non(PC), 'B'},
    {{LUSSO}, {PRIV}, {}, {}, {}, {}, 'B'},
    {{ABIT}, {IMPCOS}, {DOPO}, {NOOPZ}, {}, {PC}, 'A'},
    {{ABIT}, {IMPCOS}, {DOPO}, {NOOPZ}, {}, Non(PC), 'B'},
    {{LUSSO}, {IMPCOS}, {DOPO}, {NOOPZ}, {}, {}, 'B'},
    {{ABIT}, {IMPCOS}, {ENTRO}, {}, {}, {PC}, 'C'},
    {{ABIT}, {IMPCOS}, {DOPO}, {OPZ}, {}, {PC}, 'C'},
    {{ABIT}, {IMPCOS}, {ENTRO}, {}, {}, Non(PC), 'D'},
    {{ABIT}, {IMPCOS}, {DOPO}, {OPZ}, {}, Non(PC), 'D'},
    {{ABIT}, {ALTIMP}, {}, {}, {PRIV}, Non(PC), 'B'},
    {{LUSSO}, {ALTIMP}, {}, {}, {PRIV}, {}, 'B'},
    {{ABIT}, {ALTIMP}, {}, {}, {PRIV}, {PC}, 'A'},
    {{ABIT}, {ALTIMP}, {}, {}, {IMP}, {}, 'B'},
    {{LUSSO}, {ALTIMP}, {}, {}, {IMP}, {}, 'B'},
    {{LUSSO}, {IMPCOS}, {ENTRO}, {}, {}, {}, 'E'},
    {{LUSSO}, {IMPCOS}, {DOPO}, {OPZ}, {}, {}, 'E'},
    {{STRUM}, {PRIV}, {}, {}, {}, {}, 'B'},
    {{STRUM}, {IMPCOS}, {ENTRO}, {}, {}, Non(TUP), 'F'},
    {{STRUM}, {IMPCOS}, {ENTRO}, {}, {}, {TUP}, 'G'},
    {{STRUM}, {IMPCOS}, {DOPO}, {OPZ}, {}, Non(TUP), 'F'},
    {{STRUM}, {IMPCOS}, {DOPO}, {OPZ}, {}, {TUP}, 'G'},
    {{STRUM}, {ALTIMP}, {}, {}, {}, {}, 'H'},
    {{STRUM}, {ALTIMP}, {}, {OPZ}, {}, Non(TUP), 'F'},
    {{STRUM}, {ALTIMP}, {}, {OPZ}, {}, {TUP}, 'G'},
    {{STRUM}, {IMPCOS}, {DOPO}, {NOOPZ}, {}, {}, 'H'},
    {{STRUM}, {ALTIMP}, {}, {NOOPZ}, {}, {}, 'H'},
    {{TEDI}, {PRIV}, {}, {}, {}, {}, 'B'},
    {{TALT}, {}, {}, {}, {}, {}, 'B'},
    {{TEDI}, {IMP}, {}, {}, {}, {}, 'E'},
    {{TAGR}, {}, {}, {}, {ASOG}, {}, 'J'},
    {{TAGR}, {}, {}, {}, Non(ASOG), Non(PPC), 'B'},
    {{TAGR}, {}, {}, {}, Non(ASOG), {PPC}, 'K'},
};

// The donation rate and tax-free amount of each kinship item.
struct Parentela {
    double aliquota, franchigia;
};
// In the order of gradiParentela(), whose position ImpostaAliquote uses as index here: the second
// item, a brother or sister, pays 6 percent above 100000. Both lists must change together.
constexpr Parentela kParentele[] = {{4, 1000000}, {6, 100000}, {6, 0}, {8, 0}};

// The questions "&Avanti" requires, in the order it checks them.
struct Obbligo {
    Domanda domanda;
    const char16_t *messaggio;
};
// Agevolazioni is not listed because Avanti fills it in when it is empty. The order decides which
// message appears when several answers are missing.
constexpr Obbligo kObblighi[] = {
    {Domanda::Beni, u"Indicare la tipologia del bene oggetto del trasferimento"},
    {Domanda::Cedente, u"Indicare la parte venditrice"},
    {Domanda::Ultimazione, u"Indicare se la data del trasferimento è compresa entro 5 anni dalla "
                           u"data di ultimazione dei lavori"},
    {Domanda::Regime, u"Indicare se l'impresa venditrice esercita l'opzione I.V.A."},
    {Domanda::Cessionario, u"Indicare la parte acquirente"},
    {Domanda::Parentela, u"Indicare il grado di parentela"},
};

void applica(WizardCalcolo &w, const InsiemeAliquote &s)
{
    // Each pair holds references, so assigning to campo in the loop writes straight into the
    // wizard, even though the pair itself is const.
    const std::pair<const std::optional<double> &, double &> campi[] = {
        {s.registro, w.nAliquotaRegistro},        {s.ipotecaria, w.nAliquotaIpotecaria},
        {s.catastale, w.nAliquotaCatastale},      {s.iva, w.nAliquotaIVA},
        {s.minimoRegistro, w.nMinimoRegistro},    {s.minimoIpotecaria, w.nMinimoIpotecaria},
        {s.minimoCatastale, w.nMinimoCatastale},  {s.bollo, w.nImportoBollo},
        {s.trascrizione, w.nImportoTrascrizione},
    };
    for (const auto &[valore, campo] : campi)
        if (valore)
            campo = *valore;
}

void applica(WizardCalcolo &w, char nome)
{
    const auto s = std::find_if(std::begin(kInsiemi), std::end(kInsiemi),
                                [nome](const InsiemeAliquote &i) { return i.nome == nome; });
    // Checked in debug builds only: a letter used in kRegole or ImpostaAliquote needs its entry in
    // kInsiemi.
    Q_ASSERT(s != std::end(kInsiemi));
    applica(w, *s);
}

// The larger of the proportional amount and the minimum, to the cent; 0
// when the tax has neither.
double proporzionale(double imponibile, double aliquota, double minimo)
{
    if (aliquota <= 0 && minimo <= 0)
        return 0;
    // At 2 percent with a minimum of 1000, a taxable amount of 40000 gives 800 and so 1000, while
    // 100000 gives 2000. A taxable amount of 0 still owes the minimum.
    return std::max(Arrotonda(2, imponibile * aliquota / 100), minimo);
}

// A rate as a plain number: "22", "0,5".
QString numeroSemplice(double valore)
{
    // Fifteen significant digits hide the binary tail of a decimal rate, and this format drops
    // trailing zeros.
    return QString::number(valore, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

std::int64_t ImpostaDonazione(double nImponibile, double nFranchigia, double nAliquota)
{
    const double imposta = (nImponibile - nFranchigia) * nAliquota / 100;
    // Tested before rounding, so 0.9 gives 0 and not 1. A taxable amount below the tax-free one
    // makes the tax negative and ends here too.
    if (imposta < 1)
        return 0;
    // nearbyint follows the thread's rounding mode, so it is set to nearest for this call and then
    // put back. Halves go to the even euro: 75 at 6 percent is 4.5 and gives 4, 125 gives 7.5 and
    // so 8.
    const int modo = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double intero = std::nearbyint(imposta);
    std::fesetround(modo);
    return std::int64_t(intero);
}

WizardCalcolo::WizardCalcolo()
{
    stato(Domanda::Atto).voci = {testo(COMPRAVENDITA), testo(DONAZIONE)};
    // Stored directly, without imposta, so no handler runs yet; cambiatoAtto is called by hand at
    // the end, once the lists and visibility it builds on are set.
    stato(Domanda::Atto).risposta = testo(COMPRAVENDITA);
    stato(Domanda::Parentela).voci = gradiParentela();
    mostra({Domanda::Ultimazione, Domanda::Regime, Domanda::Parentela}, false);
    cambiatoAtto();
}

QString WizardCalcolo::Didascalia(Domanda d)
{
    // Indexed by the value of Domanda, so the texts must keep its order.
    static const QString didascalie[kNumeroDomande] = {QStringLiteral("Tipologia dell'atto:"),
                                                       QStringLiteral("Tipologia dei beni:"),
                                                       QStringLiteral("Parte venditrice:"),
                                                       QStringLiteral("Ultimazione lavori:"),
                                                       QStringLiteral("Regime:"),
                                                       QStringLiteral("Parte acquirente:"),
                                                       QStringLiteral("Grado di parentela:"),
                                                       QStringLiteral("Agevolazioni:")};
    return didascalie[size_t(d)];
}

bool WizardCalcolo::Rispondi(Domanda d, const QString &cRisposta)
{
    // An empty answer is accepted for whatever question, as a way to clear it. Another text must
    // be in the question's current list; if it is not, nothing changes. Whether the question is
    // visible is not considered here.
    if (!cRisposta.isEmpty() && !Voci(d).contains(cRisposta))
        return false;
    imposta(d, cRisposta);
    return true;
}

bool WizardCalcolo::Donazione() const
{
    return uguale(Risposta(Domanda::Atto), DONAZIONE);
}

bool WizardCalcolo::PrimaCasa() const
{
    return uguale(Risposta(Domanda::Agevolazioni), PC);
}

void WizardCalcolo::imposta(Domanda d, const QString &cRisposta)
{
    // Giving the same answer again must not run the handlers, which would clear the answers below
    // it. This test also ends the chain when riempi clears a question that is already empty.
    if (stato(d).risposta == cRisposta)
        return;
    // Stored before cambiata, since the handlers read the new answer from the state.
    stato(d).risposta = cRisposta;
    cambiata(d);
}

void WizardCalcolo::riempi(Domanda d, QStringList voci)
{
    stato(d).voci.clear();
    // Clears the answer even if the new list still offers it, and through imposta lets the
    // dependent questions react. The new list goes in last, so during that reaction the question
    // has neither items nor answer.
    imposta(d, QString());
    stato(d).voci = std::move(voci);
}

void WizardCalcolo::mostra(std::initializer_list<Domanda> domande, bool visibile)
{
    // Hiding a question leaves its answer in place. A caller that needs the answer gone also calls
    // riempi, as cambiatoCedente and aggiornaRegime do.
    for (Domanda d : domande)
        stato(d).visibile = visibile;
}

void WizardCalcolo::cambiata(Domanda d)
{
    switch (d) {
    case Domanda::Atto:
        cambiatoAtto();
        break;
    case Domanda::Beni:
        // Runs before aggiornaRegime, because choosing goods clears the seller, on which the need
        // for the regime depends.
        cambiatiBeni();
        aggiornaRegime();
        break;
    case Domanda::Cedente:
        // Resets the completion of works first, so that aggiornaRegime does not decide on the
        // answer given for the previous seller.
        cambiatoCedente();
        aggiornaRegime();
        break;
    case Domanda::Ultimazione:
        aggiornaRegime();
        break;
    case Domanda::Regime:
    case Domanda::Cessionario:
        AggiornaAgevolazioni();
        break;
    case Domanda::Parentela:
    // Nothing depends on these two answers, so the chain ends here.
    case Domanda::Agevolazioni:
        break;
    }
}

void WizardCalcolo::cambiatoAtto()
{
    if (Donazione()) {
        // The answers of the hidden sale questions may remain: for a donation ImpostaAliquote
        // reads only the relief and the kinship.
        mostra({Domanda::Beni, Domanda::Cedente, Domanda::Ultimazione, Domanda::Regime,
                Domanda::Cessionario},
               false);
        mostra({Domanda::Parentela}, true);
        riempi(Domanda::Agevolazioni, {testo(NESSUNA), testo(PC)});
    } else {
        mostra({Domanda::Beni, Domanda::Cedente, Domanda::Cessionario}, true);
        // Ultimazione and Regime come back only through cambiatoCedente and aggiornaRegime, when
        // the chosen seller calls for them.
        mostra({Domanda::Ultimazione, Domanda::Regime, Domanda::Parentela}, false);
        riempi(Domanda::Beni,
               {testo(ABIT), testo(LUSSO), testo(STRUM), testo(TAGR), testo(TEDI), testo(TALT)});
    }
}

void WizardCalcolo::cambiatiBeni()
{
    const QString &beni = Risposta(Domanda::Beni);
    if (uguale(beni, ABIT) || uguale(beni, LUSSO) || uguale(beni, STRUM)) {
        riempi(Domanda::Cedente, {testo(PRIV), testo(IMPCOS), testo(ALTIMP)});
        riempi(Domanda::Cessionario, {testo(PRIV), testo(IMP)});
        AggiornaAgevolazioni();
    } else if (beni.contains(QLatin1String("TERRENI"))) {
        // Land has no builder among its sellers, so the completion of works is never asked for it.
        // For TAGR the buyer decides the set: ASOG leads to J, the other two to B, or to K with
        // PPC.
        riempi(Domanda::Cedente, {testo(PRIV), testo(IMP)});
        riempi(Domanda::Cessionario, uguale(beni, TAGR)
                                         ? QStringList{testo(CD), testo(IAP), testo(ASOG)}
                                         : QStringList{testo(PRIV), testo(IMP)});
    }
}

void WizardCalcolo::cambiatoCedente()
{
    const bool costruttrice = uguale(Risposta(Domanda::Cedente), IMPCOS);
    stato(Domanda::Ultimazione).visibile = costruttrice;
    // Runs on every change of seller, so the date answer must be given again. With another seller
    // the empty list and answer keep the ENTRO and DOPO rules from matching what was said for a
    // builder.
    riempi(Domanda::Ultimazione,
           costruttrice ? QStringList{testo(ENTRO), testo(DOPO)} : QStringList{});
}

// The regime is asked of a builder that sells after five years and of any
// other company selling an instrumental property, whichever of the goods,
// the seller or the completion of works changed last.
void WizardCalcolo::aggiornaRegime()
{
    const QString &cedente = Risposta(Domanda::Cedente);
    const bool chiesto =
        (uguale(cedente, IMPCOS) && uguale(Risposta(Domanda::Ultimazione), DOPO)) ||
        (uguale(Risposta(Domanda::Beni), STRUM) && uguale(cedente, ALTIMP));
    stato(Domanda::Regime).visibile = chiesto;
    // The regime answer is dropped at each call, even when the question stays visible. When it is
    // not asked, the empty answer matches neither the OPZ nor the NOOPZ rules.
    riempi(Domanda::Regime, chiesto ? QStringList{testo(OPZ), testo(NOOPZ)} : QStringList{});
    // Called here as well because riempi reacts only if Regime had an answer, while the reliefs
    // also depend on the goods and the completion of works.
    AggiornaAgevolazioni();
}

void WizardCalcolo::AggiornaAgevolazioni()
{
    QStringList voci{testo(NESSUNA)};
    const QString &beni = Risposta(Domanda::Beni);
    const QString &cessionario = Risposta(Domanda::Cessionario);
    if (uguale(beni, ABIT)) {
        // A company buying a home gets no such item, and LUSSO is left with NESSUNA alone.
        if (uguale(cessionario, PRIV))
            voci << testo(PC);
    } else if (uguale(cessionario, CD) || uguale(cessionario, IAP)) {
        // These two buyers are offered only for TAGR, so the goods need no test here.
        voci << testo(PPC);
    } else if (uguale(beni, STRUM) && (uguale(Risposta(Domanda::Regime), OPZ) ||
                                       uguale(Risposta(Domanda::Ultimazione), ENTRO))) {
        // The same cases in which kRegole tells TUP from the rest, that is F from G: a builder
        // within five years, or a seller with OPZ.
        voci << testo(TUP);
    }
    // A relief already chosen is lost whenever this runs, so it has to be answered after the
    // questions above it.
    riempi(Domanda::Agevolazioni, voci);
}

bool WizardCalcolo::Avanti()
{
    for (const Obbligo &o : kObblighi) {
        // Hidden questions are skipped, since their answers are not needed. The first gap stops
        // the check and leaves the rates of the previous run untouched.
        if (Visibile(o.domanda) && Risposta(o.domanda).isEmpty()) {
            Messaggio(testo(o.messaggio));
            return false;
        }
    }
    // Written without imposta because no other question depends on the relief.
    if (Risposta(Domanda::Agevolazioni).isEmpty())
        stato(Domanda::Agevolazioni).risposta = testo(NESSUNA);
    ImpostaAliquote();
    return true;
}

void WizardCalcolo::ImpostaAliquote()
{
    // applica writes only what its set contains, so without this reset an IVA of 22 from an
    // earlier F would survive under a later B.
    for (double *campo :
         {&nAliquotaRegistro, &nAliquotaIpotecaria, &nAliquotaCatastale, &nAliquotaIVA,
          &nImportoRegistro, &nImportoIpotecaria, &nImportoCatastale, &nImportoIVA, &nImportoBollo,
          &nImportoTrascrizione, &nMinimoRegistro, &nMinimoIpotecaria, &nMinimoCatastale,
          &nAliquotaDonazione, &nImportoFranchigia})
        *campo = 0;

    // Remembers the act these rates belong to, so that TestiAiuto keeps matching them even if the
    // answer changes afterwards.
    fRiepilogoDonazione = Donazione();
    if (fRiepilogoDonazione) {
        // With PC the ipotecaria and catastale are just their minimums of 200 each; otherwise they
        // are 2 and 1 percent with the same minimums.
        applica(*this, uguale(Risposta(Domanda::Agevolazioni), PC) ? 'L' : 'M');
        // An unanswered kinship gives -1 and leaves the donation rate at 0, so the donation tax is
        // not computed.
        const qsizetype grado = gradiParentela().indexOf(Risposta(Domanda::Parentela));
        if (grado >= 0) {
            nAliquotaDonazione = kParentele[grado].aliquota;
            nImportoFranchigia = kParentele[grado].franchigia;
        }
    } else if (uguale(Risposta(Domanda::Atto), COMPRAVENDITA)) {
        // There is no break after a match, because a later rule may add to an earlier one. If none
        // holds, rates and amounts stay at zero.
        for (const Regola &r : kRegole) {
            if (r.beni.vale(Risposta(Domanda::Beni)) &&
                r.cedente.vale(Risposta(Domanda::Cedente)) &&
                r.ultimazione.vale(Risposta(Domanda::Ultimazione)) &&
                r.regime.vale(Risposta(Domanda::Regime)) &&
                r.cessionario.vale(Risposta(Domanda::Cessionario)) &&
                r.agevolazioni.vale(Risposta(Domanda::Agevolazioni)))
                applica(*this, r.insieme);
        }
    }
    // The taxable amount entered earlier is kept, so the new rates apply to it at once.
    ricalcola();
}

void WizardCalcolo::SetImponibile(double nValore)
{
    fImponibile = nValore;
    ricalcola();
}

void WizardCalcolo::ricalcola()
{
    const double v = fImponibile;
    auto importo = [this](RigaImposta r) -> double & { return fImporti[size_t(r)]; };
    importo(RigaImposta::IVA) = nAliquotaIVA > 0 ? Arrotonda(2, v * nAliquotaIVA / 100) : 0;
    // The tax-free amount is taken off here only: 1200000 with 1000000 free at 4 percent gives
    // 8000, while the other taxes are computed on the full 1200000.
    importo(RigaImposta::Donazione) =
        nAliquotaDonazione > 0 ? double(ImpostaDonazione(v, nImportoFranchigia, nAliquotaDonazione))
                               : 0;
    // Set A on 100000 gives a registro of 2000, and 50 each for ipotecaria and catastale, whose
    // rates are missing: 2100 in total. On 40000 the registro rises to its minimum and the total
    // is 1100.
    importo(RigaImposta::Registro) = proporzionale(v, nAliquotaRegistro, nMinimoRegistro);
    importo(RigaImposta::Ipotecaria) = proporzionale(v, nAliquotaIpotecaria, nMinimoIpotecaria);
    importo(RigaImposta::Catastale) = proporzionale(v, nAliquotaCatastale, nMinimoCatastale);
    importo(RigaImposta::Bollo) = Arrotonda(2, nImportoBollo);
    importo(RigaImposta::Trascrizione) = Arrotonda(2, nImportoTrascrizione);
    double totale = 0;
    // Adds up the whole array, so each row must have been written above; one left out would bring
    // its old amount into the total.
    for (double i : fImporti)
        totale += i;
    // Each row is already to the cent: this only drops the binary remainder.
    fTotale = Arrotonda(2, totale);
}

QString WizardCalcolo::Didascalia(RigaImposta r)
{
    // In the order of RigaImposta, which is the index. Each text must end with a colon, since
    // DidascaliaStampa cuts off the last character to insert the rate.
    static const QString didascalie[kNumeroRighe] = {
        QStringLiteral("Imposta di donazione:"),    QStringLiteral("I.V.A.:"),
        QStringLiteral("Imposta di registro:"),     QStringLiteral("Imposta ipotecaria:"),
        QStringLiteral("Imposta catastale:"),       QStringLiteral("Imposta di bollo:"),
        QStringLiteral("Tributi per trascrizione:")};
    return didascalie[size_t(r)];
}

double WizardCalcolo::Aliquota(RigaImposta r) const
{
    switch (r) {
    case RigaImposta::Donazione:
        return nAliquotaDonazione;
    case RigaImposta::IVA:
        return nAliquotaIVA;
    case RigaImposta::Registro:
        return nAliquotaRegistro;
    case RigaImposta::Ipotecaria:
        return nAliquotaIpotecaria;
    case RigaImposta::Catastale:
        return nAliquotaCatastale;
    // Fixed amounts have no rate: they return 0, which AliquotaVisibile takes as nothing to show.
    case RigaImposta::Bollo:
    case RigaImposta::Trascrizione:
        break;
    }
    return 0;
}

bool WizardCalcolo::AliquotaVisibile(RigaImposta r) const
{
    return Aliquota(r) > 0;
}

bool WizardCalcolo::RigaVisibile(RigaImposta r) const
{
    switch (r) {
    // These two have no minimum, so the rate alone decides. The test is on the rate and not on the
    // amount: a donation within the tax-free amount still shows its row, with 0.
    case RigaImposta::Donazione:
    case RigaImposta::IVA:
        return Aliquota(r) > 0;
    case RigaImposta::Registro:
        // A minimum alone is enough: under set C the registro row appears with 200 and no
        // percentage.
        return nAliquotaRegistro > 0 || nMinimoRegistro > 0;
    case RigaImposta::Ipotecaria:
        return nAliquotaIpotecaria > 0 || nMinimoIpotecaria > 0;
    case RigaImposta::Catastale:
        return nAliquotaCatastale > 0 || nMinimoCatastale > 0;
    case RigaImposta::Bollo:
        return nImportoBollo > 0;
    case RigaImposta::Trascrizione:
        return nImportoTrascrizione > 0;
    }
    return false;
}

QString WizardCalcolo::DidascaliaStampa(RigaImposta r) const
{
    QString didascalia = Didascalia(r);
    if (!AliquotaVisibile(r))
        return didascalia;
    // Takes off the final colon, which comes back after the rate: "I.V.A.:" at 22 becomes "I.V.A.,
    // 22%:".
    didascalia.chop(1);
    return didascalia + QStringLiteral(", ") + numeroSemplice(Aliquota(r)) + QStringLiteral("%:");
}

QStringList WizardCalcolo::TestiAiuto() const
{
    // Follows the act of the last computed rates, not the answer now selected.
    if (fRiepilogoDonazione)
        return {QStringLiteral("Il valore imponibile è costituito dal valore catastale (tranne "
                               "per i terreni edificabili per i quali andrà indicato il valore "
                               "venale)."),
                QStringLiteral("Sulla base del grado di parentela specificato verrà applicata "
                               "dal software la c.d. \"franchigia\" (pari a € 1.000.000 per il "
                               "coniuge e gli eredi in linea retta ed a € 100.000 per i "
                               "fratelli e le sorelle).")};
    return {QStringLiteral("Se oggetto dell'atto sono immobili ad uso abitativo e loro "
                           "pertinenze, l'acquirente è un privato e l'atto non rientra nel "
                           "regime I.V.A. è possibile chiedere l'applicazione del c.d. "
                           "\"prezzo-valore\" (art. 1, comma 497, della Legge 23 dicembre "
                           "2005, n. 266) ed in questo caso il valore imponibile sarà "
                           "costituito dal valore catastale."),
            QStringLiteral("In tutti gli altri casi il valore imponibile sarà costituito dal "
                           "valore dichiarato.")};
}
