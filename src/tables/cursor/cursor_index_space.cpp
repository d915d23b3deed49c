// How full the pages of an index are: the space its keys take and the
// space left free, for branch (internal) and leaf (external) pages apart.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/read_access.h"

namespace storage
{

namespace
{

// An entry of a leaf holds its key and the record number, one of a branch
// page also the child's lower-key count.
constexpr int LeafEntryExtra = 4;
constexpr int BranchEntryExtra = 8;

int64_t EntriesSize(const TPage &Page, int Extra)
{
    return static_cast<int64_t>(Page.NumberOfKeys()) * (Page.KeySize() + Extra);
}

} // namespace

void TDataCursor::ForEachIndexPage(int IndexPos, const std::function<void(const TPage &)> &Visit)
{
    struct TWalk {
        TDataCursor &Cursor;
        const std::function<void(const TPage &)> &Visit;
        void Page(int32_t Number, int Depth)
        {
            // A tree deeper than this is a chain of pages that circles.
            if (Depth > MaxIndexLevels)
                Cursor.RaiseIndexCorrupt();
            TPage *Fetched = Cursor.FetchPage(Number);
            std::vector<int32_t> Children;
            try {
                Visit(*Fetched);
                if (Fetched->IsBranch())
                    for (int n = 1; n <= Fetched->NumberOfKeys(); ++n)
                        Children.push_back(Fetched->GetRecordNumber(n));
            } catch (...) {
                Cursor.PutPage(Fetched);
                throw;
            }
            Cursor.PutPage(Fetched);
            for (int32_t Child : Children)
                Page(Child, Depth + 1);
        }
    };
    TCursorReadAccess Access(*this, false);
    ReadLockTable();
    const uint8_t Saved = FIndexPos;
    SwitchIndex(static_cast<uint8_t>(IndexPos));
    try {
        if (GetRootPageNumber() > 0)
            TWalk{*this, Visit}.Page(GetRootPageNumber(), 1);
    } catch (...) {
        SwitchIndex(Saved);
        throw;
    }
    SwitchIndex(Saved);
}

TDataCursor::TIndexSpace TDataCursor::GetIndexFreeSpaceStats(int IndexPosToCheck)
{
    TIndexSpace Space;
    const int64_t Buffer = IndexPageBufferSize();
    ForEachIndexPage(IndexPosToCheck, [&](const TPage &Page) {
        if (Page.IsLeaf()) {
            ++Space.ExternalCount;
            const int UnpackedMaximum =
                static_cast<int>(Buffer / (Page.KeySize() + LeafEntryExtra));
            const bool Packed =
                Page.KeyCompressionType() != kcNone && Page.NumberOfKeys() > UnpackedMaximum;
            Space.ExternalSpace +=
                Buffer - (Packed ? Page.CalcCompressedSize() : EntriesSize(Page, LeafEntryExtra));
        } else {
            ++Space.InternalCount;
            Space.InternalSpace += Buffer - EntriesSize(Page, BranchEntryExtra);
        }
    });
    return Space;
}

TDataCursor::TIndexSpace TDataCursor::GetIndexSpaceStats(int IndexPosToCheck)
{
    TIndexSpace Space;
    ForEachIndexPage(IndexPosToCheck, [&](const TPage &Page) {
        if (Page.IsLeaf()) {
            ++Space.ExternalCount;
            Space.ExternalSpace += Page.KeyCompressionType() != kcNone
                                       ? Page.CalcCompressedSize()
                                       : EntriesSize(Page, LeafEntryExtra);
            Space.KeyCount += Page.NumberOfKeys();
        } else {
            ++Space.InternalCount;
            Space.InternalSpace += EntriesSize(Page, BranchEntryExtra);
        }
    });
    return Space;
}

} // namespace storage
