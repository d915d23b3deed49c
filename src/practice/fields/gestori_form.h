#pragma once
// The handlers that every form puts on its controls when it is first shown:
// Enter moves to the next control, "." typed in a numeric editor becomes the
// decimal comma, the mouse wheel moves grids and trees row by row, leaving
// an editor runs its field macro; and the display texts of numbers and long
// texts of dataset fields.

#include <QList>
#include <QString>

class QAbstractItemView;
class QKeyEvent;
class QObject;
class QTreeView;
class QWidget;
class TDataSet;
class TField;

// Key press of `sender`; true when the key was consumed. Enter moves the
// focus to the next tab stop of the sender's form, except in a multi-line
// or rich-text editor (where it breaks the line), in a button (which keeps
// its own Enter) and in a grid (where it moves to the next cell); a form
// with a default button presses that instead, as Enter always did on
// dialogs with a default button. A "." typed in
// an editor bound to a decimal or floating-point field, or in a spin box,
// is typed as the decimal comma instead.
bool GestisciTastoInvio(QWidget *sender, QKeyEvent &key);

// Mouse wheel over a grid (`sender` is the view or its viewport): one row
// per 120 units of wheel angle, the remainder kept for the next event, so
// that a high-resolution wheel or a touchpad moves as a notched wheel does.
// Afterwards the focused row is the only selected row. `handled` becomes
// true when the sender was a grid. The DB variant moves the dataset's
// cursor of a grid over a DataSetModel, which the view follows.
void RotellaGrigliaDB(QObject *sender, int delta, bool &handled);
void RotellaGriglia(QObject *sender, int delta, bool &handled);
// The same for a tree: a positive angle goes to the node above, a negative
// one to the node below, which is scrolled into view.
void RotellaAlbero(QObject *sender, int delta, bool &handled);

// OnGetText of a decimal field: while editing, the plain value; for display,
// a value other than zero with thousands points and as many decimals as the
// field's scale, zero as the empty text.
void TestoNumeroCampo(TField &field, QString &text, bool display);
// OnGetText of a wide memo field: the text with its line breaks removed.
void TestoMemoSenzaRitorni(TField &field, QString &text);
// Gives every decimal field of the dataset TestoNumeroCampo and every wide
// memo field TestoMemoSenzaRitorni, as the practice window does with the
// properties when it loads a practice.
void ImpostaTestiCampi(TDataSet &dataSet);
// The same, with a zero amount shown as such (0,00) rather than left blank:
// for a list of computed amounts, where a zero is a result.
void ImpostaTestiImporti(TDataSet &dataSet);

// Puts the handlers above on every control of `form` through one event
// filter owned by the form. The controls of `senzaTasti` keep their own
// keys (the valuation-detail grid). Check boxes and buttons run no macro.
// Called again, it covers the controls added since, with the same filter.
void InstallaGestoriForm(QWidget *form, const QList<const QWidget *> &senzaTasti = {});
