/*
 * Routes files dropped on the practice window by the page in view and the place of the drop.
 * DMTextTargetALLEGATIDETAILDrop removes blank paths and then takes one of three ways: the
 * register copies the files, the photo page uses AllegaFotoTrascinata, and the pages of kPagine
 * use AllegaFileTrascinato. A drop on the record grid first makes a row per file, except for the
 * parties; otherwise the current row is used. The display is read again once, after the loop.
 * DMTextTargetIMMOBILIDrop stands apart and feeds PDFs to the survey import.
 */
#include "practice/attachments/rilascio_allegati.h"

#include "common/file_output.h"
#include "common/messaggi.h"
#include "practice/attachments/allegati.h"
#include "practice/attachments/azioni_allegati.h"
#include "practice/attachments/fotografie.h"
#include "practice/document/pratica.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/rows/operazioni_righe.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace
{

// The pages whose drops attach files: their list, the field that names a
// row made by a drop, and the prefix.
struct PaginaDrop {
    const char *cPagina;
    TClientDataSet TPratica::*lista;
    const char *campoNome; // null: no row is made (the parties)
    const char *cPrefisso;
};

const PaginaDrop kPagine[] = {
    {"cxTabSheetIPOCATASTALE", &TPratica::ClientDataSetIPOCATASTALE, "DESCRIZIONE", "$IPO$"},
    {"cxTabSheetURBANISTICA", &TPratica::ClientDataSetURBANISTICA, "TIPOPRATICAEDILIZIA", "$URB$"},
    {"cxTabSheetATTI", &TPratica::ClientDataSetATTI, "TIPOLOGIA", "$ATT$"},
    {"cxTabSheetCERTIFICAZIONI", &TPratica::ClientDataSetCERTIFICAZIONI, "TIPOLOGIA", "$CER$"},
    {"cxTabSheetSOGGETTI", &TPratica::ClientDataSetSOGGETTI, nullptr, "$SOG$"},
    {"cxTabSheetALTRO", &TPratica::ClientDataSetALTRO, "DESCRIZIONE", "$ALT$"},
    {"cxTabSheetSOPRALLUOGHI", &TPratica::ClientDataSetSOPRALLUOGHI, "NOTE", "$SOP$"},
};

const QLatin1String kPaginaFoto("cxTabSheetDOCUMENTAZIONEFOTO");
const QLatin1String kPaginaRegistro("cxTabSheetALLEGATI");

// The entry of the page in view, or null. The photo page and the register have no entry, so the
// drop handles them before asking here.
const PaginaDrop *paginaDrop(const TPratica &pratica)
{
    for (const PaginaDrop &p : kPagine)
        if (pratica.Vista.cPagina == QLatin1String(p.cPagina))
            return &p;
    return nullptr;
}

// Judged by the extension alone, in any letter case: "mappa.Pdf" passes, a file without an
// extension does not.
bool allegabile(const QString &cFile)
{
    const QString ext = QFileInfo(cFile).suffix().toUpper();
    return ext == QLatin1String("PDF") || ext == QLatin1String("JPG") ||
           ext == QLatin1String("BMP") || ext == QLatin1String("JPEG") ||
           ext == QLatin1String("PNG");
}

// A drop on the record grid adds a row there first, as its append does.
void nuovaRigaDa(TPratica &pratica, TDataSet &lista, const char *campo, const QString &cFile)
{
    // The focus is set first so that the append goes to the record grid. The code below then
    // relies on the new row being current and names it after the file: "pianta.v2.pdf" gives
    // "pianta.v2".
    pratica.Vista.nFuoco = FuocoPratica::Lista;
    ActionAppendiExecute(pratica);
    if (!campo)
        return;
    lista.Edit();
    lista.FieldByName(QLatin1String(campo))->SetAsString(QFileInfo(cFile).completeBaseName());
    lista.Post();
}

} // namespace

QStringList FileTrascinati(const QMimeData &mime)
{
    QStringList files;
    for (const QUrl &url : mime.urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

void AllegaFileTrascinato(TPratica &pratica, const QString &cFile, BersaglioDrop bersaglio)
{
    const PaginaDrop *p = paginaDrop(pratica);
    if (!p)
        return;
    TClientDataSet &lista = pratica.*(p->lista);
    // The parties have no campoNome, so a file dropped on their grid goes to the current party.
    if (bersaglio == BersaglioDrop::Elenco && p->campoNome)
        nuovaRigaDa(pratica, lista, p->campoNome, cFile);
    // Tested after the append, because a drop on an empty grid may just have made its first row.
    if (!lista.Active() || lista.IsEmpty())
        return;
    AllegaFile(pratica.cArchivioPath, lista.FieldByName(QStringLiteral("IDUNICO"))->AsInteger(),
               cFile, QLatin1String(p->cPrefisso), &lista);
}

void AllegaFotoTrascinata(TPratica &pratica, const QString &cFile, BersaglioDrop bersaglio,
                          bool lAdatta)
{
    TClientDataSet &foto = pratica.ClientDataSetDOCFOTO;
    const bool lNuova = bersaglio == BersaglioDrop::Elenco;
    if (lNuova)
        nuovaRigaDa(pratica, foto, nullptr, cFile);
    if (!foto.Active() || foto.IsEmpty())
        return;
    // A new row takes its date and note from the file; a drop on the photo itself leaves DATA and
    // NOTE as they are.
    if (lNuova)
        DatiFotografia(pratica, cFile, true);
    CopiaFotografia(pratica, cFile, lAdatta);
}

void DMTextTargetALLEGATIDETAILDrop(TPratica &pratica, const QStringList &aFile,
                                    BersaglioDrop bersaglio)
{
    QStringList files;
    for (const QString &f : aFile)
        if (!f.trimmed().isEmpty())
            files << f;
    if (files.isEmpty())
        return;
    const VistaPratica &vista = pratica.Vista;
    if (vista.cPagina == kPaginaRegistro) {
        // The register takes files of any type; the allegabile test applies to the other pages.
        for (const QString &f : files)
            CopiaNelFascicolo(f, pratica.cArchivioPath, QFileInfo(f).fileName());
        RicaricaDocumentazione(pratica);
        return;
    }
    if (vista.cPagina == kPaginaFoto) {
        // Empty until the first attachable file, so the question is asked once for the whole drop,
        // and not at all when nothing in it can be attached.
        std::optional<bool> lAdatta;
        for (const QString &f : files) {
            if (!allegabile(f))
                continue;
            if (!lAdatta)
                lAdatta = DomandaSiNo(QStringLiteral("Adattare automaticamente la dimensione delle "
                                                     "foto al formato di stampa?"),
                                      platform::Button::Yes);
            AllegaFotoTrascinata(pratica, f, bersaglio, *lAdatta);
        }
        if (vista.CaricaFotografia)
            vista.CaricaFotografia();
        return;
    }
    const PaginaDrop *p = paginaDrop(pratica);
    if (!p)
        return;
    TClientDataSet &lista = pratica.*(p->lista);
    // A side without parties has no one to attach to.
    if (!p->campoNome && (!lista.Active() || lista.IsEmpty()))
        return;
    for (const QString &f : files)
        if (allegabile(f))
            AllegaFileTrascinato(pratica, f, bersaglio);
    RicaricaAllegati(pratica, lista, QLatin1String(p->cPrefisso));
}

bool AccettaVisureTrascinate()
{
    return bool(ServiziComandiRegistrati().EseguiImportaVisure);
}

void DMTextTargetIMMOBILIDrop(TPratica &pratica, const QStringList &aFile)
{
    const auto &importa = ServiziComandiRegistrati().EseguiImportaVisure;
    if (!importa)
        return;
    for (const QString &f : aFile) {
        if (QFileInfo(f).suffix().toUpper() != QLatin1String("PDF"))
            continue;
        // A file is copied into the folder only after its import reports success; otherwise it is
        // passed over and the next one is tried.
        if (!importa(f, &pratica, false, true))
            continue;
        // Kept beside the practice's other documents, never over one.
        const QString copia = VerificaRegistroDocumenti(
            QDir(pratica.cArchivioPath).filePath(QStringLiteral("VISURA")), QStringLiteral("PDF"),
            false);
        QFile::copy(f, copia);
    }
}
