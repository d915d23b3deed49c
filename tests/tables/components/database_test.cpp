// Databases: names, temporary databases made by the session, use counts,
// transactions, backup and restore.

#include "components_fixture.h"

#include "tables/storage/data_directory.h"

#include <QDir>

namespace components_testing
{
namespace
{

using DatabaseTest = ComponentsTest;

// Drives databases of the default session, and a few declared directly, through opening, sharing,
// transactions, backup and the password check of encrypted tables. The session hands out a
// database by name and counts its uses, so a test pairs its opens with closes. Settings made on
// the session or on its class outlast a test, which is why they are put back at the end. Refusals
// are checked by their exact message or engine code through the helpers of the fixture.
TEST_F(DatabaseTest, MemoryTwiceIsOneTemporaryDatabaseWithUseCounts)
{
    TArcaSession *session = GetDefaultSession();
    TArcaDatabase *first = session->OpenDatabase("MEMORY");
    TArcaDatabase *second = session->OpenDatabase("memory");
    ASSERT_EQ(first, second);
    EXPECT_TRUE(first->Temporary());
    EXPECT_EQ(first->UseCount(), 2);
    EXPECT_TRUE(first->Handle()->InMemory());
    // Written the Windows way, the name still is the in-memory database.
    TArcaDatabase *spelt = session->OpenDatabase("\\Memory\\");
    EXPECT_TRUE(spelt->Handle()->InMemory());
    session->CloseDatabase(spelt);

    // Both opens returned the same object, so it is closed twice through one pointer: 2 uses down
    // to 0.
    session->CloseDatabase(first);
    session->CloseDatabase(first);
    EXPECT_EQ(first->UseCount(), 0);
    EXPECT_TRUE(first->Connected()); // KeepConnections holds it open
    const int before = session->DatabaseCount();
    session->DropConnections();
    // The two that go are the database opened twice and the one opened with backslashes, which has
    // an entry of its own although both are in memory.
    EXPECT_EQ(session->DatabaseCount(), before - 2);
}

TEST_F(DatabaseTest, APathNameOpensThatFolderAndKeepsItsSeparators)
{
    TArcaSession *session = GetDefaultSession();
    const QString path = Folder() + "/OMI";
    QDir().mkpath(path);
    TArcaDatabase *database = session->OpenDatabase(path);
    EXPECT_EQ(database->DatabaseName(), path);
    EXPECT_EQ(database->Directory(), path);
    // The component gives the path back as it was passed, while the engine's handle ends it with a
    // slash, hence the one appended here.
    EXPECT_EQ(QString::fromStdString(database->Handle()->Directory()), path + "/");
    session->CloseDatabase(database);

    // A name without a folder part opens the current directory.
    TArcaDatabase *archive = session->OpenDatabase("Archive");
    // The component's own directory stays empty; the current directory shows up in the engine's
    // handle.
    EXPECT_TRUE(archive->Directory().isEmpty());
    EXPECT_EQ(QString::fromStdString(archive->Handle()->Directory()), QDir::currentPath() + "/");
    session->CloseDatabase(archive);
}

TEST_F(DatabaseTest, NamedDatabasesRefusePathsAndTakeOverUnusedTemporaryNames)
{
    TArcaDatabase named;
    // A path is refused as an explicitly set name, although the session accepts one when it opens
    // a database.
    EXPECT_EQ(MessageOf([&] { named.SetDatabaseName("/home/x/OMI"); }),
              "Database name '/home/x/OMI' is not valid");
    named.SetDirectory(Folder() + "/");
    // The trailing slash given to SetDirectory is dropped from the stored value.
    EXPECT_EQ(named.Directory(), Folder());

    TArcaSession *session = GetDefaultSession();
    // While the temporary database is in use it blocks its name, whatever the letter case. Once
    // its last use is closed, the declared database may take the name over.
    TArcaDatabase *temporary = session->OpenDatabase("Archive");
    EXPECT_EQ(MessageOf([&] { named.SetDatabaseName("archive"); }),
              "Database name 'archive' already exists");
    session->CloseDatabase(temporary);
    named.SetDatabaseName("Archive");
    EXPECT_EQ(session->FindDatabase("ARCHIVE"), &named);
    named.Open();
    EXPECT_EQ(QString::fromStdString(named.Handle()->Directory()), Folder() + "/");
    EXPECT_EQ(MessageOf([&] { named.SetDirectory("/tmp"); }),
              "Cannot perform this operation on an open database");
    QStringList names;
    session->GetDatabaseNames(names);
    // One entry remains: the temporary database of the same name is gone from the session.
    EXPECT_EQ(names, QStringList({"Archive"}));

    TArcaDatabase unnamed;
    EXPECT_EQ(MessageOf([&] { unnamed.Open(); }), "Database name is missing");
}

// Commit and Rollback need a running transaction, and StartTransaction needs an open database
// without one. The refused second start leaves the first transaction running and fires no second
// event.
TEST_F(DatabaseTest, TransactionsInOrderOnly)
{
    MakePartyTable(Folder());
    TArcaSession *session = GetDefaultSession();
    TArcaDatabase *database = session->OpenDatabase(Folder());
    const QString name = database->DatabaseName();
    EXPECT_EQ(MessageOf([&] { database->Commit(); }),
              QString("Database '%1' has no active transaction").arg(name));
    EXPECT_EQ(MessageOf([&] { database->Rollback(); }),
              QString("Database '%1' has no active transaction").arg(name));

    // The table lives in the same folder database, so its delete belongs to the transaction
    // started below.
    auto table = Table("ZEPRA_COPY_SOGGETTI");
    table->Open();
    QStringList events;
    database->OnStartTransaction = [&](TArcaDatabase &) { events << "start"; };
    database->OnRollback = [&](TArcaDatabase &) { events << "rollback"; };
    database->StartTransaction();
    EXPECT_TRUE(database->InTransaction());
    EXPECT_EQ(MessageOf([&] { database->StartTransaction(); }),
              QString("Database '%1' already has an active transaction").arg(name));
    table->Last();
    table->Delete();
    EXPECT_EQ(table->RecordCount(), 2);
    database->Rollback();
    // Refresh rereads the table after the rollback, and the count goes from 2 back to 3.
    table->Refresh();
    EXPECT_EQ(table->RecordCount(), 3);
    EXPECT_EQ(events, QStringList({"start", "rollback"}));

    TArcaDatabase closed;
    EXPECT_EQ(MessageOf([&] { closed.StartTransaction(); }),
              "Cannot perform this operation on a closed database");
    session->CloseDatabase(database);
}

TEST_F(DatabaseTest, BackupAndRestoreWithTheirEvents)
{
    MakePartyTable(Folder());
    TArcaDatabase *database = GetDefaultSession()->OpenDatabase(Folder());
    const QString file = Folder() + "/copia.bkp";
    // Backs up once without handlers; the second backup writes the same file again with another
    // description, the one BackupInfo must then return.
    EXPECT_TRUE(database->Backup(file, "Prova", 0, {"ZEPRA_COPY_SOGGETTI"}));
    QStringList log;
    int progress = 0;
    database->OnBackupLog = [&](TArcaDatabase &, const QString &line) { log << line; };
    database->OnBackupProgress = [&](TArcaDatabase &, const QString &, int) { ++progress; };
    EXPECT_TRUE(database->Backup(file, QString::fromUtf8("Città"), 0, {"ZEPRA_COPY_SOGGETTI"}));
    // Adding both counters accepts a backup that reports through either event.
    EXPECT_GT(progress + log.size(), 0);

    QString description;
    storage::TDateTime when = 0;
    QStringList tables;
    EXPECT_TRUE(database->BackupInfo(file, description, when, tables));
    EXPECT_EQ(description, QString::fromUtf8("Città"));
    EXPECT_EQ(tables, QStringList({"ZEPRA_COPY_SOGGETTI"}));

    auto table = Table("ZEPRA_COPY_SOGGETTI");
    table->Open();
    table->First();
    table->Delete();
    // The table is closed for the restore and opened again afterwards, so that the count of 3
    // comes from the restored rows.
    table->Close();
    EXPECT_TRUE(database->Restore(file, {"ZEPRA_COPY_SOGGETTI"}));
    table->Open();
    EXPECT_EQ(table->RecordCount(), 3);
    table->Close();
    GetDefaultSession()->CloseDatabase(database);
}

} // namespace
} // namespace components_testing

namespace components_testing
{
namespace
{

class PasswordTest : public ComponentsTest
{
protected:
    PasswordTest()
    {
        MakeTable(Folder(), "CIFRATA", {{"A", storage::ftInteger}}, {}, {}, "segreta");
        // Leaves the session without passwords, so that opening the table has to ask for one.
        GetDefaultSession()->RemoveAllPasswords();
    }
    // The prompt belongs to the session class, not to one session. Left in place, it would outlive
    // the test and the local counter it captures.
    ~PasswordTest() override { TArcaSession::setPasswordPrompt({}); }
};

TEST_F(PasswordTest, WithoutHandlerOrPromptAnEncryptedTableIsRefused)
{
    auto table = Table("CIFRATA");
    EXPECT_EQ(ErrorCodeOf([&] { table->Open(); }), storage::ARCA_NOTSUFFTABLERIGHTS);
    EXPECT_FALSE(table->Active());
}

TEST_F(PasswordTest, OnPasswordComesBeforeTheInstalledPrompt)
{
    int prompted = 0;
    TArcaSession::setPasswordPrompt([&](TArcaSession &session) {
        ++prompted;
        session.AddPassword("segreta");
        return true;
    });
    auto table = Table("CIFRATA");
    table->Open();
    EXPECT_EQ(prompted, 1);
    table->Close();
    // Without this the session would still know the right password and the second open would not
    // ask.
    GetDefaultSession()->RemoveAllPasswords();

    int asked = 0;
    GetDefaultSession()->OnPassword = [&](TArcaSession &session, bool &proceed) {
        // A wrong password first: the engine asks again while the answer is yes.
        session.AddPassword(++asked == 1 ? "sbagliata" : "segreta");
        proceed = true;
    };
    table->Open();
    // The first answer, "sbagliata", fails and the second, "segreta", opens the table. The
    // prompt's counter stays at 1 because the handler was asked in its place.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(prompted, 1);
    EXPECT_TRUE(table->Encrypted());
    // The default session lives on after the test, while the handler refers to a local counter.
    GetDefaultSession()->OnPassword = nullptr;
}

TEST_F(DatabaseTest, ATemporaryDatabaseWithoutKeepConnectionsGoesWithItsLastUse)
{
    TArcaSession *session = GetDefaultSession();
    session->KeepConnections = false;
    const int before = session->DatabaseCount();
    TArcaDatabase *database = session->OpenDatabase("MEMORY");
    // The database took its setting from the session when it was made, so the session's flag has
    // to be changed before the open.
    EXPECT_FALSE(database->KeepConnection());
    EXPECT_EQ(session->DatabaseCount(), before + 1);
    session->CloseDatabase(database);
    EXPECT_EQ(session->DatabaseCount(), before);
    // Later tests use the same session and count on connections being held.
    session->KeepConnections = true;
}

} // namespace
} // namespace components_testing
