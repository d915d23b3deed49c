/*
 * Turns the computed sheets into one PDF and opens it. StampaModello69 stops before touching any
 * file if the sheets report an error; otherwise it empties the temporary folder, fills one
 * template per sheet, and joins the results in sheet order. One positions table serves all the
 * sheets in turn, narrowed by compilaFoglio to the page at hand.
 */
#include "contracts/modello69.h"

#include "contracts/moduli_fiscali_uscita.h"

#include "common/apri_file.h"
#include "common/clessidra.h"
#include "common/file_e_cartelle.h"
#include "common/impostazioni_globali.h"
#include "common/messaggi.h"
#include "compose/compila_modulo_pdf.h"
#include "compose/posizioni_modulo.h"
#include "platform/pdf/pdf_editor.h"

#include <QDir>
#include <QFileInfo>

namespace
{

const QString kNome = QStringLiteral("MODELLO69");

QString cartellaModello()
{
    return QDir(SystemPath).filePath(kNome);
}

// Writes a sheet's values into its page's positions and fills the page's
// template with them.
bool compilaFoglio(TClientDataSet &posizioni, const FoglioModello69 &foglio, int nNumero,
                   bool lEditabile)
{
    posizioni.SetRange({foglio.nPagina}, {foglio.nPagina});
    // Blanks what the previous sheet left: a second sheet of the same page with fewer parties
    // would otherwise show the old ones after its own.
    SvuotaStringhe(posizioni);
    for (const QString &valore : foglio.valori) {
        if (posizioni.Eof())
            break;
        ImpostaStringa(posizioni, valore);
    }
    // Templates are numbered by page and filled sheets by sheet: with seven parties, sheet 2 is
    // still drawn on template 1.
    const QString modello =
        QDir(cartellaModello()).filePath(kNome + QStringLiteral("_%1.PDF").arg(foglio.nPagina));
    const bool fatto = CompilaModuloPDF(posizioni, modello, kNome, nNumero, lEditabile, 1, false);
    posizioni.CancelRange();
    return fatto;
}

} // namespace

void StampaModello69(TPratica &Pratica, int nDocumento, bool lEditabile, bool lDatiCatastali,
                     bool lQuadroC, const QString &cCodiceCaparra)
{
    const Clessidra clessidra;
    const FogliModello69 fogli =
        CompilaFogliModello69(Pratica, nDocumento, lDatiCatastali, lQuadroC, cCodiceCaparra);
    if (!fogli.cErrore.isEmpty()) {
        Messaggio(fogli.cErrore);
        return;
    }
    EliminaCartella(CartellaModuliPDF());
    {
        TClientDataSet posizioni;
        if (!CaricaPosizioni(posizioni,
                             QDir(cartellaModello()).filePath(QStringLiteral("POSIZIONI.CDS"))))
            return;
        // The range on the page needs PAGINA as the leading key, and ORDINE matches the positions
        // to the order of the values.
        posizioni.SetIndexFieldNames(QStringLiteral("PAGINA;ORDINE"));
        for (size_t s = 0; s < fogli.fogli.size(); ++s)
            if (!compilaFoglio(posizioni, fogli.fogli[s], int(s) + 1, lEditabile))
                return;
    }

    const QDir temporanea(CartellaModuliPDF());
    const auto foglio = [&temporanea](size_t s) {
        return temporanea.filePath(kNome + QStringLiteral("_%1.PDF").arg(s));
    };
    const QString cFile = FileModuloFiscale(Pratica, lEditabile, kNome);
    try {
        // The first sheet is the base document to which the others are appended.
        pdf::PdfEditor modello(foglio(1));
        for (size_t s = 2; s <= fogli.fogli.size(); ++s)
            if (QFileInfo::exists(foglio(s)))
                modello.AppendDocument(foglio(s));
        modello.Save(cFile, InformazioniModuloFiscale(QStringLiteral("Modello 69")));
    } catch (const pdf::EPdfError &e) {
        MessaggioErrore(e.message());
        return;
    }
    ApriFile(cFile);
}
