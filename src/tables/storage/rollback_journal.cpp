#include "tables/storage/rollback_journal.h"

#include "tables/storage/engine_errors.h"

#include "tables/storage/crypto/crc32c.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <unistd.h>

namespace storage
{

namespace
{

constexpr char Signature[8] = {'A', 'R', 'C', 'A', 'J', 'N', 'L', '2'};
constexpr char FirstSignature[8] = {'A', 'R', 'C', 'A', 'J', 'N', 'L', '1'};
constexpr size_t HeadSize = sizeof Signature + 8;
constexpr uint8_t SizeEntry = 1;
constexpr uint8_t BytesEntry = 2;
constexpr size_t EntryHead = 1 + 1 + 8 + 4 + 8;
constexpr size_t FirstEntryHead = 1 + 1 + 8 + 4;
constexpr size_t EntryTail = 4;
// A journal that a large change grew past this is cut when cleared, so that
// it does not keep its size on the disk for good.
constexpr int64_t KeptSize = int64_t(1) << 20;

// A mark no other change of this journal carries: a per-process random
// start (a forked child takes a new one) stepped at every change.
uint64_t NewMark()
{
    static std::mutex Guard;
    static pid_t Owner = 0;
    static uint64_t State = 0;
    std::lock_guard Lock(Guard);
    if (const pid_t Self = ::getpid(); Self != Owner) {
        std::random_device Random;
        State = (uint64_t(Random()) << 32) ^ Random() ^
                static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        Owner = Self;
    }
    // splitmix64: distinct states give distinct marks (but for the bit
    // set below).
    uint64_t Value = (State += 0x9E3779B97F4A7C15ULL);
    Value = (Value ^ (Value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    Value = (Value ^ (Value >> 27)) * 0x94D049BB133111EBULL;
    // Never 0, the mark of a cleared head.
    return (Value ^ (Value >> 31)) | 1;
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

constexpr int DataPart = 0;
constexpr int32_t StampSize = 4;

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

void TRollbackJournal::OpenFile()
{
    // The journal of a shared table may be open in other sessions and
    // processes too: it is opened as it stands.
    if (FFile.IsOpen())
        return;
    // A file made here would be this session's alone: it is made, then
    // opened for sharing.
    if (!FFile.Exists()) {
        FFile.CreateFile();
        FFile.CloseFile();
    }
    FFile.OpenFile();
}

void TRollbackJournal::Begin()
{
    OpenFile();
    FActive = true;
    FMark = NewMark();
    FEnd = 0;
    FWritten = false;
    FSizeSaved.fill(false);
    for (auto &Saved : FSaved)
        Saved.clear();
    // The head goes out with the first entries, in one write.
    FQueue.resize(HeadSize);
    std::memcpy(FQueue.data(), Signature, sizeof Signature);
    PutInt64(FQueue.data() + sizeof Signature, static_cast<int64_t>(FMark));
}

size_t TRollbackJournal::BeginEntry(int Part, uint8_t Kind, int64_t Position, int32_t Size)
{
    const size_t Start = FQueue.size();
    FQueue.resize(Start + EntryHead + static_cast<size_t>(Size) + EntryTail);
    uint8_t *Entry = FQueue.data() + Start;
    Entry[0] = static_cast<uint8_t>(Part);
    Entry[1] = Kind;
    PutInt64(Entry + 2, Position);
    PutInt64(Entry + 14, static_cast<int64_t>(FMark));
    return Start;
}

void TRollbackJournal::EndEntry(size_t Start, int32_t Size)
{
    const size_t Covered = EntryHead + static_cast<size_t>(Size);
    FQueue.resize(Start + Covered + EntryTail);
    uint8_t *Entry = FQueue.data() + Start;
    PutInt32(Entry + 10, static_cast<uint32_t>(Size));
    PutInt32(Entry + Covered, Crc32c(0, Entry, Covered));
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
        EndEntry(BeginEntry(Part, SizeEntry, FOldSizes[static_cast<size_t>(Part)], 0), 0);
    }
    // Only what existed before the change needs saving: what lies beyond
    // the old size goes with the cut back to it.
    const int64_t OldSize = FOldSizes[static_cast<size_t>(Part)];
    int64_t From = std::max<int64_t>(Position, 0);
    const int64_t To = Size < 0 ? OldSize : std::min(OldSize, Position + Size);
    auto &Saved = FSaved[static_cast<size_t>(Part)];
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
        // Read straight into the entry that keeps it.
        const size_t Entry = BeginEntry(Part, BytesEntry, From, static_cast<int32_t>(Piece));
        EndEntry(Entry, File.ReadAt(From, FQueue.data() + Entry + EntryHead,
                                    static_cast<int32_t>(Piece), true));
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
    if (!FActive || FQueue.size() <= (FWritten ? 0 : HeadSize))
        return;
    {
        TFileSectionGuard Guard(FFile);
        FFile.Seek(0, FEnd);
        FFile.Write(FQueue.data(), static_cast<int32_t>(FQueue.size()));
    }
    FEnd += static_cast<int64_t>(FQueue.size());
    FWritten = true;
    FQueue.clear();
    if (Sync)
        FFile.Flush();
}

void TRollbackJournal::Clear(int64_t Size)
{
    TFileSectionGuard Guard(FFile);
    FFile.Seek(0, 0);
    if (Size > KeptSize) {
        FFile.Write(nullptr, 0);
    } else {
        // The mark goes with the signature: a head torn by a crash never
        // names the entries of the change cleared here.
        constexpr char Cleared[HeadSize] = {};
        FFile.Write(Cleared, sizeof Cleared);
    }
}

void TRollbackJournal::Finish(bool Sync)
{
    if (!FActive)
        return;
    FActive = false;
    FQueue.clear();
    // A change that never reached the journal left nothing to clear.
    if (!FWritten)
        return;
    FWritten = false;
    Clear(FEnd);
    if (Sync)
        FFile.Flush();
}

void TRollbackJournal::Abandon()
{
    FActive = false;
    FWritten = false;
    FQueue.clear();
}

void TRollbackJournal::Close(bool Remove)
{
    Abandon();
    if (!FFile.IsOpen())
        return;
    // A journal that still holds a change to put back stays for the next
    // opener.
    const bool Empty = !HoldsChange();
    FFile.CloseFile();
    if (Remove && Empty && FFile.Exists())
        FFile.DeleteFile();
}

bool TRollbackJournal::HoldsChange()
{
    if (!FFile.IsOpen()) {
        if (!FFile.Exists())
            return false;
        FFile.OpenFile();
    }
    char Head[sizeof Signature];
    if (FFile.ReadAt(0, Head, sizeof Head, true) != sizeof Head)
        return false;
    return std::memcmp(Head, Signature, sizeof Head) == 0 ||
           std::memcmp(Head, FirstSignature, sizeof Head) == 0;
}

bool TRollbackJournal::RollBack(const std::array<std::string, Parts> &FileNames, bool StampedData)
{
    if (!HoldsChange())
        return false;
    const std::vector<uint8_t> Bytes = ReadWhole(FFile);
    const bool First = std::memcmp(Bytes.data(), FirstSignature, sizeof FirstSignature) == 0;
    const size_t Head = First ? FirstEntryHead : EntryHead;
    const auto Sound = [First](const uint8_t *Entry, size_t Covered) {
        const uint32_t Stored = GetInt32(Entry + Covered);
        return First
                   ? Stored == static_cast<uint32_t>(::crc32(0L, Entry, static_cast<uInt>(Covered)))
                   : Stored == Crc32c(0, Entry, Covered);
    };

    std::array<std::unique_ptr<TEngineFile>, Parts> Files;
    const auto FileOf = [&](int Part) -> TEngineFile * {
        auto &File = Files[static_cast<size_t>(Part)];
        if (!File) {
            File = std::make_unique<TEngineFile>(FFile.DataEngine());
            File->SetFileName(FileNames[static_cast<size_t>(Part)]);
            if (!File->Exists())
                return nullptr;
            File->OpenFile();
        }
        return File->IsOpen() ? File.get() : nullptr;
    };
    std::array<int64_t, Parts> OldSizes;
    OldSizes.fill(-1);
    uint8_t Stamp[StampSize];
    bool HasStamp = false;
    try {
        if (TEngineFile *Data = StampedData ? FileOf(DataPart) : nullptr) {
            TFileSectionGuard Guard(*Data);
            HasStamp = Data->GetSize() >= StampSize;
            if (HasStamp) {
                Data->Seek(0, 0);
                HasStamp = Data->Read(Stamp, StampSize, true) == StampSize;
            }
        }
        // Only the entries of the change the head names count: those of an
        // earlier change may still lie behind them.
        size_t At = First ? sizeof FirstSignature : HeadSize;
        const int64_t Mark = First || Bytes.size() < HeadSize ? 0 : GetInt64(Bytes.data() + 8);
        while (Bytes.size() >= At && Bytes.size() - At >= Head + EntryTail) {
            const uint8_t *Entry = Bytes.data() + At;
            const int Part = Entry[0];
            const uint8_t Kind = Entry[1];
            const int64_t Position = GetInt64(Entry + 2);
            const size_t Size = GetInt32(Entry + 10);
            if (Part >= Parts || Bytes.size() - At - Head - EntryTail < Size)
                break;
            if (!First && GetInt64(Entry + 14) != Mark)
                break;
            const size_t Covered = Head + Size;
            if (!Sound(Entry, Covered))
                break;
            if (Kind == SizeEntry) {
                OldSizes[static_cast<size_t>(Part)] = Position;
            } else if (Kind == BytesEntry && Size > 0) {
                if (TEngineFile *File = FileOf(Part)) {
                    std::vector<uint8_t> Old(Entry + Head, Entry + Head + Size);
                    if (HasStamp && Part == DataPart)
                        for (int64_t At = Position; At < StampSize && At < Position + int64_t(Size);
                             ++At)
                            if (At >= 0)
                                Old[size_t(At - Position)] = Stamp[At];
                    TFileSectionGuard Guard(*File);
                    File->Seek(0, Position);
                    File->Write(Old.data(), static_cast<int32_t>(Size));
                }
            }
            At += Covered + EntryTail;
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
        if (HasStamp) {
            uint32_t Next = GetInt32(Stamp) + 1;
            if (Next & 1)
                ++Next;
            PutInt32(Stamp, Next);
            TEngineFile *Data = FileOf(DataPart);
            TFileSectionGuard Guard(*Data);
            Data->Seek(0, 0);
            Data->Write(Stamp, StampSize);
        }
        // The old contents are on disk before the journal that holds them
        // is cleared.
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
    Clear(static_cast<int64_t>(Bytes.size()));
    FFile.Flush();
    return true;
}

} // namespace storage
