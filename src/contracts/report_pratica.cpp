/*
 * Supplies what the practice reports have in common: settings, file names, page frame and the
 * composition of a document. A composition shows the progress window, writes into the document
 * that lives there and keeps in fPosizione where the next text goes. Salva has to run while the
 * composition still exists, because its destructor closes the window. ScorrimentoReport separately
 * brackets a walk over a dataset.
 */
#include "contracts/report_pratica.h"

#include "base/database_error.h"
#include "calc/stampa_imposte_comune.h"
#include "common/apri_file.h"
#include "common/date_lettere.h"
#include "common/file_output.h"
#include "common/formato_italiano.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "common/paragrafi_documento.h"
#include "common/penlow_routine.h"
#include "common/progress_bar_form.h"
#include "platform/data/client_dataset.h"
#include "platform/system/clock.h"
#include "platform/system/file_helpers.h"
#include "practice/document/pratica.h"
#include "practice/document/ricostruisci_tabella.h"

#include <QDir>
#include <QLabel>

using namespace report;

namespace
{

// Reads the field from the table's first record. An empty table or an unknown field gives an empty
// string. The table is loaded anew on each call, so two options mean two loads.
QString primoValore(const QString &cTabella, const QString &cCampo)
{
    TClientDataSet tabella;
    CaricaTabella(tabella, platform::resolveCaseInsensitive(SystemPath, cTabella));
    tabella.First();
    const TField *campo = tabella.FindField(cCampo);
    return tabella.Eof() || !campo ? QString() : campo->AsString();
}

constexpr int kMarginiComposizione = 850;
constexpr int kSizeComposizione = 11;
constexpr int kSizeRigheVuote = 10;

} // namespace

ImpostazioniReport CaricaImpostazioniReport()
{
    ImpostazioniReport impostazioni;
    impostazioni.cRagioneSociale = RagioneSocialeIntestazione();
    const QString opzioni = QStringLiteral("OPZIONI.CDS");
    impostazioni.cFontName = primoValore(opzioni, QStringLiteral("FASCICOLOFONTNAME"));
    impostazioni.cTipoWP = primoValore(opzioni, QStringLiteral("TIPOWP"));
    return impostazioni;
}

QString NomeReportPratica(const TPratica &pratica, const QString &cTitolo,
                          const QString &cEstensione)
{
    // Date and title are joined with nothing between them, so the title part has to bring its own
    // separator.
    const QString base =
        QDir(pratica.cArchivioPath).filePath(DataPerNomeFile(platform::Clock::today()) + cTitolo);
    return VerificaRegistroDocumenti(base, cEstensione.toUpper(), true);
}

DocumentInfo InformazioniReportPratica(const QString &cTitolo)
{
    DocumentInfo info;
    info.creator = QStringLiteral("Lantica");
    info.title = cTitolo;
    info.author = QStringLiteral("Morvel");
    info.producer = QStringLiteral("Morvel");
    return info;
}


double AreaStampa(const TBaseReport &r)
{
    // A page 210 wide with margins of 10 on both sides gives 190. The tab widths of the reports
    // are worked out from this value.
    return r.PageWidth() - (r.LeftMargin() + r.RightMargin());
}

void CorniceReportPratica(TBaseReport &r, const QString &cTitolo, const QString &cRagioneSociale)
{
    StampaTestataPiede(r, r.FontSize(), cTitolo, cRagioneSociale, AreaStampa(r) / 2, QString());
}

QString Importo(double nValore)
{
    return formatFloatItalian(nValore, 2, true);
}

ComposizioneReport::ComposizioneReport(const QString &cLavoro, const QString &cFontName)
{
    // The window has to come first, because Documento() returns a control that belongs to it.
    MostraProgressBar();
    ProgressBarForm->cxLabelWORK->setText(cLavoro);
    richtext::WpDocument &doc = Documento();
    ImpostaPaginaA4(doc, doc, doc, true);
    doc.setPageMarginL(kMarginiComposizione);
    doc.setPageMarginR(kMarginiComposizione);
    doc.setFontName(cFontName);
    doc.setFontSize(kSizeComposizione);
    Fine();
}

ComposizioneReport::~ComposizioneReport()
{
    ProgressBarForm->hide();
    ChiudiProgressBar();
}

richtext::WpDocument &ComposizioneReport::Documento()
{
    return ProgressBarForm->TXTextControl;
}

void ComposizioneReport::Testo(const QString &cTesto)
{
    InserisciTesto(Documento(), cTesto, fPosizione);
    // The caret left behind by the insertion becomes the new input position, so successive calls
    // append in order.
    fPosizione = Documento().SelStart();
}

void ComposizioneReport::Titolo(const QString &cTesto)
{
    richtext::WpDocument &doc = Documento();
    // The caret is placed before underlining is switched on, so that the attribute applies where
    // the heading goes. Switching it off afterwards keeps the next text plain.
    doc.setSelStart(fPosizione);
    doc.setFontUnderline(true);
    Testo(cTesto);
    doc.setFontUnderline(false);
}

void ComposizioneReport::RigheVuote(int nRighe)
{
    InserisciRigheVuote(Documento(), fPosizione, nRighe, kSizeRigheVuote);
}

void ComposizioneReport::SaltoPagina()
{
    InserisciSaltoPagina(Documento(), fPosizione);
}

void ComposizioneReport::Fine()
{
    // Filling table cells does not update fPosizione, which still points to where the table went
    // in. Call this after each table, before anything else is inserted.
    richtext::WpDocument &doc = Documento();
    doc.setSelStart(doc.textLength());
    doc.setSelText(QString());
    fPosizione = doc.SelStart();
}

void ComposizioneReport::Fase(int nUnita)
{
    ProgressBarForm->AggiornacxLabelSTEP(fFase, nUnita);
}

void ComposizioneReport::Salva(const TPratica &pratica, const QString &cTitolo,
                               const QString &cTipoWP)
{
    // The format is checked before NomeReportPratica runs, since that call replaces an earlier
    // file of the same name.
    const QString estensione = EstensioneTipoWP(cTipoWP);
    if (estensione.isEmpty()) {
        Messaggio(QStringLiteral("Errore durante la creazione documento"));
        return;
    }
    const QString file = NomeReportPratica(pratica, cTitolo, estensione);
    TPnlHeader header;
    SalvaDocumentoWP(file, 0, ProgressBarForm, Documento(), false, header);
    if (header.Risultato == 0 && EsisteFile(file))
        ApriFile(file);
}

ScorrimentoReport::ScorrimentoReport(TDataSet &dataSet) : fDataSet(dataSet)
{
    fDataSet.DisableControls();
    // A closed dataset has no position to keep; the bookmark then stays empty and the destructor
    // skips the move.
    if (fDataSet.Active())
        fPosizione = fDataSet.GetBookmark();
}

ScorrimentoReport::~ScorrimentoReport()
{
    // During the walk the dataset may have been closed or the record may have gone, so the
    // bookmark is tested first. Controls are enabled after the move, so that they do not follow
    // the jump.
    if (fDataSet.Active() && !fPosizione.isEmpty() && fDataSet.BookmarkValid(fPosizione))
        fDataSet.GotoBookmark(fPosizione);
    fDataSet.EnableControls();
}
