#pragma once
// A tree written out compactly, so that tests compare a whole parse at once:
// fields by name, constants by value and type letter, operators by their
// symbol, functions by their literal with their arguments.

#include <string>

#include "tables/cursor/expressions/exp_token.h"

namespace cursor::testing
{

std::string TreeText(const TExpToken *Node);

} // namespace cursor::testing
