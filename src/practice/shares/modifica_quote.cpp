#include "practice/shares/modifica_quote.h"

#include "common/messaggi.h"
#include "practice/shares/quote.h"

#include <QStringList>

namespace
{

constexpr int TipoAcquirente = 2;

// The sale's rows: one per transferee, in name order.
const CasoModificaQuote kCompravendita{
    {},
    {{"PrimaryIndex", "IDSOGGETTO", ixPrimary | ixUnique},
     {"SoggettoIndex", "SOGGETTO;IDUNICO", ixUnique}},
    [](TClientDataSet &quote) {
        std::vector<LineaQuota> linee;
        for (quote.First(); !quote.Eof(); quote.Next())
            linee.push_back({quote.GetBookmark(),
                             quote.FieldByName(QStringLiteral("IDSOGGETTO"))->AsInteger(),
                             quote.FieldByName(QStringLiteral("SOGGETTO"))->AsString(),
                             quote.FieldByName(QStringLiteral("DIVENDO"))->AsInteger(),
                             quote.FieldByName(QStringLiteral("DIVORE"))->AsInteger(),
                             quote.FieldByName(QStringLiteral("DIRITTO"))->AsString()});
        return linee;
    },
    true};

} // namespace

bool ModificaQuote::MostraDiritto() const
{
    return cDiritto == DirittoPienaProprieta;
}

void ModificaQuote::FormShow()
{
    Q_ASSERT(ClientDataSetSOGGETTI);
    TClientDataSet &soggetti = *ClientDataSetSOGGETTI;
    DefinisciQuote(ClientDataSetQUOTE, kCompravendita);
    TClientDataSet &quote = ClientDataSetQUOTE;

    soggetti.DisableControls();
    soggetti.SetRange({TipoAcquirente}, {TipoAcquirente});
    const int n = soggetti.RecordCount();
    for (soggetti.First(); !soggetti.Eof(); soggetti.Next()) {
        quote.Append();
        quote.FieldByName(QStringLiteral("IDSOGGETTO"))
            ->SetAsInteger(soggetti.FieldByName(QStringLiteral("IDUNICO"))->AsInteger());
        quote.FieldByName(QStringLiteral("SOGGETTO"))->SetAsString(NomeSoggettoQuote(soggetti));
        quote.FieldByName(QStringLiteral("DIVENDO"))->SetAsInteger(cQuote.isEmpty() ? 1 : 0);
        quote.FieldByName(QStringLiteral("DIVORE"))->SetAsInteger(cQuote.isEmpty() ? n : 1);
        quote.FieldByName(QStringLiteral("DIRITTO"))->SetAsString(QString());
        quote.Post();
    }
    for (const RigaQuota &riga : LeggiQuote(cQuote)) {
        if (!quote.FindKey({riga.nIDSoggetto}))
            continue;
        quote.Edit();
        quote.FieldByName(QStringLiteral("DIVENDO"))->SetAsInteger(riga.nDivendo);
        quote.FieldByName(QStringLiteral("DIVORE"))->SetAsInteger(riga.nDivore);
        if (riga.lDiritto)
            quote.FieldByName(QStringLiteral("DIRITTO"))->SetAsString(riga.cDiritto);
        quote.Post();
    }
    quote.SetIndexName(QStringLiteral("SoggettoIndex"));
    quote.First();
    soggetti.EnableControls();
}

bool ModificaQuote::cxButtonOKClick()
{
    return lResult =
               ConfermaQuote(ClientDataSetQUOTE, cDiritto, kCompravendita, cQuote, cQuoteTesto);
}

void DefinisciQuote(TClientDataSet &quote, const CasoModificaQuote &caso)
{
    quote.Close();
    quote.FieldDefs.Clear();
    quote.IndexDefs.Clear();
    quote.FieldDefs.Add(QStringLiteral("SOGGETTO"), ftWideString, 120);
    quote.FieldDefs.Add(QStringLiteral("IDUNICO"), ftAutoInc);
    quote.FieldDefs.Add(QStringLiteral("IDSOGGETTO"), ftInteger);
    quote.FieldDefs.Add(QStringLiteral("DIVORE"), ftInteger);
    quote.FieldDefs.Add(QStringLiteral("DIVENDO"), ftInteger);
    quote.FieldDefs.Add(QStringLiteral("DIRITTO"), ftWideString, 20);
    for (const CasoModificaQuote::Campo &campo : caso.campiPropri)
        quote.FieldDefs.Add(QLatin1String(campo.nome), campo.tipo);
    for (const CasoModificaQuote::Indice &indice : caso.indici)
        quote.IndexDefs.Add(QLatin1String(indice.nome), QLatin1String(indice.campi),
                            indice.opzioni);
    quote.CreateDataSet();
    quote.SetIndexName(QLatin1String(caso.indici.front().nome));
    LimitaFrazione(quote);
}

bool ConfermaQuote(TClientDataSet &quote, const QString &cDiritto, const CasoModificaQuote &caso,
                   QString &cQuote, QString &cQuoteTesto)
{
    if (quote.State() == dsEdit || quote.State() == dsInsert)
        quote.Post();
    cQuote.clear();
    cQuoteTesto.clear();
    TestiQuoteConfermate testi(cDiritto);
    const TBookmark posizione = quote.GetBookmark();
    quote.DisableControls();
    for (LineaQuota &l : caso.linee(quote)) {
        const QString corretto = DirittoQuota(l.cDiritto, cDiritto);
        const bool senzaQuota = caso.lNessunaQuotaSuUno && l.nDivendo == 0 && l.nDivore != 1;
        if (corretto != l.cDiritto || senzaQuota) {
            quote.GotoBookmark(l.posizione);
            quote.Edit();
            quote.FieldByName(QStringLiteral("DIRITTO"))->SetAsString(corretto);
            if (senzaQuota)
                quote.FieldByName(QStringLiteral("DIVORE"))->SetAsInteger(l.nDivore = 1);
            quote.Post();
        }
        testi.aggiungi(l.nIDSoggetto, l.cNome, l.nDivendo, l.nDivore, corretto);
    }
    if (quote.BookmarkValid(posizione))
        quote.GotoBookmark(posizione);
    quote.EnableControls();
    return testi.chiudi(cQuote, cQuoteTesto);
}
