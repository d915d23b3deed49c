// The base-text editor: loading, "Salva", "Chiudi" with its question, and
// its rich-text panel (colours, undo and redo, the variables of base texts,
// the text popup).

#include "compose/modifica_testi_base.h"
#include "compose/pannello_testo.h"

#include "../common/chiusura_editor.h"
#include "testi_base_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace
{

// Adds a raw-byte reader to the base-text fixture, so a test can tell a file left alone from one
// written again with the same words.
class ModificaTestiBaseTest : public TestiBaseTest
{
protected:
    // A file that cannot be opened fails the expectation but does not stop the test; the bytes
    // then come back empty.
    QByteArray contenuto(const QString &cFile)
    {
        QFile in(cFile);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }
};

} // namespace

TEST_F(ModificaTestiBaseTest, EveryWayOfClosingAsksAndSavesOnlyWhenAnsweredYes)
{
    // The path is that of the mixed-case name; the checks below read this file even though the
    // form is given the name in capitals.
    const QString cFile = testo(QStringLiteral("Lettera.rtf"), QStringLiteral("Gentile cliente"));
    // Taken before the first round, and compared byte for byte after each "No".
    const QByteArray originale = contenuto(cFile);
    // Two nested loops try each way of closing with both answers; the trace names the pair that
    // failed.
    for (ModoChiusura modo : kModiChiusura) {
        for (platform::Button risposta : {platform::Button::No, platform::Button::Yes}) {
            SCOPED_TRACE(std::string(nomeChiusura(modo)) +
                         (risposta == platform::Button::Yes ? " Yes" : " No"));
            // Writes the text afresh, because a "Yes" round leaves ", $DATI-SOGGETTO$" in the file
            // and the next round must start from "Gentile cliente".
            testo(QStringLiteral("Lettera.rtf"), QStringLiteral("Gentile cliente"));
            // The script keeps the messages of earlier rounds, so a round is judged by how far the
            // count grows, not by its total.
            const qsizetype chieste = script.messages().size();
            TModificaTestiBaseForm form;
            // The name differs from the file's in case. Where the file system tells the two apart,
            // the form has to find the existing file, and a save has to go back to it, or the
            // reading of cFile below would not see the edit.
            form.cFileName = QDir(TestiPath).filePath(QStringLiteral("LETTERA.RTF"));
            ASSERT_TRUE(form.FormShow());
            form.show();
            QTextEdit *editor = form.PannelloTESTO->cxDBRichEditTESTO;
            EXPECT_EQ(editor->toPlainText(), QStringLiteral("Gentile cliente"));
            editor->setFocus();
            editor->moveCursor(QTextCursor::End);
            // This edit is what makes Esc and the title bar ask; without it they close silently,
            // as the second part of the test shows.
            editor->insertPlainText(QStringLiteral(", $DATI-SOGGETTO$"));
            // The answer is handed over before closing, since the question is put and answered
            // inside the closing call.
            script.press(risposta);
            chiudiEditor(form, *form.cxButtonCHIUDI, modo);
            EXPECT_FALSE(form.isVisible());
            // Exactly one question for one closing. It is an ASSERT because the next lines take
            // the last message, which must belong to this round.
            ASSERT_EQ(script.messages().size(), chieste + 1);
            EXPECT_EQ(script.messages().last().message.text,
                      QStringLiteral("Salvare le modifiche?"));
            EXPECT_EQ(script.messages().last().message.defaultButton, platform::Button::Yes);
            // "Yes" is checked by the text, since saving may lay out the RTF differently; "No" is
            // checked by the bytes, which must not have changed.
            if (risposta == platform::Button::Yes)
                EXPECT_EQ(letto(cFile), QStringLiteral("Gentile cliente, $DATI-SOGGETTO$"));
            else
                EXPECT_EQ(contenuto(cFile), originale);
        }
    }

    // Nothing edited: Esc and the title bar close without a question, while
    // "Chiudi" always asks.
    for (ModoChiusura modo : kModiChiusura) {
        SCOPED_TRACE(nomeChiusura(modo));
        const qsizetype chieste = script.messages().size();
        TModificaTestiBaseForm form;
        form.cFileName = cFile;
        ASSERT_TRUE(form.FormShow());
        form.show();
        if (modo == ModoChiusura::Chiudi)
            script.press(platform::Button::No);
        chiudiEditor(form, *form.cxButtonCHIUDI, modo);
        EXPECT_FALSE(form.isVisible());
        // From a count of 4, for example, "Chiudi" must reach 5 and the other ways must stay at 4.
        EXPECT_EQ(script.messages().size(), chieste + (modo == ModoChiusura::Chiudi ? 1 : 0));
    }
}

// Losing the folder after loading makes the save fail while the edit exists just in the editor, so
// closing here would lose the words " due".
TEST_F(ModificaTestiBaseTest, AnEditorThatCannotSaveStaysOpenWithTheEdit)
{
    const QString cFile = testo(QStringLiteral("Lettera.rtf"), QStringLiteral("uno"));
    TModificaTestiBaseForm form;
    form.cFileName = cFile;
    ASSERT_TRUE(form.FormShow());
    form.show();
    form.PannelloTESTO->cxDBRichEditTESTO->moveCursor(QTextCursor::End);
    form.PannelloTESTO->cxDBRichEditTESTO->insertPlainText(QStringLiteral(" due"));
    // The text's folder is gone: the save fails and says why.
    ASSERT_TRUE(QDir(TestiPath).removeRecursively());
    // "Yes" asks for the save; "No" would close without trying it and prove nothing about a failed
    // one.
    script.press(platform::Button::Yes);
    // Esc stands for the other ways of closing here; it asks because the text was edited.
    chiudiEditor(form, *form.cxButtonCHIUDI, ModoChiusura::Esc);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.PannelloTESTO->cxDBRichEditTESTO->toPlainText(), QStringLiteral("uno due"));
    // At least two messages: the question and then the reason for the failure.
    EXPECT_GE(script.messages().size(), 2);
}

// FormShow reports failure by returning false, after one message that names the file; a caller has
// to look at the result before showing the form.
TEST_F(ModificaTestiBaseTest, AnUnreadableTextIsShownAndNotEdited)
{
    TModificaTestiBaseForm form;
    form.cFileName = QDir(TestiPath).filePath(QStringLiteral("Assente.rtf"));
    EXPECT_FALSE(form.FormShow());
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].message.text.contains(QStringLiteral("Assente.rtf")));
}

// The parts of this test run on one editor and build on each other: "uno" gets a colour, then "
// due", then "tre", so reordering them changes the expected texts.
TEST_F(ModificaTestiBaseTest, ThePanelOffersTheBaseTextVariablesColoursAndUndo)
{
    const QString cFile = testo(QStringLiteral("Lettera.rtf"), QStringLiteral("uno"));
    TModificaTestiBaseForm form;
    form.cFileName = cFile;
    ASSERT_TRUE(form.FormShow());
    TPannelloTesto &pannello = *form.PannelloTESTO;
    QTextEdit *editor = pannello.cxDBRichEditTESTO;

    // The variables of base texts, and only those.
    QStringList nomi;
    // The menu may hold entries that are not variables; the leading "$" picks out those that are.
    for (QAction *a : pannello.cxButtonVARIABILI->menu()->actions())
        if (a->text().startsWith(u'$'))
            nomi << a->text();
    // A variable listed twice in the menu counts once. With equal sizes and each expected name
    // present, no foreign variable can be left over.
    nomi.removeDuplicates();
    EXPECT_EQ(nomi.size(), int(VariabiliTestiBase().size()));
    for (const QString &nome : VariabiliTestiBase())
        EXPECT_TRUE(nomi.contains(nome)) << nome.toStdString();

    // Sixteen colours; a colour goes onto the selection.
    const QList<QAction *> colori = pannello.PopupMenuCOLORI->actions();
    // Stops here on a wrong count, because the next lines index the tenth colour.
    ASSERT_EQ(colori.size(), 16);
    EXPECT_EQ(colori[9]->text(), QStringLiteral("Rosso"));
    // The colour needs a selection to act on; here it is the whole word "uno".
    editor->selectAll();
    colori[9]->trigger();
    EXPECT_EQ(editor->textCursor().charFormat().foreground().color(), QColor(255, 0, 0));

    // Undo and redo act on the text.
    editor->moveCursor(QTextCursor::End);
    // One insertion makes one undo step: undo goes from "uno due" back to "uno", and redo brings
    // the words back.
    editor->insertPlainText(QStringLiteral(" due"));
    pannello.cxButtonUNDO->click();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("uno"));
    pannello.cxButtonREDO->click();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("uno due"));

    // The popup pastes formatted text as plain text.
    auto *mime = new QMimeData;
    // The clipboard offers the same word in two forms. Bold in the result would show that the HTML
    // was taken instead of the plain text.
    mime->setHtml(QStringLiteral("<b>tre</b>"));
    mime->setText(QStringLiteral("tre"));
    // The clipboard takes ownership of the data, so the test must not delete it.
    QApplication::clipboard()->setMimeData(mime);
    editor->moveCursor(QTextCursor::End);
    // The test deletes the menu it is given.
    std::unique_ptr<QMenu> menu(pannello.creaMenuTesto());
    QStringList voci;
    QAction *comeTesto = nullptr;
    for (QAction *a : menu->actions())
        if (!a->isSeparator()) {
            voci << a->text();
            if (a->text() == QStringLiteral("Incolla come testo"))
                comeTesto = a;
        }
    // Both the entries and their order are fixed; separators were skipped above.
    EXPECT_EQ(voci, (QStringList{"Annulla", "Taglia", "Copia", "Incolla", "Incolla come testo",
                                 "Seleziona tutto"}));
    ASSERT_NE(comeTesto, nullptr);
    EXPECT_EQ(comeTesto->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    comeTesto->trigger();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("uno duetre"));
    // The found word is selected by the returned cursor, whose format tells whether the bold came
    // along with the text.
    EXPECT_FALSE(editor->document()->find(QStringLiteral("tre")).charFormat().font().bold());
}
