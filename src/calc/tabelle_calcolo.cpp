/*
 * Builds the tables the tax computation works on. The properties are walked on a cloned cursor and
 * grouped into deals by their shares text, with a filter per deal that finds its properties again;
 * the other functions prepare the work, summary and share rows and turn one shares text into rows.
 * Tables already open are emptied rather than recreated, so handlers set on their fields stay,
 * except the share rows, which are redefined on each call. EspandiQuote needs the open, indexed
 * table that CreaTabelleCalcolo leaves.
 */
#include "calc/tabelle_calcolo.h"

#include "calc/guardie_dataset.h"
#include "platform/data/client_dataset.h"
#include "practice/document/pratica.h"
#include "practice/fields/gestori_form.h"
#include "practice/shares/quote.h"

#include <QHash>

namespace
{

const QString kPrimaryIndex = QStringLiteral("PrimaryIndex");
constexpr TIndexOptions kPrimario = ixPrimary | ixUnique;
constexpr int kCessionari = 2;

// One column of a table: dimensione is the length of a text, the number of decimals of an ftBCD
// and 0 for types without a size.
struct Campo {
    const char *nome;
    TFieldType tipo;
    int dimensione;
};

// The array is taken by reference so that its length comes from its type. The old definitions go
// first, or a second call would add the same names twice.
template <size_t N> void definisci(TClientDataSet &dataSet, const Campo (&campi)[N])
{
    dataSet.FieldDefs.Clear();
    for (const Campo &c : campi)
        dataSet.FieldDefs.Add(QLatin1String(c.nome), c.tipo, c.dimensione);
}

const Campo kNegozi[] = {
    {"TIPO", ftInteger, 0},     {"IDUNICO", ftAutoInc, 0}, {"DESCRIZIONE", ftWideString, 150},
    {"IMPONIBILE", ftBCD, 2},   {"IVA", ftBCD, 2},         {"REGISTRO", ftBCD, 2},
    {"IPOTECARIA", ftBCD, 2},   {"CATASTALE", ftBCD, 2},   {"BOLLO", ftBCD, 2},
    {"TRASCRIZIONE", ftBCD, 2}, {"TOTALE", ftBCD, 2},      {"FILTROIMMOBILI", ftWideMemo, 0},
};

const Campo kQuote[] = {
    {"TIPOLOGIA", ftWideString, 50}, {"IDIMMOBILE", ftInteger, 0},
    {"IDSOGGETTO", ftInteger, 0},    {"DIVENDO", ftInteger, 0},
    {"DIVORE", ftInteger, 0},        {"IDUNICO", ftAutoInc, 0},
    {"IMPONIBILE", ftBCD, 2},        {"IVA", ftBCD, 2},
    {"REGISTRO", ftBCD, 2},          {"IPOTECARIA", ftBCD, 2},
    {"CATASTALE", ftBCD, 2},         {"AGEVOLAZIONI", ftWideString, 100},
    {"IVAPERC", ftBCD, 2},           {"REGISTROPERC", ftBCD, 2},
    {"IPOTECARIAPERC", ftBCD, 2},    {"CATASTALEPERC", ftBCD, 2},
};

const Campo kRiepilogo[] = {
    {"PADRE", ftInteger, 0},  {"IDUNICO", ftAutoInc, 0},    {"TIPOLOGIA", ftString, 100},
    {"IMPONIBILE", ftBCD, 2}, {"IDIMMOBILE", ftInteger, 0},
};

const Campo kQuoteImmobile[] = {
    {"IDSOGGETTO", ftInteger, 0},        {"DIVENDO", ftInteger, 0},     {"DIVORE", ftInteger, 0},
    {"AGEVOLAZIONE", ftWideString, 100}, {"DIRITTO", ftWideString, 25},
};

struct Indice {
    const char *nome;
    const char *campi;
    TIndexOptions opzioni;
};

void svuotaOCrea(TClientDataSet &dataSet, const auto &campi, std::initializer_list<Indice> indici)
{
    if (dataSet.Active()) {
        dataSet.EmptyDataSet();
        return;
    }
    definisci(dataSet, campi);
    dataSet.IndexDefs.Clear();
    for (const Indice &indice : indici)
        dataSet.IndexDefs.Add(QLatin1String(indice.nome), QLatin1String(indice.campi),
                              indice.opzioni);
    dataSet.CreateDataSet();
}

// Reads the current record of soggetto, so the caller positions it first. A second row for the
// same person would break the unique key of the share rows.
void aggiungiQuota(TClientDataSet &quoteImmobile, const TDataSet &soggetto, int nDivendo,
                   int nDivore, const QString &cDiritto)
{
    quoteImmobile.Append();
    quoteImmobile.FieldByName(QStringLiteral("IDSOGGETTO"))
        ->SetAsInteger(soggetto.FieldByName(QStringLiteral("IDUNICO"))->AsInteger());
    quoteImmobile.FieldByName(QStringLiteral("DIVENDO"))->SetAsInteger(nDivendo);
    quoteImmobile.FieldByName(QStringLiteral("DIVORE"))->SetAsInteger(nDivore);
    quoteImmobile.FieldByName(QStringLiteral("AGEVOLAZIONE"))
        ->SetAsString(soggetto.FieldByName(QStringLiteral("AGEVOLAZIONE"))->AsString());
    quoteImmobile.FieldByName(QStringLiteral("DIRITTO"))->SetAsString(cDiritto);
    quoteImmobile.Post();
}

} // namespace

void CursoreImmobili(TPratica &pratica, TClientDataSet &cursore)
{
    if (TDataSet &d = pratica.ClientDataSetIMMOBILI; d.State() == dsEdit || d.State() == dsInsert)
        d.Post();
    cursore.CloneCursor(&pratica.ClientDataSetIMMOBILI, false, true);
}

bool CreaNegozi(TPratica &pratica)
{
    TClientDataSet &negozi = pratica.ClientDataSetNEGOZI;
    TClientDataSet immobili;
    CursoreImmobili(pratica, immobili);
    ControlliDisattivati controlli(negozi);
    // Appending and locating deals below moves the current row; with the handler detached no
    // computation starts on a half-built list.
    AfterScrollStaccato staccato(negozi);
    bool lResult = true;
    try {
        if (negozi.Active()) {
            negozi.EmptyDataSet();
        } else {
            definisci(negozi, kNegozi);
            negozi.IndexDefs.Clear();
            negozi.IndexDefs.Add(kPrimaryIndex, QStringLiteral("TIPO;IDUNICO"), kPrimario);
            negozi.CreateDataSet();
            // The deals' list shows a tax not owed as 0,00, as its boxes do.
            ImpostaTestiImporti(negozi);
        }
        negozi.SetIndexName(kPrimaryIndex);

        // Shares texts met so far, compared without regard to case, with
        // their deal numbers.
        QHash<QString, int> testi;
        for (immobili.First(); !immobili.Eof(); immobili.Next()) {
            // The walk goes on after a property without typology, so the others still get their
            // deals.
            if (immobili.FieldByName(QStringLiteral("TIPOLOGIA"))->AsString().isEmpty()) {
                lResult = false;
                continue;
            }
            const QString chiave =
                immobili.FieldByName(QStringLiteral("QUOTE"))->AsString().toCaseFolded();
            // A missing key gives 0, which no deal uses since numbers start at 1. Texts X, Y, x in
            // this order give deals 1, 2, 1; properties with an empty text share one deal as well.
            int nNegozio = testi.value(chiave);
            if (nNegozio == 0) {
                nNegozio = int(testi.size()) + 1;
                testi.insert(chiave, nNegozio);
                negozi.Append();
            } else {
                // The current deal may be another one, so the right row is found before it is
                // edited.
                negozi.Locate(QStringLiteral("TIPO"), nNegozio);
                negozi.Edit();
            }
            negozi.FieldByName(QStringLiteral("TIPO"))->SetAsInteger(nNegozio);
            // Written again for each property, so the deal ends up with the QUOTETESTO of its last
            // one.
            negozi.FieldByName(QStringLiteral("DESCRIZIONE"))
                ->SetAsString(QStringLiteral("Negozio n. %1 - ").arg(nNegozio) +
                              immobili.FieldByName(QStringLiteral("QUOTETESTO"))->AsString());
            TField *filtro = negozi.FieldByName(QStringLiteral("FILTROIMMOBILI"));
            // Properties 3 and 7 give IDUNICO=3 OR IDUNICO=7.
            QString testoFiltro = filtro->AsString();
            if (!testoFiltro.isEmpty())
                testoFiltro += QStringLiteral(" OR ");
            filtro->SetAsString(testoFiltro + QStringLiteral("IDUNICO=") +
                                immobili.FieldByName(QStringLiteral("IDUNICO"))->AsString());
            negozi.Post();
        }
    } catch (...) {
        // The handler is still detached here, so this move starts no computation on incomplete
        // deals.
        if (negozi.Active())
            negozi.First();
        throw;
    }
    staccato.riattacca();
    negozi.First();
    return lResult;
}

void CreaTabelleCalcolo(TPratica &pratica, TClientDataSet &quoteImmobile)
{
    TClientDataSet &quote = pratica.ClientDataSetQUOTE;
    TClientDataSet &riepilogo = pratica.ClientDataSetRIEPILOGO;
    svuotaOCrea(quote, kQuote,
                {{"PrimaryIndex", "TIPOLOGIA;IDIMMOBILE;IDSOGGETTO;DIVORE;IDUNICO", kPrimario}});
    // Read before svuotaOCrea, which leaves the table open in either case.
    const bool nuovo = !riepilogo.Active();
    svuotaOCrea(riepilogo, kRiepilogo,
                {{"PrimaryIndex", "PADRE;IDUNICO", kPrimario},
                 {"ImmobileIndex", "IDIMMOBILE;IDUNICO", ixUnique}});
    if (nuovo)
        riepilogo.FieldByName(QStringLiteral("IMPONIBILE"))->OnGetText = TestoNumeroCampo;
    quote.SetIndexName(kPrimaryIndex);
    riepilogo.SetIndexName(kPrimaryIndex);

    quoteImmobile.Close();
    definisci(quoteImmobile, kQuoteImmobile);
    quoteImmobile.IndexDefs.Clear();
    // One row per person: EspandiQuote relies on this key for its FindKey test.
    quoteImmobile.IndexDefs.Add(kPrimaryIndex, QStringLiteral("IDSOGGETTO"), kPrimario);
    quoteImmobile.CreateDataSet();
    quoteImmobile.SetIndexName(kPrimaryIndex);
}

void EspandiQuote(TPratica &pratica, const TDataSet &immobili, TClientDataSet &quoteImmobile)
{
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    quoteImmobile.EmptyDataSet();
    // The range applies to the leading field of SOGGETTI's current index, which is not set here;
    // both the count and the Locate below stay inside it.
    soggetti.SetRange({kCessionari}, {kCessionari});
    const QString cQuote = immobili.FieldByName(QStringLiteral("QUOTE"))->AsString();
    if (cQuote.isEmpty()) {
        // With three transferees each gets 1/3 and no right is named; with none, no row is
        // written.
        const int nCessionari = soggetti.RecordCount();
        for (soggetti.First(); !soggetti.Eof(); soggetti.Next())
            aggiungiQuota(quoteImmobile, soggetti, 1, nCessionari, {});
        return;
    }
    for (const RigaQuota &riga : LeggiQuote(cQuote)) {
        // Locate is more than a test: it moves SOGGETTI to the person whose data aggiungiQuota
        // copies. A line naming somebody outside the range is skipped.
        if (quoteImmobile.FindKey({riga.nIDSoggetto}) ||
            !soggetti.Locate(QStringLiteral("IDUNICO"), riga.nIDSoggetto))
            continue;
        aggiungiQuota(quoteImmobile, soggetti, riga.nDivendo, riga.nDivore, riga.cDiritto);
    }
}
