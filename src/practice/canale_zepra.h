#pragma once
// The main window's end of the exchange with the technical-office program:
// from its creation to its destruction it serves the message the other
// program sends when its exchange file is ready.

#include <QObject>

class DocumentMenu;
class QMainWindow;

namespace platform::ipc
{
class LocalChannelServer;
}

inline constexpr char MessaggioZepraAPratica[] = "CALL_ZEPRASYSTRAY_TO_QV1";
inline constexpr char MessaggioPraticaAZepra[] = "CALL_QV1_TO_ZEPRASYSTRAY";
// The answer the other program waits for once the parties are in.
inline constexpr qint64 RispostaZepra = -999;

class CanaleZepra : public QObject
{
    Q_OBJECT

public:
    // A child of the main window, whose practices `menu` knows.
    CanaleZepra(QMainWindow *mainWindow, DocumentMenu &menu);
    ~CanaleZepra() override;

    bool inAscolto() const;

private:
    platform::ipc::LocalChannelServer *fServer;
};
