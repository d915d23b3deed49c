// The rebuild of the lots tree from the co-owners, the properties, their
// valuation details and their shares.

#include "common/clessidra.h"
#include "common/dataset_helpers.h"
#include "common/tabelle_valori.h"
#include "platform/system/clock.h"
#include "practice/document/pratica.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/lots/lotti.h"
#include "practice/lots/lotti_albero.h"
#include "practice/shares/quote.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <map>

namespace
{

const QString kCrLf = QStringLiteral("\r\n");

QString testo(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QLatin1String(campo))->AsString();
}

QString NomeSoggettoLotto(const TDataSet &s)
{
    QString nome = testo(s, "COGNOME-RAGSOC").toUpper();
    // A natural person's first name on a line of its own, when there is one.
    if (const QString proprio = testo(s, "NOME").trimmed();
        testo(s, "NATURA") == QLatin1String("PERSONA FISICA") && !proprio.isEmpty())
        nome += kCrLf + proprio.toUpper();
    return nome;
}

// Where the property lies on one line, its cadastral data on the next; a
// datum left blank is left out with its label, so that a property still
// without municipality or sheet reads "CF, cat. A/2" and not "()" over
// "CF, fgl. , num. , cat. A/2".
QString TestoImmobileLotto(const TDataSet &i)
{
    auto campo = [&](const char *nome) { return testo(i, nome).trimmed(); };
    QStringList luogo;
    if (const QString comune = campo("COMUNE"); !comune.isEmpty())
        luogo << comune;
    // The parts of this line are joined by a single space, so a municipality and its province read
    // "Roma (RM)"; with the municipality blank only "(RM)" is left.
    if (const QString provincia = campo("PROVINCIA"); !provincia.isEmpty())
        luogo << QStringLiteral("(") + provincia + QStringLiteral(")");
    QStringList dati;
    if (const QString catasto = campo("CATASTO"); !catasto.isEmpty())
        dati << catasto;
    const std::pair<const char *, QString> etichettati[] = {
        {"FOGLIO", QStringLiteral("fgl. ")},
        {"MAPPALE", QStringLiteral("num. ")},
        {"SUB", QStringLiteral("sub. ")},
        {"CATEGORIA", QStringLiteral("cat. ")}};
    for (const auto &[nome, etichetta] : etichettati)
        if (const QString valore = campo(nome); !valore.isEmpty())
            dati << etichetta + valore;
    // A line with no data is not added, so a property with only cadastral data gives one line
    // without a leading break, and DescrizioneNodoLotto shows it unchanged.
    QStringList righe;
    if (!luogo.isEmpty())
        righe << luogo.join(u' ');
    if (!dati.isEmpty())
        righe << dati.join(QStringLiteral(", "));
    return righe.join(kCrLf);
}

// Completed years at today; a party without birth date counts as born on
// 30 December 1899.
int EtaOggi(const TDataSet &s)
{
    QDate nascita = s.FieldByName(QStringLiteral("DDINAS"))->AsDate();
    if (!nascita.isValid())
        nascita = QDate(1899, 12, 30);
    const QDate oggi = platform::Clock::today();
    int eta = oggi.year() - nascita.year();
    // The birthday has not come yet this year: for a birth on 20 June 1950, 19 June 2020 gives 70
    // - 1 = 69 and 20 June gives 70.
    if (oggi.month() < nascita.month() ||
        (oggi.month() == nascita.month() && oggi.day() < nascita.day()))
        --eta;
    return eta;
}

// Kept under the party's IDUNICO for QuoteImmobile: the age orders the shares and picks the
// usufruct coefficient, the node receives the amounts.
struct Soggetto {
    int nEta = 0;
    int nNodo = 0; // its party node
};

// One row of a property's share work table.
struct RigaQuotaLotto {
    int ETA = 0;
    int IDSOGGETTO = 0;
    int IDUNICO = 0;
    int DIVENDO = 1;
    int DIVORE = 1;
    QString DIRITTO;
};

// The shares of the property's value that each co-owner holds, added to
// the co-owners' QUOTA; the last row of the table takes what remains, so
// that the parts add up to the value.
void QuoteImmobile(const QString &cQuote, qint64 nValore, const std::vector<int> &ordine,
                   const QHash<int, Soggetto> &soggetti, std::map<int, qint64> &quote)
{
    std::vector<RigaQuotaLotto> righe;
    if (cQuote.isEmpty()) {
        // Without recorded shares each party holds 1/n in full ownership. All ages are 0 here, so
        // the sort goes by party id.
        for (int id : ordine)
            righe.push_back({0, id, 0, 1, int(ordine.size()), DirittoPienaProprieta});
    } else {
        for (const RigaQuota &r : LeggiQuote(cQuote)) {
            // A share with a term of zero or less, or of a party soggetti() did not read, is
            // passed over; its amount falls to the last row through the remainder.
            const auto s = soggetti.constFind(r.nIDSoggetto);
            if (r.nDivendo > 0 && r.nDivore > 0 && s != soggetti.constEnd())
                righe.push_back({s->nEta, r.nIDSoggetto, 0, r.nDivendo, r.nDivore, r.cDiritto});
        }
    }
    for (size_t k = 0; k < righe.size(); ++k)
        righe[k].IDUNICO = int(k) + 1;
    // Youngest first, so the oldest party's row comes last and takes the rounding difference.
    // IDUNICO settles ties, since std::sort does not keep equal rows in place.
    std::sort(righe.begin(), righe.end(), [](const RigaQuotaLotto &a, const RigaQuotaLotto &b) {
        return std::tie(a.ETA, a.IDSOGGETTO, a.IDUNICO) < std::tie(b.ETA, b.IDSOGGETTO, b.IDUNICO);
    });

    // Age of the youngest holder of a usufruct, 0 while none is found: holders of 72 and 65 give
    // 65. One age serves the whole property.
    int nEtaUsufrutto = 0;
    for (const RigaQuotaLotto &r : righe) {
        if (r.DIRITTO == DirittoUsufrutto && (nEtaUsufrutto == 0 || r.ETA < nEtaUsufrutto))
            nEtaUsufrutto = r.ETA;
    }
    std::optional<double> coefficiente;
    qint64 somma = 0;
    for (size_t k = 0; k < righe.size(); ++k) {
        const RigaQuotaLotto &r = righe[k];
        qint64 x = CentesimiQuota(nValore, r.DIVENDO, r.DIVORE);
        if (r.DIRITTO == DirittoUsufrutto || r.DIRITTO == DirittoNudaProprieta) {
            // Looked up at the first row that needs it and kept, so usufruct and bare ownership
            // are split by the same percentage.
            if (!coefficiente)
                coefficiente = CoefficienteUsufrutto(nEtaUsufrutto);
            if (*coefficiente >= 0) {
                // x is in cents, hence the last division by 100 before Centesimi: with a
                // coefficient of 40, a share of 10000 cents gives 4000 to the usufruct and 10000 -
                // 4000 = 6000 to the bare ownership.
                const qint64 usufrutto = Centesimi(*coefficiente / 100.0 * double(x) / 100.0);
                x = r.DIRITTO == DirittoUsufrutto ? usufrutto : x - usufrutto;
            }
        }
        // 10000 cents in three equal shares give 3333, 3333 and 10000 - 6666 = 3334.
        if (k + 1 == righe.size())
            x = nValore - somma;
        else
            somma += x;
        // Added, not set: a party can have several rows here, and the map goes on from one
        // property to the next.
        quote[soggetti.value(r.IDSOGGETTO).nNodo] += x;
    }
}

// The shares of one family of portions (the same property and valuation
// row) added up exactly; empty when the sum does not fit 64 bits.
std::optional<Frazione> SommaFamiglia(const std::vector<NodoAlbero> &porzioni)
{
    Frazione s{0, 1};
    for (const NodoAlbero &p : porzioni) {
        const Frazione q = Riduci(p.DIVENDO, p.DIVORE);
        qint64 l = 0, a = 0, b = 0, n = 0;
        // Sum over the least common denominator l, which must be computed first since a and b
        // divide it: 1/4 + 1/6 has l = 4 / 2 * 6 = 12, a = 1 * 3, b = 1 * 2, so 5/12. The chain
        // stops at the first overflow.
        if (__builtin_mul_overflow(s.d / std::gcd(s.d, q.d), q.d, &l) ||
            __builtin_mul_overflow(s.n, l / s.d, &a) || __builtin_mul_overflow(q.n, l / q.d, &b) ||
            __builtin_add_overflow(a, b, &n))
            return std::nullopt;
        s = Riduci(n, l);
    }
    return s;
}

// Matches the existing nodes to the data instead of building the tree from nothing, so lots
// already made up are kept. The maps are filled step by step and not emptied, so an object serves
// for one esegui() only.
class Ricostruzione
{
public:
    explicit Ricostruzione(TPratica &p) : pratica(p), albero(p) {}

    void esegui()
    {
        TClientDataSet &lotti = pratica.ClientDataSetLOTTI;
        lotti.SetFiltered(false);
        lotti.SetFilter(QString());
        // The order matters: azzera() takes the snapshot the next two match against, soggetti()
        // gives immobili() the ages and nodes for the shares, and valori() needs the values
        // immobili() read.
        azzera();
        soggetti();
        immobili();
        // Only now is each party's sum complete, since every property can add to it. Written
        // before valori(), which reads each node afresh and so keeps QUOTA.
        for (const auto &[nodo, quota] : fQuote) {
            if (std::optional<NodoAlbero> n = albero.nodo(nodo)) {
                n->QUOTA = quota;
                albero.scrivi(*n);
            }
        }
        valori();
        if (lotti.IndexDefs.Find(QStringLiteral("PrimaryIndex")))
            lotti.SetIndexName(QStringLiteral("PrimaryIndex"));
    }

private:
    // Clears the amounts, because valori() adds to what the nodes hold and a second run would
    // otherwise double them, and copies the nodes into fNodi. Nodes added later are not in that
    // copy.
    void azzera()
    {
        for (NodoAlbero n : albero.tutti()) {
            n.VALORE = 0;
            n.QUOTA = 0;
            albero.scrivi(n);
            fNodi.push_back(n);
        }
    }

    void soggetti()
    {
        TClientDataSet s;
        DataSetAttivo(&pratica.ClientDataSetSOGGETTI);
        // A cursor of its own over the same rows, so the index, range and moves here do not touch
        // the case file's table.
        s.CloneCursor(&pratica.ClientDataSetSOGGETTI, true);
        s.SetIndexFieldNames(QStringLiteral("TIPO;COGNOME-RAGSOC;NOME;IDUNICO"));
        // Works on TIPO, the first field of the index just set: only rows of TIPO 1 are read.
        s.SetRange({1}, {1});
        QHash<int, int> nodi, figli;
        for (const NodoAlbero &n : fNodi) {
            if (n.TIPO == NodoSoggetto && !nodi.contains(n.IDTIPO))
                nodi.insert(n.IDTIPO, n.IDUNICO);
            ++figli[n.PADRE];
        }
        for (s.First(); !s.Eof(); s.Next()) {
            const int id = s.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
            const QString nome = NomeSoggettoLotto(s);
            int nodo = nodi.value(id);
            std::optional<NodoAlbero> n = albero.nodo(nodo);
            if (n) {
                n->DESCRIZIONEBASE = nome;
                albero.scrivi(*n);
            } else {
                NodoAlbero nuovo;
                nuovo.TIPO = NodoSoggetto;
                nuovo.IDTIPO = id;
                // A party node has no fraction. valori() gives it no x, so these zeros do not
                // reach CentesimiQuota.
                nuovo.DIVENDO = nuovo.DIVORE = 0;
                nuovo.DESCRIZIONEBASE = nome;
                nodo = albero.aggiungi(nuovo);
            }
            // A new party, or one with nothing under its node, gets a lot; a party with children
            // keeps those it has.
            if (!n || figli.value(nodo) == 0)
                albero.nuovoLotto(nodo);
            fSoggetti.insert(id, {EtaOggi(s), nodo});
            fOrdineSoggetti.push_back(id);
        }
    }

    void immobili()
    {
        TClientDataSet immobili, dettaglio;
        immobili.CloneCursor(&pratica.ClientDataSetIMMOBILI, true);
        immobili.SetIndexFieldNames(QStringLiteral("ORDINE;IDUNICO"));
        dettaglio.CloneCursor(&pratica.ClientDataSetDETTAGLIOVALUTAZIONE, true);
        dettaglio.SetIndexFieldNames(QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
        for (const NodoAlbero &n : fNodi) {
            if (n.TIPO == NodoImmobile)
                fNodiImmobile[n.IDTIPO].push_back(n);
            else if (n.TIPO == NodoPorzione)
                fPorzioni[{n.IDPADRE, n.IDTIPO}].push_back(n);
        }
        for (immobili.First(); !immobili.Eof(); immobili.Next()) {
            const int id = immobili.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
            // From ten-thousandths to cents by integer division: 150.25 is 1502500 units and
            // becomes 15025.
            const qint64 valore =
                immobili.FieldByName(QStringLiteral("VALORESTIMATO"))->AsDecimalUnits() / 100;
            fValoriImmobili.insert(id, valore);
            // Must come before riga(): it sets fCima and fTesto, from which cima() finds or makes
            // the node to hang new portions on.
            immobile(id, TestoImmobileLotto(immobili));
            // Without the flag no portion is added or renamed for the detail rows, but portions
            // already there keep their value, as the rows are all read below.
            if (immobili.FieldByName(QStringLiteral("DETTAGLIOVALORESTIMATO"))->AsBoolean()) {
                dettaglio.SetRange({id}, {id});
                for (dettaglio.First(); !dettaglio.Eof(); dettaglio.Next())
                    riga(id, dettaglio.FieldByName(QStringLiteral("IDUNICO"))->AsInteger(),
                         dettaglio.FieldByName(QStringLiteral("DESCRIZIONE"))->AsString());
                dettaglio.CancelRange();
            }
            QuoteImmobile(immobili.FieldByName(QStringLiteral("QUOTE"))->AsString(), valore,
                          fOrdineSoggetti, fSoggetti, fQuote);
        }
        // The detail rows of all properties, which works only because each range above was
        // cancelled. A row missing from fValoriRighe would make valori() delete its portions.
        for (dettaglio.First(); !dettaglio.Eof(); dettaglio.Next())
            fValoriRighe.insert(
                dettaglio.FieldByName(QStringLiteral("IDUNICO"))->AsInteger(),
                dettaglio.FieldByName(QStringLiteral("VALORETOTALE"))->AsDecimalUnits() / 100);
    }

    // The property's text on its first node; a node at the top for what of
    // the property lies in no lot.
    void immobile(int id, const QString &cTesto)
    {
        const std::vector<NodoAlbero> &nodi = fNodiImmobile[id];
        // Reset for each property, or new portions would be hung under the node of the one before.
        fCima = 0;
        fTesto = cTesto;
        for (NodoAlbero n : nodi) {
            if (n.PADRE == 0 && fCima == 0)
                fCima = n.IDUNICO;
        }
        if (!nodi.empty()) {
            // Read again rather than taken from the snapshot, so that writing it back keeps what
            // has changed since. It is still there: this class deletes nodes only in valori().
            NodoAlbero primo = *albero.nodo(nodi.front().IDUNICO);
            primo.DESCRIZIONEBASE = cTesto;
            albero.scrivi(primo);
        }
        if (nodi.empty()) {
            cima(id);
            return;
        }
        // Portions made by dividing that no longer make the whole property:
        // the rest lies at the top again.
        const std::vector<NodoAlbero> &divise = fPorzioni[{id, 0}];
        // A property node without children stands for the property itself, so nothing is left
        // over, whatever the portions add up to.
        const bool intero = std::any_of(nodi.begin(), nodi.end(), [this](const NodoAlbero &n) {
            return !albero.haFigli(n.IDUNICO);
        });
        if (!divise.empty() && !intero)
            resto(id, 0, divise, QStringLiteral("Porzione %1").arg(divise.size() + 1));
    }

    void riga(int idImmobile, int idRiga, const QString &cDescrizione)
    {
        const std::vector<NodoAlbero> &porzioni = fPorzioni[{idImmobile, idRiga}];
        if (porzioni.empty()) {
            NodoAlbero p;
            p.PADRE = cima(idImmobile);
            p.TIPO = NodoPorzione;
            p.IDTIPO = idRiga;
            p.IDPADRE = idImmobile;
            p.DESCRIZIONEBASE = cDescrizione;
            albero.aggiungi(p);
            return;
        }
        for (const NodoAlbero &porzione : porzioni) {
            NodoAlbero n = *albero.nodo(porzione.IDUNICO);
            n.DESCRIZIONEBASE = cDescrizione;
            albero.scrivi(n);
        }
        resto(idImmobile, idRiga, porzioni, cDescrizione);
    }

    // A portion at the top for the share of a family that its portions no
    // longer cover.
    void resto(int idImmobile, int idTipo, const std::vector<NodoAlbero> &porzioni,
               const QString &cDescrizione)
    {
        const std::optional<Frazione> somma = SommaFamiglia(porzioni);
        if (!somma || somma->n >= somma->d)
            return;
        // Portions of 1/2 and 1/3 make 5/6 and leave (6 - 5)/6 = 1/6. If QuotaMemorizzabile gives
        // nothing back, no portion is added.
        const std::optional<Frazione> q = QuotaMemorizzabile(somma->d - somma->n, somma->d);
        if (!q)
            return;
        NodoAlbero p;
        p.PADRE = cima(idImmobile);
        p.TIPO = NodoPorzione;
        p.IDTIPO = idTipo;
        p.IDPADRE = idImmobile;
        p.DIVENDO = int(q->n);
        p.DIVORE = int(q->d);
        p.DESCRIZIONEBASE = cDescrizione;
        albero.aggiungi(p);
    }

    // The property's node at the top, appended when there is none.
    int cima(int idImmobile)
    {
        // Made at most once per property: the id stays in fCima, so further portions of the same
        // property share the node.
        if (fCima == 0) {
            NodoAlbero n;
            n.TIPO = NodoImmobile;
            n.IDTIPO = idImmobile;
            n.DESCRIZIONEBASE = fTesto;
            fCima = albero.aggiungi(n);
        }
        return fCima;
    }

    // Values from the shares, leaves first, added up the tree; nodes of
    // what no longer exists deleted.
    void valori()
    {
        std::vector<NodoAlbero> nodi = albero.tutti();
        // Descending by TIPO, so a property is reached after its portions, and a lot or party
        // after the properties in it have been dealt with.
        std::sort(nodi.begin(), nodi.end(), [](const NodoAlbero &a, const NodoAlbero &b) {
            return std::tie(b.TIPO, b.PADRE, b.IDUNICO) < std::tie(a.TIPO, a.PADRE, a.IDUNICO);
        });
        for (const NodoAlbero &visto : nodi) {
            // Read again: an earlier step may have deleted the node or added to its VALORE, and
            // writing the old copy back would lose that sum.
            std::optional<NodoAlbero> n = albero.nodo(visto.IDUNICO);
            if (!n)
                continue;
            std::optional<qint64> x;
            switch (n->TIPO) {
            case NodoPorzione:
                // A portion of a detail row takes its part of the row's value, one made by
                // dividing (IDTIPO 0) its part of the property's. A value of 0 keeps the node:
                // only a missing row or property deletes the branch.
                x = n->IDTIPO != 0 ? trova(fValoriRighe, n->IDTIPO)
                                   : trova(fValoriImmobili, n->IDPADRE);
                if (!x)
                    albero.eliminaRamo(n->IDUNICO);
                break;
            case NodoImmobile:
                if (!fValoriImmobili.contains(n->IDTIPO)) {
                    albero.eliminaRamo(n->IDUNICO);
                    break;
                }
                // The node is read again under the id portaInCima gives back, which need not be
                // the old one.
                if (n->PADRE != 0 && !albero.esiste(n->PADRE))
                    n = albero.nodo(albero.portaInCima(n->IDUNICO));
                // With children the value has already come from the portions; setting it here as
                // well would count it twice.
                if (!albero.haFigli(n->IDUNICO))
                    x = fValoriImmobili.value(n->IDTIPO);
                break;
            case NodoLotto:
                // A lot at the top, or under a node that is gone.
                if (n->PADRE == 0 || !albero.esiste(n->PADRE))
                    sciogliLotto(n->IDUNICO);
                break;
            case NodoSoggetto:
                if (!fSoggetti.contains(n->IDTIPO)) {
                    // Before the branch is deleted, so that the properties in the lots are moved
                    // out and not lost with it.
                    for (int lotto : albero.figli(n->IDUNICO))
                        sciogliLotto(lotto);
                    albero.eliminaRamo(n->IDUNICO);
                }
                break;
            }
            if (!x)
                continue;
            // Only portions and childless properties get here. A portion of 1/4 of a property
            // worth 20000000 cents gets 5000000.
            n->VALORE = CentesimiQuota(*x, n->DIVENDO, n->DIVORE);
            albero.scrivi(*n);
            if (n->PADRE != 0 && n->VALORE != 0)
                albero.aggiungiSu(n->PADRE, n->VALORE);
        }
    }

    // A lot given up: its properties go back to the top, the lot goes.
    void sciogliLotto(int lotto)
    {
        for (int figlio : albero.figli(lotto)) {
            const std::optional<NodoAlbero> n = albero.nodo(figlio);
            if (n && n->TIPO == NodoImmobile)
                albero.portaInCima(figlio);
        }
        albero.eliminaRamo(lotto);
    }

    // Empty when the id is not there, so that callers can tell a value of 0 from no value.
    static std::optional<qint64> trova(const QHash<int, qint64> &valori, int id)
    {
        const auto it = valori.constFind(id);
        return it == valori.constEnd() ? std::nullopt : std::optional<qint64>(*it);
    }

    TPratica &pratica;
    TabellaLotti albero;
    std::vector<NodoAlbero> fNodi; // as found, in "PADRE;IDUNICO" order
    QHash<int, Soggetto> fSoggetti;
    std::vector<int> fOrdineSoggetti;
    std::map<int, qint64> fQuote; // party node -> its shares' value
    std::map<int, std::vector<NodoAlbero>> fNodiImmobile;
    std::map<std::pair<int, int>, std::vector<NodoAlbero>> fPorzioni; // (property, row)
    QHash<int, qint64> fValoriImmobili, fValoriRighe;
    int fCima = 0; // the top node of the property being read
    QString fTesto;
};

// The chart's and the summary list's updates held, shown again at the end.
class AggiornamentoLottiSospeso
{
public:
    explicit AggiornamentoLottiSospeso(TPratica &p) : fPratica(p)
    {
        if (fPratica.Vista.AggiornamentoLotti)
            fPratica.Vista.AggiornamentoLotti(true);
    }
    ~AggiornamentoLottiSospeso()
    {
        if (fPratica.Vista.AggiornamentoLotti)
            fPratica.Vista.AggiornamentoLotti(false);
    }
    AggiornamentoLottiSospeso(const AggiornamentoLottiSospeso &) = delete;
    AggiornamentoLottiSospeso &operator=(const AggiornamentoLottiSospeso &) = delete;

private:
    TPratica &fPratica;
};

} // namespace

void AggiornaLotti(TPratica &pratica, bool lAzzeraMenu)
{
    if (lAzzeraMenu && pratica.Vista.AzzeraMenuLotti)
        pratica.Vista.AzzeraMenuLotti();
    const Clessidra clessidra;
    // Declared before DisableControls() so that it is destroyed after EnableControls(): the views
    // are shown again once the table's controls are live.
    const AggiornamentoLottiSospeso sospeso(pratica);
    pratica.ClientDataSetLOTTI.DisableControls();
    // The controls are switched on again on both ways out, since every DisableControls() needs its
    // EnableControls().
    try {
        Ricostruzione(pratica).esegui();
    } catch (...) {
        pratica.ClientDataSetLOTTI.EnableControls();
        throw;
    }
    pratica.ClientDataSetLOTTI.EnableControls();
}

void RegistraLotti()
{
    ServiziComandi servizi;
    servizi.AggiornaLotti = [](TPratica &pratica, bool lAzzeraMenu) {
        AggiornaLotti(pratica, lAzzeraMenu);
    };
    RegistraServiziComandi(servizi);
    RegistraComandiGraficoLotti();
}
