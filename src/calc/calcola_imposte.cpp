/*
 * Computes the taxes of the practice's current deal and writes them to its row, its work rows and
 * a summary tree. A Passaggio rates each transferee's share of each property through ValutaQuota,
 * turns the rates into amounts, then sums them and applies the deal's minimum taxes. A full
 * computation first runs one such pass per deal to gather the fixed-50 registration tax in
 * registroFisso50, then a final pass on the current deal, which needs that sum to share out the
 * minimum. The deal-wide flags raised while rating decide how the later steps total.
 */
#include "calc/calcola_imposte.h"

#include "calc/aliquote_quota.h"
#include "calc/guardie_dataset.h"
#include "calc/importo_campo.h"
#include "calc/tabelle_calcolo.h"
#include "common/dataset_helpers.h"
#include "common/messaggi.h"
#include "common/numeri_lettere.h"
#include "practice/document/pratica.h"
#include "practice/texts/descrizione_immobili.h"
#include "practice/texts/opzioni_stampa.h"
#include "practice/texts/testi_fiscali.h"

#include <QStringList>

#include <algorithm>

namespace
{

// The first two are range keys of SOGGETTI, the next two values of TIPOCONTRATTO.
constexpr int kCedenti = 1;
constexpr int kCessionari = 2;
constexpr int kDonazione = 3;
constexpr int kVenditaIva = 2;
constexpr double kRegistroMinimo = 1000.00;
constexpr double kImpostaFissa50 = 50.00;

// The registration tax of the deals in the fixed-50 regime, summed by the
// per-deal passes of one full computation (main thread only).
long double registroFisso50 = 0;

TField &campo(const TDataSet &dataSet, const char *nome)
{
    return *dataSet.FieldByName(QLatin1String(nome));
}

double valore(const TDataSet &dataSet, const char *nome)
{
    return campo(dataSet, nome).AsFloat();
}

// Adds to what the field already holds, so totals have to be zeroed before a new computation.
// Callers put the dataset in Edit or Append state first.
void aggiungi(TDataSet &dataSet, const char *nome, long double importo)
{
    TField &f = campo(dataSet, nome);
    ScriviImporto(f, f.AsFloat() + importo);
}

// The row's share of the property: DIVENDO / DIVORE x IMPONIBILE.
long double quotaImponibile(const TDataSet &quote)
{
    // The cast comes before the division, which would otherwise be between integers and lose the
    // fraction: 1 / 2 of 200,000.00 is 100,000.00, not 0. DIVORE must not be 0.
    return static_cast<long double>(campo(quote, "DIVENDO").AsInteger()) /
           campo(quote, "DIVORE").AsInteger() * valore(quote, "IMPONIBILE");
}

// The donation tax of a donee's base by the donee's kinship.
long double impostaDonazione(int nParentela, long double base)
{
    // Kinship 0 and 1 are taxed only above an allowance, and the max keeps a smaller base from
    // giving a negative tax. A base of 1,200,000.00 at kinship 0 owes 4 % of 200,000.00, that is
    // 8,000.00; kinship 2 and 3 pay from the first euro, and a code outside 0 to 3 owes nothing.
    switch (nParentela) {
    case 0:
        return std::max<long double>(0, (base - 1000000.00L) * 0.04L);
    case 1:
        return std::max<long double>(0, (base - 100000.00L) * 0.06L);
    case 2:
        return base * 0.06L;
    case 3:
        return base * 0.08L;
    default:
        return 0;
    }
}

int parentela(const TDataSet &soggetti)
{
    bool ok = false;
    const int n = campo(soggetti, "PARENTELA").AsString().trimmed().toInt(&ok);
    // An empty or non-numeric kinship counts as 0, the one with the largest allowance.
    return ok ? n : 0;
}

// One computation of the deal the NEGOZI cursor stands on. An object serves for a single esegui:
// the flags, the transferor counts and the list of missing ages start empty and are only added to.
// lFinale marks the pass that applies the registration minimum and may show the warning.
class Passaggio
{
public:
    Passaggio(TPratica &pratica, bool lFinale)
        : p(pratica), negozi(pratica.ClientDataSetNEGOZI), quote(pratica.ClientDataSetQUOTE),
          riepilogo(pratica.ClientDataSetRIEPILOGO), soggetti(pratica.ClientDataSetSOGGETTI),
          lFinale(lFinale), nTipo(campo(pratica.ClientDataSetDATI, "TIPOCONTRATTO").AsInteger()),
          dAtto(DataAtto(pratica.ClientDataSetDATI))
    {
    }

    void esegui()
    {
        ControlliDisattivati c1(soggetti), c2(riepilogo);
        try {
            CursoreImmobili(p, immobili);
            CreaTabelleCalcolo(p, quoteImmobile);
            // Without a deal the tables are still prepared, but nothing is computed.
            if (negozi.Active() && !negozi.IsEmpty())
                calcola();
        } catch (...) {
            chiudi();
            throw;
        }
        chiudi();
    }

private:
    void calcola()
    {
        // The order matters. The transferor counts feed the rating in righeLavoro, which also
        // raises the flags that totali and minimi read. importi must turn rates into amounts
        // before totali sums them. imposteDonazione comes after totali because it needs the deal's
        // taxable total and adds to the registration tax that totali has set to 0.
        contaCedenti();
        filtraImmobili();
        righeLavoro();
        importi();
        albero();
        totali();
        minimi();
        if (nTipo == kDonazione)
            imposteDonazione();
        negozi.Edit();
        long double totale = 0;
        for (const char *nome :
             {"IVA", "REGISTRO", "IPOTECARIA", "CATASTALE", "BOLLO", "TRASCRIZIONE"}) {
            // A tax the deal does not owe is a zero, in the list as in the
            // deal's boxes.
            if (campo(negozi, nome).IsNull())
                ScriviImporto(campo(negozi, nome), 0);
            // The grand total holds the six taxes and charges; the taxable amount is not part of
            // it.
            totale += valore(negozi, nome);
        }
        if (campo(negozi, "IMPONIBILE").IsNull())
            ScriviImporto(campo(negozi, "IMPONIBILE"), 0);
        ScriviImporto(campo(negozi, "TOTALE"), totale);
        negozi.Post();
        riepilogo.First();
        if (lFinale)
            avvisoEtaMancante();
    }

    // Runs on both ways out of esegui. After a failure during preparation the work rows may not be
    // open yet, hence the test.
    void chiudi()
    {
        if (quote.Active())
            quote.MergeChangeLog();
        quoteImmobile.Close();
    }

    // The deal's properties, or every property when the deal names none.
    void filtraImmobili()
    {
        // The old filter is dropped first, so that a deal with an empty FILTROIMMOBILI sees every
        // property and not the selection of an earlier call.
        immobili.SetFiltered(false);
        const QString filtro = campo(negozi, "FILTROIMMOBILI").AsString();
        if (!filtro.isEmpty()) {
            immobili.SetFilter(filtro);
            immobili.SetFiltered(true);
        }
    }

    void contaCedenti()
    {
        // A donation is rated as if it had one natural person as transferor, whatever SOGGETTI
        // holds.
        if (nTipo == kDonazione) {
            nNat = 1;
            return;
        }
        soggetti.SetRange({kCedenti}, {kCedenti});
        for (soggetti.First(); !soggetti.Eof(); soggetti.Next()) {
            if (campo(soggetti, "NATURA").AsString() == NaturaPersonaFisica)
                ++nNat;
            else
                ++nAltri;
        }
    }

    // Reads the current rows of both immobili and quoteImmobile, so the two cursors must stand on
    // the pair being rated. DIVENDO and DIVORE are the property's own here; the transferee's share
    // is applied later by quotaImponibile.
    QuotaDaValutare daValutare() const
    {
        QuotaDaValutare q;
        q.nTipoContratto = nTipo;
        q.dAtto = dAtto;
        q.cTipologia = campo(immobili, "TIPOLOGIA").AsString();
        q.cAgevolazioneImmobile = campo(immobili, "AGEVOLAZIONI").AsString();
        q.cAgevolazioneSoggetto = campo(quoteImmobile, "AGEVOLAZIONE").AsString();
        q.nValoreDichiarato = valore(immobili, "VALOREDICHIARATO");
        q.nValoreCatastale = valore(immobili, "VALORECATASTALE");
        q.lUsaValoreDichiarato = campo(immobili, "USAVALOREDICHIARATO").AsBoolean();
        q.cCatasto = campo(immobili, "CATASTO").AsString();
        q.cCategoria = campo(immobili, "CATEGORIA").AsString();
        q.nRendita = valore(immobili, "RENDITA");
        q.nDivendo = campo(immobili, "DIVENDO").AsInteger();
        q.nDivore = campo(immobili, "DIVORE").AsInteger();
        q.cDirittoImmobile = campo(immobili, "DIRITTO").AsString();
        q.nEta = campo(immobili, "ETA").AsInteger();
        q.cDirittoQuota = campo(quoteImmobile, "DIRITTO").AsString();
        q.nNat = nNat;
        q.nAltri = nAltri;
        return q;
    }

    // Until importi runs, these fields hold rates or fixed amounts, not the tax due. The work row
    // must be in Edit or Append state.
    void scriviAliquote(const Aliquote &a)
    {
        ScriviImporto(campo(quote, "IVA"), a.nIva);
        ScriviImporto(campo(quote, "REGISTRO"), a.nRegistro);
        ScriviImporto(campo(quote, "IPOTECARIA"), a.nIpotecaria);
        ScriviImporto(campo(quote, "CATASTALE"), a.nCatastale);
    }

    // One work row per transferee with a share above 0 in every property of
    // the deal, rated as it is appended; an instrumental property of mixed
    // transferors adds the natural persons' row after its own.
    void righeLavoro()
    {
        for (immobili.First(); !immobili.Eof(); immobili.Next()) {
            EspandiQuote(p, immobili, quoteImmobile);
            const QString tipologia = campo(immobili, "TIPOLOGIA").AsString();
            // A property without a typology gets no work rows and so adds nothing to the deal.
            if (tipologia.isEmpty())
                continue;
            const int nImmobile = campo(immobili, "IDUNICO").AsInteger();
            for (quoteImmobile.First(); !quoteImmobile.Eof(); quoteImmobile.Next()) {
                if (campo(quoteImmobile, "DIVENDO").AsInteger() <= 0)
                    continue;
                quote.Append();
                campo(quote, "TIPOLOGIA").SetAsString(tipologia);
                campo(quote, "IDIMMOBILE").SetAsInteger(nImmobile);
                for (const char *nome : {"IDSOGGETTO", "DIVENDO", "DIVORE"})
                    campo(quote, nome).SetAsInteger(campo(quoteImmobile, nome).AsInteger());
                campo(quote, "AGEVOLAZIONI")
                    .SetAsString(campo(immobili, "AGEVOLAZIONI").AsString());
                // Raised before the rating so that the current row counts too. Rows already rated
                // are not rated again, so a luxury dwelling affects only its own row and those
                // after it.
                if (tipologia == TipologiaLusso)
                    flag.lLussoVisto = true;
                const ValutazioneQuota v = ValutaQuota(daValutare(), flag);
                // An unrated row is still posted, with its share but without amounts.
                if (v.lValutata) {
                    ScriviImporto(campo(quote, "IMPONIBILE"), v.nImponibile);
                    scriviAliquote(v.aliquote);
                    // Clearing the relief on the work row also changes later steps: importi no
                    // longer treats a pertinence as one of a first home, and the tree label loses
                    // the relief.
                    if (v.lSenzaAgevolazione)
                        campo(quote, "AGEVOLAZIONI").SetAsString({});
                }
                quote.Post();
                const QString id = QString::number(nImmobile);
                // Several transferees of one property would each report the missing age; the
                // property is listed once.
                if (lFinale && v.lEtaMancante && !senzaEta.contains(id))
                    senzaEta.append(id);
                if (v.nParteFisiche > 0) {
                    // The row is copied after its Post and only then edited, so the second row
                    // keeps the same property, transferee and share and differs in taxable amount
                    // and rates.
                    CopiaDataSet(quote);
                    quote.Edit();
                    ScriviImporto(campo(quote, "IMPONIBILE"), v.nParteFisiche);
                    scriviAliquote(v.aliquoteParteFisiche);
                    quote.Post();
                }
            }
        }
    }

    // Rates become the share's amounts, kept in the PERC fields; a fixed
    // amount counts once per property, and not at all for a pertinence of a
    // first home or of a sale subject to VAT.
    void importi()
    {
        int nPrecedente = 0;
        // Tells the first row apart, so that a property numbered 0 is not taken for a repeat of
        // the initial nPrecedente.
        bool lPrecedente = false;
        for (quote.First(); !quote.Eof(); quote.Next()) {
            quote.Edit();
            const long double imponibile = quotaImponibile(quote);
            const int nImmobile = campo(quote, "IDIMMOBILE").AsInteger();
            // Value-added tax is taken as a rate in every case, without the test for fixed amounts
            // made below.
            const double iva = valore(quote, "IVA");
            ScriviImporto(campo(quote, "IVAPERC"), iva);
            ScriviImporto(campo(quote, "IVA"), iva * imponibile);
            const bool pertinenzaSenzaFisse =
                campo(quote, "TIPOLOGIA").AsString() == TipologiaPertinenza &&
                (campo(quote, "AGEVOLAZIONI").AsString() == AgevolazionePrimaCasa ||
                 nTipo == kVenditaIva);
            // Only the row just before is compared, so counting a fixed amount once relies on a
            // property's rows standing next to each other.
            const bool stessoImmobile = lPrecedente && nImmobile == nPrecedente;
            for (const auto &[nome, perc] : {std::pair{"REGISTRO", "REGISTROPERC"},
                                             {"IPOTECARIA", "IPOTECARIAPERC"},
                                             {"CATASTALE", "CATASTALEPERC"}}) {
                const double v = valore(quote, nome);
                // A value below 1 is a rate: 0.09 on a share of 100,000.00 leaves 0.09 in
                // REGISTROPERC and 9,000.00 in REGISTRO. A fixed amount writes no PERC field, and
                // totali later uses that null to tell it from a rate. With a fixed 200.00 and two
                // transferees, the first row keeps 200.00 and the second gets 0.
                if (v < 1) {
                    ScriviImporto(campo(quote, perc), v);
                    ScriviImporto(campo(quote, nome), v * imponibile);
                } else if (stessoImmobile || pertinenzaSenzaFisse) {
                    ScriviImporto(campo(quote, nome), 0);
                }
            }
            quote.Post();
            nPrecedente = nImmobile;
            lPrecedente = true;
        }
    }

    // One node per run of work rows of one typology with its taxable total,
    // and under it one node per property.
    void albero()
    {
        QString tipologiaNodo;
        int nNodo = 0;
        for (quote.First(); !quote.Eof(); quote.Next()) {
            const QString tipologia = campo(quote, "TIPOLOGIA").AsString();
            // Only the preceding typology is compared, so a typology that returns after another
            // one opens a new node. The relief in the label is that of the run's first row.
            if (nNodo == 0 || tipologia != tipologiaNodo) {
                const QString agevolazioni = campo(quote, "AGEVOLAZIONI").AsString();
                riepilogo.Append();
                campo(riepilogo, "PADRE").SetAsInteger(0);
                campo(riepilogo, "TIPOLOGIA")
                    .SetAsString(agevolazioni.isEmpty() ? tipologia
                                                        : tipologia + QStringLiteral(" (") +
                                                              agevolazioni + QLatin1Char(')'));
                tipologiaNodo = tipologia;
            } else {
                riepilogo.Edit();
            }
            // On the first row of a run this fills the node just appended; on the others it adds
            // to the node the cursor was brought back to.
            aggiungi(riepilogo, "IMPONIBILE", quotaImponibile(quote));
            riepilogo.Post();
            // Read after the Post, as the parent key for the property nodes below.
            nNodo = campo(riepilogo, "IDUNICO").AsInteger();

            const int nImmobile = campo(quote, "IDIMMOBILE").AsInteger();
            // The search by property needs this index. A property already in the tree gets no
            // second node, even when several transferees share it.
            riepilogo.SetIndexName(QStringLiteral("ImmobileIndex"));
            if (!riepilogo.FindKey({nImmobile})) {
                riepilogo.Append();
                campo(riepilogo, "PADRE").SetAsInteger(nNodo);
                campo(riepilogo, "TIPOLOGIA")
                    .SetAsString(DescrizioneCatastale(immobili, nImmobile, false, false));
                campo(riepilogo, "IDIMMOBILE").SetAsInteger(nImmobile);
                riepilogo.Post();
            }
            // Back to the key of parent and node number, where typology nodes have parent 0.
            // Without this return the next row's Edit would add its taxable amount to the wrong
            // node.
            riepilogo.SetIndexName(QStringLiteral("PrimaryIndex"));
            riepilogo.FindKey({0, nNodo});
        }
    }

    void totali()
    {
        negozi.Edit();
        // Everything below is added row by row, so values of an earlier computation must go first.
        for (const char *nome :
             {"IMPONIBILE", "IVA", "REGISTRO", "IPOTECARIA", "CATASTALE", "BOLLO", "TRASCRIZIONE"})
            ScriviImporto(campo(negozi, nome), 0);
        const double f = TassaFissa(dAtto);
        // In the fixed-50 regime the deal's mortgage and cadastral taxes are
        // 50.00 plus what its rows owe at a rate (an instrumental property's
        // 3 % and 1 %); fixed amounts of the rows are not summed.
        const bool fisso50 = !flag.lSenzaRequisiti && flag.lFisso50;
        if (fisso50) {
            ScriviImporto(campo(negozi, "IPOTECARIA"), kImpostaFissa50);
            ScriviImporto(campo(negozi, "CATASTALE"), kImpostaFissa50);
        }
        negozi.Post();
        for (quote.First(); !quote.Eof(); quote.Next()) {
            negozi.Edit();
            aggiungi(negozi, "IMPONIBILE", quotaImponibile(quote));
            aggiungi(negozi, "IVA", valore(quote, "IVA"));
            // The donation's registration tax is not the sum of its rows; imposteDonazione works
            // it out per donee.
            if (nTipo == kDonazione)
                ScriviImporto(campo(negozi, "REGISTRO"), 0);
            else
                aggiungi(negozi, "REGISTRO", valore(quote, "REGISTRO"));
            if (flag.lSenzaRequisiti) {
                for (const char *nome : {"IPOTECARIA", "CATASTALE"}) {
                    // Amounts equal to the fixed tax are left out here, and minimi adds the fixed
                    // tax once to a sum above 0 unless lFisso50 is raised. With a fixed tax of
                    // 200.00 and rows of 200.00 and 1,500.00, the sum is 1,500.00 and ends as
                    // 1,700.00.
                    if (valore(quote, nome) != f)
                        aggiungi(negozi, nome, valore(quote, nome));
                }
            } else if (fisso50) {
                for (const auto &[nome, perc] :
                     {std::pair{"IPOTECARIA", "IPOTECARIAPERC"}, {"CATASTALE", "CATASTALEPERC"}}) {
                    // A filled PERC field marks an amount that came from a rate. At 3 % of
                    // 100,000.00 the mortgage tax becomes 50.00 + 3,000.00 = 3,050.00, while a
                    // row's fixed 200.00 is passed over.
                    if (!campo(quote, perc).IsNull())
                        aggiungi(negozi, nome, valore(quote, nome));
                }
            } else if (flag.lAgricoltore) {
                // Set, not added, so registration and mortgage tax are 200.00 each however many
                // rows the deal has; this also replaces the registration tax added just above.
                // Only the cadastral tax is summed.
                ScriviImporto(campo(negozi, "REGISTRO"), 200.00);
                ScriviImporto(campo(negozi, "IPOTECARIA"), 200.00);
                aggiungi(negozi, "CATASTALE", valore(quote, "CATASTALE"));
            } else {
                aggiungi(negozi, "IPOTECARIA", valore(quote, "IPOTECARIA"));
                aggiungi(negozi, "CATASTALE", valore(quote, "CATASTALE"));
            }
            // Rewritten on each row and not summed, so the deal owes 230.00 and 90.00 at most
            // once. A deal without work rows keeps the zeros set at the start.
            double bollo = 230.00, trascrizione = 90.00;
            if (flag.lFisso50 && nTipo != kDonazione)
                bollo = trascrizione = 0;
            else if (flag.lAgricoltore)
                bollo = 0;
            ScriviImporto(campo(negozi, "BOLLO"), bollo);
            ScriviImporto(campo(negozi, "TRASCRIZIONE"), trascrizione);
            negozi.Post();
        }
    }

    void minimi()
    {
        negozi.Edit();
        if (flag.lFisso50) {
            const double registro = valore(negozi, "REGISTRO");
            if (!lFinale) {
                // The per-deal passes only collect; no minimum can be shared out before the sum
                // over all deals is known.
                registroFisso50 += registro;
            } else if (nTipo != kDonazione) {
                // A single deal is lifted straight to 1,000.00. Several deals share that minimum
                // in proportion to their own tax: 300.00 and 500.00 make 800.00, so the first
                // becomes 300 x 1000 / 800 = 375.00 and the second would be 625.00. The sum is
                // rounded to cents before the comparison, and the test above 0 prevents a division
                // by zero.
                if (negozi.RecordCount() == 1 && registro < kRegistroMinimo)
                    ScriviImporto(campo(negozi, "REGISTRO"), kRegistroMinimo);
                else if (negozi.RecordCount() > 1 &&
                         Arrotonda(2, double(registroFisso50)) < kRegistroMinimo &&
                         registroFisso50 > 0)
                    ScriviImporto(campo(negozi, "REGISTRO"),
                                  registro * kRegistroMinimo / registroFisso50);
            }
        } else {
            const double f = TassaFissa(dAtto);
            for (const char *nome : {"IPOTECARIA", "CATASTALE"}) {
                const double v = valore(negozi, nome);
                // Without the requirements the fixed tax is added on top of what the rows owe; in
                // the other deals it is a floor, so 120.00 becomes 200.00 when the fixed tax is
                // 200.00.
                if (flag.lSenzaRequisiti) {
                    if (v > 0)
                        ScriviImporto(campo(negozi, nome), v + f);
                } else if (v < f) {
                    ScriviImporto(campo(negozi, nome), f);
                }
            }
        }
        negozi.Post();
    }

    // Each donee's share of the deal, from its row of the deal's first
    // property, taxed by kinship.
    void imposteDonazione()
    {
        soggetti.SetRange({kCessionari}, {kCessionari});
        for (soggetti.First(); !soggetti.Eof(); soggetti.Next()) {
            // The filter is applied again and the cursor sent to the top for each donee, so that
            // all of them are looked up on the same first property.
            filtraImmobili();
            immobili.First();
            const int nImmobile = campo(immobili, "IDUNICO").AsInteger();
            const int nSoggetto = campo(soggetti, "IDUNICO").AsInteger();
            // A donee without a work row for that property adds no tax.
            if (!quote.Locate(QStringLiteral("IDIMMOBILE;IDSOGGETTO"),
                              QVariantList{nImmobile, nSoggetto}))
                continue;
            const int nDivendo = campo(quote, "DIVENDO").AsInteger();
            if (nDivendo <= 0)
                continue;
            // The share in the first property is applied to the taxable amount of the whole deal.
            // Half of 2,400,000.00 gives a base of 1,200,000.00, and each donee has an allowance
            // of its own.
            const long double base = static_cast<long double>(valore(negozi, "IMPONIBILE")) *
                                     nDivendo / campo(quote, "DIVORE").AsInteger();
            negozi.Edit();
            aggiungi(negozi, "REGISTRO", impostaDonazione(parentela(soggetti), base));
            negozi.Post();
        }
    }

    void avvisoEtaMancante()
    {
        // senzaEta is filled only in the final pass, so the collecting passes over the other deals
        // stay silent.
        if (senzaEta.isEmpty())
            return;
        QStringList righe;
        for (const QString &id : senzaEta)
            righe.append(QStringLiteral("- ") +
                         DescrizioneCatastale(immobili, id.toInt(), true, true));
        const QString testo =
            senzaEta.size() == 1
                ? QStringLiteral("Per un corretto svolgimento del calcolo delle imposte, è "
                                 "necessario indicare l'età dell'usufruttuario per il seguente "
                                 "immobile:")
                : QStringLiteral("Per un corretto svolgimento del calcolo delle imposte, è "
                                 "necessario indicare l'età dell'usufruttuario per i seguenti "
                                 "immobili:");
        MessaggioErrore(testo + QStringLiteral("\r\n\r\n") + righe.join(QStringLiteral("\r\n")));
    }

    TPratica &p;
    TClientDataSet &negozi, &quote, &riepilogo, &soggetti;
    // The properties, walked and filtered on a cursor of their own.
    TClientDataSet immobili;
    const bool lFinale;
    const int nTipo;
    const QDate dAtto;
    TClientDataSet quoteImmobile;
    FlagNegozio flag;
    int nNat = 0, nAltri = 0;
    QStringList senzaEta;
};

} // namespace

void CalcolaImposte(TPratica &pratica, bool lSingoloNegozio)
{
    // A single pass adds to registroFisso50 without resetting it; the full computation calls this
    // branch once per deal.
    if (lSingoloNegozio) {
        Passaggio(pratica, false).esegui();
        return;
    }
    registroFisso50 = 0;
    TClientDataSet &negozi = pratica.ClientDataSetNEGOZI;
    if (negozi.Active()) {
        // Both guards cover the walk over the deals and end with this block, before the final
        // pass.
        AfterScrollStaccato staccato(negozi);
        ControlliDisattivati controlli(negozi);
        const TBookmark corrente = negozi.GetBookmark();
        try {
            for (negozi.First(); !negozi.Eof(); negozi.Next())
                CalcolaImposte(pratica, true);
        } catch (...) {
            // The deal that was current is restored after a failure too, if its bookmark still
            // holds, before the exception goes on.
            if (negozi.BookmarkValid(corrente))
                negozi.GotoBookmark(corrente);
            throw;
        }
        if (negozi.BookmarkValid(corrente))
            negozi.GotoBookmark(corrente);
    }
    // Computes the current deal a second time, now that the fixed-50 sum is complete, and leaves
    // the work rows and the tree filled for this deal instead of the last one walked.
    Passaggio(pratica, true).esegui();
}

void CalcolaImposteNegozioFinale(TPratica &pratica)
{
    // Uses registroFisso50 as it stands, so with several fixed-50 deals a full computation must
    // have run before; one pass alone cannot know the other deals' tax.
    Passaggio(pratica, true).esegui();
}
