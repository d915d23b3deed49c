// Dividing a property or a portion of the lots tree into portions, and
// putting a portion's family back together.

#include "common/conversioni.h"
#include "platform/ui/dialog_service.h"
#include "practice/document/pratica.h"
#include "practice/lots/lotti.h"
#include "practice/lots/lotti_albero.h"
#include "practice/shares/calcola_quota.h"
#include "practice/shares/dividi_quota.h"

#include <limits>

namespace
{

// More parts than a chart can show, and a mistyped figure would build as
// many nodes.
constexpr int kMassimoPartiUguali = 1000;

DialoghiLotti &registro()
{
    static DialoghiLotti dialoghi;
    return dialoghi;
}

// A property node without portions, or a portion: what the divisions act on.
std::optional<NodoAlbero> divisibile(TabellaLotti &albero, int nNodo)
{
    std::optional<NodoAlbero> n = albero.nodo(nNodo);
    if (!n ||
        !(n->TIPO == NodoPorzione || (n->TIPO == NodoImmobile && !albero.haFigli(n->IDUNICO))))
        return std::nullopt;
    if (n->DIVORE <= 0)
        n->DIVENDO = n->DIVORE = 1;
    return n;
}

// One part of a division: its share (dividend and divisor in 64 bits) and
// the value it takes.
struct Parte {
    qint64 n = 0;
    qint64 d = 1;
    qint64 valore = 0;
};

// The parts written: over the portion and copies of it, or as new portions
// "Porzione 1", "Porzione 2" ... of the property node. False, with nothing
// written, when a share does not fit LOTTI's fields even reduced.
bool scriviParti(TabellaLotti &albero, const NodoAlbero &nodo, const std::vector<Parte> &parti)
{
    std::vector<Frazione> quote;
    for (const Parte &p : parti) {
        const std::optional<Frazione> q = QuotaMemorizzabile(p.n, p.d);
        if (!q)
            return false;
        quote.push_back(*q);
    }
    for (size_t k = 0; k < parti.size(); ++k) {
        NodoAlbero n = nodo;
        if (nodo.TIPO == NodoImmobile) {
            n.PADRE = nodo.IDUNICO;
            n.TIPO = NodoPorzione;
            n.IDTIPO = 0;
            n.IDPADRE = nodo.IDTIPO;
            n.DESCRIZIONEBASE = QStringLiteral("Porzione %1").arg(k + 1);
        }
        n.DIVENDO = int(quote[k].n);
        n.DIVORE = int(quote[k].d);
        n.VALORE = parti[k].valore;
        if (nodo.TIPO == NodoPorzione && k == 0)
            albero.scrivi(n);
        else
            albero.aggiungi(n);
    }
    return true;
}

// The last part takes what the rounded parts leave of the whole.
void restoAllUltima(std::vector<Parte> &parti, qint64 nIntero)
{
    qint64 somma = 0;
    for (const Parte &p : parti)
        somma += p.valore;
    parti.back().valore += nIntero - somma;
}

bool leggiQuote(const QStringList &dividendi, const QStringList &divisori,
                std::vector<std::pair<qint64, qint64>> &quote)
{
    for (qsizetype k = 0; k < dividendi.size() && k < divisori.size(); ++k) {
        bool okN = false, okD = false;
        const qint64 n = dividendi[k].toLongLong(&okN);
        const qint64 d = divisori[k].toLongLong(&okD);
        if (!okN || !okD || n <= 0 || d <= 0 || n > std::numeric_limits<int>::max() ||
            d > std::numeric_limits<int>::max())
            return false;
        quote.emplace_back(n, d);
    }
    return quote.size() >= 2;
}

} // namespace

void RegistraDialoghiLotti(const DialoghiLotti &dialoghi)
{
    registro() = dialoghi;
}

void MenuItemDIVIDIPORZIONEClick(TPratica &pratica, int nNodo)
{
    TabellaLotti albero(pratica);
    const std::optional<NodoAlbero> nodo = divisibile(albero, nNodo);
    if (!nodo)
        return;
    const LavoroLotti lavoro(pratica);
    int n = nodo->DIVENDO, d = nodo->DIVORE;
    const auto chiedi =
        registro().EseguiCalcolaQuota ? registro().EseguiCalcolaQuota : EseguiCalcolaQuota;
    // A new part of the whole node, or of nothing, would leave a portion
    // without share.
    if (!chiedi(n, d) || n <= 0 || d <= 0 || n >= d)
        return;
    const qint64 dn = nodo->DIVENDO, dd = nodo->DIVORE;
    Parte resto{qint64(d - n) * dn, qint64(d) * dd};
    Parte nuova{qint64(n) * dn, qint64(d) * dd};
    if (nodo->TIPO == NodoPorzione) {
        resto.valore = CentesimiQuota(albero.valoreBase(*nodo).value_or(0), resto.n, resto.d);
        nuova.valore = nodo->VALORE - resto.valore;
    } else {
        const std::optional<qint64> v = albero.valoreImmobile(nodo->IDTIPO);
        if (!v)
            return;
        resto.valore = CentesimiQuota(*v, resto.n, resto.d);
        nuova.valore = *v - resto.valore;
    }
    scriviParti(albero, *nodo, {resto, nuova});
}

void MenuItemDIVIDIPORZIONEPLUSClick(TPratica &pratica, int nNodo)
{
    TabellaLotti albero(pratica);
    const std::optional<NodoAlbero> nodo = divisibile(albero, nNodo);
    if (!nodo)
        return;
    const LavoroLotti lavoro(pratica);
    QStringList dividendi, divisori;
    const auto chiedi =
        registro().EseguiDividiQuota ? registro().EseguiDividiQuota : EseguiDividiQuota;
    std::vector<std::pair<qint64, qint64>> quote;
    if (!chiedi(dividendi, divisori) || !leggiQuote(dividendi, divisori, quote))
        return;
    qint64 intero = nodo->VALORE;
    if (nodo->TIPO == NodoImmobile) {
        const std::optional<qint64> v = albero.valoreImmobile(nodo->IDTIPO);
        if (!v)
            return;
        intero = *v;
    }
    std::vector<Parte> parti;
    for (const auto &[n, d] : quote)
        parti.push_back({nodo->DIVENDO * n, nodo->DIVORE * d, CentesimiQuota(intero, n, d)});
    restoAllUltima(parti, intero);
    scriviParti(albero, *nodo, parti);
}

bool ValidaPartiUguali(const QString &cTesto)
{
    QString testo = cTesto;
    testo.replace(QLatin1Char('.'), QLatin1Char(','));
    if (testo.contains(QLatin1Char(',')) || !VerificaNumero(testo, false))
        return false;
    const double n = tolerantTextToFloat(testo);
    return n > 1 && n <= kMassimoPartiUguali;
}

void MenuItemDIVIDIPORZIONEPUClick(TPratica &pratica, int nNodo)
{
    TabellaLotti albero(pratica);
    const std::optional<NodoAlbero> nodo = divisibile(albero, nNodo);
    if (!nodo)
        return;
    const LavoroLotti lavoro(pratica);
    platform::InputRequest richiesta{QStringLiteral("Richiesta dati"),
                                     QStringLiteral("Parti uguali:"), QString()};
    richiesta.validate = ValidaPartiUguali;
    const std::optional<QString> valore = platform::dialogs().inputText(richiesta);
    if (!valore || !ValidaPartiUguali(*valore))
        return;
    const int n = int(tolerantTextToFloat(*valore));
    const std::optional<qint64> base = nodo->TIPO == NodoPorzione
                                           ? albero.valoreBase(*nodo).value_or(0)
                                           : albero.valoreImmobile(nodo->IDTIPO);
    if (!base)
        return;
    const qint64 intero = nodo->TIPO == NodoPorzione ? nodo->VALORE : *base;
    const Parte parte{nodo->DIVENDO, qint64(nodo->DIVORE) * n,
                      CentesimiQuota(*base, nodo->DIVENDO, qint64(nodo->DIVORE) * n)};
    std::vector<Parte> parti(size_t(n), parte);
    restoAllUltima(parti, intero);
    scriviParti(albero, *nodo, parti);
}

void MenuItemUNIFICAPORZIONIClick(TPratica &pratica, int nNodo)
{
    TabellaLotti albero(pratica);
    const std::optional<NodoAlbero> scelta = albero.nodo(nNodo);
    if (!scelta || scelta->TIPO != NodoPorzione || scelta->DIVENDO == scelta->DIVORE)
        return;
    const LavoroLotti lavoro(pratica);
    for (const NodoAlbero &p : albero.tutti()) {
        if (p.TIPO != NodoPorzione || p.IDUNICO == scelta->IDUNICO || p.IDTIPO != scelta->IDTIPO ||
            p.IDPADRE != scelta->IDPADRE)
            continue;
        const std::optional<NodoAlbero> membro = albero.nodo(p.IDUNICO);
        if (!membro)
            continue; // gone with an ancestor left empty
        albero.togliRisalendo(membro->PADRE, membro->IDUNICO, membro->VALORE, false);
        albero.elimina(membro->IDUNICO);
    }
    NodoAlbero s = *albero.nodo(scelta->IDUNICO);
    if (s.IDTIPO == 0) {
        const std::optional<qint64> f = albero.valoreImmobile(s.IDPADRE);
        std::optional<NodoAlbero> padre = albero.nodo(s.PADRE);
        if (!f || !padre)
            return;
        const qint64 o = padre->VALORE;
        padre->VALORE = *f;
        albero.scrivi(*padre);
        if (padre->PADRE != 0 && *f != o)
            albero.aggiungiSu(padre->PADRE, *f - o);
        albero.elimina(s.IDUNICO);
    } else {
        const qint64 f = albero.valoreRiga(s.IDTIPO).value_or(0);
        const qint64 o = s.VALORE;
        s.DIVENDO = s.DIVORE = 1;
        s.VALORE = f;
        albero.scrivi(s);
        if (s.PADRE != 0 && f != o)
            albero.aggiungiSu(s.PADRE, f - o);
    }
}
