#pragma once
// The caption of a node of the lots tree: its base text, its share, its
// value and, for a co-owner, the balancing amount.

#include <QString>

// nStile is the node's kind: 0 co-owner, 1 lot, 2 property, 3 portion.
QString DescrizioneValoreLotto(const QString &cBase, int nDividendo, int nDivisore, double nValore,
                               double nRiferimento, int nStile);
