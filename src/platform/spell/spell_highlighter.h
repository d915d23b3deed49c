#pragma once
// Underlines the words the spell checker does not accept as the user types,
// and offers its suggestions in the editor's context menu.

#include <QPointer>
#include <QSyntaxHighlighter>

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

// Spell checking of one editor: the underline and the context menu with the
// suggestions, "Aggiungi al dizionario" and "Ignora tutto". It goes away with
// the editor.
class EditorSpellChecking : public QObject
{
    Q_OBJECT
public:
    EditorSpellChecking(QTextEdit *editor, SpellChecker *checker);

    static void attach(QTextEdit *editor, SpellChecker *checker);
    static void detach(QTextEdit *editor);

    // The actions the context menu begins with for the word at `position`.
    QList<QAction *> actionsAt(int position, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QTextEdit> m_editor;
    SpellChecker *m_checker;
    SpellHighlighter *m_highlighter;
};

} // namespace spell
