/*
 * Runs the print of a practice's technical report, from loading the stored options to opening the
 * finished file. ButtonOKClick takes one of two routes: format 1 composes the chapter model and
 * prints it as a PDF, while another value composes a word-processor document and can add a PDF of
 * the attachments. The routes share the options, the page frame in cornice, the chapter model and
 * the attachment list, so composing has to come before the PDF run that reads them. FormShow has
 * to load the options before OK, which takes its choices and the font from them.
 */
#include "compose/stampa_fascicolo.h"

#include "common/apri_file.h"
#include "common/clessidra.h"
#include "common/global_settings.h"
#include "common/intestazione_studio.h"
#include "common/messaggi.h"
#include "common/progress_bar_form.h"
#include "compose/componi_testi_base.h"
#include "compose/fotografie_relazione.h"
#include "compose/lotti_stampa.h"
#include "compose/relazione_pdf.h"
#include "compose/segnaposto_irrisolti.h"
#include "compose/titoli_relazione.h"
#include "compose/unione_allegati.h"
#include "platform/report/report_system.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/system/clock.h"
#include "platform/system/file_helpers.h"
#include "practice/document/pratica.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextDocument>

namespace
{

// The TIPOCONTRATTO value that hides the attestation and makes OK build the print lots.
constexpr int kProgettoDivisione = 4;

// Reloads d from a file in SystemPath, matching the name whatever its case, so a case-sensitive
// file system finds it too. The dataset ends on its first record, the one the option lookups read.
void carica(TClientDataSet &d, const char *cFile)
{
    d.Close();
    d.LoadFromFile(platform::resolveCaseInsensitive(SystemPath, QLatin1String(cFile)));
    if (!d.Active())
        d.Open();
    d.First();
}

// The progress window of the composition, freed however it ends.
struct FinestraComposizione {
    FinestraComposizione()
    {
        MostraProgressBar();
        ProgressBarForm->cxLabelWORK->setText(QStringLiteral("Composizione relazione tecnica"));
    }
    ~FinestraComposizione()
    {
        ProgressBarForm->hide();
        ChiudiProgressBar();
    }
    // A copy would close the same progress window a second time.
    FinestraComposizione(const FinestraComposizione &) = delete;
    FinestraComposizione &operator=(const FinestraComposizione &) = delete;
};

} // namespace

// cornice keeps the addresses of this object's own datasets, so a copied object would still point
// at the first one's. The datasets are empty here; FormShow and CaricaIntestazione fill them
// later.
TStampaFascicolo::TStampaFascicolo(TPratica &pratica, int nFormatoStampa)
    : fPraticaForm(&pratica), nFormatoStampa(nFormatoStampa), dDataStampa(platform::Clock::today())
{
    cornice.pratica = &pratica;
    cornice.intestazione = &ClientDataSetINTESTAZIONE;
    cornice.opzioni = &ClientDataSetOPZIONI;
}

// An option whose field is not in the loaded file counts as off.
bool TStampaFascicolo::opzione(const char *cNome) const
{
    const TField *f = ClientDataSetOPZIONI.FindField(QLatin1String(cNome));
    return f && f->AsBoolean();
}

void TStampaFascicolo::FormShow()
{
    carica(ClientDataSetOPZIONI, "OPZIONI.CDS");
    // The box is cleared in the loaded dataset only; the file keeps its old value until OK saves
    // the options.
    if (nFormatoStampa == 2) {
        ClientDataSetOPZIONI.Edit();
        ClientDataSetOPZIONI.FieldByName(QStringLiteral("FASCICOLOALLEGATI"))->SetAsBoolean(false);
        ClientDataSetOPZIONI.Post();
    }
}

QString TStampaFascicolo::CaptionAllegati() const
{
    return nFormatoStampa == 2 ? QStringLiteral("Stampa allegati in formato PDF")
                               : QStringLiteral("Inserisci allegati nella relazione");
}

bool TStampaFascicolo::AttestazioneVisibile() const
{
    return fPraticaForm->ClientDataSetDATI.FieldByName(QStringLiteral("TIPOCONTRATTO"))
               ->AsInteger() != kProgettoDivisione;
}

QStringList TStampaFascicolo::ButtonOKClick()
{
    fFileProdotti.clear();
    // A letterhead the report cannot read stops it before anything is written.
    if (!CaricaIntestazione())
        return {};
    // Shared by the normal end and the failure path. Merging the change log first makes the edits
    // part of the saved data instead of pending changes. The letterhead check above returns before
    // this point, so in that case the options file is left as it was.
    const auto salvaOpzioni = [this] {
        ClientDataSetOPZIONI.MergeChangeLog();
        ClientDataSetOPZIONI.SaveToFile(
            platform::resolveCaseInsensitive(SystemPath, QStringLiteral("OPZIONI.CDS")), dfBinary);
    };
    try {
        // Only a division project needs the lots, and they must exist before ComponiModello hands
        // their dataset to the chapters.
        if (!AttestazioneVisibile())
            CreaLottiStampa(*fPraticaForm, ClientDataSetLOTTISTAMPA);
        cornice.cFontName =
            ClientDataSetOPZIONI.FieldByName(QStringLiteral("FASCICOLOFONTNAME"))->AsString();
        if (cornice.cFontName.isEmpty())
            cornice.cFontName = QStringLiteral("Times New Roman");
        cornice.dDataStampa = dDataStampa;
        if (nFormatoStampa == 1) {
            ComponiModello();
            StampaRelazionePDF(false);
        } else {
            {
                // The inner scope closes the progress window before the attachments PDF starts.
                // ComponiRelazioneWP writes into that window's document, so the window has to stay
                // alive for the whole call.
                FinestraComposizione finestra;
                ComponiRelazioneWP();
            }
            // Relies on slAllegati, which ComponiRelazioneWP has just filled through
            // ComponiModello.
            if (opzione("FASCICOLOALLEGATI")) {
                cornice.lStampaFspz = false;
                StampaRelazionePDF(true);
            }
        }
    } catch (...) {
        // The options are saved first, then the same exception goes on to the caller.
        salvaOpzioni();
        throw;
    }
    salvaOpzioni();
    return fFileProdotti;
}

bool TStampaFascicolo::CaricaIntestazione()
{
    return CaricaIntestazionePerStampa(ClientDataSetINTESTAZIONE, CampiIntestazioneRelazione());
}

// The list and the model are emptied first, so a second OK does not add the chapters twice.
// cornice.cFontName must already be set. onCapitolo is how the word-processor route moves its
// progress bar; the PDF route passes none.
void TStampaFascicolo::ComponiModello(const std::function<void()> &onCapitolo)
{
    slAllegati.clear();
    modello = {};
    ContestoRelazione contesto{*fPraticaForm, ClientDataSetOPZIONI, ClientDataSetLOTTISTAMPA,
                               dDataStampa, slAllegati};
    contesto.lAllegati = opzione("FASCICOLOALLEGATI");
    contesto.cFontName = cornice.cFontName;
    ComponiModelloRelazione(modello, contesto, onCapitolo);
}

// Prints a front page with the chapter's description and title as a PDF of its own, and returns
// the path so that the merge can insert it.
QString TStampaFascicolo::StampaDivisorioAllegati(const CapitoloAllegati &capitolo,
                                                  const QString &cFile)
{
    report::TRvSystem rv;
    rv.info.creator = QStringLiteral("Lantica");
    rv.info.author = QStringLiteral("Morvel");
    rv.info.producer = QStringLiteral("Morvel");
    rv.BeforePrint = [this](report::TBaseReport &r) { r.SetFont(cornice.cFontName, 15); };
    rv.OnPrint = [&](report::TBaseReport &r) {
        StampaFrontespizio(r, cornice, capitolo.cDescrizioneAllegati, capitolo.cTitoloAllegati);
    };
    rv.Execute(cFile);
    return cFile;
}

void TStampaFascicolo::avvisaSegnapostoIrrisolti(Resa resa) const
{
    QString cTesto = modello.Testo(resa);
    for (const ElementoRelazione &e : modello.Elementi()) {
        const auto *file = std::get_if<FileRTFRelazione>(&e.blocco);
        // An element left out of this rendering gets an empty file name, which cannot be opened,
        // so the check below skips it together with unreadable files.
        QFile rtf(file && e.VaIn(resa) ? file->cFile : QString());
        if (!file || !rtf.open(QIODevice::ReadOnly))
            continue;
        QTextDocument documento;
        richtext::readRtf(&documento, rtf.readAll());
        cTesto += QLatin1Char('\n') + documento.toPlainText();
    }
    const std::vector<QString> &nomi = VariabiliTestiBase();
    AvvisaSegnapostoIrrisolti(cTesto, QStringList(nomi.begin(), nomi.end()));
}

QString TStampaFascicolo::StampaRelazionePDF(bool lAllegati)
{
    Clessidra clessidra;
    lDeletePageOne = false;
    if (!CaricaIntestazione())
        return {};
    // Kept in a member because the OnPrint handler reads it while Execute runs.
    lSoloAllegati = lAllegati;
    const QString cFile = NomeFileRelazione(*fPraticaForm, lAllegati, QStringLiteral("PDF"));
    // The merge below reads these outline lists, so entries from an earlier run must not remain.
    cornice.cCapitoliOutline.clear();
    cornice.aCapitoliOutlinePos.clear();
    cornice.aCapitoliOutlinePagina.clear();

    report::TRvSystem rv;
    rv.info.creator = QStringLiteral("Lantica");
    rv.info.author = QStringLiteral("Morvel");
    rv.info.producer = QStringLiteral("Morvel");
    rv.BeforePrint = [this](report::TBaseReport &r) {
        // The width between the margins: a page 210 wide with margins of 20 on each side leaves
        // 170.
        cornice.nAreaStampa = r.PageWidth() - r.LeftMargin() - r.RightMargin();
        r.SetFont(cornice.cFontName, 11);
    };
    rv.OnNewPage = [this](report::TBaseReport &r) { NuovaPaginaRelazione(r, cornice); };
    rv.OnPrint = [this](report::TBaseReport &r) {
        // In the attachments-only run no report body is drawn, and the file serves as the base for
        // the merge.
        if (!lSoloAllegati)
            DisegnaRelazionePDF(r, cornice, modello);
    };
    rv.Execute(cFile);
    fPraticaForm->lPraticaModificata = true;

    if (opzione("FASCICOLOALLEGATI") && !slAllegati.isEmpty()) {
        UnioneAllegati u;
        u.cFileRelazione = cFile;
        u.cCartella = fPraticaForm->cArchivioPath;
        u.lDivisori = opzione("FASCICOLODIVISORI");
        u.slAllegati = slAllegati;
        // Empty parts are skipped, so a closing separator adds no chapter: "A;B;" gives two
        // titles.
        u.slCapitoli = cornice.cCapitoliOutline.split(u';', Qt::SkipEmptyParts);
        u.aPagine = cornice.aCapitoliOutlinePagina;
        u.aPosizioni = cornice.aCapitoliOutlinePos;
        // Scratch files of this run only, never in the working folder.
        QTemporaryDir lavoro(QDir(TempPath).filePath(QStringLiteral("relazione-XXXXXX")));
        // Both callbacks write into lavoro, which is deleted at the end of this block, so the
        // merge has to run inside it. Each divider overwrites the one before.
        u.StampaDivisorioAllegati = [&](const CapitoloAllegati &capitolo) {
            return StampaDivisorioAllegati(capitolo,
                                           lavoro.filePath(QStringLiteral("FSPZTEMP.PDF")));
        };
        u.StampaDocumentazioneFotografica = [&](const CapitoloAllegati &capitolo,
                                                bool &lPrimaVuota) {
            const QString cFile = StampaDocumentazioneFotografica(
                capitolo, fPraticaForm->cArchivioPath,
                lavoro.filePath(QStringLiteral("DOCUMENTAZIONE FOTOGRAFICA.PDF")),
                cornice.cFontName, lPrimaVuota);
            lDeletePageOne = lPrimaVuota;
            return cFile;
        };
        // Unreadable attachments do not stop the run: they are listed to the user, and the report
        // is still recorded and opened.
        const QStringList illeggibili = UnisciAllegatiRelazione(u);
        if (!illeggibili.isEmpty())
            MessaggioErrore(QStringLiteral("Impossibile leggere gli allegati:\r\n") +
                            illeggibili.join(QStringLiteral("\r\n")));
    }
    fFileProdotti << cFile;
    // The attachments-only PDF has no text of its own to check, and ComponiRelazioneWP gives this
    // warning for its own document.
    if (!lSoloAllegati)
        avvisaSegnapostoIrrisolti(Resa::PDF);
    ApriFile(cFile);
    return cFile;
}
