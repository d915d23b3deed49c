/*
 * Tests the exchange of parties with another program over local channels, in both directions. In
 * one direction a message reaches CanaleZepra, which reads ZEPRASTUDIO.XML from TempPath into the
 * active practice and answers with a code for success, no practice or an unreadable file. In the
 * other, RichiediSoggettiZepra brings the right side into view and sends a request to the other
 * program's channel. The tests play the other program themselves, inside the same process.
 * Sandboxes are set up before any channel opens, and TempPath is a global that decides where the
 * exchange file is looked for.
 */
#include "practice/exchange/canale_zepra.h"

#include "../common/xdg_sandbox.h"
#include "../platform/ipc/runtime_sandbox.h"
#include "platform/ipc/local_channel.h"
#include "platform/ipc/shared_channel.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/menu_documento.h"
#include "practice/document/pratica.h"
#include "practice/exchange/scambio_zepra.h"
#include "practice/window/pagine_pratica.h"

#include "nuova_pratica.h"
#include "practice_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QMainWindow>
#include <QMdiArea>

namespace
{

// With no practice open, the answer says so and nothing else happens.
TEST(CanaleZepra, AnswersWithoutAPracticeAndLeavesTheFile)
{
    // The sandboxes are declared before the window and the channel, so they are destroyed after
    // them.
    XdgSandbox home;
    RuntimeSandbox runtime;
    QTemporaryDir temp;
    const QString savedTemp = TempPath;
    TempPath = temp.path();
    QFile file(temp.filePath("ZEPRASTUDIO.XML"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These bytes are no valid exchange file. The answer must still be that no practice is open,
    // because the file is not to be read in that case.
    file.write("anything");
    file.close();

    QMainWindow window;
    // Created without a smart pointer because the window, as its parent, deletes it.
    auto *mdi = new QMdiArea(&window);
    window.setCentralWidget(mdi);
    auto *menu = new DocumentMenu(&window, mdi);
    CanaleZepra canale(&window, *menu);
    ASSERT_TRUE(canale.inAscolto());
    EXPECT_EQ(platform::ipc::sendMessage(MessaggioZepraAPratica, 0, 0),
              RispostaZepraNessunaPratica);
    EXPECT_TRUE(QFile::exists(temp.filePath("ZEPRASTUDIO.XML")));
    TempPath = savedTemp;
}

} // namespace

namespace
{

class RichiestaZepraTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        NuovaPratica(pratica, folder(QStringLiteral("w")));
    }
    void tipo(int nTipo)
    {
        pratica.ClientDataSetDATI.Edit();
        pratica.ClientDataSetDATI.FieldByName("TIPOCONTRATTO")->SetAsInteger(nTipo);
        pratica.ClientDataSetDATI.Post();
    }
    RuntimeSandbox runtime;
    TPratica pratica;
};

// The side in view is set before asking; the other program then gets the
// request on its own channel.
TEST_F(RichiestaZepraTest, EachCommandShowsItsSideAndAsks)
{
    struct Caso {
        int nTipo;
        bool lAventi;
        TPaginaPratica pagina;
        int tag;
    };
    // For a sale the command decides the side: tag 1 with the aventi page, tag 0 with the danti
    // page. For contract kind 4 both commands end on the same page with tag 0.
    const Caso casi[] = {
        {1, true, TPaginaPratica::AventiCausa, 1},
        {1, false, TPaginaPratica::DantiCausa, 0},
        // A division lists co-owners only: both commands show them.
        {4, true, TPaginaPratica::Soggetti, 0},
        {4, false, TPaginaPratica::Soggetti, 0},
    };
    QList<std::pair<qint64, qint64>> richieste;
    // Stands in for the other program: it notes both numbers of each message and answers 0 at
    // once.
    platform::ipc::LocalChannelServer zepra(MessaggioPraticaAZepra, [&](qint64 w, qint64 l) {
        richieste.append({w, l});
        return qint64(0);
    });
    ASSERT_TRUE(zepra.listen());
    for (const Caso &c : casi) {
        SCOPED_TRACE(testing::Message() << c.nTipo << (c.lAventi ? " aventi" : " danti"));
        tipo(c.nTipo);
        // Stays empty if no page is ever shown, so a missing call cannot pass for one of the
        // pages.
        std::optional<TPaginaPratica> mostrata;
        // Notes the page and then hands it to the practice's own navigation handler, so the change
        // of page also takes effect on the practice.
        pratica.Vista.MostraPaginaNavigazione = [&](TPaginaPratica p) {
            mostrata = p;
            dxNavBar1LinkClick(pratica, p);
        };
        richieste.clear();
        RichiediSoggettiZepra(pratica, c.lAventi);
        EXPECT_EQ(mostrata, c.pagina);
        EXPECT_EQ(pratica.TagSOGGETTI, c.tag);
        // Exactly one request per command, with both numbers 0.
        EXPECT_EQ(richieste, (QList<std::pair<qint64, qint64>>{{0, 0}}));
    }
}

TEST_F(RichiestaZepraTest, NobodyListeningOrAnsweringHoldsTheProgramOnlyBriefly)
{
    QElapsedTimer clock;
    clock.start();
    RichiediSoggettiZepra(pratica, true);
    // With no server on the channel the request has to give up at once instead of waiting for the
    // answer timeout.
    EXPECT_LT(clock.elapsed(), 500);
    // The side must be set even though nobody received the request and the view has no callback
    // for showing a page.
    EXPECT_EQ(pratica.TagSOGGETTI, 1);

    // Listens under the channel's own name, so the connection succeeds, but nothing ever reads the
    // message or answers it. This is the case that uses up the whole timeout.
    QLocalServer muto;
    ASSERT_TRUE(muto.listen(platform::ipc::socketPath(MessaggioPraticaAZepra)));
    clock.restart();
    RichiediSoggettiZepra(pratica, false);
    // The channel's default timeout plus a second and a half of slack for a slow machine.
    EXPECT_LT(clock.elapsed(), platform::ipc::kDefaultTimeoutMs + 1500);
}

} // namespace

namespace
{

class CanaleConPraticaTest : public PracticeSandbox
{
protected:
    XdgSandbox home;
    RuntimeSandbox runtime;
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped{dialogs};
};

// Two copies running: the message reaches the one with a practice open,
// whichever started first; a damaged exchange file gets an answer too, and
// the user reads why.
TEST_F(CanaleConPraticaTest, TheCopyWithAPracticeAnswersAndADamagedFileToo)
{
    QMainWindow empty, working;
    DocumentMenu *menus[2];
    // Each pair holds the address of a slot in menus, so the loop can fill the array while it
    // builds the two windows.
    for (auto [window, menu] : {std::pair{&empty, &menus[0]}, std::pair{&working, &menus[1]}}) {
        auto *mdi = new QMdiArea(window);
        window->setCentralWidget(mdi);
        *menu = new DocumentMenu(window, mdi);
    }
    // Each copy serves a name of its own, here told apart by the process id.
    platform::ipc::SharedChannelServer first(
        MessaggioZepraAPratica,
        [&](qint64, qint64) {
            QString errore;
            return RispondiAZepra(menus[0]->activePractice(), errore);
        },
        RispostaZepraNessunaPratica, nullptr, "first");
    ASSERT_TRUE(first.listen());
    // Uses the real channel class, while the first copy is built by hand so that it can be given a
    // name of its own.
    CanaleZepra second(&working, *menus[1]);
    ASSERT_TRUE(second.inAscolto());
    menus[1]->commands.btnNuovoClick(1);
    TPratica *pratica = menus[1]->activePractice();
    ASSERT_NE(pratica, nullptr);

    QFile file(QDir(TempPath).filePath("ZEPRASTUDIO.XML"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text breaks off inside the field list, so the reader meets tags that are never closed.
    file.write("<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS>");
    file.close();
    EXPECT_EQ(platform::ipc::sendMessage(MessaggioZepraAPratica, 0, 0),
              RispostaZepraFileIllegibile);
    // Runs the events still waiting, so that the message for the user can appear after the sender
    // has its answer.
    QCoreApplication::processEvents();
    ASSERT_FALSE(dialogs.messages().isEmpty());
    EXPECT_TRUE(dialogs.messages().last().message.text.startsWith(
        "Impossibile leggere i soggetti inviati dal programma dello studio tecnico"))
        << dialogs.messages().last().message.text.toStdString();
    // A file that fails to load must not leave some of its parties behind.
    EXPECT_EQ(pratica->ClientDataSetSOGGETTI.RecordCount(), 0);

    TClientDataSet scambio;
    for (const char *campo :
         {"COGNOME", "NOME", "TIPOLOGIA", "CODFIS", "TELEFONO", "EMAIL", "LDIRES", "PDIRES",
          "IDIRES", "NCIVICO", "CAPDIRES", "NAZIONEDIRES", "PARTITAIVA"})
        scambio.FieldDefs.Add(campo, ftString, 40);
    scambio.CreateDataSet();
    scambio.Append();
    scambio.FieldByName("COGNOME")->SetAsString("EDILIZIA SRL");
    scambio.FieldByName("TIPOLOGIA")->SetAsString("PERSONA GIURIDICA");
    scambio.Post();
    // Overwrites the damaged file with a good one. The content is binary although the name ends in
    // .XML, so the reader cannot rely on the extension.
    scambio.SaveToFile(file.fileName(), dfBinary);
    EXPECT_EQ(platform::ipc::sendMessage(MessaggioZepraAPratica, 0, 0), RispostaZepra);
    EXPECT_EQ(pratica->ClientDataSetSOGGETTI.RecordCount(), 1);
    // Clears the mark left by the import, so that the windows close with no change pending.
    pratica->lPraticaModificata = false;
}

// The other program's answer reaches the active practice: its parties are
// in before the answer goes back.
TEST_F(CanaleConPraticaTest, TheAnswerComesOnceThePartiesAreIn)
{
    QMainWindow window;
    auto *mdi = new QMdiArea(&window);
    window.setCentralWidget(mdi);
    auto *menu = new DocumentMenu(&window, mdi);
    CanaleZepra canale(&window, *menu);
    ASSERT_TRUE(canale.inAscolto());
    menu->commands.btnNuovoClick(1);
    TPratica *pratica = menu->activePractice();
    ASSERT_NE(pratica, nullptr);
    // The side in view decides what the imported parties become: with tag 1 they are stored as
    // TIPO 2, which is checked below.
    pratica->TagSOGGETTI = 1;

    TClientDataSet scambio;
    for (const char *campo : {"COGNOME", "NOME", "TIPOLOGIA", "CODFIS", "TELEFONO", "EMAIL",
                              "LDINAS", "PDINAS", "SESSO", "LDIRES", "PDIRES", "IDIRES", "NCIVICO",
                              "CAPDIRES", "NAZIONEDIRES", "SCIVILE", "PARTITAIVA"})
        scambio.FieldDefs.Add(campo, ftString, 40);
    scambio.FieldDefs.Add("DDINAS", ftDate);
    scambio.CreateDataSet();
    // Only the surname and the typology are filled in. The other fields stay empty, among them the
    // birth date, so the import has to cope with missing values.
    for (const char *cognome : {"ROSSI", "VERDI"}) {
        scambio.Append();
        scambio.FieldByName("COGNOME")->SetAsString(cognome);
        scambio.FieldByName("TIPOLOGIA")->SetAsString("PERSONA FISICA");
        scambio.Post();
    }
    scambio.SaveToFile(QDir(TempPath).filePath("ZEPRASTUDIO.XML"), dfBinary);

    // Starts at -1, a count that no dataset can give.
    int soggettiAllaRisposta = -1;
    // The sender waits in its own event loop, as another program would.
    EXPECT_EQ(platform::ipc::sendMessage(MessaggioZepraAPratica, 0, 0), RispostaZepra);
    // Read straight after the answer, with no events processed in between. An import put off until
    // later would still show 0 here.
    soggettiAllaRisposta = pratica->ClientDataSetSOGGETTI.RecordCount();
    EXPECT_EQ(soggettiAllaRisposta, 2);
    pratica->ClientDataSetSOGGETTI.First();
    EXPECT_EQ(pratica->ClientDataSetSOGGETTI.FieldByName("TIPO")->AsInteger(), 2);
    // The file leaves this field empty, so "italiana" is filled in by the import.
    EXPECT_EQ(pratica->ClientDataSetSOGGETTI.FieldByName("NAZIONEDIRES")->AsString(), "italiana");
    pratica->lPraticaModificata = false;
}

} // namespace
