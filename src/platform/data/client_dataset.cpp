/*
 * Holds table rows in one in-memory store, which a dataset and its clones share, while each cursor
 * has its own sorted order, range and filtered list of pointers to those rows. Opening attaches a
 * store, made from field definitions, a packet or another cursor, then builds the key and the
 * order. Posting, deleting and undoing go through the store in a fixed sequence: beginChange saves
 * where the cursors stand, add, remove or modify updates the rows and the cursors' lists, and
 * endChange brings the cursors back to their rows. The change log keeps deleted rows for undo.
 */
#include "platform/data/client_dataset.h"

#include "base/database_error.h"
#include "platform/data/packet_types.h"
#include "platform/data/value_convert.h"
#include "platform/system/file_helpers.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace
{

[[noreturn]] void raise(const QString &message)
{
    throw EDatabaseError(message.toStdString());
}

// The gap left between neighbours in the stored order, so that a row can go between two others
// without renumbering. Inserting again and again before the row at 1024, with 0 before it, gives
// 512, 768, 896 and so on up to 1023: ten rows before the gap is used up.
constexpr int64_t kNaturalStep = 1024;

// Blank parts are dropped and the rest trimmed, so "A; B;;" gives A and B.
QStringList fieldList(const QString &text)
{
    QStringList out;
    for (const QString &p : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out;
}

bool listHas(const QString &list, const QString &name)
{
    for (const QString &n : fieldList(list))
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Cursors and the change log refer to a row by pointer, so an edit replaces its values and keeps
// the object. The id stays the same for the row's whole life, while natural may change when the
// store renumbers.
struct ClientRow {
    uint64_t id;
    int64_t natural; // position in the stored order
    // Indexed by the field's place in ClientStore::defs, which the key code calls storage.
    std::vector<FieldValue> values;
};

namespace
{

// One undoable step. The shared pointer keeps a deleted row alive after the store has dropped it,
// so undo can put back the same object with the same id. The earlier values are filled in for
// Modified entries alone.
struct ChangeEntry {
    enum Kind { Inserted, Modified, Deleted } kind;
    std::shared_ptr<ClientRow> row;
    std::vector<FieldValue> before;
};

} // namespace

// The rows shared by a dataset and its clones.
struct ClientStore {
    // Long texts of the loaded rows; declared first, so it outlives them.
    std::shared_ptr<TextArena> arena;
    std::vector<TFieldDef> defs;
    // This list and the log own the rows; the cursors' lists and byId hold plain pointers that
    // must be dropped before a row is freed.
    std::vector<std::shared_ptr<ClientRow>> rows; // stored order
    // Row by id (ids are handed out in sequence); null once deleted.
    std::vector<ClientRow *> byId{nullptr};
    // Starts at 1 because slot 0 of byId is a null placeholder; that way an id can serve directly
    // as the index.
    uint64_t nextId = 1;
    int64_t nextAutoInc = 1;
    bool storesAutoInc = true;
    // Index of the auto-increment field in defs, or -1 when there is none.
    int autoInc = -1;
    std::vector<PacketParam> params;
    std::vector<ChangeEntry> log;
    bool logChanges = true;
    // The attached cursors, not owned. attach and detach keep the list current, and each change
    // walks through it.
    std::vector<TClientDataSet *> cursors;

    // Binary search on natural. For a row that is not yet in the list it gives the place where the
    // row belongs, which add relies on, so natural must be set beforehand.
    size_t indexOf(const ClientRow *row) const
    {
        auto it = std::lower_bound(
            rows.begin(), rows.end(), row->natural,
            [](const std::shared_ptr<ClientRow> &r, int64_t n) { return r->natural < n; });
        return size_t(it - rows.begin());
    }

    // Gives a position value just ahead of the given row, or one step past the last row for null;
    // an empty store starts at 0.
    int64_t naturalBefore(const ClientRow *before)
    {
        if (!before)
            return rows.empty() ? 0 : rows.back()->natural + kNaturalStep;
        const size_t at = indexOf(before);
        // The first row has no neighbour ahead, so one is assumed two steps back and the midpoint
        // falls one step before: ahead of a row at 0 the result is -1024.
        const int64_t prev = at > 0 ? rows[at - 1]->natural : before->natural - 2 * kNaturalStep;
        if (before->natural - prev < 2) {
            // No room left between the neighbours: number the rows again,
            // keeping their order, which every cursor's order already follows.
            for (size_t k = 0; k < rows.size(); ++k)
                rows[k]->natural = int64_t(k) * kNaturalStep;
            // After renumbering, the gap is at least 1024, so this second call returns without
            // recursing again.
            return naturalBefore(before);
        }
        return prev + (before->natural - prev) / 2;
    }

    // Must run before the rows change: positions shift with an insertion or removal, whereas a row
    // pointer still tells where the cursor stood.
    void beginChange()
    {
        for (TClientDataSet *c : cursors)
            c->fSaved = c->currentRow();
    }

    // The origin is left out because its caller places it from the position that InternalPost
    // returns; undo passes null so that all cursors follow. Clearing fTouched keeps a later change
    // from reusing these positions.
    void endChange(TClientDataSet *origin)
    {
        for (TClientDataSet *c : cursors) {
            if (c != origin)
                c->followChange(c->fSaved);
            c->fTouched = {};
        }
    }

    void add(const std::shared_ptr<ClientRow> &row)
    {
        rows.insert(rows.begin() + ptrdiff_t(indexOf(row.get())), row);
        // A row restored by undo brings back an old id whose slot already exists; refilling the
        // slot makes its bookmarks resolve again.
        if (row->id >= byId.size())
            byId.resize(row->id + 1, nullptr);
        byId[row->id] = row.get();
        for (TClientDataSet *c : cursors) {
            c->rowAdded(row.get());
            // The position is -1 when the cursor's range or filter hides the row.
            c->fTouched = {true, -1, c->positionOf(row.get())};
        }
    }

    // Takes the row out of the store and the cursors' lists and hands back ownership, so the
    // caller decides whether it lives on in the log or is freed.
    std::shared_ptr<ClientRow> remove(ClientRow *row)
    {
        for (TClientDataSet *c : cursors) {
            // The neighbour must be found while the row is still in the cursor's list. With three
            // rows, deleting position 1 leads to the row at 2, and deleting position 2, the last,
            // leads back to the one at 1; a sole row leaves null.
            if (c->fSaved == row) {
                // Another cursor stood on the deleted row: it moves to the next.
                const int p = c->positionOf(row);
                c->fSaved = p >= 0 && p + 1 < c->count() ? c->rowAt(p + 1)
                                                         : (p > 0 ? c->rowAt(p - 1) : nullptr);
            }
            c->fTouched = {true, c->positionOf(row), -1};
            c->rowRemoving(row);
        }
        const size_t at = indexOf(row);
        // Taking a second reference before the erase keeps the row alive, as byId and the caller
        // still need it.
        std::shared_ptr<ClientRow> kept = rows[at];
        rows.erase(rows.begin() + ptrdiff_t(at));
        byId[row->id] = nullptr;
        return kept;
    }

    void modify(ClientRow *row, std::vector<FieldValue> &&values)
    {
        // Each cursor drops the row while it still has its old values, because the binary searches
        // compare by those values. Changing them first would make the searches look in the wrong
        // place and leave the lists out of order.
        for (TClientDataSet *c : cursors) {
            c->fTouched = {true, c->positionOf(row), -1};
            c->rowRemoving(row);
        }
        row->values = std::move(values);
        for (TClientDataSet *c : cursors) {
            c->rowAdded(row);
            c->fTouched.after = c->positionOf(row);
        }
    }

    // With logging off nothing is kept, so undo steps over such a change and a deleted row is
    // freed once its last holder lets go.
    void record(ChangeEntry::Kind kind, const std::shared_ptr<ClientRow> &row,
                std::vector<FieldValue> before = {})
    {
        if (logChanges)
            log.push_back({kind, row, std::move(before)});
    }

    // A value typed by hand pushes the counter past itself: with the counter at 10, posting 50
    // makes the next number 51, while posting 3 leaves it at 10.
    void noteAutoInc(const std::vector<FieldValue> &values)
    {
        if (autoInc >= 0 && !values[size_t(autoInc)].null)
            nextAutoInc = std::max(nextAutoInc, values[size_t(autoInc)].i + 1);
    }
};

namespace
{

// errno is taken at once after the failing call, before anything else sets it.
QString fileReason(const QString &name, bool writing)
{
    const int code = errno;
    return platform::fileErrorReason(name, code, writing);
}

QByteArray readPacketFile(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        raise(QStringLiteral("Impossibile aprire il file '%1': %2")
                  .arg(name, fileReason(name, false)));
    return file.readAll();
}

// Numbers the packet's rows in their given order, ids from 1 and positions 0, 1024, 2048 and so
// on, so the list is sorted by natural from the start. The packet's contents are moved out, not
// copied.
std::shared_ptr<ClientStore> storeFromPacket(DataPacket &&packet)
{
    auto store = std::make_shared<ClientStore>();
    store->arena = std::move(packet.arena);
    store->defs = std::move(packet.fields);
    // Reads the definitions just moved into the store, so it has to come after that move.
    store->autoInc = data::autoIncFieldOf(store->defs);
    store->params = std::move(packet.params);
    store->nextAutoInc = std::max<int64_t>(packet.nextAutoInc, 1);
    store->storesAutoInc = packet.storesAutoInc;
    store->rows.reserve(packet.rows.size());
    store->byId.reserve(packet.rows.size() + 1);
    for (auto &values : packet.rows) {
        auto row = std::make_shared<ClientRow>();
        row->id = store->nextId++;
        row->natural = int64_t(store->rows.size()) * kNaturalStep;
        row->values = std::move(values);
        // The first row, with id 1, lands at index 1 behind the null placeholder. The raw pointer
        // must be read before the shared pointer is moved into rows.
        store->byId.push_back(row.get());
        store->rows.push_back(std::move(row));
    }
    return store;
}

} // namespace

// The returned reference lets the caller add what the parameters leave out, such as DescFields or
// CaseInsFields.
TIndexDef &TIndexDefs::Add(const QString &name, const QString &fields, TIndexOptions options)
{
    TIndexDef def;
    def.Name = name;
    def.Fields = fields;
    def.Options = options;
    fItems.push_back(def);
    return fItems.back();
}

const TIndexDef *TIndexDefs::Find(const QString &name) const
{
    for (const TIndexDef &d : fItems)
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

TClientDataSet::TClientDataSet() = default;

// The store may outlive this cursor through a clone, so the cursor must leave its list or later
// changes would call a destroyed object.
TClientDataSet::~TClientDataSet()
{
    detach();
}

// Taking the pointer by value keeps the new store alive even if detach releases the last other
// reference to it.
void TClientDataSet::attach(std::shared_ptr<ClientStore> store)
{
    detach();
    fStore = std::move(store);
    fStore->cursors.push_back(this);
}

void TClientDataSet::detach()
{
    if (!fStore)
        return;
    auto &list = fStore->cursors;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // If this was the last cursor, the store and its rows end here. The pointer lists are cleared
    // next because they may now refer to freed rows.
    fStore.reset();
    fOrder.clear();
    fVisible.clear();
    fLo = fHi = 0;
}

void TClientDataSet::CreateDataSet()
{
    if (FieldDefs.Count() == 0)
        raise(QStringLiteral("%1: nessuna definizione di campo")
                  .arg(Name.isEmpty() ? QStringLiteral("Dataset") : Name));
    // The new store is attached before Open, so InternalOpen finds one present and does not read
    // FileName.
    Close();
    auto store = std::make_shared<ClientStore>();
    store->defs = FieldDefs.items();
    store->autoInc = data::autoIncFieldOf(store->defs);
    attach(std::move(store));
    Open();
}

void TClientDataSet::InternalOpen()
{
    // A store attached beforehand, by CreateDataSet, a loaded packet or a clone, takes precedence;
    // the file is read only when there is none.
    if (!fStore) {
        if (FileName.isEmpty())
            raise(QStringLiteral("%1: dati mancanti (nessun file e nessuna struttura creata)")
                      .arg(Name.isEmpty() ? QStringLiteral("Dataset") : Name));
        attach(storeFromPacket(data::readDataPacket(readPacketFile(FileName), FileName)));
    }
    FieldDefs.items() = fStore->defs;
    // The key must be resolved before rebuildOrder, which sorts by it. The filtered list is off at
    // this point; rebuildVisible switches it on when a filter is active.
    buildKey();
    fUseVisible = false;
    rebuildOrder();
}

// Data not saved is gone after this unless a clone still shares the store.
void TClientDataSet::InternalClose()
{
    detach();
    fRangeActive = false;
}

// The store is built first, and attached between Close and Open, because closing detaches whatever
// store the dataset holds.
void TClientDataSet::applyPacket(DataPacket &&packet)
{
    auto store = storeFromPacket(std::move(packet));
    Close();
    attach(std::move(store));
    Open();
}

void TClientDataSet::LoadFromBytes(const QByteArray &bytes, const QString &sourceName)
{
    // The packet is read completely before the dataset is touched, so a
    // damaged file leaves it as it was.
    applyPacket(data::readDataPacket(bytes, sourceName));
}

void TClientDataSet::LoadFromFile(const QString &fileName)
{
    const QString name = fileName.isEmpty() ? FileName : fileName;
    LoadFromBytes(readPacketFile(name), name);
    // Set only after a successful load, so a failed one leaves the previous name in place.
    FileName = name;
}

void TClientDataSet::LoadFromStream(QIODevice &stream)
{
    LoadFromBytes(stream.readAll(), Name);
}

// Passes pointers into the store rather than copies, so the result must be used before the rows
// change. It walks the stored order, hence a save includes rows hidden by a range or filter and
// ignores the index.
PacketSource TClientDataSet::packetSource() const
{
    PacketSource source;
    source.fields = &fStore->defs;
    source.params = &fStore->params;
    source.nextAutoInc = fStore->nextAutoInc;
    source.storesAutoInc = fStore->storesAutoInc;
    source.rows.reserve(fStore->rows.size());
    for (const auto &row : fStore->rows)
        source.rows.push_back(row->values.data());
    return source;
}

QByteArray TClientDataSet::SaveToBytes(TDataPacketFormat format)
{
    CheckActive();
    CheckBrowseMode();
    const PacketSource source = packetSource();
    return format == dfBinary ? data::writeBinaryPacket(source) : data::writeXmlPacket(source);
}

void TClientDataSet::SaveToStream(QIODevice &stream, TDataPacketFormat format)
{
    const QByteArray bytes = SaveToBytes(format);
    if (stream.write(bytes) != bytes.size())
        raise(QStringLiteral("%1: scrittura non riuscita: %2").arg(Name, stream.errorString()));
}

void TClientDataSet::SaveToFile(const QString &fileName, TDataPacketFormat format)
{
    const QString name = fileName.isEmpty() ? FileName : fileName;
    if (name.isEmpty())
        raise(QStringLiteral("%1: nome del file mancante").arg(Name));
    const QByteArray bytes = SaveToBytes(format);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the existing file intact.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        raise(QStringLiteral("Impossibile salvare il file '%1': %2")
                  .arg(name, fileReason(name, true)));
    FileName = name;
}

void TClientDataSet::EmptyDataSet()
{
    CheckActive();
    CheckBrowseMode();
    // The cursors' lists point at freed rows from here until each one is rebuilt below. nextId is
    // not reset, so bookmarks taken earlier cannot match rows added later.
    fStore->rows.clear();
    std::fill(fStore->byId.begin(), fStore->byId.end(), nullptr);
    fStore->log.clear();
    for (TClientDataSet *c : fStore->cursors) {
        c->rebuildOrder();
        c->Resync(0);
    }
}

// Indexes

void TClientDataSet::buildKey()
{
    fKey.clear();
    if (!fStore)
        return;
    QString fields;
    QString desc, caseIns;
    TIndexOptions options = 0;
    // Field names win over an index name. With neither, or with DEFAULT_ORDER, the key stays empty
    // and rows keep their stored order.
    if (!fIndexFieldNames.isEmpty()) {
        fields = fIndexFieldNames;
    } else if (!fIndexName.isEmpty() &&
               fIndexName.compare(QLatin1String("DEFAULT_ORDER"), Qt::CaseInsensitive) != 0) {
        const TIndexDef *def = IndexDefs.Find(fIndexName);
        if (!def)
            raise(QStringLiteral("%1: indice '%2' non trovato").arg(Name, fIndexName));
        fields = def->Fields;
        desc = def->DescFields;
        caseIns = def->CaseInsFields;
        options = def->Options;
    }
    for (const QString &name : fieldList(fields)) {
        int storage = -1;
        for (size_t k = 0; k < fStore->defs.size(); ++k)
            if (fStore->defs[k].Name.compare(name, Qt::CaseInsensitive) == 0)
                storage = int(k);
        if (storage < 0)
            raise(QStringLiteral("%1: campo '%2' dell'indice non trovato").arg(Name, name));
        // An option covers the whole index, a list only the fields it names: for fields "A;B" with
        // DescFields "B", A sorts ascending and B descending.
        fKey.push_back({storage, fStore->defs[size_t(storage)].DataType,
                        bool(options & ixDescending) || listHas(desc, name),
                        bool(options & ixCaseInsensitive) || listHas(caseIns, name)});
    }
}

// The locale's collation applies only to two non-null text values; nulls and other types go
// through the plain comparison.
int TClientDataSet::comparePart(const KeyPart &k, const FieldValue &a, const FieldValue &b) const
{
    if (!fCollator || a.null || b.null || valueClassOf(k.type) != ValueClass::Text)
        return data::compareValues(a, b, k.type, k.caseInsensitive);
    const int c = fCollator->compare(QString::fromUtf8(a.s.data(), qsizetype(a.s.size())),
                                     QString::fromUtf8(b.s.data(), qsizetype(b.s.size())));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void TClientDataSet::SetCollation(const QLocale &locale)
{
    if (Active())
        CheckBrowseMode();
    // The C locale stands for no collation, so text goes back to the plain comparison.
    if (locale == QLocale::c())
        fCollator.reset();
    else
        fCollator.emplace(locale);
    if (!Active() || fKey.empty())
        return;
    // Kept as a pointer because the row's position can change with the new order. rebuildOrder
    // also recomputes the range, whose bounds depend on how text compares.
    ClientRow *current = currentRow();
    rebuildOrder();
    followRow(current);
}

bool TClientDataSet::less(const ClientRow *a, const ClientRow *b) const
{
    for (const KeyPart &k : fKey) {
        int c = comparePart(k, a->values[size_t(k.storage)], b->values[size_t(k.storage)]);
        if (c != 0)
            return k.descending ? c > 0 : c < 0;
    }
    // Equal keys fall back to the stored order, also under a descending index. This makes the
    // order total, so a binary search can land on one particular row among many with the same key.
    return a->natural < b->natural;
}

// Negative means the row comes before the key in index order, not that its value is smaller: in a
// descending index a row with 20 against a key of 10 gives -1. Only the first parts of the index
// are compared, and with 0 parts any row counts as equal.
int TClientDataSet::compareKey(const ClientRow *row, const std::vector<FieldValue> &key,
                               size_t parts) const
{
    for (size_t p = 0; p < parts && p < fKey.size(); ++p) {
        const KeyPart &k = fKey[p];
        const int c = comparePart(k, row->values[size_t(k.storage)], key[size_t(k.storage)]);
        if (c != 0)
            return k.descending ? -c : c;
    }
    return 0;
}

void TClientDataSet::rebuildOrder()
{
    fOrder.clear();
    if (!fStore)
        return;
    fOrder.reserve(fStore->rows.size());
    for (const auto &r : fStore->rows)
        fOrder.push_back(r.get());
    if (!fKey.empty())
        std::sort(fOrder.begin(), fOrder.end(),
                  [this](const ClientRow *a, const ClientRow *b) { return less(a, b); });
    // The range comes first, since the filtered list is built from the rows between fLo and fHi.
    computeRange();
    if (fUseVisible)
        rebuildVisible();
}

// Sets the half-open span fLo to fHi within fOrder. For keys 1, 3, 3, 5 and a range from 3 to 3,
// fLo is 1 and fHi is 3, so two rows remain. A bound with 0 parts is open.
void TClientDataSet::computeRange()
{
    if (!fRangeActive) {
        fLo = 0;
        fHi = fOrder.size();
        return;
    }
    fLo = size_t(std::partition_point(fOrder.begin(), fOrder.end(),
                                      [this](const ClientRow *r) {
                                          return compareKey(r, fRangeStart, fRangeStartParts) < 0;
                                      }) -
                 fOrder.begin());
    // Searching onward from fLo keeps fHi from falling below it. With the same keys and a range
    // from 5 to 1, both are 3 and the range is empty.
    fHi = size_t(std::partition_point(fOrder.begin() + ptrdiff_t(fLo), fOrder.end(),
                                      [this](const ClientRow *r) {
                                          return compareKey(r, fRangeEnd, fRangeEndParts) <= 0;
                                      }) -
                 fOrder.begin());
}

bool TClientDataSet::inRange(const ClientRow *row) const
{
    return !fRangeActive || (compareKey(row, fRangeStart, fRangeStartParts) >= 0 &&
                             compareKey(row, fRangeEnd, fRangeEndParts) <= 0);
}

// Decides anew whether a filtered list is needed, then fills it in fOrder's sequence, which the
// binary searches in fVisible depend on.
void TClientDataSet::rebuildVisible()
{
    fUseVisible = HasActiveFilter();
    fVisible.clear();
    if (!fUseVisible)
        return;
    for (size_t k = fLo; k < fHi; ++k)
        if (RecordPassesFilter(fOrder[k]->values.data()))
            fVisible.push_back(fOrder[k]);
}

void TClientDataSet::InternalFilterChanged()
{
    rebuildVisible();
}

int TClientDataSet::count() const
{
    return int(fUseVisible ? fVisible.size() : fHi - fLo);
}

// Positions count from 0 within the range or the filtered list: with fLo at 5, position 2 is
// fOrder[7]. The position must be below count().
ClientRow *TClientDataSet::rowAt(int pos) const
{
    return fUseVisible ? fVisible[size_t(pos)] : fOrder[fLo + size_t(pos)];
}

// Gives -1 for null and for a row hidden by the range or filter. The search compares values, so
// the row must still have those under which it was placed.
int TClientDataSet::positionOf(const ClientRow *row) const
{
    if (!row)
        return -1;
    auto cmp = [this](const ClientRow *a, const ClientRow *b) { return less(a, b); };
    if (fUseVisible) {
        auto it = std::lower_bound(fVisible.begin(), fVisible.end(), row, cmp);
        return it != fVisible.end() && *it == row ? int(it - fVisible.begin()) : -1;
    }
    auto begin = fOrder.begin() + ptrdiff_t(fLo), end = fOrder.begin() + ptrdiff_t(fHi);
    auto it = std::lower_bound(begin, end, row, cmp);
    return it != end && *it == row ? int(it - begin) : -1;
}

// The row's values and natural must be final, as they decide its place. The bounds are recomputed
// because an insertion shifts the indexes behind it.
void TClientDataSet::rowAdded(ClientRow *row)
{
    auto cmp = [this](const ClientRow *a, const ClientRow *b) { return less(a, b); };
    fOrder.insert(std::lower_bound(fOrder.begin(), fOrder.end(), row, cmp), row);
    computeRange();
    if (fUseVisible && inRange(row) && RecordPassesFilter(row->values.data()))
        fVisible.insert(std::lower_bound(fVisible.begin(), fVisible.end(), row, cmp), row);
}

// Must be called before the row's values change or the row is freed. The pointer comparison makes
// sure that only this row is erased.
void TClientDataSet::rowRemoving(ClientRow *row)
{
    auto cmp = [this](const ClientRow *a, const ClientRow *b) { return less(a, b); };
    auto it = std::lower_bound(fOrder.begin(), fOrder.end(), row, cmp);
    if (it != fOrder.end() && *it == row)
        fOrder.erase(it);
    computeRange();
    if (fUseVisible) {
        auto v = std::lower_bound(fVisible.begin(), fVisible.end(), row, cmp);
        if (v != fVisible.end() && *v == row)
            fVisible.erase(v);
    }
}

ClientRow *TClientDataSet::currentRow() const
{
    const int pos = CurrentPos();
    return pos >= 0 && pos < count() ? rowAt(pos) : nullptr;
}

// If the row is no longer shown, the cursor falls back to its present position number.
void TClientDataSet::followRow(ClientRow *row)
{
    const int pos = positionOf(row);
    Resync(pos >= 0 ? pos : CurrentPos());
}

void TClientDataSet::followChange(ClientRow *row)
{
    const TouchedRow touched = fTouched;
    // A cursor that is editing shows everything again, as does a change
    // the store did not describe.
    if (!touched.recorded || State() != dsBrowse) {
        followRow(row);
        return;
    }
    // What happened to the store can look different to this cursor: an edit that makes a row pass
    // the filter appears as an insertion, and one that moves it out of the range as a deletion. If
    // both positions are -1, no shown row changed and null is passed on.
    std::optional<RowChange> change;
    if (touched.before < 0 && touched.after >= 0)
        change = RowChange{RowChange::Inserted, -1, touched.after};
    else if (touched.before >= 0 && touched.after < 0)
        change = RowChange{RowChange::Deleted, touched.before};
    else if (touched.before >= 0)
        change = RowChange{RowChange::Posted, touched.before, touched.after};
    const int pos = positionOf(row);
    ResyncRows(pos >= 0 ? pos : CurrentPos(), change ? &*change : nullptr);
}

void TClientDataSet::SetIndexName(const QString &name)
{
    // The field names are cleared because buildKey would otherwise prefer them to the index name.
    changeIndex(name, QString());
}

void TClientDataSet::SetIndexFieldNames(const QString &fields)
{
    changeIndex(QString(), fields);
}

void TClientDataSet::changeIndex(const QString &name, const QString &fields)
{
    if (Active())
        CheckBrowseMode();
    const QString oldName = fIndexName, oldFields = fIndexFieldNames;
    fIndexName = name;
    fIndexFieldNames = fields;
    if (!Active())
        return;
    ClientRow *current = currentRow();
    // A failing buildKey can leave fKey half filled, so after the old names are restored it runs
    // again to bring back the old key before the error goes on.
    try {
        buildKey();
    } catch (...) {
        fIndexName = oldName;
        fIndexFieldNames = oldFields;
        buildKey();
        throw;
    }
    // A range belongs to the index it was set on.
    fRangeActive = false;
    rebuildOrder();
    followRow(current);
}

TField *TClientDataSet::IndexFields(int i) const
{
    return Fields(fKey[size_t(i)].storage);
}

// Rows

int TClientDataSet::InternalRecordCount()
{
    return count();
}

const FieldValue *TClientDataSet::InternalRecord(int pos)
{
    return rowAt(pos)->values.data();
}

// Raises if another row has the same key in a unique index. The target is the row being edited,
// which may keep its own key; it is null for an insertion.
void TClientDataSet::checkUnique(const std::vector<FieldValue> &buffer,
                                 const ClientRow *target) const
{
    for (int d = 0; d < IndexDefs.Count(); ++d) {
        const TIndexDef &def = IndexDefs[d];
        if (!(def.Options & ixUnique))
            continue;
        auto duplicate = [&] {
            raise(QStringLiteral("Violazione di chiave: valore già presente nell'indice '%1'")
                      .arg(def.Name));
        };
        if (fIndexFieldNames.isEmpty() && def.Name.compare(fIndexName, Qt::CaseInsensitive) == 0) {
            // The active index: the rows with an equal key lie together.
            auto it = std::partition_point(fOrder.begin(), fOrder.end(), [&](const ClientRow *r) {
                return compareKey(r, buffer, fKey.size()) < 0;
            });
            for (; it != fOrder.end() && compareKey(*it, buffer, fKey.size()) == 0; ++it)
                if (*it != target)
                    duplicate();
            continue;
        }
        std::vector<std::pair<int, bool>> parts;
        for (const QString &n : fieldList(def.Fields))
            for (size_t k = 0; k < fStore->defs.size(); ++k)
                if (fStore->defs[k].Name.compare(n, Qt::CaseInsensitive) == 0)
                    parts.push_back({int(k), (def.Options & ixCaseInsensitive) ||
                                                 listHas(def.CaseInsFields, n)});
        // The cursor has no order for the other indexes, so every stored row is compared; the cost
        // grows with the table for each such index.
        for (const auto &row : fStore->rows) {
            if (row.get() == target)
                continue;
            bool same = true;
            for (const auto &[storage, ci] : parts)
                if (data::compareValues(row->values[size_t(storage)], buffer[size_t(storage)],
                                        fStore->defs[size_t(storage)].DataType, ci) != 0) {
                    same = false;
                    break;
                }
            if (same)
                duplicate();
        }
    }
}

int TClientDataSet::InternalPost(std::vector<FieldValue> &buffer, bool inserting, int pos)
{
    ClientRow *target = inserting ? nullptr : rowAt(pos);
    // Filled in before checkUnique so that the generated number is checked as well. With the
    // counter at 7 the row gets 7, and noteAutoInc then raises the counter to 8.
    if (inserting && fStore->autoInc >= 0 && buffer[size_t(fStore->autoInc)].null)
        buffer[size_t(fStore->autoInc)] = FieldValue::ofInt(fStore->nextAutoInc);
    // This can raise, so it runs before beginChange, while the store and the cursors are still
    // untouched.
    checkUnique(buffer, target);
    fStore->beginChange();
    std::shared_ptr<ClientRow> posted;
    if (inserting) {
        fStore->noteAutoInc(buffer);
        posted = std::make_shared<ClientRow>();
        posted->id = fStore->nextId++;
        // Without an index, Insert places the row before the current one.
        posted->natural =
            fStore->naturalBefore(pos >= 0 && pos < count() && fKey.empty() ? rowAt(pos) : nullptr);
        posted->values = std::move(buffer);
        fStore->add(posted);
        fStore->record(ChangeEntry::Inserted, posted);
    } else {
        posted = fStore->rows[fStore->indexOf(target)];
        // Copied before modify overwrites the values, since the log needs them for undo.
        std::vector<FieldValue> before = target->values;
        fStore->noteAutoInc(buffer);
        fStore->modify(target, std::move(buffer));
        fStore->record(ChangeEntry::Modified, posted, std::move(before));
    }
    fStore->endChange(this);
    // The row may have moved to another place in the index, or give -1 if the range or filter now
    // hides it.
    return positionOf(posted.get());
}

void TClientDataSet::InternalDelete(int pos)
{
    ClientRow *row = rowAt(pos);
    fStore->beginChange();
    // Keeps remove from picking a neighbour for this cursor, which endChange does not move.
    fSaved = nullptr;
    // Holds the row until the function ends, even when logging is off and the log takes no
    // reference.
    std::shared_ptr<ClientRow> kept = fStore->remove(row);
    fStore->record(ChangeEntry::Deleted, kept);
    fStore->endChange(this);
}

// Stores the row's id rather than its position, so the bookmark still finds the row after sorting,
// insertions or edits.
TBookmark TClientDataSet::InternalBookmark(int pos)
{
    const uint64_t id = rowAt(pos)->id;
    return TBookmark(reinterpret_cast<const char *>(&id), sizeof id);
}

int TClientDataSet::InternalBookmarkPos(const TBookmark &bookmark)
{
    if (!fStore || bookmark.size() != sizeof(uint64_t))
        return -1;
    uint64_t id;
    // Copied byte by byte because the array's data need not be aligned for a 64-bit integer. A
    // deleted row's slot is null, for which positionOf gives -1.
    std::memcpy(&id, bookmark.constData(), sizeof id);
    return id < fStore->byId.size() ? positionOf(fStore->byId[id]) : -1;
}

// Change log

int TClientDataSet::ChangeCount() const
{
    // Counts steps, not rows: two posted edits of one row count as 2.
    return fStore ? int(fStore->log.size()) : 0;
}

void TClientDataSet::MergeChangeLog()
{
    // The rows already hold the changes, so accepting them means only forgetting how to undo them;
    // deleted rows kept by the log are released.
    if (fStore)
        fStore->log.clear();
}

bool TClientDataSet::LogChanges() const
{
    return fStore ? fStore->logChanges : true;
}

void TClientDataSet::SetLogChanges(bool log)
{
    // The flag is in the shared store, so it switches logging for the clones too.
    if (fStore)
        fStore->logChanges = log;
}

bool TClientDataSet::UndoLastChange(bool followChange)
{
    CheckActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    if (fStore->log.empty())
        return false;
    // The entry leaves the log first, and the store is then changed directly without record, so an
    // undo is not itself logged. The local entry keeps the row alive until the function returns.
    ChangeEntry entry = std::move(fStore->log.back());
    fStore->log.pop_back();
    fStore->beginChange();
    switch (entry.kind) {
    case ChangeEntry::Inserted:
        fStore->remove(entry.row.get());
        break;
    case ChangeEntry::Modified:
        fStore->modify(entry.row.get(), std::move(entry.before));
        break;
    case ChangeEntry::Deleted:
        // The same object returns with its old id and natural, which decide its slot in byId and
        // its place in the stored order.
        fStore->add(entry.row);
        break;
    }
    // A removed row cannot be followed, nor can one that the range or filter hides; the cursor
    // then keeps the row saved by beginChange.
    if (followChange && entry.kind != ChangeEntry::Inserted && positionOf(entry.row.get()) >= 0)
        fSaved = entry.row.get();
    fStore->endChange(nullptr);
    return true;
}

void TClientDataSet::CancelUpdates()
{
    CheckActive();
    DisableControls();
    // Goes from the newest change to the oldest, so each step meets the state in which it was
    // logged: a row inserted and then edited first gets its old values back and is then removed.
    while (UndoLastChange(false)) {
    }
    EnableControls();
}

void TClientDataSet::CloneCursor(TClientDataSet *source, bool reset, bool keepSettings)
{
    if (!source || !source->Active())
        raise(QStringLiteral("%1: il dataset da clonare non è aperto").arg(Name));
    source->CheckBrowseMode();
    Close();
    // A reset drops this cursor's own index and filter and takes precedence over keepSettings.
    // Without either flag the source's settings are copied; with keepSettings alone this cursor's
    // own stay.
    if (reset) {
        fIndexName.clear();
        fIndexFieldNames.clear();
        SetFiltered(false);
        SetFilter(QString());
    } else if (!keepSettings) {
        IndexDefs = source->IndexDefs;
        fIndexName = source->fIndexName;
        fIndexFieldNames = source->fIndexFieldNames;
        SetFilterOptions(source->FilterOptions());
        SetFilter(source->Filter());
        SetFiltered(source->Filtered());
    }
    attach(source->fStore);
    Open();
    // The range is copied after Open, when the key and the sorted list that computeRange searches
    // exist.
    if (!reset && !keepSettings && source->fRangeActive) {
        fRangeStart = source->fRangeStart;
        fRangeEnd = source->fRangeEnd;
        fRangeStartParts = source->fRangeStartParts;
        fRangeEndParts = source->fRangeEndParts;
        fRangeActive = true;
        computeRange();
        rebuildVisible();
    }
    // Both cursors point at the same row objects, so the source's row can be looked up directly in
    // this cursor's order.
    followRow(source->currentRow());
}

qint64 TClientDataSet::NextAutoIncValue() const
{
    return fStore ? fStore->nextAutoInc : 1;
}

void TClientDataSet::RaiseNextAutoIncValue(qint64 value)
{
    // The counter can only go up, so a lower value cannot bring back numbers already given out.
    if (fStore)
        fStore->nextAutoInc = std::max<int64_t>(fStore->nextAutoInc, value);
}

// Keys and ranges

void TClientDataSet::beginKeyEdit(KeyTarget target, bool clear)
{
    CheckActive();
    if (fKey.empty())
        raise(QStringLiteral("%1: nessun indice attivo").arg(Name));
    // Saves the bound being edited while the state is still dsSetKey, so calling SetRangeEnd
    // straight after SetRangeStart keeps the start values.
    storeKeyBuffer();
    CheckBrowseMode();
    fKeyTarget = target;
    std::vector<FieldValue> &buffer = EditBuffer();
    const std::vector<FieldValue> &from =
        target == KeyTarget::RangeStart ? fPendingStart : fPendingEnd;
    // A bound whose size does not match the field count, such as one never set, starts blank too.
    if (clear || target == KeyTarget::Key || from.size() != size_t(DataFieldCount()))
        buffer.assign(size_t(DataFieldCount()), FieldValue());
    else
        buffer = from;
    SetState(dsSetKey);
}

void TClientDataSet::storeKeyBuffer()
{
    if (State() != dsSetKey)
        return;
    if (fKeyTarget == KeyTarget::RangeStart)
        fPendingStart = EditBuffer();
    else if (fKeyTarget == KeyTarget::RangeEnd)
        fPendingEnd = EditBuffer();
}

// Counts up to the last index field that has a value. For fields A, B and C, giving only A yields
// 1; giving A and C yields 3, and the null B then takes part in the comparison.
size_t TClientDataSet::keyPartsGiven(const std::vector<FieldValue> &key) const
{
    size_t parts = 0;
    for (size_t p = 0; p < fKey.size(); ++p)
        if (size_t(fKey[p].storage) < key.size() && !key[size_t(fKey[p].storage)].null)
            parts = p + 1;
    return parts;
}

void TClientDataSet::SetRangeStart()
{
    beginKeyEdit(KeyTarget::RangeStart, true);
}
void TClientDataSet::SetRangeEnd()
{
    beginKeyEdit(KeyTarget::RangeEnd, true);
}
void TClientDataSet::EditRangeStart()
{
    beginKeyEdit(KeyTarget::RangeStart, false);
}
void TClientDataSet::EditRangeEnd()
{
    beginKeyEdit(KeyTarget::RangeEnd, false);
}

void TClientDataSet::ApplyRange()
{
    CheckActive();
    // Has to come before CheckBrowseMode, because the buffer is saved only while the state is
    // dsSetKey.
    storeKeyBuffer();
    CheckBrowseMode();
    const size_t n = size_t(DataFieldCount());
    // A bound never entered becomes a blank key with 0 parts, which leaves that side of the range
    // open.
    fRangeStart = fPendingStart.size() == n ? fPendingStart : std::vector<FieldValue>(n);
    fRangeEnd = fPendingEnd.size() == n ? fPendingEnd : std::vector<FieldValue>(n);
    fRangeStartParts = keyPartsGiven(fRangeStart);
    fRangeEndParts = keyPartsGiven(fRangeEnd);
    fRangeActive = true;
    computeRange();
    rebuildVisible();
    Resync(0);
}

void TClientDataSet::CancelRange()
{
    CheckActive();
    CheckBrowseMode();
    if (!fRangeActive)
        return;
    // Removing the range shifts positions, so the row is remembered and found again. The pending
    // bounds stay for a later EditRangeStart or EditRangeEnd.
    ClientRow *current = currentRow();
    fRangeActive = false;
    computeRange();
    rebuildVisible();
    followRow(current);
}

// Values follow the order of the index fields but are stored by field place: for an index on
// fields 3 and 0, the values 7 and "x" go to key[3] and key[0]. Fewer values than index fields are
// allowed, more raise an error.
std::vector<FieldValue> TClientDataSet::keyFromValues(const QVariantList &values) const
{
    if (fKey.empty())
        raise(QStringLiteral("%1: nessun indice attivo").arg(Name));
    if (size_t(values.size()) > fKey.size())
        raise(QStringLiteral("%1: troppi valori per i campi dell'indice").arg(Name));
    std::vector<FieldValue> key(static_cast<size_t>(DataFieldCount()));
    for (qsizetype k = 0; k < values.size(); ++k) {
        const KeyPart &part = fKey[size_t(k)];
        key[size_t(part.storage)] = data::valueFromVariant(values[k], part.type, kDecimalScale,
                                                           fStore->defs[size_t(part.storage)].Name);
    }
    return key;
}

void TClientDataSet::SetRange(const QVariantList &startValues, const QVariantList &endValues)
{
    CheckActive();
    CheckBrowseMode();
    fRangeStart = keyFromValues(startValues);
    fRangeEnd = keyFromValues(endValues);
    // Kept as pending too, so EditRangeStart and EditRangeEnd can continue from these values.
    fPendingStart = fRangeStart;
    fPendingEnd = fRangeEnd;
    // The number of values passed is used as it is, so a null at the end counts as a part, whereas
    // ApplyRange leaves it out.
    fRangeStartParts = size_t(startValues.size());
    fRangeEndParts = size_t(endValues.size());
    fRangeActive = true;
    computeRange();
    rebuildVisible();
    Resync(0);
}

// Finds the first shown row that does not come before the key. For 10, 20, 30 and a key of 25 that
// is position 2, or -1 when an exact match is asked for. A key of 35 runs past the end, so the
// nearest is the last row, also 2. With no rows the result is -1.
int TClientDataSet::searchKey(const std::vector<FieldValue> &key, size_t parts, bool exact) const
{
    int lo = 0, hi = count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (compareKey(rowAt(mid), key, parts) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (exact)
        return lo < count() && compareKey(rowAt(lo), key, parts) == 0 ? lo : -1;
    return std::min(lo, count() - 1);
}

void TClientDataSet::SetKey()
{
    beginKeyEdit(KeyTarget::Key, true);
}
void TClientDataSet::EditKey()
{
    beginKeyEdit(KeyTarget::Key, false);
}

bool TClientDataSet::GotoKey()
{
    CheckActive();
    // A copy, because Post ends the key entry and the values are needed for the search after it.
    const std::vector<FieldValue> key = EditBuffer();
    if (State() == dsSetKey)
        Post();
    if (key.size() != size_t(DataFieldCount()))
        return false;
    const int pos = searchKey(key, keyPartsGiven(key), true);
    if (pos < 0)
        return false;
    // Record numbers start at 1, positions at 0.
    SetRecNo(pos + 1);
    return true;
}

void TClientDataSet::GotoNearest()
{
    CheckActive();
    const std::vector<FieldValue> key = EditBuffer();
    if (State() == dsSetKey)
        Post();
    // The check on count() matters because the search gives -1 when no rows are shown.
    if (key.size() == size_t(DataFieldCount()) && count() > 0)
        SetRecNo(searchKey(key, keyPartsGiven(key), false) + 1);
}

// Fewer values than index fields may be given; the first shown row that agrees on those leading
// fields is then the match. If none does, the cursor stays on its record.
bool TClientDataSet::FindKey(const QVariantList &keyValues)
{
    CheckBrowseMode();
    const int pos = searchKey(keyFromValues(keyValues), size_t(keyValues.size()), true);
    if (pos < 0)
        return false;
    SetRecNo(pos + 1);
    return true;
}

void TClientDataSet::FindNearest(const QVariantList &keyValues)
{
    CheckBrowseMode();
    // Built even when no rows are shown, so a missing index or too many values still raises an
    // error.
    const std::vector<FieldValue> key = keyFromValues(keyValues);
    if (count() > 0)
        SetRecNo(searchKey(key, size_t(keyValues.size()), false) + 1);
}
