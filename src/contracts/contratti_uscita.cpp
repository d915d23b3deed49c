// The contract composed as an editable document: RTF as it is, DOC and ODT
// laid out and written by LibreOffice from the RTF we compose.

#include "contracts/stampa_preliminare.h"

#include "common/apri_file.h"
#include "common/clessidra.h"
#include "common/file_output.h"
#include "common/messaggi.h"
#include "platform/office/office_converter.h"
#include "platform/richtext/rtf_writer.h"

#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace
{

constexpr double kUnitaPerMm = 96 / 25.4;
constexpr double kTwipsPerMm = 1440 / 25.4;

double millimetri(double mm)
{
    return mm * kUnitaPerMm;
}

// Every paragraph at least 520 twips high, the spacing of the stamp paper's
// lines in the word processor.
constexpr double kInterlineaMinimaRTF = 520 / 15.0;

// The A4 leaf of the stamp sheet: the text area of the ruled lines, 25 lines
// of 10 mm, the first baseline on the first rule.
richtext::RtfPageSetup paginaBollo(double mmSinistro, double mmDestro)
{
    const auto twips = [](double mm) { return qRound(mm * kTwipsPerMm); };
    richtext::RtfPageSetup pagina;
    pagina.paperWidth = twips(210);
    pagina.paperHeight = twips(297);
    pagina.marginLeft = twips(mmSinistro);
    pagina.marginRight = twips(mmDestro);
    pagina.marginTop = twips(foglio_bollo::LineaTesto(1) - 8);
    pagina.marginBottom = twips(297 - foglio_bollo::LineaTesto(foglio_bollo::kRighe) - 3);
    return pagina;
}

template <typename Modifica> void perOgniParagrafo(QTextDocument &documento, Modifica modifica)
{
    for (QTextBlock blocco = documento.begin(); blocco.isValid(); blocco = blocco.next()) {
        QTextBlockFormat formato = blocco.blockFormat();
        modifica(formato, blocco.blockNumber());
        QTextCursor(blocco).setBlockFormat(formato);
    }
}

bool allineatoASinistra(const QTextBlockFormat &formato)
{
    return !(formato.alignment() & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify));
}

bool scriviFile(const QString &cFile, const QByteArray &contenuto)
{
    QSaveFile file(cFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(contenuto) != contenuto.size() ||
        !file.commit()) {
        MessaggioErrore(QStringLiteral("Impossibile scrivere il file %1").arg(cFile));
        return false;
    }
    return true;
}

// The document written as RTF in a working folder and converted by
// LibreOffice into `cFile`; false (the reason shown) when it fails.
bool convertiDocumento(const QTextDocument &documento, const richtext::RtfPageSetup &pagina,
                       const QString &cFile)
{
    QTemporaryDir lavoro;
    const QString cRTF = lavoro.filePath(QStringLiteral("contratto.rtf"));
    if (!lavoro.isValid() || !scriviFile(cRTF, richtext::writeRtf(&documento, &pagina)))
        return false;
    QString cErrore;
    if (!office::convertDocument(cRTF, cFile, &cErrore)) {
        MessaggioErrore(cErrore);
        return false;
    }
    return true;
}

} // namespace

void TStampaPreliminare::ComponiContratto()
{
    if (nFormatoStampa != 2 && office::officeProgram().isEmpty()) {
        Messaggio(office::missingOfficeMessage());
        return;
    }
    QTextDocument documento;
    ComponiDocumentoRichEdit(documento, ElencoSegnaposto());
    QTextCursor tutto(&documento);
    tutto.select(QTextCursor::Document);
    QTextCharFormat carattere;
    carattere.setFontFamilies({FontName()});
    carattere.setFontPointSize(FontSize());
    tutto.mergeCharFormat(carattere);
    switch (nFormatoStampa) {
    case 2:
        componiRTF(documento);
        break;
    case 3:
    case 5:
        componiDOC(documento);
        break;
    case 4:
        componiODT(documento);
        break;
    default:
        break;
    }
}

void TStampaPreliminare::componiRTF(QTextDocument &documento)
{
    const Clessidra clessidra;
    perOgniParagrafo(documento, [](QTextBlockFormat &formato, int) {
        formato.setLineHeight(kInterlineaMinimaRTF, QTextBlockFormat::MinimumHeight);
    });
    const QString cFile = fileUscita(QStringLiteral("RTF"));
    if (!scriviFile(cFile, richtext::writeRtf(&documento)))
        return;
    fFileStampato = cFile;
    ApriFile(cFile);
}

void TStampaPreliminare::componiDOC(QTextDocument &documento)
{
    {
        const Clessidra clessidra;
        // Exact spacing of the stamp paper's pitch, so that line n sits on
        // rule n; no widow control, which would move lines off their rules.
        perOgniParagrafo(documento, [](QTextBlockFormat &formato, int) {
            formato.setLineHeight(millimetri(10), QTextBlockFormat::FixedHeight);
            if (allineatoASinistra(formato))
                formato.setAlignment(Qt::AlignJustify);
        });
        const richtext::RtfPageSetup pagina =
            paginaBollo(foglio_bollo::kTestoSinistro[0], 210 - foglio_bollo::kTestoDestro[0]);
        const QString cFile = fileUscita(QStringLiteral("DOC"));
        if (!convertiDocumento(documento, pagina, cFile))
            return;
        // The A3 sheet folds into four leaves: the document fills whole
        // sheets, counted on LibreOffice's own layout, again after padding.
        for (int nTentativi = 0; nFormatoStampa == 3 && nTentativi < 4; ++nTentativi) {
            const int nResto = office::documentPageCount(cFile) % 4;
            if (nResto <= 0)
                break;
            QTextCursor fine(&documento);
            fine.movePosition(QTextCursor::End);
            QTextBlockFormat interruzione = fine.blockFormat();
            interruzione.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            for (int n = nResto; n < 4; ++n)
                fine.insertBlock(interruzione);
            // LibreOffice drops an empty last paragraph, and its break too.
            interruzione.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            fine.insertBlock(interruzione);
            if (!convertiDocumento(documento, pagina, cFile))
                return;
        }
        fFileStampato = cFile;
    }
    if (DomandaSiNo(QStringLiteral("Si desidera aprire il documento Word appena creato?"),
                    platform::Button::No))
        ApriFile(fFileStampato);
}

void TStampaPreliminare::componiODT(QTextDocument &documento)
{
    // The title bold in the print font and the heading's text centred, the
    // whole text on the stamp paper's pitch and between its margins.
    perOgniParagrafo(documento, [](QTextBlockFormat &formato, int n) {
        if (n < 3)
            formato.setAlignment(Qt::AlignHCenter);
        formato.setLineHeight(millimetri(10), QTextBlockFormat::FixedHeight);
        formato.setLeftMargin(millimetri(25));
        formato.setRightMargin(millimetri(54));
    });
    QTextCursor titolo(documento.begin());
    titolo.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat grassetto;
    grassetto.setFontWeight(QFont::Bold);
    titolo.mergeCharFormat(grassetto);
    const QString cFile = fileUscita(QStringLiteral("ODT"));
    if (!convertiDocumento(documento, paginaBollo(0, 0), cFile))
        return;
    fFileStampato = cFile;
    ApriFile(cFile);
}
