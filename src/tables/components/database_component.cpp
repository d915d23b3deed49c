/*
 * Ties one database to a session and, while connected, to the storage directory its tables work
 * through. Opening finds the session by name, checks that the database name is free there and asks
 * that session for a directory. A non-null fHandle is the sign of being open, and the setters for
 * name, directory, session and table keeping refuse a change while it is set. Closing shuts the
 * attached datasets before it lets go of the handle. Transactions, backup and restore run on that
 * handle, with the component's events fired around or during them.
 */
#include "tables/components/database_component.h"

#include "tables/components/arca_table.h"
#include "tables/components/component_errors.h"
#include "tables/components/definitions.h"
#include "tables/components/engine_component.h"
#include "tables/components/session_component.h"
#include "tables/storage/data_directory.h"
#include "tables/storage/data_session.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace
{

// The name without blanks and the backslashes a Windows name had around it.
QString bareName(const QString &name)
{
    QString bare = name.trimmed();
    while (bare.startsWith(QLatin1Char('\\')))
        bare.remove(0, 1);
    while (bare.endsWith(QLatin1Char('\\')))
        bare.chop(1);
    return bare.trimmed();
}

std::string nativeText(const QString &text)
{
    // Names of files, folders and tables travel in the file system's encoding, unlike
    // descriptions, which go through toEngineText.
    return QFile::encodeName(text).toStdString();
}

std::vector<std::string> tableNames(const QStringList &tables)
{
    std::vector<std::string> names;
    for (const QString &table : tables)
        names.push_back(nativeText(table));
    return names;
}

} // namespace

bool databaseNameHoldsPath(const QString &name)
{
    const QString trimmed = name.trimmed();
    // "data/sales" and "/srv" hold a path, "sales" does not; a backslash does not count as a
    // separator here.
    return QDir::isAbsolutePath(trimmed) || trimmed.contains(QLatin1Char('/'));
}

bool isMemoryDatabaseName(const QString &name)
{
    return bareName(name).compare(QLatin1String("Memory"), Qt::CaseInsensitive) == 0;
}

TArcaDatabase::TArcaDatabase(QObject *owner, bool temporary) : QObject(owner), fTemporary(temporary)
{
    fSession = dynamic_cast<TArcaSession *>(owner);
    if (!fSession)
        fSession = TArcaSession::AutoSessionOf(owner);
    if (!fSession)
        fSession = GetDefaultSession();
    // The name is kept beside the pointer because connectDirectory looks the session up again by
    // name.
    fSessionName = fSession->SessionName();
    fSession->RegisterDatabase(this);
}

void TArcaDatabase::SetOwner(QObject *owner)
{
    // The session changes before the parent does, so when an open database refuses the change, its
    // old owner stays in place.
    if (TArcaSession *session = TArcaSession::AutoSessionOf(owner))
        SetSessionName(session->SessionName());
    setParent(owner);
}

TArcaDatabase::~TArcaDatabase()
{
    // Set before Close() so that disconnect handlers and closing datasets already see Destroying()
    // as true.
    fDestroying = true;
    Close();
    if (fSession)
        fSession->UnregisterDatabase(this);
}

void TArcaDatabase::checkConnected() const
{
    if (!Connected())
        raiseComponentError(QStringLiteral("Cannot perform this operation on a closed database"));
}

void TArcaDatabase::checkDisconnected() const
{
    if (Connected())
        raiseComponentError(QStringLiteral("Cannot perform this operation on an open database"));
}

bool TArcaDatabase::InTransaction() const
{
    return fHandle && fHandle->InTransaction();
}

void TArcaDatabase::SetConnected(bool connected)
{
    // Asking for the present state does nothing, so no event fires twice and closing a closed
    // database is harmless.
    if (connected == Connected())
        return;
    if (connected) {
        if (BeforeConnect)
            BeforeConnect(*this);
        connectDirectory();
        if (AfterConnect)
            AfterConnect(*this);
    } else {
        if (BeforeDisconnect)
            BeforeDisconnect(*this);
        disconnectDirectory();
        if (AfterDisconnect)
            AfterDisconnect(*this);
    }
}

void TArcaDatabase::moveToSession(TArcaSession *session)
{
    // The session must not be null, since the database registers with it at once; it is in one
    // session's list at a time.
    if (session == fSession)
        return;
    if (fSession)
        fSession->UnregisterDatabase(this);
    fSession = session;
    fSession->RegisterDatabase(this);
}

void TArcaDatabase::bindSession(const QString &name, bool mustExist)
{
    TArcaSession *session = mustExist ? GetEngineInstance()->GetSessionByName(name)
                                      : GetEngineInstance()->FindSession(name);
    // When no session is found the database stays in its present one, so SetSessionName can store
    // a name whose session does not exist yet.
    if (session)
        moveToSession(session);
}

void TArcaDatabase::connectDirectory()
{
    if (fDatabaseName.isEmpty() && !fTemporary)
        raiseComponentError(QStringLiteral("Database name is missing"));
    // The session is settled before the name check, because ValidateName searches the databases of
    // fSession.
    bindSession(fSessionName, true);
    try {
        ValidateName(fDatabaseName);
    } catch (...) {
        // A name that is already taken is dropped, so the next attempt to open a non-temporary
        // database reports a missing name until a new one is set.
        fDatabaseName.clear();
        throw;
    }
    storage::TDataSession *session = fSession->Handle();
    const QString name = bareName(fDatabaseName);
    const bool memory = isMemoryDatabaseName(name);
    // The in-memory database gets an empty folder whatever fDirectory holds. If opening throws,
    // fHandle stays null and the database still counts as closed.
    fHandle = session->OpenDataDirectory(nativeText(name),
                                         memory ? std::string() : nativeText(fDirectory),
                                         fKeepTablesOpen, false, false);
    fAcquiredHandle = false;
}

void TArcaDatabase::disconnectDirectory()
{
    // The datasets close first, while the handle they work through is still valid.
    CloseDataSets();
    // A handle from AttachToHandle belongs to whoever opened it and is only let go; one opened
    // here is closed through the session, provided that is still active.
    if (fAcquiredHandle)
        fAcquiredHandle = false;
    else if (fSession && fSession->Active())
        fSession->Handle()->CloseDataDirectory(fHandle, false);
    fHandle = nullptr;
    fRefCount = 0;
}

void TArcaDatabase::AttachToHandle(storage::TDataDirectory *handle)
{
    setParent(nullptr);
    fHandle = handle;
    fAcquiredHandle = true;
    // The fields are written directly because the setters would refuse a change now that fHandle
    // makes the database connected.
    fDatabaseName = fromEngineText(handle->Name());
    fDirectory = QFile::decodeName(QByteArray::fromStdString(handle->Directory()));
}

void TArcaDatabase::SessionGone()
{
    Close();
    fSession->UnregisterDatabase(this);
    // Cleared so that moveToSession does not unregister from the old session a second time.
    // Without a default session the database is left with none.
    fSession = nullptr;
    fSessionName.clear();
    if (TArcaSession *main = GetDefaultSession())
        moveToSession(main);
}

void TArcaDatabase::SetDatabaseName(const QString &name)
{
    if (name == fDatabaseName)
        return;
    checkDisconnected();
    // Only a temporary database may carry a path as its name; "data/sales" raises for any other.
    // An empty name is accepted here and refused on connecting.
    if (!name.isEmpty() && databaseNameHoldsPath(name) && !fTemporary)
        raiseComponentError(QStringLiteral("Database name '%1' is not valid").arg(name));
    ValidateName(name);
    fDatabaseName = name;
}

void TArcaDatabase::SetDirectory(const QString &directory)
{
    if (directory == fDirectory)
        return;
    checkDisconnected();
    QString trimmed = directory.trimmed();
    // "/srv/data//" becomes "/srv/data", while the root "/" keeps its only character.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    fDirectory = trimmed;
}

void TArcaDatabase::SetSessionName(const QString &name)
{
    if (name == fSessionName)
        return;
    checkDisconnected();
    const QString previousName = fSessionName;
    TArcaSession *previous = fSession;
    fSessionName = name;
    bindSession(name, false);
    // The new session may already have a database of this name; then both the session name and the
    // session go back to what they were.
    try {
        ValidateName(fDatabaseName);
    } catch (...) {
        fSessionName = previousName;
        if (previous)
            moveToSession(previous);
        throw;
    }
}

void TArcaDatabase::SetKeepConnection(bool value)
{
    fKeepConnection = value;
    // With no counted users the database closes at once; otherwise it stays open here.
    if (!value && fRefCount == 0)
        Close();
}

void TArcaDatabase::SetKeepTablesOpen(bool value)
{
    if (value == fKeepTablesOpen)
        return;
    // The value is handed over only when the directory opens, so a change on an open one would
    // have no effect.
    checkDisconnected();
    fKeepTablesOpen = value;
}

void TArcaDatabase::ValidateName(const QString &name)
{
    if (name.isEmpty() || !fSession)
        return;
    TArcaDatabase *other = fSession->FindDatabase(name);
    if (!other || other == this)
        return;
    // Deleting the unused temporary database also closes it and takes it out of the session's
    // list, so the name is free on return. One still in use keeps its name and the call raises.
    if (other->Temporary() && other->UseCount() == 0) {
        delete other;
        return;
    }
    raiseComponentError(QStringLiteral("Database name '%1' already exists").arg(name));
}

// ---- Datasets

void TArcaDatabase::CloseDataSets()
{
    // Each DatabaseClosing() has to lead to RemoveDataSet, as the loop ends only when the list is
    // empty; the last entry is fetched anew each time because the list shrinks.
    while (!fDataSets.empty())
        fDataSets.back()->DatabaseClosing();
}

void TArcaDatabase::AddDataSet(TArcaDBDataSet *dataSet)
{
    if (std::find(fDataSets.begin(), fDataSets.end(), dataSet) == fDataSets.end())
        fDataSets.push_back(dataSet);
}

void TArcaDatabase::RemoveDataSet(TArcaDBDataSet *dataSet)
{
    fDataSets.erase(std::remove(fDataSets.begin(), fDataSets.end(), dataSet), fDataSets.end());
}

// ---- Transactions

void TArcaDatabase::StartTransaction(const QStringList *tables)
{
    checkConnected();
    if (fHandle->InTransaction())
        raiseComponentError(
            QStringLiteral("Database '%1' already has an active transaction").arg(fDatabaseName));
    // This event fires before the transaction starts, so a handler that throws prevents it;
    // OnCommit and OnRollback fire after the work has succeeded.
    if (OnStartTransaction)
        OnStartTransaction(*this);
    // No list and an empty list give the same call: the directory receives a pointer to an empty
    // vector, not a null one.
    const std::vector<std::string> names =
        tables ? tableNames(*tables) : std::vector<std::string>();
    fHandle->StartTransaction(false, &names);
}

void TArcaDatabase::Commit(bool forceFlush)
{
    checkConnected();
    if (!fHandle->InTransaction())
        raiseComponentError(
            QStringLiteral("Database '%1' has no active transaction").arg(fDatabaseName));
    fHandle->CommitTransaction(forceFlush, true, false);
    if (OnCommit)
        OnCommit(*this);
}

void TArcaDatabase::Rollback()
{
    checkConnected();
    if (!fHandle->InTransaction())
        raiseComponentError(
            QStringLiteral("Database '%1' has no active transaction").arg(fDatabaseName));
    fHandle->RollbackTransaction(false);
    if (OnRollback)
        OnRollback(*this);
}

// ---- Backup and restore

template <class TRun>
bool TArcaDatabase::withCallbacks(const SteppedProgressEvent &progress, const LogEvent &log,
                                  TRun run)
{
    checkConnected();
    // The callbacks below capture nothing and reach the events through these pointers, so both are
    // set before a callback is installed.
    fProgress = &progress;
    fLog = &log;
    if (progress)
        fHandle->SetSteppedProgressCallback(
            this, [](void *client, const std::string &step, uint16_t percent) {
                auto *self = static_cast<TArcaDatabase *>(client);
                (*self->fProgress)(*self, fromEngineText(step), percent);
            });
    if (log)
        fHandle->SetLogCallback(this, [](void *client, const std::string &message) {
            auto *self = static_cast<TArcaDatabase *>(client);
            (*self->fLog)(*self, fromEngineText(message));
        });
    // Runs after success and failure alike, so the directory keeps no callback that would follow a
    // null event pointer.
    auto removeCallbacks = [&] {
        fHandle->SetSteppedProgressCallback(nullptr, nullptr);
        fHandle->SetLogCallback(nullptr, nullptr);
        fProgress = nullptr;
        fLog = nullptr;
    };
    bool result = false;
    try {
        result = run(bool(progress), bool(log));
    } catch (...) {
        removeCallbacks();
        throw;
    }
    removeCallbacks();
    return result;
}

bool TArcaDatabase::Backup(const QString &backupName, const QString &backupDescription,
                           uint8_t compression, const QStringList &backupTables)
{
    return withCallbacks(OnBackupProgress, OnBackupLog, [&](bool sendProgress, bool sendLog) {
        return fHandle->Backup(nativeText(backupName), toEngineText(backupDescription), compression,
                               tableNames(backupTables), sendProgress, sendLog);
    });
}

bool TArcaDatabase::BackupInfo(const QString &backupName, QString &backupDescription,
                               storage::TDateTime &backupDateTime, QStringList &backupTables)
{
    checkConnected();
    std::string description;
    std::vector<std::string> tables;
    const bool result =
        fHandle->BackupInfo(nativeText(backupName), description, backupDateTime, tables);
    // The outputs are filled in whether the result is true or false, and earlier entries of the
    // table list are dropped.
    backupDescription = fromEngineText(description);
    backupTables.clear();
    for (const std::string &table : tables)
        backupTables << QFile::decodeName(QByteArray::fromStdString(table));
    return result;
}

bool TArcaDatabase::Restore(const QString &backupName, const QStringList &backupTables)
{
    return withCallbacks(OnRestoreProgress, OnRestoreLog, [&](bool sendProgress, bool sendLog) {
        return fHandle->Restore(nativeText(backupName), tableNames(backupTables), sendProgress,
                                sendLog);
    });
}
