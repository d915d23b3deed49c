/*
 * Finds and ends processes by scanning the system's process list, comparing upper-cased names. The
 * last function chains these steps: it asks the user, tries to end one fixed program, waits, and
 * lets a fresh scan decide the answer.
 */
#include "common/processi.h"

#include "common/clessidra.h"
#include "common/messaggi.h"
#include "platform/system/process_list.h"

#include <QThread>

namespace
{

const QString SetPoint = QStringLiteral("SETPOINT.EXE");

} // namespace

bool ProcessoAttivo(const QString &cEseguibile)
{
    const QString cercato = cEseguibile.toUpper();
    for (const platform::ProcessInfo &processo : platform::runningProcesses())
        if (processo.name.toUpper() == cercato)
            return true;
    return false;
}

bool TerminaProcesso(const QString &cEseguibile)
{
    const QString cercato = cEseguibile.toUpper();
    bool esito = false;
    for (const platform::ProcessInfo &processo : platform::runningProcesses())
        if (processo.name.toUpper() == cercato || processo.path.toUpper() == cercato)
            esito = platform::terminateProcess(processo.pid);
    return esito;
}

bool VerificaSetPoint()
{
    if (!Conferma(QStringLiteral("Attenzione! L'applicazione SetPoint di Logitech non è "
                                 "compatibile con la funzione selezionata. Provare a terminarla?"),
                  platform::Button::OK))
        return false;
    Clessidra clessidra;
    TerminaProcesso(SetPoint);
    // Blocks the calling thread for five seconds, giving the process time to leave the list before
    // it is scanned again.
    QThread::msleep(5000);
    if (ProcessoAttivo(SetPoint)) {
        Messaggio(QStringLiteral("Attenzione! L'applicazione SetPoint è ancora in esecuzione. "
                                 "Impossibile proseguire"));
        return false;
    }
    return true;
}
