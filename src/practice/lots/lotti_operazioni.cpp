// Moving, merging, assigning, removing and renaming the nodes of the lots
// tree, and the complete reset.

#include "common/conversioni.h"
#include "common/messaggi.h"
#include "practice/document/pratica.h"
#include "practice/lots/lotti.h"
#include "practice/lots/lotti_albero.h"
#include "practice/texts/descrizione_immobili.h"

#include <numeric>

namespace
{

// How many nodes hang under the node, at any depth.
int discendenti(TabellaLotti &albero, int id)
{
    int n = 0;
    for (int figlio : albero.figli(id))
        n += 1 + discendenti(albero, figlio);
    return n;
}

// The property node of the portion's property inside the lot: the one there,
// or a copy of any other made there; 0 when the property has no node.
int nodoImmobileNelLotto(TabellaLotti &albero, const NodoAlbero &porzione, int lotto)
{
    if (const int n = albero.nodoImmobileSotto(porzione.IDPADRE, lotto))
        return n;
    const int modello = albero.nodoImmobile(porzione.IDPADRE);
    return modello ? albero.copiaNodoImmobile(modello, lotto) : 0;
}

// The node under which D goes when dropped on T; 0 when it goes nowhere.
int destinazione(TabellaLotti &albero, const NodoAlbero &d, const NodoAlbero &t, bool lNuovoLotto)
{
    if (d.TIPO == NodoPorzione && t.TIPO == NodoImmobile)
        return t.IDTIPO == d.IDPADRE ? t.IDUNICO : 0;
    if (d.TIPO == NodoPorzione && t.TIPO == NodoLotto)
        return nodoImmobileNelLotto(albero, d, t.IDUNICO);
    if (t.TIPO == NodoSoggetto && d.TIPO != NodoLotto) {
        const std::vector<int> lotti = albero.figli(t.IDUNICO);
        const int lotto =
            lotti.size() == 1 && !lNuovoLotto ? lotti.front() : albero.nuovoLotto(t.IDUNICO);
        return d.TIPO == NodoPorzione ? nodoImmobileNelLotto(albero, d, lotto) : lotto;
    }
    return t.IDUNICO;
}

// A portion dropped on another portion of its family: the target takes both
// shares, the dragged one disappears.
void unisci(TabellaLotti &albero, const NodoAlbero &d, NodoAlbero t)
{
    const std::optional<qint64> base = albero.valoreBase(d);
    if (!base)
        return;
    const Frazione a = Riduci(d.DIVENDO, d.DIVORE), c = Riduci(t.DIVENDO, t.DIVORE);
    const qint64 l = std::lcm(a.d, c.d);
    const std::optional<Frazione> somma = QuotaMemorizzabile(l / a.d * a.n + l / c.d * c.n, l);
    if (!somma)
        return;
    const Frazione q = Riduci(somma->n, somma->d);
    const qint64 prima = t.VALORE;
    t.DIVENDO = int(q.n);
    t.DIVORE = int(q.d);
    t.VALORE = CentesimiQuota(*base, q.n, q.d);
    albero.scrivi(t);
    albero.elimina(d.IDUNICO);
    const qint64 aggiunto = t.VALORE - prima;
    if (d.PADRE == t.PADRE) {
        // Only the rounding of the joined share can change the parent's sum.
        if (aggiunto != d.VALORE)
            albero.aggiungiSu(t.PADRE, aggiunto - d.VALORE);
        return;
    }
    albero.aggiungiSu(t.PADRE, aggiunto);
    albero.togliRisalendo(d.PADRE, 0, d.VALORE, true);
}

void sposta(TPratica &pratica, int nTrascinato, int nDestinazione, bool lNuovoLotto)
{
    TabellaLotti albero(pratica);
    const std::optional<NodoAlbero> d = albero.nodo(nTrascinato);
    const std::optional<NodoAlbero> t = albero.nodo(nDestinazione);
    if (!d || !t || d->TIPO == NodoSoggetto)
        return;
    if (d->TIPO == NodoLotto && discendenti(albero, d->PADRE) < 2)
        return;
    const LavoroLotti lavoro(pratica);
    if (t->TIPO >= d->TIPO) {
        if (d->TIPO == NodoPorzione && t->TIPO == NodoPorzione && t->IDUNICO != d->IDUNICO &&
            t->IDTIPO == d->IDTIPO && t->IDPADRE == d->IDPADRE)
            unisci(albero, *d, *t);
        return;
    }
    const int w = destinazione(albero, *d, *t, lNuovoLotto);
    if (w == 0 || w == d->PADRE)
        return;
    if (d->TIPO == NodoLotto && albero.figli(d->PADRE).size() == 1)
        albero.nuovoLotto(d->PADRE);
    const int b = d->PADRE;
    albero.impostaPadre(d->IDUNICO, w);
    if (d->VALORE > 0) {
        albero.aggiungiSu(w, d->VALORE);
        albero.togliSu(b, d->VALORE);
    }
    // An emptied copy of a property node disappears, whatever the portion
    // was worth.
    if (d->TIPO == NodoPorzione && b != w && !albero.haFigli(b))
        albero.elimina(b);
}

// A property node taken out of its lot: to the top, its value off the lot.
void fuoriDalLotto(TabellaLotti &albero, const NodoAlbero &immobile, qint64 c)
{
    const int lotto = immobile.PADRE;
    albero.portaInCima(immobile.IDUNICO);
    if (c > 0)
        albero.togliSu(lotto, c);
}

void eliminaDalLotto(TPratica &pratica, TabellaLotti &albero, const NodoAlbero &n, int nTag)
{
    switch (n.TIPO) {
    case NodoLotto:
        if (albero.haFigli(n.IDUNICO)) {
            for (int figlio : albero.figli(n.IDUNICO))
                albero.portaInCima(figlio);
            NodoAlbero lotto = *albero.nodo(n.IDUNICO);
            lotto.VALORE = lotto.QUOTA = 0;
            albero.scrivi(lotto);
            if (std::optional<NodoAlbero> soggetto = albero.nodo(n.PADRE)) {
                soggetto->VALORE -= n.VALORE;
                albero.scrivi(*soggetto);
            }
        } else if (nTag == -1 && albero.figli(n.PADRE).size() >= 2) {
            albero.elimina(n.IDUNICO);
        }
        break;
    case NodoImmobile:
        if (n.PADRE == 0) {
            albero.eliminaRamo(n.IDUNICO);
            AggiornaLotti(pratica, true);
        } else {
            fuoriDalLotto(albero, n, n.VALORE);
        }
        break;
    case NodoPorzione: {
        const std::optional<NodoAlbero> padre = albero.nodo(n.PADRE);
        if (!padre || padre->PADRE == 0)
            return; // in no lot
        if (albero.figli(padre->IDUNICO).size() == 1) {
            fuoriDalLotto(albero, *padre, n.VALORE);
            return;
        }
        int cima = albero.nodoImmobileSotto(n.IDPADRE, 0);
        if (cima == 0) {
            const int modello = albero.nodoImmobile(n.IDPADRE);
            if (modello == 0)
                return;
            cima = albero.copiaNodoImmobile(modello, 0);
        }
        albero.aggiungiSu(cima, n.VALORE);
        albero.impostaPadre(n.IDUNICO, cima);
        if (n.VALORE > 0)
            albero.togliSu(padre->IDUNICO, n.VALORE);
        break;
    }
    default:
        break;
    }
}

QStringList righeSelezionate(TPratica &pratica)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    QList<TBookmark> righe;
    if (pratica.Vista.RigheSelezionate)
        righe = pratica.Vista.RigheSelezionate(immobili);
    QStringList id;
    if (righe.isEmpty()) {
        if (!immobili.IsEmpty())
            id << immobili.FieldByName(QStringLiteral("IDUNICO"))->AsString();
        return id;
    }
    const TBookmark corrente = immobili.GetBookmark();
    for (const TBookmark &b : righe) {
        immobili.GotoBookmark(b);
        id << immobili.FieldByName(QStringLiteral("IDUNICO"))->AsString();
    }
    immobili.GotoBookmark(corrente);
    return id;
}

} // namespace

void dxDbOrgChartLOTTIStartDrag(TPratica &pratica, int nNodo)
{
    pratica.FDragNode = nNodo;
}

void dxDbOrgChartLOTTIDragDrop(TPratica &pratica, int nDestinazione, bool lSulPadre)
{
    if (lSulPadre) {
        TabellaLotti albero(pratica);
        const std::optional<NodoAlbero> t = albero.nodo(nDestinazione);
        nDestinazione = t ? t->PADRE : 0;
    }
    sposta(pratica, pratica.FDragNode, nDestinazione, false);
}

void MenuItemASSEGNAALOTTOClick(TPratica &pratica, int nSelezionato, int nTag)
{
    pratica.FDragNode = 0;
    TabellaLotti albero(pratica);
    const std::optional<NodoAlbero> n = albero.nodo(nSelezionato);
    const int t = std::abs(nTag);
    if (!n || n->TIPO == NodoSoggetto || n->PADRE == t)
        return;
    if (n->TIPO == NodoPorzione) {
        const std::optional<NodoAlbero> immobile = albero.nodo(n->PADRE);
        if (immobile && immobile->PADRE == nTag)
            return;
    }
    pratica.FDragNode = nSelezionato;
    if (albero.esiste(t))
        sposta(pratica, nSelezionato, t, nTag < 0);
}

void MenuItemASSEGNAALOTTOIMMClick(TPratica &pratica, int nTag)
{
    pratica.FDragNode = 0;
    AggiornaLotti(pratica, false);
    const int t = std::abs(nTag);
    const QStringList immobili = righeSelezionate(pratica);
    TClientDataSet descrizioni;
    descrizioni.CloneCursor(&pratica.ClientDataSetIMMOBILI, true);
    QStringList divisi;
    for (const QString &id : immobili) {
        TabellaLotti albero(pratica);
        std::vector<int> nodi;
        for (const NodoAlbero &n : albero.tutti()) {
            if (n.TIPO == NodoImmobile && n.IDTIPO == id.toInt())
                nodi.push_back(n.IDUNICO);
        }
        if (nodi.size() == 1 && albero.nodo(nodi.front())->PADRE != t) {
            pratica.FDragNode = nodi.front();
            if (albero.esiste(t))
                sposta(pratica, nodi.front(), t, nTag < 0);
        } else if (nodi.size() > 1) {
            divisi << QStringLiteral("- ") +
                          DescrizioneCatastale(descrizioni, id.toInt(), false, false);
        }
    }
    if (divisi.isEmpty())
        return;
    if (immobili.size() == 1)
        Messaggio(QStringLiteral("Impossibile assegnare al lotto l'immobile selezionato in quanto "
                                 "diviso in porzioni"));
    else
        Messaggio(QStringLiteral("Impossibile assegnare al lotto i seguenti immobili in quanto "
                                 "divisi in porzioni:\r\n\r\n") +
                  divisi.join(QStringLiteral("\r\n")));
}

void MenuItemELIMINADALOTTOClick(TPratica &pratica, int nSelezionato, int nTag)
{
    TabellaLotti albero(pratica);
    const std::optional<NodoAlbero> n = albero.nodo(nSelezionato);
    if (!n || n->TIPO == NodoSoggetto)
        return;
    const LavoroLotti lavoro(pratica);
    eliminaDalLotto(pratica, albero, *n, nTag);
}

void MenuItemRINOMINALOTTIClick(TPratica &pratica)
{
    TabellaLotti albero(pratica);
    const LavoroLotti lavoro(pratica);
    // The lots' list shows everything again afterwards.
    pratica.ClientDataSetLOTTI.SetFiltered(false);
    pratica.ClientDataSetLOTTI.SetFilter(QString());
    int numero = 0;
    for (NodoAlbero n : albero.tutti()) {
        if (n.TIPO != NodoLotto)
            continue;
        n.DESCRIZIONEBASE = QStringLiteral("LOTTO %1").arg(++numero);
        albero.scrivi(n);
    }
}

void MenuItemRINOMINALOTTOClick(TPratica &pratica, int nSelezionato)
{
    TabellaLotti albero(pratica);
    std::optional<NodoAlbero> lotto = albero.nodo(nSelezionato);
    if (!lotto || lotto->TIPO != NodoLotto)
        return;
    const QString prefisso = QStringLiteral("LOTTO ");
    const qsizetype at = lotto->DESCRIZIONEBASE.indexOf(prefisso);
    const QString proposto = at < 0 ? QString() : lotto->DESCRIZIONEBASE.mid(at + prefisso.size());
    platform::InputRequest richiesta{QStringLiteral("Rinomina lotto"),
                                     QStringLiteral("Indicare il nuovo identificativo del lotto:"),
                                     proposto};
    for (;;) {
        const std::optional<QString> valore = platform::dialogs().inputText(richiesta);
        if (!valore)
            return;
        const QString nome = prefisso + *valore;
        const bool numero = VerificaNumero(*valore, false) && valore->trimmed().toInt() > 0;
        bool preso = false;
        for (const NodoAlbero &n : albero.tutti())
            preso = preso || n.DESCRIZIONEBASE == nome;
        if (numero && !preso) {
            if (*valore != proposto) {
                lotto->DESCRIZIONEBASE = nome;
                albero.scrivi(*lotto);
            }
            return;
        }
        Messaggio(numero ? QStringLiteral("Il \"") + nome +
                               QStringLiteral("\" è già presente nella pratica. Indicare un "
                                              "identificativo differente")
                         : QStringLiteral("L'identificativo del lotto deve essere un numero "
                                          "positivo"));
        richiesta.value = *valore;
    }
}

void MenuItemRESETLOTTIClick(TPratica &pratica)
{
    if (!DomandaSiNo(QStringLiteral("Si desidera procedere con la reinizializzazione completa dei "
                                    "lotti?"),
                     platform::Button::No) ||
        !DomandaSiNo(QStringLiteral("Attenzione verranno eliminate tutte le attribuzioni al "
                                    "momento effettuate. Continuare?"),
                     platform::Button::No))
        return;
    {
        TabellaLotti albero(pratica);
        const LavoroLotti lavoro(pratica);
        for (const NodoAlbero &n : albero.tutti())
            albero.elimina(n.IDUNICO);
    }
    AggiornaLotti(pratica, true);
}
