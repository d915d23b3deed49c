/*
 * Flattens the practice's LOTTI tree into the rows of lottiStampa. CreaLottiStampa first has
 * definisci rebuild the empty data set, then walks the party nodes with one cloned cursor and the
 * children of each with another, collecting identities and descriptions as tab-separated lists. A
 * second pass turns each description list into a phrase, and only then does the data set change to
 * its DESCRIPTION order. The clones keep the filter, index and range used here off the practice's
 * own LOTTI cursor.
 */
#include "compose/lotti_stampa.h"

#include "common/dataset_helpers.h"
#include "platform/data/client_dataset.h"
#include "practice/document/pratica.h"
#include "practice/lots/lotti.h"

#include <QStringList>

namespace
{

void definisci(TClientDataSet &lottiStampa)
{
    lottiStampa.Close();
    lottiStampa.FieldDefs.Clear();
    lottiStampa.FieldDefs.Add(QStringLiteral("DESCRIZIONE"), ftWideString, 100);
    lottiStampa.FieldDefs.Add(QStringLiteral("IDUNICO"), ftAutoInc);
    lottiStampa.FieldDefs.Add(QStringLiteral("IDLOTTI"), ftWideMemo);
    lottiStampa.FieldDefs.Add(QStringLiteral("DESCRIZIONELOTTI"), ftWideMemo);
    lottiStampa.FieldDefs.Add(QStringLiteral("IDSOGGETTO"), ftInteger);
    lottiStampa.FieldDefs.Add(QStringLiteral("QUOTA"), ftBCD, 2);
    lottiStampa.FieldDefs.Add(QStringLiteral("VALORE"), ftBCD, 2);
    lottiStampa.IndexDefs.Clear();
    // Two rows may have the same DESCRIZIONE, so IDUNICO completes the key and keeps it unique.
    lottiStampa.IndexDefs.Add(QStringLiteral("PrimaryIndex"), QStringLiteral("DESCRIZIONE;IDUNICO"),
                              ixPrimary | ixUnique);
    lottiStampa.IndexDefs.Add(QStringLiteral("CodIndex"), QStringLiteral("IDUNICO"),
                              ixPrimary | ixUnique);
    lottiStampa.CreateDataSet();
    // Rows are filled in IDUNICO order because DESCRIZIONE is written only in the last pass.
    lottiStampa.SetIndexName(QStringLiteral("CodIndex"));
}

struct NodoSoggettoLotti {
    int nSoggetto;
    QVariant quota, valore;
};

// Leaves the new row unposted: the caller may fill more fields and must call Post.
void aggiungiRiga(TClientDataSet &lottiStampa, const NodoSoggettoLotti &nodo)
{
    lottiStampa.Append();
    lottiStampa.FieldByName(QStringLiteral("IDSOGGETTO"))->SetAsInteger(nodo.nSoggetto);
    lottiStampa.FieldByName(QStringLiteral("QUOTA"))->SetAsVariant(nodo.quota);
    lottiStampa.FieldByName(QStringLiteral("VALORE"))->SetAsVariant(nodo.valore);
}

void accoda(TField *campo, const QString &cPezzo)
{
    const QString cTesto = campo->AsString();
    // The first piece goes in without a tab, so the list never starts with a separator.
    campo->SetAsString(cTesto.isEmpty() ? cPezzo : cTesto + u'\t' + cPezzo);
}

} // namespace

QString UnisciDescrizioniLotti(const QString &cDescrizioniLotti)
{
    const QStringList pezzi = cDescrizioniLotti.split(u'\t');
    // An empty text or a single piece has nothing to join and comes back unchanged.
    if (pezzi.size() < 2)
        return cDescrizioniLotti;
    // For "A", "B", "C" the first two give "A, B", and " E " with the last piece makes "A, B E C".
    return pezzi.mid(0, pezzi.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" E ") +
           pezzi.last();
}

void CreaLottiStampa(TPratica &pratica, TClientDataSet &lottiStampa)
{
    definisci(lottiStampa);
    TClientDataSet &lotti = pratica.ClientDataSetLOTTI;
    DataSetAttivo(&lotti);

    TClientDataSet nodi;
    nodi.CloneCursor(&lotti, true);
    nodi.SetFilter(QStringLiteral("TIPO=0 OR TIPO=1"));
    nodi.SetFiltered(true);
    TClientDataSet figli;
    figli.CloneCursor(&lotti, true);
    // PADRE leads the index, so a range on one value selects the children of one node, in IDUNICO
    // order.
    figli.SetIndexFieldNames(QStringLiteral("PADRE;IDUNICO"));

    for (nodi.First(); !nodi.Eof(); nodi.Next()) {
        // The filter lets both types 0 and 1 through; only party nodes go on from here.
        if (nodi.FieldByName(QStringLiteral("TIPO"))->AsInteger() != NodoSoggetto)
            continue;
        const int nNodo = nodi.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
        const NodoSoggettoLotti nodo{nodi.FieldByName(QStringLiteral("IDTIPO"))->AsInteger(),
                                     nodi.FieldByName(QStringLiteral("QUOTA"))->AsVariant(),
                                     nodi.FieldByName(QStringLiteral("VALORE"))->AsVariant()};
        figli.SetRange({nNodo}, {nNodo});
        bool lHaLotti = false;
        for (figli.First(); !figli.Eof(); figli.Next()) {
            if (figli.FieldByName(QStringLiteral("TIPO"))->AsInteger() != NodoLotto)
                continue;
            lHaLotti = true;
            // A party found again under another node adds its lots to the existing row, whose
            // share and value stay those of the first node. Lots 12 and 15 under one node and 21
            // under a later one give IDLOTTI 12, 15, 21, separated by tabs.
            if (lottiStampa.Locate(QStringLiteral("IDSOGGETTO"), nodo.nSoggetto))
                lottiStampa.Edit();
            else
                aggiungiRiga(lottiStampa, nodo);
            accoda(lottiStampa.FieldByName(QStringLiteral("DESCRIZIONELOTTI")),
                   figli.FieldByName(QStringLiteral("DESCRIZIONEBASE"))->AsString());
            accoda(lottiStampa.FieldByName(QStringLiteral("IDLOTTI")),
                   figli.FieldByName(QStringLiteral("IDUNICO"))->AsString());
            // Posted for each lot, so that Locate finds the row at the next one.
            lottiStampa.Post();
        }
        figli.CancelRange();
        // A node without lots gets its own row with no Locate, so a party can have more than one
        // row.
        if (!lHaLotti) {
            aggiungiRiga(lottiStampa, nodo);
            lottiStampa.Post();
        }
    }

    // This pass must run under CodIndex: with DESCRIZIONE in the active key, each Post could move
    // the row and make the loop skip or repeat others.
    for (lottiStampa.First(); !lottiStampa.Eof(); lottiStampa.Next()) {
        lottiStampa.Edit();
        lottiStampa.FieldByName(QStringLiteral("DESCRIZIONE"))
            ->SetAsString(UnisciDescrizioniLotti(
                lottiStampa.FieldByName(QStringLiteral("DESCRIZIONELOTTI"))->AsString()));
        lottiStampa.Post();
    }
    lottiStampa.SetIndexName(QStringLiteral("PrimaryIndex"));
    lottiStampa.MergeChangeLog();
    lottiStampa.First();
}
