/*
 * Turns a practice into the ordered values of the form's sheets: parties first, then properties
 * with the transactions table, then a closing sheet. CompilaFogliModello69 counts parties and
 * properties before writing, because the headings carry the total number of sheets. Values have no
 * labels and count by position, so alternative branches must write the same number of them or all
 * that follows shifts. The scans move the cursors of the practice's own datasets, and
 * CodiceNegozio69 alone puts its cursor back.
 */
#include "contracts/modello69.h"

#include "contracts/valori_modulo.h"

#include "common/date_lettere.h"
#include "common/formato_italiano.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/pratica.h"

#include <optional>

namespace
{

constexpr int kSoggettiPerFoglio = 6, kImmobiliPerFoglio = 12;
// The transactions table: six rows, each with four numbers of either side.
constexpr int kRigheQuadroC = 6, kNumeriPerRiga = 4;

QString testo(TDataSet &ds, const QString &campo)
{
    return ds.FieldByName(campo)->AsString();
}

QString testo(TDataSet &ds, const char *campo)
{
    return testo(ds, QLatin1String(campo));
}

double importo(TDataSet &ds, const QString &campo)
{
    return ds.FieldByName(campo)->AsFloat();
}

QString formato(double nImporto)
{
    return formatFloatItalian(nImporto, 2, true);
}

// Writes 37 positions for either nature of party, so that the next party on the sheet starts at
// its own place.
void scriviSoggetto(ValoriModulo &v, int k, TDataSet &s)
{
    v.uno(QString::number(k));
    if (testo(s, "NATURA") == QLatin1String("PERSONA FISICA")) {
        v.caratteri(testo(s, "CODFIS"), 16);
        v.uno(testo(s, "COGNOME-RAGSOC"));
        v.uno(testo(s, "NOME"));
        v.uno(testo(s, "LDINAS"));
        v.caratteri(testo(s, "PDINAS"), 2);
        v.caratteri(DataInTesto(s.FieldByName(QStringLiteral("DDINAS"))->AsDateTime().date()), 8);
        v.uno(testo(s, "SESSO").left(1));
        v.uno(testo(s, "CAPDIRES"));
        v.uno(testo(s, "LDIRES"));
        v.caratteri(testo(s, "PDIRES"), 2);
        v.uno(testo(s, "IDIRES"));
        v.uno(testo(s, "NCIVICODIRES"));
        return;
    }
    const QString piva = testo(s, "PIVA");
    // A party that is not a natural person is identified by its VAT number first and by CODFIS
    // when that is empty, the reverse of the preference in codiceRichiedente.
    v.caratteri(piva.isEmpty() ? testo(s, "CODFIS") : piva, 16);
    v.uno(testo(s, "COGNOME-RAGSOC"));
    // Stands in for what only a natural person has: name, birthplace, two boxes of province, eight
    // of birth date and sex, 1 + 1 + 2 + 8 + 1 = 13.
    v.vuoti(13);
    v.uno(testo(s, "CAPSEDELEG"));
    v.uno(testo(s, "LSEDELEG"));
    v.caratteri(testo(s, "PSEDELEG"), 2);
    v.uno(testo(s, "ISEDELEG"));
    v.uno(testo(s, "NCIVICOSEDELEG"));
}

// The requesting party's code: the first party marked as requesting on the
// side the practice window shows, else on the other side.
QString codiceRichiedente(TPratica &Pratica)
{
    TClientDataSet &s = Pratica.ClientDataSetSOGGETTI;
    // The tag counts from 0 and TIPO from 1, so tag 0 looks for parties of TIPO 1.
    const int lato = Pratica.TagSOGGETTI + 1;
    QString altro;
    bool trovatoAltro = false;
    for (s.First(); !s.Eof(); s.Next()) {
        if (!s.FieldByName(QStringLiteral("RICHIEDENTE"))->AsBoolean())
            continue;
        const QString codfis = testo(s, "CODFIS");
        const QString codice = codfis.isEmpty() ? testo(s, "PIVA") : codfis;
        if (s.FieldByName(QStringLiteral("TIPO"))->AsInteger() == lato)
            return codice;
        // The flag, not the text, tells that a party was found: the first one on the other side is
        // kept even when its code is empty.
        if (!trovatoAltro) {
            altro = codice;
            trovatoAltro = true;
        }
    }
    return altro;
}

QString codiceComune(TPratica &Pratica)
{
    TClientDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNI;
    TDataSet &dati = Pratica.ClientDataSetDATI;
    // Gives an empty code when the shared archive is not open or has no row with both this
    // municipality and this province. A match leaves the shared archive's cursor on that row.
    if (!comuni.Active() ||
        !comuni.Locate(QStringLiteral("COMUNE;PROVINCIA"),
                       QVariantList{testo(dati, "COMUNE"), testo(dati, "PROVINCIA")}))
        return {};
    return testo(comuni, "CODICE");
}

void scriviImmobile(ValoriModulo &v, int k, TDataSet &i, const QString &cComune)
{
    const QString catasto = testo(i, "CATASTO");
    v.uno(catasto.isEmpty() ? QStringLiteral("X") : QString());
    v.uno(QString::number(k));
    v.caratteri(cComune, 5);
    v.uno(catasto == QLatin1String("CF")   ? QStringLiteral("U")
          : catasto == QLatin1String("CT") ? QStringLiteral("T")
                                           : QString());
    // Equal dividend and divisor mean the whole property: 1/1 gives "I", while 1/2 gives "P".
    const bool intera = i.FieldByName(QStringLiteral("DIVENDO"))->AsInteger() ==
                        i.FieldByName(QStringLiteral("DIVORE"))->AsInteger();
    v.uno(intera ? QStringLiteral("I") : QStringLiteral("P"));
    v.caratteri(testo(i, "SEZIONE"), 3);
    v.caratteri(testo(i, "FOGLIO").rightJustified(4), 4);
    const QString mappale = testo(i, "MAPPALE");
    // Splits the parcel at its first slash: "123/4" puts "  123" in the five boxes and "4" in the
    // next four. Without a slash the index is -1, for which left() returns the whole text, and the
    // second part stays blank.
    const qsizetype barra = mappale.indexOf(QLatin1Char('/'));
    v.caratteri(mappale.left(barra).rightJustified(5), 5);
    v.caratteri(barra < 0 ? QString() : mappale.mid(barra + 1), 4);
    v.caratteri(testo(i, "SUB").rightJustified(4), 4);
}

// The numbers of the slots 4(j-1)+1 to 4j of a side numbered from primo,
// empty past its last party.
void numeri(ValoriModulo &v, int j, int primo, int quanti)
{
    // With 3 transferors and 6 transferees, row 2 of the transferees covers slots 5 to 8: primo is
    // 4, so slots 5 and 6 print 8 and 9, and slots 7 and 8 stay blank.
    for (int slot = kNumeriPerRiga * (j - 1) + 1; slot <= kNumeriPerRiga * j; ++slot)
        v.uno(slot <= quanti ? QString::number(primo + slot - 1) : QString());
}

} // namespace

QString CodiceNegozio69(TPratica &Pratica)
{
    TClientDataSet &immobili = Pratica.ClientDataSetIMMOBILI;
    const bool iva =
        Pratica.ClientDataSetDATI.FieldByName(QStringLiteral("TIPOCONTRATTO"))->AsInteger() == 2;
    // CompilaFogliModello69 calls this while it is looping over the same properties. Without the
    // return to this row at the end, that loop would find itself past the last property and stop
    // early.
    const TBookmark posizione = immobili.GetBookmark();
    // The declared value counts for contracts of type 2 or where the property asks for it; the
    // others are compared by their cadastral value.
    const auto valore = [&] {
        const bool dichiarato =
            iva || immobili.FieldByName(QStringLiteral("USAVALOREDICHIARATO"))->AsBoolean();
        return importo(immobili, dichiarato ? QStringLiteral("VALOREDICHIARATO")
                                            : QStringLiteral("VALORECATASTALE"));
    };
    // The first property of the largest value among those chosen.
    const auto scegli = [&](bool soloFabbricati, bool &presente) {
        double massimo = 0;
        std::optional<std::pair<QString, QString>> scelto; // its right and its kind
        for (immobili.First(); !immobili.Eof(); immobili.Next()) {
            if (soloFabbricati && testo(immobili, "CATASTO") != QLatin1String("CF"))
                continue;
            // Set before the value is looked at, so a building without a value still counts as
            // present.
            presente = true;
            // The strict comparison keeps the first of equal values and never chooses a property
            // worth 0.
            if (valore() > massimo) {
                massimo = valore();
                scelto = std::pair{testo(immobili, "DIRITTO"), testo(immobili, "TIPOLOGIA")};
            }
        }
        return scelto;
    };
    const auto perDiritto = [](const QString &diritto, const char *nuda, const char *usufrutto,
                               const char *piena) {
        if (diritto == QLatin1String("NUDA PROPRIETA'"))
            return QLatin1String(nuda);
        if (diritto == QLatin1String("USUFRUTTO"))
            return QLatin1String(usufrutto);
        return QLatin1String(piena);
    };
    QString codice;
    bool fabbricati = false, tutti = false;
    // The scan in the initializer sets fabbricati before the condition reads it. Once a building
    // exists, land is not considered: if no building has a value, the code stays empty. Otherwise
    // the right and the kind decide, so a usufruct on a "TERRENO EDIFICABILE" gives 6319.
    if (const auto f = scegli(true, fabbricati); fabbricati) {
        if (f)
            codice = perDiritto(f->first, "6202", "6302", "6102");
    } else if (const auto t = scegli(false, tutti)) {
        codice = t->second == QLatin1String("TERRENO EDIFICABILE")
                     ? perDiritto(t->first, "6219", "6319", "6119")
                     : perDiritto(t->first, "6201", "6301", "6101");
    }
    if (immobili.BookmarkValid(posizione))
        immobili.GotoBookmark(posizione);
    return codice;
}

double TotaleCaparraAcconti(TPratica &Pratica, int nDocumento)
{
    double totale =
        importo(Pratica.ClientDataSetDATI, QStringLiteral("CAPARRAIMPORTO%1").arg(nDocumento));
    TClientDataSet &acconti = Pratica.ClientDataSetACCONTI;
    // Without an open payments table the total is the deposit alone.
    if (!acconti.Active())
        return totale;
    for (acconti.First(); !acconti.Eof(); acconti.Next())
        if (acconti.FieldByName(QStringLiteral("TIPO"))->AsInteger() == nDocumento)
            totale += importo(acconti, QStringLiteral("IMPORTO"));
    return totale;
}

FogliModello69 CompilaFogliModello69(TPratica &Pratica, int nDocumento, bool lDatiCatastali,
                                     bool lQuadroC, const QString &cCodiceCaparra)
{
    FogliModello69 risultato;
    TClientDataSet &soggetti = Pratica.ClientDataSetSOGGETTI;
    TClientDataSet &immobili = Pratica.ClientDataSetIMMOBILI;
    TDataSet &dati = Pratica.ClientDataSetDATI;
    // A range left on the parties would hide some of them from the search, the counts and the
    // sheets below.
    soggetti.CancelRange();
    const QString cRichiedente = codiceRichiedente(Pratica);

    int nDanti = 0, nAventi = 0;
    for (soggetti.First(); !soggetti.Eof(); soggetti.Next())
        ++(soggetti.FieldByName(QStringLiteral("TIPO"))->AsInteger() == 1 ? nDanti : nAventi);
    const int P = nDanti + nAventi, Q = immobili.RecordCount();
    // Rows needed by the more numerous side, four numbers a row: 5 transferors and 3 transferees
    // need (5 + 3) / 4 = 2. The sale and the deposit each take that many, so 13 on one side need 4
    // + 4 = 8 rows and exceed the table's six.
    const int righe =
        std::max(1, (std::max(nDanti, nAventi) + kNumeriPerRiga - 1) / kNumeriPerRiga);
    if (lQuadroC && 2 * righe > kRigheQuadroC) {
        risultato.cErrore = QStringLiteral(
            "Il quadro C contiene al massimo dodici danti causa e dodici aventi causa: stampare il "
            "modello senza il quadro C e completarlo a mano");
        return risultato;
    }
    // Rounds up, and counts one sheet even for an empty list, as the code below then makes one.
    // With 7 parties and 13 properties there are 2 + 2 sheets, plus the last page: T = 5.
    const int fogli1 = std::max(1, (P + kSoggettiPerFoglio - 1) / kSoggettiPerFoglio);
    const int fogli2 = std::max(1, (Q + kImmobiliPerFoglio - 1) / kImmobiliPerFoglio);
    const int T = fogli1 + fogli2 + 1;
    const QString tipoAtto = nDocumento == 1 ? QStringLiteral("PROPOSTA DI ACQUISTO")
                                             : QStringLiteral("PRELIMINARE DI COMPRAVENDITA");
    auto &fogli = risultato.fogli;
    // The returned writer appends to the newest sheet's list. Adding another sheet can move the
    // vector's elements, so a writer must not be used after that; the loops take a fresh one from
    // fogli.back().
    const auto nuovoFoglio = [&fogli](int nPagina) -> ValoriModulo {
        fogli.push_back({nPagina, {}});
        return ValoriModulo(fogli.back().valori);
    };
    const QString codiceUfficio = testo(dati, QStringLiteral("CODICEUFFICIO%1").arg(nDocumento));
    const auto testataSeguente = [&](ValoriModulo &v) {
        v.caratteri(cRichiedente, 16);
        v.vuoti(8); // the deed's date
        v.uno(codiceUfficio);
        // The sheet has already been added when its heading is written, so the size of the list is
        // its own number.
        v.uno(QString::number(fogli.size()));
        v.uno(QString::number(T));
        v.uno(tipoAtto);
    };

    // Page 1: six parties a sheet; a practice without parties still has
    // its first sheet, headed.
    const auto primoFoglio = [&] {
        ValoriModulo v = nuovoFoglio(1);
        v.uno(QString::number(fogli.size()));
        v.uno(QString::number(T));
        v.uno(testo(dati, QStringLiteral("UFFICIO%1").arg(nDocumento)));
        v.uno(codiceUfficio);
        v.caratteri(cRichiedente, 16);
        v.vuoti(16);
        v.uno(tipoAtto);
        v.uno(QStringLiteral("X"));
        v.vuoti(4);
    };
    int k = 0;
    for (soggetti.First(); !soggetti.Eof(); soggetti.Next()) {
        // Tests the count before raising it: a new sheet opens ahead of parties 1, 7 and 13, and k
        // then holds the party's number, which runs on across the sheets.
        if (k++ % kSoggettiPerFoglio == 0)
            primoFoglio();
        ValoriModulo v(fogli.back().valori);
        scriviSoggetto(v, k, soggetti);
    }
    if (P == 0)
        primoFoglio();

    // Page 2: the transactions on the first sheet, twelve properties a sheet.
    const bool iva = dati.FieldByName(QStringLiteral("TIPOCONTRATTO"))->AsInteger() == 2;
    const double prezzo = importo(dati, QStringLiteral("PREZZO%1").arg(nDocumento));
    const QString comune = codiceComune(Pratica);
    const auto quadroC = [&](ValoriModulo &v) {
        if (!lQuadroC) {
            // A row takes 14 positions, six from riga and four numbers for each side, and the
            // total takes one more: 6 * 14 + 1 = 85.
            v.vuoti(kRigheQuadroC * 14 + 1);
            return;
        }
        const double caparra = TotaleCaparraAcconti(Pratica, nDocumento);
        const QString codice = CodiceNegozio69(Pratica);
        const auto riga = [&](const char *tipo, const QString &negozio, double valore) {
            v.uno(QLatin1String(tipo));
            v.uno(negozio);
            v.uno(iva ? QStringLiteral("X") : QString());
            v.vuoti(2);
            v.uno(formato(valore));
        };
        for (int j = 1; j <= righe; ++j) {
            riga("1", codice, prezzo);
            // Transferors are cited as 1 to nDanti and transferees from nDanti + 1, which relies
            // on the parties being listed on page 1 with TIPO 1 first.
            numeri(v, j, 1, nDanti);
            numeri(v, j, nDanti + 1, nAventi);
        }
        // Deposit and payments: who pays, the transferees, come first.
        for (int j = 1; j <= righe; ++j) {
            riga("2", cCodiceCaparra, caparra);
            numeri(v, j, nDanti + 1, nAventi);
            numeri(v, j, 1, nDanti);
        }
        v.vuoti((kRigheQuadroC - 2 * righe) * 14);
        // The amounts are repeated on each row of their transaction but enter the total once: a
        // price of 100000 and a deposit of 10000 give 110000, however many rows they fill.
        v.uno(formato(prezzo + caparra));
    };
    k = 0;
    for (immobili.First(); !immobili.Eof(); immobili.Next()) {
        if (k++ % kImmobiliPerFoglio == 0) {
            ValoriModulo v = nuovoFoglio(2);
            testataSeguente(v);
            if (k == 1)
                quadroC(v);
            else
                v.vuoti(kRigheQuadroC * 14 + 1);
        }
        // Leaving out the cadastral data skips the property lines but not their sheets, so the
        // count still agrees with T.
        if (lDatiCatastali) {
            ValoriModulo v(fogli.back().valori);
            scriviImmobile(v, k, immobili, comune);
        }
    }
    // Without properties the sheet still carries its heading and the
    // transactions.
    if (Q == 0) {
        ValoriModulo v = nuovoFoglio(2);
        testataSeguente(v);
        quadroC(v);
    }

    ValoriModulo v = nuovoFoglio(3);
    testataSeguente(v);
    return risultato;
}
