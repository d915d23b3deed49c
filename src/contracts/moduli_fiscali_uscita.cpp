/*
 * Turns a list of form values into a saved and opened PDF. The values go into a positions table,
 * the filler writes a working PDF from table and template, and that PDF is saved again under its
 * final name with the document information. Each stage that fails ends the run before the file is
 * opened.
 */
#include "contracts/moduli_fiscali_uscita.h"

#include "common/apri_file.h"
#include "common/clessidra.h"
#include "common/date_lettere.h"
#include "common/file_output.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "compose/compila_modulo_pdf.h"
#include "compose/posizioni_modulo.h"
#include "platform/pdf/pdf_editor.h"
#include "platform/system/clock.h"
#include "practice/document/pratica.h"

#include <QDir>

QString FileModuloFiscale(TPratica &Pratica, bool lEditabile, const QString &cNome)
{
    const QString nome = DataPerNomeFile(platform::Clock::today()) + QLatin1Char('.') + cNome;
    if (lEditabile) {
        // The folder may not exist yet; mkpath also succeeds when it does.
        QDir().mkpath(CartellaModuliEditabili());
        return VerificaRegistroDocumenti(QDir(CartellaModuliEditabili()).filePath(nome),
                                         QStringLiteral("PDF"), false);
    }
    return VerificaRegistroDocumenti(QDir(Pratica.cArchivioPath).filePath(nome),
                                     QStringLiteral("PDF"), true);
}

report::DocumentInfo InformazioniModuloFiscale(const QString &cTitolo)
{
    report::DocumentInfo info;
    info.author = QStringLiteral("Morvel Srl");
    info.title = cTitolo;
    info.creator = QStringLiteral("Lantica");
    info.producer = ProduttoreModuliPDF();
    return info;
}

void StampaModuloFiscale(TPratica &Pratica, const ModuloFiscale &Modulo, const QStringList &Valori,
                         bool lEditabile)
{
    const Clessidra clessidra;
    // Clearing the folder first means that the "_1.PDF" read below cannot be left over from an
    // earlier form.
    EliminaCartella(CartellaModuliPDF());
    const QDir cartella(QDir(SystemPath).filePath(Modulo.cNome));
    {
        TClientDataSet posizioni;
        if (!CaricaPosizioni(posizioni, cartella.filePath(Modulo.cPosizioni)))
            return;
        SvuotaStringhe(posizioni);
        // Values match rows by order alone, the third value going to the third row. Values beyond
        // the last row are dropped. The loop has no Next, so it relies on ImpostaStringa to
        // advance.
        for (const QString &valore : Valori) {
            if (posizioni.Eof())
                break;
            ImpostaStringa(posizioni, valore);
        }
        if (!CompilaModuloPDF(posizioni, cartella.filePath(Modulo.cModello), Modulo.cNome, 1,
                              lEditabile, 3, false))
            return;
    }
    const QString cFile = FileModuloFiscale(Pratica, lEditabile, Modulo.cNome);
    try {
        pdf::PdfEditor modulo(
            QDir(CartellaModuliPDF()).filePath(Modulo.cNome + QStringLiteral("_1.PDF")));
        modulo.Save(cFile, InformazioniModuloFiscale(Modulo.cTitolo));
    } catch (const pdf::EPdfError &e) {
        MessaggioErrore(e.message());
        return;
    }
    ApriFile(cFile);
}
