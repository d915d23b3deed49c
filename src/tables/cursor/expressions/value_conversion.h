#pragma once
// Conversions of a value between field types and sizes: in place in a
// buffer, and between two expression nodes.

#include <cstdint>

#include "tables/cursor/expressions/exp_token.h"

namespace cursor
{

// Converts the value in Buffer in place; false when it does not convert
// (a text that is no value of the type, a number outside the target's
// range, NaN or infinity into an integer), the destination bytes then
// zero. Buffer holds at least the larger of the two sizes. BCD texts use
// the decimal separator of the process's format settings.
bool ConvertFieldValue(uint8_t SourceType, int32_t SourceSize, uint8_t SourceDecimals,
                       uint8_t DestType, int32_t DestSize, uint8_t DestDecimals, uint8_t *Buffer);

// The source's value in the target's type and size; NULL when it does not
// convert.
void AssignConvertedValue(TExpToken &Target, const TExpToken &Source);

} // namespace cursor

namespace cursor
{

// The saturating conversion of constant folding: false for a pair it does
// not handle (Dest then untouched). A value outside the target's range
// stores the nearest bound and sets OutOfRange; NaN stores 0.
bool CoerceConstantValue(uint8_t SourceType, const uint8_t *Source, uint8_t DestType,
                         bool &OutOfRange, uint8_t *Dest, uint8_t DestDecimals);

} // namespace cursor
