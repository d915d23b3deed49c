/*
 * Checks the table browser: opening, editing and writing back dataset files through its form, with
 * the grid and buttons used as a user would. The fixture writes small tables to a temporary
 * folder, queues the answers to file and message dialogs in a script, and reads the files again to
 * see what reached the disk. Edits stay in the dataset until Salva, closing or opening another
 * file writes them, and a failed write keeps the dataset open unless the user gives the edits up.
 * An answer must be queued before the click that raises its dialog.
 */
#include "app/db_browser.h"

#include "common/impostazioni_globali.h"
#include "platform/data/data_grid.h"
#include "platform/data/data_packet.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace
{

class DBBrowserTest : public ::testing::Test
{
protected:
    // A practice table of `rows` people, written in the given format.
    QString writeTable(const QString &name, int rows, TDataPacketFormat format = dfXML)
    {
        TClientDataSet ds;
        ds.FieldDefs.Add("COGNOME", ftWideString, 30);
        ds.FieldDefs.Add("ETA", ftInteger);
        ds.CreateDataSet();
        // Row i holds "Rossi i" and age 20 + i, so a test can tell from the surnames which record
        // was edited, moved or deleted.
        for (int i = 1; i <= rows; ++i) {
            ds.Append();
            ds.FieldByName("COGNOME")->SetAsString(QString("Rossi %1").arg(i));
            ds.FieldByName("ETA")->SetAsInteger(20 + i);
            ds.Post();
        }
        // Folds the insertions into the data, so the table is stored with no pending changes.
        ds.MergeChangeLog();
        const QString path = dir.filePath(name);
        ds.SaveToFile(path, format);
        return path;
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Reads through a dataset of its own, so it sees what is on disk and not what the form holds.
    static QStringList surnames(const QString &path)
    {
        TClientDataSet ds;
        ds.LoadFromFile(path);
        QStringList names;
        for (ds.First(); !ds.Eof(); ds.Next())
            names << ds.FieldByName("COGNOME")->AsString();
        return names;
    }

    void open(TDBBrowserForm &form, const QString &path)
    {
        // The click runs the open dialog to its end, so the chosen path must already be queued.
        script.choose(path);
        form.ButtonAPRI->click();
    }

    // Types `text` into the first cell of `row` as the user does.
    static void editCell(TDBBrowserForm &form, int row, const QString &text)
    {
        // Goes through the grid's model, as a cell editor does, so the dataset enters its edit
        // state by itself. Rows count from 0: row 1 is "Rossi 2".
        auto *model = form.DBGrid1->dataModel();
        ASSERT_TRUE(model->setData(model->index(row, 0), text, Qt::EditRole));
    }

    QTemporaryDir dir;
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
};

} // namespace

// The edits reach the file as a binary packet whether the user saves or
// only closes; the result tells which of the two happened.
TEST_F(DBBrowserTest, EditsReachTheFileAsBinaryAndTheResultTellsASave)
{
    for (const bool salva : {false, true}) {
        SCOPED_TRACE(salva ? "Salva, then Chiudi" : "Chiudi only");
        // Written again in each round, because the round before left this file as a binary packet.
        const QString path = writeTable("DATI.XML", 3);
        ASSERT_FALSE(data::isBinaryPacket(contents(path)));
        script.choose(path);
        // EseguiDBBrowser() blocks until its window closes, so the clicks are queued to run inside
        // it. Capturing by reference works because the locals outlive that call.
        QTimer::singleShot(0, [&] {
            auto *form = qobject_cast<TDBBrowserForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            form->ButtonAPRI->click();
            editCell(*form, 1, "Bianchi");
            if (salva)
                form->ButtonSALVA->click();
            form->ButtonCHIUDI->click();
        });
        // The result is true only after Salva, though closing alone writes the edits as well.
        EXPECT_EQ(EseguiDBBrowser(dir.path()), salva);
        EXPECT_TRUE(data::isBinaryPacket(contents(path)));
        EXPECT_EQ(surnames(path), QStringList({"Rossi 1", "Bianchi", "Rossi 3"}));
    }
    EXPECT_TRUE(script.allAnswered());
}

TEST_F(DBBrowserTest, OpeningShowsEveryFieldAndTheRecordCount)
{
    const struct {
        const char *name;
        int rows;
        const char *caption;
    } cases[] = {
        {"GRANDE.CDS", 1234, "Database Browser [GRANDE.CDS - 1.234 records]"},
        {"vuota.cds", 0, "Database Browser [vuota.cds - 0 records]"},
        {"DATI.XML", 7, "Database Browser [DATI.XML - 7 records]"},
    };
    // One form opens the three files in turn, so the columns, rows and caption of one must give
    // way to the next.
    TDBBrowserForm form(dir.path());
    EXPECT_EQ(form.windowTitle(), "Database Browser");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(form, writeTable(c.name, c.rows, dfBinary));
        EXPECT_EQ(form.windowTitle(), c.caption);
        ASSERT_EQ(form.DBGrid1->model()->columnCount(), 2);
        EXPECT_EQ(form.DBGrid1->model()->headerData(0, Qt::Horizontal), "COGNOME");
        EXPECT_EQ(form.DBGrid1->model()->headerData(1, Qt::Horizontal), "ETA");
        EXPECT_EQ(form.DBGrid1->model()->rowCount(), c.rows);
    }
}

TEST_F(DBBrowserTest, TheOpenDialogStartsInTheGivenFolderElseBesideTheSystemFolder)
{
    const QString systemPath = SystemPath;
    SystemPath = "/home/anna/.local/share/Morvel/Lantica/System";
    const struct {
        QString given;
        QString folder;
    } cases[] = {
        {"/home/anna/Lantica/PRATICA1", "/home/anna/Lantica/PRATICA1"},
        {"", "/home/anna/.local/share/Morvel/Lantica/"},
    };
    for (const auto &c : cases) {
        DBBrowser browser(c.given);
        // The dialog is cancelled because only the folder and the filters it was asked with matter
        // here.
        script.cancel();
        EXPECT_FALSE(browser.Apri());
        const auto &asked = script.asked().last();
        EXPECT_EQ(asked.kind, platform::ScriptedDialogService::Asked::OpenFile);
        EXPECT_EQ(asked.file.folder, c.folder);
        EXPECT_EQ(asked.file.filters, QStringList({"XML (*.XML)", "CDS (*.CDS)"}));
    }
    // The system folder is a global that other tests read, so it is put back.
    SystemPath = systemPath;
}

TEST_F(DBBrowserTest, ACancelledOpenKeepsTheGridAndItsFile)
{
    const QString path = writeTable("DATI.XML", 2);
    TDBBrowserForm form(dir.path());
    open(form, path);
    editCell(form, 0, "Verdi");
    const QString caption = form.windowTitle();

    // Cancelling happens before the open file is touched: the edit stays in the dataset and is not
    // written, as the file still being XML shows.
    script.cancel();
    form.ButtonAPRI->click();

    EXPECT_EQ(form.windowTitle(), caption);
    EXPECT_EQ(form.DBGrid1->model()->columnCount(), 2);
    EXPECT_EQ(form.Browser.ClientDataSetBROWSER.FileName, path);
    EXPECT_EQ(form.Browser.ClientDataSetBROWSER.FieldByName("COGNOME")->AsString(), "Verdi");
    EXPECT_FALSE(data::isBinaryPacket(contents(path))) << "nothing written yet";
}

// A damaged file: the dataset's error in Italian, no columns, the caption
// of the file shown before; that file, changed, was written back first.
TEST_F(DBBrowserTest, ADamagedFileLeavesNoColumnsAndThePreviousCaption)
{
    const QString good = writeTable("DATI.XML", 2);
    const QString damaged = dir.filePath("ROTTO.XML");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The XML stops inside a tag, so the load fails on the text itself and not on a missing file.
    file.write("<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIE");
    file.close();

    TDBBrowserForm form(dir.path());
    open(form, good);
    editCell(form, 1, "Neri");
    // Opening another file first writes back the changed one, so "Neri" is on disk although the
    // second file then fails to load.
    open(form, damaged);

    const auto messages = script.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].message.kind, platform::MessageKind::Error);
    EXPECT_TRUE(messages[0].message.text.contains("ROTTO.XML"))
        << messages[0].message.text.toStdString();
    EXPECT_EQ(form.DBGrid1->model()->columnCount(), 0);
    // The caption changes only after a successful load, so it still names the first file even
    // though the grid is empty.
    EXPECT_EQ(form.windowTitle(), "Database Browser [DATI.XML - 2 records]");
    EXPECT_EQ(surnames(good), QStringList({"Rossi 1", "Neri"}));

    // With no file open, "Salva" and closing do nothing.
    form.ButtonSALVA->click();
    EXPECT_FALSE(form.Browser.lResult);
    form.ButtonCHIUDI->click();
    EXPECT_EQ(script.messages().size(), 1);
}

TEST_F(DBBrowserTest, AnUnchangedFileIsNotRewritten)
{
    const QString path = writeTable("DATI.XML", 2);
    const QByteArray before = contents(path);
    {
        TDBBrowserForm form(dir.path());
        open(form, path);
        form.ButtonCHIUDI->click();
    }
    // Same bytes means still XML: with no edit, closing does not even convert the format.
    EXPECT_EQ(contents(path), before);
}

TEST_F(DBBrowserTest, TheGridKeysInsertAndDeleteAfterTheQuestion)
{
    const QString path = writeTable("DATI.XML", 3);
    TDBBrowserForm form(dir.path());
    open(form, path);
    // Row 1 is the second record, "Rossi 2", the one the confirmed deletion removes.
    form.DBGrid1->setCurrentIndex(form.DBGrid1->model()->index(1, 0));

    // Ctrl+Delete asks first. Cancel leaves the 3 records, OK brings them to 2.
    script.press(platform::Button::Cancel);
    QTest::keyClick(form.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(form.Browser.ClientDataSetBROWSER.RecordCount(), 3);
    script.press(platform::Button::OK);
    QTest::keyClick(form.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(form.Browser.ClientDataSetBROWSER.RecordCount(), 2);

    for (const auto &asked : script.messages()) {
        EXPECT_EQ(asked.message.text, "Eliminare il record selezionato?");
        EXPECT_EQ(asked.captions(), QStringList({"OK", "Annulla"}));
        EXPECT_EQ(asked.message.effectiveDefault(), platform::Button::OK);
    }

    // Escape drops an insertion without closing the window.
    form.show();
    QTest::keyClick(form.DBGrid1, Qt::Key_Insert);
    ASSERT_EQ(form.Browser.ClientDataSetBROWSER.State(), dsInsert);
    QTest::keyClick(form.DBGrid1, Qt::Key_Escape);
    EXPECT_EQ(form.Browser.ClientDataSetBROWSER.State(), dsBrowse);
    EXPECT_EQ(form.Browser.ClientDataSetBROWSER.RecordCount(), 2);
    EXPECT_TRUE(form.isVisible());

    // This insertion is posted, unlike the one dropped by Escape, so "Gialli" stays in the table.
    QTest::keyClick(form.DBGrid1, Qt::Key_Insert);
    EXPECT_EQ(form.Browser.ClientDataSetBROWSER.State(), dsInsert);
    form.Browser.ClientDataSetBROWSER.FieldByName("COGNOME")->SetAsString("Gialli");
    form.Browser.ClientDataSetBROWSER.Post();

    // Down moves through the records and appends one after the last.
    form.Browser.ClientDataSetBROWSER.First();
    // From the first record Down only moves, and the dataset stays in browse state. From the last
    // it opens a new record.
    QTest::keyClick(form.DBGrid1, Qt::Key_Down);
    EXPECT_EQ(form.Browser.ClientDataSetBROWSER.State(), dsBrowse);
    form.Browser.ClientDataSetBROWSER.Last();
    QTest::keyClick(form.DBGrid1, Qt::Key_Down);
    ASSERT_EQ(form.Browser.ClientDataSetBROWSER.State(), dsInsert);
    form.Browser.ClientDataSetBROWSER.FieldByName("COGNOME")->SetAsString("Viola");
    // "Viola" has not been posted yet; Salva must post the open record before writing.
    form.ButtonSALVA->click();
    EXPECT_TRUE(form.Browser.lResult);
    // 3 records, less the deleted one, plus "Gialli" and "Viola", make 4.
    EXPECT_EQ(surnames(path).size(), 4);
    EXPECT_TRUE(surnames(path).contains("Gialli"));
    EXPECT_EQ(surnames(path).last(), "Viola");
    EXPECT_FALSE(surnames(path).contains("Rossi 2"));
}

TEST_F(DBBrowserTest, TheWheelMovesTheGridRowByRowOnceShown)
{
    TDBBrowserForm form(dir.path());
    open(form, writeTable("DATI.XML", 5));
    form.show();
    QWidget *viewport = form.DBGrid1->viewport();
    const QPointF pos(10, 10);
    // A wheel notch is 120 units, so -240 is two notches down and takes the current record from 1
    // to 3. The event goes to the viewport, which is the widget that receives the wheel in a
    // scroll area.
    QWheelEvent event(pos, viewport->mapToGlobal(pos), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
    EXPECT_EQ(form.Browser.ClientDataSetBROWSER.RecNo(), 3);
    form.ButtonCHIUDI->click();
}

// A file that cannot be written back keeps the window open with its edits.
TEST_F(DBBrowserTest, AFailedWriteBackKeepsTheWindowAndTheEdits)
{
    // The table sits in a subfolder of its own so that removing the folder makes the write fail,
    // while other tables can still be written beside it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("PRATICA"));
    const QString path = writeTable("PRATICA/DATI.XML", 2);
    TDBBrowserForm form(dir.path());
    open(form, path);
    form.show();
    editCell(form, 0, "Conti");
    ASSERT_TRUE(QDir(dir.filePath("PRATICA")).removeRecursively());

    // Two boxes come up in order: OK closes the error, and No to the question about unsaved
    // changes keeps the window.
    script.press(platform::Button::OK);
    script.press(platform::Button::No);
    form.ButtonCHIUDI->click();
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_EQ(script.messages()[0].message.kind, platform::MessageKind::Error);
    EXPECT_TRUE(script.messages()[1].message.text.startsWith("Le modifiche non sono state salvate"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Browser.ClientDataSetBROWSER.FieldByName("COGNOME")->AsString(), "Conti");

    // Nor does another file take its place.
    open(form, writeTable("ALTRO.XML", 4));
    ASSERT_EQ(script.messages().size(), 3);
    EXPECT_EQ(form.Browser.ClientDataSetBROWSER.FileName, path);
    EXPECT_EQ(form.windowTitle(), "Database Browser [DATI.XML - 2 records]");

    // With the folder back, the same edits are written on the next close, so the failures before
    // lost nothing.
    ASSERT_TRUE(QDir(dir.path()).mkdir("PRATICA"));
    form.ButtonCHIUDI->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(surnames(path), QStringList({"Conti", "Rossi 2"}));
}

// A file that can never be written back lets the user leave, dropping the
// edits only when the user says so.
TEST_F(DBBrowserTest, AFileThatCannotBeWrittenIsLeftWhenTheUserChoosesTo)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("PRATICA"));
    const QString path = writeTable("PRATICA/DATI.XML", 2);
    TDBBrowserForm form(dir.path());
    open(form, path);
    form.show();
    editCell(form, 0, "Conti");
    ASSERT_TRUE(QDir(dir.filePath("PRATICA")).removeRecursively());

    script.press(platform::Button::OK);
    // Yes agrees to leave without saving. The window closes and the dataset with it, dropping the
    // edit.
    script.press(platform::Button::Yes);
    form.ButtonCHIUDI->click();
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Browser.ClientDataSetBROWSER.Active());
    // Nothing is written on the way out: the file is still missing along with its folder.
    EXPECT_FALSE(QFileInfo::exists(path));
}
