#pragma once
// The small format bar of the program's rich-text editors (the article of a
// practice, the contract-model and base-text editors): bold, italic,
// underline, alignment, text colour, and variables inserted at the cursor.
// The handlers find the editor and the buttons by object name, so a form
// only has to follow the layout: a panel holding the editor
// "cxDBRichEditTESTO" and a panel "FormatBar" with the checkable buttons
// "cxButtonBOLD", "cxButtonITALIC", "cxButtonUNDERLINE", "cxButtonLEFT",
// "cxButtonCENTER" and "cxButtonRIGHT". A button's parent's parent is thus
// the panel of the editor.

#include <QFont>
#include <QStringList>

class QAbstractButton;
class QAction;
class QMenu;
class QTextDocument;
class QTextEdit;
class QToolButton;
class QWidget;

enum class StileTesto { Grassetto, Corsivo, Sottolineato };

// The editor of the panel that holds `widget`'s parent, or null.
QTextEdit *EditorDelPulsante(const QWidget *button);

// The font of the shipped models' articles, which a new article's text is
// typed in.
inline QFont FontArticoli()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(11);
    return font;
}

// Selection change of the editor: the six buttons follow the selection.
void AggiornaBarraFormato(QTextEdit *editor);

// Mouse down on a style button: remembers whether it was down.
void RicordaStatoPulsante(QAbstractButton *button);

void GrassettoClick(QAbstractButton *button);
void CorsivoClick(QAbstractButton *button);
void SottolineatoClick(QAbstractButton *button);
void AllineaSinistraClick(QAbstractButton *button);
void AllineaCentroClick(QAbstractButton *button);
void AllineaDestraClick(QAbstractButton *button);

// A colour item of the form's colour menu: its data holds the colour as the
// Windows program stored it (0x00BBGGRR).
void ColoreTestoClick(QAction *item);

// A variable item: its text replaces the selection of the editor of the
// panel that holds the push button owning the item's menu.
void InserisciVariabileClick(QAction *item);
void InserisciVariabileDBClick(QAction *item);

// Adds the style to the selection, or takes it away when the button was
// down before the click; the selection's other styles stay.
void ApplicaStile(QTextEdit *editor, StileTesto stile);

// Connects the handlers above to the buttons of the editor's format bar and
// to the editor's selection changes.
void CollegaBarraFormato(QTextEdit *editor);

// The panel's format bar, its buttons in a row: the six style buttons, to
// which a form adds its own with PulsanteBarraFormato.
QWidget *CreaBarraFormato(QWidget *panel);
// A flat button at the end of the bar, with its name, theme icon and tip.
QToolButton *PulsanteBarraFormato(QWidget *bar, const char *name, const char *icon,
                                  const QString &tip, bool checkable = false);
// The panel's rich-text editor, created after its bar and connected to it:
// rich text is pasted, Tab is typed in the text.
QTextEdit *CreaEditorTesto(QWidget *panel);

// The variables menu of `button`: one item per name, each inserting it.
QMenu *CreaMenuVariabili(QAbstractButton *button, const QStringList &names, bool dataBound);

// Inserts the whole content of `source`, with its formatting, at the
// target's selection.
void InserisciRTF(QTextEdit *source, QTextEdit *target);

// Applies and removes the case markup "PrimaLetteraMaiuscola[...]",
// "TuttoMaiuscolo[...]" and "TuttoMinuscolo[...]" in the whole text.
void ApplicaMacroMaiuscole(QTextDocument *document);
void ApplicaMacroMaiuscole(QTextEdit *editor);
