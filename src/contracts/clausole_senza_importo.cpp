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

bool contieneUno(const QString &cTesto, const QStringList &segnaposto)
{
    return std::any_of(segnaposto.begin(), segnaposto.end(),
                       [&cTesto](const QString &nome) { return cTesto.contains(nome); });
}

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
            cursore.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            cursore.insertText(QString(attesa), cursore.charFormat());
        }
        attesa = QChar(attesa.unicode() + 1);
    }
}

} // namespace

QString SenzaClausoleVuote(const QString &cRTF, const QStringList &segnaposto)
{
    if (!contieneUno(cRTF, segnaposto))
        return cRTF;
    QTextDocument documento;
    richtext::readRtf(&documento, BytesRTF(cRTF));
    std::vector<int> daTogliere;
    for (QTextBlock blocco = documento.begin().next(); blocco.isValid(); blocco = blocco.next())
        if (contieneUno(blocco.text(), segnaposto))
            daTogliere.push_back(blocco.blockNumber());
    if (daTogliere.empty())
        return cRTF;
    // From the last, each with the paragraph mark before it, so that the
    // paragraph before keeps its own format.
    for (auto numero = daTogliere.rbegin(); numero != daTogliere.rend(); ++numero) {
        const QTextBlock blocco = documento.findBlockByNumber(*numero);
        QTextCursor cursore(&documento);
        cursore.setPosition(blocco.position() - 1);
        cursore.setPosition(blocco.position() + blocco.length() - 1, QTextCursor::KeepAnchor);
        cursore.removeSelectedText();
    }
    riletteraClausole(documento);
    return QString::fromLatin1(richtext::writeRtf(&documento));
}
