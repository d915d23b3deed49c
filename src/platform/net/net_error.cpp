/*
 * Turns failed requests into the Italian text the user reads. netError builds a whole sentence
 * from a kind and an address, while sslErrorText gives only a fragment, in lower case and without
 * a closing point, so that it can stand as the detail after netError's colon. Neither keeps any
 * state or calls the other: joining the two is up to the caller.
 */
#include "platform/net/https_client.h"

namespace platform::net
{

// Codes that come to the same thing for the user share one text. Those without a text of their own
// carry Qt's error number, so they can still be told apart.
QString sslErrorText(const QSslError &error)
{
    switch (error.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return QStringLiteral("il certificato è autofirmato e non è tra quelli riconosciuti");
    case QSslError::CertificateExpired:
        return QStringLiteral("il certificato è scaduto");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("il certificato non è ancora valido");
    case QSslError::HostNameMismatch:
        return QStringLiteral("il certificato è intestato a un altro server");
    case QSslError::CertificateRevoked:
        return QStringLiteral("il certificato è stato revocato");
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return QStringLiteral("il certificato non è rilasciato da un'autorità riconosciuta");
    case QSslError::CertificateSignatureFailed:
    case QSslError::UnableToDecryptCertificateSignature:
    case QSslError::UnableToDecodeIssuerPublicKey:
        return QStringLiteral("la firma del certificato non è valida");
    case QSslError::InvalidPurpose:
    case QSslError::CertificateRejected:
        return QStringLiteral("il certificato non è ammesso per questo uso");
    case QSslError::NoPeerCertificate:
        return QStringLiteral("il server non ha presentato un certificato");
    case QSslError::NoSslSupport:
        return QStringLiteral("il sistema non offre connessioni sicure");
    default:
        return QStringLiteral("il certificato non è valido (errore %1)").arg(int(error.error()));
    }
}

NetError netError(ErrorKind kind, const QUrl &url, const QString &detail)
{
    // An address without a host, such as a local file's, is shown whole, so the sentence still
    // names something.
    const QString host = url.host().isEmpty() ? url.toDisplayString() : url.host();
    QString text;
    // There is no default: a kind added without a case would leave the text empty, and the user
    // would read a lone point.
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
    // A closing point in the text decides whether the detail is used. HttpStatus for example.org
    // with the detail 404 ends in "ha risposto con un errore: 404.", and without a detail only the
    // point is added. The Timeout text already has its point, so a detail is dropped. The detail
    // has to come without a point, or the sentence ends in two.
    if (!detail.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QStringLiteral(": ") + detail + QLatin1Char('.');
    else if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return {kind, text};
}

} // namespace platform::net
