// The base-text library: new texts copied from a chosen one, the names it
// refuses, deletion, and the main window's submenus rebuilt.

#include "compose/selezione_testo_base.h"

#include "common/menu_cartelle.h"

#include "testi_base_fixture.h"

namespace
{

// Fills the texts folder, opens the library on it and records each request to rebuild a menu. The
// tests drive the dialog through its methods and the scripted answers, without a window.
class SelezioneTestoBaseTest : public TestiBaseTest
{
protected:
    void SetUp() override
    {
        TestiBaseTest::SetUp();
        testo(QStringLiteral("Lettera.rtf"), QStringLiteral("Gentile $DATI-SOGGETTO$"));
        testo(QStringLiteral("Delega per l'accesso agli atti urbanistici.rtf"),
              QStringLiteral("Delega"));
        // This text lies in the folder too, yet the expected list holds only the other two names.
        QFile::copy(QStringLiteral(LANTICA_SOURCE_DIR "/resources/testi/") +
                        QString::fromUtf16(kDelegaPlanimetrie),
                    QDir(TestiPath).filePath(QString::fromUtf16(kDelegaPlanimetrie)));
        // The registration outlives the test and holds a pointer to this fixture, so TearDown has
        // to replace it with an empty one.
        RegistraAggiornaMenuCartella([this](const QString &cartella) { menu.push_back(cartella); });
        // Comes after the files are written, since showing the form fills the list from the
        // folder.
        libreria.FormShow();
    }
    void TearDown() override
    {
        RegistraAggiornaMenuCartella({});
        TestiBaseTest::TearDown();
    }
    void seleziona(const QString &nome)
    {
        // List entries have no extension. A name that is not listed gives -1, so the spelling must
        // match exactly, case included.
        libreria.nSelezionato = int(libreria.cxListBox1.indexOf(nome));
    }
    // The menus of the base-text folder are rebuilt.
    std::vector<QString> entrambi() const { return {TestiPath}; }

    TSelezioneTestoBase libreria;
    std::vector<QString> menu;
};

} // namespace

// The selected text is the source of the copy. The new file takes the typed name with the
// extension ".RTF", and its full path is left in cResult.
TEST_F(SelezioneTestoBaseTest, TheListHoldsTheRtfTextsAndANewOneIsACopy)
{
    EXPECT_EQ(libreria.cxListBox1,
              (QStringList{"Delega per l'accesso agli atti urbanistici", "Lettera"}));
    EXPECT_EQ(libreria.nSelezionato, 0);
    seleziona(QStringLiteral("Lettera"));
    // The answer is queued before the click, because the dialog asks for the name while the click
    // is being handled.
    script.enterText(QStringLiteral("Sollecito"));
    EXPECT_TRUE(libreria.cxButtonOKClick());
    const QString nuovo = QDir(TestiPath).filePath(QStringLiteral("Sollecito.RTF"));
    EXPECT_EQ(libreria.cResult, nuovo);
    QFile a(nuovo), b(QDir(TestiPath).filePath(QStringLiteral("Lettera.rtf")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Compares bytes, so the copy keeps formatting and placeholders and is not merely equal as
    // text.
    EXPECT_EQ(a.readAll(), b.readAll());
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].input.title, QStringLiteral("Nuovo testo base"));
    EXPECT_EQ(script.asked()[0].input.prompt, QStringLiteral("Nome del testo base:"));
    EXPECT_EQ(menu, entrambi());
}

// A refusal returns false and leaves folder, cResult and menus untouched. Existing names are
// compared without regard to case: "LETTERA" collides with Lettera.rtf.
TEST_F(SelezioneTestoBaseTest, RefusedNamesLeaveEverythingAsItWas)
{
    const struct {
        const char *nome;
        const char *messaggio; // none: the dialog just stays
    } casi[] = {
        {"", nullptr},
        {"   ", nullptr},
        {"LETTERA", "Testo base già esistente. Impossibile proseguire."},
        {"delega per l'accesso agli atti urbanistici",
         "Testo base già esistente. Impossibile proseguire."},
        {"../Fuori", "non può contenere"},
        {"sotto/cartella", "non può contenere"},
        {"C:nome", "non può contenere"},
        {"a\\b", "non può contenere"},
    };
    seleziona(QStringLiteral("Lettera"));
    const QStringList prima = QDir(TestiPath).entryList(QDir::Files);
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // A fresh script for each case starts its message count at zero; the guard puts the
        // fixture's own script back at the end of the round.
        platform::ScriptedDialogService s;
        platform::ScopedDialogService guard(s);
        s.enterText(QString::fromUtf8(caso.nome));
        EXPECT_FALSE(libreria.cxButtonOKClick());
        const auto messaggi = s.messages();
        // Blank names give no message at all. The check is fatal because messaggi[0] is read next.
        ASSERT_EQ(messaggi.size(), caso.messaggio ? 1 : 0);
        if (caso.messaggio) {
            EXPECT_TRUE(messaggi[0].message.text.contains(QString::fromUtf8(caso.messaggio)))
                << messaggi[0].message.text.toStdString();
        }
    }
    // Cancelled.
    script.cancel();
    EXPECT_FALSE(libreria.cxButtonOKClick());
    EXPECT_EQ(QDir(TestiPath).entryList(QDir::Files), prima);
    // The listing of the texts folder would not show a file written one level up, which is where
    // "../Fuori" points.
    EXPECT_FALSE(QFileInfo::exists(QDir(TempPath).filePath(QStringLiteral("Fuori.RTF"))));
    EXPECT_TRUE(libreria.cResult.isEmpty());
    EXPECT_TRUE(menu.empty());
}

// A built-in text is refused with a message and no question. A user text is deleted only when the
// question is answered with OK.
TEST_F(SelezioneTestoBaseTest, BuiltInTextsStayAndUserTextsAreDeletedAfterConfirmation)
{
    seleziona(QStringLiteral("Delega per l'accesso agli atti urbanistici"));
    libreria.Elimina1Click();
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].message.text,
              QStringLiteral("Impossibile eliminare il testo base selezionato."));
    EXPECT_EQ(libreria.cxListBox1.size(), 2);

    seleziona(QStringLiteral("Lettera"));
    // The first attempt is cancelled and the file must survive; the same selection is then deleted
    // with OK.
    script.press(platform::Button::Cancel);
    libreria.Elimina1Click();
    EXPECT_TRUE(QFileInfo::exists(QDir(TestiPath).filePath(QStringLiteral("Lettera.rtf"))));
    script.press(platform::Button::OK);
    libreria.Elimina1Click();
    const auto domande = script.messages();
    // Messages add up over the whole test: one refusal and two questions, so index 2 is the
    // question that was confirmed.
    ASSERT_EQ(domande.size(), 3);
    EXPECT_EQ(domande[2].message.text, QStringLiteral("Eliminare il testo base \"Lettera\"?"));
    EXPECT_EQ(domande[2].message.defaultButton, platform::Button::Cancel);
    EXPECT_FALSE(QFileInfo::exists(QDir(TestiPath).filePath(QStringLiteral("Lettera.rtf"))));
    EXPECT_EQ(libreria.cxListBox1, QStringList{"Delega per l'accesso agli atti urbanistici"});
    // One rebuild only: neither the refusal nor the cancelled attempt asks for the menus.
    EXPECT_EQ(menu, entrambi());
}
