/*
 * Exercises the editor of contract models, both directly through TModificaPreliminare and through
 * the form bound to it. A test opens a model file from the fixture, moves to an article in the
 * dataset, calls the click handlers and compares the pairs of title and ORDINE, or reopens the
 * saved file with a second editor. Answers to dialogs are queued before the call that asks for
 * them, and the dialog log grows through a test, so loops count from its size at the start of a
 * pass.
 */
#include "contracts/modifica_preliminare.h"

#include "../common/chiusura_editor.h"
#include "compose/pannello_testo.h"
#include "contracts/modifica_preliminare_form.h"
#include "modelli_editor_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTextEdit>

#include <gmock/gmock.h>

#include <memory>

namespace
{

using Ordine = std::vector<std::pair<QString, int>>;
using platform::Button;

// Holds one open editor at a time. albero returns the dataset of the current one, so references
// taken from an earlier editor are dead after the next apri.
class ModificaPreliminareTest : public ModelliEditorTest
{
protected:
    TModificaPreliminare &apri(const QString &file)
    {
        // The previous editor is destroyed here. A form built on it must be gone first, which the
        // loops below ensure by declaring the form inside the pass, after apri.
        modifica = std::make_unique<TModificaPreliminare>(file);
        EXPECT_TRUE(modifica->FormShow());
        return *modifica;
    }
    TClientDataSet &albero() { return modifica->ClientDataSetPRELIMINARE; }
    std::unique_ptr<TModificaPreliminare> modifica;
};

TEST_F(ModificaPreliminareTest, OpensOnTheModelInTheOrderOfItsArticles)
{
    TModificaPreliminare &m = apri(proposta);
    EXPECT_EQ(m.Caption(), "Modifica contratto [PROVA]");
    EXPECT_EQ(m.Tipo(), 1);
    // Tipo is known from construction alone; this temporary editor never calls FormShow.
    EXPECT_EQ(TModificaPreliminare(preliminare).Tipo(), 2);
    EXPECT_EQ(ordine(albero()), (Ordine{{"CONTRATTO DI PROVA", 0},
                                        {"ART 1", 1},
                                        {"ART 2", 2},
                                        {"ART 3", 3},
                                        {"ART 4", 4},
                                        {"ART 5", 5}}));
    EXPECT_EQ(albero().RecNo(), 1);

    // The constructor accepts a path with no file behind it. The failure comes from FormShow, as a
    // false result and a single message naming the file.
    TModificaPreliminare manca(QDir(CartellaModelli(2)).filePath(QStringLiteral("NESSUNO.XML")));
    EXPECT_FALSE(manca.FormShow());
    ASSERT_EQ(dialoghi.messages().size(), 1);
    EXPECT_THAT(dialoghi.messages()[0].message.text.toStdString(),
                testing::HasSubstr("NESSUNO.XML"));
}

TEST_F(ModificaPreliminareTest, InsertTakesThePlaceOfTheCurrentArticle)
{
    apri(preliminare);
    vaiA(albero(), QStringLiteral("ART 3"));
    modifica->InserisciClick();
    // The new article takes number 3, and the old 3, 4 and 5 become 4, 5 and 6. The new record,
    // still without a title, stays current.
    EXPECT_EQ(albero().FieldByName(QStringLiteral("ORDINE"))->AsInteger(), 3);
    EXPECT_EQ(albero().FieldByName(QStringLiteral("PADRE"))->AsInteger(), 1);
    EXPECT_EQ(albero().FieldByName(QStringLiteral("TIPONODO"))->AsInteger(), 1);
    // A new article is printed.
    EXPECT_TRUE(albero().FieldByName(QStringLiteral("DASTAMPARE"))->AsBoolean());
    EXPECT_EQ(ordine(albero()), (Ordine{{"CONTRATTO DI PROVA", 0},
                                        {"ART 1", 1},
                                        {"ART 2", 2},
                                        {"", 3},
                                        {"ART 3", 4},
                                        {"ART 4", 5},
                                        {"ART 5", 6}}));

    // "Appendi": at the end, its ORDINE its own IDUNICO.
    modifica->AppendiClick();
    // The number comes from the record's own identifier and not from the last ORDINE plus one, so
    // gaps can arise. What counts is that the record sorts last, as the next check shows.
    EXPECT_EQ(albero().FieldByName(QStringLiteral("ORDINE"))->AsInteger(),
              albero().FieldByName(QStringLiteral("IDUNICO"))->AsInteger());
    EXPECT_EQ(albero().RecNo(), albero().RecordCount());
    EXPECT_TRUE(albero().FieldByName(QStringLiteral("DASTAMPARE"))->AsBoolean());
    // A disable left without its matching enable would stop the bound controls from following the
    // dataset.
    EXPECT_FALSE(albero().ControlsDisabled());
}

TEST_F(ModificaPreliminareTest, MovesStayAmongTheArticles)
{
    apri(preliminare);
    const Ordine iniziale = ordine(albero());
    // The case that changes something has to stay last. The order is compared with the initial one
    // on each pass, so after a real move the earlier cases would all look changed.
    const struct {
        const char *articolo;
        bool lSu;
        bool lCambia;
    } casi[] = {
        {"ART 1", true, false},  // the heading before it has another parent
        {"ART 5", false, false}, // nothing after it
        {"CONTRATTO DI PROVA", false, false},
        {"ART 3", true, true},
    };
    for (const auto &c : casi) {
        vaiA(albero(), QString::fromLatin1(c.articolo));
        modifica->SpostaClick(c.lSu);
        EXPECT_EQ(ordine(albero()) != iniziale, c.lCambia) << c.articolo;
        // The moved article remains the current record, so repeated clicks keep moving the same
        // one.
        EXPECT_EQ(albero().FieldByName(QStringLiteral("DESCRIZIONE"))->AsString(), c.articolo);
    }
    // A move swaps the two ORDINE values: ART 3 goes from 3 to 2 and ART 2 from 2 to 3. Index 0 is
    // the heading, so index and number coincide.
    EXPECT_EQ(ordine(albero())[2], (std::pair<QString, int>{"ART 3", 2}));
    EXPECT_EQ(ordine(albero())[3], (std::pair<QString, int>{"ART 2", 3}));
    // The renumbering leaves no entries in the dataset's change log, even after a move that
    // succeeded.
    EXPECT_EQ(albero().ChangeCount(), 0);
}

TEST_F(ModificaPreliminareTest, DuplicateAndDeleteOnlyArticles)
{
    apri(preliminare);
    vaiA(albero(), QStringLiteral("CONTRATTO DI PROVA"));
    // On the heading both commands do nothing, and the deletion does not even ask.
    modifica->DuplicaClick();
    modifica->EliminaClick();
    EXPECT_EQ(albero().RecordCount(), 6);
    EXPECT_TRUE(dialoghi.asked().isEmpty());

    vaiA(albero(), QStringLiteral("ART 2"));
    modifica->DuplicaClick();
    EXPECT_EQ(albero().RecordCount(), 7);
    // The copy keeps the title and goes to the end, so two articles are now called ART 2.
    EXPECT_EQ(ordine(albero()).back().first, "ART 2");

    vaiA(albero(), QStringLiteral("ART 4"));
    dialoghi.press(Button::No);
    modifica->EliminaClick();
    ASSERT_EQ(dialoghi.asked().size(), 1);
    EXPECT_EQ(dialoghi.asked()[0].message.text, "Eliminare l'articolo selezionato?");
    // With No as the default, pressing Enter by habit does not delete the article.
    EXPECT_EQ(dialoghi.asked()[0].message.effectiveDefault(), Button::No);
    EXPECT_EQ(albero().RecordCount(), 7);
    dialoghi.press(Button::Yes);
    modifica->EliminaClick();
    EXPECT_EQ(albero().RecordCount(), 6);
    EXPECT_FALSE(albero().Locate(QStringLiteral("DESCRIZIONE"), QStringLiteral("ART 4")));
}

// Crosses each way of closing with both answers, then repeats the closings on an unchanged model.
// The file's bytes tell whether something was saved.
TEST_F(ModificaPreliminareTest, EveryWayOfClosingAsksAndSavesOnlyWhenAnsweredYes)
{
    const QByteArray prima = contenuto(preliminare);
    for (ModoChiusura modo : kModiChiusura) {
        for (Button risposta : {Button::No, Button::Yes}) {
            SCOPED_TRACE(std::string(nomeChiusura(modo)) +
                         (risposta == Button::Yes ? " Yes" : " No"));
            // An earlier pass that answered Yes has rewritten the model, so it is built again to
            // match the bytes kept in prima.
            ASSERT_TRUE(QFile::remove(preliminare));
            scriviModello(2, QStringLiteral("PROVA"));
            const qsizetype chieste = dialoghi.messages().size();
            apri(preliminare);
            TModificaPreliminareForm form(*modifica);
            form.show();
            vaiA(albero(), QStringLiteral("ART 3"));
            // ART 3 moves to place 2 and remains current, so the title typed next belongs to it.
            // After saving, the reread model must therefore have PRIMO at 2 and ART 2 at 3.
            modifica->SpostaClick(true);
            // A title being typed is part of what is saved.
            form.cxDBTextEdit41->setFocus();
            // The text is set while the control has the focus and nothing moves the focus away, so
            // closing itself has to bring the pending title into the dataset before saving.
            form.cxDBTextEdit41->setText(QStringLiteral("PRIMO"));
            dialoghi.press(risposta);
            chiudiEditor(form, *form.cxButtonCHIUDI, modo);
            EXPECT_FALSE(form.isVisible());
            ASSERT_EQ(dialoghi.messages().size(), chieste + 1);
            EXPECT_EQ(dialoghi.messages().last().message.text, "Salvare le modifiche?");
            EXPECT_EQ(dialoghi.messages().last().message.effectiveDefault(), Button::Yes);
            if (risposta == Button::No) {
                EXPECT_EQ(contenuto(preliminare), prima);
                continue;
            }
            // Yes: the tree as a binary packet under the same name.
            EXPECT_FALSE(contenuto(preliminare).startsWith("<?xml"));
            TModificaPreliminare riletto(preliminare);
            ASSERT_TRUE(riletto.FormShow());
            EXPECT_EQ(ordine(riletto.ClientDataSetPRELIMINARE)[2],
                      (std::pair<QString, int>{"PRIMO", 2}));
            EXPECT_EQ(ordine(riletto.ClientDataSetPRELIMINARE)[3],
                      (std::pair<QString, int>{"ART 2", 3}));
            // Saving must also leave no temporary or backup file beside the model, where it could
            // be taken for another one.
            EXPECT_TRUE(
                QDir(CartellaModelli(2)).entryList({"*.part", "*~*"}, QDir::Files).isEmpty());
        }
    }

    // Nothing changed: Esc and the title bar close without a question,
    // "Chiudi" asks always.
    for (ModoChiusura modo : kModiChiusura) {
        SCOPED_TRACE(nomeChiusura(modo));
        const qsizetype chieste = dialoghi.messages().size();
        apri(preliminare);
        TModificaPreliminareForm form(*modifica);
        form.show();
        // An answer is queued only where a question is expected; with Esc and the title bar the
        // message count must not move.
        if (modo == ModoChiusura::Chiudi)
            dialoghi.press(Button::No);
        chiudiEditor(form, *form.cxButtonCHIUDI, modo);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(dialoghi.messages().size(), chieste + (modo == ModoChiusura::Chiudi ? 1 : 0));
    }
}

TEST_F(ModificaPreliminareTest, TheDaStampareBoxSwitchesAnArticleOnAndIsSaved)
{
    apri(preliminare);
    vaiA(albero(), QStringLiteral("ART 4"));
    albero().Edit();
    albero().FieldByName(QStringLiteral("DASTAMPARE"))->SetAsBoolean(false);
    albero().Post();
    // ART 4 is saved as switched off first, so that the form opens on an unchecked box and the
    // click is the only change. The article has to remain current through the save, since the box
    // shows the current record.
    ASSERT_TRUE(modifica->SalvaClick());
    TModificaPreliminareForm form(*modifica);
    form.show();
    EXPECT_EQ(form.cxDBCheckBoxDASTAMPARE->text(), "Da stampare");
    EXPECT_FALSE(form.cxDBCheckBoxDASTAMPARE->isChecked());
    form.cxDBCheckBoxDASTAMPARE->click();
    dialoghi.press(Button::Yes);
    // Esc asks only when something has changed. If the click on the box did not count as a change,
    // nothing would be saved and the reread value would still be false.
    chiudiEditor(form, *form.cxButtonCHIUDI, ModoChiusura::Esc);
    TModificaPreliminare riletto(preliminare);
    ASSERT_TRUE(riletto.FormShow());
    vaiA(riletto.ClientDataSetPRELIMINARE, QStringLiteral("ART 4"));
    EXPECT_TRUE(
        riletto.ClientDataSetPRELIMINARE.FieldByName(QStringLiteral("DASTAMPARE"))->AsBoolean());
}

TEST_F(ModificaPreliminareTest, ANewArticleIsTypedInTheFontOfTheModel)
{
    apri(preliminare);
    TModificaPreliminareForm form(*modifica);
    form.show();
    // An appended article has no text from which the editor could take a format, so the model's
    // font has to be set as the current format of the empty editor.
    modifica->AppendiClick();
    QTextEdit *testo = form.PannelloTESTO->cxDBRichEditTESTO;
    ASSERT_TRUE(testo->toPlainText().isEmpty());
    // As typed: at the cursor, in the editor's current format.
    testo->insertPlainText(QStringLiteral("Il venditore garantisce"));

    // The RTF is read from the field right after the insertion, with no Post, so typing must reach
    // the dataset at once.
    const QString rtf = albero().FieldByName(QStringLiteral("TESTO"))->AsString();
    EXPECT_THAT(rtf.toStdString(), ::testing::HasSubstr("Times New Roman"));
    // RTF gives sizes in half points, so \\fs22 is 11 points.
    EXPECT_THAT(rtf.toStdString(), ::testing::HasSubstr("\\fs22 "));
    EXPECT_THAT(rtf.toStdString(), ::testing::Not(::testing::HasSubstr("Sans Serif")));
    EXPECT_THAT(rtf.toStdString(), ::testing::HasSubstr("Il venditore garantisce"));
    // Drops the article still being edited before the form and the editor are destroyed.
    albero().Cancel();
}

// Tries several names on one open editor. A refused or cancelled name must leave it open and
// usable for the next attempt, so the name that succeeds and closes it comes last.
TEST_F(ModificaPreliminareTest, SaveAsKeepsTheModelInItsOwnLibrary)
{
    const struct {
        const char *caso;
        const char *nome; // nullptr: the box is cancelled
        const char *messaggio;
        bool lChiude;
    } casi[] = {
        {"cancelled", nullptr, nullptr, false},
        {"empty", "  ", nullptr, false},
        {"taken, in another case", "prova",
         "Modello di proposta di acquisto già esistente. "
         "Impossibile proseguire.",
         false},
        {"hidden", ".NASCOSTO",
         "Il nome del modello non può iniziare con \".\". Impossibile "
         "proseguire.",
         false},
        {"free", "NUOVA", nullptr, true},
    };
    const QByteArray prima = contenuto(proposta);
    apri(proposta);
    vaiA(albero(), QStringLiteral("ART 2"));
    // ART 2 goes down to place 3. This unsaved change must end up in the new model and not in the
    // one that was opened.
    modifica->SpostaClick(false);
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        const qsizetype chiesti = dialoghi.asked().size();
        // A null name cancels the box, which is a different case from confirming it with only
        // blanks; neither of them shows a message.
        if (c.nome)
            dialoghi.enterText(QString::fromUtf8(c.nome));
        else
            dialoghi.cancel();
        EXPECT_EQ(modifica->SalvaConNomeClick(), c.lChiude);
        ASSERT_GT(dialoghi.asked().size(), chiesti);
        // The entry at chiesti is the name box of this attempt, and a refusal message, if there is
        // one, follows it. That makes two new entries for a refused name and one otherwise.
        EXPECT_EQ(dialoghi.asked()[chiesti].input.title, "Salva con nome");
        EXPECT_EQ(dialoghi.asked()[chiesti].input.prompt, "Nome del modello:");
        // The box starts empty at each attempt, without proposing the current name or the one just
        // refused.
        EXPECT_EQ(dialoghi.asked()[chiesti].input.value, "");
        if (c.messaggio) {
            ASSERT_EQ(dialoghi.asked().size(), chiesti + 2);
            EXPECT_EQ(dialoghi.asked().last().message.text, QString::fromUtf8(c.messaggio));
        } else {
            EXPECT_EQ(dialoghi.asked().size(), chiesti + 1);
        }
    }
    const QString nuova = QDir(CartellaModelli(1)).filePath(QStringLiteral("NUOVA.XML"));
    TModificaPreliminare copia(nuova);
    ASSERT_TRUE(copia.FormShow());
    EXPECT_EQ(ordine(copia.ClientDataSetPRELIMINARE)[3], (std::pair<QString, int>{"ART 2", 3}));
    // The library follows the type of the opened model: a model of type 1 is saved under
    // CartellaModelli(1) and must not turn up in the folder of type 2.
    EXPECT_FALSE(QFile::exists(QDir(CartellaModelli(2)).filePath(QStringLiteral("NUOVA.XML"))));
    // One entry for five attempts: the four that saved nothing add no folder to the list.
    EXPECT_EQ(menu, std::vector<QString>{CartellaModelli(1)});
    // The model the editor was opened on is not saved.
    EXPECT_EQ(contenuto(proposta), prima);
}

} // namespace
