/*
 * Covers opening files and addresses, version numbers and running processes. The opening tests
 * replace both the system's opener and the dialogs: the recording opener notes what it receives
 * and reports the outcome the test chose, and the scripted dialogs supply the queued answers and
 * keep what was shown. The version tests work on text, while the process test starts and ends a
 * real program.
 */
#include "common/apri_file.h"
#include "common/processi.h"
#include "common/versione.h"
#include "routine_test_print.h"

#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

using platform::OpenOutcome;

// ApriFile() receives neither object: having them alive in the fixture is enough for it to use
// them, so they must last for the whole test.
class ApriFileTest : public testing::Test
{
protected:
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    platform::RecordingFileOpener opener;
};

TEST_F(ApriFileTest, HandsFilesAndAddressesToTheOpener)
{
    // The same call sorts its argument: a path goes to the files, a web address to the addresses.
    ApriFile("/dati/pratica/2021.03.15.PROPOSTA.PDF");
    ApriFile("https://www.agenziaentrate.gov.it/");
    EXPECT_EQ(opener.files, QStringList({"/dati/pratica/2021.03.15.PROPOSTA.PDF"}));
    EXPECT_EQ(opener.urls, QList<QUrl>({QUrl("https://www.agenziaentrate.gov.it/")}));
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(ApriFileTest, FailuresShowTheReasonAsAnError)
{
    // For a missing program the reason depends on the extension: .pdf and .pnl name the program
    // they need, and others show the extension in capitals.
    const struct {
        OpenOutcome outcome;
        const char *file;
        const char *reason;
    } cases[] = {
        {OpenOutcome::FileNotFound, "/t/help.chm", "File non trovato"},
        {OpenOutcome::PathNotFound, "/t/x/help.chm", "Percorso del file non valido"},
        {OpenOutcome::AccessDenied, "/t/a.pdf", "Accesso al file non consentito"},
        {OpenOutcome::NoAssociation, "/t/a.xyz",
         "Nessun programma associato a questo tipo di file (.XYZ)"},
        {OpenOutcome::NoAssociation, "/t/CALCOLO IMPOSTE.pdf",
         "Acrobat Reader non installato correttamente"},
        {OpenOutcome::NoAssociation, "/t/2021.03.15.PRELIMINARE.pnl",
         "Penlow non installato correttamente"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        opener.outcome = c.outcome;
        // The script keeps its record across the cases, so each one counts from where the previous
        // stopped.
        const qsizetype before = script.asked().size();
        ApriFile(c.file);
        // Without a program the folder is offered (unanswered here: No).
        const bool cartella = c.outcome == OpenOutcome::NoAssociation;
        // A failure adds two entries, the beep and the error. A missing program adds a third, the
        // question about the folder.
        ASSERT_EQ(script.asked().size(), before + (cartella ? 3 : 2));
        EXPECT_EQ(script.asked()[before].kind, platform::ScriptedDialogService::Asked::Beep);
        const platform::MessageRequest &shown = script.asked()[before + 1].message;
        EXPECT_EQ(shown.kind, platform::MessageKind::Error);
        EXPECT_EQ(shown.text, QStringLiteral("Impossibile avviare il file\r\n") +
                                  QString::fromUtf8(c.reason) + u'.');
    }
}

// A print nothing could open: the user learns where it is and may open its
// folder; an address or a missing file gets no such offer.
TEST_F(ApriFileTest, WithoutAProgramTheFolderIsOffered)
{
    opener.outcome = OpenOutcome::NoAssociation;
    // The answers are used in the order they are queued: OK to the error, Yes to the folder, OK to
    // the news that the folder failed too.
    for (platform::Button b : {platform::Button::OK, platform::Button::Yes, platform::Button::OK})
        script.press(b);
    // messages() leaves out the beep that asked() records, so the three entries are the error, the
    // question and the folder's failure.
    ApriFile("/dati/temp/CALCOLO IMPOSTE.PDF");
    // The recording opener fails the folder too: that is said as well.
    ASSERT_EQ(script.messages().size(), 3);
    const platform::MessageRequest &domanda = script.messages()[1].message;
    EXPECT_EQ(domanda.text, "Il file \"CALCOLO IMPOSTE.PDF\" si trova nella cartella\r\n"
                            "/dati/temp\r\n\r\nAprire la cartella?");
    // The folder is opened as a file URL, so it is recorded among the addresses and not among the
    // files.
    EXPECT_EQ(opener.urls, QList<QUrl>{QUrl::fromLocalFile("/dati/temp")});
    EXPECT_EQ(script.messages()[2].message.text, "Impossibile aprire la cartella /dati/temp.");

    // Cleared so that the empty list checked after the answer No speaks for the second call alone.
    opener.urls.clear();
    script.press(platform::Button::OK);
    script.press(platform::Button::No);
    ApriFile("/dati/temp/CALCOLO IMPOSTE.PDF");
    EXPECT_TRUE(opener.urls.isEmpty());
    const qsizetype chiesti = script.messages().size();
    script.press(platform::Button::OK);
    ApriFile("https://www.agenziaentrate.gov.it/");
    EXPECT_EQ(script.messages().size(), chiesti + 1) << "the error alone";
    // An answer left in the queue would mean that a dialog the test expected never appeared.
    EXPECT_TRUE(script.allAnswered());
}

TEST(VerificaProgrammaAssociato, NamesTheExtensionInCapitals)
{
    EXPECT_EQ(VerificaProgrammaAssociato(".xyz"),
              "Nessun programma associato a questo tipo di file (.XYZ)");
    // The extension is recognised whatever its case.
    EXPECT_EQ(VerificaProgrammaAssociato(".Pdf"), "Acrobat Reader non installato correttamente");
    EXPECT_EQ(VerificaProgrammaAssociato(""),
              "Nessun programma associato a questo tipo di file ()");
}

TEST(VersioneInNumero, ThreeNumbersJoinedByPoints)
{
    // The parts weigh 10000, 100 and 1: 1.13.2 gives 10000 + 1300 + 2 = 11302. An empty middle
    // part counts as zero, so 2..5 gives 20005, but too few or too many parts, or a letter, give
    // 0.
    const struct {
        const char *text;
        qint64 number;
    } cases[] = {
        {"1.13.2", 11302},  {"2..5", 20005}, {"1.13", 0},        {"", 0}, {"1.x.2", 0}, {"..", 0},
        {"10.0.1", 100001}, {"1.2.3.4", 0},  {"1.13.02", 11302},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VersioneInNumero(c.text), c.number);
    }
}

// The maker's versions: numbers part by part, then the letter; the plain
// character comparison would put 1.9 after 1.13a and 1.100 before it.
TEST(ConfrontaVersioni, NumbersThenTheLetter)
{
    // Every pair is compared in both directions, and each version with itself, so the sign must
    // turn when the arguments are swapped.
    const QStringList inOrdine = {"1.9", "1.12", "1.13", "1.13a", "1.13b", "1.14", "1.100", "2"};
    for (int i = 0; i < inOrdine.size(); ++i)
        for (int j = 0; j < inOrdine.size(); ++j) {
            SCOPED_TRACE((inOrdine[i] + " " + inOrdine[j]).toStdString());
            const int atteso = i < j ? -1 : (i == j ? 0 : 1);
            EXPECT_EQ(ConfrontaVersioni(inOrdine[i], inOrdine[j]), atteso);
        }
    EXPECT_EQ(ConfrontaVersioni("1.13A", "1.13a"), 0);
    // A missing part counts as zero, and the letter's case doesn't matter.
    EXPECT_EQ(ConfrontaVersioni("1.13.0", "1.13"), 0);
}

TEST(VersioneSitoValida, DigitsAndPointsWithOneLetter)
{
    for (const char *buona : {"1.13a", "1.14", "2", "1.100", "10.2.3B"})
        EXPECT_TRUE(VersioneSitoValida(buona)) << buona;
    // Covers empty parts, a point at either end, a second letter, a letter not at the end, and
    // characters such as slash, comma and blank.
    for (const char *cattiva : {"", "1.13ab", "a1.13", "1..13", "1.13.", ".1", "1.13/../x",
                                "1.13 a", "1,13", "1.13a.exe"})
        EXPECT_FALSE(VersioneSitoValida(cattiva)) << cattiva;
}

TEST(VersioneProgramma, FourNumbersFromTheApplicationVersion)
{
    // The application version is shared by the whole process, so it is put back for the tests that
    // follow.
    const QString previous = QCoreApplication::applicationVersion();
    QString version = "invariata";
    QCoreApplication::setApplicationVersion("1.13");
    VersioneProgramma(version);
    EXPECT_EQ(version, "1.13.0.0");
    QCoreApplication::setApplicationVersion("1.13.4.27");
    VersioneProgramma(version);
    EXPECT_EQ(version, "1.13.4.27");
    // The marker is set again because the version with a letter must leave the text untouched.
    version = "invariata";
    QCoreApplication::setApplicationVersion("1.13a");
    VersioneProgramma(version);
    EXPECT_EQ(version, "invariata");
    QCoreApplication::setApplicationVersion(previous);
}

TEST(Processi, FindAndEndAProcessByNameWithoutRegardToCase)
{
    // A copy of sleep under a name no other process has, so that ending
    // "every process of that name" ends only this one.
    QTemporaryDir dir;
    const QString name = QStringLiteral("Attesa_%1").arg(QCoreApplication::applicationPid());
    const QString executable = dir.filePath(name);
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable("sleep"), executable));
    // The owner needs execute permission for the copy to start, and read permission is kept.
    ASSERT_TRUE(QFile::setPermissions(executable, QFile::ReadOwner | QFile::ExeOwner));

    QProcess child;
    // Thirty seconds outlast the checks, and the child still ends by itself if ending it fails.
    child.start(executable, {"30"});
    ASSERT_TRUE(child.waitForStarted());
    EXPECT_TRUE(ProcessoAttivo(name.toUpper()));
    EXPECT_FALSE(ProcessoAttivo("SETPOINT.EXE"));
    EXPECT_FALSE(TerminaProcesso("SETPOINT.EXE"));
    EXPECT_TRUE(TerminaProcesso(name.toLower()));
    // Waiting also collects the ended child; on Unix it would otherwise stay in the process table
    // and might still be found by name.
    EXPECT_TRUE(child.waitForFinished(5000));
    EXPECT_FALSE(ProcessoAttivo(name));
}

TEST(VerificaSetPoint, CancellingStopsTheWork)
{
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    // Cancel must return false after this one question, so that the caller gives up its work. The
    // default button is still OK.
    script.press(platform::Button::Cancel);
    EXPECT_FALSE(VerificaSetPoint());
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().first().message.text,
              "Attenzione! L'applicazione SetPoint di Logitech non è compatibile con la "
              "funzione selezionata. Provare a terminarla?");
    EXPECT_EQ(script.messages().first().message.defaultButton, platform::Button::OK);
}

} // namespace
