#pragma once
// The main window's end of the exchange with the technical-office program:
// from its creation to its destruction it serves the message the other
// program sends when its exchange file is ready. With several copies of the
// program running, the message reaches the one with a practice open.

#include <QObject>

class DocumentMenu;
class QMainWindow;

namespace platform::ipc
{
class SharedChannelServer;
}

inline constexpr char MessaggioZepraAPratica[] = "CALL_ZEPRASYSTRAY_TO_QV1";
inline constexpr char MessaggioPraticaAZepra[] = "CALL_QV1_TO_ZEPRASYSTRAY";
// The answer the other program waits for once the parties are in.
inline constexpr qint64 RispostaZepra = -999;
// The answers it can show as errors: no running copy has a practice open;
// the exchange file could not be read (the user is told why).
inline constexpr qint64 RispostaZepraNessunaPratica = -1;
inline constexpr qint64 RispostaZepraFileIllegibile = -2;

class TPratica;

// The parties of the exchange file go into `pratica`, the active practice
// (none: RispostaZepraNessunaPratica). A file that cannot be read gives
// RispostaZepraFileIllegibile with the reason in `errore`.
qint64 RispondiAZepra(TPratica *pratica, QString &errore);

class CanaleZepra : public QObject
{
    Q_OBJECT

public:
    // A child of the main window, whose practices `menu` knows.
    CanaleZepra(QMainWindow *mainWindow, DocumentMenu &menu);
    ~CanaleZepra() override;

    bool inAscolto() const;

private:
    platform::ipc::SharedChannelServer *fServer;
};
