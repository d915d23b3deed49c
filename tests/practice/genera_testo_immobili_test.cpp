/*
 * Checks the command that writes a sentence about chosen properties into the notes of a practice
 * page. The fixture fills the property table and gives each page one record; run() plays the user
 * by choosing entries in the selection list, while the scripted dialog service answers the
 * overwrite question. The tests then read what was offered, what was asked and what the page
 * holds. An answer has to be scripted before the run that asks for it.
 */
#include "practice/texts/genera_testo_immobili.h"
#include "practice/window/selezione_elenco.h"

#include "platform/ui/scripted_dialog_service.h"

#include "texts_fixture.h"

namespace
{

using platform::Button;

const QString kDomanda = QStringLiteral("Attenzione! Verrà sovrascritto il testo contenuto nelle "
                                        "annotazioni del record selezionato. Continuare?");
// The one value set in UBICAZIONE appears twice, after the cadastre and again as the quality.
const QString kTerreno =
    QStringLiteral("CT, SEMINATIVO, foglio 3, particella 77, qualità SEMINATIVO");
// This property has no UBICAZIONE, so that piece is left out without an empty gap between the
// commas.
const QString kBox = QStringLiteral("CF, foglio 12, particella 345, sub. 7, C/6");

class GeneraTestoTest : public PracticeTexts
{
protected:
    void SetUp() override
    {
        PracticeTexts::SetUp();
        // Added before the row with ORDINE 1, so the order of the offered list can only come from
        // ORDINE and not from insertion.
        append(p.ClientDataSetIMMOBILI, {{"ORDINE", 2},
                                         {"CATASTO", "CF"},
                                         {"FOGLIO", "12"},
                                         {"MAPPALE", "345"},
                                         {"SUB", "7"},
                                         {"CATEGORIA", "C/6"}});
        append(p.ClientDataSetIMMOBILI, {{"ORDINE", 1},
                                         {"CATASTO", "CT"},
                                         {"UBICAZIONE", "SEMINATIVO"},
                                         {"FOGLIO", "3"},
                                         {"MAPPALE", "77"}});
        for (TClientDataSet *d : pages())
            append(*d, {{"ORDINE", 1}});
    }
    std::vector<TClientDataSet *> pages()
    {
        // ATTI keeps its text in NOTE2, and VINCOLI is here although its NOTE must stay empty.
        return {&p.ClientDataSetIPOCATASTALE, &p.ClientDataSetURBANISTICA,
                &p.ClientDataSetATTI,         &p.ClientDataSetCERTIFICAZIONI,
                &p.ClientDataSetALTRO,        &p.ClientDataSetSOPRALLUOGHI,
                &p.ClientDataSetVINCOLI};
    }
    // Runs the command on a page with the user checking `scelta`.
    void run(TDataSet *pagina, const QString &scelta)
    {
        // Takes the place of the list window: it records what was offered and returns the choice
        // as one string split by semicolons. It refers to `scelta` and the fixture, so it is
        // removed right after the command.
        setStringListSelectionRunner(
            [&](TStringListSelection &selezione, const QString &caption) {
                offered = selezione.Items();
                checks = selezione.ShowChecks();
                this->caption = caption;
                selezione.cSelezione = scelta;
            });
        MenuItemGENERATESTODAIMMOBILIClick(p, pagina);
        setStringListSelectionRunner({});
    }
    static QString notes(TDataSet &d, const char *field = "NOTE")
    {
        return d.FieldByName(field)->AsString();
    }

    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped{dialogs};
    QStringList offered;
    bool checks = false;
    QString caption;
};

TEST_F(GeneraTestoTest, SentenceOfTheChosenProperties)
{
    // Only the last two names are joined by "e"; earlier ones are split by semicolons.
    const struct {
        QStringList items;
        const char *text;
    } cases[] = {
        {{"A"}, "per l'unità immobiliare A"},
        {{"A", "B"}, "per le unità immobiliari A e B"},
        {{"A", "B", "C", "D"}, "per le unità immobiliari A; B; C e D"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TestoUnitaImmobiliari(c.items), QString::fromUtf8(c.text));
}

TEST_F(GeneraTestoTest, WritesTheNotesOfThePageShown)
{
    dialogs.press(Button::Yes);
    // The doubled and the trailing semicolon make empty pieces, which must not count as
    // properties: the sentence still names two.
    run(&p.ClientDataSetATTI, kTerreno + ";;" + kBox + ";");
    EXPECT_EQ(offered, (QStringList{kTerreno, kBox})); // in ORDINE
    EXPECT_TRUE(checks);
    EXPECT_EQ(caption, QStringLiteral("Selezione valore"));
    const auto messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 1);
    const platform::MessageRequest &asked = messages.first().message;
    EXPECT_EQ(asked.text, kDomanda);
    EXPECT_EQ(asked.defaultButton, Button::No);
    EXPECT_EQ(notes(p.ClientDataSetATTI, "NOTE2"),
              "per le unità immobiliari " + kTerreno + " e " + kBox);
    EXPECT_EQ(p.ClientDataSetATTI.State(), dsBrowse);

    for (TClientDataSet *page : pages()) {
        if (page == &p.ClientDataSetATTI)
            continue;
        dialogs.press(Button::Yes);
        run(page, kBox);
        // Even after a Yes, the NOTE of VINCOLI stays empty.
        EXPECT_EQ(notes(*page),
                  page == &p.ClientDataSetVINCOLI ? QString() : "per l'unità immobiliare " + kBox)
            << page->Name.toStdString();
    }
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(GeneraTestoTest, NothingWrittenWithoutChoiceOrConsent)
{
    edit(p.ClientDataSetALTRO, {{"NOTE", "testo dell'utente"}});
    run(&p.ClientDataSetALTRO, QString());
    // Separators alone are no choice either, so the question is not asked.
    run(&p.ClientDataSetALTRO, QStringLiteral(";;"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    dialogs.press(Button::No);
    run(&p.ClientDataSetALTRO, kBox);
    EXPECT_EQ(dialogs.messages().size(), 1);
    // Escape counts as a refusal, just like No.
    dialogs.pressEscape();
    run(&p.ClientDataSetALTRO, kBox);
    EXPECT_EQ(notes(p.ClientDataSetALTRO), QStringLiteral("testo dell'utente"));

    // A page without a record gets no new one.
    p.ClientDataSetSOPRALLUOGHI.Delete();
    dialogs.press(Button::Yes);
    run(&p.ClientDataSetSOPRALLUOGHI, kBox);
    EXPECT_TRUE(p.ClientDataSetSOPRALLUOGHI.IsEmpty());
    dialogs.press(Button::Yes);
    run(nullptr, kBox);
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(GeneraTestoTest, PendingPropertyEditIsPostedFirst)
{
    TClientDataSet &immobili = p.ClientDataSetIMMOBILI;
    // Lands on the land with ORDINE 1, although it was added second.
    immobili.First();
    immobili.Edit();
    immobili.FieldByName("MAPPALE")->SetAsString("78");
    // No choice is needed here: the pending 78 must be posted before the list is built, or the
    // list would still offer 77.
    run(&p.ClientDataSetALTRO, QString());
    EXPECT_EQ(immobili.State(), dsBrowse);
    EXPECT_EQ(offered.first(),
              QStringLiteral("CT, SEMINATIVO, foglio 3, particella 78, qualità SEMINATIVO"));
}

} // namespace
