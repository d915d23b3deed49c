// The technical report composed as a word-processor document on the
// progress window's hidden document, saved by the setting TIPOWP.

#include "compose/stampa_fascicolo.h"

#include "common/apri_file.h"
#include "common/clessidra.h"
#include "common/file_output.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "common/paragrafi_documento.h"
#include "common/penlow_routine.h"
#include "common/progress_bar_form.h"
#include "compose/frontespizio_documento.h"
#include "compose/relazione_documento.h"
#include "compose/titoli_relazione.h"
#include "practice/document/pratica.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

namespace
{

constexpr int kMarginiLaterali = 850;
constexpr int kSizeTesto = 11;

} // namespace

QString TStampaFascicolo::ComponiRelazioneWP()
{
    Clessidra clessidra;
    if (!CaricaIntestazione())
        return {};
    richtext::WpDocument &doc = ProgressBarForm->TXTextControl;
    ImpostaPaginaA4(doc, doc, doc, true);
    doc.setPageMarginL(kMarginiLaterali);
    doc.setPageMarginR(kMarginiLaterali);
    // Scratch pictures of this run only, never in the working folder.
    QTemporaryDir lavoro(QDir(TempPath).filePath(QStringLiteral("relazione-XXXXXX")));
    ScritturaDocumento s{doc, 0, cornice.cFontName, lavoro.path()};

    // One phase for the front page and one for each chapter, so the bar
    // ends full whatever the kind of practice.
    int nFase = 1;
    const int nFasi = 1 + NumeroCapitoliRelazione();
    const auto fase = [&] {
        ProgressBarForm->setCursor(Qt::WaitCursor);
        ProgressBarForm->AggiornacxLabelSTEP(nFase, nFasi);
    };
    fase();
    FrontespizioWP(s, cornice);
    InserisciSaltoPagina(doc, s.nPosizione);
    doc.setFontName(cornice.cFontName);
    AllaFineDocumento(s);
    doc.setFontSize(kSizeTesto);
    doc.setAlignment(richtext::WpLeft);
    ComponiModello(fase);
    ScriviRelazioneDocumento(s, modello);

    const QString cEstensione =
        EstensioneTipoWP(ClientDataSetOPZIONI.FieldByName(QStringLiteral("TIPOWP"))->AsString());
    if (cEstensione.isEmpty()) {
        Messaggio(QStringLiteral("Errore durante la creazione documento"));
        return {};
    }
    const QString cFile = NomeFileRelazione(*fPraticaForm, false, cEstensione);
    TPnlHeader header;
    SalvaDocumentoWP(cFile, 0, ProgressBarForm, doc, false, header);
    if (header.Risultato != 0 || !EsisteFile(cFile))
        return {};
    fPraticaForm->lPraticaModificata = true;
    fFileProdotti << cFile;
    avvisaSegnapostoIrrisolti(Resa::Documento);
    ApriFile(cFile);
    return cFile;
}
