#include "imports/omi/web_browser_morvel.h"

#include "platform/ui/scripted_dialog_service.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace
{

// This test program has no plugins folder beside it and Qt's library paths
// hold no browser plugin: the dialog cannot come up, and the user is told
// so instead of the calculator waiting for a page that never comes.
TEST(OmiBrowserLoaderTest, WithoutItsPluginTheBrowserSaysWhyAndGivesNothing)
{
    ASSERT_FALSE(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/plugins"));
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    QString pagina = "prima";
    EXPECT_EQ(EseguiWebBrowserMorvel(pagina, "https://127.0.0.1/servizi/"), 0);
    EXPECT_EQ(pagina, "prima");
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].message.kind, platform::MessageKind::Error);
    EXPECT_TRUE(script.messages()[0].message.text.startsWith(
        QString::fromUtf8("Il navigatore per la banca dati OMI non si può avviare (")))
        << script.messages()[0].message.text.toStdString();
    EXPECT_TRUE(
        script.messages()[0].message.text.endsWith("verificare l'installazione del programma."));
}

} // namespace
