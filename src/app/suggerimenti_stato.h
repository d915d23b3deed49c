#pragma once
// Which hints reach the status bar: editors carry their field macro at the
// start of their hint ("TROVACAP;COMUNE;CAP"), and that is no text for the
// user.

#include <QString>

bool shownInStatusBar(const QString &hint);
