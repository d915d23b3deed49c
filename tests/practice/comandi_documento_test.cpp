/*
 * Drives the document commands (new, open, save, close, exit and recovery after a crash) through a
 * TestHost, with the dialogs answered from a script. A test queues its answers before the command
 * that will ask, in the order of the questions, then checks the messages, the open practices and
 * the files on disk. Crash tests run commands in a ChildProcess that dies, which leaves a working
 * folder under TempPath for the parent to recover. The answer queue, the open practices and
 * TempPath are shared by the steps of a test, so leftovers of one step affect the next.
 */
#include "platform/system/atomic_file.h"
#include "practice/document/comandi_documento.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/file_pratica.h"

#include "practice_fixture.h"
#include "test_host.h"
#include "unreadable_file.h"

#include "../support/child_process.h"

#include <optional>

#include <sys/stat.h>

#include "common/file_output.h"
#include "common/messaggi.h"
#include "platform/archive/zip_writer.h"
#include "platform/system/settings.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <iostream>

#include <ctime>

namespace
{

using platform::Button;

class DocumentCommandsTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        // Sends the settings, the recent files among them, to a file in the test's temporary
        // folder. The choice is static, so TearDown has to put the standard files back.
        platform::Settings::useFiles({temp.filePath("lantica.ini"), {}});
    }
    void TearDown() override
    {
        platform::Settings::useStandardFiles();
        PracticeSandbox::TearDown();
    }
    QString doc(const QString &name) const { return DataPath + "/" + name; }
    // A new practice saved under `name`, then closed.
    QString savedPractice(const QString &name, const QString &comune = "Lucca")
    {
        // The name is chosen without an extension and the save adds .QV1, which is why the
        // returned path has it. No document may exist under that name yet, or the save would also
        // ask whether to replace it and find no answer queued.
        host.commands.btnNuovoClick(1);
        TClientDataSet &dati = host.active->ClientDataSetDATI;
        dati.Edit();
        dati.FieldByName("COMUNE")->SetAsString(comune);
        dati.Post();
        dialogs.choose(doc(name));
        EXPECT_TRUE(host.commands.btnSalvaClick(false));
        host.commands.btnChiudiClick();
        return doc(name + ".QV1");
    }
    // The active practice with a change posted, so that a save has work to do.
    TPratica &activeWithAnEdit()
    {
        // Needs an open practice, since host.active is dereferenced unchecked.
        TPratica &p = *host.active;
        p.ClientDataSetDATI.Edit();
        p.ClientDataSetDATI.FieldByName("COMUNE")->SetAsString("Pisa");
        p.ClientDataSetDATI.Post();
        return p;
    }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto &asked : dialogs.messages())
            texts << asked.message.text;
        return texts;
    }
    static QByteArray contentOf(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, just like a file without content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QStringList workingFolders() const
    {
        return QDir(TempPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // The order of these three members matters: they are destroyed in reverse, so the host goes
    // first, while the scripted dialogs are still installed to answer whatever it asks.
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped{dialogs};
    TestHost host;
};

TEST_F(DocumentCommandsTest, NewPracticesOfEveryKind)
{
    for (int tipo = 1; tipo <= 4; ++tipo)
        host.commands.btnNuovoClick(tipo);
    // An ASSERT, because the loop below indexes host.open by tipo - 1.
    ASSERT_EQ(host.open.size(), 4u);
    QStringList names;
    for (int tipo = 1; tipo <= 4; ++tipo) {
        TPratica &p = *host.open[size_t(tipo - 1)];
        EXPECT_EQ(p.ClientDataSetDATI.FieldByName("TIPOCONTRATTO")->AsInteger(), tipo);
        EXPECT_TRUE(p.lPraticaModificata);
        names << host.captions[&p];
    }
    EXPECT_EQ(names, (QStringList{"Nuovo documento", "Nuovo documento (1)", "Nuovo documento (2)",
                                  "Nuovo documento (3)"}));
    // The open practices hold the plain name and the numbers 1 to 3, so 4 is next. None of them is
    // on disk: the names of open practices count here.
    EXPECT_EQ(host.commands.NomeNuovoDocumento(), doc("Nuovo documento (4).QV1"));
    EXPECT_TRUE(host.commands.MRU.entries().isEmpty());
}

TEST_F(DocumentCommandsTest, NewIgnoresADocumentSavedUnderTheProposedName)
{
    // An earlier practice saved as "Nuovo documento", with a photo.
    const QString saved = savedPractice("Nuovo documento");
    ASSERT_TRUE(host.commands.ApriDocumento(saved));
    QFile photo(host.active->cArchivioPath + "/$DOC$001.JPG");
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.close();
    dialogs.choose(saved);
    dialogs.press(Button::Yes);
    ASSERT_TRUE(host.commands.btnSalvaClick(false));
    host.commands.btnChiudiClick();

    // With no practice open the proposed name is that of the saved document, which is the case
    // this test needs. The new practice must still start empty: content taken from that file would
    // bring the photo and Lucca along.
    ASSERT_EQ(host.commands.NomeNuovoDocumento(), saved);
    host.commands.btnNuovoClick(2);
    ASSERT_EQ(host.open.size(), 1u);
    EXPECT_FALSE(QFile::exists(host.active->cArchivioPath + "/$DOC$001.JPG"));
    EXPECT_EQ(host.active->ClientDataSetDATI.FieldByName("COMUNE")->AsString(), "");
    EXPECT_EQ(host.active->ClientDataSetDATI.FieldByName("TIPOCONTRATTO")->AsInteger(), 2);
}

TEST_F(DocumentCommandsTest, SaveCloseAndReopen)
{
    const QString path = savedPractice("Vendita");
    EXPECT_TRUE(host.open.empty());
    // Closing a saved practice removes its working folder.
    EXPECT_TRUE(workingFolders().isEmpty());
    EXPECT_EQ(host.commands.MRU.entries(), QStringList{path});
    // The save went through Save as, with the document filter.
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked()[0].file.filters, QStringList{"Trasferimento immobiliare (*.QV1)"});

    ASSERT_TRUE(host.commands.ApriDocumento(path));
    TPratica &p = *host.active;
    EXPECT_EQ(host.captions[&p], "Vendita");
    EXPECT_FALSE(p.lPraticaModificata);
    EXPECT_EQ(p.ClientDataSetDATI.FieldByName("COMUNE")->AsString(), "Lucca");
    EXPECT_EQ(p.ClientDataSetDATI.FieldCount(), 122);

    // A second save keeps the first as the backup.
    p.ClientDataSetDATI.Edit();
    p.ClientDataSetDATI.FieldByName("COMUNE")->SetAsString("Pisa");
    p.ClientDataSetDATI.Post();
    EXPECT_TRUE(host.commands.btnSalvaClick(false));
    EXPECT_FALSE(p.lPraticaModificata);
    EXPECT_TRUE(QFile::exists(doc("Vendita.~QV")));
    // Still one dialog in total: a save under a known name does not go through Save as again.
    EXPECT_EQ(dialogs.asked().size(), 1);
}

TEST_F(DocumentCommandsTest, OpeningAnOpenDocumentBringsItForward)
{
    const QString path = savedPractice("Vendita");
    ASSERT_TRUE(host.commands.ApriDocumento(path));
    TPratica *first = host.active;
    // Makes another practice the active one, so that the first has to be brought forward to pass.
    host.commands.btnNuovoClick(2);
    EXPECT_NE(host.active, first);
    const QString other = savedPractice("Altra");
    ASSERT_EQ(host.commands.MRU.entries().first(), other);
    EXPECT_TRUE(host.commands.ApriDocumento(path));
    EXPECT_EQ(host.open.size(), 2u);
    EXPECT_EQ(host.active, first);
    // One folder for each open practice: asking for the open document again did not unpack it a
    // second time. In the recent list it moved to the front without a duplicate.
    EXPECT_EQ(workingFolders().size(), 2);
    EXPECT_EQ(host.commands.MRU.entries(), (QStringList{path, other}));
}

TEST_F(DocumentCommandsTest, SaveAsOntoADocumentOpenElsewhereIsRefused)
{
    const QString path = savedPractice("Vendita");
    ASSERT_TRUE(host.commands.ApriDocumento(path));
    const QByteArray before = contentOf(path);
    host.commands.btnNuovoClick(1);
    dialogs.choose(path);
    EXPECT_FALSE(host.commands.btnSalvaClick(true));
    // A refused save must leave the practice marked as modified, or a later close would drop its
    // work without asking.
    EXPECT_TRUE(host.active->lPraticaModificata);
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(
        messageTexts()[0].startsWith("Il documento " + path + " è aperto in un'altra finestra"));
    EXPECT_EQ(contentOf(path), before);
}

TEST_F(DocumentCommandsTest, SaveAsAsksBeforeReplacingADocument)
{
    const QString path = savedPractice("Vendita", "Lucca");
    host.commands.btnNuovoClick(1);
    TPratica *p = host.active;
    p->ClientDataSetDATI.Edit();
    p->ClientDataSetDATI.FieldByName("COMUNE")->SetAsString("Pisa");
    p->ClientDataSetDATI.Post();

    // No goes back to the choice of the name; cancelling it writes nothing.
    dialogs.choose(doc("Vendita"));
    dialogs.press(Button::No);
    dialogs.cancel();
    EXPECT_FALSE(host.commands.btnSalvaClick(true));
    EXPECT_EQ(messageTexts().last(), path + " esiste già.\r\nSostituirlo?");
    // No is the default, so pressing Enter by habit does not replace the document.
    EXPECT_EQ(dialogs.messages().last().message.defaultButton, Button::No);
    EXPECT_TRUE(p->lPraticaModificata);
    // A backup here would mean that the replacement had begun before the user agreed.
    EXPECT_FALSE(QFile::exists(doc("Vendita.~QV")));

    // This time the extension is typed. The caption Vendita and the reopened content show that it
    // is not added twice.
    dialogs.choose(doc("Vendita.QV1"));
    dialogs.press(Button::Yes);
    EXPECT_TRUE(host.commands.btnSalvaClick(true));
    EXPECT_EQ(host.captions[p], "Vendita");
    host.commands.btnChiudiClick();
    ASSERT_TRUE(host.commands.ApriDocumento(path));
    EXPECT_EQ(host.active->ClientDataSetDATI.FieldByName("COMUNE")->AsString(), "Pisa");
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(DocumentCommandsTest, ClosingAfterACancelledSaveAsKeepsThePractice)
{
    host.commands.btnNuovoClick(1);
    TPratica *p = host.active;
    dialogs.cancel();
    EXPECT_FALSE(host.commands.btnSalvaClick(true));
    EXPECT_TRUE(p->lPraticaModificata);
    // Closing asks; Yes opens Save as again, which is cancelled too.
    dialogs.press(Button::Yes);
    dialogs.cancel();
    host.commands.btnChiudiClick();
    // The cancelled Save as also cancels the close, so the practice stays open.
    ASSERT_EQ(host.open.size(), 1u);
    EXPECT_EQ(messageTexts().last(), "Salvare le modifiche a Nuovo documento?");
    // No discards it.
    dialogs.press(Button::No);
    host.commands.btnChiudiClick();
    EXPECT_TRUE(host.open.empty());
    EXPECT_TRUE(workingFolders().isEmpty());
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(DocumentCommandsTest, FailedSaveLeavesTheDocumentAndTheMark)
{
    const QString path = savedPractice("pratica");
    const QByteArray before = contentOf(path);
    ASSERT_TRUE(host.commands.ApriDocumento(path));
    TPratica &p = activeWithAnEdit();

    // The archive cannot be written beside the document.
    QDir().mkpath(platform::partFileFor(path) + "/x");
    // A folder with something in it stands where the part file should go. That stops even root,
    // whom a permission bit would not stop. The document keeps its bytes, the practice keeps its
    // mark and no backup appears.
    EXPECT_FALSE(host.commands.btnSalvaClick(false));
    EXPECT_TRUE(p.lPraticaModificata);
    EXPECT_EQ(contentOf(path), before);
    EXPECT_FALSE(QFile::exists(doc("pratica.~QV")));
    EXPECT_TRUE(messageTexts().last().startsWith("Impossibile salvare il documento " + path));

    // A table that cannot be written stops the save the same way.
    QDir(platform::partFileFor(path)).removeRecursively();
    // The first obstacle is gone, so a failure now comes from the table: a folder that is not
    // empty takes the place of LOTTI.XML.
    QFile::remove(p.cArchivioPath + "/LOTTI.XML");
    QDir().mkpath(p.cArchivioPath + "/LOTTI.XML/x");
    EXPECT_FALSE(host.commands.btnSalvaClick(false));
    EXPECT_TRUE(p.lPraticaModificata);
    EXPECT_EQ(contentOf(path), before);

    // Closing asks, and a refused save keeps the window.
    dialogs.press(Button::Yes);
    host.commands.btnChiudiClick();
    EXPECT_EQ(host.open.size(), 1u);
    EXPECT_TRUE(messageTexts().contains("Salvare le modifiche a pratica?"));
}

TEST_F(DocumentCommandsTest, AReadOnlyDocumentIsReplacedOnlyWhenTheUserSaysSo)
{
    // Root may write any file: the mode alone says the document is read-only.
    const QString path = savedPractice("pratica");
    // The mode is set after savedPractice has closed the document, so it is in place when the
    // document is opened and saved again.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QByteArray before = contentOf(path);
    ASSERT_TRUE(host.commands.ApriDocumento(path));
    TPratica &p = activeWithAnEdit();

    dialogs.press(Button::No);
    EXPECT_FALSE(host.commands.btnSalvaClick(false));
    EXPECT_EQ(messageTexts().last(),
              "Il documento " + path + " è di sola lettura.\r\nSostituirlo comunque?");
    EXPECT_TRUE(p.lPraticaModificata);
    EXPECT_EQ(contentOf(path), before);

    dialogs.press(Button::Yes);
    EXPECT_TRUE(host.commands.btnSalvaClick(false));
    EXPECT_FALSE(p.lPraticaModificata);
    EXPECT_TRUE(dialogs.allAnswered());
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type and keeps the mode: a regular file gives 0100444, and 0100444 &
    // 07777 is 0444. The replacement is a new content under the old mode, so the reopening below
    // checks that Pisa was really written.
    EXPECT_EQ(st.st_mode & 07777, 0444u) << "the document stays read-only";
    host.commands.btnChiudiClick();
    ASSERT_TRUE(host.commands.ApriDocumento(path));
    EXPECT_EQ(host.active->ClientDataSetDATI.FieldByName("COMUNE")->AsString(), "Pisa");
}

TEST_F(DocumentCommandsTest, DamagedOrMissingDocumentsAreRefusedSayingWhyAndLeaveNothingBehind)
{
    const QString damaged = doc("Rotto.QV1");
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text starts with the signature of a ZIP entry, so a look at the first bytes alone would
    // take it for an archive.
    f.write("PK\x03\x04 not really an archive");
    f.close();
    // An archive without the practice's tables is no practice either.
    const QString other = doc("Altro.QV1");
    {
        QTemporaryDir d;
        QFile x(d.filePath("note.txt"));
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
        x.close();
        ASSERT_TRUE(SalvaPratica(d.path(), other));
    }
    // Practices with one table missing, and with one cut short.
    const QString lacking = doc("Incompleta.QV1");
    const QString cut = doc("Tronca.QV1");
    for (const QString &path : {lacking, cut}) {
        QTemporaryDir d;
        CreaPratica(d.path(), 1);
        const QString atti = FileTabella(d.path(), "ATTI");
        // Both cases start from a complete practice and spoil only ATTI. One loses the file; the
        // other keeps its first half, which is no longer well-formed XML. The archive around them
        // is valid, so the fault shows up only when the table is read.
        if (path == lacking) {
            ASSERT_TRUE(QFile::remove(atti));
        } else {
            QFile table(atti);
            ASSERT_TRUE(table.open(QIODevice::ReadWrite));
            ASSERT_TRUE(table.resize(table.size() / 2));
        }
        ASSERT_TRUE(SalvaPratica(d.path(), path));
    }
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {damaged, "Archivio non valido (il file non è un archivio ZIP)"},
        {other, "il documento non contiene i dati di una pratica"},
        {doc("Assente.QV1"), "file o cartella inesistente"},
        {lacking, "ATTI.XML': file o cartella inesistente"},
        {cut, "ATTI.XML' non è un archivio dati valido (XML non valido alla posizione"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Entered by hand, because a failed opening has to take the document out of the list and
        // it must be there first.
        host.commands.MRU.add(c.path);
        EXPECT_FALSE(host.commands.ApriDocumento(c.path));
        const QStringList lines = messageTexts().last().split("\r\n");
        // The message has one line for the document and one for the reason. The ASSERT protects
        // the access to lines[1].
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], "Impossibile aprire il documento " + c.path);
        EXPECT_TRUE(lines[1].contains(c.reason)) << lines[1].toStdString();
        EXPECT_FALSE(lines[1].contains(QRegularExpression("[Nn]o |[Ee]rror|found|file or")))
            << "no library text in English";
        EXPECT_FALSE(host.commands.MRU.entries().contains(c.path));
        EXPECT_TRUE(host.open.empty());
        EXPECT_TRUE(workingFolders().isEmpty());
    }
}

TEST_F(DocumentCommandsTest, HostileArchiveWritesNothingOutsideItsFolder)
{
    // A practice whose second entry climbs out of the working folder: the
    // name is patched in the finished archive, as a crafted file would be.
    const QString path = doc("Ostile.QV1");
    {
        archive::ZipWriter writer;
        ASSERT_TRUE(writer.create(path));
        ASSERT_TRUE(writer.addData("DATI.XML", "<?xml version=\"1.0\"?>"));
        ASSERT_TRUE(writer.addData("ZZZZ.XML", "escaped"));
        ASSERT_TRUE(writer.commit());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Both names are 8 characters long, so the lengths and offsets recorded in the archive stay
    // right. replace changes each occurrence, which covers the entry's own header and the central
    // directory. The checksum covers the content, not the name, and still matches.
    bytes.replace("ZZZZ.XML", "../Z.XML");
    // The patched bytes are as many as before, so writing from the start covers the old content
    // without truncating.
    f.seek(0);
    f.write(bytes);
    f.close();

    EXPECT_FALSE(host.commands.ApriDocumento(path));
    EXPECT_TRUE(messageTexts().last().startsWith("Impossibile aprire il documento " + path +
                                                 "\r\nVoce \"../Z.XML\" dell'archivio non ammessa"))
        << messageTexts().last().toStdString();
    // From a working folder directly under TempPath, ../Z.XML would land here.
    EXPECT_FALSE(QFile::exists(TempPath + "/Z.XML"));
    EXPECT_TRUE(QDir(TempPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(DocumentCommandsTest, ExitClosesOnlyTheActivePractice)
{
    for (int i = 0; i < 3; ++i)
        host.commands.btnNuovoClick(1);
    dialogs.press(Button::No);
    host.commands.btnEsciClick();
    EXPECT_EQ(host.open.size(), 2u);
    EXPECT_FALSE(host.mainWindowClosed);
    // Two practices are left and each needs a No. The third click finds none open and closes the
    // main window instead, without a question.
    dialogs.press(Button::No);
    dialogs.press(Button::No);
    host.commands.btnEsciClick();
    host.commands.btnEsciClick();
    host.commands.btnEsciClick();
    EXPECT_TRUE(host.mainWindowClosed);
}

TEST_F(DocumentCommandsTest, RecentFiles)
{
    RecentFiles &mru = host.commands.MRU;
    // Six names go in and five stay, newest first, so a drops out.
    for (const char *name : {"a", "b", "c", "d", "e", "f"})
        mru.add(QStringLiteral("/d/%1.QV1").arg(name));
    EXPECT_EQ(mru.entries(),
              (QStringList{"/d/f.QV1", "/d/e.QV1", "/d/d.QV1", "/d/c.QV1", "/d/b.QV1"}));
    // The match ignores case and the spelling already in the list is kept: /D/D.qv1 moves /d/d.QV1
    // to the front instead of adding a sixth name.
    mru.add("/D/D.qv1");
    EXPECT_EQ(mru.entries(),
              (QStringList{"/d/d.QV1", "/d/f.QV1", "/d/e.QV1", "/d/c.QV1", "/d/b.QV1"}));
    mru.write();
    RecentFiles read;
    read.read();
    EXPECT_EQ(read.entries(), mru.entries());

    platform::Settings settings;
    // The empty line between the two names must be skipped, not read as an entry.
    settings.writeString(platform::registry::RecentFilesKey, platform::registry::RecentFiles,
                         "/d/x.QV1\r\n\r\n/d/y.QV1");
    settings.sync();
    read.read();
    EXPECT_EQ(read.entries(), (QStringList{"/d/x.QV1", "/d/y.QV1"}));
}

TEST_F(DocumentCommandsTest, RecentFilesThatCannotBeSavedAreReportedOnce)
{
    // A plain file stands where the path below needs a folder, so the settings file cannot be
    // created, whatever the user's rights.
    QFile blocker(temp.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file = temp.filePath("blocker/lantica.ini");
    platform::Settings::useFiles({file, {}});

    RecentFiles mru;
    mru.read();
    EXPECT_TRUE(mru.write()) << "nothing changed, nothing to write";
    mru.add("/d/a.QV1");
    EXPECT_FALSE(mru.write());
    mru.add("/d/b.QV1");
    // The second write fails as well, but the message count below stays at one. The list in memory
    // goes on working with both names.
    EXPECT_FALSE(mru.write());
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_EQ(messageTexts().at(0), "Impossibile salvare l'elenco dei documenti recenti nel file " +
                                        file + "\r\nun elemento del percorso non è una cartella.");
    EXPECT_EQ(mru.entries(), (QStringList{"/d/b.QV1", "/d/a.QV1"}));
}

TEST_F(DocumentCommandsTest, InUseFilesAreReportedAndKeepTheWindowOpen)
{
    const QString path = savedPractice("Vendita");
    ASSERT_TRUE(host.commands.ApriDocumento(path));
    TPratica &p = *host.active;
    // The file sits in the working folder, where a save would pack it. The mark is set by hand
    // because no table was changed.
    UnreadableFile locked(p.cArchivioPath + "/$DOC$001.JPG");
    p.lPraticaModificata = true;
    // Yes answers the question about saving and OK the list of files left out. The window and the
    // mark both stay, so the user can save again once the file is free.
    dialogs.press(Button::Yes);
    dialogs.press(Button::OK);
    host.commands.btnChiudiClick();
    EXPECT_EQ(host.open.size(), 1u);
    EXPECT_TRUE(p.lPraticaModificata);
    EXPECT_TRUE(messageTexts().last().contains("- $DOC$001.JPG\r\n"));
}

TEST_F(DocumentCommandsTest, OpeningShowsProgressAndHidesTheBarAfterwards)
{
    const QString path = savedPractice("Vendita");
    // savedPractice has run commands of its own, so earlier values are dropped to make front() the
    // first one of this opening.
    host.progress.clear();
    ASSERT_TRUE(host.commands.ApriDocumento(path));
    // 0, 100 and -1 are the least that can appear. The ASSERT also keeps the index size() - 2 in
    // range.
    ASSERT_GE(host.progress.size(), 3u);
    EXPECT_EQ(host.progress.front(), 0);
    EXPECT_EQ(host.progress[host.progress.size() - 2], 100);
    EXPECT_EQ(host.progress.back(), -1) << "the bar is hidden again";
}

TEST_F(DocumentCommandsTest, ADocumentOpenInAnotherCopyIsRefused)
{
    const QString path = savedPractice("Vendita");
    // Saved last, so it heads the recent list. The check below relies on that: the refused opening
    // must not move the other document to the front.
    const QString other = savedPractice("Permuta");
    const int messagesBefore = messageTexts().size();
    {
        // The child holds the document open until the end of this block, where its destruction
        // ends it.
        ChildProcess otherCopy([&] { host.commands.ApriDocumento(path); });
        // Taken after the child is started, because its working folder lives under the same
        // TempPath and must not be blamed on the refused opening.
        const QStringList foldersBefore = workingFolders();

        dialogs.press(Button::OK);
        EXPECT_FALSE(host.commands.ApriDocumento(path));
        EXPECT_TRUE(host.open.empty());
        EXPECT_EQ(workingFolders(), foldersBefore) << "nothing is unpacked";
        ASSERT_EQ(messageTexts().size(), messagesBefore + 1);
        EXPECT_EQ(messageTexts().last(),
                  "Il documento " + path +
                      " è aperto in un'altra copia di Lantica e non può essere aperto anche qui.");
        EXPECT_EQ(host.commands.MRU.entries().first(), other) << "the entry stays in the list";

        // Nor may another practice be saved over it.
        ASSERT_TRUE(host.commands.ApriDocumento(other));
        dialogs.choose(path);
        dialogs.press(Button::OK);
        EXPECT_FALSE(host.commands.btnSalvaClick(true));
        EXPECT_EQ(messageTexts().last(),
                  "Il documento " + path +
                      " è aperto in un'altra copia di Lantica. Chiuderlo prima di salvare con "
                      "questo nome.");
        // After the refusal the practice keeps its own document, so a later plain save does not go
        // to the other one.
        EXPECT_EQ(host.active->cNomeFilePraticaQV, other);
        host.commands.btnChiudiClick();
    }
    // The other copy ended (here, killed): its lock went with it.
    EXPECT_TRUE(host.commands.ApriDocumento(path));
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(DocumentCommandsTest, FoldersOfAProgramThatDiedAreOfferedAtStartUp)
{
    const QString vendita = savedPractice("Vendita");
    const QString permuta = savedPractice("Permuta");
    const QString nuova = savedPractice("Nuova");
    // The child opens the document, puts an attachment into the working folder and dies without
    // closing. The folder stays behind with a file that the document does not have.
    const auto diedWith = [&](const QString &path, const char *attachment) {
        ChildProcess died(
            [&] {
                host.commands.ApriDocumento(path);
                write(host.active->cArchivioPath + "/" + attachment, "not saved yet");
            },
            ChildProcess::Die);
    };
    diedWith(vendita, "$IPO$001-planimetria.pdf");
    diedWith(permuta, "$IPO$001-visura.pdf");
    diedWith(nuova, "$IPO$001-atto.pdf");
    ASSERT_EQ(workingFolders().size(), 3);
    // A folder left behind keeps its number, so the three children, run one after the other, get
    // 1, 2 and 3.
    const QString folderOf[] = {TempPath + "/1", TempPath + "/2", TempPath + "/3"};

    // Reopen the first, delete the second, keep the third for the next start.
    dialogs.press(Button::Yes);
    dialogs.press(Button::No);
    dialogs.press(Button::OK);
    dialogs.press(Button::Cancel);
    host.commands.RecuperaCartelleLavoro();
    EXPECT_TRUE(dialogs.allAnswered());
    // The last four messages are the offer of folder 1, the offer of folder 2, the confirmation of
    // its deletion and the offer of folder 3.
    const QStringList texts = messageTexts().mid(messageTexts().size() - 4);
    EXPECT_TRUE(texts[0].startsWith("Lantica non è stato chiuso correttamente"));
    EXPECT_EQ(dialogs.messages()[messageTexts().size() - 4].captions(),
              (QStringList{"&Riapri", "&Elimina", "&Più tardi"}));
    EXPECT_TRUE(texts[0].contains("Documento: " + vendita));
    EXPECT_TRUE(texts[0].contains("Cartella di lavoro: " + folderOf[0]));
    EXPECT_EQ(texts[2], "Eliminare definitivamente la cartella di lavoro " + folderOf[1] +
                            " con tutto il suo contenuto?");
    EXPECT_TRUE(texts[3].contains("Documento: " + nuova));

    ASSERT_EQ(host.open.size(), 1u);
    TPratica &p = *host.active;
    EXPECT_EQ(p.cArchivioPath, folderOf[0]);
    EXPECT_EQ(p.cNomeFilePraticaQV, vendita);
    EXPECT_TRUE(p.lPraticaModificata) << "reopened as an unsaved practice";
    // The child changed no table, so the value is still the one saved. The attachment is what
    // makes the folder worth recovering.
    EXPECT_EQ(p.ClientDataSetDATI.FieldByName("COMUNE")->AsString(), "Lucca");
    EXPECT_FALSE(QFileInfo::exists(folderOf[1]));
    EXPECT_TRUE(QFileInfo::exists(folderOf[2] + "/$IPO$001-atto.pdf"));

    // The reopened practice saves into its document, attachment and all.
    EXPECT_TRUE(host.commands.btnSalvaClick(false));
    host.commands.btnChiudiClick();
    ASSERT_TRUE(host.commands.ApriDocumento(vendita));
    EXPECT_TRUE(QFile::exists(host.active->cArchivioPath + "/$IPO$001-planimetria.pdf"));
    host.commands.btnChiudiClick();

    // What was kept is offered again, and only that.
    const std::vector<AbandonedFolder> left = abandonedWorkingFolders();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].folder, folderOf[2]);
    EXPECT_EQ(left[0].document, nuova);
    // The folders returned by abandonedWorkingFolders are given back with releaseWorkingFolder in
    // these tests, before they are deleted or the test ends.
    releaseWorkingFolder(left[0].folder);
}

TEST_F(DocumentCommandsTest, UnsavedWorkKeepsItsFolderWhenTheWindowGoes)
{
    const QString saved = savedPractice("Vendita");
    // The answers are queued in the order of the questions: first whether to save, then what that
    // choice leads to, last the notice that the folder is kept.
    const struct {
        const char *what;
        bool fromDocument;
        std::function<void(platform::ScriptedDialogService &)> answers;
    } cases[] = {
        {"Save as cancelled", false,
         [](auto &d) {
             d.press(Button::OK);
             d.cancel();
             d.press(Button::OK);
         }},
        {"save declined", false,
         [](auto &d) {
             d.press(Button::Cancel);
             d.press(Button::OK);
         }},
        {"a file in use left out", true,
         [](auto &d) {
             d.press(Button::OK); // save
             d.press(Button::OK); // the list of the files left out
             d.press(Button::OK); // the folder is kept
         }},
    };
    for (const auto &c : cases) {
        if (c.fromDocument)
            host.commands.ApriDocumento(saved);
        else
            host.commands.btnNuovoClick(1);
        TPratica *p = host.active;
        p->lPraticaModificata = true;
        // Folder and caption are copied now, because p must not be used once destroyPractice has
        // run.
        const QString folder = p->cArchivioPath;
        const QString caption = CaptionPratica(p->cNomeFilePraticaQV);
        std::optional<UnreadableFile> inUse;
        if (c.fromDocument)
            inUse.emplace(folder + "/$DOC$001.JPG");
        c.answers(dialogs);
        host.destroyPractice(p);
        // The file is held until the practice is gone, so the save has to leave it out, and let go
        // before the folder is checked and deleted.
        inUse.reset();
        EXPECT_TRUE(host.open.empty()) << c.what;
        EXPECT_TRUE(QFileInfo::exists(folder + "/DATI.XML")) << c.what;
        // For the new practices the added name is empty and this only asks for the folder itself.
        EXPECT_TRUE(QFileInfo::exists(folder + (c.fromDocument ? "/$DOC$001.JPG" : "")))
            << c.what;
        EXPECT_EQ(messageTexts().last(),
                  "Le modifiche a " + caption +
                      " non sono state salvate.\r\nLa cartella di lavoro " + folder +
                      " è stata conservata e sarà proposta al prossimo avvio del programma.")
            << c.what;
        const std::vector<AbandonedFolder> kept = abandonedWorkingFolders();
        ASSERT_EQ(kept.size(), 1u) << c.what;
        EXPECT_EQ(kept[0].folder, folder) << c.what;
        // Both new practices carry the same first name, since the earlier one was never saved and
        // is no longer open.
        EXPECT_EQ(kept[0].document, c.fromDocument ? saved : doc("Nuovo documento.QV1"))
            << c.what;
        // The next case expects exactly one abandoned folder, so this one is released and deleted
        // here.
        releaseWorkingFolder(folder);
        EliminaCartella(folder);
    }
    EXPECT_TRUE(dialogs.allAnswered());
}

} // namespace

namespace
{

void setText(TClientDataSet &d, const char *field, const QString &value)
{
    // Changes the current record. Post matters here: the tests below look at what a posted change
    // writes to the working folder.
    d.Edit();
    d.FieldByName(field)->SetAsString(value);
    d.Post();
}

void appendProperty(TClientDataSet &immobili, int ordine)
{
    immobili.Append();
    immobili.FieldByName("ORDINE")->SetAsInteger(ordine);
    immobili.FieldByName("CATASTO")->SetAsString("CF");
    // FOGLIO follows ordine while MAPPALE starts equal in each row, so a row changed later to 346
    // or 999 can be told apart.
    immobili.FieldByName("FOGLIO")->SetAsString(QString::number(ordine));
    immobili.FieldByName("MAPPALE")->SetAsString("345");
    immobili.Post();
}

// Runs the event loop until every posted table reached the working folder.
void waitForTheFolder(TPratica &p)
{
    QElapsedTimer waited;
    waited.start();
    // Gives up after five seconds without failing; the caller's own checks then show what is
    // missing. qWait keeps the event loop running, which the delayed writes need.
    while (p.tabelleModificate.InSospeso() && waited.elapsed() < 5000)
        QTest::qWait(50);
}

TEST_F(DocumentCommandsTest, APracticeKilledAfterItsPostsComesBackWithThem)
{
    const QString vendita = savedPractice("Vendita");
    const struct {
        const char *what;
        bool waitsForTheLoop; // else killed straight after the posts
    } cases[] = {{"killed at once", false}, {"killed after a second", true}};
    for (const auto &c : cases) {
        ChildProcess died(
            [&] {
                host.commands.ApriDocumento(vendita);
                TPratica &p = *host.active;
                // In the first case the child dies without running the event loop again, so Pisa
                // and the new property can only come back if the posts wrote them at once. In the
                // second the later posts are held back and the child waits for them, so Livorno
                // and 346 are expected.
                setText(p.ClientDataSetDATI, "COMUNE", "Pisa");
                appendProperty(p.ClientDataSetIMMOBILI, 1);
                if (c.waitsForTheLoop) {
                    // Posted again within the second: written once it is over.
                    setText(p.ClientDataSetIMMOBILI, "MAPPALE", "346");
                    setText(p.ClientDataSetDATI, "COMUNE", "Livorno");
                    waitForTheFolder(p);
                }
            },
            ChildProcess::Die);
        // One answer is enough, because the document was not saved again after the folder was
        // written and no question about the newer one comes up.
        dialogs.press(Button::Yes);
        host.commands.RecuperaCartelleLavoro();
        EXPECT_TRUE(dialogs.allAnswered()) << c.what;
        ASSERT_EQ(host.open.size(), 1u) << c.what;
        TPratica &p = *host.active;
        EXPECT_TRUE(p.lPraticaModificata);
        EXPECT_EQ(p.ClientDataSetDATI.FieldByName("COMUNE")->AsString(),
                  c.waitsForTheLoop ? "Livorno" : "Pisa")
            << c.what;
        ASSERT_EQ(p.ClientDataSetIMMOBILI.RecordCount(), 1) << c.what;
        p.ClientDataSetIMMOBILI.First();
        EXPECT_EQ(p.ClientDataSetIMMOBILI.FieldByName("MAPPALE")->AsString(),
                  c.waitsForTheLoop ? "346" : "345")
            << c.what;
        // Names starting with a dot are hidden on Unix, so without QDir::Hidden the list would be
        // empty whatever the folder holds.
        EXPECT_TRUE(QDir(p.cArchivioPath).entryList({".~*"}, QDir::Files | QDir::Hidden).isEmpty())
            << "no part file of a table is left in the folder";
        // Without the mark the close does not ask, and the document keeps its first content for
        // the next case.
        p.lPraticaModificata = false;
        host.commands.btnChiudiClick();
    }
}

TEST_F(DocumentCommandsTest, APostWritesItsTableQuicklyOnALargePractice)
{
    host.commands.btnNuovoClick(1);
    TPratica &p = *host.active;
    TClientDataSet &immobili = p.ClientDataSetIMMOBILI;
    for (int i = 1; i <= 300; ++i)
        appendProperty(immobili, i);
    // Clears the backlog of the 300 posts, so that the measured post does not share its time with
    // them.
    waitForTheFolder(p);
    // The work of a post is measured in the thread's processor time: on a
    // busy machine the wall clock also counts the other programs.
    const auto cpuMs = [] {
        timespec t {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        // Milliseconds from seconds and nanoseconds: 1 s and 500000000 ns give 1000 + 500 = 1500.
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
    };
    QTest::qWait(1100); // past the second in which posts wait
    // A record in the middle of the table, so the change is neither at the start nor at the end of
    // the file.
    immobili.SetRecNo(150);
    QElapsedTimer wall;
    wall.start();
    const double before = cpuMs();
    setText(immobili, "MAPPALE", "999");
    const double ms = cpuMs() - before;
    const qint64 wallMs = wall.elapsed();
    // A post that was merely put off would look fast. This check makes the time below include the
    // writing of the table.
    EXPECT_FALSE(p.tabelleModificate.InSospeso()) << "the post wrote its table at once";
    EXPECT_LT(ms, 50.0) << "a post on 300 properties took " << ms << " ms";
    std::cout << "post on 300 properties, its table written: " << ms << " ms of processor time, "
              << wallMs << " ms on the clock\n";

    // A second dataset loaded from the folder proves that the change is on disk and not just in
    // memory.
    TClientDataSet fromFolder;
    loadTable(fromFolder, p.cArchivioPath, "IMMOBILI");
    EXPECT_EQ(fromFolder.RecordCount(), 300);
    EXPECT_TRUE(fromFolder.Locate("MAPPALE", "999", {}));
    p.lPraticaModificata = false;
}

TEST_F(DocumentCommandsTest, AFolderOlderThanItsDocumentIsNotSavedOverItWithoutAQuestion)
{
    const QString vendita = savedPractice("Vendita");
    // Each case gives the second answer, the one about a document newer than its folder. A null
    // comune means that no practice is opened.
    const struct {
        const char *what;
        Button answer;
        const char *comune;    // what the practice opened shows
        bool underItsDocument; // else a copy to be saved by name
    } cases[] = {
        {"the document opened", Button::Yes, "Firenze", true},
        {"the folder as a copy", Button::No, "Pisa", false},
        {"later", Button::Cancel, nullptr, false},
    };
    for (const auto &c : cases) {
        // Work posted and abandoned; then the document changed elsewhere.
        ChildProcess died(
            [&] {
                host.commands.ApriDocumento(vendita);
                setText(host.active->ClientDataSetDATI, "COMUNE", "Pisa");
            },
            ChildProcess::Die);
        // The guard avoids an index into an empty list if the child left no folder.
        const QString folder =
            workingFolders().isEmpty() ? QString() : TempPath + "/" + workingFolders()[0];
        // Makes the abandoned files ten minutes old, so the save that follows is newer beyond
        // doubt and not within the resolution of the file times. setFileTime needs the file open.
        for (const QString &name : QDir(folder).entryList(QDir::Files)) {
            QFile f(folder + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.setFileTime(QDateTime::currentDateTime().addSecs(-600),
                          QFileDevice::FileModificationTime);
        }
        // The child is dead, so its lock does not stand in the way. This practice gets a folder of
        // its own and makes the document newer than the abandoned one.
        ASSERT_TRUE(host.commands.ApriDocumento(vendita));
        setText(host.active->ClientDataSetDATI, "COMUNE", "Firenze");
        ASSERT_TRUE(host.commands.btnSalvaClick(false));
        host.commands.btnChiudiClick();
        const QByteArray saved = contentOf(vendita);

        dialogs.press(Button::Yes); // Riapri
        dialogs.press(c.answer);
        host.commands.RecuperaCartelleLavoro();
        EXPECT_TRUE(dialogs.allAnswered()) << c.what;
        const auto asked = dialogs.messages().last();
        EXPECT_TRUE(
            asked.message.text.startsWith("Il documento " + vendita + " è stato salvato il "))
            << asked.message.text.toStdString();
        EXPECT_EQ(asked.captions(),
                  (QStringList{"&Apri il documento", "Recupera come &copia", "&Più tardi"}));
        if (!c.comune) {
            EXPECT_TRUE(host.open.empty()) << c.what;
        } else {
            ASSERT_EQ(host.open.size(), 1u) << c.what;
            TPratica &p = *host.active;
            EXPECT_EQ(p.ClientDataSetDATI.FieldByName("COMUNE")->AsString(), c.comune) << c.what;
            // The document opened keeps its name; the copy must have another, or a plain save
            // would overwrite the newer document.
            EXPECT_EQ(p.cNomeFilePraticaQV == vendita, c.underItsDocument) << c.what;
            if (!c.underItsDocument) {
                // Its save goes through Save as: cancelled, the document stays.
                dialogs.cancel();
                EXPECT_FALSE(host.commands.btnSalvaClick(false));
            }
            p.lPraticaModificata = false;
            host.commands.btnChiudiClick();
        }
        EXPECT_EQ(contentOf(vendita), saved) << c.what << ": the newer document is untouched";
        // The abandoned work stays for the next start unless it was reopened.
        const std::vector<AbandonedFolder> left = abandonedWorkingFolders();
        // Opening the document or choosing later leaves the abandoned folder, so one is found.
        // Recovering the copy took it over and closing it leaves none.
        EXPECT_EQ(left.size(), c.underItsDocument || !c.comune ? 1u : 0u) << c.what;
        for (const AbandonedFolder &a : left) {
            releaseWorkingFolder(a.folder);
            EliminaCartella(a.folder);
        }
        // Clears whatever is left, because the next case takes the first working folder it finds
        // for the one of its child.
        for (const QString &name : workingFolders())
            EliminaCartella(TempPath + "/" + name);
    }
}

} // namespace
