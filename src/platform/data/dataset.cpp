/*
 * Runs the state machine of a dataset over rows that a subclass supplies by position. Opening
 * builds the fields and places the cursor; an edit or insert fills fBuffer, field writes land
 * there, and Post hands it to InternalPost while Cancel drops it. Field reads go through
 * activeValue, which picks calculated values, a row set aside in fOverride, the buffer or the
 * stored row. Navigation, searches and filter changes first settle a pending edit through
 * CheckBrowseMode. Observers, a linked detail dataset among them, hear of changes through
 * NotifyObservers and NotifyRows, which hold back while controls are disabled.
 */
#include "platform/data/dataset.h"

#include "base/database_error.h"
#include "platform/data/filter_expression.h"
#include "platform/data/value_convert.h"

#include <algorithm>

namespace
{

const FieldValue kNullValue{};

[[noreturn]] void raise(const QString &message)
{
    throw EDatabaseError(message.toStdString());
}

// Blanks around names and empty parts are dropped, so "A; ;B;" gives A and B.
QStringList splitFieldList(const QString &fields)
{
    QStringList names;
    for (const QString &part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace

// Tells the detail of every scroll, change, open and close of its master.
class TDataSet::MasterLink : public DataSetObserver
{
public:
    explicit MasterLink(TDataSet &detail) : fDetail(detail) {}
    void dataSetEvent(DataEvent event, TField *field) override
    {
        TDataSet *master = fDetail.fMaster;
        switch (event) {
        case DataEvent::Destroying:
            // The pointer is cleared first, so neither MasterDisabled nor the detail's own
            // destructor reaches for a master that is going away.
            fDetail.fMaster = nullptr;
            if (fDetail.Active())
                fDetail.MasterDisabled();
            return;
        case DataEvent::ActiveChanged:
            if (!fDetail.Active())
                return;
            if (master->Active())
                fDetail.MasterChanged();
            else
                fDetail.MasterDisabled();
            return;
        case DataEvent::RecordChanged:
            // Only a change of a linking field moves the detail.
            if (field && !fDetail.linksField(field))
                return;
            // A change without a field stands for the whole record, so it moves the detail just as
            // a scroll does.
            [[fallthrough]];
        case DataEvent::Scrolled:
        case DataEvent::DataSetChanged:
            if (fDetail.Active() && master->Active())
                fDetail.MasterChanged();
            return;
        case DataEvent::StateChanged:
            return;
        }
    }

private:
    TDataSet &fDetail;
};

TDataSet::TDataSet() = default;
TDataSet::~TDataSet()
{
    if (fMaster)
        fMaster->removeObserver(fMasterLink.get());
    // With controls still disabled the last event would only set a flag, and observers would keep
    // a pointer to a dead dataset.
    fDisableCount = 0;
    NotifyObservers(DataEvent::Destroying);
}

TField *TDataSet::FindField(const QString &name) const
{
    for (const auto &f : fFields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        raise(QStringLiteral("%1: campo '%2' non trovato")
                  .arg(Name.isEmpty() ? QStringLiteral("Dataset") : Name, name));
    return f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto &f : fFields)
        names << f->FieldName();
    return names;
}

void TDataSet::AddCalculatedField(const QString &name, TFieldType type, int size)
{
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    fCalcDefs.push_back(def);
}

void TDataSet::CreateFields()
{
    // Fields that survive a reopen keep their identity, so handlers attached
    // to them stay attached when a file is loaded again.
    std::vector<std::unique_ptr<TField>> old = std::move(fFields);
    fFields.clear();
    // Reuses an old field of the same kind, type and name (ignoring case), or makes a new one.
    // With old fields A and B and new definitions B and C, B moves to index 0, C is created at 1,
    // and A is destroyed with `old` on return. A field already taken leaves a null pointer behind,
    // hence the test on `f`.
    auto take = [&](const TFieldDef &def, TFieldKind kind, int storage) {
        for (auto &f : old)
            if (f && f->fKind == kind && f->fType == def.DataType &&
                f->fName.compare(def.Name, Qt::CaseInsensitive) == 0) {
                f->fName = def.Name;
                f->fSize = def.Size;
                f->fPrecision = def.Precision;
                f->fIndex = int(fFields.size());
                f->fStorage = storage;
                fFields.push_back(std::move(f));
                return;
            }
        fFields.push_back(std::make_unique<TField>(this, def, int(fFields.size()), kind, storage));
    };
    for (int k = 0; k < FieldDefs.Count(); ++k)
        take(FieldDefs[k], fkData, k);
    // Storage numbers of calculated fields start again at 0, because they index fCalcValues and
    // not the record.
    for (size_t k = 0; k < fCalcDefs.size(); ++k)
        take(fCalcDefs[k], fkCalculated, int(k));
    fCalcValues.assign(fCalcDefs.size(), FieldValue());
    // A filter text set while the dataset was closed was only stored; it can be compiled now that
    // the fields it is compiled against exist.
    if (fFiltered && !KeepsOwnFilter && !fFilterText.trimmed().isEmpty())
        fFilterExpr = std::make_unique<FilterExpression>(fFilterText, *this);
}

// The order matters: InternalOpen fills FieldDefs, CreateFields builds the fields from them, and
// InternalFilterChanged settles the visible rows before moveTo counts them. The state leaves
// dsInactive only after the fields exist, so an exception from InternalOpen leaves the dataset
// closed.
void TDataSet::Open()
{
    if (Active())
        return;
    fireEvent(BeforeOpen);
    InternalOpen();
    CreateFields();
    InternalFieldsCreated();
    fState = dsBrowse;
    InternalFilterChanged();
    moveTo(0, false);
    // moveTo clears both end flags when there are rows, so the start flag has to be set after it.
    fBof = true;
    fireEvent(AfterOpen);
    NotifyObservers(DataEvent::ActiveChanged);
}

// A pending edit is dropped here, not posted: the buffer is emptied and the state turns inactive
// before the subclass releases its rows.
void TDataSet::Close()
{
    if (!Active())
        return;
    fireEvent(BeforeClose);
    fBuffer.clear();
    fModified = false;
    fState = dsInactive;
    InternalClose();
    fPos = -1;
    fBof = fEof = true;
    fireEvent(AfterClose);
    NotifyObservers(DataEvent::ActiveChanged);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        raise(QStringLiteral("%1: operazione non consentita su un dataset chiuso")
                  .arg(Name.isEmpty() ? QStringLiteral("Dataset") : Name));
}

void TDataSet::CheckCanModify() const
{
    if (ReadOnly)
        raise(QStringLiteral("%1: il dataset è in sola lettura")
                  .arg(Name.isEmpty() ? QStringLiteral("Dataset") : Name));
}

// Brings the dataset back to browse state before the cursor or the rows change. A modified record
// is posted, while an untouched edit or insert is cancelled, so a new record nobody wrote to
// simply disappears. If Post raises, the exception passes through and the caller's own move does
// not take place.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    switch (fState) {
    case dsEdit:
    case dsInsert:
        if (fModified)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::SetState(TDataSetState state)
{
    if (fState == state)
        return;
    fState = state;
    NotifyObservers(DataEvent::StateChanged);
}

void TDataSet::fireEvent(const DataSetEvent &event)
{
    if (event)
        event(*this);
}

// Refills the calculated values for the current row. They are cleared first, so a field the
// handler leaves alone reads as null and not as the previous row's value. The state is
// dsCalcFields during the call because setActiveValue accepts calculated fields in no other state.
void TDataSet::calculate()
{
    if (fCalcDefs.empty() || !OnCalcFields)
        return;
    std::fill(fCalcValues.begin(), fCalcValues.end(), FieldValue());
    if (fPos < 0 && fState == dsBrowse)
        return;
    const TDataSetState saved = fState;
    fState = dsCalcFields;
    try {
        OnCalcFields(*this);
    } catch (...) {
        fState = saved;
        throw;
    }
    fState = saved;
}

// Places the cursor, clamped to the visible rows: asking for position 4 when 4 rows remain gives
// 3, and an empty set gives -1 with both end flags on. With rows present both flags are cleared,
// so callers that want one set it afterwards.
void TDataSet::moveTo(int pos, bool notify)
{
    const int count = InternalRecordCount();
    if (count == 0) {
        fPos = -1;
        fBof = fEof = true;
    } else {
        fPos = std::clamp(pos, 0, count - 1);
        fBof = fEof = false;
    }
    calculate();
    if (notify)
        NotifyObservers(DataEvent::Scrolled);
}

void TDataSet::First()
{
    CheckBrowseMode();
    fireEvent(BeforeScroll);
    moveTo(0, true);
    fBof = true;
    fireEvent(AfterScroll);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    fireEvent(BeforeScroll);
    moveTo(InternalRecordCount() - 1, true);
    fEof = true;
    fireEvent(AfterScroll);
}

// Returns the distance really covered, negative when going back. From position 3 of 5 rows a
// distance of 4 aims at 7, so the cursor stops at 4, the result is 1 and Eof turns on. Eof
// therefore comes from trying to pass the last row, not from standing on it.
int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    if (distance == 0)
        return 0;
    fireEvent(BeforeScroll);
    const int count = InternalRecordCount();
    const int target = fPos + distance;
    int moved;
    if (count == 0) {
        moved = 0;
        fBof = fEof = true;
    } else if (target >= count) {
        moved = count - 1 - fPos;
        // Already on the last row nothing moves, so observers are not told of a scroll; only the
        // flag changes.
        moveTo(count - 1, moved != 0);
        fEof = true;
    } else if (target < 0) {
        moved = -fPos;
        moveTo(0, moved != 0);
        fBof = true;
    } else {
        moved = distance;
        moveTo(target, true);
    }
    fireEvent(AfterScroll);
    return moved;
}

void TDataSet::Next()
{
    MoveBy(1);
}
void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::RecNo() const
{
    // A record being appended has no number yet and gives -1. One inserted before position 2 gives
    // 3.
    if (fState == dsInsert)
        return fInsertPos < 0 ? -1 : fInsertPos + 1;
    return fPos + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    if (recNo - 1 == fPos)
        return;
    fireEvent(BeforeScroll);
    // Numbers out of range are clamped by moveTo: 100 in a set of 10 rows goes to the tenth.
    moveTo(recNo - 1, true);
    fireEvent(AfterScroll);
}

int TDataSet::RecordCount()
{
    CheckActive();
    return InternalRecordCount();
}

bool TDataSet::IsEmpty()
{
    CheckActive();
    return InternalRecordCount() == 0 && fState != dsInsert;
}

void TDataSet::InternalInitRecord(std::vector<FieldValue> &buffer)
{
    buffer.assign(size_t(DataFieldCount()), FieldValue());
}

void TDataSet::InternalEdit(int, std::vector<FieldValue> &) {}

void TDataSet::InternalCancel(int) {}

int TDataSet::InternalRefresh(int pos)
{
    return pos;
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    fireEvent(BeforeRefresh);
    const int pos = InternalRefresh(fPos);
    moveTo(pos, false);
    NotifyObservers(DataEvent::DataSetChanged);
    fireEvent(AfterRefresh);
}

void TDataSet::RunWithErrorEvent(const DataSetErrorEvent &handler,
                                 const std::function<void()> &operation)
{
    // A handler that answers daRetry sends the loop round to run the operation again. The action
    // starts as daFail, so a handler that decides nothing lets the original error pass. Exceptions
    // other than EDatabaseError leave at once without reaching the handler.
    for (;;) {
        try {
            operation();
            return;
        } catch (const EDatabaseError &error) {
            if (!handler)
                throw;
            TDataAction action = daFail;
            handler(*this, error, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                throw EAbort();
        }
    }
}

void TDataSet::beginInsert(bool append)
{
    CheckCanModify();
    CheckBrowseMode();
    fireEvent(BeforeInsert);
    InternalInitRecord(fBuffer);
    // Read after CheckBrowseMode, since posting the previous edit may have moved the cursor. fPos
    // itself stays where it was during the insert, which is how Cancel finds its way back.
    fInsertPos = append ? -1 : fPos;
    fModified = false;
    // The state changes before OnNewRecord runs, because the handler's field writes are accepted
    // only in a state that owns the buffer.
    SetState(dsInsert);
    fBof = fEof = false;
    std::fill(fCalcValues.begin(), fCalcValues.end(), FieldValue());
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        // When the handler fails the insert is taken back, so the caller gets the exception with
        // the dataset out of insert state.
        Cancel();
        throw;
    }
    // A new record counts as unmodified until the user or the program writes
    // one of its fields after OnNewRecord.
    fModified = false;
    fireEvent(AfterInsert);
    NotifyRows({RowChange::InsertStarted, insertRow()});
}

int TDataSet::insertRow()
{
    // An appended record shows after the last stored one: with 5 rows that is position 5.
    return fInsertPos < 0 ? InternalRecordCount() : fInsertPos;
}

void TDataSet::Append()
{
    beginInsert(true);
}
void TDataSet::Insert()
{
    beginInsert(false);
}

void TDataSet::Edit()
{
    CheckActive();
    if (fState == dsEdit || fState == dsInsert)
        return;
    // There is no row to edit in an empty set, so the call turns into an insert.
    if (InternalRecordCount() == 0) {
        Insert();
        return;
    }
    CheckCanModify();
    CheckBrowseMode();
    fireEvent(BeforeEdit);
    const FieldValue *row = InternalRecord(fPos);
    fBuffer.assign(row, row + DataFieldCount());
    // The buffer already holds the stored row, and the subclass may replace its values. If this
    // raises, the dataset has not entered dsEdit.
    RunWithErrorEvent(OnEditError, [&] { InternalEdit(fPos, fBuffer); });
    fModified = false;
    SetState(dsEdit);
    fireEvent(AfterEdit);
}

// Checks the required fields, stores the buffer through the subclass, then returns to browse state
// on the stored row. Until InternalPost succeeds the buffer and the state stay untouched, so after
// an error the user can correct the record and post again.
void TDataSet::Post()
{
    CheckActive();
    if (fState == dsSetKey) {
        SetState(dsBrowse);
        return;
    }
    if (fState != dsEdit && fState != dsInsert)
        return;
    fireEvent(BeforePost);
    // Auto-increment fields are exempt because they stay null until the row is stored, and
    // calculated fields have no slot in the buffer.
    for (const auto &f : fFields)
        if (f->fKind == fkData && f->Required && f->fType != ftAutoInc &&
            fBuffer[size_t(f->fStorage)].null)
            raise(QStringLiteral("Il campo '%1' deve avere un valore").arg(f->FieldName()));
    const bool inserting = fState == dsInsert;
    const int oldPos = fPos;
    // Taken before storing, while the row count still excludes the new record. Appending to 5 rows
    // gives 5; asked after InternalPost the count could already be 6.
    const int from = inserting ? insertRow() : fPos;
    int pos = -1;
    RunWithErrorEvent(OnPostError, [&] {
        pos = InternalPost(fBuffer, inserting, inserting ? fInsertPos : fPos);
    });
    fBuffer.clear();
    fModified = false;
    fState = dsBrowse;
    // A row hidden by a filter or range comes back as -1; the cursor then keeps its old position,
    // clamped to the rows still visible.
    moveTo(pos >= 0 ? pos : oldPos, false);
    fireEvent(AfterPost);
    NotifyObservers(DataEvent::StateChanged);
    NotifyRows({inserting ? RowChange::InsertPosted : RowChange::Posted, from, pos});
}

void TDataSet::Cancel()
{
    CheckActive();
    if (fState == dsSetKey) {
        fBuffer.clear();
        SetState(dsBrowse);
        return;
    }
    if (fState != dsEdit && fState != dsInsert)
        return;
    fireEvent(BeforeCancel);
    const bool inserting = fState == dsInsert;
    const int from = inserting ? insertRow() : fPos;
    // Only Edit called InternalEdit, so only a cancelled edit has something for the subclass to
    // release.
    if (!inserting)
        InternalCancel(fPos);
    fBuffer.clear();
    fModified = false;
    fState = dsBrowse;
    moveTo(fPos, false);
    fireEvent(AfterCancel);
    NotifyObservers(DataEvent::StateChanged);
    // Dropping an insert removes a row from the observers' picture, while dropping an edit only
    // means reading the active record again.
    if (inserting)
        NotifyRows({RowChange::InsertCanceled, from});
    else
        NotifyObservers(DataEvent::RecordChanged);
}

void TDataSet::Delete()
{
    CheckActive();
    // A record still being inserted is not stored yet, so deleting it amounts to cancelling it.
    if (fState == dsInsert) {
        Cancel();
        return;
    }
    if (InternalRecordCount() == 0)
        raise(QStringLiteral("Impossibile eseguire l'operazione su un dataset vuoto"));
    CheckCanModify();
    if (fState == dsEdit)
        Cancel();
    fireEvent(BeforeDelete);
    // Kept for the notification, because moveTo may change fPos. Deleting position 2 of 3 rows
    // puts the cursor on 1, yet observers must hear that 2 is gone. Deleting position 0 leaves the
    // cursor at 0, now on the row that followed.
    const int from = fPos;
    RunWithErrorEvent(OnDeleteError, [&] { InternalDelete(fPos); });
    moveTo(fPos, false);
    fireEvent(AfterDelete);
    NotifyRows({RowChange::Deleted, from});
}

TBookmark TDataSet::GetBookmark()
{
    CheckActive();
    return fPos < 0 ? TBookmark() : InternalBookmark(fPos);
}

TBookmark TDataSet::BookmarkAt(int pos)
{
    CheckActive();
    return pos < 0 || pos >= InternalRecordCount() ? TBookmark() : InternalBookmark(pos);
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark)
{
    return Active() && !bookmark.isEmpty() && InternalBookmarkPos(bookmark) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    CheckBrowseMode();
    // The position is looked up after CheckBrowseMode, since posting a pending edit can reorder
    // the rows. An unknown bookmark raises before any scroll event fires.
    const int pos = bookmark.isEmpty() ? -1 : InternalBookmarkPos(bookmark);
    if (pos < 0)
        raise(QStringLiteral("Record non trovato"));
    fireEvent(BeforeScroll);
    moveTo(pos, true);
    fireEvent(AfterScroll);
}

// Orders by current position, so the result can change when the rows are reordered. An empty or
// invalid bookmark counts as -1 and sorts before every row; two of them compare equal.
int TDataSet::CompareBookmarks(const TBookmark &a, const TBookmark &b)
{
    const int pa = a.isEmpty() ? -1 : InternalBookmarkPos(a);
    const int pb = b.isEmpty() ? -1 : InternalBookmarkPos(b);
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

void TDataSet::EnableControls()
{
    // Calls nest, and only the last one reports. Whatever was held back, single row changes
    // included, is replaced by one DataSetChanged, so observers rebuild instead of replaying
    // events.
    if (fDisableCount > 0 && --fDisableCount == 0 && fChangedWhileDisabled) {
        fChangedWhileDisabled = false;
        NotifyObservers(DataEvent::DataSetChanged);
    }
}

void TDataSet::addObserver(DataSetObserver *observer)
{
    if (std::find(fObservers.begin(), fObservers.end(), observer) == fObservers.end())
        fObservers.push_back(observer);
}

void TDataSet::removeObserver(DataSetObserver *observer)
{
    fObservers.erase(std::remove(fObservers.begin(), fObservers.end(), observer), fObservers.end());
}

void TDataSet::NotifyObservers(DataEvent event, TField *field)
{
    if (fDisableCount > 0) {
        fChangedWhileDisabled = true;
        return;
    }
    // An observer may detach itself while being told.
    const std::vector<DataSetObserver *> observers = fObservers;
    for (DataSetObserver *o : observers)
        if (std::find(fObservers.begin(), fObservers.end(), o) != fObservers.end())
            o->dataSetEvent(event, field);
}

void TDataSet::NotifyRows(const RowChange &change)
{
    if (fDisableCount > 0) {
        fChangedWhileDisabled = true;
        return;
    }
    const std::vector<DataSetObserver *> observers = fObservers;
    for (DataSetObserver *o : observers)
        if (std::find(fObservers.begin(), fObservers.end(), o) != fObservers.end())
            o->rowsChanged(change);
}

void TDataSet::ResyncRows(int pos, const RowChange *change)
{
    if (!Active())
        return;
    moveTo(pos, false);
    // Observers that mirror the rows must learn of the change before the scroll event, or they
    // would look up the new position in an outdated picture.
    if (change)
        NotifyRows(*change);
    NotifyObservers(DataEvent::Scrolled);
}

void TDataSet::Resync(int pos, bool scrolled)
{
    if (!Active())
        return;
    moveTo(pos, false);
    NotifyObservers(scrolled ? DataEvent::DataSetChanged : DataEvent::RecordChanged);
}

// Finds where a field's value lives at the moment. The result is a reference into the buffer or a
// row, not a copy, so it should not be held across a move or a post.
const FieldValue &TDataSet::activeValue(const TField &field) const
{
    if (field.fKind == fkCalculated)
        return fCalcValues[size_t(field.fStorage)];
    // Comes before the state, so that a view painting other rows during an edit does not get the
    // edit buffer. Row positions go through InternalFieldValue, which lets a subclass fetch values
    // on demand; a row under filter test has no visible position and is read directly.
    if (fOverride)
        return fOverridePos >= 0
                   ? const_cast<TDataSet *>(this)->InternalFieldValue(fOverridePos, field.fStorage)
                   : fOverride[field.fStorage];
    switch (fState) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
        return fBuffer[size_t(field.fStorage)];
    case dsInactive:
        return kNullValue;
    case dsOldValue:
        return const_cast<TDataSet *>(this)->InternalOldValue(field.fStorage);
    default:
        if (fPos < 0)
            return kNullValue;
        return const_cast<TDataSet *>(this)->InternalFieldValue(fPos, field.fStorage);
    }
}

void TDataSet::setActiveValue(TField &field, FieldValue value)
{
    if (field.fKind == fkCalculated) {
        if (fState != dsCalcFields)
            raise(QStringLiteral("Il campo calcolato '%1' si imposta solo nel calcolo dei campi")
                      .arg(field.FieldName()));
        fCalcValues[size_t(field.fStorage)] = std::move(value);
        return;
    }
    if (fState != dsEdit && fState != dsInsert && fState != dsSetKey && InternalIgnoresWrite())
        return;
    if (fState != dsEdit && fState != dsInsert && fState != dsSetKey)
        raise(QStringLiteral("%1: il dataset non è in modifica o inserimento")
                  .arg(Name.isEmpty() ? field.FieldName() : Name));
    // Key values skip validation, the read-only test and the events, and do not mark the record as
    // modified.
    if (fState == dsSetKey) {
        InternalCheckKeyField(field);
        fBuffer[size_t(field.fStorage)] = std::move(value);
        return;
    }
    if (field.ReadOnly)
        raise(QStringLiteral("Il campo '%1' non può essere modificato").arg(field.FieldName()));
    FieldValue &slot = fBuffer[size_t(field.fStorage)];
    FieldValue old = std::move(slot);
    // The new value is in place before OnValidate runs, so the handler reads it through the field.
    // If the handler throws, the old value goes back and fModified stays as it was.
    slot = std::move(value);
    if (field.OnValidate) {
        try {
            field.OnValidate(field);
        } catch (...) {
            fBuffer[size_t(field.fStorage)] = std::move(old);
            throw;
        }
    }
    fModified = true;
    InternalFieldWritten(field);
    if (field.OnChange)
        field.OnChange(field);
    NotifyObservers(DataEvent::RecordChanged, &field);
}

const FieldValue &TDataSet::oldValue(const TField &field)
{
    if (field.fKind == fkCalculated || fState == dsInsert || fState == dsInactive)
        return kNullValue;
    const TDataSetState state = fState;
    fState = dsOldValue;
    // The state is put back on leaving, after activeValue has picked its reference and also when
    // that call throws.
    struct Restore {
        TDataSetState &slot;
        TDataSetState state;
        ~Restore() { slot = state; }
    } restore{fState, state};
    return activeValue(field);
}

const FieldValue &TDataSet::InternalOldValue(int storage)
{
    return fPos < 0 ? kNullValue : InternalFieldValue(fPos, storage);
}

// Makes row `pos` the active record for the length of `fn` without touching fPos. The earlier
// override is saved and put back, so calls can nest. A position out of range returns without
// running `fn`, so callers must give their result a default.
void TDataSet::withRecordAt(int pos, const std::function<void()> &fn)
{
    CheckActive();
    const FieldValue *saved = fOverride;
    const int savedPos = fOverridePos;
    std::vector<FieldValue> savedCalc;
    if (pos < 0 || pos >= InternalRecordCount())
        return;
    fOverride = InternalRecord(pos);
    fOverridePos = pos;
    const bool calc = !fCalcDefs.empty() && OnCalcFields;
    if (calc) {
        // The calculated values belong to the cursor's row, so they are set aside, worked out
        // afresh for this one and put back on each way out.
        savedCalc = fCalcValues;
        std::fill(fCalcValues.begin(), fCalcValues.end(), FieldValue());
        const TDataSetState state = fState;
        fState = dsCalcFields;
        try {
            OnCalcFields(*this);
        } catch (...) {
            fState = state;
            fOverride = saved;
            fOverridePos = savedPos;
            fCalcValues = std::move(savedCalc);
            throw;
        }
        fState = state;
    }
    try {
        fn();
    } catch (...) {
        fOverride = saved;
        fOverridePos = savedPos;
        if (calc)
            fCalcValues = std::move(savedCalc);
        throw;
    }
    fOverride = saved;
    fOverridePos = savedPos;
    if (calc)
        fCalcValues = std::move(savedCalc);
}

void TDataSet::SetFilter(const QString &text)
{
    if (text == fFilterText)
        return;
    std::unique_ptr<FilterExpression> expr;
    // Compiled before anything is stored, so a text that fails to compile leaves the previous
    // filter in force. On a closed dataset the text is only kept until the fields exist.
    if (Active() && !text.trimmed().isEmpty())
        expr = std::make_unique<FilterExpression>(text, *this);
    fFilterText = text;
    fFilterExpr = std::move(expr);
    if (Active() && fFiltered) {
        CheckBrowseMode();
        InternalFilterChanged();
        Resync(0);
        // Resync goes through moveTo, which clears the flag, so the start of the set is marked
        // again here.
        fBof = true;
    }
}

void TDataSet::SetFiltered(bool filtered)
{
    if (filtered == fFiltered)
        return;
    fFiltered = filtered;
    if (Active()) {
        CheckBrowseMode();
        if (filtered && !fFilterExpr && !fFilterText.trimmed().isEmpty())
            fFilterExpr = std::make_unique<FilterExpression>(fFilterText, *this);
        InternalFilterChanged();
        Resync(0);
        fBof = true;
    }
}

void TDataSet::SetFilterOptions(TFilterOptions options)
{
    if (options == fFilterOptions)
        return;
    fFilterOptions = options;
    if (Active() && fFiltered) {
        CheckBrowseMode();
        // The options are passed in for each match, so the compiled text stays valid and only the
        // rows need testing again.
        InternalFilterChanged();
        Resync(0);
    }
}

void TDataSet::Refilter()
{
    if (Active() && fFiltered) {
        CheckBrowseMode();
        InternalFilterChanged();
        Resync(0);
    }
}

void TDataSet::SetOnFilterRecord(FilterRecordEvent handler)
{
    OnFilterRecord = std::move(handler);
    if (Active() && fFiltered) {
        CheckBrowseMode();
        InternalFilterChanged();
        Resync(0);
        fBof = true;
    }
}

void TDataSet::StoreFilter(const QString &text, bool filtered, TFilterOptions options)
{
    fFilterText = text;
    fFiltered = filtered;
    fFilterOptions = options;
    fFilterExpr.reset();
}

bool TDataSet::HasActiveFilter() const
{
    // Being switched on is not enough: without a compiled text or a handler nothing would be
    // filtered out.
    return fFiltered && (fFilterExpr || OnFilterRecord);
}

bool TDataSet::RecordPassesFilter(const FieldValue *row)
{
    if (!fFiltered)
        return true;
    return RecordPassesFilterAlways(row);
}

bool TDataSet::RecordPassesFilterAlways(const FieldValue *row)
{
    // FindFirst and its companions test rows even while Filtered is off, when nothing has compiled
    // the text yet, so it is done on first use.
    if (!fFilterExpr && !KeepsOwnFilter && !fFilterText.trimmed().isEmpty())
        fFilterExpr = std::make_unique<FilterExpression>(fFilterText, *this);
    if (fFilterExpr && !fFilterExpr->matches(row, fFilterOptions))
        return false;
    // The guard stops OnFilterRecord from being entered again when the handler itself causes a row
    // to be tested; that inner test goes by the text alone.
    if (!OnFilterRecord || fInFilter)
        return true;
    const FieldValue *saved = fOverride;
    const TDataSetState state = fState;
    const int savedPos = fOverridePos;
    // The tested row stands in for the active record, so the handler reads it through the ordinary
    // fields. The row passes unless the handler clears `accept`.
    fOverride = row;
    fOverridePos = -1;
    fState = dsFilter;
    fInFilter = true;
    bool accept = true;
    try {
        OnFilterRecord(*this, accept);
    } catch (...) {
        fOverride = saved;
        fOverridePos = savedPos;
        fState = state;
        fInFilter = false;
        throw;
    }
    fOverride = saved;
    fOverridePos = savedPos;
    fState = state;
    fInFilter = false;
    return accept;
}

int TDataSet::InternalFindRecord(bool restart, bool goForward)
{
    const int count = InternalRecordCount();
    const int step = goForward ? 1 : -1;
    // Without a restart the search begins beside the current row: from position 2, forward starts
    // at 3 and backward at 1. In an empty set, or past either end, the loop does not run and the
    // result is -1.
    int pos = restart ? (goForward ? 0 : count - 1) : fPos + step;
    for (; pos >= 0 && pos < count; pos += step)
        if (RecordPassesFilterAlways(InternalRecord(pos)))
            return pos;
    return -1;
}

bool TDataSet::FindRecord(bool restart, bool goForward)
{
    CheckBrowseMode();
    fireEvent(BeforeScroll);
    const int pos = InternalFindRecord(restart, goForward);
    fFound = pos >= 0;
    if (fFound) {
        moveTo(pos, true);
        fireEvent(AfterScroll);
    }
    return fFound;
}

void TDataSet::SetMasterSource(TDataSet *master)
{
    if (master == fMaster)
        return;
    // Walks up from the new master and refuses the link if this dataset turns up, itself included,
    // since two datasets following each other would never settle. This happens before the old link
    // is touched.
    for (const TDataSet *d = master; d; d = d->fMaster)
        if (d == this)
            raise(QStringLiteral("Circular data links are not allowed"));
    if (fMaster)
        fMaster->removeObserver(fMasterLink.get());
    fMaster = master;
    if (master) {
        // The link knows only its detail, so one object serves every master set in turn.
        if (!fMasterLink)
            fMasterLink = std::make_unique<MasterLink>(*this);
        master->addObserver(fMasterLink.get());
    }
    if (Active()) {
        if (master && master->Active())
            MasterChanged();
        else
            MasterDisabled();
    }
}

void TDataSet::SetMasterFields(const QString &fields)
{
    if (fields == fMasterFields)
        return;
    fMasterFields = fields;
    if (Active() && fMaster && fMaster->Active())
        MasterChanged();
}

std::vector<TField *> TDataSet::MasterFieldList() const
{
    std::vector<TField *> fields;
    if (!fMaster || !fMaster->Active())
        return fields;
    for (const QString &name : splitFieldList(fMasterFields))
        fields.push_back(fMaster->FieldByName(name));
    return fields;
}

// With no field names in MasterFields nothing matches, so a change of a single master field does
// not move the detail.
bool TDataSet::linksField(const TField *field) const
{
    for (const TField *f : MasterFieldList())
        if (f == field)
            return true;
    return false;
}

void TDataSet::MasterChanged() {}

void TDataSet::MasterDisabled() {}

// Scans the visible rows in order and returns the first match, or -1, without moving the cursor.
// One field takes the value as it is; "A;B" needs a list of two, and another number of values
// raises an error.
int TDataSet::locateRow(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    const QStringList names = splitFieldList(keyFields);
    if (names.isEmpty())
        return -1;
    QVariantList values;
    if (names.size() == 1)
        values << keyValues;
    else
        values = keyValues.toList();
    if (values.size() != names.size())
        raise(QStringLiteral("Numero di valori diverso dal numero dei campi di ricerca '%1'")
                  .arg(keyFields));
    struct Key {
        int storage;
        TFieldType type;
        FieldValue value;
        bool text;
    };
    std::vector<Key> keys;
    for (int k = 0; k < names.size(); ++k) {
        TField *f = FieldByName(names[k]);
        // The scan reads stored rows directly, and calculated values are not in them.
        if (f->FieldKind() != fkData)
            raise(QStringLiteral("Il campo '%1' non si può cercare").arg(f->FieldName()));
        const bool text = isTextType(f->DataType());
        // Each key is converted to its field's type once, before the scan, so rows are compared
        // without further conversion. Text stays text because it may be matched by prefix or
        // without regard to case.
        keys.push_back(
            {f->storageIndex(), f->DataType(),
             text && values[k].isValid() && !values[k].isNull()
                 ? FieldValue::ofText(values[k].toString().toStdString())
                 : data::valueFromVariant(values[k], f->DataType(), kDecimalScale, f->FieldName()),
             text});
    }
    const bool ci = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    const int count = InternalRecordCount();
    for (int pos = 0; pos < count; ++pos) {
        const FieldValue *row = InternalRecord(pos);
        bool match = true;
        for (const Key &key : keys) {
            const FieldValue &v = row[key.storage];
            if (key.value.null || v.null) {
                // Null matches only null, whatever the options.
                match = key.value.null == v.null;
            } else if (key.text) {
                // The partial option matters for text alone: "Ro" then finds "Roma", while a
                // number must still be equal.
                match = partial ? data::textStartsWith(v.s, key.value.s, ci)
                                : data::textEquals(v.s, key.value.s, ci);
            } else {
                match = data::compareValues(v, key.value, key.type, false) == 0;
            }
            if (!match)
                break;
        }
        if (match)
            return pos;
    }
    return -1;
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    const int pos = locateRow(keyFields, keyValues, options);
    // A failed search fires no scroll event and leaves the cursor where it is.
    if (pos < 0)
        return false;
    fireEvent(BeforeScroll);
    moveTo(pos, true);
    fireEvent(AfterScroll);
    return true;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues,
                          const QString &resultFields)
{
    CheckBrowseMode();
    const int pos = locateRow(keyFields, keyValues, 0);
    if (pos < 0)
        return {};
    const QStringList names = splitFieldList(resultFields);
    QVariant result;
    // Reading through withRecordAt leaves the cursor in place and also works out calculated
    // fields, so these can be asked for as results. One name gives a plain value, several give a
    // list in the order named.
    withRecordAt(pos, [&] {
        if (names.size() == 1) {
            result = FieldByName(names[0])->AsVariant();
            return;
        }
        QVariantList list;
        for (const QString &n : names)
            list << FieldByName(n)->AsVariant();
        result = list;
    });
    return result;
}
