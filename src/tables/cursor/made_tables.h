#pragma once
// Tables a copy, optimize or alter makes beside the one it reads.

namespace storage
{

class TDataCursor;

// Closes and deletes a table made by a copy that failed before it took any
// other table's place; the copy's own error is the one the caller hears of.
void DropMadeTable(TDataCursor &Made);

} // namespace storage
