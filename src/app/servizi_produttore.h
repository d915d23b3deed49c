#pragma once
// The addresses of the maker's services and pages, and what the installation
// knows of its customer: settings under the program key, group "Servizi",
// all empty until the installer or the administrator fills them. A service
// that is not set is "not available": nothing is asked of the network.

#include <QString>
#include <QUrl>

inline constexpr char ServiziKey[] = "SOFTWARE/Morvel/lantica/Servizi";

struct ServiziProduttore {
    QString cServizioAggiornamenti; // https base address of the update service
    QString cServizioTicket;        // https base address of the ticket service
    QString cPaginaNovita;          // the program's news page
    QString cPaginaFAQ;             // the FAQ page
    QString cPaginaUltimeNovita;    // the latest changes
    QString cPaginaCondizioni;      // the conditions of the data-processor appointment
    QString cCodiceCliente;         // the installation's customer number
    QString cAssistenzaRemota;      // the remote-assistance program, a full path
};

ServiziProduttore LeggiServiziProduttore();

// True for an https address with a host.
bool IndirizzoSicuro(const QUrl &url);

// Opens one of the maker's pages in the browser; a page that is not set
// tells "Connessione non disponibile".
void ApriPaginaProduttore(const QString &cPagina);

// The page of a service: its base address with the path and query given;
// an empty URL when the base is not an https address.
QUrl IndirizzoServizio(const QString &cBase, const QString &cPagina, const QString &cQuery = {});
