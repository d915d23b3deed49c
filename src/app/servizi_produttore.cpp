/*
 * Reads the settings of the maker's services, builds service URLs from them and opens pages in the
 * browser. LeggiServiziProduttore keeps no cache, so a changed setting shows at its next call.
 */
#include "app/servizi_produttore.h"

#include "common/messaggi.h"
#include "platform/system/file_opener.h"
#include "platform/system/settings.h"

ServiziProduttore LeggiServiziProduttore()
{
    const platform::Settings settings;
    // Values are trimmed, so a setting made only of blanks counts as empty, that is, as not set.
    const auto valore = [&settings](const char *name) {
        return settings.readString(QLatin1String(ServiziKey), QLatin1String(name)).trimmed();
    };
    ServiziProduttore s;
    s.cServizioAggiornamenti = valore("Aggiornamenti");
    s.cServizioTicket = valore("Ticket");
    s.cPaginaNovita = valore("PaginaNovita");
    s.cPaginaFAQ = valore("PaginaFAQ");
    s.cPaginaUltimeNovita = valore("PaginaUltimeNovita");
    s.cPaginaCondizioni = valore("PaginaCondizioni");
    s.cCodiceCliente = valore("CodiceCliente");
    s.cAssistenzaRemota = valore("AssistenzaRemota");
    return s;
}

bool IndirizzoSicuro(const QUrl &url)
{
    // The scheme alone is not enough: "https:pagina" names no host and is refused.
    return url.isValid() &&
           url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

QUrl IndirizzoServizio(const QString &cBase, const QString &cPagina, const QString &cQuery)
{
    QUrl url(cBase);
    if (!IndirizzoSicuro(url))
        return {};
    // One trailing slash is dropped so that the joint does not double it: "/api/" with "/stato"
    // gives "/api/stato". cPagina must therefore bring its own leading slash.
    QString path = url.path();
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + cPagina);
    // The query is already percent-encoded by the caller.
    url.setQuery(cQuery, QUrl::StrictMode);
    return url;
}

void ApriPaginaProduttore(const QString &cPagina)
{
    if (cPagina.isEmpty()) {
        Messaggio(QStringLiteral("Connessione non disponibile"));
        return;
    }
    const QUrl url = QUrl::fromUserInput(cPagina);
    if (!url.isValid() || platform::fileOpener().openUrl(url) != platform::OpenOutcome::Opened)
        MessaggioErrore(QStringLiteral("Impossibile avviare il browser"));
}
