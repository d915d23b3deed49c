/*
 * Keeps the shares of a division as a two-level tree in one data set. Co-owner nodes have PADRE 0
 * and a positive IDSOGGETTO; their share lines hold the node's IDUNICO in PADRE and the party
 * number negated. Carica builds the rows from the coded text or as equal shares, and Appendi and
 * Elimina change them. Confirmation and print text both read them through lineeInOrdine. The free
 * functions at the end do the same work without a window.
 */
#include "practice/shares/modifica_quote_divisione.h"

#include "common/messaggi.h"
#include "platform/system/clock.h"
#include "practice/shares/quote.h"

#include <QDate>
#include <QStringList>

#include <cstdlib>
#include <map>

namespace
{

constexpr int TipoComproprietario = 1;

struct Comproprietario {
    int nID;
    QString cNome;
    QDate dNascita;
};

// One row of the tree as the confirmation and the prints read it.
struct Linea {
    // Lets the confirmation return to the row to correct it.
    TBookmark posizione;
    int nPadre;
    int nIDSoggetto; // without sign
    QString cNome;
    int nDivendo;
    int nDivore;
    QString cDiritto;
};

// Age in completed years on `oggi`.
int EtaCompiuta(const QDate &nascita, const QDate &oggi)
{
    // Born 20 June 1950, on 19 June 2024: 74 by years alone, less one because the birthday is
    // still to come, so 73. On 20 June it is 74.
    int eta = oggi.year() - nascita.year();
    if (oggi.month() < nascita.month() ||
        (oggi.month() == nascita.month() && oggi.day() < nascita.day()))
        --eta;
    return eta;
}

// Copies the co-owners out, so the caller can work without moving through the parties again.
// Leaves the parties ranged to the co-owners; their active index must start with the party type.
std::vector<Comproprietario> comproprietari(TClientDataSet &soggetti)
{
    std::vector<Comproprietario> elenco;
    soggetti.SetRange({TipoComproprietario}, {TipoComproprietario});
    for (soggetti.First(); !soggetti.Eof(); soggetti.Next()) {
        elenco.push_back({soggetti.FieldByName(QStringLiteral("IDUNICO"))->AsInteger(),
                          NomeSoggettoQuote(soggetti),
                          soggetti.FieldByName(QStringLiteral("DDINAS"))->AsDate()});
    }
    return elenco;
}

// Takes the party number without sign and stores it negated, which tells a line from its
// co-owner's node: party 7 has 7 on the node and -7 on its lines.
void appendiLinea(TClientDataSet &quote, int nPadre, const QString &cNome, int nIDSoggetto,
                  int nDivendo, int nDivore, const QString &cDiritto, const QDate &dNascita)
{
    quote.Append();
    quote.FieldByName(QStringLiteral("PADRE"))->SetAsInteger(nPadre);
    quote.FieldByName(QStringLiteral("SOGGETTO"))->SetAsString(cNome);
    quote.FieldByName(QStringLiteral("IDSOGGETTO"))->SetAsInteger(-nIDSoggetto);
    quote.FieldByName(QStringLiteral("DIVENDO"))->SetAsInteger(nDivendo);
    quote.FieldByName(QStringLiteral("DIVORE"))->SetAsInteger(nDivore);
    quote.FieldByName(QStringLiteral("DIRITTO"))->SetAsString(cDiritto);
    // The age is that of the day of loading and is filled in just for usufruct with a known birth
    // date; otherwise ETA is left unset.
    if (cDiritto == DirittoUsufrutto && dNascita.isValid())
        quote.FieldByName(QStringLiteral("ETA"))
            ->SetAsInteger(EtaCompiuta(dNascita, platform::Clock::today()));
    quote.Post();
}

// The share lines in the tree's order: co-owner by co-owner as the nodes
// are listed, each co-owner's lines in index order.
std::vector<Linea> lineeInOrdine(TClientDataSet &quote)
{
    // PrimaryIndex sorts nodes by name but lines by node number. If B was loaded as node 1 and A
    // as node 2, the index gives B's lines first; going through this list puts A's first, as the
    // tree does.
    std::vector<int> nodi;
    std::map<int, std::vector<Linea>> figli;
    for (quote.First(); !quote.Eof(); quote.Next()) {
        const int padre = quote.FieldByName(QStringLiteral("PADRE"))->AsInteger();
        // Rows loaded without nodes also have PADRE 0, so they count as nodes here and yield no
        // lines.
        if (padre <= 0) {
            nodi.push_back(quote.FieldByName(QStringLiteral("IDUNICO"))->AsInteger());
            continue;
        }
        // Values are copied, so callers can edit rows while going through the result. The cursor
        // ends past the last row.
        figli[padre].push_back(
            {quote.GetBookmark(), padre,
             std::abs(quote.FieldByName(QStringLiteral("IDSOGGETTO"))->AsInteger()),
             quote.FieldByName(QStringLiteral("SOGGETTO"))->AsString(),
             quote.FieldByName(QStringLiteral("DIVENDO"))->AsInteger(),
             quote.FieldByName(QStringLiteral("DIVORE"))->AsInteger(),
             quote.FieldByName(QStringLiteral("DIRITTO"))->AsString()});
    }
    std::vector<Linea> linee;
    for (int nodo : nodi) {
        auto it = figli.find(nodo);
        if (it != figli.end())
            linee.insert(linee.end(), it->second.begin(), it->second.end());
    }
    return linee;
}

} // namespace

// Closes and recreates the data set, so rows already in it are lost.
void DefinisciQuoteDivisione(TClientDataSet &quote)
{
    quote.Close();
    quote.FieldDefs.Clear();
    quote.IndexDefs.Clear();
    quote.FieldDefs.Add(QStringLiteral("PADRE"), ftInteger);
    quote.FieldDefs.Add(QStringLiteral("SOGGETTO"), ftWideString, 120);
    quote.FieldDefs.Add(QStringLiteral("IDUNICO"), ftAutoInc);
    quote.FieldDefs.Add(QStringLiteral("IDSOGGETTO"), ftInteger);
    quote.FieldDefs.Add(QStringLiteral("DIVORE"), ftInteger);
    quote.FieldDefs.Add(QStringLiteral("DIVENDO"), ftInteger);
    quote.FieldDefs.Add(QStringLiteral("DIRITTO"), ftWideString, 20);
    quote.FieldDefs.Add(QStringLiteral("ETA"), ftInteger);
    // IDUNICO ends both keys because one co-owner can have several lines, even with the same
    // right.
    quote.IndexDefs.Add(QStringLiteral("PrimaryIndex"), QStringLiteral("PADRE;SOGGETTO;IDUNICO"),
                        ixPrimary | ixUnique);
    quote.IndexDefs.Add(QStringLiteral("DirittoIndex"), QStringLiteral("DIRITTO;ETA;IDUNICO"),
                        ixUnique);
    quote.CreateDataSet();
    quote.SetIndexName(QStringLiteral("PrimaryIndex"));
    LimitaFrazione(quote);
}

// Works in two modes: with nIDSoggetto 0 it builds nodes with lines beneath them, otherwise a flat
// list of lines. The number is just compared with 0 here; it does not filter the rows.
void ModificaQuoteDivisione::Carica(TClientDataSet &quote)
{
    Q_ASSERT(ClientDataSetSOGGETTI);
    TClientDataSet &soggetti = *ClientDataSetSOGGETTI;
    soggetti.DisableControls();
    const std::vector<Comproprietario> elenco = comproprietari(soggetti);
    soggetti.EnableControls();

    DefinisciQuoteDivisione(quote);
    quote.DisableControls();
    const bool nodi = nIDSoggetto == 0;
    // The pointers refer to elements of elenco, which must not change while this map is in use.
    std::map<int, std::pair<int, const Comproprietario *>> nodoDi; // party: node, co-owner
    for (const Comproprietario &c : elenco) {
        int nodo = 0;
        if (nodi) {
            quote.Append();
            quote.FieldByName(QStringLiteral("PADRE"))->SetAsInteger(0);
            quote.FieldByName(QStringLiteral("SOGGETTO"))->SetAsString(c.cNome);
            quote.FieldByName(QStringLiteral("IDSOGGETTO"))->SetAsInteger(c.nID);
            quote.Post();
            // Read from the posted row, since the lines need this generated number as their PADRE.
            nodo = quote.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
        }
        nodoDi[c.nID] = {nodo, &c};
    }
    // No coded text means equal shares in full ownership: four co-owners get 1/4 each. With no
    // co-owners the loop adds nothing.
    if (cQuote.isEmpty()) {
        const int n = int(elenco.size());
        for (const Comproprietario &c : elenco)
            appendiLinea(quote, nodoDi[c.nID].first, nodi ? c.cNome : QString(), c.nID, 1, n,
                         DirittoPienaProprieta, c.dNascita);
    } else {
        for (const RigaQuota &riga : LeggiQuote(cQuote)) {
            const auto it = nodoDi.find(riga.nIDSoggetto);
            // In the tree a share of an unknown party has no node to hang from and is dropped. In
            // the flat list it is kept, without a birth date and so without an age.
            if (nodi && it == nodoDi.end())
                continue;
            const Comproprietario *c = it == nodoDi.end() ? nullptr : it->second.second;
            // c can be null in the flat list alone, so c->cNome is read just when nodi is true.
            appendiLinea(quote, nodi ? it->second.first : 0, nodi ? c->cNome : QString(),
                         riga.nIDSoggetto, riga.nDivendo, riga.nDivore, riga.cDiritto,
                         c ? c->dNascita : QDate());
        }
    }
    quote.First();
    quote.EnableControls();
}

// Also false on a closed or empty data set, so Elimina needs no check of its own.
bool ModificaQuoteDivisione::LineaSelezionata()
{
    TClientDataSet &quote = ClientDataSetQUOTE;
    return quote.Active() && !quote.IsEmpty() &&
           quote.FieldByName(QStringLiteral("PADRE"))->AsInteger() > 0;
}

// Adds a line beside the selected line, or beneath the selected node, for the same co-owner. It
// starts at 0/1, so it carries no share until a fraction is entered.
void ModificaQuoteDivisione::Appendi()
{
    TClientDataSet &quote = ClientDataSetQUOTE;
    if (!quote.Active() || quote.IsEmpty())
        return;
    const bool linea = LineaSelezionata();
    const int padre = linea ? quote.FieldByName(QStringLiteral("PADRE"))->AsInteger()
                            : quote.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
    // The current row may be a node or a line, so the sign is removed before appendiLinea negates
    // the number again.
    appendiLinea(quote, padre, quote.FieldByName(QStringLiteral("SOGGETTO"))->AsString(),
                 std::abs(quote.FieldByName(QStringLiteral("IDSOGGETTO"))->AsInteger()), 0, 1,
                 DirittoPienaProprieta, QDate());
}

// Nodes cannot be deleted: each co-owner stays in the tree even with no lines left.
void ModificaQuoteDivisione::Elimina()
{
    if (!LineaSelezionata())
        return;
    if (DomandaSiNo(QStringLiteral("Eliminare il record selezionato?"), platform::Button::No))
        ClientDataSetQUOTE.Delete();
}

bool ModificaQuoteDivisione::cxButtonOKClick()
{
    TClientDataSet &quote = ClientDataSetQUOTE;
    if (quote.State() == dsEdit || quote.State() == dsInsert)
        quote.Post();
    cQuote.clear();
    cQuoteTesto.clear();
    TestiQuoteConfermate testi(cDiritto);
    // Taken before lineeInOrdine, which moves the cursor.
    const TBookmark posizione = quote.GetBookmark();
    quote.DisableControls();
    // The list is built once, before the loop, so posting a corrected right cannot disturb the
    // order. Only the right is corrected; the fraction is passed on as it stands in the row.
    for (const Linea &l : lineeInOrdine(quote)) {
        const QString corretto = DirittoQuota(l.cDiritto, cDiritto);
        if (corretto != l.cDiritto) {
            quote.GotoBookmark(l.posizione);
            quote.Edit();
            quote.FieldByName(QStringLiteral("DIRITTO"))->SetAsString(corretto);
            quote.Post();
        }
        testi.aggiungi(l.nIDSoggetto, l.cNome, l.nDivendo, l.nDivore, corretto);
    }
    if (quote.BookmarkValid(posizione))
        quote.GotoBookmark(posizione);
    quote.EnableControls();

    return lResult = testi.chiudi(cQuote, cQuoteTesto);
}

// Writes one paragraph per co-owner. Lines of 1/2 and 1/4 for A give "- A: 1/2, 1/4;", with the
// ending from FineDiritto after each fraction.
QString ModificaQuoteDivisione::TestoStampa()
{
    QStringList paragrafi;
    QString paragrafo;
    int padre = -1;
    for (const Linea &l : lineeInOrdine(ClientDataSetQUOTE)) {
        // A new parent closes the previous paragraph. This relies on lineeInOrdine keeping each
        // co-owner's lines together. Node numbers are above 0, so -1 makes the first line start a
        // paragraph.
        if (l.nPadre != padre) {
            if (!paragrafo.isEmpty())
                paragrafi << paragrafo + QLatin1Char(';');
            paragrafo.clear();
            padre = l.nPadre;
        }
        // A co-owner whose lines all have no share leaves the paragraph empty and does not appear
        // in the text.
        if (l.nDivendo <= 0)
            continue;
        paragrafo += paragrafo.isEmpty() ? QStringLiteral("- ") + l.cNome + QStringLiteral(": ")
                                         : QStringLiteral(", ");
        paragrafo +=
            QStringLiteral("%1/%2").arg(l.nDivendo).arg(l.nDivore) + FineDiritto(l.cDiritto);
    }
    // The last co-owner has no successor to close the paragraph in the loop.
    if (!paragrafo.isEmpty())
        paragrafi << paragrafo + QLatin1Char(';');
    return paragrafi.join(QStringLiteral("\r\n"));
}

// Uses a temporary editor, so the caller's coded text stays unchanged, but the range on the
// parties is changed.
void TestoQuote(TClientDataSet &soggetti, const QString &cQuote, QString &cTesto)
{
    ModificaQuoteDivisione editor;
    editor.ClientDataSetSOGGETTI = &soggetti;
    editor.cQuote = cQuote;
    editor.FormShow();
    cTesto = editor.cResult = editor.TestoStampa();
}

// Fills the caller's data set instead of the editor's own and returns false when no row results.
// Empty coded text still gives equal shares if there are co-owners.
bool CaricaQuote(TClientDataSet &quote, TClientDataSet &soggetti, int nIDSoggetto,
                 const QString &cQuote)
{
    ModificaQuoteDivisione editor;
    editor.ClientDataSetSOGGETTI = &soggetti;
    // The rows have no nodes whatever party is given.
    editor.nIDSoggetto = nIDSoggetto == 0 ? -1 : nIDSoggetto;
    editor.cQuote = cQuote;
    editor.Carica(quote);
    return !quote.IsEmpty();
}
