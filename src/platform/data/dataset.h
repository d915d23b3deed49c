#pragma once
// The dataset base: state, navigation, the edit buffer, fields, bookmarks,
// events, filters and Locate/Lookup. Subclasses supply the rows through the
// protected record-access functions; TClientDataSet holds them in memory,
// the table engine's datasets read them from its files.

#include "platform/data/field.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class EDatabaseError;
class FilterExpression;

// dsOldValue: fields read the record as it was before the edit under way.
enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsOldValue
};

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = int;

// Opaque position of one row, valid while the row exists.
using TBookmark = QByteArray;

// What an OnPostError, OnEditError or OnDeleteError handler decides.
enum TDataAction { daFail, daAbort, daRetry };

// The silent end of an operation: callers stop without showing a message.
class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// What observers (grids, item models, binders) hear from a dataset.
enum class DataEvent {
    ActiveChanged,  // opened or closed
    DataSetChanged, // rows, order or contents changed: show everything again
    RecordChanged,  // a field of the active record changed (none given: all of it)
    Scrolled,       // another row became current
    StateChanged,   // edit, insert, browse...
    Destroying,     // the dataset and its fields are going away
};

// Which rows a post, an insert or a delete touched, for observers that keep
// their own picture of the rows (item models). Positions are 0-based over the
// visible rows; the record being inserted counts as a row at `from` while
// the dataset is in insert state.
struct RowChange {
    enum Kind {
        InsertStarted,  // a new record shows at `from` (before the row there, or at the end)
        InsertCanceled, // the new record at `from` is gone
        InsertPosted,   // the new record at `from` is stored and now at `to` (-1: hidden)
        Posted,         // the edited row at `from` is stored and now at `to` (-1: hidden)
        Deleted,        // the row at `from` is gone
        Inserted,       // a row stored through another cursor shows at `to`
    };
    Kind kind;
    int from;
    int to = -1;
};

class DataSetObserver
{
public:
    virtual ~DataSetObserver() = default;
    virtual void dataSetEvent(DataEvent event, TField *field) = 0;
    // Observers that do not follow single rows show everything again.
    virtual void rowsChanged(const RowChange &)
    {
        dataSetEvent(DataEvent::DataSetChanged, nullptr);
    }
};

class TDataSet
{
public:
    using DataSetEvent = std::function<void(TDataSet &)>;
    using FilterRecordEvent = std::function<void(TDataSet &, bool &accept)>;
    using DataSetErrorEvent =
        std::function<void(TDataSet &, const EDatabaseError &error, TDataAction &action)>;

    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    QString Name;
    TFieldDefs FieldDefs;

    // Fields
    int FieldCount() const { return int(fFields.size()); }
    TField *Fields(int i) const { return fFields[size_t(i)].get(); }
    TField *FindField(const QString &name) const;
    TField *FieldByName(const QString &name) const; // raises when absent
    QStringList FieldNames() const;
    // A calculated field, filled by OnCalcFields; add before opening.
    void AddCalculatedField(const QString &name, TFieldType type, int size = 0);

    // Opening
    void Open();
    void Close();
    bool Active() const { return fState != dsInactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    TDataSetState State() const { return fState; }

    // Navigation
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return fEof; }
    bool Bof() const { return fBof; }
    virtual int RecNo() const; // 1-based, 0 when empty
    virtual void SetRecNo(int recNo);
    virtual int RecordCount();
    bool IsEmpty();
    // Reads the rows again from where they are kept, staying on the current
    // row when it still exists.
    void Refresh();

    // Editing. A read-only dataset refuses edits, inserts and deletes.
    bool ReadOnly = false;
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return fModified; }

    // Bookmarks
    TBookmark GetBookmark();
    // The bookmark of visible row `pos` (0-based), without moving.
    TBookmark BookmarkAt(int pos);
    void GotoBookmark(const TBookmark &bookmark);
    bool BookmarkValid(const TBookmark &bookmark);
    int CompareBookmarks(const TBookmark &a, const TBookmark &b);
    void FreeBookmark(TBookmark &bookmark) { bookmark.clear(); }

    // Observers
    void DisableControls() { ++fDisableCount; }
    void EnableControls();
    bool ControlsDisabled() const { return fDisableCount > 0; }
    void addObserver(DataSetObserver *observer);
    void removeObserver(DataSetObserver *observer);

    // Filters. A dataset whose rows come from elsewhere may hand the
    // filter to where they are kept instead of the base's own filter.
    QString Filter() const { return fFilterText; }
    virtual void SetFilter(const QString &text);
    bool Filtered() const { return fFiltered; }
    virtual void SetFiltered(bool filtered);
    TFilterOptions FilterOptions() const { return fFilterOptions; }
    virtual void SetFilterOptions(TFilterOptions options);
    // OnFilterRecord may also be assigned directly while no filter is on.
    virtual void SetOnFilterRecord(FilterRecordEvent handler);
    // Re-reads OnFilterRecord for every row, after its criteria changed.
    void Refilter();

    // The first, last, next or prior row that passes the filter and
    // OnFilterRecord, also while Filtered is off; false when there is none.
    bool FindFirst() { return FindRecord(true, true); }
    bool FindLast() { return FindRecord(true, false); }
    bool FindNext() { return FindRecord(false, true); }
    bool FindPrior() { return FindRecord(false, false); }
    bool Found() const { return fFound; }

    // Searching. keyFields "A;B" with a list of values for several fields.
    virtual bool Locate(const QString &keyFields, const QVariant &keyValues,
                        TLocateOptions options = 0);
    virtual QVariant Lookup(const QString &keyFields, const QVariant &keyValues,
                            const QString &resultFields);

    // Master link: the dataset hears every scroll and change of `master`
    // and follows it through MasterChanged. MasterFields names the master's
    // fields, "A;B".
    TDataSet *MasterSource() const { return fMaster; }
    void SetMasterSource(TDataSet *master);
    QString MasterFields() const { return fMasterFields; }
    void SetMasterFields(const QString &fields);
    // The master's fields named in MasterFields; empty while the master is
    // closed or none is set.
    std::vector<TField *> MasterFieldList() const;

    // Events
    DataSetEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    DataSetEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    DataSetEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    DataSetEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    DataSetEvent BeforeRefresh, AfterRefresh;
    DataSetEvent OnNewRecord, OnCalcFields;
    FilterRecordEvent OnFilterRecord;
    // A failed post, edit start or delete: the handler may retry the
    // operation, abort it silently or let the error pass (the default).
    DataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

    // Used by TField.
    const FieldValue &activeValue(const TField &field) const;
    void setActiveValue(TField &field, FieldValue value);
    // The value of the active record before the edit under way: the stored
    // row (null while inserting), read in dsOldValue.
    const FieldValue &oldValue(const TField &field);

    // Reads a field of visible row `pos` (0-based) without moving: for views
    // that paint many rows. `fn` sees the row as the active record.
    void withRecordAt(int pos, const std::function<void()> &fn);

protected:
    // Record access of the subclass. Positions are 0-based over the rows
    // visible through the cursor, in its current order.
    virtual void InternalOpen() = 0; // makes the rows available, FieldDefs filled
    // The fields of the opening dataset exist.
    virtual void InternalFieldsCreated() {}
    // A field is written in set-key state: a subclass may refuse a field
    // that is not part of its key.
    virtual void InternalCheckKeyField(const TField &) {}
    virtual void InternalClose() = 0;
    virtual int InternalRecordCount() = 0;
    virtual const FieldValue *InternalRecord(int pos) = 0;
    // One value of row `pos`: a subclass may fetch values that rows leave
    // out (long BLOBs) only when a field asks for them.
    virtual const FieldValue &InternalFieldValue(int pos, int storage)
    {
        return InternalRecord(pos)[storage];
    }
    // Stores the buffer as a new row (inserting, before row `pos` or at the
    // end when pos is -1) or over row `pos`; returns the row's new position,
    // or -1 when the row is no longer visible (a filter or range hides it).
    virtual int InternalPost(std::vector<FieldValue> &buffer, bool inserting, int pos) = 0;
    virtual void InternalDelete(int pos) = 0;
    virtual TBookmark InternalBookmark(int pos) = 0;
    virtual int InternalBookmarkPos(const TBookmark &bookmark) = 0; // -1 when invalid
    // The filter or its options changed: rebuild the visible rows.
    virtual void InternalFilterChanged() = 0;
    // Values of a new record (auto-increment fields stay null until posted).
    virtual void InternalInitRecord(std::vector<FieldValue> &buffer);
    // Row `pos` is about to be edited: a subclass may lock it (and raise when
    // it cannot) and hand back its freshest values in `buffer`.
    virtual void InternalEdit(int pos, std::vector<FieldValue> &buffer);
    // The edit of row `pos` was cancelled (a lock taken for it is released).
    virtual void InternalCancel(int pos);
    // Refresh: the rows are read again; returns where the row that was at
    // `pos` is now (clamped by the caller).
    virtual int InternalRefresh(int pos);
    // The search behind FindFirst and the others: the visible row where
    // the search stops, -1 when no row passes.
    virtual int InternalFindRecord(bool restart, bool goForward);
    // Whether a stored row passes the filter text and OnFilterRecord, as if
    // Filtered were on.
    bool RecordPassesFilterAlways(const FieldValue *row);
    // The value of a field in dsOldValue; the base reads the stored row.
    virtual const FieldValue &InternalOldValue(int storage);
    // A field write outside edit and insert: a subclass may let it pass
    // without effect instead of refusing it.
    virtual bool InternalIgnoresWrite() const { return false; }
    // A field of the edit was written (already readable through it).
    virtual void InternalFieldWritten(TField &) {}
    // The master scrolled, changed or opened; the base does nothing.
    virtual void MasterChanged();
    // The master closed or went away.
    virtual void MasterDisabled();
    // Helpers for subclasses that keep the filter elsewhere: the base's own
    // filter state, stored without compiling the text.
    void StoreFilter(const QString &text, bool filtered, TFilterOptions options);
    void StoreOnFilterRecord(FilterRecordEvent handler) { OnFilterRecord = std::move(handler); }
    void FireEvent(const DataSetEvent &event) { fireEvent(event); }
    void MoveToPos(int pos, bool notify) { moveTo(pos, notify); }
    void SetEofBof(bool bof, bool eof)
    {
        fBof = bof;
        fEof = eof;
    }
    // Runs `operation`; an EDatabaseError goes to `handler`, which may
    // retry, abort (EAbort) or let it pass.
    void RunWithErrorEvent(const DataSetErrorEvent &handler,
                           const std::function<void()> &operation);

    // For subclasses building their visible rows: whether a stored row passes
    // the filter text and OnFilterRecord.
    bool RecordPassesFilter(const FieldValue *row);
    bool HasActiveFilter() const;
    // After rows changed underneath (another cursor posted, an index or a
    // range changed): show row `pos` (clamped), tell observers.
    void Resync(int pos, bool scrolled = true);
    // After another cursor changed one row: show row `pos` and tell
    // observers which rows the change touched (none when null).
    void ResyncRows(int pos, const RowChange *change);
    void NotifyObservers(DataEvent event, TField *field = nullptr);
    void NotifyRows(const RowChange &change);
    void CheckActive() const;
    void CheckCanModify() const;
    void CheckBrowseMode(); // posts a pending edit
    void SetState(TDataSetState state);
    int CurrentPos() const { return fPos; }
    void CreateFields();
    int DataFieldCount() const { return FieldDefs.Count(); }
    // Set by a subclass that hands the filter text to where its rows are
    // kept: the base then never compiles the text itself.
    bool KeepsOwnFilter = false;
    // Key buffer of set-key state, shared with subclasses that search.
    std::vector<FieldValue> &EditBuffer() { return fBuffer; }

private:
    void fireEvent(const DataSetEvent &event);
    void moveTo(int pos, bool notify);
    void calculate();
    void beginInsert(bool append);
    bool FindRecord(bool restart, bool goForward);
    bool linksField(const TField *field) const;
    class MasterLink;
    friend class MasterLink;
    int insertRow(); // where the record being inserted shows
    int locateRow(const QString &keyFields, const QVariant &keyValues, TLocateOptions options);

    std::vector<std::unique_ptr<TField>> fFields;
    std::vector<TFieldDef> fCalcDefs;
    std::vector<DataSetObserver *> fObservers;
    std::vector<FieldValue> fBuffer;       // edit / insert / set-key
    std::vector<FieldValue> fCalcValues;   // calculated fields of the active record
    const FieldValue *fOverride = nullptr; // withRecordAt and filtering
    int fOverridePos = -1;                 // the row of withRecordAt
    TDataSetState fState = dsInactive;
    int fPos = -1;
    int fInsertPos = -1;
    bool fBof = true;
    bool fEof = true;
    bool fModified = false;
    int fDisableCount = 0;
    bool fChangedWhileDisabled = false;

    QString fFilterText;
    bool fFiltered = false;
    TFilterOptions fFilterOptions = 0;
    std::unique_ptr<FilterExpression> fFilterExpr;
    bool fInFilter = false;
    bool fFound = false;

    TDataSet *fMaster = nullptr;
    QString fMasterFields;
    std::unique_ptr<MasterLink> fMasterLink;
};
