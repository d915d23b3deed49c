#pragma once
// The valuation-detail grid keeps its rows to those the commands add: the
// down arrow on its last row moves nowhere instead of starting a new row.

class QAbstractItemView;
class QKeyEvent;

// True when the key is to be swallowed.
bool cxGridDETTAGLIOVALUTAZIONEDBTableView1KeyDown(const QAbstractItemView &vista,
                                                   const QKeyEvent &key);
// Puts that key handling on the grid, through a filter the grid owns.
void InstallaTastiDettaglio(QAbstractItemView *vista);
