#pragma once
// The lines of an ASCII DXF file, for the reader's own passes over it
// (screening, the boundaries the library does not read).

#include <cstddef>
#include <string_view>

namespace cad
{

// A line without the blanks, tabs and carriage return around it.
inline std::string_view DxfTrimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Calls `line(number, text)` for each line (numbered from 0, untrimmed)
// until it returns false; true when every line was seen.
template <class Line> bool ForEachDxfLine(std::string_view all, Line &&line)
{
    size_t at = 0;
    for (long number = 0; at < all.size(); ++number) {
        size_t end = all.find('\n', at);
        if (end == std::string_view::npos)
            end = all.size();
        if (!line(number, all.substr(at, end - at)))
            return false;
        at = end + 1;
    }
    return true;
}

} // namespace cad
