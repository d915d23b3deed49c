#include "contracts/modello_f24.h"

#include "contracts/moduli_fiscali_uscita.h"
#include "contracts/moduli_tributi.h"

#include "common/formato_italiano.h"
#include "common/iban.h"
#include "common/numeri_lettere.h"
#include "practice/document/pratica.h"

namespace
{

constexpr int kDocumento = 2;
constexpr int kRigheErario = 6;
constexpr int kCaratteriIban = 27; // an Italian IBAN
// The code that tells the co-obligated party in the deed.
const QString kCodiceCoobbligato = QStringLiteral("63");

QString testo(TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QLatin1String(campo))->AsString();
}

QString codiceFiscale(TDataSet &s)
{
    const QString codfis = testo(s, "CODFIS");
    return codfis.isEmpty() ? testo(s, "PIVA") : codfis;
}

QString indirizzo(TDataSet &s, const char *via, const char *civico)
{
    return (testo(s, via) + QLatin1Char(' ') + testo(s, civico)).trimmed();
}

// How the form writes an amount: the editable form in one field, without the
// thousands point (the viewers' scripts read "1.250,00" as 1,25); the
// printable one in the integer part and two decimal boxes.
class Importi
{
public:
    Importi(ValoriModulo &v, bool lEditabile) : fV(v), fEditabile(lEditabile) {}
    int posizioni() const { return fEditabile ? 1 : 3; }
    void importo(double nImporto)
    {
        if (fEditabile) {
            fV.uno(formatFloatItalian(nImporto, 2));
            return;
        }
        const ImportoInCaselle i = DividiImporto(nImporto);
        fV.uno(i.intero);
        fV.caratteri(i.decimali, 2);
    }
    void vuoto() { fV.vuoti(posizioni()); }

private:
    ValoriModulo &fV;
    bool fEditabile;
};

// A comb of n boxes on the printable form, one field on the editable one.
void pettine(ValoriModulo &v, bool lEditabile, const QString &cTesto, int n)
{
    if (lEditabile)
        v.uno(cTesto);
    else
        v.caratteri(cTesto, n);
}

struct RigaTributo {
    const QString &codice;
    double importo;
};

} // namespace

void ScriviSoggettoF24(ValoriModulo &v, TDataSet &s, bool lEditabile)
{
    pettine(v, lEditabile, codiceFiscale(s), 16);
    v.vuoti(1);
    v.uno(testo(s, "COGNOME-RAGSOC"));
    if (testo(s, "NATURA") == QLatin1String("PERSONA FISICA")) {
        v.uno(testo(s, "NOME"));
        pettine(v, lEditabile, DataDelCampo(s, QStringLiteral("DDINAS")), 8);
        v.uno(testo(s, "SESSO").left(1));
        v.uno(testo(s, "LDINAS"));
        pettine(v, lEditabile, testo(s, "PDINAS"), 2);
        v.uno(testo(s, "LDIRES"));
        pettine(v, lEditabile, testo(s, "PDIRES"), 2);
        v.uno(indirizzo(s, "IDIRES", "NCIVICODIRES"));
        return;
    }
    if (lEditabile) {
        v.uno(testo(s, "NOME"));
        v.vuoti(4);
    } else {
        v.vuoti(13);
    }
    v.uno(testo(s, "LSEDELEG"));
    pettine(v, lEditabile, testo(s, "PSEDELEG"), 2);
    v.uno(indirizzo(s, "ISEDELEG", "NCIVICOSEDELEG"));
}

QStringList ValoriModelloF24(TPratica &Pratica, int /*nDocumento*/, bool lEditabile, bool lBollo)
{
    constexpr int n = kDocumento;
    const auto importo = [&](const char *campo) { return ImportoDocumento(Pratica, campo, n); };
    const auto dato = [&](const char *campo) { return TestoDocumento(Pratica, campo, n); };
    QStringList valori;
    ValoriModulo v(valori);
    Importi importi(v, lEditabile);
    // The editable form's hidden field that turns credits negative.
    if (lEditabile)
        v.uno(QStringLiteral("-1"));
    v.uno(dato("DELEGAF23"));
    v.uno(dato("AGENZIAF23"));
    v.uno(dato("PROVINCIAF23"));
    if (!SoggettoDelLato(Pratica, 1, [&](TDataSet &s) { ScriviSoggettoF24(v, s, lEditabile); }))
        v.vuoti(lEditabile ? 11 : 35);
    if (!SoggettoDelLato(Pratica, 2, [&](TDataSet &s) {
            pettine(v, lEditabile, codiceFiscale(s), 16);
            pettine(v, lEditabile, kCodiceCoobbligato, 2);
        }))
        v.vuoti(lEditabile ? 2 : 18);

    // A line is due when its whole amount is not 0: a proportional tax with
    // no fixed tax, or interest on the stamp duty alone, is still paid.
    const double proporzionale = importo("ACCCAPIMPOSTA");
    const CodiciTributoRegistro &codici = CodiciTributoF24();
    const RigaTributo tributi[] = {
        {codici.impostaFissa, importo("IMPOSTAFISSA") + (proporzionale > 0 ? proporzionale : 0)},
        {codici.sanzioni, importo("RAVVOPESANZIONI")},
        {codici.bollo, lBollo ? importo("IMPOSTADIBOLLO") : 0},
        {codici.sanzioniBollo, lBollo ? importo("RAVVOPESANZIONIBOLLO") : 0},
        {codici.interessi,
         importo("RAVVOPEINTERESSI") + (lBollo ? importo("RAVVOPEINTERESSIBOLLO") : 0)},
    };
    const QString anno = DataDocumento(Pratica, "DATASTIPULA", n).right(4);
    const int posizioniRiga = 2 + 1 + 2 * importi.posizioni();
    double totale = 0;
    int righe = 0;
    for (const RigaTributo &t : tributi) {
        const double dovuto = Arrotonda(2, t.importo);
        if (dovuto == 0)
            continue;
        v.uno(t.codice);
        v.vuoti(1);
        v.uno(anno);
        importi.importo(dovuto);
        importi.vuoto(); // the credit column
        totale += dovuto;
        ++righe;
    }
    v.vuoti((kRigheErario - righe) * posizioniRiga);
    totale = Arrotonda(2, totale);

    // The office and deed codes, then the Erario's totals and balance.
    v.vuoti(lEditabile ? 2 : 3 + 11);
    if (totale != 0) {
        importi.importo(totale);
        importi.vuoto();
        if (lEditabile)
            v.vuoti(1); // the hidden negative credit total
        v.uno(QStringLiteral("+"));
        importi.importo(totale);
    } else {
        v.vuoti(lEditabile ? 5 : 10);
    }
    // The sections INPS, Regioni, IMU and other local taxes, INAIL and the
    // other insurance bodies.
    v.vuoti(lEditabile ? 41 + 29 + 50 + 50 : 62 + 54 + 85 + 83);
    if (totale != 0)
        importi.importo(totale);
    else
        importi.vuoto();
    // The payment's date and bank, then the IBAN of the debit
    // authorisation: the model in force has no account, ABI and CAB boxes.
    pettine(v, lEditabile, DataDocumento(Pratica, "DATAVERSAMENTO", n), 8);
    v.uno(dato("AZIENDA"));
    v.uno(dato("AZIENDACAB"));
    pettine(v, lEditabile, IbanDelConto(dato("CCBANCARIOF23"), dato("ABIF23"), dato("CABF23")),
            kCaratteriIban);
    return valori;
}

void StampaModelloF24(TPratica &Pratica, int nDocumento, bool lEditabile, bool lBollo)
{
    StampaModuloFiscale(
        Pratica,
        {QStringLiteral("MODELLOF24"), QStringLiteral("MODELLOF24.PDF"),
         lEditabile ? QStringLiteral("POSIZIONIMOD.CDS") : QStringLiteral("POSIZIONI.CDS"),
         QStringLiteral("Modello F24")},
        ValoriModelloF24(Pratica, nDocumento, lEditabile, lBollo), lEditabile);
}
