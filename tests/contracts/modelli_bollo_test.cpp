// The stamp-paper templates shipped in the model folders against the page
// descriptions of the program that writes them: page set-up and rules, as
// LibreOffice reads them, not bytes.

#include "contracts/foglio_bollo.h"
#include "pagine_bollo.h"
#include "platform/office/office_converter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace
{

constexpr double kTwipsPerMm = 1440 / 25.4;

// A line of a header's drawings, millimetres from the page's top left.
struct Linea {
    double x1, y1, x2, y2;
};

struct Impostazione {
    QStringList pagina;           // the page set-up's control words, in order
    QList<Linea> intestazioni[2]; // the drawings of the odd and of the even pages' header
};

QString convertito(const QString &cFile, const QString &cFormato)
{
    QTemporaryDir lavoro;
    const QString cUscita = lavoro.filePath(QStringLiteral("modello.") + cFormato);
    EXPECT_TRUE(office::convertDocument(cFile, cUscita)) << cFile.toStdString();
    QFile f(cUscita);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

double millimetri(const QString &lunghezza)
{
    static const QRegularExpression misura(QStringLiteral(R"(^([\d.-]+)(in|cm|mm)$)"));
    const auto m = misura.match(lunghezza);
    EXPECT_TRUE(m.hasMatch()) << lunghezza.toStdString();
    return m.captured(1).toDouble() * (m.captured(2) == "in"   ? 25.4
                                       : m.captured(2) == "cm" ? 10
                                                               : 1);
}

// The page set-up of a document as LibreOffice writes it to RTF, and the
// drawings of its headers as it writes them to OpenDocument: its RTF has no
// header of even pages of its own.
Impostazione impostazione(const QString &cFile)
{
    Impostazione out;
    static const QRegularExpression parola(
        QStringLiteral(R"(\\(paperw|paperh|margmirror|margl|margr|margtsxn|margb|headery)(\d*))"));
    for (const auto &m : parola.globalMatch(convertito(cFile, QStringLiteral("rtf"))))
        out.pagina << m.captured(0);
    const QString odf = convertito(cFile, QStringLiteral("fodt"));
    static const QRegularExpression linea(QStringLiteral(
        R"re(<draw:line [^>]*svg:x1="([^"]+)" svg:y1="([^"]+)" svg:x2="([^"]+)" svg:y2="([^"]+)")re"));
    for (const int lato : {0, 1}) {
        const QString tag =
            lato == 0 ? QStringLiteral("style:header") : QStringLiteral("style:header-left");
        const qsizetype inizio = odf.indexOf('<' + tag + '>');
        if (inizio < 0)
            continue;
        const QString testata = odf.mid(inizio, odf.indexOf("</" + tag + '>', inizio) - inizio);
        for (const auto &m : linea.globalMatch(testata))
            out.intestazioni[lato] << Linea{millimetri(m.captured(1)), millimetri(m.captured(2)),
                                            millimetri(m.captured(3)), millimetri(m.captured(4))};
    }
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

void confronta(const QList<Linea> &fatte, const QList<Linea> &attese)
{
    ASSERT_EQ(fatte.size(), attese.size());
    for (qsizetype i = 0; i < fatte.size(); ++i) {
        EXPECT_NEAR(fatte[i].x1, attese[i].x1, 0.05) << i;
        EXPECT_NEAR(fatte[i].y1, attese[i].y1, 0.05) << i;
        EXPECT_NEAR(fatte[i].x2, attese[i].x2, 0.05) << i;
        EXPECT_NEAR(fatte[i].y2, attese[i].y2, 0.05) << i;
    }
}

TEST(ModelliBollo, ShippedTemplatesMatchTheirPageDescriptions)
{
    if (office::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice non installato";
    for (const ModelloBollo &modello : ModelliBollo()) {
        const Impostazione attesa = impostazioneDescritta(modello);
        for (const char *cartella : {"PROPOSTE", "PRELIMINARI"}) {
            SCOPED_TRACE(modello.nome.toStdString() + ' ' + cartella);
            const Impostazione spedita =
                impostazione(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system/") + cartella +
                             '/' + modello.nome);
            EXPECT_EQ(spedita.pagina, attesa.pagina);
            // The even pages' header too, which the Word export loses when
            // no even page was ever laid out.
            for (const int lato : {0, 1}) {
                SCOPED_TRACE(lato);
                confronta(spedita.intestazioni[lato], attesa.intestazioni[lato]);
            }
        }
    }
}

// The geometry itself: the body begins about one pitch above the first
// rule, the rules every 10 mm, the margin lines of each side of the sheet on
// the mirrored leaves, one text area on every page of the others.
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
        for (const int lato : {0, 1}) {
            SCOPED_TRACE(lato);
            QList<double> righe, margini;
            for (const Linea &l : fatta.intestazioni[lato]) {
                if (l.y1 == l.y2)
                    righe << l.y1;
                else
                    margini << l.x1;
            }
            if (!modello.lFincature || (lato == 1 && !modello.lAlterne)) {
                EXPECT_TRUE(fatta.intestazioni[lato].isEmpty());
                continue;
            }
            ASSERT_EQ(righe.size(), foglio_bollo::kRighe);
            for (int i = 0; i < foglio_bollo::kRighe; ++i)
                EXPECT_NEAR(righe[i], foglio_bollo::RigaFincatura(i), 0.05) << i;
            EXPECT_THAT(margini,
                        testing::ElementsAre(
                            testing::DoubleNear(foglio_bollo::kMargineSinistro[lato], 0.05),
                            testing::DoubleNear(foglio_bollo::kMargineDestro[lato], 0.05)));
        }
    }
}

} // namespace
