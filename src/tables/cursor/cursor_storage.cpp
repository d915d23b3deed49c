// The cursor's thin layer over the shared table: header values (also of a
// closed cursor), record headers of caller buffers, and the pages, records
// and free chains of the table's files.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/engine.h"

#include "base/little_endian.h"

#include <cstring>

using namespace base;

namespace storage
{

namespace
{

// A closed cursor reads its header values from the table's data file.
TDataHeader ClosedDataHeader(const TDataCursor &Cursor)
{
    TDataDirectory *Directory = Cursor.DataDirectory();
    // A closed cursor without a directory has no file to open, so the error is raised before the
    // pointer is used and names the table by its proper name.
    if (!Directory)
        GetDataEngine().RaiseError(ARCA_OSENOENT, {}, {}, {}, Cursor.ProperTableName());
    TDataTable *Table = Directory->OpenDataTable(Cursor.TableName(), Cursor.ProperTableName(),
                                                 false, false, false, false, true, false);
    // The header is taken as a copy before the table is closed, so the value returned doesn't
    // depend on the table object.
    const TDataHeader Header = Table->GetDataHeader();
    Directory->CloseDataTable(Table, false, false, false, true);
    return Header;
}

} // namespace

// ---- Header values

int32_t TDataCursor::LastAutoIncID() const
{
    // On a closed cursor this opens the table and closes it again for one value. A caller that
    // needs several header values pays for an opening each time.
    return FIsOpen ? FDataTable->GetLastAutoIncID() : ClosedDataHeader(*this).LastAutoIncID;
}

void TDataCursor::SetLastAutoIncID(int32_t Value)
{
    // Written at once: a header read again by the next lock would lose it.
    TCursorWriteAccess Access(*this);
    // Access is declared first and destroyed last, so both the change and its flush happen while
    // write access is held.
    FDataTable->SetLastAutoIncID(Value);
    FlushBuffers({.ForceDataHeader = true});
}

int32_t TDataCursor::BlobBlockSize() const
{
    return FIsOpen ? FDataTable->BlobBlockSize() : ClosedDataHeader(*this).BlobBlockSize;
}

int32_t TDataCursor::IndexPageSize() const
{
    return FIsOpen ? FDataTable->IndexPageSize() : ClosedDataHeader(*this).IndexPageSize;
}

int32_t TDataCursor::LocaleID() const
{
    return FIsOpen ? FLocaleID : ClosedDataHeader(*this).LocaleID;
}

uint16_t TDataCursor::UserMajorVersion() const
{
    return FIsOpen ? FDataTable->UserMajorVersion() : ClosedDataHeader(*this).UserMajorVersion;
}

uint16_t TDataCursor::UserMinorVersion() const
{
    return FIsOpen ? FDataTable->UserMinorVersion() : ClosedDataHeader(*this).UserMinorVersion;
}

std::string TDataCursor::VersionNum() const
{
    return TDataEngine::VersionToStr(FIsOpen ? FDataTable->VersionNum()
                                             : ClosedDataHeader(*this).VersionNum);
}

int32_t TDataCursor::LastRecordID() const
{
    // Unlike the values above, this one and the next free record number have no path for a closed
    // cursor: FDataTable must be there.
    return FDataTable->GetLastRecordID();
}

int32_t TDataCursor::NextFreeRecordNumber() const
{
    return FDataTable->GetNextFreeRecordNumber();
}

// ---- Record headers

int32_t TDataCursor::GetRecordNo(const uint8_t *RecordBuffer)
{
    // The number takes bytes 1 to 4 of the record header, the ID bytes 5 to 8 and the hash bytes 9
    // to 24. The stream code uses the same offsets directly, so the layout can't be moved here
    // alone.
    return getI32(RecordBuffer + 1);
}

void TDataCursor::PutRecordNo(int32_t Value, uint8_t *RecordBuffer)
{
    putI32(RecordBuffer + 1, Value);
}

int32_t TDataCursor::GetRecordID(const uint8_t *RecordBuffer)
{
    return getI32(RecordBuffer + 5);
}

void TDataCursor::PutRecordID(int32_t Value, uint8_t *RecordBuffer)
{
    putI32(RecordBuffer + 5, Value);
}

TMD5Digest TDataCursor::GetRecordHash(const uint8_t *RecordBuffer)
{
    TMD5Digest Digest;
    std::memcpy(Digest.Bytes.data(), RecordBuffer + 9, Digest.Bytes.size());
    return Digest;
}

void TDataCursor::PutRecordHash(const TMD5Digest &Value, uint8_t *RecordBuffer)
{
    std::memcpy(RecordBuffer + 9, Value.Bytes.data(), Value.Bytes.size());
}

// ---- Pages

bool TDataCursor::GetPage(int32_t PageNum, TPage *&Page)
{
    // The page is asked for under the current FIndexPos, so the cursor has to be switched to the
    // right index beforehand.
    return FDataTable->GetPage(this, FIndexPos, PageNum, Page);
}

TPage *TDataCursor::FetchPage(int32_t PageNum)
{
    TPage *Page = nullptr;
    // A false answer from GetPage is handled by WithRestarts, so callers get the page itself and
    // no retry flag.
    WithRestarts([&] { return GetPage(PageNum, Page); });
    return Page;
}

void TDataCursor::PutPage(TPage *Page)
{
    // Null is accepted, so a cleanup path may pass a page it never obtained, as LoadSortedKeys
    // does when its first allocation throws.
    if (Page)
        FDataTable->PutPage(Page);
}

int32_t TDataCursor::GetRootPageNumber() const
{
    return FDataTable->GetRootPageNumber(FIndexPos);
}

void TDataCursor::SetRootPageNumber(int32_t Value)
{
    FDataTable->SetRootPageNumber(FIndexPos, Value);
}

bool TDataCursor::GetRootPage(TPage *&Page, bool &Retry)
{
    Page = nullptr;
    Retry = false;
    // Root number 0 stands for an empty index and gives false with Retry off. False with Retry on
    // means that the page could not be had this time, so callers must look at both.
    const int32_t Root = GetRootPageNumber();
    if (Root == 0)
        return false;
    if (!GetPage(Root, Page)) {
        Retry = true;
        return false;
    }
    // An index with keys has a root of one of the two root types holding at least one key. The
    // page is put back before the error, since the caller receives none to release.
    if ((Page->PageType() != ptRootBranch && Page->PageType() != ptRootLeaf) ||
        Page->NumberOfKeys() == 0) {
        PutPage(Page);
        Page = nullptr;
        RaiseIndexCorrupt();
    }
    return true;
}

TPage *TDataCursor::AllocatePage()
{
    // The table header holds the first free page, and each free page names the next one in its
    // right number.
    const int32_t Head = FDataTable->GetNextFreePageNumber();
    TPage *Page = FetchPage(Head);
    // The link is read before Initialize prepares the page for its new use. The page type is left
    // to the caller, who also has to put the page back.
    FDataTable->SetNextFreePageNumber(Page->RightNumber());
    Page->Initialize(FIndexPos);
    Page->SetNumber(Head);
    Page->SetIsDirty(true);
    return Page;
}

TPage *TDataCursor::FetchParamPage(int32_t PageNum)
{
    TPage *Page = nullptr;
    // This works as FetchPage does, but under TextIndexSlot, so the index the cursor stands on
    // plays no part.
    WithRestarts([&] { return FDataTable->GetPage(this, TextIndexSlot, PageNum, Page); });
    return Page;
}

TPage *TDataCursor::AllocateParamPage()
{
    // Parameter pages come off the same free chain as index pages. Unlike AllocatePage, this also
    // sets the type and allocates the buffer.
    const int32_t Head = FDataTable->GetNextFreePageNumber();
    TPage *Page = FetchParamPage(Head);
    FDataTable->SetNextFreePageNumber(Page->RightNumber());
    Page->Initialize(TextIndexSlot);
    Page->SetNumber(Head);
    Page->SetPageType(ptData);
    Page->AllocateBuffer();
    Page->SetIsDirty(true);
    return Page;
}

void TDataCursor::AddToFreePageChain(TPage *Page)
{
    const int32_t Head = FDataTable->GetNextFreePageNumber();
    // A head one past the last used page means that no page is free. With 10 pages used, head 11
    // gives the freed page link 0, while head 7 gives it link 7.
    const bool ChainEmpty = Head == FDataTable->PhysicalPagesUsed() + 1;
    Page->SetNumberOfKeys(0);
    Page->SetLeftNumber(0);
    Page->SetRightNumber(ChainEmpty ? 0 : Head);
    Page->SetIsDirty(true);
    // The page becomes the new head, so the last one freed is the first reused. It isn't put back
    // here; the caller still holds it.
    FDataTable->SetNextFreePageNumber(Page->Number());
}

// ---- Records

bool TDataCursor::GetRecord(int32_t RecordNum, bool ReadAhead, bool KeepOriginal, TRecord *&Record,
                            int Direction)
{
    if (!FDataTable->GetRecord(this, RecordNum, ReadAhead, Direction, Record))
        return false;
    Record->SetSize(FRecordSize);
    // Free records and those of a cached-updates copy keep the original number they have, even
    // when the caller asks for it to be set.
    if (KeepOriginal && !FCachedUpdates && Record->Status() != rsFree)
        Record->SetOriginalNumber(RecordNum);
    return true;
}

TRecord *TDataCursor::FetchRecord(int32_t RecordNum)
{
    TRecord *Record = nullptr;
    WithRestarts([&] { return GetRecord(RecordNum, false, false, Record, rdNone); });
    return Record;
}

void TDataCursor::PutRecord(TRecord *Record)
{
    if (Record)
        FDataTable->PutRecord(Record);
}

TRecord *TDataCursor::AllocateRecord()
{
    const int32_t Head = FDataTable->GetNextFreeRecordNumber();
    TRecord *Record = FetchRecord(Head);
    FDataTable->SetNextFreeRecordNumber(Record->NextFreeNumber());
    // Set here because FetchRecord reads without keeping the original number.
    Record->SetOriginalNumber(Head);
    return Record;
}

void TDataCursor::AddToFreeRecordChain(TRecord *Record)
{
    Record->SetStatus(rsFree);
    // A deleted record of a cached-updates copy keeps the source's record
    // number in place of a chain link: the delete is applied by it.
    if (FCachedUpdates)
        return;
    const int32_t Head = FDataTable->GetNextFreeRecordNumber();
    const bool ChainEmpty = Head == FDataTable->PhysicalRecordsUsed() + 1;
    Record->SetNextFreeNumber(ChainEmpty ? 0 : Head);
    // A cached-updates copy returns before this, so its head stays put and AllocateRecord isn't
    // handed the deleted record.
    FDataTable->SetNextFreeRecordNumber(Record->Number());
}

} // namespace storage
