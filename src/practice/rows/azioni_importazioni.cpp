/*
 * Runs the practice's import commands: each settles its source, then hands it over to an importer
 * reached through the registered services. The survey, succession and valuation commands first ask
 * for a file and leave the practice untouched unless an existing one is chosen. The PDF command
 * alone chooses between parties and properties, and it files a copy of what it read. Copying from
 * another practice asks for no file here; it switches off field handlers before its importer runs.
 * The dialogs of the two survey commands are shared state that outlives each call.
 */
#include "practice/rows/azioni_importazioni.h"

#include "common/file_output.h"
#include "common/global_settings.h"
#include "platform/system/file_helpers.h"
#include "platform/system/settings.h"
#include "platform/ui/dialog_service.h"
#include "practice/document/pratica.h"
#include "practice/fields/protezioni_dataset.h"
#include "practice/hooks/servizi_comandi.h"

#include <QFile>
#include <QFileInfo>

namespace
{

const ServiziComandi &servizi()
{
    return ServiziComandiRegistrati();
}

// True when TIPOCONTRATTO is 4. A closed dataset or a missing field counts as false, so no caller
// has to check them first.
bool divisione(const TPratica &pratica)
{
    const TField *tipo = pratica.ClientDataSetDATI.Active()
                             ? pratica.ClientDataSetDATI.FindField(QStringLiteral("TIPOCONTRATTO"))
                             : nullptr;
    return tipo && tipo->AsInteger() == 4;
}

platform::FileRequest &dialogoVisuraPDF()
{
    // Static, so that the folder scegliFile stores in it is still there at the next import. PDF
    // and XML have one request each: a PDF chosen in one folder does not move the XML dialog.
    static platform::FileRequest request{QStringLiteral("Importa da visura catastale"),
                                         {},
                                         {},
                                         {QStringLiteral("Documento PDF (*.PDF)")},
                                         {}};
    return request;
}

platform::FileRequest &dialogoVisuraXML()
{
    static platform::FileRequest request{QStringLiteral("Importa da visura catastale"),
                                         {},
                                         {},
                                         {QStringLiteral("Documento XML (*.XML)")},
                                         {}};
    return request;
}

// The file chosen with a dialog that keeps its folder from one use to the
// next; empty unless an existing file was chosen.
QString scegliFile(platform::FileRequest &request)
{
    const QString cFile = platform::dialogs().openFile(request);
    // An empty answer, a folder or a missing file ends here, before the remembered folder is
    // changed.
    if (cFile.isEmpty() || !QFileInfo(cFile).isFile())
        return {};
    request.folder = QFileInfo(cFile).absolutePath();
    return cFile;
}

void ridisegna(TPratica &pratica)
{
    if (pratica.Vista.Ridisegna)
        pratica.Vista.Ridisegna();
}

// The folder where a sibling product keeps its documents, else the user's
// documents folder.
QString cartellaProdotto(const char *cChiave)
{
    const platform::Settings settings;
    const QString key = QLatin1String(cChiave);
    // The fallback covers two cases: the key is missing, or it exists with an empty path.
    const QString cCartella =
        settings.keyExists(key)
            ? settings.readString(key, QLatin1String(platform::registry::DataPath))
            : QString();
    return cCartella.isEmpty() ? CartellaDocumenti : cCartella;
}

// The change handlers that must not run while another practice's data are
// copied in.
void staccaGestoriCopia(TPratica &pratica, GestoriCampiStaccati &staccati)
{
    for (int n : {1, 2}) {
        // The number completes each name: CAPARRAIMPORTO gives CAPARRAIMPORTO1 and
        // CAPARRAIMPORTO2, so the seven stems detach fourteen fields.
        for (const char *campo :
             {"CAPARRASOGGETTAREGISTRO", "CAPARRAIMPORTO", "DATAPREVISTAATTO", "NUMEROPAGINEDOC",
              "NUMEROCOPIEDOC", "IMPOSTADIBOLLOALLEGATI", "CAPARRAIMPOSTA"})
            staccati.stacca(pratica.ClientDataSetDATI, QLatin1String(campo) + QString::number(n));
    }
    for (const char *campo : {"SOGGETTOREGISTRO", "IMPORTO", "IMPOSTA"})
        staccati.stacca(pratica.ClientDataSetACCONTI, QLatin1String(campo));
    for (const char *campo : {"CATASTO", "CALVALORECATASTALE", "VALORESTIMATO"})
        staccati.stacca(pratica.ClientDataSetIMMOBILI, QLatin1String(campo));
}

} // namespace

void ActionImportaVisuraPDFExecute(TPratica &pratica, TAzionePratica &azione)
{
    const QString cFile = scegliFile(dialogoVisuraPDF());
    if (cFile.isEmpty())
        return;
    ridisegna(pratica);
    const ServiziComandi &s = servizi();
    const bool lSoggetti = pratica.Vista.cPagina == QLatin1String("cxTabSheetSOGGETTI") ||
                           azione.Hint == QLatin1String("SOG");
    if (lSoggetti) {
        s.EseguiImportaSoggettiVisure(cFile, pratica.ClientDataSetSOGGETTI, divisione(pratica));
        // The hint counts for one run. Left in place, the next import from the properties page
        // would read parties again.
        azione.Hint.clear();
        return;
    }
    // A failed import leaves no copy of the survey in the practice.
    if (!s.EseguiImportaVisure(cFile, &pratica, false, false))
        return;
    // The survey is kept with the practice as one more document.
    const QString cCopia = VerificaRegistroDocumenti(
        platform::joinPath(pratica.cArchivioPath, QStringLiteral("VISURA")), QStringLiteral("PDF"),
        false);
    // QFile::copy does not overwrite, so the target has to be a name not yet in use.
    QFile::copy(cFile, cCopia);
}

// Takes the same path as the PDF import of properties, but the page in view plays no part and the
// file is not copied into the practice.
void ActionImportaVisuraXMLExecute(TPratica &pratica, TAzionePratica &)
{
    const QString cFile = scegliFile(dialogoVisuraXML());
    if (cFile.isEmpty())
        return;
    ridisegna(pratica);
    servizi().EseguiImportaVisure(cFile, &pratica, false, false);
}

void ActionImportaRUVELExecute(TPratica &pratica, TAzionePratica &)
{
    // A new request at each run: the start folder is read from the settings again, and the folder
    // the user moves to is not remembered.
    platform::FileRequest request;
    request.title = QStringLiteral("Importa da RUVEL");
    request.folder = cartellaProdotto(platform::registry::RuvelKey);
    request.filters = {QStringLiteral("Tutti i documenti di RUVEL (*.RUVEL *.RUVELX)"),
                       QStringLiteral("Documenti di RUVEL - Modello 4 (*.RUVEL)"),
                       QStringLiteral("Documenti di RUVEL - Modello Telematico (*.RUVELX)")};
    const QString cFile = platform::dialogs().openFile(request);
    if (!cFile.isEmpty() && QFileInfo(cFile).isFile())
        servizi().EseguiImportaRuvel(pratica, cFile);
}

void ActionImportazioneDaQV3Execute(TPratica &pratica, TAzionePratica &)
{
    // A dialog of its own: the documents dialog keeps DataPath as its
    // folder whatever happens here.
    platform::FileRequest request;
    request.title = QStringLiteral("Importa stima immobiliare");
    request.folder = cartellaProdotto(platform::registry::TelmorKey);
    request.filters = {QStringLiteral("Stima immobiliare (*.QV3)")};
    request.defaultSuffix = QStringLiteral("QV3");
    const QString cFile = platform::dialogs().openFile(request);
    if (!cFile.isEmpty() && QFileInfo(cFile).isFile())
        servizi().EseguiImportaDaQV3(pratica, cFile);
}

void ActionImportazioneDaAltraPraticaQV1Execute(TPratica &pratica, TAzionePratica &)
{
    // Declared before the copy and held to the end of the function, so the handlers stay off for
    // the whole import.
    GestoriCampiStaccati staccati;
    staccaGestoriCopia(pratica, staccati);
    servizi().EseguiCopyDatidaDocQV1(pratica);
}
