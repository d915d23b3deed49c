#pragma once
// A LIKE or NOT LIKE of a text field against a constant pattern, tested on
// a record's own bytes. It is the commonest filter no index serves, and a
// scan tests it on every record: the evaluator would copy the value into
// the tree and walk the tree each time, and work the pattern out again.

#include "tables/cursor/expressions/exp_token.h"
#include "tables/storage/values/string_utils.h"

#include <cstdint>
#include <optional>

namespace storage
{

class TDataCursor;

class TFieldLikeTest
{
public:
    // The test for Node, when it is such a LIKE.
    static std::optional<TFieldLikeTest> For(const cursor::TExpToken &Node,
                                             const TDataCursor &Cursor);
    // What the evaluator gives for the record: a null value is not LIKE
    // any pattern.
    bool Passes(const uint8_t *Record) const;

private:
    TFieldLikeTest(TLikePattern Pattern, uint16_t Offset, uint16_t Size, bool Negated)
        : FPattern(std::move(Pattern)), FOffset(Offset), FSize(Size), FNegated(Negated)
    {
    }

    TLikePattern FPattern;
    // The field's null flag, its value after it, Size bytes.
    uint16_t FOffset;
    uint16_t FSize;
    bool FNegated;
};

} // namespace storage
