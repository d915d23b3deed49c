#pragma once
// One record of a small table, with its fields as the verifier and the
// evaluator see them, and the texts of computed values.

#include <map>
#include <string>

#include "tables/cursor/expressions/exp_token.h"

namespace cursor::testing
{

// Fields: I INTEGER 7, N INTEGER NULL, S VARCHAR 'abc', E VARCHAR NULL,
// F FLOAT 2.5, M MONEY, D DATE 2024-03-01, D2 DATE 2024-02-01, T TIME
// 10:00, TS TIMESTAMP 2024-03-01 12:00, B BOOLEAN NULL, Y BOOLEAN TRUE,
// L LARGEINT 2^40, W WORD 65535, Q SMALLINT 2, C BCD(2) 12.34.
class TRecordFixture
{
public:
    TRecordFixture();
    // Parsed as a filter, verified (Boolean rewrite when asked) and
    // evaluated against the record; the value as text, "NULL" for NULL.
    std::string Value(const std::string &Text, bool TransformBooleans = false);
    // The verified tree of a filter.
    TExpTokenPtr Verified(const std::string &Text, bool TransformBooleans = true);

    std::map<std::string, TExpTokenPtr> Fields;
};

std::string ValueText(const TExpToken &Token);

} // namespace cursor::testing
