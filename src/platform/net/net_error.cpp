#include "platform/net/https_client.h"

namespace platform::net
{

NetError netError(ErrorKind kind, const QUrl &url, const QString &detail)
{
    const QString host = url.host().isEmpty() ? url.toDisplayString() : url.host();
    QString text;
    switch (kind) {
    case ErrorKind::None:
        return {};
    case ErrorKind::Insecure:
        text = QStringLiteral("L'indirizzo %1 non è sicuro: sono ammessi solo indirizzi https.")
                   .arg(url.toDisplayString());
        break;
    case ErrorKind::Host:
        text = QStringLiteral("Il server %1 non è stato trovato.").arg(host);
        break;
    case ErrorKind::Refused:
        text = QStringLiteral("Il server %1 non è raggiungibile o ha rifiutato la connessione.")
                   .arg(host);
        break;
    case ErrorKind::Timeout:
        text = QStringLiteral("Il server %1 non ha risposto in tempo.").arg(host);
        break;
    case ErrorKind::Certificate:
        text = QStringLiteral("Il certificato del server %1 non è valido").arg(host);
        break;
    case ErrorKind::HttpStatus:
        text = QStringLiteral("Il server %1 ha risposto con un errore").arg(host);
        break;
    case ErrorKind::TooLarge:
        text = QStringLiteral("Il server %1 ha inviato più dati di quelli attesi.").arg(host);
        break;
    case ErrorKind::Aborted:
        text = QStringLiteral("Operazione annullata.");
        break;
    case ErrorKind::Other:
        text = QStringLiteral("Errore nella comunicazione con il server %1").arg(host);
        break;
    }
    if (!detail.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QStringLiteral(": ") + detail + QLatin1Char('.');
    else if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return {kind, text};
}

} // namespace platform::net
