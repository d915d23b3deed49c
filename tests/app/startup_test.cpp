/*
 * Exercises the start-up of the main window from construction through the first show to the work
 * left to the event loop. Tests put lambdas into StartupSteps to see whether, when and with what
 * context a step runs, then either call start() or build the form by hand to look at the state
 * between creation and show. Dialogs are answered by a script object, so an empty script.asked()
 * means the user was shown nothing. The steps and the path variables are shared by the whole
 * process, so a step has to be filled before the form that runs it is created.
 */
#include "main_form_fixture.h"

#include "app/separatori.h"
#include "base/database_error.h"
#include "common/routine_dataset.h"
#include "platform/data/client_dataset.h"
#include "practice/avvio_pratica.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSplashScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTest>

using namespace platform;

TEST_F(MainFormTest, FirstStartOnAnEmptySettingsStoreCreatesTheFoldersAndShowsTheWindow)
{
    TMainForm &window = start();

    EXPECT_TRUE(script.asked().isEmpty());
    // The list holds pointers to the shared path variables, so the loop reads the values start()
    // has just left in them.
    for (const QString *folder : {&SystemPath, &TestiPath, &CommonPath, &DataPath, &TempPath}) {
        EXPECT_FALSE(folder->isEmpty());
        EXPECT_TRUE(QFileInfo(*folder).isDir()) << folder->toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(SystemPath + "/OPZIONI.CDS"));
    EXPECT_TRUE(QFileInfo::exists(TestiPath + "/ATTESTAZIONE.RTF"));
    EXPECT_EQ(BinPath, programFolder());
    EXPECT_EQ(QDir::currentPath(), programFolder());
    EXPECT_EQ(window.OpenDialogMAIN.folder, DataPath);
    EXPECT_FALSE(CartellaDocumenti.isEmpty());

    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.lTerminato);
    EXPECT_EQ(window.windowTitle(), "Lantica");
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window.StatusBarVersion->text(), "v. 1.13a");
    EXPECT_TRUE(window.cxGroupBoxNASCONDI->isVisible());
    EXPECT_FALSE(window.cxProgressBar1->isVisible());
    EXPECT_TRUE(window.mdiArea->subWindowList().isEmpty());
    EXPECT_TRUE(window.cxStyleTREELISTEVEN.isValid());
    // A default-constructed QLocale takes the application's default locale, so this checks what
    // number formatting without an explicit locale will use.
    EXPECT_EQ(QLocale().decimalPoint(), ",");
}

TEST_F(MainFormTest, CommandLinePathThatDoesNotExistIsReportedAfterStartUp)
{
    bool opened = false;
    // Filling the step replaces the real opening of documents; the flag must stay false, because a
    // path that does not exist has to be stopped before this step.
    StartupSteps::fill(StartupStep::ApriDocumento, [&](StartupContext &) { opened = true; });
    start({"x.QV1"});
    EXPECT_TRUE(script.asked().isEmpty()) << "the parameter is checked only after start-up";

    // The parameter is checked from the event loop, so the test has to let events run. The wait
    // ends at the first dialog, or fails after 2000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !script.asked().isEmpty(); }, 2000));
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().at(0).message.text, "x.QV1\r\nParametro non valido.");
    EXPECT_EQ(script.messages().at(0).message.kind, MessageKind::Information);
    EXPECT_FALSE(opened);
}

TEST_F(MainFormTest, CommandLineDocumentThatExistsGoesToTheOpenStep)
{
    const QString document = sandbox.path("Pratica Rossi.QV1");
    // The step that would open the document is replaced below and only records the path, so the
    // content is never parsed by it; what matters is that the file exists.
    ASSERT_TRUE(writeTestFile(document, "PK"));
    QString asked;
    StartupSteps::fill(StartupStep::ApriDocumento,
                       [&](StartupContext &context) { asked = context.documentPath; });
    start({document});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 2000));
    EXPECT_EQ(asked, document);
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(MainFormTest, RelativeCommandLinePathIsTheOneOfTheFolderTheProgramWasStartedIn)
{
    // The start-up moves into the program folder before the document is
    // opened: a name typed in a terminal must still mean the user's file.
    const QString document = sandbox.path("pratiche/Pratica Rossi.QV1");
    ASSERT_TRUE(writeTestFile(document, "PK"));
    ASSERT_TRUE(QDir::setCurrent(sandbox.path("pratiche")));
    QString asked;
    StartupSteps::fill(StartupStep::ApriDocumento,
                       [&](StartupContext &context) { asked = context.documentPath; });
    start({"Pratica Rossi.QV1"});
    EXPECT_EQ(QDir::currentPath(), programFolder());
    // Waiting for either outcome ends the wait at once when the path is rejected, and the next
    // check then shows that a message came instead of the document.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !asked.isEmpty() || !script.asked().isEmpty(); }, 2000));
    EXPECT_TRUE(script.asked().isEmpty());
    // Canonical paths make the comparison independent of symbolic links in the sandbox path. The
    // canonical path of a missing file is empty, so a name resolved against the program folder
    // would not match.
    EXPECT_EQ(QFileInfo(asked).canonicalFilePath(), QFileInfo(document).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(asked).isAbsolute());
}

TEST_F(MainFormTest, SettingsThatCanNeitherBeReadNorWrittenEndTheProgramAtTheFirstShow)
{
    // A regular file stands where the settings path needs a folder, so both reading and creating
    // the file fail whatever permissions the user running the tests has.
    ASSERT_TRUE(writeTestFile(sandbox.path("blocker"), "x"));
    Settings::useFiles({sandbox.path("blocker/lantica.ini"), QString()});
    bool upgraded = false;
    StartupSteps::fill(StartupStep::AggiornaArchivi, [&](StartupContext &) { upgraded = true; });

    // The form is built without start() because the error message must already be there after
    // construction, while the end of the program is expected only at the first show.
    form = std::make_unique<TMainForm>(programFolder(), QStringList{"x.QV1"});
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().at(0).message.text,
              "Chiavi di registro mancanti!\r\n" + sandbox.path("blocker/lantica.ini") +
                  "\r\nun elemento del percorso non è una cartella.");
    EXPECT_EQ(script.messages().at(0).message.kind, MessageKind::Error);

    // The spy must be connected before show(), since the signal is expected by the time show()
    // returns.
    QSignalSpy ended(form.get(), &TMainForm::programmaTerminato);
    form->show();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(form->lTerminato);
    EXPECT_FALSE(upgraded);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 2000));
    // That something does not happen cannot be waited for with a condition, so the event loop runs
    // for a fixed time in which a deferred check of x.QV1 would have added a second message.
    QTest::qWait(200);
    EXPECT_EQ(script.messages().size(), 1) << "no command-line document after a failed start";
}

TEST_F(MainFormTest, FilledStepsRunAtTheirPlacesInTheStartUpSequence)
{
    QStringList order;
    // The table serves both to fill the steps and as the expected order, so its rows must stay in
    // the order in which the start-up runs them. A new row also means raising the 10 used in the
    // checks below.
    const struct {
        StartupStep step;
        const char *name;
    } steps[] = {
        {StartupStep::LeggiFileRecenti, "LeggiFileRecenti"},
        {StartupStep::LeggiUseSkin, "LeggiUseSkin"},
        {StartupStep::ApplicaSkin, "ApplicaSkin"},
        {StartupStep::AggiornaArchivi, "AggiornaArchivi"},
        {StartupStep::CaricaArchiviCondivisi, "CaricaArchiviCondivisi"},
        {StartupStep::LeggiOpzioni, "LeggiOpzioni"},
        {StartupStep::AggiungiMenu, "AggiungiMenu"},
        {StartupStep::ControlloAggiornamenti, "ControlloAggiornamenti"},
        {StartupStep::RecuperaCartelleLavoro, "RecuperaCartelleLavoro"},
        {StartupStep::ScriviFileRecenti, "ScriviFileRecenti"},
    };
    for (const auto &entry : steps) {
        // The name is copied into the lambda because entry is gone when the step runs; order is
        // captured by reference and must outlive the form.
        StartupSteps::fill(entry.step, [&order, name = entry.name](StartupContext &context) {
            EXPECT_NE(context.mainWindow, nullptr);
            order << name;
        });
    }
    form = std::make_unique<TMainForm>(programFolder(), QStringList());
    EXPECT_EQ(order, (QStringList{"LeggiFileRecenti", "LeggiUseSkin", "ApplicaSkin"}));
    EXPECT_FALSE(BinPath.isEmpty()) << "the settings are read before the steps of the creation";
    form->show();
    // The form is destroyed before the final check, so steps run while it closes are counted too,
    // and while order still exists.
    form.reset();
    EXPECT_EQ(order.size(), 10);
    // value() returns an empty string past the end of the list, so a missing step gives failed
    // expectations and not an out-of-range access.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(order.value(i), steps[i].name);
}

TEST_F(MainFormTest, FailingStepsAreToldByNameAndTheStepsAfterThemStillRun)
{
    // The shipped options table of the fixture is no table at all.
    StartupSteps::fill(StartupStep::LeggiUseSkin, [](StartupContext &) { LeggiUseSkin(); });
    StartupSteps::fill(StartupStep::AggiornaArchivi, [](StartupContext &) {
        throw EDatabaseError("Il file 'COMUNI.CDS' non è un archivio dati valido");
    });
    QStringList ran;
    // These five steps record their number. ApplicaSkin comes after the failing LeggiUseSkin, and
    // the other four come after the failing AggiornaArchivi, so both failures are followed by
    // steps that must still run.
    for (StartupStep step :
         {StartupStep::ApplicaSkin, StartupStep::CaricaArchiviCondivisi, StartupStep::LeggiOpzioni,
          StartupStep::AggiungiMenu, StartupStep::ControlloAggiornamenti})
        StartupSteps::fill(step,
                           [&ran, step](StartupContext &) { ran << QString::number(int(step)); });

    TMainForm &window = start();
    // The option could not be read, and the skin stays on in that case.
    EXPECT_TRUE(UseSkin);
    EXPECT_EQ(ran.size(), 5) << "every step after a failing one runs";
    EXPECT_FALSE(window.lTerminato);
    EXPECT_EQ(window.StatusBarVersion->text(), "v. 1.13a");
    ASSERT_EQ(script.messages().size(), 2);
    for (const auto &asked : script.messages())
        EXPECT_EQ(asked.message.kind, MessageKind::Error);
    const QString skin = script.messages().at(0).message.text;
    EXPECT_TRUE(skin.startsWith("Lettura dell'opzione dell'aspetto grafico non riuscita:\r\n"))
        << skin.toStdString();
    EXPECT_TRUE(skin.contains(SystemPath + "/OPZIONI.CDS")) << "the damaged table is named";
    // At the first show the user may go on without the table or quit.
    EXPECT_EQ(script.messages().at(1).message.text,
              "Aggiornamento degli archivi delle impostazioni non riuscito:\r\n"
              "Il file 'COMUNI.CDS' non è un archivio dati valido.\r\n\r\n"
              "Il programma può proseguire senza, ma quello che ne dipende non sarà "
              "disponibile.");
}

TEST_F(MainFormTest, SkinOptionOffLeavesTheWindowsWithTheStandardLook)
{
    // The pass with the skin on comes first, so the second also shows that nothing of the skin's
    // palette remains in the application once the option is off.
    for (bool useSkin : {true, false}) {
        SCOPED_TRACE(useSkin);
        TClientDataSet opzioni;
        opzioni.FieldDefs.Add("USESKIN", ftBoolean);
        opzioni.CreateDataSet();
        opzioni.Append();
        opzioni.FieldByName("USESKIN")->SetAsBoolean(useSkin);
        // The record must be posted before the table is saved, as until then it is still being
        // edited.
        opzioni.Post();
        // The first start copies the table from the shipped folder; the
        // second finds it in the system folder.
        const QString system = SystemPath.isEmpty()
                                   ? sandbox.path("prefix/share/lantica/resources/system")
                                   : SystemPath;
        opzioni.SaveToFile(system + "/OPZIONI.CDS");
        // The two skin steps as the practice side fills them, alone.
        RegistraAvvioPratica();
        for (StartupStep step : {StartupStep::LeggiFileRecenti, StartupStep::AggiornaArchivi,
                                 StartupStep::CaricaArchiviCondivisi, StartupStep::LeggiOpzioni,
                                 StartupStep::RecuperaCartelleLavoro, StartupStep::ApriDocumento,
                                 StartupStep::ScriviFileRecenti})
            StartupSteps::clear(step);
        // Without this check the pass with the option off could succeed merely because no skin
        // step was registered.
        ASSERT_TRUE(StartupSteps::isFilled(StartupStep::ApplicaSkin));

        TMainForm &window = start();
        EXPECT_TRUE(script.asked().isEmpty());
        EXPECT_EQ(UseSkin, useSkin);
        EXPECT_EQ(window.dxSkinController1.UseSkins, useSkin);
        EXPECT_EQ(window.cxStyleTREELIST.isValid(), useSkin);
        // With the skin on the window colour must differ from the style's standard one, so the
        // comparison gives false and equals !true; with it off the colours match and both sides
        // are true.
        EXPECT_EQ(QApplication::palette().color(QPalette::Window) ==
                      QApplication::style()->standardPalette().color(QPalette::Window),
                  !useSkin);
        EXPECT_EQ(window.statusBar()->autoFillBackground(), useSkin);
        EXPECT_EQ(window.mdiArea->background().color(),
                  QApplication::palette().color(QPalette::Dark));
        // The form goes before its steps are cleared, and the next pass registers them again from
        // an empty state.
        form.reset();
        StartupSteps::clearAll();
    }
}

TEST_F(MainFormTest, UpdateStepThatEndsTheProgramStopsTheStartUpThere)
{
    StartupSteps::fill(StartupStep::ControlloAggiornamenti, [](StartupContext &context) {
        context.hideSplash();
        context.endProgram();
    });
    // In a start that goes on, x.QV1 leads to the invalid parameter message, so passing it here
    // makes the missing message meaningful.
    TMainForm &window = start({"x.QV1"});
    EXPECT_TRUE(window.lTerminato);
    EXPECT_FALSE(window.Splash->isVisible());
    // A complete start leaves the version in this label; the empty text shows that the sequence
    // stopped before reaching that point.
    EXPECT_TRUE(window.StatusBarVersion->text().isEmpty());
    QTest::qWait(300);
    EXPECT_TRUE(script.asked().isEmpty()) << "no command-line document in an ending program";
}

TEST_F(MainFormTest, InterfaceTextsAreItalianAfterStartUp)
{
    start();
    EXPECT_EQ(QCoreApplication::translate("QDialogButtonBox", "&Cancel"), "Annulla");
    EXPECT_EQ(QCoreApplication::translate("Grid", "<No data to display>"),
              "Nessun record inserito. Premere il pulsante Appendi [+].");
    EXPECT_EQ(QCoreApplication::translate("Calendar", "Today"), "Oggi");
    // translate() returns the source text when it finds no translation, so this holds with or
    // without an entry for the button.
    EXPECT_EQ(QCoreApplication::translate("QDialogButtonBox", "&OK"), "&OK");
}

TEST(ControllaSeparatori, WarnsOnlyWhenBothSeparatorsAreTheSame)
{
    // This test does not use the fixture and sets up its own dialogs. The script is declared
    // before the guard so that it is destroyed after it.
    ScriptedDialogService script;
    ScopedDialogService guard{script};
    // Both orders of comma and point pass silently: the separators only have to differ, and the
    // Italian order is merely advised in the text.
    ControllaSeparatori(",", ".");
    ControllaSeparatori(".", ",");
    EXPECT_TRUE(script.asked().isEmpty());

    ControllaSeparatori(".", ".");
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().at(0).message.kind, MessageKind::Information);
    EXPECT_EQ(script.messages().at(0).message.text,
              QString::fromUtf8("ATTENZIONE! Per un corretto funzionamento del programma\r\n"
                                "è necessario specificare in Impostazioni Internazionali\r\n"
                                "simboli diversi per il separatore decimale e per quello\r\n"
                                "delle migliaia. E' consigliato utilizzare rispettivamente\r\n"
                                "la virgola ed il punto."));
}

TEST_F(MainFormTest, TheBrowserEngineIsNotLoadedByTheStartUp)
{
    // Only the OMI browser needs it, and it brings it in from its plugin
    // the first time it opens.
    start();
    // On Linux this file lists what is mapped into the running process, libraries loaded through
    // plugins included. It covers the whole process, so a library still mapped from an earlier
    // test would show up as well.
    QFile maps("/proc/self/maps");
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("libQt6WebEngine"));
    EXPECT_FALSE(mapped.contains("lantica_omi_browser"));
}
