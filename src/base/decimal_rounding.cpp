#include "base/decimal_rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace base
{

namespace
{

// Cuts the decimal digits `digits`, whose first `point` are the whole part,
// to `places` decimals (fewer than none cut whole digits to zeros), rounding
// halves up or to the even digit. `point` grows when a carry adds a digit.
void roundDigits(std::string &digits, size_t &point, int places, bool tiesToEven)
{
    // Room in front for the carry out of the first digit.
    const int missing = 1 - (int(point) + places);
    const size_t lead = 1 + size_t(std::max(missing, 0));
    digits.insert(0, lead, '0');
    point += lead;
    const size_t keep = size_t(int(point) + places);
    if (keep >= digits.size())
        return;
    bool up = digits[keep] > '5';
    if (digits[keep] == '5') {
        const bool exactHalf = digits.find_first_not_of('0', keep + 1) == std::string::npos;
        up = !tiesToEven || !exactHalf || (digits[keep - 1] - '0') % 2 == 1;
    }
    digits.resize(keep);
    if (up) {
        size_t k = keep - 1;
        while (digits[k] == '9')
            digits[k--] = '0';
        ++digits[k];
    }
    if (digits.size() < point)
        digits.append(point - digits.size(), '0');
}

} // namespace

std::string roundedDecimal(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    // The shortest fixed-point text of a double has at most 309 whole digits.
    char buffer[400];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    std::string digits(buffer, written.ptr);
    size_t point = digits.find('.');
    if (point == std::string::npos)
        point = digits.size();
    else
        digits.erase(point, 1);

    roundDigits(digits, point, decimals + 4, true);
    roundDigits(digits, point, decimals, false);

    digits.resize(point + size_t(std::max(decimals, 0)), '0');
    const size_t first = std::min(digits.find_first_not_of('0'), point - 1);
    std::string text = digits.substr(first, point - first);
    if (decimals > 0)
        text += '.' + digits.substr(point);
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !zero)
        text.insert(0, 1, '-');
    return text;
}

} // namespace base
