#pragma once
// "Auto aggiornamento": asks the maker's update service whether a newer
// version exists, tells free updates from paid ones and downloads a free one
// into the user's download folder. What the dialog shows is held here, so
// that tests drive the whole exchange without a window; TAutoUpdateForm only
// shows it. Nothing downloaded is ever run: the caller opens the folder.

#include "app/about.h"
#include "app/servizi_produttore.h"
#include "platform/net/https_client.h"

#include <QDateTime>
#include <QString>

#include <functional>

inline constexpr char RisultatoNessunAggiornamento[] = "NOUPDATE";
inline constexpr char RisultatoAnnullato[] = "ANNULLAOP";

class AutoUpdateDati
{
public:
    AutoUpdateDati(bool lAutomatico, const ServiziProduttore &servizi,
                   const ContattiProduttore &contatti, const QString &cCartellaDownload);

    // The dialog's fields.
    bool lAuto = false;
    QString cVersioneSito, cLink, cFileName;
    bool lDownloadInCorso = false;
    QDateTime dTime;
    QString cResult;

    // What the pages show; [B]...[/B] marks bold text.
    int nPagina = 1;
    QString cStato, cStato2;
    QString cIstruzioneAvanti, cIstruzioneNovita;
    bool lGruppoDownload = false;
    qint64 nMassimo = 0, nPosizione = 0;
    QString cDownload;
    QString cFileSalvato;
    QString cCaptionAnnulla = QStringLiteral("Annulla");
    bool lAvantiAbilitato = true, lAvantiVisibile = true, lNovitaVisibile = false;

    // The view refreshes itself; the dialog closes.
    std::function<void()> OnCambiato;
    std::function<void()> OnChiudi;

    void Avanti();
    void Annulla();
    void Novita();
    // The dialog goes away: a running download stops, a cancelled one
    // leaves nothing behind.
    void Chiusura();

    platform::net::HttpsClient &client() { return fClient; }

private:
    void CheckUpdate();
    void Download();
    void collegamentoNonDisponibile();
    QString nomeFileDownload() const;
    void cambiato();

    ServiziProduttore fServizi;
    ContattiProduttore fContatti;
    QString fCartellaDownload;
    qint64 fDimensione = -1;
    platform::net::HttpsClient fClient;
};

// The lines of page 1, page 2 and page 3 as the dialog shows them.
QStringList TestiBenvenutoAggiornamento(bool lAuto);
QStringList TestiFineAggiornamento();

// Opens the folder holding a downloaded update with the desktop's file
// manager; nothing when the path names no file.
void ApriCartellaAggiornamento(const QString &cFile);
