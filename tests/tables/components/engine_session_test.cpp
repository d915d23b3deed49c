// The engine component, its sessions and the start-up and shut-down of the
// shared objects.

#include "components_fixture.h"

#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"

namespace components_testing
{
namespace
{

// The instance is fetched on every call instead of being kept, because FinalizeEngineComponents
// makes GetEngineInstance return null. Between that call and InitializeEngineComponents this
// helper must not be used, as it would dereference null.
TArcaEngineInstance &engine()
{
    return *GetEngineInstance();
}

TEST(EngineComponent, BufferSettingsTakeTheirFloors)
{
    // An active engine refuses changed settings, so the test stops here rather than fail on every
    // row below.
    ASSERT_FALSE(engine().Active());
    // Each row pairs a setter with its getter through member pointers. A value below the floor is
    // raised to it, as 1000 becomes 32768 and -5 becomes 8192. A value above the floor is kept
    // exactly: 9000 stays 9000 and is not rounded to a block size.
    const struct {
        const char *name;
        void (TArcaEngineInstance::*set)(int32_t);
        int32_t (TArcaEngineInstance::*get)() const;
        int32_t given, stored;
    } cases[] = {
        {"index size", &TArcaEngineInstance::SetMaxTableIndexBufferSize,
         &TArcaEngineInstance::MaxTableIndexBufferSize, 1000, 32768},
        {"data count", &TArcaEngineInstance::SetMaxTableDataBufferCount,
         &TArcaEngineInstance::MaxTableDataBufferCount, 0, 16},
        {"data size", &TArcaEngineInstance::SetMaxTableDataBufferSize,
         &TArcaEngineInstance::MaxTableDataBufferSize, 9000, 9000},
        {"index count", &TArcaEngineInstance::SetMaxTableIndexBufferCount,
         &TArcaEngineInstance::MaxTableIndexBufferCount, 1, 8},
        {"blob size", &TArcaEngineInstance::SetMaxTableBlobBufferSize,
         &TArcaEngineInstance::MaxTableBlobBufferSize, -5, 8192},
        {"blob count", &TArcaEngineInstance::SetMaxTableBlobBufferCount,
         &TArcaEngineInstance::MaxTableBlobBufferCount, 31, 32},
    };
    for (const auto &c : cases) {
        (engine().*c.set)(c.given);
        EXPECT_EQ((engine().*c.get)(), c.stored) << c.name;
    }
    // The storage engine works with what the component stored.
    EXPECT_EQ(engine().Handle().MaxIndexBufferSize, 32768);
}

TEST(EngineComponent, OutOfRangeValuesLeaveTheSettingAlone)
{
    // The accepted 40 comes first, so that the refused 150 has a known value to leave behind.
    // Clamping 150 to a limit would show up as something other than 40.
    engine().SetTableFilterIndexThreshhold(40);
    engine().SetTableFilterIndexThreshhold(150);
    EXPECT_EQ(engine().TableFilterIndexThreshhold(), 40);
    // Nothing here sets the count beforehand, so the 100 expected is the value it already had.
    engine().SetTableMaxReadLockCount(0);
    EXPECT_EQ(engine().TableMaxReadLockCount(), 100);
}

TEST(EngineComponent, ExtensionsBeginWithADot)
{
    // The dot is added only where it is missing: "dat" becomes ".dat", while ".bkb" does not gain
    // a second one.
    engine().SetTableDataExtension("dat");
    EXPECT_EQ(engine().TableDataExtension(), ".dat");
    engine().SetExtension(TArcaEngineInstance::exBlobBackup, ".bkb");
    EXPECT_EQ(engine().Extension(TArcaEngineInstance::exBlobBackup), ".bkb");
    // An empty extension raises an exception, unlike the numeric settings, which ignore a bad
    // value silently.
    EXPECT_THROW(engine().SetExtension(TArcaEngineInstance::exIndex, ""), EDatabaseError);
    EXPECT_EQ(engine().Extension(TArcaEngineInstance::exIndex), ".idx");
}

TEST(EngineComponent, AnActiveEngineRefusesItsSettingsButTheFilterCounts)
{
    GetDefaultSession()->Open();
    ASSERT_TRUE(engine().Active());
    // The name has to differ from the current one, since the refusal depends on a real change.
    EXPECT_EQ(MessageOf([] { engine().SetLockFileName("altro.lck"); }),
              "Cannot perform this operation when the engine is active");
    EXPECT_EQ(engine().LockFileName(), "arca.lck");
    EXPECT_EQ(MessageOf([] { engine().SetMaxTableDataBufferSize(65536); }),
              "Cannot perform this operation when the engine is active");
    // The same value is no change, so nothing is refused.
    EXPECT_NO_THROW(engine().SetLockFileName("arca.lck"));
    engine().SetFilterRecordCounts(false);
    EXPECT_FALSE(engine().FilterRecordCounts());
    EXPECT_EQ(GetEngine()->EngineVersion(), "4.44 Build 3");
}

TEST(EngineComponent, StartupAndShutdownEvents)
{
    // The engine must be down before the handlers are set. Otherwise Open would find it running
    // and no startup event would come.
    engine().SetActive(false);
    QStringList events;
    engine().OnStartup = [&] { events << "startup"; };
    engine().OnShutdown = [&] { events << "shutdown"; };
    TArcaSession *session = GetDefaultSession();
    session->OnShutdown = [&](TArcaSession &) { events << "session"; };
    session->Open();
    engine().SetActive(false);
    // The engine starts while the session opens. On the way down the session's handler runs before
    // the engine's own, so a session handler still precedes the engine's shutdown event.
    EXPECT_EQ(events, QStringList({"startup", "session", "shutdown"}));
    EXPECT_FALSE(session->Active());
    // The handlers hold a reference to the local list, while the engine and the default session
    // are shared objects. Left in place, the handlers would write to a list that no longer exists.
    engine().OnStartup = nullptr;
    engine().OnShutdown = nullptr;
    session->OnShutdown = nullptr;
}

TEST(EngineComponent, SessionsAreFoundByNameWithoutRegardToCase)
{
    TArcaSession *main = GetDefaultSession();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->SessionName(), "Default");
    // An empty name stands for the default session.
    EXPECT_EQ(GetEngine()->FindSession(""), main);
    EXPECT_EQ(GetEngine()->FindSession("DEFAULT"), main);
    EXPECT_EQ(GetEngine()->FindSession("Lavoro"), nullptr);
    // FindSession answers an unknown name with null, whereas GetSessionByName raises an error.
    EXPECT_EQ(MessageOf([] { GetEngine()->GetSessionByName("Lavoro"); }),
              "Session name 'Lavoro' is not valid");

    // OpenSession creates the session if no session has that name, and opens it. The second call,
    // in lower case, returns the same object, so the list below holds "Lavoro" once and in its
    // first spelling.
    TArcaSession *work = GetEngine()->OpenSession("Lavoro");
    EXPECT_TRUE(work->Active());
    EXPECT_EQ(work->SessionName(), "Lavoro");
    EXPECT_EQ(GetEngine()->OpenSession("lavoro"), work);
    QStringList names;
    GetEngine()->GetSessionNames(names);
    EXPECT_EQ(names, QStringList({"Default", "Lavoro"}));
}

TEST(EngineComponent, TheDefaultSessionStartsTheEngineAndNamesItsStorageSession)
{
    engine().SetActive(false);
    TArcaSession *main = GetDefaultSession();
    EXPECT_FALSE(main->Active());
    EXPECT_FALSE(engine().Active());
    // Asking for the storage session is enough to start the engine; no Open comes before it.
    storage::TDataSession *handle = main->Handle();
    EXPECT_TRUE(engine().Active());
    EXPECT_EQ(handle->Name(), "Default_-1");
    EXPECT_EQ(handle->LockRetries(), 15);
    EXPECT_EQ(handle->LockWait(), 100);
}

TEST(EngineComponent, ShutdownFreesEverySessionAndStartupMakesTheDefaultAgain)
{
    GetEngine()->OpenSession("Lavoro");
    GetDefaultSession()->Open();
    EXPECT_EQ(storage::GetDataEngine().SessionCount(), 2);
    // This frees the sessions too, so pointers to them taken earlier are dead afterwards. The
    // checks below call the global getters directly, because engine() would dereference null.
    FinalizeEngineComponents();
    EXPECT_EQ(GetEngine(), nullptr);
    EXPECT_EQ(GetEngineInstance(), nullptr);
    EXPECT_EQ(GetDefaultSession(), nullptr);
    EXPECT_EQ(storage::GetDataEngine().SessionCount(), 0);
    EXPECT_FALSE(storage::GetDataEngine().Initialized());

    // Start-up brings back the default session alone, closed; "Lavoro" is not restored, hence the
    // count of 1.
    InitializeEngineComponents();
    ASSERT_NE(GetDefaultSession(), nullptr);
    EXPECT_EQ(GetDefaultSession()->SessionName(), "Default");
    EXPECT_FALSE(GetDefaultSession()->Active());
    EXPECT_EQ(GetEngine()->SessionCount(), 1);
}

TEST(EngineComponent, TextFormsAndQuotedLiterals)
{
    // A leap day makes the round trip through the double a stricter check than an ordinary date.
    const double day = TArcaEngine::AnsiStrToDate("2024-02-29");
    EXPECT_EQ(TArcaEngine::DateToAnsiStr(day), "2024-02-29");
    EXPECT_EQ(TArcaEngine::TimeToAnsiStr(TArcaEngine::AnsiStrToTime("13:05:07"), true), "13:05:07");
    EXPECT_EQ(TArcaEngine::CurrToAnsiStr(TArcaEngine::AnsiStrToCurr("12.5")), "12.5");
    // Reading ignores case, while writing uses one fixed spelling.
    EXPECT_EQ(TArcaEngine::BooleanToAnsiStr(TArcaEngine::AnsiStrToBoolean("TRUE")), "True");
    // The inner quote is doubled and the accented letter passes through unchanged.
    EXPECT_EQ(TArcaEngine::QuotedSQLStr(QString::fromUtf8("L'Aquila è")),
              QString::fromUtf8("'L''Aquila è'"));
}

// ---- Sessions

TEST(SessionComponent, NamesAreUniqueAndFixedWhileActive)
{
    auto *work = new TArcaSession();
    // The clash is found without regard to case, and the message repeats the name as it was given.
    EXPECT_EQ(MessageOf([&] { work->SetSessionName("default"); }),
              "Session name 'default' already exists");
    work->SetSessionName("Lavoro");
    // Passwords need an active session and renaming needs an inactive one, so the name must be
    // settled before Open.
    EXPECT_EQ(MessageOf([&] { work->AddPassword("segreta"); }),
              "Cannot perform this operation on an inactive session");
    work->Open();
    EXPECT_EQ(MessageOf([&] { work->SetSessionName("Altro"); }),
              "Cannot perform this operation on an active session");
    EXPECT_NO_THROW(work->AddPassword("segreta"));
    EXPECT_TRUE(work->Handle()->CheckForPassword("segreta"));
    work->RemoveAllPasswords();
    EXPECT_FALSE(work->Handle()->CheckForPassword("segreta"));
    // Deleting the session also removes it from the engine's list.
    delete work;
    EXPECT_EQ(GetEngine()->FindSession("Lavoro"), nullptr);
}

TEST(SessionComponent, ASessionWithoutNameDoesNotStart)
{
    auto *unnamed = new TArcaSession();
    EXPECT_EQ(MessageOf([&] { unnamed->Open(); }), "Session name is missing");
    EXPECT_FALSE(unnamed->Active());
    delete unnamed;
}

TEST(SessionComponent, AutoNamesTakeTheLowestFreeNumber)
{
    auto *first = new TArcaSession();
    first->SetName("Form");
    // The name is built from the component name and a number, so "Form" gives "Form_1". From here
    // on it cannot be set by hand.
    first->SetAutoSessionName(true);
    EXPECT_EQ(first->SessionName(), "Form_1");
    EXPECT_EQ(MessageOf([&] { first->SetSessionName("Altro"); }),
              "Cannot perform this operation on the active auto-session");
    auto *second = new TArcaSession();
    second->SetName("Form");
    second->SetAutoSessionName(true);
    EXPECT_EQ(second->SessionName(), "Form_2");
    // Renaming the component derives the session name anew and thereby releases "Form_1".
    first->SetName("Scheda");
    EXPECT_EQ(first->SessionName(), "Scheda_1");
    delete first;
    // "Form_2" is still held by the second session, but "Form_1" was released by the rename above,
    // so the third takes number 1 and not 3.
    auto *third = new TArcaSession();
    third->SetName("Form");
    third->SetAutoSessionName(true);
    EXPECT_EQ(third->SessionName(), "Form_1");
    delete second;
    delete third;
}

TEST(SessionComponent, SettingsReachAnActiveStorageSession)
{
    TArcaSession *main = GetDefaultSession();
    // This is set before Open and must be carried over when the storage session is made; the
    // settings after Open must reach the existing one directly. The 150 is ignored and leaves 10.
    main->SetProgressSteps(10);
    main->SetProgressSteps(150);
    EXPECT_EQ(main->ProgressSteps(), 10);
    main->Open();
    main->SetLockRetryCount(3);
    main->SetLockProtocol(storage::lpOptimistic);
    main->SetStrictChangeDetection(true);
    EXPECT_EQ(main->Handle()->Progress(), 10);
    EXPECT_EQ(main->Handle()->LockRetries(), 3);
    EXPECT_EQ(main->Handle()->LockProtocol(), storage::lpOptimistic);
    EXPECT_TRUE(main->Handle()->StrictChangeDetection());
    EXPECT_TRUE(main->Handle()->InsideEngine());
}

} // namespace
} // namespace components_testing
