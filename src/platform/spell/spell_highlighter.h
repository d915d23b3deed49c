#pragma once
// Underlines the words the spell checker does not accept as the user types,
// and offers its suggestions in the editor's context menu.

#include <QPointer>
#include <QSyntaxHighlighter>

class QAbstractScrollArea;
class QMenu;
class QPlainTextEdit;
class QTextCursor;
class QTextEdit;

namespace spell
{

class SpellChecker;

class SpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    SpellHighlighter(QTextDocument *document, SpellChecker *checker);

    // The words of a text that are checked, with their positions: letters,
    // with the apostrophes between letters (elisions) and one at the end. Placeholders between
    // dollar signs and words with digits are not words.
    struct Word {
        int start;
        int length;
    };
    static QList<Word> words(const QString &text);

protected:
    void highlightBlock(const QString &text) override;

private:
    SpellChecker *m_checker;
};

// Spell checking of one editor, rich or plain: the underline and the
// context menu with the suggestions, "Aggiungi al dizionario" and "Ignora
// tutto". It goes away with the editor.
class EditorSpellChecking : public QObject
{
    Q_OBJECT
public:
    EditorSpellChecking(QTextEdit *editor, SpellChecker *checker);
    EditorSpellChecking(QPlainTextEdit *editor, SpellChecker *checker);

    static void attach(QTextEdit *editor, SpellChecker *checker);
    static void attach(QPlainTextEdit *editor, SpellChecker *checker);
    static void detach(QAbstractScrollArea *editor);

    // The actions the context menu begins with for the word at `position`.
    QList<QAction *> actionsAt(int position, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EditorSpellChecking(QAbstractScrollArea *editor, QTextDocument *document,
                        SpellChecker *checker);
    template <class Editor> static void attachTo(Editor *editor, SpellChecker *checker);
    QTextCursor cursorAt(const QPoint &viewportPos) const;
    QMenu *standardMenu(const QPoint &viewportPos) const;

    QPointer<QAbstractScrollArea> m_editor;
    QPointer<QTextDocument> m_document;
    SpellChecker *m_checker;
    SpellHighlighter *m_highlighter;
};

} // namespace spell
