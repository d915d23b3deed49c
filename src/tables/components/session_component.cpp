/*
 * Ties a session component to a storage session of the engine, opening and closing its handle and
 * keeping the list of its databases. Settings live in the component's fields; they are written to
 * the handle on opening, and setters pass later changes on at once. Handle() and OpenDatabase open
 * the session when needed, while the password methods require it to be active. Databases are
 * counted by use, so a successful OpenDatabase needs a matching CloseDatabase. fDatabaseSection
 * guards the list. A session with an automatic name takes a number from the engine instance and
 * passes its name on to its owner's datasets and databases.
 */
#include "tables/components/session_component.h"

#include "tables/components/arca_table.h"
#include "tables/components/component_errors.h"
#include "tables/components/database_component.h"
#include "tables/components/definitions.h"
#include "tables/components/engine_component.h"
#include "tables/storage/data_directory.h"
#include "tables/storage/engine.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace
{

// One prompt shared by all sessions. As a local static it is created at first use, so it can be
// set from other static code without depending on start-up order.
TArcaSession::PasswordPrompt &passwordPrompt()
{
    static TArcaSession::PasswordPrompt prompt;
    return prompt;
}

// The client is the session that registered itself in applySettings or AttachToHandle.
bool passwordCallback(void *clientData)
{
    return static_cast<TArcaSession *>(clientData)->GetPassword();
}

} // namespace

void TArcaSession::setPasswordPrompt(PasswordPrompt prompt)
{
    passwordPrompt() = std::move(prompt);
}

TArcaSession::TArcaSession(QObject *owner) : QObject(owner), fPrivateDir(QDir::tempPath())
{
    // An owner that has an auto-session takes no further session. The check throws before
    // AddSession, so the instance never lists a session whose construction failed.
    if (AutoSessionOf(owner))
        raiseComponentError(QStringLiteral("This auto-session already exists"));
    GetEngineInstance()->AddSession(this);
}

TArcaSession::~TArcaSession()
{
    // Closing comes first, while the session is still known to the engine instance, and it still
    // runs OnShutdown.
    SetActive(false);
    if (fAutoSessionName)
        GetEngineInstance()->GiveBackSessionNumber(fSessionNumber);
    GetEngineInstance()->RemoveSession(this);
    // Temporary databases belong to the session; named ones move to the
    // default session.
    while (!fDatabases.empty()) {
        // Each pass must take the last database off the list, through its destructor or through
        // SessionGone; otherwise the loop would not end.
        TArcaDatabase *database = fDatabases.back();
        if (database->Temporary())
            delete database;
        else
            database->SessionGone();
    }
}

void TArcaSession::checkActive() const
{
    if (!Active())
        raiseComponentError(QStringLiteral("Cannot perform this operation on an inactive session"));
}

void TArcaSession::checkInactive() const
{
    if (Active())
        raiseComponentError(QStringLiteral("Cannot perform this operation on an active session"));
}

void TArcaSession::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active)
        activate();
    else
        deactivate();
}

storage::TDataSession *TArcaSession::Handle()
{
    // Asking for the handle opens the session. Code that only wants to know whether it is open
    // must ask Active() instead.
    SetActive(true);
    return fHandle;
}

void TArcaSession::activate()
{
    // The engine must be running before a storage session can start.
    GetEngineInstance()->SetActive(true);
    // Runs before the name is checked and before the handle exists, so the handler can still
    // supply a missing session name.
    if (OnStartup)
        OnStartup(*this);
    if (fSessionName.isEmpty())
        raiseComponentError(QStringLiteral("Session name is missing"));
    // The default session is opened first, so it is active whenever another session is.
    if (!fDefault)
        if (TArcaSession *main = GetDefaultSession())
            main->SetActive(true);
    GetEngineInstance()->Handle().StartDataSession(fHandle);
    // If a setting is refused, the handle just opened is closed again, so a failed activation does
    // not leave a half-prepared session. OnShutdown runs in that case too.
    try {
        applySettings();
    } catch (...) {
        deactivate();
        throw;
    }
}

void TArcaSession::applySettings()
{
    // The number is part of the storage name: a session "Main" with number 2 becomes "Main_2".
    fHandle->SetName(toEngineText(QStringLiteral("%1_%2").arg(fSessionName).arg(fSessionNumber)));
    fHandle->SetPrivateDirectory(QFile::encodeName(fPrivateDir).toStdString());
    fHandle->SetStrictChangeDetection(fStrictChangeDetection);
    fHandle->SetForceBufferFlush(fForceBufferFlush);
    fHandle->SetLockRetries(fLockRetryCount);
    fHandle->SetLockWait(fLockWaitTime);
    fHandle->SetLockProtocol(fLockProtocol);
    fHandle->SetProgress(fProgressSteps);
    fHandle->SetPasswordCallback(this, passwordCallback);
    // The storage session keeps a copy of this callback, which a hook call
    // that installs another one cannot take away.
    fHandle->SetInsideEngine(true);
}

void TArcaSession::deactivate()
{
    {
        std::lock_guard guard(fDatabaseSection);
        // Goes backwards because deleting a database shortens the list. Closing one may remove
        // others as well, hence the second range check inside the loop.
        for (int i = int(fDatabases.size()) - 1; i >= 0; --i) {
            if (i >= int(fDatabases.size()))
                continue;
            TArcaDatabase *database = fDatabases[size_t(i)];
            // A database attached to a foreign handle did not open it and is left alone.
            if (database->AcquiredHandle())
                continue;
            if (database->Temporary())
                delete database;
            else
                database->Close();
        }
    }
    // An acquired handle belongs to someone else and is only let go. One opened by activate() is
    // closed.
    if (fAcquiredHandle)
        fAcquiredHandle = false;
    else if (fHandle)
        GetEngineInstance()->Handle().CloseDataSession(fHandle);
    fHandle = nullptr;
    // Runs last, when the handle is already gone.
    if (OnShutdown)
        OnShutdown(*this);
}

// The reverse of applySettings: the fields are filled from a running storage session. The name is
// set directly, without the checks of SetSessionName, because it is the name that session already
// has.
void TArcaSession::AttachToHandle(storage::TDataSession *handle)
{
    fHandle = handle;
    fAcquiredHandle = true;
    fSessionName = fromEngineText(handle->Name());
    fPrivateDir = QFile::decodeName(QByteArray::fromStdString(handle->PrivateDirectory()));
    fStrictChangeDetection = handle->StrictChangeDetection();
    fForceBufferFlush = handle->ForceBufferFlush();
    fLockRetryCount = handle->LockRetries();
    fLockWaitTime = handle->LockWait();
    fLockProtocol = handle->LockProtocol();
    fProgressSteps = handle->Progress();
    handle->SetPasswordCallback(this, passwordCallback);
}

// ---- Names

void TArcaSession::SetSessionName(const QString &name)
{
    if (name == fSessionName)
        return;
    // An automatic name cannot be changed by hand. The flag lets renameAutomatically through.
    if (fAutoSessionName && !fUpdatingAutoSessionName)
        raiseComponentError(
            QStringLiteral("Cannot perform this operation on the active auto-session"));
    checkInactive();
    // An empty name is accepted here and refused only when the session is opened.
    if (!name.isEmpty()) {
        TArcaSession *other = GetEngineInstance()->FindSession(name);
        if (other && other != this)
            raiseComponentError(QStringLiteral("Session name '%1' already exists").arg(name));
    }
    fSessionName = name;
}

void TArcaSession::SetName(const QString &name)
{
    const QString previous = objectName();
    setObjectName(name);
    if (!fAutoSessionName)
        return;
    // If the new name cannot be passed on, the object name goes back too, so that both names still
    // match.
    try {
        renameAutomatically();
    } catch (...) {
        setObjectName(previous);
        throw;
    }
}

TArcaSession *TArcaSession::AutoSessionOf(const QObject *owner)
{
    if (!owner)
        return nullptr;
    for (QObject *component : owner->children())
        if (auto *session = dynamic_cast<TArcaSession *>(component);
            session && session->fAutoSessionName)
            return session;
    return nullptr;
}

void TArcaSession::renameAutomatically()
{
    const QString previous = fSessionName;
    fUpdatingAutoSessionName = true;
    try {
        // Shown numbers start at 1: a component "Session" with number 0 is named "Session_1".
        SetSessionName(QStringLiteral("%1_%2").arg(Name()).arg(fSessionNumber + 1));
    } catch (...) {
        fUpdatingAutoSessionName = false;
        throw;
    }
    fUpdatingAutoSessionName = false;
    try {
        passNameToOwnerComponents();
    } catch (...) {
        // Set directly, because SetSessionName would refuse the change now that the updating flag
        // is down.
        fSessionName = previous;
        throw;
    }
}

// Every dataset and database of the owner takes the new name; when one
// cannot (it is open), those already renamed get their old name back.
void TArcaSession::passNameToOwnerComponents()
{
    if (!parent())
        return;
    std::vector<std::function<void()>> undo;
    const auto rename = [&](auto *component) {
        const QString old = component->SessionName();
        if (old == fSessionName)
            return;
        component->SetSessionName(fSessionName);
        // Recorded only after the rename worked, so the component that failed is not rolled back.
        undo.push_back([component, old] { component->SetSessionName(old); });
    };
    try {
        for (QObject *component : parent()->children()) {
            if (auto *dataSet = dynamic_cast<TArcaDBDataSet *>(component))
                rename(dataSet);
            else if (auto *database = dynamic_cast<TArcaDatabase *>(component))
                rename(database);
        }
    } catch (...) {
        for (auto step = undo.rbegin(); step != undo.rend(); ++step)
            (*step)();
        throw;
    }
}

void TArcaSession::SetAutoSessionName(bool value)
{
    if (value == fAutoSessionName)
        return;
    // Only the number is given back; the session keeps the name it has.
    if (!value) {
        GetEngineInstance()->GiveBackSessionNumber(fSessionNumber);
        fAutoSessionName = false;
        return;
    }
    checkInactive();
    // Any other session of the same owner rules this out, whether it is open or not.
    if (parent())
        for (QObject *component : parent()->children())
            if (component != this && dynamic_cast<TArcaSession *>(component))
                raiseComponentError(
                    QStringLiteral("The active auto-session can be the only active session"));
    const int previousNumber = fSessionNumber;
    fSessionNumber = GetEngineInstance()->TakeSessionNumber();
    fAutoSessionName = true;
    try {
        renameAutomatically();
    } catch (...) {
        // Returns the number taken above, so that a failed rename does not use one up.
        GetEngineInstance()->GiveBackSessionNumber(fSessionNumber);
        fSessionNumber = previousNumber;
        fAutoSessionName = false;
        throw;
    }
}

void TArcaSession::SetSessionType(TSessionType type)
{
    if (type == fSessionType)
        return;
    checkInactive();
    fSessionType = type;
}

// ---- Settings applied live

void TArcaSession::SetForceBufferFlush(bool value)
{
    // The field keeps the value for the next opening, and an open handle gets it now. The setters
    // below follow the same pattern.
    fForceBufferFlush = value;
    if (fHandle)
        fHandle->SetForceBufferFlush(value);
}

void TArcaSession::SetStrictChangeDetection(bool value)
{
    fStrictChangeDetection = value;
    if (fHandle)
        fHandle->SetStrictChangeDetection(value);
}

void TArcaSession::SetLockRetryCount(uint8_t value)
{
    fLockRetryCount = value;
    if (fHandle)
        fHandle->SetLockRetries(value);
}

void TArcaSession::SetLockWaitTime(uint16_t value)
{
    fLockWaitTime = value;
    if (fHandle)
        fHandle->SetLockWait(value);
}

void TArcaSession::SetLockProtocol(storage::TLockProtocol value)
{
    fLockProtocol = value;
    if (fHandle)
        fHandle->SetLockProtocol(value);
}

void TArcaSession::SetPrivateDir(const QString &dir)
{
    fPrivateDir = dir;
    if (fHandle)
        fHandle->SetPrivateDirectory(QFile::encodeName(dir).toStdString());
}

void TArcaSession::SetProgressSteps(uint16_t steps)
{
    // Values above 100 are ignored without an error: 100 is accepted, 101 leaves the old value in
    // place.
    if (steps > 100)
        return;
    fProgressSteps = steps;
    if (fHandle)
        fHandle->SetProgress(steps);
}

// ---- Databases

void TArcaSession::RegisterDatabase(TArcaDatabase *database)
{
    std::lock_guard guard(fDatabaseSection);
    fDatabases.push_back(database);
}

void TArcaSession::UnregisterDatabase(TArcaDatabase *database)
{
    std::lock_guard guard(fDatabaseSection);
    fDatabases.erase(std::remove(fDatabases.begin(), fDatabases.end(), database), fDatabases.end());
}

int TArcaSession::DatabaseCount() const
{
    std::lock_guard guard(fDatabaseSection);
    return int(fDatabases.size());
}

TArcaDatabase *TArcaSession::Databases(int index) const
{
    std::lock_guard guard(fDatabaseSection);
    // An index outside the list gives null instead of an error.
    return index >= 0 && index < int(fDatabases.size()) ? fDatabases[size_t(index)] : nullptr;
}

TArcaDatabase *TArcaSession::FindDatabase(const QString &databaseName) const
{
    std::lock_guard guard(fDatabaseSection);
    for (TArcaDatabase *database : fDatabases) {
        // Databases without a name are passed over, so that a search for an empty name does not
        // find them. Temporary ones are still compared.
        if (database->DatabaseName().isEmpty() && !database->Temporary())
            continue;
        if (database->DatabaseName().compare(databaseName, Qt::CaseInsensitive) == 0)
            return database;
    }
    return nullptr;
}

TArcaDatabase *TArcaSession::OpenDatabase(const QString &databaseName)
{
    SetActive(true);
    TArcaDatabase *database = FindDatabase(databaseName);
    bool created = false;
    if (!database) {
        database = new TArcaDatabase(this, true);
        created = true;
        database->SetDatabaseName(databaseName);
        // In a local session a name that holds a path also serves as the directory of the new
        // temporary database. Names of memory databases are excepted.
        if (fSessionType == stLocal && databaseNameHoldsPath(databaseName) &&
            !isMemoryDatabaseName(databaseName))
            database->SetDirectory(databaseName);
        database->SetKeepConnection(KeepConnections);
    }
    try {
        database->Open();
    } catch (...) {
        // Only a database created by this call is deleted. One that was found belongs to others
        // and stays.
        if (created)
            delete database;
        throw;
    }
    // Counted after the opening succeeded, so a failed call needs no CloseDatabase.
    database->IncUseCount();
    return database;
}

void TArcaSession::CloseDatabase(TArcaDatabase *database)
{
    if (!database || database->UseCount() == 0)
        return;
    database->DecUseCount();
    // Other users or KeepConnection keep the database open. A temporary one can then remain with a
    // count of zero until DropConnections deletes it.
    if (database->UseCount() > 0 || database->KeepConnection())
        return;
    if (database->Temporary()) {
        // A database already in its destructor must not be deleted a second time.
        if (!database->Destroying())
            delete database;
    } else {
        database->Close();
    }
}

void TArcaSession::DropConnections()
{
    std::lock_guard guard(fDatabaseSection);
    // Backwards, so that a deleted entry does not shift those still to be visited.
    for (int i = int(fDatabases.size()) - 1; i >= 0; --i) {
        TArcaDatabase *database = fDatabases[size_t(i)];
        if (database->Temporary() && database->UseCount() == 0)
            delete database;
    }
}

void TArcaSession::GetDatabaseNames(QStringList &list) const
{
    std::lock_guard guard(fDatabaseSection);
    list.clear();
    for (TArcaDatabase *database : fDatabases)
        if (!database->Temporary())
            list << database->DatabaseName();
    list.sort();
}

void TArcaSession::GetTableNames(const QString &databaseName, QStringList &list)
{
    list.clear();
    // Raises the use count, so it is closed again on both ways out. A temporary database made just
    // for this list disappears then, unless connections are kept.
    TArcaDatabase *database = OpenDatabase(databaseName);
    try {
        std::vector<std::string> names;
        database->Handle()->ListTableNames(names, false);
        for (const std::string &name : names)
            list << QFile::decodeName(QByteArray::fromStdString(name));
    } catch (...) {
        CloseDatabase(database);
        throw;
    }
    CloseDatabase(database);
}

// ---- Passwords

void TArcaSession::AddPassword(const QString &password)
{
    // Passwords are held by the storage session alone, not in a field, so they cannot be added
    // before it is open.
    checkActive();
    fHandle->AddPassword(toEngineText(password));
}

void TArcaSession::RemovePassword(const QString &password)
{
    checkActive();
    fHandle->DeletePassword(toEngineText(password));
}

void TArcaSession::RemoveAllPasswords()
{
    checkActive();
    fHandle->DeleteAllPasswords();
}

bool TArcaSession::GetPassword()
{
    // The event has the last word: if it is set, the shared prompt is not asked, and a handler
    // that leaves proceed alone refuses.
    if (OnPassword) {
        bool proceed = false;
        OnPassword(*this, proceed);
        return proceed;
    }
    // A server engine does not show a prompt, so without an event the request is refused.
    if (GetEngineInstance()->EngineType() == etServer)
        return false;
    return passwordPrompt() ? passwordPrompt()(*this) : false;
}
