/*
 * Splits text into words, underlines the ones the checker refuses and puts corrections for them
 * into an editor's context menu. The highlighter and the menu use the same splitting, so the word
 * the menu corrects is the one underlined. A helper object, child of the editor, catches the
 * context menu events of the editor and its viewport. Its dictionary actions change the checker
 * and then have the whole document checked again.
 */
#include "platform/spell/spell_highlighter.h"

#include "platform/spell/spell_checker.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>

namespace spell
{

namespace
{

bool isApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(u'\u2019');
}

// Name of the dynamic property that marks an editor as attached, so that a second attach does
// nothing.
const char *const AttachedProperty = "lanticaSpellChecking";

} // namespace

QList<SpellHighlighter::Word> SpellHighlighter::words(const QString &text)
{
    QList<Word> out;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        if (!text[i].isLetterOrNumber()) {
            ++i;
            continue;
        }
        const int start = i;
        bool digits = false;
        while (i < n) {
            if (text[i].isLetterOrNumber()) {
                digits = digits || text[i].isDigit();
                ++i;
            } else if (isApostrophe(text[i]) && i > start) {
                // An apostrophe inside a word is an elision; at its end it
                // may be an accent ("po'") or a closing quote.
                ++i;
                // The apostrophe has already been taken into the word, so "po' " gives a word of
                // three characters, while "l'albero" goes on as a single word of eight.
                if (i >= n || !text[i].isLetter())
                    break;
            } else {
                break;
            }
        }
        // A "$" touching the word on either side marks a placeholder, so "$nome$" gives no word.
        // Words containing a digit and single characters are left out as well.
        const bool placeholder = (start > 0 && text[start - 1] == QLatin1Char('$')) ||
                                 (i < n && text[i] == QLatin1Char('$'));
        if (!digits && !placeholder && i - start > 1)
            out.append({start, i - start});
    }
    return out;
}

// The document becomes the highlighter's parent, so the highlighter does not go away with the
// EditorSpellChecking object that created it.
SpellHighlighter::SpellHighlighter(QTextDocument *document, SpellChecker *checker)
    : QSyntaxHighlighter(document), m_checker(checker)
{
}

// Qt calls this for a block whenever its text changes and starts from cleared formats, so a word
// that has become correct loses its underline without any step here.
void SpellHighlighter::highlightBlock(const QString &text)
{
    if (!m_checker || !m_checker->isActive())
        return;
    QTextCharFormat wrong;
    wrong.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wrong.setUnderlineColor(Qt::red);
    for (const Word &w : words(text)) {
        if (!m_checker->isCorrect(text.mid(w.start, w.length)))
            setFormat(w.start, w.length, wrong);
    }
}

EditorSpellChecking::EditorSpellChecking(QAbstractScrollArea *editor, QTextDocument *document,
                                         SpellChecker *checker)
    : QObject(editor), m_editor(editor), m_document(document), m_checker(checker),
      m_highlighter(new SpellHighlighter(document, checker))
{
    // The filter is installed on both widgets because a right click arrives at the viewport, while
    // the menu key sends its event to the editor, which has the focus.
    editor->setContextMenuPolicy(Qt::DefaultContextMenu);
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
}

EditorSpellChecking::EditorSpellChecking(QTextEdit *editor, SpellChecker *checker)
    : EditorSpellChecking(editor, editor->document(), checker)
{
}

EditorSpellChecking::EditorSpellChecking(QPlainTextEdit *editor, SpellChecker *checker)
    : EditorSpellChecking(editor, editor->document(), checker)
{
}

template <class Editor> void EditorSpellChecking::attachTo(Editor *editor, SpellChecker *checker)
{
    if (!editor || !checker || !checker->isActive() || editor->property(AttachedProperty).toBool())
        return;
    // Not lost: the constructor makes the editor its parent, which deletes it in the end and lets
    // detach find it among the children.
    new EditorSpellChecking(editor, checker);
    editor->setProperty(AttachedProperty, true);
}

void EditorSpellChecking::attach(QTextEdit *editor, SpellChecker *checker)
{
    attachTo(editor, checker);
}

void EditorSpellChecking::attach(QPlainTextEdit *editor, SpellChecker *checker)
{
    attachTo(editor, checker);
}

void EditorSpellChecking::detach(QAbstractScrollArea *editor)
{
    if (!editor)
        return;
    for (EditorSpellChecking *s :
         editor->findChildren<EditorSpellChecking *>(Qt::FindDirectChildrenOnly)) {
        // The highlighter belongs to the document, so it has to be deleted separately; deleting it
        // also clears its underlines. Deleting the helper removes its event filters, and resetting
        // the property lets the editor be attached again.
        delete s->m_highlighter;
        delete s;
    }
    editor->setProperty(AttachedProperty, false);
}

QTextCursor EditorSpellChecking::cursorAt(const QPoint &viewportPos) const
{
    if (auto *rich = qobject_cast<QTextEdit *>(m_editor.data()))
        return rich->cursorForPosition(viewportPos);
    // The public ways in take a QTextEdit or a QPlainTextEdit, so an editor that is not the first
    // must be the second.
    return static_cast<QPlainTextEdit *>(m_editor.data())->cursorForPosition(viewportPos);
}

QMenu *EditorSpellChecking::standardMenu(const QPoint &viewportPos) const
{
    if (auto *rich = qobject_cast<QTextEdit *>(m_editor.data()))
        return rich->createStandardContextMenu(viewportPos);
    return static_cast<QPlainTextEdit *>(m_editor.data())->createStandardContextMenu(viewportPos);
}

// Takes a position in the whole document and turns it into an offset in its block, since words()
// counts from the start of the text it is given. The list is empty when there is no word at that
// place or the word is correct. The actions belong to `parent`.
QList<QAction *> EditorSpellChecking::actionsAt(int position, QObject *parent)
{
    QList<QAction *> actions;
    if (!m_editor || !m_document)
        return actions;
    const QTextBlock block = m_document->findBlock(position);
    const int offset = position - block.position();
    for (const SpellHighlighter::Word &w : SpellHighlighter::words(block.text())) {
        // Both ends count: a word with start 3 and length 4 matches offsets 3 to 7, so a click
        // just after its last letter still finds it.
        if (offset < w.start || offset > w.start + w.length)
            continue;
        const QString word = block.text().mid(w.start, w.length);
        if (m_checker->isCorrect(word))
            break;
        const int start = block.position() + w.start;
        const int length = w.length;
        QPointer<QTextDocument> document = m_document;
        // Selecting the word and inserting over it replaces it. The start and length are those
        // found when the menu was built, so they hold only while the text stays the same; the
        // guarded pointer covers a document deleted meanwhile.
        auto replace = [document, start, length](const QString &with) {
            if (!document)
                return;
            QTextCursor c(document);
            c.setPosition(start);
            c.setPosition(start + length, QTextCursor::KeepAnchor);
            c.insertText(with);
        };
        const QStringList suggestions = m_checker->suggestions(word);
        for (const QString &s : suggestions) {
            auto *a = new QAction(s, parent);
            QFont bold = a->font();
            bold.setBold(true);
            a->setFont(bold);
            connect(a, &QAction::triggered, a, [replace, s] { replace(s); });
            actions.append(a);
        }
        if (suggestions.isEmpty()) {
            auto *none = new QAction(QStringLiteral("(nessun suggerimento)"), parent);
            none->setEnabled(false);
            actions.append(none);
        }
        auto *add = new QAction(QStringLiteral("Aggiungi al dizionario"), parent);
        connect(add, &QAction::triggered, add, [this, word] {
            m_checker->addToPersonal(word);
            // The same word may occur anywhere in the text, so the whole document is checked again
            // and not just this block.
            m_highlighter->rehighlight();
        });
        auto *ignore = new QAction(QStringLiteral("Ignora tutto"), parent);
        connect(ignore, &QAction::triggered, ignore, [this, word] {
            m_checker->ignore(word);
            m_highlighter->rehighlight();
        });
        actions.append(add);
        actions.append(ignore);
        break;
    }
    return actions;
}

bool EditorSpellChecking::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu || !m_editor)
        return QObject::eventFilter(watched, event);
    auto *e = static_cast<QContextMenuEvent *>(event);
    // An event sent to the editor carries coordinates relative to the editor, frame included,
    // while cursorForPosition expects those of the viewport.
    const QPoint viewportPos =
        watched == m_editor ? m_editor->viewport()->mapFrom(m_editor, e->pos()) : e->pos();
    const int position = cursorAt(viewportPos).position();
    // The menu is the parent of the spelling actions, so they are deleted with it on return.
    // exec() waits until the menu closes, so a chosen action has run by then.
    std::unique_ptr<QMenu> menu(standardMenu(viewportPos));
    const QList<QAction *> spelling = actionsAt(position, menu.get());
    if (!spelling.isEmpty()) {
        // Null when the standard menu is empty; inserting before null appends.
        QAction *first = menu->actions().value(0);
        menu->insertActions(first, spelling);
        menu->insertSeparator(first);
    }
    menu->exec(e->globalPos());
    // Stops the event here, otherwise the editor would open its own menu after this one.
    return true;
}

} // namespace spell
