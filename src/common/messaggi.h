#pragma once
// The program's message dialogs. The five fixed dialogs end their text with a
// full stop unless it already ends with ".", "?" or "!", so texts are written
// without one ("Connessione non disponibile") and questions with their "?".
// Everything goes through the dialog service.

#include "platform/ui/dialog_service.h"

#include <QList>
#include <QString>
#include <QStringList>

// The text as the fixed dialogs show it.
QString withFinalStop(const QString &text);

void Messaggio(const QString &cMessaggio);
// Beeps, then shows the error.
void MessaggioErrore(const QString &cMessaggio);
// OK and Annulla; true when OK was pressed.
bool Conferma(const QString &cMessaggio, platform::Button nDefault);
// Si and No; true when Si was pressed.
bool DomandaSiNo(const QString &cMessaggio, platform::Button nDefault);
// Si, No and Annulla; mrYes, mrNo or mrCancel.
int DomandaSiNoAnnulla(const QString &cMessaggio, platform::Button nDefault);
// A message whose buttons named in aNomi (standard captions without "&",
// matched without regard to case: "Si", "Ok", "Annulla") take the captions of
// aCaption at the same position. The text is shown as given; the result is
// that of the standard button the pressed one replaced.
int MessaggioPulsanti(const QString &cMessaggio, platform::MessageKind nTipo,
                      const QList<platform::Button> &aPulsanti, const QString &cTitolo,
                      const QStringList &aNomi, const QStringList &aCaption);
