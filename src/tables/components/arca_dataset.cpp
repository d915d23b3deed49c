/*
 * Presents a cursor of the table engine as dataset rows numbered from 0. Reads go through row(),
 * which keeps a small set of decoded records and has fetch() move the cursor for the others; the
 * table's update stamps tell when those records are out of date. An edit works on its own copy of
 * the record image and reaches the table at the post, after which the other open datasets on the
 * same table are told. Filters and searches move the engine cursor directly, so their results are
 * turned back into a row position through CursorPosition, and InvalidateRows must follow whatever
 * can renumber the rows.
 */
#include "tables/components/arca_dataset.h"

#include "tables/components/arca_record.h"

#include "tables/components/component_errors.h"
#include "tables/components/definitions.h"
#include "tables/components/engine_component.h"
#include "tables/storage/engine_errors.h"
#include "tables/storage/values/number_utils.h"

#include "base/codepages.h"
#include "base/little_endian.h"
#include "platform/data/value_convert.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Rows kept decoded: a grid paints some forty, a scan needs one.
constexpr size_t kCachedRows = 96;
// Locate and Lookup search on at most this many fields.
constexpr int kMaxLocateFields = 128;

// Engine field positions count from 1. A storage index of the dataset counts from 0 and has to go
// through fFieldNumbers before it comes here.
const storage::TFieldDefinition &definitionOf(const storage::TDataCursor &cursor, int fieldNo)
{
    return *cursor.GetFieldDefinitionByPos(fieldNo);
}

// Blanks around names and empty parts are dropped, so "A; B;;" gives "A" and "B".
QStringList fieldList(const QString &fields)
{
    QStringList names;
    for (const QString &part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            names << part.trimmed();
    return names;
}

// A record found by a search that another process deleted before the
// dataset showed it: the search found nothing.
template <class TResult, class TShow> TResult unlessRecordGone(TResult gone, TShow show)
{
    try {
        return show();
    } catch (const EArcaEngineError &error) {
        if (error.ErrorCode() != storage::ARCA_NOCURRREC)
            throw;
        return gone;
    }
}

// The open engine datasets of the process: a post through one shows in the
// others on the same table. Never freed: the engine's shared objects close
// the datasets left open when the program ends, after the statics of this
// file are gone.
std::vector<TArcaDataSet *> &openDataSets()
{
    static auto *list = new std::vector<TArcaDataSet *>;
    return *list;
}

} // namespace

// One decoded row: the raw record image, which edits and BLOB reads start from, beside the values
// taken from it. blobLoaded tells a BLOB that is null from one not read yet, since both have a
// null value. The bookmark finds the record again after its position has changed.
struct TArcaDataSet::CachedRow {
    int pos = -1;
    std::vector<uint8_t> record;
    std::vector<FieldValue> values;
    std::vector<bool> blobLoaded;
    TBookmark bookmark;
};

TArcaDataSet::TArcaDataSet()
{
    KeepsOwnFilter = true;
}

TArcaDataSet::~TArcaDataSet()
{
    SetUpdateObject(nullptr);
}

// ---- Values of record images

FieldValue TArcaBaseDataSet::ReadValue(const uint8_t *record, int storage) const
{
    // Each field starts with a flag byte, where 0 means null, and its data follows one byte later:
    // for an offset of 10, the flag is byte 10 and the value starts at byte 11.
    const storage::TFieldDefinition &def = definitionOf(*fHandle, fFieldNumbers[size_t(storage)]);
    FieldValue value;
    if (record[def.Offset] == 0)
        return value;
    const uint8_t *p = record + def.Offset + 1;
    value.null = false;
    switch (def.DataType) {
    case storage::ftString:
        // A text that fills the whole field has no terminator to stop at, so the length is bounded
        // by DataSize.
        value.s = base::cp1252ToUtf8(
            std::string_view(reinterpret_cast<const char *>(p),
                             strnlen(reinterpret_cast<const char *>(p), def.DataSize)));
        break;
    case storage::ftDate:
    case storage::ftTime:
    case storage::ftInteger:
        value.i = base::getI32(p);
        break;
    case storage::ftBoolean:
        value.i = base::getU16(p) != 0;
        break;
    case storage::ftSmallInt:
        // The cast brings the sign back: the bytes FF FF are -1 here and 65535 in a Word field.
        value.i = int16_t(base::getU16(p));
        break;
    case storage::ftWord:
        value.i = base::getU16(p);
        break;
    case storage::ftLargeInt:
        value.i = base::getI64(p);
        break;
    case storage::ftFloat:
        value.f = base::getF64(p);
        break;
    case storage::ftTimeStamp:
        // The record holds a time stamp as a floating-point number and the dataset as an integer,
        // so it is rounded to the nearest whole value rather than cut.
        value.i = std::llround(base::getF64(p));
        break;
    case storage::ftBcd: {
        storage::TBcd bcd;
        storage::DecodeBcd(p, bcd);
        // The decimal number travels as a scaled integer in value.i, not in value.f, and
        // WriteValue expects it in the same form.
        value.i = storage::BcdToCurrency(bcd);
        break;
    }
    case storage::ftBytes:
        value.s = std::string_view(reinterpret_cast<const char *>(p), def.DataSize);
        break;
    case storage::ftVarBytes: {
        // The first two bytes hold the length, and the data can fill what is left of DataSize. The
        // stored length is capped to that: with a DataSize of 22, a length of 500 reads 20 bytes.
        const size_t length =
            std::min<size_t>(base::getU16(p), def.DataSize > 2 ? def.DataSize - 2u : 0u);
        value.s = std::string_view(reinterpret_cast<const char *>(p + 2), length);
        break;
    }
    default:
        // BLOBs are read when a field asks for them.
        value.null = true;
        break;
    }
    return value;
}

// Puts a value into a record image in memory; the table changes when the record is posted. BLOB
// fields are passed over here because writeBlobs handles them through their own handles, and a
// null value is given to the engine as a null source.
void TArcaBaseDataSet::WriteValue(uint8_t *record, int storage, const FieldValue &value) const
{
    const int fieldNo = fFieldNumbers[size_t(storage)];
    const storage::TFieldDefinition &def = definitionOf(*fHandle, fieldNo);
    if (def.DataType == storage::ftBlob)
        return;
    if (value.null) {
        fHandle->PutField(fieldNo, record, nullptr);
        return;
    }
    // Fixed-size values are encoded in this buffer and the longer ones in text. Both are declared
    // outside the switch because source points into them until PutField has copied the data.
    uint8_t bytes[40] = {};
    std::string text;
    const void *source = bytes;
    switch (def.DataType) {
    case storage::ftString:
        text = base::utf8ToCp1252(value.s.view());
        // Cut after the conversion, when a character takes one byte, so that the limit counts
        // characters and splits none: an accented "e" takes two bytes in UTF-8 but one here.
        if (text.size() > def.Length)
            text.resize(def.Length);
        source = text.c_str();
        break;
    case storage::ftDate:
    case storage::ftTime:
    case storage::ftInteger:
        base::putI32(bytes, int32_t(value.i));
        break;
    case storage::ftBoolean:
    case storage::ftSmallInt:
    case storage::ftWord:
        base::putU16(bytes, uint16_t(value.i));
        break;
    case storage::ftLargeInt:
        base::putI64(bytes, value.i);
        break;
    case storage::ftFloat:
        base::putF64(bytes, value.f);
        break;
    case storage::ftTimeStamp:
        base::putF64(bytes, double(value.i));
        break;
    case storage::ftBcd: {
        storage::TBcd bcd;
        storage::CurrencyToBcd(def.Decimals, bcd, value.i);
        storage::EncodeBcd(bcd, bytes);
        break;
    }
    case storage::ftBytes:
        // A short value is filled up with zero bytes to DataSize and a longer one is cut there, so
        // the engine can copy the full width of the field.
        text.assign(def.DataSize, '\0');
        std::memcpy(text.data(), value.s.data(), std::min<size_t>(value.s.size(), def.DataSize));
        source = text.data();
        break;
    case storage::ftVarBytes: {
        // The same layout that ReadValue expects: two bytes of length, then the data, cut to the
        // room left. With a DataSize of 22, a value of 30 bytes is stored as length 20 and its
        // first 20 bytes.
        const size_t room = def.DataSize > 2 ? def.DataSize - 2u : 0u;
        const size_t length = std::min(value.s.size(), room);
        text.assign(def.DataSize, '\0');
        base::putU16(reinterpret_cast<uint8_t *>(text.data()), uint16_t(length));
        std::memcpy(text.data() + 2, value.s.data(), length);
        source = text.data();
        break;
    }
    default:
        return;
    }
    fHandle->PutField(fieldNo, record, source);
}

std::vector<uint8_t> TArcaDataSet::BlankRecord() const
{
    std::vector<uint8_t> record(size_t(fHandle->RecordSize()), 0);
    fHandle->ClearRecord(record.data());
    return record;
}

// The reverse of EngineFieldNumber. The answer is -1 for an engine field that describeCursorFields
// left out, being hidden or of a type the dataset does not know.
int TArcaBaseDataSet::StorageOfFieldNumber(int fieldNo) const
{
    const auto found = std::find(fFieldNumbers.begin(), fFieldNumbers.end(), fieldNo);
    return found == fFieldNumbers.end() ? -1 : int(found - fFieldNumbers.begin());
}

int TArcaBaseDataSet::EngineFieldNumber(const TField &field) const
{
    return fFieldNumbers[size_t(field.storageIndex())];
}

// Reads a whole BLOB into a value: text converted to UTF-8 for a memo, the bytes as they are for
// other kinds. A field whose flag byte is 0 gives a null value without being opened.
void TArcaBaseDataSet::loadBlob(const uint8_t *record, int storage, FieldValue &value,
                                bool usePhysicalFields)
{
    const uint16_t fieldNo = uint16_t(fFieldNumbers[size_t(storage)]);
    value = FieldValue();
    // Opening and freeing a BLOB take a writable record, so they work on a copy and the caller's
    // image stays as it was read.
    std::vector<uint8_t> copy(record, record + fHandle->RecordSize());
    if (copy[definitionOf(*fHandle, fieldNo).Offset] == 0)
        return;
    int32_t size = 0;
    fHandle->OpenBlob(fieldNo, copy.data(), storage::TDataCursor::bmRead, usePhysicalFields, false,
                      size);
    std::string bytes(size_t(std::max(size, 0)), '\0');
    int32_t actual = 0;
    try {
        if (size > 0)
            fHandle->GetBlob(fieldNo, copy.data(), 0, bytes.data(), size, actual,
                             usePhysicalFields);
    } catch (...) {
        // The BLOB is freed on this path too; otherwise a failed read would leave it open on the
        // cursor.
        fHandle->FreeBlob(fieldNo, copy.data(), usePhysicalFields, false);
        throw;
    }
    fHandle->FreeBlob(fieldNo, copy.data(), usePhysicalFields, false);
    bytes.resize(size_t(std::max(actual, 0)));
    const bool memo = definitionOf(*fHandle, fieldNo).SubType == storage::fstMemo;
    value = FieldValue::ofText(memo ? base::cp1252ToUtf8(bytes) : bytes);
}

// ---- Opening

void TArcaDataSet::InternalOpen()
{
    // fTableHandle owns the cursor, while fHandle is the plain pointer that the rest of the code
    // works through. If the fields cannot be described, for instance because the header check
    // fails, InternalClose undoes what was done so far before the error goes on.
    fTableHandle = CreateCursorHandle();
    fHandle = fTableHandle.get();
    try {
        describeFields();
    } catch (...) {
        InternalClose();
        throw;
    }
}

// Fills FieldDefs and fFieldNumbers in step, and this pairing is what makes a storage index
// usable: entry k of one belongs to entry k of the other. When field 2 of three is hidden,
// fFieldNumbers is {1, 3} and storage index 1 means engine field 3. A field skipped in one list
// must be skipped in both.
void TArcaBaseDataSet::describeCursorFields()
{
    FieldDefs.Clear();
    fFieldNumbers.clear();
    for (int pos = 1; pos <= fHandle->FieldCount(); ++pos) {
        const storage::TFieldDefinition &def = definitionOf(*fHandle, pos);
        if (def.Hidden)
            continue;
        const TConvertedFieldDefinition converted = ConvertFieldDefinition(def);
        if (converted.DataType == ftUnknown)
            continue;
        // An auto-increment field is not marked as required, because a new record may reach
        // InternalPost with that value still null. The scale of a BCD field is capped at
        // kDecimalScale, the scale the dataset's decimals use.
        TFieldDef &added = FieldDefs.Add(
            converted.Name, converted.DataType,
            converted.DataType == ftBCD ? std::min(converted.Size, kDecimalScale) : converted.Size,
            converted.Required && converted.DataType != ftAutoInc);
        added.Precision = converted.DataType == ftBCD ? 20 : 0;
        fFieldNumbers.push_back(pos);
    }
}

void TArcaDataSet::describeFields()
{
    checkHeaderRecordCount();
    describeCursorFields();
    fHandle->SetReadAheadRecords(fLocalReadSize);
    openDataSets().push_back(this);
    fRecordsRead = 0;
    // Takes the first update stamps, so that the first row request does not mistake the newly
    // opened table for a changed one.
    InvalidateRows();
    ApplyIndexSelection();
}

void TArcaDataSet::InternalClose()
{
    // Cached updates end while the cursor is still there. The dataset then leaves the open list,
    // so a post elsewhere no longer reaches it, and the filter slots are zeroed because their
    // handles belong to the cursor closed below. A failed open comes through here as well, hence
    // the test on fTableHandle.
    EndCachedUpdates();
    auto &open = openDataSets();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    fCache.clear();
    fEditRecord.clear();
    fExprFilter = fFuncFilter = 0;
    fInternalFiltered = false;
    fHandle = nullptr;
    if (fTableHandle) {
        fTableHandle->CloseCursor(true);
        fTableHandle.reset();
    }
    CursorClosed();
}

// Takes the labels from the field descriptions in the table, or the field name where there is
// none. Calculated and lookup fields are skipped because they have no engine field behind them.
// Turning the option off leaves the labels already given.
void TArcaDataSet::applyDisplayLabels()
{
    if (!fHandle || !fAutoDisplayLabels)
        return;
    for (int k = 0; k < FieldCount(); ++k) {
        TField *field = Fields(k);
        if (field->FieldKind() != fkData)
            continue;
        const QString description = fromEngineText(
            definitionOf(*fHandle, fFieldNumbers[size_t(field->storageIndex())]).Description);
        field->DisplayLabel = description.isEmpty() ? field->FieldName() : description;
    }
}

void TArcaDataSet::SetAutoDisplayLabels(bool value)
{
    fAutoDisplayLabels = value;
    applyDisplayLabels();
}

void TArcaDataSet::SetLocalReadSize(int32_t value)
{
    // At least one record is read at a time. The value is kept while the dataset is closed, and
    // describeFields gives it to the next cursor.
    fLocalReadSize = std::max(value, 1);
    if (fHandle)
        fHandle->SetReadAheadRecords(fLocalReadSize);
}

// ---- Rows

void TArcaDataSet::InvalidateRows()
{
    // Forgets the rows, the count and the cursor's known position; -1 stands for unknown in both
    // numbers. The stamps are read again at the end, so from here on the table counts as
    // unchanged: a change made through another cursor has to be taken in with DetectChanges before
    // this call, not after.
    fCache.clear();
    fNextVictim = 0;
    fLastRow = 0;
    fCursorPos = -1;
    fCursorRecord.clear();
    fCount = -1;
    if (fHandle && fHandle->DataTable()) {
        fStamps[0] = fHandle->DataTable()->LastDataUpdateStamp();
        fStamps[1] = fHandle->DataTable()->LastIndexUpdateStamp();
        fStamps[2] = fHandle->DataTable()->LastBlobUpdateStamp();
    }
}

// Rows are record numbers up to the header's count: a damaged header that
// claims more records than the file has room for would show rows past the
// real ones empty or repeated.
void TArcaDataSet::checkHeaderRecordCount() const
{
    const int32_t count = fHandle->TotalRecordCount();
    if (count < 0 || count > fHandle->DataTable()->PhysicalRecordsUsed())
        fHandle->RaiseError(storage::ARCA_HEADERCORRUPT);
}

bool TArcaDataSet::cacheIsCurrent()
{
    const storage::TDataTable *table = fHandle->DataTable();
    return table->LastDataUpdateStamp() == fStamps[0] &&
           table->LastIndexUpdateStamp() == fStamps[1] &&
           table->LastBlobUpdateStamp() == fStamps[2];
}

bool TArcaDataSet::IsSequenced() const
{
    if (!fHandle)
        return false;
    const bool filtered = fHandle->FiltersInEffect();
    return !filtered || !GetEngineInstance()->FilterRecordCounts();
}

// A row position is the engine's record number minus 1 just when no filter leaves gaps and the
// order is physical or comes from an index with key statistics. In the other cases moveCursorTo
// and CursorPosition have to step from record to record.
bool TArcaDataSet::SeeksByNumber() const
{
    if (!fHandle || fHandle->FiltersInEffect())
        return false;
    return fHandle->IsPhysicalNavigation() ||
           !fHandle->DataTable()->GetIndexDefinition(fHandle->IndexPos()).NoKeyStatistics;
}

int TArcaDataSet::InternalRecordCount()
{
    if (!fHandle)
        return 0;
    if (!cacheIsCurrent()) {
        // Another cursor of the table wrote: the cursor catches up first.
        fHandle->DetectChanges();
        InvalidateRows();
    }
    // Counted once and kept until InvalidateRows sets it back to -1, since this method runs at
    // each row request.
    if (fCount < 0) {
        checkHeaderRecordCount();
        fCount = fHandle->RecordCount();
    }
    return fCount;
}

// Brings the engine cursor to a row, by number when possible and otherwise in as few steps as the
// known places allow. The record left by a search is dropped first because it belongs to the place
// the cursor is leaving.
void TArcaDataSet::moveCursorTo(int pos)
{
    fCursorRecord.clear();
    storage::TDataCursor &cursor = *fHandle;
    if (SeeksByNumber()) {
        cursor.SetToRecordNumber(pos + 1);
        fCursorPos = pos;
        return;
    }
    // Without record numbers the cursor steps from the nearest known row.
    const int count = InternalRecordCount();
    // Here -1 is the place before the first row and count the place after the last. With 1000 rows
    // and row 990 wanted, the start is 991 steps away and the end 10; a cursor on row 985 needs 5,
    // and a cached row 989 needs 1 and wins.
    int from = -1;
    int distance = pos + 1;
    if (count - pos < distance) {
        from = count;
        distance = count - pos;
    }
    if (fCursorPos >= 0 && std::abs(pos - fCursorPos) < distance) {
        from = fCursorPos;
        distance = std::abs(pos - fCursorPos);
    }
    // A cached row must be strictly nearer than the other starting points, because using it costs
    // a jump to its bookmark.
    const CachedRow *near = nullptr;
    for (const auto &cached : fCache)
        if (std::abs(pos - cached->pos) < distance) {
            near = cached.get();
            distance = std::abs(pos - cached->pos);
        }
    if (near) {
        cursor.SetToBookmark(reinterpret_cast<const uint8_t *>(near->bookmark.constData()), false);
        from = near->pos;
    } else if (from == -1) {
        cursor.SetToBegin();
    } else if (from == count) {
        cursor.SetToEnd();
    }
    for (; from < pos; ++from)
        if (cursor.GetNextRecord(nullptr) != storage::ARCA_NONE)
            break;
    for (; from > pos; --from)
        if (cursor.GetPriorRecord(nullptr) != storage::ARCA_NONE)
            break;
    fCursorPos = pos;
}

// Reads one row into a cache slot. The cheapest way is tried first: the record a search left
// behind, then the cursor's own record, then a single step forward or back, and last a full seek.
// Scrolling or scanning in order therefore costs one engine step for each row.
void TArcaDataSet::fetch(int pos, CachedRow &into)
{
    into.pos = pos;
    // A scan steps to the neighbouring record; any other row is looked up.
    uint16_t code = storage::ARCA_NONE;
    if (fCursorPos >= 0 && pos == fCursorPos && !fCursorRecord.empty()) {
        // The search handed its record back: nothing to clear and read.
        into.record.swap(fCursorRecord);
    } else {
        into.record.assign(size_t(fHandle->RecordSize()), 0);
        if (fCursorPos >= 0 && pos == fCursorPos)
            code = fHandle->GetCurrentRecord(into.record.data(), false);
        else if (fCursorPos >= 0 && pos == fCursorPos + 1)
            code = fHandle->GetNextRecord(into.record.data());
        else if (fCursorPos >= 0 && pos == fCursorPos - 1)
            code = fHandle->GetPriorRecord(into.record.data());
        else {
            moveCursorTo(pos);
            code = fHandle->GetCurrentRecord(into.record.data(), false);
        }
    }
    fCursorPos = pos;
    fCursorRecord.clear();
    // A read that failed may leave a partly filled buffer, so the slot gets a cleared record
    // instead.
    if (code != storage::ARCA_NONE)
        fHandle->ClearRecord(into.record.data());
    ++fRecordsRead;
    into.values.resize(fFieldNumbers.size());
    for (size_t k = 0; k < fFieldNumbers.size(); ++k)
        into.values[k] = ReadValue(into.record.data(), int(k));
    // BLOB values stay null at this point; InternalFieldValue loads them when they are asked for.
    into.blobLoaded.assign(fFieldNumbers.size(), false);
    // Taken while the cursor still stands on this row, since the engine gives the bookmark of its
    // current record.
    into.bookmark.resize(fHandle->BookmarkSize());
    fHandle->GetBookmark(reinterpret_cast<uint8_t *>(into.bookmark.data()));
}

TArcaDataSet::CachedRow &TArcaDataSet::row(int pos)
{
    // Called for its side effect: when the table has changed it empties the cache, so it has to
    // come before the search below, which would otherwise return an outdated row.
    InternalRecordCount();
    // Reading the fields of one row asks for the same position many times, so the last slot used
    // is tried before the whole cache is searched.
    if (fLastRow < fCache.size() && fCache[fLastRow]->pos == pos)
        return *fCache[fLastRow];
    for (size_t k = 0; k < fCache.size(); ++k)
        if (fCache[k]->pos == pos) {
            fLastRow = k;
            return *fCache[k];
        }
    // Once the cache is full the slots are reused in turn: the 97th row replaces slot 0, the next
    // one slot 1. A reference returned from here holds until its slot is reused or the cache is
    // emptied, so copy what must outlive another row request.
    if (fCache.size() < kCachedRows) {
        fCache.push_back(std::make_unique<CachedRow>());
        fLastRow = fCache.size() - 1;
    } else {
        fLastRow = fNextVictim;
        fNextVictim = (fNextVictim + 1) % fCache.size();
    }
    fetch(pos, *fCache[fLastRow]);
    return *fCache[fLastRow];
}

// BLOB fields that were not asked for yet are null in this array; InternalFieldValue is the way to
// read them.
const FieldValue *TArcaDataSet::InternalRecord(int pos)
{
    return row(pos).values.data();
}

const FieldValue &TArcaDataSet::InternalFieldValue(int pos, int storage)
{
    CachedRow &cached = row(pos);
    const storage::TFieldDefinition &def = definitionOf(*fHandle, fFieldNumbers[size_t(storage)]);
    if (def.DataType == storage::ftBlob && !cached.blobLoaded[size_t(storage)]) {
        // The flag is set after the load, so a read that fails is tried again the next time.
        loadBlob(cached.record.data(), storage, cached.values[size_t(storage)]);
        cached.blobLoaded[size_t(storage)] = true;
    }
    return cached.values[size_t(storage)];
}

// Turns the place of the engine cursor into a row position, or -1 when it stands on no record.
// Where numbers cannot be used, it takes the bookmark and counts from the beginning until a record
// compares equal, which also leaves the cursor on that record. A mark on the third record passing
// the filter gives 2, after three steps; the cost grows with the distance from the start.
int TArcaDataSet::CursorPosition()
{
    fCursorPos = -1;
    fCursorRecord.clear();
    if (fHandle->RecordNumber() == 0 || fHandle->IsEOF() || fHandle->IsBOF())
        return -1;
    if (SeeksByNumber())
        return fCursorPos = fHandle->RecordNumber() - 1;
    // Without record numbers the records are counted from the start.
    std::vector<uint8_t> mark(size_t(fHandle->BookmarkSize()));
    fHandle->GetBookmark(mark.data());
    std::vector<uint8_t> other(mark.size());
    fHandle->SetToBegin();
    int pos = 0;
    while (fHandle->GetNextRecord(nullptr) == storage::ARCA_NONE) {
        fHandle->GetBookmark(other.data());
        if (fHandle->CompareBookmarks(mark.data(), other.data()) == 0)
            return fCursorPos = pos;
        ++pos;
    }
    return -1;
}

// Reading other rows moves the engine cursor away from the current one; this puts it back.
void TArcaDataSet::UpdateCursorPos()
{
    if (fHandle && CurrentPos() >= 0)
        moveCursorTo(CurrentPos());
}

void TArcaDataSet::FollowCursor(bool found, std::vector<uint8_t> *record)
{
    // InvalidateRows and CursorPosition both clear fCursorRecord, so the found record is stored
    // after them, where fetch can pick it up. A search without a result shows the first row.
    InvalidateRows();
    const int pos = found ? CursorPosition() : 0;
    // The search handed back the record it found: it is not read again.
    if (found && record && pos >= 0)
        fCursorRecord = std::move(*record);
    Resync(std::max(pos, 0));
}

// ---- Bookmarks

TBookmark TArcaDataSet::InternalBookmark(int pos)
{
    return row(pos).bookmark;
}

// Looks among the cached rows first, which leaves the cursor alone. Otherwise the cursor goes to
// the bookmark and its position is worked out. A bookmark of another size cannot belong to this
// cursor, and like a record that is not found it gives -1.
int TArcaDataSet::InternalBookmarkPos(const TBookmark &bookmark)
{
    if (bookmark.size() != fHandle->BookmarkSize())
        return -1;
    for (const auto &cached : fCache)
        if (cached->bookmark == bookmark)
            return cached->pos;
    if (!fHandle->SetToBookmark(reinterpret_cast<const uint8_t *>(bookmark.constData()), false))
        return -1;
    return CursorPosition();
}

// ---- Record numbers and counts

int TArcaDataSet::RecordCount()
{
    CheckActive();
    // Under a filter the engine's setting decides what is counted: with 1000 records of which 20
    // pass, the answer is 20 when filtered records are counted and 1000 otherwise. The rows
    // themselves still go by InternalRecordCount.
    if (fHandle->FiltersInEffect() && !GetEngineInstance()->FilterRecordCounts())
        return fHandle->TotalRecordCount();
    return InternalRecordCount();
}

int TArcaDataSet::FilterRecordCount() const
{
    return fHandle ? fHandle->RecordCount() : 0;
}

TFilterOptimizeLevel TArcaDataSet::FilterOptimizeLevel() const
{
    if (!fHandle)
        return foNone;
    switch (fHandle->FilterOptimizeLevel()) {
    case cursor::olPartial:
        return foPartial;
    case cursor::olFull:
        return foFull;
    default:
        return foNone;
    }
}

int TArcaDataSet::KeySize() const
{
    return fHandle ? fHandle->KeySize() : 0;
}

// During an edit or an insert this is the private image that the post will write. Otherwise it
// points into the row cache: it lasts until that slot is reused, and a change made through it
// stays in memory. Without a current row it is null, which the callers test.
uint8_t *TArcaDataSet::ActiveRecordBuffer()
{
    if (State() == dsEdit || State() == dsInsert)
        return fEditRecord.data();
    if (CurrentPos() < 0)
        return nullptr;
    return row(CurrentPos()).record.data();
}

int32_t TArcaDataSet::RecordID()
{
    const uint8_t *record = ActiveRecordBuffer();
    return record ? storage::TDataCursor::GetRecordID(record) : 0;
}

void TArcaDataSet::SetRecordID(int32_t id)
{
    if (uint8_t *record = ActiveRecordBuffer())
        storage::TDataCursor::PutRecordID(id, record);
}

QString TArcaDataSet::RecordHash()
{
    const uint8_t *record = ActiveRecordBuffer();
    if (!record)
        return {};
    const storage::TMD5Digest digest = storage::TDataCursor::GetRecordHash(record);
    // The 16 bytes of the digest become 32 upper-case hexadecimal digits.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest.Bytes.data()),
                                          int(digest.Bytes.size()))
                                   .toHex())
        .toUpper();
}

void TArcaDataSet::FlushBuffers()
{
    CheckActive();
    storage::TFlushRequest request;
    request.ForceFlush = true;
    fHandle->FlushBuffers(request);
}

// ---- Editing

void TArcaDataSet::InternalInitRecord(std::vector<FieldValue> &buffer)
{
    std::vector<uint8_t> record = BlankRecord();
    fHandle->InitRecord(record.data());
    buffer.resize(fFieldNumbers.size());
    // With CopyOnAppend the new record starts from the values of the current row, except for
    // auto-increment fields, which would otherwise repeat a number. The copies live in the buffer
    // while fEditRecord holds the engine's initial values, and the two come together in
    // InternalPost.
    const bool copy = CopyOnAppend && CurrentPos() >= 0;
    for (size_t k = 0; k < fFieldNumbers.size(); ++k) {
        const bool autoInc =
            definitionOf(*fHandle, fFieldNumbers[k]).SubType == storage::fstAutoInc;
        buffer[k] = copy && !autoInc ? InternalFieldValue(CurrentPos(), int(k))
                                     : ReadValue(record.data(), int(k));
    }
    fEditRecord = std::move(record);
    fEditOriginal.clear();
}

void TArcaDataSet::InternalEdit(int pos, std::vector<FieldValue> &buffer)
{
    CachedRow &cached = row(pos);
    // The read below locks the record under the cursor, so the cursor has to be on this row first;
    // a cached row may have been served without moving it.
    moveCursorTo(pos);
    std::vector<uint8_t> record = cached.record;
    // Locks the record (pessimistic sessions) and fails with 8708 when
    // someone changed or deleted it since it was read.
    const uint16_t code = fHandle->GetCurrentRecord(record.data(), true);
    if (code != storage::ARCA_NONE)
        fHandle->RaiseError(code);
    // BLOBs are loaded here as well, because the copy kept in fEditOriginal is what writeBlobs
    // compares with to find those that changed.
    for (size_t k = 0; k < fFieldNumbers.size(); ++k)
        buffer[k] = InternalFieldValue(pos, int(k));
    fEditRecord = std::move(record);
    fEditOriginal = buffer;
}

void TArcaDataSet::InternalCancel(int)
{
    // An empty edit record means that no edit has begun. The BLOBs are cancelled through that
    // record, so it is cleared last.
    if (fHandle && !fEditRecord.empty()) {
        fHandle->CancelAllBlobs(fEditRecord.data());
        fHandle->CancelRecord();
    }
    fEditRecord.clear();
    fEditOriginal.clear();
}

// Copies the BLOB now held by the edit record into the field's value. writeBlobs works from the
// field values, so the two have to agree before the post.
void TArcaDataSet::BlobChanged(TField &field)
{
    const int storage = field.storageIndex();
    FieldValue value;
    const uint16_t fieldNo = uint16_t(fFieldNumbers[size_t(storage)]);
    int32_t size = 0;
    fHandle->GetBlobSize(fieldNo, fEditRecord.data(), size, false);
    std::string bytes(size_t(std::max(size, 0)), '\0');
    int32_t actual = 0;
    if (size > 0)
        fHandle->GetBlob(fieldNo, fEditRecord.data(), 0, bytes.data(), size, actual, false);
    const bool memo = definitionOf(*fHandle, fieldNo).SubType == storage::fstMemo;
    field.setValue(FieldValue::ofText(memo ? base::cp1252ToUtf8(bytes) : bytes));
}

// Writes BLOBs through the record about to be posted. Without old values, as for an insert, each
// BLOB that is not null is written; with them, just those that differ, so an unchanged BLOB is not
// rewritten.
void TArcaDataSet::writeBlobs(uint8_t *record, const std::vector<FieldValue> &buffer,
                              const std::vector<FieldValue> *old)
{
    for (size_t k = 0; k < fFieldNumbers.size(); ++k) {
        const uint16_t fieldNo = uint16_t(fFieldNumbers[k]);
        const storage::TFieldDefinition &def = definitionOf(*fHandle, fieldNo);
        if (def.DataType != storage::ftBlob)
            continue;
        if (old ? (*old)[k] == buffer[k] : buffer[k].null)
            continue;
        const std::string bytes = def.SubType == storage::fstMemo
                                      ? base::utf8ToCp1252(buffer[k].s.view())
                                      : buffer[k].s.str();
        int32_t size = 0;
        if (!fHandle->ValidBlobHandle(fieldNo, record, false))
            fHandle->OpenBlob(fieldNo, record, storage::TDataCursor::bmReadWrite, false, false,
                              size);
        // Emptied before the new bytes go in: 40 bytes written over 100 would otherwise keep the
        // last 60 of the old ones. For a null or empty value this is all there is to do.
        fHandle->TruncateBlob(fieldNo, record, 0, false);
        if (!buffer[k].null && !bytes.empty())
            fHandle->PutBlob(fieldNo, record, 0, bytes.data(), int32_t(bytes.size()), false);
    }
}

// BLOBs that were not opened on this record have no handle and are skipped, so this can follow a
// partly finished post.
void TArcaDataSet::freeBlobs(uint8_t *record)
{
    for (int fieldNo : fFieldNumbers)
        if (definitionOf(*fHandle, fieldNo).DataType == storage::ftBlob &&
            fHandle->ValidBlobHandle(uint16_t(fieldNo), record, false))
            fHandle->FreeBlob(uint16_t(fieldNo), record, false, false);
}

int TArcaDataSet::InternalPost(std::vector<FieldValue> &buffer, bool inserting, int)
{
    // The post works on a copy, so a refused one leaves fEditRecord and fEditOriginal as they were
    // and the user can correct the row and post again.
    std::vector<uint8_t> record = fEditRecord.empty() ? BlankRecord() : fEditRecord;
    for (size_t k = 0; k < fFieldNumbers.size(); ++k) {
        const storage::TFieldDefinition &def = definitionOf(*fHandle, fFieldNumbers[k]);
        // A null here means that nobody typed a number. Writing it would overwrite what the
        // engine's own initial record holds for that field.
        if (inserting && def.SubType == storage::fstAutoInc && buffer[k].null)
            continue;
        WriteValue(record.data(), int(k), buffer[k]);
    }
    // The BLOBs go in before the record, so that the append or modify below takes them along.
    writeBlobs(record.data(), buffer, inserting ? nullptr : &fEditOriginal);
    try {
        if (inserting)
            fHandle->AppendRecord(record.data());
        else
            fHandle->ModifyRecord(record.data());
    } catch (...) {
        // A post tried again opens its BLOBs again.
        freeBlobs(record.data());
        throw;
    }
    freeBlobs(record.data());
    fEditRecord.clear();
    fEditOriginal.clear();
    // A changed key can move the record elsewhere in the index order, for example from row 0 to
    // the last one, so its new position is read from the cursor and not assumed. The other
    // datasets are told once this one knows its place.
    InvalidateRows();
    const int pos = CursorPosition();
    tellOtherDataSets();
    return pos;
}

void TArcaDataSet::InternalDelete(int pos)
{
    // Copied out of the cache because moveCursorTo can empty the cache while it counts the rows,
    // and the engine still needs the image afterwards.
    std::vector<uint8_t> record = row(pos).record;
    moveCursorTo(pos);
    fHandle->DeleteRecord(record.data());
    InvalidateRows();
    tellOtherDataSets();
}

void TArcaDataSet::tellOtherDataSets()
{
    const storage::TDataTable *table = fHandle->DataTable();
    // A copy of the list is walked, so that a dataset opening in response to the change does not
    // disturb the loop.
    const std::vector<TArcaDataSet *> open = openDataSets();
    for (TArcaDataSet *other : open)
        if (other != this && other->fHandle && other->fHandle->DataTable() == table)
            other->tableChanged();
}

void TArcaDataSet::tableChanged()
{
    // A dataset being edited sees the change when its edit ends.
    if (State() != dsBrowse)
        return;
    // The bookmark is picked straight from the cache. Asking row() for it would notice the change,
    // empty the cache and read whatever record has that position now. If the current row is not
    // cached, its number is kept; if its record is gone, the first row is shown.
    TBookmark mark;
    for (const auto &cached : fCache)
        if (cached->pos == CurrentPos())
            mark = cached->bookmark;
    fHandle->DetectChanges();
    InvalidateRows();
    const int pos = mark.isEmpty() ? CurrentPos() : InternalBookmarkPos(mark);
    Resync(std::max(pos, 0));
}

// Keeps the current record in view across a refresh. Its bookmark is taken first because the rows
// may be renumbered. If the record has disappeared its old position is returned, where the record
// after it will usually have moved up.
int TArcaDataSet::InternalRefresh(int pos)
{
    TBookmark mark = pos >= 0 && pos < InternalRecordCount() ? InternalBookmark(pos) : TBookmark();
    if (fCachingUpdates) {
        // The copy is filled again from the table as it is now.
        fTableHandle->Refresh();
        fTableHandle->PopulateCachedUpdates();
    }
    fHandle->Refresh();
    fHandle->ForceRefresh();
    InvalidateRows();
    if (mark.isEmpty())
        return 0;
    const int found = InternalBookmarkPos(mark);
    return found >= 0 ? found : pos;
}

// ---- Filters

int32_t TArcaDataSet::addExpressionFilter(const QString &text, TFilterOptions options)
{
    // A handle of 0 stands for no filter throughout this class. A text the engine refuses raises
    // here, before the caller has touched the filter in use.
    if (!fHandle || text.trimmed().isEmpty())
        return 0;
    int32_t handle = 0;
    fHandle->AddFilter(nullptr, toEngineText(text), handle, options & foNoPartialCompare,
                       options & foCaseInsensitive, true, false, nullptr, true, nullptr);
    return handle;
}

bool TArcaDataSet::filterCallback(void *clientData, storage::TDataCursor &, int32_t, int32_t,
                                  const uint8_t *record)
{
    auto *self = static_cast<TArcaDataSet *>(clientData);
    // The record being tested has no row number yet, so it is decoded apart from the cache. This
    // runs for each record the cursor tests, and BLOB fields are read for it too, which makes a
    // handler on a large table costly.
    std::vector<FieldValue> values(self->fFieldNumbers.size());
    try {
        // The handler reads BLOB fields like the others.
        for (size_t k = 0; k < values.size(); ++k) {
            if (definitionOf(*self->fHandle, self->fFieldNumbers[k]).DataType == storage::ftBlob)
                self->loadBlob(record, int(k), values[k]);
            else
                values[k] = self->ReadValue(record, int(k));
        }
        return self->RecordPassesFilterAlways(values.data());
    } catch (const std::exception &error) {
        // A failing handler keeps the record and does not stop the cursor.
        ReportCursorException(error);
        return true;
    }
}

// Drops the filter in the slot and puts the new one there, active when filtering is on. A handle
// of 0 just empties the slot.
void TArcaDataSet::replaceFilter(int32_t &slot, int32_t handle)
{
    if (slot != 0)
        fHandle->DropFilter(slot);
    slot = handle;
    if (handle != 0 && filtersOn())
        fHandle->ActivateFilter(handle);
}

// Builds both filters afresh from the stored text, options and handler. Handles left over from an
// earlier activation are dropped by replaceFilter, and the execution time is the sum of the two.
void TArcaDataSet::activateFilters()
{
    fFilterExecutionTime = 0;
    if (!fHandle)
        return;
    replaceFilter(fExprFilter, addExpressionFilter(Filter(), FilterOptions()));
    fFilterExecutionTime += fHandle->FilterExecutionTime();
    int32_t callback = 0;
    if (OnFilterRecord)
        fHandle->AddFilter(this, {}, callback, false, false, true, true, filterCallback, false,
                           nullptr);
    replaceFilter(fFuncFilter, callback);
    fFilterExecutionTime += fHandle->FilterExecutionTime();
}

void TArcaDataSet::InternalFilterChanged()
{
    // Opening: the filters of a filtered dataset go onto the new cursor.
    if (filtersOn() && fExprFilter == 0 && fFuncFilter == 0)
        activateFilters();
    InvalidateRows();
}

void TArcaDataSet::SetFiltered(bool filtered)
{
    // A closed dataset has no cursor to filter: the flag is stored, and InternalFilterChanged puts
    // the filters on when it opens.
    if (!Active()) {
        StoreFilter(Filter(), filtered, FilterOptions());
        return;
    }
    CheckBrowseMode();
    if (filtered != Filtered()) {
        // The flag is stored before the filters are built because replaceFilter activates a handle
        // just when filtersOn() says so.
        StoreFilter(Filter(), filtered, FilterOptions());
        if (filtered) {
            activateFilters();
        } else {
            // The filters are switched off but not dropped: their handles stay in the slots until
            // a later activation replaces them.
            if (fFuncFilter)
                fHandle->DeactivateFilter(fFuncFilter);
            if (fExprFilter)
                fHandle->DeactivateFilter(fExprFilter);
        }
    }
    InvalidateRows();
    First();
    NotifyObservers(DataEvent::DataSetChanged);
}

void TArcaDataSet::SetFilter(const QString &text)
{
    if (Active() && Filtered()) {
        CheckBrowseMode();
        if (text != Filter()) {
            // A text the cursor refuses leaves the previous filter in place.
            const int32_t handle = addExpressionFilter(text, FilterOptions());
            fFilterExecutionTime = 0;
            replaceFilter(fExprFilter, handle);
            fFilterExecutionTime = fHandle->FilterExecutionTime();
        }
    } else if (fExprFilter && text != Filter()) {
        // Filtering is off, but a handle from an earlier activation still holds the old text. It
        // is dropped here, and a filter is built from the new text when filtering is turned on.
        fHandle->DropFilter(fExprFilter);
        fExprFilter = 0;
    }
    StoreFilter(text, Filtered(), FilterOptions());
    if (Active() && Filtered()) {
        InvalidateRows();
        First();
        NotifyObservers(DataEvent::DataSetChanged);
    }
}

void TArcaDataSet::SetFilterOptions(TFilterOptions options)
{
    if (Active() && Filtered() && options != FilterOptions()) {
        CheckBrowseMode();
        // The options are given to the engine when the filter is created, so a change needs a new
        // filter from the same text. It is made before the old one is dropped, so a refusal leaves
        // that in place.
        const int32_t handle = addExpressionFilter(Filter(), options);
        replaceFilter(fExprFilter, handle);
        fFilterExecutionTime = fHandle->FilterExecutionTime();
    } else if (fExprFilter && options != FilterOptions()) {
        fHandle->DropFilter(fExprFilter);
        fExprFilter = 0;
    }
    StoreFilter(Filter(), Filtered(), options);
    if (Active() && Filtered()) {
        InvalidateRows();
        First();
        NotifyObservers(DataEvent::DataSetChanged);
    }
}

void TArcaDataSet::SetOnFilterRecord(FilterRecordEvent handler)
{
    if (!Active() || !Filtered()) {
        if (fFuncFilter && !handler) {
            fHandle->DropFilter(fFuncFilter);
            fFuncFilter = 0;
        }
        StoreOnFilterRecord(std::move(handler));
        return;
    }
    CheckBrowseMode();
    // Stored before the test below, which looks at the new handler. With an empty one the callback
    // handle stays 0 and replaceFilter just removes the old filter.
    StoreOnFilterRecord(std::move(handler));
    int32_t callback = 0;
    if (OnFilterRecord)
        fHandle->AddFilter(this, {}, callback, false, false, true, true, filterCallback, false,
                           nullptr);
    fFilterExecutionTime = 0;
    replaceFilter(fFuncFilter, callback);
    fFilterExecutionTime = fHandle->FilterExecutionTime();
    InvalidateRows();
    First();
    NotifyObservers(DataEvent::DataSetChanged);
}

// Turns the filters on for the length of a search on an unfiltered dataset. The stored Filtered
// flag, the current row and the observers are left alone, so nothing on the screen moves. Setting
// the same value again does nothing.
void TArcaDataSet::setInternalFiltered(bool value)
{
    if (value == fInternalFiltered)
        return;
    fInternalFiltered = value;
    if (value) {
        activateFilters();
    } else {
        if (fFuncFilter)
            fHandle->DeactivateFilter(fFuncFilter);
        if (fExprFilter)
            fHandle->DeactivateFilter(fExprFilter);
    }
    InvalidateRows();
}

// Finds the first, last, next or previous record that passes the filters and returns its row
// position, or -1. An unfiltered dataset is filtered for the duration. The starting bookmark is
// taken before that, because the same position would name another record once rows are filtered
// out.
int TArcaDataSet::InternalFindRecord(bool restart, bool goForward)
{
    const bool internal = !Filtered();
    TBookmark from;
    if (!restart && CurrentPos() >= 0)
        from = InternalBookmark(CurrentPos());
    if (internal)
        setInternalFiltered(true);
    int pos = -1;
    try {
        bool landed = false;
        if (restart) {
            // The cursor is placed outside the rows, so the step that follows lands on the first
            // record or the last one.
            goForward ? fHandle->SetToBegin() : fHandle->SetToEnd();
        } else if (!from.isEmpty()) {
            // The current row may not pass the filters: the cursor then
            // stands at its neighbour, which is the answer when it lies in
            // the direction of the search.
            const auto *wanted = reinterpret_cast<const uint8_t *>(from.constData());
            fHandle->SetToBookmark(wanted, true);
            if (!fHandle->IsEOF() && !fHandle->IsBOF()) {
                std::vector<uint8_t> at(size_t(fHandle->BookmarkSize()));
                fHandle->GetBookmark(at.data());
                // Say records 3 and 7 pass and the search starts from 5. If the cursor settles on
                // 7, a forward search is done, while a backward one steps from there to 3. Without
                // this test the forward search would skip 7.
                const int order = fHandle->CompareBookmarks(at.data(), wanted);
                landed = goForward ? order > 0 : order < 0;
            }
        }
        const uint16_t code = landed      ? uint16_t(storage::ARCA_NONE)
                              : goForward ? fHandle->GetNextRecord(nullptr)
                                          : fHandle->GetPriorRecord(nullptr);
        if (code == storage::ARCA_NONE) {
            // The result is carried over as a bookmark because positions differ with and without
            // the filters: record 7 may be row 1 while filtering and row 7 afterwards. The filters
            // therefore go off before the bookmark is turned into a position.
            std::vector<uint8_t> mark(size_t(fHandle->BookmarkSize()));
            fHandle->GetBookmark(mark.data());
            if (internal)
                setInternalFiltered(false);
            InvalidateRows();
            pos = unlessRecordGone(-1, [&] {
                return InternalBookmarkPos(
                    TBookmark(reinterpret_cast<const char *>(mark.data()), int(mark.size())));
            });
        }
    } catch (...) {
        if (internal)
            setInternalFiltered(false);
        throw;
    }
    if (internal)
        setInternalFiltered(false);
    return pos;
}

// ---- Locate and Lookup

int TArcaDataSet::locateRecord(const QString &keyFields, const QVariant &keyValues,
                               TLocateOptions options, std::vector<uint8_t> &record)
{
    // Shared by Locate and Lookup: checks the fields, builds a key in a blank record, searches and
    // returns the row position or -1. It moves the engine cursor and empties the row cache, but
    // not the dataset's current row.
    CheckBrowseMode();
    const QStringList names = fieldList(keyFields);
    if (names.isEmpty())
        raiseComponentError(QStringLiteral("No fields specified for locate"));
    if (names.size() > kMaxLocateFields)
        raiseComponentError(QStringLiteral("Too many fields for locate"));
    std::vector<TField *> fields;
    for (const QString &name : names) {
        TField *field = FindField(name);
        if (!field || field->FieldKind() != fkData)
            raiseComponentError(QStringLiteral("Field '%1' not found").arg(name));
        if (field->IsBlob())
            raiseComponentError(
                QStringLiteral("Blob field '%1' not allowed in locate or lookup").arg(name));
        fields.push_back(field);
    }
    QVariantList values;
    // A single value may come without a list. Fields that have no value in the list are searched
    // as null.
    if (keyValues.typeId() == QMetaType::QVariantList)
        values = keyValues.toList();
    else
        values << keyValues;
    record = BlankRecord();
    std::vector<uint16_t> numbers;
    for (size_t k = 0; k < fields.size(); ++k) {
        const QVariant value = k < size_t(values.size()) ? values[qsizetype(k)] : QVariant();
        const int storage = fields[k]->storageIndex();
        FieldValue converted;
        if (value.isValid() && !value.isNull())
            converted = isTextType(fields[k]->DataType())
                            ? FieldValue::ofText(value.toString().toStdString())
                            : data::valueFromVariant(value, fields[k]->DataType(), kDecimalScale,
                                                     fields[k]->FieldName());
        WriteValue(record.data(), storage, converted);
        numbers.push_back(uint16_t(fFieldNumbers[size_t(storage)]));
    }
    // The length in engine characters of the text given for the last field: "Ros" gives 3. Zero
    // asks for a full comparison, and it stays zero when the last field is not a string, whatever
    // the option says.
    uint16_t partial = 0;
    TField *last = fields.back();
    if ((options & loPartialKey) && last->DataType() == ftString)
        partial = uint16_t(toEngineText(values.size() >= qsizetype(fields.size())
                                            ? values[qsizetype(fields.size() - 1)].toString()
                                            : QString())
                               .size());
    // The same buffer goes in as the key and comes back as the record found, so the key values are
    // gone after this call.
    const bool found = fHandle->Locate(uint16_t(numbers.size()), numbers.data(), record.data(),
                                       options & loCaseInsensitive, partial, record.data());
    if (!found)
        return -1;
    InvalidateRows();
    return CursorPosition();
}

bool TArcaDataSet::Locate(const QString &keyFields, const QVariant &keyValues,
                          TLocateOptions options)
{
    // Fired before the search, so handlers see it even when nothing is found; AfterScroll follows
    // just when the dataset has moved.
    FireEvent(BeforeScroll);
    std::vector<uint8_t> record;
    const int pos = locateRecord(keyFields, keyValues, options, record);
    if (pos < 0)
        return false;
    if (!unlessRecordGone(false, [&] {
            MoveToPos(pos, true);
            return true;
        }))
        return false;
    FireEvent(AfterScroll);
    return true;
}

QVariant TArcaDataSet::Lookup(const QString &keyFields, const QVariant &keyValues,
                              const QString &resultFields)
{
    std::vector<uint8_t> record;
    // Remembered as a bookmark because the search empties the cache and moves the cursor. The
    // search options are 0, so a lookup compares whole values and heeds upper and lower case.
    const TBookmark current = CurrentPos() >= 0 ? InternalBookmark(CurrentPos()) : TBookmark();
    const int pos = locateRecord(keyFields, keyValues, 0, record);
    if (pos < 0)
        return {};
    QVariant result;
    const QStringList names = fieldList(resultFields);
    withRecordAt(pos, [&] {
        // One result field gives its plain value, several give a list in the order of the names,
        // and a search without a match gives an invalid variant.
        if (names.size() == 1) {
            result = FieldByName(names[0])->AsVariant();
            return;
        }
        QVariantList list;
        for (const QString &name : names)
            list << FieldByName(name)->AsVariant();
        result = list;
    });
    // The current row stays where it was.
    if (!current.isEmpty())
        MoveToPos(InternalBookmarkPos(current), false);
    return result;
}
