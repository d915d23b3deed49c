#pragma once
// The button at the right end of a page group's title line, which opens
// the group's menu (dxLayoutControlSOGGETTIGroupGRIDButton0Click): which
// lists' groups have one, and whether the list takes the focus first.

#include <QString>

class QGroupBox;
class QToolButton;

// Whether the group of the list `cElenco` has a button; lFuoco tells
// whether the list is focused before its menu opens.
bool GruppoConPulsante(const QString &cElenco, bool &lFuoco);

// Whether the group holds the notes of a report page's record, whose button
// opens the notes menu ("Genera testo da elenco immobili ...").
bool GruppoNoteConPulsante(const QString &cGruppo);

// A small button kept at the right end of the box's title line.
QToolButton *AggiungiPulsanteGruppo(QGroupBox &box);
