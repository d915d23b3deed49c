#pragma once
// What the filter bitmaps and the optimizer share inside the cursor: the
// record sets of nodes, key conditions on an index's first field, the saved
// index position and the walk over an index's keys.

#include "tables/cursor/data_cursor.h"

namespace storage
{

using cursor::TExpOperator;

// Records still in question, or the records a node passes. MayHoldDeleted:
// the bits were set wholesale, without looking at the records.
struct TDataCursor::TFilterSet {
    TDataBitmap Bits;
    bool MayHoldDeleted = false;
};

// A comparison of the first key field of the current index with a
// constant's key, over Length bytes, in the order of the values.
struct TDataCursor::TKeyCondition {
    TExpOperator Operator = cursor::eoEQ;
    TKeyBuffer Key{};
    int Length = 0;
    bool NullConstant = false;
    bool StringField = false;
    bool Descending = false;
    // Holds for no record, or for every record.
    bool None = false;
    bool All = false;
};

struct TDataCursor::TSavedIndex {
    uint8_t IndexPos = 0;
    std::unique_ptr<TPage> Page;
    int KeyCounter = 0;
    int32_t Sequence = 0;
    int32_t RecordNumber = 0;
    int32_t BeginSequence = 0;
    int32_t EndSequence = 0;
    bool BOF = false;
    bool EOF_ = false;
    bool FiltersInEffect = false;
};

template <class TVisit> void TDataCursor::WalkKeys(const uint8_t *Start, TVisit Visit)
{
    WithRestarts([&] {
        TPage *Leaf = nullptr;
        int Entry = 0;
        int32_t Sequence = 1;
        if (!Descend(Start ? TDescentRule::LowerBound : TDescentRule::First, Start, Leaf, Entry,
                     Sequence))
            return false;
        if (!Leaf)
            return true;
        bool Failed = false;
        if (!SettleEntry(Leaf, Entry, Sequence, Failed)) {
            PutPage(Leaf);
            return !Failed;
        }
        for (;;) {
            if (!Visit(Leaf->GetKey(Entry), Leaf->GetRecordNumber(Entry)))
                break;
            if (!StepNext(Leaf, Entry, Failed))
                break;
        }
        PutPage(Leaf);
        return !Failed;
    });
}

} // namespace storage
