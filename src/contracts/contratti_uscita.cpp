// The contract composed as an editable document: RTF as it is, DOC and ODT
// made by LibreOffice from the templates of the model folder with the RTF we
// compose as their body.

#include "contracts/stampa_preliminare.h"

#include "common/apri_file.h"
#include "common/clessidra.h"
#include "common/file_e_cartelle.h"
#include "common/messaggi.h"
#include "contracts/foglio_bollo.h"
#include "contracts/modelli_contratto.h"
#include "platform/office/office_converter.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/system/file_helpers.h"

#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace
{

constexpr double kUnitaPerMm = 96 / 25.4;

double millimetri(double mm)
{
    return mm * kUnitaPerMm;
}

// Every paragraph at least 520 twips high, the spacing of the stamp paper's
// lines in the word processor.
constexpr double kInterlineaMinimaRTF = 520 / 15.0;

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

// The document written as RTF in a working folder and set by LibreOffice
// into the template of the model folder, giving `cFile`; false (the reason
// shown) when it fails.
bool componiSuModello(const QTextDocument &documento, const QString &cModello, const QString &cFile,
                      const office::TemplateBody &opzioni)
{
    // An empty paragraph at the end takes the template's paragraph in, so
    // that the last one of the text keeps its indents and alignment.
    const std::unique_ptr<QTextDocument> corpo(documento.clone());
    QTextCursor fine(corpo.get());
    fine.movePosition(QTextCursor::End);
    fine.insertBlock();
    QTemporaryDir lavoro;
    const QString cRTF = lavoro.filePath(QStringLiteral("contratto.rtf"));
    if (!lavoro.isValid() || !scriviFile(cRTF, richtext::writeRtf(corpo.get())))
        return false;
    QString cErrore;
    if (!office::composeOnTemplate(cModello, cRTF, cFile, opzioni, &cErrore)) {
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
    ComponiDocumentoRichEdit(documento);
    AvvisaSegnapostoIrrisolti(documento.toPlainText());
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
    // A4 with the text area of the stamp paper's odd pages, so that the word
    // processor lays out the text as the PDF does.
    const richtext::RtfPageSetup pagina = richtext::a4Page(foglio_bollo::kTestoSinistro[0], 25,
                                                           foglio_bollo::MargineDestroTesto(0), 20);
    const QString cFile = fileUscita(QStringLiteral("RTF"));
    if (!scriviFile(cFile, richtext::writeRtf(&documento, &pagina)))
        return;
    fFileStampato = cFile;
    ApriFile(cFile);
}

QString TStampaPreliminare::modelloUfficio() const
{
    QString cNome;
    if (nFormatoStampa == 4)
        cNome = QStringLiteral("usobollo.stw");
    else
        cNome = QStringLiteral("%1usobollo%2.dot")
                    .arg(Parametro("FINCATURE") ? QString() : QStringLiteral("no"),
                         nFormatoStampa == 5 ? QStringLiteral("a4") : QString());
    return platform::resolveCaseInsensitive(CartellaModelli(nTipo), cNome);
}

void TStampaPreliminare::componiDOC(QTextDocument &documento)
{
    {
        const Clessidra clessidra;
        perOgniParagrafo(documento, [](QTextBlockFormat &formato, int) {
            if (allineatoASinistra(formato))
                formato.setAlignment(Qt::AlignJustify);
        });
        // The template's exact spacing keeps line n on rule n; the A3 sheet
        // folds into four leaves, so the document fills whole sheets.
        office::TemplateBody opzioni;
        opzioni.exactTemplateSpacing = true;
        opzioni.padPagesToMultipleOf = nFormatoStampa == 3 ? 4 : 0;
        const QString cFile = fileUscita(QStringLiteral("DOC"));
        if (!componiSuModello(documento, modelloUfficio(), cFile, opzioni))
            return;
        fFileStampato = cFile;
    }
    if (DomandaSiNo(QStringLiteral("Si desidera aprire il documento Word appena creato?"),
                    platform::Button::No))
        ApriFile(fFileStampato);
}

void TStampaPreliminare::componiODT(QTextDocument &documento)
{
    // The title bold in the print font and the heading's text centred, the
    // whole text on the stamp paper's pitch and in its text area, as the PDF
    // and the RTF place it: the template's page has no margins of its own.
    perOgniParagrafo(documento, [](QTextBlockFormat &formato, int n) {
        if (n < 3)
            formato.setAlignment(Qt::AlignHCenter);
        formato.setLineHeight(millimetri(10), QTextBlockFormat::FixedHeight);
        formato.setLeftMargin(millimetri(foglio_bollo::kTestoSinistro[0]));
        formato.setRightMargin(millimetri(foglio_bollo::MargineDestroTesto(0)));
    });
    QTextCursor titolo(documento.begin());
    titolo.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat grassetto;
    grassetto.setFontWeight(QFont::Bold);
    titolo.mergeCharFormat(grassetto);
    const QString cFile = fileUscita(QStringLiteral("ODT"));
    if (!componiSuModello(documento, modelloUfficio(), cFile, {}))
        return;
    fFileStampato = cFile;
    ApriFile(cFile);
}
