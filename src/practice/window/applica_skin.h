#pragma once
// The skin switch: puts the skin option UseSkin on the windows when they
// are created and whenever the option changes. The practice windows have
// their navigation bars' group rows, headed in the skin's header colours.

// With UseSkin the main window's skin controller puts its skin on the
// application and the window's menu bar, tool bars and status bar take the
// skin's header colours; without it the application has the standard
// palette and the bars are flat, in the window's own colour. The main
// windows are the top-level windows that own a skin controller.
void ApplicaSkin();

// The icon theme of the program's pages and buttons: the desktop's, or the
// free theme installed with the program when the desktop names none.
void ApplicaTemaIcone();
