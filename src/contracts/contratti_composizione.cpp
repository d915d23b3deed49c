#include "contracts/stampa_preliminare.h"

#include "common/clessidra.h"
#include "contracts/contratti_rtf.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "practice/document/pratica.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace
{

void centra(QTextCursor cursore)
{
    QTextBlockFormat centrato;
    centrato.setAlignment(Qt::AlignHCenter);
    cursore.mergeBlockFormat(centrato);
}

// The end of the document, on a new paragraph unless the document is
// still empty.
QTextCursor nuovoParagrafo(QTextDocument &documento)
{
    QTextCursor cursore(&documento);
    cursore.movePosition(QTextCursor::End);
    if (!documento.isEmpty())
        cursore.insertBlock();
    return cursore;
}

} // namespace

void TStampaPreliminare::ImpostaCarattereStampa()
{
    TClientDataSet &albero = *fPraticaForm->DataSourceDOCUMENTO;
    TField *testo = albero.FieldByName(QStringLiteral("TESTO"));
    const QString cTesto = testo->AsString();
    if (cTesto.isEmpty())
        return;
    QTextDocument documento;
    richtext::readRtf(&documento, BytesRTF(cTesto));
    QTextCursor cursore(&documento);
    cursore.select(QTextCursor::Document);
    QTextCharFormat carattere;
    carattere.setFontFamilies({FontName()});
    carattere.setFontPointSize(FontSize());
    cursore.mergeCharFormat(carattere);
    const QString cNuovo = QString::fromLatin1(richtext::writeRtf(&documento));
    if (cNuovo == cTesto)
        return;
    if (albero.State() == dsBrowse)
        albero.Edit();
    testo->SetAsString(cNuovo);
    albero.Post();
}

void TStampaPreliminare::ComponiDocumentoRichEdit(QTextDocument &documento)
{
    TClientDataSet &albero = *fPraticaForm->DataSourceDOCUMENTO;
    int nArticolo = 0;
    for (albero.First(); !albero.Eof(); albero.Next()) {
        if (!albero.FieldByName(QStringLiteral("DASTAMPARE"))->AsBoolean())
            continue;
        const Clessidra clessidra;
        ImpostaCarattereStampa();
        const bool lIntestazione = albero.FieldByName(QStringLiteral("TIPONODO"))->AsInteger() == 0;
        if (lIntestazione) {
            QTextCursor titolo = nuovoParagrafo(documento);
            QTextCharFormat grassetto = titolo.charFormat();
            grassetto.setFontWeight(QFont::Bold);
            titolo.insertText(albero.FieldByName(QStringLiteral("DESCRIZIONE"))->AsString(),
                              grassetto);
            centra(titolo);
        }
        // The node's text is resolved as the PDF resolves it, in its RTF,
        // so that the values keep their weights (the parties' names in
        // bold); the practice keeps its placeholders.
        QString cRisolto;
        if (!SostituisciSegnaposto(albero.FieldByName(QStringLiteral("TESTO"))->AsString(),
                                   nArticolo, cRisolto, true))
            continue;
        QTextDocument editor;
        richtext::readRtf(&editor, BytesRTF(cRisolto));
        if (lIntestazione) {
            QTextCursor tutto(&editor);
            tutto.select(QTextCursor::Document);
            centra(tutto);
        }
        // A fragment's first paragraph takes the format of the paragraph it
        // lands in, which is the one before: it gets its own back.
        QTextCursor cursore = nuovoParagrafo(documento);
        const int nPrimo = cursore.blockNumber();
        cursore.insertFragment(QTextDocumentFragment(&editor));
        QTextCursor(documento.findBlockByNumber(nPrimo))
            .setBlockFormat(editor.begin().blockFormat());
    }
}
