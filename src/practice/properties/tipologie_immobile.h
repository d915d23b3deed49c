#pragma once
// The typologies a property can have and the tax reliefs each one allows,
// as the typology and relief editors offer them.

#include <QString>
#include <QStringList>

// The eight typologies, in the order the editors list them.
const QStringList &TipologieImmobile();

// The relief items for a typology: the empty item followed by its reliefs
// (only the empty item for a typology without any); no item at all when
// there is no typology.
QStringList AgevolazioniTipologia(const QString &cTipologia);

// Whether a relief may stay with the relief items: it occurs in their text.
// An empty relief has nothing to keep.
bool AgevolazioneAmmessa(const QString &cAgevolazione, const QStringList &aAgevolazioni);
