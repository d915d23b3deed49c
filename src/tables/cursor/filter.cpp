/*
 * Decides whether a record passes a callback or an expression tree, and keeps the answer as one
 * bit per record number. TDataCursor::UpdateFilterBitmap fills the whole bitmap, while
 * VerifyRecord and DeleteRecord change single bits. Without a callback, Passes needs a non-null
 * tree.
 */
#include "tables/cursor/filter.h"

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/expressions/expression_evaluator.h"

namespace storage
{

TFilter::TFilter(TDataCursor &Cursor, void *ClientData, const std::string &FilterExpr,
                 cursor::TExpToken *Tokens, bool FreeTokens, bool CalculateCosts, bool UseExisting,
                 pFilterFunction Callback)
    : DataCursor(Cursor), FreeFilterTokens(FreeTokens), FilterExpr(FilterExpr),
      FilterTokens(Callback ? nullptr : Tokens), ClientData(ClientData), CallbackFunction(Callback),
      IsCallbackFilter(Callback != nullptr), UseExistingBitmaps(UseExisting),
      Costs(Callback ? false : CalculateCosts)
{
    // A callback filter has null FilterTokens here, so Tokens stays with the caller even when
    // FreeTokens is true.
    if (FilterTokens && FreeTokens)
        FOwnedTokens.reset(FilterTokens);
}

TFilter::~TFilter() = default;

void TFilter::SetOptimizeLevel()
{
    if (IsCallbackFilter || !FilterTokens) {
        OptimizeLevel = cursor::olNone;
        return;
    }
    OptimizeLevel = DataCursor.GetExpressionOptimizeLevel(*FilterTokens, Costs);
    Rewritten = DataCursor.RewriteExpression(*FilterTokens, Costs);
    // The first level described the tree before its rewrite.
    if (Rewritten)
        OptimizeLevel = DataCursor.GetExpressionOptimizeLevel(*FilterTokens, Costs);
}

bool TFilter::Passes(int32_t RecordNumber, const uint8_t *RecordBuffer)
{
    if (IsCallbackFilter)
        return CallbackFunction(ClientData, DataCursor, DataCursor.RecordSize(), RecordNumber,
                                RecordBuffer);
    return DataCursor.EvaluateFilterNode(*FilterTokens, RecordBuffer);
}

bool TFilter::VerifyRecord(int32_t RecordNumber, const uint8_t *RecordBuffer)
{
    // With 8 bits and record 10, the bitmap grows to 10 so that the bit exists.
    if (FilterBitmap.BitCount() < RecordNumber)
        FilterBitmap.SetBitCount(RecordNumber);
    const bool Result = Passes(RecordNumber, RecordBuffer);
    if (Result)
        FilterBitmap.SetBit(RecordNumber);
    else
        FilterBitmap.ClearBit(RecordNumber);
    return Result;
}

void TFilter::DeleteRecord(int32_t RecordNumber)
{
    // Numbers start at 1; one beyond the bitmap has no bit to clear.
    if (RecordNumber >= 1 && RecordNumber <= FilterBitmap.BitCount())
        FilterBitmap.ClearBit(RecordNumber);
}

} // namespace storage
