#pragma once
// Dialogs as wide as their titles. A dialog laid out for its fields alone may
// be narrower than its title, which the title bar then cuts ("Nuovo…odello").
// One filter on the application widens every dialog as it is shown.

#include <QString>

class QApplication;

// The room the title bar takes besides the text: the window's icon, its
// buttons and the frame.
inline constexpr int kMargineTitolo = 120;
// The widest a dialog is made for its title: the smallest screen served.
inline constexpr int kLarghezzaMassimaTitolo = 1024;

// The width a window needs to show `title` whole, in the application's font.
int LarghezzaPerTitolo(const QString &title);

// Every dialog shown from now on is at least as wide as its title needs,
// never wider than kLarghezzaMassimaTitolo nor its screen.
void AdattaDialoghiAlTitolo(QApplication &app);
