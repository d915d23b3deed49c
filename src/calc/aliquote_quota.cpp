/*
 * Works out the taxable value and the tax rates of one share of a property in a deed. The contract
 * type, the kind of property, the deed's date and the reliefs choose the branch; the value is
 * either the declared one or the cadastral one. Each branch fills a result of its own, while the
 * flags belong to the caller and are only ever raised here. Rates are listed as VAT, registration,
 * mortgage, cadastral; the same fields hold fractions such as 0.09 and fixed amounts such as 200.
 */
#include "calc/aliquote_quota.h"

#include "calc/valore_catastale.h"
#include "practice/shares/quote.h"
#include "practice/texts/testi_fiscali.h"

namespace
{

enum class Gruppo { Residenziale, Strumentale, Terreno, Altro };

// A type in none of the lists ends in Altro, which valuta leaves unvalued.
Gruppo gruppo(const QString &t)
{
    if (t == TipologiaAbitativo || t == TipologiaPertinenza || t == TipologiaLusso)
        return Gruppo::Residenziale;
    if (t == TipologiaStrumentale || t == TipologiaStrumentaleTupini)
        return Gruppo::Strumentale;
    if (t == TipologiaTerrenoAgricolo || t == TipologiaTerrenoEdificabile ||
        t == TipologiaAltriTerreni)
        return Gruppo::Terreno;
    return Gruppo::Altro;
}

// The given day itself counts: 1 January 2014 already falls under the 2014 rules.
bool dopo(const QDate &d, int anno, int mese, int giorno)
{
    return d >= QDate(anno, mese, giorno);
}

double ivaOrdinaria(const QDate &d)
{
    if (dopo(d, 2013, 10, 1))
        return 0.22;
    return dopo(d, 2011, 9, 17) ? 0.21 : 0.20;
}

double aliquotaTerreni(const QDate &d)
{
    return dopo(d, 2016, 1, 1) ? 0.15 : 0.12;
}

// A right left empty counts as full ownership.
bool pienaProprieta(const QString &cDiritto)
{
    return cDiritto.isEmpty() || cDiritto == DirittoPienaProprieta;
}

// Narrower than the residential group: luxury homes are left out, so they get no reduced VAT and
// no first-home cadastral value.
bool abitazione(const QString &t)
{
    return t == TipologiaAbitativo || t == TipologiaPertinenza;
}

// Rule V: the declared value, reduced to the share's right when only the
// share carries a partial right (valued at the usufructuary's age 0).
long double valoreDichiarato(const QuotaDaValutare &q)
{
    // When the property itself is recorded under a partial right, the declared value is taken
    // whole and not reduced a second time.
    if (pienaProprieta(q.cDirittoQuota) || !pienaProprieta(q.cDirittoImmobile))
        return q.nValoreDichiarato;
    return ValoreDiritto(q.cDirittoQuota, 0, q.nValoreDichiarato);
}

// Rule C: the stored cadastral value unless the property is recorded in
// full ownership, whose value for the share is computed now.
long double valoreCatastale(const QuotaDaValutare &q, ValutazioneQuota &esito)
{
    // Compared directly, not through pienaProprieta: here an empty right takes the stored value.
    if (q.cDirittoImmobile != DirittoPienaProprieta)
        return q.nValoreCatastale;
    // An appurtenance in the "CT" register is valued as land, whatever its category.
    const bool terreni = q.cCatasto == QLatin1String("CT") && q.cTipologia == TipologiaPertinenza;
    const bool primaCasa = abitazione(q.cTipologia) &&
                           q.cAgevolazioneImmobile == AgevolazionePrimaCasa &&
                           q.cAgevolazioneSoggetto == RequisitiPrimaCasa;
    // A partial right with age 0 is still valued, with 0 as the age; the flag only reports it.
    // Land does not raise it.
    if (!terreni && q.nEta == 0 && !pienaProprieta(q.cDirittoQuota))
        esito.lEtaMancante = true;
    return ValoreCatastaleQuota(terreni ? QStringLiteral("TERRENI") : q.cCategoria, q.nDivendo,
                                q.nRendita, q.nDivore, q.cDirittoQuota, q.nEta, primaCasa);
}

// Values a single share, once. It keeps references to the share and the flags, so both must
// outlive it; the regime, the sale test and the fixed tax are settled in the constructor.
class Valutatore
{
public:
    Valutatore(const QuotaDaValutare &q, FlagNegozio &flag)
        : q(q), flag(flag), n(NuovoRegime(q.dAtto)), k1(q.nTipoContratto == 1),
          ft(TassaFissa(q.dAtto))
    {
    }

    ValutazioneQuota valuta()
    {
        const Gruppo g = gruppo(q.cTipologia);
        const int k = q.nTipoContratto;
        // Returns the result untouched, with lValutata not set, for an unlisted property type or
        // contract.
        if (g == Gruppo::Altro || (k != 1 && k != 2 && k != 3))
            return esito;
        esito.lValutata = true;
        // Contract 2 is the one subject to VAT and is settled before the property groups; the
        // methods after it therefore meet only 1 (sale) and 3 (donation).
        if (k == 2)
            conIva(g);
        else if (g == Gruppo::Residenziale)
            residenziale();
        else if (g == Gruppo::Strumentale)
            strumentale();
        else
            terreno();
        return esito;
    }

private:
    void conIva(Gruppo g)
    {
        esito.nImponibile = valoreDichiarato(q);
        const QString &t = q.cTipologia;
        double iva = ivaOrdinaria(q.dAtto);
        double ipotecaria = ft, catastale = ft;
        // Homes pay 4 % when both property and buyer qualify as first home, otherwise 10 %. Once
        // lLussoVisto is set they stay at the ordinary rate of the date.
        if (abitazione(t) && !flag.lLussoVisto)
            iva = q.cAgevolazioneImmobile == AgevolazionePrimaCasa &&
                          q.cAgevolazioneSoggetto == RequisitiPrimaCasa
                      ? 0.04
                      : 0.10;
        else if (g == Gruppo::Strumentale) {
            if (t == TipologiaStrumentaleTupini)
                iva = 0.10;
            ipotecaria = 0.03;
            catastale = 0.01;
        }
        esito.aliquote = {iva, ft, ipotecaria, catastale};
    }

    // From 2014: registration `registro`, and in a sale fixed mortgage and
    // cadastral taxes of 50.00 under the fixed-50 regime, in a donation 2 %
    // and 1 %.
    Aliquote nuovoRegime(double registro)
    {
        if (!k1)
            return {0, registro, 0.02, 0.01};
        flag.lFisso50 = true;
        return {0, registro, 50, 50};
    }

    // The proportional rates, with 2 % and 1 % and no flag raised. Used before 2014, and for land
    // also in later donations.
    Aliquote ordinarie(double registro) { return {0, registro, 0.02, 0.01}; }

    void residenziale()
    {
        // Only the cadastral branch can report a missing age.
        esito.nImponibile =
            q.lUsaValoreDichiarato ? valoreDichiarato(q) : valoreCatastale(q, esito);
        const bool primaCasa = q.cAgevolazioneImmobile == AgevolazionePrimaCasa;
        const bool requisiti = q.cAgevolazioneSoggetto == RequisitiPrimaCasa;
        if (q.cTipologia == TipologiaLusso)
            esito.aliquote = n ? nuovoRegime(0.09) : ordinarie(0.07);
        else if (primaCasa && requisiti) {
            if (!n)
                esito.aliquote = {0, 0.03, 168, 168};
            else if (k1)
                esito.aliquote = nuovoRegime(0.02);
            else
                esito.aliquote = {0, 0.02, 200, 200};
        } else if (primaCasa) {
            // The property claims the first-home relief but the person lacks the requirements:
            // full rates apply, and both the deed's flags and this share's result record it.
            flag.lSenzaRequisiti = true;
            esito.lSenzaAgevolazione = true;
            esito.aliquote = n ? nuovoRegime(0.09) : ordinarie(0.07);
        } else if (n)
            esito.aliquote = nuovoRegime(0.09);
        else
            esito.aliquote =
                ordinarie(q.cAgevolazioneImmobile == AgevolazioneCulturaleVincolato ? 0.03 : 0.07);
    }

    void strumentale()
    {
        const long double valore = valoreDichiarato(q);
        esito.nImponibile = valore;
        const int tutti = q.nNat + q.nAltri;
        // In a donation the transferor is a natural person; with no
        // transferor at all there are no parts to split the value into.
        if (q.nTipoContratto == 3 || q.nAltri == 0) {
            esito.aliquote = n ? nuovoRegime(0.09) : ordinarie(0.07);
            return;
        }
        // Transferors who are not natural persons: fixed registration tax with 3 % and 1 %. If
        // there are no natural persons this covers the whole value.
        esito.aliquote = {0, ft, 0.03, 0.01};
        if (q.nNat == 0)
            return;
        // The value is split by number of transferors: 90,000 with one natural person and two
        // others gives 60,000 here and 30,000 for the natural person's part, taxed at its own
        // rates. nAltri is not 0 at this point, so the divisor is not either.
        esito.nImponibile = valore * q.nAltri / tutti;
        esito.nParteFisiche = valore * q.nNat / tutti;
        if (esito.nParteFisiche > 0)
            esito.aliquoteParteFisiche = n ? nuovoRegime(0.09) : ordinarie(0.07);
    }

    void terreno()
    {
        esito.nImponibile = valoreDichiarato(q);
        const QString &t = q.cTipologia;
        const QString &soggetto = q.cAgevolazioneSoggetto;
        // A reference into the result: the adjustments at the end of the method change what the
        // branches have just assigned.
        Aliquote &a = esito.aliquote;
        if (t == TipologiaTerrenoEdificabile) {
            if (n && k1)
                a = nuovoRegime(0.09);
            else if (q.cAgevolazioneImmobile == AgevolazioneEdiliziaResidenziale)
                a = {0, 0.01, 0.03, 0.01};
            else if (q.cAgevolazioneImmobile == AgevolazionePianiRecupero)
                a = {0, 168, 168, 168};
            else
                a = ordinarie(0.08);
        } else if (t == TipologiaTerrenoAgricolo) {
            const bool nonColtivatore = soggetto == ImprenditoreAgricoloNonColtivatore ||
                                        soggetto == ColtivatoreSenzaAgevolazioni;
            const bool coltivatore = soggetto == ImprenditoreAgricoloColtivatore ||
                                     soggetto == ColtivatoreConAgevolazioni;
            // Order matters: the farmer's status is tested before the general 2014 rule, which
            // would otherwise take these sales too.
            if (nonColtivatore)
                a = n && k1 ? nuovoRegime(0.09) : ordinarie(0.08);
            else if (coltivatore && n) {
                flag.lAgricoltore = true;
                a = {0, 200, 200, 0.01};
            } else if (coltivatore)
                a = {0, 168, 168, 0.01};
            else if (n && k1)
                a = nuovoRegime(aliquotaTerreni(q.dAtto));
            else
                a = ordinarie(soggetto == GiovaneImprenditoreAgricolo ? 0.06 : 0.15);
        } else {
            a = n && k1 ? nuovoRegime(aliquotaTerreni(q.dAtto)) : ordinarie(0.08);
        }
        // Runs after the branches because it overrides them. A donation keeps its registration tax
        // and changes the other two; the landscape relief replaces all the rates, and so never
        // applies to a donation.
        if (q.nTipoContratto == 3) {
            a.nIpotecaria = 0.02;
            a.nCatastale = 0.01;
        } else if (q.cAgevolazioneImmobile == AgevolazioneVincoloPaesaggistico) {
            a = n ? nuovoRegime(0.09) : ordinarie(0.03);
        }
    }

    const QuotaDaValutare &q;
    FlagNegozio &flag;
    const bool n;
    const bool k1;
    const double ft;
    ValutazioneQuota esito;
};

} // namespace

// Follows the same 2014 boundary as the rates, so a deed never mixes the two amounts.
double TassaFissa(const QDate &dAtto)
{
    return NuovoRegime(dAtto) ? 200.00 : 168.00;
}

bool NuovoRegime(const QDate &dAtto)
{
    return dopo(dAtto, 2014, 1, 1);
}

// Flags are set to true and never cleared, so one object passed for several shares gathers what
// any of them raised; the caller starts it afresh.
ValutazioneQuota ValutaQuota(const QuotaDaValutare &q, FlagNegozio &flag)
{
    return Valutatore(q, flag).valuta();
}
