/*
 * Keeps the process's one engine instance, through which settings and sessions reach the storage
 * engine. Most settings live in the storage engine itself; their setters convert the text, compare
 * with the stored value and go through a check that the engine is inactive before writing.
 * Sessions register in a list that names them, picks the default one and decides the order in
 * which they are closed and freed. The instance exists as long as at least one TArcaEngine does,
 * and a counted start-up and shut-down pair makes and frees the first engine and the session
 * "Default". One mutex guards the active state and another the session list and the session
 * numbers.
 */
#include "tables/components/engine_component.h"

#include "tables/components/component_errors.h"
#include "tables/components/definitions.h"
#include "tables/components/session_component.h"
#include "tables/cursor/expressions/value_writers.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/string_utils.h"
#include "tables/storage/values/value_texts.h"

#include <algorithm>

namespace
{

// Owned by the TArcaEngine objects together: the first constructor makes it and the last
// destructor deletes it.
TArcaEngineInstance *gInstance = nullptr;
// The component registered for GetEngine. It is the one FinalizeEngineComponents deletes, so it
// must be allocated with new when that runs.
TArcaEngine *gEngine = nullptr;
int gEngineComponents = 0;
// Nesting depth of InitializeEngineComponents calls, counted apart from gEngineComponents because
// programs may make further components of their own.
int gUnitInitializations = 0;

std::string engineText(const QString &text)
{
    return toEngineText(text);
}

} // namespace

// ---- The instance

TArcaEngineInstance::TArcaEngineInstance()
{
    // The storage engine is made first, so that it outlives the instance
    // at the program's end.
    Handle();
    installFixedBridges();
}

TArcaEngineInstance::~TArcaEngineInstance()
{
    // Deactivation comes first, while the sessions and bridges still exist, so an OnShutdown
    // handler finds a whole instance.
    SetActive(false);
    // From here GiveBackSessionNumber returns at once, so sessions freed below no longer change
    // the number table.
    fDestroying = true;
    // Each session leaves the list as it is freed; the last goes first.
    while (!fSessions.empty())
        delete fSessions.back();
    // Comes after the sessions are freed, so that the bridges stay in place while sessions shut
    // down.
    removeBridges();
}

storage::TDataEngine &TArcaEngineInstance::Handle() const
{
    return storage::GetDataEngine();
}

bool TArcaEngineInstance::Active() const
{
    // The mutex is recursive: OnStartup and OnShutdown run while SetActive holds it, and a handler
    // on that thread can still call this or a setter without deadlock.
    std::lock_guard guard(fSection);
    return Handle().Initialized();
}

void TArcaEngineInstance::SetActive(bool active)
{
    std::lock_guard guard(fSection);
    // Asking for the state the engine is already in does nothing, so neither event fires a second
    // time.
    if (active == Handle().Initialized())
        return;
    if (active) {
        // Runs before Initialize, while the engine still counts as inactive. A handler can
        // therefore change settings that are refused later, and a new LockFileName is picked up by
        // the call below.
        if (OnStartup)
            OnStartup();
        Handle().Initialize(Handle().LockFileName);
        Handle().StartAdminServer();
        Handle().StartMainServer();
        return;
    }
    // Counting down keeps the indexes of the sessions still to be visited valid if the current one
    // leaves the list.
    for (int i = SessionCount() - 1; i >= 0; --i) {
        TArcaSession *session = GetSession(i);
        // A session with an acquired handle is left as it is; the others are closed before the
        // storage engine is reset beneath them.
        if (!session->AcquiredHandle())
            session->SetActive(false);
    }
    Handle().Reset();
    if (OnShutdown)
        OnShutdown();
}

void TArcaEngineInstance::checkInactive() const
{
    if (Active())
        raiseComponentError(
            QStringLiteral("Cannot perform this operation when the engine is active"));
}

// Writes a setting in place through a reference to where it is stored. Equality is tested first,
// so setting the current value again is accepted even while the engine is active; only a real
// change raises the error.
template <class T> void TArcaEngineInstance::setInactive(T &slot, T value)
{
    if (slot == value)
        return;
    checkInactive();
    slot = value;
}

void TArcaEngineInstance::SetEngineType(TEngineType type)
{
    setInactive(fEngineType, type);
}

QString TArcaEngineInstance::EngineSignature() const
{
    return fromEngineText(Handle().Signature());
}

void TArcaEngineInstance::SetEngineSignature(const QString &signature)
{
    // The signature is written through SetSignature rather than a plain member, so setInactive
    // cannot serve here and its two steps are repeated.
    if (signature == EngineSignature())
        return;
    checkInactive();
    Handle().SetSignature(engineText(signature));
}

bool TArcaEngineInstance::LargeFileSupport() const
{
    return Handle().LargeFileSupport;
}

void TArcaEngineInstance::SetLargeFileSupport(bool value)
{
    setInactive(Handle().LargeFileSupport, value);
}

QString TArcaEngineInstance::LockFileName() const
{
    return fromEngineText(Handle().LockFileName);
}

void TArcaEngineInstance::SetLockFileName(const QString &name)
{
    setInactive(Handle().LockFileName, engineText(name));
}

// Makes a getter and setter pair for one buffer setting. The value is compared before the floor is
// applied: with 8192 stored and a floor of 8192, setting 4096 counts as a change, so it raises
// while active and otherwise stores 8192 again.
#define LANTICA_BUFFER_SETTING(Name, Member, Floor)                                                \
    int32_t TArcaEngineInstance::Name() const                                                      \
    {                                                                                              \
        return Handle().Member;                                                                    \
    }                                                                                              \
    void TArcaEngineInstance::Set##Name(int32_t value)                                             \
    {                                                                                              \
        if (value == Handle().Member)                                                              \
            return;                                                                                \
        checkInactive();                                                                           \
        Handle().Member = std::max(value, int32_t(Floor));                                         \
    }

LANTICA_BUFFER_SETTING(MaxTableDataBufferSize, MaxDataBufferSize, 8192)
LANTICA_BUFFER_SETTING(MaxTableDataBufferCount, MaxDataBufferCount, 16)
LANTICA_BUFFER_SETTING(MaxTableIndexBufferSize, MaxIndexBufferSize, 32768)
LANTICA_BUFFER_SETTING(MaxTableIndexBufferCount, MaxIndexBufferCount, 8)
LANTICA_BUFFER_SETTING(MaxTableBlobBufferSize, MaxBlobBufferSize, 8192)
LANTICA_BUFFER_SETTING(MaxTableBlobBufferCount, MaxBlobBufferCount, 32)
#undef LANTICA_BUFFER_SETTING

namespace
{

// The table is indexed by the enum value, so its order must match TExtension exactly: exDataBackup
// is 3 and picks DataBackupExtension. There is no range check; a new enum value needs its entry at
// the same position.
std::string &extensionSlot(storage::TDataEngine &engine, TArcaEngineInstance::TExtension which)
{
    std::string *const table[] = {
        &engine.DataExtension,        &engine.IndexExtension,        &engine.BlobExtension,
        &engine.DataBackupExtension,  &engine.IndexBackupExtension,  &engine.BlobBackupExtension,
        &engine.DataUpgradeExtension, &engine.IndexUpgradeExtension, &engine.BlobUpgradeExtension,
        &engine.DataTempExtension,    &engine.IndexTempExtension,    &engine.BlobTempExtension,
    };
    return *table[which];
}

// Ordered as TLockTiming, with the same rule: ltWriteWait is 2 and picks WriteLockWaitTime.
uint16_t &lockTimingSlot(storage::TDataEngine &engine, TArcaEngineInstance::TLockTiming which)
{
    uint16_t *const table[] = {
        &engine.ReadLockWaitTime, &engine.ReadLockRetries,   &engine.WriteLockWaitTime,
        &engine.WriteLockRetries, &engine.TransLockWaitTime, &engine.TransLockRetries,
    };
    return *table[which];
}

} // namespace

QString TArcaEngineInstance::Extension(TExtension which) const
{
    return fromEngineText(extensionSlot(Handle(), which));
}

void TArcaEngineInstance::SetExtension(TExtension which, const QString &value)
{
    if (value.isEmpty())
        raiseComponentError(QStringLiteral("Invalid file extension"));
    // The dot is added before the comparison, so "dat" and ".dat" are the same setting, and giving
    // either while ".dat" is stored changes nothing.
    const QString dotted = value.startsWith(QLatin1Char('.')) ? value : QLatin1Char('.') + value;
    setInactive(extensionSlot(Handle(), which), engineText(dotted));
}

bool TArcaEngineInstance::CreateTempTablesInDatabase() const
{
    return Handle().TempTablesInDataDirectory;
}

void TArcaEngineInstance::SetCreateTempTablesInDatabase(bool value)
{
    setInactive(Handle().TempTablesInDataDirectory, value);
}

uint8_t TArcaEngineInstance::TableFilterIndexThreshhold() const
{
    return Handle().FilterIndexThreshhold;
}

void TArcaEngineInstance::SetTableFilterIndexThreshhold(uint8_t value)
{
    if (value == Handle().FilterIndexThreshhold)
        return;
    // The state is checked before the range, so 101 raises while the engine is active and is
    // silently dropped only when it is inactive.
    checkInactive();
    if (value <= 100)
        Handle().FilterIndexThreshhold = value;
}

uint16_t TArcaEngineInstance::LockTiming(TLockTiming which) const
{
    return lockTimingSlot(Handle(), which);
}

void TArcaEngineInstance::SetLockTiming(TLockTiming which, uint16_t value)
{
    setInactive(lockTimingSlot(Handle(), which), value);
}

uint16_t TArcaEngineInstance::TableMaxReadLockCount() const
{
    return Handle().MaxReadLockCount;
}

void TArcaEngineInstance::SetTableMaxReadLockCount(uint16_t value)
{
    if (value == Handle().MaxReadLockCount)
        return;
    // As with the filter threshold, a 0 is dropped only after this check has passed.
    checkInactive();
    if (value != 0)
        Handle().MaxReadLockCount = value;
}

// ---- Sessions

void TArcaEngineInstance::AddSession(TArcaSession *session)
{
    std::lock_guard guard(fSessionSection);
    // Whichever session enters an empty list becomes the default, so the order of creation matters
    // at start-up.
    if (fSessions.empty())
        session->MarkDefault();
    fSessions.push_back(session);
}

void TArcaEngineInstance::RemoveSession(TArcaSession *session)
{
    // Only takes the pointer out of the list; the session is not freed, and no other one is marked
    // default in its place. A session not in the list is ignored.
    std::lock_guard guard(fSessionSection);
    fSessions.erase(std::remove(fSessions.begin(), fSessions.end(), session), fSessions.end());
}

int TArcaEngineInstance::SessionCount() const
{
    std::lock_guard guard(fSessionSection);
    return int(fSessions.size());
}

TArcaSession *TArcaEngineInstance::GetSession(int index) const
{
    std::lock_guard guard(fSessionSection);
    // An index outside the list gives null instead of failing, so callers must test the result.
    return index >= 0 && index < int(fSessions.size()) ? fSessions[size_t(index)] : nullptr;
}

TArcaSession *TArcaEngineInstance::DefaultSession() const
{
    std::lock_guard guard(fSessionSection);
    for (TArcaSession *session : fSessions)
        if (session->IsDefault())
            return session;
    return nullptr;
}

TArcaSession *TArcaEngineInstance::FindSession(const QString &name) const
{
    // DefaultSession takes the lock itself, so this case is handled before locking here.
    if (name.isEmpty())
        return DefaultSession();
    std::lock_guard guard(fSessionSection);
    // Names are compared without regard to case, and the first match in creation order wins.
    for (TArcaSession *session : fSessions)
        if (session->SessionName().compare(name, Qt::CaseInsensitive) == 0)
            return session;
    return nullptr;
}

TArcaSession *TArcaEngineInstance::GetSessionByName(const QString &name) const
{
    TArcaSession *session = FindSession(name);
    if (!session)
        raiseComponentError(QStringLiteral("Session name '%1' is not valid").arg(name));
    return session;
}

// Finds or makes the session, then opens it in either case. Because the search ignores case,
// "MAIN" opens an existing "main" instead of making a second session.
TArcaSession *TArcaEngineInstance::OpenSession(const QString &name)
{
    TArcaSession *session = FindSession(name);
    if (!session) {
        session = new TArcaSession();
        session->SetSessionName(name);
    }
    session->SetActive(true);
    return session;
}

void TArcaEngineInstance::GetSessionNames(QStringList &list) const
{
    std::lock_guard guard(fSessionSection);
    list.clear();
    for (TArcaSession *session : fSessions)
        list << session->SessionName();
}

// Numbers start at 0, and the position in fSessionNumbers is the number. With {true, false, true}
// the result is 1; with {true, true} nothing is free, so the table grows and the result is 2.
int TArcaEngineInstance::TakeSessionNumber()
{
    std::lock_guard guard(fSessionSection);
    const auto free = std::find(fSessionNumbers.begin(), fSessionNumbers.end(), false);
    // Must be computed before push_back, which can invalidate the iterator.
    const int number = int(free - fSessionNumbers.begin());
    if (free == fSessionNumbers.end())
        fSessionNumbers.push_back(true);
    else
        *free = true;
    return number;
}

void TArcaEngineInstance::GiveBackSessionNumber(int number)
{
    std::lock_guard guard(fSessionSection);
    // A number that was never handed out, such as a negative one, is ignored, so callers need not
    // check it first.
    if (fDestroying || number < 0 || number >= int(fSessionNumbers.size()))
        return;
    fSessionNumbers[size_t(number)] = false;
}

// ---- Locales and words

bool TArcaEngineInstance::IsValidLocale(int32_t localeId) const
{
    return Handle().IsValidLocale(localeId);
}

bool TArcaEngineInstance::IsValidLocaleConstant(const QString &constant) const
{
    return Handle().IsValidLocaleConstant(engineText(constant));
}

int32_t TArcaEngineInstance::ConvertLocaleConstantToID(const QString &constant) const
{
    return Handle().ConvertLocaleConstantToID(engineText(constant));
}

QString TArcaEngineInstance::ConvertIDToLocaleConstant(int32_t localeId) const
{
    return fromEngineText(Handle().ConvertIDToLocaleConstant(localeId));
}

void TArcaEngineInstance::GetLocaleNames(QStringList &list) const
{
    std::vector<std::pair<std::string, int32_t>> names;
    Handle().GetLocaleNames(names);
    list.clear();
    for (const auto &entry : names)
        list << fromEngineText(entry.first);
}

void TArcaEngineInstance::BuildWordList(const QString &tableName, const QString &fieldName,
                                        const QString &words, TArcaStringList &wordList,
                                        const QString &spaceChars, const QString &includeChars,
                                        bool occurrences, bool partialWords)
{
    // Held in a local so that the pointer passed below stays valid during the call, and so that
    // the length counts the engine's 8-bit characters rather than those of the QString.
    const std::string buffer = engineText(words);
    Handle().BuildWordList(
        engineText(tableName), engineText(fieldName), buffer.data(), int32_t(buffer.size()),
        wordList, storage::StringToCharSet(engineText(spaceChars)),
        storage::StringToCharSet(engineText(includeChars)), occurrences, partialWords);
}

void TArcaEngineInstance::GetDefaultTextIndexParams(QStringList &stopWords, QString &spaceChars,
                                                    QString &includeChars)
{
    std::vector<std::string> words;
    storage::TCharSet space, include;
    storage::TDataEngine::GetDefaultTextIndexParams(words, space, include);
    stopWords.clear();
    for (const std::string &word : words)
        stopWords << fromEngineText(word);
    spaceChars = fromEngineText(storage::CharSetToString(space));
    includeChars = fromEngineText(storage::CharSetToString(include));
}

// ---- The component

TArcaEngine::TArcaEngine()
{
    if (!gInstance)
        gInstance = new TArcaEngineInstance();
    // Counted only after the instance exists, so a constructor that throws while making it leaves
    // the count unchanged.
    ++gEngineComponents;
    if (!gEngine)
        gEngine = this;
}

TArcaEngine::~TArcaEngine()
{
    // If other components are still alive, GetEngine returns null until the next one is
    // constructed and registers itself.
    if (gEngine == this)
        gEngine = nullptr;
    if (--gEngineComponents > 0)
        return;
    // The pointer is cleared only after the destructor has finished, so GetEngineInstance still
    // finds the instance while its sessions are being freed.
    delete gInstance;
    gInstance = nullptr;
}

TArcaEngineInstance &TArcaEngine::Instance() const
{
    // Needs no null test, because the instance lives at least as long as any component.
    return *gInstance;
}

QString TArcaEngine::DateToAnsiStr(double value)
{
    return QString::fromStdString(cursor::DateToAnsiStr(value));
}

QString TArcaEngine::TimeToAnsiStr(double value, bool militaryTime)
{
    return QString::fromStdString(cursor::TimeToAnsiStr(value, militaryTime));
}

QString TArcaEngine::DateTimeToAnsiStr(double value, bool militaryTime)
{
    return QString::fromStdString(cursor::DateTimeToAnsiStr(value, militaryTime));
}

double TArcaEngine::AnsiStrToDate(const QString &text)
{
    return storage::AnsiStrToDate(engineText(text));
}

double TArcaEngine::AnsiStrToTime(const QString &text)
{
    return storage::AnsiStrToTime(engineText(text));
}

double TArcaEngine::AnsiStrToDateTime(const QString &text)
{
    return storage::AnsiStrToDateTime(engineText(text));
}

QString TArcaEngine::BooleanToAnsiStr(bool value)
{
    return QString::fromStdString(cursor::BooleanToAnsiStr(value));
}

bool TArcaEngine::AnsiStrToBoolean(const QString &text)
{
    return storage::AnsiStrToBoolean(engineText(text));
}

QString TArcaEngine::FloatToAnsiStr(double value)
{
    return QString::fromStdString(cursor::FloatToAnsiStr(value));
}

double TArcaEngine::AnsiStrToFloat(const QString &text)
{
    return storage::AnsiStrToFloat(engineText(text));
}

QString TArcaEngine::CurrToAnsiStr(int64_t units)
{
    return QString::fromStdString(cursor::CurrToAnsiStr(units));
}

int64_t TArcaEngine::AnsiStrToCurr(const QString &text)
{
    return storage::AnsiStrToCurr(engineText(text));
}

QString TArcaEngine::QuotedSQLStr(const QString &value)
{
    // Quoting works on the engine's 8-bit text, so the value makes a round trip through that
    // character set.
    return fromEngineText(storage::StringToQuotedLiteral(engineText(value)));
}

// ---- Shared objects

TArcaEngine *GetEngine()
{
    return gEngine;
}

TArcaEngineInstance *GetEngineInstance()
{
    return gInstance;
}

TArcaSession *GetDefaultSession()
{
    // Null before the first component is made and after the last is gone, as well as when no
    // session is marked default.
    return gInstance ? gInstance->DefaultSession() : nullptr;
}

void InitializeEngineComponents()
{
    // Only the call that finds the count at 0 does the work; nested calls just raise it.
    if (gUnitInitializations++ > 0)
        return;
    // The pointer is not kept here: the constructor registers the object in gEngine if no
    // component is registered yet. The engine must come before the session, since it makes the
    // instance that holds sessions.
    new TArcaEngine();
    auto *session = new TArcaSession();
    session->SetSessionName(QStringLiteral("Default"));
}

void FinalizeEngineComponents()
{
    // With two initializations, the first finalization lowers the count to 1 and returns, and the
    // second reaches 0 and frees the engine. A surplus call at 0 does nothing, which keeps the
    // count from going negative.
    if (gUnitInitializations == 0 || --gUnitInitializations > 0)
        return;
    // If this is the last component, its destructor deletes the instance and with it the sessions;
    // otherwise the instance lives on with the remaining components.
    delete gEngine;
}

namespace
{

// The program's life brackets the engine's shared objects.
struct EngineUnit {
    // Runs during static initialization. The globals at the top have constant initial values, so
    // they are already set by then.
    EngineUnit() { InitializeEngineComponents(); }
    ~EngineUnit() { FinalizeEngineComponents(); }
} gEngineUnit;

} // namespace
