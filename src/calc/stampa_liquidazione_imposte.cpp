/*
 * Prints the taxes due on a proposal or a preliminary contract in three framed tables: the
 * contract data, the payments with their tax codes and total, and the working behind each amount.
 * The entry function reads the firm name first and gives up if that fails, then hands the report
 * callbacks that draw the heading on each new page and the body once printing starts. The amounts
 * come from DATI fields whose names end in the document number, and the same number selects the
 * advances. The sanction conditions are worked out once, so the payments and the working list the
 * same items.
 */
#include "calc/stampa_liquidazione_imposte.h"

#include "calc/imposte_preliminare.h"
#include "calc/stampa_imposte_comune.h"
#include "platform/data/client_dataset.h"
#include "practice/document/pratica.h"
#include "practice/fields/versamento_registro.h"

using namespace report;

namespace
{

// Totals over one document's advances. The first is added to the deposit for the taxable amount;
// the second only decides whether the advances appear in the registration tax formula.
struct Acconti {
    double importoSoggetto = 0; // IMPORTO of the advances subject to registration tax
    double impostaSoggetto = 0; // and their IMPOSTA
};

// Narrows the dataset to the advances whose key is n and adds them up. The range stays on
// afterwards. With advances of 1.000 and 2.000 of which only the second is subject to the tax,
// importoSoggetto is 2.000.
Acconti LeggiAcconti(TClientDataSet &acconti, int n)
{
    acconti.SetRange({n}, {n});
    Acconti somma;
    for (acconti.First(); !acconti.Eof(); acconti.Next()) {
        if (!acconti.FieldByName(QStringLiteral("SOGGETTOREGISTRO"))->AsBoolean())
            continue;
        somma.importoSoggetto += acconti.FieldByName(QStringLiteral("IMPORTO"))->AsFloat();
        somma.impostaSoggetto += acconti.FieldByName(QStringLiteral("IMPOSTA"))->AsFloat();
    }
    return somma;
}

// The F23 code of the tax on deposit and advances: first home wherever it
// appears, else buildings, else land.
QString CodiceCaparra(TClientDataSet &immobili)
{
    // The flags are collected over all the properties before choosing, so the order of the records
    // doesn't matter: a land record followed by a first home still gives 101T.
    bool primaCasa = false, fabbricati = false, terreni = false;
    for (immobili.First(); !immobili.Eof(); immobili.Next()) {
        const QString catasto = immobili.FieldByName(QStringLiteral("CATASTO"))->AsString();
        primaCasa |= immobili.FieldByName(QStringLiteral("AGEVOLAZIONI"))->AsString() ==
                     QLatin1String("PRIMA CASA");
        fabbricati |= catasto == QLatin1String("CF");
        terreni |= catasto == QLatin1String("CT");
    }
    if (primaCasa)
        return QStringLiteral("101T");
    if (fabbricati)
        return QStringLiteral("104T");
    // With no property of either kind the code is empty, and the payment row is printed without
    // one.
    return terreni ? QStringLiteral("105T") : QString();
}

QString Tipologia(int nTipoContratto)
{
    // Any value other than 1 and 2 is shown as a donation.
    switch (nTipoContratto) {
    case 1:
        return QStringLiteral("Compravendita non soggetta ad I.V.A.");
    case 2:
        return QStringLiteral("Compravendita soggetta ad I.V.A.");
    default:
        return QStringLiteral("Donazione");
    }
}

// Holds references to the practice and its DATI table, so the practice must outlive it. The number
// n, fixed at construction, picks both the fields and the advances.
class StampaLiquidazione
{
public:
    StampaLiquidazione(TPratica &pratica, int n) : fPratica(pratica), fDati(pratica.ClientDataSetDATI), n(n) {}

    void Stampa(TBaseReport &r)
    {
        const Acconti acconti = LeggiAcconti(fPratica.ClientDataSetACCONTI, n);
        // Without a date in this field the stored sanctions and interest are ignored, even if
        // their amounts are not zero.
        const bool ravvedimento = !campo("RAVVOPEDDIVER")->IsNull();
        const double sanzioni = importo("RAVVOPESANZIONI"), interessi = importo("RAVVOPEINTERESSI");
        const double sanzioniBollo = importo("RAVVOPESANZIONIBOLLO"),
                     interessiBollo = importo("RAVVOPEINTERESSIBOLLO");
        // Interest is owed with its sanction only: without one neither row
        // is printed nor counted.
        const bool conSanzioni = ravvedimento && sanzioni > 0;
        const bool conSanzioniBollo = ravvedimento && sanzioniBollo > 0;
        // The codes of the form the deed's taxes are paid with on its date.
        const bool f24 = VersamentoConF24(fPratica, n);
        const CodiciTributoRegistro &codici = f24 ? CodiciTributoF24() : CodiciTributoF23();
        // F24 has one code for the proportional tax, while with F23 it depends on the properties,
        // which are scanned only in that case.
        const QString codiceProporzionale =
            f24 ? codici.impostaProporzionale : CodiceCaparra(fPratica.ClientDataSetIMMOBILI);

        StampaTitoloRiquadro(r, QStringLiteral("RIEPILOGO DATI CONTRATTUALI"), 10, 10);
        TabellaRiquadrata contratto(r, {{70, Justify::Left}, {110, Justify::Left}});
        contratto.Vuota();
        contratto.Riga({QStringLiteral("Tipologia"),
                        Tipologia(fDati.FieldByName(QStringLiteral("TIPOCONTRATTO"))->AsInteger())});
        // The taxable amount is the deposit plus the advances subject to the tax; the other
        // advances are left out.
        contratto.Riga({QStringLiteral("Imponibile per imposta di registro"),
                        EuroImporto(importo("CAPARRAIMPORTO") + acconti.importoSoggetto)});
        contratto.Chiudi();
        r.NewLine();

        StampaTitoloRiquadro(r, QStringLiteral("RIEPILOGO IMPOSTE DA VERSARE"), 10, 10);
        TabellaRiquadrata versamenti(
            r, {{15, Justify::Left}, {135, Justify::Left}, {30, Justify::Right}});
        // Starts from the three rows that are always printed, even at zero; the others are added
        // where they are printed, so the total matches the rows above it. With 200, 50 and 32 it
        // starts at 282, and a sanction of 12 without interest brings it to 294.
        double totale = importo("IMPOSTAFISSA") + importo("ACCCAPIMPOSTA") + importo("IMPOSTADIBOLLO");
        versamenti.Vuota();
        versamenti.Riga({codici.impostaFissa, QStringLiteral("Imposta di registro fissa"),
                         EuroImporto(importo("IMPOSTAFISSA"))});
        versamenti.Riga({codiceProporzionale,
                         QStringLiteral("Imposta di registro su caparra confirmatoria e acconti"),
                         EuroImporto(importo("ACCCAPIMPOSTA"))});
        if (conSanzioni) {
            versamenti.Riga({codici.sanzioni, QStringLiteral("Sanzioni imposta di registro"),
                             EuroImporto(sanzioni)});
            totale += sanzioni;
            if (interessi > 0) {
                versamenti.Riga({codici.interessi,
                                 QStringLiteral("Interessi imposta di registro"),
                                 EuroImporto(interessi)});
                totale += interessi;
            }
            versamenti.Vuota();
        }
        versamenti.Riga({codici.bollo, QStringLiteral("Imposta di bollo"),
                         EuroImporto(importo("IMPOSTADIBOLLO"))});
        if (conSanzioniBollo) {
            versamenti.Riga({codici.sanzioniBollo, QStringLiteral("Sanzioni imposta di bollo"),
                             EuroImporto(sanzioniBollo)});
            totale += sanzioniBollo;
            if (interessiBollo > 0) {
                versamenti.Riga({codici.interessiBollo, QStringLiteral("Interessi imposta di bollo"),
                                 EuroImporto(interessiBollo)});
                totale += interessiBollo;
            }
        }
        versamenti.Vuota();
        versamenti.Riga({QString(), QStringLiteral("TOTALE"), EuroImporto(totale)}, true);
        versamenti.Chiudi();
        r.NewLine();

        StampaTitoloRiquadro(r, QStringLiteral("DETTAGLIO CALCOLI"), 10, 10);
        TabellaRiquadrata dettaglio(
            r, {{56, Justify::Left}, {104, Justify::Right}, {20, Justify::Right}});
        // Builds the formula shown beside the stored total, leaving out the terms whose tax is
        // zero. A fixed tax of 200, a deposit of 5.000 and advances of 10.000 give "€ 200,00 + (€
        // 5.000,00 x 0,50%) + (€ 10.000,00 x 3,00%)". The rates are plain text here: if the
        // calculation changes them, this text must change too.
        QString registro = EuroImporto(importo("IMPOSTAFISSA"));
        if (importo("CAPARRAIMPOSTA") != 0)
            registro += QStringLiteral(" + (") + EuroImporto(importo("CAPARRAIMPORTO")) +
                        QStringLiteral(" x 0,50%)");
        if (acconti.impostaSoggetto != 0)
            registro += QStringLiteral(" + (") + EuroImporto(acconti.importoSoggetto) +
                        QStringLiteral(" x 3,00%)");
        dettaglio.Vuota();
        dettaglio.Riga({QStringLiteral("Imposta di registro"), registro,
                        EuroImporto(importo("IMPOSTAREGTOT"))});
        if (conSanzioni) {
            dettaglio.Vuota();
            dettaglio.Riga({QStringLiteral("Sanzioni imposta di registro"), testo("DESCSANZIONI"),
                            EuroImporto(sanzioni)});
            if (interessi > 0)
                dettaglio.Riga({QStringLiteral("Interessi imposta di registro"),
                                testo("DESCINTERESSI"), EuroImporto(interessi)});
            dettaglio.Vuota();
        }
        // The call supplies the description of the stamp duty; fogli is needed only as an
        // argument, and the amount printed is the one stored in DATI.
        double fogli = 0;
        QString bollo;
        CalcolaBollo(fDati, n, true, fogli, bollo);
        dettaglio.Riga({QStringLiteral("Imposta di bollo"), bollo,
                        EuroImporto(importo("IMPOSTADIBOLLO"))});
        if (conSanzioniBollo) {
            dettaglio.Vuota();
            dettaglio.Riga({QStringLiteral("Sanzioni imposta di bollo"), testo("DESCSANZIONIBOLLO"),
                            EuroImporto(sanzioniBollo)});
            if (interessiBollo > 0)
                dettaglio.Riga({QStringLiteral("Interessi imposta di bollo"),
                                testo("DESCINTERESSIBOLLO"), EuroImporto(interessiBollo)});
        }
        dettaglio.Chiudi();
    }

private:
    // Joins the root and the document number: "IMPOSTAFISSA" with n = 2 reads IMPOSTAFISSA2. A new
    // root therefore needs a field in DATI for each document number in use.
    TField *campo(const char *radice) const
    {
        return fDati.FieldByName(QLatin1String(radice) + QString::number(n));
    }
    double importo(const char *radice) const { return campo(radice)->AsFloat(); }
    QString testo(const char *radice) const { return campo(radice)->AsString(); }

    TPratica &fPratica;
    TClientDataSet &fDati;
    int n;
};

} // namespace

void EseguiStampaLiquidazioneImposte(TPratica &pratica, int nTipo)
{
    // Read before anything is set up, so a failure leaves no file and the ACCONTI range untouched.
    const std::optional<QString> letta = RagioneSocialePerStampa();
    if (!letta)
        return;
    const QString intestazione = *letta;
    // Any type other than 1 gets the title of the preliminary contract.
    const QString titolo = nTipo == 1
                               ? QStringLiteral("CALCOLO IMPOSTE - PROPOSTA DI ACQUISTO")
                               : QStringLiteral("CALCOLO IMPOSTE - PRELIMINARE DI COMPRAVENDITA");
    StampaLiquidazione stampa(pratica, nTipo);
    TRvSystem rv;
    rv.info = InformazioniReportImposte();
    rv.BeforePrint = [](TBaseReport &r) { r.SetFont(QStringLiteral("Arial"), 10); };
    // The callbacks capture local variables by reference, which holds because the report is run
    // before this function returns.
    rv.OnNewPage = [&](TBaseReport &r) {
        const double area = r.PageWidth() - r.LeftMargin() - r.RightMargin();
        StampaTestataPiede(r, 10, titolo, intestazione, area / 2, QString());
    };
    rv.OnPrint = [&](TBaseReport &r) { stampa.Stampa(r); };
    EseguiReportImposte(rv);
}
