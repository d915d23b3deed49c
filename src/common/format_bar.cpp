/*
 * Builds the format bar of a rich-text editor and carries out its commands. The button handlers
 * keep no pointer to the editor: they climb from the button through the bar to the panel and
 * search it by object name. A click merges a format into the editor, and the bar is then refreshed
 * from what the editor reports. The style buttons share one flag, set on press and read on click,
 * so the signals must come in that order. The bar has to exist before its editor is connected.
 */
#include "common/format_bar.h"

#include "common/controllo_ortografico.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace
{

const QString EditorName = QStringLiteral("cxDBRichEditTESTO");

// Whether the style button pressed last was down before the click: the
// mouse-down and the click of one button follow each other.
bool pulsanteGiaPremuto = false;

QTextEdit *editorIn(const QWidget *panel)
{
    return panel ? panel->findChild<QTextEdit *>(EditorName) : nullptr;
}

void setChecked(QWidget *bar, const char *name, bool down)
{
    // A button the form lacks is skipped. setChecked sends no clicked signal, so a refresh does
    // not run the handlers.
    if (auto *button = bar->findChild<QAbstractButton *>(QLatin1String(name)))
        button->setChecked(down);
}

void allinea(QAbstractButton *button, Qt::Alignment alignment)
{
    if (QTextEdit *editor = EditorDelPulsante(button))
        editor->setAlignment(alignment);
}

void stile(QAbstractButton *button, StileTesto s)
{
    if (QTextEdit *editor = EditorDelPulsante(button))
        ApplicaStile(editor, s);
}

// The editor a variable item belongs to: the item's menu is owned by a push
// button whose parent's parent panel holds the editor.
QTextEdit *editorOfItem(const QAction *item)
{
    // Climbs the owners from the menu up to the first button; CreaMenuVariabili makes the button
    // the menu's parent for this.
    for (QObject *o = item ? item->parent() : nullptr; o; o = o->parent()) {
        if (auto *button = qobject_cast<QAbstractButton *>(o))
            return EditorDelPulsante(button);
    }
    return nullptr;
}

void inserisciVariabile(QAction *item)
{
    QTextEdit *editor = editorOfItem(item);
    if (!editor)
        return;
    QString caption = item->text();
    // An ampersand in an action's text marks its shortcut letter: "&Nome" is inserted as "Nome".
    caption.remove(QLatin1Char('&'));
    editor->textCursor().insertText(caption);
}

// Case changes of the markup touch the letters a to z only.
QString asciiCase(const QString &text, bool upper)
{
    // Small and capital letters lie 32 codes apart ('a' is 97, 'A' 65). Accented letters fall
    // outside both ranges, so "perché" in capitals gives "PERCHé".
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (upper && u >= 'a' && u <= 'z')
            c = QChar(char16_t(u - 32));
        else if (!upper && u >= 'A' && u <= 'Z')
            c = QChar(char16_t(u + 32));
    }
    return out;
}

// The markup is looked for over this many characters from the start.
constexpr int MarkupSearchLimit = 999999;

} // namespace

QTextEdit *EditorDelPulsante(const QWidget *button)
{
    // Two steps up, so the button must be a direct child of the bar; with a widget in between, the
    // search would start at the bar.
    const QWidget *parent = button ? button->parentWidget() : nullptr;
    return editorIn(parent ? parent->parentWidget() : nullptr);
}

void AggiornaBarraFormato(QTextEdit *editor)
{
    QWidget *panel = editor ? editor->parentWidget() : nullptr;
    QWidget *bar =
        panel ? panel->findChild<QWidget *>(QStringLiteral("FormatBar"), Qt::FindDirectChildrenOnly)
              : nullptr;
    if (!bar)
        return;
    const QTextCharFormat f = editor->currentCharFormat();
    // The mask drops the vertical bits, so the comparisons below see the horizontal alignment
    // alone. Justified text matches none of them and leaves all three buttons up.
    const Qt::Alignment a = editor->alignment() & Qt::AlignHorizontal_Mask;
    // Weights from demi-bold up count as bold, also where the text got them by pasting.
    setChecked(bar, "cxButtonBOLD", f.fontWeight() >= QFont::DemiBold);
    setChecked(bar, "cxButtonITALIC", f.fontItalic());
    setChecked(bar, "cxButtonUNDERLINE", f.fontUnderline());
    setChecked(bar, "cxButtonLEFT", a == Qt::AlignLeft || a == Qt::AlignLeading);
    setChecked(bar, "cxButtonRIGHT", a == Qt::AlignRight || a == Qt::AlignTrailing);
    setChecked(bar, "cxButtonCENTER", a == Qt::AlignHCenter);
}

void RicordaStatoPulsante(QAbstractButton *button)
{
    // Runs on pressed, before Qt toggles a checkable button; when clicked arrives, isChecked
    // already gives the new state. A null button counts as not down.
    pulsanteGiaPremuto = button && button->isChecked();
}

void GrassettoClick(QAbstractButton *button)
{
    stile(button, StileTesto::Grassetto);
}
void CorsivoClick(QAbstractButton *button)
{
    stile(button, StileTesto::Corsivo);
}
void SottolineatoClick(QAbstractButton *button)
{
    stile(button, StileTesto::Sottolineato);
}
void AllineaSinistraClick(QAbstractButton *button)
{
    allinea(button, Qt::AlignLeft);
}
void AllineaCentroClick(QAbstractButton *button)
{
    allinea(button, Qt::AlignHCenter);
}
void AllineaDestraClick(QAbstractButton *button)
{
    allinea(button, Qt::AlignRight);
}

void ColoreTestoClick(QAction *item)
{
    if (!item)
        return;
    QTextEdit *editor = nullptr;
    // Looks through the whole window of the item's owners, not only one panel. Menus are passed
    // over because a menu is a window of its own, so window() would return the menu itself.
    for (QObject *o = item->parent(); o && !editor; o = o->parent()) {
        if (auto *w = qobject_cast<QWidget *>(o); w && !qobject_cast<QMenu *>(w))
            editor = editorIn(w->window());
    }
    if (!editor)
        return;
    const int value = item->data().toInt();
    QTextCharFormat f;
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    f.setForeground(QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
    editor->mergeCurrentCharFormat(f);
}

// The data-bound editor sees the change through its binder, which follows
// the editor's text changes: both kinds insert the same way.
void InserisciVariabileClick(QAction *item)
{
    inserisciVariabile(item);
}
void InserisciVariabileDBClick(QAction *item)
{
    inserisciVariabile(item);
}

void ApplicaStile(QTextEdit *editor, StileTesto s)
{
    // Each case sets one property and the merge leaves the others, so making text bold keeps its
    // italics. Without a selection the format applies to what is typed next.
    const bool add = !pulsanteGiaPremuto;
    QTextCharFormat f;
    switch (s) {
    case StileTesto::Grassetto:
        f.setFontWeight(add ? QFont::Bold : QFont::Normal);
        break;
    case StileTesto::Corsivo:
        f.setFontItalic(add);
        break;
    case StileTesto::Sottolineato:
        f.setFontUnderline(add);
        break;
    }
    editor->mergeCurrentCharFormat(f);
    AggiornaBarraFormato(editor);
}

void CollegaBarraFormato(QTextEdit *editor)
{
    // Every editor with a format bar is a rich-text editor: it is spell
    // checked as the user types.
    AttivaControlloOrtografico(editor);
    QWidget *panel = editor ? editor->parentWidget() : nullptr;
    QWidget *bar =
        panel ? panel->findChild<QWidget *>(QStringLiteral("FormatBar"), Qt::FindDirectChildrenOnly)
              : nullptr;
    if (!bar)
        return;
    QObject::connect(editor, &QTextEdit::cursorPositionChanged, editor,
                     [editor] { AggiornaBarraFormato(editor); });
    QObject::connect(editor, &QTextEdit::selectionChanged, editor,
                     [editor] { AggiornaBarraFormato(editor); });
    const struct {
        const char *name;
        void (*click)(QAbstractButton *);
        bool style;
    } buttons[] = {
        {"cxButtonBOLD", GrassettoClick, true},
        {"cxButtonITALIC", CorsivoClick, true},
        {"cxButtonUNDERLINE", SottolineatoClick, true},
        {"cxButtonLEFT", AllineaSinistraClick, false},
        {"cxButtonCENTER", AllineaCentroClick, false},
        {"cxButtonRIGHT", AllineaDestraClick, false},
    };
    for (const auto &b : buttons) {
        auto *button = bar->findChild<QAbstractButton *>(QLatin1String(b.name));
        if (!button)
            continue;
        button->setCheckable(true);
        if (b.style)
            QObject::connect(button, &QAbstractButton::pressed, button,
                             [button] { RicordaStatoPulsante(button); });
        // The click has already toggled the button, so the refresh corrects it: clicking Left on
        // left-aligned text raises the button, and the refresh puts it down again.
        QObject::connect(button, &QAbstractButton::clicked, button, [button, click = b.click] {
            click(button);
            AggiornaBarraFormato(EditorDelPulsante(button));
        });
    }
}

// The bar must already have a layout, as CreaBarraFormato gives it. Being the bar's child is what
// lets EditorDelPulsante reach the panel from the button.
QToolButton *PulsanteBarraFormato(QWidget *bar, const char *name, const char *icon,
                                  const QString &tip, bool checkable)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    button->setToolTip(tip);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    bar->layout()->addWidget(button);
    return button;
}

QWidget *CreaBarraFormato(QWidget *panel)
{
    // The name and the direct parent are what the bar's lookups rely on. Placing the bar in a
    // layout of the panel is left to the caller.
    auto *bar = new QWidget(panel);
    bar->setObjectName(QStringLiteral("FormatBar"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const struct {
        const char *name, *icon, *tip;
    } stili[] = {
        {"cxButtonBOLD", "format-text-bold", "Grassetto (Ctrl+B)"},
        {"cxButtonITALIC", "format-text-italic", "Corsivo (Ctrl+I)"},
        {"cxButtonUNDERLINE", "format-text-underline", "Sottolineato (Ctrl+U)"},
        {"cxButtonLEFT", "format-justify-left", "Allinea a sinistra"},
        {"cxButtonCENTER", "format-justify-center", "Centra"},
        {"cxButtonRIGHT", "format-justify-right", "Allinea a destra"},
    };
    for (const auto &s : stili)
        PulsanteBarraFormato(bar, s.name, s.icon, QString::fromUtf8(s.tip), true);
    return bar;
}

QTextEdit *CreaEditorTesto(QWidget *panel)
{
    auto *editor = new QTextEdit(panel);
    editor->setObjectName(EditorName);
    editor->setAcceptRichText(true);
    editor->setTabChangesFocus(false);
    CollegaBarraFormato(editor);
    return editor;
}

QMenu *CreaMenuVariabili(QAbstractButton *button, const QStringList &names, bool dataBound)
{
    auto *menu = new QMenu(button);
    for (const QString &name : names) {
        QAction *item = menu->addAction(name);
        QObject::connect(item, &QAction::triggered, item, [item, dataBound] {
            if (dataBound)
                InserisciVariabileDBClick(item);
            else
                InserisciVariabileClick(item);
        });
    }
    return menu;
}

void InserisciRTF(QTextEdit *source, QTextEdit *target)
{
    if (!source || !target)
        return;
    // A QTextEdit has no maximum length, so nothing of the text is cut.
    const QByteArray rtf = richtext::writeRtf(source->document());
    // textCursor returns a copy, so the editor takes the position after the inserted text only
    // when the copy is set back.
    QTextCursor cursor = target->textCursor();
    richtext::insertRtf(cursor, rtf);
    target->setTextCursor(cursor);
}

// For each marker in turn, finds it, finds the next "]" and replaces the whole stretch. Every
// replacement removes a marker and a bracket, so the loop ends. Markers can nest:
// "TuttoMaiuscolo[PrimaLetteraMaiuscola[casa]]" first becomes "TuttoMaiuscolo[Casa]", then "CASA".
void ApplicaMacroMaiuscole(QTextDocument *document)
{
    enum Kind { Prima, Tutto, Minuscolo };
    const struct {
        const char *marker;
        Kind kind;
    } markers[] = {{"PrimaLetteraMaiuscola[", Prima},
                   {"TuttoMaiuscolo[", Tutto},
                   {"TuttoMinuscolo[", Minuscolo}};
    for (const auto &m : markers) {
        const QString marker = QLatin1String(m.marker);
        for (;;) {
            // Searched from the start each time, since a replacement shifts the positions after
            // it. Without flags, find ignores case.
            const QTextCursor found = document->find(marker, 0);
            if (found.isNull() || found.selectionStart() > MarkupSearchLimit)
                break;
            const QTextCursor close = document->find(QStringLiteral("]"), found.selectionEnd());
            if (close.isNull())
                break; // left in the text, and this marker is done
            QTextCursor selection(document);
            selection.setPosition(found.selectionStart());
            selection.setPosition(close.selectionEnd(), QTextCursor::KeepAnchor);
            QString inner = selection.selectedText();
            // Drops the marker and the closing bracket: "TuttoMaiuscolo[casa]" has 20 characters
            // and its marker 15, which leaves the 4 of "casa".
            inner = inner.mid(marker.size(), inner.size() - marker.size() - 1);
            QString replacement;
            switch (m.kind) {
            case Prima:
                replacement = asciiCase(inner.left(1), true) + inner.mid(1);
                break;
            case Tutto:
                replacement = asciiCase(inner, true);
                break;
            case Minuscolo:
                replacement = asciiCase(inner, false);
                break;
            }
            // A selection over several paragraphs gives their breaks as U+2029; inserted as
            // newlines they become paragraph breaks again.
            replacement.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
            QTextCursor start(document);
            // charFormat describes the character before the cursor, hence the position one past
            // the start: the marker's first letter gives its format to the whole replacement.
            start.setPosition(found.selectionStart() + 1);
            selection.insertText(replacement, start.charFormat());
        }
    }
}

void ApplicaMacroMaiuscole(QTextEdit *editor)
{
    if (editor)
        ApplicaMacroMaiuscole(editor->document());
}
