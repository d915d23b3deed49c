/*
 * Pins the engine's visible state and callbacks: default settings, lock positions, version and
 * file name helpers, accepted signatures, custom functions, sessions, triggers and errors. Each
 * test builds its own TDataEngine, so settings changed in one don't reach the next. Sessions are
 * faked by casting a plain struct to the engine's session pointer, and the deleter or marker hooks
 * a test hands in cast it back.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

#include "tables/storage/engine.h"
#include "tables/storage/crypto/md5.h"

using namespace storage;

TEST(DataEngine, FreshEngineDefaults)
{
    TDataEngine Engine;
    EXPECT_FALSE(Engine.Initialized());
    EXPECT_EQ(Engine.DataExtension, ".dat");
    EXPECT_EQ(Engine.IndexBackupExtension, ".ibk");
    EXPECT_EQ(Engine.BlobUpgradeExtension, ".bup");
    EXPECT_EQ(Engine.LockFileName, "arca.lck");
    EXPECT_EQ(Engine.MaxIndexBufferSize, 65536);
    EXPECT_EQ(Engine.MaxDataBufferCount, 8192);
    EXPECT_EQ(Engine.ReadLockRetries, 32768);
    EXPECT_EQ(Engine.MaxReadLockCount, 100);
    EXPECT_EQ(Engine.FunctionCount(), 0);
    EXPECT_TRUE(Engine.LocaleList().empty());
    EXPECT_EQ(Engine.SignatureDigest(), MD5DigestOfString(BuiltInSignature));
}

TEST(DataEngine, LockLayoutInBothFileModes)
{
    TDataEngine Engine;
    Engine.Initialize("lock.lck");
    EXPECT_TRUE(Engine.Initialized());
    EXPECT_FALSE(Engine.IsWindows95);
    EXPECT_EQ(Engine.LockFileName, "lock.lck");
    EXPECT_EQ(Engine.MaximumFileSize(), 4000000000LL);
    EXPECT_EQ(Engine.MaximumNumRecords(), 200000000);
    // The positions are offsets from 4294967295: 65535 below it is 4294901760, a further 4096 down
    // is 4294897664, and 200000000 below the top gives 4094967295 for the semaphores.
    EXPECT_EQ(Engine.TransLockByte(), 4294901760LL);
    EXPECT_EQ(Engine.ReadLockByte(), 4294897664LL);
    EXPECT_EQ(Engine.WriteLockByte(), Engine.ReadLockByte());
    EXPECT_EQ(Engine.TransWriteLockByte(), Engine.ReadLockByte());
    EXPECT_EQ(Engine.SemaphoreLockByte(), 4094967295LL);
    EXPECT_EQ(Engine.TransWriteLockRange(), 268431360LL);
    EXPECT_EQ(Engine.RecordLockRange(), 200000000LL);
    EXPECT_EQ(Engine.SemaphoreLockRange(), 1024);
    // Every region lies above the data: the lowest lock byte is the last
    // table-ID write range and the last semaphore.
    EXPECT_GT(Engine.WriteLockByte() - Engine.TransWriteLockRange(), Engine.MaximumFileSize());
    // The two differences come to 4026466304 and 4094966271, both above the 4000000000 limit;
    // raising that limit past either would let locks fall on data.
    EXPECT_GT(Engine.SemaphoreLockByte() - 1024, Engine.MaximumFileSize());

    Engine.LargeFileSupport = true;
    // Initialize runs again after the switch. The offsets of 65535 and 4096 stay, now counted from
    // the highest int64, but the semaphores move 1000000000 below it instead of 200000000.
    Engine.Initialize("arca.lck");
    const int64_t Top = 0x7FFFFFFFFFFFFFFFLL;
    EXPECT_EQ(Engine.MaximumFileSize(), 128000000000LL);
    EXPECT_EQ(Engine.FileLockByte(), Top);
    EXPECT_EQ(Engine.TransLockByte(), Top - 0xFFFF);
    EXPECT_EQ(Engine.ReadLockByte(), Top - 0xFFFF - 0x1000);
    EXPECT_EQ(Engine.SemaphoreLockByte(), Top - 1000000000LL);
}

TEST(DataEngine, VersionsAndTableFileNames)
{
    EXPECT_EQ(TDataEngine::VersionToStr(0), "1.00");
    EXPECT_EQ(TDataEngine::VersionToStr(6), "4.00");
    EXPECT_EQ(TDataEngine::VersionToStr(7), "");
    EXPECT_TRUE(TDataEngine::ValidVersion(6));
    EXPECT_FALSE(TDataEngine::ValidVersion(7));
    TDataEngine Engine;
    EXPECT_EQ(Engine.TableFileName("OMIZONE", Engine.IndexExtension), "OMIZONE.idx");
    // The data extension is replaced whatever its case, while .old is kept as part of the name and
    // the new extension goes after it.
    EXPECT_EQ(Engine.TableFileName("OMIZONE.DAT", Engine.IndexExtension), "OMIZONE.idx");
    EXPECT_EQ(Engine.TableFileName("omi.old", Engine.DataExtension), "omi.old.dat");
}

TEST(DataEngine, ChangedSignatureStillAcceptsTheBuiltInOne)
{
    TDataEngine Engine;
    const TMD5Digest Before = Engine.SignatureDigest();
    Engine.SetSignature("Another signature");
    EXPECT_EQ(Engine.Signature(), "Another signature");
    EXPECT_NE(Engine.SignatureDigest(), Before);
    EXPECT_EQ(Engine.SignatureDigest(), MD5DigestOfString("Another signature"));
    EXPECT_TRUE(Engine.IsAcceptedSignature(Before));
    EXPECT_TRUE(Engine.IsAcceptedSignature(Engine.SignatureDigest()));
    EXPECT_FALSE(Engine.IsAcceptedSignature(MD5DigestOfString("foreign")));
}

namespace
{

// Client is the test's call counter. Ownership of both definitions moves into the list, and their
// order decides the positions checked later.
void LoadTwoFunctions(void *Client, TFunctionDefinitions &Definitions)
{
    ++*static_cast<int *>(Client);
    for (const char *Name : {"ETA", "Sconto"}) {
        auto Definition = std::make_unique<TFunctionDefinition>();
        Definition->FunctionName = Name;
        Definition->ParamCount = 1;
        Definitions.push_back(std::move(Definition));
    }
}

} // namespace

TEST(DataEngine, CustomFunctionsLoadOnInitializeAndGoOnReset)
{
    TDataEngine Engine;
    int Calls = 0;
    Engine.SetGetCustomFunctionsCallback(&Calls, LoadTwoFunctions);
    Engine.Initialize("arca.lck");
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Engine.FunctionCount(), 2);
    // Positions count from 1, so with two functions 0 and 3 are out of range and give null. Names
    // are matched without regard to case.
    EXPECT_EQ(Engine.GetFunctionDefinitionByPos(2)->FunctionName, "Sconto");
    EXPECT_EQ(Engine.GetFunctionDefinitionByPos(0), nullptr);
    EXPECT_EQ(Engine.GetFunctionDefinitionByPos(3), nullptr);
    EXPECT_EQ(Engine.GetFunctionDefinitionByName("sconto"), Engine.GetFunctionDefinitionByPos(2));
    EXPECT_EQ(Engine.GetFunctionDefinitionByName("nothing"), nullptr);
    Engine.Reset();
    EXPECT_FALSE(Engine.Initialized());
    EXPECT_EQ(Engine.FunctionCount(), 0);
    EXPECT_EQ(Engine.GetFunctionDefinitionByName("ETA"), nullptr);
    EXPECT_TRUE(Engine.LocaleList().empty());
    EXPECT_EQ(Engine.DataExtension, ".dat");
}

namespace
{

struct TFakeSession {
    bool Inside = false;
    int *Freed = nullptr;
};

// Only the pointer value counts. The object is no real TDataSession, so nothing may read through
// it before FromSession casts it back.
TDataSession *AsSession(TFakeSession &Session)
{
    return reinterpret_cast<TDataSession *>(&Session);
}

TFakeSession &FromSession(TDataSession *Session)
{
    return *reinterpret_cast<TFakeSession *>(Session);
}

} // namespace

TEST(DataEngine, SessionsAreFreedOnCloseAndReset)
{
    TDataEngine Engine;
    int Freed = 0;
    auto *First = new TFakeSession{false, &Freed};
    auto *Second = new TFakeSession{false, &Freed};
    // The counter is raised before the delete because the pointer to it lives inside the session
    // being freed.
    const TDataEngine::TSessionDeleter Deleter = [](TDataSession *S) {
        ++*FromSession(S).Freed;
        delete &FromSession(S);
    };
    Engine.AddDataSession(AsSession(*First), Deleter);
    Engine.AddDataSession(AsSession(*Second), Deleter);
    EXPECT_EQ(Engine.SessionCount(), 2);
    Engine.CloseDataSession(AsSession(*First));
    EXPECT_EQ(Freed, 1);
    // Stranger was never added and sits on the stack with a null Freed. Running the deleter on it
    // would be fatal, so closing it must do nothing and leave one session.
    TFakeSession Stranger;
    Engine.CloseDataSession(AsSession(Stranger));
    EXPECT_EQ(Engine.SessionCount(), 1);
    Engine.Reset();
    EXPECT_EQ(Freed, 2);
    EXPECT_EQ(Engine.SessionCount(), 0);
}

TEST(DataEngine, NotificationHooksMarkTheSessionInsideTheEngine)
{
    TDataEngine Engine;
    Engine.SetInsideEngineMarker([](TDataSession *S) { return FromSession(S).Inside; },
                                 [](TDataSession *S, bool V) { FromSession(S).Inside = V; });
    TFakeSession Session;
    // Nothing happens while no callback is set.
    Engine.Trigger(ttBeforeInsert, AsSession(Session), nullptr, nullptr, -1, nullptr, nullptr);
    // The callback captures nothing, and a static local can be used without a capture. It is
    // cleared separately because a static keeps its value if the test is repeated in one process.
    static bool SeenInside;
    SeenInside = false;
    Engine.SetTriggerCallback(nullptr, [](void *, uint8_t Type, TDataSession *S, TDataDirectory *,
                                          TDataCursor *, int32_t Record, void *, void *) {
        SeenInside = FromSession(S).Inside;
        // Throws before the record check, so the call made with record 5 doesn't trip the
        // expectation of -1.
        if (Type == ttAfterDelete)
            throw std::runtime_error("trigger failed");
        EXPECT_EQ(Record, -1);
    });
    Engine.Trigger(ttBeforeInsert, AsSession(Session), nullptr, nullptr, -1, nullptr, nullptr);
    EXPECT_TRUE(SeenInside);
    EXPECT_FALSE(Session.Inside);
    // The exception has to reach the caller, yet the mark must still come off on the way out, or
    // the session would go on looking busy.
    EXPECT_THROW(
        Engine.Trigger(ttAfterDelete, AsSession(Session), nullptr, nullptr, 5, nullptr, nullptr),
        std::runtime_error);
    EXPECT_FALSE(Session.Inside);
    // A mark set before the call stays set.
    Session.Inside = true;
    Engine.Trigger(ttBeforeInsert, AsSession(Session), nullptr, nullptr, -1, nullptr, nullptr);
    EXPECT_TRUE(Session.Inside);

    Engine.SetErrorCallback(nullptr, [](void *, uint8_t, TDataSession *, TDataDirectory *,
                                        TDataCursor *, int32_t, void *, const std::exception_ptr &E,
                                        uint8_t &Response) {
        Response = TDataEngine::ConvertExceptionToCode(E) == ARCA_KEYVIOL ? erRetry : erFail;
    });
    uint8_t Response = erFail;
    std::exception_ptr Error;
    try {
        Engine.RaiseError(ARCA_KEYVIOL);
    } catch (...) {
        Error = std::current_exception();
    }
    // The session is null here and the marker hooks would read through it, so Error must not call
    // them. Response starts as erFail, so erRetry can only come from the callback.
    Engine.Error(etInsert, nullptr, nullptr, nullptr, 1, nullptr, Error, Response);
    EXPECT_EQ(Response, erRetry);
}
