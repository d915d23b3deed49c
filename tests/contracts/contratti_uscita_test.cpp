/*
 * Composes a preliminary contract through the print form in each editable format and checks what
 * really lands in the written file. A test fills the tree with albero(), calls componi() for the
 * path of the result, then reads that file back directly, through a LibreOffice conversion to RTF
 * or flat XML, or as a PDF whose words and drawn lines are measured in millimetres. The formats
 * appear as bare numbers: 2 is RTF, 3 the DOC on A3, 4 the ODT and 5 the DOC on A4. Answers to the
 * "open in Word" question must be set before componi(), because it is asked while composing.
 */
#include "contracts/stampa_preliminare.h"

#include "common/messaggi.h"
#include "platform/office/office_converter.h"
#include "platform/richtext/rtf_reader.h"

#include "contratti_fixture.h"
#include "moduli_pdf_lettura.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gmock/gmock.h>

namespace
{

// GTEST_SKIP returns from the function it stands in, so this works only directly in a test body,
// not in a helper that returns a value. Checks placed before it still count on a machine without
// LibreOffice.
#define RICHIEDE_LIBREOFFICE()                                                                     \
    if (office::officeProgram().isEmpty())                                                         \
    GTEST_SKIP() << "LibreOffice non installato"

// A length attribute of an ODF style in millimetres, whatever its unit.
double millimetri(const QString &stile, const QString &attributo)
{
    // The unit matters because LibreOffice chooses its own: 8.2681in becomes 8.2681 * 25.4, about
    // 210 mm. A missing attribute, a percentage or another unit does not match and gives -1, which
    // fails the comparisons with real lengths.
    const auto m = QRegularExpression(attributo + R"x(="([\d.]+)(in|cm|mm)")x").match(stile);
    const double fattore = m.captured(2) == "in" ? 25.4 : m.captured(2) == "cm" ? 10 : 1;
    return m.hasMatch() ? m.captured(1).toDouble() * fattore : -1;
}

class UscitaContrattoTest : public ContrattiSandbox
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, then the date is added to the data. That date is the
        // 2026.04.15 at the head of the file names the tests expect.
        ContrattiSandbox::SetUp();
        dati({{"DATASTIPULA2", QDate(2026, 4, 15)}});
    }

    // The preliminary's tree: the heading printed, with a title and a
    // centred line of its own, and one article of the lines given.
    void albero(const QStringList &righe)
    {
        // Emptying the tree first lets a test call this several times, as the page count test does
        // for each case, without earlier articles piling up.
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
        // The lines are joined with \par and go in as raw RTF, so a line may carry control words
        // of its own, such as \qc for a centred one. The heading takes paragraphs 0 and 1, so the
        // first line given here is block 2 of a document read back.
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
    QString componi(int nFormato, bool lFincature = true)
    {
        // The parameters are changed after FormShow() and before the print click, the order a user
        // would follow. The path comes back empty when no file was produced, which the test
        // without LibreOffice relies on. The size of 11 points is also assumed by the baseline
        // measurement further down.
        TStampaPreliminare s(pratica, nFormato, 2);
        s.FormShow();
        modifica(s.ClientDataSetPARAMETRI,
                 {{"FINCATURE", lFincature}, {"FONTNAME", "Times New Roman"}, {"FONTSIZE", 11}});
        s.cxButtonSTAMPAClick();
        return s.FileStampato();
    }

    // A file converted by LibreOffice and read back by our reader.
    static void rileggi(const QString &cFile, QTextDocument &documento)
    {
        // The directory goes away on return, so the text must be in the document by then. A failed
        // ASSERT here leaves only this helper: the calling test carries on with an empty document
        // and fails again on its own checks.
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
    // The word "pard" without a backslash is ordinary text that must survive. It has to come
    // through the handling of the control word \pard untouched.
    albero({"Il venditore cede pard", "Riga 2"});
    const QString cFile = componi(2);
    EXPECT_EQ(cFile, QDir(pratica.cArchivioPath).filePath("2026.04.15.PRELIMINARE.RTF"));
    EXPECT_EQ(opener.files, QStringList{cFile});

    QFile f(cFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    // The two sides agree only if each \pard is directly followed by an alignment word. One \pard
    // followed by anything else makes the total larger than the sum.
    EXPECT_EQ(rtf.count("\\pard"), rtf.count("\\pard\\ql") + rtf.count("\\pard\\qc") +
                                       rtf.count("\\pard\\qj") + rtf.count("\\pard\\qr"));
    QTextDocument nostro;
    richtext::readRtf(&nostro, rtf);
    QTextDocument suo;
    // Without LibreOffice the test ends here, with the file name, the opened file and the \pard
    // count already checked. The comparison below needs both documents.
    RICHIEDE_LIBREOFFICE();
    rileggi(cFile, suo);
    for (QTextDocument *documento : {&nostro, &suo}) {
        EXPECT_EQ(documento->toPlainText().trimmed(),
                  "PRELIMINARE DI COMPRAVENDITA\ntra le parti\nIl venditore cede pard\nRiga 2");
        for (QTextBlock b = documento->begin(); b.isValid(); b = b.next()) {
            // An empty block has no fragment, so there would be no font to read from it.
            if (b.text().isEmpty())
                continue;
            // Line heights are held in pixels at 96 to the inch, and 1440 / 96 gives 15 twips a
            // pixel. The floor of 519 twips is about 9.15 mm, so a paragraph left at normal single
            // spacing for 11 points falls well below it.
            EXPECT_GE(b.blockFormat().lineHeight() * 15, 519) << b.text().toStdString();
            EXPECT_THAT(b.begin().fragment().charFormat().fontFamilies().toStringList(),
                        testing::Contains(testing::AnyOf("Times New Roman", "Liberation Serif")));
        }
    }
}

// The RTF is A4 with the stamp paper's text area as its margins, for our
// reader and for LibreOffice, which would open a file without a paper size
// as US Letter.
TEST_F(UscitaContrattoTest, RtfIsA4WithTheStampPapersMargins)
{
    albero({"Riga 1"});
    const QString cFile = componi(2);
    QFile f(cFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument nostro;
    const richtext::RtfPageSetup pagina = richtext::readRtf(&nostro, f.readAll()).page;
    // RTF measures in twips, 1440 to the inch: a paper width of 11906 gives 11906 * 25.4 / 1440,
    // about 210.01 mm, inside the tolerance.
    const auto mm = [](int twips) { return twips * 25.4 / 1440; };
    EXPECT_NEAR(mm(pagina.paperWidth), 210, 0.05);
    EXPECT_NEAR(mm(pagina.paperHeight), 297, 0.05);
    EXPECT_NEAR(mm(pagina.marginLeft), 25.5, 0.05);
    EXPECT_NEAR(mm(pagina.marginRight), 53, 0.05);

    RICHIEDE_LIBREOFFICE();
    QTemporaryDir lavoro;
    // Flat ODT is one plain XML file, so the page layout can be searched as text without unpacking
    // an archive.
    const QString cFODT = lavoro.filePath("contratto.fodt");
    ASSERT_TRUE(office::convertDocument(cFile, cFODT));
    QFile fodt(cFODT);
    ASSERT_TRUE(fodt.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(fodt.readAll());
    // The page layout that sets a paper size (the first may set the grid only).
    const auto misure =
        QRegularExpression(R"(<style:page-layout-properties[^>]*fo:page-width[^>]*>)").match(xml);
    ASSERT_TRUE(misure.hasMatch());
    const QString layout = misure.captured(0);
    EXPECT_NEAR(millimetri(layout, "fo:page-width"), 210, 0.1);
    EXPECT_NEAR(millimetri(layout, "fo:page-height"), 297, 0.1);
    EXPECT_NEAR(millimetri(layout, "fo:margin-left"), 25.5, 0.1);
    EXPECT_NEAR(millimetri(layout, "fo:margin-right"), 53, 0.1);
}

// The parties' names are bold in every format, as in the PDF: read back by
// our reader from the RTF, and through LibreOffice from the RTF, DOC and ODT.
TEST_F(UscitaContrattoTest, ThePartiesNamesStayBoldInEveryFormat)
{
    // The surname and name set here must come out as "ROSSI MARIO", surname first, where the
    // article has the $DANTICAUSA$ placeholder.
    aggiungi(pratica.ClientDataSetSOGGETTI, {{"TIPO", 1},
                                             {"NATURA", "PERSONA FISICA"},
                                             {"COGNOME-RAGSOC", "ROSSI"},
                                             {"NOME", "MARIO"},
                                             {"SESSO", "MASCHILE"}});
    albero({"Parte venditrice: $DANTICAUSA$"});
    // A fragment is a run of text with one character format, so the name is found only if it lies
    // whole in a single run. The first run holding it decides the result. ADD_FAILURE is used
    // because the fatal assertions cannot return a value from a lambda that yields bool.
    const auto grassetto = [](const QTextDocument &documento) {
        for (QTextBlock b = documento.begin(); b.isValid(); b = b.next())
            for (auto f = b.begin(); !f.atEnd(); ++f)
                if (f.fragment().text().contains("ROSSI MARIO"))
                    return f.fragment().charFormat().fontWeight() >= QFont::Bold;
        ADD_FAILURE() << "no name in " << documento.toPlainText().toStdString();
        return false;
    };
    const QString cRTF = componi(2);
    QFile f(cRTF);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument nostro;
    richtext::readRtf(&nostro, f.readAll());
    EXPECT_TRUE(grassetto(nostro));
    // The text around the name stays plain.
    EXPECT_EQ(nostro.findBlockByNumber(2).begin().fragment().charFormat().fontWeight(),
              QFont::Normal);

    RICHIEDE_LIBREOFFICE();
    for (int nFormato : {2, 5, 4}) {
        SCOPED_TRACE(nFormato);
        if (nFormato == 5)
            dialoghi.press(platform::Button::No); // not opened in Word
        QTextDocument suo;
        rileggi(componi(nFormato), suo);
        EXPECT_TRUE(grassetto(suo));
    }
}

TEST_F(UscitaContrattoTest, DocA3FillsWholeSheetsAndA4IsNotPadded)
{
    RICHIEDE_LIBREOFFICE();
    // An A3 sheet folds into four pages, so the A3 count is rounded up to a multiple of four. With
    // 25 * 4 + 8 = 108 lines and the heading's two, 110 lines need 5 pages: A3 pads them to 8, A4
    // stays at 5. With 183 + 2 = 185 lines the text already needs 8 pages and nothing is added.
    struct Caso {
        int nFormato, nRighe, nPagine;
    };
    // 25 lines a page, the heading's two first.
    for (const Caso &caso :
         {Caso{3, 25 * 4 + 8, 8}, Caso{3, 25 * 7 + 8, 8}, Caso{5, 25 * 4 + 8, 5}}) {
        albero(righe(caso.nRighe));
        dialoghi.press(platform::Button::No);
        const QString cFile = componi(caso.nFormato);
        // One name for each sheet, so that neither replaces the other.
        EXPECT_EQ(cFile, QDir(pratica.cArchivioPath)
                             .filePath(caso.nFormato == 3 ? "2026.04.15.PRELIMINARE A3.DOC"
                                                          : "2026.04.15.PRELIMINARE A4.DOC"));
        EXPECT_EQ(office::documentPageCount(cFile), caso.nPagine) << caso.nRighe;
        EXPECT_EQ(dialoghi.messages().last().message.text,
                  "Si desidera aprire il documento Word appena creato?");
    }
    // Each question was answered No, so nothing may have been opened.
    EXPECT_TRUE(opener.files.isEmpty());
    // Three runs leave two files, because both A3 cases write to the same name and the later one
    // replaces the earlier.
    EXPECT_EQ(QDir(pratica.cArchivioPath).entryList({"*.DOC"}, QDir::Files).size(), 2);
}

TEST_F(UscitaContrattoTest, DocJustifiesLeftParagraphsAndKeepsTheHeadingCentred)
{
    RICHIEDE_LIBREOFFICE();
    albero(righe(2));
    // With Yes the file must reach the opener, the counterpart of the No answers in the page count
    // test.
    dialoghi.press(platform::Button::Yes);
    const QString cFile = componi(5);
    EXPECT_EQ(opener.files, QStringList{cFile});
    QTextDocument documento;
    rileggi(cFile, documento);
    const QTextBlock titolo = documento.begin();
    EXPECT_EQ(titolo.text(), "PRELIMINARE DI COMPRAVENDITA");
    // The alignment is a set of flags that may also hold a vertical part, so the bit is tested
    // instead of comparing the whole value.
    EXPECT_TRUE(titolo.blockFormat().alignment() & Qt::AlignHCenter);
    const QTextBlock riga = documento.findBlockByNumber(2);
    EXPECT_EQ(riga.text(), "Riga 1");
    // The article was given as \ql, yet it must come back justified: the DOC changes left-aligned
    // paragraphs and leaves the centred heading alone.
    EXPECT_TRUE(riga.blockFormat().alignment() & Qt::AlignJustify);
    EXPECT_EQ(riga.blockFormat().lineHeightType(), QTextBlockFormat::FixedHeight);
    // 567 twips are 10 mm, the distance between two rules. The height must be fixed, since a line
    // that could grow with its font would drift off the rules further down the page.
    EXPECT_NEAR(riga.blockFormat().lineHeight() * 15, 567, 2);
}

TEST_F(UscitaContrattoTest, OdtCentresTheFirstThreeParagraphsOnTheStampPaperPitch)
{
    RICHIEDE_LIBREOFFICE();
    albero(righe(3));
    const QString cFile = componi(4);
    EXPECT_EQ(cFile, QDir(pratica.cArchivioPath).filePath("2026.04.15.PRELIMINARE.ODT"));
    EXPECT_EQ(opener.files, QStringList{cFile});
    // An ODT is a zip archive, and -p sends the named member to standard output, so nothing is
    // written to disk. If unzip cannot be started, waitForFinished() returns false and the test
    // stops.
    QProcess unzip;
    unzip.start("unzip", {"-p", cFile, "content.xml"});
    ASSERT_TRUE(unzip.waitForFinished());
    const QString contenuto = QString::fromUtf8(unzip.readAllStandardOutput());
    // The paragraphs in order with the automatic style of each.
    const QRegularExpression paragrafo(R"x(<text:p text:style-name="([^"]+)">(.*?)</text:p>)x");
    QStringList stili, testi;
    for (const auto &m : paragrafo.globalMatch(contenuto)) {
        stili << m.captured(1);
        // Inner tags such as spans are removed so that only the text of the paragraph is compared.
        testi << QString(m.captured(2)).remove(QRegularExpression("<[^>]+>"));
    }
    // This is fatal because the loop below indexes the first four styles, which exist only if the
    // four paragraphs were found.
    ASSERT_EQ(testi.mid(0, 4),
              QStringList({"PRELIMINARE DI COMPRAVENDITA", "tra le parti", "Riga 1", "Riga 2"}));
    // Returns the whole style element, up to its first closing tag, so that lengths and alignment
    // are looked for in that style alone. An unknown name gives an empty string, and millimetri()
    // then answers -1.
    const auto stile = [&](const QString &nome) {
        const QRegularExpression re("<style:style style:name=\"" + nome + "\".*?</style:style>");
        return re.match(contenuto).captured(0);
    };
    for (int n = 0; n < 4; ++n) {
        const QString s = stile(stili[n]);
        // Centring goes by position: paragraphs 0 to 2 are centred, which takes in "Riga 1"
        // although it was given as \ql, and "Riga 2" is the first that is not.
        EXPECT_EQ(s.contains("fo:text-align=\"center\""), n < 3) << n;
        EXPECT_NEAR(millimetri(s, "fo:line-height"), 10, 0.05) << n;
        EXPECT_NEAR(millimetri(s, "fo:margin-left"), foglio_bollo::kTestoSinistro[0], 0.05) << n;
        EXPECT_NEAR(millimetri(s, "fo:margin-right"), foglio_bollo::MargineDestroTesto(0), 0.05)
            << n;
    }
    EXPECT_THAT(contenuto.toStdString(), testing::HasSubstr("fo:font-weight=\"bold\""));
    // On the template's ruled page.
    unzip.start("unzip", {"-p", cFile, "styles.xml"});
    ASSERT_TRUE(unzip.waitForFinished());
    EXPECT_GE(QString::fromUtf8(unzip.readAllStandardOutput()).count("<draw:line"), 27);
}

// The rules of the stamp paper are drawings of the template's headers: our
// reader keeps the header groups of the file as they are.
int fincatureNelDocumento(const QString &cFile)
{
    QTemporaryDir lavoro;
    const QString cRTF = lavoro.filePath("riletto.rtf");
    // The checks here are the non-fatal kind because a function returning int cannot use ASSERT.
    // The shapes are counted in the raw bytes of the converted file, not in a parsed document.
    EXPECT_TRUE(office::convertDocument(cFile, cRTF));
    QFile f(cRTF);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return int(f.readAll().count("{\\shp{"));
}

TEST_F(UscitaContrattoTest, DocTakesTheRuledTemplateOnlyWithFincature)
{
    RICHIEDE_LIBREOFFICE();
    albero(righe(2));
    for (const bool lFincature : {true, false}) {
        dialoghi.press(platform::Button::No);
        const QString cFile = componi(3, lFincature);
        ASSERT_FALSE(cFile.isEmpty());
        // 25 rules and 2 margin lines on a side of the sheet.
        if (lFincature)
            EXPECT_GE(fincatureNelDocumento(cFile), 27);
        else
            EXPECT_EQ(fincatureNelDocumento(cFile), 0);
    }
}

// The lines drawn across a whole page of a PDF, as LibreOffice prints it:
// the rules (rows dark over most of the width) and the margin lines
// (columns dark over most of the height), millimetres from the top left.
struct Fincature {
    // Both lists run from the smallest position up, rules from the top and margin lines from the
    // left, so callers can index them directly.
    QList<double> righe, margini;
};

Fincature fincatureStampate(const QString &cPDF, int nPagina)
{
    // At 100 dots to the inch a pixel is 0.254 mm, fine enough for the tolerances of 0.3 and 1 mm
    // used with these positions.
    constexpr int kDpi = 100;
    QTemporaryDir lavoro;
    const QString cImmagine = lavoro.filePath("pagina");
    QProcess pdftoppm;
    // With -singlefile the output is the given name plus the extension, without a page number, and
    // -gray makes that extension .pgm. The name loaded below depends on both options.
    pdftoppm.start("pdftoppm",
                   {"-gray", "-r", QString::number(kDpi), "-f", QString::number(nPagina), "-l",
                    QString::number(nPagina), "-singlefile", cPDF, cImmagine});
    EXPECT_TRUE(pdftoppm.waitForFinished(60000));
    const QImage pagina(cImmagine + ".pgm");
    EXPECT_FALSE(pagina.isNull()) << "pagina " << nPagina;
    // Runs of dark rows (or columns) each give one line at their middle.
    const auto linee = [](int nTotale, const auto &scura) {
        QList<double> out;
        // j stops one past the run, so (i + j) / 2 is its middle. Dark rows 100 and 101 give i =
        // 100 and j = 102, hence 101 pixels or about 25.65 mm. A line two pixels thick therefore
        // counts once, and the scan resumes after the light row that ended it.
        for (int i = 0; i < nTotale;) {
            int j = i;
            while (j < nTotale && scura(j))
                ++j;
            if (j > i)
                out << (i + j) / 2.0 * 25.4 / kDpi;
            i = j + 1;
        }
        return out;
    };
    // A row or column counts as a line when more than 80% of its pixels are darker than mid grey:
    // over 661 of the 827 across an A4 page. Text leaves too many gaps to reach that. An image
    // that failed to load has no rows or columns, so both lists come back empty.
    const auto quasiTutta = [&pagina](int nFissa, int nLunghezza, bool lRiga) {
        int nScuri = 0;
        for (int k = 0; k < nLunghezza; ++k)
            nScuri += qGray(lRiga ? pagina.pixel(k, nFissa) : pagina.pixel(nFissa, k)) < 128;
        return nScuri > nLunghezza * 8 / 10;
    };
    return {linee(pagina.height(), [&](int y) { return quasiTutta(y, pagina.width(), true); }),
            linee(pagina.width(), [&](int x) { return quasiTutta(x, pagina.height(), false); })};
}

TEST_F(UscitaContrattoTest, DocA3RulesBothLeavesAndPutsEveryBaselineJustAboveItsRule)
{
    RICHIEDE_LIBREOFFICE();
    albero(righe(40));
    dialoghi.press(platform::Button::No);
    const QString cFile = componi(3);
    QTemporaryDir lavoro;
    const QString cPDF = lavoro.filePath("contratto.pdf");
    ASSERT_TRUE(office::convertDocument(cFile, cPDF));
    // How far the words' boxes of pdftotext reach below the baseline of
    // Times at the print size of 11 points, measured on a rendering.
    const double descent = 0.39 * 11 * kMmPerPoint;
    int nParole = 0;
    QMap<int, double> margineSinistro;
    for (const Parola &p : parole(cPDF)) {
        const double baseline = p.box.bottom() - descent;
        // Finds the nearest rule on the 10 mm pitch: a baseline 0.4 mm above the third rule gives
        // 19.6 / 10, rounded to 2. Text that has drifted still gets a rule, and the 0 to 1 mm
        // limits on its distance then reject it.
        const int n = qRound((baseline - foglio_bollo::RigaFincatura(0)) / 10);
        ASSERT_GE(n, 0) << p.testo.toStdString();
        ASSERT_LT(n, foglio_bollo::kRighe) << p.testo.toStdString();
        const double sopra = foglio_bollo::RigaFincatura(n) - baseline;
        EXPECT_GE(sopra, 0) << p.testo.toStdString() << " pagina " << p.pagina;
        EXPECT_LE(sopra, 1) << p.testo.toStdString() << " pagina " << p.pagina;
        // The search for the leftmost word starts from 210, the width of an A4 page in
        // millimetres, so the first word of a page replaces it.
        margineSinistro[p.pagina] = std::min(margineSinistro.value(p.pagina, 210), p.box.left());
        ++nParole;
    }
    // Forty lines of two words make 80, so passing this also needs words from the heading.
    EXPECT_GT(nParole, 80);
    // Odd leaves begin at the left margin line, even ones further right.
    EXPECT_NEAR(margineSinistro[1], foglio_bollo::kTestoSinistro[0], 1.5);
    EXPECT_GT(margineSinistro[2], foglio_bollo::kMargineSinistro[1]);
    // Every leaf of the sheet, the padding ones too, is ruled, and its margin
    // lines follow its side.
    ASSERT_EQ(office::documentPageCount(cPDF), 4);
    for (int nPagina = 1; nPagina <= 4; ++nPagina) {
        SCOPED_TRACE(nPagina);
        const Fincature f = fincatureStampate(cPDF, nPagina);
        ASSERT_EQ(f.righe.size(), foglio_bollo::kRighe);
        for (int i = 0; i < foglio_bollo::kRighe; ++i)
            EXPECT_NEAR(f.righe[i], foglio_bollo::RigaFincatura(i), 1) << i;
        // Side 0 is the odd pages and side 1 the even ones, the index used by the margin tables of
        // the stamp paper.
        const int lato = (nPagina - 1) % 2;
        ASSERT_EQ(f.margini.size(), 2);
        EXPECT_NEAR(f.margini[0], foglio_bollo::kMargineSinistro[lato], 1);
        EXPECT_NEAR(f.margini[1], foglio_bollo::kMargineDestro[lato], 1);
    }
}

// On LibreOffice's print of each word-processor format the text stays
// between the margin lines of its page, begins where the PDF's does, and
// the last paragraph keeps its own alignment and indents.
TEST_F(UscitaContrattoTest, EditableFormatsSetTheTextBetweenTheMarginLinesAsThePdf)
{
    RICHIEDE_LIBREOFFICE();
    QStringList testo = righe(40);
    // The closing line sets its own alignment inside the article, to show that the last paragraph
    // does not lose it to the formatting around it.
    testo << "\\qc Letto, confermato e sottoscritto";
    albero(testo);
    const double centro = (foglio_bollo::kTestoSinistro[0] + foglio_bollo::kTestoDestro[0]) / 2;
    for (const int nFormato : {3, 5, 4}) {
        SCOPED_TRACE(nFormato);
        // Only the two DOC formats ask whether to open the file; the ODT does not.
        if (nFormato != 4)
            dialoghi.press(platform::Button::No);
        QTemporaryDir lavoro;
        const QString cPDF = lavoro.filePath("contratto.pdf");
        ASSERT_TRUE(office::convertDocument(componi(nFormato), cPDF));
        const std::vector<Parola> testi = parole(cPDF);
        QMap<int, Fincature> fincature;
        QMap<int, double> inizio;
        for (const Parola &p : testi) {
            // Each page is rendered once, at its first word, because starting pdftoppm for each
            // word would be slow.
            if (!fincature.contains(p.pagina))
                fincature[p.pagina] = fincatureStampate(cPDF, p.pagina);
            const QList<double> &margini = fincature[p.pagina].margini;
            ASSERT_EQ(margini.size(), 2) << p.pagina;
            // The gap of 0.3 mm is just over one pixel of the rendering, so a word touching the
            // margin line fails.
            EXPECT_GT(p.box.left(), margini[0] + 0.3) << p.testo.toStdString() << " " << p.pagina;
            EXPECT_LT(p.box.right(), margini[1] - 0.3) << p.testo.toStdString() << " " << p.pagina;
            inizio[p.pagina] = std::min(inizio.value(p.pagina, 210), p.box.left());
        }
        // Two heading paragraphs, forty lines and the closing one make 43, which take two pages at
        // 25 a page. The blank A3 padding pages have no words and so never enter the map.
        ASSERT_EQ(inizio.size(), 2);
        EXPECT_NEAR(inizio[1], foglio_bollo::kTestoSinistro[0], 0.3);
        // The closing line centred, on the second page of one-sided paper.
        const auto letto = std::find_if(testi.begin(), testi.end(),
                                        [](const Parola &p) { return p.testo == "Letto,"; });
        const auto sottoscritto = std::find_if(
            testi.begin(), testi.end(), [](const Parola &p) { return p.testo == "sottoscritto"; });
        ASSERT_NE(letto, testi.end());
        ASSERT_NE(sottoscritto, testi.end());
        // From the left of the first word to the right of the last is the whole line, so its
        // middle is compared with the centre of the text area of side 0. On A3 page 2 is the other
        // side with other margins, so there the line must only start more than 20 mm in from the
        // page's leftmost word.
        if (nFormato != 3)
            EXPECT_NEAR((letto->box.left() + sottoscritto->box.right()) / 2, centro, 1);
        else
            EXPECT_GT(letto->box.left(), inizio[2] + 20);
    }
}

TEST_F(UscitaContrattoTest, DocHonoursATemplateTheUserChanged)
{
    RICHIEDE_LIBREOFFICE();
    // A plain A4 template with a header line of its own and wide margins.
    QTemporaryDir lavoro;
    // The template is written as flat XML and converted by LibreOffice, which keeps its contents
    // readable here. Its 60 mm left margin and its header differ from the stamp paper, so both can
    // be recognised in the result.
    const QString cFODT = lavoro.filePath("modello.fodt");
    QFile f(cFODT);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles><style:page-layout style:name="pm1">
 <style:page-layout-properties fo:page-width="210mm" fo:page-height="297mm"
  fo:margin-top="20mm" fo:margin-bottom="20mm" fo:margin-left="60mm" fo:margin-right="20mm"/>
</style:page-layout></office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">
 <style:header><text:p>STUDIO NOTARILE ROSSI</text:p></style:header>
</style:master-page></office:master-styles>
<office:body><office:text><text:p/></office:text></office:body></office:document>)");
    // Closing flushes the text to disk before LibreOffice, a separate process, opens the file.
    f.close();
    ASSERT_TRUE(
        office::convertDocument(cFODT, QDir(SystemPath).filePath("PRELIMINARI/nousobolloa4.dot")));
    albero(righe(2));
    dialoghi.press(platform::Button::No);
    // Format 5 without rules is the combination that uses the template just replaced.
    const QString cFile = componi(5, false);
    const QString cPDF = lavoro.filePath("contratto.pdf");
    ASSERT_TRUE(office::convertDocument(cFile, cPDF));
    const std::vector<Parola> testi = parole(cPDF);
    ASSERT_FALSE(testi.empty());
    EXPECT_EQ(testi.front().testo, "STUDIO");
    const auto riga =
        std::find_if(testi.begin(), testi.end(), [](const Parola &p) { return p.testo == "Riga"; });
    ASSERT_NE(riga, testi.end());
    // The text starts at the template's own 60 mm, not at the stamp paper's margin, and must lie
    // below the header. Heights are measured downwards, so a larger bottom is lower on the page.
    EXPECT_NEAR(riga->box.left(), 60, 1);
    EXPECT_GT(riga->box.bottom(), testi.front().box.bottom());
}

TEST_F(UscitaContrattoTest, WithoutLibreOfficeTheEditableFormatsStopWithTheirMessage)
{
    albero(righe(2));
    QTemporaryDir vuota;
    const QByteArray path = qgetenv("PATH");
    // With PATH pointing at an empty directory no LibreOffice can be found, so this test needs no
    // skip and runs on any machine.
    qputenv("PATH", vuota.path().toLocal8Bit());
    // The checks in this loop must stay non-fatal. An ASSERT would return before PATH is restored,
    // and later tests in the same process would find no external programs.
    for (const int nFormato : {3, 4, 5})
        EXPECT_TRUE(componi(nFormato).isEmpty());
    qputenv("PATH", path);
    // One message for each format: the attempts stop separately and none asks the "open in Word"
    // question.
    EXPECT_EQ(dialoghi.messages().size(), 3);
    EXPECT_EQ(dialoghi.messages().last().message.text, office::missingOfficeMessage() + ".");
    // A refused format must not leave an empty or partial file in the archive.
    EXPECT_TRUE(QDir(pratica.cArchivioPath).entryList({"*.DOC", "*.ODT"}, QDir::Files).isEmpty());
}

} // namespace
