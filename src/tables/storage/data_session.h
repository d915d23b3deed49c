/*
 * Holds what a session's tables consult while they work: TDataTable asks it for flush and change
 * detection settings and for passwords, through its directory. The settings are plain values that
 * take effect the next time they are read. Directories are counted, so each successful open needs
 * its own close, while passwords and the callback object are owned outright and go with the
 * session.
 */
#pragma once
// TDataSession: the engine side of a session - the settings under which
// its cursors lock and write, the table passwords the user supplied, the
// folder of its temporary tables and the database directories it has open.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/storage/handle_tables.h"
#include "tables/storage/crypto/md5.h"

namespace storage
{

class TDataDirectory;
class TDataEngine;
class TDataPassword;

enum TLockProtocol : uint8_t { lpPessimistic = 0, lpOptimistic = 1 };

// True when the callback has given the session a password to try.
using pPasswordCallback = bool (*)(void *ClientData);

class TDataSession
{
public:
    // The capacity given to the handle table of open directories.
    static constexpr int32_t MaxDataDirectories = 512;

    explicit TDataSession(TDataEngine &Owner);
    // Defined in the source file, where TDataPassword is complete; the lists of unique_ptr could
    // not be destroyed with only the forward declaration above.
    ~TDataSession();
    // The destructor deletes the directories through plain pointers, so a copy would delete them
    // twice.
    TDataSession(const TDataSession &) = delete;
    TDataSession &operator=(const TDataSession &) = delete;

    TDataDirectory *OpenDataDirectory(const std::string &DataDirectoryName,
                                      const std::string &DataDirectoryPath,
                                      bool KeepSharedTablesOpen, bool NoRemoteCall,
                                      bool CompareNames);
    // The last close deletes the directory, after which the caller's pointer is dead. NoRemoteCall
    // is ignored, here and in OpenDataDirectory.
    void CloseDataDirectory(TDataDirectory *ExistingDataDirectory, bool NoRemoteCall);

    // ---- Passwords (texts compared exactly)
    void AddPassword(const std::string &Value);
    // Withdraws the password from the lookups without freeing it; an unknown text is ignored.
    void DeletePassword(const std::string &Value);
    void DeleteAllPasswords();
    bool CheckForPassword(const std::string &Value) const;
    // Returns a borrowed pointer, or null when no active password matches.
    TDataPassword *GetDataPassword(const std::string &Value) const;
    TDataPassword *FindPasswordByDigest(const TMD5Digest &Digest) const;
    void SetPasswordCallback(void *ClientData, pPasswordCallback PasswordCallback);
    bool AskForPassword();
    void SavePasswordCallbackData();
    void RestorePasswordCallbackData();
    // Replaces the client data of a callback that is set, then passes the new value on to the open
    // directories.
    void CheckCallbacks(void *NewClientData);

    // ---- Properties
    TDataEngine &DataEngine() const { return FDataEngine; }
    const std::string &Name() const { return FName; }
    void SetName(const std::string &Value) { FName = Value; }
    THandleObjects &DataDirectories() { return FDataDirectories; }
    // Builds the whole list to answer, so it costs a walk of the handle table.
    bool HasOpenDirectories() const { return !OpenDirectories().empty(); }
    std::string PrivateDirectory() const;
    void SetPrivateDirectory(const std::string &Value);
    uint16_t Progress() const { return FProgress; }
    void SetProgress(uint16_t Value) { FProgress = Value; }
    // Turns Progress into a percentage per step; Progress itself is a number of steps, not a
    // percentage.
    uint16_t ProgressPercent() const;
    bool ForceBufferFlush() const { return FForceBufferFlush; }
    // TDataTable reads this anew at each flush, so a change applies to tables already open.
    void SetForceBufferFlush(bool Value) { FForceBufferFlush = Value; }
    bool StrictChangeDetection() const { return FStrictChangeDetection; }
    void SetStrictChangeDetection(bool Value) { FStrictChangeDetection = Value; }
    uint8_t LockRetries() const { return FLockRetries; }
    void SetLockRetries(uint8_t Value) { FLockRetries = Value; }
    uint16_t LockWait() const { return FLockWait; }
    void SetLockWait(uint16_t Value) { FLockWait = Value; }
    TLockProtocol LockProtocol() const { return FLockProtocol; }
    void SetLockProtocol(TLockProtocol Value) { FLockProtocol = Value; }
    bool InsideEngine() const { return FInsideEngine; }
    void SetInsideEngine(bool Value);
    // Null until an object is set; the pointer dies when another replaces it.
    void *CallbackSessionObject() const { return FCallbackSessionObject.get(); }
    // The session owns the object and frees it with the deleter given.
    void SetCallbackSessionObject(void *Value, void (*Deleter)(void *));
    int32_t SessionLastAutoInc() const { return FSessionLastAutoInc; }
    void SetSessionLastAutoInc(int32_t Value) { FSessionLastAutoInc = Value; }
    const std::vector<std::unique_ptr<TDataPassword>> &PasswordList() const
    {
        return FPasswordList;
    }
    // Counts the withdrawn passwords, not the active ones.
    size_t PasswordStackSize() const { return FPasswordStack.size(); }

private:
    std::vector<TDataDirectory *> OpenDirectories() const;

    // A reference, so the engine must outlive the session.
    TDataEngine &FDataEngine;
    std::string FName;
    THandleObjects FDataDirectories;
    // Empty stands for the current directory.
    std::string FPrivateDirectory;
    uint16_t FProgress = 20;
    std::vector<std::unique_ptr<TDataPassword>> FPasswordList;
    // Withdrawn passwords, kept so that AddPassword can bring the same object back.
    std::vector<std::unique_ptr<TDataPassword>> FPasswordStack;
    bool FForceBufferFlush = false;
    bool FStrictChangeDetection = false;
    uint8_t FLockRetries = 15;
    uint16_t FLockWait = 100;
    TLockProtocol FLockProtocol = lpPessimistic;
    bool FInsideEngine = false;
    void *FPasswordClientData = nullptr;
    pPasswordCallback FPasswordCallback = nullptr;
    // Filled only between entering and leaving the engine; null otherwise.
    void *FSavePasswordClientData = nullptr;
    pPasswordCallback FSavePasswordCallback = nullptr;
    // The null deleter is harmless while the pointer is null, since unique_ptr then never calls
    // it.
    std::unique_ptr<void, void (*)(void *)> FCallbackSessionObject{nullptr, nullptr};
    int32_t FSessionLastAutoInc = 0;
};

} // namespace storage
