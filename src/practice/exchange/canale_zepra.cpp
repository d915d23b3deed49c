/*
 * Answers the messages of the other program. For each message the server calls the lambda given to
 * it, which looks up the active practice and has RispondiAZepra import the parties and turn the
 * outcome into an answer code. An error text travels apart from the code and is shown to the user
 * from the event loop.
 */
#include "practice/exchange/canale_zepra.h"

#include "common/messaggi.h"
#include "platform/ipc/shared_channel.h"
#include "practice/document/menu_documento.h"
#include "practice/document/pratica.h"
#include "practice/exchange/scambio_zepra.h"
#include "practice/properties/tipologie.h"

#include <QMainWindow>
#include <QTimer>

qint64 RispondiAZepra(TPratica *pratica, QString &errore)
{
    if (!pratica)
        return RispostaZepraNessunaPratica;
    // No exception leaves this function. Parties posted before a failing row stay in the practice
    // even when the answer is RispostaZepraFileIllegibile.
    try {
        // The parties take the side the parties page shows.
        ImportaDatiDaZepraStudioTecnico(*pratica, [pratica] {
            ClientDataSetAfterScroll(*pratica, pratica->ClientDataSetSOGGETTI);
        });
    } catch (const std::exception &e) {
        errore = QStringLiteral("Impossibile leggere i soggetti inviati dal programma dello "
                                "studio tecnico (%1):\r\n%2")
                     .arg(QLatin1String(FileScambioZepra), QString::fromUtf8(e.what()));
        return RispostaZepraFileIllegibile;
    }
    return RispostaZepra;
}

// The lambda keeps a reference to `menu`, which must therefore outlive the channel; the practice
// is looked up at each message because the active one changes.
CanaleZepra::CanaleZepra(QMainWindow *mainWindow, DocumentMenu &menu)
    : QObject(mainWindow),
      fServer(new platform::ipc::SharedChannelServer(
          QLatin1String(MessaggioZepraAPratica),
          [this, &menu](qint64, qint64) {
              // The delayed message box takes a copy of this local, which is gone by the time the
              // event loop shows it.
              QString errore;
              const qint64 risposta = RispondiAZepra(menu.activePractice(), errore);
              // The other program has its answer before the user reads why.
              if (!errore.isEmpty())
                  QTimer::singleShot(0, this, [errore] { MessaggioErrore(errore); });
              return risposta;
          },
          RispostaZepraNessunaPratica, this))
{
    fServer->listen();
}

CanaleZepra::~CanaleZepra() = default;

bool CanaleZepra::inAscolto() const
{
    return fServer->isListening();
}
