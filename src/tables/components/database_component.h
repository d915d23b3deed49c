#pragma once
// The database component: a folder of table files, or the in-memory
// database, opened in one session. While connected it holds the storage
// directory through which its tables work, and it runs transactions, backup
// and restore over it.
//
// Names are Linux paths: a name holds a path when it is absolute or has a
// folder part, and keeps its separators; "Memory" in any case (blanks and
// backslashes around it aside) is the in-memory database; any other name
// opens the current directory.

#include "tables/storage/values/date_utils.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace storage
{
class TDataDirectory;
}

class TArcaDBDataSet;
class TArcaSession;

bool databaseNameHoldsPath(const QString &name);
bool isMemoryDatabaseName(const QString &name);

class TArcaDatabase : public QObject
{
public:
    using NotifyEvent = std::function<void(TArcaDatabase &)>;
    using SteppedProgressEvent =
        std::function<void(TArcaDatabase &, const QString &step, int percentDone)>;
    using LogEvent = std::function<void(TArcaDatabase &, const QString &message)>;

    // The session is the owner when the owner is a session, else the
    // owner's auto-named session, else the default one. A temporary
    // database is one a session made for a name it did not know.
    explicit TArcaDatabase(QObject *owner = nullptr, bool temporary = false);
    ~TArcaDatabase() override;
    // Moves the database to another owner; in an owner with an auto-named
    // session it takes that session, which it must be closed for.
    void SetOwner(QObject *owner);
    TArcaDatabase(const TArcaDatabase &) = delete;
    TArcaDatabase &operator=(const TArcaDatabase &) = delete;

    bool Connected() const { return fHandle != nullptr; }
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    storage::TDataDirectory *Handle() const { return fHandle; }
    TArcaSession *Session() const { return fSession; }
    bool Temporary() const { return fTemporary; }
    bool AcquiredHandle() const { return fAcquiredHandle; }
    bool Destroying() const { return fDestroying; }
    bool InTransaction() const;
    QString EngineVersion() const { return QStringLiteral("4.44 Build 3"); }

    QString DatabaseName() const { return fDatabaseName; }
    void SetDatabaseName(const QString &name);
    QString Directory() const { return fDirectory; }
    void SetDirectory(const QString &directory);
    QString SessionName() const { return fSessionName; }
    void SetSessionName(const QString &name);
    bool KeepConnection() const { return fKeepConnection; }
    void SetKeepConnection(bool value);
    bool KeepTablesOpen() const { return fKeepTablesOpen; }
    void SetKeepTablesOpen(bool value);

    // Checks that no other database of the session has the name; an unused
    // temporary one gives it up (it is freed).
    void ValidateName(const QString &name);

    // ---- Use by OpenDatabase and CloseDatabase of the session
    int UseCount() const { return fRefCount; }
    void IncUseCount() { ++fRefCount; }
    void DecUseCount() { --fRefCount; }

    // ---- Datasets attached while connected
    void CloseDataSets();
    int DataSetCount() const { return int(fDataSets.size()); }
    TArcaDBDataSet *DataSets(int index) const { return fDataSets[size_t(index)]; }
    void AddDataSet(TArcaDBDataSet *dataSet);
    void RemoveDataSet(TArcaDBDataSet *dataSet);

    // ---- Transactions: every open table, or only the listed ones.
    void StartTransaction(const QStringList *tables = nullptr);
    void Commit(bool forceFlush = true);
    void Rollback();

    // ---- Backup and restore; the result is the directory's.
    bool Backup(const QString &backupName, const QString &backupDescription, uint8_t compression,
                const QStringList &backupTables);
    bool BackupInfo(const QString &backupName, QString &backupDescription,
                    storage::TDateTime &backupDateTime, QStringList &backupTables);
    bool Restore(const QString &backupName, const QStringList &backupTables);

    NotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
    NotifyEvent OnStartTransaction, OnCommit, OnRollback;
    SteppedProgressEvent OnBackupProgress, OnRestoreProgress;
    LogEvent OnBackupLog, OnRestoreLog;

    // Wraps a directory that someone else opened; the directory frees the
    // wrapper, so it leaves its owner.
    void AttachToHandle(storage::TDataDirectory *handle);
    // The session is going away: the database disconnects and moves to the
    // default session.
    void SessionGone();

private:
    void connectDirectory();
    void disconnectDirectory();
    void checkConnected() const;
    void checkDisconnected() const;
    void bindSession(const QString &name, bool mustExist);
    void moveToSession(TArcaSession *session);
    template <class TRun>
    bool withCallbacks(const SteppedProgressEvent &progress, const LogEvent &log, TRun run);

    bool fKeepConnection = true;
    bool fKeepTablesOpen = false;
    bool fTemporary;
    bool fDestroying = false;
    int fRefCount = 0;
    bool fAcquiredHandle = false;
    storage::TDataDirectory *fHandle = nullptr;
    TArcaSession *fSession = nullptr;
    QString fSessionName;
    QString fDatabaseName;
    QString fDirectory;
    std::vector<TArcaDBDataSet *> fDataSets;
    // The events of the backup or restore under way.
    const SteppedProgressEvent *fProgress = nullptr;
    const LogEvent *fLog = nullptr;
};
