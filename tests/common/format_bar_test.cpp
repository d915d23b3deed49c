/*
 * Drives the format bar and its editor as a user would: select text, click a button, then read the
 * format back from the document. Bar and editor are created one after the other on the same panel,
 * and the tests find the buttons by object name. Further tests insert variables and rich text at
 * the cursor, and send an edited article through RTF and back. The letter-case markup is tested on
 * plain documents, without a bar.
 */
#include "common/format_bar.h"

#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/spell/spell_checker.h"
#include "platform/spell/spell_highlighter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// A panel with the format bar and the editor the text editors build.
class FormatBarTest : public ::testing::Test
{
protected:
    // Panel and menu are children of form, which deletes them with whatever they hold, so the raw
    // pointers own nothing. The bar must exist before a button can be added to it.
    void SetUp() override
    {
        auto *panel = new QWidget(&form);
        QWidget *bar = CreaBarraFormato(panel);
        variables = PulsanteBarraFormato(bar, "cxButtonVARIABILI", "list-add", {});
        editor = CreaEditorTesto(panel);
        colors = new QMenu(&form);
        // Positions in the tests count in this text: "uno" runs from 0 to 3, "due" from 4 to 7 and
        // "tre" from 8 to 11, the end excluded.
        editor->setPlainText(QStringLiteral("uno due tre"));
    }
    // Gives null for an unknown name, and the callers use the result without a check.
    QAbstractButton *button(const char *name)
    {
        return form.findChild<QAbstractButton *>(QLatin1String(name));
    }
    // textCursor() returns a copy, so the selection takes effect only through setTextCursor. Equal
    // positions just place the cursor.
    void select(int from, int to)
    {
        QTextCursor c = editor->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor->setTextCursor(c);
    }
    QTextCharFormat formatAt(int position)
    {
        // charFormat() describes the character before the cursor, hence the step of one:
        // formatAt(5) puts the cursor at 6 and reads the "u" of "due".
        QTextCursor c(editor->document());
        c.setPosition(position + 1);
        return c.charFormat();
    }

    QWidget form;
    QTextEdit *editor = nullptr;
    QToolButton *variables = nullptr;
    QMenu *colors = nullptr;
};

TEST_F(FormatBarTest, StyleButtonsFollowAndToggleTheSelection)
{
    select(4, 7); // "due"
    button("cxButtonITALIC")->click();
    EXPECT_TRUE(formatAt(5).fontItalic());
    EXPECT_TRUE(button("cxButtonITALIC")->isChecked());
    // Up: bold is added and italic stays.
    EXPECT_FALSE(button("cxButtonBOLD")->isChecked());
    button("cxButtonBOLD")->click();
    EXPECT_EQ(formatAt(5).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(5).fontItalic());
    // Selecting bold text puts the button down; pressing it then removes bold.
    select(0, 1);
    EXPECT_FALSE(button("cxButtonBOLD")->isChecked());
    select(4, 7);
    EXPECT_TRUE(button("cxButtonBOLD")->isChecked());
    button("cxButtonBOLD")->click();
    EXPECT_EQ(formatAt(5).fontWeight(), QFont::Normal);
    EXPECT_TRUE(formatAt(5).fontItalic());
    EXPECT_FALSE(button("cxButtonBOLD")->isChecked());
    // "u" was selected in between without a click, so its weight must not have changed.
    EXPECT_EQ(formatAt(0).fontWeight(), QFont::Normal);
}

// An article that LibreOffice wrote, edited through the bar and saved again,
// keeps every format it had besides the one added.
TEST_F(FormatBarTest, LibreOfficeArticleKeepsItsFormatsThroughAnEdit)
{
    QFile file(QStringLiteral(LANTICA_TEST_DATA "/richtext/articolo_libreoffice.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    richtext::readRtf(editor->document(), file.readAll());
    // find() returns a cursor that selects the match, so the click applies to that word alone.
    editor->setTextCursor(editor->document()->find(QStringLiteral("caparra")));
    button("cxButtonBOLD")->click();
    // A word typed into the red clause takes its format.
    QTextCursor typed = editor->document()->find(QStringLiteral("Clausola"));
    // Leaves the cursor at the end of the match. With the selection kept, insertText would replace
    // "Clausola" instead of continuing it.
    typed.clearSelection();
    typed.insertText(QStringLiteral(" importante"));

    QTextDocument saved;
    // Writing and reading again shows what a saved file would hold, not merely what the editor has
    // in memory.
    richtext::readRtf(&saved, richtext::writeRtf(editor->document()));
    auto formatOf = [&saved](const char *text) {
        // The format read is that of the last character of the match, so for "Clausola importante"
        // it is the typed word that is checked.
        QTextCursor c = saved.find(QString::fromUtf8(text));
        EXPECT_FALSE(c.isNull()) << text;
        return c.charFormat();
    };
    EXPECT_EQ(formatOf("caparra").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf("caparra").fontUnderline());
    EXPECT_EQ(formatOf("Art. 3").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf("centomila").fontItalic());
    EXPECT_EQ(formatOf("Clausola importante").foreground().color(), QColor(192, 0, 0));
    EXPECT_EQ(formatOf("Clausola importante").fontPointSize(), 14);
    EXPECT_TRUE(saved.toPlainText().contains(QStringLiteral("(€ 100.000,00)")));
    // A table is a kind of frame in Qt, so the cast picks the tables out of the frames at the top
    // level.
    int tables = 0;
    for (QTextFrame *f : saved.rootFrame()->childFrames())
        tables += qobject_cast<QTextTable *>(f) ? 1 : 0;
    EXPECT_EQ(tables, 1);
}

TEST_F(FormatBarTest, EditorIsSpellChecked)
{
    if (!spell::SpellChecker::dictionaryInstalled())
        GTEST_SKIP() << "the Italian dictionary is not installed";
    // One checker, no more: it is looked up among the editor's children.
    EXPECT_EQ(editor->findChildren<spell::EditorSpellChecking *>().size(), 1);
}

TEST_F(FormatBarTest, TheBarHoldsTheStyleButtonsThenTheFormsOwn)
{
    const QWidget *bar = form.findChild<QWidget *>(QStringLiteral("FormatBar"));
    ASSERT_TRUE(bar);
    QStringList names;
    for (int i = 0; i < bar->layout()->count(); ++i) {
        // A spacer in the layout has no widget and would stop the test here, so the bar may hold
        // nothing but tool buttons.
        auto *b = qobject_cast<QToolButton *>(bar->layout()->itemAt(i)->widget());
        ASSERT_TRUE(b);
        names << b->objectName();
        // The style buttons show a state and stay down; the button for variables just opens a
        // choice.
        EXPECT_EQ(b->isCheckable(), b != variables) << b->objectName().toStdString();
    }
    EXPECT_EQ(names,
              (QStringList{"cxButtonBOLD", "cxButtonITALIC", "cxButtonUNDERLINE", "cxButtonLEFT",
                           "cxButtonCENTER", "cxButtonRIGHT", "cxButtonVARIABILI"}));
    EXPECT_TRUE(editor->acceptRichText());
    // Tab must type a tab character rather than move to the next control.
    EXPECT_FALSE(editor->tabChangesFocus());
}

TEST_F(FormatBarTest, AlignmentButtons)
{
    // A bare cursor is enough, because alignment belongs to the whole paragraph.
    select(2, 2);
    const struct {
        const char *name;
        Qt::Alignment alignment;
    } cases[] = {{"cxButtonCENTER", Qt::AlignHCenter},
                 {"cxButtonRIGHT", Qt::AlignRight},
                 {"cxButtonLEFT", Qt::AlignLeft}};
    // LEFT comes last, so it has to undo a right alignment instead of meeting the default one.
    for (const auto &c : cases) {
        button(c.name)->click();
        EXPECT_EQ(editor->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  c.alignment);
        // The three buttons exclude one another: the one clicked is down and the other two are up.
        for (const char *other : {"cxButtonCENTER", "cxButtonRIGHT", "cxButtonLEFT"})
            EXPECT_EQ(button(other)->isChecked(), QLatin1String(other) == QLatin1String(c.name))
                << other;
    }
}

TEST_F(FormatBarTest, ColourItemAndVariables)
{
    QAction *red = colors->addAction(QStringLiteral("Rosso"));
    // Red sits in the lowest byte of the item's number: 0x0000FF gives QColor(255, 0, 0), while
    // read as RGB it would be blue.
    red->setData(0x0000FF);
    select(0, 3);
    ColoreTestoClick(red);
    EXPECT_EQ(formatAt(1).foreground().color(), QColor(255, 0, 0));

    QMenu *menu =
        CreaMenuVariabili(variables, {QStringLiteral("$NOME$"), QStringLiteral("$COMUNE$")}, true);
    select(4, 7);
    // The entry replaces the selected "due"; further down, with nothing selected, it is inserted
    // at the cursor.
    menu->actions()[1]->trigger();
    EXPECT_EQ(editor->toPlainText(), "uno $COMUNE$ tre");
    select(0, 0);
    menu->actions()[0]->trigger();
    EXPECT_EQ(editor->toPlainText(), "$NOME$uno $COMUNE$ tre");
}

TEST_F(FormatBarTest, InserisciRtfKeepsFormattingAndLength)
{
    QTextEdit source;
    QTextCursor c(source.document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("testo base "), bold);
    // Long enough to show any limit on the length of the text carried over.
    c.insertText(QString(100000, QLatin1Char('x')), QTextCharFormat());
    select(4, 7);
    InserisciRTF(&source, editor);
    const QString text = editor->toPlainText();
    EXPECT_TRUE(text.startsWith(QLatin1String("uno testo base xxx")));
    EXPECT_TRUE(text.endsWith(QLatin1String("xxx tre")));
    // Without "due" two blanks meet, giving 8 characters; "testo base " adds 11, so the total is
    // 100019.
    EXPECT_EQ(text.size(), QStringLiteral("uno  tre").size() + 11 + 100000);
    // The insertion starts at 4, so position 6 is the "s" of "testo", which was bold in the
    // source.
    EXPECT_EQ(formatAt(6).fontWeight(), QFont::Bold);
}

struct MarkupCase {
    const char *text;
    const char *result;
};

// Gives failure messages the readable text instead of raw bytes. GoogleTest finds it by the
// argument's type, so it must stay in the namespace of MarkupCase.
void PrintTo(const MarkupCase &c, std::ostream *os)
{
    *os << c.text;
}

class MarkupTest : public ::testing::TestWithParam<MarkupCase>
{
};

TEST_P(MarkupTest, Applies)
{
    QTextDocument doc;
    doc.setPlainText(QString::fromUtf8(GetParam().text));
    ApplicaMacroMaiuscole(&doc);
    EXPECT_EQ(doc.toPlainText().toStdString(), std::string(GetParam().result));
}

// Names match in any letter case, and accented letters stay as they are. The first "]" closes the
// markup, so a second opening inside it is ordinary text; without a closing bracket nothing
// changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupTest,
    ::testing::Values(
        MarkupCase{"in TuttoMaiuscolo[via roma] 3", "in VIA ROMA 3"},
        MarkupCase{"PrimaLetteraMaiuscola[mario] rossi", "Mario rossi"},
        MarkupCase{"tuttominuscolo[ABC]", "abc"},
        MarkupCase{"TuttoMaiuscolo[a] e b TuttoMaiuscolo[c]", "A e b C"},
        MarkupCase{"TuttoMaiuscolo[città]", "CITTà"},
        MarkupCase{"PrimaLetteraMaiuscola[à] x", "à x"},
        MarkupCase{"TuttoMaiuscolo[aperto TuttoMinuscolo[X]", "APERTO TUTTOMINUSCOLO[X"},
        MarkupCase{"] TuttoMaiuscolo[senza fine", "] TuttoMaiuscolo[senza fine"},
        MarkupCase{"TuttoMinuscolo[UNO] TuttoMaiuscolo[due] PrimaLetteraMaiuscola[tre]",
                   "uno DUE Tre"}));

TEST(Markup, FormattingAtTheStartApplies)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("TuttoMaiuscolo["), bold);
    c.insertText(QStringLiteral("nome]"), QTextCharFormat());
    ApplicaMacroMaiuscole(&doc);
    EXPECT_EQ(doc.toPlainText(), "NOME");
    // Position 3 reads the third letter, the "M". The word itself was typed without bold, so the
    // result takes its format from the start of the markup.
    QTextCursor at(&doc);
    at.setPosition(3);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
}

} // namespace
