#pragma once
// The frame of the practice's small dialogs: the caption, the content over
// the buttons at the bottom right, the size fixed to what the content needs
// (or free, for a list or a text that grows with the window) and the form
// handlers on every control (Enter moves on, the wheel moves grids).

#include "practice/window/pulsanti_dialogo.h"

#include <QString>

class QDialog;
class QLayout;

enum class DimensioneDialogo { Fissa, Libera };

void ComponiDialogo(QDialog &form, const QString &caption, QLayout *content,
                    QDialogButtonBox *buttons, DimensioneDialogo dimensione);

// The single button "Chiudi", to be connected by the form (Escape closes a
// dialog by itself). It is no default button, so that Enter moves from
// editor to editor.
QDialogButtonBox *PulsanteChiudi(QDialog &form, QPushButton *&chiudi);
