// The filter optimizer: for every node of a prepared tree, whether an index
// serves it, how many records it gives and what producing them costs; AND
// chains reordered so that the cheapest condition runs first.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/expressions/expression_evaluator.h"
#include "tables/cursor/filter_keys.h"

#include <cmath>

namespace storage
{

using cursor::olFull;
using cursor::olNone;
using cursor::olPartial;
using cursor::TExpOperator;
using cursor::TExpToken;
using cursor::TOptimizeLevel;

namespace
{

// One indexed side is enough for an AND, because the other can be tested on the records it finds.
// Full with none therefore gives partial.
TOptimizeLevel AndLevels(TOptimizeLevel Left, TOptimizeLevel Right)
{
    if (Left == olNone && Right == olNone)
        return olNone;
    if (Left == olFull && Right == olFull)
        return olFull;
    return olPartial;
}

// An OR needs an index on both sides: a record that passes only the side without one would be
// missed. Full with none gives none here, where AndLevels gives partial.
TOptimizeLevel OrLevels(TOptimizeLevel Left, TOptimizeLevel Right)
{
    if (Left == olFull && Right == olFull)
        return olFull;
    if (Left != olNone && Right != olNone)
        return olPartial;
    return olNone;
}

// For keys that run from high to low: values above 10 then lie before the key of 10, so eoGT
// becomes eoLT. Equality and inequality do not depend on direction.
TExpOperator Mirrored(TExpOperator Operator)
{
    switch (Operator) {
    case cursor::eoGT:
        return cursor::eoLT;
    case cursor::eoLT:
        return cursor::eoGT;
    case cursor::eoGE:
        return cursor::eoLE;
    case cursor::eoLE:
        return cursor::eoGE;
    default:
        return Operator;
    }
}

bool IsConstant(const TExpToken *Token)
{
    return Token && Token->TokenType == cursor::etCONST;
}

// The field a node tests: a field, or UPPER or LOWER of one when the node
// compares without regard to case.
const TExpToken *TestedField(const TExpToken *Token, bool CaseInsensitive)
{
    if (!Token)
        return nullptr;
    if (Token->TokenType == cursor::etFIELD)
        return Token;
    if (CaseInsensitive && Token->IsCaseFunctionOfField())
        return Token->GetArgumentExpToken(0);
    return nullptr;
}

// True when Right is the one to run first.
bool RightFirst(const TExpToken &Left, const TExpToken &Right, bool UseCosts)
{
    // A cheaper Right without an index never passes a Left that has one. Demotion in
    // GetExpressionOptimizeLevel can produce that case: with 20-byte uncompressed keys, 25-byte
    // records and 10 matches, the index side costs 200 + 80 = 280 and the demoted side 250.
    if (UseCosts && Left.OptimizeCost != Right.OptimizeCost)
        return Right.OptimizeCost < Left.OptimizeCost &&
               (Right.OptimizeLevel != olNone || Left.OptimizeLevel == olNone);
    return (Left.OptimizeLevel == olNone && Right.OptimizeLevel != olNone) ||
           (Left.OptimizeLevel == olPartial && Right.OptimizeLevel == olFull);
}

} // namespace

// Makes an index whose first key field is FieldNum the current one, so the caller has to save and
// restore the position. When none fits, the current index stays. AnyIndex drops the demand that a
// string key handle case as the comparison does.
bool TDataCursor::ChangeToIndexForFields(int FieldNum, bool IsCaseInsensitive, bool AnyIndex)
{
    int Best = -1;
    uint16_t BestSize = 0;
    for (int Pos = 0; Pos <= IndexCount(); ++Pos) {
        const TIndexDefinition &Definition = FDataTable->GetIndexDefinition(Pos);
        if (Definition.KeyFieldCount == 0 || Definition.KeyFields[0] != FieldNum)
            continue;
        const TFieldDefinition *Field = FDataTable->GetFieldDefinitionByPos(FieldNum);
        const bool CaseMatters = Field && Field->DataType == ftString;
        if (!AnyIndex && CaseMatters && Definition.KeyCaseInsensitive != IsCaseInsensitive)
            continue;
        // The smallest key wins, since index costs are counted in key bytes; among equal sizes the
        // lowest position stays.
        if (Best < 0 || Definition.KeySize < BestSize) {
            Best = Pos;
            BestSize = Definition.KeySize;
        }
    }
    if (Best < 0)
        return false;
    SwitchIndex(static_cast<uint8_t>(Best));
    return true;
}

int32_t TDataCursor::CountKeysInRange(const uint8_t *BeginKey, const uint8_t *EndKey)
{
    if (CompareKeys(EndKey, BeginKey, FKeySize) < 0)
        return 0;
    // Two descents give the positions of the first key not below the begin
    // and of the last key not above the end, from the lower-key counts.
    int32_t First = 0, Last = 0;
    WithRestarts([&] {
        TPage *Leaf = nullptr;
        int Entry = 0;
        if (!Descend(TDescentRule::LowerBound, BeginKey, Leaf, Entry, First))
            return false;
        PutPage(Leaf);
        if (!Leaf)
            First = Last = 0;
        else if (!Descend(TDescentRule::UpperBound, EndKey, Leaf, Entry, Last))
            return false;
        PutPage(Leaf);
        return true;
    });
    // Both ends count, hence the 1: positions 5 to 9 hold 5 keys. When no key lies in the range,
    // the lower bound lands just after the upper one, say 8 and 7, which gives 0.
    return std::max(0, Last - First + 1);
}

// Estimates a comparison's records as a key range of the current index, which must already have
// been chosen for this field. A condition that cannot be built, or that holds for no record,
// counts 0.
int32_t TDataCursor::GetOptimizationCount(TExpOperator Operator, const TExpToken &FieldToken,
                                          int32_t PartialLength, const TExpToken *ConstantToken)
{
    TKeyCondition Condition;
    if (!BuildKeyCondition(Operator, FieldToken.FieldNumber, PartialLength, ConstantToken,
                           Condition) ||
        Condition.None)
        return 0;
    const int32_t Records = FDataTable->RecordCount();
    if (Condition.All)
        return Records;
    // The two keys differ only behind the first Length bytes, so they enclose the keys that start
    // with the constant's bytes, whatever the later key fields hold.
    TKeyBuffer Begin = Condition.Key, End = Condition.Key;
    FillKey(Begin.data(), Condition.Length, false);
    FillKey(End.data(), Condition.Length, true);
    // The ends of the index; NonNull: the first or last key with a value in
    // its first field.
    const auto Extreme = [&](TKeyBuffer &Key, bool Highest, bool NonNull) {
        Key.fill(0);
        Key[0] = NonNull ? 1 : 0;
        FillKey(Key.data(), NonNull ? 1 : 0, Highest);
    };
    TExpOperator InIndexOrder = Condition.Operator;
    // Nulls sort lowest, so at or below null means null itself. This has to precede the mirroring,
    // while the operator still refers to value order.
    if (Condition.NullConstant && InIndexOrder == cursor::eoLE)
        InIndexOrder = cursor::eoEQ;
    // Nulls lie below every value; a non-null constant on a field that is
    // no text leaves them out of the ranges below it.
    const bool NullsOut = !Condition.StringField && !Condition.NullConstant;
    if (Condition.Descending)
        InIndexOrder = Mirrored(InIndexOrder);
    switch (InIndexOrder) {
    case cursor::eoEQ:
        return CountKeysInRange(Begin.data(), End.data());
    case cursor::eoNE: {
        TKeyBuffer Low = Condition.Key, High = Condition.Key;
        FillKey(Low.data(), Condition.Length, false);
        FillKey(High.data(), Condition.Length, true);
        return std::max(0, Records - CountKeysInRange(Low.data(), High.data()));
    }
    case cursor::eoGE:
    case cursor::eoGT:
        // Greater-than starts behind the keys equal to the constant, so it takes over the high
        // fill before Extreme overwrites End. On a descending index nulls come last: a test for
        // values below 10, mirrored to eoGT, must end at the last key with a value.
        Begin = InIndexOrder == cursor::eoGT ? End : Begin;
        Extreme(End, true, NullsOut && Condition.Descending);
        return CountKeysInRange(Begin.data(), End.data());
    default:
        End = InIndexOrder == cursor::eoLT ? Begin : End;
        Extreme(Begin, false, NullsOut && !Condition.Descending);
        return CountKeysInRange(Begin.data(), End.data());
    }
}

// Stores level, count and cost in the token and, through recursion, in the operands of AND, OR and
// unary nodes, for RewriteExpression to use. The current index changes on the way and is put back
// at the end, also after an exception.
TOptimizeLevel TDataCursor::GetExpressionOptimizeLevel(TExpToken &Token, bool CalculateCosts)
{
    const int32_t Records = std::max(0, FDataTable->PhysicalRecordsUsed());
    const int64_t RecordSize = FRecordSize;
    // The starting point is a scan: 1000 records of 50 bytes cost 50000. A branch below that finds
    // no index just breaks and leaves these figures standing.
    Token.OptimizeLevel = olNone;
    Token.OptimizeCount = Records;
    Token.OptimizeCost = RecordSize * Records;
    // A node without a field needs no index to count as full, so it does not lower an AND beside
    // it to partial.
    if (!cursor::ExpressionReferencesField(&Token)) {
        Token.OptimizeLevel = olFull;
        return olFull;
    }
    const TSavedIndex Saved = SaveIndex();
    // Counts and costs of a node that an index serves.
    const auto Indexed = [&](TOptimizeLevel Level, int32_t Count, bool ReadsRecords) {
        if (!CalculateCosts || FNoKeyStatistics)
            Count = 0;
        // Key size and compression are those of the current index, so the switch must come before
        // this runs. 100 uncompressed keys of 20 bytes cost 2000 + 800 = 2800, compressed ones
        // 2600; reading their 50-byte records adds 5000.
        const int64_t Keys = static_cast<int64_t>(FKeySize) * Count;
        const double Overhead = FKeyCompressionType == 0 ? 0.4 : 0.3;
        Token.OptimizeLevel = Level;
        Token.OptimizeCount = Count;
        Token.OptimizeCost = Keys + static_cast<int64_t>(std::trunc(Keys * Overhead)) +
                             (ReadsRecords ? RecordSize * Count : 0);
    };
    try {
        switch (Token.TokenType) {
        case cursor::etUNARY: {
            TExpToken &Operand = *Token.LeftExpToken();
            const TOptimizeLevel Level = GetExpressionOptimizeLevel(Operand, CalculateCosts);
            if (Token.TokenOperator == cursor::eoNOT) {
                if (Level != olNone) {
                    // An operand's index never makes a NOT full, and reading the operand's records
                    // is added: cost 280 with 10 records of 100 bytes becomes 1280.
                    Token.OptimizeLevel = olPartial;
                    Token.OptimizeCount = Operand.OptimizeCount;
                    Token.OptimizeCost = Operand.OptimizeCost + RecordSize * Operand.OptimizeCount;
                }
            } else {
                Token.OptimizeLevel = Level;
                Token.OptimizeCount = Operand.OptimizeCount;
                Token.OptimizeCost = Operand.OptimizeCost;
            }
            break;
        }
        case cursor::etBINARY:
        case cursor::etCOMPARE: {
            TExpToken &Left = *Token.LeftExpToken();
            TExpToken &Right = *Token.RightExpToken();
            if (Token.TokenOperator == cursor::eoAND || Token.TokenOperator == cursor::eoOR) {
                GetExpressionOptimizeLevel(Left, CalculateCosts);
                GetExpressionOptimizeLevel(Right, CalculateCosts);
                if (Token.TokenOperator == cursor::eoOR) {
                    Token.OptimizeLevel = OrLevels(Left.OptimizeLevel, Right.OptimizeLevel);
                    if (Token.OptimizeLevel != olNone) {
                        // A record that passes both sides is counted twice: 30 and 20 give 50,
                        // even where the sets overlap.
                        Token.OptimizeCount = Left.OptimizeCount + Right.OptimizeCount;
                        Token.OptimizeCost = Left.OptimizeCost + Right.OptimizeCost;
                    }
                    break;
                }
                Token.OptimizeCount = std::min(Left.OptimizeCount, Right.OptimizeCount);
                Token.OptimizeCost = Left.OptimizeCost + Right.OptimizeCost;
                if (CalculateCosts) {
                    // Reading the few records of the cheaper side beats the
                    // index of the other: that side is tested on them.
                    const auto Demote = [&](TExpToken &Cheap, TExpToken &Other) {
                        // For example, 10 records of 100 bytes cost 1000 to read. If the other
                        // side's index costs 2800, that side becomes olNone with count 10 and cost
                        // 1000.
                        if (Cheap.OptimizeLevel == olNone || Other.OptimizeLevel == olNone ||
                            RecordSize * Cheap.OptimizeCount >= Other.OptimizeCost)
                            return;
                        Other.OptimizeLevel = olNone;
                        Other.OptimizeCount = Cheap.OptimizeCount;
                        Other.OptimizeCost = RecordSize * Cheap.OptimizeCount;
                    };
                    if (Left.OptimizeCost < Right.OptimizeCost)
                        Demote(Left, Right);
                    else if (Right.OptimizeCost < Left.OptimizeCost)
                        Demote(Right, Left);
                    // Two comparisons without an index carry the same scan cost, and one pass over
                    // the records can test both, so equal costs count once.
                    if (Left.OptimizeCost == Right.OptimizeCost)
                        Token.OptimizeCost = Left.OptimizeCost;
                    else
                        Token.OptimizeCost = Left.OptimizeCost + Right.OptimizeCost;
                }
                // This has to follow the demotion, which can turn a full side into none and
                // thereby the AND from full into partial.
                Token.OptimizeLevel = AndLevels(Left.OptimizeLevel, Right.OptimizeLevel);
                break;
            }
            // The range test relies on the comparison operators lying between eoEQ and eoLE in the
            // enum. A constant on the left is not looked for, so such a node stays a scan.
            if (Token.TokenOperator < cursor::eoEQ || Token.TokenOperator > cursor::eoLE ||
                !IsConstant(&Right))
                break;
            if (Left.IsTextSearchFunction()) {
                // TEXTSEARCH(...) = TRUE on a text-indexed field, searched
                // for constant words, comes from the text index.
                const TExpToken *Words = Left.GetArgumentExpToken(0);
                const TExpToken *Field = Left.GetArgumentExpToken(1);
                if (Token.TokenOperator != cursor::eoEQ || Right.IsNull || Right.AsInt16() == 0 ||
                    !IsConstant(Words) || !Field || Field->TokenType != cursor::etFIELD ||
                    !IsTextIndexField(Field->FieldNumber))
                    break;
                // The count below switches and restores the index by itself; this switch gives
                // Indexed the key size of the text index.
                SwitchIndex(TextIndexSlot);
                const int32_t Count =
                    CalculateCosts && !FNoKeyStatistics
                        ? GetTextSearchOptimizationCount(Field->FieldNumber, Field->FieldName,
                                                         Words->AsString())
                        : 0;
                Indexed(olFull, Count, false);
                break;
            }
            const bool Compare = Token.TokenType == cursor::etCOMPARE;
            const TExpToken *Field = TestedField(&Left, Token.CaseInsensitive);
            if (!Field || !ChangeToIndexForFields(Field->FieldNumber, Token.CaseInsensitive, false))
                break;
            const int32_t Partial = Compare ? Token.PartialLength : 0;
            const bool PartialNotEqual = Token.TokenOperator == cursor::eoNE && Partial > 0;
            Indexed(PartialNotEqual ? olPartial : olFull,
                    CalculateCosts
                        ? GetOptimizationCount(Token.TokenOperator, *Field, Partial, &Right)
                        : 0,
                    PartialNotEqual);
            break;
        }
        case cursor::etEXTBINARY: {
            const bool List =
                Token.TokenOperator == cursor::eoIN || Token.TokenOperator == cursor::eoNOTIN;
            const bool Between = Token.TokenOperator == cursor::eoBETWEEN ||
                                 Token.TokenOperator == cursor::eoNOTBETWEEN;
            if (!List && !Between)
                break;
            const TExpToken *Field =
                TestedField(Token.GetArgumentExpToken(0), Token.CaseInsensitive);
            // Argument 0 is the tested field; behind it must stand at least one list item, or both
            // limits of a BETWEEN, all constants.
            bool Constants = Field != nullptr && Token.ArgumentCount() >= (List ? 2 : 3);
            for (int32_t i = 1; i < Token.ArgumentCount() && Constants; ++i)
                Constants = IsConstant(Token.GetArgumentExpToken(i));
            if (!Constants ||
                !ChangeToIndexForFields(Field->FieldNumber, Token.CaseInsensitive, false))
                break;
            int32_t Count = 0;
            if (CalculateCosts && List) {
                const TExpOperator Item =
                    Token.TokenOperator == cursor::eoIN ? cursor::eoEQ : cursor::eoNE;
                for (int32_t i = 1; i < Token.ArgumentCount(); ++i)
                    Count += GetOptimizationCount(Item, *Field, 0, Token.GetArgumentExpToken(i));
            } else if (CalculateCosts) {
                // Each limit is counted as an open range and the smaller count is taken. For
                // values 1 to 1000, BETWEEN 100 AND 200 compares 901 with 200 and yields 200, an
                // upper limit for the 101 that pass.
                Count = std::min(
                    GetOptimizationCount(cursor::eoGE, *Field, 0, Token.GetArgumentExpToken(1)),
                    GetOptimizationCount(cursor::eoLE, *Field, 0, Token.GetArgumentExpToken(2)));
            }
            Indexed(olFull, Count, false);
            break;
        }
        default:
            break;
        }
    } catch (...) {
        RestoreIndex(Saved);
        throw;
    }
    RestoreIndex(Saved);
    return Token.OptimizeLevel;
}

// Orders the sides of AND nodes, inner ones first, by the figures GetExpressionOptimizeLevel left
// in the tokens, so that has to run before. Any other operator ends the descent: an AND below an
// OR keeps its order. Sides trade places only within one node, so c can move before (a AND b) but
// not between them.
bool TDataCursor::RewriteExpression(TExpToken &Token, bool UseCosts)
{
    if (Token.TokenType != cursor::etBINARY || Token.TokenOperator != cursor::eoAND)
        return false;
    bool Changed = RewriteExpression(*Token.LeftExpToken(), UseCosts);
    // The call stands before Changed because the other order would skip the right side once the
    // left had changed.
    Changed = RewriteExpression(*Token.RightExpToken(), UseCosts) || Changed;
    if (RightFirst(*Token.LeftExpToken(), *Token.RightExpToken(), UseCosts)) {
        cursor::TExpTokenPtr Left = Token.TakeLeftExpToken();
        Token.SetLeftExpToken(Token.TakeRightExpToken());
        Token.SetRightExpToken(std::move(Left));
        Changed = true;
    }
    return Changed;
}

} // namespace storage
