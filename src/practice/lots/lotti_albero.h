#pragma once
// The lots tree node by node, for the lots commands: separate cursors on
// LOTTI by key and by parent, amounts in cents as stored, labels rebuilt on
// every write, and the walks up the tree that keep each lot and co-owner
// worth the sum of what hangs under it.

#include "platform/data/client_dataset.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

class TPratica;

// One LOTTI record. Amounts are the stored two-decimal values in cents.
struct NodoAlbero {
    int IDUNICO = 0;
    int PADRE = 0;
    int TIPO = 0;
    int IDTIPO = 0;
    int IDPADRE = 0;
    int DIVENDO = 1;
    int DIVORE = 1;
    qint64 VALORE = 0;
    qint64 QUOTA = 0;
    QString DESCRIZIONEBASE;
};

// An amount rounded to the cent (halves away from zero), in cents.
qint64 Centesimi(double nValore);
// Amount × n / d in cents, rounded once.
qint64 CentesimiQuota(qint64 nCentesimi, qint64 n, qint64 d);

class TabellaLotti
{
public:
    explicit TabellaLotti(TPratica &pratica);

    TPratica &pratica;

    std::optional<NodoAlbero> nodo(int id);
    bool esiste(int id) { return id > 0 && fChiave.FindKey({id}); }
    // The children, in IDUNICO order.
    std::vector<int> figli(int id);
    bool haFigli(int id);
    // Every node, in "PADRE;IDUNICO" order.
    std::vector<NodoAlbero> tutti();

    // Appends the node (IDUNICO ignored) with its label; returns its IDUNICO.
    int aggiungi(const NodoAlbero &n);
    // Writes every field of the node but IDUNICO and rebuilds its label.
    void scrivi(const NodoAlbero &n);
    void impostaPadre(int id, int nPadre);
    void impostaValore(int id, qint64 nValore);
    void elimina(int id);
    // The node and everything under it.
    void eliminaRamo(int id);

    // Adds v to the node and to each ancestor up to the top, a negative
    // value first becoming 0; stops at a parent that does not exist.
    void aggiungiSu(int id, qint64 v);
    void togliSu(int id, qint64 v) { aggiungiSu(id, -v); }
    // Takes v off nDa and each ancestor, coming up from the child nRamo
    // (0: none). A node left at 0 or less (exactly 0 with lSoloZero) is
    // deleted when nothing but that branch hangs under it; a co-owner, a lot
    // that is its co-owner's only one and, with lSoloZero, a top node never
    // are. A node that still holds others is kept, so that no node loses
    // its parent.
    void togliRisalendo(int nDa, int nRamo, qint64 v, bool lSoloZero);

    // The property node of the property hanging directly under nPadre (0:
    // at the top); 0 when there is none.
    int nodoImmobileSotto(int idImmobile, int nPadre);
    // The first property node of the property anywhere; 0 when none.
    int nodoImmobile(int idImmobile);
    // A copy of the property node `modello` under nPadre, empty valued.
    int copiaNodoImmobile(int modello, int nPadre);
    // Puts a property node at the top. When the property has a top node
    // already, the portions join it and the copy is deleted. Returns the
    // top node.
    int portaInCima(int id);
    // A new lot "LOTTO n" under the co-owner node.
    int nuovoLotto(int nSoggetto);

    // What a portion is worth whole: the property's estimated value for a
    // portion made by dividing, the valuation row's total otherwise; empty
    // when that property or row is gone.
    std::optional<qint64> valoreBase(const NodoAlbero &porzione);
    std::optional<qint64> valoreImmobile(int idImmobile);
    std::optional<qint64> valoreRiga(int idRiga);

private:
    NodoAlbero leggi(const TDataSet &d) const;
    void registra(TDataSet &d, const NodoAlbero &n);

    TClientDataSet fChiave; // by IDUNICO
    TClientDataSet fPadre;  // by PADRE;IDUNICO
    TClientDataSet fImmobili, fDettaglio;
};

// LOTTI's controls disabled while a lots command writes the tree; at the end,
// however it ends, they are enabled again and the chart is fully expanded.
class LavoroLotti
{
public:
    explicit LavoroLotti(TPratica &pratica);
    ~LavoroLotti();
    LavoroLotti(const LavoroLotti &) = delete;
    LavoroLotti &operator=(const LavoroLotti &) = delete;

private:
    TPratica &fPratica;
};

// A fraction of 64-bit terms reduced by their greatest common divisor; a
// divisor of 0 or less counts as the whole (nothing divides by zero).
struct Frazione {
    qint64 n = 1;
    qint64 d = 1;
};
Frazione Riduci(qint64 n, qint64 d);
// The share as LOTTI stores it: the terms as they are when they fit its
// 32-bit fields, else reduced; empty when even reduced they do not fit.
std::optional<Frazione> QuotaMemorizzabile(qint64 n, qint64 d);
