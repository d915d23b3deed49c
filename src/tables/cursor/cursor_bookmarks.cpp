// Bookmarks: the current key of the current index (unique through the
// record ID of a non-unique index), or the physical record number.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/read_access.h"

#include "base/little_endian.h"

#include <cstring>

namespace storage
{

void TDataCursor::GetBookmark(uint8_t *BookmarkBuffer) const
{
    // In physical order the bookmark is just the record number as a 32-bit integer;
    // CompareBookmarks and SetToBookmark choose the format by the same test, so a bookmark has to
    // be read back under the kind of navigation that wrote it.
    if (IsPhysicalNavigation()) {
        base::putI32(BookmarkBuffer, FCurRecordNumber);
        return;
    }
    // Entries count from 1, so a counter of 0 or one past the last key has no key to copy, and the
    // bookmark becomes all zeros.
    if (FCurKeyCounter >= 1 && FCurKeyCounter <= FCurrentPage->NumberOfKeys())
        std::memcpy(BookmarkBuffer, FCurrentPage->GetKey(FCurKeyCounter), FKeySize);
    else
        std::memset(BookmarkBuffer, 0, FKeySize);
}

void TDataCursor::ClearBookmark(uint8_t *BookmarkBuffer) const
{
    std::memset(BookmarkBuffer, 0, static_cast<size_t>(BookmarkSize()));
}

int TDataCursor::CompareBookmarks(const uint8_t *First, const uint8_t *Second) const
{
    if (!IsPhysicalNavigation()) {
        const int Result = CompareKeys(First, Second, FKeySize);
        return Result < 0 ? -1 : (Result > 0 ? 1 : 0);
    }
    const int32_t A = base::getI32(First);
    const int32_t B = base::getI32(Second);
    return A < B ? -1 : (A > B ? 1 : 0);
}

bool TDataCursor::SetToBookmark(const uint8_t *BookmarkBuffer, bool NearSet,
                                bool SuppressChangeDetection)
{
    TCursorReadAccess Access(*this, !SuppressChangeDetection);
    // The wanted bookmark is kept in a buffer of its own because it is needed again at the end, to
    // compare with the place the cursor reached.
    TKeyBuffer Wanted{};
    std::memcpy(Wanted.data(), BookmarkBuffer, static_cast<size_t>(BookmarkSize()));
    if (IsPhysicalNavigation())
        SetToPhysicalRecord(base::getI32(Wanted.data()));
    else
        FindKeyPosition(Wanted.data(), true, NearSet);
    RefreshCurrentRecord(rdForward);
    VerifyCurrentRecord(rdForward);
    // A near search accepts whatever record the refresh settled on, so it reports success without
    // comparing.
    if (NearSet)
        return true;
    TKeyBuffer Reached{};
    GetBookmark(Reached.data());
    return !(FBOF && FEOF) && CompareBookmarks(Reached.data(), Wanted.data()) == 0;
}

} // namespace storage
