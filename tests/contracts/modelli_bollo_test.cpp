// The stamp-paper templates shipped in the model folders against the page
// descriptions of the program that writes them: page set-up and rules, as
// LibreOffice reads them, not bytes.

#include "contracts/foglio_bollo.h"
#include "pagine_bollo.h"
#include "platform/office/office_converter.h"

#include <QFile>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

constexpr double kTwipsPerMm = 1440 / 25.4;

struct Impostazione {
    QStringList pagina; // the page set-up's control words, in order
    QList<QRect> righe; // the drawings of the header, twips
};

// The page set-up and the header's drawings of a document as LibreOffice
// writes it to RTF.
Impostazione impostazione(const QString &cFile)
{
    QTemporaryDir lavoro;
    const QString cRTF = lavoro.filePath(QStringLiteral("modello.rtf"));
    EXPECT_TRUE(office::convertDocument(cFile, cRTF)) << cFile.toStdString();
    QFile f(cRTF);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QString rtf = QString::fromLatin1(f.readAll());
    Impostazione out;
    static const QRegularExpression parola(
        QStringLiteral(R"(\\(paperw|paperh|margmirror|margl|margr|margtsxn|margb|headery)(\d*))"));
    for (const auto &m : parola.globalMatch(rtf))
        out.pagina << m.captured(0);
    static const QRegularExpression disegno(
        QStringLiteral(R"(\\shpleft(\d+)\\shptop(\d+)\\shpright(\d+)\\shpbottom(\d+))"));
    for (const auto &m : disegno.globalMatch(rtf))
        out.righe << QRect(QPoint(m.captured(1).toInt(), m.captured(2).toInt()),
                           QPoint(m.captured(3).toInt(), m.captured(4).toInt()));
    return out;
}

// The same of the template as the program describes it.
Impostazione impostazioneDescritta(const ModelloBollo &modello)
{
    QTemporaryDir lavoro;
    const QString cSorgente = lavoro.filePath(QStringLiteral("modello.fodt"));
    QFile f(cSorgente);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(DocumentoBollo(modello).toUtf8());
    f.close();
    return impostazione(cSorgente);
}

TEST(ModelliBollo, ShippedTemplatesMatchTheirPageDescriptions)
{
    if (office::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice non installato";
    for (const ModelloBollo &modello : ModelliBollo()) {
        const Impostazione attesa = impostazioneDescritta(modello);
        for (const char *cartella : {"PROPOSTE", "PRELIMINARI"}) {
            const Impostazione spedita =
                impostazione(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system/") + cartella +
                             '/' + modello.nome);
            EXPECT_EQ(spedita.pagina, attesa.pagina) << modello.nome.toStdString() << cartella;
            EXPECT_EQ(spedita.righe, attesa.righe) << modello.nome.toStdString() << cartella;
        }
    }
}

// The geometry itself: the body begins about one pitch above the first
// rule, the rules every 10 mm, the mirrored leaves of the A3 sheet.
TEST(ModelliBollo, RuledLeavesCarryTheStampPaperGeometry)
{
    if (office::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice non installato";
    const auto twips = [](double mm) { return qRound(mm * kTwipsPerMm); };
    for (const ModelloBollo &modello : ModelliBollo()) {
        const Impostazione fatta = impostazioneDescritta(modello);
        SCOPED_TRACE(modello.nome.toStdString());
        EXPECT_EQ(fatta.pagina.contains(QStringLiteral("\\margmirror")), modello.lAlterne);
        EXPECT_TRUE(fatta.pagina.contains(QStringLiteral("\\margtsxn%1").arg(twips(24.5))));
        const double sinistro = modello.lTestoPieno ? 0 : foglio_bollo::kTestoSinistro[0];
        EXPECT_TRUE(fatta.pagina.contains(QStringLiteral("\\margl%1").arg(twips(sinistro))));
        QList<int> orizzontali;
        for (const QRect &r : fatta.righe)
            if (r.top() == r.bottom() && !orizzontali.contains(r.top()))
                orizzontali << r.top();
        if (!modello.lFincature) {
            EXPECT_TRUE(fatta.righe.isEmpty());
            continue;
        }
        ASSERT_EQ(orizzontali.size(), foglio_bollo::kRighe);
        for (int i = 0; i < foglio_bollo::kRighe; ++i)
            EXPECT_NEAR(orizzontali[i], foglio_bollo::RigaFincatura(i) * kTwipsPerMm, 2) << i;
    }
}

} // namespace
