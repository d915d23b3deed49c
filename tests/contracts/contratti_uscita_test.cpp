#include "contracts/stampa_preliminare.h"

#include "common/messaggi.h"
#include "platform/office/office_converter.h"
#include "platform/richtext/rtf_reader.h"

#include "contratti_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gmock/gmock.h>

namespace
{

#define RICHIEDE_LIBREOFFICE()                                                                     \
    if (office::officeProgram().isEmpty())                                                         \
    GTEST_SKIP() << "LibreOffice non installato"

// A length attribute of an ODF style in millimetres, whatever its unit.
double millimetri(const QString &stile, const QString &attributo)
{
    const auto m = QRegularExpression(attributo + R"x(="([\d.]+)(in|cm|mm)")x").match(stile);
    const double fattore = m.captured(2) == "in" ? 25.4 : m.captured(2) == "cm" ? 10 : 1;
    return m.hasMatch() ? m.captured(1).toDouble() * fattore : -1;
}

class UscitaContrattoTest : public ContrattiSandbox
{
protected:
    void SetUp() override
    {
        ContrattiSandbox::SetUp();
        dati({{"DATASTIPULA2", QDate(2026, 4, 15)}});
    }

    // The preliminary's tree: the heading printed, with a title and a
    // centred line of its own, and one article of the lines given.
    void albero(const QStringList &righe)
    {
        TClientDataSet &albero = pratica.ClientDataSetPRELIMINARE;
        while (!albero.IsEmpty()) {
            albero.First();
            albero.Delete();
        }
        aggiungi(albero, {{"PADRE", 0},
                          {"ORDINE", 0},
                          {"TIPONODO", 0},
                          {"DASTAMPARE", true},
                          {"DESCRIZIONE", "PRELIMINARE DI COMPRAVENDITA"},
                          {"TESTO", "{\\rtf1\\ansi tra le parti}"}});
        aggiungi(albero, {{"PADRE", 1},
                          {"ORDINE", 1},
                          {"TIPONODO", 1},
                          {"DASTAMPARE", true},
                          {"TESTO", "{\\rtf1\\ansi\\ql " + righe.join("\\par ") + "}"}});
    }
    static QStringList righe(int n)
    {
        QStringList r;
        for (int k = 1; k <= n; ++k)
            r << QStringLiteral("Riga %1").arg(k);
        return r;
    }

    // Composes the preliminary in the format; the file written.
    QString componi(int nFormato)
    {
        TStampaPreliminare s(pratica, nFormato, 2);
        s.FormShow();
        modifica(s.ClientDataSetPARAMETRI,
                 {{"FINCATURE", true}, {"FONTNAME", "Times New Roman"}, {"FONTSIZE", 11}});
        s.cxButtonSTAMPAClick();
        return s.FileStampato();
    }

    // A file converted by LibreOffice and read back by our reader.
    static void rileggi(const QString &cFile, QTextDocument &documento)
    {
        QTemporaryDir lavoro;
        const QString cRTF = lavoro.filePath("riletto.rtf");
        ASSERT_TRUE(office::convertDocument(cFile, cRTF));
        QFile f(cRTF);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        richtext::readRtf(&documento, f.readAll());
    }
};

TEST_F(UscitaContrattoTest, RtfSpacesEveryParagraphAndLeavesTheWordPardInTheText)
{
    albero({"Il venditore cede pard", "Riga 2"});
    const QString cFile = componi(2);
    EXPECT_EQ(cFile, QDir(pratica.cArchivioPath).filePath("2026.04.15.PRELIMINARE.RTF"));
    EXPECT_EQ(opener.files, QStringList{cFile});

    QFile f(cFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    EXPECT_EQ(rtf.count("\\pard"), rtf.count("\\pard\\ql") + rtf.count("\\pard\\qc") +
                                       rtf.count("\\pard\\qj") + rtf.count("\\pard\\qr"));
    QTextDocument nostro;
    richtext::readRtf(&nostro, rtf);
    QTextDocument suo;
    RICHIEDE_LIBREOFFICE();
    rileggi(cFile, suo);
    for (QTextDocument *documento : {&nostro, &suo}) {
        EXPECT_EQ(documento->toPlainText().trimmed(),
                  "PRELIMINARE DI COMPRAVENDITA\ntra le parti\nIl venditore cede pard\nRiga 2");
        for (QTextBlock b = documento->begin(); b.isValid(); b = b.next()) {
            if (b.text().isEmpty())
                continue;
            EXPECT_GE(b.blockFormat().lineHeight() * 15, 519) << b.text().toStdString();
            EXPECT_THAT(b.begin().fragment().charFormat().fontFamilies().toStringList(),
                        testing::Contains(testing::AnyOf("Times New Roman", "Liberation Serif")));
        }
    }
}

TEST_F(UscitaContrattoTest, DocA3FillsWholeSheetsAndA4IsNotPadded)
{
    RICHIEDE_LIBREOFFICE();
    struct Caso {
        int nFormato, nRighe, nPagine;
    };
    // 25 lines a page, the heading's two first.
    for (const Caso &caso :
         {Caso{3, 25 * 4 + 8, 8}, Caso{3, 25 * 7 + 8, 8}, Caso{5, 25 * 4 + 8, 5}}) {
        albero(righe(caso.nRighe));
        dialoghi.press(platform::Button::No);
        const QString cFile = componi(caso.nFormato);
        EXPECT_EQ(cFile, QDir(pratica.cArchivioPath).filePath("2026.04.15.PRELIMINARE.DOC"));
        EXPECT_EQ(office::documentPageCount(cFile), caso.nPagine) << caso.nRighe;
        EXPECT_EQ(dialoghi.messages().last().message.text,
                  "Si desidera aprire il documento Word appena creato?");
    }
    EXPECT_TRUE(opener.files.isEmpty());
}

TEST_F(UscitaContrattoTest, DocJustifiesLeftParagraphsAndKeepsTheHeadingCentred)
{
    RICHIEDE_LIBREOFFICE();
    albero(righe(2));
    dialoghi.press(platform::Button::Yes);
    const QString cFile = componi(5);
    EXPECT_EQ(opener.files, QStringList{cFile});
    QTextDocument documento;
    rileggi(cFile, documento);
    const QTextBlock titolo = documento.begin();
    EXPECT_EQ(titolo.text(), "PRELIMINARE DI COMPRAVENDITA");
    EXPECT_TRUE(titolo.blockFormat().alignment() & Qt::AlignHCenter);
    const QTextBlock riga = documento.findBlockByNumber(2);
    EXPECT_EQ(riga.text(), "Riga 1");
    EXPECT_TRUE(riga.blockFormat().alignment() & Qt::AlignJustify);
    EXPECT_EQ(riga.blockFormat().lineHeightType(), QTextBlockFormat::FixedHeight);
    EXPECT_NEAR(riga.blockFormat().lineHeight() * 15, 567, 2);
}

TEST_F(UscitaContrattoTest, OdtCentresTheFirstThreeParagraphsOnTheStampPaperPitch)
{
    RICHIEDE_LIBREOFFICE();
    albero(righe(3));
    const QString cFile = componi(4);
    EXPECT_EQ(cFile, QDir(pratica.cArchivioPath).filePath("2026.04.15.PRELIMINARE.ODT"));
    EXPECT_EQ(opener.files, QStringList{cFile});
    QProcess unzip;
    unzip.start("unzip", {"-p", cFile, "content.xml"});
    ASSERT_TRUE(unzip.waitForFinished());
    const QString contenuto = QString::fromUtf8(unzip.readAllStandardOutput());
    // The paragraphs in order with the automatic style of each.
    const QRegularExpression paragrafo(R"x(<text:p text:style-name="([^"]+)">(.*?)</text:p>)x");
    QStringList stili, testi;
    for (const auto &m : paragrafo.globalMatch(contenuto)) {
        stili << m.captured(1);
        testi << QString(m.captured(2)).remove(QRegularExpression("<[^>]+>"));
    }
    ASSERT_EQ(testi.mid(0, 4),
              QStringList({"PRELIMINARE DI COMPRAVENDITA", "tra le parti", "Riga 1", "Riga 2"}));
    const auto stile = [&](const QString &nome) {
        const QRegularExpression re("<style:style style:name=\"" + nome + "\".*?</style:style>");
        return re.match(contenuto).captured(0);
    };
    for (int n = 0; n < 4; ++n) {
        const QString s = stile(stili[n]);
        EXPECT_EQ(s.contains("fo:text-align=\"center\""), n < 3) << n;
        EXPECT_NEAR(millimetri(s, "fo:line-height"), 10, 0.05) << n;
        EXPECT_NEAR(millimetri(s, "fo:margin-left"), 25, 0.05) << n;
        EXPECT_NEAR(millimetri(s, "fo:margin-right"), 54, 0.05) << n;
    }
    EXPECT_THAT(contenuto.toStdString(), testing::HasSubstr("fo:font-weight=\"bold\""));
}

TEST_F(UscitaContrattoTest, WithoutLibreOfficeTheEditableFormatsStopWithTheirMessage)
{
    albero(righe(2));
    QTemporaryDir vuota;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", vuota.path().toLocal8Bit());
    for (const int nFormato : {3, 4, 5})
        EXPECT_TRUE(componi(nFormato).isEmpty());
    qputenv("PATH", path);
    EXPECT_EQ(dialoghi.messages().size(), 3);
    EXPECT_EQ(dialoghi.messages().last().message.text, office::missingOfficeMessage() + ".");
    EXPECT_TRUE(QDir(pratica.cArchivioPath).entryList({"*.DOC", "*.ODT"}, QDir::Files).isEmpty());
}

} // namespace
