/*
 * Holds what the import dialogs share: the chosen document, the index of each box, and the run of
 * the subclass's esegui(), whose refusals and exceptions both end as an error message.
 */
#include "imports/copies/dialogo_documento.h"

#include "common/messaggi.h"
#include "imports/copies/stesso_documento.h"

#include <QFileInfo>

#include <exception>

void DialogoDocumento::cxButtonEditPATHDOCUMENTOPropertiesButtonClick()
{
    const QString cFile = platform::dialogs().openFile(richiestaFile());
    // Otherwise the document chosen earlier stays.
    if (!cFile.isEmpty() && QFileInfo(cFile).isFile())
        ImpostaDocumento(cFile);
}

void DialogoDocumento::ImpostaDocumento(const QString &cFile)
{
    cPathDocumento = cFile;
    // Worked out anew at each choice, so another file can enable OK again.
    lOKAbilitato = !StessoDocumento(cFile, fPraticaForm);
}

void DialogoDocumento::SceltaCambiata(const QString &cNome, int nIndice)
{
    Casella(Caselle, cNome).nIndice = nIndice;
}

int DialogoDocumento::indice(const char *cNome) const
{
    return Casella(Caselle, QLatin1String(cNome)).nIndice;
}

bool DialogoDocumento::eseguiMostrandoErrori()
{
    QString cErrore;
    try {
        if (esegui(cErrore))
            return true;
        MessaggioErrore(cErrore);
    } catch (const std::exception &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
    return false;
}

bool DialogoDocumento::cxButtonOKClick()
{
    if (eseguiMostrandoErrori())
        Messaggio(QStringLiteral("Operazione completata"));
    // True after a failure too; only the completion message depends on the outcome.
    return true;
}
