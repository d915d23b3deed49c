#pragma once
// The shell's own dialogs, put into the main window's command slots, and
// the zones dialog into the municipalities editor.

void RegistraDialoghiShell();
