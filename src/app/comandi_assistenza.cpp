/*
 * Runs the help commands from the maker's configured settings, which are read afresh at each call.
 */
#include "app/comandi_assistenza.h"

#include "app/about.h"
#include "app/consenso_ticket.h"
#include "app/servizi_produttore.h"
#include "common/messaggi.h"

#include <QFileInfo>
#include <QProcess>

bool AssistenzaRemotaDisponibile()
{
    const QFileInfo programma(LeggiServiziProduttore().cAssistenzaRemota);
    // An empty setting or a relative path is refused, so the program is never looked up in the
    // search path.
    return programma.isAbsolute() && programma.isFile() && programma.isExecutable();
}

void EseguiAssistenzaRemota()
{
    // Availability comes first, so no consent is asked for a program that cannot start.
    if (!AssistenzaRemotaDisponibile() || !EseguiConsensoTicket(true))
        return;
    const QString cProgramma = LeggiServiziProduttore().cAssistenzaRemota;
    if (!QProcess::startDetached(cProgramma, {}))
        MessaggioErrore(QStringLiteral("Impossibile avviare il programma di assistenza remota ") +
                        cProgramma);
}

QString CaptionFAQ()
{
    const QString cSito = LeggiContattiProduttore().cSitoWeb;
    return QStringLiteral("Consulta le F.A.Q.") +
           (cSito.isEmpty() ? QString() : QStringLiteral(" (") + cSito + u')');
}

void ApriFAQ()
{
    ApriPaginaProduttore(LeggiServiziProduttore().cPaginaFAQ);
}

void ApriUltimeNovita()
{
    ApriPaginaProduttore(LeggiServiziProduttore().cPaginaUltimeNovita);
}
