#pragma once
// The periodic update check of the program's start: AUTOUPDATE.CDS of the
// system folder says when the last check was and how many days go between
// two (0: never).

#include <QDate>
#include <QString>

#include <functional>

// Runs the check on the table in cFile for the day oggi: an empty last
// check becomes today with a check every 30 days; a check that is due calls
// `controlla` (the automatic update dialog) and moves the last check to
// today. The table is written back as a binary packet. True when the
// check was due.
bool ControlloAggiornamentiPeriodico(const QString &cFile, const QDate &oggi,
                                     const std::function<void()> &controlla);

// Fills the start-up step with the check on SystemPath's table: the splash
// is hidden before the dialog, which opens only when an update service is
// set; a downloaded update's folder is opened.
void RegistraControlloAggiornamenti();
