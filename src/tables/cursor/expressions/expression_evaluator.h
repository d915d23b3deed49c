#pragma once
// Evaluation of a verified expression tree for one record: every node
// computes its value into its own buffer, operators by the types of their
// operands, with the language's NULL rules. Integer arithmetic wraps; a
// division or MOD by zero is NULL; a floating-point fault raises
// EFloatingPointError; a string result too large to hold raises 11016.

#include <cstdint>
#include <string>

#include "base/database_error.h"
#include "tables/cursor/expressions/exp_token.h"

namespace cursor
{

// Fills the field node's value, size and IsNull from the record.
using pEvaluateFieldCallback = void (*)(void *ClientData, void *RecordData, TExpToken &FieldToken);
// TEXTSEARCH (Occurs false: 1 or 0) and TEXTOCCURS (the count) of the search
// words in the field's value, asked of the field's data source.
using pTextSearchCallback = int32_t (*)(void *DataSource, bool Occurs, const TExpToken &Field,
                                        const std::string &Words);

class EFloatingPointError : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

// The longest value a node computes; longer results raise 11016.
constexpr int64_t MaxComputedValueSize = 64 * 1024 * 1024;

struct TEvaluationContext {
    void *RecordBuffer = nullptr;
    void *DataSource = nullptr;
    pEvaluateFieldCallback FieldCallback = nullptr;
    int32_t LocaleID = 0;
    pTextSearchCallback TextSearch = nullptr;
};

void EvaluateExpression(TExpToken &Token, void *RecordBuffer, void *DataSource,
                        pEvaluateFieldCallback FieldCallback, int32_t LocaleID,
                        pTextSearchCallback TextSearch = nullptr);
void EvaluateToken(TExpToken &Token, const TEvaluationContext &Context);

void ApplyUnaryOperator(TExpOperator Operator, const TExpToken &Operand, TExpToken &Result);
void ApplyBinaryOperator(TExpOperator Operator, const TExpToken &Left, const TExpToken &Right,
                         int32_t LocaleID, TExpToken &Result);
void CompareStringOperands(TExpToken &Node, int32_t LocaleID);

// The functions of the language, for an etFUNC node.
void EvaluateFunction(TExpToken &Token, const TEvaluationContext &Context);

// Readings of a value by its type: numbers as floats (0 for other types),
// integers by their low 32 bits (0 for other types).
double NumericValue(uint8_t DataType, const uint8_t *Value);
int32_t IntegerValue(uint8_t DataType, const uint8_t *Value);
uint16_t NormalizeBoolean(uint16_t Word);
int CompareSign(int64_t Value);

// Sizes a computed value, refusing sizes beyond MaxComputedValueSize with
// 11016, and zero-fills it.
void SizeResult(TExpToken &Token, int64_t Size);
// NULL with its value bytes zeroed.
void SetNullResult(TExpToken &Token);
// A float result that is no number or overflowed raises its error.
double CheckedFloat(double Result, bool OperandsFinite);

bool ExpressionReferencesField(const TExpToken *Token);
void MirrorComparisonOperator(TExpToken &Token);
void ReverseComparison(TExpToken &Token);
const TExpToken *LastTokenByPosition(const TExpToken *Token);
TExpOperator AggregateOperatorByName(const std::string &Name);

} // namespace cursor
