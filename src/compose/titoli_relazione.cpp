/*
 * Fills the $...$ placeholders of a text with values of the practice and builds the dated path of
 * the report file. SostituisciTitoli starts sostituisci at depth 0, which calls itself at depth 1
 * for a title it meets and goes no further down, so the replacement ends even when titles name
 * each other.
 */
#include "compose/titoli_relazione.h"

#include "common/date_lettere.h"
#include "common/file_output.h"
#include "platform/system/clock.h"
#include "practice/document/pratica.h"
#include "practice/texts/descrizione_soggetti.h"

#include <QDir>

namespace
{

const char *const kTitoli[] = {"TITOLO1", "TITOLO2", "TITOLO3", "SOTTOTITOLO1"};

QString opzione(TPratica &pratica, const char *cCampo)
{
    return pratica.ClientDataSetOPZIONISTAMPA.FieldByName(QLatin1String(cCampo))->AsString();
}

QString segnaposto(const char *cCampo)
{
    return u'$' + QLatin1String(cCampo) + u'$';
}

// nProfondita 0 for the text asked; a title met there is resolved at depth 1,
// where further titles go in as written.
QString sostituisci(TPratica &pratica, QString cTesto, int nProfondita)
{
    // Joined with a space and then trimmed, so an empty half leaves no stray blank.
    const QString cTipoAtto =
        (opzione(pratica, "TIPOATTO") + u' ' +
         pratica.ClientDataSetDATI.FieldByName(QStringLiteral("DESCRIZIONEFASCICOLO"))
             ->AsString()
             .toUpper())
            .trimmed();
    cTesto.replace(QStringLiteral("$TIPOATTO$"), cTipoAtto);
    // The names are built only when a placeholder asks for them; $SOGGETTI$ and $DANTICAUSA$ give
    // the same text.
    if (cTesto.contains(QStringLiteral("$DANTICAUSA$")) ||
        cTesto.contains(QStringLiteral("$SOGGETTI$"))) {
        const QString cDanti = NomiSoggetti(pratica, false, false);
        cTesto.replace(QStringLiteral("$DANTICAUSA$"), cDanti);
        cTesto.replace(QStringLiteral("$SOGGETTI$"), cDanti);
    }
    if (cTesto.contains(QStringLiteral("$AVENTICAUSA$")))
        cTesto.replace(QStringLiteral("$AVENTICAUSA$"), NomiSoggetti(pratica, true, false));
    for (const char *cCampo : kTitoli) {
        const QString cSegnaposto = segnaposto(cCampo);
        if (!cTesto.contains(cSegnaposto))
            continue;
        QString cTitolo = opzione(pratica, cCampo);
        // A title that consists only of its own placeholder goes back in unchanged. With TITOLO1
        // "A $TITOLO2$" and TITOLO2 "B", the text "$TITOLO1$" gives "A B": the call at depth 1
        // puts "B" in as stored.
        if (nProfondita == 0 && cTitolo != cSegnaposto)
            cTitolo = sostituisci(pratica, cTitolo, 1);
        cTesto.replace(cSegnaposto, cTitolo);
    }
    // An empty value after a dash would leave "(text - )"; this turns it into "(text)".
    cTesto.replace(QStringLiteral(" - )"), QStringLiteral(")"));
    return cTesto;
}

} // namespace

void SostituisciTitoli(TPratica &pratica, const QString &cTesto, QString &cResult)
{
    cResult = sostituisci(pratica, cTesto, 0);
}

QString NomeFileRelazione(const TPratica &pratica, bool lAllegati, const QString &cEstensione)
{
    const QString cNome = DataPerNomeFile(platform::Clock::today()) +
                          (lAllegati ? QStringLiteral(". Allegati alla relazione tecnica")
                                     : QStringLiteral(". Relazione tecnica"));
    return VerificaRegistroDocumenti(QDir(pratica.cArchivioPath).filePath(cNome), cEstensione,
                                     true);
}
