#pragma once
// A filter of a table cursor: an expression of the filter language or a
// callback of the caller, with the bitmap of the records it passes. The
// cursor computes the bitmap when the filter is activated and keeps it
// current bit by bit after each write.

#include <cstdint>
#include <memory>
#include <string>

#include "tables/cursor/expressions/exp_token.h"
#include "tables/storage/bitmaps.h"
#include "tables/storage/handle_tables.h"

namespace storage
{

class TDataCursor;

// True when the record passes.
using pFilterFunction = bool (*)(void *ClientData, TDataCursor &Cursor, int32_t RecordSize,
                                 int32_t RecordNumber, const uint8_t *RecordBuffer);

class TFilter : public THandleObject
{
public:
    // Tokens is taken over when FreeTokens; a callback filter keeps none.
    TFilter(TDataCursor &Cursor, void *ClientData, const std::string &FilterExpr,
            cursor::TExpToken *Tokens, bool FreeTokens, bool CalculateCosts, bool UseExisting,
            pFilterFunction Callback);
    ~TFilter() override;
    TFilter(const TFilter &) = delete;
    TFilter &operator=(const TFilter &) = delete;

    // The optimizer's level of the tree, after the AND chains were
    // reordered.
    void SetOptimizeLevel();
    // Whether one record passes: the callback, or the tree evaluated on the
    // record.
    bool Passes(int32_t RecordNumber, const uint8_t *RecordBuffer);
    // The record's bit, from its buffer; whether it passes.
    bool VerifyRecord(int32_t RecordNumber, const uint8_t *RecordBuffer);
    void DeleteRecord(int32_t RecordNumber);

    TDataCursor &DataCursor;
    bool FreeFilterTokens;
    std::string FilterExpr;
    cursor::TExpToken *FilterTokens;
    void *ClientData;
    pFilterFunction CallbackFunction;
    TDataBitmap FilterBitmap;
    bool IsActive = false;
    bool IsCallbackFilter;
    cursor::TOptimizeLevel OptimizeLevel = cursor::olNone;
    bool UseExistingBitmaps;
    bool Rewritten = false;
    bool Costs;

private:
    std::unique_ptr<cursor::TExpToken> FOwnedTokens;
};

} // namespace storage
