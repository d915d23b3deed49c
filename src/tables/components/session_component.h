#pragma once
// The session component: the unit in which the engine keeps passwords, lock
// behaviour and open databases, over one storage session while active.
// Sessions belong to the engine instance, which frees those left at its end.
//
// A component's owner is its QObject parent, fixed when the session is made;
// the components of an owner are its direct children. An auto-named session
// must be its owner's only session, and the datasets and databases of its
// owner follow it: they receive its name when it renames itself, and those
// made in (or moved to, with SetOwner) the owner afterwards take it too.

#include "tables/storage/data_session.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

class TArcaDatabase;

enum TSessionType { stLocal, stRemote };

class TArcaSession : public QObject
{
public:
    using NotifyEvent = std::function<void(TArcaSession &)>;
    using PasswordEvent = std::function<void(TArcaSession &, bool &Continue)>;
    // The prompt the program installs on its dialog service: asks the user
    // for a password and adds it with AddPassword; true when one was given.
    using PasswordPrompt = std::function<bool(TArcaSession &)>;
    static void setPasswordPrompt(PasswordPrompt prompt);

    // "This auto-session already exists" when the owner holds an auto-named
    // session.
    explicit TArcaSession(QObject *owner = nullptr);
    ~TArcaSession() override;
    TArcaSession(const TArcaSession &) = delete;
    TArcaSession &operator=(const TArcaSession &) = delete;

    // The component's own name (its object name), after which an auto-named
    // session names itself; rename it here for the session to follow.
    QString Name() const { return objectName(); }
    void SetName(const QString &name);
    // The auto-named session among the owner's components, if any.
    static TArcaSession *AutoSessionOf(const QObject *owner);

    bool Active() const { return fHandle != nullptr; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    // The storage session; activates the session first.
    storage::TDataSession *Handle();
    bool AcquiredHandle() const { return fAcquiredHandle; }
    bool IsDefault() const { return fDefault; }
    void MarkDefault() { fDefault = true; }
    QString EngineVersion() const { return QStringLiteral("4.44 Build 3"); }

    QString SessionName() const { return fSessionName; }
    void SetSessionName(const QString &name);
    bool AutoSessionName() const { return fAutoSessionName; }
    // Turning it on needs an inactive session that is its owner's only one.
    void SetAutoSessionName(bool value);
    int SessionNumber() const { return fSessionNumber; }
    TSessionType SessionType() const { return fSessionType; }
    void SetSessionType(TSessionType type);

    // Settings passed at once to the storage session of an active session.
    bool KeepConnections = true;
    bool ForceBufferFlush() const { return fForceBufferFlush; }
    void SetForceBufferFlush(bool value);
    bool StrictChangeDetection() const { return fStrictChangeDetection; }
    void SetStrictChangeDetection(bool value);
    uint8_t LockRetryCount() const { return fLockRetryCount; }
    void SetLockRetryCount(uint8_t value);
    uint16_t LockWaitTime() const { return fLockWaitTime; }
    void SetLockWaitTime(uint16_t value);
    storage::TLockProtocol LockProtocol() const { return fLockProtocol; }
    void SetLockProtocol(storage::TLockProtocol value);
    QString PrivateDir() const { return fPrivateDir; }
    void SetPrivateDir(const QString &dir);
    uint16_t ProgressSteps() const { return fProgressSteps; }
    void SetProgressSteps(uint16_t steps); // above 100 ignored

    NotifyEvent OnStartup, OnShutdown;
    PasswordEvent OnPassword;

    // ---- Databases
    TArcaDatabase *OpenDatabase(const QString &databaseName);
    void CloseDatabase(TArcaDatabase *database);
    TArcaDatabase *FindDatabase(const QString &databaseName) const;
    void DropConnections();
    void GetDatabaseNames(QStringList &list) const;
    void GetTableNames(const QString &databaseName, QStringList &list);
    int DatabaseCount() const;
    TArcaDatabase *Databases(int index) const;

    // ---- Passwords
    void AddPassword(const QString &password);
    void RemovePassword(const QString &password);
    void RemoveAllPasswords();
    // What the storage session hears when a table needs a password it lacks.
    bool GetPassword();

    // For the database component.
    void RegisterDatabase(TArcaDatabase *database);
    void UnregisterDatabase(TArcaDatabase *database);
    // Wraps a storage session that someone else opened.
    void AttachToHandle(storage::TDataSession *handle);

private:
    void activate();
    void deactivate();
    void checkActive() const;
    void checkInactive() const;
    void applySettings();
    void renameAutomatically();
    void passNameToOwnerComponents();

    storage::TDataSession *fHandle = nullptr;
    bool fAcquiredHandle = false;
    mutable std::recursive_mutex fDatabaseSection;
    std::vector<TArcaDatabase *> fDatabases;
    bool fDefault = false;
    bool fAutoSessionName = false;
    bool fUpdatingAutoSessionName = false;
    QString fSessionName;
    int fSessionNumber = -1;
    QString fPrivateDir;
    uint16_t fProgressSteps = 20;
    bool fForceBufferFlush = false;
    bool fStrictChangeDetection = false;
    uint8_t fLockRetryCount = 15;
    uint16_t fLockWaitTime = 100;
    storage::TLockProtocol fLockProtocol = storage::lpPessimistic;
    TSessionType fSessionType = stLocal;
};
