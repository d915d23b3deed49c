#include "tables/storage/rollback_journal.h"

#include "tables/storage/engine_errors.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace storage
{

namespace
{

constexpr char Signature[8] = {'A', 'R', 'C', 'A', 'J', 'N', 'L', '1'};
constexpr uint8_t SizeEntry = 1;
constexpr uint8_t BytesEntry = 2;
constexpr size_t EntryHead = 1 + 1 + 8 + 4;
constexpr size_t EntryTail = 4;

uint32_t Checksum(const uint8_t *Bytes, size_t Size)
{
    return static_cast<uint32_t>(::crc32(0L, Bytes, static_cast<uInt>(Size)));
}

void PutInt64(uint8_t *Where, int64_t Value)
{
    for (int i = 0; i < 8; ++i)
        Where[i] = static_cast<uint8_t>(static_cast<uint64_t>(Value) >> (8 * i));
}

int64_t GetInt64(const uint8_t *Where)
{
    uint64_t Value = 0;
    for (int i = 7; i >= 0; --i)
        Value = (Value << 8) | Where[i];
    return static_cast<int64_t>(Value);
}

void PutInt32(uint8_t *Where, uint32_t Value)
{
    for (int i = 0; i < 4; ++i)
        Where[i] = static_cast<uint8_t>(Value >> (8 * i));
}

uint32_t GetInt32(const uint8_t *Where)
{
    return uint32_t(Where[0]) | uint32_t(Where[1]) << 8 | uint32_t(Where[2]) << 16 |
           uint32_t(Where[3]) << 24;
}

// The whole of a file read through the file layer.
std::vector<uint8_t> ReadWhole(TEngineFile &File)
{
    const int64_t Size = File.GetSize();
    std::vector<uint8_t> Bytes(static_cast<size_t>(std::max<int64_t>(Size, 0)));
    if (!Bytes.empty())
        Bytes.resize(static_cast<size_t>(
            File.ReadAt(0, Bytes.data(), static_cast<int32_t>(Bytes.size()), true)));
    return Bytes;
}

} // namespace

TRollbackJournal::TRollbackJournal(TDataEngine &Engine) : FFile(Engine) {}

TRollbackJournal::~TRollbackJournal()
{
    if (FFile.IsOpen()) {
        try {
            FFile.CloseFile();
        } catch (...) {
            // Nothing can be reported from a destructor; the journal stays
            // for the next opener.
        }
    }
}

void TRollbackJournal::Begin()
{
    // The journal of a shared table may be open in other sessions and
    // processes too: it is opened as it stands and emptied.
    if (!FFile.IsOpen()) {
        // A file made here would be this session's alone: it is made, then
        // opened for sharing.
        if (!FFile.Exists()) {
            FFile.CreateFile();
            FFile.CloseFile();
        }
        FFile.OpenFile();
    }
    TFileSectionGuard Guard(FFile);
    FFile.Seek(0, 0);
    // Cutting a journal that is empty already would still cost the file
    // system an update of its times at every post.
    if (FFile.GetSize() != 0)
        FFile.Write(nullptr, 0);
    FFile.Write(Signature, sizeof Signature);
    FActive = true;
    FSizeSaved.fill(false);
    for (auto &Saved : FSaved)
        Saved.clear();
    FQueue.clear();
}

void TRollbackJournal::QueueEntry(int Part, uint8_t Kind, int64_t Position, const uint8_t *Bytes,
                                  int32_t Size)
{
    const size_t Start = FQueue.size();
    FQueue.resize(Start + EntryHead + static_cast<size_t>(Size) + EntryTail);
    uint8_t *Entry = FQueue.data() + Start;
    Entry[0] = static_cast<uint8_t>(Part);
    Entry[1] = Kind;
    PutInt64(Entry + 2, Position);
    PutInt32(Entry + 10, static_cast<uint32_t>(Size));
    if (Size > 0)
        std::memcpy(Entry + EntryHead, Bytes, static_cast<size_t>(Size));
    const size_t Covered = EntryHead + static_cast<size_t>(Size);
    PutInt32(Entry + Covered, Checksum(Entry, Covered));
}

void TRollbackJournal::Protect(int Part, TEngineFile &File, int64_t Position, int64_t Size)
{
    if (!FActive)
        Begin();
    TFileSectionGuard Guard(File);
    const int64_t Kept = File.GetPos();
    if (!FSizeSaved[static_cast<size_t>(Part)]) {
        FOldSizes[static_cast<size_t>(Part)] = File.GetSize();
        FSizeSaved[static_cast<size_t>(Part)] = true;
        QueueEntry(Part, SizeEntry, FOldSizes[static_cast<size_t>(Part)], nullptr, 0);
    }
    // Only what existed before the change needs saving: what lies beyond
    // the old size goes with the cut back to it.
    const int64_t OldSize = FOldSizes[static_cast<size_t>(Part)];
    int64_t From = std::max<int64_t>(Position, 0);
    const int64_t To = Size < 0 ? OldSize : std::min(OldSize, Position + Size);
    auto &Saved = FSaved[static_cast<size_t>(Part)];
    std::vector<uint8_t> Old;
    while (From < To) {
        // The saved region that reaches past From, if any, and the next one.
        auto Next = Saved.upper_bound(From);
        if (Next != Saved.begin()) {
            auto Before = std::prev(Next);
            if (Before->second > From) {
                From = Before->second;
                continue;
            }
        }
        const int64_t GapEnd = std::min(To, Next == Saved.end() ? To : Next->first);
        // Regions are saved in pieces a 32-bit length holds.
        const int64_t Piece = std::min<int64_t>(GapEnd - From, int64_t(1) << 24);
        Old.resize(static_cast<size_t>(Piece));
        const int32_t Got = File.ReadAt(From, Old.data(), static_cast<int32_t>(Piece), true);
        QueueEntry(Part, BytesEntry, From, Old.data(), Got);
        // Adjacent regions are merged, so that lookups stay short.
        int64_t Start = From;
        const int64_t End = From + Piece;
        auto Joined = Saved.find(End);
        int64_t NewEnd = End;
        if (Joined != Saved.end()) {
            NewEnd = Joined->second;
            Saved.erase(Joined);
        }
        auto Left = Saved.lower_bound(Start);
        if (Left != Saved.begin() && std::prev(Left)->second == Start) {
            Start = std::prev(Left)->first;
            std::prev(Left)->second = NewEnd;
        } else {
            Saved[Start] = NewEnd;
        }
        From = End;
    }
    File.Seek(0, Kept);
}

void TRollbackJournal::Settle(bool Sync)
{
    if (!FActive)
        return;
    if (!FQueue.empty()) {
        FFile.Write(FQueue.data(), static_cast<int32_t>(FQueue.size()));
        FQueue.clear();
        if (Sync)
            FFile.Flush();
    }
}

void TRollbackJournal::Finish(bool Sync)
{
    if (!FActive)
        return;
    FActive = false;
    FQueue.clear();
    TFileSectionGuard Guard(FFile);
    FFile.Seek(0, 0);
    FFile.Write(nullptr, 0);
    if (Sync)
        FFile.Flush();
}

void TRollbackJournal::Abandon()
{
    FActive = false;
    FQueue.clear();
}

void TRollbackJournal::Close(bool Remove)
{
    FActive = false;
    FQueue.clear();
    if (!FFile.IsOpen())
        return;
    // A journal that still holds a change to put back stays for the next
    // opener.
    const bool Empty = FFile.GetSize() == 0;
    FFile.CloseFile();
    if (Remove && Empty && FFile.Exists())
        FFile.DeleteFile();
}

bool TRollbackJournal::RollBack(TDataEngine &Engine, const std::string &JournalName,
                                const std::array<std::string, Parts> &FileNames)
{
    TEngineFile Journal(Engine);
    Journal.SetFileName(JournalName);
    if (!Journal.Exists())
        return false;
    Journal.OpenFile();
    struct TClose {
        TEngineFile &File;
        ~TClose()
        {
            try {
                File.CloseFile();
            } catch (...) {
                // The journal was read or emptied already, or stays whole.
            }
        }
    } Close{Journal};
    const std::vector<uint8_t> Bytes = ReadWhole(Journal);
    if (Bytes.empty())
        return false;

    std::array<std::unique_ptr<TEngineFile>, Parts> Files;
    const auto FileOf = [&](int Part) -> TEngineFile * {
        auto &File = Files[static_cast<size_t>(Part)];
        if (!File) {
            File = std::make_unique<TEngineFile>(Engine);
            File->SetFileName(FileNames[static_cast<size_t>(Part)]);
            if (!File->Exists())
                return nullptr;
            File->OpenFile();
        }
        return File->IsOpen() ? File.get() : nullptr;
    };
    std::array<int64_t, Parts> OldSizes;
    OldSizes.fill(-1);
    try {
        // A journal whose signature is not whole was begun, and nothing
        // written after it.
        size_t At = sizeof Signature;
        if (Bytes.size() >= At && std::memcmp(Bytes.data(), Signature, At) == 0) {
            while (Bytes.size() - At >= EntryHead + EntryTail) {
                const uint8_t *Entry = Bytes.data() + At;
                const int Part = Entry[0];
                const uint8_t Kind = Entry[1];
                const int64_t Position = GetInt64(Entry + 2);
                const size_t Size = GetInt32(Entry + 10);
                if (Part >= Parts || Bytes.size() - At - EntryHead - EntryTail < Size)
                    break;
                const size_t Covered = EntryHead + Size;
                if (GetInt32(Entry + Covered) != Checksum(Entry, Covered))
                    break;
                if (Kind == SizeEntry) {
                    OldSizes[static_cast<size_t>(Part)] = Position;
                } else if (Kind == BytesEntry && Size > 0) {
                    if (TEngineFile *File = FileOf(Part)) {
                        TFileSectionGuard Guard(*File);
                        File->Seek(0, Position);
                        File->Write(Entry + EntryHead, static_cast<int32_t>(Size));
                    }
                }
                At += Covered + EntryTail;
            }
        }
        for (int Part = 0; Part < Parts; ++Part) {
            if (OldSizes[static_cast<size_t>(Part)] < 0)
                continue;
            if (TEngineFile *File = FileOf(Part)) {
                if (File->GetSize() > OldSizes[static_cast<size_t>(Part)]) {
                    TFileSectionGuard Guard(*File);
                    File->Seek(0, OldSizes[static_cast<size_t>(Part)]);
                    File->Write(nullptr, 0);
                }
            }
        }
        // The old contents are on disk before the journal that holds them
        // goes.
        for (auto &File : Files)
            if (File && File->IsOpen()) {
                File->Flush();
                File->CloseFile();
            }
    } catch (...) {
        for (auto &File : Files)
            if (File && File->IsOpen())
                File->CloseFile();
        throw;
    }
    TFileSectionGuard Guard(Journal);
    Journal.Seek(0, 0);
    Journal.Write(nullptr, 0);
    Journal.Flush();
    return true;
}

} // namespace storage
