/*
 * Loads one row per transferee, lays the fractions of the coded text over them and, on
 * confirmation, turns the rows back into coded and readable text. FormShow must run before
 * cxButtonOKClick because it creates the data set. cQuote is both input and output, so a
 * confirmation replaces the text that the next load would start from.
 */
#include "practice/shares/modifica_quote.h"

#include "common/messaggi.h"
#include "practice/shares/quote.h"

#include <QStringList>

namespace
{

// Recreates the data set from scratch, so a repeated load keeps no earlier rows or duplicate
// definitions.
void definisciQuote(TClientDataSet &quote)
{
    quote.Close();
    quote.FieldDefs.Clear();
    quote.IndexDefs.Clear();
    quote.FieldDefs.Add(QStringLiteral("IDSOGGETTO"), ftInteger);
    quote.FieldDefs.Add(QStringLiteral("SOGGETTO"), ftWideString, 120);
    quote.FieldDefs.Add(QStringLiteral("IDUNICO"), ftAutoInc);
    quote.FieldDefs.Add(QStringLiteral("DIVORE"), ftInteger);
    quote.FieldDefs.Add(QStringLiteral("DIVENDO"), ftInteger);
    quote.FieldDefs.Add(QStringLiteral("DIRITTO"), ftWideString, 20);
    quote.IndexDefs.Add(QStringLiteral("PrimaryIndex"), QStringLiteral("IDSOGGETTO"),
                        ixPrimary | ixUnique);
    // IDUNICO completes the key, so two transferees with the same name do not break uniqueness.
    quote.IndexDefs.Add(QStringLiteral("SoggettoIndex"), QStringLiteral("SOGGETTO;IDUNICO"),
                        ixUnique);
    quote.CreateDataSet();
    LimitaFrazione(quote);
}

// Serves as both bounds of the range. No index is chosen here for the parties, so their active one
// must start with the party type.
constexpr int TipoAcquirente = 2;

} // namespace

bool ModificaQuote::MostraDiritto() const
{
    return cDiritto == DirittoPienaProprieta;
}

void ModificaQuote::FormShow()
{
    Q_ASSERT(ClientDataSetSOGGETTI);
    TClientDataSet &soggetti = *ClientDataSetSOGGETTI;
    definisciQuote(ClientDataSetQUOTE);
    TClientDataSet &quote = ClientDataSetQUOTE;
    quote.SetIndexName(QStringLiteral("PrimaryIndex"));

    soggetti.DisableControls();
    soggetti.SetRange({TipoAcquirente}, {TipoAcquirente});
    // Counted after the range is set, so it is the number of transferees.
    const int n = soggetti.RecordCount();
    for (soggetti.First(); !soggetti.Eof(); soggetti.Next()) {
        quote.Append();
        quote.FieldByName(QStringLiteral("IDSOGGETTO"))
            ->SetAsInteger(soggetti.FieldByName(QStringLiteral("IDUNICO"))->AsInteger());
        quote.FieldByName(QStringLiteral("SOGGETTO"))->SetAsString(NomeSoggettoQuote(soggetti));
        // Without coded text everyone gets an equal share: three transferees give 1/3 each. With
        // it, everyone starts at 0/1, so a transferee the text leaves out has no share.
        quote.FieldByName(QStringLiteral("DIVENDO"))->SetAsInteger(cQuote.isEmpty() ? 1 : 0);
        quote.FieldByName(QStringLiteral("DIVORE"))->SetAsInteger(cQuote.isEmpty() ? n : 1);
        quote.FieldByName(QStringLiteral("DIRITTO"))->SetAsString(QString());
        quote.Post();
    }
    // FindKey looks up IDSOGGETTO, so PrimaryIndex must still be active. Parties in the text that
    // are no longer transferees are skipped.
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
    TClientDataSet &quote = ClientDataSetQUOTE;
    // Posts a row still being edited, so its values count in the walk below.
    if (quote.State() == dsEdit || quote.State() == dsInsert)
        quote.Post();
    cQuote.clear();
    cQuoteTesto.clear();
    TestiQuoteConfermate testi(cDiritto);
    const TBookmark posizione = quote.GetBookmark();
    quote.DisableControls();
    for (quote.First(); !quote.Eof(); quote.Next()) {
        TField *divendo = quote.FieldByName(QStringLiteral("DIVENDO"));
        TField *divore = quote.FieldByName(QStringLiteral("DIVORE"));
        TField *diritto = quote.FieldByName(QStringLiteral("DIRITTO"));
        const QString corretto = DirittoQuota(diritto->AsString(), cDiritto);
        // A zero share is written one way: 0/4 becomes 0/1, while 0/1 and 3/4 stay as they are.
        const bool senzaQuota = divendo->AsInteger() == 0 && divore->AsInteger() != 1;
        // The fields changed here are not in the key of SoggettoIndex, so posting does not move
        // the row during the walk.
        if (corretto != diritto->AsString() || senzaQuota) {
            quote.Edit();
            diritto->SetAsString(corretto);
            if (senzaQuota)
                divore->SetAsInteger(1);
            quote.Post();
        }
        // Read after the correction, so a former 0/4 is passed on as 0/1.
        const int n = divendo->AsInteger();
        const int d = divore->AsInteger();
        testi.aggiungi(quote.FieldByName(QStringLiteral("IDSOGGETTO"))->AsInteger(),
                       quote.FieldByName(QStringLiteral("SOGGETTO"))->AsString(), n, d, corretto);
    }
    if (quote.BookmarkValid(posizione))
        quote.GotoBookmark(posizione);
    quote.EnableControls();

    return lResult = testi.chiudi(cQuote, cQuoteTesto);
}
