/*
 * Values the property shares of a practice and prints them as a PDF table grouped by transferee.
 * EseguiStampaQuote owns the form for one run; StampaRiepilogoQuote sets up the PDF, whose print
 * callback enters stampaRighe, and that fills the row table through PreparaQuote before printing
 * it. For each property PreparaQuote reloads the one-property share table with CaricaQuoteImmobile
 * and multiplies the value from valoreImmobile by the share. The row table is indexed by party
 * first, and the printing loop relies on that order to start a party's block. Filling it moves the
 * practice's own property cursor.
 */
#include "contracts/riepilogo_quote.h"

#include "base/database_error.h"
#include "calc/stampa_imposte_comune.h"
#include "calc/valore_catastale.h"
#include "common/clessidra.h"
#include "common/dataset_helpers.h"
#include "common/file_output.h"
#include "common/global_settings.h"
#include "common/maiuscole.h"
#include "common/messaggi.h"
#include "contracts/report_pratica.h"
#include "practice/document/pratica.h"
#include "practice/shares/quote.h"
#include "practice/texts/descrizione_immobili.h"
#include "practice/texts/scrittura_testi.h"

#include <QDir>

using namespace report;

namespace
{

// kCedenti and kAcquirenti are values of a party's TIPO, the other three of the practice's
// TIPOCONTRATTO, so the two constants equal to 2 belong to different fields.
constexpr int kCedenti = 1;
constexpr int kAcquirenti = 2;
constexpr int kDonazione = 3;
constexpr int kDivisione = 4;
constexpr int kConIva = 2;

// primaCasa is matched against the property's AGEVOLAZIONI and requisitiPrimaCasa against the
// share's AGEVOLAZIONE; the relief needs both texts, spelled exactly like this.
const QString primaCasa = QStringLiteral("PRIMA CASA");
const QString requisitiPrimaCasa = QStringLiteral("REQUISITI PER AGEVOLAZIONI PRIMA CASA");

// valoreImmobile has no test for Abitativo: it is what remains once the other three have returned.
enum class Tipologia { Abitativo, Strumentale, Terreno, Altro };

// The comparison is exact, so an empty text or one in another case falls to Altro, and its
// property is valued 0.
Tipologia tipologia(const QString &cTipologia)
{
    static const struct {
        const char *nome;
        Tipologia tipo;
    } tipologie[] = {
        {"IMMOBILE ABITATIVO", Tipologia::Abitativo},
        {"PERTINENZA DI IMMOBILE ABITATIVO", Tipologia::Abitativo},
        {"IMMOBILE ABITATIVO DI LUSSO", Tipologia::Abitativo},
        {"IMMOBILE STRUMENTALE", Tipologia::Strumentale},
        {"IMMOBILE STRUMENTALE (TUPINI O RISTRUTTURATO)", Tipologia::Strumentale},
        {"TERRENO AGRICOLO", Tipologia::Terreno},
        {"TERRENO EDIFICABILE", Tipologia::Terreno},
        {"ALTRI TERRENI", Tipologia::Terreno},
    };
    for (const auto &t : tipologie)
        if (cTipologia == QLatin1String(t.nome))
            return t.tipo;
    return Tipologia::Altro;
}

// The field's units are ten-thousandths: 12345600 becomes 1234.56.
double importo(const TDataSet &d, const char *campo)
{
    return double(fieldUnits(d, QLatin1String(campo))) / 10000.0;
}

QString testo(const TDataSet &d, const char *campo)
{
    return fieldText(d, QLatin1String(campo));
}

// The transferors by nature: natural persons and the others.
struct Cedenti {
    int nPersone = 0, nAltri = 0;
};

Cedenti contaCedenti(TPratica &pratica)
{
    // A donation counts as one natural person whatever parties are recorded, so an instrumental
    // property is not split there.
    if (testo(pratica.ClientDataSetDATI, "TIPOCONTRATTO").toInt() == kDonazione)
        return {1, 0};
    Cedenti cedenti;
    TClientDataSet soggetti;
    // Walking a clone leaves the practice's own party cursor where it is.
    soggetti.CloneCursor(&pratica.ClientDataSetSOGGETTI, true);
    for (soggetti.First(); !soggetti.Eof(); soggetti.Next()) {
        if (testo(soggetti, "TIPO").toInt() != kCedenti)
            continue;
        if (testo(soggetti, "NATURA") == QLatin1String("PERSONA FISICA"))
            ++cedenti.nPersone;
        else
            ++cedenti.nAltri;
    }
    return cedenti;
}

// The value of a share's property and, for an instrumental property sold
// by natural persons and others together, the natural persons' part, which
// gets a row of its own.
struct ValoreImmobile {
    double nValore = 0;
    // 0 means no second row; PreparaQuote adds one only for a value above 0.
    double nSecondaParte = 0;
};

// The order of the checks decides the value. Land and practices of kind kConIva take the declared
// value before the division test, so in a division land keeps its value while buildings get 0. The
// residential rules at the end are reached only by the kinds of practice left over, and a property
// of unknown typology is worth 0 in every kind.
ValoreImmobile valoreImmobile(const TDataSet &immobile, const TDataSet &quota, int nTipoContratto,
                              const Cedenti &cedenti)
{
    const QString cTipologia = testo(immobile, "TIPOLOGIA");
    const Tipologia tipo = tipologia(cTipologia);
    const double dichiarato = importo(immobile, "VALOREDICHIARATO");
    if (tipo == Tipologia::Altro || nTipoContratto < 1 || nTipoContratto > kDivisione)
        return {};
    if (tipo == Tipologia::Terreno || nTipoContratto == kConIva)
        return {dichiarato, 0};
    if (nTipoContratto == kDivisione)
        return {};
    if (tipo == Tipologia::Strumentale) {
        const int tutti = cedenti.nPersone + cedenti.nAltri;
        // Only one kind of transferor, or none at all: the whole value.
        if (cedenti.nPersone == 0 || cedenti.nAltri == 0 || tutti == 0)
            return {dichiarato, 0};
        // With 300000 declared, two natural persons and one other transferor, nValore is 100000
        // (the others' third) and nSecondaParte 200000.
        return {dichiarato * cedenti.nAltri / tutti, dichiarato * cedenti.nPersone / tutti};
    }
    if (immobile.FieldByName(QStringLiteral("USAVALOREDICHIARATO"))->AsBoolean())
        return {dichiarato, 0};
    // For a right other than full ownership the stored cadastral value is used; only full
    // ownership has its value worked out from the income and the share's right.
    if (testo(immobile, "DIRITTO") != DirittoPienaProprieta)
        return {importo(immobile, "VALORECATASTALE"), 0};
    const bool pertinenza = cTipologia == QLatin1String("PERTINENZA DI IMMOBILE ABITATIVO");
    // An appurtenance entered under "CT" is valued with the category "TERRENI" instead of its own
    // CATEGORIA.
    const QString categoria = pertinenza && testo(immobile, "CATASTO") == QLatin1String("CT")
                                  ? QStringLiteral("TERRENI")
                                  : testo(immobile, "CATEGORIA");
    // Luxury homes are left out here although tipologia counts them as residential.
    const bool lPrimaCasa = (cTipologia == QLatin1String("IMMOBILE ABITATIVO") || pertinenza) &&
                            testo(immobile, "AGEVOLAZIONI") == primaCasa &&
                            testo(quota, "AGEVOLAZIONE") == requisitiPrimaCasa;
    return {ValoreCatastaleQuota(categoria, testo(immobile, "DIVENDO").toDouble(),
                                 importo(immobile, "RENDITA"), testo(immobile, "DIVORE").toDouble(),
                                 testo(quota, "DIRITTO"), testo(immobile, "ETA").toInt(),
                                 lPrimaCasa),
            0};
}

// The table's key is the party alone and unique, so a caller must not add the same party twice for
// one property.
void aggiungiQuotaImmobile(TClientDataSet &q, int nIdSoggetto, int nDivendo, int nDivore,
                           const QString &cDiritto, const QString &cAgevolazione)
{
    q.Append();
    q.FieldByName(QStringLiteral("IDSOGGETTO"))->SetAsInteger(nIdSoggetto);
    q.FieldByName(QStringLiteral("DIVENDO"))->SetAsInteger(nDivendo);
    q.FieldByName(QStringLiteral("DIVORE"))->SetAsInteger(nDivore);
    q.FieldByName(QStringLiteral("DIRITTO"))->SetAsString(cDiritto);
    q.FieldByName(QStringLiteral("AGEVOLAZIONE"))->SetAsString(cAgevolazione);
    q.Post();
}

// The parties shown again as the window's party grid ranges them, however
// the report ends.
class SoggettiRiordinati
{
public:
    explicit SoggettiRiordinati(TPratica &pratica) : fPratica(pratica) {}
    // TagSOGGETTI counts from 0 and TIPO from 1, so tag 0 shows the parties of TIPO 1. A closed
    // table is left alone, as there is nothing to range.
    ~SoggettiRiordinati()
    {
        TClientDataSet &soggetti = fPratica.ClientDataSetSOGGETTI;
        if (soggetti.Active()) {
            const int tipo = fPratica.TagSOGGETTI + 1;
            soggetti.SetRange({tipo}, {tipo});
        }
    }
    SoggettiRiordinati(const SoggettiRiordinati &) = delete;
    SoggettiRiordinati &operator=(const SoggettiRiordinati &) = delete;

private:
    TPratica &fPratica;
};

// Lines that must still fit on the page for a party's block (name and
// headings) and for one row.
constexpr int kRigheSoggetto = 7;
constexpr int kRigheQuota = 2;

} // namespace

// Closing and clearing first lets the same two tables be defined again, so a second call starts
// from empty tables rather than adding to the old rows.
void CreaTabelleQuote(TClientDataSet &quoteImmobile, TClientDataSet &quote)
{
    quoteImmobile.Close();
    quoteImmobile.FieldDefs.Clear();
    quoteImmobile.FieldDefs.Add(QStringLiteral("IDSOGGETTO"), ftInteger);
    quoteImmobile.FieldDefs.Add(QStringLiteral("DIVENDO"), ftInteger);
    quoteImmobile.FieldDefs.Add(QStringLiteral("DIVORE"), ftInteger);
    quoteImmobile.FieldDefs.Add(QStringLiteral("DIRITTO"), ftWideString, 20);
    quoteImmobile.FieldDefs.Add(QStringLiteral("AGEVOLAZIONE"), ftWideString, 47);
    quoteImmobile.IndexDefs.Clear();
    quoteImmobile.IndexDefs.Add(QStringLiteral("PrimaryIndex"), QStringLiteral("IDSOGGETTO"),
                                ixPrimary | ixUnique);
    quoteImmobile.CreateDataSet();
    // FindKey in CaricaQuoteImmobile searches the active index, so this one has to be selected.
    quoteImmobile.SetIndexName(QStringLiteral("PrimaryIndex"));

    quote.Close();
    quote.FieldDefs.Clear();
    quote.FieldDefs.Add(QStringLiteral("IDSOGGETTO"), ftInteger);
    quote.FieldDefs.Add(QStringLiteral("IDIMMOBILE"), ftInteger);
    // The counter ends the primary key below, which is what allows two rows for the same party and
    // property when an instrumental value is split.
    quote.FieldDefs.Add(QStringLiteral("IDUNICO"), ftAutoInc);
    quote.FieldDefs.Add(QStringLiteral("DIVENDO"), ftInteger);
    quote.FieldDefs.Add(QStringLiteral("DIVORE"), ftInteger);
    quote.FieldDefs.Add(QStringLiteral("DIRITTO"), ftWideString, 20);
    quote.FieldDefs.Add(QStringLiteral("VALOREQUOTA"), ftBCD, 2);
    quote.FieldDefs.Add(QStringLiteral("AGEVOLAZIONI"), ftWideString, 40);
    quote.IndexDefs.Clear();
    quote.IndexDefs.Add(QStringLiteral("PrimaryIndex"),
                        QStringLiteral("IDSOGGETTO;IDIMMOBILE;IDUNICO"), ixPrimary | ixUnique);
    quote.CreateDataSet();
    quote.SetIndexName(QStringLiteral("PrimaryIndex"));
}

// Works on the property the practice's cursor stands on, so the caller positions
// ClientDataSetIMMOBILI first. The previous property's rows are dropped.
void CaricaQuoteImmobile(TPratica &pratica, TClientDataSet &quoteImmobile)
{
    quoteImmobile.EmptyDataSet();
    const TDataSet &immobile = pratica.ClientDataSetIMMOBILI;
    TClientDataSet soggetti;
    soggetti.CloneCursor(&pratica.ClientDataSetSOGGETTI, true);
    const QString cQuote = testo(immobile, "QUOTE");
    if (!cQuote.isEmpty()) {
        for (const RigaQuota &riga : LeggiQuote(cQuote)) {
            // Locate does more than test that the party exists: it leaves the clone on that party,
            // whose AGEVOLAZIONE is read just below.
            if (quoteImmobile.FindKey({riga.nIDSoggetto}) ||
                !soggetti.Locate(QStringLiteral("IDUNICO"), riga.nIDSoggetto))
                continue;
            aggiungiQuotaImmobile(quoteImmobile, riga.nIDSoggetto, riga.nDivendo, riga.nDivore,
                                  riga.cDiritto, testo(soggetti, "AGEVOLAZIONE"));
        }
        // A text that is not empty settles the matter even if none of its lines was usable; the
        // equal split is not tried then.
        return;
    }
    // The transferees are collected before a row is written because their number is the
    // denominator: three of them get 1/3 each. With none, the table stays empty.
    std::vector<std::pair<int, QString>> acquirenti;
    for (soggetti.First(); !soggetti.Eof(); soggetti.Next())
        if (testo(soggetti, "TIPO").toInt() == kAcquirenti)
            acquirenti.emplace_back(testo(soggetti, "IDUNICO").toInt(),
                                    testo(soggetti, "AGEVOLAZIONE"));
    for (const auto &[id, agevolazione] : acquirenti)
        aggiungiQuotaImmobile(quoteImmobile, id, 1, int(acquirenti.size()),
                              testo(immobile, "DIRITTO"), agevolazione);
}

void TStampaQuoteForm::PreparaQuote()
{
    CreaTabelleQuote(ClientDataSetQUOTEIMMOBILE, ClientDataSetQUOTE);
    const Cedenti cedenti = contaCedenti(fPraticaForm);
    const int nTipoContratto = testo(fPraticaForm.ClientDataSetDATI, "TIPOCONTRATTO").toInt();
    TClientDataSet &immobili = fPraticaForm.ClientDataSetIMMOBILI;
    TClientDataSet &q = ClientDataSetQUOTE;
    TClientDataSet &qi = ClientDataSetQUOTEIMMOBILE;
    // This walks the practice's dataset and not a clone, because CaricaQuoteImmobile reads the
    // current property from it.
    for (immobili.First(); !immobili.Eof(); immobili.Next()) {
        CaricaQuoteImmobile(fPraticaForm, qi);
        for (qi.First(); !qi.Eof(); qi.Next()) {
            const int divendo = testo(qi, "DIVENDO").toInt();
            const int divore = testo(qi, "DIVORE").toInt();
            // A party listed with a zero or negative numerator gets no row and so does not appear
            // in the report for this property.
            if (divendo <= 0)
                continue;
            const QString diritto = testo(qi, "DIRITTO");
            q.Append();
            q.FieldByName(QStringLiteral("IDIMMOBILE"))
                ->SetAsInteger(testo(immobili, "IDUNICO").toInt());
            q.FieldByName(QStringLiteral("IDSOGGETTO"))
                ->SetAsInteger(testo(qi, "IDSOGGETTO").toInt());
            q.FieldByName(QStringLiteral("DIVENDO"))->SetAsInteger(divendo);
            q.FieldByName(QStringLiteral("DIVORE"))->SetAsInteger(divore);
            q.FieldByName(QStringLiteral("AGEVOLAZIONI"))
                ->SetAsString(testo(immobili, "AGEVOLAZIONI"));
            // A share without a right of its own is shown as full ownership. The valuation below
            // still reads the share's text as it was loaded.
            q.FieldByName(QStringLiteral("DIRITTO"))
                ->SetAsString(diritto.isEmpty() ? DirittoPienaProprieta : diritto);
            const ValoreImmobile v = valoreImmobile(immobili, qi, nTipoContratto, cedenti);
            const double frazione = double(divendo) / divore;
            q.FieldByName(QStringLiteral("VALOREQUOTA"))->SetAsFloat(v.nValore * frazione);
            q.Post();
            // The second row repeats the first and differs in its value. For a half share of the
            // 100000 and 200000 parts the rows hold 50000 and 100000.
            if (v.nSecondaParte > 0 && CopiaDataSet(q)) {
                q.Edit();
                q.FieldByName(QStringLiteral("VALOREQUOTA"))
                    ->SetAsFloat(v.nSecondaParte * frazione);
                q.Post();
            }
        }
    }
    // Makes the added and edited rows the table's plain content, with no change log kept.
    q.MergeChangeLog();
}

void ImpostaTabulazioniQuote(TBaseReport &r, int nRiga)
{
    const int ombra = nRiga % 2 == 1 ? 5 : 0;
    r.ClearTabs();
    // The 90 is the sum of the other three widths, 20 + 45 + 25, so the first cell takes the rest
    // and the row fills the print area. Changing one width means changing this number too.
    r.SetTab(r.LeftMargin(), Justify::Left, AreaStampa(r) - 90, kMargineTab, BOXLINENONE, ombra);
    r.SetTab(NA, Justify::Left, 20, kMargineTab, BOXLINENONE, ombra);
    r.SetTab(NA, Justify::Left, 45, kMargineTab, BOXLINENONE, ombra);
    r.SetTab(NA, Justify::Right, 25, kMargineTab, BOXLINENONE, ombra);
}

namespace
{

void stampaRighe(TStampaQuoteForm &form, TBaseReport &r)
{
    TPratica &pratica = form.fPraticaForm;
    // PreparaQuote moves the property cursor, so both holders must exist before it runs.
    const ScorrimentoReport soggettiFermi(pratica.ClientDataSetSOGGETTI);
    const ScorrimentoReport immobiliFermi(pratica.ClientDataSetIMMOBILI);
    // Declared after the two holders and so destroyed before them: the range is set again first,
    // also when an exception leaves the function.
    const SoggettiRiordinati riordinati(pratica);
    form.PreparaQuote();

    TClientDataSet soggetti, immobili;
    soggetti.CloneCursor(&pratica.ClientDataSetSOGGETTI, true);
    immobili.CloneCursor(&pratica.ClientDataSetIMMOBILI, true);
    const TDataSet &dati = pratica.ClientDataSetDATI;
    // The municipality comes from the practice, not from the property, so one prefix serves all
    // rows.
    const QString comune = testo(dati, "COMUNE") + QStringLiteral(" (") + testo(dati, "PROVINCIA") +
                           QStringLiteral(") - ");
    TClientDataSet &q = form.ClientDataSetQUOTE;
    // 0 stands for no party printed yet, which keeps the first block from being preceded by blank
    // lines or a new page.
    int soggettoPrecedente = 0;
    int nRiga = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const int idSoggetto = testo(q, "IDSOGGETTO").toInt();
        const int idImmobile = testo(q, "IDIMMOBILE").toInt();
        // A coded shares text may name any existing party, transferors included, so rows of other
        // kinds are dropped here. Skipping comes before the change of party is noted, so a dropped
        // row never opens a block.
        if (!soggetti.Locate(QStringLiteral("IDUNICO"), idSoggetto) ||
            testo(soggetti, "TIPO").toInt() != kAcquirenti ||
            !immobili.Locate(QStringLiteral("IDUNICO"), idImmobile))
            continue;
        if (idSoggetto != soggettoPrecedente) {
            if (soggettoPrecedente != 0) {
                // With 8 lines left two blank lines separate the blocks; with 7 the next party
                // starts a new page.
                if (r.LinesLeft() > kRigheSoggetto) {
                    r.NewLine();
                    r.NewLine();
                } else {
                    r.NewPage();
                }
            }
            soggettoPrecedente = idSoggetto;
            r.SetBold(true);
            r.ClearTabs();
            r.SetTab(r.LeftMargin(), Justify::Center, AreaStampa(r), 0);
            r.PrintTab(Maiuscolo(
                (testo(soggetti, "COGNOME-RAGSOC") + u' ' + testo(soggetti, "NOME")).trimmed()));
            r.NewLine();
            r.NewLine();
            ImpostaTabulazioniQuote(r, 0);
            for (const char *intestazione :
                 {"Dati catastali immobile", "Quota", "Diritto", "Valore Quota"})
                r.PrintTab(QString::fromLatin1(intestazione));
            r.NewLine();
            r.NewLine();
            r.SetBold(false);
            // Shading restarts with each party: the first row is number 1 and therefore shaded.
            nRiga = 0;
        }
        r.KeepTogether(kRigheQuota);
        // The tabs are set again for each row because the shading is part of them.
        ImpostaTabulazioniQuote(r, ++nRiga);
        r.PrintTab(comune + DescrizioneCatastale(immobili, idImmobile, false, false));
        // The fraction is printed as stored, without reducing it: 2/4 stays 2/4.
        r.PrintTab(testo(q, "DIVENDO") + u'/' + testo(q, "DIVORE"));
        r.PrintTab(testo(q, "DIRITTO"));
        r.PrintTab(Importo(importo(q, "VALOREQUOTA")));
        r.NewLine();
    }
}

} // namespace

void TStampaQuoteForm::StampaRiepilogoQuote()
{
    Clessidra clessidra;
    const std::optional<QString> letta = RagioneSocialePerStampa();
    // Without a company name nothing is written and no message is shown from here.
    if (!letta)
        return;
    // The page callback holds this string by reference, so it must live until ScriviEApriReport
    // has returned.
    const QString cRagioneSociale = *letta;
    const QString file = VerificaRegistroDocumenti(
        QDir(TempPath).filePath(QStringLiteral("RIEPILOGO QUOTE")), QStringLiteral("PDF"), true);
    TRvSystem rv;
    rv.setup.orientation = Orientation::Landscape;
    rv.info = InformazioniReportPratica(QStringLiteral("Riepilogo quote trasferite"));
    rv.BeforePrint = [](TBaseReport &r) { r.SetFont(QStringLiteral("Arial"), 10); };
    rv.OnNewPage = [&cRagioneSociale](TBaseReport &r) {
        CorniceReportPratica(r, QStringLiteral("RIEPILOGO QUOTE TRASFERITE"), cRagioneSociale);
    };
    // The rows are computed inside the print callback. Because PreparaQuote rebuilds its tables,
    // running it again would not double them.
    rv.OnPrint = [this](TBaseReport &r) { stampaRighe(*this, r); };
    ScriviEApriReport(rv, file);
}

void EseguiStampaQuote(TPratica &pratica)
{
    TStampaQuoteForm form(pratica);
    try {
        form.StampaRiepilogoQuote();
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
}
