#include "tables/storage/data_table.h"

#include <algorithm>

#include "tables/storage/data_directory.h"
#include "tables/storage/data_session.h"
#include "tables/storage/disk_names.h"
#include "tables/storage/engine.h"
#include "tables/storage/exclusive_files.h"
#include "tables/storage/file_operations.h"
#include "tables/storage/os_wrappers.h"
#include "tables/storage/values/string_utils.h"
#include "tables/storage/table_swap.h"

namespace storage
{

TDataTable::TDataTable(TDataDirectory *Owner)
    : FDataDirectory(Owner), FDataFile(GetDataEngine(), this), FIndexFile(GetDataEngine(), this),
      FBlobFile(GetDataEngine(), this), FJournal(GetDataEngine()),
      FDataPassword(Owner->DataSession(), GetDataEngine())
{
    FRecordLocks.SetBitCount(InitialRecordLockBits);
    FTransactionRecordLocks.SetBitCount(InitialRecordLockBits);
    FSemaphoreLocks.SetBitCount(static_cast<int32_t>(GetDataEngine().SemaphoreLockRange()));
}

TDataTable::~TDataTable()
{
    // Whatever users remain, the locks go with the object: the lock file and
    // the data file may be shared with other sessions that stay.
    try {
        RollbackTransaction();
    } catch (...) {
        // Closing below must still run.
    }
    FUseCount = 0;
    try {
        CloseTable(true, true);
    } catch (...) {
        // The files close with their objects below in any case.
    }
}

TDataSession *TDataTable::DataSession() const
{
    return FDataDirectory->DataSession();
}

std::string TDataTable::DatabaseName() const
{
    return ProperDataDirectoryName();
}

std::string TDataTable::ProperDataDirectoryName() const
{
    return FDataDirectory->ProperDataDirectoryName();
}

void TDataTable::RaiseError(uint16_t ErrorCode) const
{
    GetDataEngine().RaiseError(ErrorCode, {}, {}, ProperDataDirectoryName(), ProperTableName());
}

bool TDataTable::StrictChangeDetection() const
{
    return DataSession()->StrictChangeDetection();
}

bool TDataTable::ForceBufferFlush() const
{
    return DataSession()->ForceBufferFlush();
}

const TDataPassword *TDataTable::Password() const
{
    return FDataPassword.HasCipher() ? &FDataPassword : nullptr;
}

void TDataTable::DecUseCount()
{
    if (FUseCount > 0)
        --FUseCount;
}

void TDataTable::DecClientUseCount()
{
    if (FClientUseCount > 0)
        --FClientUseCount;
}

// ---- Files

std::string TDataTable::LockEntryName() const
{
    // Every spelling of one table's name must select the same lock bytes,
    // in every process: " clienti ", "CLIENTI.dat" and "Clienti" are one
    // entry (the entries compare without regard to case).
    std::string Name = TrimText(FTableName);
    const size_t Slash = Name.find_last_of("/\\");
    if (Slash != std::string::npos)
        Name = Name.substr(Slash + 1);
    return RemoveFileExt(Name, GetDataEngine().DataExtension);
}

std::vector<TDataTable::TFileRole> TDataTable::FileRoles()
{
    const TDataEngine &Engine = GetDataEngine();
    return {
        {&FDataFile, &Engine.DataExtension, &Engine.DataTempExtension, &Engine.DataBackupExtension},
        {&FIndexFile, &Engine.IndexExtension, &Engine.IndexTempExtension,
         &Engine.IndexBackupExtension},
        {&FBlobFile, &Engine.BlobExtension, &Engine.BlobTempExtension,
         &Engine.BlobBackupExtension}};
}

void TDataTable::AssignTableParams(bool UseTemporaryFlag, bool IsResultSet)
{
    const TDataEngine &Engine = GetDataEngine();
    const bool TemporaryNames = UseTemporaryFlag && FTemporary;
    for (const TFileRole &Role : FileRoles()) {
        Role.File->SetFileName(
            FDataDirectory->Directory() +
            ForceFileExt(FTableName, Engine.DataExtension,
                         TemporaryNames ? *Role.TempExtension : *Role.Extension));
        Role.File->SetExclusive(FExclusive);
        Role.File->SetReadOnly(FReadOnly);
        Role.File->SetInMemory(FDataDirectory->InMemory());
        Role.File->SetTemporary(UseTemporaryFlag && FTemporary);
    }
    FIndexFile.SetBufferAll(IsResultSet && !FDataDirectory->InMemory());
}

void TDataTable::SetDefaultIndexDefinitions(TIndexFile &IndexFile)
{
    IndexFile.SetIndexDefinition(0, TIndexFile::AutomaticPrimaryIndex());
    TIndexDefinition Text;
    Text.IndexName = TextIndexName;
    Text.KeySize = 68;
    Text.KeyCompressionType = 3;
    Text.NoKeyStatistics = true;
    IndexFile.SetIndexDefinition(TextIndexSlot, Text);
}

void TDataTable::OpenBlobFile(TDamageMode Damage)
{
    FBlobFileMissing = false;
    FBlobFile.SetDamageMode(Damage);
    // Only a file that is gone, or too short to hold its header, is made
    // anew: one that holds blocks keeps them for the repair to check.
    if (Damage != TDamageMode::Refuse && !FBlobFile.InMemory() &&
        FileNameSize(FBlobFile.FileName()) < TBlobHeader::Size) {
        FBlobFileMissing = true;
        if (Damage == TDamageMode::Report) {
            FBlobFile.TakeNoFile();
            return;
        }
        FBlobFile.CreateFile();
        FBlobFile.WriteHeader(true);
        FBlobFile.CloseFile();
    }
    FBlobFile.OpenFile();
}

void TDataTable::OpenFiles(TDamageMode Damage)
{
    FDataFile.OpenFile();
    FIndexFile.SetDamageMode(Damage);
    try {
        FIndexFile.OpenFile();
    } catch (const EArcaEngineError &E) {
        if (E.ErrorCode() != ARCA_OSENOENT && E.ErrorCode() != ARCA_READERR)
            throw;
        // The indexes can be rebuilt from the records: the cursor that
        // opens the table does so when it sees the flag.
        FMissingIndex = true;
        if (FIndexFile.IsOpen())
            FIndexFile.CloseFile();
        FIndexFile.CreateFile();
        SetDefaultIndexDefinitions(FIndexFile);
        FIndexFile.WriteHeader(true);
        FIndexFile.WriteIndexDefinitions(true);
        FIndexFile.CloseFile();
        FIndexFile.OpenFile();
    }
    if (HasBlobs())
        OpenBlobFile(Damage);
    FReadOnly = FReadOnly || FDataFile.ReadOnly() || FIndexFile.ReadOnly() ||
                (HasBlobs() && FBlobFile.ReadOnly());
    FMarkedReadOnly = FDataFile.MarkedReadOnly() || FIndexFile.MarkedReadOnly() ||
                      (HasBlobs() && FBlobFile.MarkedReadOnly());
    if (FMarkedReadOnly)
        FReadOnly = true;
}

void TDataTable::OpenTable(bool SystemOpen, bool DoHeaderChecks, TDamageMode Damage)
{
    if (!SystemOpen)
        IncUseCount();
    if (FIsOpen)
        return;
    try {
        FMissingIndex = false;
        FIsOpen = true;
        AssignTableParams(true, false);
        // A writer elsewhere may be rewriting the headers and definitions
        // that opening reads: the whole open runs under the table's read
        // lock, or a half-written header reads as damage.
        TDataTableLocks *Locks =
            FExclusive ? nullptr : FDataDirectory->Locks().AddDataTable(LockEntryName());
        if (Locks)
            Locks->ReadLock(this);
        try {
            // An optimize that died while its files changed places left
            // them for the next writer to settle.
            if (!FReadOnly && !FDataDirectory->InMemory())
                FinishLeftSwap(GetDataEngine(),
                               {FDataDirectory->Directory(), LockEntryName(), false});
            // A writer that died half way left its journal: no writer can
            // be at work while the read lock is held.
            RollBackLeftJournalOrRefuse();
            // A table that cannot be written can only have its damage
            // reported.
            OpenFiles(FReadOnly && Damage == TDamageMode::Mend ? TDamageMode::Report : Damage);
            ReadHeaders();
            if (DoHeaderChecks)
                CheckHeaders();
        } catch (...) {
            if (Locks)
                Locks->ReadUnlock(this);
            throw;
        }
        if (Locks)
            Locks->ReadUnlock(this);
        FDataTableLocks = FMarkedReadOnly ? nullptr : Locks;
        FJournalWrites = JournalsWrites();
    } catch (...) {
        FIsOpen = true;
        CloseTable(true, SystemOpen);
        // The files are closed even while other users still count.
        for (const TFileRole &Role : FileRoles())
            if (Role.File->IsOpen())
                Role.File->CloseFile();
        FIsOpen = false;
        FMissingIndex = false;
        FWrittenTo = false;
        throw;
    }
}

void TDataTable::CloseTable(bool FreeIfTemporary, bool SystemOpen)
{
    if (!FIsOpen)
        return;
    if (!SystemOpen)
        DecUseCount();
    if (FInTransaction || FUseCount > 0)
        return;
    try {
        RollbackTransaction();
    } catch (const EArcaEngineError &) {
        // A failed rollback must not keep the table from closing.
    }
    if (FExclusive && !FReadOnly) {
        if (FreeIfTemporary && FTemporary)
            FreeBuffers(true, false, false);
        else
            FlushBuffers(true, false, false, false, false);
    }
    // What was written since the last whole flush is kept, unless a write
    // of it failed.
    if (FWriteFailed)
        UndoFailedChange();
    else if (!FReadOnly)
        FinishJournal(ForceBufferFlush());
    UnlockAll(false);
    UnlockAllSemaphores();
    if (FDataTableLocks && !FTableLock)
        FDataTableLocks->ReadUnlockAll();
    WriteUnlockTable();
    if (FDataDirectory->KeepTablesOpen() && !SystemOpen && !FExclusive)
        return;
    if (FIndexFile.IsOpen())
        FIndexFile.CloseFile();
    if (FBlobFile.IsOpen())
        FBlobFile.CloseFile();
    if (FDataFile.IsOpen())
        FDataFile.CloseFile();
    // Another process may be using the empty journal of a shared table.
    FJournal.Close(FExclusive);
    FMissingIndex = false;
    FWrittenTo = false;
    FJournalWrites = false;
    FIsOpen = false;
}

void TDataTable::CreateTable(int32_t NewLocaleID, uint16_t NewUserMajorVersion,
                             uint16_t NewUserMinorVersion, bool NewEncrypted,
                             const std::string &NewPassword, const std::string &NewDescription,
                             int32_t NewIndexPageSize, int32_t NewBlobBlockSize,
                             int32_t NewLastAutoIncID, uint16_t NumberOfFields,
                             const TFieldDefinition *FieldDefinitions, uint8_t NumberOfIndexes,
                             const TIndexDefinition *IndexDefinitions, bool UseTemporaryFlag,
                             bool IsResultSet)
{
    IncUseCount();
    FIsOpen = true;
    AssignTableParams(UseTemporaryFlag, IsResultSet);
    std::vector<TEngineFile *> Created;
    const auto Create = [&](TBufferedFile &File) {
        // A temporary name is taken only when nobody holds it yet, never
        // through a link left in its place.
        if (FTemporary && !File.InMemory()) {
            if (!ReserveNewDiskFile(File.FileName())) {
                GetDataEngine().OSError();
                RaiseError(ARCA_OSEACCES);
            }
            Created.push_back(&File);
        }
        File.CreateFile();
        if (Created.empty() || Created.back() != &File)
            Created.push_back(&File);
    };
    try {
        // A journal left under this name belongs to a table that is gone.
        if (!FDataDirectory->InMemory())
            DeleteLeftJournal();
        Create(FDataFile);
        TMD5Digest Digest{};
        if (NewEncrypted) {
            DataSession()->AddPassword(NewPassword);
            Digest = GetDigestForPassword(NewPassword);
        }
        FDataFile.UpdateHeader(NewLocaleID, NewUserMajorVersion,
                               NewLastAutoIncID == -1 ? 0 : NewLastAutoIncID, NewBlobBlockSize,
                               NewIndexPageSize, NewDescription, Digest, NewEncrypted,
                               NewUserMinorVersion);
        FDataFile.SetFieldDefinitions(NumberOfFields, FieldDefinitions);
        FDataFile.WriteHeader(true);
        FDataFile.WriteFieldDefinitions();
        FDataFile.InitializeBuffers();

        Create(FIndexFile);
        FIndexFile.AddPrimaryIndex(IndexDefinitions[0]);
        for (int i = 1; i <= NumberOfIndexes && i <= MaxSecondaryIndexes; ++i)
            FIndexFile.AddSecondaryIndex(IndexDefinitions[i]);
        FIndexFile.SetIndexDefinition(TextIndexSlot, IndexDefinitions[TextIndexSlot]);
        FIndexFile.WriteHeader(true);
        FIndexFile.WriteIndexDefinitions(true);
        FIndexFile.InitializeBuffers();

        if (HasBlobs()) {
            Create(FBlobFile);
            FBlobFile.WriteHeader(true);
            FBlobFile.InitializeBuffers();
        }
        FJournalWrites = JournalsWrites();
    } catch (...) {
        // Only what this call made goes: a name that was taken by someone
        // else is never deleted.
        for (TEngineFile *File : Created) {
            try {
                if (File->IsOpen())
                    File->CloseFile();
                if (File->Exists())
                    File->DeleteFile();
            } catch (const EArcaEngineError &) {
                // The first failure is the one to report.
            }
        }
        DecUseCount();
        FIsOpen = false;
        FWrittenTo = false;
        throw;
    }
}

void TDataTable::DeleteTable()
{
    AssignTableParams(true, false);
    FDataFile.DeleteFile();
    FIndexFile.DeleteFile();
    if (FBlobFile.Exists())
        FBlobFile.DeleteFile();
    if (!FDataDirectory->InMemory())
        DeleteLeftJournal();
}

void TDataTable::RenameTable(TDataDirectory *NewDataDirectory, const std::string &NewTableName)
{
    AssignTableParams(true, false);
    const TDataEngine &Engine = GetDataEngine();
    std::string Bare = NewTableName;
    const size_t Slash = Bare.find_last_of("/\\");
    if (Slash != std::string::npos)
        Bare = Bare.substr(Slash + 1);
    Bare = RemoveFileExt(Bare, Engine.DataExtension);
    // A journal left by a writer that died belongs to the old name: the
    // files are made whole before they leave it (the caller holds the
    // table's exclusive lock).
    if (!FDataDirectory->InMemory()) {
        RollBackLeftJournal();
        DeleteLeftJournal();
    }
    TFileOperations Operations(GetDataEngine());
    for (const TFileRole &Role : FileRoles()) {
        if (!Role.File->Exists())
            continue;
        Role.File->RenameFile(NewDataDirectory->Directory() + Bare + *Role.Extension);
    }
}

void TDataTable::EmptyTable()
{
    ClearHeaders();
    FreeBuffers(true, false, false);
}

void TDataTable::EmptyIndex()
{
    FIndexFile.ClearHeader();
    FIndexFile.FreeBuffers();
}

void TDataTable::InternalBackupIndex(TDataDirectory *TempDataDirectory)
{
    FlushBuffers(false, false, false, false, false);
    FIndexFile.CopyToFile(TempDataDirectory->Directory() +
                              ForceFileExt(FTableName, GetDataEngine().DataExtension,
                                           GetDataEngine().IndexBackupExtension),
                          0, 0, nullptr, nullptr);
}

void TDataTable::InternalRestoreIndex(TDataDirectory *TempDataDirectory, bool RemoveOnly,
                                      bool RemoveBackup)
{
    const TDataEngine &Engine = GetDataEngine();
    const std::string BackupName =
        ForceFileExt(FTableName, Engine.DataExtension, Engine.IndexBackupExtension);
    const std::string TempCopy = TempDataDirectory->Directory() + BackupName;
    if (!RemoveOnly)
        FIndexFile.CopyFromFile(TempCopy, nullptr, 0, nullptr);
    TFileOperations Operations(GetDataEngine());
    const bool TempInMemory = TempDataDirectory->InMemory();
    if (RemoveBackup) {
        if (Operations.FileExists(TempCopy, TempInMemory, false))
            Operations.DeleteFile(TempCopy, TempInMemory);
    } else if (TempDataDirectory != FDataDirectory) {
        TEngineFile Copy(GetDataEngine());
        Copy.SetFileName(TempCopy);
        Copy.SetInMemory(TempInMemory);
        Copy.OpenFile();
        try {
            Copy.CopyToFile(FDataDirectory->Directory() + BackupName, 0, 0, nullptr, nullptr);
        } catch (...) {
            Copy.CloseFile();
            throw;
        }
        Copy.CloseFile();
        Copy.DeleteFile();
    }
}

// ---- Buffers

bool TDataTable::FlushFile(TBufferedFile &File, bool ForceHeader, bool ForceOSFlush,
                           bool AdjustBuffers, bool (*WriteDefinitions)(TBufferedFile &))
{
    const int32_t Stamp = File.LastUpdateStamp();
    bool Wrote = File.FlushBuffers();
    Wrote = File.WriteHeader(Wrote || ForceHeader) || Wrote;
    if (WriteDefinitions)
        Wrote = WriteDefinitions(File) || Wrote;
    if (Wrote && (ForceOSFlush || ForceBufferFlush()))
        File.Flush();
    if (AdjustBuffers)
        File.AdjustBuffers();
    return Stamp != File.LastUpdateStamp();
}

void TDataTable::FlushBuffers(bool AdjustBuffers, bool ForceDataHeader, bool ForceIndexHeader,
                              bool ForceBlobHeader, bool ForceOSFlush)
{
    if (FReadOnly)
        return;
    if (FInTransaction) {
        UpdateHeaderStamps(ForceDataHeader, ForceIndexHeader, ForceBlobHeader);
        return;
    }
    const bool Sync = ForceOSFlush || ForceBufferFlush();
    // A write of this change failed before (a full disk): the change is
    // undone rather than finished.
    if (FWriteFailed) {
        UndoFailedChange();
        RaiseError(ARCA_WRITEERR);
    }
    try {
        WriteAllBuffers(AdjustBuffers, ForceDataHeader, ForceIndexHeader, ForceBlobHeader,
                        ForceOSFlush);
        FinishJournal(Sync);
    } catch (...) {
        // A flush that failed half way leaves the table as it was before
        // the change.
        if (FJournalWrites)
            UndoFailedChange();
        throw;
    }
}

void TDataTable::WriteAllBuffers(bool AdjustBuffers, bool ForceDataHeader, bool ForceIndexHeader,
                                 bool ForceBlobHeader, bool ForceOSFlush)
{
    ProtectQueuedWrites(ForceOSFlush || ForceBufferFlush());
    bool DataHeaderWritten = false;
    if (FDataFile.IsOpen())
        DataHeaderWritten = FlushFile(
            FDataFile, ForceDataHeader, ForceOSFlush, AdjustBuffers,
            [](TBufferedFile &F) { return static_cast<TDataFile &>(F).WriteFieldDefinitions(); });
    bool OtherHeaderWritten = false;
    if (FIndexFile.IsOpen())
        OtherHeaderWritten = FlushFile(
            FIndexFile, ForceIndexHeader, ForceOSFlush, AdjustBuffers, [](TBufferedFile &F) {
                return static_cast<TIndexFile &>(F).WriteIndexDefinitions(false);
            });
    if (HasBlobs() && FBlobFile.IsOpen())
        OtherHeaderWritten =
            FlushFile(FBlobFile, ForceBlobHeader, ForceOSFlush, AdjustBuffers, nullptr) ||
            OtherHeaderWritten;
    // Other processes compare only the data header's stamp: whenever another
    // header moved, the data header moves with it.
    if (FDataFile.IsOpen() && OtherHeaderWritten && !DataHeaderWritten) {
        FDataFile.WriteHeader(true);
        if (ForceOSFlush || ForceBufferFlush())
            FDataFile.Flush();
    }
}

// ---- Rollback journal

std::string TDataTable::JournalName() const
{
    return FDataDirectory->Directory() +
           ForceFileExt(FTableName, GetDataEngine().DataExtension, TRollbackJournal::Extension);
}

void TDataTable::NameJournal()
{
    // The name is built once for the journal's open file; a table that
    // changes its name closes its journal first.
    if (!FJournal.FileOpen())
        FJournal.SetFileName(JournalName());
}

bool TDataTable::JournalsWrites() const
{
    return !FDataDirectory->InMemory() && !FTemporary && !FReadOnly;
}

int TDataTable::JournalPart(const TBufferedFile &File) const
{
    if (&File == &FDataFile)
        return 0;
    return &File == &FIndexFile ? 1 : 2;
}

void TDataTable::BeforeWrite(TBufferedFile &File, int64_t Position, int64_t Size)
{
    if (!FJournalWrites)
        return;
    if (FWriteFailed)
        RaiseError(ARCA_WRITEERR);
    const bool Begins = !FJournal.Active();
    NameJournal();
    try {
        FJournal.Protect(JournalPart(File), File, Position, Size);
        if (Begins)
            ProtectStoredStamp();
        FJournal.Settle(ForceBufferFlush());
        if (Begins)
            AnnounceChange();
    } catch (...) {
        FWriteFailed = true;
        throw;
    }
}

void TDataTable::WriteFailed()
{
    if (FJournalWrites)
        FWriteFailed = true;
}

void TDataTable::UndoFailedChange()
{
    FWriteFailed = false;
    try {
        FJournal.Abandon();
        if (RollBackLeftJournal())
            FDataFile.ForgetOpenChange();
        else
            FDataFile.SettleStoredStamp();
    } catch (...) {
        // The journal stays for the next opener, and the next lock.
        FJournalMayBeLeft = true;
    }
    // The cache holds the rest of the change, which could not be written.
    FreeBuffers(false, true, false);
}

void TDataTable::ProtectQueuedWrites(bool Sync)
{
    if (!FJournalWrites)
        return;
    const bool Begins = !FJournal.Active();
    std::vector<TBufferedFile *> Files{&FDataFile, &FIndexFile};
    if (HasBlobs())
        Files.push_back(&FBlobFile);
    bool Queued = false;
    for (TBufferedFile *File : Files) {
        if (!File->IsOpen())
            continue;
        const std::vector<int32_t> Blocks = File->QueuedBlocks();
        if (Blocks.empty())
            continue;
        NameJournal();
        Queued = true;
        const int64_t Size = File->IOBlockSize();
        for (size_t First = 0; First < Blocks.size();) {
            size_t Count = 1;
            while (First + Count < Blocks.size() &&
                   Blocks[First + Count] == Blocks[First + Count - 1] + 1)
                ++Count;
            FJournal.Protect(JournalPart(*File), *File,
                             File->HeaderSize() + (Blocks[First] - 1) * Size,
                             static_cast<int64_t>(Count) * Size);
            First += Count;
        }
    }
    // The header records move with any block; definitions that change are
    // saved when they are written.
    if (Queued)
        for (TBufferedFile *File : Files)
            if (File->IsOpen())
                FJournal.Protect(JournalPart(*File), *File, 0, File->HeaderRecordSize());
    FJournal.Settle(Sync);
    if (Queued && Begins)
        AnnounceChange();
}

void TDataTable::ProtectStoredStamp()
{
    if (!FExclusive && FDataFile.IsOpen())
        FJournal.Protect(JournalPart(FDataFile), FDataFile, 0, 4);
}

void TDataTable::AnnounceChange()
{
    // Other processes look for a journal left behind only when the data
    // header's stamp moved since their last look: it moves on disk before
    // any other byte of a change is written, so a writer that dies half
    // way always leaves it moved. Nobody else reads an exclusive table.
    if (!FExclusive && FDataFile.IsOpen())
        FDataFile.AdvanceStoredStamp();
}

void TDataTable::FinishJournal(bool Sync)
{
    if (!FJournal.Active())
        return;
    // With a flush to the disk itself, the files are there before the
    // journal that could undo them goes.
    if (Sync) {
        FDataFile.Flush();
        FIndexFile.Flush();
        if (HasBlobs() && FBlobFile.IsOpen())
            FBlobFile.Flush();
    }
    FJournal.Finish(Sync);
    FDataFile.SettleStoredStamp();
}

bool TDataTable::RollBackLeftJournal()
{
    if (FDataDirectory->InMemory() || FJournal.Active())
        return false;
    // Asked at every lock that finds the stamp moved: one read of the
    // journal's head, through the file kept open.
    NameJournal();
    if (!FJournal.HoldsChange())
        return false;
    return FJournal.RollBack({FDataFile.FileName(), FIndexFile.FileName(), FBlobFile.FileName()},
                             true);
}

void TDataTable::RollBackLeftJournalOrRefuse()
{
    // No opener may read the pages a writer that died half way left, one
    // that only reads included. A session or folder that only reads does
    // not make the files unwritable: the journal is played back whenever
    // they can be written, and the table is refused while they cannot.
    try {
        RollBackLeftJournal();
    } catch (const EArcaEngineError &) {
        RaiseError(ARCA_NEEDSRECOVERY);
    }
}

void TDataTable::DeleteLeftJournal()
{
    FJournal.Close(false);
    TEngineFile Journal(GetDataEngine());
    Journal.SetFileName(JournalName());
    if (Journal.Exists())
        Journal.DeleteFile();
}

void TDataTable::UpdateHeaderStamps(bool UpdateDataHeader, bool UpdateIndexHeader,
                                    bool UpdateBlobHeader)
{
    if (UpdateDataHeader && FDataFile.IsOpen())
        FDataFile.UpdateHeaderStamp();
    if (UpdateIndexHeader && FIndexFile.IsOpen())
        FIndexFile.UpdateHeaderStamp();
    if (UpdateBlobHeader && HasBlobs() && FBlobFile.IsOpen())
        FBlobFile.UpdateHeaderStamp();
}

void TDataTable::FreeBuffers(bool AdjustBuffers, bool ReadHeaders, bool ReadIndexes)
{
    const auto Free = [&](TBufferedFile &File) {
        File.FreeBuffers();
        if (AdjustBuffers)
            File.AdjustBuffers();
        if (ReadHeaders)
            File.ReadHeader();
    };
    if (FDataFile.IsOpen())
        Free(FDataFile);
    if (FIndexFile.IsOpen()) {
        Free(FIndexFile);
        if (ReadIndexes)
            FIndexFile.ReadIndexDefinitions();
    }
    if (HasBlobs() && FBlobFile.IsOpen())
        Free(FBlobFile);
}

void TDataTable::FlushOSBuffers()
{
    if (FReadOnly || ForceBufferFlush())
        return;
    if (FDataFile.IsOpen())
        FDataFile.Flush();
    if (FIndexFile.IsOpen())
        FIndexFile.Flush();
    if (HasBlobs() && FBlobFile.IsOpen())
        FBlobFile.Flush();
}

// ---- Headers

void TDataTable::ReadHeaders()
{
    FDataFile.ReadHeader();
    FIndexFile.ReadHeader();
    if (HasBlobs() && FBlobFile.IsOpen())
        FBlobFile.ReadHeader();
}

void TDataTable::CheckHeaders()
{
    FDataFile.CheckHeader();
    if (!FMissingIndex)
        FIndexFile.CheckHeader();
    if (HasBlobs())
        FBlobFile.CheckHeader();
}

void TDataTable::RepairHeaders(StorageCursor *DataCursor, bool VerifyOnly, bool &DataValid,
                               bool &IndexValid, bool &BlobValid)
{
    DataValid = FDataFile.RepairHeader(DataCursor, VerifyOnly);
    // The index definitions are checked against the fields: while the
    // fields cannot be trusted they are only reported.
    const bool Mend = !VerifyOnly && FDataFile.FieldLayoutSound();
    IndexValid = FIndexFile.RepairHeader(DataCursor, !Mend);
    BlobValid = !HasBlobs() || (FBlobFile.IsOpen() && FBlobFile.RepairHeader(DataCursor, !Mend));
}

void TDataTable::ClearIndexHeader()
{
    FIndexFile.ClearHeader();
}

void TDataTable::ClearHeaders()
{
    if (FDataFile.IsOpen())
        FDataFile.ClearHeader();
    if (FIndexFile.IsOpen())
        FIndexFile.ClearHeader();
    if (HasBlobs() && FBlobFile.IsOpen())
        FBlobFile.ClearHeader();
}

void TDataTable::UpdateDataHeader(int32_t NewLocaleID, uint16_t NewUserMajorVersion,
                                  uint16_t NewUserMinorVersion, bool NewEncrypted,
                                  const std::string &NewPassword, const std::string &NewDescription,
                                  int32_t NewIndexPageSize, int32_t NewBlobBlockSize,
                                  int32_t NewLastAutoIncID)
{
    const TMD5Digest Digest = NewEncrypted ? GetDigestForPassword(NewPassword) : TMD5Digest{};
    FDataFile.UpdateHeader(NewLocaleID, NewUserMajorVersion, NewLastAutoIncID, NewBlobBlockSize,
                           NewIndexPageSize, NewDescription, Digest, NewEncrypted,
                           NewUserMinorVersion);
}

TBlobHeader TDataTable::GetBlobHeader() const
{
    return HasBlobs() ? FBlobFile.GetHeader() : TBlobHeader{};
}

// ---- Passwords

TDataPassword *TDataTable::CheckForDigest(const TMD5Digest &Value) const
{
    return DataSession()->FindPasswordByDigest(Value);
}

TDataPassword *TDataTable::GetDataPassword(const std::string &Value) const
{
    return DataSession()->GetDataPassword(Value);
}

bool TDataTable::AskForPassword()
{
    return DataSession()->AskForPassword();
}

bool TDataTable::VerifyDigest(const TMD5Digest &Digest)
{
    for (;;) {
        if (TDataPassword *Found = CheckForDigest(Digest)) {
            FDataPassword.Copy(*Found);
            return true;
        }
        if (!AskForPassword())
            return false;
    }
}

TMD5Digest TDataTable::GetDigestForPassword(const std::string &Value)
{
    for (;;) {
        if (TDataPassword *Found = GetDataPassword(Value)) {
            FDataPassword.Copy(*Found);
            return Found->EncryptedDigest();
        }
        if (!AskForPassword())
            RaiseError(ARCA_NOTSUFFTABLERIGHTS);
    }
}

void TDataTable::Encrypt(uint8_t *Buffer, int32_t BufferSize) const
{
    FDataPassword.Encrypt(Buffer, BufferSize);
}

void TDataTable::Decrypt(uint8_t *Buffer, int32_t BufferSize) const
{
    FDataPassword.Decrypt(Buffer, BufferSize);
}

// ---- Definitions

TFieldDefinition *TDataTable::GetFieldDefinitionByPos(int FieldIndex)
{
    return FDataFile.GetFieldDefinitionByPos(FieldIndex);
}

void TDataTable::UpdateFieldDefinitionByPos(int FieldIndex, const TFieldDefinition &Definition)
{
    FDataFile.UpdateFieldDefinitionByPos(FieldIndex, Definition);
}

TFieldDefinition *TDataTable::GetFieldDefinitionByNumber(int FieldNum)
{
    return FDataFile.GetFieldDefinitionByNumber(FieldNum);
}

TFieldDefinition *TDataTable::GetFieldDefinitionByName(const std::string &NameOfField)
{
    return FDataFile.GetFieldDefinitionByName(NameOfField);
}

int TDataTable::GetFieldNumber(const std::string &NameOfField)
{
    return FDataFile.GetFieldNumber(NameOfField);
}

const TIndexDefinition &TDataTable::GetIndexDefinition(int CurIndexPos) const
{
    return FIndexFile.GetIndexDefinition(CurIndexPos);
}

void TDataTable::SetIndexDefinition(int CurIndexPos, const TIndexDefinition &Definition)
{
    FIndexFile.SetIndexDefinition(CurIndexPos, Definition);
}

void TDataTable::UpdateIndexDefinition(int CurIndexPos, const TIndexDefinition &Definition)
{
    FIndexFile.UpdateIndexDefinition(CurIndexPos, Definition);
}

bool TDataTable::IndexExists(const std::string &NewName) const
{
    return FIndexFile.IndexExists(NewName);
}

void TDataTable::AddPrimaryIndex(const TIndexDefinition &Definition)
{
    FIndexFile.AddPrimaryIndex(Definition);
}

void TDataTable::AddSecondaryIndex(const TIndexDefinition &Definition)
{
    FIndexFile.AddSecondaryIndex(Definition);
}

void TDataTable::DeleteIndex(int CurIndexPos, bool AdjustIndexDefinitions)
{
    FIndexFile.DeleteIndex(CurIndexPos, AdjustIndexDefinitions);
}

// ---- Buffers of the caches

namespace
{

// One buffer of a table file's cache as the buffer class of that file.
template <class TKind>
bool FetchBuffer(TBufferedFile &File, StorageCursor *DataCursor, int DefinitionPos, int32_t Number,
                 bool ReadAhead, int Direction, TKind *&Result)
{
    TBuffer *Buffer = nullptr;
    const bool Found =
        File.GetBuffer(DataCursor, DefinitionPos, Buffer, Direction, ReadAhead, Number);
    Result = static_cast<TKind *>(Buffer);
    return Found;
}

} // namespace

bool TDataTable::GetPage(StorageCursor *DataCursor, int DefinitionPos, int32_t PageNum,
                         TPage *&PageToGet)
{
    return FetchBuffer(FIndexFile, DataCursor, DefinitionPos, PageNum, false, rdNone, PageToGet);
}

bool TDataTable::GetRecord(StorageCursor *DataCursor, int32_t RecordNum, bool ReadAhead,
                           int Direction, TRecord *&RecordToGet)
{
    return FetchBuffer(FDataFile, DataCursor, 0, RecordNum, ReadAhead, Direction, RecordToGet);
}

bool TDataTable::GetBlock(StorageCursor *DataCursor, int32_t BlockNum, bool ReadAhead,
                          int Direction, TBlock *&BlockToGet)
{
    return FetchBuffer(FBlobFile, DataCursor, 0, BlockNum, ReadAhead, Direction, BlockToGet);
}

std::unique_ptr<TPage> TDataTable::CreatePage(int IndexPos)
{
    auto Page = std::make_unique<TPage>(&FIndexFile);
    Page->Initialize(IndexPos);
    return Page;
}

std::unique_ptr<TRecord> TDataTable::CreateRecord()
{
    auto Record = std::make_unique<TRecord>(&FDataFile);
    Record->Initialize(0);
    return Record;
}

} // namespace storage
