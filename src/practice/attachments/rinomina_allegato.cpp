/*
 * Renames the file of the selected attachment on disk. ActionRinominaExecute finds the page in
 * view in kPagineAllegati, asks for a name, checks it and moves the file, and has the list read
 * again when the move succeeds. The prefix and record number tie the file to its row, so they are
 * kept, as is the extension. A refused name ends the action without a message.
 */
#include "practice/attachments/rinomina_allegato.h"

#include "platform/system/file_helpers.h"
#include "platform/ui/dialog_service.h"
#include "practice/attachments/allegati.h"
#include "practice/document/pratica.h"

#include <QFileInfo>

namespace
{

// The pages with an attachments grid: their list and its prefix.
struct PaginaAllegati {
    const char *cPagina;
    TClientDataSet TPratica::*dataSet;
    const char *cPrefisso;
};

const PaginaAllegati kPagineAllegati[] = {
    {"cxTabSheetSOGGETTI", &TPratica::ClientDataSetSOGGETTI, "$SOG$"},
    {"cxTabSheetIPOCATASTALE", &TPratica::ClientDataSetIPOCATASTALE, "$IPO$"},
    {"cxTabSheetURBANISTICA", &TPratica::ClientDataSetURBANISTICA, "$URB$"},
    {"cxTabSheetATTI", &TPratica::ClientDataSetATTI, "$ATT$"},
    {"cxTabSheetCERTIFICAZIONI", &TPratica::ClientDataSetCERTIFICAZIONI, "$CER$"},
    {"cxTabSheetALTRO", &TPratica::ClientDataSetALTRO, "$ALT$"},
    {"cxTabSheetSOPRALLUOGHI", &TPratica::ClientDataSetSOPRALLUOGHI, "$SOP$"},
};

const PaginaAllegati *paginaAllegati(const TPratica &pratica)
{
    for (const PaginaAllegati &pagina : kPagineAllegati) {
        if (pratica.Vista.cPagina == QLatin1String(pagina.cPagina))
            return &pagina;
    }
    return nullptr;
}

} // namespace

void ActionRinominaExecute(TPratica &pratica)
{
    const PaginaAllegati *pagina = paginaAllegati(pratica);
    if (!pagina || !pratica.Vista.AllegatoSelezionato)
        return;
    const QString cPercorso = pratica.Vista.AllegatoSelezionato();
    // The name shown is the file's own, after prefix, record number and "-".
    const QString cFile = QFileInfo(cPercorso).fileName();
    const QString cNome = NomeAttaccato(cFile);
    if (cPercorso.isEmpty() || cNome.isEmpty())
        return;
    const QFileInfo nome(cNome);
    // Just the last extension is split off: "mappa.v2.pdf" offers "mappa.v2" for editing and keeps
    // ".pdf".
    const QString cEstensione =
        nome.suffix().isEmpty() ? QString() : QStringLiteral(".") + nome.suffix();
    const QString cVecchio = cNome.left(cNome.size() - cEstensione.size());
    const platform::InputRequest request{QStringLiteral("Rinomina"),
                                         QStringLiteral("Nome dell'allegato:"), cVecchio};
    const std::optional<QString> cNuovo = platform::dialogs().inputText(request);
    // Cancelled, empty or unchanged input ends here. Separators and ".." are refused because the
    // name becomes part of a path and could lead out of the folder.
    if (!cNuovo || cNuovo->isEmpty() || *cNuovo == cVecchio || cNuovo->contains(u'/') ||
        cNuovo->contains(u'\\') || cNuovo->contains(QLatin1String("..")))
        return;
    // cNome is the tail of the path, so cutting its length leaves folder, prefix and number:
    // "$IPO$007-mappa.pdf" with "pianta" becomes "$IPO$007-pianta.pdf".
    const QString cDestinazione =
        cPercorso.left(cPercorso.size() - cNome.size()) + *cNuovo + cEstensione;
    // A name taken by another file, in any letter case, is refused like a
    // failed move; the attachment may change the case of its own name.
    const QFileInfo destinazione(cDestinazione);
    for (const QString &cEsistente :
         platform::caseVariants(destinazione.absolutePath(), destinazione.fileName())) {
        if (cEsistente != cFile)
            return;
    }
    // A file that takes the name after the check above is still not replaced: the move fails and
    // the list is not read again.
    if (platform::renameNoReplace(cPercorso, cDestinazione) && pratica.Vista.CaricaAllegati)
        pratica.Vista.CaricaAllegati(pratica.*(pagina->dataSet), QLatin1String(pagina->cPrefisso));
}
