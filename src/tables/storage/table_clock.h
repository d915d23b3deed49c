#pragma once
// The moment the table files stamp into their headers, as the local date and
// time counted in days from 1899-12-30. Tests fix it to get exact bytes.

#include <ctime>
#include <functional>

namespace storage
{

double TableFilesNow();
// Replaces the clock (an empty function restores the system clock).
void SetTableFilesClock(std::function<std::time_t()> Clock);

} // namespace storage
