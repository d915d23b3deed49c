/*
 * Runs the Italian message routines against a scripted dialog service and checks what they show
 * and return. Where the result matters, a test first queues button presses, then calls the
 * routines, and finally reads the recorded requests back. Answers are used up in queue order and
 * requests are recorded in call order, so the calls must keep step with the script and the
 * expected rows.
 */
#include "common/messaggi.h"

#include "platform/ui/scripted_dialog_service.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

class MessaggiTest : public ::testing::Test
{
protected:
    // Declared before guard, which is built on it: members are destroyed in reverse order, so the
    // service outlives the guard.
    ScriptedDialogService script;
    ScopedDialogService guard{script};

    // Call this only after a routine has run, because constLast needs a non-empty list.
    const ScriptedDialogService::Asked &last() const { return script.asked().constLast(); }
};

} // namespace

TEST_F(MessaggiTest, FixedDialogsAddAFullStopOnlyWhenTheTextLacksAnEnding)
{
    // A full stop, question mark or exclamation mark counts as an ending; a colon or closing
    // bracket does not, so "Elenco:" becomes "Elenco:.". Empty text stays empty.
    const struct {
        const char *given;
        const char *shown;
    } cases[] = {
        {"Operazione completata", "Operazione completata."},
        {"Salvare le modifiche?", "Salvare le modifiche?"},
        {"Attenzione!", "Attenzione!"},
        {"", ""},
        {"Elenco:", "Elenco:."},
        {"(vedi sopra)", "(vedi sopra)."},
        {"Attendere...", "Attendere..."},
        {"x.QV1\r\nParametro non valido", "x.QV1\r\nParametro non valido."},
    };
    for (const auto &c : cases) {
        Messaggio(QString::fromUtf8(c.given));
        EXPECT_EQ(last().message.text, QString::fromUtf8(c.shown)) << c.given;
    }
    // Every fixed dialog follows the same rule.
    script.press(Button::OK);
    Conferma("Procedere", Button::OK);
    EXPECT_EQ(last().message.text, "Procedere.");
    DomandaSiNo("Eliminare", Button::No);
    EXPECT_EQ(last().message.text, "Eliminare.");
    DomandaSiNoAnnulla("Salvare", Button::Yes);
    EXPECT_EQ(last().message.text, "Salvare.");
    MessaggioErrore("File non trovato");
    EXPECT_EQ(last().message.text, "File non trovato.");
}

TEST_F(MessaggiTest, EachRoutineShowsItsKindButtonsAndDefault)
{
    Messaggio("a");
    MessaggioErrore("b");
    Conferma("c", Button::Cancel);
    DomandaSiNo("d", Button::No);
    DomandaSiNoAnnulla("e", Button::Yes);
    // messages() leaves out the beep that MessaggioErrore also records; with it in the list, every
    // row after the first would be compared with the wrong request.
    const QList<ScriptedDialogService::Asked> shown = script.messages();
    ASSERT_EQ(shown.size(), 5);
    const struct {
        MessageKind kind;
        const char *title;
        QStringList captions;
        Button defaultButton;
    } expected[] = {
        {MessageKind::Information, "Informazione", {"OK"}, Button::OK},
        {MessageKind::Error, "Errore", {"OK"}, Button::OK},
        {MessageKind::Confirmation, "Conferma", {"OK", "Annulla"}, Button::Cancel},
        {MessageKind::Confirmation, "Conferma", {"&Sì", "&No"}, Button::No},
        {MessageKind::Confirmation, "Conferma", {"&Sì", "&No", "Annulla"}, Button::Yes},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(shown.at(i).message.kind, expected[i].kind) << i;
        EXPECT_EQ(shown.at(i).message.effectiveTitle(), expected[i].title) << i;
        EXPECT_EQ(shown.at(i).captions(), expected[i].captions) << i;
        EXPECT_EQ(shown.at(i).message.effectiveDefault(), expected[i].defaultButton) << i;
    }
}

TEST_F(MessaggiTest, ErrorBeepsBeforeTheDialogIsShown)
{
    MessaggioErrore("Errore di scrittura");
    ASSERT_EQ(script.asked().size(), 2);
    EXPECT_EQ(script.asked().at(0).kind, ScriptedDialogService::Asked::Beep);
    EXPECT_EQ(script.asked().at(1).kind, ScriptedDialogService::Asked::Message);
}

TEST_F(MessaggiTest, AnswersAndEscapeGiveTheRoutinesResults)
{
    script.press(Button::OK);
    script.pressEscape();
    script.press(Button::Yes);
    script.pressEscape();
    script.press(Button::No);
    script.pressEscape();
    EXPECT_TRUE(Conferma("c", Button::OK));
    // Escape gives false even though OK is the default button here.
    EXPECT_FALSE(Conferma("c", Button::OK));
    EXPECT_TRUE(DomandaSiNo("d", Button::No));
    EXPECT_FALSE(DomandaSiNo("d", Button::No));
    EXPECT_EQ(DomandaSiNoAnnulla("e", Button::Yes), mrNo);
    EXPECT_EQ(DomandaSiNoAnnulla("e", Button::Yes), mrCancel);
    EXPECT_TRUE(script.allAnswered());
}

TEST_F(MessaggiTest, RelabelledButtonsKeepTheirPlaceAndResultAndTheTextGetsNoFullStop)
{
    const QString text = "Impostare il valore stimato uguale al valore catastale?";
    // Chopping the question mark leaves text without an ending, so an added full stop would show
    // up. Names and new captions pair by position: "Si" makes Yes read "Tutti", and "Annulla"
    // makes Cancel read "No".
    const auto ask = [&] {
        return MessaggioPulsanti(text.chopped(1), MessageKind::Information,
                                 {Button::Cancel, Button::OK, Button::Yes}, "Informazione",
                                 {"Si", "Ok", "Annulla"}, {"Tutti", "Solo se zero", "No"});
    };
    script.press(Button::OK);
    script.press(Button::Yes);
    script.pressEscape();
    EXPECT_EQ(ask(), mrOk);
    EXPECT_EQ(ask(), mrYes);
    EXPECT_EQ(ask(), mrCancel);

    const ScriptedDialogService::Asked &asked = script.asked().constFirst();
    EXPECT_EQ(asked.captions(), (QStringList{"Tutti", "Solo se zero", "No"}));
    EXPECT_EQ(asked.message.text, text.chopped(1));
    EXPECT_EQ(asked.message.effectiveTitle(), "Informazione");
    EXPECT_FALSE(asked.message.defaultButton.has_value());
    // With no default passed, OK is chosen although Yes is shown before it.
    EXPECT_EQ(asked.message.effectiveDefault(), Button::OK);
}

TEST_F(MessaggiTest, RelabellingMatchesNamesWithoutRegardToCaseAndLeavesOthersAlone)
{
    MessaggioPulsanti("Sovrascrivere", MessageKind::Warning,
                      {Button::Yes, Button::No, Button::Cancel}, "Attenzione", {"SI", "annulla"},
                      {"Sovrascrivi", "Lascia"});
    // "SI" matches the Yes button despite its case and missing accent; No was not named and keeps
    // its own caption.
    EXPECT_EQ(last().captions(), (QStringList{"Sovrascrivi", "&No", "Lascia"}));
    EXPECT_EQ(last().message.effectiveDefault(), Button::Yes);
}
