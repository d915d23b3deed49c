// Auto-named sessions: the owner (the QObject parent) holds one session,
// which names itself after its component and passes the name to the
// datasets and databases of the owner, also to those added later.

#include "components_fixture.h"

#include <QObject>

namespace components_testing
{
namespace
{

// Fixture for the automatic names. fForm plays the owner, and the components the tests create
// under it are freed with it. As a member of the derived class it goes before the ComponentsTest
// destructor runs, so its sessions, tables and databases are gone when the engine is stopped.
class AutoSessionTest : public ComponentsTest
{
protected:
    // The component name is set first because the automatic name is built from it: "Form" gives
    // "Form_1" while number 1 is free. fForm owns the session, so callers may ignore the returned
    // pointer.
    TArcaSession *AutoSession(const QString &name = "Form")
    {
        auto *session = new TArcaSession(&fForm);
        session->SetName(name);
        session->SetAutoSessionName(true);
        return session;
    }
    // A named database of the form over the scratch folder.
    TArcaDatabase *Database(const QString &name = "Archivio")
    {
        auto *database = new TArcaDatabase(&fForm);
        database->SetDatabaseName(name);
        database->SetDirectory(Folder());
        return database;
    }
    // The name the next auto-named session would take, "Probe_" and the
    // lowest free number plus 1.
    static QString NextAutoName()
    {
        // The probe has no owner, so it leaves fForm alone, and it is destroyed on return, which
        // frees its number again. Two calls in a row therefore give the same name unless something
        // between them took or released a number.
        TArcaSession probe;
        probe.SetName("Probe");
        probe.SetAutoSessionName(true);
        return probe.SessionName();
    }

    QObject fForm;
};

TEST_F(AutoSessionTest, TheNameReachesEveryDatasetAndDatabaseOfTheOwner)
{
    // These components exist before the session does, so turning the automatic name on has to
    // reach back to them.
    auto *table = new TArcaTable(&fForm);
    auto *other = new TArcaTable(&fForm);
    // A session name chosen by hand does not protect a component: "Default" is replaced as well.
    other->SetSessionName("Default");
    TArcaDatabase *database = Database();
    TArcaTable elsewhere; // not a component of the form

    TArcaSession *session = AutoSession();
    EXPECT_EQ(session->SessionName(), "Form_1");
    EXPECT_EQ(table->SessionName(), "Form_1");
    EXPECT_EQ(other->SessionName(), "Form_1");
    EXPECT_EQ(database->SessionName(), "Form_1");
    // The database must really change session, not only show the new name, so the lookups are
    // checked on both sides: found in the new session, gone from the default one.
    EXPECT_EQ(database->Session(), session);
    EXPECT_EQ(session->FindDatabase("Archivio"), database);
    EXPECT_EQ(GetDefaultSession()->FindDatabase("Archivio"), nullptr);
    EXPECT_TRUE(elsewhere.SessionName().isEmpty());

    // Renaming the component renames the session and its followers.
    session->SetName("Pratica");
    EXPECT_EQ(session->Name(), "Pratica");
    // A rename changes the part before the underscore and keeps the number: "Form_1" becomes
    // "Pratica_1".
    EXPECT_EQ(session->SessionName(), "Pratica_1");
    EXPECT_EQ(table->SessionName(), "Pratica_1");
    EXPECT_EQ(database->Session(), session);
    EXPECT_EQ(database->SessionName(), "Pratica_1");
}

TEST_F(AutoSessionTest, ComponentsAddedLaterFollowTheSession)
{
    // The session comes first here. Constructing a component with the form as parent is then
    // enough to make it join, with no further call.
    TArcaSession *session = AutoSession();
    auto *table = new TArcaTable(&fForm);
    auto *database = new TArcaDatabase(&fForm);
    EXPECT_EQ(table->SessionName(), "Form_1");
    EXPECT_EQ(database->Session(), session);
    EXPECT_EQ(database->SessionName(), "Form_1");

    // Moved in from elsewhere.
    auto *movedTable = new TArcaTable();
    auto *movedDatabase = new TArcaDatabase();
    // Without an owner a database starts in the default session, so the later check proves that
    // SetOwner moved it.
    EXPECT_EQ(movedDatabase->Session(), GetDefaultSession());
    movedTable->SetOwner(&fForm);
    movedDatabase->SetOwner(&fForm);
    EXPECT_EQ(movedTable->SessionName(), "Form_1");
    EXPECT_EQ(movedDatabase->Session(), session);
    EXPECT_EQ(movedTable->QObject::parent(), &fForm);

    // A database owned by a session keeps that session.
    TArcaSession other;
    other.SetSessionName("Altra");
    auto *owned = new TArcaDatabase(&other);
    EXPECT_EQ(owned->Session(), &other);
}

// An open component cannot take the owner's session, so it stays where it
// was.
TEST_F(AutoSessionTest, AnOpenComponentIsNotMovedIntoTheOwner)
{
    // The table is made, and opened below, in the default session. Neither the table nor the
    // database has an owner yet, so SetOwner would have to change the session of something open.
    MakePartyTable(Folder());
    AutoSession();
    TArcaTable table;
    table.SetDatabaseName(Folder());
    table.SetTableName("ZEPRA_COPY_SOGGETTI");
    table.Open();
    TArcaDatabase database;
    database.SetDatabaseName("Aperto");
    database.SetDirectory(Folder());
    database.Open();

    EXPECT_EQ(MessageOf([&] { table.SetOwner(&fForm); }),
              "Cannot perform this operation on an open dataset");
    EXPECT_EQ(MessageOf([&] { database.SetOwner(&fForm); }),
              "Cannot perform this operation on an open database");
    // The refusal must come before the parent changes. Otherwise the component would be a child of
    // the form while still working in another session.
    EXPECT_EQ(table.QObject::parent(), nullptr);
    EXPECT_TRUE(table.SessionName().isEmpty());
    EXPECT_EQ(database.parent(), nullptr);
    EXPECT_EQ(database.Session(), GetDefaultSession());
    EXPECT_TRUE(table.Active());
}

TEST_F(AutoSessionTest, ATableOfTheOwnerOpensThroughTheSession)
{
    MakePartyTable(Folder());
    TArcaSession *session = AutoSession();
    auto *table = new TArcaTable(&fForm);
    table->SetDatabaseName(Folder());
    table->SetTableName("ZEPRA_COPY_SOGGETTI");
    table->Open();
    // Nobody opened the session: opening the table did it.
    EXPECT_TRUE(session->Active());
    // The database name is a folder and the test made no TArcaDatabase for it, so the table has to
    // obtain one while opening. The assertion stops the test before the next line dereferences a
    // null pointer.
    ASSERT_NE(table->Database(), nullptr);
    EXPECT_EQ(table->Database()->Session(), session);
    EXPECT_EQ(QString::fromStdString(session->Handle()->Name()), "Form_1_0");
    EXPECT_EQ(table->RecordCount(), 3);

    // The session cannot change its name while its tables are open.
    EXPECT_EQ(MessageOf([&] { session->SetName("Altro"); }),
              "Cannot perform this operation on an active session");
    // Both names are checked, since SetName has to refuse before it stores the component name, not
    // after.
    EXPECT_EQ(session->Name(), "Form");
    EXPECT_EQ(session->SessionName(), "Form_1");
    table->Close();
}

// Each refusal leaves the session and the components of its owner as they
// were, and keeps no session number.
TEST_F(AutoSessionTest, RefusalsChangeNothing)
{
    // The part after the first underscore, so "Probe_1" gives "1". Building the colliding names
    // from it keeps the cases right whatever number is free.
    const QString free = NextAutoName().section('_', 1);
    // Makes a session named by hand, with the automatic name still off. Its component is called
    // "Form", so turning the automatic name on would ask for "Form_" and the free number. Without
    // an owner it is removed by the loop at the end of each case.
    const auto sessionNamed = [](const QString &name, QObject *owner = nullptr) {
        auto *session = new TArcaSession(owner);
        session->SetName("Form");
        session->SetSessionName(name);
        return session;
    };
    const auto turnOn = [](TArcaSession &s) { s.SetAutoSessionName(true); };
    // In each case `arrange` builds the situation and returns the session under test, `act` is the
    // call that must fail, and `message` is its exact text. The lambdas run only inside the loop
    // below, each on an emptied form.
    const struct {
        const char *what;
        std::function<TArcaSession *()> arrange;
        std::function<void(TArcaSession &)> act;
        QString message;
    } cases[] = {
        {"an active session",
         [&] {
             TArcaSession *session = sessionNamed("Attiva", &fForm);
             session->Open();
             return session;
         },
         turnOn, "Cannot perform this operation on an active session"},
        {"another session in the owner",
         [&] {
             new TArcaSession(&fForm);
             return sessionNamed("Seconda", &fForm);
         },
         turnOn, "The active auto-session can be the only active session"},
        {"the automatic name is taken",
         [&] {
             // This session has no owner, so the clash comes from its name alone and not from a
             // second session in the form.
             sessionNamed("Form_" + free);
             return sessionNamed("Prima", &fForm);
         },
         turnOn, "Session name 'Form_" + free + "' already exists"},
        {"an open database of the owner",
         [&] {
             new TArcaTable(&fForm); // renamed before the database, then back
             Database()->Open();
             return sessionNamed("Prima", &fForm);
         },
         turnOn, "Cannot perform this operation on an open database"},
        {"renaming the component to a taken name",
         [&] {
             // With 1 free, the session under test becomes "Form_1", and renaming its component
             // would need "Pratica_1", which is held here.
             sessionNamed("Pratica_" + free);
             TArcaSession *session = sessionNamed({}, &fForm);
             session->SetAutoSessionName(true);
             return session;
         },
         [](TArcaSession &s) { s.SetName("Pratica"); },
         "Session name 'Pratica_" + free + "' already exists"},
        {"renaming the auto name", [&] { return AutoSession(); },
         [](TArcaSession &s) { s.SetSessionName("Altro"); },
         "Cannot perform this operation on the active auto-session"},
    };
    // Lists the session names of the form's tables and databases in child order. A database also
    // adds the name of the session it is really attached to, so a half-undone move shows up as two
    // different names.
    const auto followers = [this] {
        QStringList names;
        for (QObject *component : fForm.children())
            if (auto *table = dynamic_cast<TArcaTable *>(component))
                names << table->SessionName();
            else if (auto *database = dynamic_cast<TArcaDatabase *>(component))
                names << database->SessionName() + "@" + database->Session()->SessionName();
        return names;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int sessions = GetEngine()->SessionCount();
        TArcaSession *session = c.arrange();
        const bool automatic = session->AutoSessionName();
        const QString name = session->Name(), sessionName = session->SessionName();
        const QStringList names = followers();
        // Taken after `arrange`, because some cases already hold a number by then. If it differs
        // after the refusal, the failed call kept a number.
        const QString next = NextAutoName();

        EXPECT_EQ(MessageOf([&] { c.act(*session); }), c.message);
        EXPECT_EQ(session->AutoSessionName(), automatic);
        EXPECT_EQ(session->Name(), name);
        EXPECT_EQ(session->SessionName(), sessionName);
        EXPECT_EQ(followers(), names);
        EXPECT_EQ(NextAutoName(), next);

        // The copy is needed because each deleted child removes itself from the form's own list,
        // which must not change under the iteration.
        const QObjectList components = fForm.children();
        qDeleteAll(components);
        // Sessions without an owner are not children of the form. The newest are deleted until the
        // count taken before `arrange` is reached, so the next case finds the names free.
        while (GetEngine()->SessionCount() > sessions)
            delete GetEngine()->Sessions(GetEngine()->SessionCount() - 1);
    }
}

TEST_F(AutoSessionTest, TheOwnerHoldsOnlyOneAutoSession)
{
    AutoSession();
    const int sessions = GetEngine()->SessionCount();
    const auto components = fForm.children().size();
    // The constructor itself throws. The counts below show that the failed object stays neither in
    // the engine nor among the form's children.
    EXPECT_EQ(MessageOf([&] { new TArcaSession(&fForm); }), "This auto-session already exists");
    EXPECT_EQ(GetEngine()->SessionCount(), sessions);
    EXPECT_EQ(fForm.children().size(), components);
    TArcaSession other;
    // Session names are compared without regard to case: "form_1" clashes with "Form_1".
    EXPECT_EQ(MessageOf([&] { other.SetSessionName("form_1"); }),
              "Session name 'form_1' already exists");
}

TEST_F(AutoSessionTest, EndingTheAutoNameOrTheSessionGivesBackItsNumber)
{
    const QString next = NextAutoName();
    TArcaSession *session = AutoSession();
    auto *database = Database();
    const int number = session->SessionNumber();
    EXPECT_NE(NextAutoName(), next);

    session->SetAutoSessionName(false);
    // The number is free for others at once, although the session goes on showing it.
    EXPECT_EQ(NextAutoName(), next);
    EXPECT_EQ(session->SessionNumber(), number); // kept, as the name is
    EXPECT_EQ(session->SessionName(), "Form_" + next.section('_', 1));
    // Allowed now that the automatic name is off; while it is on, the same call is refused.
    session->SetSessionName("Libera");
    EXPECT_EQ(session->SessionName(), "Libera");

    session->SetAutoSessionName(true);
    EXPECT_EQ(database->Session(), session);
    // Deleting a child by hand is fine: it leaves fForm's list, so the form does not delete it
    // again.
    delete session;
    EXPECT_EQ(NextAutoName(), next);
    // Its named database goes over to the default session.
    EXPECT_EQ(database->Session(), GetDefaultSession());
    EXPECT_TRUE(database->SessionName().isEmpty());
}

TEST_F(AutoSessionTest, FreeingTheOwnerFreesItsComponents)
{
    MakePartyTable(Folder());
    const int sessions = GetEngine()->SessionCount();
    // A form of its own on the heap, so that the test decides when it is destroyed.
    auto *form = new QObject();
    auto *session = new TArcaSession(form);
    session->SetName("Form");
    session->SetAutoSessionName(true);
    auto *table = new TArcaTable(form);
    // The name is set before any database bears it; it is looked up when the table opens.
    table->SetDatabaseName("Archivio");
    table->SetTableName("ZEPRA_COPY_SOGGETTI");
    auto *database = new TArcaDatabase(form);
    database->SetDatabaseName("Archivio");
    database->SetDirectory(Folder());
    table->Open();
    EXPECT_EQ(table->Database(), database);
    // Qt deletes children in the order they were added, so the session goes first, while the table
    // is still open and the database still exists. Their destructors must cope with a session that
    // is already gone.
    delete form;
    EXPECT_EQ(GetEngine()->SessionCount(), sessions);
    EXPECT_EQ(GetDefaultSession()->FindDatabase("Archivio"), nullptr);
}

} // namespace
} // namespace components_testing
