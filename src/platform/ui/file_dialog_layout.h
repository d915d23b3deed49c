#pragma once
// How the program's file choosers look: wide enough for the name, size, type
// and date columns of the detail view, and with Italian dates.

class QFileDialog;

namespace platform
{

// Sizes the dialog to its columns within the screen and puts Italian
// dates (dd/MM/yyyy HH:mm) in its date column.
void prepareFileDialog(QFileDialog &dialog);

} // namespace platform
