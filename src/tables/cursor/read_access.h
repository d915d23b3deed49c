#pragma once
// The brackets of the cursor's operations: every reading operation runs
// between BeginReadAccess and ReadUnlockTable, every write holds the table's
// write lock (inside a transaction only the change detection runs).

#include "tables/cursor/data_cursor.h"

namespace storage
{

class TCursorReadAccess
{
public:
    explicit TCursorReadAccess(TDataCursor &Cursor, bool Begin = true) : FCursor(Cursor)
    {
        if (Begin)
            FCursor.BeginReadAccess();
    }
    ~TCursorReadAccess()
    {
        try {
            FCursor.ReadUnlockTable();
        } catch (...) {
            // The operation's own failure, if any, is the one that counts.
        }
    }
    TCursorReadAccess(const TCursorReadAccess &) = delete;
    TCursorReadAccess &operator=(const TCursorReadAccess &) = delete;

private:
    TDataCursor &FCursor;
};

class TCursorWriteAccess
{
public:
    explicit TCursorWriteAccess(TDataCursor &Cursor);
    ~TCursorWriteAccess();
    TCursorWriteAccess(const TCursorWriteAccess &) = delete;
    TCursorWriteAccess &operator=(const TCursorWriteAccess &) = delete;

private:
    TDataCursor &FCursor;
    bool FLocked = false;
};

} // namespace storage
