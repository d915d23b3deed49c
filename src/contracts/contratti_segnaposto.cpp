/*
 * Resolves the "$...$" placeholders of a contract's article, in plain text or in RTF.
 * SostituisciSegnaposto first leaves out clauses with no amount and an empty list of deeds, then
 * makes passes over the text: the fixed placeholders in table order through valoreSegnaposto, the
 * contract's own variables, and the clean-up of RTF codes. Passes go on until one changes nothing,
 * because a value may itself hold placeholders. The article counter belongs to the caller and runs
 * on from one article to the next, and the document dataset must stand on the article being
 * resolved, since its title is read from there.
 */
#include "contracts/stampa_preliminare.h"

#include "common/dataset_helpers.h"
#include "common/date_lettere.h"
#include "common/formato_italiano.h"
#include "common/global_settings.h"
#include "common/maiuscole.h"
#include "common/numeri_lettere.h"
#include "common/testi_composti.h"
#include "contracts/clausole_senza_importo.h"
#include "contracts/contratti_rtf.h"
#include "platform/richtext/rtf_escape.h"
#include "platform/system/file_helpers.h"
#include "practice/document/pratica.h"
#include "practice/texts/descrizione_immobili.h"
#include "practice/texts/descrizione_soggetti.h"
#include "practice/texts/testi_atti.h"

#include <QFileInfo>

#include <array>
#include <functional>

namespace
{

// The fixed placeholders in the order in which they are resolved.
enum Segnaposto {
    // The value is also the index into kNomi. A placeholder brought in by the value of an earlier
    // one is resolved in the same pass; one that stands earlier in this order waits for the next.
    ARTICOLO,
    TITOLO,
    DATA_PROPOSTA,
    DATA_PRELIMINARE,
    LUOGO_PROPOSTA,
    LUOGO_PRELIMINARE,
    AVENTICAUSA,
    DANTICAUSA,
    AVENTICAUSA_DENOMINATO,
    DANTICAUSA_DENOMINATO,
    AVENTICAUSA_SOTTOSCRITTO,
    AVENTICAUSA_PROPONE,
    DATI_IMMOBILE,
    ATTI_PROVENIENZA,
    PREZZO_PROPOSTO,
    PREZZO_PROPOSTO_IN_LETTERE,
    PREZZO_PATTUITO,
    PREZZO_PATTUITO_IN_LETTERE,
    SOMMA_A_GARANZIA,
    SOMMA_A_GARANZIA_IN_LETTERE,
    CAPARRA,
    CAPARRA_IN_LETTERE,
    MEZZO_PAGAMENTO_GARANZIA,
    MEZZO_PAGAMENTO_CAPARRA,
    ACCONTI_PROPOSTA,
    ACCONTI_PROPOSTA_IN_LETTERE,
    ACCONTI_PRELIMINARE,
    ACCONTI_PRELIMINARE_IN_LETTERE,
    SALDO_PROPOSTA,
    SALDO_PROPOSTA_IN_LETTERE,
    SALDO_PRELIMINARE,
    SALDO_PRELIMINARE_IN_LETTERE,
    DURATA_GG_PROPOSTA,
    DATA_FINE_PROPOSTA,
    RAGIONE_SOCIALE,
    DATA_PREVISTA_ATTO_PROPOSTA,
    DATA_PREVISTA_ATTO_PRELIMINARE,
    DATA_PREVISTA_PRELIMINARE,
    ELENCO_IPOTECHE,
    IMMOBILE_LOCATO,
    TABELLA_ACCONTI_PROPOSTA,
    TABELLA_ACCONTI_PRELIMINARE,
    DANTICAUSA_NOMINATIVI,
    AVENTICAUSA_NOMINATIVI,
    IMMOBILE_DESCRIZIONE_E_CONFINI,
    IMMOBILE_STATODICONSERVAZIONE,
    IMMOBILE_IMPIANTITECNOLOGICI,
    IMMOBILE_PARTICOMUNI,
    DEPOSITO_PREZZO,
    // The number of placeholders, which sizes kNomi and bounds the loop: new ones go before it.
    kSegnaposto
};

// Same order as the enum, entry by entry. A name too few would still compile and leave a null
// pointer at the end. The closing "$" keeps names apart: "$CAPARRA$" is not found inside
// "$CAPARRA-IN-LETTERE$".
constexpr std::array<const char *, kSegnaposto> kNomi = {
    "$ARTICOLO$",
    "$TITOLO$",
    "$DATA-PROPOSTA$",
    "$DATA-PRELIMINARE$",
    "$LUOGO-PROPOSTA$",
    "$LUOGO-PRELIMINARE$",
    "$AVENTICAUSA$",
    "$DANTICAUSA$",
    "$AVENTICAUSA-DENOMINATO$",
    "$DANTICAUSA-DENOMINATO$",
    "$AVENTICAUSA-SOTTOSCRITTO$",
    "$AVENTICAUSA-PROPONE$",
    "$DATI-IMMOBILE$",
    "$ATTI-PROVENIENZA$",
    "$PREZZO-PROPOSTO$",
    "$PREZZO-PROPOSTO-IN-LETTERE$",
    "$PREZZO-PATTUITO$",
    "$PREZZO-PATTUITO-IN-LETTERE$",
    "$SOMMA-A-GARANZIA$",
    "$SOMMA-A-GARANZIA-IN-LETTERE$",
    "$CAPARRA$",
    "$CAPARRA-IN-LETTERE$",
    "$MEZZO-PAGAMENTO-GARANZIA$",
    "$MEZZO-PAGAMENTO-CAPARRA$",
    "$ACCONTI-PROPOSTA$",
    "$ACCONTI-PROPOSTA-IN-LETTERE$",
    "$ACCONTI-PRELIMINARE$",
    "$ACCONTI-PRELIMINARE-IN-LETTERE$",
    "$SALDO-PROPOSTA$",
    "$SALDO-PROPOSTA-IN-LETTERE$",
    "$SALDO-PRELIMINARE$",
    "$SALDO-PRELIMINARE-IN-LETTERE$",
    "$DURATA-GG-PROPOSTA$",
    "$DATA-FINE-PROPOSTA$",
    "$RAGIONE-SOCIALE$",
    "$DATA-PREVISTA-ATTO-PROPOSTA$",
    "$DATA-PREVISTA-ATTO-PRELIMINARE$",
    "$DATA-PREVISTA-PRELIMINARE$",
    "$ELENCO-IPOTECHE$",
    "$IMMOBILE-LOCATO$",
    "$TABELLA-ACCONTI-PROPOSTA$",
    "$TABELLA-ACCONTI-PRELIMINARE$",
    "$DANTICAUSA-NOMINATIVI$",
    "$AVENTICAUSA-NOMINATIVI$",
    "$IMMOBILE-DESCRIZIONE_E_CONFINI$",
    "$IMMOBILE-STATODICONSERVAZIONE$",
    "$IMMOBILE-IMPIANTITECNOLOGICI$",
    "$IMMOBILE-PARTICOMUNI$",
    "$DEPOSITO-PREZZO$",
};

// A text that keeps growing never settles: after this many passes the last
// one is taken as it is.
constexpr int kPassaggiMassimi = 64;

// Picks the form for the gender and number code of the parties; the masculine singular also serves
// for an empty or unknown code.
QString scelta(const QString &cGenere, const char *sm, const char *pm, const char *sf,
               const char *pf)
{
    if (cGenere == QLatin1String("PM"))
        return QString::fromUtf8(pm);
    if (cGenere == QLatin1String("SF"))
        return QString::fromUtf8(sf);
    if (cGenere == QLatin1String("PF"))
        return QString::fromUtf8(pf);
    return QString::fromUtf8(sm);
}

// Reads the file afresh at each call. A missing file, a missing field or a dataset without records
// gives an empty string, so the placeholder is replaced by nothing.
QString ragioneSociale()
{
    const QString cFile =
        platform::resolveCaseInsensitive(SystemPath, QStringLiteral("INTESTAZIONE.CDS"));
    if (!QFileInfo(cFile).isFile())
        return QString();
    TClientDataSet intestazione;
    intestazione.LoadFromFile(cFile);
    if (!intestazione.Active())
        intestazione.Open();
    intestazione.First();
    const TField *campo = intestazione.FindField(QStringLiteral("RAGIONESOCIALE"));
    return campo && !intestazione.IsEmpty() ? campo->AsString() : QString();
}

// Ends in a blank because the expiry date and the full stop are added to it when the placeholder
// is resolved; kLibero is a complete sentence already.
const QString kLocato =
    QStringLiteral("L'immobile è oggetto di un contratto di locazione con scadenza il giorno ");
const QString kLibero =
    QStringLiteral("L'immobile dovrà essere altresì libero da persone anche interposte.");
// Both deposit texts begin in lower case and end with a full stop: they complete a sentence that
// the article has to begin.
const QString kDepositoSi = QStringLiteral(
    "volersi avvalere della relativa disciplina. In tal caso, resta inteso che la consegna "
    "dell'immobile, anche in deroga alle eventuali previsioni contrastanti previste dalla "
    "presente scrittura, avverrà solo nel momento in cui la parte venditrice avrà "
    "effettivamente a riceversi il saldo che le è dovuto e che resteranno ad esclusivo carico "
    "della parte promissaria acquirente tutti gli oneri discendenti dall'esercizio di tale "
    "opzione, ivi compreso gli ulteriori compensi notarili.");
const QString kDepositoNo = QStringLiteral(
    "non volersi avvalere della relativa disciplina e dichiara di rinunciare, come in effetti "
    "rinuncia all'esercizio della suddetta opzione nell'ambito del presente preliminare di "
    "compravendita anche con riferimento alle fasi successive, ivi compresa la stipula "
    "dell'atto definitivo.");

} // namespace

// In RTF a backslash or brace in the data would be read as code, so plain values are escaped here,
// and once: a second escape would print the codes of the first. The texts built by functions that
// take lRTF themselves do not pass through here.
QString TStampaPreliminare::testoInModo(const QString &cTesto, bool lRTF) const
{
    return lRTF ? QString::fromLatin1(richtext::escapeRtfText(cTesto)) : cTesto;
}

// A field that the dataset does not have reads as empty, like one left blank.
QString TStampaPreliminare::dato(const char *campo) const
{
    const TField *f = fPraticaForm->ClientDataSetDATI.FindField(QLatin1String(campo));
    return f ? f->AsString() : QString();
}

// A null date gives an empty string rather than the words for some default date.
QString TStampaPreliminare::dataInLettere(const char *campo) const
{
    const TField *f = fPraticaForm->ClientDataSetDATI.FindField(QLatin1String(campo));
    return f && !f->IsNull() ? DataInLettere(f->AsDate()) : QString();
}

// An option counts as off when its dataset is closed or has no such field.
bool TStampaPreliminare::opzione(const char *campo) const
{
    const TField *f = ClientDataSetOPZIONI.Active()
                          ? ClientDataSetOPZIONI.FindField(QLatin1String(campo))
                          : nullptr;
    return f && f->AsBoolean();
}

QString TStampaPreliminare::importo(double nImporto, bool lRTF) const
{
    // The escape comes last so that it covers the currency symbol as well as the figures.
    return testoInModo(conValuta(formatFloatItalian(Arrotonda(2, nImporto), 2, true), CurrencyString),
                       lRTF);
}

QString TStampaPreliminare::inLettere(double nImporto, bool lRTF) const
{
    return testoInModo(QStringLiteral("Euro ") + ImportoInLettere(true, false, nImporto), lRTF);
}

// The number n picks the set of fields: 1 the guarantee sum of the proposal, 2 the deposit of the
// preliminary contract. Number, date and bank appear where filled in, and the means of payment
// alone is put in lower case. With nothing filled in the result is empty.
QString TStampaPreliminare::mezzoPagamento(int n) const
{
    const QString suffisso = QString::number(n);
    const TDataSet &dati = fPraticaForm->ClientDataSetDATI;
    const QString numero = dati.FieldByName(QStringLiteral("CAPARRANUMERO") + suffisso)->AsString();
    const TField *data = dati.FieldByName(QStringLiteral("CAPARRADATA") + suffisso);
    const QString banca = dati.FieldByName(QStringLiteral("CAPARRABANCA") + suffisso)->AsString();
    QString dettagli;
    if (!numero.isEmpty())
        dettagli += QStringLiteral("numero ") + numero + QLatin1Char(' ');
    // The null test comes first, so a missing date leaves out its "del" too.
    if (!data->IsNull())
        dettagli += QStringLiteral("del ") + dateToTextItalian(data->AsDate()) + QLatin1Char(' ');
    if (!banca.isEmpty())
        dettagli += QStringLiteral(" (") + banca + QLatin1Char(')');
    const QString mezzo =
        dati.FieldByName(QStringLiteral("CAPARRAMEZZO") + suffisso)->AsString().toLower();
    return (mezzo + QLatin1Char(' ') + dettagli.trimmed()).trimmed();
}

// The value of one fixed placeholder, already in the mode asked for. Asking has an effect for
// ARTICOLO, which advances nArticolo. With lSostituisci set to false the caller leaves the
// placeholder in the text; the argument must come in as true, since just one case writes it.
QString TStampaPreliminare::valoreSegnaposto(int nSegnaposto, int &nArticolo, bool lRTF,
                                             bool &lSostituisci)
{
    TPratica &pratica = *fPraticaForm;
    TDataSet &dati = pratica.ClientDataSetDATI;
    const auto numero = [&dati](const QString &campo) {
        return dati.FieldByName(campo)->AsFloat();
    };
    // Takes lRTF and builds its own RTF, so the result must not go through inModo, which would
    // turn its codes into visible text.
    const auto elenco = [&](bool lAventiCausa) {
        return ElencoSoggetti(pratica, lAventiCausa, lRTF, opzione("INDICAEE"), true);
    };
    const auto acconti = [&](int n) {
        QString cTesto;
        DescrizioneAcconti(pratica, n, lRTF, cTesto);
        return cTesto;
    };
    const auto inModo = [this, lRTF](const QString &cTesto) { return testoInModo(cTesto, lRTF); };
    switch (nSegnaposto) {
    case ARTICOLO:
        // The counter holds the last number given: starting from 0, the first article is 1.
        return QString::number(++nArticolo);
    case TITOLO: {
        // Read from the current record of the document, hence the need for the caller to stand on
        // the right node. No dataset or no field gives an empty title.
        const TField *descrizione =
            pratica.DataSourceDOCUMENTO
                ? pratica.DataSourceDOCUMENTO->FindField(QStringLiteral("DESCRIZIONE"))
                : nullptr;
        return inModo(descrizione ? descrizione->AsString() : QString());
    }
    case DATA_PROPOSTA:
        // In the field names and arguments of this switch that come in pairs, 1 is the proposal
        // and 2 the preliminary contract.
        return inModo(dataInLettere("DATASTIPULA1"));
    case DATA_PRELIMINARE:
        return inModo(dataInLettere("DATASTIPULA2"));
    case LUOGO_PROPOSTA:
        return inModo(MaiuscolaIniziale(dato("LUOGOSTIPULA1")));
    case LUOGO_PRELIMINARE:
        return inModo(MaiuscolaIniziale(dato("LUOGOSTIPULA2")));
    case AVENTICAUSA:
        return elenco(true);
    case DANTICAUSA:
        return elenco(false);
    case AVENTICAUSA_DENOMINATO:
    case DANTICAUSA_DENOMINATO:
        // The two labels share the code; the comparison selects which party's gender is asked for.
        return scelta(GenereSoggetti(pratica, nSegnaposto == AVENTICAUSA_DENOMINATO), "denominato",
                      "denominati", "denominata", "denominate");
    case AVENTICAUSA_SOTTOSCRITTO:
        return scelta(GenereSoggetti(pratica, true), "Il sottoscritto", "I sottoscritti",
                      "La sottoscritta", "Le sottoscritte");
    case AVENTICAUSA_PROPONE:
        return scelta(GenereSoggetti(pratica, true), "PROPONE", "PROPONGONO", "PROPONE",
                      "PROPONGONO");
    case DATI_IMMOBILE:
        // composizioneScritta() tells the description whether the user has written a composition
        // of the property for this type of contract.
        return inModo(DescrizioneImmobile(pratica, nTipo == 1, composizioneScritta()));
    case ATTI_PROVENIENZA:
        return DescrizioneProvenienza(pratica, lRTF);
    case PREZZO_PROPOSTO:
        // Figures and words read the same field, so the two forms of an amount come from one
        // value; the pairs below do likewise.
        return importo(numero("PREZZO1"), lRTF);
    case PREZZO_PROPOSTO_IN_LETTERE:
        return inLettere(numero("PREZZO1"), lRTF);
    case PREZZO_PATTUITO:
        return importo(numero("PREZZO2"), lRTF);
    case PREZZO_PATTUITO_IN_LETTERE:
        return inLettere(numero("PREZZO2"), lRTF);
    case SOMMA_A_GARANZIA:
        return importo(numero("CAPARRAIMPORTO1"), lRTF);
    case SOMMA_A_GARANZIA_IN_LETTERE:
        return inLettere(numero("CAPARRAIMPORTO1"), lRTF);
    case CAPARRA:
        return importo(numero("CAPARRAIMPORTO2"), lRTF);
    case CAPARRA_IN_LETTERE:
        return inLettere(numero("CAPARRAIMPORTO2"), lRTF);
    case MEZZO_PAGAMENTO_GARANZIA:
        return inModo(mezzoPagamento(1));
    case MEZZO_PAGAMENTO_CAPARRA:
        return inModo(mezzoPagamento(2));
    case ACCONTI_PROPOSTA:
        // Instalments are not a field of the practice data: the total is worked out at each
        // request, here and for the words.
        return importo(TotaleAcconti(pratica, 1), lRTF);
    case ACCONTI_PROPOSTA_IN_LETTERE:
        return inLettere(TotaleAcconti(pratica, 1), lRTF);
    case ACCONTI_PRELIMINARE:
        return importo(TotaleAcconti(pratica, 2), lRTF);
    case ACCONTI_PRELIMINARE_IN_LETTERE:
        return inLettere(TotaleAcconti(pratica, 2), lRTF);
    case SALDO_PROPOSTA:
        return importo(SaldoPrezzo(pratica, 1), lRTF);
    case SALDO_PROPOSTA_IN_LETTERE:
        return inLettere(SaldoPrezzo(pratica, 1), lRTF);
    case SALDO_PRELIMINARE:
        return importo(SaldoPrezzo(pratica, 2), lRTF);
    case SALDO_PRELIMINARE_IN_LETTERE:
        return inLettere(SaldoPrezzo(pratica, 2), lRTF);
    case DURATA_GG_PROPOSTA: {
        const TField *stipula = dati.FieldByName(QStringLiteral("DATASTIPULA1"));
        const TField *scadenza = dati.FieldByName(QStringLiteral("DATASCADENZAPROPOSTA"));
        // Needs both dates, the expiry strictly later. Signed on 10 March and expiring on 25 March
        // gives "15"; with a date missing, or both on the same day, the placeholder stays in the
        // text.
        lSostituisci =
            !stipula->IsNull() && !scadenza->IsNull() && stipula->AsDate() < scadenza->AsDate();
        return lSostituisci ? QString::number(stipula->AsDate().daysTo(scadenza->AsDate()))
                            : QString();
    }
    case DATA_FINE_PROPOSTA:
        return inModo(dataInLettere("DATASCADENZAPROPOSTA"));
    case RAGIONE_SOCIALE:
        return inModo(ragioneSociale());
    case DATA_PREVISTA_ATTO_PROPOSTA:
        return inModo(dataInLettere("DATAPREVISTAATTO1"));
    case DATA_PREVISTA_ATTO_PRELIMINARE:
        return inModo(dataInLettere("DATAPREVISTAATTO2"));
    case DATA_PREVISTA_PRELIMINARE:
        return inModo(dataInLettere("DATAPREVISTAPRELIMINARE"));
    case ELENCO_IPOTECHE:
        return DescrizioneFormalita(pratica, lRTF);
    case IMMOBILE_LOCATO:
        // The sentence is put together in plain text and escaped as a whole, accented letters
        // included.
        return inModo(dati.FieldByName(QStringLiteral("IMMOBILELOCATO"))->AsBoolean()
                          ? kLocato + dataInLettere("DATASCADENZALOCAZIONE") + QLatin1Char('.')
                          : kLibero);
    case TABELLA_ACCONTI_PROPOSTA:
        return acconti(1);
    case TABELLA_ACCONTI_PRELIMINARE:
        return acconti(2);
    case DANTICAUSA_NOMINATIVI:
        return inModo(NomiSoggetti(pratica, false, true));
    case AVENTICAUSA_NOMINATIVI:
        return inModo(NomiSoggetti(pratica, true, true));
    case IMMOBILE_DESCRIZIONE_E_CONFINI:
        return inModo(dato("IMMOBILIDESCRIZIONECONFINI"));
    case IMMOBILE_STATODICONSERVAZIONE:
        return inModo(dato("IMMOBILISTATO"));
    case IMMOBILE_IMPIANTITECNOLOGICI:
        return inModo(dato("IMMOBILIIMPIANTI"));
    case IMMOBILE_PARTICOMUNI:
        return inModo(dato("IMMOBILIPARTICOMUNI"));
    case DEPOSITO_PREZZO: {
        // FindField, unlike the lookups by FieldByName above, allows for data without this field:
        // it then counts as a waiver of the deposit.
        const TField *deposito = dati.FindField(QStringLiteral("DEPOSITOPREZZO"));
        return inModo(deposito && deposito->AsBoolean() ? kDepositoSi : kDepositoNo);
    }
    }
    // Reached by a number outside the enum.
    return QString();
}

// Puts the variables of this type of contract into the text, which is a working copy. With the
// dataset closed the text comes back unchanged.
QString TStampaPreliminare::sostituisciVariabili(QString cTesto, bool lRTF) const
{
    // The contract's own variables, whatever document the general-data page
    // shows: a cursor of their own, so the page's range stays as it is.
    TClientDataSet &variabili = fPraticaForm->ClientDataSetVARIABILI;
    if (!variabili.Active())
        return cTesto;
    TClientDataSet cursore;
    cursore.CloneCursor(&variabili, true);
    // The order matters: a variable whose text names a later one has it resolved in the same pass,
    // while the name of an earlier one waits for the next.
    cursore.SetIndexFieldNames(QStringLiteral("TIPO;ORDINE;IDUNICO"));
    for (cursore.First(); !cursore.Eof(); cursore.Next()) {
        if (cursore.FieldByName(QStringLiteral("TIPO"))->AsInteger() != nTipo)
            continue;
        const QString cNome = cursore.FieldByName(QStringLiteral("NOME"))->AsString();
        // An empty name would make the placeholder "$$", which also occurs where two placeholders
        // touch, as in "$TITOLO$$CAPARRA$".
        if (cNome.isEmpty())
            continue;
        const QString cValore = cursore.FieldByName(QStringLiteral("TESTO"))->AsString();
        cTesto = SostituisciSeValorizzato(cTesto, QLatin1Char('$') + cNome + QLatin1Char('$'),
                                          cValore.isEmpty() ? cValore : testoInModo(cValore, lRTF),
                                          QString());
    }
    return cTesto;
}

// True when the variable IMMOBILE-COMPOSIZIONE of this type holds a text of the user's own: blanks
// alone, or the example text left as it was, do not count. The text is trimmed before the
// comparison, so blanks around the example make no difference.
bool TStampaPreliminare::composizioneScritta() const
{
    TClientDataSet &variabili = fPraticaForm->ClientDataSetVARIABILI;
    if (!variabili.Active())
        return false;
    TClientDataSet cursore;
    cursore.CloneCursor(&variabili, true);
    for (cursore.First(); !cursore.Eof(); cursore.Next()) {
        const QString cTesto = cursore.FieldByName(QStringLiteral("TESTO"))->AsString().trimmed();
        if (cursore.FieldByName(QStringLiteral("TIPO"))->AsInteger() == nTipo &&
            cursore.FieldByName(QStringLiteral("NOME"))->AsString() ==
                QLatin1String("IMMOBILE-COMPOSIZIONE") &&
            !cTesto.isEmpty() && cTesto != EsempioComposizioneImmobile())
            return true;
    }
    return false;
}

// The names, among these four amounts, that occur in the text and are worth nothing. They are the
// names in figures: a clause that has the amount in words alone is not picked up.
QStringList TStampaPreliminare::clausoleSenzaImporto(const QString &cTesto)
{
    TPratica &pratica = *fPraticaForm;
    const TDataSet &dati = pratica.ClientDataSetDATI;
    const struct {
        Segnaposto segnaposto;
        // A function rather than a value, so that the instalments are added up just for a text
        // that names them.
        std::function<double()> importo;
    } clausole[] = {
        {SOMMA_A_GARANZIA,
         [&] { return dati.FieldByName(QStringLiteral("CAPARRAIMPORTO1"))->AsFloat(); }},
        {CAPARRA, [&] { return dati.FieldByName(QStringLiteral("CAPARRAIMPORTO2"))->AsFloat(); }},
        {ACCONTI_PROPOSTA, [&] { return TotaleAcconti(pratica, 1); }},
        {ACCONTI_PRELIMINARE, [&] { return TotaleAcconti(pratica, 2); }},
    };
    QStringList nulle;
    for (const auto &clausola : clausole) {
        const QString nome = QLatin1String(kNomi[size_t(clausola.segnaposto)]);
        // Rounded as it would be printed: 0.004 would come out as "0,00" and so counts as nothing.
        if (cTesto.contains(nome) && Arrotonda(2, clausola.importo()) == 0)
            nulle << nome;
    }
    return nulle;
}

// The names that can be used in a text for this type of contract: the fixed ones in their order of
// resolution, then the variables in theirs. With the variables closed the list stops at the fixed
// ones.
QStringList TStampaPreliminare::ElencoSegnaposto() const
{
    QStringList elenco;
    for (const char *nome : kNomi)
        elenco << QLatin1String(nome);
    TClientDataSet &variabili = fPraticaForm->ClientDataSetVARIABILI;
    if (!variabili.Active())
        return elenco;
    TClientDataSet cursore;
    cursore.CloneCursor(&variabili, true);
    cursore.SetIndexFieldNames(QStringLiteral("TIPO;ORDINE;IDUNICO"));
    for (cursore.First(); !cursore.Eof(); cursore.Next()) {
        const QString cNome = cursore.FieldByName(QStringLiteral("NOME"))->AsString();
        // The same two conditions as in sostituisciVariabili, so the list offers no variable that
        // would not be replaced.
        if (cursore.FieldByName(QStringLiteral("TIPO"))->AsInteger() == nTipo && !cNome.isEmpty())
            elenco << QLatin1Char('$') + cNome + QLatin1Char('$');
    }
    return elenco;
}

// False, with cResult empty, when the article is to be left out. That is decided before any number
// is taken, so the next article gets the number this one would have had and the numbering shows no
// gap.
bool TStampaPreliminare::SostituisciSegnaposto(const QString &cTesto, int &nArticolo,
                                               QString &cResult, bool lRTF)
{
    QString testo = cTesto;
    // Has to come before the passes: the clauses are found by their placeholders, which are gone
    // once resolved. In plain text nothing is left out.
    if (lRTF) {
        const QStringList senzaImporto = clausoleSenzaImporto(cTesto);
        // Tested first because SenzaClausoleVuote spares the opening paragraph, and an article
        // about that amount alone would otherwise print it as zero.
        if (ArticoloSuSegnaposto(cTesto, QLatin1String(kNomi[size_t(ARTICOLO)]), senzaImporto)) {
            cResult.clear();
            return false;
        }
        testo = SenzaClausoleVuote(testo, senzaImporto);
        const QString provenienza = QLatin1String(kNomi[size_t(ATTI_PROVENIENZA)]);
        // The name is looked for first, so the description of the deeds is not built for articles
        // without it.
        if (testo.contains(provenienza) && DescrizioneProvenienza(*fPraticaForm, true).isEmpty()) {
            testo = SenzaElencoVuoto(testo, provenienza);
            // An article that was the deeds' list alone.
            if (SoloApertura(testo, QStringLiteral("Art. $ARTICOLO$ - $TITOLO$."))) {
                cResult.clear();
                return false;
            }
        }
    }
    // For example, a variable whose text holds "$PREZZO-PATTUITO$" goes in at the first pass, the
    // price replaces it at the second, and the third changes nothing and ends the loop.
    for (int passaggio = 0; passaggio < kPassaggiMassimi; ++passaggio) {
        const QString copia = testo;
        for (int k = 0; k < kSegnaposto; ++k) {
            const QString nome = QLatin1String(kNomi[size_t(k)]);
            // The value is asked for once the name is found: asking for ARTICOLO when it is absent
            // would use up a number.
            const qsizetype posizione = testo.indexOf(nome);
            if (posizione < 0)
                continue;
            bool lSostituisci = true;
            const QString valore = valoreSegnaposto(k, nArticolo, lRTF, lSostituisci);
            // The text is left as it was, so a placeholder without a value does not keep the loop
            // going.
            if (!lSostituisci)
                continue;
            // One occurrence per pass, because each takes a number of its own: with the counter at
            // 4, two "$ARTICOLO$" in a text become 5 and then, at the next pass, 6. The other
            // placeholders have one value for all their occurrences.
            if (k == ARTICOLO)
                testo.replace(posizione, nome.size(), valore);
            else
                testo.replace(nome, valore);
        }
        testo = sostituisciVariabili(testo, lRTF);
        // Cleaned inside the loop, so that the comparison below is between texts in the same
        // state.
        if (lRTF)
            testo = PulisciCodiciRTF(testo);
        if (testo == copia)
            break;
    }
    // Also reached when the passes run out: the text is then handed over with whatever
    // placeholders it still holds, and the result is true.
    cResult = testo;
    return true;
}
