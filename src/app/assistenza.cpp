/*
 * Runs a four-page ticket exchange without a window: identification by licence code or login, the
 * description, the attachments, then a multipart upload. What a view shows lives in public fields,
 * which the methods change before calling cambiato() so that its callback can redraw. Mostra()
 * comes first and clears old temporary files, Identificazione() makes the first contact, and
 * Avanti() and Indietro() move between pages. Invia() names the archive, has creaArchivio() fill
 * it when files are attached, and posts the ticket; a failed post leads to offriEmail().
 */
#include "app/assistenza.h"

#include "app/dati_versione.h"
#include "common/clessidra.h"
#include "common/conversioni.h"
#include "common/date_lettere.h"
#include "common/file_e_cartelle.h"
#include "common/formato_italiano.h"
#include "common/impostazioni_globali.h"
#include "common/messaggi.h"
#include "platform/archive/zip_writer.h"
#include "platform/system/clock.h"
#include "platform/system/file_opener.h"
#include "platform/ui/dialog_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

// The extern declaration in the header gives this const array external linkage; without it the
// form could not link to it.
const char TestoTrascinaFile[] =
    "Trascinare i file qui per allegarli al ticket. E' anche possibile aggiungere file usando la "
    "funzione Aggiungi (Ctrl+Ins) associata al tasto destro del mouse, oppure il relativo pulsante "
    "della toolbar";

namespace
{

// Names the staging folder and begins each archive's name, so one search in Mostra() finds both.
const QString kTicket = QStringLiteral("TICKET");
const char kNonDisponibile[] = "Connessione non disponibile";

QString programma()
{
    return QStringLiteral("Lantica ") + QLatin1String(TestoVersione);
}

// Encodes "&", "=" and "@" too, so a typed value such as "a&b" becomes "a%26b" and stays one query
// parameter.
QByteArray pct(const QString &testo)
{
    return QUrl::toPercentEncoding(testo);
}

// The text with every line ending as CR LF.
QString conCrLf(QString testo)
{
    // Existing pairs are first reduced to LF; replacing LF directly would turn "\r\n" into
    // "\r\r\n". "a\r\nb\nc" thus ends as "a\r\nb\r\nc".
    return testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\n', QStringLiteral("\r\n"));
}

// Stands in for a real answer when there is no address to call, so callers handle a missing
// service and a failed connection in one branch.
platform::net::Reply nonDisponibile()
{
    platform::net::Reply r;
    r.error = {platform::net::ErrorKind::Other, QLatin1String(kNonDisponibile)};
    return r;
}

} // namespace

// The form picks a title with nPagina - 1, so the order here must match the page numbers and
// DescrizioniPagineAssistenza().
QStringList TitoliPagineAssistenza()
{
    return {QStringLiteral("Connessione"), QStringLiteral("Accesso al sito"),
            QStringLiteral("Descrizione assistenza"), QStringLiteral("Allega file")};
}

QStringList DescrizioniPagineAssistenza(const QString &cSitoWeb)
{
    return {
        QStringLiteral("Connessione al sito in corso. In caso di mancata connessione premere il "
                       "pulsante Connetti"),
        QStringLiteral("Inserire l'indirizzo email e la password con cui si accede al sito ") +
            (cSitoWeb.isEmpty() ? QStringLiteral("Morvel") : cSitoWeb) +
            QStringLiteral(" e premere Login"),
        QStringLiteral("Descrivere in maniera dettagliata il problema riscontrato"),
        QStringLiteral("Qualora lo si ritenga necessario, allegare uno o più file che possano "
                       "essere d'aiuto per la risoluzione del problema")};
}

AssistenzaDati::AssistenzaDati(const ServiziProduttore &servizi, const QString &cEmailAssistenza)
    : fServizi(servizi), fEmailAssistenza(cEmailAssistenza)
{
}

AssistenzaDati::~AssistenzaDati()
{
    if (!cArchivio.isEmpty())
        QFile::remove(cArchivio);
}

void AssistenzaDati::cambiato()
{
    if (OnCambiato)
        OnCambiato();
}

// Callers test the result with isEmpty() and treat an empty address as a service that cannot be
// reached.
QUrl AssistenzaDati::indirizzo(const QString &cQuery) const
{
    return IndirizzoServizio(fServizi.cServizioTicket,
                             QStringLiteral("/morvelbin/insertticket.aspx"), cQuery);
}

void AssistenzaDati::Mostra()
{
    // Archives of earlier tickets and their staging folder go; only plain
    // files are deleted, a link is not followed.
    const QDir temp(TempPath);
    // QDir matches name filters without regard to case by default; the startsWith() test narrows
    // the result to the exact capitals used here.
    for (const QFileInfo &f :
         temp.entryInfoList({kTicket + u'*'},
                            QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        if (f.fileName().startsWith(kTicket) && (f.isSymLink() || f.isFile()))
            QFile::remove(f.filePath());
    const QFileInfo staging(temp.filePath(kTicket));
    if (staging.isSymLink())
        QFile::remove(staging.filePath());
    else
        EliminaCartella(staging.filePath());
    lAvantiAbilitato = false;
    cambiato();
}

// Sets the page, counted from 1, and allows sending on the fourth only. It notifies at the end, so
// callers set the caption and the other buttons' flags before calling it.
void AssistenzaDati::vaiA(int n)
{
    nPagina = n;
    lInviaAbilitato = n == 4;
    cambiato();
}

// Runs when the wizard opens and again each time Avanti() is called on page 1. A missing customer
// code leads to the login page, a recognised one skips it and goes to page 3, and a connection
// error stays on page 1 with the button enabled for another try.
void AssistenzaDati::Identificazione()
{
    const auto login = [this] {
        cCaptionAvanti = QStringLiteral("&Login");
        lAvantiAbilitato = true;
        lIndietroAbilitato = false;
        vaiA(2);
    };
    // Without a ticket service there is nobody to log in to: the wizard
    // says so before it asks for anything.
    if (fServizi.cCodiceCliente.isEmpty() && !indirizzo(QString()).isEmpty()) {
        login();
        return;
    }
    const QUrl url = indirizzo(QStringLiteral("mode=licenza&licenza=") +
                               QString::fromLatin1(pct(fServizi.cCodiceCliente)));
    const platform::net::Reply risposta = url.isEmpty() ? nonDisponibile() : fClient.get(url);
    if (risposta.error) {
        lAvantiAbilitato = true;
        cConnessione = QLatin1String(kNonDisponibile);
        cambiato();
        return;
    }
    if (risposta.status != 200)
        return;
    const QString testo = QString::fromUtf8(risposta.body).trimmed();
    // With either answer the licence code does not settle who the customer is, so the login has
    // to.
    if (testo == QLatin1String("PIULICENZE") || testo == QLatin1String("NOLICENZA")) {
        login();
        return;
    }
    const qsizetype barra = testo.indexOf(u'|');
    nCodiceVelmora = testo.left(barra).trimmed().toInt();
    cEmail = barra < 0 ? QString() : testo.mid(barra + 1).trimmed();
    cCaptionAvanti = QStringLiteral("A&vanti");
    lAvantiAbilitato = true;
    lIndietroAbilitato = false;
    vaiA(3);
}

void AssistenzaDati::login()
{
    const QUrl url =
        indirizzo(QStringLiteral("mode=login&email=") + QString::fromLatin1(pct(cEmailDigitata)) +
                  QStringLiteral("&password=") + QString::fromLatin1(pct(cPassword)));
    if (url.isEmpty()) {
        MessaggioErrore(QLatin1String(kNonDisponibile));
        return;
    }
    const platform::net::Reply risposta = fClient.get(url);
    if (risposta.error.kind == platform::net::ErrorKind::HttpStatus)
        return;
    if (risposta.error) {
        MessaggioErrore(QLatin1String(kNonDisponibile));
        return;
    }
    if (risposta.status != 200)
        return;
    const QString testo = QString::fromUtf8(risposta.body).trimmed();
    if (testo == QLatin1String("NOLOGIN")) {
        MessaggioErrore(QStringLiteral("Indirizzo email o password non validi"));
        return;
    }
    // The typed address becomes the ticket's only here, after a refused login has already
    // returned.
    cEmail = cEmailDigitata;
    nCodiceVelmora = int(tolerantTextToFloat(testo));
    // The password served its one request.
    cPassword.clear();
    cCaptionAvanti = QStringLiteral("A&vanti");
    lIndietroAbilitato = false;
    vaiA(3);
}

// Leaving pages 1 and 2 depends on the service's answer, so those steps change the page
// themselves. On page 4 the call does nothing, because Invia() takes over there.
void AssistenzaDati::Avanti()
{
    switch (nPagina) {
    case 1:
        Identificazione();
        break;
    case 2:
        login();
        break;
    case 3:
        // A description of blanks alone counts as empty and keeps the user on page 3.
        if (cDescrizione.trimmed().isEmpty()) {
            Messaggio(QStringLiteral("Descrivere in maniera dettagliata il problema riscontrato"));
            return;
        }
        lIndietroAbilitato = true;
        vaiA(4);
        break;
    default:
        break;
    }
}

// Going back is enabled only on page 4, so in practice this returns to the description. The flag
// is cleared again there, which keeps an identified customer from going back to the login.
void AssistenzaDati::Indietro()
{
    if (nPagina <= 1)
        return;
    lIndietroAbilitato = false;
    vaiA(nPagina - 1);
}

void AssistenzaDati::Aggiungi()
{
    platform::FileRequest richiesta;
    richiesta.filters = {QStringLiteral("Tutti i file(*.*)")};
    const QString cFile = platform::dialogs().openFile(richiesta);
    if (!cFile.isEmpty() && QFileInfo(cFile).isFile())
        AggiungiFile({cFile});
}

void AssistenzaDati::AggiungiFile(const QStringList &percorsi)
{
    // Folders and paths that no longer exist are passed over. Absolute paths keep the later copy
    // independent of the current directory.
    for (const QString &p : percorsi)
        if (QFileInfo(p).isFile())
            aFile << QFileInfo(p).absoluteFilePath();
    cambiato();
}

// The question names the first row given, but a yes removes every valid row. Each row must be
// listed once: a repeated index would also take out the file that moved into its place.
void AssistenzaDati::Elimina(const QList<int> &righe)
{
    if (aFile.isEmpty() || righe.isEmpty())
        return;
    if (!DomandaSiNo(QStringLiteral("Eliminare il file ") + aFile.value(righe.first()) + u'?',
                     platform::Button::No))
        return;
    QList<int> ordinate = righe;
    // Highest row first, because each removal shifts the rows after it. For rows 1 and 3, removing
    // 1 first would leave the wanted file at 2.
    std::sort(ordinate.begin(), ordinate.end(), std::greater<>());
    for (int r : ordinate)
        if (r >= 0 && r < aFile.size())
            aFile.removeAt(r);
    cambiato();
}

// Packs the attachments into cArchivio, which Invia() must have named already. Files are copied to
// a staging folder and zipped from there in name order; a file that cannot be copied is noted in
// FileNonSalvati and the rest go on. Returns false, after an error message, when the archive
// itself fails.
bool AssistenzaDati::creaArchivio()
{
    const QString cStaging = QDir(TempPath).filePath(kTicket);
    // Leftovers would be zipped with this ticket's files, and QFile::copy() does not overwrite an
    // existing name.
    EliminaCartella(cStaging);
    QDir().mkpath(cStaging);
    QFile::setPermissions(cStaging, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSet<QString> copiati;
    for (const QString &cFile : aFile) {
        const QString cNome = QFileInfo(cFile).fileName();
        // Names meet on the support's side regardless of case.
        if (copiati.contains(cNome.toLower()))
            continue;
        if (!QFile::copy(cFile, QDir(cStaging).filePath(cNome))) {
            FileNonSalvati += QStringLiteral("- ") + cNome + QStringLiteral("\r\n");
            continue;
        }
        // Recorded only after a successful copy, so a later file of the same name still gets its
        // turn when the first could not be read.
        copiati.insert(cNome.toLower());
    }
    archive::ZipWriter zip;
    bool ok = zip.create(cArchivio);
    // Once ok is false the short circuit skips the remaining files and the commit.
    for (const QString &cNome : QDir(cStaging).entryList(QDir::Files, QDir::Name))
        ok = ok && zip.addFile(cNome, QDir(cStaging).filePath(cNome));
    ok = ok && zip.commit();
    // The user's attachments are for the support only.
    ok = ok && QFile::setPermissions(cArchivio, QFile::ReadOwner | QFile::WriteOwner);
    EliminaCartella(cStaging);
    if (!ok)
        MessaggioErrore(QStringLiteral("Impossibile creare l'archivio dei file allegati: ") +
                        zip.errorString());
    return ok;
}

QUrl AssistenzaDati::LinkEmail() const
{
    const QString info = InfoSistema ? InfoSistema() : QString();
    // Each part is encoded separately, and the address gets its "@" back. Since the link is then
    // already encoded, it is read with fromEncoded().
    const QByteArray link = "mailto:" + pct(fEmailAssistenza.trimmed()).replace("%40", "@") +
                            "?subject=" +
                            pct(QStringLiteral("Richiesta assistenza per ") + programma() +
                                QStringLiteral(" (licenza ") + fServizi.cCodiceCliente + u')') +
                            "&body=" + pct(info);
    return QUrl::fromEncoded(link);
}

// Unlocks the wizard before asking, so that after either answer the user can try to send again.
// The mail program is started only on a yes, and only a failed start brings the error message.
void AssistenzaDati::offriEmail()
{
    lAnnullaAbilitato = true;
    lProgressoVisibile = false;
    lAbilitato = true;
    cambiato();
    if (DomandaSiNo(
            QStringLiteral("Errore in fase di creazione del ticket. La richiesta di "
                           "assistenza NON è stata inviata.\n\nSi desidera inviare una mail "
                           "all'indirizzo ") +
                fEmailAssistenza + u'?',
            platform::Button::No) &&
        platform::fileOpener().openUrl(LinkEmail()) != platform::OpenOutcome::Opened)
        MessaggioErrore(QStringLiteral("Impossibile avviare il gestore e-mail"));
}

void AssistenzaDati::Invia()
{
    // Without attachments no consent is asked. With them, an unset callback counts as a refusal.
    if (!aFile.isEmpty() && !(ChiediConsenso && ChiediConsenso()))
        return;
    const Clessidra clessidra;
    lAbilitato = false;
    cambiato();
    // Read once, so the date and time in the archive's name belong to the same instant even around
    // midnight.
    const QDateTime adesso = platform::Clock::now();
    cArchivio = QDir(TempPath).filePath(QStringLiteral("TICKET_") + DataPerNomeFile(adesso.date()) +
                                        u'_' + adesso.time().toString(QStringLiteral("HH.mm.ss")) +
                                        QStringLiteral(".ZIP"));
    if (!aFile.isEmpty() && !creaArchivio()) {
        lAbilitato = true;
        cambiato();
        return;
    }
    const QFileInfo archivio(cArchivio);
    // The limit itself is accepted: 16777216 bytes, or 16 x 1024 x 1024, pass and one byte more is
    // refused. The wizard stays on page 4, where files can be removed before another try.
    if (archivio.exists() && ArchivioTroppoGrande(archivio.size())) {
        Messaggio(QStringLiteral("La dimensione del file creato è pari a ") +
                  formatFloatItalian(double(archivio.size()) / (1024.0 * 1024.0), 1) +
                  QStringLiteral(" Mb (superiore alla dimensione massima consentita di 16 Mb).\n\n"
                                 "Il ticket di assistenza non verrà creato."));
        QFile::remove(cArchivio);
        lIndietroAbilitato = lInviaAbilitato = lAnnullaAbilitato = lAbilitato = true;
        cambiato();
        return;
    }
    std::vector<platform::net::FormPart> campi = {
        platform::net::FormPart::field(QStringLiteral("email"), cEmail.toUtf8()),
        platform::net::FormPart::field(QStringLiteral("licenza"), fServizi.cCodiceCliente.toUtf8()),
        platform::net::FormPart::field(QStringLiteral("codicevelmora"),
                                       QByteArray::number(nCodiceVelmora)),
        platform::net::FormPart::field(QStringLiteral("prodotto"), CodiceProdotto),
        platform::net::FormPart::text(QStringLiteral("problema"),
                                      programma() + QStringLiteral("\r\n\r\n") +
                                          conCrLf(cDescrizione) + QStringLiteral("\r\n\r\n") +
                                          (InfoSistema ? InfoSistema() : QString()))};
    // The archive has a name even when nothing was attached, so its existence on disk decides
    // whether the part is added.
    if (archivio.exists()) {
        QFile f(cArchivio);
        if (!f.open(QIODevice::ReadOnly)) {
            offriEmail();
            return;
        }
        campi.push_back(platform::net::FormPart::file(QStringLiteral("allegato"), f.readAll(),
                                                      archivio.fileName()));
    }
    lProgressoVisibile = true;
    nInviati = 0;
    cambiato();
    const QUrl url = indirizzo(QStringLiteral("mode=insert"));
    const platform::net::Reply risposta =
        url.isEmpty() ? nonDisponibile()
                      : fClient.postMultipart(url, campi, [this](qint64 fatti, qint64 totale) {
                            nInviati = fatti;
                            nDaInviare = totale;
                            cambiato();
                        });
    if (risposta.error) {
        offriEmail();
        return;
    }
    lProgressoVisibile = false;
    lAbilitato = true;
    if (risposta.status != 200) {
        cambiato();
        return;
    }
    Messaggio(
        QStringLiteral("Il tuo ticket è stato creato correttamente. Un nostro tecnico prenderà "
                       "in carico la tua richiesta e ti risponderà nel più breve tempo "
                       "possibile."));
    // The archive is removed before OnChiudi(), which ends the dialog.
    QFile::remove(cArchivio);
    if (OnChiudi)
        OnChiudi();
}
