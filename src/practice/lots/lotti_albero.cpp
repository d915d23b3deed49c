/*
 * Reads and changes the lots tree record by record, with amounts as whole cents so that sums leave
 * no binary residue. TabellaLotti works through cloned cursors: one ordered by IDUNICO finds and
 * writes single nodes, one ordered by PADRE lists children, two more look up valuations. A
 * NodoAlbero is a copy, so a change counts only once scrivi or aggiungi has stored it. An
 * ancestor's VALORE is stored, not computed on reading: aggiungiSu and togliRisalendo carry each
 * difference up to the root. LavoroLotti brackets a run of changes, and the fraction helpers keep
 * shares within an int.
 */
#include "practice/lots/lotti_albero.h"

#include "common/dataset_helpers.h"
#include "common/numeri_lettere.h"
#include "practice/document/pratica.h"
#include "practice/lots/lotti.h"
#include "practice/texts/descrizione_lotto.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace
{

const QString kPadre = QStringLiteral("PADRE");
const QString kIdUnico = QStringLiteral("IDUNICO");

// A clone shares the source's records but has its own position, order and range, so searching
// through it does not move the cursor of the practice's dataset.
void apri(TClientDataSet &cursore, TClientDataSet &origine, const QString &ordine)
{
    DataSetAttivo(&origine);
    cursore.CloneCursor(&origine, true);
    cursore.SetIndexFieldNames(ordine);
}

// The units are ten-thousandths: 12.34 arrives as 123400 and becomes 1234. The integer division
// cuts whatever is below a cent.
qint64 centesimiCampo(const TDataSet &d, const QString &campo)
{
    return d.FieldByName(campo)->AsDecimalUnits() / 100;
}

void scriviCentesimi(TDataSet &d, const QString &campo, qint64 v)
{
    d.FieldByName(campo)->SetAsDecimalUnits(v * 100);
}

} // namespace

qint64 Centesimi(double nValore)
{
    // llround takes up the binary residue: 19.99 * 100 falls just below 1999 as a double, and a
    // plain cast would give 1998.
    return std::llround(Arrotonda(2, nValore) * 100);
}

// One third of 10000 cents is 33.33, so 3333; three such parts make 9999, so equal parts need not
// add up to the whole. A divisor of zero or less returns the full amount.
qint64 CentesimiQuota(qint64 nCentesimi, qint64 n, qint64 d)
{
    if (d <= 0)
        return nCentesimi;
    return Centesimi(double(nCentesimi) / 100.0 * double(n) / double(d));
}

TabellaLotti::TabellaLotti(TPratica &p) : pratica(p)
{
    apri(fChiave, pratica.ClientDataSetLOTTI, kIdUnico);
    apri(fPadre, pratica.ClientDataSetLOTTI, QStringLiteral("PADRE;IDUNICO"));
    apri(fImmobili, pratica.ClientDataSetIMMOBILI, kIdUnico);
    apri(fDettaglio, pratica.ClientDataSetDETTAGLIOVALUTAZIONE, kIdUnico);
}

NodoAlbero TabellaLotti::leggi(const TDataSet &d) const
{
    NodoAlbero n;
    n.IDUNICO = d.FieldByName(kIdUnico)->AsInteger();
    n.PADRE = d.FieldByName(kPadre)->AsInteger();
    n.TIPO = d.FieldByName(QStringLiteral("TIPO"))->AsInteger();
    n.IDTIPO = d.FieldByName(QStringLiteral("IDTIPO"))->AsInteger();
    n.IDPADRE = d.FieldByName(QStringLiteral("IDPADRE"))->AsInteger();
    n.DIVENDO = d.FieldByName(QStringLiteral("DIVENDO"))->AsInteger();
    n.DIVORE = d.FieldByName(QStringLiteral("DIVORE"))->AsInteger();
    n.VALORE = centesimiCampo(d, QStringLiteral("VALORE"));
    n.QUOTA = centesimiCampo(d, QStringLiteral("QUOTA"));
    n.DESCRIZIONEBASE = d.FieldByName(QStringLiteral("DESCRIZIONEBASE"))->AsString();
    return n;
}

// DESCRIZIONE is built again at each write, so it cannot lag behind the amounts and the share it
// shows. IDUNICO is not written: aggiungi reads the one the record has after Post.
void TabellaLotti::registra(TDataSet &d, const NodoAlbero &n)
{
    d.FieldByName(kPadre)->SetAsInteger(n.PADRE);
    d.FieldByName(QStringLiteral("TIPO"))->SetAsInteger(n.TIPO);
    d.FieldByName(QStringLiteral("IDTIPO"))->SetAsInteger(n.IDTIPO);
    d.FieldByName(QStringLiteral("IDPADRE"))->SetAsInteger(n.IDPADRE);
    d.FieldByName(QStringLiteral("DIVENDO"))->SetAsInteger(n.DIVENDO);
    d.FieldByName(QStringLiteral("DIVORE"))->SetAsInteger(n.DIVORE);
    scriviCentesimi(d, QStringLiteral("VALORE"), n.VALORE);
    scriviCentesimi(d, QStringLiteral("QUOTA"), n.QUOTA);
    d.FieldByName(QStringLiteral("DESCRIZIONEBASE"))->SetAsString(n.DESCRIZIONEBASE);
    d.FieldByName(QStringLiteral("DESCRIZIONE"))
        ->SetAsString(DescrizioneValoreLotto(n.DESCRIZIONEBASE, n.DIVENDO, n.DIVORE,
                                             double(n.VALORE) / 100.0, double(n.QUOTA) / 100.0,
                                             n.TIPO));
}

// Relies on esiste leaving fChiave on the record it finds, as scrivi and elimina do.
std::optional<NodoAlbero> TabellaLotti::nodo(int id)
{
    if (!esiste(id))
        return std::nullopt;
    return leggi(fChiave);
}

// Returns a list of its own, so callers may move or delete nodes while they loop over it. The
// range has to be cancelled, because tutti and nodoImmobile walk the same cursor from end to end.
std::vector<int> TabellaLotti::figli(int id)
{
    std::vector<int> result;
    fPadre.SetRange({id}, {id});
    for (fPadre.First(); !fPadre.Eof(); fPadre.Next())
        result.push_back(fPadre.FieldByName(kIdUnico)->AsInteger());
    fPadre.CancelRange();
    return result;
}

bool TabellaLotti::haFigli(int id)
{
    fPadre.SetRange({id}, {id});
    const bool result = !fPadre.IsEmpty();
    fPadre.CancelRange();
    return result;
}

std::vector<NodoAlbero> TabellaLotti::tutti()
{
    std::vector<NodoAlbero> result;
    for (fPadre.First(); !fPadre.Eof(); fPadre.Next())
        result.push_back(leggi(fPadre));
    return result;
}

int TabellaLotti::aggiungi(const NodoAlbero &n)
{
    fChiave.Append();
    registra(fChiave, n);
    fChiave.Post();
    return fChiave.FieldByName(kIdUnico)->AsInteger();
}

void TabellaLotti::scrivi(const NodoAlbero &n)
{
    if (!esiste(n.IDUNICO))
        return;
    fChiave.Edit();
    registra(fChiave, n);
    fChiave.Post();
}

void TabellaLotti::impostaPadre(int id, int nPadre)
{
    if (std::optional<NodoAlbero> n = nodo(id)) {
        n->PADRE = nPadre;
        scrivi(*n);
    }
}

void TabellaLotti::impostaValore(int id, qint64 nValore)
{
    if (std::optional<NodoAlbero> n = nodo(id)) {
        n->VALORE = nValore;
        scrivi(*n);
    }
}

void TabellaLotti::elimina(int id)
{
    if (esiste(id))
        fChiave.Delete();
}

// The list grows while it is scanned, hence an index and not an iterator, which an insertion could
// invalidate; the scan ends when no node adds children. The ancestors' VALORE is not reduced here.
void TabellaLotti::eliminaRamo(int id)
{
    std::vector<int> ramo{id};
    for (size_t k = 0; k < ramo.size(); ++k) {
        const std::vector<int> sotto = figli(ramo[k]);
        ramo.insert(ramo.end(), sotto.begin(), sotto.end());
    }
    for (int nodo : ramo)
        elimina(nodo);
}

// Adds v to the node and to each ancestor until PADRE is 0. A negative VALORE counts as zero
// first: -500 plus 2000 stores 2000, not 1500.
void TabellaLotti::aggiungiSu(int id, qint64 v)
{
    for (std::optional<NodoAlbero> n = nodo(id); n; n = n->PADRE ? nodo(n->PADRE) : std::nullopt) {
        n->VALORE = std::max<qint64>(n->VALORE, 0) + v;
        scrivi(*n);
    }
}

// Takes v off nDa and each ancestor, removing the nodes this leaves empty. nRamo is the child the
// value came from: a node can go when it has no children or just that one. The climb survives a
// removal because n is a copy whose PADRE still leads upwards.
void TabellaLotti::togliRisalendo(int nDa, int nRamo, qint64 v, bool lSoloZero)
{
    int ramo = nRamo;
    for (std::optional<NodoAlbero> n = nodo(nDa); n; n = n->PADRE ? nodo(n->PADRE) : std::nullopt) {
        n->VALORE -= v;
        // With lSoloZero just an exact zero is empty; otherwise a negative remainder is too. 500
        // less 800 leaves -300, which is stored in the first case and may cost the node its place
        // in the second.
        const bool vuoto = lSoloZero ? n->VALORE == 0 : n->VALORE <= 0;
        const std::vector<int> sotto = figli(n->IDUNICO);
        const bool soloRamo = sotto.empty() || (sotto.size() == 1 && sotto.front() == ramo);
        // A party stays even at zero, and so does a lot that is its parent's only child; with
        // lSoloZero a node at the top stays as well.
        const bool protetto = n->TIPO == NodoSoggetto || (lSoloZero && n->PADRE == 0) ||
                              (n->TIPO == NodoLotto && figli(n->PADRE).size() < 2);
        if (vuoto && soloRamo && !protetto)
            eliminaRamo(n->IDUNICO);
        else
            scrivi(*n);
        ramo = n->IDUNICO;
    }
}

int TabellaLotti::nodoImmobileSotto(int idImmobile, int nPadre)
{
    for (int id : figli(nPadre)) {
        const std::optional<NodoAlbero> n = nodo(id);
        if (n && n->TIPO == NodoImmobile && n->IDTIPO == idImmobile)
            return id;
    }
    return 0;
}

int TabellaLotti::nodoImmobile(int idImmobile)
{
    // The walk goes by PADRE, so a node at the top, with PADRE 0, is met before the property's
    // nodes inside lots.
    for (fPadre.First(); !fPadre.Eof(); fPadre.Next()) {
        if (fPadre.FieldByName(QStringLiteral("TIPO"))->AsInteger() == NodoImmobile &&
            fPadre.FieldByName(QStringLiteral("IDTIPO"))->AsInteger() == idImmobile)
            return fPadre.FieldByName(kIdUnico)->AsInteger();
    }
    return 0;
}

int TabellaLotti::copiaNodoImmobile(int modello, int nPadre)
{
    std::optional<NodoAlbero> n = nodo(modello);
    if (!n)
        return 0;
    n->PADRE = nPadre;
    // The amounts start at zero so that the model's value is not counted twice; whoever fills the
    // copy adds it.
    n->VALORE = 0;
    n->QUOTA = 0;
    return aggiungi(*n);
}

// Moves a property node to the top, or merges it into the node the same property already has
// there: children worth 300 and 200 cents change parent and raise that node by 500. Callers must
// go on with the returned id, since the one passed may be gone. The former ancestors' amounts are
// not touched.
int TabellaLotti::portaInCima(int id)
{
    const std::optional<NodoAlbero> n = nodo(id);
    if (!n)
        return 0;
    const int cima = nodoImmobileSotto(n->IDTIPO, 0);
    if (cima == 0 || cima == id) {
        impostaPadre(id, 0);
        return id;
    }
    qint64 v = 0;
    for (int figlio : figli(id)) {
        v += nodo(figlio)->VALORE;
        impostaPadre(figlio, cima);
    }
    // The children have moved by now, so the single record is deleted and not its branch.
    elimina(id);
    if (v != 0)
        aggiungiSu(cima, v);
    return cima;
}

int TabellaLotti::nuovoLotto(int nSoggetto)
{
    NodoAlbero lotto;
    lotto.PADRE = nSoggetto;
    lotto.TIPO = NodoLotto;
    lotto.DIVENDO = 0;
    lotto.DIVORE = 0;
    lotto.DESCRIZIONEBASE =
        QStringLiteral("LOTTO %1").arg(NuovoNumeroLotto(pratica.ClientDataSetLOTTI));
    return aggiungi(lotto);
}

// An empty result means that there is no such property, which differs from an estimate of zero;
// valoreRiga makes the same distinction.
std::optional<qint64> TabellaLotti::valoreImmobile(int idImmobile)
{
    if (idImmobile <= 0 || !fImmobili.FindKey({idImmobile}))
        return std::nullopt;
    return centesimiCampo(fImmobili, QStringLiteral("VALORESTIMATO"));
}

std::optional<qint64> TabellaLotti::valoreRiga(int idRiga)
{
    if (idRiga <= 0 || !fDettaglio.FindKey({idRiga}))
        return std::nullopt;
    return centesimiCampo(fDettaglio, QStringLiteral("VALORETOTALE"));
}

// A portion with an IDTIPO is valued by that valuation row, one without by the whole property in
// IDPADRE. A row that is not found gives an empty result and does not fall back on the property.
std::optional<qint64> TabellaLotti::valoreBase(const NodoAlbero &porzione)
{
    return porzione.IDTIPO > 0 ? valoreRiga(porzione.IDTIPO) : valoreImmobile(porzione.IDPADRE);
}

// Controls stay disabled for as long as the object lives, so an early return or an exception
// enables them again too. The expand hook, when set, runs after that.
LavoroLotti::LavoroLotti(TPratica &pratica) : fPratica(pratica)
{
    fPratica.ClientDataSetLOTTI.DisableControls();
}

LavoroLotti::~LavoroLotti()
{
    fPratica.ClientDataSetLOTTI.EnableControls();
    if (fPratica.Vista.EspandiLotti)
        fPratica.Vista.EspandiLotti();
}

// 6/8 gives 3/4 and 0/8 gives 0/1; a divisor of zero or less stands for the whole, 1/1.
Frazione Riduci(qint64 n, qint64 d)
{
    if (d <= 0)
        return {1, 1};
    const qint64 g = std::gcd(n, d);
    return g > 1 ? Frazione{n / g, d / g} : Frazione{n, d};
}

// A share that fits is kept as entered, so 2/4 does not turn into 1/2. Reduction is for larger
// ones: 3000000000/6000000000 becomes 1/2. With a positive divisor, a negative share or one still
// too large once reduced gives an empty result.
std::optional<Frazione> QuotaMemorizzabile(qint64 n, qint64 d)
{
    const auto entra = [](const Frazione &f) {
        return f.n >= 0 && f.n <= std::numeric_limits<int>::max() && f.d > 0 &&
               f.d <= std::numeric_limits<int>::max();
    };
    if (d > 0 && entra({n, d}))
        return Frazione{n, d};
    const Frazione ridotta = Riduci(n, d);
    if (entra(ridotta))
        return ridotta;
    return std::nullopt;
}
