/*
 * Checks the product information form and the reading of the maker's contacts. The form is built
 * from a record of fixed contacts, and its title, labels and link signals are compared with the
 * expected Italian texts and addresses. A recording opener takes the addresses and a scripted
 * dialog service takes the messages, so the tests read back what the form asked of each. The last
 * test uses no form: it reads the contacts from settings files in a sandbox.
 */
#include "app/about.h"

#include "../common/xdg_sandbox.h"
#include "../platform/system/test_files.h"
#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <gtest/gtest.h>

namespace
{

ContattiProduttore contatti()
{
    // cFax is left unset here. AnEmptyContactHidesItsCaption needs it empty, so a number added
    // here would break that test.
    ContattiProduttore c;
    c.cSocieta = "Morvel S.r.l.";
    c.cIndirizzo = "Via Roma 1 - 00100 Roma";
    c.cTelefono = "06 1234567";
    c.cTelefonoAssistenza = "06 7654321";
    c.cSitoWeb = "www.example.it";
    c.cEmailInformazioni = "info@example.it";
    c.cEmailAssistenza = "assistenza@example.it";
    return c;
}

class AboutTest : public ::testing::Test
{
protected:
    platform::ScriptedDialogService script;
    // Must come after script, which it refers to. Members are destroyed in reverse order, so the
    // guard goes before the service it points at.
    platform::ScopedDialogService guard{script};
    platform::RecordingFileOpener opener;
};

} // namespace

TEST_F(AboutTest, NameVersionAndBuild)
{
    // The version is global to the process, so it is put back before the first check. The title
    // must therefore be made in the constructor: it still shows 1.13.2, with ".0" added.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("1.13.2");
    TAboutForm form(contatti());
    QCoreApplication::setApplicationVersion(version);
    EXPECT_EQ(form.windowTitle(), "Informazioni sul prodotto [Build 1.13.2.0]");
    EXPECT_EQ(form.LabelTITOLO->text(), "Lantica");
    EXPECT_EQ(form.LabelVERSIONE->text(), "versione 1.13a");
}

TEST_F(AboutTest, AnEmptyContactHidesItsCaption)
{
    TAboutForm form(contatti());
    // isVisible() is true only inside a shown window. Without this call the two fax checks would
    // pass for nothing.
    form.show();
    const auto *layout = form.findChild<QFormLayout *>();
    ASSERT_NE(layout, nullptr);
    EXPECT_FALSE(form.LabelFAX->isVisible());
    EXPECT_FALSE(layout->labelForField(form.LabelFAX)->isVisible());
    EXPECT_TRUE(form.LabelTELEFONO->isVisible());
    EXPECT_EQ(qobject_cast<QLabel *>(layout->labelForField(form.LabelTELEFONO))->text(),
              "Telefono:");
    EXPECT_EQ(form.LabelTELEFONO->text(), "06 1234567");
}

TEST_F(AboutTest, LinksGoThroughTheOpener)
{
    TAboutForm form(contatti());
    emit form.LabelSITO->linkActivated("#");
    emit form.LabelEMAILINFO->linkActivated("#");
    emit form.LabelEMAILSUPPORTO->linkActivated("#");
    const QList<QUrl> expected = {QUrl("http://www.example.it"), QUrl("mailto:info@example.it"),
                                  QUrl("mailto:assistenza@example.it")};
    EXPECT_EQ(opener.urls, expected);
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(AboutTest, EachLinkTellsItsFailure)
{
    opener.outcome = platform::OpenOutcome::NoAssociation;
    TAboutForm form(contatti());
    emit form.LabelSITO->linkActivated("#");
    emit form.LabelEMAILSUPPORTO->linkActivated("#");
    const QList<platform::ScriptedDialogService::Asked> messages = script.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0).message.text, "Impossibile avviare il browser.");
    EXPECT_EQ(messages.at(1).message.text, "Impossibile avviare il gestore e-mail.");
    for (const auto &asked : messages)
        EXPECT_EQ(asked.message.kind, platform::MessageKind::Error);
}

TEST(ContattiProduttore, ReadFromTheMakerKeyOfTheSettings)
{
    // The keys are split over two files, and one read must merge them. Fax is in neither and comes
    // back empty.
    XdgSandbox sandbox;
    ASSERT_TRUE(writeTestFile(sandbox.path("etc/Morvel/lantica.ini"),
                              "[SOFTWARE]\nMorvel\\SitoWeb=www.example.it\n"
                              "Morvel\\EmailAssistenza=assistenza@example.it\n"));
    ASSERT_TRUE(writeTestFile(sandbox.path("config/Morvel/lantica.ini"),
                              "[SOFTWARE]\nMorvel\\Telefono=06 1234567\n"));
    const ContattiProduttore letti = LeggiContattiProduttore();
    EXPECT_EQ(letti.cSitoWeb, "www.example.it");
    EXPECT_EQ(letti.cEmailAssistenza, "assistenza@example.it");
    EXPECT_EQ(letti.cTelefono, "06 1234567");
    EXPECT_EQ(letti.cFax, "");
}
