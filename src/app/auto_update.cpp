/*
 * Drives an update check and download as a three-page state machine that knows no widgets. Avanti
 * moves from the welcome page to CheckUpdate, then to Download, and at the end hands the saved
 * file's name to cResult; Annulla and Chiusura end the exchange early. Each step writes the public
 * fields and calls cambiato so that a view can redraw. CheckUpdate must have accepted a link and a
 * version before Download runs, since the file name is built from both. Cancelling works through
 * cResult, which Download reads again once the transfer returns.
 */
#include "app/auto_update.h"

#include "app/dati_versione.h"
#include "common/clessidra.h"
#include "common/file_e_cartelle.h"
#include "common/formato_italiano.h"
#include "common/messaggi.h"
#include "common/versione.h"
#include "platform/system/clock.h"
#include "platform/system/file_opener.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTime>

namespace
{

// A size as the page shows it: kilobytes ("292 Kb."), and bytes for a file
// below one kilobyte, which would otherwise read "0 Kb.".
QString dimensione(qint64 bytes)
{
    // A negative count is shown as "0 byte".
    if (bytes < 1024)
        return QString::number(std::max<qint64>(bytes, 0)) + QStringLiteral(" byte");
    // The division is between integers and drops the fraction: 300000 bytes give 292, not 292.97.
    return formatFloatItalian(double(bytes / 1024), 0, true) + QStringLiteral(" Kb.");
}

// A file name that a link may give as it is: letters, digits, points,
// hyphens and underscores, not beginning with a point.
bool nomeSemplice(const QString &cNome)
{
    // A percent sign or a slash is outside the set, so "setup.exe" matches while "a%2Fb.exe" and
    // ".profile" do not.
    static const QRegularExpression forma(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
    return forma.match(cNome).hasMatch();
}

// The remaining time of a transfer as a time of day.
QString tempoResiduo(qint64 trascorsoMs, qint64 ricevuti, qint64 totale)
{
    // Assumes a constant speed: 25 of 100 bytes in 10000 ms give 10000 * 100 / 25 - 10000 = 30000
    // ms, shown as 00:00:30. With nothing received, or no known total, the answer stays zero.
    qint64 residuo = 0;
    if (ricevuti > 0 && totale > ricevuti)
        residuo = trascorsoMs * totale / ricevuti - trascorsoMs;
    // QTime wraps at midnight, so the value stops at 23:59:59.999; this also keeps it within an
    // int.
    return QTime(0, 0)
        .addMSecs(int(std::min<qint64>(residuo, 86399999)))
        .toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

// The settings are kept as copies, so the arguments may be temporaries. Nothing is contacted until
// Avanti is called.
AutoUpdateDati::AutoUpdateDati(bool lAutomatico, const ServiziProduttore &servizi,
                               const ContattiProduttore &contatti, const QString &cCartellaDownload)
    : lAuto(lAutomatico), fServizi(servizi), fContatti(contatti),
      fCartellaDownload(cCartellaDownload)
{
    cIstruzioneAvanti = QStringLiteral(
        "Premere [B]Avanti[/B] per iniziare il download degli aggiornamenti disponibili.");
    cIstruzioneNovita =
        QStringLiteral("Premere [B]Novità[/B] per visualizzare le migliorie introdotte.");
}

void AutoUpdateDati::cambiato()
{
    // Without a view the callback is empty, and calling an empty std::function would throw.
    if (OnCambiato)
        OnCambiato();
}

void AutoUpdateDati::Avanti()
{
    switch (nPagina) {
    case 1:
        // Turned off before the check so that a second press cannot start it again. Only the
        // free-update branch of CheckUpdate turns it back on.
        lAvantiAbilitato = false;
        nPagina = 2;
        // Page 2 is announced before the check begins, so the view has changed page when the first
        // status text arrives.
        cambiato();
        CheckUpdate();
        break;
    case 2:
        Download();
        break;
    default:
        // Set before closing: Chiusura fills in a result only where it finds none.
        cResult = cFileName;
        if (OnChiudi)
            OnChiudi();
    }
}

void AutoUpdateDati::collegamentoNonDisponibile()
{
    cStato = QStringLiteral("Connessione non disponibile");
    cStato2 = QStringLiteral("Impossibile stabilire il collegamento al sito");
    // The caption is also state: with anything but "Annulla" the button closes without a question
    // and Annulla reports RisultatoNessunAggiornamento.
    cCaptionAnnulla = QStringLiteral("Chiudi");
    lAvantiAbilitato = false;
    cambiato();
}

// Asks the service for the newest version and sorts the answer into none, paid or free. Transport
// errors leave as NetFailure, while a missing address, a status other than 200 or a refused reply
// ends in collegamentoNonDisponibile.
void AutoUpdateDati::CheckUpdate()
{
    const Clessidra clessidra;
    cStato = QStringLiteral("Connessione in corso");
    cLink.clear();
    cVersioneSito.clear();
    cambiato();
    const QUrl servizio =
        IndirizzoServizio(fServizi.cServizioAggiornamenti, QStringLiteral("/morvelbin/update.aspx"),
                          QStringLiteral("prodotto=%1&versione=%2&anno=%3")
                              .arg(QLatin1String(CodiceProdotto), QLatin1String(VersioneSito),
                                   QLatin1String(AnnoVersione)));
    if (servizio.isEmpty()) {
        collegamentoNonDisponibile();
        return;
    }
    // The service's own host and port tell whether the network is there.
    if (const platform::net::NetError e =
            platform::net::HttpsClient::probe(servizio.host(), quint16(servizio.port(443))))
        throw platform::net::NetFailure(e);

    cStato = QStringLiteral("Connessione disponibile, collegamento al database in corso");
    cambiato();
    const platform::net::Reply risposta = fClient.get(servizio);
    if (risposta.error)
        throw platform::net::NetFailure(risposta.error);
    if (risposta.status != 200) {
        collegamentoNonDisponibile();
        return;
    }
    // Fields are found by position among the non-empty parts: year, version, link. Five characters
    // are cut from the first and nine from the second, so a first part of five characters followed
    // by 2024 yields "2024". A missing part reads as an empty string, so a reply without a third
    // part means that there is no update.
    QStringList parti;
    for (const QString &parte : QString::fromUtf8(risposta.body).split(QStringLiteral("<br>")))
        if (!parte.isEmpty())
            parti << parte;
    const QString cAnno = parti.value(0).mid(5).trimmed();
    const QString cVersione = parti.value(1).mid(9).trimmed();
    const QString cIndirizzo = parti.value(2).trimmed();
    if (cIndirizzo.isEmpty()) {
        cStato = QStringLiteral("Nessun aggiornamento attualmente disponibile");
        cCaptionAnnulla = QStringLiteral("Fine");
        cambiato();
        return;
    }
    // The version becomes part of a file name and the link is fetched:
    // anything else than a plain version and an https address is refused.
    const QUrl link(cIndirizzo);
    if (!VersioneSitoValida(cVersione) || !IndirizzoSicuro(link)) {
        collegamentoNonDisponibile();
        return;
    }
    // Stored only after both checks, because Download and nomeFileDownload use them without
    // checking again.
    cVersioneSito = cVersione;
    cLink = cIndirizzo;
    // Zero or less means that the site's version is no newer than this one, whatever its year.
    if (ConfrontaVersioni(cVersioneSito, QLatin1String(VersioneSito)) <= 0) {
        cStato = QStringLiteral("Nessun aggiornamento attualmente disponibile");
        lAvantiAbilitato = false;
        cCaptionAnnulla = QStringLiteral("Fine");
    } else if (cAnno != QLatin1String(AnnoVersione)) {
        cStato =
            QStringLiteral("E' disponibile un aggiornamento a pagamento alla v. ") + cVersioneSito;
        // A different year makes the upgrade a paid one: the button stays disabled and is hidden
        // too, so the window cannot start this download.
        lAvantiVisibile = false;
        cCaptionAnnulla = QStringLiteral("Chiudi");
        cIstruzioneAvanti =
            QStringLiteral("Contattare Morvel per conoscere le modalità di upgrade");
        // Only the contacts that are filled in are joined, so no separator is left hanging.
        QStringList recapiti;
        if (!fContatti.cTelefono.isEmpty())
            recapiti << QStringLiteral("Tel. ") + fContatti.cTelefono;
        if (!fContatti.cFax.isEmpty())
            recapiti << QStringLiteral("Fax ") + fContatti.cFax;
        if (!fContatti.cEmailInformazioni.isEmpty())
            recapiti << QStringLiteral("E-mail ") + fContatti.cEmailInformazioni;
        cIstruzioneNovita = recapiti.join(QStringLiteral(" - "));
    } else {
        cStato = QStringLiteral("E' disponibile un aggiornamento gratuito alla versione ") +
                 cVersioneSito;
        cambiato();
        const platform::net::Reply testa = fClient.head(link);
        if (testa.error)
            throw platform::net::NetFailure(testa.error);
        // The size comes from a HEAD request. If that is not answered with 200 it becomes -1,
        // meaning unknown: the page shows no size and Download skips its length comparison.
        fDimensione = testa.status == 200 ? testa.contentLength : -1;
        cStato2 = fDimensione >= 0
                      ? QStringLiteral("Dimensione del file: ") + dimensione(fDimensione)
                      : QString();
        lAvantiAbilitato = true;
        lNovitaVisibile = true;
    }
    cambiato();
}

// Prefers the link's own file name and otherwise builds one from the version. With version 1.2.3,
// a link ending in "a%2Fb.exe" fails nomeSemplice but its suffix passes, giving "setup123.exe".
QString AutoUpdateDati::nomeFileDownload() const
{
    // The name as the link spells it: an encoded separator stays encoded.
    const QString cNomeLink = QUrl(cLink).fileName(QUrl::FullyEncoded);
    QString cNome = cNomeLink;
    if (!nomeSemplice(cNome)) {
        QString cEstensione = QFileInfo(cNomeLink).suffix();
        // The suffix comes from the same link, so it must pass the same test or be dropped.
        if (!nomeSemplice(cEstensione))
            cEstensione.clear();
        cNome = QStringLiteral("setup") + QString(cVersioneSito).remove(u'.') +
                (cEstensione.isEmpty() ? QString() : u'.' + cEstensione);
    }
    const QFileInfo info(QDir(fCartellaDownload).filePath(cNome));
    QString cEstensione = info.suffix();
    // Only the last suffix is split off: "pack.v2.exe" gives the base "pack.v2" and the extension
    // "exe".
    QString cBase = info.path() + u'/' + info.completeBaseName();
    // A name without a suffix keeps its whole path as the base and gets "bin".
    if (cEstensione.isEmpty()) {
        cBase = info.filePath();
        cEstensione = QStringLiteral("bin");
    }
    // An existing file is never replaced: the first free "name (n)".
    return VerificaRegistroDocumenti(cBase, cEstensione, false);
}

// Fetches cLink into a temporary file and moves to page 3 only when the file is complete and
// renamed. Every other way out leaves nPagina at 2.
void AutoUpdateDati::Download()
{
    lDownloadInCorso = true;
    lGruppoDownload = true;
    lAvantiAbilitato = false;
    lNovitaVisibile = false;
    // Clears the flag on every exit, including the early returns and a thrown NetFailure.
    struct FineDownload {
        bool &flag;
        ~FineDownload() { flag = false; }
    } fine{lDownloadInCorso};

    QDir().mkpath(fCartellaDownload);
    cFileName = nomeFileDownload();
    // Written under a temporary name, renamed only when complete; never
    // executable.
    QSaveFile file(cFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        MessaggioErrore(QStringLiteral("Impossibile creare il file ") + cFileName + ": " +
                        file.errorString());
        collegamentoNonDisponibile();
        return;
    }
    dTime = platform::Clock::now();
    // An unknown size becomes 0 here, until a progress report brings a total.
    nMassimo = std::max<qint64>(fDimensione, 0);
    nPosizione = 0;
    cambiato();
    const auto avanzamento = [this](qint64 ricevuti, qint64 totale) {
        // A report that arrives after cancelling must not touch the page again.
        if (!lDownloadInCorso || cResult == QLatin1String(RisultatoAnnullato))
            return;
        if (totale > 0)
            nMassimo = totale;
        nPosizione = ricevuti;
        cDownload = QStringLiteral("Download in corso (") + dimensione(ricevuti) + " di " +
                    dimensione(nMassimo) + ") - " +
                    tempoResiduo(dTime.msecsTo(platform::Clock::now()), ricevuti, nMassimo) +
                    " al termine";
        cambiato();
    };
    const platform::net::Reply risposta =
        fClient.download(QUrl(cLink), file, fDimensione, avanzamento);
    // Tested before the reply, because a cancelled transfer may look like a failed one; the user
    // would then get an error for their own choice.
    if (cResult == QLatin1String(RisultatoAnnullato)) {
        file.cancelWriting();
        return;
    }
    // A 200 reply alone is not enough: with 300000 bytes announced and 299999 written, the file is
    // dropped. Without an announced size this comparison is skipped.
    const bool completo = !risposta.error && risposta.status == 200 &&
                          (fDimensione < 0 || file.size() == fDimensione);
    // The commit is tried only for a complete file, and it is what makes the final name appear. It
    // can fail too, which is treated like a broken transfer.
    if (!completo || !file.commit()) {
        file.cancelWriting();
        collegamentoNonDisponibile();
        // TooLarge is told by the page alone; other transport errors are also thrown, after the
        // page has been updated.
        if (risposta.error && risposta.error.kind != platform::net::ErrorKind::TooLarge)
            throw platform::net::NetFailure(risposta.error);
        return;
    }
    // Read from the saved file, so the bar ends full even when no size was ever announced.
    const qint64 totale = QFileInfo(cFileName).size();
    nMassimo = nPosizione = totale;
    cDownload = QStringLiteral("Download in corso (") + dimensione(totale) + " di " +
                dimensione(totale) + ") - 00:00:00 al termine";
    cFileSalvato = QStringLiteral("Il file è stato salvato in: ") + cFileName;
    lAvantiAbilitato = true;
    // The guard would clear this only after cambiato has run, and the view would still see a
    // running download.
    lDownloadInCorso = false;
    nPagina = 3;
    cambiato();
}

// Serves as cancel, close and finish, depending on the caption and the page. With the caption
// still "Annulla" on page 1 or 3, it closes without setting a result.
void AutoUpdateDati::Annulla()
{
    if (cCaptionAnnulla != QLatin1String("Annulla")) {
        cResult = QLatin1String(RisultatoNessunAggiornamento);
    } else if (nPagina == 2) {
        // A refusal returns before anything changes, so a running transfer goes on.
        if (!Conferma(QStringLiteral("Annullare il download del service pack?"),
                      platform::Button::Cancel))
            return;
        // Set before the abort, because Download and its progress callback recognise a
        // cancellation by this value.
        cResult = QLatin1String(RisultatoAnnullato);
        fClient.abort();
    }
    if (OnChiudi)
        OnChiudi();
}

void AutoUpdateDati::Novita()
{
    QString cPagina = fServizi.cPaginaNovita;
    // The setting wins; the maker's site is used only when no page is configured.
    if (cPagina.isEmpty() && !fContatti.cSitoWeb.isEmpty())
        cPagina = fContatti.cSitoWeb + QStringLiteral("/lantica/factsheet/tuttelenovita/");
    ApriPaginaProduttore(cPagina);
}

void AutoUpdateDati::Chiusura()
{
    // A download still running stops before the dialog goes; its partial
    // file is dropped by the download itself.
    if (fClient.busy()) {
        // A result that is already set, such as that of a confirmed cancellation, is kept.
        if (cResult.isEmpty())
            cResult = QLatin1String(RisultatoAnnullato);
        fClient.abort();
    }
}

QStringList TestiBenvenutoAggiornamento(bool lAuto)
{
    // The first line is the page's title; the view sets it in larger, bold type.
    QStringList testi = {
        QStringLiteral("Benvenuti nella funzione di auto aggiornamento"),
        QStringLiteral(
            "La funzione di auto-aggiornamento utilizzerà la connessione ad internet per "
            "verificare la disponibilità di eventuali service pack."),
        QStringLiteral("Premere [B]Avanti[/B] per visualizzare gli aggiornamenti disponibili e le "
                       "relative novità.")};
    if (lAuto)
        testi << QStringLiteral("E' possibile disabilitare questa funzione tramite il menu "
                                "Strumenti | Impostazioni generali ...");
    return testi;
}

QStringList TestiFineAggiornamento()
{
    return {QStringLiteral("Congratulazioni il download dell'aggiornamento è andato a buon fine."),
            QStringLiteral("Premere [B]Avanti[/B] per aprire la cartella che contiene il service "
                           "pack (il programma resta aperto)"),
            QStringLiteral("Premere [B]Annulla[/B] per installare manualmente il service pack")};
}

void ApriCartellaAggiornamento(const QString &cFile)
{
    // The callers may pass a result word such as "NOUPDATE", which names no file and ends here
    // quietly.
    if (!EsisteFile(cFile))
        return;
    if (platform::fileOpener().openFile(QFileInfo(cFile).absolutePath()) !=
        platform::OpenOutcome::Opened)
        MessaggioErrore(QStringLiteral("Impossibile aprire la cartella ") +
                        QFileInfo(cFile).absolutePath());
}
