#pragma once
// "Creazione ticket di assistenza tecnica": identifies the customer with the
// maker's ticket service, takes the description of the problem and the files
// to attach, packs them into a ZIP archive and posts the ticket. What the
// wizard shows is held here, so that tests drive the whole exchange without
// a window; TAssistenzaForm only shows it.

#include "app/servizi_produttore.h"
#include "platform/net/https_client.h"

#include <QString>
#include <QStringList>

#include <functional>

class AssistenzaDati
{
public:
    static constexpr qint64 kDimensioneMassima = 16777216;

    AssistenzaDati(const ServiziProduttore &servizi, const QString &cEmailAssistenza);
    // The ticket's archive, with copies of the user's files, goes with the
    // wizard whether it was sent or not.
    ~AssistenzaDati();
    AssistenzaDati(const AssistenzaDati &) = delete;
    AssistenzaDati &operator=(const AssistenzaDati &) = delete;

    // The wizard's fields.
    QString cEmail;
    int nCodiceVelmora = 0;

    // What the pages show.
    int nPagina = 1;
    QString cConnessione = QStringLiteral("Connessione in corso...");
    QString cCaptionAvanti = QStringLiteral("&Connetti");
    bool lAvantiAbilitato = false, lIndietroAbilitato = false, lInviaAbilitato = false,
         lAnnullaAbilitato = true, lAbilitato = true;
    bool lProgressoVisibile = false;
    qint64 nInviati = 0, nDaInviare = 0;
    // What the user types: e-mail and password of the login, the problem.
    QString cEmailDigitata, cPassword, cDescrizione;
    QStringList aFile; // the attached files, full paths

    std::function<void()> OnCambiato;
    std::function<void()> OnChiudi;
    // The consent asked before files leave (EseguiConsensoTicket).
    std::function<bool()> ChiediConsenso;
    // The system information of the ticket, lines ending in CR LF.
    std::function<QString()> InfoSistema;

    // The wizard is shown: archives of earlier tickets go.
    void Mostra();
    void Identificazione();
    void Avanti();
    void Indietro();
    void Aggiungi();
    void AggiungiFile(const QStringList &percorsi);
    // Asks, then takes the rows out.
    void Elimina(const QList<int> &righe);
    void Invia();

    // The archive of this ticket, once named.
    QString cArchivio;

    // The mail link offered when the ticket cannot be sent.
    QUrl LinkEmail() const;

    platform::net::HttpsClient &client() { return fClient; }

private:
    QUrl indirizzo(const QString &cQuery) const;
    void vaiA(int nPagina);
    void login();
    bool creaArchivio();
    void offriEmail();
    void cambiato();

    ServiziProduttore fServizi;
    QString fEmailAssistenza;
    platform::net::HttpsClient fClient;
};

// True for an archive the ticket service does not take.
inline bool ArchivioTroppoGrande(qint64 nDimensione)
{
    return nDimensione > AssistenzaDati::kDimensioneMassima;
}

// The wizard's texts: page titles and descriptions, the drop hint.
QStringList TitoliPagineAssistenza();
QStringList DescrizioniPagineAssistenza(const QString &cSitoWeb);
extern const char TestoTrascinaFile[];
