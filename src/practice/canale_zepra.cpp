#include "practice/canale_zepra.h"

#include "platform/ipc/local_channel.h"
#include "practice/document_menu.h"
#include "practice/pratica.h"
#include "practice/scambio_zepra.h"
#include "practice/tipologie.h"

#include <QMainWindow>

CanaleZepra::CanaleZepra(QMainWindow *mainWindow, DocumentMenu &menu)
    : QObject(mainWindow),
      fServer(new platform::ipc::LocalChannelServer(
          QLatin1String(MessaggioZepraAPratica),
          [&menu](qint64, qint64) {
              // The answer goes into whichever practice is active now, with
              // the side its parties page shows.
              if (TPratica *pratica = menu.activePractice())
                  ImportaDatiDaZepraStudioTecnico(*pratica, [pratica] {
                      ClientDataSetAfterScroll(*pratica, pratica->ClientDataSetSOGGETTI);
                  });
              return RispostaZepra;
          },
          this))
{
    // Another running copy of the program may hold the channel: it then
    // receives the other program's answers.
    fServer->listen();
}

CanaleZepra::~CanaleZepra() = default;

bool CanaleZepra::inAscolto() const
{
    return fServer->isListening();
}
