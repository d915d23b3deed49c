/*
 * Prunes an article's RTF while its placeholders are still unresolved, by editing it as a
 * QTextDocument and writing it back. The functions that return a text search the raw string first,
 * so an article without the placeholder comes back as it was, neither parsed nor rewritten. The
 * opening paragraph is not removed here: ArticoloSuSegnaposto and SoloApertura tell the caller
 * when the whole article should go instead.
 */
#include "contracts/clausole_senza_importo.h"

#include "contracts/contratti_rtf.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace
{

// False for an empty list, so with no placeholder to drop the callers stop at their first test.
bool contieneUno(const QString &cTesto, const QStringList &segnaposto)
{
    return std::any_of(segnaposto.begin(), segnaposto.end(),
                       [&cTesto](const QString &nome) { return cTesto.contains(nome); });
}

// One count runs through the document: once "b)" has gone, "a)", "c)", "d)" become "a)", "b)",
// "c)".
void riletteraClausole(QTextDocument &documento)
{
    static const QRegularExpression kLettera(QStringLiteral("^[a-z]\\) "));
    QChar attesa = u'a';
    for (QTextBlock blocco = documento.begin(); blocco.isValid(); blocco = blocco.next()) {
        const QString cTesto = blocco.text();
        if (!kLettera.match(cTesto).hasMatch())
            continue;
        if (cTesto.front() != attesa) {
            QTextCursor cursore(blocco);
            // Selects the letter so that insertText overwrites it; charFormat() is that of the
            // character before the cursor, the letter itself.
            cursore.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            cursore.insertText(QString(attesa), cursore.charFormat());
        }
        attesa = QChar(attesa.unicode() + 1);
    }
}

// Removes the block with the paragraph mark before it, so that the paragraph
// before keeps its own format.
void togliParagrafo(QTextDocument &documento, const QTextBlock &blocco)
{
    QTextCursor cursore(&documento);
    // Needs a paragraph before the block. One at position 10 with five letters has length 6: the
    // cut runs from 9 to 15 and spares its own mark.
    cursore.setPosition(blocco.position() - 1);
    cursore.setPosition(blocco.position() + blocco.length() - 1, QTextCursor::KeepAnchor);
    cursore.removeSelectedText();
}

// Cuts the lead-in ending in ':' at the end of the block; false when the
// block is the lead-in alone.
bool togliAnnuncio(QTextBlock blocco)
{
    const QString cTesto = blocco.text();
    qsizetype nFine = cTesto.size();
    while (nFine > 0 && cTesto[nFine - 1].isSpace())
        --nFine;
    if (nFine == 0 || cTesto[nFine - 1] != u':')
        return true;
    const qsizetype nVirgola = cTesto.lastIndexOf(u',', nFine - 1);
    const qsizetype nPunto = cTesto.lastIndexOf(u'.', nFine - 1);
    QTextCursor cursore(blocco);
    const int nFineBlocco = blocco.position() + blocco.length() - 1;
    if (nVirgola > nPunto) {
        cursore.setPosition(blocco.position() + int(nVirgola));
        cursore.setPosition(nFineBlocco, QTextCursor::KeepAnchor);
        cursore.insertText(QStringLiteral("."));
        return true;
    }
    if (nPunto < 0)
        return false;
    cursore.setPosition(blocco.position() + int(nPunto) + 1);
    cursore.setPosition(nFineBlocco, QTextCursor::KeepAnchor);
    cursore.removeSelectedText();
    return true;
}

} // namespace

bool ArticoloSuSegnaposto(const QString &cRTF, const QString &cArticolo,
                          const QStringList &segnaposto)
{
    if (!cRTF.contains(cArticolo) || !contieneUno(cRTF, segnaposto))
        return false;
    QTextDocument documento;
    richtext::readRtf(&documento, BytesRTF(cRTF));
    const QString cApertura = documento.begin().text();
    return cApertura.contains(cArticolo) && contieneUno(cApertura, segnaposto);
}

QString SenzaElencoVuoto(const QString &cRTF, const QString &cElenco)
{
    if (!cRTF.contains(cElenco))
        return cRTF;
    QTextDocument documento;
    richtext::readRtf(&documento, BytesRTF(cRTF));
    QTextBlock blocco = documento.begin().next();
    while (blocco.isValid() && !blocco.text().contains(cElenco))
        blocco = blocco.next();
    if (!blocco.isValid() || blocco.text().trimmed() != cElenco)
        return cRTF;
    const QTextBlock prima = blocco.previous();
    togliParagrafo(documento, blocco);
    // The first paragraph stays even as a bare lead-in, since togliParagrafo needs one before it.
    if (!togliAnnuncio(prima) && prima.blockNumber() > 0)
        togliParagrafo(documento, prima);
    return QString::fromLatin1(richtext::writeRtf(&documento));
}

QString SenzaClausoleVuote(const QString &cRTF, const QStringList &segnaposto)
{
    if (!contieneUno(cRTF, segnaposto))
        return cRTF;
    QTextDocument documento;
    richtext::readRtf(&documento, BytesRTF(cRTF));
    // Numbers are collected first and used backwards: removing 5 leaves 2 valid, while removing 2
    // first would turn 5 into 4.
    std::vector<int> daTogliere;
    for (QTextBlock blocco = documento.begin().next(); blocco.isValid(); blocco = blocco.next())
        if (contieneUno(blocco.text(), segnaposto))
            daTogliere.push_back(blocco.blockNumber());
    if (daTogliere.empty())
        return cRTF;
    // From the last.
    for (auto numero = daTogliere.rbegin(); numero != daTogliere.rend(); ++numero)
        togliParagrafo(documento, documento.findBlockByNumber(*numero));
    riletteraClausole(documento);
    return QString::fromLatin1(richtext::writeRtf(&documento));
}

bool SoloApertura(const QString &cRTF, const QString &cApertura)
{
    QTextDocument documento;
    richtext::readRtf(&documento, BytesRTF(cRTF));
    // simplified() makes paragraph marks and runs of blanks single blanks, so empty paragraphs
    // left behind do not count.
    return documento.toPlainText().simplified() == cApertura;
}
