/*
 * Checks the Italian spell checking at three levels: the verdict on single words, the splitting of
 * a text into words to check, and the underlines and menu actions in an editor. The editor test is
 * compiled once for QTextEdit and once for QPlainTextEdit. Tests that need verdicts are skipped
 * without the dictionary, while the splitting test runs anyway. Where words are added, the
 * personal list lies in a temporary folder that goes away with the test.
 */
#include "platform/spell/spell_checker.h"
#include "platform/spell/spell_highlighter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <type_traits>

using namespace spell;

namespace
{

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper function it
// would leave only the helper and the test would go on.
#define REQUIRE_DICTIONARY()                                                                       \
    if (!SpellChecker::dictionaryInstalled())                                                      \
    GTEST_SKIP() << "the Italian dictionary is not installed"

struct WordCase {
    const char *word;
    bool correct;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of WordCase.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const WordCase &c, std::ostream *os)
{
    *os << c.word;
}

class SpellWordTest : public ::testing::TestWithParam<WordCase>
{
};

TEST_P(SpellWordTest, Verdict)
{
    REQUIRE_DICTIONARY();
    SpellChecker checker;
    EXPECT_EQ(checker.isCorrect(QString::fromUtf8(GetParam().word)), GetParam().correct)
        << GetParam().word;
}

// The apostrophe cases show the rule for halves: "po'casa" passes because both parts are known,
// "po'caza" fails on its second part. A closing apostrophe does not spoil "casa'" and does not
// rescue "xyz'".
INSTANTIATE_TEST_SUITE_P(Words, SpellWordTest,
                         ::testing::Values(WordCase{"casa", true}, WordCase{"caza", false},
                                           WordCase{"Città", true}, WordCase{"CITTÀ", true},
                                           WordCase{"perché", true}, WordCase{"dell'atto", true},
                                           // A typographic apostrophe counts as a plain one.
                                           WordCase{"dell’atto", true}, WordCase{"un’altra", true},
                                           // Both halves known: accepted though the whole is not.
                                           WordCase{"po'casa", true}, WordCase{"po’casa", true},
                                           WordCase{"po'caza", false},
                                           WordCase{"dell'cazza", false}, WordCase{"po'", true},
                                           WordCase{"casa'", true}, WordCase{"xyz'", false}));

TEST(SpellChecker, SuggestionsPersonalListAndIgnore)
{
    REQUIRE_DICTIONARY();
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("PERSONALE.DIC"));
    {
        // The inner block ends this checker's life, so the one made after it can know the added
        // word only from the file.
        SpellChecker checker(list);
        EXPECT_TRUE(checker.suggestions(QStringLiteral("caza")).contains(QStringLiteral("casa")));
        // The second argument is an upper limit; fewer suggestions are fine.
        EXPECT_LE(checker.suggestions(QStringLiteral("caza"), 3).size(), 3);
        EXPECT_FALSE(checker.isCorrect(QStringLiteral("Lantica")));
        EXPECT_TRUE(checker.addToPersonal(QStringLiteral("Lantica")));
        EXPECT_TRUE(checker.isCorrect(QStringLiteral("Lantica")));
        // The added word is accepted as it stands, but not behind "dell'".
        EXPECT_TRUE(checker.isCorrect(QStringLiteral("dell'Lantica")) == false);
        checker.ignore(QStringLiteral("Brambilla"));
        EXPECT_TRUE(checker.isCorrect(QStringLiteral("Brambilla")));
    }
    // The personal list lasts; what was ignored does not.
    SpellChecker again(list);
    EXPECT_TRUE(again.isCorrect(QStringLiteral("Lantica")));
    EXPECT_FALSE(again.isCorrect(QStringLiteral("Brambilla")));
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds one word per line, with a closing newline. The ignored word must not show up
    // in it.
    EXPECT_EQ(file.readAll(), "Lantica\n");
}

TEST(SpellHighlighter, WordsOfAText)
{
    const QString text = QStringLiteral("l'atto $NOME$ del 2023 abc1 d’Angelo x po' fine.");
    QStringList found;
    for (const auto &w : SpellHighlighter::words(text))
        found.append(text.mid(w.start, w.length));
    // Left out are the $NOME$ placeholder, the number, the word with a digit and the single
    // letter. "po'" keeps its apostrophe, "fine" loses the full stop, and the typographic
    // apostrophe stays as typed because start and length point into the original text.
    EXPECT_EQ(found, (QStringList{"l'atto", "del", "d’Angelo", "po'", "fine"}));
}

// Rich-text editors and the plain long-text ones are checked alike.
template <class Editor> class EditorSpellCheckingTest : public ::testing::Test
{
};

// Gives the two runs readable names in the test output in place of a plain index.
struct EditorNames {
    template <class Editor> static std::string GetName(int)
    {
        return std::is_same_v<Editor, QTextEdit> ? "RichText" : "PlainText";
    }
};

using Editors = ::testing::Types<QTextEdit, QPlainTextEdit>;
TYPED_TEST_SUITE(EditorSpellCheckingTest, Editors, EditorNames);

TYPED_TEST(EditorSpellCheckingTest, UnderlinesAndSuggestsAsYouType)
{
    REQUIRE_DICTIONARY();
    QTemporaryDir dir;
    SpellChecker checker(dir.filePath(QStringLiteral("PERSONALE.DIC")));
    TypeParam editor;
    EditorSpellChecking::attach(&editor, &checker);
    EditorSpellChecking::attach(&editor, &checker); // a second attach changes nothing
    // The spell checking object is a child of the editor, so counting children shows that the
    // second attach added none. The word `template` is needed because the editor's type depends on
    // TypeParam.
    EXPECT_EQ(editor.template findChildren<EditorSpellChecking *>().size(), 1);
    editor.setPlainText(QStringLiteral("una caza dell’atto"));
    auto underlined = [&] {
        QStringList out;
        const QTextBlock block = editor.document()->begin();
        // The underlines are looked up among the layout's extra formats, not in the document's own
        // text formats. Only the first block is read, which is enough for the one-line texts used
        // here.
        for (const QTextLayout::FormatRange &r : block.layout()->formats()) {
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                out.append(block.text().mid(r.start, r.length));
        }
        return out;
    };
    EXPECT_EQ(underlined(), QStringList{"caza"});

    auto *spelling = editor.template findChild<EditorSpellChecking *>();
    ASSERT_NE(spelling, nullptr);
    // Position 1 lies in "una", a correct word, so nothing is offered. Position 6 lies in "caza",
    // which covers 4 to 7.
    EXPECT_TRUE(spelling->actionsAt(1, &editor).isEmpty());
    QList<QAction *> actions = spelling->actionsAt(6, &editor);
    // At least one suggestion plus the two fixed actions, which stand at the end. That is why they
    // are reached by counting from the back.
    ASSERT_GE(actions.size(), 3);
    EXPECT_EQ(actions[actions.size() - 2]->text(), "Aggiungi al dizionario");
    EXPECT_EQ(actions.back()->text(), "Ignora tutto");
    QAction *casa = nullptr;
    for (QAction *a : actions)
        casa = a->text() == QLatin1String("casa") ? a : casa;
    ASSERT_NE(casa, nullptr);
    // Triggering a suggestion replaces that word alone, and the underline goes without another
    // call.
    casa->trigger();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("una casa dell’atto"));
    EXPECT_TRUE(underlined().isEmpty());

    editor.setPlainText(QStringLiteral("ditta Brambillona"));
    EXPECT_EQ(underlined(), QStringList{"Brambillona"});
    // Position 8 lies in the second word, which starts at 6, and the last but one action adds it
    // to the dictionary. The underline must go although the text itself has not changed.
    spelling->actionsAt(8, &editor)[spelling->actionsAt(8, &editor).size() - 2]->trigger();
    EXPECT_TRUE(underlined().isEmpty());
    EXPECT_TRUE(checker.isCorrect(QStringLiteral("Brambillona")));

    EditorSpellChecking::detach(&editor);
    // A word known to be wrong, so a missing underline shows that detach() really stopped the
    // checking.
    editor.setPlainText(QStringLiteral("caza"));
    EXPECT_TRUE(underlined().isEmpty());
}

} // namespace
