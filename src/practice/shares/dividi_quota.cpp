/*
 * Keeps the shares of a division as rows of an in-memory dataset and checks that they make a
 * whole. It starts with one row of 1/1; rows are added as 0/1 and renumbered after a delete, so
 * the descriptions run from 1 without gaps. OK sums the rows and only then hands the usable ones
 * to the caller's two lists.
 */
#include "practice/shares/dividi_quota.h"

#include "common/messaggi.h"
#include "practice/shares/quote.h"

namespace
{

QString descrizione(int n)
{
    return QStringLiteral("Quota n. %1").arg(n);
}

// The descriptions are the dialog's own: it writes them also while the grid
// shows them read-only.
void scriviDescrizione(TClientDataSet &quote, int n)
{
    TField *campo = quote.FieldByName(QStringLiteral("DESCRIZIONE"));
    const bool readOnly = campo->ReadOnly;
    campo->ReadOnly = false;
    campo->SetAsString(descrizione(n));
    campo->ReadOnly = readOnly;
}

void appendiQuota(TClientDataSet &quote, int nDivendo, int nDivore)
{
    // Counted before Append, so the new row isn't in the count: with two rows stored it becomes
    // number 3.
    const int n = quote.RecordCount() + 1;
    quote.Append();
    scriviDescrizione(quote, n);
    quote.FieldByName(QStringLiteral("DIVENDO"))->SetAsInteger(nDivendo);
    quote.FieldByName(QStringLiteral("DIVORE"))->SetAsInteger(nDivore);
    quote.Post();
}

} // namespace

DividiQuota::DividiQuota()
{
    TClientDataSet &quote = ClientDataSetQUOTEDIVISIONE;
    quote.FieldDefs.Add(QStringLiteral("DESCRIZIONE"), ftWideString, 15);
    quote.FieldDefs.Add(QStringLiteral("DIVENDO"), ftInteger);
    quote.FieldDefs.Add(QStringLiteral("DIVORE"), ftInteger);
    quote.CreateDataSet();
    LimitaFrazione(quote);
    appendiQuota(quote, 1, 1);
}

void DividiQuota::Appendi()
{
    appendiQuota(ClientDataSetQUOTEDIVISIONE, 0, 1);
}

void DividiQuota::Elimina()
{
    TClientDataSet &quote = ClientDataSetQUOTEDIVISIONE;
    if (quote.State() == dsEdit || quote.State() == dsInsert)
        quote.Post();
    if (quote.RecordCount() < 2) {
        Messaggio(QStringLiteral("Impossibile eliminare la quota selezionata"));
        return;
    }
    const QString cDescrizione = quote.FieldByName(QStringLiteral("DESCRIZIONE"))->AsString();
    if (!DomandaSiNo(QStringLiteral("Eliminare la ") + cDescrizione.toLower() + QLatin1Char('?'),
                     platform::Button::No))
        return;
    quote.Delete();
    // Taken after the delete, so it marks the row that is current now; the renumbering walks the
    // whole dataset and the cursor is then put back there.
    const TBookmark posizione = quote.GetBookmark();
    quote.DisableControls();
    int n = 0;
    for (quote.First(); !quote.Eof(); quote.Next()) {
        quote.Edit();
        scriviDescrizione(quote, ++n);
        quote.Post();
    }
    if (quote.BookmarkValid(posizione))
        quote.GotoBookmark(posizione);
    quote.EnableControls();
}

bool DividiQuota::cxButtonOKClick()
{
    TClientDataSet &quote = ClientDataSetQUOTEDIVISIONE;
    if (quote.State() == dsEdit || quote.State() == dsInsert)
        quote.Post();
    if (quote.RecordCount() < 2) {
        Messaggio(QStringLiteral("E' necessario inserire almeno due quote"));
        return lResult = false;
    }
    SommaQuote somma;
    QStringList divendi, divori;
    for (quote.First(); !quote.Eof(); quote.Next()) {
        const int n = quote.FieldByName(QStringLiteral("DIVENDO"))->AsInteger();
        const int d = quote.FieldByName(QStringLiteral("DIVORE"))->AsInteger();
        somma.aggiungi(n, d);
        // Every row goes into the sum, but only proper fractions go into the lists: 1/2, 1/2 and
        // 0/1 add up to 1 and yield two shares, while 1/1 with 0/1 adds up to 1 and yields none,
        // so it is refused below.
        if (n > 0 && d > 1 && n < d) {
            divendi << QString::number(n);
            divori << QString::number(d);
        }
    }
    quote.First();
    if (somma.arrotondata() != 1) {
        Messaggio(TestoQuoteNonIntere({somma.testo()}));
        return lResult = false;
    }
    if (divendi.size() < 2) {
        Messaggio(QStringLiteral("E' necessario inserire almeno due quote valide"));
        return lResult = false;
    }
    // Reached only when the checks have passed, so a refused OK leaves the caller's lists as they
    // were.
    if (slDivendo)
        *slDivendo = divendi;
    if (slDivore)
        *slDivore = divori;
    return lResult = true;
}
