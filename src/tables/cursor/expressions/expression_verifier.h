#pragma once
// The type check of a parsed expression: fields resolved through a
// callback, every node given its result type, sub-type, size and decimals,
// date and time literals converted against what they stand with, and (for
// filters) bare Boolean-like operands turned into comparisons with TRUE.

#include <cstdint>
#include <string>

#include "tables/cursor/expressions/exp_token.h"

namespace cursor
{

// True when the field is known; it has then filled the node's FieldNumber,
// DataType, SubType, DataSize and DataDecimals.
using pVerifyFieldCallback = bool (*)(void *ClientData, TExpToken &FieldToken);

// A set of data type or sub-type numbers (all below 64).
using TTypeSet = uint64_t;
constexpr TTypeSet TypeSet(std::initializer_list<int> Types)
{
    TTypeSet Set = 0;
    for (int Type : Types)
        Set |= TTypeSet{1} << Type;
    return Set;
}

class TExpressionVerifier
{
public:
    explicit TExpressionVerifier(void *Owner = nullptr) : Owner(Owner) {}

    void SetFieldCallback(void *ClientData, pVerifyFieldCallback FieldCallback)
    {
        FieldClientData = ClientData;
        FFieldCallback = FieldCallback;
    }
    void VerifyExpression(TExpToken &Expression, bool TransformBooleans, bool AllowUnknownTypes);
    // The sizes of a CAST target; argument 0 is the operand, 1 the length
    // or precision, 2 the scale.
    void VerifyDataTypeToken(TExpToken &ExpToken);
    // A string constant against a date, time or timestamp becomes that
    // type's value.
    void VerifyDateTimeLiteral(const TExpToken &LeftToken, TExpToken &RightToken);

    bool CheckTypes(const TExpToken &ExpToken, TTypeSet ValidDataTypes, TTypeSet ValidSubTypes);
    [[noreturn]] void ExpectedTypesError(const TExpToken &ExpToken, TTypeSet DataTypes,
                                         TTypeSet SubTypes);
    [[noreturn]] void ExpectedTokenTypesError(const TExpToken &ExpToken, const std::string &Kind);
    [[noreturn]] void GeneralError(const TExpToken &ExpToken, const std::string &Message);

    void *Owner;
    uint16_t ErrorCode = 0;
    std::string ErrorDBName;
    std::string ErrorTableName;
    std::string ErrorContext;
    void *FieldClientData = nullptr;

private:
    void VerifyToken(TExpToken &Token);
    void VerifyUnary(TExpToken &Token);
    void VerifyBinary(TExpToken &Token);
    void VerifyExtendedBinary(TExpToken &Token);
    void VerifyFunction(TExpToken &Token);
    void CheckComparison(const TExpToken &Left, const TExpToken &Right, bool Ordering);
    void CheckArithmetic(TExpOperator Operator, const TExpToken &Left, const TExpToken &Right);
    void CheckArgumentTypes(const TExpToken &Left, const TExpToken &Right);
    void CheckCastTypes(const TExpToken &Source, const TExpToken &Dest);
    void CheckString(const TExpToken &Token);
    void Require(const TExpToken &Token, TTypeSet DataTypes, TTypeSet SubTypes);
    void VerifyResultArguments(TExpToken &Token, int32_t First, const std::string &Name);
    void TransformBooleanToken(TExpToken &Token);
    void CopyType(TExpToken &Dest, const TExpToken &Source);
    [[noreturn]] void RaiseAt(const TExpToken &Token, const std::string &Message);

    pVerifyFieldCallback FFieldCallback = nullptr;
    bool FTransformBooleans = false;
    bool FAllowUnknownTypes = false;
};

// A table filter's verification: unknown types allowed, Boolean operands
// rewritten, errors as 10051.
void VerifyFilterTree(TExpToken &Expression, const std::string &DatabaseName,
                      const std::string &TableName, void *ClientData,
                      pVerifyFieldCallback FieldCallback);

} // namespace cursor
