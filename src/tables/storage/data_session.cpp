/*
 * Keeps the directories and passwords that the tables of one session share. OpenDataDirectory
 * hands out one counted object per match, and CloseDataDirectory frees it when its last user
 * leaves. Passwords move between an active list, which the lookups search, and a stack of
 * withdrawn ones that stays alive until the session ends. The password callback is saved when
 * SetInsideEngine turns the flag on and put back when it turns off, so changes made in between do
 * not outlast the call.
 */
#include "tables/storage/data_session.h"

#include <algorithm>

#include "tables/storage/data_directory.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/os_wrappers.h"
#include "tables/storage/values/string_utils.h"
#include "tables/storage/crypto/table_password.h"

namespace storage
{

TDataSession::TDataSession(TDataEngine &Owner)
    : FDataEngine(Owner), FDataDirectories(MaxDataDirectories, false),
      // Temporary tables are private to the user, as the per-user temporary
      // folder of Windows made them.
      FPrivateDirectory(AddTrailingBackslash(GetTempDirectory()))
{
    // The engine gets these two functions to read and set the flag; setting it goes through
    // SetInsideEngine, so the callback is saved or restored with it.
    Owner.SetInsideEngineMarker(
        [](TDataSession *Session) { return Session->InsideEngine(); },
        [](TDataSession *Session, bool Value) { Session->SetInsideEngine(Value); });
}

TDataSession::~TDataSession()
{
    // A copy of the list, because the last loop removes entries from the handle table while
    // walking.
    const std::vector<TDataDirectory *> Directories = OpenDirectories();
    // With directories A and B the order is A false, B false, A true, B true: each has had its
    // first reset before one has its second.
    for (bool ResetCursors : {false, true})
        for (TDataDirectory *Directory : Directories) {
            try {
                Directory->Reset(ResetCursors);
            } catch (...) {
                // Every directory is freed below whatever its reset did.
            }
        }
    FCallbackSessionObject.reset();
    // The active passwords go to the stack first, so clearing the stack frees both groups.
    DeleteAllPasswords();
    FPasswordStack.clear();
    for (TDataDirectory *Directory : Directories) {
        FDataDirectories.RemoveObject(Directory);
        delete Directory;
    }
}

void TDataEngine::StartDataSession(TDataSession *&Value)
{
    Value = new TDataSession(*this);
    // The engine receives the deleter along with the session, so the caller's pointer is borrowed.
    AddDataSession(Value, [](TDataSession *Session) { delete Session; });
}

// Collects the pointers by walking the handle table from handle 0. The result is a snapshot: later
// opens and closes do not change it, and it owns nothing.
std::vector<TDataDirectory *> TDataSession::OpenDirectories() const
{
    std::vector<TDataDirectory *> Result;
    int32_t Handle = 0;
    THandleObject *Object = nullptr;
    while (FDataDirectories.NextObject(Handle, Object))
        Result.push_back(static_cast<TDataDirectory *>(Object));
    return Result;
}

std::string TDataSession::PrivateDirectory() const
{
    if (!FPrivateDirectory.empty())
        return FPrivateDirectory;
    // The current directory is asked for at each call, so the answer follows a change of it.
    return AddTrailingBackslash(GetCurrentDirectoryText());
}

void TDataSession::SetPrivateDirectory(const std::string &Value)
{
    const std::string Trimmed = TrimText(Value);
    // Blank text is stored as an empty string rather than a path, which makes PrivateDirectory
    // fall back to the current directory.
    FPrivateDirectory = Trimmed.empty() ? std::string() : AddTrailingBackslash(Trimmed);
}

uint16_t TDataSession::ProgressPercent() const
{
    // The integer share of one step in 100: the default 20 gives 5, 30 gives 3, and values above
    // 100 give 0. Zero is answered apart, as it cannot divide.
    return FProgress == 0 ? 100 : static_cast<uint16_t>(100 / FProgress);
}

void TDataSession::SetCallbackSessionObject(void *Value, void (*Deleter)(void *))
{
    // Assigning frees the previous object with its own old deleter before the new one takes over.
    // A null Value is never passed to a deleter.
    FCallbackSessionObject = std::unique_ptr<void, void (*)(void *)>(Value, Deleter);
}

TDataDirectory *TDataSession::OpenDataDirectory(const std::string &DataDirectoryName,
                                                const std::string &DataDirectoryPath,
                                                bool KeepSharedTablesOpen, bool, bool CompareNames)
{
    // Only an in-memory directory may keep an empty path; for others it becomes the current
    // directory, so that both spellings find the same entry.
    const bool Memory = IsMemoryDirectory(DataDirectoryName);
    std::string Path = AddTrailingBackslash(DataDirectoryPath);
    if (Path.empty() && !Memory)
        Path = AddTrailingBackslash(GetCurrentDirectoryText());
    for (TDataDirectory *Directory : OpenDirectories()) {
        if (CompareTextAnsi(TrimText(Directory->Directory()), TrimText(Path)) != 0)
            continue;
        // Without CompareNames the path alone decides, and a directory opened under another name
        // is returned.
        if (CompareNames &&
            CompareTextAnsi(TrimText(Directory->Name()), TrimText(DataDirectoryName)) != 0)
            continue;
        // A directory found open keeps its own keep-open setting; KeepSharedTablesOpen counts only
        // for a new one.
        Directory->IncUseCount();
        return Directory;
    }
    auto Directory = std::make_unique<TDataDirectory>(this, DataDirectoryName, Path);
    // The unique_ptr still owns the directory here, so it is freed if registering throws.
    FDataDirectories.AddObject(Directory.get());
    Directory->IncUseCount();
    Directory->SetKeepTablesOpen(KeepSharedTablesOpen);
    return Directory.release();
}

void TDataSession::CloseDataDirectory(TDataDirectory *ExistingDataDirectory, bool)
{
    // Null, unregistered and already unused directories are ignored, which keeps the count from
    // going below zero.
    if (!ExistingDataDirectory || ExistingDataDirectory->Handle() == 0 ||
        ExistingDataDirectory->UseCount() == 0)
        return;
    ExistingDataDirectory->DecUseCount();
    // A directory in the middle of its own reset must not be deleted under that call; whoever
    // started the reset still holds it.
    if (ExistingDataDirectory->UseCount() > 0 || ExistingDataDirectory->Resetting())
        return;
    // It leaves the table before the reset, so OpenDirectories no longer lists a directory about
    // to go.
    FDataDirectories.RemoveObject(ExistingDataDirectory);
    ExistingDataDirectory->Reset(false);
    delete ExistingDataDirectory;
}

// ---- Passwords

void TDataSession::AddPassword(const std::string &Value)
{
    if (Value.empty() || CheckForPassword(Value))
        return;
    // A withdrawn password returns as the same object instead of a second copy, so one text is
    // never in both lists.
    const auto Stacked = std::find_if(FPasswordStack.begin(), FPasswordStack.end(),
                                      [&](const auto &P) { return P->ComparePassword(Value); });
    if (Stacked != FPasswordStack.end()) {
        FPasswordList.push_back(std::move(*Stacked));
        FPasswordStack.erase(Stacked);
        return;
    }
    auto Password = std::make_unique<TDataPassword>(this, FDataEngine);
    Password->Initialize(Value);
    FPasswordList.push_back(std::move(Password));
}

void TDataSession::DeletePassword(const std::string &Value)
{
    const auto Found = std::find_if(FPasswordList.begin(), FPasswordList.end(),
                                    [&](const auto &P) { return P->ComparePassword(Value); });
    if (Found == FPasswordList.end())
        return;
    // The object moves but keeps its address, so pointers from GetDataPassword stay valid after
    // the withdrawal. The emptied slot is erased afterwards, while the iterator still holds.
    FPasswordStack.push_back(std::move(*Found));
    FPasswordList.erase(Found);
}

void TDataSession::DeleteAllPasswords()
{
    // Taken from the back, so A, B, C arrive on the stack as C, B, A.
    while (!FPasswordList.empty()) {
        FPasswordStack.push_back(std::move(FPasswordList.back()));
        FPasswordList.pop_back();
    }
}

bool TDataSession::CheckForPassword(const std::string &Value) const
{
    return GetDataPassword(Value) != nullptr;
}

TDataPassword *TDataSession::GetDataPassword(const std::string &Value) const
{
    for (const auto &Password : FPasswordList)
        if (Password->ComparePassword(Value))
            return Password.get();
    return nullptr;
}

// Searches active passwords only. TDataTable::VerifyDigest repeats this lookup after each
// successful AskForPassword.
TDataPassword *TDataSession::FindPasswordByDigest(const TMD5Digest &Digest) const
{
    for (const auto &Password : FPasswordList)
        if (Password->CompareDigest(Digest))
            return Password.get();
    return nullptr;
}

void TDataSession::SetPasswordCallback(void *ClientData, pPasswordCallback PasswordCallback)
{
    FPasswordClientData = ClientData;
    FPasswordCallback = PasswordCallback;
}

bool TDataSession::AskForPassword()
{
    // Without a callback the answer is false, which ends the retry loops in TDataTable.
    return FPasswordCallback && FPasswordCallback(FPasswordClientData);
}

// There is room for one saved pair: a second save before a restore overwrites the first. The live
// pair stays in use.
void TDataSession::SavePasswordCallbackData()
{
    FSavePasswordClientData = FPasswordClientData;
    FSavePasswordCallback = FPasswordCallback;
}

void TDataSession::RestorePasswordCallbackData()
{
    FPasswordClientData = FSavePasswordClientData;
    FPasswordCallback = FSavePasswordCallback;
    // The saved pair is emptied, so a second restore in a row would wipe the live callback.
    FSavePasswordClientData = nullptr;
    FSavePasswordCallback = nullptr;
}

void TDataSession::SetInsideEngine(bool Value)
{
    // Repeating a value must do nothing: it would save or restore twice and lose the outer
    // callback.
    if (Value == FInsideEngine)
        return;
    FInsideEngine = Value;
    if (Value)
        SavePasswordCallbackData();
    else
        RestorePasswordCallbackData();
}

void TDataSession::CheckCallbacks(void *NewClientData)
{
    if (FInsideEngine) {
        // Inside the engine the saved pair is the one that comes back later, so the new client
        // data goes there and the live pair is left alone.
        if (FSavePasswordCallback)
            FSavePasswordClientData = NewClientData;
    } else if (FPasswordCallback) {
        FPasswordClientData = NewClientData;
    }
    for (TDataDirectory *Directory : OpenDirectories())
        Directory->CheckCallbacks(NewClientData);
}

} // namespace storage
