/*
 * Writes the property chapter in one of two forms. A division project gets a numbered block for
 * each property, with description, cadastral data, shares and valuation. Other contracts get one
 * location paragraph, the descriptive texts of DATI and a cadastral line per property. For that
 * second form uniformita compares the properties beforehand, and its flags decide whether share
 * wording is said once in the location paragraph or repeated on each line. Both forms read
 * IMMOBILI through PerOgniRiga, so the dataset's own cursor stays put.
 */
#include "compose/capitoli_immobili.h"

#include "compose/capitoli_comuni.h"
#include "compose/testi_immobili.h"
#include "platform/data/client_dataset.h"
#include "practice/document/pratica.h"
#include "practice/shares/modifica_quote_divisione.h"
#include "practice/shares/quote.h"
#include "practice/texts/scrittura_testi.h"

namespace
{

constexpr double kRientro = 7;
// The value of the first field in the SOGGETTI index that selects the transferees, used as a key
// for ContaRighe.
constexpr int kAventiCausa = 2;

QString campo(const TDataSet &d, const char *cNome)
{
    return fieldText(d, QLatin1String(cNome));
}

bool fabbricato(const TDataSet &immobili)
{
    // Anything other than "CT" counts as a building, an empty CATASTO included.
    return campo(immobili, "CATASTO") != QLatin1String("CT");
}

TitoloRelazione titoloImmobili(ContestoRelazione &c, const QString &cTesto)
{
    TitoloRelazione titolo;
    // The number must be saved before TitoloCapitolo moves the counter on; immobileDivisione uses
    // it to number the properties, so chapter 3 gives "3.1.", "3.2.".
    c.nCapitoloImmobili = c.nCapitolo;
    titolo.cTitolo = c.TitoloCapitolo(cTesto);
    titolo.lControllaPagina = false;
    return titolo;
}

// The valuation rows and their sum: four columns from the indent, then
// "Sommano" and the total under a rule.
void tabellaValutazione(ModelloRelazione &m, const std::vector<RigaValutazione> &righe)
{
    TabellaRelazione tabella;
    tabella.nRientroMM = kRientro;
    // The first column takes what is left of the print width: 7 of indent plus 25 + 30 + 30 make
    // 92. The second set of widths adds up to 10200.
    tabella.colonne = {{kLarghezzaStampaMM - 92, 5000, Allineamento::Sinistra, 0},
                       {25, 1400, Allineamento::Destra, 5},
                       {30, 1900, Allineamento::Destra, 5},
                       {30, 1900, Allineamento::Destra, 5}};
    qint64 nTotale = 0;
    for (const RigaValutazione &r : righe) {
        tabella.righe.push_back({{r.cDescrizione, r.cMisura, r.cPrezzo, r.cTotale}});
        // The sum uses the integer amounts of the rows, not their formatted texts.
        nTotale += r.nTotale;
    }
    m.AggiungiTabella(tabella);

    TabellaRelazione somma;
    somma.nRientroMM = kRientro;
    // These widths must follow the table above so that the total sits under its last column: 37 is
    // the indent of 7 plus the 30 of that column, and 8300 + 1900 again makes 10200.
    somma.colonne = {{kLarghezzaStampaMM - 37, 8300, Allineamento::Destra, 5},
                     {30, 1900, Allineamento::Destra, 5}};
    somma.righe.push_back({{QStringLiteral("Sommano"), Euro(nTotale)}, true, 0b10});
    m.AggiungiTabella(somma);
    m.AggiungiRigheVuote(0, 1);
}

void immobileDivisione(ModelloRelazione &m, ContestoRelazione &c, TDataSet &immobile, int k)
{
    m.AggiungiParagrafo(QString::number(c.nCapitoloImmobili) + u'.' + QString::number(k) +
                        QStringLiteral(". Immobile sito in ") +
                        LuogoImmobile(immobile, fabbricato(immobile)));
    m.AggiungiRigheVuote(1, 1);

    const QString cDescrizione = campo(immobile, "DESCRIZIONE");
    if (!cDescrizione.isEmpty()) {
        m.AggiungiRigheVuote(0, 1);
        BloccoSottoTitolo(m, QStringLiteral("DESCRIZIONE"), cDescrizione, kRientro);
        m.AggiungiRigheVuote(1, 1);
    }

    m.AggiungiSottoTitolo(QStringLiteral("DATI CATASTALI"), kRientro);
    m.AggiungiRigheVuote(1, 2);
    m.AggiungiParagrafo(RigaCatastale(immobile, {}), kRientro);
    m.AggiungiRigheVuote(1, 2);

    const QString cQuoteTesto = campo(immobile, "QUOTETESTO");
    if (!cQuoteTesto.isEmpty()) {
        // QUOTETESTO decides whether the block appears and whether the equal-parts wording is used
        // as it stands. Any other text is not printed itself: the wording is composed from the
        // coded QUOTE and the parties.
        QString cQuote = PartiUguali;
        if (cQuoteTesto != PartiUguali)
            TestoQuote(c.pratica.ClientDataSetSOGGETTI, campo(immobile, "QUOTE"), cQuote);
        m.AggiungiSottoTitolo(QStringLiteral("QUOTE"), kRientro);
        m.AggiungiRigheVuote(1, 2);
        m.AggiungiParagrafo(cQuote, kRientro);
        m.AggiungiRigheVuote(1, 2);
    }

    m.AggiungiSottoTitolo(QStringLiteral("VALUTAZIONE"), kRientro);
    m.AggiungiRigheVuote(1, 2);
    const auto righe =
        RigheValutazione(c.pratica, immobile.FieldByName(QStringLiteral("IDUNICO"))->AsInteger());
    // Detailed valuation rows take precedence; without them a single line states the estimated
    // value of the property.
    if (!righe.empty()) {
        tabellaValutazione(m, righe);
    } else {
        m.AggiungiParagrafo((fabbricato(immobile) ? QStringLiteral("Porzione di fabbricato")
                                                  : QStringLiteral("Porzione di terreno")) +
                                QStringLiteral(" del valore di ") +
                                Euro(fieldUnits(immobile, QStringLiteral("VALORESTIMATO"))),
                            kRientro);
        m.AggiungiRigheVuote(0, 2);
    }

    const QString cNote = campo(immobile, "NOTE");
    if (!cNote.isEmpty()) {
        m.AggiungiRigheVuote(1, 0);
        BloccoSottoTitolo(m, QStringLiteral("ANNOTAZIONI"), cNote, kRientro);
        m.AggiungiRigheVuote(1, 2);
    }
}

void datiImmobili(ModelloRelazione &m, ContestoRelazione &c)
{
    m.AggiungiTitolo(titoloImmobili(c, QStringLiteral("DATI IMMOBILI")));
    // Counted beforehand so that the extra PDF line goes between properties and not after the
    // last. Both calls visit the same rows, so k reaches nImmobili exactly on the last one.
    const int nImmobili = ContaRighe(c.pratica.ClientDataSetIMMOBILI);
    int k = 0;
    PerOgniRiga(c.pratica.ClientDataSetIMMOBILI, [&](TDataSet &immobile) {
        immobileDivisione(m, c, immobile, ++k);
        if (k < nImmobili)
            m.AggiungiRigheVuote(1, 0);
    });
}

// How alike the properties of a deed are: whether their shares (the coded
// text, and always with at most one transferee) and their share texts
// differ from the first property's.
struct Uniformita {
    bool lQuoteDiverse = false;
    bool lTestiDiversi = false;
    bool lPiuAventiCausa = false;
    QString cPrimaQuoteTesto, cPrimoTestoQuota;
};

// Compares every property with the first one. The flags are only ever switched on during the walk,
// so one differing row is enough; a single property leaves both off until the checks after the
// loop.
Uniformita uniformita(ContestoRelazione &c)
{
    Uniformita u;
    bool lPrimo = true;
    PerOgniRiga(c.pratica.ClientDataSetIMMOBILI, [&](TDataSet &immobile) {
        const QString cQuoteTesto = campo(immobile, "QUOTETESTO");
        const QString cTesto = TestoQuotaImmobile(immobile);
        if (lPrimo) {
            u.cPrimaQuoteTesto = cQuoteTesto;
            u.cPrimoTestoQuota = cTesto;
            lPrimo = false;
            return;
        }
        u.lQuoteDiverse |= cQuoteTesto != u.cPrimaQuoteTesto;
        u.lTestiDiversi |= cTesto != u.cPrimoTestoQuota;
    });
    // Without properties there is no share to speak of: the location alone.
    if (lPrimo)
        u.lTestiDiversi = u.lQuoteDiverse = true;
    // The parties' index starts with their side.
    u.lPiuAventiCausa = ContaRighe(c.pratica.ClientDataSetSOGGETTI, kAventiCausa) > 1;
    // With at most one transferee there is no split to describe. Setting this flag silences the
    // transfer wording in paragrafoUbicazione, while notaQuote stays silent because
    // lPiuAventiCausa is false.
    if (!u.lPiuAventiCausa)
        u.lQuoteDiverse = true;
    return u;
}

QString ubicazionePratica(const TDataSet &dati)
{
    QString cTesto = QStringLiteral("Immobile sito in ") + ComuneImmobile(dati);
    appendIfSet(cTesto, QStringLiteral(", "), campo(dati, "FRAZIONE"));
    const QString cIndirizzo = campo(dati, "INDIRIZZO");
    // The street number is written only after a street; without INDIRIZZO a filled NCIVICO is left
    // out.
    if (!cIndirizzo.isEmpty()) {
        cTesto += QStringLiteral(", ") + cIndirizzo;
        appendIfSet(cTesto, QStringLiteral(" n. "), campo(dati, "NCIVICO"));
    }
    appendIfSet(cTesto, QStringLiteral(", piano "), campo(dati, "PIANO"));
    appendIfSet(cTesto, QStringLiteral(", scala "), campo(dati, "SCALA"));
    appendIfSet(cTesto, QStringLiteral(", int. "), campo(dati, "INTERNO"));
    return cTesto;
}

QString paragrafoUbicazione(const TDataSet &dati, const Uniformita &u)
{
    QString cTesto = ubicazionePratica(dati);
    // A share text common to all properties is said here once. When they differ, datiImmobile
    // turns on lQuota instead and each cadastral line carries its own.
    if (!u.lTestiDiversi)
        appendIfSet(cTesto, QStringLiteral(", "), u.cPrimoTestoQuota);
    // Shares left unwritten say nothing of how the property is transferred.
    if (u.lQuoteDiverse || u.cPrimaQuoteTesto.isEmpty())
        return cTesto;
    // Reached only with several transferees and the same non-empty shares on every property: equal
    // parts become a closing phrase, other shares a separate "- " line below.
    if (u.cPrimaQuoteTesto != PartiUguali)
        return cTesto + QStringLiteral(", così trasferito:") + CRLF + CRLF + QStringLiteral("- ") +
               u.cPrimaQuoteTesto;
    return cTesto + QStringLiteral(", trasferito in parti uguali");
}

// The counterpart of paragrafoUbicazione: it speaks only where that one could not. With two
// transferees and properties whose shares read X and Y, the paragraph omits the transfer and the
// lines end in ", [X]" and ", [Y]"; a property in equal parts gets ", in parti uguali".
QString notaQuote(const TDataSet &immobile, const Uniformita &u)
{
    const QString cQuoteTesto = campo(immobile, "QUOTETESTO");
    if (!u.lQuoteDiverse || !u.lPiuAventiCausa || cQuoteTesto.isEmpty())
        return {};
    if (cQuoteTesto == PartiUguali)
        return QStringLiteral(", in parti uguali");
    return QStringLiteral(", [") + cQuoteTesto + u']';
}

void datiImmobile(ModelloRelazione &m, ContestoRelazione &c)
{
    m.AggiungiTitolo(titoloImmobili(c, QStringLiteral("DATI IMMOBILE")));
    const TDataSet &dati = c.pratica.ClientDataSetDATI;
    // Worked out once, before any text, because the location paragraph and the cadastral lines
    // must follow the same flags or a share would be said twice or not at all.
    const Uniformita u = uniformita(c);
    m.AggiungiParagrafo(paragrafoUbicazione(dati, u));
    m.AggiungiRigheVuote(1, 1);

    static const struct {
        const char *cCampo;
        const char *cTitolo;
    } kBlocchi[] = {{"IMMOBILIDESCRIZIONECONFINI", "DESCRIZIONE E CONFINI"},
                    {"IMMOBILISTATO", "STATO DI CONSERVAZIONE E MANUTENZIONE"},
                    {"IMMOBILIIMPIANTI", "IMPIANTI TECNOLOGICI"},
                    {"IMMOBILIPARTICOMUNI", "PARTI COMUNI"}};
    // The blocks come out in table order, and an empty field drops its heading too.
    for (const auto &blocco : kBlocchi) {
        const QString cTesto = campo(dati, blocco.cCampo);
        if (cTesto.isEmpty())
            continue;
        m.AggiungiRigheVuote(0, 1);
        BloccoSottoTitolo(m, QString::fromUtf8(blocco.cTitolo), cTesto, 0);
        m.AggiungiRigheVuote(1, 1);
    }

    // Without properties the chapter ends here, before the cadastral heading; the location and the
    // descriptive blocks have already been written from DATI.
    if (ContaRighe(c.pratica.ClientDataSetIMMOBILI) == 0)
        return;
    m.AggiungiSottoTitolo(QStringLiteral("DATI CATASTALI"));
    m.AggiungiRigheVuote(1, 2);
    PerOgniRiga(c.pratica.ClientDataSetIMMOBILI, [&](TDataSet &immobile) {
        PartiRigaCatastale parti;
        parti.lQuota = u.lTestiDiversi;
        parti.lValoreDichiarato = true;
        parti.cNotaQuote = notaQuote(immobile, u);
        m.AggiungiParagrafo(QStringLiteral("- ") + RigaCatastale(immobile, parti));
        m.AggiungiRigheVuote(0, 1);
    });
    m.AggiungiRigheVuote(0, 1);
}

} // namespace

void CapitoloImmobili(ModelloRelazione &m, ContestoRelazione &c)
{
    // Both branches take one chapter number and set nCapitoloImmobili through titoloImmobili.
    if (ProgettoDivisione(c))
        datiImmobili(m, c);
    else
        datiImmobile(m, c);
}
