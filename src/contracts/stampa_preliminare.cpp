/*
 * Takes a contract print from its settings to the finished file. FormShow comes first, since the
 * font, the parameters and the PDF/A choice are read from the datasets it loads.
 * cxButtonSTAMPAClick saves the settings and starts StampaContratto, which handles format 1 as a
 * PDF and leaves the other formats to ComponiContratto. The steps after stampaPDF use what it
 * leaves in the object: the page count, the composed text and the file name.
 */
#include "contracts/stampa_preliminare.h"

#include "common/apri_file.h"
#include "common/clessidra.h"
#include "common/dataset_helpers.h"
#include "common/date_lettere.h"
#include "common/file_output.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "compose/segnaposto_irrisolti.h"
#include "contracts/modelli_contratto.h"
#include "platform/system/file_helpers.h"
#include "practice/document/pratica.h"

TStampaPreliminare::TStampaPreliminare(TPratica &pratica, int nFormatoStampa, int nTipo)
    : fPraticaForm(&pratica), nFormatoStampa(nFormatoStampa), nTipo(nTipo)
{
}

void TStampaPreliminare::FormShow()
{
    fPraticaForm->DataSourceDOCUMENTO = &AlberoContratto(*fPraticaForm, nTipo);
    ClientDataSetPARAMETRI.Close();
    // The settings keep their file name because they are saved again when printing; the options
    // below are only read and are loaded without one.
    ClientDataSetPARAMETRI.FileName =
        platform::resolveCaseInsensitive(CartellaModelli(nTipo), QStringLiteral("PARAMETRI.CDS"));
    ClientDataSetPARAMETRI.LoadFromFile(ClientDataSetPARAMETRI.FileName);
    if (!ClientDataSetPARAMETRI.Active())
        ClientDataSetPARAMETRI.Open();
    ClientDataSetPARAMETRI.First();
    ClientDataSetOPZIONI.Close();
    ClientDataSetOPZIONI.LoadFromFile(
        platform::resolveCaseInsensitive(SystemPath, QStringLiteral("OPZIONI.CDS")));
    if (!ClientDataSetOPZIONI.Active())
        ClientDataSetOPZIONI.Open();
    ClientDataSetOPZIONI.First();
    // An options file without this column counts as PDF/A off.
    const TField *pdfA = ClientDataSetOPZIONI.FindField(QStringLiteral("STAMPAPDFA"));
    lStampaPDFA = pdfA && pdfA->AsBoolean();
}

QString TStampaPreliminare::Caption() const
{
    return (nFormatoStampa == 1 ? QStringLiteral("Stampa ") : QStringLiteral("Composizione ")) +
           (nTipo == 1 ? QStringLiteral("della proposta di acquisto")
                       : QStringLiteral("del preliminare di compravendita"));
}

QString TStampaPreliminare::CaptionPulsante() const
{
    return nFormatoStampa == 1 ? QStringLiteral("Stampa") : QStringLiteral("Componi");
}

QString TStampaPreliminare::FontName() const
{
    return ClientDataSetPARAMETRI.FieldByName(QStringLiteral("FONTNAME"))->AsString();
}

int TStampaPreliminare::FontSize() const
{
    return ClientDataSetPARAMETRI.FieldByName(QStringLiteral("FONTSIZE"))->AsInteger();
}

bool TStampaPreliminare::Parametro(const char *campo) const
{
    // A column that the settings lack reads as false, so a caller can ask for any parameter
    // without checking first.
    const TField *f = ClientDataSetPARAMETRI.FindField(QLatin1String(campo));
    return f && f->AsBoolean();
}

void TStampaPreliminare::cxButtonSTAMPAClick()
{
    DataSetAttivo(&ClientDataSetPARAMETRI);
    // Saved before the document is made, so the chosen settings remain even if the print then
    // fails.
    SalvaDataSet(ClientDataSetPARAMETRI);
    StampaContratto();
}

QString TStampaPreliminare::fileUscita(const QString &cEstensione) const
{
    const TField *stipula = fPraticaForm->ClientDataSetDATI.FieldByName(
        nTipo == 1 ? QStringLiteral("DATASTIPULA1") : QStringLiteral("DATASTIPULA2"));
    // A contract without a signing date gets no date part: its name is just "PRELIMINARE", or
    // "PRELIMINARE A3" for format 3.
    const QString cData = stipula->IsNull() ? QString() : DataPerNomeFile(stipula->AsDate());
    QString cDocumento = nTipo == 1 ? QStringLiteral("PROPOSTA") : QStringLiteral("PRELIMINARE");
    // The DOC on A3 and on A4 of one contract live side by side.
    if (nFormatoStampa == 3 || nFormatoStampa == 5)
        cDocumento += nFormatoStampa == 3 ? QStringLiteral(" A3") : QStringLiteral(" A4");
    // Without a date the name would begin with a point: a hidden file, which
    // the saved practice leaves out.
    const QString cNome = cData.isEmpty() ? cDocumento : cData + QLatin1Char('.') + cDocumento;
    return VerificaRegistroDocumenti(platform::joinPath(fPraticaForm->cArchivioPath, cNome),
                                     cEstensione, true);
}

void TStampaPreliminare::StampaContratto()
{
    if (nFormatoStampa != 1) {
        ComponiContratto();
        return;
    }
    const Clessidra clessidra;
    stampaPDF(fileUscita(QStringLiteral("PDF")));
    // Only the preliminary contract has its page count stored, and only after stampaPDF has set
    // the new total.
    if (nTipo == 2)
        aggiornaNumeroPagine();
    AvvisaSegnapostoIrrisolti(fTestoComposto);
    if (!lStampaPDFA)
        ApriFile(fFileStampato);
}

// The leading :: selects the free function; inside the class the member of the same name would
// hide it.
void TStampaPreliminare::AvvisaSegnapostoIrrisolti(const QString &cTesto) const
{
    ::AvvisaSegnapostoIrrisolti(cTesto, ElencoSegnaposto(),
                                QStringLiteral("il testo della variabile nei dati del documento"));
}

void TStampaPreliminare::aggiornaNumeroPagine()
{
    TDataSet &dati = fPraticaForm->ClientDataSetDATI;
    TField *pagine = dati.FieldByName(QStringLiteral("NUMEROPAGINEDOC2"));
    const int nMemorizzate = pagine->AsInteger();
    // An equal count ends here, so printing again neither asks anything nor marks the practice as
    // modified.
    if (nMemorizzate == nTotalePaginePDF)
        return;
    // A stored 0 means no count yet and is filled in without asking. With 4 stored and 6 printed
    // the user decides; with 0 stored and 6 printed the 6 is simply written.
    if (nMemorizzate != 0 &&
        !Conferma(QStringLiteral("Aggiornare il numero di pagine del preliminare (al fine del "
                                 "calcolo delle imposte) nei dati generali?"),
                  platform::Button::Cancel))
        return;
    // Posted at once: the stamp duty follows the new count and the practice
    // counts as modified.
    if (dati.State() == dsBrowse)
        dati.Edit();
    pagine->SetAsInteger(nTotalePaginePDF);
    // If the dataset was already being edited, this also posts the changes that were pending in
    // the record.
    dati.Post();
}
