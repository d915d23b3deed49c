#pragma once
// The quick tax wizard without its window. The first page asks about the
// deed with fixed lists, each answer refilling the lists that depend on it;
// from the answers follow the rates, minimums and fixed amounts, and the
// second page computes every tax and the total from the taxable value.
// Nothing is written anywhere: the printouts read what is shown here.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// The questions of the first page, in their order on the page.
enum class Domanda {
    Atto,
    Beni,
    Cedente,
    Ultimazione,
    Regime,
    Cessionario,
    Parentela,
    Agevolazioni
};
inline constexpr int kNumeroDomande = 8;

// The result rows of the second page below the taxable value, in order.
enum class RigaImposta { Donazione, IVA, Registro, Ipotecaria, Catastale, Bollo, Trascrizione };
inline constexpr int kNumeroRighe = 7;

// The donation tax on the value above the tax-free amount, rounded to the
// whole euro with halves to the even neighbour; a result below 1 is 0.
std::int64_t ImpostaDonazione(double nImponibile, double nFranchigia, double nAliquota);

class WizardCalcolo
{
public:
    // The wizard as it is shown: a sale, nothing else answered.
    WizardCalcolo();

    static QString Didascalia(Domanda d);
    bool Visibile(Domanda d) const { return stato(d).visibile; }
    const QStringList &Voci(Domanda d) const { return stato(d).voci; }
    const QString &Risposta(Domanda d) const { return stato(d).risposta; }
    // Picks one of the items the question offers, or clears it with an
    // empty text, and refills the lists that depend on it. A text the list
    // does not offer changes nothing and gives false.
    bool Rispondi(Domanda d, const QString &cRisposta);
    bool Donazione() const;
    // The reliefs answered are those of a first home.
    bool PrimaCasa() const;

    // Refills the reliefs from the goods, the buyer, the regime and the
    // completion of works.
    void AggiornaAgevolazioni();

    // "&Avanti": the first visible question without an answer is told and
    // false returned; otherwise the reliefs default to none, the rates are
    // set and the second page is shaped.
    bool Avanti();

    // Sets the rates from the answers and recomputes the second page.
    void ImpostaAliquote();

    // Rates in percent, minimum and fixed amounts; set by ImpostaAliquote.
    double nAliquotaRegistro = 0, nAliquotaIpotecaria = 0, nAliquotaCatastale = 0, nAliquotaIVA = 0;
    double nImportoRegistro = 0, nImportoIpotecaria = 0, nImportoCatastale = 0, nImportoIVA = 0;
    double nImportoBollo = 0, nImportoTrascrizione = 0;
    double nMinimoRegistro = 0, nMinimoIpotecaria = 0, nMinimoCatastale = 0;
    double nAliquotaDonazione = 0, nImportoFranchigia = 0;

    // The second page.
    double Imponibile() const { return fImponibile; }
    // A new taxable value recomputes every row and the total.
    void SetImponibile(double nValore);
    static QString Didascalia(RigaImposta r);
    bool RigaVisibile(RigaImposta r) const;
    // Whether the row shows its rate; a row without one shows a fixed amount.
    bool AliquotaVisibile(RigaImposta r) const;
    double Aliquota(RigaImposta r) const;
    // The amount shown, to the cent.
    double Importo(RigaImposta r) const { return fImporti[size_t(r)]; }
    // The sum of the amounts shown.
    double Totale() const { return fTotale; }
    // The row's caption in the printouts: with its rate where it shows one
    // ("I.V.A., 22%:").
    QString DidascaliaStampa(RigaImposta r) const;
    // The two help texts beside the taxable value, for the deed evaluated.
    QStringList TestiAiuto() const;
    // "Calcolo valore normale" is offered for a sale only.
    bool ValoreNormaleVisibile() const { return !fRiepilogoDonazione; }

private:
    struct StatoDomanda {
        bool visibile = true;
        QStringList voci;
        QString risposta;
    };
    StatoDomanda &stato(Domanda d) { return fDomande[size_t(d)]; }
    const StatoDomanda &stato(Domanda d) const { return fDomande[size_t(d)]; }

    // Empties the list (which clears its answer) and fills it anew.
    void riempi(Domanda d, QStringList voci);
    void imposta(Domanda d, const QString &cRisposta);
    void cambiata(Domanda d);
    void cambiatoAtto();
    void cambiatiBeni();
    void cambiatoCedente();
    void aggiornaRegime();
    void mostra(std::initializer_list<Domanda> domande, bool visibile);
    void ricalcola();

    std::array<StatoDomanda, kNumeroDomande> fDomande;
    double fImponibile = 0;
    std::array<double, kNumeroRighe> fImporti{};
    double fTotale = 0;
    bool fRiepilogoDonazione = false;
};
