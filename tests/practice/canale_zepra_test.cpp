#include "practice/canale_zepra.h"

#include "../common/xdg_sandbox.h"
#include "../platform/ipc/runtime_sandbox.h"
#include "platform/ipc/local_channel.h"
#include "practice/document_menu.h"
#include "practice/pratica.h"
#include "practice/scambio_zepra.h"

#include "practice_fixture.h"

#include <QMainWindow>
#include <QMdiArea>

namespace
{

// With no practice open, the answer comes and nothing else happens.
TEST(CanaleZepra, AnswersWithoutAPracticeAndLeavesTheFile)
{
    XdgSandbox home;
    RuntimeSandbox runtime;
    QTemporaryDir temp;
    const QString savedTemp = TempPath;
    TempPath = temp.path();
    QFile file(temp.filePath("ZEPRASTUDIO.XML"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("anything");
    file.close();

    QMainWindow window;
    auto *mdi = new QMdiArea(&window);
    window.setCentralWidget(mdi);
    auto *menu = new DocumentMenu(&window, mdi);
    CanaleZepra canale(&window, *menu);
    ASSERT_TRUE(canale.inAscolto());
    EXPECT_EQ(platform::ipc::sendMessage(MessaggioZepraAPratica, 0, 0), RispostaZepra);
    EXPECT_TRUE(QFile::exists(temp.filePath("ZEPRASTUDIO.XML")));
    TempPath = savedTemp;
}

} // namespace
