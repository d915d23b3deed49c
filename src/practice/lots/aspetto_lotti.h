#pragma once
// How the lots tree shows its nodes, in the summary tree list and in the
// organization chart: the description each kind of node shows of its
// label, the balancing amount of a party, and the font, colours and size
// by kind and depth.

#include <QColor>
#include <QString>

struct OrgChartNodeStyle;
class TDataSet;

// LOTTI.TIPO.
enum TTipoNodoLotto { nlSoggetto = 0, nlLotto = 1, nlImmobile = 2, nlPorzione = 3 };

// The colours of the main window's tree-list styles; invalid colours leave
// a cell's background alone. Set by the main window when it starts.
struct TColoriAlberoLotti {
    QColor cxStyleTREELIST, cxStyleTREELISTODD, cxStyleTREELISTEVEN;
};
void ImpostaColoriAlberoLotti(const TColoriAlberoLotti &colori);
const TColoriAlberoLotti &ColoriAlberoLotti();

// What the description column shows of a node's label.
QString DescrizioneNodoLotto(int nTipo, const QString &cDescrizione);

// The balancing amount of a party node, VALORE less QUOTA with two
// decimals and thousands points; empty for the other kinds.
QString ConguaglioNodoLotto(int nTipo, double nValore, double nQuota);
// The same for the dataset's active node.
QString ConguaglioNodoLotto(const TDataSet &lotti);

// The drawing of a tree-list cell that does not have the focus; nLivello
// is the node's depth, 0 at the top.
struct TAspettoCellaLotto {
    bool lGrassetto = false;
    bool lRosso = false;
    QColor sfondo; // invalid: the list's own
};
TAspettoCellaLotto AspettoCellaLotto(int nTipo, int nLivello);

// The chart's node of that kind at that depth (dxDbOrgChartLOTTISetFont).
void dxDbOrgChartLOTTISetFont(int nTipo, int nLivello, OrgChartNodeStyle &style);
