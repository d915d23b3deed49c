#pragma once
// The one rounding of the program: amounts in figures and in words, values
// written into decimal fields.

#include <string>

namespace base
{

// `value` rounded to `decimals` decimals (below 0: to tens, hundreds...),
// halves away from zero, as text with a decimal point and no thousands
// separator: "2.68" for 2.675, "-1" for -0.5 at no decimals. The rounding
// works on the digits of the shortest text that reads back as the value,
// never on its binary approximation (2.675 is stored as 2.67499999...), and
// first rounds to four more decimals, ties to even, so that a computed
// 1.00499999999 counts as the 1.005 it stands for. "nan", "inf" or "-inf"
// for a value that is no number.
std::string roundedDecimal(double value, int decimals);

} // namespace base
