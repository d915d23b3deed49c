/*
 * Builds the payment form's values as one flat list and hands it to the common routine for tax
 * forms. ValoriModelloF23 writes the payment details, the two parties, the eight tax lines, the
 * total in figures and words, and lastly the date and bank. Position alone gives a value its
 * meaning, so each optional part has a blank substitute of equal length. The tax lines written are
 * also collected, and the total is summed from them.
 */
#include "contracts/modello_f23.h"

#include "contracts/moduli_fiscali_uscita.h"
#include "contracts/moduli_tributi.h"

#include "common/numeri_lettere.h"
#include "practice/document/pratica.h"

#include <utility>
#include <vector>

namespace
{

constexpr int kRigheTributi = 8, kPosizioniRiga = 12;

QString testo(TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QLatin1String(campo))->AsString();
}

// Leaves the cursor on the row found, or past the last one, so CodiceTributoF23 saves and restores
// it around the calls.
bool presente(TDataSet &immobili, const char *catasto)
{
    for (immobili.First(); !immobili.Eof(); immobili.Next())
        if (testo(immobili, "CATASTO") == QLatin1String(catasto))
            return true;
    return false;
}

struct RigaTributo {
    QString codice;
    double importo;
};

// Fills the 12 positions of kPosizioniRiga: 4 for the code, 1 for the description, 1 for the
// integer part, 2 for the decimals and 4 blank.
void scriviRiga(ValoriModulo &v, const RigaTributo &r)
{
    const ImportoInCaselle importo = DividiImporto(r.importo);
    v.caratteri(r.codice, 4);
    v.uno(DescrizioneTributoF23(r.codice));
    v.uno(importo.intero);
    v.caratteri(importo.decimali, 2);
    v.vuoti(4);
}

} // namespace

QString CodiceTributoF23(TPratica &Pratica)
{
    TClientDataSet &immobili = Pratica.ClientDataSetIMMOBILI;
    const TBookmark posizione = immobili.GetBookmark();
    const QString codice = presente(immobili, "CF")   ? QStringLiteral("104T")
                           : presente(immobili, "CT") ? QStringLiteral("105T")
                                                      : QString();
    if (immobili.BookmarkValid(posizione))
        immobili.GotoBookmark(posizione);
    return codice;
}

QString DescrizioneTributoF23(const QString &cCodice)
{
    static const std::pair<const char *, const char *> kTributi[] = {
        {"104T", "IMP. REG. TRASF. FABBRICATI CONTRATTI PRELIMINARI"},
        {"105T", "IMP. REG. TRASF. TERRENI CONTRATTI PRELIMINARI"},
        {"109T", "IMP. REG. PER ATTI, CONTRATTI VERBALI E DENUNCE"},
        {"964T", "DIRITTI PER COPIE RILASCIATE DALL'UFFICIO"},
        {"456T", "IMPOSTA DI BOLLO"},
        {"671T", "SANZIONE PECUNIARIA IMPOSTA DI REGISTRO"},
        {"675T", "SANZIONE PECUNIARIA IMPOSTA DI BOLLO"},
        {"731T", "INTERESSI SU TASSE"},
    };
    // The table must hold the codes this form uses, since a line with any other code is printed
    // without a description.
    for (const auto &[codice, descrizione] : kTributi)
        if (cCodice == QLatin1String(codice))
            return QString::fromLatin1(descrizione);
    return {};
}

void ScriviSoggettoF23(ValoriModulo &v, TDataSet &s)
{
    v.uno(testo(s, "COGNOME-RAGSOC"));
    if (testo(s, "NATURA") == QLatin1String("PERSONA FISICA")) {
        v.uno(testo(s, "NOME"));
        v.caratteri(DataDelCampo(s, QStringLiteral("DDINAS")), 8);
        v.uno(testo(s, "SESSO").left(1));
        v.uno(testo(s, "LDINAS"));
        v.caratteri(testo(s, "PDINAS"), 2);
        v.caratteri(testo(s, "CODFIS"), 16);
        return;
    }
    // Replaces the name, the eight boxes of birth date and the sex, 1 + 8 + 1 = 10, so that both
    // branches write 30 positions.
    v.vuoti(10);
    v.uno(testo(s, "LSEDELEG"));
    v.caratteri(testo(s, "PSEDELEG"), 2);
    const QString piva = testo(s, "PIVA");
    v.caratteri(piva.isEmpty() ? testo(s, "CODFIS") : piva, 16);
}

QStringList ValoriModelloF23(TPratica &Pratica, int n, bool lBollo)
{
    const auto importo = [&](const char *campo) { return ImportoDocumento(Pratica, campo, n); };
    const auto dato = [&](const char *campo) { return TestoDocumento(Pratica, campo, n); };
    QStringList valori;
    ValoriModulo v(valori);
    v.uno(dato("CONCESSIONARIOF23"));
    v.uno(dato("DELEGAF23"));
    v.uno(dato("AGENZIAF23"));
    v.uno(dato("PROVINCIAF23"));
    v.vuoti(17);
    for (int lato = 1; lato <= 2; ++lato)
        if (!SoggettoDelLato(Pratica, lato, [&v](TDataSet &s) { ScriviSoggettoF23(v, s); }))
            v.vuoti(30);
    v.caratteri(dato("CODICEUFFICIO"), 3);
    v.vuoti(7);
    v.caratteri(QStringLiteral("RP"), 2);
    v.vuoti(4 + 15);

    // Line 1 always; line 2 in its place, written or blank; then the stamp
    // duty and the late-payment amounts that are due, and blank lines up to
    // eight.
    const CodiciTributoRegistro &codici = CodiciTributoF23();
    // The fixed tax is written and collected even when it is 0.
    std::vector<RigaTributo> righe{{codici.impostaFissa, importo("IMPOSTAFISSA")}};
    scriviRiga(v, righe.back());
    const double proporzionale = importo("ACCCAPIMPOSTA");
    if (proporzionale > 0) {
        // The code depends on the properties, so it is looked up only when there is a proportional
        // tax to write.
        righe.push_back({CodiceTributoF23(Pratica), proporzionale});
        scriviRiga(v, righe.back());
    } else {
        v.vuoti(kPosizioniRiga);
    }
    // Penalties and interest are listed only when this date is set, whatever amounts the practice
    // holds.
    const bool ravvedimento = DataImpostata(Pratica, "RAVVOPEDDIVER", n);
    // Both interests share one line: 3.00 on the tax and 1.50 on the stamp duty give 4.50 with
    // lBollo, and 3.00 without it.
    const double interessi =
        importo("RAVVOPEINTERESSI") + (lBollo ? importo("RAVVOPEINTERESSIBOLLO") : 0);
    const bool interessiDovuti =
        importo("RAVVOPEINTERESSI") > 0 || (lBollo && importo("RAVVOPEINTERESSIBOLLO") > 0);
    const struct {
        bool dovuta;
        const QString &codice;
        double importo;
    } altre[] = {
        {lBollo, codici.bollo, importo("IMPOSTADIBOLLO")},
        {ravvedimento && importo("RAVVOPESANZIONI") > 0, codici.sanzioni,
         importo("RAVVOPESANZIONI")},
        {lBollo && ravvedimento && importo("RAVVOPESANZIONIBOLLO") > 0, codici.sanzioniBollo,
         importo("RAVVOPESANZIONIBOLLO")},
        {ravvedimento && interessiDovuti, codici.interessi, interessi},
    };
    int scritte = 2;
    for (const auto &r : altre)
        if (r.dovuta) {
            righe.push_back({r.codice, r.importo});
            scriviRiga(v, righe.back());
            ++scritte;
        }
    v.vuoti((kRigheTributi - scritte) * kPosizioniRiga);

    double totale = 0;
    for (const RigaTributo &r : righe)
        totale += r.importo;
    // Rounding before the test keeps tiny binary remainders of the sum out of the comparison with
    // 0, the boxes and the words.
    totale = Arrotonda(2, totale);
    if (totale != 0) {
        const ImportoInCaselle t = DividiImporto(totale);
        v.uno(t.intero);
        v.caratteri(t.decimali, 2);
        v.uno(ImportoInLettere(true, false, totale).toUpper());
    } else {
        // Matches the integer part, two decimals and the amount in words of the other branch.
        v.vuoti(4);
    }
    v.caratteri(DataDocumento(Pratica, "DATAVERSAMENTO", n), 8);
    // The positions written so far are 220, so the bank block has to supply the last five of the
    // form's 225.
    ScriviBancaPagamento(v, Pratica, n);
    return valori;
}

void StampaModelloF23(TPratica &Pratica, int nDocumento, bool lEditabile, bool lBollo)
{
    StampaModuloFiscale(Pratica,
                        {QStringLiteral("MODELLOF23"), QStringLiteral("F23.PDF"),
                         QStringLiteral("POSIZIONI.CDS"), QStringLiteral("Modello F23")},
                        ValoriModelloF23(Pratica, nDocumento, lBollo), lEditabile);
}
