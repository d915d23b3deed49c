// Backup and restore of the tables of a directory. Neither operation lets a
// failure out: each logs it and answers false.

#include <algorithm>
#include <memory>

#include "tables/storage/backup_file.h"
#include "tables/storage/data_directory.h"
#include "tables/storage/data_table.h"
#include "tables/storage/engine.h"
#include "tables/storage/exclusive_files.h"
#include "tables/storage/file_operations.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/string_utils.h"

namespace storage
{

namespace
{

// The date and time layout comes from the process's locale settings, so the log text follows those
// settings.
std::string Timestamp()
{
    const TLocaleSettings &Settings = ProcessFormatSettings();
    return FormatDateTime(Settings.ShortDateFormat + " " + Settings.LongTimeFormat, Now());
}

// Engine errors are recognised by their dynamic type and give their own message; any other
// exception falls back to what().
std::string FailureText(const std::exception &E)
{
    if (const auto *Engine = dynamic_cast<const EArcaEngineError *>(&E))
        return Engine->EngineMessage();
    return E.what();
}

// ClientData must be the TDataDirectory that started the copy. Backup and RestoreEntry both pass
// this, which makes the cast back from void valid.
void CopyProgress(void *ClientData, const std::string &FileName, uint16_t Percent)
{
    static_cast<const TDataDirectory *>(ClientData)->SteppedProgress(FileName, Percent);
}

std::string FileNamePart(const std::string &Path)
{
    // Both separators count, so "db/orders.x" and "db\orders.x" both give "orders.x". A path
    // without a separator is returned whole.
    const size_t Slash = Path.find_last_of("/\\");
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// A name stored in a backup names a file of this directory and nothing
// else: no folder part, no way up.
bool IsPlainFileName(const std::string &Name)
{
    // The colon is refused along with the slashes because it can introduce a drive prefix. An
    // embedded NUL is refused because a C-string call would stop there and use a shorter name than
    // the one checked.
    return !Name.empty() && Name != "." && Name != ".." &&
           Name.find_first_of("/\\:") == std::string::npos && Name.find('\0') == std::string::npos;
}

[[noreturn]] void RaiseBackupError(uint16_t Code, const std::string &Database,
                                   const std::string &FileName)
{
    // The callers rely on this never returning: they carry on after the call as if the failed case
    // were gone.
    GetDataEngine().RaiseError(Code, {}, {}, Database, FileName);
}

// Removes a file of the engine's lists or of the disk when it is there.
void RemoveIfPresent(const std::string &Name, bool InMemory)
{
    // A negative result from DeleteFile is ignored here, unlike in RestoreEntry, because the
    // callers are already handling another failure.
    TFileOperations Operations(GetDataEngine());
    if (Operations.FileExists(Name, InMemory, false))
        Operations.DeleteFile(Name, InMemory);
}

} // namespace

// Writes everything to a temporary file beside the target and swaps it in at the end. After the
// header comes one entry per table: data file name, BLOB field count, size and content, then name,
// size and content for the index file and, if present, the BLOB file. RestoreEntry reads exactly
// this order, so the two must change together. The two unnamed flags have no effect.
bool TDataDirectory::Backup(const std::string &BackupName, const std::string &BackupDescription,
                            uint8_t Compression, const std::vector<std::string> &BackupTables, bool,
                            bool)
{
    const TDataEngine &Engine = GetDataEngine();
    try {
        CheckTransaction();
        Log("Backup of database " + ProperDataDirectoryName() + " started at " + Timestamp());
        // Taken before the inner try, so a lock that could not be had is not released by the
        // handler below.
        FLocks->TransLockDataDirectory();
        // Declared outside the inner try so the handler can see it. A non-empty value means there
        // is a temporary file still to be removed.
        std::string Temporary;
        try {
            // The previous backup stays until the new one is complete.
            Temporary = ReserveSiblingDiskFile(BackupName);
            if (Temporary.empty()) {
                GetDataEngine().OSError();
                RaiseBackupError(ARCA_OSEACCES, ProperDataDirectoryName(), BackupName);
            }
            TEngineFile Out(GetDataEngine());
            Out.SetFileName(Temporary);
            Out.SetExclusive(true);
            Out.CreateFile();
            Log("Backup file " + BackupName + " created");
            try {
                TBackupHeader Header;
                Header.Signature = Engine.SignatureDigest();
                Header.BackupTime = Now();
                Header.Description = BackupDescription;
                // The header keeps the names without the data extension. Their order is also the
                // order of the entries, and Restore reads as many entries as there are names here,
                // so a name given twice is written as two entries.
                for (const std::string &Name : BackupTables)
                    Header.TableNames.push_back(RemoveFileExt(Name, Engine.DataExtension));
                WriteBackupHeader(Out, Header);
                for (const std::string &Name : Header.TableNames) {
                    Log("Starting backup of table " + Name);
                    TDataTable *Table =
                        OpenDataTable(Name, Name, false, false, false, false, false, true);
                    try {
                        struct TPart {
                            TEngineFile *File;
                            const char *Label;
                        };
                        // The order data, index, BLOBs is part of the format: RestoreEntry picks
                        // its labels by position and expects the data file first.
                        std::vector<TPart> Parts = {{Table->DataFile(), " (data) "},
                                                    {&Table->IndexFile(), " (index) "}};
                        if (Table->HasBlobs())
                            Parts.push_back({&Table->BlobFile(), " (BLOBs) "});
                        for (const TPart &Part : Parts) {
                            Out.WriteString(FileNamePart(Part.File->FileName()));
                            // The count follows only the data file's name. The reader decides from
                            // it whether two or three files make up the entry, so HasBlobs() has
                            // to agree with a count above zero.
                            if (Part.File == Table->DataFile())
                                WriteInt32(Out, Table->BlobFieldCount());
                            // The guard spans both the size and the copy, so that the size written
                            // ahead matches the content. RestoreEntry rejects a file whose decoded
                            // length differs from it.
                            TFileSectionGuard Guard(*Part.File);
                            const int64_t Size = Part.File->GetSize();
                            WriteInt64(Out, Size);
                            Log("Backing up table " + Name + Part.Label + std::to_string(Size) +
                                " bytes");
                            Part.File->CopyTo(Out, Compression, ProgressPercent(), CopyProgress,
                                              this);
                        }
                        Log("Backup of table " + Name + " completed");
                    } catch (...) {
                        CloseDataTable(Table, false, false, false, false);
                        throw;
                    }
                    CloseDataTable(Table, false, false, false, false);
                }
                // The file is flushed and closed before it takes the backup's name, so the
                // previous backup is replaced only by a finished one.
                Out.Flush();
                Out.CloseFile();
                if (!ReplaceDiskFile(Temporary, BackupName)) {
                    GetDataEngine().OSError();
                    RaiseBackupError(ARCA_OSEACCES, ProperDataDirectoryName(), BackupName);
                }
                // The temporary name has been used up by the replacement, so the outer handler
                // must have nothing left to delete.
                Temporary.clear();
            } catch (...) {
                // The file may already be closed, for instance when ReplaceDiskFile failed. If it
                // is open it has to be closed here, before the outer handler deletes it.
                if (Out.IsOpen())
                    Out.CloseFile();
                throw;
            }
        } catch (...) {
            // The temporary file goes while the directory is still locked; the lock is released
            // last.
            if (!Temporary.empty())
                RemoveIfPresent(Temporary, false);
            FLocks->TransUnlockDataDirectory();
            throw;
        }
        FLocks->TransUnlockDataDirectory();
        Log("Backup of database " + ProperDataDirectoryName() + " completed at " + Timestamp());
        return true;
    } catch (const std::exception &E) {
        Log("Error during backup of database " + ProperDataDirectoryName() + " - " +
            FailureText(E));
        return false;
    }
}

// Reads only the header, not the table entries. On failure it answers false with an empty table
// list and writes nothing to the log; the description and time are then not to be relied on.
bool TDataDirectory::BackupInfo(const std::string &BackupName, std::string &BackupDescription,
                                TDateTime &BackupDateTime, std::vector<std::string> &BackupTables)
{
    BackupTables.clear();
    try {
        TEngineFile In(GetDataEngine());
        In.SetFileName(BackupName);
        In.SetExclusive(true);
        In.OpenFile();
        try {
            const TBackupHeader Header = ReadBackupHeader(In);
            BackupDescription = Header.Description;
            BackupDateTime = Header.BackupTime;
            BackupTables = Header.TableNames;
        } catch (...) {
            In.CloseFile();
            throw;
        }
        In.CloseFile();
        return true;
    } catch (const std::exception &) {
        BackupTables.clear();
        return false;
    }
}

// Expects the backup to stand at the data file name of an entry and leaves it at the start of the
// next one, also when the entry is not wanted. A failure is thrown on, which ends the whole
// restore; tables from earlier entries keep their restored files.
void TDataDirectory::RestoreEntry(TEngineFile &Backup, bool Wanted)
{
    // One table: its files decode into fresh names first and take the
    // places of the old ones only when the whole entry has been read.
    struct TRestored {
        std::string Target;
        std::string Temporary;
    };
    std::vector<TRestored> Restored;
    // Temporaries that have already taken their target's place no longer exist under the old name,
    // and RemoveIfPresent passes over them.
    const auto Discard = [&] {
        for (const TRestored &File : Restored)
            RemoveIfPresent(File.Temporary, InMemory());
    };
    const TDataEngine &Engine = GetDataEngine();
    TFileOperations Operations(GetDataEngine());
    try {
        std::string DataName;
        Backup.ReadString(DataName);
        const int32_t BlobCount = ReadInt32(Backup);
        const std::string Name = RemoveFileExt(DataName, Engine.DataExtension);
        if (Wanted)
            Log("Starting restore of table " + Name);
        const char *Labels[] = {" (data) ", " (indexes) ", " (BLOBs) "};
        // A BLOB count of 0 gives two files, data and index; a count of 1 or more gives three,
        // however many BLOB fields there are.
        const int Files = BlobCount > 0 ? 3 : 2;
        for (int Part = 0; Part < Files; ++Part) {
            // The data file's name was read above, ahead of the BLOB count; only the later parts
            // have their name directly before the size.
            std::string FileName = DataName;
            if (Part > 0)
                Backup.ReadString(FileName);
            const int64_t Size = ReadInt64(Backup);
            // Checked before the size is used either to skip or to copy.
            if (Size < 0)
                RaiseBackupError(ARCA_FILECORRUPT, ProperDataDirectoryName(), Backup.FileName());
            if (!Wanted) {
                // Size is the length of the original file, and the stored content may be
                // compressed, so the entry is passed by SkipFrom rather than by seeking Size bytes
                // ahead.
                Backup.SkipFrom(Backup, Size);
                continue;
            }
            // The name comes out of the backup and is about to be joined to the directory's path.
            // Skipped entries need no check, since nothing is written for them.
            if (!IsPlainFileName(FileName))
                RaiseBackupError(ARCA_OSEACCES, ProperDataDirectoryName(), FileName);
            TRestored File{Directory() + FileName, {}};
            if (InMemory()) {
                File.Temporary = Operations.GetTempFileName(Directory(), ".tmp", true, false);
            } else {
                File.Temporary = ReserveSiblingDiskFile(File.Target);
                if (File.Temporary.empty()) {
                    GetDataEngine().OSError();
                    RaiseBackupError(ARCA_OSEACCES, ProperDataDirectoryName(), FileName);
                }
            }
            // Recorded before the file is created and filled, so that Discard finds it whatever
            // fails from here on.
            Restored.push_back(File);
            Log("Restoring table " + Name + Labels[Part] + std::to_string(Size) + " bytes");
            TEngineFile Out(GetDataEngine());
            Out.SetFileName(File.Temporary);
            Out.SetInMemory(InMemory());
            Out.SetExclusive(true);
            Out.CreateFile();
            try {
                Out.CopyFrom(Backup, this, ProgressPercent(), CopyProgress, Size);
                // A stream that ends early leaves a short file: the backup
                // was cut, and this table is not restored from it.
                if (Out.GetSize() != Size)
                    RaiseBackupError(ARCA_READERR, ProperDataDirectoryName(), Backup.FileName());
                Out.Flush();
            } catch (...) {
                // Closed first, because the outer handler then deletes this file.
                Out.CloseFile();
                throw;
            }
            Out.CloseFile();
        }
        if (!Wanted)
            return;
        // Every target is held before the first one is replaced, so a file that cannot be held
        // stops the entry while the old table is still whole. The holds last until the try block
        // is left.
        std::vector<TExclusiveDiskHold> Held;
        for (const TRestored &File : Restored)
            Held.push_back(HoldFileExclusively(File.Target, Name));
        for (const TRestored &File : Restored) {
            if (!InMemory()) {
                // One step: the table is never missing for a reader.
                if (!ReplaceDiskFile(File.Temporary, File.Target)) {
                    GetDataEngine().OSError();
                    RaiseBackupError(ARCA_OSEACCES, ProperDataDirectoryName(), File.Target);
                }
                continue;
            }
            // In memory the old file is deleted before the rename. Both calls report failure as a
            // negative number whose absolute value is the error code: -5 would be raised as code
            // 5.
            if (Operations.FileExists(File.Target, true, false)) {
                const int32_t Result = Operations.DeleteFile(File.Target, true);
                if (Result < 0)
                    RaiseBackupError(static_cast<uint16_t>(-Result), ProperDataDirectoryName(),
                                     File.Target);
            }
            const int32_t Result = Operations.RenameFile(File.Temporary, true, File.Target);
            if (Result < 0)
                RaiseBackupError(static_cast<uint16_t>(-Result), ProperDataDirectoryName(),
                                 File.Target);
        }
        Log("Restore of table " + Name + " completed");
    } catch (...) {
        Discard();
        throw;
    }
}

// Goes through the backup entry by entry and hands each to RestoreEntry. Requested names that the
// backup does not contain are passed over, and an empty BackupTables restores nothing; both still
// answer true. The two unnamed flags have no effect.
bool TDataDirectory::Restore(const std::string &BackupName,
                             const std::vector<std::string> &BackupTables, bool, bool)
{
    const TDataEngine &Engine = GetDataEngine();
    try {
        CheckTransaction();
        Log("Restore of database " + ProperDataDirectoryName() + " started at " + Timestamp());
        FLocks->TransLockDataDirectory();
        TEngineFile In(GetDataEngine());
        // Tells the handler whether the write lock was reached, since opening the backup can fail
        // before it is taken.
        bool WriteLocked = false;
        try {
            In.SetFileName(BackupName);
            In.SetExclusive(true);
            In.OpenFile();
            Log("Backup file " + BackupName + " read");
            FLocks->TransWriteLockDataDirectory();
            WriteLocked = true;
            const TBackupHeader Header = ReadBackupHeader(In);
            for (size_t Entry = 0; Entry < Header.TableNames.size(); ++Entry) {
                // Whether an entry is wanted shows only in its own data file
                // name, so each entry is read to that point first.
                const int64_t Start = In.GetPos();
                std::string DataName;
                In.ReadString(DataName);
                // Goes back to the start of the entry, because RestoreEntry reads the data file
                // name itself.
                In.Seek(0, Start);
                const std::string Key = RemoveFileExt(DataName, Engine.DataExtension);
                const bool Wanted =
                    std::any_of(BackupTables.begin(), BackupTables.end(), [&](const auto &Name) {
                        // The extension is taken off both sides, so a table may be requested with
                        // or without it.
                        return CompareTextAnsi(RemoveFileExt(Name, Engine.DataExtension), Key) == 0;
                    });
                // Unwanted entries are handed over too: reading past them is the only way to reach
                // the next one.
                RestoreEntry(In, Wanted);
            }
        } catch (...) {
            // Locks are undone in reverse order, the write lock only if it was taken.
            if (WriteLocked)
                FLocks->TransWriteUnlockDataDirectory();
            if (In.IsOpen())
                In.CloseFile();
            FLocks->TransUnlockDataDirectory();
            throw;
        }
        FLocks->TransWriteUnlockDataDirectory();
        In.CloseFile();
        FLocks->TransUnlockDataDirectory();
        Log("Restore of database " + ProperDataDirectoryName() + " completed at " + Timestamp());
        return true;
    } catch (const std::exception &E) {
        Log("Error during restore of database " + ProperDataDirectoryName() + " - " +
            FailureText(E));
        return false;
    }
}

} // namespace storage
