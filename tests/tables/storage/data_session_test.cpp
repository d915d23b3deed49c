/*
 * Exercises a data session on its own: its settings, the directories it opens and shares, the
 * passwords it holds, and the callbacks it shares with the engine. Most tests build a session on
 * the started engine and check its state after each call. Directories are counted per open and
 * need as many closes, while deleted passwords are set aside and reused. The last test lets the
 * engine create and close the session instead.
 */
#include "data_directory_fixture.h"

#include "tables/storage/engine.h"
#include "tables/storage/os_wrappers.h"
#include "tables/storage/crypto/table_password.h"

namespace storage::testing
{
namespace
{

TEST(DataSessionTest, DefaultsOfANewSession)
{
    TDataSession session(StartedEngine());
    EXPECT_EQ(session.LockRetries(), 15);
    EXPECT_EQ(session.LockWait(), 100);
    EXPECT_EQ(session.LockProtocol(), lpPessimistic);
    EXPECT_EQ(session.Progress(), 20);
    // Derived from the setting above it: 100 / 20.
    EXPECT_EQ(session.ProgressPercent(), 5);
    EXPECT_EQ(session.PrivateDirectory(), GetTempDirectory());
    EXPECT_FALSE(session.HasOpenDirectories());
}

TEST(DataSessionTest, ProgressPercentIsTheStepOfTheProgress)
{
    TDataSession session(StartedEngine());
    // The percentage is 100 divided by the setting, cut to a whole number: 3 gives 33 and 200
    // gives 0. A setting of 0 gives 100 rather than a division by zero.
    const std::pair<uint16_t, uint16_t> cases[] = {{0, 100}, {3, 33}, {1, 100}, {200, 0}};
    for (const auto &[progress, percent] : cases) {
        session.SetProgress(progress);
        EXPECT_EQ(session.ProgressPercent(), percent) << progress;
    }
}

TEST(DataSessionTest, PrivateDirectoryIsTrimmedAndFallsBackToTheCurrentOne)
{
    TDataSession session(StartedEngine());
    session.SetPrivateDirectory("  /srv/lantica/temp  ");
    // Surrounding blanks go and a closing slash is added, so a file name can be appended directly.
    EXPECT_EQ(session.PrivateDirectory(), "/srv/lantica/temp/");
    session.SetPrivateDirectory("");
    EXPECT_EQ(session.PrivateDirectory(), GetCurrentDirectoryText() + "/");
}

class DataSessionDirectoryTest : public DirectoryTest
{
};

TEST_F(DataSessionDirectoryTest, DirectoriesAreSharedByPathAndCounted)
{
    TDataDirectory *memory = FSession->OpenDataDirectory("Memory", "", false, false, false);
    // The name matches without regard to case, and the existing object comes back with a higher
    // count. The true passed here has no effect: KeepTablesOpen stays as the first open set it.
    EXPECT_EQ(FSession->OpenDataDirectory("MEMORY", "", true, false, false), memory);
    EXPECT_EQ(memory->UseCount(), 2);
    EXPECT_FALSE(memory->KeepTablesOpen());
    FSession->CloseDataDirectory(memory, false);
    EXPECT_EQ(memory->UseCount(), 1);
    EXPECT_TRUE(FSession->HasOpenDirectories());
    FSession->CloseDataDirectory(memory, false);
    EXPECT_FALSE(FSession->HasOpenDirectories());

    const std::string path = FFolder.Root().string();
    TDataDirectory *first = FSession->OpenDataDirectory("UNO", path, false, false, false);
    // Blanks and the closing slash are removed before paths are compared. With the last argument
    // false the path alone decides, so DUE gets the directory opened as UNO.
    EXPECT_EQ(FSession->OpenDataDirectory("DUE", " " + path + "/ ", false, false, false), first);
    // With the last argument true the name has to match as well. The shared directory is still
    // called UNO, so DUE gets an object of its own.
    TDataDirectory *named = FSession->OpenDataDirectory("DUE", path, false, false, true);
    EXPECT_NE(named, first);
    EXPECT_EQ(FSession->OpenDataDirectory("uno", path, false, false, true), first);
    EXPECT_EQ(first->Directory(), path + "/");
    EXPECT_EQ(first->ProperDataDirectoryName(), path);
    EXPECT_EQ(first->Handle(), 1);
    EXPECT_EQ(named->Handle(), 2);
    FSession->CloseDataDirectory(named, false);
    // One close for each of the three opens that returned this object.
    for (int i = 0; i < 3; ++i)
        FSession->CloseDataDirectory(first, false);
    EXPECT_FALSE(FSession->HasOpenDirectories());
}

TEST(DataSessionLimitTest, The513thDirectoryIsRefused)
{
    TDataSession session(StartedEngine());
    // Each path is different, because equal ones would share a directory and the limit would not
    // be reached.
    for (int i = 0; i < 512; ++i)
        session.OpenDataDirectory("Memory", "limite/" + std::to_string(i), false, false, false);
    try {
        session.OpenDataDirectory("Memory", "limite/oltre", false, false, false);
        FAIL() << "no failure";
    } catch (const EDatabaseError &error) {
        EXPECT_STREQ(error.what(), "Handle objects container capacity (512) exceeded");
    }
}

TEST(DataSessionPasswordTest, PasswordsAreExactAndReusedFromTheStack)
{
    TDataSession session(StartedEngine());
    // An empty password is ignored, and adding one already held leaves a single entry.
    session.AddPassword("");
    EXPECT_TRUE(session.PasswordList().empty());
    session.AddPassword("Chiave");
    session.AddPassword("Chiave");
    ASSERT_EQ(session.PasswordList().size(), 1u);
    EXPECT_TRUE(session.CheckForPassword("Chiave"));
    EXPECT_FALSE(session.CheckForPassword("chiave"));
    TDataPassword *held = session.GetDataPassword("Chiave");
    EXPECT_EQ(session.FindPasswordByDigest(held->EncryptedDigest()), held);
    // Deleting moves the object to the stack instead of freeing it, which is why the pointer can
    // still be compared below. Adding the password again takes the same object back and empties
    // the stack.
    session.DeletePassword("Chiave");
    EXPECT_FALSE(session.CheckForPassword("Chiave"));
    EXPECT_EQ(session.PasswordStackSize(), 1u);
    session.AddPassword("Chiave");
    EXPECT_EQ(session.GetDataPassword("Chiave"), held);
    EXPECT_EQ(session.PasswordStackSize(), 0u);
    session.AddPassword("Altra");
    // Both Chiave and Altra move to the stack, hence the size of 2.
    session.DeleteAllPasswords();
    EXPECT_TRUE(session.PasswordList().empty());
    EXPECT_EQ(session.PasswordStackSize(), 2u);
}

TEST(DataSessionPasswordTest, TheCallbackGivesWayInsideTheEngine)
{
    TDataSession session(StartedEngine());
    // Without a callback nobody can supply a password, so the answer is false.
    EXPECT_FALSE(session.AskForPassword());
    int outer = 0;
    int inner = 0;
    // Has no captures, as a plain function pointer requires; the counter travels through Client.
    const pPasswordCallback count = [](void *Client) {
        ++*static_cast<int *>(Client);
        return true;
    };
    session.SetPasswordCallback(&outer, count);
    EXPECT_TRUE(session.AskForPassword());
    // While this is set, a newly installed callback is used in place of the outer one, which comes
    // back once it is cleared. The calls go outer, inner, outer: two and one.
    session.SetInsideEngine(true);
    session.SetPasswordCallback(&inner, count);
    session.AskForPassword();
    session.SetInsideEngine(false);
    session.AskForPassword();
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(inner, 1);
    // Hook calls mark the session for their duration.
    bool seenInside = false;
    struct TSeen {
        bool *Inside;
    } seen{&seenInside};
    TDataEngine &engine = StartedEngine();
    engine.SetTransactionTriggerCallback(&seen, [](void *Client, uint8_t, TDataSession *Session,
                                                   TDataDirectory *,
                                                   const std::vector<std::string> *) {
        *static_cast<TSeen *>(Client)->Inside = Session->InsideEngine();
    });
    engine.TransactionTrigger(tttStart, &session, nullptr, nullptr);
    // The hook has to be removed before the test ends, because the engine is used by other tests
    // and the hook points to local variables.
    engine.SetTransactionTriggerCallback(nullptr, nullptr);
    EXPECT_TRUE(seenInside);
    EXPECT_FALSE(session.InsideEngine());
}

TEST(DataSessionEngineTest, TheEngineStartsAndClosesSessions)
{
    TDataEngine &engine = StartedEngine();
    // Counted relative to this value, since other sessions may already be registered with the
    // engine.
    const int before = engine.SessionCount();
    TDataSession *session = nullptr;
    engine.StartDataSession(session);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(engine.SessionCount(), before + 1);
    // Left open on purpose: closing the session has to cope with a directory still in use.
    session->OpenDataDirectory("Memory", "", false, false, false);
    engine.CloseDataSession(session);
    EXPECT_EQ(engine.SessionCount(), before);
}

} // namespace
} // namespace storage::testing
