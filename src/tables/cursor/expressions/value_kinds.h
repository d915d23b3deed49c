#pragma once
// What the expression code asks of a field type: its kind and the size of
// its value in a node.

#include "tables/storage/file_headers.h"

#include <cstdint>

namespace cursor
{

// Milliseconds of a day, for the TDateTime arithmetic done in doubles.
inline constexpr double MSecsPerDayF = 86400000.0;

inline bool IsIntegerKind(uint8_t Type)
{
    using namespace storage;
    return Type == ftSmallInt || Type == ftInteger || Type == ftWord || Type == ftLargeInt;
}

inline bool IsNumericKind(uint8_t Type)
{
    using namespace storage;
    return IsIntegerKind(Type) || Type == ftFloat || Type == ftBcd;
}

// The size of a value of the type in a node (a BLOB's is its handle); 0 for
// the types whose size comes from the field or the literal.
inline int32_t ValueSizeOfType(uint8_t DataType)
{
    using namespace storage;
    switch (DataType) {
    case ftBoolean:
    case ftSmallInt:
    case ftWord:
        return 2;
    case ftInteger:
    case ftDate:
    case ftTime:
        return 4;
    case ftFloat:
    case ftTimeStamp:
    case ftLargeInt:
    case ftBlob:
        return 8;
    case ftBcd:
        return 34;
    default:
        return 0;
    }
}

} // namespace cursor
