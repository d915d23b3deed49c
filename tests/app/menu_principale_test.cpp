/*
 * Drives the main menu, the tool bar and the keyboard against real practices whose commands are
 * replaced by recorders. SetUp() registers 58 actions that append "code:parameter" to ricevuti,
 * apri() creates a practice of a given contract type, and a test then triggers an item or a key
 * and compares the recorded list. Later tests cover the submenus filled from folders, the dialogs
 * and services that are looked up in process-wide registries, and the maker's pages read from the
 * settings. Those registries outlive a test, so whatever a test puts there has to be cleared
 * again. Most checks need start() first and apri() second, as the practice is created through the
 * running window.
 */
#include "app/servizi_produttore.h"
#include "main_form_fixture.h"

#include "../practice/modal_fixture.h"
#include "../practice/practice_fixture.h"
#include "common/comandi_principali.h"
#include "common/menu_cartelle.h"
#include "imports/omi/omi_calcolo_form.h"
#include "imports/registra_importazioni.h"
#include "platform/data/data_grid.h"
#include "platform/system/clock.h"
#include "platform/system/file_opener.h"
#include "platform/system/settings.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/avvio_pratica.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/menu_documento.h"
#include "practice/document/pratica.h"
#include "practice/hooks/aggancio_valore_omi.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/window/pratica_form.h"

#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace
{

// The keys the practice's own actions carry, as their parts declare them.
const QMap<int, QString> kTasti = {{2, "Ctrl+C"},    {3, "Ctrl+V"},   {4, "F7"},  {5, "Ctrl+Ins"},
                                   {6, "Shift+Ins"}, {7, "Ctrl+Del"}, {22, "F2"}, {46, "Ctrl+F"}};

class MenuPrincipaleTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // The shipped system folder in place of the fixture's stand-in.
        QFile::remove(sandbox.path("prefix/share/lantica/resources/system/OPZIONI.CDS"));
        copyTree(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system"),
                 sandbox.path("prefix/share/lantica/resources/system"));
        // Only the window's own steps and the File menu.
        RegistraAvvioPratica();
        // RegistraAvvioPratica() has to come before this loop, because the loop takes away five of
        // the steps it may have registered. The data they would load is absent, so a test that
        // needs some has to supply it.
        for (StartupStep step : {StartupStep::AggiornaArchivi, StartupStep::CaricaArchiviCondivisi,
                                 StartupStep::RecuperaCartelleLavoro, StartupStep::ApriDocumento,
                                 StartupStep::ScriviFileRecenti})
            StartupSteps::clear(step);
        // Every command records what reached it.
        AzzeraAzioniPratica();
        for (int nCodice = 1; nCodice <= 58; ++nCodice) {
            TAzionePratica azione;
            azione.Name = QStringLiteral("Action%1").arg(nCodice);
            azione.Caption = azione.Name;
            azione.ShortCut = QKeySequence(kTasti.value(nCodice), QKeySequence::PortableText);
            // The code is captured by value because the loop variable changes. The hint carries
            // the item's parameter: code 13 with the parameter "SOG" is recorded as "13:SOG", and
            // without a parameter as "13:".
            azione.OnExecute = [this, nCodice](TPratica &, TAzionePratica &a) {
                ricevuti << QStringLiteral("%1:%2").arg(nCodice).arg(a.Hint);
            };
            RegistraAzionePratica(nCodice, azione);
        }
    }
    void TearDown() override
    {
        form.reset();
        // The recorders hold a pointer to this fixture, so they are dropped before it goes away,
        // and after the form whose practices can call them.
        AzzeraAzioniPratica();
        MainFormTest::TearDown();
    }

    // Creates an active practice of the given contract type. The counter gives each one its own
    // folder, "pratica1", then "pratica2", so several can be open at the same time. The folder and
    // its archives must exist before InizializzaDocumento(), and the type can be edited only after
    // it. Since the type is changed behind the window's back, UpdateItems() is called to make the
    // menus follow it.
    TPratica &apri(int nTipo)
    {
        TPratica *p = DocumentMenu::of(form.get())->createPractice();
        p->cArchivioPath = sandbox.path(QStringLiteral("pratica%1").arg(++nPratiche));
        QDir().mkpath(p->cArchivioPath);
        CreaPratica(p->cArchivioPath, 1);
        p->InizializzaDocumento();
        p->ClientDataSetDATI.Edit();
        p->ClientDataSetDATI.FieldByName("TIPOCONTRATTO")->SetAsInteger(nTipo);
        p->ClientDataSetDATI.Post();
        form->UpdateItems();
        return *p;
    }
    // Follows the active window, so after a second apri() it gives the second practice's form.
    TPraticaForm *formPratica() const { return DocumentMenu::of(form.get())->activeForm(); }


    QStringList ricevuti;
    int nPratiche = 0;
};

// Walks the menu by caption and checks the code and parameter each item sends. Paths may leave out
// the access mark: "Operazioni" has to find the menu that the bar shows as "&Operazioni". The
// documentation list for the seller appears under both the print and the tools menu and must send
// 52 from either. The division items are tried on a second practice, because they are shown only
// for type 4.
TEST_F(MenuPrincipaleTest, EachItemSendsItsCodeAndParameterToTheActivePractice)
{
    const struct {
        QStringList percorso;
        QString atteso;
    } casi[] = {
        {{"&Modifica", "&Copia"}, "2:"},
        {{"&Modifica", "Duplica"}, "4:"},
        {{"&Modifica", "Appendi"}, "5:"},
        {{"&Modifica", "Inserisci"}, "6:"},
        {{"&Modifica", "Elimina"}, "7:"},
        {{"&Modifica", "Sposta su"}, "8:"},
        {{"&Modifica", "Sposta giù"}, "9:"},
        {{"Operazioni", "Importazione dati da altra pratica ..."}, "32:"},
        {{"Operazioni", "Importazione dati da Telmor ..."}, "48:"},
        {{"Operazioni", "Importazione dati da Basquen ..."}, "56:"},
        {{"Operazioni", "Importazione dati da RUVEL ..."}, "16:"},
        {{"Operazioni", "Importazione dati aventi causa da ZEPRA Studio Tecnico ..."}, "14:"},
        {{"Operazioni", "Importazione dati danti causa da ZEPRA Studio Tecnico ..."}, "15:"},
        {{"Operazioni", "Importazione dati soggetti da visura catastale (PDF) ..."}, "13:SOG"},
        {{"Operazioni", "Importazione dati immobili da visura catastale (PDF) ..."}, "13:"},
        {{"Operazioni", "Importazione dati immobili da visura catastale (XML) ..."}, "47:"},
        {{"Operazioni", "Carica un diverso modello di proposta di acquisto ..."}, "33:"},
        {{"Operazioni", "Carica un diverso modello di preliminare di compravendita ..."}, "17:"},
        {{"&Stampe", "Stampa relazione tecnica (fascicolo della pratica) ..."}, "24:"},
        {{"&Stampe", "Componi relazione tecnica (fascicolo della pratica) ..."}, "38:"},
        {{"&Stampe", "Proposta di acquisto", "Stampa in formato PDF ..."}, "18:"},
        {{"&Stampe", "Proposta di acquisto", "Stampa in formato Microsoft Word", "Formato A4 ..."},
         "34:"},
        {{"&Stampe", "Proposta di acquisto", "Stampa in formato Microsoft Word", "Formato A3 ..."},
         "20:"},
        {{"&Stampe", "Proposta di acquisto", "Stampa in formato Open Office ..."}, "21:"},
        {{"&Stampe", "Proposta di acquisto", "Stampa in formato RTF ..."}, "19:"},
        {{"&Stampe", "Preliminare di compravendita", "Stampa contratto", "Formato PDF ..."}, "28:"},
        {{"&Stampe", "Preliminare di compravendita", "Stampa contratto", "Formato Microsoft Word",
          "Formato A4 ..."},
         "35:"},
        {{"&Stampe", "Preliminare di compravendita", "Stampa contratto", "Formato Microsoft Word",
          "Formato A3 ..."},
         "30:"},
        {{"&Stampe", "Preliminare di compravendita", "Stampa contratto", "Formato Open Office ..."},
         "31:"},
        {{"&Stampe", "Preliminare di compravendita", "Stampa contratto", "Formato RTF ..."}, "29:"},
        {{"&Stampe", "Preliminare di compravendita", "Stampa calcolo imposte per la registrazione"},
         "26:"},
        {{"&Stampe", "Preliminare di compravendita", "Stampa modello 69"}, "23:"},
        {{"&Stampe", "Preliminare di compravendita", "Stampa modello F23"}, "25:"},
        {{"&Stampe", "Preliminare di compravendita", "Stampa modello F24"}, "55:"},
        {{"&Stampe", "Stampa calcolo imposte trasferimento", "Riepilogativo"}, "12:"},
        {{"&Stampe", "Stampa calcolo imposte trasferimento", "Dettagliato"}, "54:"},
        {{"&Stampe", "Stampa brogliaccio immobili "}, "11:"},
        {{"&Stampe", "Esporta brogliaccio immobili (formato XLS)"}, "43:"},
        {{"&Stampe", "Stampa riepilogo quote trasferite"}, "37:"},
        {{"&Stampe", "Stampa documentazione da richiedere", "Venditore"}, "52:"},
        {{"&Stampe", "Stampa documentazione da richiedere", "Promittente acquirente"}, "53:"},
        {{"Strumenti", "Stampa documentazione da richiedere", "Venditore"}, "52:"},
    };
    start();
    apri(1);
    for (const auto &c : casi) {
        SCOPED_TRACE(c.percorso.join(" > ").toStdString());
        QAction *action = voce(c.percorso);
        ASSERT_TRUE(action);
        EXPECT_TRUE(action->isEnabled());
        ricevuti.clear();
        action->trigger();
        // Comparing the whole list also catches an item that fires twice. The visura items send 13
        // first with "SOG" and then without a parameter, so a value left over from the first would
        // show in the second.
        EXPECT_EQ(ricevuti, QStringList{c.atteso});
    }

    // The division project's own items.
    apri(4);
    const struct {
        const char *caption;
        const char *atteso;
    } divisione[] = {
        {"Stampa schede degli immobili", "39:"},
        {"Stampa dettaglio lotti ...", "40:"},
        {"Stampa assegnazione lotti ...", "44:"},
        {"Stampa riepilogo immobili non assegnati a lotti", "49:"},
        {"Composizione schede degli immobili", "41:"},
        {"Composizione dettaglio lotti ...", "42:"},
        {"Composizione assegnazione lotti ...", "45:"},
        {"Composizione riepilogo immobili non assegnati a lotti", "50:"},
    };
    for (const auto &c : divisione) {
        SCOPED_TRACE(c.caption);
        ricevuti.clear();
        voce({"&Stampe", c.caption})->trigger();
        EXPECT_EQ(ricevuti, QStringList{c.atteso});
    }
}

// With no practice to receive them, the two documentation items open their PDF directly through
// the file opener, while any command meant for a practice must vanish without a trace.
TEST_F(MenuPrincipaleTest, WithoutAPracticeOnlyTheDocumentationListsAct)
{
    start();
    platform::RecordingFileOpener opener;
    voce({"Strumenti", "Stampa documentazione da richiedere", "Venditore"})->trigger();
    voce({"Strumenti", "Stampa documentazione da richiedere", "Promittente acquirente"})->trigger();
    ASSERT_EQ(opener.files.size(), 2);
    EXPECT_EQ(opener.files[0],
              SystemPath + "/DOCUMENTAZIONE/Documentazione da richiedere venditore.pdf");
    EXPECT_TRUE(opener.files[1].endsWith("Documentazione da richiedere acquirente.pdf"));
    EXPECT_FALSE(voce({"&Modifica"})->isEnabled());
    EXPECT_FALSE(voce({"&Stampe"})->isEnabled());
    EXPECT_TRUE(voce({"Strumenti"})->isEnabled());
    // trigger() on an action does not pass through its menu, so the disabled print menu alone
    // would not stop it; the item itself has to do nothing.
    voce({"&Stampe", "Stampa brogliaccio immobili "})->trigger();
    EXPECT_TRUE(ricevuti.isEmpty());
    EXPECT_EQ(opener.files.size(), 2);
}

// Checks which files become entries and how they are named. The text file drops out by its
// extension and "cartella.rtf" because it is a folder. The order ignores case: "ATTESTAZIONE",
// written by the base fixture, precedes "atto" and "Bozza" precedes "Delega". The ampersand in
// "Bozza & C" is doubled, since a single one in an action's text marks the access key.
TEST_F(MenuPrincipaleTest, FolderSubmenusListTheirFilesSortedWithoutExtension)
{
    start();
    for (const char *nome : {"Delega.pdf", "atto.RTF", "nota.txt", "Bozza & C.rtf"})
        ASSERT_TRUE(writeTestFile(TestiPath + "/" + nome, "x"));
    QDir().mkpath(TestiPath + "/cartella.rtf");
    // The files were written after the start, so the submenus are filled again to pick them up.
    form->AggiungiMenuAvvio();
    QStringList composizione;
    for (QAction *a : form->SubItemComposizioneDocumenti->actions())
        composizione << a->text();
    EXPECT_EQ(composizione, (QStringList{"ATTESTAZIONE", "atto", "Bozza && C", "Delega"}));
    QStringList modifica;
    for (QAction *a : form->SubItemModificaTestiBase->actions())
        modifica << (a->isSeparator() ? "|" : a->text());
    // Only the last two entries are compared: the separator and the fixed item have to follow the
    // files, however many there are.
    EXPECT_EQ(modifica.mid(modifica.size() - 2), (QStringList{"|", "Crea nuovo testo base ..."}));
    EXPECT_FALSE(modifica.contains("Delega")) << "the base texts to edit are RTF only";

    apri(1);
    ricevuti.clear();
    voce({"&Stampe", "Composizione documenti integrativi", "Delega"})->trigger();
    EXPECT_EQ(ricevuti, QStringList{"27:" + TestiPath + "/Delega.pdf"});
    // The next composition without a path gets none.
    formPratica()->pratica.Trafficator(27, "");
    EXPECT_EQ(ricevuti.last(), "27:");
}

// A changed text folder reaches two submenus with different filters: "Nuovo.rtf" has to appear in
// both, "Modulo.pdf" only among the documents to compose.
TEST_F(MenuPrincipaleTest, TheBaseTextLibraryRebuildsBothSubmenus)
{
    start();
    ASSERT_TRUE(writeTestFile(TestiPath + "/Nuovo.rtf", "x"));
    ASSERT_TRUE(writeTestFile(TestiPath + "/Modulo.pdf", "x"));
    const auto voci = [](QMenu *menu) {
        QStringList testi;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                testi << a->text();
        return testi;
    };
    // Writing the file is not enough; the menu changes only when AggiornaMenuCartella() is told
    // about the folder.
    EXPECT_FALSE(voci(form->SubItemModificaTestiBase).contains("Nuovo"));
    AggiornaMenuCartella(TestiPath);
    EXPECT_TRUE(voci(form->SubItemModificaTestiBase).contains("Nuovo"));
    EXPECT_FALSE(voci(form->SubItemModificaTestiBase).contains("Modulo"));
    EXPECT_EQ(voci(form->SubItemModificaTestiBase).last(), "Crea nuovo testo base ...");
    EXPECT_TRUE(voci(form->SubItemComposizioneDocumenti).contains("Nuovo"));
    EXPECT_TRUE(voci(form->SubItemComposizioneDocumenti).contains("Modulo"));
}

// Checks two sources of an item's state in turn: visibility follows the contract type of the
// active practice, while cut, copy and paste follow the focused widget. Types 1 and 2 show
// everything except the division items, type 3 loses the proposal and the preliminary contract,
// and type 4 shows the division items alone. Finally all practices are removed.
TEST_F(MenuPrincipaleTest, ItemsFollowTheKindOfTheActivePracticeAndTheFocus)
{
    start();
    const struct {
        int nTipo;
        bool proposta, calcolo, quote, schede;
    } casi[] =
        {
            {1, true, true, true, false},  {2, true, true, true, false},
            {3, false, true, true, false}, {4, false, false, false, true},
            {1, true, true, true, false}, // back from a division project
        };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nTipo);
        // Opens a further practice each time and leaves the earlier ones open, so the items have
        // to follow the active one and not merely the first or any open one.
        apri(c.nTipo);
        EXPECT_EQ(form->SubItemProposta->menuAction()->isVisible(), c.proposta);
        EXPECT_EQ(form->SubItemPreliminare->menuAction()->isVisible(), c.proposta);
        EXPECT_EQ(form->SubItemCalcoloImposte->menuAction()->isVisible(), c.calcolo);
        EXPECT_EQ(form->btnStampaQuote->isVisible(), c.quote);
        for (QAction *a : form->aVociDivisione)
            EXPECT_EQ(a->isVisible(), c.schede) << a->text().toStdString();
    }

    TPraticaForm *pratica = formPratica();
    auto *griglia = new QTableView(pratica);
    auto *testo = new QLineEdit(pratica);
    pratica->layout()->addWidget(griglia);
    pratica->layout()->addWidget(testo);
    form->activateWindow();
    // A widget gains the application's focus only in an active window, and the item states below
    // depend on that focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const struct {
        QWidget *focus;
        bool taglia;
    } fuochi[] = {{griglia, false}, {testo, true}, {griglia, false}};
    for (const auto &f : fuochi) {
        f.focus->setFocus();
        form->UpdateItems();
        EXPECT_EQ(form->btnTaglia->isEnabled(), f.taglia);
        EXPECT_TRUE(form->btnCopia->isEnabled());
        EXPECT_TRUE(form->btnIncolla->isEnabled());
    }

    // subWindowList() returns a copy, so deleting the windows does not disturb the loop.
    for (QMdiSubWindow *w : form->mdiArea->subWindowList())
        delete w;
    form->UpdateItems();
    EXPECT_FALSE(form->btnCopia->isEnabled());
    EXPECT_TRUE(form->SubItemProposta->menuAction()->isVisible());
}

TEST_F(MenuPrincipaleTest, AnActionWithoutStepsLeavesItsItemDisabled)
{
    start();
    TAzionePratica vuota;
    // No OnExecute is set, and that is what makes the action count as empty. It replaces the
    // recorder for code 37, while the neighbouring item keeps its own and stays enabled.
    vuota.Name = "ActionStampaQuote";
    RegistraAzionePratica(37, vuota);
    apri(1);
    EXPECT_FALSE(form->btnStampaQuote->isEnabled());
    EXPECT_TRUE(voce({"&Stampe", "Stampa brogliaccio immobili "})->isEnabled());
}

// Sends real key presses and expects each to arrive exactly once. Qt fires neither of two enabled
// shortcuts that share a key in the same context, so a menu item and a practice action both
// claiming Ctrl+C would leave the list empty, and a double binding that did fire would leave two
// entries.
TEST_F(MenuPrincipaleTest, EveryKeyInAPracticeGridReachesItsCommandOnce)
{
    start();
    apri(1);
    TPraticaForm *pratica = formPratica();
    auto *griglia = new QTableView(pratica);
    auto *testo = new QLineEdit(pratica);
    pratica->layout()->addWidget(griglia);
    pratica->layout()->addWidget(testo);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    griglia->setFocus();
    // Lets the pending focus and update events run before the first key is sent.
    QApplication::processEvents();

    const struct {
        QKeyCombination key;
        const char *atteso; // empty: no command
    } casi[] = {
        {Qt::CTRL | Qt::Key_C, "2:"},        {Qt::CTRL | Qt::Key_V, "3:"},
        {QKeyCombination(Qt::Key_F7), "4:"}, {Qt::CTRL | Qt::Key_Insert, "5:"},
        {Qt::SHIFT | Qt::Key_Insert, "6:"},  {Qt::CTRL | Qt::Key_Delete, "7:"},
        {Qt::CTRL | Qt::Key_Z, "10:"},       {QKeyCombination(Qt::Key_F2), "22:"},
        {Qt::CTRL | Qt::Key_F, "46:"},       {Qt::CTRL | Qt::Key_X, ""},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        ricevuti.clear();
        QTest::keyClick(griglia, c.key.key(), c.key.keyboardModifiers());
        // An empty expected text means that nothing may be recorded: Ctrl+X in a grid reaches no
        // command.
        EXPECT_EQ(ricevuti, *c.atteso ? QStringList{c.atteso} : QStringList{});
    }

    // A second practice binds its own keys as the first did.
    apri(1);
    auto *altra = new QTableView(formPratica());
    formPratica()->layout()->addWidget(altra);
    // The first practice is still open here, so its keys must not compete with those of the
    // second.
    altra->setFocus();
    QApplication::processEvents();
    ricevuti.clear();
    QTest::keyClick(altra, Qt::Key_F2);
    QTest::keyClick(altra, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ricevuti, (QStringList{"22:", "2:"}));
    // Leaves only the practice that owns the text field. The list is in creation order by default
    // and its first window is never deleted, so first() names the same window on every pass.
    for (QMdiSubWindow *w : form->mdiArea->subWindowList()) {
        if (w != form->mdiArea->subWindowList().first())
            delete w;
    }
    form->mdiArea->setActiveSubWindow(form->mdiArea->subWindowList().first());
    form->UpdateItems();

    // In a text editor its own editing keys win.
    testo->setFocus();
    testo->setText("abc");
    testo->selectAll();
    ricevuti.clear();
    QTest::keyClick(testo, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(testo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(ricevuti.isEmpty());
}

// Fixes the layout of the menu bar and the tool bar entry by entry, so adding, moving or renaming
// one has to be matched here.
TEST_F(MenuPrincipaleTest, BarsCannotBeMovedOrClosed)
{
    start();
    EXPECT_FALSE(form->BarraStrumenti->isMovable());
    EXPECT_FALSE(form->BarraStrumenti->isFloatable());
    // This is the action that would hide the bar from a context menu, so it has to be disabled as
    // well.
    EXPECT_FALSE(form->BarraStrumenti->toggleViewAction()->isEnabled());
    EXPECT_EQ(form->menuBar()->contextMenuPolicy(), Qt::PreventContextMenu);
    QStringList menu;
    for (QAction *a : form->menuBar()->actions())
        menu << a->text();
    EXPECT_EQ(menu, (QStringList{"&File", "&Modifica", "&Operazioni", "&Stampe", "S&trumenti",
                                 "Fi&nestra", "&?"}));
    QStringList pulsanti;
    for (QAction *a : form->BarraStrumenti->actions()) {
        // Separators are written as "|" and the entries under the tools button with a leading ">",
        // which puts the nested menu into one flat list.
        pulsanti << (a->isSeparator() ? "|" : a->text());
        if (a->menu() && a->text() == "Strumenti") {
            for (QAction *b : a->menu()->actions())
                pulsanti << ">" + b->text();
        }
    }
    EXPECT_EQ(pulsanti, (QStringList{"Nuovo documento",
                                     "|",
                                     "&Apri documento ...",
                                     "&Salva",
                                     "|",
                                     "&Taglia",
                                     "&Copia",
                                     "&Incolla",
                                     "|",
                                     "Appendi",
                                     "Inserisci",
                                     "Elimina",
                                     "Duplica",
                                     "|",
                                     "Sposta su",
                                     "Sposta giù",
                                     "|",
                                     "Strumenti",
                                     ">Calcola valore OMI ...",
                                     ">Calcolo rapido imposte ...",
                                     "|",
                                     "Help",
                                     "Avvia assistenza remota ...",
                                     "|",
                                     "&Esci"}));
}

} // namespace

namespace
{

// Replaces the dialogs with recorders to see what the window itself does around them: the question
// before the OMI calculator when a practice is open, the folder handed to the database browser,
// and the date stored after an update check.
TEST_F(MenuPrincipaleTest, WindowCommandsKeepTheirOwnStepsAroundTheirDialogs)
{
    QStringList aperti;
    DialoghiPrincipali dialoghi;
    dialoghi.EseguiCalcoloValoreOMI = [&] { aperti << "omi"; };
    dialoghi.EseguiDBBrowser = [&](const QString &cCartella) { aperti << "browser:" + cCartella; };
    dialoghi.EseguiAutoUpdate = [&](bool lAutomatico) {
        aperti << QStringLiteral("update:%1").arg(lAutomatico);
        return QStringLiteral("trovato");
    };
    start();
    // Registered after the start, because the start puts the shell's own dialogs in place and
    // these have to replace them. UpdateItems() then enables the items.
    RegistraDialoghiPrincipali(dialoghi);
    form->UpdateItems();
    platform::Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));

    // Without a practice the OMI calculator opens at once.
    voce({"Strumenti", "Calcola valore OMI ..."})->trigger();
    voce({"Strumenti", "Database browser ..."})->trigger();
    EXPECT_EQ(aperti, (QStringList{"omi", "browser:"}));
    EXPECT_TRUE(script.asked().isEmpty());

    TPratica &pratica = apri(1);
    aperti.clear();
    // The answer is queued before the trigger, since the question is asked and answered within it.
    script.press(platform::Button::No);
    voce({"Strumenti", "Calcola valore OMI ..."})->trigger();
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].message.text.startsWith("Attenzione! Questa funzione"));
    EXPECT_EQ(script.messages()[0].message.defaultButton, platform::Button::No);
    script.press(platform::Button::Yes);
    voce({"Strumenti", "Calcola valore OMI ..."})->trigger();
    voce({"Strumenti", "Database browser ..."})->trigger();
    // A single "omi" after two triggers shows that the answer No opened nothing. The browser now
    // receives the practice's folder, where it got an empty text before.
    EXPECT_EQ(aperti, (QStringList{"omi", "browser:" + pratica.cArchivioPath}));

    voce({"Strumenti", "Ricerca aggiornamenti su internet ..."})->trigger();
    // The recorder prints the flag as a number, so 0 means the check was asked for by hand and not
    // automatic.
    EXPECT_EQ(aperti.last(), "update:0");
    TClientDataSet tabella;
    tabella.LoadFromFile(SystemPath + "/AUTOUPDATE.CDS");
    // The date comes from the clock fixed above, 4 March 2026, and is read back from the file to
    // show that it was really saved.
    EXPECT_EQ(tabella.FieldByName("LASTUPDATE")->AsDate(), QDate(2026, 3, 4));
    platform::Clock::setFixed({});
    // The recorders refer to locals of this test, so they must be removed before it returns.
    AzzeraDialoghiPrincipali();
}

TEST_F(MenuPrincipaleTest, WindowItemsNobodyFilledAreDisabled)
{
    // Cleared before the start and not after it, so whatever is enabled below was registered by
    // the window's own start.
    AzzeraDialoghiPrincipali();
    start();
    for (const QStringList &percorso : {QStringList{"Strumenti", "Calcola valore OMI ..."},
                                        QStringList{"Strumenti", "Calcolo rapido imposte ..."}}) {
        QAction *a = voce(percorso);
        ASSERT_TRUE(a) << percorso.join(" > ").toStdString();
        EXPECT_FALSE(a->isEnabled()) << percorso.join(" > ").toStdString();
    }
    // The shell's own dialogs are there from the start.
    EXPECT_TRUE(voce({"Strumenti", "Informazioni di sistema ..."})->isEnabled());
    EXPECT_TRUE(voce({"Strumenti", "Ricerca aggiornamenti su internet ..."})->isEnabled());
    EXPECT_TRUE(
        voce({"&?", "Assistenza tecnica", "Apri ticket di assistenza tecnica"})->isEnabled());
    // Remote assistance needs its program as well.
    EXPECT_FALSE(voce({"&?", "Assistenza tecnica", "Avvia assistenza remota ..."})->isEnabled());
    EXPECT_TRUE(voce({"&?", "Informazioni sul programma ..."})->isEnabled());
}

} // namespace

namespace
{

TEST_F(MenuPrincipaleTest, MakersPagesComeFromTheSettings)
{
    platform::Settings settings;
    settings.writeString(platform::registry::MakerKey, platform::registry::MakerWebSite,
                         "www.esempio.it");
    settings.writeString(ServiziKey, "PaginaFAQ", "https://www.esempio.it/faq");
    // Writes the values out before the window starts and reads the settings for itself.
    settings.sync();
    start();
    // The address in brackets comes from the web site setting, so finding the item by its full
    // caption already checks that value. The page it opens is a separate setting.
    QAction *faq = voce({"&?", "Assistenza tecnica", "Consulta le F.A.Q. (www.esempio.it)"});
    ASSERT_TRUE(faq);
    platform::RecordingFileOpener opener;
    faq->trigger();
    ASSERT_EQ(opener.urls.size(), 1);
    EXPECT_EQ(opener.urls[0].toString(), "https://www.esempio.it/faq");
    // No page was written for this item, and an item without a page has to be disabled.
    EXPECT_FALSE(voce({"&?", "Ultime novità introdotte ..."})->isEnabled());
}

} // namespace

namespace
{

// Gives the captions without separators, so the lists can be compared whatever their grouping.
QStringList vociModello(QMenu *menu)
{
    QStringList voci;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            voci << a->text();
    return voci;
}

// Adds and then removes a proposal model, and tells the window after each change. The proposals
// submenu must follow both times and keep its fixed item, while the preliminary contracts, noted
// before the first change, must come out the same.
TEST_F(MenuPrincipaleTest, AChangedModelLibraryRebuildsOnlyItsOwnSubmenu)
{
    start();
    const QString proposte = SystemPath + "/PROPOSTE";
    const QStringList preliminari = vociModello(form->SubItemModificaPreliminari);
    ASSERT_TRUE(writeTestFile(proposte + "/Mia proposta.XML", "x"));
    AggiornaMenuCartella(proposte);
    EXPECT_TRUE(vociModello(form->SubItemModificaProposte).contains("Mia proposta"));

    QFile::remove(proposte + "/Mia proposta.XML");
    AggiornaMenuCartella(proposte);
    EXPECT_FALSE(vociModello(form->SubItemModificaProposte).contains("Mia proposta"));
    EXPECT_TRUE(vociModello(form->SubItemModificaProposte).contains("Crea nuova proposta ..."));
    EXPECT_EQ(vociModello(form->SubItemModificaPreliminari), preliminari);

    // Once the window is gone nobody answers.
    form.reset();
    // Nothing is checked afterwards: the call passes if it does not reach into the destroyed
    // window.
    AggiornaMenuCartella(proposte);
}

} // namespace

// Records what the conversion item hands to the import service: the chosen file, no practice, and
// both flags set. The item is triggered twice, once with a file that exists and once with one that
// does not; both times the file dialog is shown, but only the first may reach the service.
TEST_F(MenuPrincipaleTest, TheSurveyConversionReadsTheChosenPdfSilentlyIntoAWorkbook)
{
    struct Chiamata {
        QString cFile;
        TPratica *pratica;
        bool lXLS, lSilenzioso;
    };
    QList<Chiamata> chiamate;
    ServiziComandi servizi;
    servizi.EseguiImportaVisure = [&](const QString &cFile, TPratica *pratica, bool lXLS,
                                      bool lSilenzioso) {
        chiamate.append({cFile, pratica, lXLS, lSilenzioso});
        return true;
    };
    RegistraServiziComandi(servizi);
    start();
    apri(1);
    form->UpdateItems();
    QAction *voceXLS =
        voce({"Strumenti", "Converti visure catastali", "In formato Microsoft Excel (XLS) ..."});
    ASSERT_TRUE(voceXLS && voceXLS->isEnabled());
    const QString pdf = sandbox.path("visura.pdf");
    ASSERT_TRUE(writeTestFile(pdf, "%PDF-1.4"));
    script.choose(pdf);
    voceXLS->trigger();
    // A file that is not there is not read.
    script.choose(sandbox.path("mancante.pdf"));
    voceXLS->trigger();
    // The service refers to the local list, so it is removed before the checks below, which can
    // end the test early.
    AzzeraServiziComandi();
    ASSERT_EQ(chiamate.size(), 1);
    // Even with a practice open the survey goes to no practice.
    EXPECT_EQ(chiamate[0].cFile, pdf);
    EXPECT_EQ(chiamate[0].pratica, nullptr);
    EXPECT_TRUE(chiamate[0].lXLS);
    EXPECT_TRUE(chiamate[0].lSilenzioso);
    ASSERT_EQ(script.asked().size(), 2);
    // The dialog offers PDF files only; two requests against one recorded call show that the
    // missing file was dropped after the choice.
    EXPECT_EQ(script.asked()[0].file.filters, QStringList{"Documento PDF (*.PDF)"});
}

namespace
{

// Runs the real OMI calculator from the menu while a practice is open. Answering No must open
// nothing; answering Yes must open the form on its own temporary data sets, with no link to the
// open practice.
TEST_F(MenuPrincipaleTest, TheOmiItemAsksOverAPracticeAndOpensTheCalculatorStandAlone)
{
    // The municipalities the skipped start-up step would have loaded.
    TClientDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNI;
    // The shared data set may still be open from elsewhere, and its fields can be redefined only
    // while it is closed. CreateDataSet() then leaves it open and empty, which is enough for the
    // calculator to start.
    comuni.Close();
    comuni.FieldDefs.Clear();
    for (const char *campo : {"COMUNE", "CODICE", "PROVINCIA"})
        comuni.FieldDefs.Add(campo, ftWideString, 50);
    comuni.CreateDataSet();
    start();
    RegistraImportazioni();
    TPratica &pratica = apri(1);
    QAction *omi = voce({"Strumenti", "Calcola valore OMI ..."});
    ASSERT_TRUE(omi && omi->isEnabled());

    // "No" keeps the calculator closed.
    script.press(platform::Button::No);
    omi->trigger();
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].message.text.startsWith("Attenzione! Questa funzione"));

    int aperture = 0;
    // Set before the trigger, because the form runs modally: the checks take place while it is
    // open, and the click on the close button at the end lets omi->trigger() return.
    quandoAperto<TCalcoloValoreOMIForm>([&](TCalcoloValoreOMIForm &calcolatore) {
        ++aperture;
        TCalcoloValoreOMI &c = calcolatore.calcolo;
        EXPECT_EQ(c.fPraticaForm, nullptr);
        EXPECT_EQ(c.DataSourceIMMOBILE, &c.ClientDataSetIMMOBILI_TEMP);
        EXPECT_EQ(c.DataSourceCOMUNE, &c.ClientDataSetDATI_TEMP);
        // The open practice's property is left to itself.
        EXPECT_FALSE(pratica.ClientDataSetIMMOBILI.FieldByName("OMISUPMQ")->OnChange);
        EXPECT_TRUE(calcolatore.cxButtonPRELEVAZONE->isVisible());
        EXPECT_FALSE(calcolatore.cxButtonOK->isVisible());
        EXPECT_EQ(calcolatore.cxButtonCHIUDI->text(), "Chiudi");
        calcolatore.cxButtonCHIUDI->click();
    });
    script.press(platform::Button::Yes);
    omi->trigger();
    EXPECT_EQ(aperture, 1);
    // One question for each trigger, the refused one and the accepted one.
    EXPECT_EQ(script.messages().size(), 2);

    // RegistraImportazioni() fills several process-wide registries. All of them are emptied here,
    // and the shared data set is closed, so that later tests do not find them filled.
    AzzeraDialoghiPrincipali();
    AzzeraDialoghiPratica();
    AzzeraServiziComandi();
    RegistraCalcoloValoreOMI({});
    comuni.Close();
}

// Every menu of the bar opens from the keyboard by a letter of its own.
TEST_F(MenuPrincipaleTest, EveryMenuOfTheBarHasAnAccessLetterOfItsOwn)
{
    // Collects the letter after each "&" and fails on a repeated one. "S&trumenti" gives "t"
    // because "&Stampe" already takes "s", and "Fi&nestra" gives "n" because "&File" takes "f".
    // Letters are compared in lower case, as access keys ignore case, and a caption with no mark,
    // or with one at its very end, fails at once.
    start();
    QMap<QChar, QString> lettere;
    for (QAction *a : form->menuBar()->actions()) {
        const QString testo = a->text();
        const qsizetype at = testo.indexOf(u'&');
        ASSERT_TRUE(at >= 0 && at + 1 < testo.size()) << testo.toStdString();
        const QChar lettera = testo.at(at + 1).toLower();
        EXPECT_FALSE(lettere.contains(lettera))
            << testo.toStdString() << " and " << lettere.value(lettera).toStdString();
        lettere.insert(lettera, testo);
    }
    EXPECT_EQ(lettere.value(u'o'), "&Operazioni");
    EXPECT_EQ(lettere.value(u't'), "S&trumenti");
}

} // namespace
