#pragma once
// The shell's own dialogs, put into the main window's command slots.

void RegistraDialoghiShell();
