/*
 * Checks the PDF and the XLSX made from the tax wizard: a test answers a WizardCalcolo in code,
 * runs the output function and reads the produced file back. The fixture points SystemPath and
 * TempPath into a temporary folder and records opened files and dialogs, so neither a viewer nor a
 * user is needed. Both outputs keep a fixed name in TempPath, so a second run overwrites the first
 * and its contents must be read before printing again.
 */
#include "calc/stampa_wizard_calcolo.h"
#include "calc/wizard_calcolo.h"

#include "common/impostazioni_globali.h"
#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"

#include "../platform/sheet/xlsx_readback.h"
#include "intestazione_fixture.h"
#include "righe_pdf.h"

#include <qpdf/QPDF.hh>

#include <gmock/gmock.h>

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

using testing::Contains;
using testing::Not;

namespace
{

// Answers are given to the wizard as these texts, and rispondi asserts that they are taken, so a
// label changed in the wizard must change here too.
const QString ABIT = QStringLiteral("IMMOBILI A DESTINAZIONE ABITATIVA E PERTINENZE");
const QString STRUM = QStringLiteral("IMMOBILI STRUMENTALI");
const QString PRIV = QStringLiteral("PRIVATO");
const QString IMPCOS =
    QStringLiteral("IMPRESA COSTRUTTRICE O REALIZZATRICE DEI LAVORI DI RECUPERO/RISTRUTTURAZIONE");
const QString ALTIMP = QStringLiteral("ALTRE IMPRESE");
const QString IMP = QStringLiteral("IMPRESA");
const QString OPZ = QStringLiteral("PRESENZA OPZIONE PER REGIME I.V.A.");
const QString ENTRO =
    QStringLiteral("VENDITA EFFETTUATA ENTRO 5 ANNI DALLA DATA DI ULTIMAZIONE DEI LAVORI");
const QString PC = QStringLiteral("PRIMA CASA");
const QString NESSUNA = QStringLiteral("NESSUNA AGEVOLAZIONE");

class StampaWizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The old paths are saved before they are overwritten, and the letterhead is written last,
        // once SystemPath points into the temporary folder.
        savedSystemPath = SystemPath;
        savedTempPath = TempPath;
        SystemPath = dir.path();
        TempPath = QDir(dir.path()).filePath(QStringLiteral("temp"));
        QDir().mkpath(TempPath);
        scriviIntestazione(QStringLiteral("Studio Tecnico Bianchi"));
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so no global path is left pointing into a folder
        // that dir has deleted.
        SystemPath = savedSystemPath;
        TempPath = savedTempPath;
    }

    // Answers in the order listed, then moves on, then sets the taxable value. A failed ASSERT
    // leaves this helper but not the test, which goes on with a wizard only partly answered.
    void rispondi(std::initializer_list<std::pair<Domanda, QString>> risposte, double imponibile)
    {
        for (const auto &[d, testo] : risposte)
            ASSERT_TRUE(wizard.Rispondi(d, testo)) << testo.toStdString();
        ASSERT_TRUE(wizard.Avanti());
        wizard.SetImponibile(imponibile);
    }
    // At 40.000 the 2% registration tax would be 800, but the reports show 1.000, the least amount
    // charged; with 50 and 50 the total is 1.100.
    void primaCasaDaPrivato()
    {
        rispondi({{Domanda::Beni, ABIT},
                  {Domanda::Cedente, PRIV},
                  {Domanda::Cessionario, PRIV},
                  {Domanda::Agevolazioni, PC}},
                 40000);
    }
    // The 4% donation tax printed for this value is 8.000: the rate applies to the 200.000 beyond
    // 1.000.000, not to the whole.
    void donazioneAlFiglio()
    {
        rispondi({{Domanda::Atto, QStringLiteral("DONAZIONE")},
                  {Domanda::Parentela, QStringLiteral("CONIUGE O PARENTE IN LINEA RETTA")},
                  {Domanda::Agevolazioni, NESSUNA}},
                 1200000);
    }
    // The report's lines; empty when nothing was opened.
    std::vector<RigaPdf> stampaPdf()
    {
        // Counted against the files already opened, so a test can print more than once. Unless
        // exactly one new file appears the result is empty, and callers check that before they
        // index into it.
        const qsizetype aperti = opener.files.size();
        StampaWizardCalcoloPDF(wizard);
        if (opener.files.size() != aperti + 1)
            return {};
        pdf::PdfDocument doc(opener.files.last());
        // A fatal assertion is not possible in a function that returns a value, so a wrong page
        // count is recorded and the first page is still read.
        EXPECT_EQ(doc.PageCount(), 1);
        return righePagina(doc, 1);
    }
    static QStringList testi(const std::vector<RigaPdf> &righe)
    {
        QStringList t;
        for (const RigaPdf &r : righe)
            t << r.testo();
        return t;
    }
    // Uses the first line that starts with the text. A missing line fails the test without
    // stopping it, and the 0 returned makes any distance worked out from it meaningless.
    static double baseline(const std::vector<RigaPdf> &righe, const QString &inizio)
    {
        for (const RigaPdf &r : righe)
            if (r.testo().startsWith(inizio))
                return r.y;
        ADD_FAILURE() << "no line " << inizio.toStdString();
        return 0;
    }

    QTemporaryDir dir;
    WizardCalcolo wizard;
    platform::RecordingFileOpener opener;
    platform::ScriptedDialogService dialoghi;
    // Declared after dialoghi, which it refers to, so it is destroyed first.
    platform::ScopedDialogService guardia{dialoghi};

private:
    QString savedSystemPath, savedTempPath;
};

TEST_F(StampaWizardTest, ThePdfListsTheVisibleAnswersAndTaxes)
{
    rispondi({{Domanda::Beni, STRUM},
              {Domanda::Cedente, ALTIMP},
              {Domanda::Regime, OPZ},
              {Domanda::Cessionario, IMP}},
             100000);
    const QStringList t = testi(stampaPdf());
    ASSERT_FALSE(t.isEmpty());
    EXPECT_EQ(opener.files.value(0), QDir(TempPath).filePath("CALCOLO IMPOSTE.PDF"));
    // Compares the whole page, order included. The amounts add up as 22.000 + 200 + 3.000 + 1.000
    // + 230 + 90 = 26.520, and a tax of fixed amount has no rate in its caption.
    EXPECT_EQ(t, QStringList({
                     "CALCOLO IMPOSTE | Studio Tecnico Bianchi",
                     "COMPRAVENDITA",
                     "Tipologia dei beni: | IMMOBILI STRUMENTALI",
                     "Parte venditrice: | ALTRE IMPRESE",
                     "Regime: | PRESENZA OPZIONE PER REGIME I.V.A.",
                     "Parte acquirente: | IMPRESA",
                     "Agevolazioni: | NESSUNA AGEVOLAZIONE",
                     "RIEPILOGO IMPOSTE",
                     "Valore imponibile: | € | 100.000,00",
                     "I.V.A., 22%: | € | 22.000,00",
                     "Imposta di registro: | € | 200,00",
                     "Imposta ipotecaria, 3%: | € | 3.000,00",
                     "Imposta catastale, 1%: | € | 1.000,00",
                     "Imposta di bollo: | € | 230,00",
                     "Tributi per trascrizione: | € | 90,00",
                     "Totale imposte: | € | 26.520,00",
                     "Pagina 1 di 1",
                 }));
    EXPECT_TRUE(dialoghi.asked().isEmpty());
}

TEST_F(StampaWizardTest, HiddenQuestionsAndRowsAreLeftOut)
{
    primaCasaDaPrivato();
    const QStringList t = testi(stampaPdf());
    EXPECT_THAT(t, Contains("Imposta di registro, 2%: | € | 1.000,00"));
    EXPECT_THAT(t, Contains("Imposta ipotecaria: | € | 50,00"));
    EXPECT_THAT(t, Contains("Totale imposte: | € | 1.100,00"));
    // Searched anywhere in the line, not just at its start. The list mixes taxes not due here with
    // questions this sale does not raise.
    for (const char *assente :
         {"I.V.A.", "Imposta di bollo", "Tributi per trascrizione", "Imposta di donazione",
          "Grado di parentela", "Ultimazione", "Regime"})
        for (const QString &riga : t)
            EXPECT_FALSE(riga.contains(QLatin1String(assente))) << assente;
}

TEST_F(StampaWizardTest, ADonationPrintsItsKinshipWithItsStripAndNoGoods)
{
    primaCasaDaPrivato();
    // Read into memory now, because the donation is printed to the same file name.
    const std::vector<RigaPdf> vendita = stampaPdf();
    ASSERT_FALSE(vendita.empty());
    // A new wizard drops the sale's answers, so what the second print shows comes from the
    // donation.
    wizard = WizardCalcolo();
    donazioneAlFiglio();
    const std::vector<RigaPdf> righe = stampaPdf();
    const QStringList t = testi(righe);
    ASSERT_GE(t.size(), 5);
    EXPECT_EQ(t[1], "DONAZIONE");
    EXPECT_EQ(t[2], "Grado di parentela: | CONIUGE O PARENTE IN LINEA RETTA");
    EXPECT_EQ(t[3], "Agevolazioni: | NESSUNA AGEVOLAZIONE");
    EXPECT_THAT(t, Contains("Imposta di donazione, 4%: | € | 8.000,00"));
    EXPECT_THAT(t, Contains("Totale imposte: | € | 44.320,00"));
    for (const QString &riga : t)
        EXPECT_FALSE(riga.startsWith("Tipologia dei beni")) << riga.toStdString();

    // The kinship opens the questions as the goods do in a sale: the same
    // strip above it, which a row between two questions has not.
    const double primaDonazione = baseline(righe, "Grado") - baseline(righe, "DONAZIONE");
    const double primaVendita = baseline(vendita, "Tipologia") - baseline(vendita, "COMPRAVENDITA");
    EXPECT_NEAR(primaDonazione, primaVendita, 0.01);
    // Baselines grow down the page, so both distances are positive. The step from title to kinship
    // must exceed the step from kinship to the next question by more than half a unit, which is
    // the strip.
    EXPECT_GT(primaDonazione - (baseline(righe, "Agevolazioni") - baseline(righe, "Grado")), 0.5);
}

TEST_F(StampaWizardTest, TheDocumentInformationAndASecondPrintReplacingTheFirst)
{
    primaCasaDaPrivato();
    stampaPdf();
    stampaPdf();
    ASSERT_EQ(opener.files.size(), 2);
    EXPECT_EQ(opener.files[0], opener.files[1]);
    // One file in the folder means no numbered copy and no leftover temporary file.
    EXPECT_EQ(QDir(TempPath).entryList(QDir::Files), QStringList({"CALCOLO IMPOSTE.PDF"}));
    pdf::PdfDocument doc(opener.files[1]);
    QPDFObjectHandle info = doc.qpdf().getTrailer().getKey("/Info");
    EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "Calcolo imposte");
    EXPECT_EQ(info.getKey("/Creator").getUTF8Value(), "Lantica");
    EXPECT_EQ(info.getKey("/Author").getUTF8Value(), "Morvel");
    EXPECT_EQ(info.getKey("/Producer").getUTF8Value(), "Morvel");
}

TEST_F(StampaWizardTest, AMissingLetterheadIsToldAndNothingOpens)
{
    primaCasaDaPrivato();
    QFile::remove(QDir(SystemPath).filePath("INTESTAZIONE.CDS"));
    // Queued before the call, because the message is answered from the script while the call is
    // still running.
    dialoghi.press(platform::Button::OK);
    StampaWizardCalcoloPDF(wizard);
    EXPECT_TRUE(opener.files.isEmpty());
    ASSERT_EQ(dialoghi.messages().size(), 1);
    EXPECT_EQ(dialoghi.messages()[0].message.kind, platform::MessageKind::Error);
}

// A temporary folder that cannot be written: both outputs tell why and
// open nothing.
TEST_F(StampaWizardTest, AnOutputThatCannotBeWrittenIsToldAndNothingOpens)
{
    primaCasaDaPrivato();
    // Neither of these nested folders exists, so creating a file in them fails.
    TempPath = QDir(dir.path()).filePath(QStringLiteral("manca/ancora"));
    for (const auto &esporta : {StampaWizardCalcoloPDF, EsportaCalcoloXLS}) {
        dialoghi.press(platform::Button::OK);
        esporta(wizard);
    }
    EXPECT_TRUE(opener.files.isEmpty());
    ASSERT_EQ(dialoghi.messages().size(), 2);
    EXPECT_EQ(dialoghi.messages()[0].message.text,
              QStringLiteral("Impossibile scrivere il file \"%1\".")
                  .arg(QDir(TempPath).filePath("CALCOLO IMPOSTE.PDF")));
    for (const auto &m : dialoghi.messages())
        EXPECT_EQ(m.message.kind, platform::MessageKind::Error) << m.message.text.toStdString();
    // An override cursor set while writing must come off on the failing path as well, or the
    // application would keep it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is restored";
}

TEST_F(StampaWizardTest, TheSpreadsheetHoldsTheSameRowsMerged)
{
    rispondi({{Domanda::Beni, ABIT},
              {Domanda::Cedente, IMPCOS},
              {Domanda::Ultimazione, ENTRO},
              {Domanda::Cessionario, PRIV},
              {Domanda::Agevolazioni, PC}},
             100000);
    EsportaCalcoloXLS(wizard);
    ASSERT_EQ(opener.files.size(), 1);
    const QString file = opener.files[0];
    EXPECT_EQ(file, QDir(TempPath).filePath("CalcoloImposte.XLSX"));

    EXPECT_TRUE(xlsxPart(file, "xl/workbook.xml").contains("name=\"Calcolo imposte\""));
    const QString foglio = xlsxPart(file, "xl/worksheets/sheet1.xml");
    QStringList unioni;
    const QRegularExpression unione(QStringLiteral("<mergeCell ref=\"([A-Z0-9:]+)\"/>"));
    for (auto m = unione.globalMatch(foglio); m.hasNext();)
        unioni << m.next().captured(1);
    // The deed, five questions, the summary title, the taxable value, six
    // taxes and the total; the empty rows hold nothing.
    QStringList attese{"A1:F1"};
    // Row 2 gives A2:B2 for the caption and C2:F2 for the value. Rows 2 to 6 are the questions, 9
    // the taxable value, 11 to 16 the taxes and 18 the total; 7, 10 and 17 are the empty ones.
    for (int riga : {2, 3, 4, 5, 6, 9, 11, 12, 13, 14, 15, 16, 18})
        attese << QStringLiteral("A%1:B%1").arg(riga) << QStringLiteral("C%1:F%1").arg(riga);
    attese << QStringLiteral("A8:F8");
    // Both lists are sorted because the order of the merges in the sheet does not matter.
    unioni.sort();
    attese.sort();
    EXPECT_EQ(unioni, attese);

    const QString stringhe = xlsxPart(file, "xl/sharedStrings.xml");
    // A no-break space joins the euro sign to its amount. Of the total, 4.000 is VAT and 920 is
    // left for the other five taxes.
    for (const char *testo : {"COMPRAVENDITA", "Ultimazione lavori:", "RIEPILOGO IMPOSTE",
                              "Valore imponibile:", "€\u00A0100.000,00", "I.V.A., 4%:", "€\u00A04.000,00",
                              "Imposta di registro:", "Totale imposte:", "€\u00A04.920,00"})
        EXPECT_TRUE(stringhe.contains(QString::fromUtf8(testo))) << testo;
    EXPECT_FALSE(stringhe.contains("Regime:"));
    // A text cell has a <v> too, holding its index in the shared strings, but a sheet this small
    // cannot reach 4920.
    EXPECT_FALSE(foglio.contains("<v>4920</v>")) << "amounts are texts";

    const QString stili = xlsxPart(file, "xl/styles.xml");
    EXPECT_TRUE(stili.contains("Arial"));
    EXPECT_TRUE(stili.contains("FFC0C0C0")) << "the silver title rows";
    EXPECT_TRUE(stili.contains("<left style=\"thin\">"));

    // A second export replaces the first.
    EsportaCalcoloXLS(wizard);
    ASSERT_EQ(opener.files.size(), 2);
    EXPECT_EQ(opener.files[1], file);
    EXPECT_EQ(QDir(TempPath).entryList(QDir::Files), QStringList({"CalcoloImposte.XLSX"}));
}

} // namespace
