#pragma once
// The evaluation copy of a verified filter tree: the parts that refer to no
// field folded into constants of the type they meet, string equalities
// turned into partial or case-insensitive comparisons where the filter's
// options and the pattern allow it, LIKE with a plain prefix pattern into a
// prefix comparison. The input tree is never changed.

#include <cstdint>
#include <string>

#include "tables/cursor/expressions/exp_token.h"
#include "tables/cursor/expressions/expression_evaluator.h"

namespace cursor
{

// True when Text ends in one run of Wildcard characters that is not
// escaped, or consists of wildcards only; wildcards elsewhere must be
// escaped.
bool IsTrailingWildcardPattern(const std::string &Text, char Wildcard, char Escape);

// Token's subtree (which refers to no field) evaluated once, as a constant
// of TypeToken's type; a value that does not fit is saturated and the node
// marked InvalidValue.
TExpTokenPtr FoldToConstant(const TExpToken &TypeToken, const TExpToken &Token, void *DataSource,
                            pEvaluateFieldCallback FieldCallback, int32_t LocaleID);

TExpTokenPtr PrepareFilterExpression(const TExpToken &Token, void *DataSource,
                                     pEvaluateFieldCallback FieldCallback, bool NoPartialMatch,
                                     bool CaseInsensitive, int32_t LocaleID);

} // namespace cursor
